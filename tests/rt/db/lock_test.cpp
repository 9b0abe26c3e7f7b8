// Several processes on one data directory: record locks, exclusive opens, erasing files in use,
// and concurrent appends. Each helper is a real process (fork) that opens its files itself.
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "rt/db/fileio.h"
#include "rt/db/ntx.h"
#include "rt/db/paths.h"
#include "rt/db/saveunit.h"
#include "rt/value/error.h"

namespace rt::db::test {
namespace {
// Microseconds each share-byte lock of this process waits before it is taken: the gap between an
// open and its lock as a loaded machine or a slow share widens it.
int gSlowShareLocks = 0;
}  // namespace
}  // namespace rt::db::test

// The engine's lock calls pass through here (this program's fcntl comes first), so that a test can
// slow them.
extern "C" int fcntl(int fd, int cmd, ...) {
  using Real = int (*)(int, int, ...);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fcntl"));
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (cmd == F_OFD_SETLK && rt::db::test::gSlowShareLocks > 0) {
    const auto* fl = static_cast<const struct flock*>(arg);
    if (fl->l_type != F_UNLCK && fl->l_start == rt::db::kShareByte) ::usleep(static_cast<useconds_t>(rt::db::test::gSlowShareLocks));
  }
  return real(fd, cmd, arg);
}

namespace rt::db::test {
namespace {

// A child process talking over two pipes: it reports with say(), waits with hear().
class Peer {
 public:
  explicit Peer(const std::function<void(Peer&)>& body) {
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up_[0]);
      ::close(down_[1]);
      int rc = 0;
      try {
        body(*this);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "peer: %s\n", e.what());
        rc = 3;
      }
      ::_exit(rc);
    }
    ::close(up_[1]);
    ::close(down_[0]);
  }
  ~Peer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // Child side.
  void say(char c) { (void)!::write(up_[1], &c, 1); }
  char hear() {
    char c = 0;
    return ::read(down_[0], &c, 1) == 1 ? c : 0;
  }
  // Parent side.
  char listen() {
    char c = 0;
    return ::read(up_[0], &c, 1) == 1 ? c : 0;
  }
  void tell(char c) { (void)!::write(down_[1], &c, 1); }
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Child side: has the parent told something not yet heard?
  bool told() {
    pollfd f{down_[0], POLLIN, 0};
    return ::poll(&f, 1, 0) == 1;
  }
  int wait() {
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

 private:
  pid_t pid_ = -1;
  int up_[2]{}, down_[2]{};
};

using LockTest = DbTest;


TEST_F(LockTest, RecordLockIsRefusedToTheOtherUntilReleasedOrTheHolderDies) {
  createTable("t", Layout({{"A", 'C', 5, 0}}));
  useArea(false, "", "t", "", true);
  for (int i = 0; i < 3; ++i) wa().append();
  wa().unlock();
  {
    Peer holder([](Peer& p) {
      useArea(false, "", "t", "", true);
      areas().current().goTo(2);
      p.say(areas().current().rlock() ? 'L' : 'x');
      p.hear();  // release on request
      areas().current().unlock();
      p.say('U');
      p.hear();
    });
    ASSERT_EQ(holder.listen(), 'L');
    wa().goTo(2);
    EXPECT_FALSE(wa().rlock());
    EXPECT_TRUE(wa().rlock(3u));  // another record is free
    holder.tell('r');
    ASSERT_EQ(holder.listen(), 'U');
    EXPECT_TRUE(wa().rlock(2u));
    wa().unlock();
  }
  Peer holder([](Peer& p) {
    useArea(false, "", "t", "", true);
    areas().current().goTo(1);
    p.say(areas().current().rlock() ? 'L' : 'x');
    p.hear();
  });
  ASSERT_EQ(holder.listen(), 'L');
  wa().goTo(1);
  EXPECT_FALSE(wa().rlock());
  holder.kill();
  EXPECT_TRUE(wa().rlock());
}

// While it lives, a write that would make a file longer than the limit fails (EFBIG), as on a full
// disk; SIGXFSZ is ignored so that the write returns the error.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit l{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_{};
};

