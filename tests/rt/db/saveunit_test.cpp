// The save unit: a save over two tables (lines deleted, renumbered and appended, stock moved twice
// on one record, a memo rewritten) killed after each of its file operations, then recovered as
// the next start does: both tables hold the whole old or the whole new state, every index passes
// `rtcli ntx --check --table`, and no journal is left. A full disk at each operation: the save
// fails with an error naming a table, and nothing of it is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"

namespace fs = std::filesystem;

namespace rt::db::test {
namespace {

std::string shell(const std::string& cmd, int* rc) {
  std::string out;
  std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = ::pclose(p);
  *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Journals that still describe a save (the one a process keeps between saves is empty).
std::vector<std::string> journals(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".svjrn" && fs::file_size(e.path()) > 0) out.push_back(e.path().filename().string());
  return out;
}

// Journal bytes as a save writes them ("SVJ3": images, whole-file replacements, the FNV-1a sum of
// all before it), with whatever names and images a test gives: what a program or a hand could put
// into a data directory.
struct Planted {
  std::string table;
  std::vector<std::string> indexes;
  std::uint32_t recno = 0;
  bool appended = false;
  std::string before, after;
  std::map<int, std::string> memos;
};
std::string journalBytes(const std::vector<Planted>& images, const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out = "SVJ3";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
  };
  auto str = [&](const std::string& t) {
    u32(static_cast<std::uint32_t>(t.size()));
    out += t;
  };
  u32(static_cast<std::uint32_t>(images.size()));
  for (const Planted& im : images) {
    str(im.table);
    u32(static_cast<std::uint32_t>(im.indexes.size()));
    for (const auto& x : im.indexes) str(x);
    u32(im.recno);
    u32(im.appended ? 1 : 0);
    u32(0);
    str(im.before);
    str(im.after);
    u32(static_cast<std::uint32_t>(im.memos.size()));
    for (const auto& [n, t] : im.memos) {
      u32(static_cast<std::uint32_t>(n));
      str(t);
    }
    u32(0);
  }
  u32(static_cast<std::uint32_t>(files.size()));
  for (const auto& [fresh, target] : files) {
    str(fresh);
    str(target);
  }
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : out) h = (h ^ c) * 1099511628211ULL;
  u32(static_cast<std::uint32_t>(h));
  u32(static_cast<std::uint32_t>(h >> 32));
  return out;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class SaveUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* shm = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(shm) + "/rtsaveXXXXXX";
    root = ::mkdtemp(tmpl.data());
    pristine = root + "/pristine";
    work = root + "/work";
    fs::create_directories(pristine);
    installLanguage();
    useDir(pristine);
    createTable("auftr", Layout({{"NR", 'N', 6, 0}, {"ZEILE", 'C', 2, 0}, {"TEXT", 'C', 10, 0}, {"BETRAG", 'N', 8, 2}}));
    open("auftr", "xauftr", "str(nr,6,0)+zeile", true);
    const char* texts[] = {"L1", "L2", "L3", "L4"};
    for (int i = 0; i < 4; ++i) line(1, i + 1, texts[i], i + 1);
    line(2, 1, "M1", 50);
    areas().closeAll();
    createTable("art", Layout({{"NR", 'C', 4, 0}, {"BESTAND", 'N', 6, 0}, {"NOTIZ", 'M', 10, 0}}));
    open("art", "xart", "nr", true);
    for (const char* nr : {"A100", "A200"}) {
      WorkArea& a = areas().current();
      a.append();
      a.fieldPut(1, Value(Text::fromUtf8(nr)));
      a.fieldPut(2, Value(10));
      a.fieldPut(3, Value(Text::fromUtf8("alt")));
    }
    areas().closeAll();
    oldState = state(pristine);
  }
  void TearDown() override {
    areas().closeAll();
    rt::sys::resetSettings();
    fs::remove_all(root);
  }
  void useDir(const std::string& d) {
    areas().closeAll();
    rt::sys::resetSettings();
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(d + "/")));
  }
  // Opens table (new area) with its index, made when create.
  WorkArea& open(const std::string& table, const std::string& index, const char* key, bool create, bool shared = false) {
    useArea(true, "", table, "", shared);
    WorkArea& w = areas().current();
    const std::string dir = fs::path(w.table().path()).parent_path().string();
    if (create) w.createIndex(dir + "/" + index + ".ntx", "", Text(key), {}, false);
    else w.ordListAdd(dir + "/" + index + ".ntx");
    return w;
  }
  void line(int nr, int zeile, const char* text, double betrag) {
    WorkArea& w = areas().current();
    w.append();
    w.fieldPut(1, Value(nr));
    w.fieldPut(2, Value(Text::fromUtf8(zeile < 10 ? "0" + std::to_string(zeile) : std::to_string(zeile))));
    w.fieldPut(3, Value(Text::fromUtf8(text)));
    w.fieldPut(4, Value(betrag));
  }
  void put(WorkArea& w, const char* field, const Value& v) { w.fieldPut(w.fieldPos(field), v); }

  // Every record of both tables as text (deleted ones marked), memos by their text.
  std::vector<std::string> state(const std::string& dir) {
    useDir(dir);
    std::vector<std::string> out;
    for (const char* t : {"auftr", "art"}) {
      useArea(true, "", t, "", false, true);
      WorkArea& w = areas().current();
      for (std::uint32_t r = 1; r <= w.lastRec(); ++r) {
        w.goTo(r);
        std::string s = std::string(t) + (w.deleted() ? " *" : "  ");
        for (int f = 1; f <= w.fieldCount(); ++f) {
          const Value v = w.fieldGet(f);
          s += "|" + (v.isText() ? v.text().toUtf8() : v.isNumber() ? std::to_string(v.num()) : std::string("?"));
        }
        out.push_back(s);
      }
      w.close();
    }
    areas().closeAll();
    return out;
  }

  // The save, as the program's save paths make it: shared use under record locks.
  void save(const std::string& dir, long killAt, long fullAt) {
    useDir(dir);
    WorkArea& lines = open("auftr", "xauftr", "", false, true);
    WorkArea& art = open("art", "xart", "", false, true);
    SaveUnit unit("test");
    unit.cover(lines.number());
    unit.cover(art.number());
    killAtFileOperation(killAt);
    fullDiskAtFileOperation(fullAt);
    // Line 2 goes, 3 and 4 move up, a new line 4 comes.
    lines.goTo(2);
    lines.rlock();
    lines.deleteRecord();
    lines.unlock();
    for (std::uint32_t r : {3u, 4u}) {
      lines.goTo(r);
      lines.rlock();
      put(lines, "ZEILE", Value(Text::fromUtf8("0" + std::to_string(r - 1))));
      lines.unlock(r);
    }
    lines.append();
    put(lines, "NR", Value(1));
    put(lines, "ZEILE", Value(Text::fromUtf8("04")));
    put(lines, "TEXT", Value(Text::fromUtf8("L5")));
    put(lines, "BETRAG", Value(5));
    lines.unlock();
    // Stock of A100 twice (the second move reads the first), the memo of A200.
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(art.seek(Value(Text::fromUtf8("A100"))));
      art.rlock();
      put(art, "BESTAND", Value(art.fieldGet(2).num() - 1));
      art.commit();
      art.unlock();
    }
    ASSERT_TRUE(art.seek(Value(Text::fromUtf8("A200"))));
    art.rlock();
    put(art, "NOTIZ", Value(Text::fromUtf8(std::string(700, 'n'))));  // longer: new memo blocks
    art.unlock();
    unit.commit();
    fullDiskAtFileOperation(0);
    killAtFileOperation(0);
    areas().closeAll();
  }

  // Runs the save in a child killed at its killAt-th file operation; true when it was killed.
  bool killedSave(long killAt) {
    fs::remove_all(work);
    fs::copy(pristine, work);
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        save(work, killAt, 0);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        ::_exit(3);
      }
      ::_exit(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) {
      EXPECT_EQ(WEXITSTATUS(st), 0);
      return false;
    }
    return WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
  }

  void indexesSound(const std::string& what) {
    for (auto [table, index] : {std::pair{"auftr", "xauftr"}, std::pair{"art", "xart"}}) {
      int rc = 0;
      const std::string out = shell(std::string(RTCLI_PATH) + " ntx --data " + work + " --check --table " + table + " " + index, &rc);
      EXPECT_EQ(rc, 0) << what << ", " << index << ": " << out;
    }
  }

  std::string root, pristine, work;
  std::vector<std::string> oldState;
};

