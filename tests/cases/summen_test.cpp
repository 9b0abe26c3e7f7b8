// The sums of all cases over policies and invoice lines: each amount field of the primary
// currency, with DM and with euro primary; the case table afterwards shared with its four indexes
// on the same record; the question while another workstation has the case table open.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include "cases/summen.h"
#include "casefixture.h"
#include "recorder.h"
#include "rt/sys/clock.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

struct Currency {
  const char* dmeu;
  // Primary fields: case table, policy paid amount, line amount; then the other currency's.
  const char *vm, *rb[4], *rs, *tl, *paid, *amount;
  const char *twinVm, *twinRs, *twinPaid, *twinAmount;
};
constexpr Currency kDm{"D", "vers_sum", {"rechbetr0", "rechbetr1", "rechbetr2", "rechbetr3"}, "rechsum", "total",
                       "bez_betrag", "betrag", "vers_sumeu", "rechsumeu", "bez_betreu", "betrageu"};
constexpr Currency kEuro{"E", "vers_sumeu", {"rechbtr0eu", "rechbtr1eu", "rechbtr2eu", "rechbtr3eu"}, "rechsumeu",
                         "totaleu", "bez_betreu", "betrageu", "vers_sum", "rechsum", "bez_betrag", "betrag"};

class SummenTest : public CaseTest, public ::testing::WithParamInterface<Currency> {
 protected:
  void setPrimary(const char* dmeu) {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (data() / "mwstdat.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    w.fieldPut(w.fieldPos("dmeu"), Value(dmeu));
    w.close();
    sv::startup::EUROV();
  }
  // A case with every primary and twin amount preset to a mark value.
  std::uint32_t addCase(int nr, const Currency& c, double vm, double rs) {
    return add(1, {{"auftrnr", Value(nr)},
                   {c.vm, Value(vm)},
                   {c.rs, Value(rs)},
                   {c.rb[0], Value(1.5)},
                   {c.rb[1], Value(2.5)},
                   {c.rb[2], Value(3.5)},
                   {c.rb[3], Value(4.5)},
                   {c.tl, Value(7.0)},
                   {c.twinVm, Value(66.0)},
                   {c.twinRs, Value(77.0)}});
  }
  // Primary and twin amounts differ, so reading the wrong one shows.
  void addPolicy(int nr, const Currency& c, double paid) {
    add(2, {{"auftrnr", Value(nr)}, {c.paid, Value(paid)}, {c.twinPaid, Value(paid * 10)}});
  }
  void addLine(int nr, const Currency& c, const char* part, double amount) {
    add(3, {{"auftrnr", Value(nr)}, {"rn", Value(part)}, {c.amount, Value(amount)}, {c.twinAmount, Value(amount * 10)}});
  }
  struct Sums {
    double vm, rb[4], rs, tl, twinVm, twinRs;
  };
  Sums sumsOf(std::uint32_t rec, const Currency& c) {
    area(1).goTo(rec);
    return {num(1, c.vm), {num(1, c.rb[0]), num(1, c.rb[1]), num(1, c.rb[2]), num(1, c.rb[3])},
            num(1, c.rs), num(1, c.tl), num(1, c.twinVm), num(1, c.twinRs)};
  }
  void expectSums(std::uint32_t rec, const Currency& c, const Sums& want) {
    const Sums got = sumsOf(rec, c);
    EXPECT_DOUBLE_EQ(got.vm, want.vm) << c.vm;
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(got.rb[i], want.rb[i]) << c.rb[i];
    EXPECT_DOUBLE_EQ(got.rs, want.rs) << c.rs;
    EXPECT_DOUBLE_EQ(got.tl, want.tl) << c.tl;
    EXPECT_DOUBLE_EQ(got.twinVm, 66.0) << c.twinVm;
    EXPECT_DOUBLE_EQ(got.twinRs, 77.0) << c.twinRs;
  }
};

TEST_P(SummenTest, EveryCaseGetsItsSumsFieldByField) {
  const Currency& c = GetParam();
  setPrimary(c.dmeu);
  ASSERT_EQ(rt::lang::getVariable("v_m").text(), Text(c.vm));

  const std::uint32_t both = addCase(100001, c, 0, 0);
  const std::uint32_t policiesOnly = addCase(100002, c, 0, 500);
  const std::uint32_t linesOnly = addCase(200003, c, 100, 0);
  const std::uint32_t neither = addCase(200004, c, 11, 22);
  const std::uint32_t last = addCase(300005, c, 0, 0);

  // Rows out of order in the files; the indexes group them.
  addLine(100001, c, "1", 20.10);
  addPolicy(300005, c, 5.55);
  addLine(100001, c, " ", 100.25);
  addPolicy(100001, c, 40.00);
  addLine(100001, c, "0", 50.50);
  addLine(100001, c, "3", 7.00);
  addLine(100001, c, "4", 999.00);  // kept out of every sum
  addLine(100001, c, "9", 888.00);
  addPolicy(100002, c, 120.40);
  addPolicy(100002, c, 30.10);
  addPolicy(150000, c, 1.00);  // no case: skipped
  addLine(150000, c, "0", 1.00);
  addLine(200003, c, "2", 60.00);
  addPolicy(100001, c, 10.00);
  addLine(300005, c, "0", 12.34);  // the last group of both tables

  area(1).goTo(linesOnly);
  sv::cases::SummenSetzen();

  expectSums(both, c, {50.00, {150.75, 20.10, 0, 7.00}, 177.85, 127.85});
  expectSums(policiesOnly, c, {150.50, {1.5, 2.5, 3.5, 4.5}, 500, 349.50});
  expectSums(linesOnly, c, {100, {0, 0, 60.00, 0}, 60.00, -40.00});
  expectSums(neither, c, {11, {1.5, 2.5, 3.5, 4.5}, 22, 7.0});
  expectSums(last, c, {5.55, {12.34, 0, 0, 0}, 12.34, 6.79});
  EXPECT_EQ(area(1).lastRec(), 5u);  // the orphans made no case
}

// Order numbers at and outside the edges of the numbers kept by number: 0, the largest, negative
// ones (another tool may have stored them); a second case of a number keeps its own sums.
TEST_P(SummenTest, OrderNumbersOutsideTheUsualRangeAndTwiceGetTheirSums) {
  const Currency& c = GetParam();
  setPrimary(c.dmeu);
  const std::uint32_t zero = addCase(0, c, 0, 0);
  const std::uint32_t largest = addCase(999999, c, 0, 0);
  const std::uint32_t negative = addCase(-4712, c, 0, 0);
  const std::uint32_t first = addCase(500, c, 0, 0);
  const std::uint32_t second = addCase(500, c, 0, 0);
  for (int nr : {0, 999999, -4712, 500}) {
    addPolicy(nr, c, 10.00 + nr % 7);
    addLine(nr, c, "1", 3.25);
  }
  sv::cases::SummenSetzen();
  expectSums(zero, c, {10.00, {0, 3.25, 0, 0}, 3.25, -6.75});
  expectSums(largest, c, {10.00, {0, 3.25, 0, 0}, 3.25, -6.75});
  expectSums(negative, c, {9.00, {0, 3.25, 0, 0}, 3.25, -5.75});
  expectSums(first, c, {13.00, {0, 3.25, 0, 0}, 3.25, -9.75});
  expectSums(second, c, {0, {1.5, 2.5, 3.5, 4.5}, 0, 7.0});
}

INSTANTIATE_TEST_SUITE_P(Currencies, SummenTest, ::testing::Values(kDm, kEuro),
                         [](const auto& info) { return std::string(info.param.dmeu) == "D" ? "DM" : "Euro"; });

class SummenRunTest : public CaseTest {};

std::string rtcli(const std::vector<std::string>& args) {
  std::string cmd = RTCLI_PATH;
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " 2>&1";
  std::string out;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = ::pclose(p);
  return (WIFEXITED(st) && WEXITSTATUS(st) == 0 ? "rc0 " : "rc! ") + out;
}

TEST_F(SummenRunTest, TheCaseTableComesBackSharedWithItsIndexesRecordAndClients) {
  for (int nr : {300005, 100001, 200003}) add(1, {{"auftrnr", Value(nr)}, {"name", Value(Text::fromUtf8("Name" + std::to_string(nr)))}});
  add(3, {{"auftrnr", Value(100001)}, {"rn", Value("0")}, {"betrageu", Value(10.0)}});
  area(1).ordSetFocus(3);  // the search left another order controlling
  area(1).goTo(3);
  area(2).goTo(area(2).lastRec() + 1);
  area(3).goTo(1);
  rt::db::areas().select(6);
  // Zero-padded order texts in this edition; the seeks must still find the cases.
  rt::sys::setEditionName(Text("ZOBRIX.EXE"));
  auto client = std::make_shared<Recorder>(1);
  area(1).registerClient(client);
  area(1).suspendNotifications();  // someone else's suspension stays in force

  sv::cases::SummenSetzen();

  EXPECT_EQ(rt::db::areas().selected(), 6);
  EXPECT_EQ(area(1).recNo(), 3u);
  EXPECT_TRUE(area(2).eof());
  EXPECT_EQ(area(3).recNo(), 1u);
  EXPECT_TRUE(area(1).table().shared());
  ASSERT_EQ(area(1).ordCount(), 4);
  EXPECT_EQ(area(1).ordNumber(), 1);
  const char* names[] = {"xauftrnr", "xname", "xanspnam", "xstrasse"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(area(1).orderName(i), names[i - 1]) << i;
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(area(i).suspendCount(), i == 1 ? 1 : 0) << i;
  EXPECT_TRUE(client->seen.empty());

  // The dialog is still a client: the next move reaches it.
  area(1).resumeNotifications();
  area(1).skip(0);
  EXPECT_EQ(client->seen, (std::vector<std::string>{"8@3", "9@3"}));
  area(1).deregisterClient(client);
  area(1).goTo(2);
  EXPECT_DOUBLE_EQ(num(1, "rechsumeu"), 10.0);

  for (const char* ix : names)
    EXPECT_EQ(rtcli({"ntx", "--data", data().string() + "/", "--check", "--table", "best", ix}).substr(0, 4), "rc0 ")
        << ix;
}

// Sums need the case table alone: while another workstation has it open, the user is told which
// table and that nothing was summed, never asked a question whose No ends the program; the case
// table is open shared again and the window goes on. Let go, the same command sums.
TEST_F(SummenRunTest, AnotherWorkstationOnTheCaseTableIsNamedAndNothingIsSummed) {
  const std::uint32_t rec = add(1, {{"auftrnr", Value(100001)}});
  add(3, {{"auftrnr", Value(100001)}, {"rn", Value("1")}, {"betrageu", Value(25.0)}});
  area(1).goTo(rec);
  auto clock = std::make_shared<rt::sys::FakeClock>();
  rt::sys::ScopedClock scoped(clock);
  {
    Holder other(data().string() + "/best.dbf");
    boxes->answer(rt::ui::mb::AnsOk);
    sv::cases::SummenSetzen();
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_NE(boxes->asked[0].text.toUtf8().find("best.dbf ist an einem anderen Arbeitsplatz geöffnet"), std::string::npos);
    EXPECT_NE(boxes->asked[0].text.toUtf8().find("Die Summen wurden nicht erzeugt."), std::string::npos);
    EXPECT_GE(clock->sleeps(), 1);  // waited quietly first
    EXPECT_TRUE(area(1).used());
    EXPECT_TRUE(area(1).table().shared());
    area(1).goTo(rec);
    EXPECT_DOUBLE_EQ(num(1, "rechbtr1eu"), 0.0);
  }
  sv::cases::SummenSetzen();
  EXPECT_EQ(boxes->asked.size(), 1u);
  area(1).goTo(rec);
  EXPECT_DOUBLE_EQ(num(1, "rechbtr1eu"), 25.0);
  EXPECT_TRUE(area(1).table().shared());
}

}  // namespace
}  // namespace svtest
