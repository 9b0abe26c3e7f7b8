// New and copied orders on a new installation: the number checks of the case form's entries, the
// defaults of a new case, a copy with its policies, lines and articles, the input dialog of Neu,
// the field copies SwapZero and SwapInachE, and two processes creating one number at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "../dialogs/formfixture.h"
#include "cases/bestff.h"
#include "cases/neuerfall.h"
#include "cases/scratch.h"
#include "casefixture.h"
#include "dialogs/ozdialogv.h"
#include "orderfixture.h"
#include "rt/db/copy.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"
#include "startup/texthelpers.h"

namespace svtest {
namespace {

using sv::dialogs::test::R;

class NeuerFallTest : public OrderTest {
 protected:
  // Puts text into the number entry as typed and runs the method as the button's program does.
  Value press(const char* entry, const Text& text, const char* program = "oBest:NeuerFall()") {
    this->entry(entry)->setData(Value(text));
    return rt::lang::evaluate(Text(program));
  }
  long visibleCases() {
    long n = 0;
    area(1).eval([&] { ++n; });
    return n;
  }
  // The record that carries the number (0 when none).
  std::uint32_t caseOf(double nr) {
    for (std::uint32_t r = 1; r <= area(1).lastRec(); ++r) {
      area(1).goTo(r);
      if (!area(1).deleted() && num(1, "auftrnr") == nr) return r;
    }
    return 0;
  }
};

TEST_F(NeuerFallTest, TheNumberEntryAsATable) {
  openForm();
  const std::uint32_t existing = add(1, {{"auftrnr", Value(777)}, {"name", Value("Amsel")}});
  add(1, {{"auftrnr", Value(500)}, {"name", Value("Zeisig")}});
  struct Row {
    const char* typed;
    bool nameOrder;         // a name search left order 2 controlling
    const char* answer;     // the notice
    double created;         // the new case's number, 0: none
  };
  const Row rows[] = {
      {"", false, "Auftrag-Nr. eingeben:", 0},
      {"0", false, "Auftrag-Nr. eingeben:", 0},
      {"-5", false, "Auftrag-Nr. eingeben:", 0},
      {"1234567", false, "Neue Auftrag-Nr.: 123456 angelegt.", 123456},  // the entry holds six
      {"   777", true, "Schon belegt! Neue Auftrag-Nr. :", 0},
      {"12ab", false, "Neue Auftrag-Nr.:     12 angelegt.", 12},
      {"1234", true, "Neue Auftrag-Nr.:   1234 angelegt.", 1234},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    area(1).goTo(existing);
    area(1).ordSetFocus(r.nameOrder ? 2 : 1);
    const long before = visibleCases();
    const Value got = press("cStringN", Text(r.typed));
    EXPECT_TRUE(got.isText() && got.text() == Text(r.answer)) << got.text().toUtf8();
    EXPECT_EQ(visibleCases(), before + (r.created ? 1 : 0));
    if (r.nameOrder) {
      EXPECT_EQ(area(1).ordNumber(), 1);  // the seek needs the number order
    }
    if (r.created) {
      const std::uint32_t rec = caseOf(r.created);
      ASSERT_NE(rec, 0u);
      EXPECT_EQ(rt::trim(get(1, "todesurs").text()), Text("natürlicher Tod"));
      EXPECT_EQ(rt::trim(get(1, "staatsan").text()), Text("deutsch"));
    }
  }
  // The entry keeps its text; the variable keeps its width of six.
  EXPECT_EQ(rt::rTrim(entry("cStringN")->editBuffer().text()), Text("1234"));
  EXPECT_EQ(rt::lang::getVariable("cStringN").text(), Text("1234  "));
}

// The new case is written with its lock, which goes with the save: another workstation can type
// into it while this one stays on it.
TEST_F(NeuerFallTest, TheNewCaseIsCurrentAndItsLockGoesWithTheSave) {
  openForm();
  add(1, {{"auftrnr", Value(100)}});
  area(1).goTop();
  EXPECT_EQ(press("cStringN", Text("4711")).text(), Text("Neue Auftrag-Nr.:   4711 angelegt."));
  EXPECT_EQ(num(1, "auftrnr"), 4711);
  EXPECT_TRUE(area(1).lockList().empty());
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 4711);  // the form followed the move
}

TEST_F(NeuerFallTest, AnEmptyCaseOnScreenIsDeletedEvenWhenTheNumberIsRefused) {
  openForm();
  add(1, {{"auftrnr", Value(100)}});
  const std::uint32_t empty = add(1, {{"name", Value("noch ohne Nummer")}});
  area(1).goTo(empty);
  EXPECT_EQ(press("cStringN", Text("")).text(), Text("Auftrag-Nr. eingeben:"));
  area(1).goTo(empty);
  EXPECT_TRUE(area(1).deleted());
  EXPECT_FALSE(area(1).isLocked(empty));
}

TEST_F(NeuerFallTest, TownsOfANewCaseByEditionAndCStadt) {
  struct Row {
    const char* edition;
    const char* stadt;  // nullptr: no cStadt
    const char *plzOrt, *verstIn;
  };
  const Row rows[] = {{"FENTIX.EXE", nullptr, "Essen", "Essen"},
                      {"FENTIX.EXE", "Velmingen", "Velmingen", "Essen"},
                      {"OMBRAX.EXE", "Velmingen", "Velmingen", ""},
                      {"OMBRAX.EXE", nullptr, "", ""}};
  openForm();
  // The town of the installation's settings would be cStadt: the program started without it.
  for (const fs::path& settings : {dir / "mwstdat.dbf", data() / "mwstdat.dbf"}) {
    rt::db::areas().closeAll();
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", settings.string(), "mw", false);
    std::vector<std::string> keep;
    for (int i = 1; i <= area(40).fieldCount(); ++i)
      if (area(40).fieldName(i) != "STADT") keep.push_back(area(40).fieldName(i));
    rt::db::copyTo(area(40), (dir / "ohne.dbf").string(), keep);
    area(40).close();
    fs::rename(dir / "ohne.dbf", settings);
  }
  rt::lang::resetVariables();
  start();
  sv::startup::EUROV();
  rt::lang::declarePublic("oBest", Value(form));
  ASSERT_FALSE(rt::lang::variableExists("cStadt"));
  double nr = 10;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.edition) + (r.stadt ? " cStadt" : ""));
    rt::sys::setEditionName(Text(r.edition));
    rt::lang::PrivateFrame frame;
    if (r.stadt) frame.declare("cStadt", Value(r.stadt));
    ++nr;
    ASSERT_EQ(press("cStringN", rt::str(Value(nr), 6, 0)).text().view().substr(0, 16), "Neue Auftrag-Nr.");
    for (const char* f : {"plz_ort", "ansp_ort", "eh_ort", "geb_in"})
      EXPECT_EQ(rt::trim(get(1, f).text()), Text(r.plzOrt)) << f;
    EXPECT_EQ(rt::trim(get(1, "verst_in").text()), Text(r.verstIn));
  }
}

