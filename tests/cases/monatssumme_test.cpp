// Monthly sums with the commission line, printing a sheet for every case of a filter through a
// recording print entry, and the date of an invoice part, on a new installation.
#include "cases/monatssumme.h"

#include "orderfixture.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

// Fixture with six cases whose values sit on the edges of the default selection: three bearer
// cases in March 2004, one March case without bearer, one bearer case just past the month, and
// case 900, whose invoice lines receive the commission.
class MonatsSummeTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    openForm(false);
    const auto march = [](int d) { return Value(rt::dateFromYmd(2004, 3, d)); };
    // Lower case "j" on the first day and, below, "J" on the last: both count, so the bearer flag
    // ignores case and the period includes both ends.
    bearer[0] = add(1, {{"auftrnr", Value(101)}, {"traeger", Value("j")}, {"beerd_dat", march(1)}});
    // Inside the period but not a bearer case, so it counts only when the caller passes a
    // condition of its own.
    noBearer = add(1, {{"auftrnr", Value(102)}, {"traeger", Value("n")}, {"beerd_dat", march(10)}});
    bearer[1] = add(1, {{"auftrnr", Value(103)}, {"traeger", Value("J")}, {"beerd_dat", march(31)}});
    // One day after 31 March, so only the date keeps this case out.
    add(1, {{"auftrnr", Value(104)}, {"traeger", Value("J")}, {"beerd_dat", Value(rt::dateFromYmd(2004, 4, 1))}});
    bearer[2] = add(1, {{"auftrnr", Value(105)}, {"traeger", Value("J")}, {"beerd_dat", march(15)}});
    onScreen = add(1, {{"auftrnr", Value(900)}, {"name", Value("Bestatter")}});
    // The commission goes to the case area 1 stands on, so the pointer has to be on case 900
    // before each sum.
    area(1).goTo(onScreen);
  }
  // The arguments are pasted in as program text; an empty place between two commas is an omitted
  // argument.
  Value sum(const char* args) { return rt::lang::evaluate(Text("oBest:MonatsSumme(") + Text(args) + Text(")")); }
  Rows commission() { return rowsOf(3, 900); }

  // Record numbers, not order numbers; bearer holds those of cases 101, 103 and 105.
  std::uint32_t bearer[3]{}, noBearer = 0, onScreen = 0;
};

TEST_F(MonatsSummeTest, BearerCasesOfThePeriodAndTheCommissionLineAtTheConfiguredRate) {
  rt::lang::declarePublic("zschl_voll", Value(16));
  area(1).ordSetFocus(2);
  area(1).suspendNotifications();  // someone else's suspension stays
  rt::db::areas().select(5);
  // With the value 1 the sum is a count: 101, 103 and 105 give 3. At 50 each that is 150, and 150
  // * 1.16 = 174.00 on the line.
  EXPECT_EQ(sum("1, '01.03.2004', '31.03.2004', , 50").num(), 3);
  Rows lines = commission();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]["BETRAGEU"].num(), 174.00);  // 150 and 16 %
  EXPECT_EQ(lines[0]["ZEILE"].text(), Text(" 1"));
  EXPECT_EQ(lines[0]["KENNZ"].text(), Text("1"));
  EXPECT_EQ(lines[0]["MWST_SCHL"].text(), Text("3"));
  EXPECT_EQ(rt::trim(lines[0]["ZUGR_Z_ST"].text()), Text("1"));
  EXPECT_EQ(rt::trim(lines[0]["BEZEICH"].text()), Text("Trägerprovision vom 01.03.2004 - 31.03.2004"));
  EXPECT_DOUBLE_EQ(lines[0]["BETRAG"].num(), 0);  // the other currency is not set
  // State as before: selection, record, order, no filter, suspensions, locks.
  EXPECT_EQ(rt::db::areas().selected(), 5);
  EXPECT_EQ(area(1).recNo(), onScreen);
  EXPECT_EQ(area(1).ordNumber(), 2);
  EXPECT_TRUE(area(1).filterText().empty());
  EXPECT_EQ(area(1).suspendCount(), 1);
  EXPECT_EQ(area(3).suspendCount(), 0);
  EXPECT_EQ(area(5).suspendCount(), 0);
  for (int a : {1, 3}) EXPECT_TRUE(area(a).lockList().empty()) << a;
  EXPECT_EQ(rt::lang::getVariable("cBegleit").arr()[0].num(), 0);

  // At 19 % and for another period the same line is overwritten.
  rt::lang::declarePublic("zschl_voll", Value(19));
  // Up to 10 March only case 101 counts, as 102 has no bearer. The next call covers the whole
  // month again: 150 * 1.19 = 178.50, still on one line.
  EXPECT_EQ(sum("1, '01.03.2004', '10.03.2004', , 50").num(), 1);
  EXPECT_EQ(sum("1, '01.03.2004', '31.03.2004', , 50").num(), 3);
  lines = commission();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]["BETRAGEU"].num(), 178.50);
  // Balances the suspension made at the start of the test, which the sums had to leave at 1.
  area(1).resumeNotifications();
}

