// The reports of sheets, laid out by the layout engine through the preview rendering and compared
// as dumps of the recorded pages: order lines of "auftr" (area 3), a work copy of one order in
// area 13, and a cash-book-like table in area 19.
#include <algorithm>

#include "printing/reports.h"
#include "rt/db/db.h"
#include "rt/sys/textdevice.h"
#include "rt/value/functions.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

using sv::printing::SheetCall;
using sv::printing::SheetRequest;

Value date(int y, int m, int d) { return Value(rt::dateFromYmd(y, m, d)); }

// Lines of order 4711: own services of the main invoice (one with the full VAT rate) and of the
// first supplement, and a bought-in line; a line of 4712.
struct Line {
  // The fields carry the names of the table columns they fill. In kennz, "1" marks an own service
  // and "2" a bought-in line; rn is "0" for the main invoice and "1" for the first supplement;
  // mwst "3" is the full VAT rate.
  long order;
  const char *kennz, *zeile, *rn, *bezeich, *bezeich2;
  double betrag, menge;
  const char* mwst;
};
// The records are not in printing order. The reports print them by kennz and then zeile: Sarg,
// Überführung, Nachtrag, Friedhofsgebühr. A report that followed the record numbers would start
// with Friedhofsgebühr and fail the comparisons.
const Line kLines[] = {
    {4712, "1", "01", "0", "Urne", "", 200, 1, "3"},
    {4711, "2", "01", "0", "Friedhofsgebühr", "", 500, 1, "1"},
    {4711, "1", "02", "0", "Überführung", "", 300, 0, "1"},
    {4711, "1", "01", "0", "Sarg", "Eiche", 1190, 1, "3"},
    {4711, "1", "03", "1", "Nachtrag", "", 50, 1, "3"},
};