TEST_F(NeuerFallTest, WithoutTheEntryItAsksForTheNumber) {
  openForm(false);
  const long before = visibleCases();
  EXPECT_EQ(rt::lang::evaluate(Text("oBest:NeuerFall()")).text(), Text("Auftrag-Nr. eingeben:"));
  EXPECT_EQ(visibleCases(), before);
}

// ---------------------------------------------------------------- copies

struct Edition {
  const char* name;
  bool windrax;
};

class CopyTest : public NeuerFallTest, public ::testing::WithParamInterface<Edition> {};

TEST_P(CopyTest, ACaseWithItsPoliciesAndLinesFieldByField) {
  const Edition& ed = GetParam();
  rt::sys::setEditionName(Text(ed.name));
  openForm();
  fillOrder1234();
  add(1, {{"auftrnr", Value(1235)}});
  const Snapshot before = snapshot();
  area(1).goTo(case1234);
  rt::lang::declarePublic("oCB", Value(oBEDA));

  EXPECT_EQ(press("cStringK", Text("5678"), "oBest:NeuerFall('BK')").text(),
            Text("Auf neue Auftrag-Nr.:   5678 kopiert."));
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_EQ(num(1, "auftrnr"), 5678);

  // The case: every field but the number, the invoice numbers and the sums of the primary currency.
  const std::uint32_t copy = area(1).recNo();
  for (int i = 1; i <= area(1).fieldCount(); ++i) {
    const std::string name = area(1).fieldName(i);
    area(1).goTo(case1234);
    const Value old = area(1).fieldGet(i);
    area(1).goTo(copy);
    const Value now = area(1).fieldGet(i);
    SCOPED_TRACE(name);
    if (name == "AUFTRNR") EXPECT_EQ(now.num(), 5678);
    else if (name.starts_with("RECHNR")) EXPECT_EQ(rt::trim(now.text()), Text());
    else if (name == "RECHBTR0EU") EXPECT_DOUBLE_EQ(now.num(), 100.00 + 20.50 + 30.25 + 40 + 9.99);
    else if (!ed.windrax && (name == "RECHSUMEU" || name == "TOTALEU")) EXPECT_DOUBLE_EQ(now.num(), 200.74);
    else if (!ed.windrax && (name == "VERS_SUMEU" || name.starts_with("RECHBTR"))) EXPECT_DOUBLE_EQ(now.num(), 0);
    else EXPECT_TRUE(now.exactlyEquals(old)) << rt::lang::displayValue(old);
  }

  // Three policies: paid amount 0 in the primary currency, everything else as it was.
  auto newPolicies = rowsOf(2, 5678);
  auto oldPolicies = rowsOf(2, 1234);
  ASSERT_EQ(newPolicies.size(), 3u);
  for (std::size_t p = 0; p < 3; ++p)
    for (const auto& [field, v] : oldPolicies[p]) {
      SCOPED_TRACE(field);
      if (field == "AUFTRNR") EXPECT_EQ(newPolicies[p][field].num(), 5678);
      else if (field == "BEZ_BETREU") EXPECT_EQ(newPolicies[p][field].num(), 0);
      else EXPECT_TRUE(newPolicies[p][field].exactlyEquals(v));
    }
  // Five lines in index order, invoice part " ", everything else as it was.
  auto newLines = rowsOf(3, 5678);
  auto oldLines = rowsOf(3, 1234);
  ASSERT_EQ(newLines.size(), 5u);
  for (std::size_t l = 0; l < 5; ++l)
    for (const auto& [field, v] : oldLines[l]) {
      SCOPED_TRACE(field);
      if (field == "AUFTRNR") EXPECT_EQ(newLines[l][field].num(), 5678);
      else if (field == "RN") EXPECT_EQ(newLines[l][field].text(), Text(" "));
      else EXPECT_TRUE(newLines[l][field].exactlyEquals(v));
    }
  // One unit of each known article out, turnover in both currencies; the unknown one moves nothing.
  expectArticle("SARG", 8, 2, 140, 1400);
  expectArticle("URNE", 4, 1, 20.50, 205);
  expectArticle("BLUME", 6, 1, 30.25, 302.5);
  // The old order, its policies, lines and the neighbours as they were; no lock left, the new
  // case's neither (it went with the save).
  EXPECT_EQ(snapshotWithout(5678), before);
  for (int a : {1, 2, 3, 6}) EXPECT_TRUE(area(a).lockList().empty()) << a;
  EXPECT_TRUE(fs::is_empty(sv::cases::scratchPath()));
  for (int a : {12, 13}) EXPECT_FALSE(area(a).used());
}

