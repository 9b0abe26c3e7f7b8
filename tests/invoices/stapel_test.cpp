// The batch window's methods: lines collected by order and by article, rows integrated into the
// orders, cash advances booked into the cash book. Three fixture orders: 100 with lines of every
// selection, 200 with three cash advances, 300 with one.
#include <algorithm>
#include <set>

#include "../cases/casefixture.h"
#include "invoicefixture.h"
#include "rt/db/copy.h"
#include "rt/ui/keys.h"
#include "startup/ombra_mainx.h"

namespace svtest {
namespace {

using sv::invoices::kWorkArea;

// A source line of the fixture. The part rn is a blank or "0" for part 0, both counted together;
// neu has two blanks by default, so such a line belongs to no group like "ka" or "ga".
struct L {
  double order;
  const char *kennz, *zeile, *rn, *article;
  double euro;
  const char* neu = "  ";
  const char* text2 = "";
};

class StapelTest : public InvoiceTest {
 protected:
  // Each article starts with stock 10 and no turnover, so a later stock of 9 or turnover of 10 is
  // directly the movement a test caused. dDatum and sszk are declared because the method calls
  // evaluated as text look them up by name.
  void SetUp() override {
    InvoiceTest::SetUp();
    for (const char* key : {"2500", "2600", "3499", "3500", "SARG", "GRAB", "BAR"})
      add(6, {{"art_lei", Value(key)}, {"bestand", Value(10)}, {"mgjahr", Value(0)}, {"umsatzeu", Value(0.0)}});
    day = rt::dateFromYmd(2026, 3, 31);
    frame->declare("dDatum", Value(day));
    frame->declare("sszk", Value(Text()));
  }

  // The cases (record order 100, 200, 300, 500) and their lines; died200 is the date of death of
  // case 200, which decides where the 60-day walk ends.
  void fixture(std::optional<rt::Date> died200 = std::nullopt) {
    // With no argument case 200 died exactly 60 days before the booking day (2026-01-30 for
    // 2026-03-31), the last day that the walk still accepts. The jd member is a day count, so
    // dates are reached by plain subtraction.
    const rt::Date d200 = died200 ? *died200 : rt::Date{day.jd - 60};
    // The stored sums are round figures that do not match the lines below: 500 + 100 + 50 + 20 =
    // 670. Integrating a batch moves them by differences, so a test sees 500 become 510 and not a
    // total recomputed from the lines.
    const Row sums = {{"rechbtr0eu", Value(500.0)}, {"rechbtr1eu", Value(100.0)}, {"rechbtr2eu", Value(50.0)},
                      {"rechbtr3eu", Value(20.0)}, {"rechsumeu", Value(670.0)}, {"totaleu", Value(670.0)}};
    auto with = [&](const char* name, rt::Date died) {
      Row r = sums;
      r["name"] = Value(name);
      r["gestorben"] = Value(died);
      return r;
    };
    // The order of adding matters: a walk from the end meets 500, 300, 200 and then 100. Case 100
    // has the latest date of death and comes last, which shows whether the walk stops at an old
    // case or merely skips it. Case 500 has no lines.
    caseRec[100] = addCase(100, with("Amsel", rt::Date{day.jd - 1}));
    caseRec[200] = addCase(200, with("Birke", d200));
    caseRec[300] = addCase(300, with("Castor", rt::Date{day.jd - 5}));
    caseRec[500] = addCase(500, with("Dorn", rt::Date{day.jd - 2}));
    // Order 100 holds near misses for each selection: 3499 and 3500 on both sides of a range end,
    // "kx" beside "ka", and "ga" in a later part than "gb", so sorting by neu and sorting by part
    // give different results.
    const L lines[] = {
        {100, "1", " 1", " ", "2500", 100.00},
        {100, "1", " 2", "0", "3499", 50.00, "  ", "zweite Zeile"},
        {100, "1", " 3", "1", "3500", 30.00},
        {100, "1", " 4", "4", "2600", 4.00},
        {100, "2", " 1", " ", "SARG", 60.00},
        {100, "2", " 2", "2", "GRAB", 7.00, "ga"},
        {100, "2", " 3", " ", "GRAB", 8.00, "gb"},
        {100, "2", " 4", " ", "BAR", 9.00, "kx"},
        {100, "2", " 5", "3", "BAR", 3.00, "ka"},
        {200, "2", " 1", " ", "BAR", 10.00, "ka"},
        {200, "2", " 2", "0", "BAR", 20.00, "ka"},
        {200, "2", " 3", "1", "BAR", 5.00, "ka"},
        {200, "1", " 4", " ", "2500", 40.00},
        {300, "1", " 1", " ", "2500", 11.00},
        {300, "2", " 2", "1", "BAR", 2.00, "ka"},
    };
    // The key joins order, kennz and the two-character zeile, so the first line of order 100 is
    // "1001 1". Tests write it as adjacent literals, "100" "1" " 1", which the language joins.
    for (const L& l : lines)
      lineRec[std::string(rt::str(Value(l.order), 3, 0).toUtf8()) + l.kennz + l.zeile] =
          add(3, {{"auftrnr", Value(l.order)}, {"kennz", Value(l.kennz)}, {"zeile", Value(l.zeile)},
                  {"rn", Value(l.rn)}, {"zugr_z_st", Value(l.article)},
                  {"bezeich", Value(Text("Zeile ") + Text(l.article))}, {"bezeich2", Value(l.text2)},
                  {"betrageu", Value(l.euro)}, {"neu", Value(l.neu)}, {"betrag", Value(0.0)},
                  {"preis", Value(0.0)}, {"preiseu", Value(0.0)}, {"menge", Value(0.0)}, {"ges_preis", Value(0.0)}});
  }

