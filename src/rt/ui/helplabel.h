#pragma once
// The help label of a window ("XbpHelpLabel"): an object that a window carries in its helpLink
// member and that names the help for that window. The runtime's label holds nothing but its
// cargo and the help object; the system's help links derive from it and add the key of their
// text (MagicHelpLabel).
#include "rt/value/object.h"

namespace rt::ui {

class HelpLabel : public Object {
 public:
  static const ClassInfo& staticClassInfo();  // "XbpHelpLabel"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Value cargo;
  Value helpObject;
};

}  // namespace rt::ui
