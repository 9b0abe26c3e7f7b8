// Stepping through the cases (work area 1) and another work area (the policies, 2): where the
// pointer ends, what the clients see, the empty record deleted when it is left, and the main
// dialog's aData1 emptied.
#include <functional>
#include <memory>

#include "cases/navigation.h"
#include "casefixture.h"
#include "dialogs/ozdialogv.h"
#include "recorder.h"

namespace svtest {
namespace {

using Step = bool (*)(int);
using namespace sv::cases;

class NavigationTest : public CaseTest {
 protected:
  void SetUp() override {
    CaseTest::SetUp();
    // Record order differs from the order-number order: first r2, middle r3, last r1.
    for (int nr : {300005, 100001, 200003, 100002, 200004}) add(1, {{"auftrnr", Value(nr)}, {"name", Value("N")}});
    // Policies: first r2, middle r1, last r3.
    for (int nr : {200003, 100001, 300005, 100002}) add(2, {{"auftrnr", Value(nr)}});
    recorder1 = std::make_shared<Recorder>(1);
    recorder2 = std::make_shared<Recorder>(2);
    area(1).registerClient(recorder1);
    area(2).registerClient(recorder2);
  }
  void TearDown() override {
    area(1).deregisterClient(recorder1);
    area(2).deregisterClient(recorder2);
    CaseTest::TearDown();
  }
  std::shared_ptr<Recorder> recorder1, recorder2;
};

struct NavCase {
  const char* name;
  Step step;
  int nA;
  std::uint32_t from, to;
  std::vector<std::string> seen;
};

TEST_F(NavigationTest, WhereEachStepEndsAndWhatTheClientsSee) {
  const NavCase cases[] = {
      // The case table: one move for the clients, also where the step cannot go on.
      {"ZumAnfang first", ZumAnfang, 1, 2, 2, {"8@2", "11@2"}},
      {"ZumAnfang middle", ZumAnfang, 1, 3, 2, {"8@3", "11@2"}},
      {"ZumAnfang last", ZumAnfang, 1, 1, 2, {"8@1", "11@2"}},
      {"Zurueck first", Zurueck, 1, 2, 2, {"8@2", "11@2"}},
      {"Zurueck middle", Zurueck, 1, 3, 4, {"8@3", "9@4"}},
      {"Zurueck last", Zurueck, 1, 1, 5, {"8@1", "9@5"}},
      {"Vorwaerts first", Vorwaerts, 1, 2, 4, {"8@2", "9@4"}},
      {"Vorwaerts middle", Vorwaerts, 1, 3, 5, {"8@3", "9@5"}},
      {"Vorwaerts last", Vorwaerts, 1, 1, 1, {"8@1", "10@1"}},
      {"ZumEnde first", ZumEnde, 1, 2, 1, {"8@2", "10@1"}},
      {"ZumEnde middle", ZumEnde, 1, 3, 1, {"8@3", "10@1"}},
      {"ZumEnde last", ZumEnde, 1, 1, 1, {"8@1", "10@1"}},
      {"VorSkip last", VorSkip, 1, 1, 1, {"8@1", "10@1"}},
      // Any other area: plain steps, and a step forward from the last record ends behind it.
      {"ZumAnfang 2 middle", ZumAnfang, 2, 1, 2, {"8@1", "11@2", "8@2", "9@2"}},
      {"Zurueck 2 first", Zurueck, 2, 2, 2, {"8@2", "9@2"}},
      {"Zurueck 2 middle", Zurueck, 2, 1, 4, {"8@1", "9@4"}},
      {"Vorwaerts 2 middle", Vorwaerts, 2, 1, 3, {"8@1", "9@3"}},
      {"Vorwaerts 2 last", Vorwaerts, 2, 3, 5, {"8@3", "9@5"}},
      {"ZumEnde 2 first", ZumEnde, 2, 2, 3, {"8@2", "10@3", "8@3", "9@3"}},
      {"VorSkip 2 last", VorSkip, 2, 3, 3, {"8@3", "10@3"}},
      {"VorSkip 2 middle", VorSkip, 2, 1, 3, {"8@1", "9@3"}},
  };
  for (const NavCase& c : cases) {
    SCOPED_TRACE(c.name);
    area(c.nA).goTo(c.from);
    recorder1->seen.clear();
    recorder2->seen.clear();
    EXPECT_TRUE(c.step(c.nA));
    EXPECT_EQ(area(c.nA).recNo(), c.to);
    EXPECT_EQ(c.nA == 1 ? recorder1->seen : recorder2->seen, c.seen);
    EXPECT_TRUE((c.nA == 1 ? recorder2 : recorder1)->seen.empty());
  }
  // Behind the last policy VorSkip does not move.
  area(2).goTo(5);
  recorder2->seen.clear();
  VorSkip(2);
  EXPECT_TRUE(area(2).eof());
  EXPECT_TRUE(recorder2->seen.empty());
}

TEST_F(NavigationTest, AnEmptyCaseIsDeletedAndUnlockedWhenLeft) {
  struct EmptyCase {
    const char* name;
    Step step;
    std::uint32_t to;
  };
  // The empty record's key "     0" sorts first.
  const EmptyCase cases[] = {{"ZumAnfang", ZumAnfang, 2}, {"Zurueck", Zurueck, 2}, {"Vorwaerts", Vorwaerts, 2},
                             {"ZumEnde", ZumEnde, 1}};
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t empty = add(1, {{"auftrnr", Value(0)}});
    area(1).goTo(empty);
    ASSERT_TRUE(area(1).rlock());  // as the form holds it while the user types
    c.step(1);
    EXPECT_EQ(area(1).recNo(), c.to);
    area(1).goTo(empty);
    EXPECT_TRUE(area(1).deleted());
    EXPECT_FALSE(area(1).isLocked(empty));
    EXPECT_TRUE(area(1).lockList().empty());
  }
  // A filled case keeps its record; only its lock goes.
  area(1).goTo(3);
  ASSERT_TRUE(area(1).rlock());
  Vorwaerts(1);
  area(1).goTo(3);
  EXPECT_FALSE(area(1).deleted());
  EXPECT_FALSE(area(1).isLocked(3));
  // Work area 2 has no empty-record rule.
  const std::uint32_t policy = add(2, {{"auftrnr", Value(0)}});
  area(2).goTo(policy);
  Vorwaerts(2);
  area(2).goTo(policy);
  EXPECT_FALSE(area(2).deleted());
}

TEST_F(NavigationTest, TheMainDialogsSnapshotIsEmptiedAfterACaseStep) {
  sv::dialogs::OZDialog::Init init;
  init.size = {200, 100};
  init.visible = false;
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->create();
  rt::lang::setVariable("oBestMaske", Value(dlg));
  const int fields = area(1).fieldCount();
  for (Step step : std::vector<Step>{ZumAnfang, Zurueck, Vorwaerts, ZumEnde}) {
    dlg->aData1 = Value::array({Value("alt")});
    step(1);
    ASSERT_TRUE(dlg->aData1.isArray());
    EXPECT_EQ(dlg->aData1.arr().size(), static_cast<std::size_t>(fields));
    for (const Value& v : dlg->aData1.arr()) EXPECT_TRUE(v.isNil());
  }
  // Steps in another area leave it alone.
  dlg->aData1 = Value::array({Value("alt")});
  Vorwaerts(2);
  EXPECT_EQ(dlg->aData1.arr().size(), 1u);
  // Without a dialog in oBestMaske the steps still work.
  rt::lang::setVariable("oBestMaske", Value(false));
  area(1).goTo(3);
  EXPECT_TRUE(Vorwaerts(1));
  EXPECT_EQ(area(1).recNo(), 5u);
  dlg->destroy();
}

TEST_F(NavigationTest, ProgramTextsReachTheStepsAndTheStubs) {
  area(1).goTo(2);
  EXPECT_TRUE(rt::lang::evaluate(Text("Vorwaerts(1)")).logical());
  EXPECT_EQ(area(1).recNo(), 4u);
  EXPECT_EQ(rt::lang::evaluate(Text("Len(SatzGetBest())")).num(), area(1).fieldCount());
  EXPECT_EQ(rt::lang::evaluate(Text("SatzPutBest({1, 'a'})[2]")).text(), Text("a"));
  EXPECT_TRUE(rt::lang::evaluate(Text("BestGeaendert()")).logical());
  EXPECT_TRUE(rt::lang::evaluate(Text("Fallsuche() .and. NeuerFall()")).logical());
  EXPECT_TRUE(rt::lang::evaluate(Text("ZumEnde(1) .and. VorSkip(1) .and. Zurueck(1) .and. ZumAnfang(1)")).logical());
  EXPECT_EQ(area(1).recNo(), 2u);
}

}  // namespace
}  // namespace svtest