  // The batch window of case nr: the batch table and the form over it.
  void openBatch(double nr = 100, const char* cDruck = "BL_BAR") {
    // The case has to be the current record of area 1 before openWork, which is given no order
    // number. The number must be one that fixture() stored in caseRec.
    area(1).goTo(caseRec[nr]);
    ASSERT_TRUE(openWork(cDruck));
    buildForm();
    frame->declare("cDatei", Value("s_stap"));
    // The selection follows from the print kind, and BL_BAR collects the cash advances. A test
    // wanting another selection sets cArt after openBatch, since this line would overwrite it.
    rech->cArt = Value(sv::invoices::entryMode(Text(cDruck)).cArt);
    frame->declare("a3", Value::array());
  }
  // The array is shared through the Value: record numbers a method appends to the argument are
  // seen by the next a3() call.
  Value a3() { return rt::lang::getVariable("a3"); }

  // Runs a method by name as the batch window's buttons do.
  Value run(const char* text) {
    rt::db::areas().select(kWorkArea);
    return rt::lang::evaluate(Text(text));
  }

  // The rows of the batch table that carry an order: "order:article:amount:kass:orig".
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    rt::db::WorkArea& w = w13();
    for (std::uint32_t r = 1; r <= w.lastRec(); ++r) {
      w.goTo(r);
      if (num13("auftrnr") == 0) continue;
      out.push_back(rt::allTrim(rt::str(get13("auftrnr"), 6, 0)).toUtf8() + ":" +
                    rt::trim(get13("zugr_z_st").text()).toUtf8() + ":" + rt::str(get13("betrageu"), 6, 2).toUtf8() +
                    ":" + rt::str(get13("kass_betr"), 6, 2).toUtf8() + ":" +
                    (num13("orig_satz") ? "L" : "0"));
    }
    return out;
  }
  Value get13(const char* f) { return w13().fieldGet(w13().fieldPos(f)); }
  double num13(const char* f) { return get13(f).num(); }
  // Goes to the batch row of the source line key ("100" + kennz + zeile).
  void rowOf(const std::string& key) {
    for (std::uint32_t r = 1; r <= w13().lastRec(); ++r) {
      w13().goTo(r);
      if (static_cast<std::uint32_t>(num13("orig_satz")) == lineRec[key]) return;
    }
    FAIL() << "no row of " << key;
  }
  // The first blank row typed by hand (a new row when there is none).
  void typeRow(double order, const char* kennz, const char* article, double euro, const char* rn = " ") {
    rt::db::WorkArea& w = w13();
    bool blank = false;
    for (std::uint32_t r = 1; r <= w.lastRec() && !blank; ++r) {
      w.goTo(r);
      blank = num13("auftrnr") == 0;
    }
    if (!blank) {
      rt::db::areas().select(kWorkArea);
      sv::startup::Satzappend();
    }
    setCell("auftrnr", Value(order));
    setCell("kennz", Value(kennz));
    setCell("zugr_z_st", Value(article));
    setCell("betrageu", Value(euro));
    setCell("kass_betr", Value(euro));
    setCell("rn", Value(rn));
    w.commit();
    w.unlock();
  }
  bool hasLine(double nr, const std::string& line) {
    const auto all = linesOf(nr);
    return std::find(all.begin(), all.end(), line) != all.end();
  }