TEST_F(SaveUnitTest, KilledAtEveryFileOperationTheNextStartHasTheOldOrTheNewStateWhole) {
  fs::create_directories(work);
  fs::remove_all(work);
  fs::copy(pristine, work);
  const long before = fileOperations();
  save(work, 0, 0);
  const long total = fileOperations() - before;
  const std::vector<std::string> newState = state(work);
  ASSERT_NE(newState, oldState);
  ASSERT_GT(total, 5);

  int olds = 0, news = 0;
  for (long n = 1; n <= total; ++n) {
    const std::string what = "killed at operation " + std::to_string(n) + " of " + std::to_string(total);
    // The last operations (closing) may not come in a child: it then ends on its own.
    if (!killedSave(n)) {
      EXPECT_GT(n, total / 2) << what;
      EXPECT_EQ(state(work), newState) << what;
      break;
    }
    useDir(work);
    recoverSaves(work);
    const std::vector<std::string> now = state(work);
    if (now == newState) ++news;
    else if (now == oldState) ++olds;
    else ADD_FAILURE() << what << ": neither the old nor the new state";
    EXPECT_TRUE(journals(work).empty()) << what;
    indexesSound(what);
  }
  // Killed before the journal was whole: old; after: the start completes it.
  EXPECT_GT(olds, 0);
  EXPECT_GT(news, 0);
}

