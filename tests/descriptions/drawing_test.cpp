// The layout schematic of a screen and a sheet description on the recording painter, and the
// printed listings of both on the printer port, caught in a file.
#include <cstdlib>
#include <fstream>

#include "descriptions/drawing.h"
#include "descriptions/listings.h"
#include "descriptions/rowtext.h"
#include "editorfixture.h"
#include "rt/sys/textdevice.h"

namespace svtest {
namespace {

namespace db = rt::db;
using sv::descriptions::DrawnBox;

// Draws through a RecordingPainter, so the layout can be checked as plain numbers. A test loads
// its rows first, because zeichnen and zeichnen2 take the area number 16 and read whatever table
// is open there.
class DescEditorDraw : public ToolTest {
 protected:
  // The description in area 16, as the editor has it.
  void load(const char* table, const std::string& tsv) {
    // Area 16 must be selected before useArea, which opens the table in the current area. The
    // alias "sd" is what the listing titles print as ":SD". A failing ASSERT_TRUE leaves load()
    // alone; the test body still goes on.
    sv::descriptions::loadTableText(table, Text::fromUtf8(tsv).bytes(), true);
    db::areas().select(16);
    ASSERT_TRUE(db::useArea(false, "", table, "sd", false));
  }
  // The bounds are compared with FIELD_POS. With 0 to 999 the rows used here are all drawn, while
  // 1 to 499 drops the row numbered 600.
  std::vector<DrawnBox> screen(double from = 0, double to = 999) {
    sv::descriptions::RecordingPainter p;
    sv::descriptions::zeichnen(p, 16, from, to);
    return p.boxes;
  }
};

TEST_F(DescEditorDraw, ScreenRowsByLineInsideAreasAndByPixelOtherwise) {
  load("s_zz",
       "FIELD_TYPE\tFIELD_POS\tSPAF\tZEIF\tBRF\tHOF\tSPAT\tZEIT\tBRT\tHOT\n"
       "C\t1\t100\t1\t200\t20\t10\t1\t80\t20\n"
       "C\t2\t100\t0\t200\t20\t10\t0\t80\t20\n"
       "N\t3\t100\t-1\t200\t20\t10\t-1\t80\t20\n"
       "c\t4\t100\t40\t50\t20\t10\t40\t80\t20\n"
       "P\t5\t0\t0\t0\t0\t300\t2\t100\t24\n"
       "A\t6\t0\t0\t0\t0\t10\t100\t300\t200\n"
       "C\t7\t20\t1\t50\t20\t5\t1\t10\t20\n"
       "w\t8\t0\t0\t0\t0\t0\t7\t5\t50\n"
       "C\t600\t1\t1\t1\t1\t1\t1\t1\t1\n");
  db::areas().area(16).goTo(4);
  const std::vector<DrawnBox> boxes = screen(1, 499);
  EXPECT_EQ(db::areas().area(16).recNo(), 4u) << "the record stays";
  const std::vector<DrawnBox> expected = {
      {100, 505, 300, 525, 0},  {10, 505, 90, 525, 15},   // line 1 from the top line 505
      {100, 505, 300, 525, 0},  {10, 505, 90, 525, 15},   // 0: the same line
      {100, 480, 300, 500, 0},  {10, 480, 90, 500, 15},   // -1: one line lower
      {100, 40, 150, 60, 0},    {10, 40, 90, 60, -2},     // lower case: pixels, label -2
      {0, 40, 0, 40, 0},        {300, 480, 400, 504, 7},  // a button's label counts lines
      {0, 0, 0, 0, 0},          {10, 100, 310, 300, -2},  // the area drawn at the old origin
      {30, 275, 80, 295, 0},    {15, 275, 25, 295, 15},   // inside: top line 175, origin (10, 100)
      {0, 0, 0, 0, 0},          {0, 7, 5, 57, -2},        // "w": origin back to (0, 0)
  };
  EXPECT_EQ(boxes, expected);
}

TEST_F(DescEditorDraw, TheDesktopWidthScalesEveryBox) {
  load("s_zz", "FIELD_TYPE\tFIELD_POS\tSPAF\tZEIF\tBRF\tHOF\tSPAT\tZEIT\tBRT\tHOT\nC\t1\t100\t1\t200\t20\t10\t1\t80\t20\n");
  ui::setDesktopSize(1600, 1200);
  const auto boxes = screen();
  // The desktop size outlives the test, so it is put back at once; the unscaled numbers elsewhere
  // depend on it.
  ui::setDesktopSize(800, 600);
  EXPECT_EQ(boxes, (std::vector<DrawnBox>{{200, 1010, 600, 1050, 0}, {20, 1010, 180, 1050, 15}}));
}

TEST_F(DescEditorDraw, SheetRowsRunOnTheCallersLineAndColumn) {
  // Positive values are absolute, 0 stays on the current line or column, and negative values move
  // on by that amount.
  load("bl_zz",
       "zeile\tspalte\ttext\n"
       "5\t10\tTitel\n"
       "0\t0\t\n"
       "-1\t-2\t\n");
  sv::descriptions::RecordingPainter own;
  sv::descriptions::zeichnen2(own, 16);
  EXPECT_EQ(own.boxes, (std::vector<DrawnBox>{{25, 18.125, 50, 21.75, 2},
                                               {93.75, 18.125, 118.75, 21.75, 7},
                                               {93.75, 18.125, 118.75, 21.75, 7},
                                               {98.75, 21.75, 123.75, 25.375, 7}}));

  rt::lang::PrivateFrame sheetEngine;
  sheetEngine.declare("nZei", Value(2));
  sheetEngine.declare("nSpa", Value(1));
  // Starting on the last record shows that drawing begins at the top of the table: there are still
  // four boxes.
  db::areas().area(16).goTo(3);
  sv::descriptions::RecordingPainter callers;
  sv::descriptions::zeichnen2(callers, 16);
  EXPECT_EQ(callers.boxes.size(), 4u);
  EXPECT_EQ(rt::lang::getVariable("nZei").num(), 6) << "the caller's line, advanced";
  EXPECT_EQ(rt::lang::getVariable("nSpa").num(), 39.5);
}

// ---------------------------------------------------------------- listings

class DescEditorListing : public DescEditorDraw {
 protected:
  // The path goes into the environment before the text device is reset, so that output printed
  // afterwards lands in the test's own file. cLPT then names the port to print on.
  void SetUp() override {
    DescEditorDraw::SetUp();
    port = dir / "lpt1.prn";
    ::setenv("SORVANTA_LPT1", port.c_str(), 1);
    rt::sys::resetTextDevice();
    rt::lang::setVariable("cLPT", Value("LPT1"));
  }
  void TearDown() override {
    rt::sys::resetTextDevice();
    ::unsetenv("SORVANTA_LPT1");
    DescEditorDraw::TearDown();
  }
  // The pages on the port as the printer shows them (a carriage return prints over the line, a
  // blank leaves what is there), each a list of its lines, trailing blanks cut.
  std::vector<std::vector<std::string>> pages() const {
    // Binary mode keeps carriage returns and form feeds as they were written. A file that was not
    // created reads as no bytes and so gives no pages.
    std::ifstream in(port, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::vector<std::string>> out(1);
    std::string line;
    std::size_t col = 0;
    auto endLine = [&] {
      // For a line of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the
      // whole line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      out.back().push_back(line);
      line.clear();
      col = 0;
    };
    for (char c : bytes) {
      if (c == '\f') {
        endLine();
        out.emplace_back();
      } else if (c == '\n') {
        endLine();
      } else if (c == '\r') {
        col = 0;
      } else {
        // The line grows only when the column passes its end, which lets a second pass print over
        // the first: "abc\r  X" comes out as "abX".
        if (col >= line.size()) line.resize(col + 1, ' ');
        if (c != ' ') line[col] = c;
        ++col;
      }
    }
    if (!line.empty()) endLine();
    // A form feed at the very end opens a page without lines, which is not counted.
    if (out.back().empty()) out.pop_back();
    return out;
  }
  // A row beyond the page reads as "", so comparing with "" cannot tell a blank line from a
  // missing one; the size checks do that.
  static std::string at(const std::vector<std::string>& page, std::size_t row) {
    return row < page.size() ? page[row] : std::string();
  }
  std::filesystem::path port;
};

TEST_F(DescEditorListing, SheetBlocksOfFiveTwelveToAPageUpToTheEndMark) {
  std::string tsv = "seite\tna\tprompt\ttfont\tzeile\tspalte\ttext\tfeld\n";
  const std::string hundred(70, 'a');
  // The text is 70 + 30 = 100 characters long, so it fills one "T:" line and runs 30 characters
  // into a second.
  for (int i = 1; i <= 13; ++i)
    tsv += "\tx\tp" + std::to_string(i) + "\t2\t" + std::to_string(i) + "\t3\t" + hundred + std::string(30, 'b') + "\tf\n";
  tsv += "e\tnx\tnie\t\t\t\t\t\n\tny\tnie\t\t\t\t\t\n";
  load("bl_lst", tsv);
  db::areas().area(16).goTo(5);
  sv::descriptions::FormBDruck();
  EXPECT_EQ(db::areas().area(16).recNo(), 5u);
  const auto p = pages();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(at(p[0], 2), "        Beschreibung des Formulars :SD");
  EXPECT_EQ(at(p[0], 4), "      S Na Prompt               TF FF  Zeile Spalte Bereich");
  EXPECT_EQ(at(p[0], 6).substr(0, 14), "        x  p1 ");
  EXPECT_EQ(at(p[0], 7), "      T: " + hundred);
  EXPECT_EQ(at(p[0], 8), "      T: " + std::string(30, 'b'));
  EXPECT_EQ(at(p[0], 9), "      F: f");
  // Blocks start at index 6 and take five lines, so the twelfth starts at 6 + 11 * 5 = 61.
  EXPECT_EQ(at(p[0], 61).substr(11, 3), "p12") << "the twelfth block on lines 61-65";
  EXPECT_EQ(at(p[1], 2), "") << "no title on the second page";
  EXPECT_EQ(at(p[1], 4).substr(0, 10), "      S Na");
  EXPECT_EQ(at(p[1], 6).substr(11, 3), "p13");
  // The one block on this page covers indexes 6 to 10, hence 11 lines. The row after the marked
  // one has no mark itself and is left out as well.
  EXPECT_EQ(p[1].size(), 11u) << "nothing from the row marked \"e\" on";
}

TEST_F(DescEditorListing, ScreenBlocksOfFourFourteenToAPage) {
  std::string tsv = "FIELD_NAME\tFIELD_TYPE\tFIELD_POS\tSPAF\tSPAT\tTAB_STOP\tTEXT\n";
  for (int i = 1; i <= 15; ++i)
    tsv += "f" + std::to_string(i) + "\tC\t" + std::to_string(i) + "\t7\t8\tT\t" + std::string(70, 'x') + std::string(70, 'y') + "\n";
  load("s_lst", tsv);
  sv::descriptions::FormSDruck();
  const auto p = pages();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(at(p[0], 2), "        Beschreibung der BS-Maske :SD");
  EXPECT_EQ(at(p[0], 4), "      Name      Typ LEN   DEC  POS  SPAF ZEIF BRF HOF TS ZahlForm");
  EXPECT_EQ(at(p[0], 5), "                                    SPAT ZEIT BRT HOT");
  EXPECT_EQ(at(p[0], 6).substr(0, 18), "      f1         C");
  EXPECT_EQ(at(p[0], 8), "      T: " + std::string(70, 'x'));
  EXPECT_EQ(at(p[0], 9), "      T: " + std::string(70, 'y'));
  // Four lines to a block: the fourteenth starts at 6 + 13 * 4 = 58, and the fifteenth opens the
  // next page.
  EXPECT_EQ(at(p[0], 58).substr(0, 9), "      f14") << "the fourteenth block on lines 58-61";
  EXPECT_EQ(at(p[1], 6).substr(0, 9), "      f15");
  EXPECT_EQ(at(p[1], 2), "");
}

TEST_F(DescEditorListing, AnEmptyTablePrintsTheTitleOnly) {
  load("bl_lst", "seite\tna\n");
  sv::descriptions::FormBDruck();
  const auto p = pages();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(at(p[0], 2), "        Beschreibung des Formulars :SD");
  // Indexes 0 to 2 end with the title; the column headings at index 4 are not printed without
  // rows.
  EXPECT_EQ(p[0].size(), 3u);
}

}  // namespace
}  // namespace svtest
