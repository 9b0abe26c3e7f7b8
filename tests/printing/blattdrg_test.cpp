// The print entry over a started installation: what a caller passes and gets back, the preview's
// view of the request, the copies in one document with letterhead, copy stamp and page counts, and
// every way out giving the caller's state back. Documents are caught by the recorder.
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "printing/blattdrg.h"
#include "rt/print/printer.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/presspace.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

using sv::printing::BatchScript;
using sv::printing::PreviewCall;
using sv::printing::PrintCall;
namespace fs = std::filesystem;

// The ops of a page in their text form.
std::vector<std::string> opsOf(const rt::ui::Segment& page) {
  std::vector<std::string> out;
  for (const rt::ui::Op& op : page) out.push_back(rt::ui::formatOp(op));
  return out;
}
int count(const rt::ui::Segment& page, const std::string& needle) {
  int n = 0;
  // The comparison yields 0 or 1, so an op counts once however often the needle occurs in it. The
  // tests pass texts with their quotes, as "\"Muster\"", so that a longer text holding the same
  // word does not count.
  for (const std::string& op : opsOf(page)) n += op.find(needle) != std::string::npos;
  return n;
}

// Drives the print entry without paper or dialog: SetUp builds a two-page sheet and three cases,
// print() calls BlattDRG with a scripted preview, and the recorder holds what went out. Documents
// pile up in the recorder within a test, so a test that prints twice must clear it before
// onlyDocument() is used again.
class BlattDRGTest : public SheetTest {
 protected:
  std::shared_ptr<rt::print::Recorder> recorder = std::make_shared<rt::print::Recorder>();

  void SetUp() override {
    SheetTest::SetUp();
    // A printer name that is found, so a print does not stop to ask where it should go.
    // MissingPrinterTest sets another name to get that question.
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    // An error that reaches the handler is thrown on as rt::Error and so fails a test that does
    // not expect it, instead of waiting in a dialog.
    rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
    // The order matters: these become records 1 to 3, and ErrorTest relies on the numbers. Its
    // filter "auftrnr > 4711" hides record 1 and leaves 2 and 3.
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
    add(1, {{"auftrnr", Value(4712)}, {"name", Value("Beispiel")}});
    add(1, {{"auftrnr", Value(4713)}, {"name", Value("Dritter")}});
    // Two pages, the page count on each.
    sheetTable("bl_t", {{.text = "Auftrag", .zeile = 3, .spalte = 5},
                        {.na = "f", .tfont = 0, .bereich = "1", .feld = "name", .ffont = 1, .zeile = 0, .spalte = 2},
                        {.seite = "B", .text = "Seite zwei", .zeile = 3, .spalte = 5},
                        {.na = "1", .prompt = "Seitenn", .tfont = 0, .feld = "&\"Seiten: \"+LTrim(Str(nSeitNr))",
                         .zeile = 66, .spalte = 60}});
    rt::print::setRecorder(recorder);
    // The sheet prints the field name of the current record, so the tests that look for "Muster"
    // need record 1 to be current.
    area(1).goTop();
  }
  void TearDown() override {
    // The recorder is set for the whole program, not for the fixture; left in place it would go on
    // catching documents after this test.
    rt::print::setRecorder(nullptr);
    SheetTest::TearDown();
  }

  // BlattDRG with a preview that looks at the request first and then does what the batch preview
  // does with the script.
  Value print(const char* sheet, PrintCall call = {}, BatchScript script = {},
              std::function<void(const PreviewCall&)> look = {}) {
    // call is a copy, so the sheet name set here does not reach the test's own PrintCall.
    call.cDatei = Text(sheet);
    // look runs before the script is applied, so it sees the request as BlattDRG prepared it. With
    // cancel in the script the preview then ends without printing, which lets a test examine the
    // request alone.
    return sv::printing::BlattDRG(call, [&](const PreviewCall& p) {
      if (look) look(p);
      sv::printing::batchPreview(p, script);
    });
  }
  const rt::print::Document& onlyDocument() {
    // EXPECT lets the test run on after a wrong count; at(0) then throws if there is no document
    // at all, rather than reading past the end.
    EXPECT_EQ(recorder->documents.size(), 1u);
    return recorder->documents.at(0);
  }
};

