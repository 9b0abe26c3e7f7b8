// The description editor on a new installation: which table it opens (or why not), how it is
// left, what it writes back and reports, and the rows its buttons insert, add and remove.
#include "descriptions/editor.h"
#include "descriptions/rowtext.h"
#include "editorfixture.h"

namespace svtest {
namespace {

namespace db = rt::db;
namespace key = rt::ui::key;
using sv::descriptions::kEditArea;

// A variable's value as a test compares it: its text, or NIL.
std::string shown(const Value& v) { return v.isText() ? v.text().toUtf8() : v.isNil() ? "NIL" : "?"; }

// Runs the editor through FilesEingabe, called from the fixture's dialog. The steps of the
// scripted user have to be queued before edit(), because the editor waits for input inside that
// call and the tests look at tables, variables and messages once it has returned.
class DescEditor : public ToolTest {
 protected:
  void edit(const char* cDat, const char* cForm) {
    sv::descriptions::FilesEingabe(oDlg1(), Value(Text(cDat)), Value(Text::fromUtf8(cForm)));
  }
  // The work copy is open here only while the editor runs, so the helpers below belong inside
  // scripted steps; after edit() the area is empty again.
  static db::WorkArea& work() { return db::areas().area(kEditArea); }
  // A description of the data directory from rows as svcli rows takes them.
  static void describe(const char* table, const std::string& tsv) {
    sv::descriptions::loadTableText(table, Text::fromUtf8(tsv).bytes(), true);
  }
  static std::shared_ptr<ui::Dialog> editor() { return window("Eingabe/"); }
  // Something typed into the first row of the work copy, as the form stores it.
  static std::function<void()> changingFirstRow(const char* field, Value v) {
    // Nothing happens until the step runs. The value is copied into the step but the field name is
    // kept as a pointer, so pass a literal or something that lives as long as the script.
    return [field, v] {
      work().goTop();
      work().fieldPut(work().fieldPos(field), v);
      work().commit();
    };
  }
  // Appends a row to the work copy with the values given.
  static void appendRow(const std::map<std::string, Value>& values) {
    // Columns that are not named stay as append() leaves them, which lets a test build rows that
    // are blank but for one or two fields.
    work().append();
    for (const auto& [f, v] : values) work().fieldPut(work().fieldPos(f), v);
    work().commit();
  }
  static std::function<void()> then(std::function<void()> a, std::function<void()> b) {
    return [a, b] {
      a();
      b();
    };
  }
};

// ---------------------------------------------------------------- the table

TEST_F(DescEditor, WhichTableOpensAndWhyNot) {
  // The test creates no such file. The editor takes the name S_TERM from the path and opens the
  // description of that name, keeping the case as chosen.
  const std::string elsewhere = (dir / "anderswo" / "S_TERM.DBF").string();
  struct Case {
    const char* cDat;
    const char* cForm;
    std::vector<std::optional<std::string>> answers;  // of the file dialog
    std::string title;                                 // of the editor; "" none opens
    std::string mask;                                  // of the file dialog; "" none asked
    std::string message;                               // the message window's text, part of it
  };
  // cDat decides which kind is accepted: s_files takes screens and s_prnt sheets, in either case
  // of letters. A fitting name opens directly, trailing blanks ignored; a missing, empty or
  // wrong-kind name leads to the file dialog, where std::nullopt is a cancel. A chosen file of the
  // wrong kind gets a message, a chosen file that does not exist ends quietly, and s_temp and a
  // name with a path are refused without asking.
  const std::vector<Case> cases = {
      {"s_files", "s_term", {}, "Eingabe/Änderung von: s_term", "", ""},
      {"s_files", "s_term   ", {}, "Eingabe/Änderung von: s_term", "", ""},
      {"S_FILES", "bl_b", {std::nullopt}, "", "S_*.dbf", ""},
      {"s_prnt", "s_term", {std::nullopt}, "", "BL_*.dbf", ""},
      {"s_files", "s_nix", {elsewhere}, "Eingabe/Änderung von: S_TERM", "S_*.dbf", ""},
      {"s_files", "", {"/nirgends/s_fehlt.dbf"}, "", "S_*.dbf", ""},
      {"s_files", "", {(data() / "bl_b.dbf").string()}, "", "S_*.dbf", "\"bl_b\" ist kein Name einer Bildschirmbeschreibung."},
      {"s_prnt", "", {(data() / "s_term.dbf").string()}, "", "BL_*.dbf", "\"s_term\" ist kein Name einer Blattbeschreibung."},
      {"s_prnt", "", {(data() / "s_dir.dbf").string()}, "", "BL_*.dbf", "\"s_dir\" ist kein Name"},
      {"s_files", "s_temp", {}, "", "", "\"s_temp\" ist kein Name"},
      {"s_files", "../s_term", {}, "", "", "\"../s_term\" ist kein Name"},
      {"s_term", "s_nix", {}, "", "", ""},
      {"s_term", "s_term", {}, "Eingabe/Änderung von: s_term", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cDat) + " / " + c.cForm + " / " + (c.answers.empty() || !c.answers[0] ? "" : *c.answers[0]));
    // Requests, answers and messages pile up in the fixture, so each case starts from empty lists;
    // otherwise the counts below would include earlier cases.
    dialogs->files.clear();
    dialogs->answers.assign(c.answers.begin(), c.answers.end());
    messages.clear();
    // A variant of neither kind builds the form of whatever description it names: here s_term's,
    // whose columns the work copy lacks, which the build reports.
    if (std::string(c.cDat) == "s_term" && !c.title.empty()) boxes->answer(1);
    // The title can be read only while the editor is open, so the step stores it here and the
    // check follows after edit(). It stays "" where no editor is expected.
    std::string title;
    if (!c.title.empty())
      script({[&] {
        ASSERT_TRUE(editor());
        title = editor()->title().toUtf8();
        press(key::Esc);
      }});
    if (!c.message.empty()) script({readingMessage()});
    edit(c.cDat, c.cForm);
    EXPECT_EQ(title, c.title);
    if (c.mask.empty()) {
      EXPECT_TRUE(dialogs->files.empty());
    } else {
      // An ASSERT, since the lines below index the first request.
      ASSERT_EQ(dialogs->files.size(), 1u);
      EXPECT_EQ(dialogs->files[0].title.toUtf8(), "Wählen Sie eine Datei");
      ASSERT_EQ(dialogs->files[0].filters.size(), 1u);
      EXPECT_EQ(dialogs->files[0].filters[0].second.toUtf8(), c.mask);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(messages.empty()) << joined(messages);
    } else {
      EXPECT_EQ(messages.size(), 1u);
      if (!messages.empty()) {
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
      }
    }
    // Holds for every outcome, whether opened, cancelled or refused: the caller gets back the area
    // it had selected, which the fixture set to 1.
    EXPECT_FALSE(work().used()) << "area 16 is left empty";
    EXPECT_EQ(db::areas().selected(), 1);
  }
}

TEST_F(DescEditor, ATableOrTheWorkCopyHeldElsewhereIsNamedAndNothingChanges) {
  // Kept to show at the end that neither refusal nor the discarded edit touched the table.
  const auto before = tableRows("s_term", {"FIELD_POS", "TEXT"});
  {
    // The block limits the hold to this one call, so that the next edit finds the table free.
    Holder other("s_term");
    script({readingMessage()});
    edit("s_files", "s_term");
  }
  // An ordinary edit in between, left with Esc, because the work copy s_temp has to exist before
  // another holder can take it.
  script({pressing(key::Esc)});
  edit("s_files", "s_term");  // leaves s_temp behind
  {
    Holder other("s_temp");
    script({readingMessage()});
    edit("s_files", "s_term");
  }
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("s_term ist z.Zt. in Benutzung"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], "s_term kann z.Zt. nicht bearbeitet werden: Eine Beschreibung wird schon bearbeitet (an "
                         "diesem oder einem anderen Arbeitsplatz).");
  EXPECT_EQ(tableRows("s_term", {"FIELD_POS", "TEXT"}), before);
  EXPECT_FALSE(work().used());
}