// Fills area 1 with two orders and area 3 with the order lines, and offers two further tables on
// request: workCopy() in area 13 and cashBook() in area 19. A test writes its sheet with
// sheetTable() and then calls renderFor(), which places area 1 on the order and renders.
class ReportTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
    // Order 4799 has no lines in area 3; it serves the case of a report that finds nothing.
    add(1, {{"auftrnr", Value(4799)}, {"name", Value("Ohne")}});
    for (const Line& l : kLines)
      add(3, {{"auftrnr", Value(l.order)}, {"kennz", Value(l.kennz)}, {"zeile", Value(l.zeile)}, {"rn", Value(l.rn)},
              {"bezeich", Value(Text::fromUtf8(l.bezeich))}, {"bezeich2", Value(Text::fromUtf8(l.bezeich2))},
              {"betrag", Value(l.betrag)}, {"menge", Value(l.menge)}, {"mwst_schl", Value(l.mwst)}});
    // b_g holds the name of the amount field, not an amount. Together with the rate 19 it gives
    // the tax contained in a line: 1190 * 19 / 119 = 190.
    rt::lang::setVariable("b_g", Value("betrag"));
    rt::lang::setVariable("zschl_voll", Value(19));
    rt::lang::setVariable("cDrucker", Value("HP"));
    area(3).goTop();
    // Area 1 stays selected from here on, and several tests check that a report leaves it
    // selected.
    rt::db::areas().select(1);
  }

  // The work copy of one order in area 13: the lines in their own natural order.
  void workCopy(const std::vector<std::pair<const char*, double>>& lines, long order = 4711) {
    const std::string path = (data() / "r_4711.dbf").string();
    rt::db::createTable(path, sv::startup::layoutOf(*sv::startup::findTable("auftr")));
    // The guard selects area 13 for the useArea() call, which opens the table in the selected
    // area, and gives the former selection back at the end of the function.
    rt::db::AreaGuard g(13);
    rt::db::useArea(false, "", path, "r_4711", false);
    for (const auto& [text, amount] : lines)
      add(13, {{"auftrnr", Value(order)}, {"kennz", Value("1")}, {"rn", Value("0")},
               {"bezeich", Value(Text::fromUtf8(text))}, {"betrag", Value(amount)}});
    // Leaves the pointer on the last record, so a report that started from the current record
    // instead of the first would lose lines.
    area(13).goBottom();
  }

  // A cash-book-like table in area 19 (with or without its date field), its records from the top.
  void cashBook(bool dated = true) {
    const std::string path = (data() / "kasstemp.dbf").string();
    rt::Array fields;
    const auto field = [&](const char* n, const char* t, int len, int dec) {
      fields.push_back(Value::array({Value(n), Value(t), Value(len), Value(dec)}));
    };
    // Without this field the table offers no date at which interim rows could be printed.
    if (dated) field("datum", "D", 8, 0);
    field("beleg", "C", 6, 0);
    field("tx", "C", 30, 0);
    field("ein", "N", 10, 2);
    field("aus", "N", 10, 2);
    rt::db::createTable(path, rt::db::layoutFromArray(Value::array(fields)));
    rt::db::AreaGuard g(19);
    rt::db::useArea(false, "", path, "kasstemp", false);
    struct Rec {
      Value datum;
      const char *beleg, *tx;
      double ein, aus;
    };
    // Three different dates in four records, thus two changes of date. The money received sums to
    // 320 and the money paid out to 512.50. The voucher "12" is the one text here that reads as a
    // number, which matters for the column sums.
    for (const Rec& r : {Rec{date(2026, 3, 1), "B1", "Miete", 0, 500}, Rec{date(2026, 3, 1), "B2", "Spende", 120, 0},
                         Rec{date(2026, 3, 2), "12", "Kerzen", 0, 12.5}, Rec{date(2026, 3, 5), "B4", "Urne", 200, 0}}) {
      Row row{{"beleg", Value(r.beleg)}, {"tx", Value(r.tx)}, {"ein", Value(r.ein)}, {"aus", Value(r.aus)}};
      if (dated) row["datum"] = r.datum;
      add(19, row);
    }
  }

  // Renders the sheet for the case of that order, with the parameter rows given (text, variable).
  std::vector<Page> renderFor(const char* sheet, long order,
                              const std::vector<std::pair<const char*, const char*>>& params = {}) {
    std::vector<SheetRec> p;
    // Each pair holds the value first and the name of the variable second. They become rows of a
    // parameter table named after the sheet with "p" appended, which is written even when there
    // are no parameters.
    for (const auto& [value, name] : params) p.push_back({.text = value, .feld = name});
    sheetTable(std::string(sheet) + "p", p);
    rt::db::WorkArea& cases = area(1);
    cases.ordSetFocus(1);
    // The order key is a text of six characters, right-aligned, so 4711 is sought as "  4711". The
    // sheet then prints for the record found here.
    EXPECT_TRUE(cases.seek(Value(rt::str(Value(order), 6, 0)), false));
    SheetRequest r(SheetCall{Text(sheet), {}, {}, nullptr, {}});
    return render(r);
  }

  // Keeps the text operations of all pages in printing order and drops positions, fonts and rules,
  // for tests that ask what was printed and not where.
  static std::vector<std::string> textsOf(const std::vector<Page>& pages) {
    std::vector<std::string> out;
    for (const Page& p : pages)
      for (const std::string& op : p)
        if (auto parsed = rt::ui::parseOp(op); parsed && parsed->kind == rt::ui::Op::Kind::Text)
          out.push_back(parsed->text.toUtf8());
    return out;
  }
};

// ------------------------------------------------------------------ order lines

