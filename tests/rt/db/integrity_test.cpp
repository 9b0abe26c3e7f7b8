// Damage that other programs or a crash leave must never cost other records their data nor hang
// the process: a memo header pointing past the end, a free list into the tree, keys out of order,
// an index that belongs to another state of its table.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "fixture.h"
#include "rt/db/dbf.h"
#include "rt/db/ntx.h"
#include "rt/value/error.h"

namespace rt::db::test {
namespace {

using IntegrityTest = DbTest;

void putU32At(std::string& s, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Runs fn in a child process: "" when it ended in time, else what went wrong. A damaged file that
// makes fn loop for ever fails the test instead of hanging it.
std::string bounded(const std::function<void()>& fn, int seconds = 20) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string msg;
    try {
      fn();
    } catch (const std::exception& e) {
      msg = e.what();
    }
    (void)!::write(fds[1], msg.data(), msg.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  for (int i = 0; i < seconds * 100; ++i) {
    int st = 0;
    if (::waitpid(pid, &st, WNOHANG) == pid) {
      std::string out;
      char buf[512];
      ssize_t n;
      while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
      ::close(fds[0]);
      if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "child crashed";
      return out.empty() ? "ok" : out;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(fds[0]);
  return "hangs";
}

TEST_F(IntegrityTest, AMemoHeaderPointingBeyondTheFileCostsNoOtherRecordItsText) {
  createTable("m", Layout({{"NAME", 'C', 5, 0}, {"NOTIZ", 'M', 10, 0}}));
  useArea(false, "", "m", "", false);
  for (int i = 1; i <= 4; ++i) {
    wa().append();
    put("NOTIZ", Value::bytes("Text " + std::to_string(i)));
  }
  wa().close();
  std::string dbt = readFile("m.dbt");
  putU32At(dbt, 0, 0xFFFFFFFFu);
  writeFile("m.dbt", dbt);
  useArea(false, "", "m", "", false);
  wa().goTo(1);
  put("NOTIZ", Value::bytes(std::string(2000, 'a')));
  wa().goTo(2);
  put("NOTIZ", Value::bytes(std::string(2000, 'b')));
  // A reference beyond what 32 bits hold (a damaged record) gets a new place, not a wrapped one.
  wa().goTo(3);
  std::string rec = wa().recordBytes();
  wa().close();
  std::string dbf = readFile("m.dbf");
  const size_t rec3 = 32 + 2 * 32 + 1 + 2 * (1 + 5 + 10) + 1 + 5;
  std::string texts[] = {std::string(2000, 'a'), std::string(2000, 'b'), "Text 3", "Text 4"};
  useArea(false, "", "m", "", false);
  for (int r = 1; r <= 4; ++r) {
    wa().goTo(static_cast<std::uint32_t>(r));
    EXPECT_EQ(get("NOTIZ").text().bytes(), texts[r - 1]) << "record " << r;
  }
  wa().close();
  EXPECT_LT(std::filesystem::file_size(path("m.dbt")), 64u * 1024u);  // no hole of terabytes
  dbf.replace(rec3, 10, "4294967297");  // block 2^32 + 1: wrapped, it would be block 1
  writeFile("m.dbf", dbf);
  // Told as damage (the note lies past the end); taken as it stands, the record has no note.
  std::vector<std::string> told;
  setDamagedTableHandler([&](const Error& e, bool) -> std::optional<bool> {
    told.push_back(e.description());
    return true;
  });
  useArea(false, "", "m", "", false);
  setDamagedTableHandler({});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("records 3"), std::string::npos) << told[0];
  EXPECT_LT(std::filesystem::file_size(path("m.dbt")), 64u * 1024u);
  wa().goTo(3);
  EXPECT_EQ(get("NOTIZ").text().bytes(), "");
  wa().goTo(3);
  put("NOTIZ", Value::bytes("neu"));
  wa().goTo(1);
  EXPECT_EQ(get("NOTIZ").text().bytes(), texts[0]);
  wa().goTo(3);
  EXPECT_EQ(get("NOTIZ").text().bytes(), "neu");
  (void)rec;
}

TEST_F(IntegrityTest, AFreeListIntoTheTreeIsDroppedNotFollowed) {
  createTable("f", Layout({{"NAME", 'C', 30, 0}}));
  useArea(false, "", "f", "", false);
  for (int i = 0; i < 300; ++i) {
    wa().append();
    put("NAME", Value::bytes("K" + std::to_string(1000 + (i * 7919) % 300)));
  }
  wa().createIndex(path("xf.ntx"), "", Text("NAME"), [this] { return get("NAME"); }, false);
  wa().close();
  std::string ntx = readFile("xf.ntx");
  putU32At(ntx, 8, 1024);  // the first leaf, in use
  writeFile("xf.ntx", ntx);
  {
    auto x = NtxIndex::open(path("xf.ntx"), OpenMode::ReadOnly);
    auto problems = x->check(300);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "free page 1024 is in use by the tree");
  }
  setExprCompiler([](const Text&, int) -> Expr { return [] { return areas().current().fieldGet(1); }; });
  useArea(false, "", "f", "", true);
  wa().ordListAdd(path("xf.ntx"));
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(wa().append());
    put("NAME", Value::bytes("A" + std::to_string(i)));
    wa().commit();
    wa().unlock();
  }
  setExprCompiler({});
  auto x = NtxIndex::open(path("xf.ntx"), OpenMode::ReadOnly);
  auto problems = x->check(360);
  EXPECT_TRUE(problems.empty()) << problems[0];
  int n = 0;
  x->forEach([&](const NtxEntry&) { ++n; });
  EXPECT_EQ(n, 360);
}

// Keys out of order (one key changed in the file) made skips go round: 1, 2, 3, 4, 3, 4 ...
TEST_F(IntegrityTest, KeysOutOfOrderGiveTheDamagedIndexErrorInsteadOfGoingRound) {
  createTable("t", Layout({{"NAME", 'C', 8, 0}}));
  useArea(false, "", "t", "", false);
  for (const char* k : {"T1", "T2", "T3", "T4"}) {
    wa().append();
    put("NAME", Value(k));
  }
  wa().createIndex(path("t.ntx"), "", Text("NAME"), [this] { return get("NAME"); }, false);
  wa().close();
  std::string ntx = readFile("t.ntx");
  ntx.replace(ntx.find("T3      "), 8, "TZ      ");
  writeFile("t.ntx", ntx);
  // Each way of walking, also past a deleted record inside the loop.
  const std::function<void(WorkArea&)> walks[] = {
      [](WorkArea& w) { w.eval([] {}); },
      [](WorkArea& w) { w.locate([] { return Value(false); }); },
      [](WorkArea& w) {
        for (w.goTop(); !w.eof();) w.skip();
      },
      [](WorkArea& w) {
        w.eval([&w] { w.deleteRecord(); });  // everything hidden: the top lies beyond the loop
        w.goTop();
      },
      [](WorkArea& w) {
        w.eval([&w] { w.deleteRecord(); });
        w.seek(Value("T"));
      },
  };
  for (size_t i = 0; i < std::size(walks); ++i) {
    std::string got = bounded([&] {
      setExprCompiler([](const Text&, int) -> Expr { return [] { return areas().current().fieldGet(1); }; });
      set(rt::sys::Setting::Deleted, Value(true));
      useArea(false, "", "t", "", false);
      wa().ordListAdd(path("t.ntx"));
      walks[i](wa());
    });
    EXPECT_NE(got.find("damaged index"), std::string::npos) << "walk " << i << ": " << got;
    EXPECT_NE(got.find("t.ntx"), std::string::npos) << "walk " << i << ": " << got;
  }
  // An entry written twice (another way a run of equal keys can go round).
  NtxIndex::build(path("d.ntx"), NtxInfo{Text("NAME"), "", 8, 0, false}, "T1      T1      T1      ", {1, 1, 2});
  std::string got = bounded([&] {
    setExprCompiler([](const Text&, int) -> Expr { return [] { return areas().current().fieldGet(1); }; });
    useArea(false, "", "t", "", false);
    wa().ordListAdd(path("d.ntx"));
    wa().eval([] {});
  });
  EXPECT_NE(got.find("damaged index"), std::string::npos) << got;
}

// The page graphs of the damaged indexes that hung: a page that is its own child, a leaf whose
// child is the root (a cycle through a depth no tree of this size has), one page under two parents.
TEST_F(IntegrityTest, PageGraphsWithCyclesOrSharedPagesNeverHang) {
  createTable("g", Layout({{"NAME", 'C', 8, 0}}));
  useArea(false, "", "g", "", false);
  for (int i = 0; i < 300; ++i) {
    wa().append();
    put("NAME", Value::bytes("K" + std::to_string(1000 + i)));
  }
  wa().createIndex(path("g.ntx"), "", Text("NAME"), [this] { return get("NAME"); }, false);
  wa().close();
  const std::string good = readFile("g.ntx");
  auto u16 = [](const std::string& s, size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8); };
  auto u32 = [&](const std::string& s, size_t at) { return u16(s, at) | u16(s, at + 2) << 16; };
  const std::uint32_t root = u32(good, 4);
  auto childAt = [&](const std::string& s, std::uint32_t page, int item) { return page + u16(s, page + 2 + 2 * static_cast<size_t>(item)); };
  ASSERT_GE(u16(good, root), 2u) << "the tree needs two levels";
  const std::uint32_t leaf = u32(good, childAt(good, root, 0));
  ASSERT_NE(leaf, 0u);
  struct Case {
    const char* what;
    std::uint32_t at, to;
  } cases[] = {
      {"a page that is its own child", childAt(good, root, 0), root},
      {"a leaf whose child is the root", childAt(good, leaf, 0), root},
      {"a page under two parents", childAt(good, root, 1), leaf},
  };
  const std::function<void(WorkArea&)> walks[] = {
      [](WorkArea& w) { w.eval([] {}); },
      [](WorkArea& w) {
        for (w.goBottom(); !w.bof();) w.skip(-1);
      },
      [](WorkArea& w) { w.locate([] { return Value(false); }); },
  };
  const std::function<void(WorkArea&)> others[] = {
      [](WorkArea& w) { w.seek(Value("K1")); },
      [](WorkArea& w) { w.goPosition(50); },
      [](WorkArea& w) {
        w.append();
        w.fieldPut(1, Value("K0"));
        w.commit();
      },
  };
  for (const Case& c : cases) {
    std::string bad = good;
    putU32At(bad, c.at, c.to);
    auto run = [&](const std::function<void(WorkArea&)>& fn) {
      writeFile("g.ntx", bad);
      return bounded([&] {
        setExprCompiler([](const Text&, int) -> Expr { return [] { return areas().current().fieldGet(1); }; });
        useArea(false, "", "g", "", false);
        wa().ordListAdd(path("g.ntx"));
        fn(wa());
      });
    };
    // A walk over all keys forwards meets the damage: the damaged-index error naming the file.
    std::string got = run(walks[0]);
    EXPECT_NE(got.find("damaged index"), std::string::npos) << c.what << ": " << got;
    EXPECT_NE(got.find("g.ntx"), std::string::npos) << c.what << ": " << got;
    // Other walks, a seek, a position or a write may pass by it (a backward walk re-finds each key
    // from the root and can miss the page under two parents), but never hang nor crash.
    for (const auto& fn : {walks[1], walks[2], others[0], others[1], others[2]}) {
      got = run(fn);
      EXPECT_TRUE(got == "ok" || got.find("damaged index") != std::string::npos) << c.what << ": " << got;
    }
    writeFile("g.ntx", bad);
    got = bounded([&] {
      auto problems = NtxIndex::open(path("g.ntx"), OpenMode::ReadOnly)->check(300);
      if (problems.empty()) throw std::runtime_error("check found nothing");
    });
    EXPECT_TRUE(got == "ok" || got.find("damaged index") != std::string::npos) << c.what << ": " << got;
  }
}

TEST_F(IntegrityTest, AnIndexOfAnotherStateOfItsTableIsRefusedUntilRebuilt) {
  createTable("p", Layout({{"NAME", 'C', 8, 0}}));
  useArea(false, "", "p", "", false);
  for (int i = 0; i < 10; ++i) {
    wa().append();
    put("NAME", Value::bytes("N" + std::to_string(i)));
    if (i % 2) wa().deleteRecord();
  }
  auto key = [this] { return get("NAME"); };
  wa().createIndex(path("xp.ntx"), "", Text("NAME"), key, false);
  wa().ordListClear();
  wa().pack();  // the index was not open: it still describes ten records
  EXPECT_EQ(wa().lastRec(), 5u);
  setExprCompiler([key](const Text&, int) -> Expr { return key; });
  try {
    wa().ordListAdd(path("xp.ntx"));
    ADD_FAILURE() << "a stale index opened";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Corruption);
    EXPECT_EQ(e.filename(), path("xp.ntx"));
    EXPECT_EQ(e.operation(), "OrdListAdd");
    EXPECT_NE(e.description().find("record 10 beyond the last record 5"), std::string::npos) << e.what();
  }
  EXPECT_EQ(wa().ordCount(), 0);
  // Rebuilt, it serves; appends from another open of the table keep it in step.
  wa().createIndex(path("xp.ntx"), "", Text("NAME"), key, false);
  wa().close();
  useArea(false, "", "p", "", true);
  wa().ordListAdd(path("xp.ntx"));
  ASSERT_TRUE(wa().append());
  put("NAME", Value("Z"));
  wa().close();
  useArea(false, "", "p", "", true);
  wa().ordListAdd(path("xp.ntx"));
  EXPECT_EQ(wa().ordCount(), 1);
  setExprCompiler({});
  // A zapped table's old index is refused too; one written by a program that keeps no counts opens.
  std::string ntx = readFile("xp.ntx");
  wa().close();
  useArea(false, "", "p", "", false);
  wa().zap();
  writeFile("xp.ntx", ntx);
  EXPECT_THROW(wa().ordListAdd(path("xp.ntx")), Error);
  std::fill(ntx.begin() + 548, ntx.begin() + 564, '\0');
  writeFile("xp.ntx", ntx);
  setExprCompiler([key](const Text&, int) -> Expr { return key; });
  wa().ordListAdd(path("xp.ntx"));
  setExprCompiler({});
  EXPECT_EQ(wa().ordCount(), 1);
}

