// NTX: the tree stays sound and ordered through builds, inserts and removals; seeks, orders and
// index upkeep in work areas; damaged files fail clearly.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <set>

#include "fixture.h"
#include "rt/db/ntx.h"
#include "rt/value/error.h"

namespace rt::db::test {
namespace {

using NtxTest = DbTest;

// Pairs come back in the order the tree walk yields them. Since std::pair compares by key and then
// by record number, the result can be held directly against a std::set or a sorted vector.
std::vector<std::pair<std::string, std::uint32_t>> entries(NtxIndex& x) {
  std::vector<std::pair<std::string, std::uint32_t>> v;
  x.forEach([&](const NtxEntry& e) { v.emplace_back(e.key, e.recno); });
  return v;
}

// Random inserts and removals against a reference set, for a small page (many splits and
// merges) and a normal one.
TEST_F(NtxTest, RandomUpdatesKeepTheTreeSoundAndOrdered) {
  // A 100-byte key leaves room for only a few entries in a page, so the same steps split and merge
  // pages far more often than with 6 bytes.
  for (int keySize : {100, 6}) {
    NtxInfo info{Text("k"), "T", keySize, 0, false};
    std::string p = path("r" + std::to_string(keySize) + ".ntx");
    NtxIndex::build(p, info, {}, {});
    auto x = NtxIndex::open(p, OpenMode::Exclusive);
    std::set<std::pair<std::string, std::uint32_t>> ref;
    // The seed is fixed, so a failure repeats with the same steps.
    std::mt19937 rng(keySize);
    for (int step = 0; step < 3000; ++step) {
      std::string k = std::to_string(rng() % 200);
      // Keys are blank-padded to the full key length. The number has at most three digits, so
      // resize never cuts it.
      k.resize(static_cast<size_t>(keySize), ' ');
      std::uint32_t r = rng() % 50 + 1;
      // About two steps in three insert, so the tree grows overall while still losing entries
      // along the way. With nothing to remove, the step inserts instead.
      if (rng() % 3 != 0 || ref.empty()) {
        // The set decides first: a pair of key and record number that is already present is not
        // inserted into the tree a second time.
        if (ref.insert({k, r}).second) x->insert(k, r);
      } else {
        auto it = ref.begin();
        std::advance(it, static_cast<long>(rng() % ref.size()));
        // The tree removal comes before the erase, because erasing from the set invalidates the
        // iterator that supplies the key.
        EXPECT_TRUE(x->remove(it->first, it->second));
        ref.erase(it);
      }
      if (step % 500 == 0) {
        // check returns a list of problems. The message indexes into it only when the assertion
        // fails, and then the list has an element.
        ASSERT_TRUE(x->check(0).empty()) << x->check(0)[0];
      }
    }
    auto problems = x->check(0);
    EXPECT_TRUE(problems.empty()) << problems[0];
    auto got = entries(*x);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ref.begin(), ref.end())) << "key size " << keySize;
    // Generated keys hold only digits and blanks, so this key is surely absent; remove must report
    // that by returning false.
    EXPECT_FALSE(x->remove(std::string(static_cast<size_t>(keySize), 'z'), 1));
    // Reopened, the same entries come back.
    x.reset();
    // The reset has to come first: the right side of the assignment runs before the old object is
    // released, so the exclusive handle would still be open.
    x = NtxIndex::open(p, OpenMode::Shared);
    got = entries(*x);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), ref.begin(), ref.end()));
    // Everything removed: an empty, sound tree.
    x.reset();
    x = NtxIndex::open(p, OpenMode::Exclusive);
    // The set is walked in ascending order, so each removal takes the smallest entry left in the
    // tree.
    for (auto& e : ref) ASSERT_TRUE(x->remove(e.first, e.second));
    EXPECT_TRUE(x->check(0).empty());
    NtxEntry e;
    EXPECT_FALSE(x->first(e));
  }
}

TEST_F(NtxTest, BottomUpBuildSortsAndStepsBothWays) {
  std::mt19937 rng(7);
  // 20000 records share at most 5000 keys, so many keys are equal and the record number has to
  // settle their order.
  const int n = 20000;
  std::string keys;
  std::vector<std::uint32_t> recs;
  std::vector<std::pair<std::string, std::uint32_t>> ref;
  for (int i = 1; i <= n; ++i) {
    std::string k = std::to_string(rng() % 5000);
    k.resize(8, ' ');
    // build takes the keys as one flat string of fixed-width pieces, parallel to recs: record i
    // has its 8 bytes at 8 * (i - 1). They are handed over unsorted; only the reference is sorted
    // here.
    keys += k;
    recs.push_back(static_cast<std::uint32_t>(i));
    ref.emplace_back(k, i);
  }
  std::sort(ref.begin(), ref.end());
  NtxIndex::build(path("b.ntx"), NtxInfo{Text("Upper( name )"), "NAME", 8, 0, false}, keys, recs);
  auto x = NtxIndex::open(path("b.ntx"), OpenMode::Exclusive);
  EXPECT_EQ(x->info().keyExpr.bytes(), "Upper( name )");  // kept exactly, blanks and all
  EXPECT_TRUE(x->check(n).empty());
  EXPECT_TRUE(entries(*x) == ref);
  NtxEntry e;
  ASSERT_TRUE(x->last(e));
  // Counting starts at 1 because last has already delivered an entry. The same object serves as
  // the start and the result of each backward step.
  int back = 1;
  while (x->prev(e, e)) ++back;
  EXPECT_EQ(back, n);
  EXPECT_EQ(x->check(n / 2).empty(), false);  // record numbers beyond the table are reported
}

