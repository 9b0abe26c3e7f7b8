#pragma once
// A scripted user of a modal dialog: one step each time an event loop waits with nothing queued
// (keys, typed text, presses), and what the user sees: the windows open, a dialog's buttons,
// entries, browse cells and texts. The record editors' dialog is the one oCB names.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ozdialogv.h"
#include "rt/lang/lang.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace svtest {

inline std::string trimmed(const rt::Text& t) { return rt::rTrim(t).toUtf8(); }

// Every window below w, depth first in creation order.
inline void collect(const rt::ui::WindowPtr& w, std::vector<rt::ui::WindowPtr>& out) {
  for (const auto& c : w->childList()) {
    out.push_back(c);
    collect(c, out);
  }
}
template <class T>
std::vector<std::shared_ptr<T>> below(const rt::ui::WindowPtr& w) {
  std::vector<rt::ui::WindowPtr> all;
  collect(w, all);
  std::vector<std::shared_ptr<T>> out;
  for (const auto& c : all)
    if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
  return out;
}

class ScriptedUser {
 public:
  using Step = std::function<void()>;

  // Checks that the script was used up; call from TearDown.
  void endScript() {
    rt::ui::setTypist({});
    if (!steps.empty()) ADD_FAILURE() << steps.size() << " scripted steps were not used";
    steps.clear();
  }

  void script(std::vector<Step> s) {
    for (auto& f : s) steps.push_back(std::move(f));
    rt::ui::setTypist([this] {
      if (steps.empty()) {
        ADD_FAILURE() << "a loop waited for input after the script ended";
        rt::ui::postAppEvent(rt::ui::ev::Keyboard, rt::Value(rt::ui::key::Esc), {}, rt::ui::appFocus());
        return true;
      }
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
      return true;
    });
  }
  static void press(int k) { rt::ui::postAppEvent(rt::ui::ev::Keyboard, rt::Value(k), {}, rt::ui::appFocus()); }
  static void type(const char* text) {
    for (const char* c = text; *c; ++c) press(static_cast<unsigned char>(*c));
  }
  static Step pressing(int k) {
    return [k] { press(k); };
  }
  static Step typing(std::string text) {
    return [text] { type(text.c_str()); };
  }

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

  std::deque<Step> steps;
};

}  // namespace svtest
