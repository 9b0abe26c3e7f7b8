// The order-control summary over a started installation: golden texts byte for byte for the
// invoice parts, bought-in services, the editions' blocks, both desktop widths and the policy
// lines; the caller's variables; the summary printed under the case header to the port and to PDF.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../printing/sheetfixture.h"
#include "invoices/kontrolle.h"
#include "rt/print/printer.h"
#include "rt/sys/textdevice.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

// kennz "2" marks a bought-in service, which is also shown in the bracketed line; rn chooses the
// invoice part, where blank and "0" both mean the main invoice.
struct Line {
  const char *kennz, *rn;
  double amount;
};
// The two amounts go to different fields: paid enters the policy total and the balance, while
// policy appears only in the Pol-EUR column of the wide layout.
struct Policy {
  const char* name1;
  const char *erf, *bez;  // dd.mm.yyyy, "" empty
  double paid, policy;
};

// Common ground for the golden texts and the printing tests: a started installation in which
// orders 1233 and 1235 already have rows, plus helpers that add lines and policies to an order.
class SummaryTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    sv::startup::EUROV();
    rt::lang::setVariable("zschl_voll", Value(19));
    // Neighbours on both sides: their rows must stay out of order 1234's summary.
    for (int nr : {1233, 1235}) {
      // The neighbours' amounts are large and round, so a row read one too far in either direction
      // would shift a sum visibly, for instance 0.00 to 1000.00.
      addLine(nr, {"2", " ", 1000});
      addPolicy(nr, {"Nachbar", "01.01.2024", "02.01.2024", 500, 600});
    }
  }
  void TearDown() override {
    // The golden cases change the edition name, which outlives a single test, so it is put back
    // here for whichever test follows.
    rt::sys::setEditionName(Text("OMBRAX.EXE"));
    SheetTest::TearDown();
  }
  // The amount goes into the field b_g names, ten times as much into its twin.
  void addLine(int order, const Line& l) {
    // The field that b_g does not name gets the amount plus 1, so 100.10 is stored beside 101.10.
    // A summary that read the other field would show a different sum instead of passing by chance.
    const std::string field = text(var("b_g")), twin = field == "betrag" ? "betrageu" : "betrag";
    add(3, {{"auftrnr", Value(order)}, {"kennz", Value(l.kennz)}, {"rn", Value(l.rn)}, {field, Value(l.amount)},
            {twin, Value(l.amount + 1)}});
  }
  void addPolicy(int order, const Policy& p) {
    // An empty string becomes an empty date rather than going through the conversion; the summary
    // prints such a date as "  .  .".
    const auto date = [](const char* d) { return Value(*d ? rt::cToD(Text(d)) : rt::Date{}); };
    // As with the lines, the variables b_b_g and p_b_g name the fields for the paid and the policy
    // amount, so they must be set before a policy is added.
    add(2, {{"auftrnr", Value(order)}, {"name1", Value(Text::fromUtf8(p.name1))}, {"erf_datum", date(p.erf)},
            {"bez_am", date(p.bez)}, {text(var("b_b_g")), Value(p.paid)}, {text(var("p_b_g")), Value(p.policy)}});
  }
  // Cuts at CR LF pairs only, so a lone line feed would stay inside a row and fail the comparison.
  // The rest after the last pair is kept even when empty: a text ending in CR LF gives one extra
  // empty row.
  static std::vector<std::string> split(const Text& t) {
    std::vector<std::string> out;
    std::string s = t.toUtf8();
    for (std::size_t at; (at = s.find("\r\n")) != std::string::npos; s.erase(0, at + 2)) out.push_back(s.substr(0, at));
    out.push_back(s);
    return out;
  }
};

// One expected summary with everything that shapes it: the edition, the desktop width in pixels,
// and the order's lines and policies. The text holds the rows without their line ends, trailing
// blanks included.
struct Golden {
  const char* name;
  const char* edition;
  int desktop;
  std::vector<Line> lines;
  std::vector<Policy> policies;
  std::vector<std::string> text;
};
// GoogleTest picks this up by argument type and shows the case name in its messages; without it
// the parameter would be dumped as raw bytes.
void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

