// The form RechFF over the work table: rows inserted, deleted, copied and pasted, fields copied
// between auftr and the work table, and the running sums against a fresh count.
#include <random>

#include "../support/held_boxes.h"
#include "controls/xbpgetn.h"
#include "invoicefixture.h"
#include "rt/sys/program.h"

namespace svtest {
namespace {

using sv::invoices::kWorkArea;

class RechFFTest : public InvoiceTest {
 public:
  struct Sums {
    std::int64_t s0, s1, s2, s3, s, k;
    bool operator==(const Sums&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const Sums& s) {
      return o << s.s0 << "/" << s.s1 << "/" << s.s2 << "/" << s.s3 << "/" << s.s << "/" << s.k;
    }
  };

 protected:
  // Case 300 with lines of the given parts, kinds and amounts; the work table open, the form built.
  void open(const std::vector<Line>& lines, const char* cDruck = "BL_R") {
    addCase(300, {{"vers_sumeu", Value(80.0)}});
    for (const Line& l : lines) addLine(l);
    boxes->answer(rt::ui::mb::AnsNo);
    ASSERT_TRUE(openWork(cDruck));
    buildForm();
    rech->SummenStart();
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= w13().lastRec(); ++r)
      out.push_back(cell(r, "zeile").text().toUtf8() + ":" + rt::trim(cell(r, "bezeich").text()).toUtf8());
    return out;
  }
  Sums sums() const { return {rech->nSumme0, rech->nSumme1, rech->nSumme2, rech->nSumme3, rech->nSumme, rech->nSummeK}; }
  Sums freshCount() {
    const std::uint32_t here = w13().recNo();
    const Sums kept = sums();
    rech->SummenStart();
    const Sums fresh = sums();
    rech->nSumme0 = kept.s0, rech->nSumme1 = kept.s1, rech->nSumme2 = kept.s2, rech->nSumme3 = kept.s3;
    rech->nSumme = kept.s, rech->nSummeK = kept.k;
    w13().goTo(here);
    return fresh;
  }
};

const std::vector<Line> kFive = {{300, "1", " 1", " ", "A", 10}, {300, "1", " 2", " ", "B", 20},
                                 {300, "1", " 3", " ", "C", 30}, {300, "2", " 1", "1", "D", 40},
                                 {300, "2", " 2", "1", "E", 50}};

TEST_F(RechFFTest, MembersAfterConstructionAndByName) {
  open(kFive);
  EXPECT_EQ(rech->cAuf.text(), Text("   300"));
  EXPECT_EQ(rech->cArt.text(), Text("k     "));  // as wide as the "Auswahl:" entry
  EXPECT_EQ(rech->aRechFelder.arr().size(), static_cast<std::size_t>(area(3).fieldCount()));
  EXPECT_EQ(rech->nSummeV.num(), 80.0);
  EXPECT_EQ(rech->VArea.num(), kWorkArea);
  EXPECT_TRUE(rech->isClient());
  EXPECT_TRUE(rech->isDerivedFrom("DialogFF"));
  EXPECT_EQ(rt::lang::evaluate(Text("oEdit:nSumme0")).num(), 60.0);
  rt::lang::evaluate(Text("oEdit:cNt := '2'"));
  EXPECT_EQ(rech->cNt.text(), Text("2"));
  EXPECT_TRUE(rt::lang::evaluate(Text("oEdit:destroy()")).logical());
  EXPECT_FALSE(rech->isClient());
}

TEST_F(RechFFTest, InsertAddsTwoRowsDeleteKeepsTheCountAndLinesAreRenumbered) {
  open(kFive);
  const std::uint32_t n = w13().lastRec();
  w13().goTo(2);
  rech->SummenNull().Satzeinfg(false);
  EXPECT_EQ(w13().lastRec(), n + 2);
  EXPECT_EQ(w13().recNo(), 2u);  // on the new blank row
  auto t = texts();
  EXPECT_EQ(t[0], " 1:Zeile  1");
  EXPECT_EQ(t[1], " 2:");
  EXPECT_EQ(t[2], " 3:Zeile  2");
  EXPECT_EQ(t[n + 1], std::to_string(n + 2) + ":");
  EXPECT_EQ(sums(), freshCount());

  // A row marked deleted does not survive the next rebuild; the deleted current row neither.
  w13().goTo(1);
  w13().deleteRecord();
  w13().goTo(3);
  rech->SummenNull().Satzeinfg(true);
  // n + 2 rows, one appended, A and B gone.
  EXPECT_EQ(w13().lastRec(), n + 1);
  EXPECT_EQ(w13().recNo(), 3u);
  t = texts();
  EXPECT_EQ(t[0], " 1:");
  EXPECT_EQ(t[1], " 2:Zeile  3");
  EXPECT_EQ(t[2], " 3:Zeile  1");
  for (std::uint32_t r = 1; r <= n + 1; ++r) EXPECT_EQ(cell(r, "zeile").text(), rt::str(Value(r), 2, 0));
  EXPECT_EQ(sums(), freshCount());
  EXPECT_EQ(shown("nSumme"), Text("120,00"));
}

TEST_F(RechFFTest, CopiedRowPastedElsewhereTakesItsLineNumber) {
  open(kFive);
  rt::db::areas().select(kWorkArea);
  // Nothing copied yet: the paste writes nothing.
  w13().goTo(3);
  const std::string before = w13().recordBytes();
  rech->SatzSchreibe(rech->aZeile);
  EXPECT_EQ(w13().recordBytes(), before);
  w13().goTo(5);
  setCell("zeile", Value(" 7"));  // as if it came from row 7
  rech->aZeile = rech->Satzlese();
  w13().goTo(3);
  rech->SatzSchreibe(rech->aZeile);
  EXPECT_EQ(cell(3, "zeile").text(), Text(" 3"));
  EXPECT_EQ(rt::trim(cell(3, "bezeich").text()), Text("Zeile  2"));
  EXPECT_EQ(cell(3, "kennz").text(), Text("2"));
}

TEST_F(RechFFTest, SwapInCopiesByNameOrByTheSecondList) {
  open(kFive);
  const std::uint32_t target = addLine({999, " ", " 1", " ", "", 0});
  area(3).goTo(target);
  w13().goTo(4);
  rech->SwapIn(Value(), Value(), Value(), Value());
  EXPECT_EQ(num(3, "auftrnr"), 300);
  EXPECT_EQ(get(3, "zeile").text(), Text(" 4"));
  EXPECT_EQ(get(3, "rn").text(), Text("1"));
  EXPECT_EQ(num(3, "betrageu"), 40);
  EXPECT_TRUE(area(3).lockList().empty());
  // With a second list: field i of auftr from field i of that list.
  rech->SwapIn(Value::array({Value("bezeich"), Value("ttmm")}), Value(3), Value(kWorkArea),
               Value::array({Value("zugr_z_st"), Value("kennz")}));
  EXPECT_EQ(rt::trim(get(3, "bezeich").text()), Text("D"));
  EXPECT_EQ(rt::trim(get(3, "ttmm").text()), Text("2"));
  // And back: SwapOut into the work table.
  w13().goTo(1);
  rech->SwapOut(Value::array({Value("bezeich")}), Value(3), Value(kWorkArea), Value::array({Value("ttmm")}));
  EXPECT_EQ(rt::trim(cell(1, "ttmm").text()), Text("D"));
  // A lock the caller held stays held.
  area(3).rlock(target, true);
  rech->SwapIn(Value(), Value(), Value(), Value());
  EXPECT_TRUE(area(3).isLocked(target));
  area(3).unlock();
}

// ---------------------------------------------------------------- sums

struct SumCase {
  const char* edition;
  const char *rn, *kennz;
  std::int64_t s0, s1, s2, s3;  // for a line of 1.00
};

TEST_F(RechFFTest, EachPartAndKindCountsInItsSums) {
  const SumCase cases[] = {
      {"OMBRAX.EXE", " ", "1", 100, 100, 0, 0},   {"OMBRAX.EXE", "0", "2", 100, 0, 100, 0},
      {"OMBRAX.EXE", "2", "1", 0, 100, 0, 100},   {"OMBRAX.EXE", "4", "1", 0, 0, 0, 100},
      {"FENTIX.EXE", "4", "2", 0, 0, 0, 100},     {"TORVANX.EXE", "4", "1", 0, 0, 0, 0},
      {"OMBRAX.EXE", "5", "1", 0, 0, 0, 0},       {"OMBRAX.EXE", "x", "1", 100, 100, 0, 0},
      {"OMBRAX.EXE", " ", "3", 100, 0, 0, 0},     {"OMBRAX.EXE", "3", " ", 0, 0, 0, 100},
  };
  open({});
  for (const SumCase& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " rn '" + c.rn + "' kennz '" + c.kennz + "'");
    rt::sys::setEditionName(Text(c.edition));
    w13().goTo(1);
    setCell("rn", Value(c.rn));
    setCell("kennz", Value(c.kennz));
    setCell("betrageu", Value(1.0));
    rech->SummenStart();
    EXPECT_EQ(sums(), (Sums{c.s0, c.s1, c.s2, c.s3, c.s0 + c.s3, 0}));
    // Taken out before/after: back to zero, with the same classification.
    w13().goTo(1);
    rech->SummenVor(kWorkArea, nullptr, std::nullopt);
    EXPECT_EQ(sums(), (Sums{0, 0, 0, 0, c.s0 + c.s3, 0}));
  }
}

