#pragma once
// Keyboard accelerators from the "~" of captions: a table of {key, control, action} per dialog,
// filled from the dialog's controls and consulted before a key does anything else.
#include <optional>
#include <vector>

#include "rt/ui/window.h"
#include "rt/value/object.h"

namespace sv::dialogs {

// The key that the character after the first "~" of a caption names: Alt+letter, or a page key
// with or without Shift or Ctrl. None for a caption that is no text, has no "~", or names another
// character.
std::optional<int> shortcutKeyOfCaption(const rt::Value& caption);

// Mixed into OZDialog (its second base); not an object of its own.
class SCManager {
 public:
  struct Entry {
    int key = 0;
    rt::ObjectPtr target;
    rt::Value action;  // a block called with the target
  };

  SCManager() = default;
  virtual ~SCManager() = default;

  // Registers the accelerators of every control below w, depth first in child order.
  SCManager& initShortCuts(const rt::ui::WindowPtr& w);
  // Runs the action of the first entry for the key whose control is visible and enabled.
  bool handleShortcut(int key);
  // Appends the entry without any test.
  bool addShortCut(int key, rt::ObjectPtr target, rt::Value action);
  // The control of the first entry for the key, visible or not.
  rt::ObjectPtr getShortCut(int key) const;

  // Empty until the first initShortCuts.
  const std::optional<std::vector<Entry>>& shortCuts() const { return shortCuts_; }

 protected:
  std::optional<int> createShortCut(const rt::ObjectPtr& o) const;

 private:
  std::optional<std::vector<Entry>> shortCuts_;
};

// Selects the radio button and deselects one selected sibling of it.
void EnableRadioButton(const rt::ObjectPtr& radio);

}  // namespace sv::dialogs