TEST_F(LockTest, AFailedWriteReleasesTheLockWithoutWritingAgainAndTheNextWriteStoresIt) {
  createTable("t", people());
  useArea(false, "", "t", "", true);
  wa().append();
  put("NOTIZ", Value("alt"));
  wa().unlock();
  const auto full = std::filesystem::file_size(path("t.dbt"));
  const std::string note(20000, 'x');
  const auto othersCanLock = [] {
    Peer other([](Peer& p) {
      useArea(false, "", "t", "", true);
      areas().current().goTo(1);
      p.say(areas().current().rlock() ? 'L' : 'x');
    });
    return other.listen() == 'L';
  };

  // The unlock's write fails: the error once, the lock gone, the record as stored.
  ASSERT_TRUE(wa().rlock());
  put("NOTIZ", Value(Text::fromBytes(note)));
  {
    FileSizeLimit limit(full);
    EXPECT_THROW(wa().unlock(), rt::Error);
  }
  EXPECT_FALSE(wa().isLocked(1));
  EXPECT_TRUE(othersCanLock());
  EXPECT_EQ(getS("NOTIZ"), "alt");

  // A scope that leaves by the write's error: its lock goes without a second write or throw.
  ASSERT_TRUE(wa().rlock());
  bool failed = false;
  try {
    FileSizeLimit limit(full);
    ScopedLock lock(wa(), 1u);
    put("NOTIZ", Value(Text::fromBytes(note)));
    wa().commit();
    lock.unlock();
  } catch (const rt::Error&) {
    failed = true;
  }
  EXPECT_TRUE(failed);
  EXPECT_FALSE(wa().isLocked(1));
  EXPECT_TRUE(othersCanLock());

  // With room again the same write stores it.
  ASSERT_TRUE(wa().rlock());
  put("NOTIZ", Value(Text::fromBytes(note)));
  wa().unlock();
  wa().goTo(1);
  EXPECT_EQ(getS("NOTIZ"), note);
}

// Exclusive use gathers record writes. When writing them fails, the call that writes them says
// so; the records are kept and read as written, every later flush tries them again (and says so
// again while it fails), and the first that has room stores them. A close that fails lets go of
// them with the table (still without room); the file keeps its stored records.
TEST_F(LockTest, AFailedGatheredWriteIsKeptUntilAFlushStoresIt) {
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"unlock", [this] { wa().unlock(); }},
      {"commit", [this] { wa().commit(); }},
      {"end of a DbEval", [this] { wa().eval([] {}, {}, {}, 1); }},
      {"close", [this] { wa().close(); }},
  };
  for (const Case& c : cases) {
    areas().closeAll();
    createTable("t", Layout({{"A", 'C', 5, 0}}));
    useArea(false, "", "t", "", false);
    for (int i = 0; i < 3; ++i) {
      wa().append();
      put("A", Value("alt"));
    }
    wa().commit();
    const auto recordsStart = std::filesystem::file_size(path("t.dbf")) - 3 * 6 - 1;
    wa().goTo(3);
    put("A", Value("neu"));
    wa().goTo(1);
    put("A", Value("neu"));
    wa().goTo(2);
    const bool closes = std::string(c.name) == "close";
    {
      FileSizeLimit limit(recordsStart);
      EXPECT_THROW(c.write(), rt::Error) << c.name;
      if (!closes) {
        EXPECT_EQ(getS("A"), "alt  ") << c.name;
        EXPECT_THROW(wa().commit(), rt::Error) << c.name << ": a write still failing was not said again";
        wa().goTo(1);
        EXPECT_EQ(getS("A"), "neu  ") << c.name << ": the typed record is not read as written";
        std::string many;
        EXPECT_EQ(wa().table().readMany(1, 3, many), 3u) << c.name;
        EXPECT_EQ(many.substr(1, 5) + many.substr(7, 5) + many.substr(13, 5), "neu  alt  neu  ") << c.name;
      }
    }
    EXPECT_NO_THROW(areas().closeAll()) << c.name;
    useArea(false, "", "t", "", true);
    for (std::uint32_t r = 1; r <= 3; ++r) {
      wa().goTo(r);
      EXPECT_EQ(getS("A"), closes || r == 2 ? "alt  " : "neu  ") << c.name << ", record " << r;
    }
  }
}