// Another workstation that has the tables open meets the killed save at its next record lock:
// it completes the journal first (before it reads the record), rebuilds the indexes it holds open
// inside their files, and no start is needed.
TEST_F(SaveUnitTest, AKilledSaveIsCompletedByARunningProcessBeforeItLocksARecord) {
  fs::remove_all(work);
  fs::copy(pristine, work);
  const long before = fileOperations();
  save(work, 0, 0);
  const long total = fileOperations() - before;
  const std::vector<std::string> newState = state(work);
  int news = 0;
  for (long n = 1; n <= total; ++n) {
    const std::string what = "killed at operation " + std::to_string(n) + " of " + std::to_string(total);
    fs::remove_all(work);
    fs::copy(pristine, work);
    useDir(work);
    // The running workstation: both tables open, shared, with their indexes.
    WorkArea& art = open("art", "xart", "", false, true);
    WorkArea& lines = open("auftr", "xauftr", "", false, true);
    const pid_t pid = ::fork();
    if (pid == 0) {
      try {
        save(work, n, 0);
      } catch (const std::exception&) {
        ::_exit(3);
      }
      ::_exit(0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) break;  // ended unkilled: the table is done
    ASSERT_TRUE(art.seek(Value(Text::fromUtf8("A100")))) << what;
    ASSERT_TRUE(art.rlock()) << what;
    const double stock = art.fieldGet(2).num();
    EXPECT_TRUE(journals(work).empty()) << what;
    // Sound while this workstation still holds them open.
    indexesSound(what + ", tables held open");
    art.unlock();
    (void)lines;
    areas().closeAll();
    const std::vector<std::string> now = state(work);
    if (now == newState) {
      ++news;
      EXPECT_EQ(stock, 8) << what;
    } else {
      EXPECT_EQ(now, oldState) << what << ": neither the old nor the new state";
      EXPECT_EQ(stock, 10) << what;
    }
    indexesSound(what);
  }
  EXPECT_GT(news, 0);
}

// A journal is never skipped in silence: while one of its tables is held exclusively elsewhere the
// tables it names are refused (the error names them), the next look completes it; a table it names
// that is gone for good is left out and reported once.
TEST_F(SaveUnitTest, AJournalThatCannotBeCompletedKeepsItsTablesClosedAndOneMissingATableIsReported) {
  auto killedAtJournalEnd = [&] {
    // The kill after the journal is synced: the tables are old, the journal whole.
    for (long n = 1;; ++n) {
      ASSERT_TRUE(killedSave(n));
      for (auto& e : fs::directory_iterator(work))
        if (e.path().extension() == ".svjrn" && fs::file_size(e.path()) > 0) {
          useDir(work);
          return;
        }
    }
  };
  std::vector<std::string> reported;
  setUnfinishedSaveReporter([&](const Error& e) { reported.push_back(e.operation() + " " + e.filename()); });

  killedAtJournalEnd();
  const std::string art = work + "/art.dbf";
  {
    File held;
    ASSERT_TRUE(held.open(art, true));
    ASSERT_TRUE(held.tryLock(kShareByte, 1, true));  // another workstation's exclusive use
    try {
      meetUnfinishedSaves(work + "/auftr.dbf");
      ADD_FAILURE() << "the table of a journal that cannot be completed was not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.operation(), "RecoverSave");
      ASSERT_EQ(e.args().size(), 4u);
      EXPECT_EQ(fs::path(e.args()[0].text().toUtf8()).extension(), ".svjrn");
      EXPECT_EQ(e.args()[2].text().toUtf8() + " " + e.args()[3].text().toUtf8(), "auftr.dbf art.dbf");
      EXPECT_EQ(e.filename(), art);  // what keeps it
    }
    EXPECT_TRUE(namedByUnfinishedSave(work + "/auftr.dbf"));
    EXPECT_FALSE(journals(work).empty());
  }
  meetUnfinishedSaves(work + "/auftr.dbf");
  EXPECT_TRUE(journals(work).empty());
  EXPECT_FALSE(namedByUnfinishedSave(work + "/auftr.dbf"));
  EXPECT_TRUE(reported.empty());

  // art.dbf erased while the journal waited (as a start erases a work table): auftr is completed.
  killedAtJournalEnd();
  fs::remove(work + "/art.dbf");
  fs::remove(work + "/art.dbt");
  EXPECT_EQ(recoverSaves(work), 1);
  EXPECT_TRUE(journals(work).empty());
  EXPECT_EQ(reported, std::vector<std::string>{"RecoverSaveMissing " + art});
  EXPECT_EQ(recoverSaves(work), 0);
  EXPECT_EQ(reported.size(), 1u);
  setUnfinishedSaveReporter({});
}

TEST_F(SaveUnitTest, AFullDiskAtAnyOperationLeavesNothingOfTheSaveAndNamesATable) {
  fs::remove_all(work);
  fs::copy(pristine, work);
  const long before = fileOperations();
  save(work, 0, 0);
  const long total = fileOperations() - before;
  const std::vector<std::string> newState = state(work);
  int failed = 0;
  for (long n = 1; n <= total; ++n) {
    const std::string what = "disk full from operation " + std::to_string(n);
    fs::remove_all(work);
    fs::copy(pristine, work);
    try {
      save(work, 0, n);
      EXPECT_EQ(state(work), newState) << what;
    } catch (const Error& e) {
      fullDiskAtFileOperation(0);
      areas().closeAll();
      ++failed;
      const std::string file = fs::path(e.filename()).filename().string();
      EXPECT_TRUE(file == "auftr.dbf" || file == "art.dbf" || file == "art.dbt" || file == "xauftr.ntx" ||
                  file == "xart.ntx")
          << what << ": " << e.what();
      // The appends go with the rest: not even a deleted record is left.
      EXPECT_EQ(state(work), oldState) << what;
      EXPECT_TRUE(journals(work).empty()) << what;
      indexesSound(what);
    }
  }
  EXPECT_GT(failed, 0);
}

// Another program empties the lines' table, or cuts it to its header, while a save over it and the
// articles runs: whether the save then goes to a line by its number, seeks one by its key or only
// appends, it fails naming the lines' table, and nothing of it reaches either table.
TEST_F(SaveUnitTest, ATableEmptiedOrCutFromOutsideDuringTheSaveFailsItAndWritesNothing) {
  const std::string bytes = fileText(pristine + "/auftr.dbf");
  const std::size_t headerLen = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  for (std::size_t cut : {std::size_t{0}, headerLen})
    for (const char* way : {"goto", "seek", "append"}) {
      const std::string what = std::string(way) + ", cut to " + std::to_string(cut) + " bytes";
      fs::remove_all(work);
      fs::copy(pristine, work);
      useDir(work);
      WorkArea& lines = open("auftr", "xauftr", "", false, true);
      WorkArea& art = open("art", "xart", "", false, true);
      bool stored = false;
      try {
        SaveUnit unit("test");
        unit.cover(lines.number());
        unit.cover(art.number());
        ASSERT_TRUE(art.seek(Value(Text::fromUtf8("A100"))));
        art.rlock();
        put(art, "BESTAND", Value(9));
        art.unlock();
        fs::resize_file(work + "/auftr.dbf", cut);
        if (std::string(way) == "goto") {
          lines.goTo(2);
          lines.rlock();
          lines.deleteRecord();
          lines.unlock();
        } else if (std::string(way) == "seek") {
          // Not found in what is left: the save would have nothing to delete.
          if (lines.seek(Value(Text::fromUtf8("     102")))) {
            lines.rlock();
            lines.deleteRecord();
            lines.unlock();
          }
        } else {
          lines.append();
          put(lines, "TEXT", Value(Text::fromUtf8("L5")));
          lines.unlock();
        }
        unit.commit();
        stored = true;
      } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Corruption) << what << ": " << e.what();
        EXPECT_EQ(fs::path(e.filename()).filename().string(), "auftr.dbf") << what << ": " << e.what();
      }
      EXPECT_FALSE(stored) << what << ": the save counted as stored";
      areas().closeAll();
      EXPECT_EQ(fs::file_size(work + "/auftr.dbf"), cut) << what;
      EXPECT_EQ(fileText(work + "/art.dbf"), fileText(pristine + "/art.dbf")) << what;
      EXPECT_TRUE(journals(work).empty()) << what;
    }
}