  // Moves area 1 to the case, so a check of the record the batch window left current has to come
  // before this call.
  double caseNum(double nr, const char* f) {
    area(1).goTo(caseRec[nr]);
    return num(1, f);
  }
  // The order is parts 0 to 3, then the invoice sum and the total, matching the six-number lists
  // in the tests.
  std::vector<double> caseSums(double nr) {
    std::vector<double> out;
    for (const char* f : {"rechbtr0eu", "rechbtr1eu", "rechbtr2eu", "rechbtr3eu", "rechsumeu", "totaleu"})
      out.push_back(caseNum(nr, f));
    return out;
  }
  // The index key is six characters wide, so the article is padded before the seek. EXPECT is used
  // because an ASSERT cannot return from a function that has a result.
  double stock(const char* key, const char* field = "bestand") {
    EXPECT_TRUE(area(6).seek(Value(rt::padR(Value(key), 6)), false));
    return num(6, field);
  }
  // The lines of an order in key order: "kennz zeile rn article amount gebucht".
  std::vector<std::string> linesOf(double nr) {
    std::vector<std::string> out;
    for (const auto& r : rowsOf(3, nr))
      out.push_back((r.at("KENNZ").text() + r.at("ZEILE").text() + r.at("RN").text() + Text(" ") +
                     rt::trim(r.at("ZUGR_Z_ST").text()) + Text(" ") + rt::str(r.at("BETRAGEU"), 6, 2) +
                     Text(" ") + r.at("GEBUCHT").text())
                        .toUtf8());
    return out;
  }
  // The cash book's records: "date order txnr text amount".
  std::vector<std::string> bookings() {
    std::vector<std::string> out;
    rt::db::areas().select(40);
    EXPECT_TRUE(rt::db::useArea(false, "", (data() / "kbbuch").string(), "kb", true));
    rt::db::WorkArea& kb = area(40);
    for (kb.goTop(); !kb.eof(); kb.skip(1))
      out.push_back(rt::dToS(kb.fieldGet(kb.fieldPos("datum")).date()).toUtf8() + " " +
                    kb.fieldGet(kb.fieldPos("auftrnr")).text().toUtf8() + " " +
                    rt::trim(kb.fieldGet(kb.fieldPos("txnr")).text()).toUtf8() + " " +
                    rt::trim(kb.fieldGet(kb.fieldPos("tx")).text()).toUtf8() + " " +
                    rt::str(kb.fieldGet(kb.fieldPos("ausgeu")), 9, 2).toUtf8());
    kb.close();
    rt::db::areas().select(kWorkArea);
    return out;
  }

  rt::Date day;
  // Record numbers by order number; the doubles are whole numbers, so looking them up is exact.
  std::map<double, std::uint32_t> caseRec;
  std::map<std::string, std::uint32_t> lineRec;
};

// ---------------------------------------------------------------- AUFTRzuSTAP

struct FillCase {
  const char* name;
  const char* cArt;
  // The edition decides whether lines of part 4 are collected at all.
  const char* edition;
  std::vector<std::string> rows;
};

// All cases fill the same batch table one after the other, so a row left from an earlier fill
// would show. Without a group the rows come by part, blank and "0" first, and by line key within a
// part. A group sorts by neu instead: "ga" in part 2 comes before "gb" in part 0.
TEST_F(StapelTest, AUFTRzuSTAPSelectsByKindGroupAndArticleRangeInPartOrder) {
  const std::string L = ":L";
  const FillCase cases[] = {
      {"cash advances: neu exactly ka", "k", "OMBRAX.EXE", {"100:BAR:  3.00:  3.00" + L}},
      {"grouped, sorted by neu", "g", "OMBRAX.EXE", {"100:GRAB:  7.00:  7.00" + L, "100:GRAB:  8.00:  8.00" + L}},
      {"range 2500 up to 3499", "2500", "OMBRAX.EXE",
       {"100:2500:100.00:100.00" + L, "100:3499: 50.00: 50.00" + L, "100:2600:  4.00:  4.00" + L}},
      {"part 4 only in the two editions", "2500", "ORVEX.EXE",
       {"100:2500:100.00:100.00" + L, "100:3499: 50.00: 50.00" + L}},
      {"everything, SARG counting as 0", "", "FENTIX.EXE",
       {"100:2500:100.00:100.00" + L, "100:3499: 50.00: 50.00" + L, "100:SARG: 60.00: 60.00" + L,
        "100:GRAB:  8.00:  8.00" + L, "100:BAR:  9.00:  9.00" + L, "100:3500: 30.00: 30.00" + L,
        "100:GRAB:  7.00:  7.00" + L, "100:BAR:  3.00:  3.00" + L, "100:2600:  4.00:  4.00" + L}},
      {"a non-numeric selection is the range from 0", "SARG", "ORVEX.EXE",
       {"100:2500:100.00:100.00" + L, "100:3499: 50.00: 50.00" + L, "100:SARG: 60.00: 60.00" + L,
        "100:GRAB:  8.00:  8.00" + L, "100:BAR:  9.00:  9.00" + L, "100:3500: 30.00: 30.00" + L,
        "100:GRAB:  7.00:  7.00" + L, "100:BAR:  3.00:  3.00" + L}},
  };
  fixture();
  openBatch();
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    rt::sys::setEditionName(Text(c.edition));
    rech->cArt = Value(c.cArt);
    rech->cAuf = Value("100");
    // The fill has to go by cAuf, not by the case that happens to be current: order 100 is
    // collected while area 1 stands on 300.
    area(1).goTo(caseRec[300]);  // the case window's record stays where it is
    rt::db::areas().select(kWorkArea);
    rech->AUFTRzuSTAP(a3());
    EXPECT_EQ(w13().recNo(), 1u);
    EXPECT_EQ(rows(), c.rows);
    // The batch is padded with blank rows up to 50 for typing, however few lines were collected.
    EXPECT_EQ(w13().lastRec(), 50u);
    EXPECT_EQ(rt::db::areas().selected(), kWorkArea);
    EXPECT_EQ(area(1).recNo(), caseRec[300]);
    // The typed number is right-aligned to six characters, the form the line index is searched
    // with.
    EXPECT_EQ(rech->cAuf.text(), Text("   100"));
    EXPECT_EQ(w13().suspendCount(), 0);
    EXPECT_EQ(area(3).suspendCount(), 0);
  }
  // Every collected line's record number was appended to a3, fill after fill.
  EXPECT_EQ(a3().arr().size(), 1u + 2 + 3 + 2 + 9 + 8);
}