TEST_F(MonatsSummeTest, AnyValueAndConditionWithoutARateLeaveTheLinesAlone) {
  // Deleted records stay in this count, so even a line appended and deleted again would show.
  const std::uint32_t lines = area(3).lastRec();
  // A passed condition replaces the bearer test: 102 is added although it has no bearer. 101 fails
  // the condition and 104 the period.
  EXPECT_EQ(sum("'auftrnr', '01.03.2004', '31.03.2004', 'auftrnr > 101'").num(), 102 + 103 + 105);
  EXPECT_EQ(sum("1, '01.01.2005', '31.12.2005', , 0").num(), 0);
  EXPECT_EQ(area(3).lastRec(), lines);
  EXPECT_EQ(area(1).recNo(), onScreen);
}

TEST_F(MonatsSummeTest, AnotherFirstLineGetsNoCommission) {
  add(3, {{"auftrnr", Value(900)}, {"kennz", Value("1")}, {"zeile", Value(" 1")}, {"bezeich", Value("Sarg Eiche")},
          {"betrageu", Value(800.0)}});
  EXPECT_EQ(sum("1, '01.03.2004', '31.03.2004', , 50").num(), 3);
  Rows lines = commission();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(lines[0]["BETRAGEU"].num(), 800.0);
}

TEST_F(MonatsSummeTest, AConditionThatDoesNotCompileLeavesEverythingAsItWas) {
  area(1).ordSetFocus(2);
  std::vector<std::string> errors;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    errors.push_back(e.what());
    return rt::lang::ErrorAction::Default;
  });
  sum("1, '01.03.2004', '31.03.2004', 'traeger $$ ('");
  // The handler refers to the local errors vector, so it is removed before the test ends.
  rt::lang::setErrorHandler(nullptr);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(area(1).recNo(), onScreen);
  EXPECT_EQ(area(1).suspendCount(), 0);
  EXPECT_TRUE(area(1).filterText().empty());
}

// ---------------------------------------------------------------- DruckAlle

struct PrintCall {
  // Arguments as display text, with "@" in front of those passed by reference.
  std::vector<std::string> args;
  std::uint32_t rec;
  // Recorded during the call, because the lock is gone once DruckAlle returns.
  bool locked;
};

TEST_F(MonatsSummeTest, DruckAllePrintsEveryCaseOfTheFilterLockedDuringItsPrint) {
  std::vector<PrintCall> calls;
  rt::lang::registerFunction("BlattDRG", [&](rt::Args& a) {
    PrintCall c;
    for (std::size_t i = 0; i < a.count(); ++i)
      c.args.push_back((a.isRef(i) ? "@" : "") + rt::lang::displayValue(a[i]));
    c.rec = area(1).recNo();
    c.locked = area(1).isLocked(c.rec);
    a.assign(7, Value(2));  // the print entry may change what it got by reference
    calls.push_back(c);
    return Value(10.0);
  });
  // These two publics arrive as the eighth and ninth arguments, both by reference.
  rt::lang::declarePublic("nAnz", Value(1));
  rt::lang::declarePublic("nt", Value(0));

  // No case matches: nothing is printed and the pointer still returns to the case on screen.
  rt::lang::evaluate(Text("oBest:DruckAlle('Bl_b', {|| auftrnr > 5000 })"));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(area(1).recNo(), onScreen);

  // The comparison with 'j' is case-sensitive here, so 101 matches but 103 and 105 with "J" do
  // not; 102 comes in by its number. The call returns the form itself.
  const Value self = rt::lang::evaluate(Text("oBest:DruckAlle('Bl_x', {|| traeger == 'j' .OR. auftrnr == 102 })"));
  EXPECT_TRUE(self.exactlyEquals(Value(form)));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rec, bearer[0]);
  EXPECT_EQ(calls[1].rec, noBearer);
  for (const PrintCall& c : calls) {
    EXPECT_TRUE(c.locked);
    ASSERT_EQ(c.args.size(), 9u);
    EXPECT_EQ(c.args[0], "Bl_x");
    EXPECT_EQ(c.args[1], "NIL");
    EXPECT_EQ(c.args[3], "NIL");
    EXPECT_EQ(c.args[4], "NIL");
    EXPECT_EQ(c.args[5], "P");
    EXPECT_EQ(c.args[6], "O");
    EXPECT_EQ(c.args[8], "@0");
  }
  EXPECT_EQ(calls[0].args[7], "@1");
  EXPECT_EQ(calls[1].args[7], "@2");  // written back into nAnz by the first print
  EXPECT_EQ(area(1).recNo(), onScreen);
  EXPECT_TRUE(area(1).lockList().empty());
  EXPECT_TRUE(area(1).filterText().empty());
  EXPECT_EQ(area(1).suspendCount(), 0);
}

