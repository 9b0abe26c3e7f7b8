// The layout engine and the preview rendering, compared as dumps of the recorded pages: sheets
// loaded through a print request, laid out on a recording space, measured on the PDF printer.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "printing/fdrg.h"
#include "printing/layout.h"
#include "printing/preview.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "rt/print/printer.h"
#include "rt/print/printspace.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

using sv::printing::SheetCall;
using sv::printing::SheetRequest;
// One call of a report function, reduced to the arguments the tests look at; filter stays empty
// for the unfiltered function.
struct ReportCall {
  std::size_t columns;
  std::string na, bereich, seite, filter;
  double column, line;
};

// Sheets are written as tables, rendered to pages of formatted drawing operations and compared
// whole, so an operation too many fails a test as surely as a missing one. Report calls leave no
// drawing here; they end up in reports.
class LayoutTest : public RenderTest {
 protected:
  std::vector<ReportCall> reports;
  // What the unfiltered report returns, and so the amount that fields such as nS1 and nGS are
  // built from. Set it before rendering.
  double reportSum = 0;

  // The base fixture has to be set up first, since the record is added to its work area. The two
  // report functions capture this fixture, so every test registers them anew.
  void SetUp() override {
    RenderTest::SetUp();
    add(1, {{"auftrnr", Value(4711)}});
    // The reports belong to another part of the program: this one records what it is given.
    const auto record = [this](rt::Args& a, bool filtered) {
      // The filtered function takes its filter as argument 6, which pushes the arguments behind it
      // up by one: the position moves from 9 to 10 and nSegment from 13 to 14.
      const std::size_t o = filtered ? 1 : 0;
      const Value& pos = a[9 + o];
      reports.push_back({a[0].arr().size(), text(a[1]), text(a[2]), text(a[5]), filtered ? text(a[6]) : "",
                         sv::printing::element(pos, 1).num(), sv::printing::element(pos, 2).num()});
      // A plain value would let the report's change to the segment get lost, so the reference
      // itself is checked.
      EXPECT_TRUE(a.isRef(13 + o)) << "nSegment by reference";
      // The two functions differ in their result as well: an array for the filtered one, a single
      // sum for the other.
      return filtered ? Value::array({Value(1), Value(2)}) : Value(reportSum);
    };
    rt::lang::registerFunction("RepDruck1G", [record](rt::Args& a) { return record(a, false); });
    rt::lang::registerFunction("RepDruck2G", [record](rt::Args& a) { return record(a, true); });
  }

  // Puts the text into the memo field of the first record, which M rows print. The record is
  // locked before the put and committed before the lock is given up. Call it before rendering.
  void note(const std::string& utf8) {
    rt::db::WorkArea& w = area(1);
    w.goTop();
    w.rlock();
    w.fieldPut(w.fieldPos("notiz"), Value(Text::fromUtf8(utf8)));
    w.commit();
    w.unlock();
  }
};

TEST_F(LayoutTest, PageRowsAtLineOneAndAtTheLineThePageEndedOn) {
  sheetTable("bl_b", {{.text = "Eins", .zeile = 5, .spalte = 1},
                      {.seite = "B", .text = "Zwei", .zeile = 1, .spalte = 1},
                      {.seite = "B", .text = "Drei", .zeile = 0, .spalte = 0}});
  EXPECT_EQ(render("bl_b"), (std::vector<Page>{{at(1, 5, "Eins")}, {at(1, 1, "Zwei")}, {at(5, 1, "Drei")}}));
}

