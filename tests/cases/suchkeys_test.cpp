// The keys of the field search's index x5 by the kind of field, the file it lives in, and two
// workstations searching at once; the list-box test and the add-item block of the last orders.
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "cases/scratch.h"
#include "cases/suchkeys.h"
#include "casefixture.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

using sv::cases::createFieldSearchIndex;
using sv::cases::fieldSearchKey;

rt::Date date(int y, int m, int d) { return rt::dateFromYmd(y, m, d); }

class SuchKeysTest : public CaseTest {
 protected:
  // The keys of x5 in its order, read from the file through the order list.
  std::vector<std::string> keysInOrder(int order) {
    rt::db::WorkArea& wa = area(1);
    wa.ordSetFocus(order);
    std::vector<std::string> keys;
    const Text text = wa.order(order).ntx->info().keyExpr;
    for (wa.goTop(); !wa.eof(); wa.skip(1)) keys.push_back(rt::lang::evaluate(text).text().toUtf8());
    return keys;
  }
};

TEST_F(SuchKeysTest, EachKindOfFieldHasItsKeyAndTheFileKeepsATextNamingTheField) {
  add(1, {{"auftrnr", Value(4)}, {"gestorben", Value(date(2004, 10, 15))}, {"plz_ort", Value("45127 essen")}});
  add(1, {{"auftrnr", Value(123)}, {"gestorben", Value(date(2004, 9, 8))}, {"plz_ort", Value(Text::fromUtf8("Köln"))}});
  add(1, {{"auftrnr", Value(99999)}, {"plz_ort", Value("Bottrop")}});
  add(1, {{"auftrnr", Value(55)}, {"gestorben", Value(date(2003, 12, 31))}, {"plz_ort", Value("Aachen")}});
  struct Case {
    const char* field;
    const char* text;
    std::vector<std::string> keys;  // in the order of x5
  } cases[] = {
      {"gestorben", "Str(Year(1->gestorben),4,0)+Str(Month(1->gestorben),2,0)+  Str(day(1->gestorben),2,0)",
       {"   0 0 0", "20031231", "2004 9 8", "20041015"}},
      {"auftrnr", "Str(1->auftrnr)", {"     4", "    55", "   123", " 99999"}},
      {"PLZ_ORT", "Upper(1->PLZ_ORT)", {"45127 ESSEN", "AACHEN", "BOTTROP", "KÖLN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    area(1).goTo(2);
    const std::string file = createFieldSearchIndex(Text(c.field));
    EXPECT_EQ(std::filesystem::path(file).parent_path(), sv::cases::scratchPath());
    EXPECT_FALSE(std::filesystem::exists(data() / "x5.ntx"));
    // The order list as the search reopens it: x5 is order 5, its keys made from the stored text.
    rt::db::WorkArea& wa = area(1);
    wa.ordListClear();
    for (const char* ix : {"xauftrnr", "xname", "xanspnam", "xstrasse"}) wa.ordListAdd(rt::db::indexPath(ix));
    wa.ordListAdd(file);
    EXPECT_EQ(wa.order(5).ntx->info().keyExpr, Text(c.text));
    std::vector<std::string> trimmed;
    for (std::string k : keysInOrder(5)) trimmed.push_back(rt::rTrim(Text::fromUtf8(k)).toUtf8());
    std::vector<std::string> expected;
    for (const auto& k : c.keys) expected.push_back(rt::rTrim(Text::fromUtf8(k)).toUtf8());
    EXPECT_EQ(trimmed, expected);
    // The block computes what the text computes, record by record.
    const auto key = fieldSearchKey(Text(c.field));
    for (wa.goTop(); !wa.eof(); wa.skip(1)) EXPECT_EQ(key.block().text(), rt::lang::evaluate(key.text).text());
  }
}

TEST_F(SuchKeysTest, FieldsThatGiveNoKeyAreRefusedBeforeAnythingIsBuilt) {
  for (const char* name : {"notiz", "nix", "", "1->name"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(sv::cases::searchableField(Text(name)));
    EXPECT_THROW(createFieldSearchIndex(Text(name)), rt::Error);
    EXPECT_EQ(area(1).ordCount(), 4);
  }
  EXPECT_TRUE(sv::cases::searchableField(Text("eh_gebd")));
}

TEST_F(SuchKeysTest, TheListBoxTestAndTheAddItemBlock) {
  rt::ui::setDesktopSize(800, 600);
  auto desk = rt::ui::appDesktop();
  auto box = rt::ui::make<rt::ui::ListBox>(desk, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{100, 100});
  auto other = rt::ui::make<rt::ui::ListBox>(desk, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{100, 100});
  auto sle = rt::ui::make<rt::ui::Sle>(desk, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{100, 20});
  EXPECT_TRUE(sv::cases::isListBox(box));
  EXPECT_FALSE(sv::cases::isListBox(sle));
  EXPECT_FALSE(sv::cases::isListBox(nullptr));
  box->create();
  other->create();
  const Value boxes = Value::array({Value(rt::ObjectPtr(box)), Value(rt::ObjectPtr(other))});
  sv::cases::addLastOrderItem(boxes, 2, Text("   123 - Meier"));
  sv::cases::addLastOrderItem(boxes, 2, Text("   124 - Schulz"));
  sv::cases::addLastOrderItem(boxes, 3, Text("nowhere"));
  EXPECT_EQ(box->numItems(), 0);
  ASSERT_EQ(other->numItems(), 2);
  EXPECT_EQ(other->getItem(2), Text("   124 - Schulz"));
  box->destroy();
  other->destroy();
}

// Two workstations run field searches at once: each builds x5 while the other holds its own open,
// and a case the other added (which this x5 lacks) is written through area 1 all the same.
TEST_F(SuchKeysTest, TwoProcessesSearchingAtOnce) {
  add(1, {{"auftrnr", Value(1)}, {"plz_ort", Value("Essen")}});
  add(1, {{"auftrnr", Value(2)}, {"plz_ort", Value("Bottrop")}});
  const std::string mine = createFieldSearchIndex(Text("plz_ort"));
  ASSERT_TRUE(area(1).seek(Value("BOTT"), true));

  int up[2], down[2];
  ASSERT_EQ(::pipe(up), 0);
  ASSERT_EQ(::pipe(down), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The other workstation: its own thread has its own work areas, opened anew (own locks).
    char go = 0;
    int rc = 1;
    if (::read(down[0], &go, 1) == 1) {
      std::thread([&] {
        try {
          rt::db::areas().select(1);
          rt::db::useArea(false, "", (data() / "best").string(), "best", true);
          rt::db::WorkArea& wa = rt::db::areas().current();
          for (const char* ix : {"xauftrnr", "xname", "xanspnam", "xstrasse"})
            wa.ordListAdd((data() / (std::string(ix) + ".ntx")).string());
          const std::string theirs = createFieldSearchIndex(Text("plz_ort"));
          wa.ordListAdd(theirs);
          wa.ordSetFocus(5);
          if (!wa.seek(Value("ESS"), true) || wa.fieldGet(1).num() != 1) return;
          if (!wa.append()) return;
          wa.fieldPut(1, Value(3));
          wa.fieldPut(wa.fieldPos("plz_ort"), Value("Aachen"));
          wa.commit();
          wa.unlock();
          wa.close();
          rc = 0;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "peer: %s\n", e.what());
        }
      }).join();
      sv::cases::removeScratchDirectory();
    }
    char done = rc == 0 ? 'K' : 'N';
    (void)!::write(up[1], &done, 1);
    ::_exit(rc);
  }
  const char go = 'g';
  ASSERT_EQ(::write(down[1], &go, 1), 1);
  char done = 0;
  ASSERT_EQ(::read(up[0], &done, 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(done, 'K');
  EXPECT_FALSE(std::filesystem::exists(data() / "x5.ntx"));

  // The other's case: found by its number (the first this process hears of it), not in this x5,
  // and written through area 1 without a fault.
  rt::db::WorkArea& wa = area(1);
  EXPECT_FALSE(wa.seek(Value("AACHEN"), false));
  wa.ordSetFocus(1);
  ASSERT_TRUE(wa.seek(Value("     3"), false));
  ASSERT_TRUE(wa.rlock());
  wa.fieldPut(wa.fieldPos("plz_ort"), Value("Zwickau"));
  EXPECT_NO_THROW(wa.commit());
  wa.unlock();
  wa.ordSetFocus(5);
  EXPECT_TRUE(wa.seek(Value("ZWICK"), false));
  EXPECT_EQ(wa.recNo(), 3u);
  EXPECT_EQ(createFieldSearchIndex(Text("plz_ort")), mine);
}

}  // namespace
}  // namespace svtest
