// The controls that description rows build in the form's current area.
#include "dialogs/formrows.h"

#include "controls/mget.h"

namespace sv::dialogs {

using rt::Value;

void buildLabel(FormBuild& b) {
  auto area = b.currentArea();
  auto label = std::make_shared<controls::MStatic>(area, b.owner(), b.label.pos(), b.label.size(), b.aPPTxt, true,
                                                   Value(1), Value(b.row.text(Col::Text)));
  const Value help = b.helpLink(Col::FieldDec);
  b.keep(b.form.TextZeile, b.form.TZNr, Value(label));
  label->create();
  label->helpLink = help;
}

}  // namespace sv::dialogs