// The sums are kept in whole cents. Two splits of the same rows must agree: by part 227.00 +
// 40.00, and by kind 180.00 + 87.00, both 267.00. The cash sum leaves out SARG, giving 267.00 -
// 60.00 = 207.00. The 2600 line is in none of them, as this edition does not collect part 4.
TEST_F(StapelTest, AFillCountsTheSumsWithoutBookedRowsInTheCashSum) {
  fixture();
  // The mark is set on the source line before the fill, so the batch row receives it by being
  // copied.
  area(3).goTo(lineRec["100" "2" " 1"]);
  area(3).rlock();
  area(3).fieldPut(area(3).fieldPos("gebucht"), Value("x"));
  area(3).commit();
  area(3).unlock();
  openBatch();
  rt::sys::setEditionName(Text("ORVEX.EXE"));
  rech->cArt = Value("");
  run("oEdit:AUFTRzuSTAP(a3)");
  EXPECT_EQ(rech->nSumme0, 22700);  // part 0: 100 + 50 + 60 + 8 + 9
  EXPECT_EQ(rech->nSumme1, 18000);  // own services
  EXPECT_EQ(rech->nSumme2, 8700);   // bought-in
  EXPECT_EQ(rech->nSumme3, 4000);   // supplementary: 30 + 7 + 3
  EXPECT_EQ(rech->nSumme, 26700);
  EXPECT_EQ(rech->nSummeK, 20700);  // SARG's 60.00 is booked
  EXPECT_EQ(shown("nSummeK"), Text("207,00"));
}

// With two text lines per entry the second text moves to a row of its own and is blanked in the
// first. The extra row keeps order, kind and part but has zero amounts and no source line, so it
// adds nothing to the sums.
TEST_F(StapelTest, SecondTextRowsFollowTheirLineWithoutAmount) {
  fixture();
  rt::lang::setVariable("nBezZeil", Value(2));
  openBatch();
  rech->cArt = Value("2500");
  run("oEdit:AUFTRzuSTAP(a3)");
  w13().goTo(2);
  EXPECT_EQ(rt::trim(get13("zugr_z_st").text()), Text("3499"));
  EXPECT_EQ(get13("bezeich2").text(), rt::space(45));
  w13().goTo(3);
  EXPECT_EQ(num13("auftrnr"), 100);
  EXPECT_EQ(rt::trim(get13("bezeich").text()), Text("zweite Zeile"));
  EXPECT_EQ(get13("rn").text(), Text("0"));
  EXPECT_EQ(get13("kennz").text(), Text("1"));
  EXPECT_EQ(get13("zeile").text(), Text(" 3"));
  EXPECT_EQ(num13("betrageu"), 0);
  EXPECT_EQ(num13("kass_betr"), 0);
  EXPECT_EQ(num13("orig_satz"), 0);

  // By article the row has no line number.
  rech->cAuf = Value("100");
  rech->cArt = Value("3499");
  run("oEdit:ARTzuSTAP(a3)");
  w13().goTo(2);
  EXPECT_EQ(rt::trim(get13("bezeich").text()), Text("zweite Zeile"));
  EXPECT_EQ(get13("zeile").text(), Text("  "));
  EXPECT_EQ(w13().lastRec(), 2u);  // not padded
}

