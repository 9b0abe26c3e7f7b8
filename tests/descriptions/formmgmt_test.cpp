// Form management on a new installation: opening (printer codes, directory, editions and the
// invoice-number spin), its buttons and Inhalt, closing with and without saved descriptions; the
// description pick; the settings editors; the font slots.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "controls/xbpgetspin.h"
#include "descriptions/editor.h"
#include "descriptions/formmgmt.h"
#include "descriptions/helptexts.h"
#include "descriptions/rowtext.h"
#include "editorfixture.h"
#include "rt/db/fileio.h"
#include "rt/sys/program.h"
#include "rt/ui/recordeditor.h"

namespace svtest {
namespace {

namespace db = rt::db;
namespace key = rt::ui::key;
using namespace sv::descriptions;

// Makes a program value comparable with a plain string: text loses its trailing blanks, NIL reads
// "NIL", and any other type reads "?", so a value of the wrong type fails the comparison visibly.
std::string shown(const Value& v) { return v.isText() ? rt::rTrim(v.text()).toUtf8() : v.isNil() ? "NIL" : "?"; }

// Base of the tests here. A test queues its user steps with script() first and then calls open(),
// because the steps need the dialog while it is up and open() has closed its work areas again by
// the time it returns. Whatever a test wants to know about the open dialog is therefore copied out
// inside a step.
class FormMgmt : public ToolTest {
 protected:
  bool open() { return FormularVerwaltung(oDlg1()); }
  static std::shared_ptr<ui::Dialog> dialog() { return window("F O R M U L A R"); }
  // The font list is told apart from other list boxes by its cargo "LBox". Without a dialog or
  // such a list the result is null, which items() accepts.
  static std::shared_ptr<ui::ListBox> fontList() {
    for (const auto& l : below<ui::ListBox>(dialog()))
      if (l->cargo.isText() && l->cargo.text() == Text("LBox")) return l;
    return nullptr;
  }
  // List entries count from 1. A null list gives an empty vector, so a missing list shows up as a
  // failed comparison and not as a crash.
  static std::vector<std::string> items(const std::shared_ptr<ui::ListBox>& l) {
    std::vector<std::string> out;
    for (int i = 1; l && i <= l->numItems(); ++i) out.push_back(l->getItem(i).toUtf8());
    return out;
  }
  // Read in binary, so that two calls can be compared byte for byte. A file that cannot be opened
  // gives an empty string.
  std::string file(const std::string& name) {
    std::ifstream in(data() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The printer-code records as another workstation reads them: record count and slot 1 (hpnorm).
  std::vector<std::string> codes() { return tableRows("drubef", {"hpnorm", "epnorm", "hp12p"}); }
};

// ---------------------------------------------------------------- opening and closing

TEST_F(FormMgmt, OpensOnTheSheetDirectoryWithTheSlotsOfTheLastPrinterCodeRecord) {
  // drubef of one record gets a blank working record; of two records it is used as it is.
  for (int records : {2, 1}) {
    // The order of the rounds matters: the first needs the two records the table starts with, the
    // second cuts that same table down to one.
    SCOPED_TRACE(records);
    if (records == 1) {
      db::AreaGuard g(60);
      // Opened exclusively (the last argument is false), which pack() needs to remove the deleted
      // record for good.
      ASSERT_TRUE(db::useArea(false, "", "drubef", "d", false));
      db::areas().current().goBottom();
      db::areas().current().deleteRecord();
      db::areas().current().pack();
      db::areas().current().close();
    }
    std::vector<std::string> shownItems;
    std::string title, alias;
    // Record numbers start at 1, so a 0 left here means the first step did not run.
    std::uint32_t codeRecord = 0;
    // The first step copies what the open form shows; the areas it reads are closed once open()
    // returns.
    script({[&] {
              ASSERT_TRUE(dialog());
              title = dialog()->title().toUtf8();
              shownItems = items(fontList());
              alias = db::areas().area(kFormArea).alias();
              codeRecord = db::areas().area(kPrinterArea).recNo();
            },
            pressing(key::Esc)});
    EXPECT_TRUE(open());
    EXPECT_EQ(title, "F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung");
    EXPECT_EQ(alias, "SD");
    // Record 2 in both rounds: it is either the second record already there or the blank one added
    // behind a single record, which is also why the table counts two records afterwards either
    // way.
    EXPECT_EQ(codeRecord, 2u);
    EXPECT_EQ(codes().size(), 2u);
    if (records == 1) EXPECT_EQ(shownItems, std::vector<std::string>(7, ""));
    else
      EXPECT_EQ(shownItems, (std::vector<std::string>{"12.COURIER NEW", "10.ARIAL", "10.ARIAL FETT",
                                                      "12.COURIER NEW FETT", "10.TIMES NEW ROMAN",
                                                      "10.TIMES NEW ROMAN FETT", "12.TIMES NEW ROMAN FETT KURSIV"}));
    // Closing has to give back both areas and leave area 1 selected, or the caller would go on
    // working in the form's areas.
    EXPECT_FALSE(db::areas().area(kFormArea).used());
    EXPECT_FALSE(db::areas().area(kPrinterArea).used());
    EXPECT_EQ(db::areas().selected(), 1);
  }
}

TEST_F(FormMgmt, WithoutTheSheetDirectoryNothingOpens) {
  // With bl_dir gone no dialog comes up, so no step is scripted. The call still answers true, and
  // the printer-code area must not be left open.
  std::filesystem::remove(data() / "bl_dir.dbf");
  EXPECT_TRUE(open());
  EXPECT_FALSE(db::areas().area(kPrinterArea).used());
}

TEST_F(FormMgmt, TheInvoiceNumberSpinInItsEditionsOnly) {
  // The registered function keeps its own share of this vector, so the vector lives as long as the
  // function can be called.
  auto recorded = std::make_shared<std::vector<std::string>>();
  auto& calls = *recorded;
  // A counter of this month (year digit, month, sequence 45): the edition numbers by month.
  const auto ymd = rt::ymd(rt::today());
  // For March of a year ending in 5 this gives 5 * 10000 + 3 * 100 + 45 = 50345.
  const double counter = (ymd.year % 10) * 10000.0 + ymd.month * 100 + 45;
  rt::lang::registerFunction("RechnungsNr", [recorded, counter](rt::Args& a) {
    recorded->push_back(a[0].text().toUtf8());
    return Value(rt::str(Value(counter), 5, 0));
  });
  // A destructor does the restoring so that it happens however the test body is left.
  struct Restore {
    ~Restore() { sv::app::registerAll(); }  // the real counter for the tests after this one
  } restore;
  struct Case {
    const char* edition;
    bool spin;
  };
  for (const Case& c : {Case{"OMBRAX.EXE", true}, Case{"TORVANX.EXE", false}}) {
    SCOPED_TRACE(c.edition);
    rt::sys::setEditionName(Text(c.edition));
    calls.clear();
    // No counter is negative, so -1 left here means the spin button was never read.
    double shownValue = -1;
    script({[&] {
              auto spins = below<sv::controls::XbpGetSpinbutton>(dialog());
              // An edition without the spin button has nothing to operate; the step checks that
              // there is none and closes the form.
              if (!c.spin) {
                EXPECT_TRUE(spins.empty());
                return press(key::Esc);
              }
              ASSERT_EQ(spins.size(), 1u);
              shownValue = spins[0]->editBuffer().num();
              // A click on the arrow: one step up, then the spin ends.
              spins[0]->spinUp();
              spins[0]->endSpin();
              press(key::Esc);
            }});
    EXPECT_TRUE(open());
    if (c.spin) {
      EXPECT_EQ(shownValue, counter);
      // "9999" is the call that reads. The second call carries the stepped number as five
      // characters, for instance "50346" after 50345. Exactly two calls also means that nothing
      // else called the function between opening and closing.
      EXPECT_EQ(calls, (std::vector<std::string>{"9999", rt::str(Value(counter + 1), 5, 0).toUtf8()}))
          << "read at opening, set on spin end";
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST_F(FormMgmt, ClosingRewritesTheSourcesOnlyAfterTheEditorSaved) {
  const std::string before = file("s_.toz");
  // The form is left with F10 at once, without the editor ever opening, so the closing has no
  // reason to write the sources.
  script({pressing(key::F10)});
  open();
  EXPECT_EQ(file("s_.toz"), before) << "nothing saved: byte-identical";

  // Masken, the row of s_term, Bearbeiten, a change, F10 in the editor, Esc here.
  script({clicking("F O R M U L A R", "Masken"),
          [] {
            db::WorkArea& dir = db::areas().area(kFormArea);
            // Names are stored padded to the field width, hence the trim. The row found here is
            // the one Bearbeiten opens next.
            for (dir.goTop(); !dir.eof() && rt::rTrim(dir.fieldGet(1).text()) != Text("s_term"); dir.skip(1)) {
            }
            dir.skip(0);
          },
          clicking("F O R M U L A R", "Bearbeiten"),
          [] {
            // The change goes straight into the editor's work area. It is committed before F10,
            // the key that makes the editor save.
            db::WorkArea& w = db::areas().area(kEditArea);
            w.goTop();
            w.fieldPut(w.fieldPos("TEXT"), Value(Text("Tag:")));
            w.commit();
            press(key::F10);
          },
          pressing(key::Esc)});
  open();
  const std::string after = file("s_.toz");
  // Finding "Tag:" and no longer finding "Datum:" shows that the label was replaced in the source
  // and not added beside the old one.
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("Tag:"), std::string::npos);
  EXPECT_EQ(after.find("Datum:"), std::string::npos);
}

// The closing's export meets a full disk: the runtime's sentence names the text source it could
// not write (never a work file of the export); the source stays as the editor's save wrote it.
TEST_F(FormMgmt, AClosingThatCannotWriteTheSourcesSaysSoInTheUsersWords) {
  // No row is searched for here: Bearbeiten takes the one the directory stands on after Masken,
  // since any saved change makes the closing export.
  script({clicking("F O R M U L A R", "Masken"), clicking("F O R M U L A R", "Bearbeiten"),
          [] {
            db::WorkArea& w = db::areas().area(kEditArea);
            w.goTop();
            w.fieldPut(w.fieldPos("TEXT"), Value(Text("Tag:")));
            w.commit();
            press(key::F10);
          },
          [] {
            // Armed only now, after the editor's F10 has been handled, so that the save succeeds
            // and the failure hits the export that Esc starts.
            db::fullDiskAtFileOperation(1);
            press(key::Esc);
          },
          readingMessage()});
  open();
  // Switched off again before the checks, so that no later file operation meets the simulated full
  // disk.
  db::fullDiskAtFileOperation(0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Die Tabelle s_.toz kann nicht geschrieben werden. Der Datenträger ist voll.");
  EXPECT_NE(file("s_.toz").find("Tag:"), std::string::npos);
  // The failed export must also clear up behind itself: no work file may stay in the data
  // directory.
  for (const auto& e : std::filesystem::directory_iterator(data()))
    EXPECT_FALSE(db::isEngineTempName(e.path().filename().string())) << e.path();
}

// ---------------------------------------------------------------- buttons, Inhalt

TEST_F(FormMgmt, ButtonsAndInhaltActOnArea17AndTheFormFollows) {
  const auto before = tableRows("bl_dir", {"NAME"});
  // The answers are used in order: No for the first Löschen, Yes for the second. The list after
  // closing shows whether each reached its own question.
  boxes->answer(rt::ui::mb::AnsNo).answer(rt::ui::mb::AnsYes);
  bool client = false;
  std::string focused;
  script({clicking("F O R M U L A R", "Löschen"),  // No
          clicking("F O R M U L A R", "Neu"),
          [&] {
            // After Neu the focus should be on the entry for the name. A missing focus or one
            // without text cargo gives an empty string and fails the check below.
            auto f = ui::appFocus();
            focused = f && f->cargo.isText() ? rt::rTrim(f->cargo.text()).toUtf8() : "";
            ui::postAppEvent(ui::ev::Activate, {}, {}, button(dialog(), "Masken"));
          },
          [&] {
            db::WorkArea& wa = db::areas().area(kFormArea);
            // Masken switches the directory from the sheets to the screens, and the program's
            // variable cDatei has to follow.
            EXPECT_EQ(shown(rt::lang::getVariable("cDatei")), "s_dir");
            // Looks through all clients of the area, because the form need not be the first.
            // Losing it there would leave the form standing still when the row changes.
            for (const auto& c : wa.clients()) client = client || std::dynamic_pointer_cast<FormFF>(c) != nullptr;
            ui::postAppEvent(ui::ev::Activate, {}, {}, button(dialog(), "Blätter"));
          },
          [] {
            db::WorkArea& wa = db::areas().area(kFormArea);
            // Goes to the first row, so that the deletion confirmed next hits a known record:
            // before[0] disappears and before[1] moves to the front.
            wa.goTop();
            wa.skip(0);
            ui::postAppEvent(ui::ev::Activate, {}, {}, button(dialog(), "Löschen"));  // Yes
          },
          pressing(key::Esc)});
  open();
  EXPECT_EQ(focused, "NAME");
  EXPECT_TRUE(client) << "the form is still a client of area 17 after Inhalt";
  const auto after = tableRows("bl_dir", {"NAME"});
  // The new row left untouched is nothing; the first is deleted.
  ASSERT_EQ(after.size(), before.size() - 1) << "the untouched new row was stored, or the first not deleted";
  EXPECT_EQ(after.front(), before[1]);
}

TEST_F(FormMgmt, FVSatzEinfgDropsDeletedRowsAndChangesNoValue) {
  db::areas().select(kFormArea);
  ASSERT_TRUE(db::useArea(false, "", "bl_dir", "sd", false));
  db::WorkArea& wa = db::areas().current();
  // The three rows appended below get the record numbers shipped + 1 to shipped + 3.
  const std::uint32_t shipped = wa.lastRec();
  std::vector<std::string> expected;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) expected.push_back(rt::rTrim(wa.fieldGet(1).text()).toUtf8());
  for (const char* n : {"bl_x", "bl_y", "bl_z"}) {
    wa.append();
    wa.fieldPut(1, Value(Text(n)));
  }
  wa.goTo(shipped + 1);
  wa.deleteRecord();     // bl_x
  // Stands on bl_y, behind the row just marked deleted, so that dropping the deleted row moves the
  // current one.
  wa.goTo(shipped + 2);  // bl_y
  // The function works on the open directory in the selected area, which is why the form area was
  // selected before opening it.
  EXPECT_TRUE(rt::lang::evaluate(Text("FVSatzEinfg(.F.)")).logical());
  EXPECT_EQ(rt::rTrim(wa.fieldGet(1).text()).toUtf8(), "bl_y") << "the record number is kept: the deleted row before is gone";
  wa.close();
  // With 5 shipped rows, bl_x, bl_y and bl_z are records 6, 7 and 8. Afterwards record 6 is blank,
  // bl_y and bl_z are again 7 and 8, and record 9 is blank. Standing on record 7 still means bl_y.
  expected.insert(expected.end(), {"", "bl_y", "bl_z", ""});
  EXPECT_EQ(tableRows("bl_dir", {"NAME"}), expected);
}

// ---------------------------------------------------------------- the pick

TEST_F(FormMgmt, ThePickTakesTheNamedTableOrTheOneTheUserPicks) {
  struct Case {
    const char* given;
    std::function<void()> user;  // in the pick list; none: the direct way
    std::string result, table;   // the answer and the table area 16 holds then
    std::string startsOn;        // the entry the list stands on when it opens
  };
  const auto enter = pressing(key::Enter);
  // Up from past the end: the last screen the directory lists.
  const std::vector<std::string> screens = tableRows("s_dir", {"NAME"});
  ASSERT_FALSE(screens.empty());
  const std::string last = screens.back();
  // A full name opens its table directly, but with trailing blanks the list comes up standing on
  // it. The beginning "s_te" stands on s_term. An empty name starts at the first entry, s_art, so
  // one Down reaches s_best. "s_nix" matches nothing and starts past the end: Up reaches the last
  // entry, while Esc hands the given name back and leaves the caller's table open.
  const std::vector<Case> cases = {
      {"s_term", nullptr, "s_term", "s_term", ""},
      {"s_term  ", enter, "s_term", "s_term", "s_term"},
      {"s_te", pressing(key::F10), "s_term", "s_term", "s_term"},
      {"", [] { press(key::Down), press(key::Enter); }, "s_best", "s_best", "s_art"},
      {"s_nix", [] { press(key::Up), press(key::Enter); }, last, last, ""},
      {"s_nix", pressing(key::Esc), "s_nix", "s_best", ""},
  };
  // Both functions have to behave alike, so they share the cases and the expected answers.
  for (const bool form : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form ? "FormSuch " : "FilesSuch ") + "\"" + c.given + "\"");
      db::areas().select(kEditArea);
      ASSERT_TRUE(db::useArea(false, "", "s_best", "sd", false));  // the caller's table
      // The evaluated text finds its arguments by name, so they are declared as private variables.
      // The frame belongs to one round, and the next declares its own.
      rt::lang::PrivateFrame privates;
      privates.declare("oCB", oDlg1());
      privates.declare("cWanted", Value(Text(c.given)));
      // "-" means that the step never ran; an empty string means that the list opened past its
      // last entry.
      std::string startsOn = "-";
      if (c.user)
        script({[&] {
                  auto pick = window("Dateien suchen");
                  ASSERT_TRUE(pick);
                  db::WorkArea& dir = db::areas().area(kPickArea);
                  startsOn = dir.eof() ? "" : rt::rTrim(dir.fieldGet(1).text()).toUtf8();
                },
                c.user});
      const Value r = rt::lang::evaluate(Text(form ? "FormSuch(oCB, cWanted)" : "FilesSuch(oCB, cWanted)"));
      EXPECT_EQ(shown(r), c.result);
      if (c.user) {
        EXPECT_EQ(startsOn, c.startsOn);
      }
      db::WorkArea& wa = db::areas().area(kEditArea);
      // Compares the table's name without directory and extension: the picked table has replaced
      // s_best, or s_best is still there after Esc.
      EXPECT_EQ(std::filesystem::path(wa.table().path()).stem().string(), c.table);
      EXPECT_FALSE(db::areas().area(kPickArea).used());
      wa.close();
    }
  }
}

// ---------------------------------------------------------------- settings editors

class FormMgmtSettings : public FormMgmt {
 protected:
  // Form management's state around a settings editor: drubef shared in area 22 on its last row.
  void openCodes() {
    db::areas().select(kPrinterArea);
    ASSERT_TRUE(db::useArea(false, "", "drubef", "drubef", true));
    db::areas().current().goBottom();
    // Selects area 1 again, so that the settings editor starts without the printer codes as the
    // current area.
    db::areas().select(1);
  }
  static std::shared_ptr<rt::ui::RecordEditor> editor() {
    // Editors are looked for among the desktop's children. One already destroyed but still listed
    // is passed over.
    for (const auto& w : ui::appDesktop()->childList())
      if (auto e = std::dynamic_pointer_cast<rt::ui::RecordEditor>(w); e && !e->isDestroyed()) return e;
    return nullptr;
  }
  // Focuses the entry named after the field and types: the old text deleted first when asked.
  static void type(const char* field, const char* text, bool clear = false) {
    auto e = editor();
    ASSERT_TRUE(e);
    for (const auto& entry : e->entries())
      if (entry->cargo.isText() && entry->cargo.text().toUtf8() == field) {
        ui::setAppFocus(entry);
        // Without the deletions the typed text lands in front of the old one: "schreib" before
        // "xdg-open" becomes "schreibxdg-open". Eight Deletes remove at most eight characters.
        if (clear)
          for (int i = 0; i < 8; ++i) ui::postKeyEvent(key::Delete, entry);
        // The cast keeps bytes above 127 from turning into negative key codes where char is
        // signed.
        for (const char* c = text; *c; ++c) ui::postKeyEvent(static_cast<unsigned char>(*c), entry);
        return;
      }
    // A field name without an entry fails the test here; otherwise the following check would blame
    // the editor for a change that was never typed.
    ADD_FAILURE() << "no entry " << field;
  }
};

TEST_F(FormMgmtSettings, FVParamRereadsTheSettingsButKeepsTheFirmLine) {
  openCodes();
  // Set in memory only. Reading the configuration again after the editor must not overwrite it.
  rt::lang::setVariable("cFirma", Value(Text("Unsere Firma")));
  const Value before = rt::lang::getVariable("cTextProg");
  script({[] { type("TEXTPROG", "schreib"); }, [] {
    ui::postAppEvent(ui::ev::Close, {}, {}, editor()); }});
  FVParam(oDlg1());
  EXPECT_EQ(shown(rt::lang::getVariable("cTextProg")), "schreibxdg-open") << "the configuration read again";
  EXPECT_EQ(shown(rt::lang::getVariable("cFirma")), "Unsere Firma");
  // The printer codes must stand on their last row again, as openCodes() left them.
  EXPECT_EQ(db::areas().area(kPrinterArea).recNo(), db::areas().area(kPrinterArea).lastRec());
  EXPECT_FALSE(db::areas().area(23).used());
  (void)before;
}

TEST_F(FormMgmtSettings, FVParam2StartsOnRecordOneAndRefusesThere) {
  openCodes();
  std::uint32_t shownRecord = 0;
  script({[&] {
    // Read while the editor is open, because the area returns to record 2 when it closes.
    shownRecord = db::areas().area(kPrinterArea).recNo();
    press(key::Esc);
  }});
  FVParam2(oDlg1());
  EXPECT_EQ(shownRecord, 1u);
  EXPECT_EQ(db::areas().area(kPrinterArea).recNo(), 2u);
  db::areas().area(kPrinterArea).goTop();
  FVParam2(oDlg1());  // on record 1: nothing opens (no step is scripted)
}

TEST_F(FormMgmtSettings, HilfeTipInStoredOrderWithTheIndexKeptCurrent) {
  sv::descriptions::shipHelpTexts(data().string());
  std::string first;
  script({[&] {
            auto e = editor();
            ASSERT_TRUE(e);
            // Kept before the id is changed: the same text identifies the edited record when it is
            // looked up through the index below.
            first = rt::allTrim(e->entries()[2]->editBuffer().text()).toUtf8();
            type("HELP_ID", "4711", true);
          },
          [] { ui::postAppEvent(ui::ev::Close, {}, {}, editor()); }});
  HilfeTip(oDlg1());
  EXPECT_EQ(first, "Angaben zum Verstorbenen (Alt+V)") << "the first tip as stored";
  db::AreaGuard g(60);
  ASSERT_TRUE(db::useArea(false, "", "hilfetip", "h", true));
  db::areas().current().ordListAdd(db::indexPath("xHTip"));
  // Finding the new id under its zero-filled key shows that the index was updated together with
  // the record.
  EXPECT_TRUE(db::areas().current().seek(Value(Text("00014711"))));
  EXPECT_EQ(rt::allTrim(db::areas().current().fieldGet(3).text()).toUtf8(), "Angaben zum Verstorbenen (Alt+V)");
  db::areas().current().close();
}

TEST_F(FormMgmtSettings, AnotherStationsCounterSurvivesTheSettingsEditor) {
  script({[] {
            // The other workstation takes an invoice number meanwhile.
            const pid_t pid = ::fork();
            if (pid == 0) {
              // The child inherits the parent's open files. Closing them leaves it with the files
              // it opens itself, as a separate workstation would have; 0 to 2 stay open for
              // output.
              for (int fd = 3; fd < 1024; ++fd) ::close(fd);
              db::areas().select(200);
              // Stays 1 unless the table was opened, the record locked and the number written, so
              // the parent notices a failure of any of these.
              int rc = 1;
              if (db::useArea(false, "", "mwstdat", "other", true) && db::areas().current().rlock()) {
                db::areas().current().fieldPut(db::areas().current().fieldPos("nextre"), Value(777));
                db::areas().current().commit();
                rc = 0;
              }
              ::_exit(rc);
            }
            // The parent waits for the child before it types, so the foreign number is stored
            // while the editor is open and before the editor saves.
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_EQ(WEXITSTATUS(status), 0);
            type("TEXTPROG", "schreib");
          },
          [] { ui::postAppEvent(ui::ev::Close, {}, {}, editor()); }});
  openCodes();
  FVParam(oDlg1());
  // Both changes must be there: 777 from the other station and the program name from the editor.
  // Writing back the whole record as first read would have restored the old number.
  EXPECT_EQ(tableRows("mwstdat", {"nextre", "textprog"}), (std::vector<std::string>{"777|schreibxdg-open"}));
}

// ---------------------------------------------------------------- font slots

TEST_F(FormMgmt, SlotTextsPresetTheFontDialog) {
  struct Case {
    const char* slot;
    double size;
    const char* family;
    const char* opensOn;  // the dialog's font: the slot's style kept
  };
  // The style words are split off the family and put back in capitals: "12.Courier kursiv" gives
  // size 12, family "Courier" and the font "12.Courier KURSIV". The blank before a one-digit size
  // is dropped, and an empty slot gives size 0 and no font.
  for (const Case& c : {Case{"10.ARIAL FETT", 10, "ARIAL", "10.ARIAL FETT"},
                        Case{"12.TIMES NEW ROMAN FETT KURSIV", 12, "TIMES NEW ROMAN", "12.TIMES NEW ROMAN FETT KURSIV"},
                        Case{"12.Courier kursiv", 12, "Courier", "12.Courier KURSIV"},
                        Case{"12.COURIER NEW", 12, "COURIER NEW", "12.COURIER NEW"}, Case{" 9.ARIAL", 9, "ARIAL", "9.ARIAL"},
                        Case{"", 0, "", ""}}) {
    SCOPED_TRACE(c.slot);
    const SlotPreset p = slotPreset(Text(c.slot));
    EXPECT_EQ(p.size, c.size);
    EXPECT_EQ(p.family.toUtf8(), c.family);
    EXPECT_EQ(p.font().toUtf8(), c.opensOn);
  }
}

TEST_F(FormMgmt, AChosenFontGoesIntoBothSlotsOfItsNumberOnly) {
  struct Case {
    std::optional<std::string> chosen;
    std::string hp3;  // slot 3 (hp14p) afterwards
    bool refused;
  };
  // An answer without a value is a cancelled dialog and leaves the slot alone without a word. A
  // refused font leaves it alone too, but with a message.
  const std::vector<Case> cases = {
      {"9.Arial FETT", " 9.Arial FETT", false},
      {std::nullopt, "10.ARIAL FETT", false},
      {"100.Arial", "10.ARIAL FETT", true},
      {"12.Times New Roman FETT KURSIV Extra Breit Lang", "10.ARIAL FETT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen ? *c.chosen : "cancel");
    {
      // Each round puts the same known font into both slots of number 3, in all records, so that
      // no round sees what the one before stored.
      db::AreaGuard g(60);
      ASSERT_TRUE(db::useArea(false, "", "drubef", "d", false));
      for (db::areas().current().goTop(); !db::areas().current().eof(); db::areas().current().skip(1)) {
        db::areas().current().fieldPut(2, Value(Text("10.ARIAL FETT")));
        db::areas().current().fieldPut(5, Value(Text("10.ARIAL FETT")));
      }
      db::areas().current().close();
    }
    // The answer the font dialog will give. The list of fonts it was opened with is emptied, so
    // that one entry afterwards means one opening.
    dialogs->answers.assign({c.chosen});
    dialogs->fonts.clear();
    messages.clear();
    std::vector<std::string> listed;
    script({[&] {
              auto l = fontList();
              ui::setAppFocus(l);
              // Marks the third entry and then reports it as selected, which opens the font dialog
              // for slot 3.
              l->setData(Value(3));
              ui::postAppEvent(ui::ev::ItemSelected, {}, {}, l);
            },
            [&] {
              if (c.refused) readingMessage()();
              else press(key::Esc);
            }});
    // A refused round needs one step more: its second step goes to the message, and the form
    // behind it still waits for Esc.
    if (c.refused) script({pressing(key::Esc)});
    if (!c.refused) script({});
    open();
    ASSERT_EQ(dialogs->fonts.size(), 1u);
    EXPECT_EQ(dialogs->fonts[0], "10.ARIAL FETT") << "preset: the slot's font, its style included";
    const auto rows = tableRows("drubef", {"hp14p", "ep14p", "hpnorm", "hp12p"});
    const std::string hp3 = rt::allTrim(Text::fromUtf8(c.hp3)).toUtf8();
    // The last record has the font in both slots of number 3, while the slots hpnorm and hp12p
    // keep their values.
    EXPECT_EQ(rows.back(), hp3 + "|" + hp3 + "|12.COURIER NEW|10.ARIAL");
    {
      db::AreaGuard g(60);
      ASSERT_TRUE(db::useArea(false, "", "drubef", "d", true));
      db::areas().current().goBottom();
      // Trimmed on the right only, since the leading blank counts here: size 9 is stored as " 9",
      // and tableRows() does not show that blank.
      EXPECT_EQ(rt::rTrim(db::areas().current().fieldGet(2).text()).toUtf8(), c.hp3) << "the size in two characters";
      db::areas().current().close();
    }
    EXPECT_EQ(rows.front(), "10.ARIAL FETT|10.ARIAL FETT|12.COURIER NEW|10.ARIAL") << "record 1 untouched";
    EXPECT_EQ(messages.size(), c.refused ? 1u : 0u);
  }
}

}  // namespace
}  // namespace svtest
