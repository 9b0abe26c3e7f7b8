#pragma once
// MPButton: the button of described dialogs. A caption beginning with "OK" (any letter case)
// writes the dialog's entries back and closes it; another button with a program text writes
// back, runs the text through PButtProg, selects the work area again, reloads the entries and
// gives the focus back to the last focused entry (oFocSle). When the owner dialog reports a
// refused record lock, the button stops there, so the user's typing stays on screen; a record
// found deleted (recordDeleted) stops no button.
#include <memory>

#include "rt/ui/controls.h"

namespace sv::controls {

class MPButton : public rt::ui::PushButton {
 public:
  // INIT(oDlg1, oDlg2, aPos, aSize, aPP, lVisible, cButtProg, cCaption, aData1, nFon, nA, lT).
  // oDlg2 is the owner dialog (writeData, readData, lockRefused, recordDeleted by name); aData1
  // the reference handed on to the program text; nFon and nA are taken and not used.
  struct Init {
    rt::ui::WindowPtr parent;
    rt::ObjectPtr dialog;
    rt::ui::Point pos;
    rt::ui::Size size;
    rt::ui::PresParams pp;
    bool visible = true;
    rt::Text program;
    rt::Text caption;
    rt::RefPtr data;
    bool tabStop = true;
    // Where an OK button's close event goes; none: to the queue without a receiver, which ends
    // the loop that shows the dialog.
    rt::ui::WindowPtr closeTarget;
    // Runs the program in place of PButtProg: a block given the program text (a described row
    // names itself when its text fails).
    rt::Value runner;
  };
  explicit MPButton(const Init& a);
  static std::shared_ptr<MPButton> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "MPButton"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The owner dialog's accelerators answer while the button has the focus, as in its entries.
  void keyboard(int key) override;

  enum class Action { None, Ok, Program };
  Action action() const { return action_; }
  const rt::Text& program() const { return program_; }

 private:
  void runOk();
  void runProgram();
  bool writeBack();

  Action action_ = Action::None;
  std::weak_ptr<rt::ui::Window> area_;
  std::weak_ptr<rt::Object> dialog_;
  std::weak_ptr<rt::ui::Window> closeTarget_;
  rt::Text program_, caption_;
  rt::RefPtr data_;
  rt::Value runner_;
};

// PButtProg(oDlg1, cButtProg, cCaption, aData, nFont): runs a program text with a private cT;
// a text beginning with "{" is a block that is called, any other is evaluated with its text in
// cT and the result assigned to cT. Answers .T.; errors go to the runtime's error handler.
bool PButtProg(const rt::Text& program);

// MPButton():new(...) and PButtProg for program texts.
void registerButtonClasses();

}  // namespace sv::controls