// Padding fills up to 50 rows and never cuts: 55 lines give 55 rows. The line number is formatted
// two wide because the key is text, where " 9" sorts before "10" but "9" would not.
TEST_F(StapelTest, AnOrderWithMoreThanFiftyLinesIsNotPadded) {
  fixture();
  for (int i = 1; i <= 55; ++i)
    add(3, {{"auftrnr", Value(500)}, {"kennz", Value("1")}, {"zeile", Value(rt::str(Value(i), 2, 0))},
            {"zugr_z_st", Value("2500")}, {"betrageu", Value(1.0)}});
  openBatch(500);
  rech->cArt = Value("");
  run("oEdit:AUFTRzuSTAP(a3)");
  EXPECT_EQ(w13().lastRec(), 55u);
  EXPECT_EQ(rows().size(), 55u);
}

// ---------------------------------------------------------------- ARTzuSTAP

struct WalkCase {
  const char* name;
  // nullopt here stands for an empty date of death, unlike in fixture(), where it selects the
  // default of 60 days.
  std::optional<int> died200;  // days before dDatum; nullopt: no date
  const char* cAuf;
  std::vector<std::string> rows;
};

// The article is matched by its beginning, "BA" finding BAR. Rows come in reverse, the last order
// first and the last line of each order first, so 200 yields 5.00, 20.00, 10.00. With 61 days the
// walk ends at case 200 and never reaches case 100, though that died only a day before. A given
// order is taken whatever its date.
TEST_F(StapelTest, ARTzuSTAPTakesOneOrderOrTheCasesOfSixtyDaysFromTheEnd) {
  const std::string L = ":L";
  const WalkCase cases[] = {
      {"60 days ago still counts, the walk goes on", 60, "",
       {"300:BAR:  2.00:  2.00" + L, "200:BAR:  5.00:  5.00" + L, "200:BAR: 20.00: 20.00" + L,
        "200:BAR: 10.00: 10.00" + L, "100:BAR:  3.00:  3.00" + L, "100:BAR:  9.00:  9.00" + L}},
      {"61 days ends the walk before case 100", 61, "", {"300:BAR:  2.00:  2.00" + L}},
      {"an empty date ends it", std::nullopt, "", {"300:BAR:  2.00:  2.00" + L}},
      {"one order, typed without padding", 61, "200",
       {"200:BAR:  5.00:  5.00" + L, "200:BAR: 20.00: 20.00" + L, "200:BAR: 10.00: 10.00" + L}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The date of death is part of the fixture, so each case needs fresh tables; the fixture is
    // torn down and set up again by hand inside the one test.
    TearDown();
    SetUp();
    // The empty date is wrapped in an optional of its own, because passing nullopt on would give
    // case 200 the default date and the walk would not end there.
    fixture(c.died200 ? std::optional(rt::Date{day.jd - *c.died200}) : std::optional(rt::Date{}));
    openBatch();
    rech->cAuf = Value(c.cAuf);
    rech->cArt = Value("BA");
    area(1).goTo(caseRec[200]);
    run("oEdit:ARTzuSTAP(a3)");
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(w13().lastRec(), c.rows.size());
    EXPECT_EQ(rech->cAuf.text(), Text(*c.cAuf ? "   200" : ""));
    // The walk goes through area 1 itself, so the record and the index order of the case window
    // have to be put back afterwards.
    EXPECT_EQ(area(1).recNo(), caseRec[200]);
    EXPECT_EQ(area(1).ordNumber(), 1);
    EXPECT_EQ(area(1).suspendCount(), 0);
  }
}

// ---------------------------------------------------------------- STAPzuAUFTR

TEST_F(StapelTest, AnUnchangedBatchChangesNothingAndARaisedAmountMovesSumsAndTurnover) {
  fixture();
  openBatch();
  rech->cArt = Value("");
  run("oEdit:AUFTRzuSTAP(a3)");
  // The comparison covers the stored data, so taking a line back and putting it out again has to
  // cancel exactly in sums, stock and turnover.
  const Snapshot before = snapshot();
  run("oEdit:STAPzuAUFTR(oBEDA)");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(stock("2500"), 10);

  rowOf("100" "1" " 1");
  setCell("betrageu", Value(110.0));
  run("oEdit:STAPzuAUFTR(oBEDA)");
  // The line's 100.00 became 110.00, so part 0 goes from 500 to 510 and both totals from 670 to
  // 680; the other parts stay.
  EXPECT_EQ(caseSums(100), (std::vector<double>{510, 100, 50, 20, 680, 680}));
  EXPECT_EQ(linesOf(100).front(), "1 1  2500 110.00  ");
  EXPECT_EQ(stock("2500"), 10);
  EXPECT_EQ(stock("2500", "umsatzeu"), 10);  // 100 came back, 110 went out

  // Integrating the same batch again changes nothing.
  const Snapshot after = snapshot();
  run("oEdit:STAPzuAUFTR(oBEDA)");
  EXPECT_EQ(snapshot(), after);
  EXPECT_EQ(w13().recNo(), 1u);
  EXPECT_EQ(w13().suspendCount(), 0);
  EXPECT_EQ(area(1).recNo(), caseRec[100]);
}

// One run covers three ways a row reaches an order: a collected row given another order number, a
// typed row for an order with lines, and a typed row for an order without lines.
TEST_F(StapelTest, NewRowsTakeTheLastLinesPartOrTheirOwnAndAMovedRowMovesItsAmount) {
  fixture();
  openBatch();
  rech->cArt = Value("3500");
  run("oEdit:AUFTRzuSTAP(a3)");  // one row: 100/1/ 3, part 1, 30.00
  rowOf("100" "1" " 3");
  setCell("auftrnr", Value(300));
  typeRow(100, "1", "3500", 12.0, "0");
  typeRow(500, "2", "GRAB", 6.0, "2");
  run("oEdit:STAPzuAUFTR(oBEDA)");

  // 100: the moved line's 30.00 out of part 1; the new line after 2/ 5 takes its part 3.
  EXPECT_EQ(caseSums(100), (std::vector<double>{500, 70, 50, 32, 652, 652}));
  // The new line is number 6 although its kind is 1, because numbering goes on from the last line
  // in key order, 2/ 5.
  EXPECT_TRUE(hasLine(100, "1 63 3500  12.00  "));
  EXPECT_FALSE(hasLine(100, "1 31 3500  30.00  "));
  // 300: the moved line into part 1, numbered after its last line.
  EXPECT_EQ(caseSums(300), (std::vector<double>{500, 130, 50, 20, 700, 700}));
  EXPECT_TRUE(hasLine(300, "1 31 3500  30.00  "));
  // 500 had no lines: line 1 in the row's own part.
  EXPECT_EQ(linesOf(500), (std::vector<std::string>{"2 12 GRAB   6.00  "}));
  EXPECT_EQ(caseSums(500), (std::vector<double>{500, 100, 56, 20, 676, 676}));
  // Only the typed row takes a piece of 3500 out of stock; the moved line comes back from one
  // order and goes out to the other, which cancels.
  EXPECT_EQ(stock("3500"), 9);
  EXPECT_EQ(stock("GRAB"), 9);

  // The new rows now stand for their lines: a second run appends nothing.
  const Snapshot after = snapshot();
  run("oEdit:STAPzuAUFTR(oBEDA)");
  EXPECT_EQ(snapshot(), after);
}

// A row that cannot be integrated must not stop the rest of the batch: its order number is listed
// once in a message at the end. An order can be listed and still be partly integrated, as 100 is
// here.
TEST_F(StapelTest, RowsWhoseLineWentOrWhoseOrderIsEditedElsewhereAreSkippedAndListed) {
  fixture();
  openBatch();
  rech->cArt = Value("");
  run("oEdit:AUFTRzuSTAP(a3)");
  rowOf("100" "1" " 1");
  setCell("betrageu", Value(1.0));
  rowOf("100" "1" " 2");
  setCell("betrageu", Value(2.0));
  typeRow(300, "1", "2500", 5.0);
  // Meanwhile line 1/ 1 is deleted, and order 300's invoice is open on another workstation.
  area(3).goTo(lineRec["100" "1" " 1"]);
  area(3).rlock();
  area(3).deleteRecord();
  area(3).commit();
  area(3).unlock();
  // A work table named after the six-digit order number and held open elsewhere is the sign that
  // the invoice is being edited. An empty table with the line layout is enough for it.
  rt::db::createTable((data() / "r_000300").string(), area(3).table().layout());
  Holder other((data() / "r_000300.dbf").string());
  const Snapshot of300 = snapshot();

  std::vector<std::string> shown;
  // The key presses are arranged before the call, since the message waits for a key inside it.
  pressInMessages({rt::ui::key::Enter}, shown);
  run("oEdit:STAPzuAUFTR(oBEDA)");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Nicht eingegliedert: | 100, 300 | (Rechnung in Bearbeitung oder Zeile geändert)");
  EXPECT_EQ(linesOf(300), (std::vector<std::string>{"1 1  2500  11.00  ", "2 21 BAR   2.00  "}));
  EXPECT_EQ(caseNum(300, "rechsumeu"), 670);
  // The other rows of 100 were integrated: 50.00 became 2.00.
  EXPECT_EQ(caseNum(100, "rechbtr0eu"), 452);
  EXPECT_TRUE(fs::exists(data() / "r_000300.dbf"));  // the other workstation's marker stays
}

// With cLon at "N" the integration first asks for consent. Esc returns nil before anything is
// written; after Enter the work goes on and returns an object, even though the row for order 500
// is refused because 99 lines are already there.
TEST_F(StapelTest, TheNetworkWarningEscChangesNothingAndAHundredthLineIsRefused) {
  fixture();
  for (int i = 1; i <= 99; ++i)
    add(3, {{"auftrnr", Value(500)}, {"kennz", Value("1")}, {"zeile", Value(rt::str(Value(i), 2, 0))},
            {"zugr_z_st", Value("2500")}, {"betrageu", Value(1.0)}});
  openBatch();
  rech->cArt = Value("k");
  run("oEdit:AUFTRzuSTAP(a3)");
  typeRow(500, "1", "2500", 5.0);
  rt::lang::setVariable("cLon", Value("N"));
  const Snapshot before = snapshot();
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Esc}, shown);
  EXPECT_TRUE(run("oEdit:STAPzuAUFTR(oBEDA)").isNil());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "K E I N Benutzer darf jetzt | während der Eingliederung | Rechnungen  bearbeiten! |  "
                      "Weiter? |(abbrechen mit <ESC>)");
  EXPECT_EQ(snapshot(), before);

  shown.clear();
  // Two presses are needed this time, one for the warning and one for the message about the full
  // order.
  pressInMessages({rt::ui::key::Enter, rt::ui::key::Enter}, shown);
  EXPECT_TRUE(run("oEdit:STAPzuAUFTR(oBEDA)").isObject());
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "Höchstens 99 Rechnungszeilen je Auftrag! | Nicht eingegliedert: | 500");
  EXPECT_EQ(rowsOf(3, 500).size(), 99u);
}