struct OrderCase {
  const char* name;
  // closing is the kind of report in the closing column: "R" prints the lines of one invoice part,
  // "V" all lines of the order. bereich names the area by number or alias, and cNt chooses the
  // part, with "-1" for every part.
  const char *closing, *bereich, *cNt, *edition;
  long order;
  std::vector<std::pair<const char*, const char*>> lines;  // bezeich, amount as printed
  const char* summary;                                     // nS1 | nMSum | lFremd
};
// GoogleTest finds this overload and shows the case by its name in failure messages instead of
// dumping its bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderLinesTest : public ReportTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderLinesTest, TheLinesOfTheKindAndPartWithTheirSums) {
  const OrderCase& c = GetParam();
  rt::sys::setEditionName(Text(c.edition));
  workCopy({{"Kopie eins", 10}, {"Kopie zwei", 20}});
  // The rows with a small "r" are leading columns and the row with the closing kind ends the
  // report; together they are repeated for each line. zeile -1 moves one line down, a column
  // without zeile stays on the line. The last row belongs to no report and prints the sums left
  // behind.
  sheetTable("bl_auf", {{.text = "Rechnung", .zeile = 5, .spalte = 1},
                        {.seite = "r", .tfont = 0, .bereich = c.bereich, .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 5},
                        {.seite = c.closing, .na = "1", .tfont = 0, .bereich = c.bereich, .feld = "betrag", .ffont = 1, .spalte = 40},
                        {.tfont = 0, .feld = "&Str(nS1, 8, 2) + '|' + Str(nMSum, 8, 4) + '|' + IIf(lFremd, 'J', 'N')",
                         .ffont = 1, .zeile = 30, .spalte = 1}});
  Page expected{at(1, 5, "Rechnung")};
  double line = 6;
  for (const auto& [text, amount] : c.lines) {
    expected.push_back(at(5, line, text));
    expected.push_back(at(40, line++, amount));
  }
  expected.push_back(at(1, 30, c.summary));
  EXPECT_EQ(renderFor("bl_auf", c.order, {{c.cNt, "cNt"}}), std::vector<Page>{expected});
}

// The summary of mainInvoice adds 1190 + 300 = 1490. The tax of 190 comes from the first line
// alone, as the second does not carry the full rate. The J tells that a bought-in line was found,
// although it is not printed. For firstSupplement the tax is 50 * 19 / 119 = 7.9832, and the V
// report leaves tax and flag at 0 and N.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderLinesTest,
    ::testing::Values(
        OrderCase{"mainInvoice", "R", "3", "0", "OMBRAX.EXE", 4711, {{"Sarg", " 1190.00"}, {"Überführung", "  300.00"}},
                  " 1490.00|190.0000|J"},
        OrderCase{"byAlias", "R", "auftr", "0", "OMBRAX.EXE", 4711, {{"Sarg", " 1190.00"}, {"Überführung", "  300.00"}},
                  " 1490.00|190.0000|J"},
        // The bought-in line belongs to the main invoice: the supplement printed has none.
        OrderCase{"firstSupplement", "R", "3", "1", "OMBRAX.EXE", 4711, {{"Nachtrag", "   50.00"}}, "   50.00|  7.9832|N"},
        OrderCase{"negativePartPrintsEveryPart", "R", "3", "-1", "OMBRAX.EXE", 4711,
                  {{"Sarg", " 1190.00"}, {"Überführung", "  300.00"}, {"Nachtrag", "   50.00"}}, " 1540.00|197.9832|J"},
        OrderCase{"vReportSkipsNothing", "V", "3", "0", "OMBRAX.EXE", 4711,
                  {{"Sarg", " 1190.00"}, {"Überführung", "  300.00"}, {"Nachtrag", "   50.00"}, {"Friedhofsgebühr", "  500.00"}},
                  " 2040.00|  0.0000|N"},
        OrderCase{"zeroPaddedOrderTextFindsItsLines", "R", "3", "0", "ZOBRIX.EXE", 4711,
                  {{"Sarg", " 1190.00"}, {"Überführung", "  300.00"}}, " 1490.00|190.0000|J"},
        OrderCase{"workCopyFromItsFirstRecord", "R", "13", "0", "OMBRAX.EXE", 4711,
                  {{"Kopie eins", "   10.00"}, {"Kopie zwei", "   20.00"}}, "   30.00|  0.0000|N"},
        OrderCase{"orderWithoutLines", "R", "3", "0", "OMBRAX.EXE", 4799, {}, "    0.00|  0.0000|N"}),
    [](const auto& i) { return std::string(i.param.name); });