// ---------------------------------------------------------------- RDatum

TEST_F(MonatsSummeTest, RDatumFromTheLinesDayAndMonth) {
  struct Row {
    // ttmm is day then month, "0503" being 5 March. The year is the burial's; without a burial it
    // is the current one, or the year before if the day would still lie ahead, as in February
    // 2010. A part without its own line falls back to the first line. An empty ttmm there gives
    // the burial date for part 0 but today for part 1, even though that part's line has a date.
    const char* name;
    rt::Date burial;
    std::vector<std::pair<const char*, const char*>> lines;  // rn, ttmm in index order
    int nt;
    int todayMonth;
    rt::Date want;  // empty: today
  };
  const rt::Date none{};
  const Row rows[] = {
      {"burial year", rt::dateFromYmd(2004, 8, 1), {{" ", "0503"}}, 0, 4, rt::dateFromYmd(2004, 3, 5)},
      {"no burial, April", none, {{" ", "0503"}}, 0, 4, rt::dateFromYmd(2010, 3, 5)},
      {"no burial, February", none, {{" ", "0503"}}, 0, 2, rt::dateFromYmd(2009, 3, 5)},
      {"part 2 without its line", none, {{" ", "0503"}, {"1", "1207"}}, 2, 8, rt::dateFromYmd(2010, 3, 5)},
      {"part 1 on its line", none, {{" ", "0503"}, {"1", "1207"}}, 1, 8, rt::dateFromYmd(2010, 7, 12)},
      {"empty ttmm, part 1", rt::dateFromYmd(2004, 8, 1), {{" ", "    "}, {"1", "1207"}}, 1, 8, none},
      {"empty ttmm, main with burial", rt::dateFromYmd(2004, 8, 1), {{" ", "    "}}, 0, 8, rt::dateFromYmd(2004, 8, 1)},
      {"no lines", rt::dateFromYmd(2004, 8, 1), {}, 0, 8, none},
  };
  // Each row gets an order number of its own, from 501 up, so lines of earlier rows are not found.
  double nr = 500;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Today is the 20th of the row's month in 2010, also for the expected value where want is
    // empty.
    rt::setClock([m = r.todayMonth] { return rt::LocalTime{2010, m, 20, 12, 0, 0, 0}; });
    ++nr;
    const std::uint32_t rec = add(1, {{"auftrnr", Value(nr)}, {"beerd_dat", Value(r.burial)}});
    int zeile = 0;
    for (const auto& [rn, ttmm] : r.lines)
      add(3, {{"auftrnr", Value(nr)}, {"kennz", Value("1")}, {"zeile", Value(rt::str(Value(++zeile), 2, 0))},
              {"rn", Value(rn)}, {"ttmm", Value(ttmm)}});
    area(1).goTo(rec);
    rt::db::areas().select(7);
    const Value got = rt::lang::evaluate(Text("oBest:RDatum(") + rt::str(Value(r.nt)) + Text(")"));
    EXPECT_EQ(rt::dToC(got.date()), rt::dToC(r.want.empty() ? rt::today() : r.want));
    EXPECT_EQ(rt::db::areas().selected(), 7);
    EXPECT_EQ(area(3).suspendCount(), 0);
    // RDatum leaves area 3 on the first line even when the date came from a later one.
    if (!r.lines.empty()) {  // on the order's first line
      EXPECT_EQ(num(3, "auftrnr"), nr);
      EXPECT_EQ(get(3, "zeile").text(), Text(" 1"));
    }
  }
  // Takes the fixed clock away again, so that 2010 does not carry over into later tests.
  rt::setClock(nullptr);
}

}  // namespace
}  // namespace svtest