TEST_F(RechFFTest, ALineMovedToAnotherPartMovesItsAmount) {
  open(kFive);
  w13().goTo(2);
  rech->SummenVor(kWorkArea, nullptr, std::nullopt);
  setCell("rn", Value("2"));
  rech->SummenNach(kWorkArea, true, nullptr, std::nullopt);
  EXPECT_EQ(sums(), (Sums{4000, 6000, 9000, 11000, 15000, 0}));
  EXPECT_EQ(shown("nSumme0"), Text("40,00"));
  EXPECT_EQ(shown("nSumme3"), Text("110,00"));
  EXPECT_EQ(sums(), freshCount());
}

TEST_F(RechFFTest, WithoutRecomputingTheGrandTotalWaitsForSummenSet) {
  open(kFive);
  w13().goTo(10);
  rech->SummenVor(kWorkArea, nullptr, std::nullopt);
  setCell("kennz", Value("1"));
  setCell("betrageu", Value(5.0));
  EXPECT_TRUE(rt::lang::evaluate(Text("oEdit:SummenNach(13, 0)")).isNil());
  EXPECT_EQ(rech->nSumme0, 6500);
  EXPECT_EQ(rech->nSumme, 15000);
  EXPECT_EQ(shown("nSumme"), Text("150,00"));
  rech->SummenSet();
  EXPECT_EQ(rech->nSumme, 15500);
  EXPECT_EQ(shown("nSumme"), Text("155,00"));
}

