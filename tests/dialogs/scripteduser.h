#pragma once
// The scripted user of a record editor's dialog and what that user sees.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/scripted_user.h"
#include "dialogs/ozdialogv.h"
#include "rt/lang/lang.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/value/functions.h"

namespace svtest {

inline std::string trimmed(const rt::Text& t) { return rt::rTrim(t).toUtf8(); }

// The user of a record editor's dialog (the one oCB names): its scripted steps, and what it
// sees: the windows open, the dialog's buttons, entries, browse cells and texts.
class DialogUser : public ScriptedUser {
 public:
  // The record editor's dialog and drawing area while it runs.
  static rt::ui::WindowPtr da() { return rt::lang::getVariable("oCB").as<rt::ui::Window>(); }
  static std::shared_ptr<sv::dialogs::OZDialog> dialog() { return da()->cargo.as<sv::dialogs::OZDialog>(); }
  static std::shared_ptr<rt::ui::PushButton> button(const char* caption, rt::ui::WindowPtr in = nullptr) {
    for (const auto& b : below<rt::ui::PushButton>(in ? in : da()))
      if (b->caption().isText() && b->caption().text().toUtf8() == caption) return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
  }
  // The button's activation alone, or (pressingButton) the mouse's press and release on it, which
  // moves the focus as a user's click does.
  static Step clicking(const char* caption) {
    return [caption] { rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, button(caption)); };
  }
  static Step pressingButton(const char* caption) {
    return [caption] { rt::ui::sendMouseClick(button(caption)); };
  }
  static std::shared_ptr<rt::ui::Browse> browse(rt::ui::WindowPtr in = nullptr) {
    return below<rt::ui::Browse>(in ? in : da()).front();
  }
  // The form's entry of a field (its cargo).
  static rt::ui::WindowPtr formEntry(const char* cargo) {
    for (const auto& c : dialog()->editControls())
      if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(c); w && w->cargo.isText() && trimmed(w->cargo.text()) == cargo)
        return w;
    return nullptr;
  }
  static Step focusing(const char* cargo) {
    return [cargo] { rt::ui::setAppFocus(formEntry(cargo)); };
  }
  // The browse's column col, rows 1 .. n shown.
  static std::vector<std::string> column(const std::shared_ptr<rt::ui::Browse>& b, int col, int n) {
    b->forceStable();
    std::vector<std::string> out;
    for (int r = 1; r <= n; ++r) out.push_back(trimmed(b->cellText(r, col)));
    return out;
  }
  // The top window with that title that is open now.
  static std::shared_ptr<rt::ui::Dialog> window(const char* title) {
    for (const auto& w : rt::ui::appDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<rt::ui::Dialog>(w);
          d && !d->isDestroyed() && d->title().toUtf8().starts_with(title))
        return d;
    return nullptr;
  }
  static std::vector<std::string> texts(const rt::ui::WindowPtr& w) {
    std::vector<std::string> out;
    for (const auto& s : below<rt::ui::Static>(w))
      if (s->caption().isText() && !trimmed(s->caption().text()).empty()) out.push_back(trimmed(s->caption().text()));
    return out;
  }

};

}  // namespace svtest