class GoldenTest : public SummaryTest, public ::testing::WithParamInterface<Golden> {};

TEST_P(GoldenTest, TextByteForByte) {
  const Golden& g = GetParam();
  // Edition and desktop size are set before the summary is built, as both decide its layout: the
  // edition chooses the invoice block, the width the columns of the policy table.
  rt::sys::setEditionName(Text(g.edition));
  rt::ui::setDesktopSize(g.desktop, g.desktop * 3 / 4);
  for (const Line& l : g.lines) addLine(1234, l);
  for (const Policy& p : g.policies) addPolicy(1234, p);
  // Area 5 is neither of the tables read for the summary, so finding it selected afterwards shows
  // that KontrRech restores the caller's area.
  rt::db::areas().select(5);
  const Text summary = sv::invoices::KontrRech(Text("  1234"));
  EXPECT_EQ(split(summary), g.text);
  EXPECT_NE(summary.toUtf8().back(), '\n') << "no line end after the balance";
  EXPECT_EQ(rt::db::areas().selected(), 5);
  // After the order's rows; without any the seek ends at the end of the table.
  EXPECT_EQ(num(3, "auftrnr"), g.lines.empty() ? 0 : 1235);
  // The same holds for the policies: the scan stops on the first record of order 1235. With no
  // policy there is no current record, and the number field reads 0.
  EXPECT_EQ(num(2, "auftrnr"), g.policies.empty() ? 0 : 1235);
}

// Each combination carries its own amount, so a wrongly placed row can be recognised from the sum.
// In the OMBRAX layout the main invoice is 100.10 + 200.20 + 0.10 + 0.20 = 300.60 and the first
// supplement 3.01 + 0.30 = 3.31, while the rows with rn "4" and "x" are left out of the total of
// 313.86.
const std::vector<Line> kParts = {{"1", " ", 100.10}, {"1", "0", 200.20}, {"1", "1", 3.01},   {"1", "2", 4.02},
                                  {"1", "3", 5.03},   {"1", "4", 6.04},   {"1", "x", 7.05},   {"2", " ", 0.10},
                                  {"2", "0", 0.20},   {"2", "1", 0.30},   {"2", "2", 0.40},   {"2", "3", 0.50},
                                  {"2", "4", 0.60}};