// A new record (beginNew) is in no file until it is written, whole, by a commit or a save unit;
// a look at the same record (skip 0) keeps it with its typing; one left untouched is nothing. A
// write that fails, and a key of the unique order that is taken already, leave it new with its
// typing and the table as it was.
TEST_F(LockTest, ANewRecordReachesTheTableOnlyWholeAndItsKeyOnlyOnce) {
  createTable("t", Layout({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}}));
  NtxIndex::build(path("t.ntx"), NtxInfo{Text("A"), "", 5, 0, false}, "", {});
  setExprCompiler([](const Text&, int) -> Expr { return [] { return areas().current().fieldGet(1); }; });
  useArea(false, "", "t", "", true);
  wa().ordListAdd(path("t.ntx"));
  wa().ordSetFocus(1);
  wa().setUniqueOrder(1);
  const auto size = [this] { return std::filesystem::file_size(path("t.dbf")); };
  const auto empty = size();

  wa().beginNew();
  put("A", Value("100"));
  put("B", Value("x"));
  wa().skip(0);
  EXPECT_TRUE(wa().isNew());
  EXPECT_EQ(getS("A"), "100  ");
  EXPECT_EQ(size(), empty) << "typing into a new record wrote it";
  wa().commit();
  EXPECT_FALSE(wa().isNew());
  EXPECT_EQ(wa().lastRec(), 1u);
  wa().goTo(1);
  EXPECT_EQ(getS("A") + getS("B"), "100  x    ");

  wa().beginNew();
  wa().goTop();
  EXPECT_EQ(wa().lastRec(), 1u) << "an untouched new record was written";

  wa().beginNew();
  put("A", Value("100"));
  put("B", Value("y"));
  try {
    wa().commit();
    ADD_FAILURE() << "a taken key was stored again";
  } catch (const Error& e) {
    EXPECT_EQ(e.operation(), "KeyTaken");
  }
  EXPECT_TRUE(wa().isNew());
  EXPECT_EQ(getS("B"), "y    ");
  EXPECT_EQ(wa().lastRec(), 1u);
  put("A", Value("101"));
  {
    SaveUnit unit("t");  // the way a window stores it
    unit.cover(wa().number());
    wa().commit();
    unit.commit();
  }
  EXPECT_EQ(wa().lastRec(), 2u);
  EXPECT_EQ(getS("A") + getS("B"), "101  y    ");

  wa().beginNew();
  put("A", Value("102"));
  {
    FileSizeLimit limit(size() - 1);  // not even the record's first byte fits
    EXPECT_THROW(wa().commit(), Error);
  }
  EXPECT_TRUE(wa().isNew());
  EXPECT_EQ(getS("A"), "102  ");
  EXPECT_EQ(wa().lastRec(), 2u) << "a failed write left part of the new record";
  wa().commit();
  EXPECT_EQ(wa().lastRec(), 3u);
  EXPECT_TRUE(wa().seek(Value("102")));
  EXPECT_EQ(wa().recNo(), 3u);
  wa().close();
  setExprCompiler({});
}

TEST_F(LockTest, ExclusiveOpenFailsWithNetErrWhileAnotherHasTheTableOpen) {
  createTable("t", Layout({{"A", 'C', 5, 0}}));
  Peer other([](Peer& p) {
    useArea(false, "", "t", "", true);
    p.say('O');
    p.hear();
  });
  ASSERT_EQ(other.listen(), 'O');
  EXPECT_FALSE(useArea(false, "", "t", "", false));
  EXPECT_TRUE(areas().netErr);
  EXPECT_FALSE(wa().used());
  EXPECT_TRUE(useArea(false, "", "t", "", true));  // shared beside the other is fine
  EXPECT_FALSE(areas().netErr);
  wa().close();
  other.tell('q');
  EXPECT_EQ(other.wait(), 0);
  EXPECT_TRUE(useArea(false, "", "t", "", false));
  // And the other way round: our exclusive use refuses the other's shared open.
  Peer late([](Peer& p) { p.say(useArea(false, "", "t", "", true) ? 'o' : (areas().netErr ? 'N' : '?')); });
  EXPECT_EQ(late.listen(), 'N');
}