// A blank row inserted between the lines of the invoice window's table carries order 0: the lines
// after it print all the same, and the sum holds them all.
TEST_F(ReportTest, AWorkCopyPrintsTheLinesAfterABlankRow) {
  workCopy({{"Kopie eins", 10}, {"", 0}, {"Kopie zwei", 20}, {"", 0}});
  // Records 2 and 4 are the empty lines. workCopy() has given them the order number like the
  // others, so it is set to 0 here, once between two filled lines and once at the end.
  for (std::uint32_t blank : {2u, 4u}) {
    area(13).goTo(blank);
    area(13).fieldPut(area(13).fieldPos("auftrnr"), Value(0));
  }
  area(13).commit();
  sheetTable("bl_auf", {{.seite = "r", .tfont = 0, .bereich = "13", .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 5},
                        {.seite = "R", .na = "1", .tfont = 0, .bereich = "13", .feld = "betrag", .ffont = 1, .spalte = 40},
                        {.tfont = 0, .feld = "&Str(nS1, 8, 2)", .ffont = 1, .zeile = 30, .spalte = 1}});
  const auto texts = textsOf(renderFor("bl_auf", 4711));
  // An empty text and an amount of 0 print nothing, so five texts remain: two names, two amounts
  // and the sum.
  EXPECT_EQ(texts, (std::vector<std::string>{"Kopie eins", "   10.00", "Kopie zwei", "   20.00", "   30.00"}));
}

TEST_F(ReportTest, ZerosEmptyColumnsAndTheSumArray) {
  sheetTable("bl_auf",
             {{.text = "Pos", .zeile = 5, .spalte = 1},
              // Every record one line down, though the value 0 is never printed: no font.
              {.seite = "r", .tfont = 0, .bereich = "v", .feld = "0", .zeile = -1, .spalte = 1},
              {.seite = "r", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1, .spalte = 5},
              // An optional second line: empty, it takes none.
              {.seite = "r", .tfont = 0, .bereich = "3", .feld = "bezeich2", .ffont = 1, .zeile = -1, .spalte = 5},
              // 0 with a font: neither printed nor placed; the next column keeps the line.
              {.seite = "r", .tfont = 0, .bereich = "3", .feld = "menge", .ffont = 1, .spalte = 30},
              // Works on aS: not added to the running sum.
              {.seite = "r", .tfont = 0, .bereich = "v", .feld = "aS[2] := aS[2] + 3->betrag", .spalte = 0},
              {.seite = "R", .na = "1", .tfont = 0, .bereich = "3", .feld = "betrag", .ffont = 1, .spalte = 40},
              {.tfont = 0, .feld = "&Str(nS1, 8, 2) + Str(aS[2], 8, 2)", .ffont = 1, .zeile = 30, .spalte = 1}});
  EXPECT_EQ(renderFor("bl_auf", 4711),
            (std::vector<Page>{{at(1, 5, "Pos"), at(5, 6, "Sarg"), at(5, 7, "Eiche"), at(30, 7, "    1.00"),
                                at(40, 7, " 1190.00"), at(5, 8, "Überführung"), at(40, 8, "  300.00"),
                                at(1, 30, " 1491.00 1490.00")}}));
}

TEST_F(ReportTest, TheBoughtInReportRunsOnlyWhileTheLastReportFoundSuchALine) {
  const SheetRec own{.seite = "R", .na = "1", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 1};
  // Runs over every line of the order but prints an empty text, so its one visible effect is on
  // the flag lFremd.
  const SheetRec all{.seite = "V", .na = "v", .tfont = 0, .bereich = "3", .feld = "''", .zeile = -1, .spalte = 1};
  const SheetRec boughtIn{.seite = "R", .na = "2", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 1};
  sheetTable("bl_auf", {own, boughtIn});
  auto texts = textsOf(renderFor("bl_auf", 4711));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Friedhofsgebühr"), texts.end());
  // The first sheet has the bought-in report directly after the invoice, whose run has set lFremd.
  // Here the V report lies between them and clears it, so the last report does not run.
  sheetTable("bl_auf", {own, all, boughtIn});
  texts = textsOf(renderFor("bl_auf", 4711));
  EXPECT_EQ(texts, (std::vector<std::string>{"Sarg", "Überführung"})) << "the V report set lFremd back";
}