TEST_F(BlattDRGTest, ACallerGivingOnlyNameAndDialogPrintsOneCopyThroughThePreview) {
  rt::lang::PrivateFrame caller;
  // The three variables stand for a calling program's own. nAnz and nt go in by reference with @,
  // and their start values 3 and 9 differ from the request's 1 and 0, so a write or its absence
  // shows afterwards.
  caller.declare("nAnz", Value(3));
  caller.declare("nt", Value(9));
  caller.declare("oDlg", Value());
  rt::lang::setVariable("cLPTSCR", Value("S"));
  // By name, as a program text calls it: the preview dialog opens, and F10 ends it with printing.
  bool ended = false;
  // The typist is asked for input while the dialog waits. It posts F10 once and returns false from
  // then on, so a dialog that F10 did not end gets no more keys. The lambda refers to the local
  // ended, hence the reset to nullptr right after the call.
  rt::ui::setTypist([&] {
    if (ended) return false;
    ended = true;
    rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::F10), {}, rt::ui::appFocus());
    return true;
  });
  const Value r = rt::lang::evaluate("BlattDRG('bl_t', , oDlg, , , , , @nAnz, @nt)");
  rt::ui::setTypist(nullptr);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(r.isNumber()) << "nGS";
  EXPECT_EQ(var("nt").num(), 0) << "Val(cNt) of the default \"0\"";
  EXPECT_EQ(var("nAnz").num(), 3) << "read, never written";
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  const auto& d = onlyDocument();
  EXPECT_EQ(d.title, Text("bl_t"));
  EXPECT_EQ(d.orientation, 1);
  ASSERT_EQ(d.pages.size(), 2u) << "one copy of two pages";
  EXPECT_EQ(count(d.pages[0], "\"Muster\""), 1);
  for (const auto& page : d.pages) EXPECT_EQ(count(page, "\"Seiten: 2\""), 1) << "the count the preview left";

  // What the preview sees of the request.
  Value seen;
  // The variables are read inside the preview because the request's privates are gone once the
  // call returns. This second print adds a document to the recorder, so only seen is checked from
  // here on.
  print("bl_t", {.nAnzahl = Value(3)}, {}, [&](const PreviewCall& p) {
    seen = Value::array({var("cLPTSCR"), var("nAnz"), Value(p.nOrientierung), Value(double(p.aParamG.arr().size()))});
  });
  EXPECT_EQ(text(el(seen, 1)), "P");
  EXPECT_EQ(el(seen, 2).num(), 1) << "cAnz \"1\" rules, not the caller's 3";
  EXPECT_EQ(el(seen, 3).num(), 1);
  EXPECT_EQ(el(seen, 4).num(), 0) << "no parameter table: the caller's list stays empty";
}

// One parameter table and what it must lead to: nAnz and nPpZ as the preview sees them, nt as the
// caller finds it afterwards, and the text left in cPpZ.
struct ParamCase {
  const char* name;
  std::vector<SheetRec> params;
  Value nAnzahl;
  double nAnz, nt, nPpZ;
  const char* cPpZAfter;
};
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }
class ParamTest : public BlattDRGTest, public ::testing::WithParamInterface<ParamCase> {};

TEST_P(ParamTest, WhatTheParameterRowsMakeOfTheRequest) {
  const ParamCase& c = GetParam();
  // A line pitch set before the call. Without a row for cPpZ it stays "042" and the preview reads
  // nPpZ as 42; a row with "050" replaces it and gives 50.
  rt::lang::setVariable("cPpZ", Value("042"));
  sheetTable("bl_tp", c.params);
  rt::lang::PrivateFrame caller;
  // Starts at 7, a value no case expects, so a result of 0 proves that the call wrote the
  // variable.
  caller.declare("ntCaller", Value(7));
  // -1 remains if the preview is never called, and no case expects it.
  double nAnz = -1, nPpZ = -1;
  // The preview is cancelled, yet nt must still reach the caller: with a cNt row of "2", ntCaller
  // changes from 7 to 2 although nothing is printed.
  print("bl_t", {.nAnzahl = c.nAnzahl, .nt = rt::lang::variableRef("ntCaller")}, {.cancel = true},
        [&](const PreviewCall&) {
          nAnz = var("nAnz").num();
          nPpZ = var("nPpZ").num();
        });
  EXPECT_EQ(nAnz, c.nAnz);
  EXPECT_EQ(var("ntCaller").num(), c.nt);
  EXPECT_EQ(nPpZ, c.nPpZ);
  EXPECT_EQ(text(var("cPpZ")), c.cPpZAfter) << "a public set by a parameter row stays";
}