TEST_F(NtxTest, DamagedIndexesGiveAClearError) {
  NtxIndex::build(path("d.ntx"), NtxInfo{Text("name"), "", 10, 0, false}, std::string(30, 'a'), {1, 2, 3});
  std::string good = readFile("d.ntx");
  // Returns a copy of the good file with v written at the given offset, low byte first: 1500 is
  // 0x05DC and becomes DC 05 00 00.
  auto withU32 = [&](size_t at, std::uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
  };
  // Each case breaks one thing. The tree page starts at 1024 with its item count, where 0x7F
  // claims 127 items. The first item offset follows at 1026; bytes FF 03 make it 1023, the last
  // byte of the page, so the item would run over the end. The last case aims past the count and 51
  // two-byte offsets, at 1128, where the first item begins with its child page.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated header", good.substr(0, 500)},
      {"root page offset out of range", withU32(4, 999 * 1024)},
      {"root not on a page boundary", withU32(4, 1500)},
      {"item count beyond the page", [&] { auto s = good; s[1024] = '\x7F'; return s; }()},
      {"item offset out of range", [&] { auto s = good; s[1026] = '\xFF'; s[1027] = '\x03'; return s; }()},
      {"child page offset out of range", withU32(1024 + 2 + 2 * 51 + 0, 77 * 1024)},
  };
  for (auto& c : cases) {
    writeFile("d.ntx", c.bytes);
    try {
      // The index lives inside the try block, so it is gone before the next case overwrites the
      // file.
      auto x = NtxIndex::open(path("d.ntx"), OpenMode::Shared);
      NtxEntry e;
      // Reading the first entry makes the tree page be used, so damage that open does not notice
      // still has to surface here.
      x->first(e);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Corruption) << c.what << ": " << e.what();
      EXPECT_NE(e.filename().find("d.ntx"), std::string::npos) << c.what;
    }
  }
}

