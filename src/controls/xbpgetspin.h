#pragma once
// XbpGetSpinbutton: the numeric spin button for dialogs run by the focus controller. Every key is
// offered to the controller first, so Tab, Enter and the other moving keys work on it as on the
// fields; Alt+Up and Alt+Down step the value, as Up and Down do.
#include <memory>

#include "rt/ui/controls.h"

namespace sv::controls {

class XbpGetSpinbutton : public rt::ui::SpinButton {
 public:
  using SpinButton::SpinButton;
  // new(oParent, oOwner, aPos, aSize, aPP, lVisible) of program texts.
  static std::shared_ptr<XbpGetSpinbutton> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "XbpGetSpinbutton"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  rt::ObjectPtr controller;  // set by the controller that collects the dialog

  void keyboard(int key) override;

 protected:
  void releaseReferences() override {
    SpinButton::releaseReferences();
    controller = nullptr;
  }

 private:
  // The spin button's own handling of the key, its keyboard callback left out.
  void ownHandling(int key);
};

void registerSpinbuttonClass();

}  // namespace sv::controls