// At 1024 pixels the rows are 66 characters wide instead of 56, the ten more being the Pol-EUR
// column. Names are cut at 30 characters, so "von 1890" ends as "von 189". The balance is invoices
// less payments, 54321.09 - 1234567.89 = -1180246.80, and that long number uses up the blank after
// EUR. The bought-in figure of 1.50 adds the kennz "2" rows for rn blank to "3".
INSTANTIATE_TEST_SUITE_P(
    Summaries, GoldenTest,
    ::testing::Values(
        Golden{"nothing800", "OMBRAX.EXE", 800, {}, {}, {"unsere Rechnung                                     0.00",
                "unsere Nachtrags-Rechnung 1                         0.00",
                "unsere Nachtrags-Rechnung 2                         0.00",
                "unsere Nachtrags-Rechnung 3                         0.00",
                "-------------------------------------------------------- ",
                "Summe der Rechnungen                       EUR      0.00",
                "(Davon aus Fremdleistungen     0.00 EUR)",
                "                                                        ",
                "Versicherungen:                                         ",
                "Name                          Erf-Dat  bez.am    bez-EUR",
                "--------------------------------------------------------",
                "-------------------------------------------------------- ",
                "Summe der Versicherungen/Zahlungen                  0.00",
                "-------------------------------------------------------- ",
                "Total-Saldo dieses Auftrages               EUR      0.00"}},
        Golden{"parts800", "OMBRAX.EXE", 800, kParts, {}, {"unsere Rechnung                                   300.60",
                "unsere Nachtrags-Rechnung 1                         3.31",
                "unsere Nachtrags-Rechnung 2                         4.42",
                "unsere Nachtrags-Rechnung 3                         5.53",
                "-------------------------------------------------------- ",
                "Summe der Rechnungen                       EUR    313.86",
                "(Davon aus Fremdleistungen     1.50 EUR)",
                "                                                        ",
                "Versicherungen:                                         ",
                "Name                          Erf-Dat  bez.am    bez-EUR",
                "--------------------------------------------------------",
                "-------------------------------------------------------- ",
                "Summe der Versicherungen/Zahlungen                  0.00",
                "-------------------------------------------------------- ",
                "Total-Saldo dieses Auftrages               EUR    313.86"}},
        Golden{"durmix", "DURMIX.EXE", 800, kParts, {}, {"unsere Eigenleistungs-Rechnung                    123.18",
                "unsere Fremdleistungs-Rechnung                      4.42",
                "unsere Nachtrags-Rechnung                           6.58",
                "-------------------------------------------------------- ",
                "Summe der Rechnungen                       EUR    134.18",
                "                                                        ",
                "Versicherungen:                                         ",
                "Name                          Erf-Dat  bez.am    bez-EUR",
                "--------------------------------------------------------",
                "-------------------------------------------------------- ",
                "Summe der Versicherungen/Zahlungen                  0.00",
                "-------------------------------------------------------- ",
                "Total-Saldo dieses Auftrages               EUR    134.18"}},
        Golden{"windrax", "WINDRAX.EXE", 800, kParts, {}, {"unsere Bestattungs-Rechnung                       300.60",
                "unsere Gemeinde-Rechnung                            5.53",
                "-------------------------------------------------------- ",
                "Summe der Rechnungen                       EUR    306.13",
                "(Davon aus Fremdleistungen     1.50 EUR)",
                "                                                        ",
                "Versicherungen:                                         ",
                "Name                          Erf-Dat  bez.am    bez-EUR",
                "--------------------------------------------------------",
                "-------------------------------------------------------- ",
                "Summe der Versicherungen/Zahlungen                  0.00",
                "-------------------------------------------------------- ",
                "Total-Saldo dieses Auftrages               EUR    306.13"}},
        Golden{"policies1024",
               "OMBRAX.EXE",
               1024,
               {{"1", "0", 54321.09}},
               {{"Allgemeine Sterbekasse von 1890 Velmingen", "05.03.2024", "", 0, 2500},
                {"Kasse", "06.03.2024", "20.04.2024", 1234567.89, 1300.5}},
               {"unsere Rechnung                                           54321.09",
                "unsere Nachtrags-Rechnung 1                                   0.00",
                "unsere Nachtrags-Rechnung 2                                   0.00",
                "unsere Nachtrags-Rechnung 3                                   0.00",
                "------------------------------------------------------------------ ",
                "Summe der Rechnungen                                 EUR  54321.09",
                "(Davon aus Fremdleistungen     0.00 EUR)",
                "                                                                  ",
                "Versicherungen:                                                   ",
                "Name                          Erf-Dat   Pol-EUR  bez.am    bez-EUR",
                "------------------------------------------------------------------",
                "Allgemeine Sterbekasse von 189 05.03.   2500.00    .  .       0.00",
                "Kasse                          06.03.   1300.50  20.04. 1234567.89",
                "------------------------------------------------------------------ ",
                "Summe der Versicherungen/Zahlungen                      1234567.89",
                "------------------------------------------------------------------ ",
                "Total-Saldo dieses Auftrages                        EUR-1180246.80"}},
        Golden{"policies800",
               "OMBRAX.EXE",
               800,
               {{"1", "0", 54321.09}},
               {{"Allgemeine Sterbekasse von 1890 Velmingen", "05.03.2024", "", 0, 2500},
                {"Kasse", "06.03.2024", "20.04.2024", 1234567.89, 1300.5}},
               {"unsere Rechnung                                 54321.09",
                "unsere Nachtrags-Rechnung 1                         0.00",
                "unsere Nachtrags-Rechnung 2                         0.00",
                "unsere Nachtrags-Rechnung 3                         0.00",
                "-------------------------------------------------------- ",
                "Summe der Rechnungen                       EUR  54321.09",
                "(Davon aus Fremdleistungen     0.00 EUR)",
                "                                                        ",
                "Versicherungen:                                         ",
                "Name                          Erf-Dat  bez.am    bez-EUR",
                "--------------------------------------------------------",
                "Allgemeine Sterbekasse von 189 05.03.    .  .       0.00",
                "Kasse                          06.03.  20.04. 1234567.89",
                "-------------------------------------------------------- ",
                "Summe der Versicherungen/Zahlungen            1234567.89",
                "-------------------------------------------------------- ",
                "Total-Saldo dieses Auftrages              EUR-1180246.80"}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(SummaryTest, TheCallersVariablesTakeTheSumsAndNoneIsCreated) {
  for (const Line& l : kParts) addLine(1234, l);
  addPolicy(1234, {"Kasse", "06.03.2024", "20.04.2024", 40.5, 0});
  {
    // The frame stands for a calling program that has declared these names. Assignments made
    // inside KontrRech reach them because private variables are visible to whatever the declaring
    // level calls; the closing brace releases them again.
    rt::lang::PrivateFrame caller;
    for (const char* n : {"nASum", "nVSum", "nSumme", "nSumme0", "nSumme1", "nSumme2"}) caller.declare(n);
    sv::invoices::KontrRech(Text("  1234"));
    // The bought-in part: 0.10 + 0.20 + 0.30 + 0.40 + 0.50, without the 0.60 that has rn "4".
    EXPECT_DOUBLE_EQ(var("nASum").num(), 1.5);
    EXPECT_DOUBLE_EQ(var("nVSum").num(), 40.5);
    EXPECT_DOUBLE_EQ(var("nSumme0").num(), 300.6);
    EXPECT_DOUBLE_EQ(var("nSumme1").num(), 3.31);
    EXPECT_DOUBLE_EQ(var("nSumme2").num(), 4.42);
    // The total also contains the third supplement of 5.53, although the caller declared no
    // nSumme3: 300.60 + 3.31 + 4.42 + 5.53 = 313.86.
    EXPECT_DOUBLE_EQ(var("nSumme").num(), 313.86);
  }
  // The second call runs with no frame around it, so there is nothing to take the sums, and the
  // names must still not exist afterwards. The list also holds names that the frame above never
  // declared.
  sv::invoices::KontrRech(Text("  1234"));
  for (const char* n : {"nASum", "nVSum", "nSumme", "nSumme0", "nSumme1", "nSumme2", "nSumme3", "nGSum", "nX"})
    EXPECT_FALSE(rt::lang::variableExists(n)) << n;
}

}  // namespace
}  // namespace svtest

namespace svtest {
namespace {

// The summary printed: to the port file, and to the printer caught by the recorder.
class KontrDruckTest : public SummaryTest {
 protected:
  // The test keeps its own share of the recorder, so the recorded pages can still be read after
  // printing has finished.
  std::shared_ptr<rt::print::Recorder> recorder = std::make_shared<rt::print::Recorder>();
  std::filesystem::path port;

  void SetUp() override {
    SummaryTest::SetUp();
    port = dir / "lpt1.prn";
    ::setenv("SORVANTA_LPT1", port.c_str(), 1);
    // The reset comes after the environment variable is set, so that no device left over from an
    // earlier test goes on writing to another path.
    rt::sys::resetTextDevice();
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    rt::print::setRecorder(recorder);
    add(1, {{"auftrnr", Value(1234)},
            {"vorname", Value("Eva")},
            {"name", Value("Amsel")},
            {"gestorben", Value(rt::dateFromYmd(2024, 3, 1))},
            {"ansp_vname", Value("Karl")},
            {"ansp_name", Value("Amsel")},
            {"ansp_bez", Value("Sohn")},
            {"ansp_telp", Value("0815 4711")}});
    // Puts area 1 on the order added just above, because the header takes the number, names and
    // date from the current record there.
    area(1).goBottom();
    rt::db::areas().select(3);  // the header comes from area 1 whatever is selected
  }
  // The recorder is detached and the device reset before the base class clears up, so neither
  // refers to this test's objects or port file any longer.
  void TearDown() override {
    rt::print::setRecorder(nullptr);
    rt::sys::resetTextDevice();
    ::unsetenv("SORVANTA_LPT1");
    SummaryTest::TearDown();
  }
  // Read in binary mode so that the CR LF pairs and control bytes arrive unchanged. As in split,
  // whatever follows the last pair becomes a final element of its own.
  std::vector<std::string> portLines() const {
    std::ifstream in(port, std::ios::binary);
    std::string s(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> out;
    for (std::size_t at; (at = s.find("\r\n")) != std::string::npos; s.erase(0, at + 2)) out.push_back(s.substr(0, at));
    out.push_back(s);
    return out;
  }
  // The port receives the Text's own bytes, not UTF-8, so expected rows with umlauts are converted
  // the same way: "ü" would be two bytes in UTF-8 and make the row differ.
  static std::string cp850(const char* utf8) { return Text::fromUtf8(utf8).bytes(); }
};

TEST_F(KontrDruckTest, HeaderRowsAndALongLineInTwoRowsOnThePort) {
  rt::lang::setVariable("cLPT", Value("LPT1"));
  const std::string hundred(100, 'x');
  EXPECT_TRUE(sv::invoices::KontrDruck(Text::fromUtf8(hundred + "\r\nEnde")));
  const auto lines = portLines();
  // A hard stop, since the checks below index up to lines[12] and a shorter output would be read
  // past its end.
  ASSERT_GE(lines.size(), 13u);
  const std::string at8(8, ' ');
  // All rows start after a margin of eight blanks. The three blanks before 1234 are the separating
  // one and two from the number's padding to six places.
  EXPECT_EQ(lines[2], at8 + cp850("Kontrollübersicht für Auftrag   1234"));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], at8 + "Verstorbener:    Eva Amsel");
  EXPECT_EQ(lines[5], at8 + "Sterbe-Datum:    01.03.2024");
  EXPECT_EQ(lines[6], at8 + "Ansprechpartner: Karl Amsel, Sohn");
  EXPECT_EQ(lines[7], at8 + "Telefon:         0815 4711");
  // A row takes 79 characters, so the 100 go out as 79 and 21; the remainder starts at the same
  // margin, and the next line of the text follows directly below it.
  EXPECT_EQ(lines[10], at8 + std::string(79, 'x'));
  EXPECT_EQ(lines[11], at8 + std::string(21, 'x'));
  // Compares the margin and the word alone, eight plus four characters, and leaves open what
  // follows on that last row.
  EXPECT_EQ(lines[12].substr(0, 12), at8 + "Ende");
  EXPECT_EQ(rt::db::areas().selected(), 3);
}

TEST_F(KontrDruckTest, NinetyPoliciesGoOnOnNewPagesUnderTheHeader) {
  // Ninety equal names give ninety rows that can be counted page by page, with amounts from 1.00
  // to 90.00.
  for (int i = 1; i <= 90; ++i) addPolicy(1234, {"Kasse", "06.03.2024", "20.04.2024", 1.0 * i, 0});
  rt::lang::setVariable("cLPT", Value("LPTA"));
  const Text summary = sv::invoices::KontrRech(Text("  1234"));
  sv::invoices::KontrDruck(summary);
  ASSERT_EQ(recorder->documents.size(), 1u);
  const auto& pages = recorder->documents[0].pages;
  // 105 lines, rows 10 to 61 on a page.
  ASSERT_EQ(pages.size(), 3u);
  std::vector<int> headers, policies;
  for (const auto& page : pages) {
    int h = 0, p = 0;
    for (const rt::ui::Op& op : page) {
      const std::string s = rt::ui::formatOp(op);
      // The header is recognised by the padded order number and a policy by the name followed by a
      // blank. Both are counted per drawing operation, so an operation adds at most one to each.
      h += s.find("Auftrag   1234") != std::string::npos;
      p += s.find("Kasse ") != std::string::npos;
    }
    headers.push_back(h);
    policies.push_back(p);
  }
  EXPECT_EQ(headers, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(policies[0] + policies[1] + policies[2], 90);
  // Eleven rows come before the first policy: four invoice parts, a rule, the total, the bought-in
  // line, a blank row, and the three rows of the heading. That leaves 41 policies on page one, 49
  // with three closing rows on page two, and the balance alone on page three.
  EXPECT_EQ(policies[0], 52 - 11) << "rows 10-61: the invoice block and the heading first";
}

}  // namespace
}  // namespace svtest
