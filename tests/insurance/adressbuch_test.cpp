// The insurers' address book on a new installation: the dialog driven by a scripted user, new and
// delete against another workstation, the key check, both searches and their pick list, and the
// shipped rows of s_vers.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "../cases/casefixture.h"
#include "../dialogs/scripteduser.h"
#include "../dialogs/lockholder.h"
#include "descriptions/helptexts.h"
#include "descriptions/textsources.h"
#include "dialogs/ozdialogv.h"
#include "insurance/adressbuch.h"
#include "rt/ui/browse.h"

namespace svtest {
namespace {

using rt::ui::Point;
using rt::ui::Size;
namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using sv::dialogs::OZDialog;

// Drives the address dialog, which runs until it is closed, by a script of steps queued
// beforehand: eingabe() opens the dialog, the steps press keys and note what they see, and the
// last one closes it. Area 5 holds the four addresses being edited; a caller dialog with a focused
// entry and selected area 1 stand for the place the user came from, so tests can check that all of
// it is restored. What reached the table is read through a second opening, or changed by a second
// process.
class AdressTest : public CaseTest, public DialogUser {
 public:
  // fill has to be set before SetUp() calls the base class. The s_vers and hilfetip rows checked
  // in the last test come from this installation.
  AdressTest() { fill = [](const fs::path& d) { sv::descriptions::fillNewInstallation(d); }; }
  void SetUp() override {
    CaseTest::SetUp();
    // One counter for each of 25 areas, all starting at 0; begleit() reads them while a search
    // runs and afterwards.
    rt::lang::declarePublic("cBegleit", Value::array(rt::Array(25, Value(0))));
    caller = OZDialog::make({.pos = Point{5, 30}, .size = Size{600, 400}});
    caller->create();
    // The drawing area carries its dialog as cargo, the same link dialog() follows for the address
    // dialog.
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    callerEntry = std::make_shared<ui::Sle>(caller->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
    callerEntry->create();
    ui::setAppFocus(callerEntry);
    ui::processQtEvents();
    // The addresses are added in key order, so record numbers 1 to 4 and the order of the keys
    // agree. Tests rely on it when they go to record 4 for Zurich.
    for (const char* const* a : {kAllianz, kDebeka, kHuk, kZurich})
      add(5, {{"verskz", Value(Text(a[0]))}, {"name1", Value(Text(a[1]))}, {"plz_ort", Value(Text(a[2]))}});
    area(5).goTop();
    // Area 1 is selected, not the address area 5, so a dialog that left its own area selected
    // would be noticed.
    rt::db::areas().select(1);
  }
  // The script ends before the windows go, and the event queue is emptied after them, so that
  // nothing left over reaches the next test. The base class comes last, in the reverse order of
  // SetUp().
  void TearDown() override {
    endScript();
    for (auto& w : ui::appDesktop()->childList()) w->destroy();
    ui::clearAppEvents();
    CaseTest::TearDown();
  }

  // Each row holds key, name and town, in the order in which SetUp() reads them.
  static constexpr const char* kAllianz[] = {"ALL", "Allianz Versicherung", "München"};
  static constexpr const char* kDebeka[] = {"DEB", "Debeka", "Koblenz"};
  static constexpr const char* kHuk[] = {"HUK", "HUK-COBURG", "Coburg"};
  static constexpr const char* kZurich[] = {"ZUR", "Zurich Gruppe", "Bonn"};

  bool eingabe() { return sv::insurance::AdressEingabe(Value(rt::ObjectPtr(caller->drawingArea()))); }
  // oAEDA holds the drawing area of the running address dialog, so this and the helpers built on
  // it belong inside script steps.
  static ui::WindowPtr da() { return rt::lang::getVariable("oAEDA").as<ui::Window>(); }
  static std::shared_ptr<OZDialog> dialog() { return da()->cargo.as<OZDialog>(); }
  // The button is looked up when the step runs, because the dialog does not exist yet when the
  // script is put together. The caption is kept as a pointer, so it has to be a literal or
  // something else that outlives the script.
  static Step clicking(const char* caption) {
    return [caption] { ui::postAppEvent(ev::Activate, {}, {}, button(caption, da())); };
  }
  // Finds an entry by the field name in its cargo, compared without padding blanks. Controls of
  // another type or with a cargo that is no text are passed over; an unknown name gives null.
  static std::shared_ptr<ui::Sle> formEntry(const char* cargo) {
    for (const auto& c : dialog()->editControls())
      if (auto w = std::dynamic_pointer_cast<ui::Sle>(c); w && w->cargo.isText() && trimmed(w->cargo.text()) == cargo)
        return w;
    return nullptr;
  }
  // Reads what stands in the entry, which may differ from the stored record. The name must belong
  // to an entry of the form, as the result of the lookup is used directly.
  static std::string shown(const char* cargo) { return trimmed(formEntry(cargo)->editBuffer().text()); }
  std::string key() { return trimmed(get(5, "verskz").text()); }
  // The keys of the table, as another workstation reads them, in record order (deleted ones marked "*").
  std::vector<std::string> keys() {
    rt::db::AreaGuard g(61);
    // Deleted records are normally hidden; switching the setting off lets the scan mark them. It
    // applies beyond this area and is therefore switched on again before returning.
    rt::sys::set(rt::sys::Setting::Deleted, Value(false));
    // The table gets its own alias because area 5 has it open at the same time; changes area 5 has
    // not written yet do not appear here.
    rt::db::useArea(true, "", "vers", "verslook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::vector<std::string> out;
    for (wa.goTop(); !wa.eof(); wa.skip(1))
      out.push_back((wa.deleted() ? "*" : "") + trimmed(wa.fieldGet(wa.fieldPos("verskz")).text()));
    wa.close();
    rt::sys::set(rt::sys::Setting::Deleted, Value(true));
    return out;
  }
  // Another workstation appends an address with the key (a process of its own).
  void otherAppends(const char* verskz) {
    const pid_t pid = ::fork();
    // The child must end in _exit: returning would run the rest of the test a second time in the
    // copied process.
    if (pid == 0) {
      // Inherited descriptors from 3 up are closed, leaving the standard streams, so the child
      // works on the table only through handles it opens itself.
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      // The code stays 1 unless the record was appended and committed, so a failed open, a failed
      // append and an exception all reach the parent as a failure.
      int rc = 1;
      try {
        rt::db::areas().select(200);
        if (rt::db::useArea(false, "", "vers", "other", true)) {
          rt::db::WorkArea& wa = rt::db::areas().current();
          // With the index attached, the new key is entered there as well as in the table.
          wa.ordListAdd(rt::db::indexPath("xverskz"));
          if (wa.append()) {
            wa.fieldPut(wa.fieldPos("verskz"), Value(Text(verskz)));
            wa.commit();
            wa.close();
            rc = 0;
          }
        }
      } catch (...) {
      }
      ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Areas count from 1, the C++ array from 0.
  int begleit(int n) { return static_cast<int>(rt::lang::getVariable("cBegleit").arr()[n - 1].num()); }

  std::shared_ptr<OZDialog> caller;
  std::shared_ptr<ui::Sle> callerEntry;
};

// ---------------------------------------------------------------- the dialog

TEST_F(AdressTest, TheDialogShowsTheSearchRowAndTheFormAndEndsOnEveryKeyBackWhereItStarted) {
  // Each case is one way out of the dialog. With F1 the first Esc closes the help window and the
  // second one the dialog, so it needs three steps.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string opened;
  } cases[] = {
      {"Esc", {pressing(key::Esc)}, ""},
      {"F10", {pressing(key::F10)}, ""},
      {"OK", {clicking("~OK")}, ""},
      {"the close button", {[] { ui::postAppEvent(ev::Close, {}, {}, dialog()); }}, ""},
      {"F1", {pressing(key::F1), pressing(key::Esc), pressing(key::Esc)}, "Bedienungshinweise"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<OZDialog> seen;
    std::vector<std::string> cargos, captions, opened;
    // This step runs first, while the dialog is still open. Its captures by reference hold because
    // eingabe() finishes the script within the same pass of the loop.
    std::vector<Step> s{[&] {
      seen = dialog();
      for (const auto& e : seen->editControls()) cargos.push_back(trimmed(std::dynamic_pointer_cast<ui::Window>(e)->cargo.text()));
      for (const auto& b : below<ui::PushButton>(da())) captions.push_back(b->caption().text().toUtf8());
    }};
    for (auto& step : c.steps)
      s.push_back([&opened, step] {
        // Looked at before each step: with F1 the window is missing before the first step and
        // found before the second, which leaves its title at the front of the list.
        if (window("Bedienungshinweise")) opened.push_back("Bedienungshinweise");
        step();
      });
    script(s);
    // Returns only after the script has closed the dialog; the pointer in seen keeps the object
    // for the checks that follow.
    EXPECT_TRUE(eingabe());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title().toUtf8(), "Eingabe/Änderung von Versicherungs-Adressen");
    EXPECT_EQ(seen->owner(), caller);
    EXPECT_EQ(seen->currentSize(), (Size{770, 500}));
    EXPECT_TRUE(seen->isDestroyed());
    // The comparison below reads four elements. The first two belong to the search row, the next
    // two begin the form.
    ASSERT_GE(cargos.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(cargos.begin(), cargos.begin() + 4),
              (std::vector<std::string>{"cAdrName", "cAdrKz", "verskz", "name1"}));
    // The full list in its order is compared, so adding, renaming or moving a button needs a
    // change here.
    EXPECT_EQ(captions, (std::vector<std::string>{"~Neu", "~Löschen", "~Anfang", "~Zurück", "~Vor", "~Ende", "~OK",
                                                  "Suche ~Kennz.", "Suche Na~me", "~Brief", "K~uvert", "Kuvert kle~in",
                                                  "Kuvert ~groß"}));
    EXPECT_EQ(opened.empty() ? "" : opened.front(), c.opened);
    // From here on the caller's state is checked: selected area, focus, and an address area with
    // neither clients nor suspensions left over.
    EXPECT_EQ(rt::db::areas().selected(), 1);
    EXPECT_EQ(ui::appFocus(), callerEntry);
    EXPECT_TRUE(area(5).clients().empty());
    EXPECT_EQ(area(5).suspendCount(), 0);
  }
}

// "Neu" shows a blank address with the focus on its key; it is written only when stored, so one
// left untouched is nothing.
TEST_F(AdressTest, NeuShowsABlankAddressWithTheFocusOnItsKeyWrittenOnlyWhenStored) {
  // The second round shows that an abandoned new address does not get in the way of the next one;
  // the table has four records after both.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    bool isNew = false;
    bool keyFocused = false;
    // Starts with a value the test does not expect, so an empty result proves that the step ran.
    std::string shownKey = "x";
    script({clicking("~Neu"),
            [&] {
              isNew = area(5).isNew();
              keyFocused = ui::appFocus() == formEntry("verskz");
              shownKey = shown("verskz");
            },
            pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(area(5).lastRec(), 4u);
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(keyFocused);
    EXPECT_EQ(shownKey, "");
  }
}

TEST_F(AdressTest, TheKeyEntryRefusesAKeyAnotherAddressHas) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* stored;  // the key of the first address afterwards
  } cases[] = {
      {"DEB", false, "ALL"},  // Debeka's
      {"ALL", true, "ALL"},   // its own
      {"", true, ""},         // blank: always
      {"NEU", true, "NEU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case edits the first record, whose key is "ALL"; typing that key again must not count
    // as a duplicate of itself.
    area(5).goTo(1);
    bool stayed = false, valid = true;
    // The entry is emptied first, otherwise the typed key would meet the old one. Tab leaves the
    // entry and so sets off the check.
    script({[] { ui::setAppFocus(formEntry("verskz")); }, [] { press(25)  /* Ctrl+Y: the entry emptied */; }, typing(c.typed),
            pressing(key::Tab),
            [&] {
              stayed = ui::appFocus() == formEntry("verskz");
              // Checking the whole form has to give the same answer as leaving the entry did.
              valid = dialog()->validateAll();
              ui::setAppFocus(formEntry("verskz"));
            },
            [] { press(25)  /* Ctrl+Y: the entry emptied */; }, typing("ALL"), pressing(key::Tab), pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(stayed, !c.accepted);
    EXPECT_EQ(valid, c.accepted);
    EXPECT_EQ(keys()[0], c.stored);
    // Set back for the next case.
    area(5).goTo(1);
    // The record is locked before the write and released after the commit. Without this reset, the
    // next case would not begin with "ALL" in record 1.
    ASSERT_TRUE(area(5).rlock());
    area(5).fieldPut(area(5).fieldPos("verskz"), Value(Text("ALL")));
    area(5).commit();
    area(5).unlock();
  }
}

TEST_F(AdressTest, AKeyAnotherWorkstationWroteAfterTheCheckIsNotWritten) {
  area(5).goTo(4);  // Zurich
  bool stayed = false;
  std::vector<std::string> refused;
  script({[] { ui::setAppFocus(formEntry("verskz")); }, [] { press(25)  /* Ctrl+Y: the entry emptied */; }, typing("NEW"),
          [&] {
            // The other process appends between typing and leaving the entry: the key was free
            // while it was typed and is taken when it would be written.
            otherAppends("NEW");
            press(key::Tab);
          },
          [&] {
            stayed = ui::appFocus() == formEntry("verskz");
            // Read while the refused key still stands in the entry. Record 4 must still be "ZUR",
            // and "NEW" appears once, as the other workstation's record 5.
            refused = keys();
            // The entry is emptied and gets its old key back, so that the dialog can be left.
            press(25);
          },
          typing("ZUR"), pressing(key::Tab), pressing(key::Esc)});
  eingabe();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(refused, (std::vector<std::string>{"ALL", "DEB", "HUK", "ZUR", "NEW"}));
  EXPECT_EQ(keys(), (std::vector<std::string>{"ALL", "DEB", "HUK", "ZUR", "NEW"}));
}

TEST_F(AdressTest, DeleteAsksAndFreesTheRecordForOtherWorkstations) {
  // The order of the cases matters: "No" leaves the table whole for the second case, while "Yes"
  // really deletes record 1. The form then moves on to "DEB".
  struct Case {
    const char* answer;
    std::vector<std::string> keys;
    std::string shownAfter;
  } cases[] = {
      {"No", {"ALL", "DEB", "HUK", "ZUR"}, "ALL"},
      {"Yes", {"*ALL", "DEB", "HUK", "ZUR"}, "DEB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    area(5).goTop();
    // The answer is queued before the dialog runs; finding the queue empty at the end proves that
    // the question was asked.
    boxes->answers.push_back(std::string(c.answer) == "Yes" ? ui::mb::AnsYes : ui::mb::AnsNo);
    std::string after;
    bool othersLock = false;
    script({clicking("~Löschen"),
            [&] {
              after = shown("verskz");
              // Tries to lock record 1 while the dialog is still open. It must succeed after
              // either answer, so the dialog may not keep its lock.
              sv::dialogs::test::LockHolder other((data() / "vers.dbf").string(), 1);
              othersLock = other.locked();
            },
            pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(keys(), c.keys);
    EXPECT_EQ(after, c.shownAfter);
    EXPECT_TRUE(othersLock);
    EXPECT_TRUE(boxes->answers.empty());
  }
}

// ---------------------------------------------------------------- the searches

TEST_F(AdressTest, TheSearchesPickAnAddressOrGoBack) {
  struct Case {
    const char* what;
    const char* entry;  // oSle0 (name) or oSle (key)
    const char* typed;
    // The record the book shows when the search begins and returns to if nothing is taken: "ZUR"
    // left with Esc from record 2 shows "DEB" again, and so does "ZZ", where Enter finds no row.
    int startRec;
    // A key search lists from the first match onwards, so "D" gives DEB and then HUK. A name
    // search lists matches only, so "Versich" gives ALL and an empty row. A blank name also finds
    // Debeka, whose only blanks are the padding of the field.
    std::vector<std::string> list;  // the first rows of the pick list
    int answer;                     // Enter or Esc in the list
    std::string after;              // the key the book shows afterwards
  } cases[] = {
      {"key, exact", "oSle", "HUK", 1, {"HUK", "ZUR"}, key::Enter, "HUK"},
      {"key, prefix", "oSle", "D", 1, {"DEB", "HUK"}, key::Enter, "DEB"},
      {"key past the last: nothing to take", "oSle", "ZZ", 2, {"", ""}, key::Enter, "DEB"},
      {"blank key: the form's key", "oSle", "", 3, {"HUK", "ZUR"}, key::Enter, "HUK"},
      {"key, Esc goes back", "oSle", "ZUR", 2, {"ZUR", ""}, key::Esc, "DEB"},
      {"name, part", "oSle0", "Versich", 4, {"ALL", ""}, key::Enter, "ALL"},
      {"name, case-sensitive", "oSle0", "huk", 1, {"", ""}, key::Enter, "ALL"},
      {"name, blank: every name with a blank", "oSle0", "", 4, {"ALL", "DEB"}, key::Enter, "ALL"},
      {"name, Esc goes back", "oSle0", "Zurich", 3, {"ZUR", ""}, key::Esc, "HUK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    area(5).goTo(static_cast<std::uint32_t>(c.startRec));
    std::vector<std::string> list;
    std::string title;
    int counted = 0, suspended = 0;
    std::string after;
    // oSle and oSle0 are looked up inside the step, when the dialog that sets them is running.
    script({[&] { ui::setAppFocus(rt::lang::getVariable(c.entry).as<ui::Window>()); }, typing(c.typed),
            pressing(key::Enter),
            [&] {
              auto pick = window("Versicherungsadresse suchen");
              // If the list is missing, this leaves only the step; the title then stays empty and
              // fails the check after the dialog.
              ASSERT_TRUE(pick);
              title = pick->title().toUtf8();
              auto b = below<ui::Browse>(pick).front();
              // A browse fills its rows bit by bit; the cells are read once it has finished.
              b->forceStable();
              for (int r = 1; r <= 2; ++r) list.push_back(trimmed(b->cellText(r, 1)));
              counted = begleit(5);
              suspended = area(5).suspendCount();
              // Pressed last, because the key ends the list and the counters above have to be read
              // while it is up.
              press(c.answer);
            },
            [&] { after = shown("verskz"); }, pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(title, "Versicherungsadresse suchen");
    EXPECT_EQ(list, c.list);
    // The caller's area is area 5 itself: held back twice while the list runs.
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(suspended, 2);
    EXPECT_EQ(after, c.after);
    // Each hold has been released again and the name search has left no filter on the area.
    EXPECT_EQ(begleit(5), 0);
    EXPECT_EQ(area(5).suspendCount(), 0);
    EXPECT_TRUE(area(5).filterText().empty());
  }
}

TEST_F(AdressTest, AnUnknownSearchChangesNothing) {
  area(5).goTo(3);
  // Area 5 is selected in place of area 1 from SetUp(), and the refused call must leave it
  // selected. "PLZ" is neither of the two search words the buttons pass, "VERSKZ" and "NAME1".
  rt::db::areas().select(5);
  EXPECT_FALSE(sv::insurance::AdressSuch(Value(rt::ObjectPtr(caller->drawingArea())), Value(Text("PLZ"))));
  EXPECT_EQ(area(5).recNo(), 3u);
  EXPECT_EQ(area(5).suspendCount(), 0);
  EXPECT_EQ(begleit(5), 0);
  EXPECT_EQ(rt::db::areas().selected(), 5);
  EXPECT_EQ(ui::appFocus(), callerEntry);
}

// ---------------------------------------------------------------- the shipped rows

TEST_F(AdressTest, TheShippedRowsOfSversBuildTheDialogTheFunctionsRelyOn) {
  struct R {
    std::string name, kind, text;
    int dec, pos;
  };
  std::vector<R> rows;
  {
    rt::db::AreaGuard g(30);
    ASSERT_TRUE(rt::db::useArea(false, "", (data() / "s_vers.dbf").string(), "", true));
    rt::db::WorkArea& w = rt::db::areas().current();
    // Character fields are padded, so the blanks at the end are trimmed before anything is
    // compared.
    auto text = [&w](const char* f) { return rt::trim(w.fieldGet(w.fieldPos(f)).text()).toUtf8(); };
    for (w.goTop(); !w.eof(); w.skip())
      rows.push_back({text("field_name"), text("field_type"), text("text"),
                      static_cast<int>(w.fieldGet(w.fieldPos("field_dec")).num()),
                      static_cast<int>(w.fieldGet(w.fieldPos("field_pos")).num())});
    w.close();
  }
  std::vector<const R*> entries, buttons;
  std::set<char> letters;
  // These two ids are checked in any case; the rows add their own below.
  std::set<int> helps{290, 291};
  for (const R& r : rows) {
    // Rows from 300 on are left out here, as the pick list is checked separately at the end.
    if (r.pos >= 300) continue;
    if (r.kind == "C" || r.kind == "N") entries.push_back(&r);
    if (r.kind == "P") {
      buttons.push_back(&r);
      rt::lang::ErrorsToCaller quiet;
      EXPECT_NO_THROW(rt::lang::compile(Text::fromUtf8(r.text))) << r.text;
      // Compiling does not show whether the function exists, so its name, the part before the
      // bracket, is looked up too: "AdressSuch(oCB,[NAME1])" gives "AdressSuch".
      const std::size_t open = r.text.find('(');
      EXPECT_TRUE(rt::lang::functionExists(r.text.substr(0, open))) << r.text;
      const std::size_t t = r.name.find('~');
      ASSERT_NE(t, std::string::npos) << r.name;
      // The letter after the tilde is the button's shortcut and may occur once in the dialog,
      // whatever its case: "K~uvert" takes U, "Kuvert ~groß" takes G. insert() reports false for a
      // letter already taken.
      EXPECT_TRUE(letters.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(r.name[t + 1])))).second)
          << r.name;
    }
    // For entries and buttons field_dec holds the help id, with 0 for none.
    if ((r.kind == "C" || r.kind == "N" || r.kind == "P") && r.dec > 0) helps.insert(r.dec);
  }
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front()->name, "verskz");
  // Guards the two indexes below. Buttons are in record order, and numbers 7 and 8 are the key and
  // the name search in the list of captions above.
  ASSERT_GE(buttons.size(), 9u);
  EXPECT_EQ(buttons[7]->text, "AdressSuch(oCB,[VERSKZ])");
  EXPECT_EQ(buttons[8]->text, "AdressSuch(oCB,[NAME1])");
  for (const R& r : rows) {
    if (r.pos >= 250 && r.pos <= 269) { EXPECT_EQ(r.kind, "P") << "250-269 are the correspondence buttons"; }
  }
  std::set<int> tips;
  {
    rt::db::AreaGuard g(30);
    ASSERT_TRUE(rt::db::useArea(false, "", (data() / "hilfetip.dbf").string(), "", true));
    rt::db::WorkArea& w = rt::db::areas().current();
    for (w.goTop(); !w.eof(); w.skip()) tips.insert(static_cast<int>(w.fieldGet(w.fieldPos("help_id")).num()));
    w.close();
  }
  for (int id : helps) EXPECT_TRUE(tips.count(id)) << "help id " << id << " has no tip";
  // The pick list: a browse and its columns only.
  std::string pick;
  for (const R& r : rows)
    if (r.pos >= 300 && r.pos <= 399) pick += r.kind;
  // The kinds are strung together, as in "BSS": first the browse, then nothing but B and S.
  // Without any row the text is empty and this comparison fails.
  EXPECT_EQ(pick.substr(0, 1), "B");
  EXPECT_EQ(pick.find_first_not_of("BS"), std::string::npos);
}

}  // namespace
}  // namespace svtest