// Shared use reads through mappings of the table and the index header; a child process forked
// meanwhile must not keep those opens (and their share locks) alive after this process let go.
TEST_F(LockTest, AForkedChildKeepsNoShareLockOfTablesItDidNotOpen) {
  createTable("t", Layout({{"A", 'C', 5, 0}}));
  useArea(false, "", "t", "", true);
  wa().append();
  wa().unlock();
  NtxIndex::build(path("t.ntx"), NtxInfo{Text("A"), "", 5, 0, false}, "     ", {1});
  setExprCompiler([](const Text&, int) -> Expr { return [] { return areas().current().fieldGet(1); }; });
  wa().ordListAdd(path("t.ntx"));
  wa().goTop();
  Peer child([](Peer& p) {
    // Like any other program: without the parent's files (all but the pipes to it).
    for (int fd = 3; fd < 1024; ++fd) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && !S_ISFIFO(st.st_mode)) ::close(fd);
    }
    p.say('R');
    p.hear();
  });
  ASSERT_EQ(child.listen(), 'R');
  wa().close();
  EXPECT_TRUE(useArea(false, "", "t", "", false));  // exclusive, while the child lives on
  wa().ordListAdd(path("t.ntx"));
  setExprCompiler({});
  child.tell('x');
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(LockTest, EraseFailsWhileAnotherProcessHoldsTheFileOpen) {
  createTable("w", Layout({{"A", 'C', 5, 0}}));
  {
    Peer other([](Peer& p) {
      useArea(false, "", "w", "", true);
      p.say('O');
      p.hear();
    });
    ASSERT_EQ(other.listen(), 'O');
    EXPECT_FALSE(eraseFile(path("w.dbf")));
    EXPECT_TRUE(fileExists(path("w.dbf")));
    other.tell('q');
    EXPECT_EQ(other.wait(), 0);
  }
  EXPECT_TRUE(eraseFile(path("w.dbf")));
  EXPECT_FALSE(fileExists(path("w.dbf")));
}