TEST_F(ReportTest, PrinterPositionAdvancesPerLineOffTheLaserPrinter) {
  rt::lang::setVariable("cDrucker", Value("EP"));
  sheetTable("bl_auf", {{.seite = "R", .na = "1", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 1}});
  const int before = rt::sys::pRow();
  renderFor("bl_auf", 4711, {{"-1", "cNt"}});
  // With cNt "-1" three own lines print: Sarg, Überführung and Nachtrag. The printer row is
  // compared with its value before the render because it need not start at 0.
  EXPECT_EQ(rt::sys::pRow(), before + 3);
}

// The third line would end on line 8, past cZeiMax 7: the page ends before it, so it is never torn.
struct OverflowCase {
  const char* name;
  // Whether the sheet has rows of page "2", which are printed around a page change. Without them
  // the report changes the page by itself.
  bool backRows;
  const char* cKomma;
  std::vector<Page> pages;
};
void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class OrderOverflowTest : public ReportTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(OrderOverflowTest, InterimSumHeaderAndCarryOver) {
  const OverflowCase& c = GetParam();
  std::vector<SheetRec> rows{
      {.text = "Rechnung", .zeile = 5, .spalte = 1},
      {.seite = "r", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 5},
      {.seite = "V", .na = "1", .tfont = 0, .bereich = "3", .feld = "betrag", .ffont = 1, .spalte = 40}};
  if (c.backRows) {
    rows.push_back({.seite = "2", .text = "Fortsetzung folgt", .zeile = 70, .spalte = 1});
    // The row with "Z" is the page change itself: back rows before it still go on the old page,
    // those after it on the new one.
    rows.push_back({.seite = "2", .na = "Z", .tfont = 0, .zeile = 1, .spalte = 1});
    rows.push_back({.seite = "2", .text = "Seite", .feld = "&nSeitNr", .ffont = 1, .spalte = 0});
    rows.push_back({.seite = "2", .text = "Nullwert", .feld = "&0", .ffont = 1, .zeile = -1, .spalte = 1});
    rows.push_back({.seite = "2", .text = "Nie", .tfont = 0, .feld = "&NIL", .ffont = 1, .zeile = -1, .spalte = 1});
  }
  sheetTable("bl_auf", rows);
  EXPECT_EQ(renderFor("bl_auf", 4711, {{"7", "cZeiMax"}, {c.cKomma, "cKomma"}}), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderOverflowTest,
    ::testing::Values(
        OverflowCase{"withBackRowsAroundTheirPageChange",
                     true,
                     ".",
                     {{at(1, 5, "Rechnung"), at(5, 6, "Sarg"), at(40, 6, " 1190.00"), at(5, 7, "Überführung"),
                       at(40, 7, "  300.00"), at(50, 9, "Zwischensumme", "10.ARIAL"), at(40, 9, " 1490.00"),
                       at(1, 70, "Fortsetzung folgt")},
                      {at(1, 1, "Seite"), at(6, 1, "    2.00"), at(1, 2, "Nullwert"), at(9, 2, "    0.00"),
                       at(50, 4, "Übertrag", "10.ARIAL"), at(40, 4, " 1490.00"), at(5, 6, "Nachtrag"), at(40, 6, "   50.00"),
                       at(5, 7, "Friedhofsgebühr"), at(40, 7, "  500.00")}}},
        OverflowCase{"withoutBackRowsOnANewPage",
                     false,
                     ".",
                     {{at(1, 5, "Rechnung"), at(5, 6, "Sarg"), at(40, 6, " 1190.00"), at(5, 7, "Überführung"),
                       at(40, 7, "  300.00"), at(50, 9, "Zwischensumme", "10.ARIAL"), at(40, 9, " 1490.00")},
                      {at(50, 2, "Übertrag", "10.ARIAL"), at(40, 2, " 1490.00"), at(5, 4, "Nachtrag"), at(40, 4, "   50.00"),
                       at(5, 5, "Friedhofsgebühr"), at(40, 5, "  500.00")}}},
        OverflowCase{"sumFiguresAsTheLinesWithTheDecimalComma",
                     false,
                     ",",
                     {{at(1, 5, "Rechnung"), at(5, 6, "Sarg"), at(40, 6, " 1.190,00"), at(5, 7, "Überführung"),
                       at(40, 7, "   300,00"), at(50, 9, "Zwischensumme", "10.ARIAL"), at(40, 9, " 1.490,00")},
                      {at(50, 2, "Übertrag", "10.ARIAL"), at(40, 2, " 1.490,00"), at(5, 4, "Nachtrag"), at(40, 4, "    50,00"),
                       at(5, 5, "Friedhofsgebühr"), at(40, 5, "   500,00")}}}),
    [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ filtered lists

// Date (as DtoC), voucher, text, in, out, a rule, and the date again in the closing column; the
// interim row shows the out-sum so far.
std::vector<SheetRec> cashSheet(const char* condition, const char* dateFeld = "DtoC(datum)") {
  // The order of the rows is relied on elsewhere: callers change or copy them by index, with 1 for
  // the date, 7 for the closing column and 8 for the interim row, and drop the sums with
  // pop_back(). The columns count from 1 in the sum arrays, so aS1[2] is the voucher, aS1[4] the
  // money received and aS1[5] the money paid out.
  return {{.text = "Kasse", .zeile = 5, .spalte = 1},
          {.seite = "k", .tfont = 0, .bereich = "19", .feld = dateFeld, .ffont = 1, .zeile = -1, .spalte = 1},
          {.seite = "k", .tfont = 0, .bereich = "kasstemp", .feld = "beleg", .ffont = 1, .spalte = 12},
          {.seite = "k", .tfont = 0, .bereich = "19", .feld = "tx", .ffont = 1, .spalte = 20},
          {.seite = "k", .tfont = 0, .bereich = "19", .feld = "ein", .ffont = 1, .spalte = 40},
          {.seite = "k", .tfont = 0, .bereich = "19", .feld = "aus", .ffont = 1, .spalte = 50},
          {.seite = "k", .tfont = 0, .feld = "%&'100'", .ffont = 1, .spalte = 60},
          {.seite = "K", .na = "1", .text = condition, .tfont = 0, .bereich = "19", .feld = "datum", .ffont = 1, .spalte = 65},
          {.seite = "Z", .text = "Saldo", .feld = "&aSum[5]", .ffont = 1, .zeile = -1, .spalte = 20},
          {.tfont = 0,
           .feld = "&Str(aS1[2], 3) + Str(aS1[3], 3) + Str(aS1[4], 7, 2) + Str(aS1[5], 7, 2) + Str(aS1[6], 3) + aS1[7]",
           .ffont = 1, .zeile = 40, .spalte = 1}};
}

TEST_F(ReportTest, AFilteredListWithInterimRowsAtEachNewDateAndColumnSums) {
  cashBook();
  sheetTable("bl_kas", cashSheet(""));
  // The rule half a line above the base line.
  const auto rule = [](double line) {
    const std::string y = rt::ui::formatNumber(2970 - std::trunc(line * 42) + 21);
    return "line 1500 " + y + " 1600 " + y;
  };
  // An interim row is printed when a record brings a new date, with the sum up to the record
  // before it: 500 ahead of 2 March, 512.50 ahead of 5 March. No interim row follows the last
  // record.
  EXPECT_EQ(renderFor("bl_kas", 4711, {{"j", "cZwiSaldo"}}),
            (std::vector<Page>{{at(1, 5, "Kasse"),
                                at(1, 6, "01.03.2026"), at(12, 6, "B1"), at(20, 6, "Miete"), at(50, 6, "  500.00"), rule(6),
                                at(65, 6, "01.03.2026"),
                                at(1, 7, "01.03.2026"), at(12, 7, "B2"), at(20, 7, "Spende"), at(40, 7, "  120.00"),
                                rule(7), at(65, 7, "01.03.2026"),
                                // A new date: the interim row below, the record two lines further.
                                at(20, 9, "Saldo"), at(25, 9, "  500.00"),
                                at(1, 11, "02.03.2026"), at(12, 11, "12"), at(20, 11, "Kerzen"), at(50, 11, "   12.50"),
                                rule(11), at(65, 11, "02.03.2026"),
                                at(20, 13, "Saldo"), at(25, 13, "  512.50"),
                                at(1, 15, "05.03.2026"), at(12, 15, "B4"), at(20, 15, "Urne"), at(40, 15, "  200.00"),
                                rule(15), at(65, 15, "05.03.2026"),
                                // A text "12" adds 12, other texts and the rule nothing; dates sum as "D".
                                at(1, 40, " 12  0 320.00 512.50  0D")}}));
}

struct FilterCase {
  const char* name;
  const char *condition, *cZwiSaldo, *dateFeld;
  bool dated;
  std::vector<std::string> vouchers;
  long interims;
};
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterTest : public ReportTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, WhichRecordsAndWhetherInterimRowsPrint) {
  const FilterCase& c = GetParam();
  cashBook(c.dated);
  std::vector<SheetRec> rows = cashSheet(c.condition, c.dateFeld);
  // The sums row is dropped, so the texts left to search are the heading, the columns and the
  // interim rows.
  rows.pop_back();
  // Index 7 is the closing column, which prints datum. A table without that field needs another
  // one there, or evaluating the column would fail.
  if (!c.dated) rows[7].feld = "tx";
  sheetTable("bl_kas", rows);
  const auto texts = textsOf(renderFor("bl_kas", 4711, {{c.cZwiSaldo, "cZwiSaldo"}}));
  std::vector<std::string> vouchers;
  // The vouchers are recognised by their form, as the list of texts no longer tells the columns
  // apart.
  for (const std::string& t : texts)
    if (t == "12" || (t.size() == 2 && t[0] == 'B')) vouchers.push_back(t);
  EXPECT_EQ(vouchers, c.vouchers);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Saldo"), c.interims);
}

// Interim rows count the changes of date among the records that pass: all four give two, while
// "ein > 0" leaves 1 March and 5 March and so gives one. The date column must be spelled exactly
// DtoC; with DToC the same values print but no interim row appears.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(FilterCase{"everyRecordPasses", ".T.", "J", "DtoC(datum)", true, {"B1", "B2", "12", "B4"}, 2},
                      FilterCase{"emptyConditionLetsAllPass", "", "J", "DtoC(datum)", true, {"B1", "B2", "12", "B4"}, 2},
                      FilterCase{"aCondition", "ein > 0", "j", "DtoC(datum)", true, {"B2", "B4"}, 1},
                      FilterCase{"noneMatches", "ein > 1000", "j", "DtoC(datum)", true, {}, 0},
                      FilterCase{"interimBalancesOff", "", "n", "DtoC(datum)", true, {"B1", "B2", "12", "B4"}, 0},
                      FilterCase{"noDtoCColumnAsWritten", "", "j", "DToC(datum)", true, {"B1", "B2", "12", "B4"}, 0},
                      FilterCase{"noDateField", "", "j", "tx", false, {"B1", "B2", "12", "B4"}, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ReportTest, ALaterFilteredReportRezerosTheSameSums) {
  cashBook();
  std::vector<SheetRec> rows = cashSheet("");
  rows.pop_back();
  // Copies the seven columns, index 1 to 7, without heading and interim row. The copy becomes a
  // second report through its own closing number and condition.
  std::vector<SheetRec> second(rows.begin() + 1, rows.begin() + 8);
  second.back().na = "2";
  second.back().text = "ein > 0";
  rows.insert(rows.end(), second.begin(), second.end());
  rows.push_back({.tfont = 0, .feld = "&Str(aS1[4], 7, 2) + Str(aS2[4], 7, 2) + Str(aS1[5], 7, 2)", .ffont = 1,
                  .zeile = 60, .spalte = 1});
  sheetTable("bl_kas", rows);
  const auto pages = renderFor("bl_kas", 4711);
  ASSERT_EQ(pages.size(), 1u);
  // Both reports receive 320, so the last figure decides: the first paid out 512.50, the second,
  // limited to "ein > 0", nothing. The 0.00 shows that aS1 was zeroed and filled again.
  EXPECT_EQ(pages[0].back(), at(1, 60, " 320.00 320.00   0.00")) << "aS1 is the second report's list";
}

TEST_F(ReportTest, AFilteredOverflowPrintsTheHeaderOnlyOnANewPage) {
  cashBook();
  std::vector<SheetRec> rows = cashSheet("");
  rows[1].na = "1";  // the date column ends pages
  sheetTable("bl_kas", rows);
  const auto pages = renderFor("bl_kas", 4711, {{"6", "cZeiMax"}, {"n", "cZwiSaldo"}});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].back(), at(65, 6, "01.03.2026"));
  EXPECT_EQ(pages[1][0], at(1, 2, "01.03.2026")) << "two lines below the header's line 0, no sum lines";
  // The heading, five texts for each of the four records and the sums row. Each record has one
  // amount that is not 0, so it prints two dates, voucher, text and that amount.
  EXPECT_EQ(textsOf(pages).size(), 1 + 4 * 5 + 1u);
}

