// The input and text dialog as the user sees it (offscreen): the order lists over a fixture order
// table, the proposal, the ways out of the dialog, and the operating notes loaded and saved. A
// probe event in the queue looks at the open dialog from inside its own loop and then acts as the
// user would.
#include "startup/modaldialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "rt/value/settings.h"
#include "startup/modalfen.h"

namespace sv::startup {
namespace {

using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
namespace ev = rt::ui::ev;
namespace key = rt::ui::key;

class Probe final : public rt::ui::Window {
 public:
  std::function<void()> fn;
  void handleEvent(int, const Value&, const Value&) override {
    if (auto f = std::move(fn)) f();
  }
};

// The open dialog and its controls.
struct Seen {
  std::shared_ptr<sv::dialogs::OZDialog> dlg;
  std::shared_ptr<rt::ui::Static> label;
  std::shared_ptr<rt::ui::ListBox> list;
  std::shared_ptr<rt::ui::Sle> line;
  std::shared_ptr<rt::ui::Mle> memo;
  std::shared_ptr<rt::ui::PushButton> ok;
  // What they show (the controls' windows go with the dialog).
  std::vector<Text> items;
  std::vector<int> marked;
  Text lineText, memoText;
  int dialogs = 0;
};

Seen look() {
  Seen s;
  for (const auto& w : rt::ui::appDesktop()->childList())
    if (auto d = std::dynamic_pointer_cast<sv::dialogs::OZDialog>(w); d && !d->isDestroyed()) {
      ++s.dialogs;
      if (!s.dlg) s.dlg = d;  // the first one: the input or text dialog
    }
  if (!s.dlg) return s;
  for (const auto& c : s.dlg->drawingArea()->childList()) {
    if (auto x = std::dynamic_pointer_cast<rt::ui::ListBox>(c)) s.list = x;
    else if (auto x = std::dynamic_pointer_cast<rt::ui::Sle>(c)) s.line = x;
    else if (auto x = std::dynamic_pointer_cast<rt::ui::Mle>(c)) s.memo = x;
    else if (auto x = std::dynamic_pointer_cast<rt::ui::PushButton>(c)) s.ok = x;
    else if (auto x = std::dynamic_pointer_cast<rt::ui::Static>(c)) s.label = x;
  }
  if (s.list) {
    for (int i = 1; i <= s.list->numItems(); ++i) s.items.push_back(s.list->getItem(i));
    s.marked = s.list->marked();
  }
  if (s.line) s.lineText = s.line->text();
  if (s.memo) s.memoText = s.memo->editBuffer().text();
  return s;
}

class ModaldialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    rt::sys::setClock(std::make_shared<rt::sys::FakeClock>());
    rt::ui::setBoxService(std::make_shared<rt::ui::ScriptedBoxes>());
    rt::sys::resetSettings();
    rt::settings::resetToDefaults();
    rt::ui::clearAppEvents();
    rt::lang::registerBuiltins();
    registerModaldialog();
    char tmpl[] = "/tmp/modaldlgXXXXXX";
    dir = ::mkdtemp(tmpl);
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir + "/")));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(true));
    rt::db::resetEngines();
    rt::db::installLanguage();
    caller = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{0, 0}, Size{800, 600});
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
  }
  void TearDown() override {
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::db::areas().closeAll();
    rt::db::areas().select(1);
    std::filesystem::remove_all(dir);
    rt::ui::setBoxService(nullptr);
    rt::sys::setClock(nullptr);
    rt::sys::resetSettings();
  }

  // The order table "best" in work area 1: orders 1 to n in record order, then the six-digit
  // orders given, indexed on str(auftrnr,6,0). A record without name has its client's name.
  void orders(int n, std::vector<int> more = {}) {
    rt::db::createTable("best", rt::db::Layout({{"AUFTRNR", 'N', 6, 0},
                                                 {"NAME", 'C', 20, 0},
                                                 {"VORNAME", 'C', 15, 0},
                                                 {"STRASSE", 'C', 20, 0},
                                                 {"ANSP_NAME", 'C', 20, 0},
                                                 {"ANSP_VNAME", 'C', 15, 0},
                                                 {"ANSP_STR", 'C', 20, 0},
                                                 {"GKZ", 'C', 8, 0}}));
    rt::db::areas().select(1);
    rt::db::useArea(false, "", "best");
    auto& wa = rt::db::areas().current();
    for (int i = 1; i <= n; ++i) more.insert(more.begin() + (i - 1), i);
    for (int nr : more) {
      wa.append();
      wa.fieldPut(1, Value(nr));
      const std::string s = std::to_string(nr);
      if (nr % 25 == 7) {
        wa.fieldPut(5, Value(Text::fromUtf8("Kunde" + s)));
        wa.fieldPut(6, Value(Text::fromUtf8("KVor" + s)));
        wa.fieldPut(7, Value(Text::fromUtf8("KStr" + s)));
      } else {
        wa.fieldPut(2, Value(Text::fromUtf8("Name" + s)));
        wa.fieldPut(3, Value(Text::fromUtf8("Vor" + s)));
        wa.fieldPut(4, Value(Text::fromUtf8("Str" + s)));
      }
    }
    wa.createIndex(rt::db::indexPath("xbest"), "", Text("str(auftrnr,6,0)"), {}, false);
    wa.goTo(5);
  }

  // Runs the dialog; each step runs inside its loop, in turn, and may post what the user does.
  // A step that sets `again` runs once more at its turn in the queue (waiting for a window to go).
  Text run(const Text& cString, const Text& title, int w, int h, std::vector<std::function<void()>> steps,
           const Text& program = {}) {
    auto probe = std::make_shared<Probe>();
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    int budget = 100;
    *next = [this, probe, next, steps, &budget](std::size_t i) {
      if (i >= steps.size()) return;
      probe->fn = [this, next, steps, i, &budget] {
        again = false;
        steps[i]();
        (*next)(again && --budget > 0 ? i : i + 1);
      };
      // A step stands for what the user does next: it comes after the program's own steps.
      rt::ui::postUserEvent(ev::User, {}, {}, probe);
    };
    (*next)(0);
    Text r;
    if (program.empty()) {
      r = Modaldialog(cString, title, Value(rt::ObjectPtr(caller->drawingArea())), w, h);
    } else {
      rt::lang::declarePublic("oDlg", Value(rt::ObjectPtr(caller->drawingArea())));
      rt::lang::declarePublic("cPfad", Value(cString));
      r = rt::lang::evaluate(program).text();
    }
    *next = nullptr;
    return r;
  }
  bool again = false;
  static void key(int k, const rt::ObjectPtr& to) { rt::ui::postAppEvent(ev::Keyboard, Value(k), {}, to); }

  std::string dir;
  std::shared_ptr<rt::ui::Dialog> caller;
  Seen seen;
};