// How nAnz is settled: without rows cAnz stays "1" and outranks the caller's 2. A row setting cAnz
// to "0" lets the caller's 2 through, and with no number from the caller the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParamTest,
    ::testing::Values(ParamCase{"defaultsWithoutTable", {}, Value(2), 1, 0, 42, "042"},
                      ParamCase{"callersCopiesWhenCAnzReadsZero", {{.text = "0", .feld = "cAnz"}}, Value(2), 2, 0, 42, "042"},
                      ParamCase{"noCopiesWithoutADefault", {{.text = "0", .feld = "cAnz"}}, Value(), 0, 0, 42, "042"},
                      ParamCase{"invoicePartReachesTheCaller", {{.text = "2", .feld = "cNt"}}, Value(), 1, 2, 42, "042"},
                      ParamCase{"linePitchFromItsText", {{.text = "050", .feld = "cPpZ"}}, Value(), 1, 0, 50, "050"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BlattDRGTest, TwoCallsInARowStartFresh) {
  std::vector<std::string> seen;
  const auto look = [&](const PreviewCall&) {
    // Each call notes what it finds and then spoils it. If the request did not set its variables
    // anew, the second entry would begin with "geändert" and end with 10 instead of repeating
    // "i/1/65".
    seen.push_back(text(var("cX")) + "/" + text(var("cAnz")) + "/" + text(var("cZeiMax")));
    rt::lang::setVariable("cX", Value("geändert"));
    rt::lang::setVariable("cZeiMax", Value("10"));
    rt::lang::setVariable("cPoffX", Value("007"));
  };
  print("bl_t", {}, {.cancel = true}, look);
  print("bl_t", {}, {.cancel = true}, look);
  EXPECT_EQ(seen, (std::vector<std::string>{"i/1/65", "i/1/65"}));
  EXPECT_FALSE(rt::lang::variableExists("cX")) << "the request's privates go with it";
  EXPECT_EQ(text(var("cPoffX")), "007") << "publics keep what the request gave them";
}

TEST_F(BlattDRGTest, ISummeAddsTheTypedAmounts) {
  rt::lang::PrivateFrame sheet;
  // Declares i11 to i30 and ci11 to ci30, the amounts the two functions add up, as the texts "0".
  // ISumme reads the first set and cISumme the second.
  for (const char* prefix : {"i", "ci"})
    for (int n = 11; n <= 30; ++n) sheet.declare(prefix + std::to_string(n), Value("0"));
  sheet.declare("nISum", Value(0));
  rt::lang::setVariable("i11", Value("10.5"));
  rt::lang::setVariable("i12", Value("2"));
  // The sum comes back twice: as text eight wide with two decimals, and as a number in nISum. 10.5
  // + 2 gives "   12.50" and 12.5. cISumme starts from zero again, so nISum is then -1 and not
  // 11.5.
  EXPECT_EQ(text(rt::lang::evaluate("ISumme()")), "   12.50");
  EXPECT_EQ(var("nISum").num(), 12.5);
  rt::lang::setVariable("ci30", Value("-1"));
  EXPECT_EQ(text(rt::lang::evaluate("cISumme()")), "   -1.00");
  EXPECT_EQ(var("nISum").num(), -1);
}

TEST_F(BlattDRGTest, EndingThePreviewWithoutPrintingGivesNilAndNoDocument) {
  // "X" is a value the print entry does not leave behind when it gets as far as the preview: even
  // a cancelled print sets cLPTSCR to "S". A missing sheet, tested next, leaves the "X" alone.
  rt::lang::setVariable("cLPTSCR", Value("X"));
  EXPECT_TRUE(print("bl_t", {}, {.cancel = true}).isNil());
  EXPECT_TRUE(recorder->documents.empty());
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  EXPECT_FALSE(rt::db::areas().area(20).used());
  sheetTable("bl_leer", {});
  EXPECT_TRUE(print("bl_leer").isNil()) << "a sheet without rows";
  EXPECT_TRUE(recorder->documents.empty());
}

TEST_F(BlattDRGTest, AMissingSheetIsReportedAndChangesNothing) {
  rt::lang::setVariable("cLPTSCR", Value("X"));
  // The first name has no sheet. The other three put a path before bl_t, which does exist as a
  // plain name, and must get the same message, showing the name as it was passed.
  for (const char* name : {"bl_fehlt", "../daten/bl_t", "daten/bl_t", "..\\bl_t"}) {
    SCOPED_TRACE(name);
    // One answer per pass, queued before the call because the message box is shown while BlattDRG
    // runs.
    boxes->answer(rt::ui::mb::AnsOk);
    bool previewed = false;
    EXPECT_TRUE(print(name, {}, {}, [&](const PreviewCall&) { previewed = true; }).isNil());
    EXPECT_FALSE(previewed);
    ASSERT_FALSE(boxes->asked.empty());
    EXPECT_EQ(boxes->asked.back().text.toUtf8(), std::string("Blattbeschreibung fehlt! (Dateiname: ") + name + ".dbf)");
    EXPECT_EQ(boxes->asked.back().title, Text("A C H T U N G !"));
    EXPECT_EQ(text(var("cLPTSCR")), "X");
    EXPECT_EQ(rt::db::areas().selected(), 1);
  }
  EXPECT_TRUE(recorder->documents.empty());
}

// Where the error strikes (while the sheet loads, in the preview, while the copies print: a row's
// own failure; when the document goes out) and what the handler chose: thrown on, or "Abbrechen".
struct ErrorCase {
  // Compared with the label that Stoerung works out on each call. "endDoc" matches none of its
  // labels, so in those cases the function disturbs the state but does not throw, and the failure
  // comes from the output path.
  const char* where;
  bool abbrechen;
  const char* place;  // what the message names; "" when thrown on
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.where << (c.abbrechen ? " Abbrechen" : " thrown"); }
class ErrorTest : public BlattDRGTest, public ::testing::WithParamInterface<ErrorCase> {};

// Sets up a filter, a record position and two variables, lets the sheet's own function upset them
// during the print, and checks at the end that they are back, whether the print succeeded, ended
// early or threw.
TEST_P(ErrorTest, AnErrorGivesTheCallersStateBackAndDiscardsTheDocument) {
  const ErrorCase& c = GetParam();
  const std::string where = c.where;
  // Moves the caller's case table about, changes cKomma, and fails where the test wants it.
  rt::lang::registerFunction("Stoerung", [where](rt::Args& a) -> Value {
    // The rows pass "load" or "preview", but xR exists while the copies print, and then the label
    // is "print" whatever was passed. That is how one sheet row can work in the preview and fail
    // in the print.
    const std::string now = rt::lang::variableExists("xR") ? "print" : a[0].text().toUtf8();
    rt::db::WorkArea& best = rt::db::areas().area(1);
    // The disturbance comes before the throw and happens in every case, so the restoring is tested
    // on the successful calls as well as on the failing one.
    best.clearFilter();
    best.goTop();
    rt::lang::setVariable("cKomma", Value(","));
    if (now == where) throw rt::Error(rt::ErrorCode::Argument, "Absichtlich", "Stoerung");
    return Value("ok");
  });
  std::vector<std::string> said;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    said.push_back(e.where);
    return c.abbrechen ? rt::lang::ErrorAction::Default : rt::lang::ErrorAction::Throw;
  });
  // The process number keeps test runs going on at the same time from using the same file.
  const fs::path blocked = fs::temp_directory_path() / ("sv_blocked_" + std::to_string(::getpid()));
  if (where == "endDoc") {
    // The PDF's directory is a file: the document cannot be written.
    std::ofstream(blocked) << "x";
    rt::lang::setVariable("cDruckerName", Value(Text::fromUtf8((blocked / "bl_e.pdf").string())));
    // With the recorder set, the document would be caught before being written; without it the
    // print really tries to create the file and fails.
    rt::print::setRecorder(nullptr);
  }
  sheetTable("bl_e", {{.na = "v", .tfont = 0, .bereich = "v", .feld = "Stoerung('load')", .ffont = 1, .zeile = 1, .spalte = 1},
                      {.text = "Wert", .feld = "&Stoerung('preview')", .ffont = 1, .zeile = 2, .spalte = 1}});
  rt::lang::setVariable("cKomma", Value("."));
  rt::lang::setVariable("cLPTSCR", Value("X"));
  rt::db::WorkArea& best = area(1);
  best.setFilter([&best] { return Value(best.fieldGet(best.fieldPos("auftrnr")).num() > 4711); }, Text("auftrnr > 4711"));
  // Record 3 lies within the filter, while Stoerung clears the filter and goes to record 1. A call
  // that did not restore both would leave a different position and filter text.
  best.goTo(3);
  bool previewed = false;
  const auto run = [&] { return print("bl_e", {.cLPTSCR_Loc = Value("P")}, {}, [&](const PreviewCall&) { previewed = true; }); };
  auto boxes = std::make_shared<rt::ui::ScriptedBoxes>();
  boxes->answer(1);
  // Hides the fixture's boxes with a set of its own, so asked holds just the messages of this
  // print. The former service is put back below, before the common checks.
  const auto oldBoxes = rt::ui::setBoxService(boxes);
  if (where != "endDoc") {
    // A row's own failure is told once, naming the row, and the sheet goes out with its other rows.
    EXPECT_FALSE(run().isNil());
    EXPECT_EQ(recorder->documents.size(), 1u);
    EXPECT_TRUE(said.empty()) << "no error dialog";
    EXPECT_TRUE(previewed);
    ASSERT_EQ(boxes->asked.size(), 1u) << "told once";
    // The message must begin with the description, row number and row kind. For "print" it names
    // the text Stoerung('preview'), since the same row fails, only later.
    EXPECT_TRUE(boxes->asked[0].text.toUtf8().starts_with(c.place)) << boxes->asked[0].text.toUtf8();
  } else if (!c.abbrechen) {
    EXPECT_THROW(run(), rt::Error);
    EXPECT_TRUE(recorder->documents.empty()) << "nothing of a started document goes out";
  } else if (where == "preview") {
    // The preview goes on without the row; the print, where the row works, goes out.
    EXPECT_FALSE(run().isNil());
    EXPECT_EQ(recorder->documents.size(), 1u);
  } else {
    // With "Abbrechen" the failure does not leave BlattDRG as an exception; the caller gets Nil,
    // the same result as from a cancelled preview.
    EXPECT_TRUE(run().isNil()) << "the print ends";
    EXPECT_TRUE(recorder->documents.empty()) << "nothing is drawn or sent";
    EXPECT_EQ(previewed, where != "load") << "a sheet that fails to load is not previewed";
  }
  rt::ui::setBoxService(oldBoxes);
  if (where == "endDoc") {
    ASSERT_EQ(said.size(), 1u) << "said once";
    if (c.abbrechen) {
      // When the document cannot be written, the error names the sheet as its place, "Blatt bl_e",
      // and not one of its rows.
      EXPECT_EQ(said[0], c.place);
    }
  }
  if (where == "endDoc") {
    EXPECT_FALSE(fs::exists(blocked / "bl_e.pdf"));
    fs::remove(blocked);
  }
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_EQ(best.recNo(), 3u);
  EXPECT_EQ(best.filterText(), Text("auftrnr > 4711"));
  best.goTop();
  // The text alone would not prove that the filter is active. Going to the top must skip record 1
  // with 4711 and land on record 2 with 4712.
  EXPECT_EQ(best.recNo(), 2u) << "the filter works as before";
  // The count must be back at zero, so that no suspension begun during the print is left open on
  // the caller's table.
  EXPECT_EQ(best.suspendCount(), 0);
  EXPECT_EQ(text(var("cKomma")), ".");
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  EXPECT_FALSE(rt::db::areas().area(20).used());
  EXPECT_FALSE(rt::lang::variableExists("xR"));
}

