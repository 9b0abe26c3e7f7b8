#pragma once
// A scripted user for tests of modal dialogs: one step each time a loop waits with nothing queued,
// keys for the focused control, and lookups of windows and controls below a window.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace svtest {

class ScriptedUser {
 public:
  using Step = std::function<void()>;
  ~ScriptedUser() { rt::ui::setTypist({}); }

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
  // For TearDown: every step must have been used.
  void endScript() {
    rt::ui::setTypist({});
    if (!steps.empty()) ADD_FAILURE() << steps.size() << " scripted steps were not used";
    steps.clear();
  }

  static void press(int k) { rt::ui::postAppEvent(rt::ui::ev::Keyboard, rt::Value(k), {}, rt::ui::appFocus()); }
  static void type(const char* utf8) {
    const rt::Text text = rt::Text::fromUtf8(utf8);
    for (unsigned char c : text.bytes()) press(c);
  }
  static Step pressing(int k) {
    return [k] { press(k); };
  }
  static Step typing(const char* utf8) {
    return [utf8] { type(utf8); };
  }

  // Every window below w, depth first in creation order.
  static void collect(const rt::ui::WindowPtr& w, std::vector<rt::ui::WindowPtr>& out) {
    for (const auto& c : w->childList()) {
      out.push_back(c);
      collect(c, out);
    }
  }
  template <class T>
  static std::vector<std::shared_ptr<T>> below(const rt::ui::WindowPtr& w) {
    std::vector<rt::ui::WindowPtr> all;
    collect(w, all);
    std::vector<std::shared_ptr<T>> out;
    for (const auto& c : all)
      if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
    return out;
  }
  // The push button below w with that caption ("~" included).
  static std::shared_ptr<rt::ui::PushButton> button(const rt::ui::WindowPtr& w, const std::string& caption) {
    for (const auto& b : below<rt::ui::PushButton>(w))
      if (b->caption().isText() && b->caption().text().toUtf8() == caption) return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
  }
  // The top window whose title begins with title that is open now.
  static std::shared_ptr<rt::ui::Dialog> window(const char* title) {
    for (const auto& w : rt::ui::appDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<rt::ui::Dialog>(w);
          d && !d->isDestroyed() && d->title().toUtf8().starts_with(title))
        return d;
    return nullptr;
  }
  static std::string trimmed(const rt::Text& t) { return rt::rTrim(t).toUtf8(); }

  std::deque<Step> steps;
};

}  // namespace svtest