// ---------------------------------------------------------------- bookings

TEST_F(StapelTest, TheSumOfThreeCashAdvancesIsBookedOnceAndMarked) {
  fixture();
  openBatch(200);
  run("oEdit:AUFTRzuSTAP(a3)");
  EXPECT_EQ(shown("nSummeK"), Text("35,00"));
  EXPECT_EQ(run("oEdit:STAPsummezuKASSE(oBEDA, dDatum)").text(), Text("    35.00"));
  EXPECT_EQ(bookings(), (std::vector<std::string>{"20260331    200 10 Barvorlage Birke     35.00"}));
  EXPECT_EQ(linesOf(200), (std::vector<std::string>{"1 4  2500  40.00  ", "2 1  BAR  10.00 x", "2 20 BAR  20.00 x",
                                                    "2 31 BAR   5.00 x"}));
  // The batch rows are marked as well as the lines. The integration writes rows back onto lines,
  // so an unmarked row would wipe out the mark and let the amount be booked twice.
  for (std::uint32_t r = 1; r <= 3; ++r) EXPECT_EQ(cell(r, "gebucht").text(), Text("x")) << r;
  EXPECT_EQ(rech->nSummeK, 0);
  EXPECT_EQ(shown("nSummeK"), Text("0,00"));

  // Integrating afterwards keeps the marks; a second sum books nothing.
  run("oEdit:STAPzuAUFTR(oBEDA)");
  EXPECT_EQ(linesOf(200)[1], "2 1  BAR  10.00 x");
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Enter}, shown);
  EXPECT_EQ(run("oEdit:STAPsummezuKASSE(oBEDA, dDatum)").text(), Text("     0.00"));
  EXPECT_EQ(shown, (std::vector<std::string>{"Keine offenen Barvorlagen: | nichts gebucht."}));
  EXPECT_EQ(bookings().size(), 1u);
}