INSTANTIATE_TEST_SUITE_P(
    Where, ErrorTest,
    ::testing::Values(ErrorCase{"load", false, "Beschreibung bl_e, Zeile 1 (v): Ein Wert passt nicht zum Vorgang Stoerung. Programmtext: Stoerung('load')"},
                      ErrorCase{"preview", false, "Beschreibung bl_e, Zeile 2 (t): Ein Wert passt nicht zum Vorgang Stoerung. Programmtext: Stoerung('preview')"},
                      ErrorCase{"print", false, "Beschreibung bl_e, Zeile 2 (t): Ein Wert passt nicht zum Vorgang Stoerung. Programmtext: Stoerung('preview')"},
                      ErrorCase{"endDoc", false, ""}, ErrorCase{"endDoc", true, "Blatt bl_e"}),
    [](const auto& i) { return std::string(i.param.where) + (i.param.abbrechen ? "Abbrechen" : "Thrown"); });

// A configured printer that is not there is said, and the user chooses the default printer, a PDF
// file, or no print.
struct MissingPrinterCase {
  const char* name;
  std::optional<std::string> choice;  // nullopt: cancelled
  const char* printer;                // "": nothing printed
};
void PrintTo(const MissingPrinterCase& c, std::ostream* os) { *os << c.name; }
class MissingPrinterTest : public BlattDRGTest, public ::testing::WithParamInterface<MissingPrinterCase> {};