TEST_F(RechFFTest, ACashCellChangesOnlyTheCashSum) {
  open(kFive, "BL_B");
  // Batch rows: two lines to book, one booked already.
  w13().goTo(1);
  setCell("betrageu", Value(10.0));
  setCell("kass_betr", Value(10.0));
  w13().goTo(2);
  setCell("betrageu", Value(20.0));
  setCell("kass_betr", Value(20.0));
  setCell("gebucht", Value("x"));
  rech->SummenStart();
  EXPECT_EQ(rech->nSummeK, 1000);
  auto cashCell = std::make_shared<sv::controls::XbpGet>(oBEDA, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{10, 10});
  cashCell->cargo = Value("kass_betr");
  const Sums before = sums();
  w13().goTo(1);
  rech->SummenVor(kWorkArea, cashCell, 1000);
  setCell("kass_betr", Value(7.5));
  rech->SummenNach(kWorkArea, true, cashCell, 750);
  EXPECT_EQ(sums(), (Sums{before.s0, before.s1, before.s2, before.s3, before.s, 750}));
  EXPECT_EQ(shown("nSummeK"), Text("7,50"));
  // A rebuild counts the cash sum afresh.
  w13().goTo(3);
  rech->SummenNull().Satzeinfg(false);
  EXPECT_EQ(rech->nSummeK, 750);
}