// The in-use marker: of two processes creating one marker at once exactly one wins, every time,
// and a third one erasing it all the while never removes a marker that its creator holds.
TEST_F(LockTest, CreatingAnInUseMarkerHasExactlyOneWinnerAndNoGapForAnEraser) {
  const Layout layout({{"A", 'C', 5, 0}, {"M", 'M', 10, 0}});
  auto racer = [&](Peer& p) {
    for (char c; (c = p.hear()) == 'g';) {
      const bool won = createAndUseExclusive("marker", layout);
      p.say(won ? 'W' : 'L');
      if (won) {
        areas().current().append();
        p.hear();  // hold it until the round is checked
        areas().current().close();
        p.say('c');
      }
    }
  };
  auto eraser = [&](Peer& p) {
    const std::string file = path("marker.dbf");
    for (char c; (c = p.hear()) == 'g';) {
      for (int i = 0; i < 200; ++i) (void)eraseFile(file);
      p.say('e');
    }
  };
  Peer a(racer), b(racer), e(eraser);
  for (int round = 0; round < 100; ++round) {
    a.tell('g');
    b.tell('g');
    e.tell('g');
    const char ra = a.listen(), rb = b.listen();
    ASSERT_EQ(e.listen(), 'e');
    ASSERT_TRUE((ra == 'W') != (rb == 'W')) << "round " << round << ": " << ra << rb;
    EXPECT_TRUE(fileExists(path("marker.dbf")));
    EXPECT_FALSE(eraseFile(path("marker.dbf")));
    Peer& winner = ra == 'W' ? a : b;
    winner.tell('r');
    ASSERT_EQ(winner.listen(), 'c');
    ASSERT_TRUE(eraseFile(path("marker.dbf")));
  }
  for (Peer* p : {&a, &b, &e}) {
    p->tell('q');
    EXPECT_EQ(p->wait(), 0);
  }
  // Nothing of the creation is left beside it, and an existing file is never replaced.
  createTable("marker", layout);
  EXPECT_FALSE(createAndUseExclusive("MARKER", layout));
  EXPECT_FALSE(wa().used());
  for (auto& f : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(f.path().string().find(".svtmp"), std::string::npos) << f.path();
}

// A marker left by a dead program is taken over by erasing it and creating it anew: of several
// processes doing so at once exactly one wins, every time (an eraser that opened the dead marker
// must not remove the fresh one that took its name meanwhile). More racers than cores, so that
// some are preempted between their open and their lock.
TEST_F(LockTest, TakingOverADeadMarkerHasExactlyOneWinner) {
  const Layout layout({{"A", 'C', 5, 0}});
  auto racer = [&](Peer& p) {
    const std::string file = path("marker.dbf");
    for (char c; (c = p.hear()) == 'g';) {
      (void)eraseFile(file);
      const bool won = !fileExists(file) && createAndUseExclusive("marker", layout);
      p.say(won ? 'W' : 'L');
      if (won) {
        p.hear();
        areas().current().close();  // left behind as by a killed program
        p.say('c');
      }
    }
  };
  std::vector<std::unique_ptr<Peer>> racers;
  for (int i = 0; i < 24; ++i) racers.push_back(std::make_unique<Peer>(racer));
  createTable("marker", layout);
  for (int round = 0; round < 400; ++round) {
    for (auto& r : racers) r->tell('g');
    std::string said;
    Peer* winner = nullptr;
    for (auto& r : racers) {
      said += r->listen();
      if (said.back() == 'W') winner = r.get();
    }
    ASSERT_EQ(std::count(said.begin(), said.end(), 'W'), 1) << "round " << round << ": " << said;
    winner->tell('r');
    ASSERT_EQ(winner->listen(), 'c');
  }
  for (auto& r : racers) {
    r->tell('q');
    EXPECT_EQ(r->wait(), 0);
  }
}

TEST_F(LockTest, TwoProcessesAppendingEndWithAllRecordsAndASoundIndex) {
  createTable("log", Layout({{"WER", 'C', 1, 0}, {"NR", 'N', 6, 0}}));
  useArea(false, "", "log", "", false);
  auto key = [] {
    WorkArea& a = areas().current();
    return Value(a.fieldGet(1).text() + Text::fromBytes(keyText(a.fieldGet(2), 6, 0)));
  };
  wa().createIndex(path("xlog.ntx"), "", Text("wer+str(nr)"), key, false);
  wa().close();
  auto writer = [&](char who) {
    return [who, key, this](Peer& p) {
      useArea(false, "", "log", "", true);
      WorkArea& a = areas().current();
      a.ordListClear();
      a.createIndex(path("xlog.ntx"), "", Text("wer+str(nr)"), key, false);
      p.say('R');
      p.hear();
      for (int i = 1; i <= 1000; ++i) {
        while (!a.append()) {
        }
        a.fieldPut(1, Value::bytes(std::string(1, who)));
        a.fieldPut(2, Value(i));
        a.unlock();
      }
    };
  };
  // The first writer rebuilds the index while it is alone; then both append together.
  Peer a(writer('a'));
  ASSERT_EQ(a.listen(), 'R');
  Peer b([&](Peer& p) {
    useArea(false, "", "log", "", true);
    WorkArea& w = areas().current();
    w.ordListClear();
    // The index file is held by the other writer: open it rather than rebuild it.
    setExprCompiler([key](const Text&, int) -> Expr { return key; });
    w.ordListAdd(path("xlog.ntx"));
    p.say('R');
    p.hear();
    for (int i = 1; i <= 1000; ++i) {
      while (!w.append()) {
      }
      w.fieldPut(1, Value("b"));
      w.fieldPut(2, Value(i));
      w.unlock();
    }
  });
  ASSERT_EQ(b.listen(), 'R');
  a.tell('g');
  b.tell('g');
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);

  setExprCompiler([key](const Text&, int) -> Expr { return key; });
  useArea(false, "", "log", "", true);
  wa().ordListAdd(path("xlog.ntx"));
  setExprCompiler({});
  EXPECT_EQ(wa().lastRec(), 2000u);
  EXPECT_TRUE(wa().order(1).ntx->check(2000).empty());
  int n = 0, aCount = 0;
  std::string prev;
  for (wa().goTop(); !wa().eof(); wa().skip()) {
    std::string k = key().text().bytes();
    EXPECT_LE(prev, k);
    prev = k;
    if (getS("WER") == "a") ++aCount;
    ++n;
  }
  EXPECT_EQ(n, 2000);
  EXPECT_EQ(aCount, 1000);
  EXPECT_TRUE(wa().seek(Value("b000500")));
  EXPECT_EQ(get("NR").num(), 500);
}