// Each row is set up for a different outcome. Row 1 is booked with its kass_betr of 12.50, while
// the invoice line keeps 10.00; row 2 is skipped as already booked; row 3 has nothing to book, so
// its line stays unmarked. A second run finds no open row with an amount.
TEST_F(StapelTest, PerRowBookingSkipsBookedAndZeroRows) {
  fixture();
  openBatch(200);
  run("oEdit:AUFTRzuSTAP(a3)");
  w13().goTo(2);
  setCell("gebucht", Value("x"));
  w13().goTo(3);
  setCell("kass_betr", Value(0.0));
  w13().goTo(1);
  setCell("kass_betr", Value(12.5));
  w13().commit();
  // The booking takes the date passed to it, not the day the batch was opened with.
  rt::lang::setVariable("dDatum", Value(rt::dateFromYmd(2026, 4, 2)));
  run("oEdit:STAPzuKASSE(oBEDA, dDatum)");
  EXPECT_EQ(bookings(), (std::vector<std::string>{"20260402    200 10 Barvorlage Birke     12.50"}));
  EXPECT_EQ(linesOf(200)[1], "2 1  BAR  10.00 x");
  EXPECT_EQ(linesOf(200)[3], "2 31 BAR   5.00  ");
  run("oEdit:STAPzuKASSE(oBEDA, dDatum)");
  EXPECT_EQ(bookings().size(), 1u);
}