INSTANTIATE_TEST_SUITE_P(Editions, CopyTest, ::testing::Values(Edition{"OMBRAX.EXE", false}, Edition{"WINDRAX.EXE", true}),
                         [](const auto& info) { return std::string(info.param.windrax ? "Windrax" : "Ombrax"); });

TEST_F(NeuerFallTest, ACopyLeavesAnotherWorkstationsInvoiceWorkTableAlone) {
  rt::sys::setEditionName(Text("ZOBRIX.EXE"));
  openForm();
  fillOrder1234();
  // The invoice entry of another workstation works on order 1234.
  const std::string table = (data() / "r_001234.dbf").string();
  rt::db::copyStructure(area(3), table);
  {
    rt::db::AreaGuard g(30);
    rt::db::useArea(false, "", table, "r_001234", false);
    area(30).append();
    area(30).fieldPut(area(30).fieldPos("bezeich"), Value("in Arbeit"));
    area(30).close();
  }
  const std::string before = fileBytes(table);
  Holder other(table);
  area(1).goTo(case1234);
  EXPECT_EQ(press("cStringK", Text("5678"), "oBest:NeuerFall('BK')").text(),
            Text("Auf neue Auftrag-Nr.: 005678 kopiert."));
  EXPECT_EQ(rowsOf(3, 5678).size(), 5u);
  EXPECT_EQ(fileBytes(table), before);
  EXPECT_TRUE(fs::is_empty(sv::cases::scratchPath()));
}

