#pragma once
// A scripted user for the in-process dialog tests: one step each time an event loop waits with
// nothing queued (keys, typed text, checks), and what a loop gets when it waits after the script
// ended, so that a test with too short a script fails instead of waiting for ever.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/window.h"

namespace svtest {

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

  // How left-over steps fail the test at endScript().
  enum class Leftover { AddFailure, Expect };

  // What a loop that waits after the script ended is given.
  static void escToFocus() { press(rt::ui::key::Esc); }
  static void closeEvent() { rt::ui::postAppEvent(rt::ui::ev::Close); }

  struct Options {
    Step ranOut = escToFocus;
    bool ranOutFails = true;  // a loop waiting after the last step fails the test
    Leftover leftover = Leftover::AddFailure;
  };

  ScriptedUser() = default;
  explicit ScriptedUser(Options o) : userOptions(std::move(o)) {}

  // Steps added to the script, and the user set to act on them.
  void script(std::vector<Step> s) {
    for (auto& f : s) steps.push_back(std::move(f));
    startScript();
  }
  void then(Step s) { steps.push_back(std::move(s)); }

  void startScript() {
    rt::ui::setTypist([this] {
      if (steps.empty()) {
        if (userOptions.ranOutFails) ADD_FAILURE() << "a loop waited for input after the script ended";
        if (userOptions.ranOut) userOptions.ranOut();
        return true;
      }
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
      return true;
    });
  }
  static void stopScript() { rt::ui::setTypist({}); }

  // The user leaves, and the script must have been used up; call from TearDown.
  void endScript() {
    stopScript();
    switch (userOptions.leftover) {
      case Leftover::AddFailure:
        if (!steps.empty()) ADD_FAILURE() << steps.size() << " scripted steps were not used";
        break;
      case Leftover::Expect:
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps left";
        break;
    }
    steps.clear();
  }

  // A key for the window with the input focus, now or (pressing) as a step.
  static void press(int k) { rt::ui::postAppEvent(rt::ui::ev::Keyboard, rt::Value(k), {}, rt::ui::appFocus()); }
  static void type(const std::string& text) {
    for (unsigned char c : text) press(c);
  }
  static Step pressing(int k) {
    return [k] { press(k); };
  }
  static Step typing(std::string text) {
    return [text = std::move(text)] { type(text); };
  }

  std::deque<Step> steps;
  Options userOptions;
};

}  // namespace svtest