// One process makes the table, its memo file or its index anew, again and again, while others
// open the same files, store a numbered record with a note each and close them; the opens are
// slowed between the open and the lock as a loaded machine or a slow share slows them. Every
// record a store reported done (while it still held the table) is in the table, with its note,
// and found through the index; after a table made anew only those reported after it.
TEST_F(LockTest, AFileMadeAnewWhileOthersOpenItLosesNoStoredRecord) {
  enum class Kind { Pack, IndexBuild, Create };
  const Layout layout({{"NR", 'N', 6, 0}, {"NOTIZ", 'M', 10, 0}});
  auto key = [] { return Value(Text::fromBytes(keyText(areas().current().fieldGet(1), 6, 0))); };
  auto compiler = [key](const Text&, int) -> Expr { return key; };
  struct Case {
    Kind kind;
    const char* name;
  };
  for (const Case c : {Case{Kind::Pack, "pack"}, Case{Kind::IndexBuild, "index"}, Case{Kind::Create, "create"}}) {
    SCOPED_TRACE(c.name);
    const bool indexed = c.kind != Kind::Create;
    const std::string table = std::string("t") + c.name, index = path(std::string("x") + c.name + ".ntx");
    const std::string log = path(std::string(c.name) + ".log"), done = path(std::string(c.name) + ".done");
    createTable(table, layout);
    setExprCompiler(compiler);
    if (indexed) {
      useArea(false, "", table, "", false);
      wa().createIndex(index, "", Text("str(nr,6)"), key, false);
      wa().close();
    }
    auto note = [&log](const std::string& line) {
      const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      (void)!::write(fd, line.data(), line.size());
      ::close(fd);
    };
    // Until every writer is done: the same open made anew at once, again and again.
    Peer maker([&](Peer& p) {
      setExprCompiler(compiler);
      p.say('R');
      for (unsigned round = 0; ::access(done.c_str(), F_OK) != 0; ++round) {
        ::usleep(round * 7919 % 4000);  // spread over the moments of the others' opens
        try {
          if (c.kind == Kind::Create) {
            createTable(table, layout);
            note("C\n");
            continue;
          }
          if (!useArea(false, "", table, "", false)) continue;
          if (c.kind == Kind::Pack) {
            wa().ordListAdd(index);
            wa().pack();
          } else {
            wa().createIndex(index, "", Text("str(nr,6)"), key, false);
          }
          wa().close();
        } catch (const Error&) {
          areas().current().close();  // in use elsewhere this moment: again
        }
      }
    });
    ASSERT_EQ(maker.listen(), 'R');
    std::vector<std::unique_ptr<Peer>> writers;
    constexpr int kWriters = 3, kEach = 120;
    for (int w = 0; w < kWriters; ++w)
      writers.push_back(std::make_unique<Peer>([&, w](Peer&) {
        gSlowShareLocks = 3000;
        setExprCompiler(compiler);
        for (int i = 1; i <= kEach; ++i) {
          const int nr = w * 1000 + i;
          for (int tries = 0; tries < 20000; ++tries) {
            try {
              if (!useArea(false, "", table, "", true)) continue;
              if (indexed) wa().ordListAdd(index);
              if (!wa().append()) {
                wa().close();
                continue;
              }
              wa().fieldPut(1, Value(nr));
              wa().fieldPut(2, Value(Text::fromBytes(std::to_string(nr))));
              wa().commit();
              note("S " + std::to_string(nr) + "\n");  // still held: no new file can take the name yet
              wa().close();
              break;
            } catch (const Error& e) {
              if (tries % 1000 == 999) std::fprintf(stderr, "writer: %s\n", e.what());
              areas().current().close();
            }
          }
        }
      }));
    for (auto& w : writers) EXPECT_EQ(w->wait(), 0);
    writeFile(std::string(c.name) + ".done", "");
    EXPECT_EQ(maker.wait(), 0);

    std::vector<int> stored;
    for (std::istringstream in(readFile(std::string(c.name) + ".log")); in;) {
      std::string what;
      int nr = 0;
      if (!(in >> what)) break;
      if (what == "C") stored.clear();
      else if (in >> nr) stored.push_back(nr);
    }
    useArea(false, "", table, "", true);
    if (indexed) wa().ordListAdd(index);
    std::map<int, Text> found;
    if (!indexed)
      for (wa().goTop(); !wa().eof(); wa().skip()) found[static_cast<int>(get("NR").num())] = wa().memoOf(2);
    int missing = 0;
    for (int nr : stored) {
      const bool there = indexed ? wa().seek(Value(Text::fromBytes(keyText(Value(nr), 6, 0)))) : found.count(nr) != 0;
      const Text memo = !there ? Text() : indexed ? wa().memoOf(2) : found[nr];
      if (!there || memo != Text::fromBytes(std::to_string(nr))) ++missing;
    }
    EXPECT_EQ(missing, 0) << "of " << stored.size() << " records reported stored";
    wa().close();
    setExprCompiler({});
  }
}