TEST_F(ModaldialogTest, LastThirtyOrdersOfTheBlockAndTheNextNumberProposed) {
  orders(200, {100001, 100002, 100003, 100004, 100005});
  const Text r = run("   123", "Auftrag suchen:", 400, 300, {[&] {
    seen = look();
    key(key::Esc, seen.list);
  }});
  ASSERT_TRUE(seen.list);
  ASSERT_EQ(seen.items.size(), 30u);
  EXPECT_EQ(seen.items.front(), Text("   200 - Name200, Vor200, Str200"));
  EXPECT_EQ(seen.items[7], Text("   193 - Name193, Vor193, Str193"));
  EXPECT_EQ(seen.items[1], Text("   199 - Name199, Vor199, Str199"));
  EXPECT_EQ(seen.items.back(), Text("   171 - Name171, Vor171, Str171"));
  // Order 182 has only its client's name.
  EXPECT_EQ(seen.items[18], Text("   182 - Kunde182, KVor182, KStr182"));
  EXPECT_EQ(seen.label->caption().text(), Text("Die letzten 30 Aufträge:"));
  EXPECT_EQ(seen.lineText, Text("   201"));
  EXPECT_EQ(seen.marked, std::vector<int>{1});
  EXPECT_EQ(seen.dlg->title(), Text("Auftrag suchen:"));
  // Centred over the caller's drawing area (792 x 570), owned by its cargo.
  EXPECT_EQ(seen.dlg->currentPos(), (Point{(792 - 400) / 2, (570 - 300 + 20) / 2}));
  EXPECT_EQ(seen.dlg->owner(), caller);
  EXPECT_EQ(seen.line->currentPos(), (Point{12, 48}));
  EXPECT_EQ(seen.list->currentPos(), (Point{12, 84}));
  const Size da = seen.dlg->drawingArea()->currentSize();
  EXPECT_EQ(seen.list->currentSize(), (Size{da.w - 20, da.h - 100}));
  EXPECT_EQ(seen.ok->currentPos(), (Point{(da.w - 72) / 2, 12}));
  EXPECT_EQ(r, Text("   201"));  // Esc in the list keeps the proposal
  auto& wa = rt::db::areas().area(1);
  EXPECT_EQ(wa.recNo(), 5u);
  EXPECT_EQ(wa.ordNumber(), 1);
  EXPECT_EQ(wa.suspendCount(), 0);
}

