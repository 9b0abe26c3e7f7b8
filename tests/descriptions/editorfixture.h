/*
 * Lets a test run a description tool from start to end without a person at the screen. SetUp
 * rebuilds the shipped descriptions, installs AskedDialogs as the dialog service and opens a
 * calling dialog, whose drawing area is handed to the tool. A test queues its steps and dialog
 * answers first and then calls the tool. Afterwards it compares what was collected on the way, the
 * messages and dialog requests, and reads the stored tables through tableRows.
 */
#pragma once
// The description tools on a new installation with the shipped descriptions: a calling dialog, a
// scripted user (one step each time a loop waits), scripted file and font dialogs that keep what
// they were asked, and the tables as another workstation reads them.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../cases/casefixture.h"
#include "../support/scripted_user.h"
#include "descriptions/textsources.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace svtest {

namespace ui = rt::ui;

// File and font dialogs answered from a list; every request is kept.
class AskedDialogs : public ui::DialogService {
 public:
  std::optional<std::string> chooseFile(const ui::FileRequest& r) override {
    files.push_back(r);
    return next();
  }
  // An answer of std::nullopt stands for a cancelled dialog and is passed on as such; the owner
  // window plays no part.
  std::optional<Text> chooseFont(const Text& current, const ui::WindowPtr&) override {
    fonts.push_back(current.toUtf8());
    auto a = next();
    if (!a) return std::nullopt;
    return Text::fromUtf8(*a);
  }
  // Takes the default printer of the request, uses up no answer and keeps no record.
  std::optional<std::string> choosePrinter(const ui::PrinterRequest& r) override {
    return r.defaultPrinter.toUtf8();
  }
  // Used up from the front, one for each file or font dialog, in the order the tool asks.
  std::deque<std::optional<std::string>> answers;
  std::vector<ui::FileRequest> files;
  std::vector<std::string> fonts;

 private:
  // Running out of answers marks the test as failed but does not stop it: the tool goes on as
  // after a cancel.
  std::optional<std::string> next() {
    if (answers.empty()) {
      ADD_FAILURE() << "a dialog was asked with no answer left";
      return std::nullopt;
    }
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

class ToolTest : public CaseTest, public ScriptedUser {
 public:
  void SetUp() override {
    CaseTest::SetUp();
    using sv::descriptions::Half;
    // Both halves are rebuilt together, so a test may open screens and sheets alike. If this is
    // refused, the ASSERT ends SetUp and the test body does not run.
    const auto r = sv::descriptions::rebuildDescriptions({std::string(sv::descriptions::shippedSource(Half::Screens)),
                                                          std::string(sv::descriptions::shippedSource(Half::Sheets))});
    ASSERT_TRUE(r.ok) << r.refusal.message().toUtf8();
    dialogs = std::make_shared<AskedDialogs>();
    // The service and the fixture share the object, so a test can add answers and read requests at
    // any time.
    ui::setDialogService(dialogs);
    caller = sv::dialogs::OZDialog::make({.pos = ui::Point{5, 30}, .size = ui::Size{600, 400}});
    caller->create();
    // Tools receive the drawing area, not the dialog; its cargo leads from there back to the
    // dialog.
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    ui::setAppFocus(caller->drawingArea());
    ui::processQtEvents();
    // Tests check that area 1 is selected again when the tool returns.
    rt::db::areas().select(1);
  }
  // The script ends before the windows go, and the events are cleared after that, so nothing left
  // waiting reaches the next test.
  void TearDown() override {
    endScript();
    for (auto& w : ui::appDesktop()->childList()) w->destroy();
    ui::clearAppEvents();
    ui::setDialogService(nullptr);
    CaseTest::TearDown();
  }

  Value oDlg1() const { return Value(rt::ObjectPtr(caller->drawingArea())); }

  // ---- the scripted user
  // The message window: its lines kept, then confirmed.
  std::function<void()> readingMessage() {
    // Adds one entry per window, its lines joined by blanks. Enter is pressed even when no window
    // was found, after the failure has been noted.
    return [this] {
      auto w = window("A C H T U N G");
      if (!w) ADD_FAILURE() << "no message window";
      else messages.push_back(joined(texts(w)));
      press(ui::key::Enter);
    };
  }

  // ---- windows
  static std::shared_ptr<ui::Dialog> window(const char* title) {
    // Matches the beginning of the title and skips dialogs not yet created or already destroyed.
    // Returns null without a failure, so the caller has to check.
    for (const auto& w : ui::appDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<ui::Dialog>(w);
          d && d->isCreated() && !d->isDestroyed() && d->title().toUtf8().starts_with(title))
        return d;
    return nullptr;
  }
  static std::vector<std::string> texts(const ui::WindowPtr& w) {
    std::vector<std::string> out;
    for (const auto& s : below<ui::Static>(w))
      if (s->caption().isText() && !rt::allTrim(s->caption().text()).empty())
        out.push_back(rt::allTrim(s->caption().text()).toUtf8());
    return out;
  }
  static std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : " ") + s;
    return out;
  }
  static std::shared_ptr<ui::PushButton> button(const ui::WindowPtr& w, const char* caption) {
    // The "~" in a caption is removed before comparing, so "~Neu" is found as "Neu".
    for (const auto& b : below<ui::PushButton>(w))
      if (b->caption().isText() && rt::strTran(b->caption().text(), Text("~"), Text()).toUtf8() == caption) return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
  }
  static std::function<void()> clicking(const char* title, const char* caption) {
    // Window and button are looked up when the step runs, as they do not exist yet when the script
    // is written.
    return [title, caption] {
      auto w = window(title);
      ASSERT_TRUE(w) << title;
      ui::postAppEvent(ui::ev::Activate, {}, {}, button(w, caption));
    };
  }

  // ---- tables as another workstation reads them: the columns given, trimmed and joined by "|"
  std::vector<std::string> tableRows(const std::string& table, const std::vector<std::string>& cols) {
    rt::db::AreaGuard guard(60);
    // If the table cannot be opened, the failure is noted, the used() test stops the loop and the
    // result is an empty list.
    EXPECT_TRUE(rt::db::useArea(false, "", table, "look", true, true)) << table;
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::vector<std::string> out;
    for (wa.goTop(); wa.used() && !wa.eof(); wa.skip(1)) {
      std::string line;
      bool first = true;
      for (const auto& c : cols) {
        // Numbers keep the decimals of their column, as in "3.00"; a value neither text nor number
        // becomes T or F.
        const Value v = wa.fieldGet(wa.fieldPos(c));
        std::string s = v.isText() ? rt::allTrim(v.text()).toUtf8()
                        : v.isNumber() ? rt::allTrim(rt::str(v)).toUtf8()
                                       : (v.logical() ? "T" : "F");
        line += (first ? "" : "|") + s;
        // A flag rather than a test for an empty line, since a blank first column still needs its
        // bar: "" and 0 give "|0".
        first = false;
      }
      out.push_back(line);
    }
    wa.close();
    return out;
  }

  std::shared_ptr<AskedDialogs> dialogs;
  std::shared_ptr<sv::dialogs::OZDialog> caller;
  std::vector<std::string> messages;
};

}  // namespace svtest