// One process builds the index over a shared open of its table while others append records and
// change the keys of their records, each holding the index open only for that store; then the
// others stop. Each time every record of the table is in the index under its own key, and the
// index holds nothing else.
TEST_F(LockTest, AnIndexBuiltOverASharedOpenMissesNothingOthersStoreMeanwhile) {
  const std::string index = path("xt.ntx");
  auto key = [] { return Value(Text::fromBytes(keyText(areas().current().fieldGet(1), 7, 0))); };
  auto compiler = [key](const Text&, int) -> Expr { return key; };
  setExprCompiler(compiler);
  createTable("t", Layout({{"NR", 'N', 7, 0}}));
  useArea(false, "", "t", "", false);
  for (int i = 1; i <= 2000; ++i) {  // enough records that reading them takes the build a moment
    wa().append();
    put("NR", Value(i));
  }
  wa().createIndex(index, "", Text("str(nr,7)"), key, false);
  wa().close();
  Peer builder([&](Peer& p) {
    setExprCompiler(compiler);
    while (p.hear() == 'g') {
      char done = 'd';
      try {
        if (useArea(false, "", "t", "", true)) wa().createIndex(index, "", Text("str(nr,7)"), key, false);
      } catch (const Error&) {
        done = 'h';  // the old index is open elsewhere this moment
      }
      areas().current().close();
      p.say(done);
    }
  });
  std::vector<std::unique_ptr<Peer>> writers;
  for (int w = 1; w <= 3; ++w)
    writers.push_back(std::make_unique<Peer>([&, w](Peer& p) {
      setExprCompiler(compiler);
      std::vector<std::uint32_t> mine;
      int i = 0;
      auto store = [&] {
        try {
          if (!useArea(false, "", "t", "", true)) return;
          WorkArea& a = areas().current();
          a.ordListAdd(index);
          const bool change = !mine.empty() && i % 3 == 2;
          if (change) {
            a.goTo(mine[static_cast<size_t>(i) % mine.size()]);
            if (!a.rlock()) throw Error(ErrorCode::Lock, "record locked");
          } else if (!a.append()) {
            throw Error(ErrorCode::Lock, "append refused");
          }
          a.fieldPut(1, Value(w * 1000000 + i));
          a.unlock();
          if (!change) mine.push_back(a.recNo());
          a.close();
          ++i;
        } catch (const Error&) {
          areas().current().close();  // the index is held by the build this moment: again
        }
      };
      while (p.hear() == 'g') {
        const int before = i;
        while (i == before) store();
        p.say('w');
        while (!p.told()) store();
        p.hear();
        p.say('x');
      }
    }));
  int built = 0;
  std::vector<std::string> faults;
  for (int round = 0; round < 60; ++round) {
    // The build runs while every writer is storing.
    for (auto& w : writers) w->tell('g');
    for (auto& w : writers) ASSERT_EQ(w->listen(), 'w');
    builder.tell('g');
    const char b = builder.listen();
    for (auto& w : writers) w->tell('s');
    for (auto& w : writers) ASSERT_EQ(w->listen(), 'x');
    if (b != 'd') continue;
    ++built;
    useArea(false, "", "t", "", true);
    wa().ordListAdd(index);
    std::set<std::pair<std::string, std::uint32_t>> indexed, stored;
    wa().order(1).ntx->forEach([&](const NtxEntry& e) { indexed.emplace(e.key, e.recno); });
    for (std::uint32_t r = 1; r <= wa().lastRec(); ++r) {
      wa().goTo(r);
      stored.emplace(key().text().bytes(), r);
    }
    wa().close();
    const std::string at = "round " + std::to_string(round) + ": record ";
    for (const auto& [k, r] : stored)
      if (!indexed.count({k, r})) faults.push_back(at + std::to_string(r) + " '" + k + "' is not found by its key");
    for (const auto& [k, r] : indexed)
      if (!stored.count({k, r}))
        faults.push_back(at + std::to_string(r) + " is indexed under '" + k + "', a key it does not have");
  }
  for (Peer* p : {&builder, writers[0].get(), writers[1].get(), writers[2].get()}) {
    p->tell('q');
    EXPECT_EQ(p->wait(), 0);
  }
  EXPECT_GT(built, 0);
  EXPECT_EQ(faults.size(), 0u) << "after " << built << " builds, the first: " << (faults.empty() ? "" : faults.front());
  setExprCompiler({});
}