// Each lower-case r row adds a column and the upper-case R row adds its own and runs the report,
// hence three columns for A, B and C. The line and column in these rows are ignored: the report
// starts at 7, 10, where "Vorher" ended, and "Summe" is drawn at the same place. Its field shows
// the returned 12.345 as 12.35.
TEST_F(LayoutTest, ReportColumnsAreCollectedUntilTheUpperCaseRow) {
  reportSum = 12.345;
  sheetTable("bl_r", {{.text = "Vorher", .zeile = 10, .spalte = 1},
                      {.seite = "r", .text = "A", .zeile = 30, .spalte = 9},
                      {.seite = "r", .text = "B"},
                      {.seite = "R", .na = "1", .text = "C", .bereich = " 3 ", .zeile = 40, .spalte = 9},
                      {.seite = "r", .text = "nie"},
                      {.text = "Summe", .feld = "&nS1", .ffont = 1, .zeile = 0, .spalte = 0},
                      {.seite = "v", .text = "x"},
                      {.seite = "V", .na = "2", .text = "fremd"},
                      {.seite = "K", .na = "1", .text = "betrag > 0"}});
  const auto pages = render("bl_r");
  ASSERT_EQ(reports.size(), 2u) << "the \"2\" report is skipped while lFremd is false; a lone r never runs";
  const ReportCall& r = reports[0];
  EXPECT_EQ(r.columns, 3u);
  EXPECT_EQ(r.na, "1");
  EXPECT_EQ(r.bereich, "3");
  EXPECT_EQ(r.seite, "R");
  EXPECT_EQ(r.column, 7) << "report rows keep the position";
  EXPECT_EQ(r.line, 10);
  EXPECT_EQ(reports[1].columns, 1u) << "the skipped report's columns are discarded";
  EXPECT_EQ(rt::trim(Text::fromUtf8(reports[1].filter)), Text("betrag > 0")) << "the K row's text as stored";
  EXPECT_EQ(pages, (std::vector<Page>{{at(1, 10, "Vorher"), at(7, 10, "Summe"), at(12, 10, "12.35")}})) << "the amount without the blanks of its eight characters";
}

struct AmountCase {
  const char* name;
  const char* edition;
  const char* cKomma;
  double sum;
  const char* nS5;
  const char* shown;
};
void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }

