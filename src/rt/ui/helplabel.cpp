/*
 * Describes the help label class to the runtime, once and on first use: two fields, and the
 * methods create and destroy, which merely return the label.
 */
#include "rt/ui/helplabel.h"

namespace rt::ui {

const ClassInfo& HelpLabel::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpHelpLabel", &Object::staticClassInfo());
    c->field<HelpLabel>("cargo", &HelpLabel::cargo).field<HelpLabel>("helpObject", &HelpLabel::helpObject);
    c->method<HelpLabel>("create", [](HelpLabel& h, Args&) { return h.self(); });
    c->method<HelpLabel>("destroy", [](HelpLabel& h, Args&) { return h.self(); });
    return c;
  }();
  return *info;
}

}  // namespace rt::ui