// What lies at an index's path before one is built over it: an index cut, grown or emptied is
// damaged (built over); a table, a memo file or a text is no index and is never built over.
TEST_F(NtxTest, AFileIsJudgedBeforeAnIndexIsBuiltOverIt) {
  const NtxInfo info{Text("name"), "", 10, 0, false};
  NtxIndex::build(path("d.ntx"), info, std::string(30, 'a'), {1, 2, 3});
  const std::string good = readFile("d.ntx");
  std::string memo(512, '\0');
  memo[0] = 6;  // its next free block
  memo[16] = 3;
  // A sound index with only its first byte changed, so size and remaining content cannot be what
  // tells it apart.
  std::string table = good;
  table[0] = 3;
  using K = IndexFileState;
  struct Case {
    const char* what;
    // nullopt means no file at all, while an empty string means a file of zero bytes. The two are
    // judged differently: Missing and Damaged.
    std::optional<std::string> bytes;
    K::Kind kind;
  } cases[] = {
      {"missing", std::nullopt, K::Missing},
      {"whole", good, K::Whole},
      {"cut by a byte", good.substr(0, good.size() - 1), K::Damaged},
      {"cut inside the header", good.substr(0, 500), K::Damaged},
      {"grown", good + "GARBAGE", K::Damaged},
      {"emptied", std::string(), K::Damaged},
      {"a page cut off", good.substr(0, 1024), K::Damaged},
      {"a table", table, K::Foreign},
      {"a memo file", memo, K::Foreign},
      {"a text", std::string("Notizen, kein Index\r\n"), K::Foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, so that "missing" does not find an old file.
    std::filesystem::remove(path("d.ntx"));
    if (c.bytes) writeFile("d.ntx", *c.bytes);
    // Judging comes before build, which replaces the file when it accepts it.
    const IndexFileState s = NtxIndex::judgeFile(path("d.ntx"));
    EXPECT_EQ(s.kind, c.kind) << s.what;
    if (c.kind == K::Damaged) {
      EXPECT_FALSE(s.clause.empty());
    }
    try {
      NtxIndex::build(path("d.ntx"), info, std::string(20, 'b'), {1, 2});
      // Reached only if build accepted the path, which it must not do for a foreign file.
      EXPECT_NE(c.kind, K::Foreign) << "built over";
      EXPECT_EQ(NtxIndex::judgeFile(path("d.ntx")).kind, K::Whole);
    } catch (const Error& e) {
      EXPECT_EQ(c.kind, K::Foreign) << e.what();
      EXPECT_EQ(e.code(), ErrorCode::Create);
      // A refused file must be left as it was, byte for byte.
      EXPECT_EQ(readFile("d.ntx"), *c.bytes);
    }
  }
}

// ---- in work areas, with key callbacks standing in for compiled key texts
class AreaNtxTest : public DbTest {
 protected:
  // Records are numbered from 1 in the order of the rows; the expected lists in the tests rely on
  // this. The callers index afterwards, as the area must be open first.
  void fill(const std::vector<std::pair<const char*, int>>& rows) {
    createTable("p", Layout({{"NAME", 'C', 10, 0}, {"NR", 'N', 6, 2}}));
    useArea(false, "", "p", "", false);
    for (auto& [n, v] : rows) {
      wa().append();
      put("NAME", Value(n));
      put("NR", Value(v));
    }
    wa().commit();
  }
  // The key text and the callback state the same key twice and must be changed together.
  // Upper-casing makes the order ignore case, so "meier" and "MEIER" are equal keys.
  void indexOnName(bool unique = false) {
    wa().createIndex(path("xname.ntx"), "NAME", Text("Upper( name )"),
                     [this] { return Value(get("NAME").text().upper()); }, unique);
  }
  // Walks the area in its current order, with filter and deleted setting applied. It moves the
  // record pointer and leaves it at end of file, so a test that needs a certain record must go
  // there again.
  std::vector<std::uint32_t> order() {
    std::vector<std::uint32_t> v;
    for (wa().goTop(); !wa().eof(); wa().skip()) v.push_back(wa().recNo());
    return v;
  }
};

TEST_F(AreaNtxTest, SeekExactPartialOverlongAndSoft) {
  fill({{"meier", 1}, {"Abel", 2}, {"Zorn", 3}, {"Maier", 4}, {"MEIER", 5}});
  indexOnName();
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{2, 4, 1, 5, 3}));
  // The index reads ABEL 2, MAIER 4, MEIER 1, MEIER 5, ZORN 3. So "MB" stops softly at record 1
  // yet counts as not found, and the empty key matches the very first entry.
  struct Case {
    const char* key;
    bool soft;
    bool found;
    std::uint32_t recno;  // 0: end of file
  } cases[] = {
      {"MEIER", false, true, 1},              // first of equal keys: lowest record number
      {"MA", false, true, 4},                 // partial key matches its prefix
      {"MEIER     XYZ", false, true, 1},      // longer than the key: compared over the key length
      {"MEIERX", false, false, 0},
      {"MB", true, false, 1},                 // soft: the next greater key
      {"ZZZ", true, false, 0},                // soft past the last key: end of file
      {"", false, true, 2},
  };
  for (auto& c : cases) {
    bool f = wa().seek(Value(c.key), c.soft);
    EXPECT_EQ(f, c.found) << c.key;
    EXPECT_EQ(wa().found(), c.found) << c.key;
    if (c.recno) EXPECT_EQ(wa().recNo(), c.recno) << c.key;
    else EXPECT_TRUE(wa().eof()) << c.key;
  }
  // A later skip goes on from the sought record in index order.
  wa().seek(Value("MAIER"));
  // From MAIER (4) the next key is MEIER (1), not record 5 as in the table. Two steps back from
  // there pass 4 and reach ABEL (2).
  wa().skip();
  EXPECT_EQ(wa().recNo(), 1u);
  wa().skip(-2);
  EXPECT_EQ(wa().recNo(), 2u);
}

TEST_F(AreaNtxTest, DeletedRecordsAreHiddenFromSeeksAndSkips) {
  fill({{"A", 1}, {"B", 2}, {"B", 3}, {"C", 4}});
  indexOnName();
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  wa().goTo(2);
  wa().deleteRecord();
  // Record 2 holds the first B but is hidden, so the seek must move on to the next equal key.
  EXPECT_TRUE(wa().seek(Value("B")));
  EXPECT_EQ(wa().recNo(), 3u);
  wa().goTo(3);
  wa().deleteRecord();
  EXPECT_FALSE(wa().seek(Value("B")));
  EXPECT_TRUE(wa().eof());
  EXPECT_FALSE(wa().seek(Value("B"), true));
  EXPECT_EQ(wa().recNo(), 4u);  // soft: the next visible key
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 4}));
  // Going to a record by number still reaches a hidden one; otherwise it could not be recalled. No
  // reindexing is needed for it to reappear in its place.
  wa().goTo(2);
  wa().recall();
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 2, 4}));
}

