// The invoice entry around its window: the mode by the sheet name, the price list, the work table
// filled from the order's lines or a model, the batch table, the in-use marker and the teardown.
#include "cases/scratch.h"
#include "invoicefixture.h"
#include "rt/db/copy.h"
#include "rt/sys/program.h"

namespace svtest {
namespace {

using sv::invoices::kWorkArea;

class WorkTableTest : public InvoiceTest {
 protected:
  // Rows of area 13: auftrnr, zeile and bezeich.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= w13().lastRec(); ++r)
      out.push_back(rt::str(cell(r, "auftrnr"), 6, 0).toUtf8() + "|" + cell(r, "zeile").text().toUtf8() + "|" +
                    rt::trim(cell(r, "bezeich").text()).toUtf8());
    return out;
  }
  std::string fileOf(const char* name) { return (data() / name).string(); }
};

TEST_F(WorkTableTest, TheOrdersLinesInIndexOrderThenBlankRowsToFifty) {
  addCase(500);
  std::vector<std::uint32_t> own;
  // Twelve lines out of key order, another order's lines between them.
  for (int i = 12; i >= 1; --i) {
    const std::string z = (i < 10 ? " " : "") + std::to_string(i);
    own.push_back(addLine({500, i % 2 ? "2" : "1", z.c_str(), " ", "SARG", 10.0 * i}));
    addLine({501, "1", z.c_str(), " ", "URNE", 1});
  }
  ASSERT_TRUE(openWork());
  EXPECT_TRUE(boxes->asked.empty());
  EXPECT_EQ(rt::db::areas().selected(), kWorkArea);
  EXPECT_EQ(w13().table().mode(), rt::db::OpenMode::Exclusive);
  const auto r = rows();
  ASSERT_EQ(r.size(), 50u);
  // Key order: kind 1 (even numbers) before kind 2, each by its line number; renumbered 1..12.
  const char* expected[] = {" 2", " 4", " 6", " 8", "10", "12", " 1", " 3", " 5", " 7", " 9", "11"};
  for (int i = 0; i < 12; ++i) {
    const std::string z = (i + 1 < 10 ? " " : "") + std::to_string(i + 1);
    EXPECT_EQ(r[static_cast<std::size_t>(i)], "   500|" + z + "|Zeile " + expected[i]) << i;
  }
  for (int i = 12; i < 50; ++i) EXPECT_EQ(r[static_cast<std::size_t>(i)], "     0|" + std::to_string(i + 1) + "|");
  std::vector<double> a3(own.begin(), own.end());
  std::sort(a3.begin(), a3.end());
  EXPECT_EQ(work->a3(), a3);
  EXPECT_EQ(work->name(), Text("r_000500"));
  // The lines keep what they had: the booked mark and the date belong to them.
  EXPECT_EQ(cell(1, "gebucht").text(), Text("x"));
  EXPECT_EQ(cell(1, "ttmm").text(), Text("0503"));
}

TEST_F(WorkTableTest, SeventyLinesAreCopiedWithoutBlankRows) {
  addCase(600);
  for (int i = 1; i <= 70; ++i) addLine({600, "1", rt::str(Value(i % 100), 2, 0).toUtf8().c_str(), " ", "SARG", 1});
  ASSERT_TRUE(openWork());
  EXPECT_EQ(w13().lastRec(), 70u);
  EXPECT_EQ(work->a3().size(), 70u);
  EXPECT_EQ(cell(70, "auftrnr").num(), 600);
}

// An order without lines: the model question, and what each answer loads.
struct ModelCase {
  const char* name;
  int answer;                 // to "Soll Musterrechnung geladen werden?"
  std::optional<int> key;     // pressed in the number dialog's entry line (Esc) ...
  const char* typed;          // ... or typed there and confirmed with Enter
  bool modelLoaded;
};

class ModelTest : public WorkTableTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelTest, OnlyAChosenModelFillsTheTable) {
  const ModelCase& c = GetParam();
  addCase(100);
  for (const char* z : {" 1", " 2"}) addLine({100, "1", z, "2", "SARG", 5});
  const auto model = recordsOf(100);
  addCase(700);
  boxes->answer(c.answer);
  std::vector<Text> titles, firstShown;
  if (c.key) {
    onDialogs({[&](const std::shared_ptr<sv::dialogs::OZDialog>& d) {
      titles.push_back(d->title());
      auto lines = childrenOf<rt::ui::Sle>(d);
      ASSERT_FALSE(lines.empty());
      firstShown.push_back(lines.back()->text());
      rt::ui::setAppFocus(lines.back());
      rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(*c.key), {}, lines.back());
    }});
  } else if (c.typed) {
    answerInputs({c.typed}, titles, firstShown);
  }
  ASSERT_TRUE(openWork());
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text, Text("Soll Musterrechnung geladen werden?"));
  EXPECT_EQ(boxes->asked[0].title, Text("Noch keine Rechnung"));
  EXPECT_EQ(boxes->asked[0].buttons, rt::ui::mb::YesNo);
  EXPECT_EQ(boxes->asked[0].icon, rt::ui::mb::IconQuestion);
  if (c.answer == rt::ui::mb::AnsYes) {
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], Text::fromUtf8("Muster auswählen:"));
    EXPECT_EQ(firstShown[0], Text("   100"));
  }
  EXPECT_TRUE(work->a3().empty());
  ASSERT_EQ(w13().lastRec(), 50u);
  if (c.modelLoaded) {
    for (std::uint32_t r : {1u, 2u}) {
      EXPECT_EQ(cell(r, "auftrnr").num(), 700);
      EXPECT_EQ(cell(r, "zeile").text(), rt::str(Value(r), 2, 0));
      EXPECT_EQ(cell(r, "rn").text(), Text("2"));
      EXPECT_TRUE(rt::empty(cell(r, "gebucht")));
      EXPECT_TRUE(rt::empty(cell(r, "ttmm")));
    }
  } else {
    EXPECT_EQ(cell(1, "auftrnr").num(), 0);
  }
  EXPECT_EQ(cell(3, "auftrnr").num(), 0);
  work.reset();
  EXPECT_EQ(recordsOf(100), model);  // the model is not touched
  EXPECT_TRUE(rowsOf(3, 700).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ModelTest,
    ::testing::Values(ModelCase{"No", rt::ui::mb::AnsNo, std::nullopt, nullptr, false},
                      ModelCase{"YesThenEscInTheEntry", rt::ui::mb::AnsYes, rt::ui::key::Esc, nullptr, false},
                      ModelCase{"YesThenEnterOnTheProposal", rt::ui::mb::AnsYes, rt::ui::key::Enter, nullptr, true},
                      ModelCase{"YesThenTyped100", rt::ui::mb::AnsYes, std::nullopt, "100", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
  const char* cDruck;
  bool invoice;
  const char *cDatei, *title;
  int nRS;
  const char* cArt;
  int last;
};

TEST_F(WorkTableTest, TheSheetNameChoosesModeFormAndColumns) {
  const ModeCase cases[] = {
      {"bl_r", true, "s_rech", "Rechnung", 1, "k", 5},
      {"BL_VR", true, "s_rech", "Rechnung", 2, "k", 5},
      {"BL_GR", false, "s_stap", "Stapelverarbeitung", 2, "g", 3},
      {"BL_B", false, "s_stap", "Stapelverarbeitung", 2, "k", 3},
      {"XY", false, "s_stap", "Stapelverarbeitung", 2, "k", 3},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.cDruck);
    const auto m = sv::invoices::entryMode(Text(c.cDruck));
    EXPECT_EQ(m.invoice, c.invoice);
    EXPECT_EQ(m.cDatei, Text(c.cDatei));
    EXPECT_EQ(m.title, Text(c.title));
    EXPECT_EQ(m.nRS, c.nRS);
    EXPECT_EQ(m.cArt, Text(c.cArt));
    EXPECT_EQ(m.lastColumn, c.last);
  }
}

TEST_F(WorkTableTest, TheBatchTableHasTheCashFieldsAndBlankRows) {
  addCase(4711);
  addLine({4711, "1", " 1", " ", "SARG", 5});
  ASSERT_TRUE(openWork("BL_B"));
  EXPECT_TRUE(boxes->asked.empty());  // no model question in batch mode
  EXPECT_EQ(work->name(), Text("r_004711"));
  EXPECT_TRUE(work->a3().empty());
  const rt::db::Layout& l = w13().table().layout();
  ASSERT_EQ(l.count(), area(3).fieldCount() + 2);
  for (int i = 1; i <= area(3).fieldCount(); ++i) EXPECT_EQ(w13().fieldName(i), area(3).fieldName(i));
  const rt::db::FieldDesc& cash = w13().field(w13().fieldPos("kass_betr"));
  EXPECT_EQ(std::tuple(cash.type, cash.len, cash.dec), std::tuple('N', 8, 2));
  const rt::db::FieldDesc& orig = w13().field(w13().fieldPos("orig_satz"));
  EXPECT_EQ(std::tuple(orig.type, orig.len, orig.dec), std::tuple('N', 10, 0));
  EXPECT_EQ(w13().lastRec(), 50u);
  EXPECT_TRUE(rt::empty(cell(50, "zeile")));
  work.reset();
  // The structure it was made through is the program's own, never a file another workstation uses.
  EXPECT_TRUE(fs::exists(sv::cases::scratchPath() / "StapStru.dbf"));
  EXPECT_FALSE(fs::exists(data() / "StapStru.dbf"));
  EXPECT_FALSE(fs::exists(data() / "r_004711.dbf"));
}

TEST_F(WorkTableTest, TheTeardownClosesErasesAndGivesBackTheArea) {
  addCase(42);
  boxes->answer(rt::ui::mb::AnsNo);
  rt::db::areas().select(5);
  ASSERT_TRUE(openWork());
  EXPECT_TRUE(fs::exists(data() / "r_000042.dbf"));
  EXPECT_TRUE(area(8).used());
  work.reset();
  EXPECT_FALSE(area(kWorkArea).used());
  EXPECT_FALSE(area(8).used());
  EXPECT_FALSE(fs::exists(data() / "r_000042.dbf"));
  EXPECT_EQ(rt::db::areas().selected(), 5);
  // The series editor can now have serie to itself.
  rt::db::AreaGuard g(40);
  EXPECT_TRUE(rt::db::useArea(false, "", (data() / "serie").string(), "alone", false));
}

// The price list by the case's address group, the edition and the primary currency.
struct PriceCase {
  const char* name;
  const char* edition;
  const char* dmeu;    // xdmeu
  const char* group;   // gruppe of the address the case names; nullptr: the case names none
  int selectedArea;    // selected at the call
  const char *primary, *twin;
};

TEST_F(WorkTableTest, ThePriceListFollowsGroupEditionAndCurrency) {
  add(5, {{"verskz", Value("A1")}, {"gruppe", Value("R")}});
  add(5, {{"verskz", Value("B1")}, {"gruppe", Value("X")}});
  const PriceCase cases[] = {
      {"group R", "OMBRAX.EXE", "E", "A1", 1, "vk_pr2eu", "vk_pr2"},
      {"other group", "OMBRAX.EXE", "E", "B1", 1, "vk_preiseu", "vk_preis"},
      // The address it stood on (A1, group R) does not price a case without its own.
      {"empty gkz", "OMBRAX.EXE", "E", nullptr, 1, "vk_preiseu", "vk_preis"},
      {"gkz naming no address (soft seek lands on A1)", "OMBRAX.EXE", "E", "A0", 1, "vk_preiseu", "vk_preis"},
      {"no gkz in the selected table", "OMBRAX.EXE", "E", "A1", 3, "unchanged", "unchanged"},
      {"TORVANX.EXE", "TORVANX.EXE", "E", "A1", 1, "vk_preis1", "vk_pr2"},
      {"DM primary, group R", "OMBRAX.EXE", "D", "A1", 1, "vk_pr2", "vk_pr2eu"},
      {"DM primary, other", "OMBRAX.EXE", "D", "B1", 1, "vk_preis", "vk_preiseu"},
  };
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(c.name);
    rt::sys::setEditionName(Text(c.edition));
    rt::lang::setVariable("xdmeu", Value(c.dmeu));
    rt::lang::setVariable("v_p_s", Value("unchanged"));
    rt::lang::setVariable("v_p_sh", Value("unchanged"));
    addCase(900, {{"gkz", Value(c.group ? c.group : "")}});
    area(5).goTop();  // on A1, group R
    rt::db::areas().select(c.selectedArea);
    sv::invoices::choosePriceList();
    EXPECT_EQ(rt::lang::getVariable("v_p_s").text(), Text(c.primary));
    EXPECT_EQ(rt::lang::getVariable("v_p_sh").text(), Text(c.twin));
  }
}