TEST_F(SaveUnitTest, ALiveJournalIsLeftToItsProcessAndOneCutShortIsDropped) {
  fs::remove_all(work);
  fs::copy(pristine, work);
  // Cut short: the sum does not match, so no table was written yet.
  {
    File f;
    f.create(work + "/test.ws-1-0.svjrn", true);
    f.writeAt(0, "SVJ1\x01\x00\x00", 7);
  }
  // Held by a living process (this one).
  File live;
  live.create(work + "/test.ws-2-0.svjrn", true);
  live.writeAt(0, "SVJ3", 4);
  ASSERT_TRUE(live.tryLock(kShareByte, 1, false));
  useDir(work);
  EXPECT_EQ(recoverSaves(work), 0);
  EXPECT_EQ(journals(work), std::vector<std::string>{"test.ws-2-0.svjrn"});
  EXPECT_EQ(state(work), oldState);
}

TEST_F(SaveUnitTest, AnUndoTheFullDiskRefusesIsFinishedByTheNextSaveOrElseByTheNextStart) {
  // A200's memo made long first: the save writes a short one into its blocks, so putting the long
  // one back needs room, and the disk is still full when the save's append fails.
  auto prepare = [&] {
    fs::remove_all(work);
    fs::copy(pristine, work);
    useDir(work);
    WorkArea& art = open("art", "xart", "", false);
    ASSERT_TRUE(art.seek(Value(Text::fromUtf8("A200"))));
    put(art, "NOTIZ", Value(Text::fromUtf8(std::string(700, 'a'))));
    art.commit();
    areas().closeAll();
  };
  auto shrink = [&](long fullAt) {
    useDir(work);
    WorkArea& lines = open("auftr", "xauftr", "", false, true);
    WorkArea& art = open("art", "xart", "", false, true);
    SaveUnit unit("test");
    unit.cover(lines.number());
    unit.cover(art.number());
    fullDiskAtFileOperation(fullAt);
    EXPECT_TRUE(art.seek(Value(Text::fromUtf8("A200"))));
    art.rlock();
    put(art, "NOTIZ", Value(Text::fromUtf8("kurz")));
    art.unlock();
    for (int z = 5; z <= 7; ++z) {
      lines.append();
      put(lines, "NR", Value(1));
      put(lines, "ZEILE", Value(Text::fromUtf8("0" + std::to_string(z))));
      put(lines, "TEXT", Value(Text::fromUtf8("N" + std::to_string(z))));
      lines.unlock();
    }
    unit.commit();
    fullDiskAtFileOperation(0);
    areas().closeAll();
  };
  prepare();
  const std::vector<std::string> before = state(work);
  shrink(0);
  const std::vector<std::string> after = state(work);
  ASSERT_NE(before, after);

  // Child exit codes: 0 the save went through, 1 it failed and its undo finished, 2 the undo is
  // pending; again: 3 the user's next save wrote after a pending undo.
  int pendings = 0;
  for (long n = 1; n <= 40; ++n)
    for (bool again : {false, true}) {
      const std::string what = "full from operation " + std::to_string(n) + (again ? ", saved again" : "");
      prepare();
      const pid_t pid = ::fork();
      if (pid == 0) {
        int code = 0;
        try {
          shrink(n);
        } catch (const Error&) {
          fullDiskAtFileOperation(0);
          areas().closeAll();
          code = journals(work).empty() ? 1 : 2;
          if (code == 2 && again) {
            try {
              shrink(0);
              code = 3;
            } catch (const Error& e) {
              std::fprintf(stderr, "child: %s\n", e.what());
              ::_exit(9);
            }
          }
        }
        ::_exit(code);
      }
      int st = 0;
      ::waitpid(pid, &st, 0);
      ASSERT_TRUE(WIFEXITED(st)) << what;
      const int code = WEXITSTATUS(st);
      ASSERT_NE(code, 9) << what;
      if (code == 0) continue;
      // The child ended with what it held: the next start finds it.
      useDir(work);
      recoverSaves(work);
      const std::vector<std::string> now = state(work);
      EXPECT_TRUE(journals(work).empty()) << what;
      indexesSound(what);
      if (code == 3) {
        EXPECT_EQ(now, after) << what;
      } else {
        EXPECT_EQ(now, before) << what;
        if (code == 2) ++pendings;
      }
    }
  EXPECT_GT(pendings, 0);
}

}  // namespace
}  // namespace rt::db::test