TEST_F(AreaNtxTest, IndexesFollowAppendsWritesAndTheSecondOrder) {
  fill({{"C", 1}, {"A", 2}});
  indexOnName();
  // The index created last takes control, so the next walk follows NR.
  wa().createIndex(path("xnr.ntx"), "NR", Text("nr"), [this] { return get("NR"); }, false);
  wa().append();
  put("NAME", Value("B"));
  put("NR", Value(-5.5));
  wa().goTo(1);
  // Negative numbers must sort by value. Compared as plain padded text, " -5.50" would come before
  // "-12.25", because a blank is less than a minus sign.
  put("NR", Value(-12.25));
  wa().commit();
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 3, 2}));  // -12.25, -5.5, 2
  EXPECT_TRUE(wa().seek(Value(-5.5)));
  EXPECT_EQ(wa().recNo(), 3u);
  // ordSetFocus returns the order that was in control before, here the second.
  EXPECT_EQ(wa().ordSetFocus(1), 2);
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{2, 3, 1}));
  wa().goTo(2);
  // Changes the key of the controlling order itself: record 2 moves from A at the front to D at
  // the end.
  put("NAME", Value("D"));
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{3, 1, 2}));
  // Order 0 is plain record order. Both indexes stay open, as the checks below show.
  wa().ordSetFocus(0);
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 2, 3}));
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(wa().order(i).ntx->check(3).empty());
  // Reopened from the files, the orders read the same (the key text compiled by a stand-in for
  // the language).
  setExprCompiler([](const Text& src, int area) -> Expr {
    // The returned callbacks keep the area number and look the area up at each evaluation. An
    // unknown text gives an empty Expr.
    if (src.bytes() == "nr") return [area] { return areas().area(area).fieldGet(2); };
    if (src.bytes() != "Upper( name )") return {};
    return [area] { return Value(areas().area(area).fieldGet(1).text().upper()); };
  });
  wa().close();
  useArea(false, "", "p", "", false);
  wa().ordListAdd(path("xname.ntx"));
  wa().ordListAdd(path("xnr.ntx"));
  EXPECT_EQ(wa().ordNumber(), 1);  // the first added controls
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{3, 1, 2}));
  EXPECT_EQ(wa().orderName(2), "NR");
  // The compiler is set outside the work area, so it is taken back here rather than left for other
  // tests.
  setExprCompiler({});
}

TEST_F(AreaNtxTest, UniqueIndexKeepsOneRecordPerKey) {
  fill({{"X", 1}, {"Y", 2}, {"X", 3}});
  indexOnName(true);
  // Of the two X records the first stays in the index and record 3 is left out. The later record
  // 4, also X, gets no entry either, though it is in the table.
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 2}));
  wa().append();
  put("NAME", Value("X"));
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(AreaNtxTest, PackAndZapWithIndexesOpen) {
  fill({{"D", 1}, {"C", 2}, {"B", 3}, {"A", 4}});
  indexOnName();
  wa().goTo(2);
  wa().deleteRecord();
  wa().pack();
  EXPECT_EQ(wa().lastRec(), 3u);
  // Packing renumbers the records to D 1, B 2, A 3, so entries with the old numbers would point at
  // the wrong records.
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{3, 2, 1}));
  EXPECT_TRUE(wa().order(1).ntx->check(3).empty());
  wa().seek(Value("B"));
  EXPECT_EQ(getS("NAME"), "B         ");
  wa().zap();
  EXPECT_EQ(wa().lastRec(), 0u);
  EXPECT_TRUE(order().empty());
  // What remains is a 32-byte header, 32 bytes for each of the two fields, the header terminator
  // and the end-of-file byte: 98 bytes.
  EXPECT_EQ(readFile("p.dbf").size(), 32u + 2 * 32 + 1 + 1);
  wa().append();
  put("NAME", Value("Q"));
  // Numbering starts again at 1 after zap, and the emptied index takes new entries.
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1}));
}

TEST_F(AreaNtxTest, FilterAndPositions) {
  fill({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
  indexOnName();
  wa().setFilter([this] { return Value(static_cast<int>(get("NR").num()) % 2 == 1); }, Text("nr % 2 = 1"));
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{1, 3, 5}));
  wa().clearFilter();
  // Positions are percentages along the order: 100 lands on the last record and 0 on the first.
  // Reading a position back is tested only against the middle, not for an exact value.
  wa().goPosition(100);
  EXPECT_EQ(wa().recNo(), 5u);
  wa().goPosition(0);
  EXPECT_EQ(wa().recNo(), 1u);
  EXPECT_LT(wa().position(), 50);
  wa().goBottom();
  EXPECT_GT(wa().position(), 50);
}

}  // namespace
}  // namespace rt::db::test