TEST_F(NeuerFallTest, ACopyNamingAFieldTheTablesLackWritesNothing) {
  openForm();
  fillOrder1234();
  area(1).goTo(case1234);
  rt::lang::declarePublic("b_b_g", Value("bez_falsch"));
  const Snapshot before = snapshot();
  std::vector<std::string> errors;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    errors.push_back(e.what());
    return rt::lang::ErrorAction::Default;
  });
  press("cStringK", Text("5678"), "oBest:NeuerFall('BK')");
  rt::lang::setErrorHandler(nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bez_falsch"), std::string::npos);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(area(1).lockList().empty());
}

// ---------------------------------------------------------------- Neu

TEST_F(NeuerFallTest, NeuAsksAgainWhileTakenOrTooLongAndEndsOnAnEmptyAnswer) {
  openForm();
  add(1, {{"auftrnr", Value(1234)}});
  area(1).goTop();
  const long before = visibleCases();
  std::vector<Text> titles, shown;
  answerInputs({"1234", "1234567", ""}, titles, shown);
  const Value aData = rt::lang::evaluate(Text("Neu(oBEDA, {0}, 400, 300, '', '')"));
  EXPECT_EQ(titles, (std::vector<Text>{Text("Neue Auftrag-Nr. unten eingeben :"), Text("Schon belegt! Neue Auftrag-Nr. :"),
                                       Text("Zu lang! Neue Auftrag-Nr. :")}));
  EXPECT_EQ(shown[1], Text());  // asked again with an empty text
  EXPECT_EQ(visibleCases(), before);
  EXPECT_EQ(aData.arr()[0].num(), 0);
  // The main dialog's snapshot is emptied also when nothing was made.
  EXPECT_EQ(dialog->getMember("aData1").arr().size(), static_cast<std::size_t>(area(1).fieldCount()));
  EXPECT_TRUE(dialog->getMember("aData1").arr()[0].isNil());
}

TEST_F(NeuerFallTest, NeuCreatesTheNumberAndPutsItIntoTheArray) {
  openForm();
  std::vector<Text> titles, shown;
  answerInputs({"4711"}, titles, shown);
  const Value aData = rt::lang::evaluate(Text("Neu(oBEDA, {0}, 400, 300, '', '   815')"));
  EXPECT_EQ(aData.arr()[0].num(), 4711);
  EXPECT_NE(caseOf(4711), 0u);
}

// ---------------------------------------------------------------- SwapZero, SwapInachE

TEST_F(NeuerFallTest, SwapZeroBlanksByTypeAndSwapInachETurnsValuesIntoText) {
  openForm();
  const std::uint32_t rec = add(1, {{"auftrnr", Value(42)},
                                    {"name", Value("Amsel")},
                                    {"geb_datum", Value(rt::dateFromYmd(1930, 3, 5))},
                                    {"rechbtr0eu", Value(1234.5)},
                                    {"rechsumeu", Value(1234.0)},
                                    {"notiz", Value("bleibt")}});
  area(1).goTo(rec);
  // SwapInachE into the export table (work area 9): 1234.5, a whole number, a date, an empty date.
  rt::db::areas().select(9);
  rt::db::useArea(false, "", (data() / "Fexport.dbf").string(), {}, false);
  area(9).append();
  area(9).unlock();
  rt::db::areas().select(1);
  rt::lang::evaluate(Text("oBest:SwapInachE({'rechbtr0eu', 'auftrnr', 'geb_datum', 'gestorben', 'name', 'notiz'}, 1, 9,"
                          " {'fpolbetrag', 'auftrnr', 'vgebdatum', 'vstrbdatum', 'vname', 'vort'})"));
  const auto text = [&](const char* f) { return rt::trim(area(9).fieldGet(area(9).fieldPos(f)).text()); };
  EXPECT_EQ(text("fpolbetrag"), Text("   1234.50"));
  EXPECT_EQ(text("auftrnr"), Text("    42"));  // N 6: its field's width
  EXPECT_EQ(text("vgebdatum"), Text("05.03.1930"));
  EXPECT_EQ(text("vstrbdatum"), Text("  .  ."));
  EXPECT_EQ(text("vname"), Text("Amsel"));
  EXPECT_EQ(text("vort"), Text());  // a memo is not copied
  EXPECT_TRUE(area(9).lockList().empty());
  // The same names when no target list is given; a whole amount of a field with decimals.
  rt::lang::evaluate(Text("oBest:SwapInachE({'rechsumeu'}, 1, 9, {'fbezbetrag'})"));
  EXPECT_EQ(text("fbezbetrag"), Text("    1234.00"));  // N 11.2

  rt::lang::evaluate(Text("oBest:SwapZero(1, {'name', 'rechbtr0eu', 'geb_datum', 'notiz'})"));
  area(1).goTo(rec);
  EXPECT_EQ(rt::trim(get(1, "name").text()), Text());
  EXPECT_EQ(num(1, "rechbtr0eu"), 0);
  EXPECT_TRUE(get(1, "geb_datum").date().empty());
  EXPECT_EQ(get(1, "notiz").text(), Text("bleibt"));
  EXPECT_TRUE(area(1).lockList().empty());
}

