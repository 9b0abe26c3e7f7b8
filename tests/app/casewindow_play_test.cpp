// The case window of the real program, driven by play scripts on a new installation made by
// sorvanta-setup: what the dump shows, the exit question, the invoice-number keys, the list of the
// last orders and the memo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launch.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/value/functions.h"
#include "startup/schema.h"

namespace {

namespace fs = std::filesystem;
using rt::Value;

class CaseWindowPlay : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    static int counter = 0;
    dir = fs::temp_directory_path() / ("sv_play_case_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    ASSERT_EQ(std::system((std::string(SV_SETUP) + " " + dir.string() + " > /dev/null").c_str()), 0);
    rt::lang::registerBuiltins();
    rt::db::installLanguage();
    rt::sys::setStartDirectory(dir);
  }
  void TearDown() override {
    rt::db::areas().closeAll();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  launch::Outcome play(const std::string& script) { return launch::start(OMBRAX_BINARY, dir, script); }

  // A case appended to the new installation's table (the start re-indexes it).
  void addCase(int nr, const std::map<std::string, Value>& fields) {
    rt::db::AreaGuard g(1);
    ASSERT_TRUE(rt::db::useArea(false, "", (dir / "daten" / "best.dbf").string(), "", false));
    rt::db::WorkArea& w = rt::db::areas().current();
    w.append();
    w.fieldPut(w.fieldPos("auftrnr"), Value(nr));
    for (const auto& [name, v] : fields) w.fieldPut(w.fieldPos(name), v);
    w.commit();
    w.close();
  }
  std::string settingsField(const char* name) {
    rt::db::AreaGuard g(1);
    rt::db::useArea(false, "", (dir / "daten" / "mwstdat.dbf").string(), "", true);
    rt::db::WorkArea& w = rt::db::areas().current();
    const std::string v = w.fieldGet(w.fieldPos(name)).text().toUtf8();
    w.close();
    return v;
  }
};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
bool has(const std::string& out, const std::string& line) {
  for (const auto& l : lines(out))
    if (l == line) return true;
  return false;
}

TEST_F(CaseWindowPlay, TheDumpShowsAnEntryForEveryFieldOfTheCase) {
  const auto r = play("dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.out, "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen")) << r.out;
  // A new installation has no case: the notice asks for the number of the first.
  EXPECT_TRUE(has(r.out, "@notice Auftrag-Nr. eingeben:")) << r.out;
  std::set<std::string> names;
  for (const auto& l : lines(r.out))
    if (l[0] != '@' && l.find('=') != std::string::npos) names.insert(l.substr(0, l.find_first_of("=[")));
  // Amounts are reached through the variables that name the primary field and its twin.
  const std::map<std::string, std::string> amounts = {
      {"rechbetr0", "&r_b_0"}, {"rechbetr1", "&r_b_1"}, {"rechbetr2", "&r_b_2"}, {"rechbetr3", "&r_b_3"},
      {"rechsum", "&r_s"},     {"vers_sum", "&v_m"},    {"total", "&t_l"}};
  for (const auto& f : sv::startup::findTable("best")->fields) {
    const std::string name = f.name;
    if (name.rfind("eh_", 0) == 0) continue;  // the spouse dialog's
    if (name.size() > 2 && name.substr(name.size() - 2) == "eu") continue;  // the twins, below
    const auto a = amounts.find(name);
    if (a != amounts.end()) {
      EXPECT_TRUE(names.count(a->second)) << a->second;
      EXPECT_TRUE(names.count(a->second + "h")) << a->second << "h";
    } else {
      EXPECT_TRUE(names.count(name) || names.count(rt::upper(rt::Text::fromUtf8(name)).toUtf8())) << name;
    }
  }
  for (const char* v : {"cStringS", "cStringF", "cStringN", "cStringK"}) EXPECT_TRUE(names.count(v)) << v;
}

TEST_F(CaseWindowPlay, EscAsksAndNoOrCancelKeepTheWindowYesStoresTheOrderShown) {
  addCase(1234, {{"name", Value("Muster")}});
  addCase(1300, {{"name", Value("Beispiel")}});
  const auto r = play(
      "answer No\nkey Esc\n"
      "answer Cancel\nkey F10\n"
      "key PgDn\n"
      "eval StrX(1->auftrnr,6,0)\n"
      "answer Yes\nkey F10\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "@box Programm sofort beenden. | Bestätigen mit J? -> No\n"
            "@box Programm sofort beenden. | Bestätigen mit J? -> Cancel\n"
            "=   1300\n"
            "@box Programm sofort beenden. | Bestätigen mit J? -> Yes\n");
  EXPECT_EQ(settingsField("pubauf"), "  1300");
  // The next start shows it; an order no longer there gives the last.
  const auto again = play("eval StrX(1->auftrnr,6,0)\n");
  EXPECT_EQ(again.out, "=   1300\n");
}

TEST_F(CaseWindowPlay, InvoiceNumbersListLinesAndTheMemo) {
  addCase(1234, {{"name", Value("Muster")}, {"rechnr", Value("R7")}});
  addCase(1240, {{"name", Value("Beispiel")}});
  const auto r = play(
      "answer Yes\nkey Alt+F8\n"
      "dump\n"
      "answer Yes\nkey Alt+F7\n"
      "eval 1->rechnr+\"|\"+1->rechnrn3+\"|\"\n"
      "mark Letzte30 2\n"
      "eval cStringS\n"
      "pick Letzte30 1\n"
      "eval cStringS\n"
      "key Alt+N\n"
      "type Hallo\n"
      "dump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(r.out, "@box Rechnungsnummern 1234-setzen? | Abbrechen mit <NEIN> -> Yes")) << r.out;
  EXPECT_NE(r.out.find("\nLetzte30[2]=  1234 - "), std::string::npos) << r.out;
  for (const char* l : {"rechnr=R7", "rechnrn=2", "rechnrn2=3", "rechnrn3=4"})
    EXPECT_TRUE(has(r.out, l)) << l << "\n" << r.out;
  EXPECT_TRUE(has(r.out, "=       |      |")) << r.out;
  EXPECT_TRUE(has(r.out, "=   1234 ")) << r.out;  // marked: the number with its blanks
  EXPECT_TRUE(has(r.out, "= 1240 ")) << r.out;  // selected: trimmed in front
  EXPECT_NE(r.out.find("=Hallo"), std::string::npos) << r.out;
}

}  // namespace
