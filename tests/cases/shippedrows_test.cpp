// The rows a new installation ships in s_best: every program text compiles and names only
// registered functions and methods, every help id has a tip, and the captions seen together never
// share an accelerator nor use the window's own letters.
#include <cctype>
#include <map>
#include <set>

#include "casefixture.h"
#include "cases/bestff.h"
#include "invoices/rechff.h"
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

  std::vector<DescRow> rows(const char* table = "s_best") {
    rt::db::AreaGuard g(30);
    EXPECT_TRUE(rt::db::useArea(false, "", (data() / (std::string(table) + ".dbf")).string(), "", true));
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
  // The help ids of the rows that carry one.
  static std::set<int> helpIds(const std::vector<DescRow>& all) {
    std::set<int> ids;
    for (const DescRow& r : all) {
      static const std::string controls = "TPpMCNDLcndlke";
      if (r.kind.size() == 1 && controls.find(r.kind) != std::string::npos && r.dec > 0) ids.insert(r.dec);
      if ((r.kind == "A" || r.kind == "W" || r.kind == "w" || r.kind == "g" || r.kind == "S") && r.brf > 0)
        ids.insert(static_cast<int>(r.brf));
    }
    return ids;
  }
  std::set<int> tips() {
    std::set<int> out;
    rt::db::AreaGuard g(30);
    EXPECT_TRUE(rt::db::useArea(false, "", (data() / "hilfetip.dbf").string(), "", true));
    rt::db::WorkArea& w = rt::db::areas().current();
    for (w.goTop(); !w.eof(); w.skip()) {
      EXPECT_EQ(w.fieldGet(w.fieldPos("lang_id")).num(), 1);
      EXPECT_FALSE(rt::empty(w.fieldGet(w.fieldPos("hint"))));
      out.insert(static_cast<int>(w.fieldGet(w.fieldPos("help_id")).num()));
    }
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
  const std::set<int> ids = helpIds(rows());
  ASSERT_FALSE(ids.empty());
  const std::set<int> tips = this->tips();
  for (int id : ids) EXPECT_TRUE(tips.count(id)) << "help id " << id << " has no tip";
  // The operating notes name the window's keys, in code page 850 with CR LF.
  const Text notes = rt::sys::readTextFile(Text::fromUtf8((data() / "f1.dbf").string()));
  EXPECT_GT(rt::at(Text("Alt+F8"), notes), 0);
  EXPECT_GT(rt::at(Text("Bedienungshinweise"), notes), 0);
  EXPECT_GT(rt::at(Text("\r\n"), notes), 0);
}

// The accelerator table belongs to the whole window: a letter on a page behind runs its control
// from any page, so every letter is used once over rows 1-499 (tabs, area 1, every page, the
// search column). A tip of the window that names "Alt+x" belongs to the control with that letter.
TEST_F(ShippedRowsTest, AcceleratorsAreUniqueOverTheWholeCaseWindowAndTipsNameThem) {
  std::map<char, int> rowOf;       // letter -> row
  std::map<int, char> letterOfId;  // help id -> letter
  std::set<int> windowIds;
  for (const DescRow& r : rows()) {
    if (r.pos < 1 || r.pos > 499) continue;
    windowIds.insert(r.kind == "g" ? static_cast<int>(r.brf) : r.dec);
    const std::string caption = r.kind == "g" || r.kind == "P" || r.kind == "p" ? r.name : r.text;
    static const std::string captioned = "gPpTMCNDLcndl";
    if (r.kind.size() != 1 || captioned.find(r.kind) == std::string::npos) continue;
    const std::size_t tilde = caption.find('~');
    if (tilde == std::string::npos || tilde + 1 >= caption.size()) continue;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[tilde + 1])));
    EXPECT_EQ(std::string("DXYZ").find(c), std::string::npos) << "row " << r.pos << " uses the window's Alt+" << c;
    EXPECT_EQ(rowOf.count(c), 0u) << "rows " << rowOf[c] << " and " << r.pos << " share " << c;
    rowOf[c] = r.pos;
    letterOfId[r.kind == "g" ? static_cast<int>(r.brf) : r.dec] = c;
  }
  EXPECT_GE(rowOf.size(), 20u);

  rt::db::AreaGuard g(30);
  ASSERT_TRUE(rt::db::useArea(false, "", (data() / "hilfetip.dbf").string(), "", true));
  rt::db::WorkArea& w = rt::db::areas().current();
  int named = 0;
  for (w.goTop(); !w.eof(); w.skip()) {
    const int id = static_cast<int>(w.fieldGet(w.fieldPos("help_id")).num());
    if (!windowIds.count(id)) continue;  // another dialog's tip
    const std::string hint = rt::trim(w.fieldGet(w.fieldPos("hint")).text()).toUtf8();
    for (std::size_t at = hint.find("Alt+"); at != std::string::npos; at = hint.find("Alt+", at + 4)) {
      const char c = at + 4 < hint.size() ? hint[at + 4] : 0;
      const bool letter = std::isalpha(static_cast<unsigned char>(c)) &&
                          (at + 5 >= hint.size() || !std::isalnum(static_cast<unsigned char>(hint[at + 5])));
      if (!letter) continue;  // Alt+F8 and the like: the window's own keys
      ++named;
      EXPECT_EQ(letterOfId.count(id) ? letterOfId[id] : '-', c) << "tip " << id << ": " << hint;
    }
  }
  w.close();
  EXPECT_GT(named, 10);
}

