#pragma once
// Message and confirmation boxes, and the error dialog of the runtime's error handler, behind one
// service so that tests answer them from a script.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

namespace mb {
// Buttons
constexpr int Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
// Icons
constexpr int NoIcon = 0, IconError = 16, IconQuestion = 32, IconWarning = 48, IconInfo = 64;
// Answers
constexpr int AnsOk = 1, AnsCancel = 2, AnsAbort = 3, AnsRetry = 4, AnsIgnore = 5, AnsYes = 6, AnsNo = 7;
// The error dialog's answers: "Abbrechen" (back to the loop) and "Beenden" (end the program).
constexpr int ErrCancel = 2, ErrQuit = 3;
}  // namespace mb

struct BoxRequest {
  enum Kind { Message, Confirm, Error, Alert } kind = Message;
  Text text, title;
  Text detail;  // lines shown smaller under the text (the error dialog's file, operation, reason)
  int buttons = mb::Ok;
  int icon = mb::NoIcon;
  int defaultButton = 1;  // 1-based among the buttons
  std::vector<Text> captions;  // an alert's buttons
  WindowPtr owner;
};

class BoxService {
 public:
  virtual ~BoxService() = default;
  // Shows the box and answers the button (mb::Ans*, or mb::Err* for the error dialog).
  virtual int ask(const BoxRequest& r) = 0;
};
// nullptr: the real boxes (Qt). Answers the previous service.
std::shared_ptr<BoxService> setBoxService(std::shared_ptr<BoxService> s);
BoxService& boxService();
// The toolkit's own boxes, whatever service is set; and keys the keyboard types into the next of
// them as soon as it is shown (a played script types into a box as a user does). A box those keys
// leave open is closed and answers -1.
std::shared_ptr<BoxService> toolkitBoxes();
void typeIntoNextBox(std::vector<int> keys);

// Tests: answers from a script and records what was asked. Without an answer left it raises
// rt::Error, so an unexpected box fails the test instead of blocking it.
class ScriptedBoxes : public BoxService {
 public:
  int ask(const BoxRequest& r) override;
  ScriptedBoxes& answer(int a) {
    answers.push_back(a);
    return *this;
  }
  std::deque<int> answers;
  std::vector<BoxRequest> asked;
};

// ConfirmBox(owner, text, title, buttons, icon, default): answers 6 Yes, 7 No, 2 Cancel (also when
// the box is closed), 1 OK.
int confirmBox(const WindowPtr& owner, const Text& text, const Text& title = {},
               int buttons = mb::YesNo, int icon = mb::IconQuestion, int defaultButton = 1);
// MsgBox(text, title): a notice with OK.
void msgBox(const Text& text, const Text& title = {});
// Alert(text, captions): answers the number of the button pressed (1 for the first), 0 for Esc.
int alertBox(const Text& text, const std::vector<Text>& captions, const WindowPtr& owner = nullptr);

}  // namespace rt::ui