TEST_F(NeuerFallTest, AnUnknownFieldNameGoesToTheErrorHandlerBeforeAnythingIsWritten) {
  openForm();
  const std::uint32_t rec = add(1, {{"auftrnr", Value(42)}, {"name", Value("Amsel")}});
  area(1).goTo(rec);
  std::vector<std::string> errors;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    errors.push_back(e.what());
    return rt::lang::ErrorAction::Default;
  });
  rt::lang::evaluate(Text("oBest:SwapZero(1, {'name', 'gibtsnicht'})"));
  rt::lang::evaluate(Text("oBest:SwapInachE({'name', 'auftrnr'}, 1, 1, {'vorname', 'nichtda'})"));
  rt::lang::setErrorHandler(nullptr);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("gibtsnicht"), std::string::npos);
  EXPECT_NE(errors[1].find("nichtda"), std::string::npos);
  area(1).goTo(rec);
  EXPECT_EQ(rt::trim(get(1, "name").text()), Text("Amsel"));
  EXPECT_EQ(rt::trim(get(1, "vorname").text()), Text());
  EXPECT_TRUE(area(1).lockList().empty());
}

// ---------------------------------------------------------------- two workstations

// Each workstation is this test program again, started with the installation's directory: it
// creates the numbers 1 to kRounds, one after the other, as fast as it can.
constexpr int kRounds = 150;

class TwoWorkstations : public ::testing::Test {};

TEST_F(TwoWorkstations, CreatingOneNumberAtOnceMakesExactlyOneCase) {
  const char* dir = std::getenv("SV_NEUERFALL_DIR");
  if (!dir) GTEST_SKIP() << "started by NeuerFallTest.TwoProcessesCreatingTheSameNumbers";
  OrderWorkstation ws(dir);
  for (int n = 1; n <= kRounds; ++n) {
    const Value r = sv::cases::newCaseFromText(rt::str(Value(n), 6, 0), Value());
    ASSERT_TRUE(r.isText());
    const std::string_view t = r.text().view();
    ASSERT_TRUE(t.starts_with("Neue Auftrag-Nr.") || t.starts_with("Schon belegt!") || t.starts_with("Datensatz ist"))
        << t;
  }
}

TEST_F(NeuerFallTest, TwoProcessesCreatingTheSameNumbers) {
  rt::db::areas().closeAll();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<pid_t> kids;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("SV_NEUERFALL_DIR", dir.c_str(), 1);
      ::execl(self.c_str(), self.c_str(), "--gtest_filter=TwoWorkstations.*", "--gtest_brief=1", nullptr);
      ::_exit(127);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  start();
  std::map<int, int> count;
  area(1).eval([&] { ++count[static_cast<int>(num(1, "auftrnr"))]; });
  EXPECT_EQ(count.size(), static_cast<std::size_t>(kRounds));
  for (const auto& [nr, n] : count) EXPECT_EQ(n, 1) << nr;
}

}  // namespace
}  // namespace svtest