// An index open that meets the index held by another program's build over the shared table waits
// for it, quietly but told, and then opens the new file.
TEST_F(LockTest, AnIndexOpenWaitsForABuildElsewhereAndOpensTheNewFile) {
  const std::string index = path("xt.ntx");
  auto key = [] { return areas().current().fieldGet(1); };
  setExprCompiler([key](const Text&, int) -> Expr { return key; });
  createTable("t", Layout({{"A", 'C', 5, 0}}));
  useArea(false, "", "t", "", false);
  for (const char* a : {"x", "y"}) {
    wa().append();
    put("A", Value(a));
  }
  wa().createIndex(index, "ALT", Text("a"), key, false);
  wa().close();
  // The build stops while it reads the records (its key is asked for the blank record first).
  Peer builder([&](Peer& p) {
    int asked = 0;
    auto slowKey = [&]() -> Value {
      if (++asked == 2) {
        p.say('G');
        p.hear();
      }
      return areas().current().fieldGet(1);
    };
    useArea(false, "", "t", "", true);
    areas().current().createIndex(index, "NEU", Text("a"), slowKey, false);
    p.say('B');
    p.hear();
  });
  ASSERT_EQ(builder.listen(), 'G');
  int told = 0;
  setIndexWaitNotice([&](const std::string& file) {
    EXPECT_EQ(file, index);
    if (++told == 1) builder.tell('c');  // the build goes on once this open waits
  });
  useArea(false, "", "t", "", true);
  EXPECT_NO_THROW(wa().ordListAdd(index));
  setIndexWaitNotice({});
  EXPECT_EQ(told, 1);
  if (told == 0) builder.tell('c');
  EXPECT_EQ(builder.listen(), 'B');
  EXPECT_EQ(wa().orderName(1), "NEU");
  EXPECT_TRUE(wa().seek(Value("y")));
  builder.tell('q');
  EXPECT_EQ(builder.wait(), 0);
  setExprCompiler({});
}

// An index build over the shared table that lasts longer than an append's own short wait and
// longer than an index open waits for a moment: the append elsewhere and the open of the index
// elsewhere wait for it and then store, never refused meanwhile; the record whose store opened the
// index is found by the new file.
TEST_F(LockTest, AppendsAndIndexOpensElsewhereWaitForALongIndexBuild) {
  const std::string index = path("xt.ntx");
  auto key = [] { return areas().current().fieldGet(1); };
  setExprCompiler([key](const Text&, int) -> Expr { return key; });
  createTable("t", Layout({{"A", 'C', 5, 0}}));
  useArea(false, "", "t", "", false);
  for (const char* a : {"x", "y"}) {
    wa().append();
    put("A", Value(a));
  }
  wa().createIndex(index, "ALT", Text("a"), key, false);
  wa().close();
  // The build stops while it reads the records, until told.
  Peer builder([&](Peer& p) {
    int asked = 0;
    auto slowKey = [&]() -> Value {
      if (++asked == 2) {
        p.say('G');
        p.hear();
      }
      return areas().current().fieldGet(1);
    };
    useArea(false, "", "t", "", true);
    areas().current().createIndex(index, "NEU", Text("a"), slowKey, false);
    p.say('B');
    p.hear();
  });
  ASSERT_EQ(builder.listen(), 'G');
  // One stores without the index (a program that does not know it), one opens the index first.
  auto store = [&](const char* value, bool withIndex) {
    return [&, value, withIndex](Peer& p) {
      char said = 'y';
      try {
        useArea(false, "", "t", "", true);
        WorkArea& a = areas().current();
        p.say('A');
        if (withIndex) a.ordListAdd(index);
        if (a.append()) {
          a.fieldPut(1, Value(value));
          a.unlock();
        } else {
          said = 'n';
        }
        a.close();
      } catch (const Error&) {
        said = 'e';
      }
      p.say(said);
      p.hear();
    };
  };
  Peer plain(store("p", false));
  Peer indexed(store("i", true));
  ASSERT_EQ(plain.listen(), 'A');
  ASSERT_EQ(indexed.listen(), 'A');
  // Longer than either waits for a moment's hold.
  ::usleep(2500 * 1000);
  builder.tell('c');
  EXPECT_EQ(builder.listen(), 'B');
  EXPECT_EQ(plain.listen(), 'y') << "the append without the index was refused (n) or failed (e)";
  EXPECT_EQ(indexed.listen(), 'y') << "the append through the index was refused (n) or failed (e)";
  for (Peer* p : {&builder, &plain, &indexed}) {
    p->tell('q');
    EXPECT_EQ(p->wait(), 0);
  }
  useArea(false, "", "t", "", true);
  wa().ordListAdd(index);
  EXPECT_EQ(wa().lastRec(), 4u);
  EXPECT_EQ(wa().orderName(1), "NEU");
  EXPECT_TRUE(wa().seek(Value("i")));
  wa().close();
  setExprCompiler({});
}

}  // namespace
}  // namespace rt::db::test