TEST_F(ModaldialogTest, AVerstTitleProposesSixBlanksAndEscInTheLineGivesNothing) {
  orders(40);
  const Text r = run("    12", "Verstorbener:", 400, 300, {[&] {
    seen = look();
    key(key::Esc, seen.line);
  }});
  EXPECT_EQ(seen.lineText, Text(""));  // six blanks, shown without their trailing blanks
  EXPECT_EQ(seen.items.front(), Text("    40 - Name40, Vor40, Str40"));
  EXPECT_EQ(r, Text(""));
}

TEST_F(ModaldialogTest, NoProposalForAnEmptyOrZeroInitialText) {
  orders(5, {100001});
  // An empty initial text passes no record over; "0" passes over the six-digit block.
  for (auto [initial, count] : {std::pair{"", 6u}, std::pair{"0", 5u}}) {
    const Text r = run(initial, "Muster auswählen:", 400, 300, {[&] {
      seen = look();
      key(key::F10, seen.list);
    }});
    EXPECT_EQ(seen.items.size(), count) << initial;  // each once; the scan stops at the first record
    EXPECT_EQ(seen.items.back(), Text("     1 - Name1, Vor1, Str1"));
    EXPECT_EQ(seen.dlg->title(), Text("Muster auswählen:"));
    EXPECT_EQ(r, Text(initial));  // F10 takes the entry line as it stands
  }
}

TEST_F(ModaldialogTest, AnEmptyTableListsItsBlankRecord) {
  orders(0);
  const Text r = run("   123", "Auftrag:", 400, 300, {[&] {
    seen = look();
    key(key::Enter, seen.line);
  }});
  ASSERT_EQ(seen.items.size(), 1u);
  EXPECT_EQ(seen.items[0], Text("     0 - ") + Text::repeat(' ', 8));
  EXPECT_EQ(r, Text("1"));  // Enter takes the entry line without its leading blanks
}

TEST_F(ModaldialogTest, RangeListFromTheInitialNumberInIndexOrder) {
  orders(200);
  auto& wa = rt::db::areas().area(1);
  const Text r = run("   100", "Auftrag:", 333, 300, {[&] {
    seen = look();
    key(key::Esc, seen.list);
  }});
  ASSERT_EQ(seen.items.size(), 30u);
  EXPECT_EQ(seen.items.front(), Text("   100 - Name100, Vor100"));
  EXPECT_EQ(seen.items[7], Text("   107 - , "));  // a client's order: no deceased's name
  EXPECT_EQ(seen.items.back(), Text("   129 - Name129, Vor129"));
  EXPECT_EQ(seen.lineText, Text("   100"));
  EXPECT_EQ(r, Text("   100"));
  EXPECT_EQ(wa.recNo(), 5u);
}

TEST_F(ModaldialogTest, DoubleClickTakesTheNumberOfTheEntry) {
  orders(200);
  const Text r = run("   110", "Auftrag:", 333, 300, {[&] {
    seen = look();
    auto* lw = dynamic_cast<QListWidget*>(seen.list->widget());
    ASSERT_TRUE(lw);
    const int row = 124 - 110;
    ASSERT_EQ(seen.items[row], Text("   124 - Name124, Vor124"));
    lw->scrollToItem(lw->item(row));
    const QRect rect = lw->visualItemRect(lw->item(row));
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(lw->viewport(), Qt::LeftButton, {}, rect.center());
  }});
  EXPECT_EQ(r, Text("124"));
}