// ------------------------------------------------------------------ what the reports give back

struct RestoreCase {
  const char* name;
  int area;
  SheetRec closing;
};
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreTest : public ReportTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, AreaRecordFilterAndSelectedAreaComeBack) {
  const RestoreCase& c = GetParam();
  cashBook();
  rt::db::WorkArea& w = area(c.area);
  {
    // DbSetFilter works on the selected area, so the guard selects the area under test. Its scope
    // ends before the render because area 1 must be selected again for the check at the end.
    rt::db::AreaGuard g(c.area);
    // The filter is passed twice, as the block that is evaluated and as its text, which
    // filterText() gives back.
    rt::Args filter{rt::lang::evaluate("{|| Recno() <> 2 }"), Value("Recno() <> 2")};
    rt::lang::callFunction("DbSetFilter", filter);
  }
  w.goTo(3);
  sheetTable("bl_x", {c.closing});
  const auto texts = textsOf(renderFor("bl_x", 4711));
  EXPECT_FALSE(texts.empty());
  EXPECT_EQ(w.recNo(), 3u);
  EXPECT_EQ(w.filterText(), Text("Recno() <> 2"));
  // eval() returns the number of records visited. One less than the table holds means that record
  // 2 is still skipped, so the condition itself came back and not just its text.
  EXPECT_EQ(w.eval([] {}), static_cast<long>(w.lastRec()) - 1) << "the filter still works";
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTest,
    ::testing::Values(RestoreCase{"orderLines", 3, {.seite = "V", .na = "1", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1}},
                      RestoreCase{"filtered", 19, {.seite = "K", .na = "1", .text = "", .tfont = 0, .bereich = "19", .feld = "beleg", .ffont = 1}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(ReportTest, AFailingColumnLeavesTheAreasAsTheyWere) {
  cashBook();
  area(19).goTo(2);
  sheetTable("bl_x", {{.seite = "K", .na = "1", .text = "ein >= 0", .tfont = 0, .bereich = "19", .feld = "Undefiniert()", .ffont = 1}});
  // The undefined function fails while the report has its own condition in force and its pointer
  // in area 19. The checks below want the state from before the render: record 2, no filter, area
  // 1 selected.
  EXPECT_THROW(renderFor("bl_x", 4711), rt::Error);
  EXPECT_EQ(area(19).recNo(), 2u);
  EXPECT_TRUE(area(19).filterText().empty());
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

TEST_F(ReportTest, AReportOverNoOpenAreaGoesToTheErrorHandler) {
  std::vector<std::string> seen;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    seen.push_back(e.description());
    // Default lets the program go on after the error. The report over area 77 is left out and the
    // next row of the sheet still prints.
    return rt::lang::ErrorAction::Default;
  });
  sheetTable("bl_x", {{.seite = "V", .na = "1", .tfont = 0, .bereich = "77", .feld = "bezeich", .ffont = 1},
                      {.text = "Danach", .feld = "&nS1", .ffont = 1, .zeile = 3, .spalte = 1}});
  const auto pages = renderFor("bl_x", 4711);
  // The handler refers to the local variable seen, so it must be removed before this function
  // returns.
  rt::lang::setErrorHandler(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"Alias does not exist"});
  EXPECT_EQ(pages, (std::vector<Page>{{at(1, 3, "Danach"), at(7, 3, "0.00")}})) << "nothing printed, the sum 0";
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

}  // namespace
}  // namespace svtest