TEST_P(MissingPrinterTest, TheUserChoosesWhereThePrintGoes) {
  const MissingPrinterCase& c = GetParam();
  auto dialogs = std::make_shared<rt::ui::ScriptedDialogs>();
  rt::ui::setDialogService(dialogs);
  dialogs->answers.push_back(c.choice);
  // The name carries a trailing blank, as a fixed-width field would give it; the message checked
  // below shows it trimmed.
  rt::lang::setVariable("cDruckerName", Value("Buero_Laser "));
  const Value r = print("bl_t");
  rt::ui::setDialogService(nullptr);
  ASSERT_EQ(dialogs->asked.size(), 1u);
  EXPECT_NE(dialogs->asked[0].find(" | Drucker Buero_Laser nicht gefunden."), std::string::npos) << dialogs->asked[0];
  // An empty printer marks the cancelled choice: the result is Nil as after a cancelled preview.
  // The return is needed because onlyDocument() would find nothing.
  if (!*c.printer) {
    EXPECT_TRUE(r.isNil());
    EXPECT_TRUE(recorder->documents.empty());
    return;
  }
  EXPECT_EQ(onlyDocument().printer, c.printer);
  EXPECT_EQ(text(var("cDruckerName")), c.printer) << "kept for the run";
  // Known now: the next print asks no more.
  print("bl_t");
  EXPECT_EQ(dialogs->asked.size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Choice, MissingPrinterTest,
                         ::testing::Values(MissingPrinterCase{"DefaultPrinter", "PDF", "PDF"},
                                           MissingPrinterCase{"PdfFile", "/tmp/Fall 4711.pdf", "/tmp/Fall 4711.pdf"},
                                           MissingPrinterCase{"NoPrint", std::nullopt, ""}),
                         [](const auto& i) { return std::string(i.param.name); });

struct CopiesCase {
  const char* name;
  const char* cAnz;  // nullptr: no parameter row
  Value nAnzahl;
  std::size_t copies;
};
void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }
class CopiesTest : public BlattDRGTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(CopiesTest, CopiesInOneDocument) {
  const CopiesCase& c = GetParam();
  sheetTable("bl_tp", {{.text = c.cAnz, .feld = "cAnz"}});
  const Value r = print("bl_t", {.nAnzahl = c.nAnzahl});
  EXPECT_TRUE(r.isNumber());
  // Zero copies is a finished print, not a cancelled one: the result is still a number, but no
  // document is begun.
  if (c.copies == 0) {
    EXPECT_TRUE(recorder->documents.empty()) << "no copy, no file";
    return;
  }
  const auto& d = onlyDocument();
  ASSERT_EQ(d.pages.size(), 2 * c.copies);
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    // Page 1 of a copy has an even index and carries "Auftrag", page 2 does not, so the comparison
    // expects 1 and 0 in turn. The page count stays 2 in all copies; it does not grow with the
    // document.
    EXPECT_EQ(count(d.pages[i], "\"Auftrag\""), i % 2 == 0) << "page " << i + 1;
    EXPECT_EQ(count(d.pages[i], "\"Seiten: 2\""), 1) << "page " << i + 1;
  }
}