// LayoutTest already derives from the googletest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class AmountTest : public LayoutTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountTest, TheGrossTotalAsAField) {
  const AmountCase& c = GetParam();
  rt::sys::setEditionName(Text(c.edition));
  rt::lang::setVariable("r_b_n", Value("rechbetr3"));
  reportSum = c.sum;
  sheetTable("bl_s", {{.seite = "R", .na = "1"}, {.text = "Summe:", .feld = "&nGS", .ffont = 1, .zeile = 3, .spalte = 1}});
  // The table named like the sheet with a p appended presets variables for it: feld names the
  // variable and text holds its value.
  sheetTable("bl_sp", {{.text = c.cKomma, .feld = "cKomma"}, {.text = c.nS5, .feld = "nS5"}});
  EXPECT_EQ(render("bl_s"), (std::vector<Page>{{at(1, 3, "Summe:"), at(7, 3, c.shown)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountTest,
    // The field follows its label without the blanks of its eight characters; a figure that does
    // not fit them gets the room it needs.
    ::testing::Values(AmountCase{"pointPlain", "OMBRAX.EXE", ".", 1234.5, "0", "1234.50"},
                      AmountCase{"commaThroughThePicture", "OMBRAX.EXE", ",", 1234.5, "0", "1.234,50"},
                      AmountCase{"tooWideWidens", "OMBRAX.EXE", ".", 100000, "0", "100000.00"},
                      AmountCase{"tooWideForThePictureWidens", "OMBRAX.EXE", ",", 2345678.5, "0", "2.345.678,50"},
                      AmountCase{"withPartialSumFive", "OMBRAX.EXE", ".", 10, "100", "110.00"},
                      AmountCase{"durmixWithoutPartialSumFive", "DURMIX.EXE", ".", 10, "100", "10.00"}),
    [](const auto& i) { return std::string(i.param.name); });

// An amount wider than its eight characters ends where they end; one that would run into what the
// line holds left of it, or past the paper's edge, keeps a blank clear of them and reaches past its
// column instead, printed whole and told once a print for each row.
struct WideCase {
  const char* name;
  double column;        // of the amount
  const char* left;     // a text at column 1 of the amount's line ("" none)
  const char* above;    // a text at column 1 of the line above ("" none)
  double amount;
  const char* shown;
  const char* told;     // the notice's end ("" none)
  // The number of amount rows that have to move, and with it the number of notices: 1 if only the
  // line with the left text is too tight, 2 if the paper's edge stops both.
  std::size_t rowsTold = 0;
  const char* komma = ".";  // "," prints through the picture "@ 99,999.99"
  std::size_t usual = 8;    // the characters of an amount that fits
};
void PrintTo(const WideCase& c, std::ostream* os) { *os << c.name; }

class WideAmountTest : public LayoutTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(WideAmountTest, EndsWhereItsColumnEnds) {
  const WideCase& c = GetParam();
  rt::lang::setVariable("nBetrag", Value(c.amount));
  rt::lang::setVariable("cKomma", Value(c.komma));
  std::vector<SheetRec> rows;
  // The texts go in before the amounts, so the two amount rows are the last of the sheet whatever
  // the case holds. The row numbers expected in the notices rely on that.
  if (*c.above) rows.push_back({.text = c.above, .zeile = 4, .spalte = 1});
  if (*c.left) rows.push_back({.text = c.left, .zeile = 5, .spalte = 1});
  rows.push_back({.tfont = 0, .feld = "&nBetrag", .ffont = 1, .zeile = 5, .spalte = c.column});
  rows.push_back({.tfont = 0, .feld = "&nBetrag", .ffont = 1, .zeile = 6, .spalte = c.column});
  sheetTable("bl_w", rows);
  // Hides the fixture's boxes for this test, so that only the notices of these two renderings are
  // counted.
  auto boxes = std::make_shared<rt::ui::ScriptedBoxes>();
  for (std::size_t i = 0; i < c.rowsTold; ++i) boxes->answer(1);
  const auto oldBoxes = rt::ui::setBoxService(boxes);
  std::vector<Page> pages;
  {
    // Both renderings run inside one place and count as one print: the second must not repeat the
    // notices of the first. The scope ends the place before the boxes are put back.
    const sv::printing::SheetPlace place(Text("bl_w"));
    pages = render("bl_w");
    render("bl_w");
  }
  // Put back before the first ASSERT, which leaves the test at once when it fails and would keep
  // the scripted boxes installed for later tests.
  rt::ui::setBoxService(oldBoxes);
  ASSERT_EQ(pages.size(), 1u);
  // The right end of the amount: where it is drawn plus its width; an amount of the usual width at
  // the column ends at the column plus that many characters.
  const double usualEnd =
      std::trunc(c.column * 25) + sv::printing::textLength(Text::fromUtf8(std::string(c.usual, '9')), Text("12.COURIER NEW"));
  const auto length = [](const char* t) { return sv::printing::textLength(Text::fromUtf8(t), Text("12.COURIER NEW")); };
  // What a moved amount keeps clear of: the left text and a blank, or the paper's edge.
  const double clear = *c.left ? 25 + length(c.left) + length(" ") : 0;
  int drawn = 0;
  std::size_t moved = 0;
  for (const std::string& op : pages[0]) {
    // The quotes belong to the search, so only an operation drawing exactly this amount matches,
    // blanks included.
    if (op.find(rt::ui::quote(c.shown)) == std::string::npos) continue;
    ++drawn;
    // The operation reads "text x y ...": five characters are skipped and stod stops at the blank
    // after x.
    const double x = std::stod(op.substr(5));
    // Drawing positions are whole units while widths are not, hence the tolerance of one unit here
    // and below.
    if (x + length(c.shown) <= usualEnd + 1) {
      EXPECT_NEAR(x + length(c.shown), usualEnd, 1) << op;
    } else {
      ++moved;
      EXPECT_GE(x, op.find(" 2760 ") != std::string::npos ? clear - 1 : -1) << op;
    }
  }
  EXPECT_EQ(drawn, 2) << "printed whole on both lines: " << ::testing::PrintToString(pages[0]);
  EXPECT_EQ(moved, c.rowsTold) << "only where the column has no room";
  ASSERT_EQ(boxes->asked.size(), c.rowsTold) << "told once a print for each row";
  for (std::size_t i = 0; i < c.rowsTold; ++i) {
    EXPECT_EQ(boxes->asked[i].title, Text("Hinweis"));
    const std::string said = boxes->asked[i].text.toUtf8();
    EXPECT_TRUE(said.starts_with("Beschreibung bl_w, Zeile " + std::to_string(rows.size() - 1 + i))) << said;
    EXPECT_TRUE(said.ends_with(std::string("Der Betrag ") + c.shown + c.told)) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, WideAmountTest,
    ::testing::Values(WideCase{"usualWidth", 40, "", "", 12.5, "   12.50", ""},
                      WideCase{"widerEndsWithTheColumn", 40, "", "", 1234567.89, "1234567.89", ""},
                      WideCase{"roomLeftOfTheColumn", 40, "Sarg Eiche", "", 1234567.89, "1234567.89", ""},
                      WideCase{"aLongTextOnTheLineAboveIsNoMatter", 40, "",
                               "Eine sehr lange Bezeichnung, die bis in die Spalte reicht", 1234567.89, "1234567.89", ""},
                      WideCase{"coversTheTextLeftOfIt", 20, "Grabstelle Reihe 4", "", 1234567.89, "1234567.89",
                               " passt nicht in seine Spalte und reicht über ihren rechten Rand hinaus.", 1},
                      WideCase{"pastThePapersEdge", 1, "", "", 1234567.89, "1234567.89",
                               " passt nicht in seine Spalte und reicht über ihren rechten Rand hinaus.", 2},
                      WideCase{"pictureUsualWidth", 40, "", "", 12.5, "    12,50", "", 0, ",", 9},
                      WideCase{"widerThanThePicture", 40, "Sarg Eiche", "", 1234567.89, "1.234.567,89", "", 0, ",", 9}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LayoutTest, AFieldWithoutValueTakesNoLine) {
  sheetTable("bl_n", {{.text = "Kopf", .zeile = 5, .spalte = 1},
                      {.tfont = 0, .feld = "&NIL", .ffont = 1, .zeile = -1, .spalte = 1},
                      {.tfont = 0, .feld = "&.F.", .ffont = 1, .zeile = -1, .spalte = 1},
                      {.text = "Danach", .zeile = -1, .spalte = 1}});
  EXPECT_EQ(render("bl_n"), (std::vector<Page>{{at(1, 5, "Kopf"), at(1, 6, "Danach")}}));
}

// The Z row draws nothing but sets the position, so B appears at 3, 10 and ends at column 4. C
// follows right there, which shows that the back row and the report between them changed nothing.
// The memo starts one line below the line of its M row, at 21 for 20.
TEST_F(LayoutTest, InterimAndMemoRowsMoveReportAndBackRowsDoNot) {
  note("Zeile eins\r\nZeile zwei");
  sheetTable("bl_z", {{.text = "A", .zeile = 5, .spalte = 1},
                      {.seite = "Z", .text = "unsichtbar", .zeile = 10, .spalte = 3},
                      {.text = "B", .zeile = 0, .spalte = 0},
                      {.seite = "2", .text = "Rückseite", .zeile = 30, .spalte = 9},
                      {.seite = "R", .na = "1", .zeile = 40, .spalte = 9},
                      {.text = "C", .zeile = 0, .spalte = 0},
                      {.seite = "M", .zeile = 20, .spalte = 2}});
  EXPECT_EQ(render("bl_z"), (std::vector<Page>{{at(1, 5, "A"), at(3, 10, "B"), at(4, 10, "C"), at(2, 21, "Zeile eins"),
                                                at(2, 22, "Zeile zwei")}}));
}

TEST_F(LayoutTest, TwoSidedFromTheSecondLayoutWhenTheFirstEndedBelowTheLastLine) {
  sheetTable("bl_2", {{.text = "Vorn", .zeile = 70, .spalte = 1}, {.seite = "2", .text = "Hinten", .zeile = 2, .spalte = 1}});
  area(1).goTop();
  SheetRequest r(SheetCall{Text("bl_2"), {}, {}, nullptr, {}});
  EXPECT_EQ(render(r), (std::vector<Page>{{at(1, 70, "Vorn")}}));
  EXPECT_EQ(text(var("cZweiseitjn")), "a");
  EXPECT_EQ(render(r), (std::vector<Page>{{at(1, 70, "Vorn"), at(1, 2, "Hinten")}}));
  EXPECT_EQ(text(var("cZweiseitjn")), "2");
}

// The preset 3 takes the place of font slots 1 and 2 in the request's own rows, so it is still
// there after rendering. A slot of 0, as in the second row's tfont, stays 0.
TEST_F(LayoutTest, TheStandardFontReplacesEverySlotAndStaysInTheRows) {
  sheetTable("bl_f", {{.text = "A", .tfont = 1, .zeile = 1, .spalte = 1},
                      {.tfont = 0, .feld = "&\"F\"", .ffont = 2, .zeile = 2, .spalte = 1}});
  sheetTable("bl_fp", {{.text = "3", .feld = "cStandardFont"}});
  area(1).goTop();
  SheetRequest r(SheetCall{Text("bl_f"), {}, {}, nullptr, {}});
  EXPECT_EQ(render(r), (std::vector<Page>{{at(1, 1, "A", "10.ARIAL FETT"), at(1, 2, "F", "10.ARIAL FETT")}}));
  const auto list = rows(r.aBlattG());
  EXPECT_EQ(el(list[0], sv::printing::col::tfont).num(), 3);
  EXPECT_EQ(el(list[1], sv::printing::col::tfont).num(), 0);
  EXPECT_EQ(el(list[1], sv::printing::col::ffont).num(), 3);
}

TEST_F(LayoutTest, ALongNoteGoesOnOverThePagesWithNothingLost) {
  std::string memo;
  // The last line gets no line break, so the memo has 150 lines and no empty one at its end.
  for (int i = 1; i <= 150; ++i) memo += "Zeile " + std::to_string(i) + (i < 150 ? "\r\n" : "");
  note(memo);
  sheetTable("bl_m", {{.text = "Notiz:", .zeile = 5, .spalte = 1}, {.seite = "M", .zeile = 0, .spalte = 1}});
  const auto pages = render("bl_m");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 1u + 64) << "lines 6 to 69 below the row, 5 mm clear of the bottom edge";
  EXPECT_EQ(pages[1].size(), 67u) << "lines 3 to 69: below the page-count line";
  EXPECT_EQ(pages[2].size(), 19u);
  EXPECT_EQ(pages[1][0], at(1, 3, "Zeile 65"));
  EXPECT_EQ(pages[2].back(), at(1, 21, "Zeile 150"));
  // The paper of these tests has no margins (as a PDF file): every base line keeps 5 mm to the edges.
  for (const auto& page : pages)
    for (const std::string& op : page) {
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(op.c_str(), "text %d %d", &x, &y), 2) << op;
      EXPECT_GE(y, 50) << op;
      EXPECT_LE(y, 2970 - 50) << op;
    }
}

TEST_F(LayoutTest, ANoteIsCountedAtTheWidthItIsCutAt) {
  // Three lines of 70 characters: six lines at width 60.
  const std::string words = "ein Wort und noch ein Wort und noch ein Wort und noch ein Wort und ...";
  note(words + "\r\n" + words + "\r\n" + words);
  sheetTable("bl_m", {{.seite = "M", .zeile = 1, .spalte = 1}});
  const auto pages = render("bl_m");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 6u);
  // Three times "ein Wort und noch " makes 54 characters and "ein" brings it to 57; "Wort" would
  // pass 60 and opens the next line. A count taken at another width would not give the six lines
  // that the cutting makes.
  EXPECT_EQ(pages[0][1], at(1, 3, "Wort und ..."));
}

// The first rendering has no preset for the letterhead and leaves the picture out; the second
// follows once cBriefKopf is "j". Column and line of the G row give one corner and its field the
// opposite one. "Text" stays at 0, 0 both times, so a picture does not move the position.
TEST_F(LayoutTest, PicturesOnlyWithTheLetterhead) {
  // A 1 x 1 BMP, found without regard to case.
  const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                               24, 0, 0,   0, 0, 0, 4, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::ofstream(dir / "kopf.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
  sheetTable("bl_g", {{.seite = "G", .text = "Kopf", .tfont = 0, .feld = "{300, 2900}", .zeile = 2700, .spalte = 100},
                      {.text = "Text", .zeile = 0, .spalte = 0}});
  EXPECT_EQ(render("bl_g"), (std::vector<Page>{{at(0, 0, "Text")}}));
  sheetTable("bl_gp", {{.text = "j", .feld = "cBriefKopf"}});
  EXPECT_EQ(render("bl_g"), (std::vector<Page>{{"bitmap 100 2700 300 2900 \"Kopf.BMP\"", at(0, 0, "Text")}}));
}

TEST_F(LayoutTest, ThePageCountTextOnEveryPage) {
  sheetTable("bl_c", {{.text = "Eins", .zeile = 2, .spalte = 1},
                      {.seite = "B", .text = "Zwei", .zeile = 2, .spalte = 1},
                      {.seite = "B", .text = "Drei", .zeile = 2, .spalte = 1},
                      {.na = "1", .prompt = "Seitenn", .text = "Seiten:", .feld = "&Str(nSeitNr, 1)", .ffont = 1,
                       .zeile = 60, .spalte = 1}});
  area(1).goTop();
  SheetRequest r(SheetCall{Text("bl_c"), {}, {}, nullptr, {}});
  const auto first = render(r);
  const std::string count = at(9, 60, "3");
  EXPECT_EQ(first, (std::vector<Page>{{at(1, 2, "Eins"), count},
                                      {at(1, 2, "Zwei"), count},
                                      {at(1, 2, "Drei"), at(1, 60, "Seiten:"), at(8, 60, "3"), count}}));
  const Value seitZ = var("aSeitZ");
  EXPECT_EQ(el(seitZ, 1).num(), 3);
  EXPECT_EQ(text(el(seitZ, 3)), "3");
  // A second rendering must count afresh; carrying on from the first total would show here.
  EXPECT_EQ(render(r).size(), 3u) << "the same rows render to as many pages again";

  // Printed, every page change writes the text before the new page.
  auto printer = std::make_shared<rt::print::Printer>(Text("PDF"));
  auto recorder = std::make_shared<rt::print::Recorder>();
  // The recorder is set for the whole process. It is in place before the document starts and
  // removed after endDoc, so that later tests do not write into it.
  rt::print::setRecorder(recorder);
  auto doc = std::make_shared<rt::print::PrinterPresSpace>(printer);
  doc->bindDocument();
  printer->startDoc(Text("Blatt"));
  const sv::printing::PrintContext c = sv::printing::makeContext(Value(doc), sv::printing::PrinterPS(Value("PDF")));
  // Calls the layout directly with the rows of the request rendered above, this time onto a
  // printer document instead of a preview.
  sv::printing::Blatt_Aufbau(c, r.aSchrift(), r.aBlattG(), Value("O"), sv::printing::Pages{});
  printer->endDoc();
  rt::print::setRecorder(nullptr);
  ASSERT_EQ(recorder->documents.size(), 1u);
  const auto& pages = recorder->documents[0].pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(rt::ui::formatOp(pages[0].back()), count);
  EXPECT_EQ(rt::ui::formatOp(pages[1].back()), count);
}

// The S row asks for the paper to be turned before it starts its page. The scripted No makes it
// ask again and the Yes lets it go on, hence two questions; the second one is checked to be the
// full question again.
TEST_F(LayoutTest, TurnOverAsksUntilTheAnswerIsYes) {
  boxes->answer(rt::ui::mb::AnsNo).answer(rt::ui::mb::AnsYes);
  sheetTable("bl_s", {{.text = "Vorn", .zeile = 1, .spalte = 1}, {.seite = "S", .text = "Hinten", .zeile = 1, .spalte = 1}});
  EXPECT_EQ(render("bl_s"), (std::vector<Page>{{at(1, 1, "Vorn")}, {at(1, 1, "Hinten")}}));
  ASSERT_EQ(boxes->asked.size(), 2u);
  EXPECT_EQ(boxes->asked[1].text, Text("fertig?"));
  EXPECT_EQ(boxes->asked[1].title, Text("Formular umdrehen!"));
  EXPECT_EQ(boxes->asked[1].buttons, rt::ui::mb::YesNo);
  EXPECT_EQ(boxes->asked[1].icon, rt::ui::mb::IconQuestion);
}

// Rendering turns drawing off while it records segments. It has to restore the mode, or later
// output on this space would not show, and nothing may reach the space's own list of operations.
TEST_F(LayoutTest, ASheetWithoutPageChangesIsOneSegment) {
  sheetTable("bl_e", {{.text = "Nur", .zeile = 1, .spalte = 1}});
  EXPECT_EQ(render("bl_e"), (std::vector<Page>{{at(1, 1, "Nur")}}));
  EXPECT_EQ(ps->segmentDrawMode(), rt::ui::gra::DrawAndRetain) << "drawing shows again afterwards";
  EXPECT_TRUE(ps->ops().empty()) << "recorded without drawing";
}

}  // namespace
}  // namespace svtest