// A sum is booked under one order number, so a batch from three orders is refused. With sszk set
// the method returns 1 and books nothing. The last refusal concerns the width of the total, not a
// single row.
TEST_F(StapelTest, TheSumIsRefusedForSeveralOrdersWithSszkAndWhenTooWide) {
  fixture();
  openBatch();
  rech->cAuf = Value("");
  rech->cArt = Value("BAR");
  run("oEdit:ARTzuSTAP(a3)");
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Enter}, shown);
  EXPECT_EQ(run("oEdit:STAPsummezuKASSE(oBEDA, dDatum)").text(), Text("     0.00"));
  EXPECT_EQ(shown, (std::vector<std::string>{"Der Stapel enthält mehrere Aufträge: | Summe nicht gebucht."}));

  rt::lang::setVariable("sszk", Value("1"));
  EXPECT_EQ(run("oEdit:STAPsummezuKASSE(oBEDA, dDatum)").num(), 1);
  rt::lang::setVariable("sszk", Value(""));

  rech->cAuf = Value("100");
  run("oEdit:ARTzuSTAP(a3)");
  for (std::uint32_t r = 1; r <= w13().lastRec(); ++r) {
    w13().goTo(r);
    setCell("kass_betr", Value(99999.99));
  }
  // Order 100 has two BAR lines, and nine typed rows make eleven: 11 * 99999.99 = 1099999.89. That
  // takes ten characters, one more than the nine-character amount the method returns. The
  // by-article batch has no padding, so the typed rows are appended.
  for (int i = 0; i < 9; ++i) typeRow(100, "2", "BAR", 99999.99);
  shown.clear();
  pressInMessages({rt::ui::key::Enter}, shown);
  EXPECT_EQ(run("oEdit:STAPsummezuKASSE(oBEDA, dDatum)").text(), Text("     0.00"));
  EXPECT_EQ(shown, (std::vector<std::string>{"Betrag zu groß für das Kassenbuch: | 1099999.89 | nicht gebucht."}));
  EXPECT_EQ(bookings().size(), 0u);
}

// The index can be missing alone or together with its table. In both cases the booking has to
// create what is absent and still write all three rows.
TEST_F(StapelTest, AMissingCashBookOrIndexIsMadeAndAnotherWorkstationsBookStaysOpen) {
  for (bool tableToo : {false, true}) {
    SCOPED_TRACE(tableToo ? "table and index missing" : "index missing");
    TearDown();
    SetUp();
    fixture();
    fs::remove(data() / "xkbbuch.ntx");
    if (tableToo) fs::remove(data() / "kbbuch.dbf");
    openBatch(200);
    run("oEdit:AUFTRzuSTAP(a3)");
    run("oEdit:STAPzuKASSE(oBEDA, dDatum)");
    EXPECT_EQ(bookings().size(), 3u);
    ASSERT_TRUE(fs::exists(data() / "xkbbuch.ntx"));
    rt::db::areas().select(40);
    sv::startup::DBaufmachen(Value("kbbuch"), Value("xkbbuch"), Value("S"));
    // The key is year, month and day as text with the month padded by a blank, so 31 March 2026 is
    // "2026 331". Finding it proves that the new index contains the bookings.
    EXPECT_TRUE(area(40).seek(Value("2026 331"), false));
    EXPECT_EQ(area(40).fieldCount(), 9);
    area(40).close();
  }
  // The cash-book window of another workstation holds the book open: the booking is appended.
  const bool nineUsed = area(9).used();
  // This part goes on with the tables of the last loop pass, where the book already has three
  // records.
  Holder other((data() / "kbbuch.dbf").string());
  rt::db::areas().select(kWorkArea);
  run("oEdit:AUFTRzuSTAP(a3)");
  w13().goTo(1);
  // The refill copies the marks from the booked lines, so just this one row is opened again and
  // exactly one record is added.
  setCell("gebucht", Value(""));
  w13().commit();
  run("oEdit:STAPzuKASSE(oBEDA, dDatum)");
  other.letGo();
  EXPECT_EQ(bookings().size(), 4u);
  EXPECT_EQ(area(9).used(), nineUsed);
}

}  // namespace
}  // namespace svtest
