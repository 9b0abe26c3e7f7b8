#pragma once
// The help label of a window ("XbpHelpLabel"): an object that a window carries in its helpLink
// member and that names the help for that window. The runtime's label holds nothing but its
// cargo and the help object; the system's help links derive from it and add the key of their
// text (MagicHelpLabel).
#include <optional>

#include "rt/value/object.h"

namespace rt::ui {

class HelpLabel : public Object {
 public:
  static const ClassInfo& staticClassInfo();  // "XbpHelpLabel"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The key under which the control's tip text is kept; the runtime's label has none.
  virtual std::optional<Text> tipKey() const { return std::nullopt; }

  Value cargo;
  Value helpObject;
};

}  // namespace rt::ui