// With someone to tell, a damaged index met in use is dealt with, never left to end the step: built
// anew from the table when this open is alone on it (a cycle found by a walk, a file cut short),
// else read through a private copy while the table takes no writes and the file stays as it is.
TEST_F(IntegrityTest, ADamagedIndexIsBuiltAnewWhenAloneElseReadByACopyWithTheTableReadOnly) {
  createTable("t", Layout({{"NAME", 'C', 8, 0}}));
  useArea(false, "", "t", "", false);
  for (const char* k : {"T1", "T2", "T3", "T4"}) {
    wa().append();
    put("NAME", Value(k));
  }
  auto key = [this] { return get("NAME"); };
  wa().createIndex(path("t.ntx"), "", Text("NAME"), key, false);
  wa().close();
  const std::string sound = readFile("t.ntx");
  struct Told {
    std::string file, table, aside, clause;
    bool rebuilt;
  };
  std::vector<Told> told;
  setDamagedIndexNotice([&](const Error& e, const std::string& table, const std::string& aside, bool rebuilt) {
    told.push_back({e.filename(), table, aside, e.args().empty() ? "" : e.args()[0].text().toUtf8(), rebuilt});
  });
  setExprCompiler([key](const Text&, int) -> Expr { return key; });
  std::vector<std::string> walked;
  auto walk = [&] {
    walked.clear();
    for (wa().goTop(); !wa().eof(); wa().skip()) walked.push_back(getS("NAME"));
  };
  const std::vector<std::string> all{"T1      ", "T2      ", "T3      ", "T4      "};
  for (const char* damage : {"keys out of order", "cut short"}) {
    SCOPED_TRACE(damage);
    std::string ntx = sound;
    if (std::string(damage) == "cut short") ntx.resize(ntx.size() - 2);
    else ntx.replace(ntx.find("T3      "), 8, "TZ      ");
    writeFile("t.ntx", ntx);
    told.clear();
    useArea(false, "", "t", "", false);
    wa().ordListAdd(path("t.ntx"));
    walk();
    EXPECT_EQ(walked, all);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].file, path("t.ntx"));
    EXPECT_TRUE(told[0].rebuilt);
    EXPECT_TRUE(wa().seek(Value("T3")));
    wa().close();
    EXPECT_TRUE(NtxIndex::open(path("t.ntx"), OpenMode::ReadOnly)->check(4).empty());
  }

  // Another open of the table (as another workstation's) keeps the file from being replaced.
  std::string cut = sound;
  cut.resize(cut.size() - 2);
  writeFile("t.ntx", cut);
  told.clear();
  useArea(false, "", "t", "other", true);
  areas().select(2);
  useArea(false, "", "t", "", true);
  wa().ordListAdd(path("t.ntx"));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FALSE(told[0].rebuilt);
  EXPECT_EQ(wa().ordCount(), 1);
  EXPECT_TRUE(wa().seek(Value("T3")));
  EXPECT_EQ(wa().recNo(), 3u);
  walk();
  EXPECT_EQ(walked, all);
  wa().goTo(1);
  ASSERT_TRUE(wa().rlock());
  try {
    put("NAME", Value("X"));
    ADD_FAILURE() << "a write into a table whose index could not be kept";
  } catch (const Error& e) {
    EXPECT_EQ(e.operation(), "IndexHeld");
    EXPECT_EQ(e.filename(), path("t.ntx"));
  }
  EXPECT_THROW(wa().append(), Error);
  // The copy is made again when the other open appends.
  areas().select(1);
  ASSERT_TRUE(wa().append());
  put("NAME", Value("T0"));
  wa().unlock();
  areas().select(2);
  EXPECT_TRUE(wa().seek(Value("T0")));
  EXPECT_EQ(wa().recNo(), 5u);
  EXPECT_EQ(readFile("t.ntx"), cut);
  areas().closeAll();

  // Written over in place while held alone, its length kept: found before this open's pages go into
  // the other program's bytes (a text is set aside whole), then built anew with the record written.
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "a text" : "another tree state");
    ::unlink(path("t.ntx").c_str());
    useArea(false, "", "t", "", false);
    wa().createIndex(path("t.ntx"), "", Text("NAME"), key, false);
    std::string bytes = readFile("t.ntx");
    if (text) {
      std::string words;
      while (words.size() < bytes.size()) words += "Notizen zum Fall, kein Index\r\n";
      bytes = words.substr(0, bytes.size());
    } else {
      ++bytes[2];  // the update counter, as another program's write leaves it
    }
    writeFile("t.ntx", bytes);  // in place: the open's descriptor still names this file
    told.clear();
    wa().goTo(2);
    ASSERT_TRUE(wa().rlock());
    put("NAME", Value(text ? "T2X" : "T2Y"));
    wa().unlock();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].rebuilt);
    if (text) {
      ASSERT_FALSE(told[0].aside.empty());
      EXPECT_EQ(readFile(std::filesystem::path(told[0].aside).filename().string()), bytes);
    } else {
      EXPECT_EQ(told[0].clause, "sie wurde während der Arbeit von einem anderen Programm überschrieben");
    }
    EXPECT_TRUE(wa().seek(Value(text ? "T2X" : "T2Y")));
    EXPECT_EQ(wa().recNo(), 2u);
    wa().close();
    EXPECT_TRUE(NtxIndex::open(path("t.ntx"), OpenMode::ReadOnly)->check(5).empty());
  }
  // The open's own writes, many in a row, are never taken for another program's.
  useArea(false, "", "t", "", false);
  wa().ordListAdd(path("t.ntx"));
  told.clear();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(wa().append());
    put("NAME", Value(Text::fromUtf8("N" + std::to_string(i))));
  }
  EXPECT_TRUE(told.empty());
  areas().closeAll();
  setExprCompiler({});
  setDamagedIndexNotice({});
}

}  // namespace
}  // namespace rt::db::test