// ---------------------------------------------------------------- the in-use marker

TEST_F(WorkTableTest, HeldByAnotherWorkstationEscLeavesNoTraceAndTheNextOpenGoesOnOnceItEnds) {
  addCase(1234);
  addLine({1234, "1", " 1", " ", "SARG", 5});
  const std::string marker = fileOf("r_001234.dbf");
  rt::db::copyStructure(area(3), marker);
  {
    Holder other(marker);
    std::vector<std::string> shown;
    pressInMessages({rt::ui::key::Enter, rt::ui::key::Esc}, shown);
    const Snapshot before = snapshot();
    EXPECT_FALSE(openWork());
    ASSERT_EQ(shown.size(), 2u);  // Enter could not erase it: asked again
    EXPECT_EQ(shown[0], "Rechnung wird schon bearbeitet! | Nochmal versuchen? | (Abbrechen mit ESC) ");
    EXPECT_FALSE(area(kWorkArea).used());
    EXPECT_FALSE(area(8).used());
    work.reset();
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(snapshot(), before);
    other.letGo();
    std::vector<std::string> again;
    pressInMessages({rt::ui::key::Enter}, again);
    ASSERT_TRUE(openWork());
    EXPECT_TRUE(again.empty());  // nobody holds it any more: erased without a question
  }
  EXPECT_EQ(cell(1, "auftrnr").num(), 1234);  // our own table now
}