// ---------------------------------------------------------------- leaving

TEST_F(DescEditor, F10AndTheCloseButtonSaveEscDiscardsEscThenF10Saves) {
  struct Case {
    const char* how;
    std::function<void()> leave;
    bool saved;
  };
  // The last case presses both keys in one step, so F10 arrives before the editor has left on Esc,
  // and the save wins.
  const std::vector<Case> cases = {
      {"F10", pressing(key::F10), true},
      {"close button", [] { ui::postAppEvent(ui::ev::Close, {}, {}, editor()); }, true},
      {"OK", clicking("Eingabe/", "OK"), true},
      {"Esc", pressing(key::Esc), false},
      {"Esc, F10", [] { press(key::Esc), press(key::F10); }, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Declared anew in each round, so both names start as NIL and a name from an earlier save
    // cannot pass for this one's.
    rt::lang::PrivateFrame formManagement;
    formManagement.declare("cNameS");
    formManagement.declare("cNameB");
    // The number makes the text differ in each round ("Datum 1", "Datum 2"), so a text saved
    // earlier cannot be mistaken for the new one.
    const std::string text = "Datum " + std::to_string(++n);
    const std::string before = tableRows("s_term", {"TEXT"}).front();
    script({changingFirstRow("TEXT", Value(Text::fromUtf8(text))), c.leave});
    edit("s_files", "s_term");
    EXPECT_EQ(tableRows("s_term", {"TEXT"}).front(), c.saved ? text : before);
    // The name is reported padded to eight characters: "s_term" and two blanks. A discarded edit
    // leaves the variable untouched.
    EXPECT_EQ(shown(rt::lang::getVariable("cNameS")), c.saved ? "s_term  " : "NIL") << "reported by name";
    EXPECT_TRUE(rt::lang::getVariable("cNameB").isNil());
  }
}

// A filled column that the row's kind does not read (a kind typed over another one) is asked
// about at the save, naming the row and the columns: No keeps the editor, Yes saves the row as
// typed. Every shipped screen saves without the question (s_best names the case window's
// variables: it saves from there, tests/e2e/descriptions_save_check.sh).
TEST_F(DescEditor, AFilledColumnItsKindDoesNotReadIsAskedAboutAtTheSave) {
  for (const char* screen : {"s_art", "s_files", "s_form", "s_kass", "s_kast", "s_kont", "s_prnt", "s_rech",
                             "s_serie", "s_stap", "s_term", "s_vers", "s_vv"}) {
    SCOPED_TRACE(screen);
    boxes->asked.clear();
    const auto before = tableRows(screen, {"FIELD_TYPE", "FIELD_NAME", "TEXT"});
    script({pressing(key::F10)});
    edit("s_files", screen);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes->asked.empty()) << boxes->asked.front().text.toUtf8();
    EXPECT_EQ(tableRows(screen, {"FIELD_TYPE", "FIELD_NAME", "TEXT"}), before);
  }

  const std::string question =
      "Nr. 10 (art_lei): Typ X liest FIELD_LEN, FIELD_DEC, SPAT, ZEIT, BRT, TEXT nicht.\n"
      "Was dort steht, wirkt nicht. Trotzdem speichern?";
  // No has to come first: it leaves the stored type at C, whereas Yes writes X into the table for
  // good.
  struct Case {
    int answer;
    const char* stored;
    bool stays;
  } cases[] = {{rt::ui::mb::AnsNo, "C", true}, {rt::ui::mb::AnsYes, "X", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    boxes->asked.clear();
    // The answer is queued before the editor runs, since the question comes up inside edit() in
    // reply to F10.
    boxes->answer(c.answer);
    // No keeps the editor with the row as typed: Esc leaves it.
    script({changingFirstRow("FIELD_TYPE", Value(Text("X"))), pressing(key::F10)});
    // These steps run after the No: the editor is still open, the work copy still holds the typed
    // X, and Esc then leaves without saving.
    if (c.stays) script({[] { EXPECT_EQ(rt::trim(work().fieldGet(work().fieldPos("FIELD_TYPE")).text()).toUtf8(), "X"); },
                         pressing(key::Esc)});
    edit("s_files", "s_art");
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_EQ(boxes->asked[0].text.toUtf8(), question);
    EXPECT_EQ(tableRows("s_art", {"FIELD_TYPE"}).front(), c.stored);
  }
}

TEST_F(DescEditor, WrittenBackRowsStampedSortedAndTheEmptyOnesDropped) {
  // The positions are out of order and FNAME holds a foreign name, so that both the sorting and
  // the stamping show in the result.
  describe("s_mix",
           "FIELD_NAME\tFIELD_TYPE\tFIELD_POS\tSPAF\tTEXT\tFNAME\n"
           "c\tC\t30\t1\t\tanders\n"
           "a\tC\t10\t1\t\tanders\n"
           "b\tC\t20\t1\tb\tanders\n");
  describe("bl_mix",
           "seite\tprompt\tzeile\tspalte\ttext\tfeld\tfname\n"
           "\tdrei\t3\t1\tx\t\tbl_mix\n"
           "\teins\t1\t1\t\tfeld\tbl_mix\n"
           "\tzwei\t2\t0\t\t\tbl_mix\n");
  rt::lang::PrivateFrame formManagement;
  formManagement.declare("cNameS");
  formManagement.declare("cNameB");
  // Rows are added to the work copy while the editor is open, then saved. One filled field among
  // position, name and text is enough to keep a screen row.
  script({[] {
            appendRow({{"SPAF", Value(5)}, {"ZAHL_FORM", Value(Text("999"))}});  // no position, name or text: dropped
            appendRow({{"FIELD_NAME", Value(Text("neu"))}});
            appendRow({{"TEXT", Value(Text("nur Text"))}});
          },
          pressing(key::F10)});
  // The empty form name below makes the editor ask for a file. The answer is in capitals, and the
  // stamp S_MIX and the reported name keep them.
  dialogs->answers.push_back((dir / "woanders" / "S_MIX.DBF").string());
  edit("s_files", "");
  // Rows numbered 0 go behind the numbered ones: "neu" and "nur Text" follow 30 instead of leading
  // the list.
  EXPECT_EQ(tableRows("s_mix", {"FIELD_NAME", "FIELD_POS", "TEXT", "FNAME"}),
            (std::vector<std::string>{"a|10||S_MIX", "b|20|b|S_MIX", "c|30||S_MIX", "neu|0||S_MIX", "|0|nur Text|S_MIX"}))
      << "sorted by line number, rows added at the end, stamped with the name as chosen";
  EXPECT_EQ(shown(rt::lang::getVariable("cNameS")), "S_MIX   ");

  // For a sheet the line counts as content: the row holding just zeile -1 stays, while prompt,
  // tfont and bereich together do not save theirs.
  script({[] {
            appendRow({{"prompt", Value(Text("nur Prompt"))}, {"tfont", Value(2)}, {"bereich", Value(Text("x"))}});
            appendRow({{"zeile", Value(-1)}});
          },
          pressing(key::F10)});
  edit("s_prnt", "bl_mix");
  EXPECT_EQ(tableRows("bl_mix", {"prompt", "zeile"}),
            (std::vector<std::string>{"drei|3.00", "eins|1.00", "zwei|2.00", "|-1.00"}))
      << "a sheet keeps its stored order; a row of only a prompt, a font and a range is dropped";
  EXPECT_EQ(shown(rt::lang::getVariable("cNameB")), "bl_mix  ");

  // Deletes all rows of the work copy. cNameB still holds "bl_mix  " from the save before, so the
  // blanks checked below must come from this one.
  script({[] {
            for (work().goTop(); !work().eof(); work().skip(1)) work().deleteRecord();
            work().commit();
          },
          pressing(key::F10)});
  edit("s_prnt", "bl_mix");
  EXPECT_TRUE(tableRows("bl_mix", {"prompt"}).empty());
  EXPECT_EQ(shown(rt::lang::getVariable("cNameB")), "        ") << "an empty table reports a blank name";
}

// ---------------------------------------------------------------- the buttons

TEST_F(DescEditor, InsertingAndRemovingARowRenumbersOnlyTheNewOne) {
  struct Case {
    const char* program;
    std::vector<std::string> rows;
    double current;
  };
  // The current row is the third, c with 30. Inserting puts a blank row before it, numbered one
  // less, 30 - 1 = 29, and makes it current; .F. does the same as no argument. Removing with .T.
  // takes c out and moves on to d with 40. The other rows keep their numbers, and a blank row
  // numbered 0 stands at the end of each result.
  const std::vector<Case> cases = {
      {"FESatzEinfg()", {"a|10", "b|20", "|29", "c|30", "d|40", "e|50", "|0"}, 29},
      {"FESatzEinfg(.F.)", {"a|10", "b|20", "|29", "c|30", "d|40", "e|50", "|0"}, 29},
      {"FESatzEinfg(.T.)", {"a|10", "b|20", "d|40", "e|50", "|0"}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Loaded again in each round, so a case does not start from the rows its predecessor left.
    describe("s_fe", "FIELD_NAME\tFIELD_POS\na\t10\nb\t20\nc\t30\nd\t40\ne\t50\n");
    // FESatzEinfg is called here without the editor, so the test itself has to open the table in
    // the area where the function works.
    db::AreaGuard guard(kEditArea);
    ASSERT_TRUE(db::useArea(false, "", "s_fe", "sd", false));
    work().goTo(3);
    EXPECT_TRUE(rt::lang::evaluate(Text(c.program)).logical());
    EXPECT_EQ(work().fieldGet(work().fieldPos("FIELD_POS")).num(), c.current) << "the current row";
    // Closed before tableRows opens the same table in an area of its own.
    work().close();
    EXPECT_EQ(tableRows("s_fe", {"FIELD_NAME", "FIELD_POS"}), c.rows);
  }
}

TEST_F(DescEditor, NeuAddsARowWithTheFocusOnItsTypeLoeschenAsksFirst) {
  const std::size_t rows = tableRows("s_term", {"FIELD_POS"}).size();
  std::string focused;
  std::vector<std::string> shown;
  // Both answers are meant for the two clicks on "Löschen" further down. Adding a row and saving
  // ask nothing, which the count of two questions at the end confirms.
  boxes->answer(rt::ui::mb::AnsNo).answer(rt::ui::mb::AnsYes);
  script({clicking("Eingabe/", "Neu"),
          [&] {
            // The focus is read in the step after the click, once the new row's entry has it, and
            // before F10 closes the editor. The control's cargo holds the field name.
            auto f = ui::appFocus();
            focused = f && f->cargo.isText() ? rt::allTrim(f->cargo.text()).toUtf8() : "";
            press(key::F10);
          }});
  edit("s_files", "s_term");
  EXPECT_EQ(focused, "FIELD_TYPE") << "the entry of field 2 (the table has fname)";
  EXPECT_EQ(tableRows("s_term", {"FIELD_POS"}).size(), rows) << "the blank row is not written back";

  // The first click is answered No and keeps the row, so the second click meets the same row and
  // deletes it.
  script({clicking("Eingabe/", "Löschen"), clicking("Eingabe/", "Löschen"), pressing(key::F10)});
  edit("s_files", "s_term");
  ASSERT_EQ(boxes->asked.size(), 2u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Soll der Datensatz gelöscht werden?");
  EXPECT_EQ(tableRows("s_term", {"FIELD_POS"}).size(), rows - 1) << "No kept it, Yes deleted the first row";
}

}  // namespace
}  // namespace svtest