TEST_F(ModaldialogTest, TypingInTheListStartsANewEntryAndDownGoesToTheList) {
  orders(50);
  const Text r = run("    12", "Auftrag:", 400, 300,
                     {[&] {
                        seen = look();
                        key(key::Down, seen.line);
                      },
                      [&] {
                        EXPECT_EQ(rt::ui::appFocus(), seen.list);
                        key('4', seen.list);
                      },
                      [&] {
                        EXPECT_EQ(rt::ui::appFocus(), seen.line);
                        key('2', rt::ui::appFocus());
                      },
                      [&] {
                        EXPECT_EQ(seen.line->text(), Text("42"));
                        key(key::Enter, seen.line);
                      }});
  EXPECT_EQ(r, Text("42"));
}

// A function key bound to a text types it into the line, and from the list into a new entry.
TEST_F(ModaldialogTest, AFunctionKeyTypesItsTextInTheLineAndFromTheList) {
  orders(50);
  sv::dialogs::__SETFUNCTION(9, "   42");
  const Text r = run("    12", "Auftrag:", 400, 300,
                     {[&] {
                        seen = look();
                        seen.line->setData(Value(""));
                        QTest::keyClick(seen.line->widget(), Qt::Key_F9);
                      },
                      [&] {
                        EXPECT_EQ(seen.line->text(), Text("   42"));
                        rt::ui::setAppFocus(seen.list);
                      },
                      [&] { QTest::keyClick(seen.list->widget(), Qt::Key_F9); },
                      [] {},  // the list hands the characters on to the line
                      [&] {
                        EXPECT_EQ(rt::ui::appFocus(), seen.line);
                        EXPECT_EQ(seen.line->text(), Text("   42"));
                        key(key::Enter, seen.line);
                      }});
  rt::ui::setKeyText(key::F9, {});
  EXPECT_EQ(r, Text("42"));
}