// The invoice window's rows: its program texts compile and name registered functions and the
// methods of its form, its help ids have tips, the line browse comes first with its columns in
// order, and no caption takes Alt+D, Alt+E or Alt+G, which are the window's own.
TEST_F(ShippedRowsTest, TheInvoiceWindowsRowsNameItsMethodsHaveTipsAndLeaveItsKeys) {
  const std::vector<DescRow> all = rows("s_rech");
  std::set<std::string> functions, methods;
  for (const DescRow& r : all) {
    if (r.kind != "P" && r.kind != "K") continue;
    SCOPED_TRACE("row " + std::to_string(r.pos) + ": " + r.text);
    rt::lang::ErrorsToCaller quiet;
    EXPECT_NO_THROW(rt::lang::compile(Text::fromUtf8(r.text)));
    calledNames(r.text, functions, methods);
  }
  EXPECT_EQ(methods, (std::set<std::string>{"Preis", "Preisaktivieren", "RSuch", "Teil"}));
  for (const std::string& f : functions) EXPECT_TRUE(rt::lang::functionExists(f)) << f;
  for (const std::string& m : methods) EXPECT_TRUE(sv::invoices::RechFF::staticClassInfo().findMethod(m)) << m;

  const std::set<int> tips = this->tips();
  for (int id : helpIds(all)) {
    EXPECT_TRUE(tips.count(id)) << "help id " << id << " has no tip";
    EXPECT_TRUE(id >= 400 && id <= 429) << "help id " << id << " is not the invoice window's";
  }

  std::vector<std::string> window, pick;
  for (const DescRow& r : all) {
    if (r.kind == "B" || r.kind == "s" || r.kind == "S") (r.pos < 300 ? window : pick).push_back(r.kind + r.name);
    const std::size_t tilde = r.name.find('~');
    if (r.pos < 300 && tilde != std::string::npos && tilde + 1 < r.name.size()) {
      EXPECT_EQ(std::string("DEGdeg").find(r.name[tilde + 1]), std::string::npos) << "row " << r.pos;
    }
  }
  EXPECT_EQ(all.front().kind, "B") << "the line browse takes the focus first";
  EXPECT_EQ(window, (std::vector<std::string>{"B", "szugr_z_st", "sbezeich", "srn", "sprakt", "s&b_g"}));
  EXPECT_EQ(pick, (std::vector<std::string>{"B", "Sart_lei", "Sbez", "S&v_p_s"}));

  // F1's notes ship as the other notes do.
  const Text notes = rt::sys::readTextFile(Text::fromUtf8((data() / "f1_r3.dbf").string()));
  EXPECT_GT(rt::at(Text("Bedienungshinweise: Rechnung"), notes), 0);
  EXPECT_GT(rt::at(Text("Alt+Einfg"), notes), 0);
}

}  // namespace
}  // namespace svtest