// The printed number follows the text in cAnz: "0" prints nothing even with a default of 5, and an
// empty text takes the default, here 2. Both ways end at five copies, so 12 and 40 each give 5.
// Negative or non-numeric text gives none.
INSTANTIATE_TEST_SUITE_P(Counts, CopiesTest,
                         ::testing::Values(CopiesCase{"three", "3", Value(), 3}, CopiesCase{"zero", "0", Value(5), 0},
                                           CopiesCase{"negative", "-1", Value(), 0},
                                           CopiesCase{"noNumber", "x", Value(), 0},
                                           CopiesCase{"emptyTakesTheDefault", "", Value(2), 2},
                                           CopiesCase{"emptyWithoutDefault", "", Value(), 0},
                                           CopiesCase{"typedBeyondThePreviewsMost", "12", Value(), 5},
                                           CopiesCase{"defaultBeyondThePreviewsMost", "", Value(40), 5}),
                         [](const auto& i) { return std::string(i.param.name); });

struct PictureCase {
  const char* name;
  const char* cBriefKopf;
  const char* cLPTSCR;
  const char* letterhead;  // the source drawn at the start of each copy; "" none
  const char* stamp;       // the stamp's op on the last copy
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }
class PictureTest : public BlattDRGTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, LetterheadUnderEveryCopyStampOnTheLast) {
  const PictureCase& c = GetParam();
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(Qt::gray);
  ASSERT_TRUE(img.save(QString::fromStdString((data() / "Kopf.BMP").string()), "PNG"));
  // The same picture under two names, for a letterhead given without an ending, where .BMP is
  // added, and for one given with its own. The checks compare the source name in the drawing op,
  // not the image.
  ASSERT_TRUE(img.save(QString::fromStdString((data() / "Kopf.jpg").string()), "JPG"));
  sheetTable("bl_tp", {{.text = "2", .feld = "cAnz"}, {.text = c.cBriefKopf, .feld = "cBriefKopf"}});
  rt::lang::PrivateFrame caller;
  caller.declare("xKopie");
  print("bl_t", {.cLPTSCR_Loc = Value(c.cLPTSCR)});
  const auto& d = onlyDocument();
  ASSERT_EQ(d.pages.size(), 4u);
  // Without a letterhead the needle is just an opening quote and Kopf, so a source of either name
  // would be noticed where none may be drawn.
  const std::string head = *c.letterhead ? std::string("bitmap 0 0 2100 2970 \"") + c.letterhead + "\"" : "\"Kopf";
  EXPECT_EQ(count(d.pages[0], head), *c.letterhead ? 1 : 0);
  EXPECT_EQ(count(d.pages[2], head), *c.letterhead ? 1 : 0);
  // Two copies of two pages make indexes 0 to 3, and the last copy starts at index 2. The stamp
  // belongs there and on none of the others.
  for (int p : {0, 1, 3}) EXPECT_EQ(count(d.pages[p], "#1035"), 0) << "page " << p + 1;
  EXPECT_EQ(count(d.pages[2], c.stamp), 1) << "the last copy's first page";
  if (*c.letterhead) {
    const auto ops = opsOf(d.pages[2]);
    // Ops are drawn in their order, so a letterhead placed after the stamp would cover it.
    EXPECT_NE(ops.at(0).find(c.letterhead), std::string::npos) << "the letterhead first";
    EXPECT_NE(ops.at(1).find("#1035"), std::string::npos) << "the stamp over it";
  }
}