// Keys typed into the list start a new entry in the order typed: one by one (the line's cursor is
// put to its start when it takes the focus, before the letter the list hands on), or in a burst
// taken while the list still hands on the first, a function key's text among them.
TEST_F(ModaldialogTest, KeysTypedIntoTheListStayInTheirOrder) {
  orders(50);
  sv::dialogs::__SETFUNCTION(9, "   42");
  struct Row {
    const char* name;
    std::vector<int> keys;
    bool burst;
    std::string line;  // the dialog answers it without its leading blanks
  };
  const Row rows[] = {{"one by one", {'4', '2'}, false, "42"},
                      {"in a burst", {'4', '2'}, true, "42"},
                      {"a letter, then F9", {'1', key::F9}, false, "1   42"},
                      {"a letter and F9 in a burst", {'1', key::F9}, true, "1   42"},
                      {"F9 and a letter in a burst", {key::F9, '1'}, true, "   421"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::function<void()>> steps{[&] {
      seen = look();
      rt::ui::setAppFocus(seen.list);
    }};
    if (row.burst) {
      steps.push_back([&] {
        for (int k : row.keys) rt::ui::postKeyEvent(k, seen.list);
      });
    } else {
      for (int k : row.keys) {
        steps.push_back([k] { rt::ui::postKeyEvent(k, rt::ui::appFocus()); });
        steps.push_back([] {});  // the entry takes the focus
      }
    }
    steps.push_back([&] {
      EXPECT_EQ(seen.line->text().toUtf8(), row.line);
      rt::ui::postKeyEvent(key::Enter, rt::ui::appFocus());
    });
    EXPECT_EQ(run("    12", "Auftrag:", 400, 300, steps).toUtf8(), row.line.substr(row.line.find_first_not_of(' ')));
  }
  rt::ui::setKeyText(key::F9, {});
}

// ---------------------------------------------------------------- the operating notes

class Notes : public ModaldialogTest {
 protected:
  void SetUp() override {
    ModaldialogTest::SetUp();
    path = dir + "/f1.dbf";
    // Code page 850 with CR LF: "Grüße" and "Straße 5 - ½" as stored on a Windows workstation.
    content = std::string("Hinweise f\x81r die Erfassung\r\nGr\x81\xe1" "e, Stra\xe1" "e 5 - \xab\r\n\r\nEnde");
    std::ofstream(path, std::ios::binary) << content;
  }
  std::string file() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Text programPath() const { return Text::fromUtf8(dir + "/f1.dbf"); }
  std::string path, content;
};

TEST_F(Notes, ShownByteExactAndSavedWithAltW) {
  const std::string changed = content + "\r\nNeu: \x84\x94\x81";
  run(programPath(), "Bedienungshinweise", 680, 460,
      {[&] {
         seen = look();
         ASSERT_TRUE(seen.memo);
         EXPECT_EQ(seen.memo->editBuffer().text().bytes(), content);
         EXPECT_EQ(rt::ui::appFocus(), seen.memo);
         seen.memo->setData(Value(Text::fromBytes(changed)));
         key(key::alt('w'), seen.memo);
       },
       [&] {
         EXPECT_EQ(file(), changed);
         key(key::Esc, seen.memo);
       }});
  EXPECT_EQ(seen.dlg->title(), Text("Bedienungshinweise   Ende=<ESC>, Druck=<ALT-D>, Speichern=<ALT-W>"));
  EXPECT_FALSE(seen.memo->horizScroll);
  // The next call shows what was saved; Esc without Alt+W leaves the file alone.
  const Text r = run(programPath(), "", 0, 0,
                    {[&] {
                      seen = look();
                      EXPECT_EQ(seen.memo->editBuffer().text().bytes(), changed);
                      seen.memo->setData(Value("verworfen"));
                      key(key::Esc, seen.memo);
                    }},
                    "F1(cPfad, 'Bedienungshinweise', oDlg, 680, 460)");
  EXPECT_EQ(r, Text(""));  // F1 answers NIL
  EXPECT_EQ(file(), changed);
}

// A save that fails says why in German: the system's reason (a missing directory), or the
// refusal's own sentence where there is none (a file that is a program).
TEST_F(Notes, AFailedSaveSaysWhyAndKeepsTheText) {
  const std::string script = dir + "/werkzeug.sh";
  std::ofstream(script) << "#!/bin/sh\necho werkzeug\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  struct Case {
    Text file;
    std::string shown;  // what the notes show of the file, lines ending in CR LF ("" for none)
    std::string why;
  };
  const Case cases[] = {
      {Text::fromUtf8(dir + "/fehlt/f1_AE.dbf"), "", "Das Verzeichnis ist nicht vorhanden."},
      {Text::fromUtf8(script), "#!/bin/sh\r\necho werkzeug\r\n",
       "Die Datei werkzeug.sh ist ein Programm oder gehört zum Programm: kein Programmtext schreibt sie."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    run(c.file, "Bedienungshinweise", 680, 460,
        {[&] {
           seen = look();
           EXPECT_EQ(seen.memo->editBuffer().text().bytes(), c.shown);
           seen.memo->setData(Value("Mein Text"));
           key(key::alt('w'), seen.memo);
         },
         [&] {  // inside the message window's own loop
           Seen inner = look();
           EXPECT_EQ(inner.dialogs, 2);
           // German only: where the file was to go, and why in the user's words.
           std::vector<std::string> lines;
           auto da = std::dynamic_pointer_cast<rt::ui::Window>(rt::lang::getVariable("oCB").object());
           ASSERT_TRUE(da);
           for (const auto& ch : da->childList())
             if (auto st = std::dynamic_pointer_cast<rt::ui::Static>(ch)) lines.push_back(st->text().toUtf8());
           EXPECT_EQ(lines, (std::vector<std::string>{"Die Datei " + c.file.toUtf8() + " ",
                                                      "konnte nicht gespeichert werden. ", c.why}));
           key(key::Esc, nullptr);
         },
         [&] {
           Seen after = look();
           again = after.dialogs > 1;  // the message window is still closing
           if (again) return;
           EXPECT_EQ(seen.memo->editBuffer().text(), Text("Mein Text"));
           key(key::Esc, seen.memo);
         }});
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/fehlt"));
  std::ifstream in(script, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "#!/bin/sh\necho werkzeug\n");
}

}  // namespace
}  // namespace sv::startup
