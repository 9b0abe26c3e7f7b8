// Deleting an order on a new installation: the question, the policies, lines and case deleted with
// the articles given back, the neighbours untouched, the work tables of other workstations waited
// for, and no lock left.
#include "cases/loeschen.h"

#include "orderfixture.h"
#include "rt/db/copy.h"
#include "startup/schema.h"

namespace svtest {
namespace {

class LoeschenTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    openForm(false);
    fillOrder1234();
    area(1).goTo(case1234);
  }
  void run() { rt::lang::evaluate(Text("Loeschen(oBEDA, 1->auftrnr)")); }
  void expectNoLocks() {
    for (int a : {1, 2, 3, 6}) EXPECT_TRUE(area(a).lockList().empty()) << a;
  }
  // What is left of order 1234, visible.
  std::size_t left(int a) { return rowsOf(a, 1234).size(); }

  // art without the turnover fields: the table made again, with its index, and the areas reopened.
  void articlesWithoutTurnover() {
    rt::db::areas().closeAll();
    std::vector<rt::db::FieldDesc> fields;
    for (const auto& f : sv::startup::findTable("art")->fields)
      if (std::string_view(f.name).substr(0, 6) != "umsatz") fields.push_back({f.name, f.type, f.len, f.dec});
    const std::string art = (data() / "art.dbf").string();
    rt::db::createTable(art, rt::db::Layout(fields));
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", art, "neu", false);
    area(40).createIndex((data() / "xart_lei.ntx").string(), "", Text("art_lei"), {}, false);
    area(40).close();
    start();
    for (auto [key, stock] : {std::pair{"SARG", 10}, {"URNE", 5}, {"BLUME", 7}})
      add(6, {{"art_lei", Value(key)}, {"bestand", Value(stock)}, {"mgjahr", Value(3)}});
  }
};

TEST_F(LoeschenTest, YesDeletesPoliciesLinesAndCaseAndGivesTheUnitsBack) {
  const Snapshot neighbours = snapshotWithout(1234);
  boxes->answer(rt::ui::mb::AnsYes);
  run();
  ASSERT_EQ(boxes->asked.size(), 1u);
  const rt::ui::BoxRequest& q = boxes->asked[0];
  EXPECT_EQ(q.title, Text("Gesamt-Auftrag Nr.   1234 löschen?"));
  EXPECT_EQ(q.text, Text("Abbrechen mit <NEIN>"));
  EXPECT_EQ(q.buttons, rt::ui::mb::YesNo);
  EXPECT_EQ(q.icon, rt::ui::mb::IconWarning);
  EXPECT_EQ(q.defaultButton, 2);  // Enter answers No
  EXPECT_EQ(q.owner, oBEDA);

  EXPECT_EQ(left(2), 0u);
  EXPECT_EQ(left(3), 0u);
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_EQ(area(1).recNo(), case1234);  // still on screen until the next move
  EXPECT_TRUE(area(1).deleted());
  // Stock back by one unit a line, turnover back in both currencies; the unknown article is no matter.
  expectArticle("SARG", 12, -2, -140, -1400);
  expectArticle("URNE", 6, -1, -20.50, -205);
  expectArticle("BLUME", 8, -1, -30.25, -302.5);
  EXPECT_EQ(snapshotWithout(1234), neighbours);
  expectNoLocks();
}

TEST_F(LoeschenTest, AnArticleTableWithoutTurnoverStillGetsItsStockBack) {
  articlesWithoutTurnover();
  area(1).goTo(case1234);
  boxes->answer(rt::ui::mb::AnsYes);
  run();
  EXPECT_EQ(left(3), 0u);
  for (auto [key, stock, year] : {std::tuple{"SARG", 12, 1}, {"URNE", 6, 2}, {"BLUME", 8, 2}}) {
    ASSERT_TRUE(area(6).seek(Value(rt::padR(Value(key), 6)), false)) << key;
    EXPECT_EQ(num(6, "bestand"), stock) << key;
    EXPECT_EQ(num(6, "mgjahr"), year) << key;
  }
  expectNoLocks();
}

TEST_F(LoeschenTest, NoOrAnotherCaseOnScreenChangesNothing) {
  const Snapshot before = snapshot();
  boxes->answer(rt::ui::mb::AnsNo);  // what Enter gives
  rt::db::areas().select(5);
  run();
  EXPECT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(rt::db::areas().selected(), 5);
  // The number passed is not the case's on screen: no question, nothing deleted.
  rt::lang::evaluate(Text("Loeschen(oBEDA, 1235)"));
  EXPECT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(snapshot(), before);
  expectNoLocks();
}

struct WorkTable {
  const char* file;
  const char* firstLine;
};

class LoeschenInUseTest : public LoeschenTest, public ::testing::WithParamInterface<WorkTable> {
 protected:
  std::string makeWorkTable() {
    const std::string table = (data() / GetParam().file).string();
    rt::db::copyStructure(area(3), table);
    return table;
  }
};

TEST_P(LoeschenInUseTest, HeldElsewhereTheMessageAndEscDeleteNothing) {
  const std::string table = makeWorkTable();
  Holder other(table);
  const Snapshot before = snapshot();
  boxes->answer(rt::ui::mb::AnsYes);
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Enter, rt::ui::key::Esc}, shown);  // once more, then give up
  run();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], std::string(GetParam().firstLine) + "| Nochmal versuchen? | (Abbrechen mit ESC) ");
  EXPECT_EQ(shown[1], shown[0]);
  EXPECT_TRUE(fs::exists(table));
  EXPECT_EQ(snapshot(), before);
  expectNoLocks();
}

TEST_P(LoeschenInUseTest, LeftBehindByAStoppedWorkstationItIsErasedWithoutAQuestionAndTheOrderGoes) {
  const std::string table = makeWorkTable();
  boxes->answer(rt::ui::mb::AnsYes);
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Enter}, shown);
  run();
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(fs::exists(table));
  EXPECT_EQ(left(2), 0u);
  EXPECT_EQ(left(3), 0u);
}

INSTANTIATE_TEST_SUITE_P(Tables, LoeschenInUseTest,
                         ::testing::Values(WorkTable{"r_001234.dbf", "Rechnung wird schon bearbeitet! "},
                                           WorkTable{"v_1234.dbf", "Versicherung wird schon bearbeitet! "}),
                         [](const auto& info) { return std::string(info.param.file[0] == 'r' ? "Invoice" : "Policies"); });

}  // namespace
}  // namespace svtest