// With "nein" the stamp is a small picture at 800, 800; with a letterhead it takes the full page.
// State "B" keeps the full-page stamp although the letterhead itself is not drawn.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureTest,
    ::testing::Values(PictureCase{"bmpAdded", "Kopf", "P", "Kopf.BMP", "bitmap 0 0 2100 2970 \"#1035\""},
                      PictureCase{"nameWithAPoint", "Kopf.jpg", "P", "Kopf.jpg", "bitmap 0 0 2100 2970 \"#1035\""},
                      PictureCase{"neinIsNone", "nein", "P", "", "bitmap 800 800 200 100 \"#1035\""},
                      PictureCase{"stateBLoadsButDoesNotDraw", "Kopf", "B", "", "bitmap 0 0 2100 2970 \"#1035\""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BlattDRGTest, ASheetFunctionSeesXROnlyWhileTheCopiesPrint) {
  int assigned = 0;
  std::vector<bool> seen;
  rt::lang::registerFunction("NummerTest", [&](rt::Args&) -> Value {
    const bool printing = rt::lang::variableExists("xR");
    seen.push_back(printing);
    // During the preview's layout the function gives blanks, so looking at a sheet does not use up
    // a number.
    if (!printing) return Value("     ");
    static Text number;
    // The first printing call sets the number and raises assigned from 0 to 1. The second raises
    // it to 2 and takes it back to 1, so the final count says one number was given for two copies.
    if (assigned++ == 0) number = Text("00042");
    else --assigned;  // found stored: no new number
    return Value(number);
  });
  sheetTable("bl_r", {{.text = "Rechnung", .feld = "&NummerTest()", .ffont = 1, .zeile = 2, .spalte = 1}});
  sheetTable("bl_rp", {{.text = "2", .feld = "cAnz"}});
  print("bl_r");
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true})) << "the preview's layout, then one per copy";
  EXPECT_EQ(assigned, 1);
  const auto& d = onlyDocument();
  ASSERT_EQ(d.pages.size(), 2u);
  for (const auto& page : d.pages) EXPECT_EQ(count(page, "\"00042\""), 1);
  EXPECT_FALSE(rt::lang::variableExists("xR"));
}