namespace rt::db::test {
namespace {

// Only what a save of this directory's tables wrote is carried out. A journal naming anything but
// a bare name of its own directory, or whose images do not fit their tables, changes nothing (no
// table, no file outside, no file inside), is renamed aside and reported once, naming it; the
// look goes on. A journal that fits is still completed.
TEST_F(SaveUnitTest, AJournalIsCarriedOutOnlyWhenItNamesItsOwnFilesAndFitsItsTables) {
  const std::string outside = root + "/outside";
  fs::create_directories(outside);
  // Record 1 of auftr as it stands, and the same record as a save would change it.
  const std::string dbf = fileText(pristine + "/auftr.dbf");
  const std::size_t headerLen = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  const std::size_t recLen = static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  const std::string rec1 = dbf.substr(headerLen, recLen);
  std::string changed = rec1;
  changed.replace(9, 2, "XX");  // TEXT begins past the flag, NR (6) and ZEILE (2)
  const Planted fits{"auftr.dbf", {"xauftr.ntx"}, 1, false, rec1, changed, {}};
  auto with = [&](auto change) {
    Planted p = fits;
    change(p);
    return std::vector<Planted>{p};
  };
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::vector<Planted> images;
    Files files;
    const char* operation;  // the report; nullptr: completed
    std::string named;      // what the report says keeps it from being completed
  };
  const std::string victim = outside + "/victim.txt";
  const std::vector<Case> cases = {
      {"a replacement onto an absolute path", {}, Files{{"payload.txt", victim}}, "RecoverSaveForeign", victim},
      {"a replacement onto ../..", {}, Files{{"payload.txt", "../outside/victim.txt"}}, "RecoverSaveForeign",
       "../outside/victim.txt"},
      {"a new file from below", {}, Files{{"sub/auftr.dbf.1-0.svtmp", "auftr.dbf"}}, "RecoverSaveForeign",
       "sub/auftr.dbf.1-0.svtmp"},
      {"a new file the unit never makes", {}, Files{{"payload.txt", "auftr.dbf"}}, "RecoverSaveForeign", "payload.txt"},
      {"a journal as the target", {}, Files{{"x.ws-9-0.svjrn.1-0.svtmp", "x.ws-9-0.svjrn"}}, "RecoverSaveForeign",
       "x.ws-9-0.svjrn"},
      {"a table outside", with([&](Planted& p) { p.table = outside + "/auftr.dbf"; }), {}, "RecoverSaveForeign",
       outside + "/auftr.dbf"},
      {"a table with a backslash", with([&](Planted& p) { p.table = "..\\auftr.dbf"; }), {}, "RecoverSaveForeign",
       "..\\auftr.dbf"},
      {"an index outside", with([&](Planted& p) { p.indexes = {"../outside/xauftr.ntx"}; }), {}, "RecoverSaveForeign",
       "../outside/xauftr.ntx"},
      {"an image of 2 bytes", with([&](Planted& p) { p.before = p.after = "  "; }), {}, "RecoverSaveUnfit", "auftr.dbf"},
      {"a record past the table", with([&](Planted& p) { p.recno = 6; }), {}, "RecoverSaveUnfit", "auftr.dbf"},
      {"a memo of a field that has none", with([&](Planted& p) { p.memos = {{3, "text"}}; }), {}, "RecoverSaveUnfit",
       "auftr.dbf"},
      {"a whole journal of this directory", with([](Planted&) {}), Files{{"notiz.txt.7-0.svtmp", "notiz.txt"}}, nullptr,
       ""},
  };
  std::vector<Error> reports;
  setUnfinishedSaveReporter([&](const Error& e) { reports.push_back(e); });
  for (const Case& c : cases) {
    fs::remove_all(work);
    fs::copy(pristine, work);
    fs::copy(pristine + "/auftr.dbf", outside + "/auftr.dbf", fs::copy_options::overwrite_existing);
    writeFile(victim, "old");
    writeFile(work + "/payload.txt", "written by a program text");
    writeFile(work + "/notiz.txt", "old");
    writeFile(work + "/notiz.txt.7-0.svtmp", "new");
    const std::string journal = work + "/test.ws-1-0.svjrn";
    const std::string bytes = journalBytes(c.images, c.files);
    writeFile(journal, bytes);
    reports.clear();
    useDir(work);
    EXPECT_NO_THROW(recoverSaves(work)) << c.what;
    EXPECT_EQ(fileText(victim), "old") << c.what;
    EXPECT_EQ(fileText(outside + "/auftr.dbf"), dbf) << c.what;
    EXPECT_TRUE(journals(work).empty()) << c.what;
    if (!c.operation) {
      EXPECT_TRUE(reports.empty()) << c.what;
      EXPECT_EQ(fileText(work + "/notiz.txt"), "new") << c.what;
      EXPECT_NE(state(work), oldState) << c.what;
      EXPECT_NE(fileText(work + "/auftr.dbf").find("XX"), std::string::npos) << c.what;
      continue;
    }
    EXPECT_EQ(state(work), oldState) << c.what;
    EXPECT_EQ(fileText(work + "/payload.txt"), "written by a program text") << c.what;
    EXPECT_EQ(fileText(work + "/notiz.txt"), "old") << c.what;
    EXPECT_EQ(fileText(journal + ".unbrauchbar"), bytes) << c.what;
    ASSERT_EQ(reports.size(), 1u) << c.what;
    const Error& e = reports.front();
    EXPECT_EQ(e.operation(), c.operation) << c.what;
    ASSERT_GE(e.args().size(), 3u) << c.what;
    EXPECT_EQ(e.args()[0].text().toUtf8(), "test.ws-1-0.svjrn") << c.what;
    EXPECT_EQ(e.args()[1].text().toUtf8(), "test.ws-1-0.svjrn.unbrauchbar") << c.what;
    EXPECT_EQ(e.args()[2].text().toUtf8(), c.named) << c.what;
    // Once: the next look finds nothing.
    reports.clear();
    useDir(work);
    recoverSaves(work);
    EXPECT_TRUE(reports.empty()) << c.what;
  }
  setUnfinishedSaveReporter(nullptr);
}

}  // namespace
}  // namespace rt::db::test