TEST_F(WorkTableTest, AMarkerLeftByAKilledProgramIsErasedWithoutAQuestion) {
  addCase(77);
  const std::string marker = fileOf("r_000077.dbf");
  rt::db::copyStructure(area(3), marker);
  pid_t pid = ::fork();
  if (pid == 0) {
    // A workstation that opened the marker and was killed holding it.
    rt::db::areas().select(200);
    rt::db::useArea(false, "", marker, "m", false);
    ::raise(SIGKILL);
  }
  ::waitpid(pid, nullptr, 0);
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Enter}, shown);
  boxes->answer(rt::ui::mb::AnsNo);
  ASSERT_TRUE(openWork());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(w13().lastRec(), 50u);
}

TEST_F(WorkTableTest, TheStartUpCleanUpLeavesAHeldMarkerAlone) {
  addCase(88);
  boxes->answer(rt::ui::mb::AnsNo);
  ASSERT_TRUE(openWork());
  const std::string marker = fileOf("r_000088.dbf");
  // A workstation starting now packs the tables (ours let go of them meanwhile) and erases the
  // left-over work files. Its opens are other opens of the files, as another process's would be.
  for (int a = 1; a <= 255; ++a)
    if (a != kWorkArea)
      if (rt::db::WorkArea* w = rt::db::areas().find(a)) w->close();
  rt::db::areas().select(20);
  rt::sys::set(rt::sys::Setting::Exclusive, Value(true));  // as a start in local operation
  sv::startup::INEUx();
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  EXPECT_TRUE(w13().used());
  EXPECT_TRUE(fs::exists(marker));
  work.reset();
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace svtest