TEST_F(BlattDRGTest, TheBatchPreviewTakesParametersAsTheFormDoes) {
  sheetTable("bl_n", {{.text = "Teil", .feld = "&Str(nt, 1)", .ffont = 1, .zeile = 2, .spalte = 1}});
  sheetTable("bl_np", {{.prompt = "Anzahl", .text = "1", .feld = "cAnz"}, {.prompt = "Teil", .text = "0", .feld = "cNt"}});
  Value paramsSeen;
  // The name matches without regard to case, and "3 " counts as 3. paramsSeen is taken before the
  // script fills the rows but shows the typed text afterwards, because the array is shared and not
  // copied.
  print("bl_n", {}, {.params = {{Text("CANZ"), Text("3 ")}, {Text("cNt"), Text("2")}}},
        [&](const PreviewCall& p) { paramsSeen = p.aParamG; });
  EXPECT_EQ(text(el(rows(paramsSeen)[0], sv::printing::col::text)), "3 ") << "the row keeps the text as typed";
  const auto& d = onlyDocument();
  // This sheet has one page, so pages and copies are the same number here.
  ASSERT_EQ(d.pages.size(), 3u) << "three copies";
  EXPECT_EQ(count(d.pages[0], "\"2\""), 1) << "the invoice part follows cNt";
  // Without parameter rows the copies row of the preview takes it; a name no row has is refused.
  recorder->documents.clear();
  print("bl_t", {}, {.params = {{Text("cAnz"), Text("2")}}});
  // bl_t has no parameter rows, yet cAnz is accepted: two copies of two pages make four. A name
  // that is neither a row nor cAnz throws instead of being passed over.
  EXPECT_EQ(onlyDocument().pages.size(), 4u);
  EXPECT_THROW(print("bl_t", {}, {.params = {{Text("cUnbekannt"), Text("2")}}}), rt::Error);
}

}  // namespace
}  // namespace svtest
