// The rows a new installation ships in s_best: every program text compiles and names only
// registered functions and methods, every help id has a tip, and the captions seen together never
// share an accelerator nor use the window's own letters.
#include <cctype>
#include <map>
#include <set>

#include "casefixture.h"
#include "cases/bestff.h"
#include "descriptions/helptexts.h"
#include "rt/sys/files.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

struct DescRow {
  std::string name, kind, text;
  int dec = 0, pos = 0;
  double brf = 0;
};

class ShippedRowsTest : public CaseTest {
 protected:
  ShippedRowsTest() { fill = [](const fs::path& d) { sv::descriptions::fillNewInstallation(d); }; }

  std::vector<DescRow> rows() {
    rt::db::AreaGuard g(30);
    EXPECT_TRUE(rt::db::useArea(false, "", (data() / "s_best.dbf").string(), "", true));
    rt::db::WorkArea& w = rt::db::areas().current();
    std::vector<DescRow> out;
    auto text = [&w](const char* f) { return rt::trim(w.fieldGet(w.fieldPos(f)).text()).toUtf8(); };
    auto num = [&w](const char* f) { return w.fieldGet(w.fieldPos(f)).num(); };
    for (w.goTop(); !w.eof(); w.skip())
      out.push_back({text("field_name"), text("field_type"), text("text"), static_cast<int>(num("field_dec")),
                     static_cast<int>(num("field_pos")), num("brf")});
    w.close();
    return out;
  }
};

// Names called in a program text: "name(" as a function, ":name(" as a method. String literals
// are left out.
void calledNames(const std::string& text, std::set<std::string>& functions, std::set<std::string>& methods) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_')) continue;
    std::size_t j = i;
    while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
    const std::string name = text.substr(i, j - i);
    const bool method = i > 0 && text[i - 1] == ':';
    const bool call = j < text.size() && text[j] == '(';
    if (call) (method ? methods : functions).insert(name);
    i = j - 1;
  }
}

TEST_F(ShippedRowsTest, ProgramTextsCompileAndNameRegisteredFunctionsAndMethods) {
  const std::vector<DescRow> all = rows();
  ASSERT_GT(all.size(), 100u);
  std::set<std::string> functions, methods;
  int texts = 0;
  for (const DescRow& r : all) {
    const bool program = r.kind == "P" || r.kind == "p" || r.kind == "g" || r.kind == "u" || r.kind == "k" ||
                         r.kind == "K" || r.kind == "v";
    if (!program || r.text.empty()) continue;
    ++texts;
    SCOPED_TRACE("row " + std::to_string(r.pos) + ": " + r.text);
    rt::lang::ErrorsToCaller quiet;
    EXPECT_NO_THROW(rt::lang::compile(Text::fromUtf8(r.text)));
    calledNames(r.text, functions, methods);
  }
  EXPECT_GT(texts, 10);
  for (const std::string& f : functions) EXPECT_TRUE(rt::lang::functionExists(f)) << f;
  // Methods are sent to the case form (oBest) and to its tab pages (oBest:BEArea[n]).
  const rt::ClassInfo& form = sv::cases::BestFF::staticClassInfo();
  const rt::ClassInfo& page = rt::ui::TabPage::staticClassInfo();
  for (const std::string& m : methods) EXPECT_TRUE(form.findMethod(m) || page.findMethod(m)) << m;
}

TEST_F(ShippedRowsTest, EveryHelpIdHasATip) {
  std::set<int> ids;
  for (const DescRow& r : rows()) {
    static const std::string controls = "TPpMCNDLcndlke";
    if (r.kind.size() == 1 && controls.find(r.kind) != std::string::npos && r.dec > 0) ids.insert(r.dec);
    if ((r.kind == "A" || r.kind == "W" || r.kind == "w" || r.kind == "g" || r.kind == "S") && r.brf > 0)
      ids.insert(static_cast<int>(r.brf));
  }
  ASSERT_FALSE(ids.empty());
  std::set<int> tips;
  {
    rt::db::AreaGuard g(30);
    ASSERT_TRUE(rt::db::useArea(false, "", (data() / "hilfetip.dbf").string(), "", true));
    rt::db::WorkArea& w = rt::db::areas().current();
    for (w.goTop(); !w.eof(); w.skip()) {
      EXPECT_EQ(w.fieldGet(w.fieldPos("lang_id")).num(), 1);
      EXPECT_FALSE(rt::empty(w.fieldGet(w.fieldPos("hint"))));
      tips.insert(static_cast<int>(w.fieldGet(w.fieldPos("help_id")).num()));
    }
    w.close();
  }
  for (int id : ids) EXPECT_TRUE(tips.count(id)) << "help id " << id << " has no tip";
  // The operating notes name the window's keys, in code page 850 with CR LF.
  const Text notes = rt::sys::readTextFile(Text::fromUtf8((data() / "f1.dbf").string()));
  EXPECT_GT(rt::at(Text("Alt+F8"), notes), 0);
  EXPECT_GT(rt::at(Text("Bedienungshinweise"), notes), 0);
  EXPECT_GT(rt::at(Text("\r\n"), notes), 0);
}

TEST_F(ShippedRowsTest, AcceleratorsAreUniqueAmongControlsSeenTogether) {
  // Captions by area: rows are built into the area built last; tabs are seen with every page.
  std::map<int, std::vector<std::pair<int, char>>> byArea;  // area -> {row, letter}
  std::vector<std::pair<int, char>> tabs;
  int area = 1;
  for (const DescRow& r : rows()) {
    if (r.pos < 1 || r.pos > 499) continue;
    if (r.kind == "A" || r.kind == "W" || r.kind == "w" || r.kind == "g") ++area;
    std::string caption = r.kind == "g" || r.kind == "P" || r.kind == "p" ? r.name : r.text;
    static const std::string captioned = "gPpTMCNDLcndl";
    if (r.kind.size() != 1 || captioned.find(r.kind) == std::string::npos) continue;
    const std::size_t tilde = caption.find('~');
    if (tilde == std::string::npos || tilde + 1 >= caption.size()) continue;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[tilde + 1])));
    EXPECT_EQ(std::string("DXYZ").find(c), std::string::npos) << "row " << r.pos << " uses the window's Alt+" << c;
    (r.kind == "g" ? tabs : byArea[area]).push_back({r.pos, c});
  }
  // Area 1 (the drawing area) and area 8 (the search page) are seen with each case page 2-7.
  ASSERT_EQ(tabs.size(), 7u);
  for (int page = 2; page <= 7; ++page) {
    std::map<char, int> seen;
    for (const auto* list : {&tabs, &byArea[1], &byArea[8], &byArea[page]})
      for (const auto& [pos, c] : *list) {
        EXPECT_EQ(seen.count(c), 0u) << "page " << page << ": rows " << seen[c] << " and " << pos << " share " << c;
        seen[c] = pos;
      }
  }
}

}  // namespace
}  // namespace svtest