// Random edits through the before/after pair always agree with a fresh count, also for amounts
// whose binary value lies just below a half cent.
TEST_F(RechFFTest, RandomEditsAgreeWithAFreshCount) {
  open({});
  std::mt19937 rng(4711);
  const char* parts[] = {" ", "0", "1", "2", "3", "4", "5", "x"};
  const char* kinds[] = {"1", "2", " ", "3"};
  const double amounts[] = {2.675, 0.01, 99999.99, -12.345, 1.005, 0};
  for (int i = 0; i < 500; ++i) {
    w13().goTo(1 + rng() % 50);
    rech->SummenVor(kWorkArea, nullptr, std::nullopt);
    switch (rng() % 3) {
      case 0: setCell("rn", Value(parts[rng() % 8])); break;
      case 1: setCell("kennz", Value(kinds[rng() % 4])); break;
      default: setCell("betrageu", Value(amounts[rng() % 6])); break;
    }
    rech->SummenNach(kWorkArea, true, nullptr, std::nullopt);
    if (i % 50 == 49) {
      ASSERT_EQ(sums(), freshCount()) << "after edit " << i;
    }
  }
}

TEST_F(RechFFTest, RechBetrStoresThePartsTheirSumAndANegativeBalance) {
  open(kFive);
  const std::uint32_t rec = area(1).recNo();
  rech->RechBetr({6000, 9000, 0, 125}, 1, Value(oBEDA));
  area(1).goTo(rec);
  EXPECT_EQ(num(1, "rechbtr0eu"), 60);
  EXPECT_EQ(num(1, "rechbtr1eu"), 90);
  EXPECT_EQ(num(1, "rechbtr3eu"), 1.25);
  EXPECT_DOUBLE_EQ(num(1, "rechsumeu"), 151.25);
  EXPECT_DOUBLE_EQ(num(1, "totaleu"), 71.25);
  rech->RechBetr({1000, 0, 0, 0}, 1, Value(oBEDA));
  EXPECT_DOUBLE_EQ(num(1, "totaleu"), -70);  // insured 80 over an invoice of 10
  EXPECT_EQ(num(1, "rechbetr0"), 0);  // the other currency is not touched
  EXPECT_TRUE(area(1).lockList().empty());
}

// The case record locked by another workstation: the question, then the write once it lets go.
TEST_F(RechFFTest, RechBetrWaitsForTheCaseRecordThenAsks) {
  open(kFive);
  const std::uint32_t rec = area(1).recNo();
  int down[2], up[2];
  ASSERT_EQ(::pipe(down), 0);
  ASSERT_EQ(::pipe(up), 0);
  const std::string best = area(1).table().path();
  pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != down[0] && fd != up[1]) ::close(fd);
    char c = 'x';
    rt::db::areas().select(200);
    if (rt::db::useArea(false, "", best, "other", true) && rt::db::areas().area(200).rlock(rec)) c = 'L';
    (void)!::write(up[1], &c, 1);
    (void)!::read(down[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(up[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  // Held past the quiet wait: the question names the case record; the other side lets go, Retry.
  auto held = std::make_shared<HeldThenLetGo>(boxes, [&] {
    (void)!::write(down[1], "g", 1);
    ::waitpid(pid, nullptr, 0);
  });
  const auto before = rt::ui::setBoxService(held);
  rech->RechBetr({500, 0, 0, 0}, 1, Value(oBEDA));
  rt::ui::setBoxService(before);
  ASSERT_EQ(held->held.size(), 1u);
  const std::string named = "Datensatz " + std::to_string(rec) + " der Tabelle ";
  EXPECT_EQ(held->held[0].substr(0, named.size()), named);
  area(1).goTo(rec);
  EXPECT_EQ(num(1, "rechbtr0eu"), 5);
}

}  // namespace
}  // namespace svtest
