// A pack and an index build killed (SIGKILL) at every file operation, and at random moments: the
// table is the old or the new complete file, each index belongs to it or is refused when opened,
// and after what start-up maintenance does (erase the work files nobody holds, pack, re-index)
// every index passes `rtcli ntx --check --table` and no work file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"

namespace fs = std::filesystem;

namespace rt::db::test {
namespace {

struct Index {
  const char* file;
  const char* key;
};
const Index kIndexes[] = {{"xname", "Upper( name )"}, {"xnr", "str(nr,6,0) + name"}};

std::string shell(const std::string& cmd, int* rc = nullptr) {
  std::string out;
  std::FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = ::pclose(p);
  if (rc) *rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Records as name and number, deleted ones marked.
std::vector<std::string> records(const std::string& table) {
  auto t = DbfTable::open(table, OpenMode::ReadOnly);
  std::vector<std::string> out;
  std::string rec;
  for (std::uint32_t r = 1; r <= t->count(); ++r) {
    t->read(r, rec);
    out.push_back(rec);
  }
  return out;
}

std::vector<std::string> tempFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (isEngineTempName(e.path().filename().string())) out.push_back(e.path().filename().string());
  return out;
}

enum class Job { Pack, Reindex };

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On a memory file system where there is one: these kills test processes, not disks, and
    // syncing hundreds of small files would only make the test slow. SORVANTA_KILL_DIR names
    // another place (a disk, for figures with real syncs).
    const char* base = std::getenv("SORVANTA_KILL_DIR");
    std::string tmpl = std::string(base ? base : fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/rtcrashXXXXXX";
    root = ::mkdtemp(tmpl.data());
    pristine = root + "/pristine";
    work = root + "/work";
    fs::create_directories(pristine);
    installLanguage();
    useDir(pristine);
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
  // n records with memos, every third deleted, both indexes.
  void makeTable(int n) {
    createTable("t", Layout({{"NAME", 'C', 12, 0}, {"NR", 'N', 6, 0}, {"NOTIZ", 'M', 10, 0}}));
    useArea(false, "", "t", "", false);
    WorkArea& w = areas().current();
    std::mt19937 rng(n);
    for (int i = 1; i <= n; ++i) {
      w.append();
      w.fieldPut(1, Value(Text::fromBytes("N" + std::to_string(rng() % 100000))));
      w.fieldPut(2, Value(i));
      if (i % 50 == 0) w.fieldPut(3, Value(Text::fromBytes("Notiz " + std::to_string(i))));
      if (i % 3 == 0) w.deleteRecord();
    }
    for (const Index& ix : kIndexes) w.createIndex(pristine + "/" + ix.file + ".ntx", "", Text(ix.key), {}, false);
    w.close();
    oldRecords = records(pristine + "/t.dbf");
    newRecords.clear();
    for (auto& r : oldRecords)
      if (r[0] != '*') newRecords.push_back(r);
  }
  void fresh() {
    areas().closeAll();
    fs::remove_all(work);
    fs::copy(pristine, work);
  }
  // The job in a child process; answers true when it was killed before it finished.
  bool runChild(Job job, long killAt, std::chrono::microseconds killAfter = {}) {
    pid_t pid = ::fork();
    if (pid == 0) {
      try {
        useDir(work);
        useArea(false, "", "t", "", false);
        WorkArea& w = areas().current();
        if (job == Job::Pack) {
          for (const Index& ix : kIndexes) w.ordListAdd(work + "/" + ix.file + ".ntx");
          killAtFileOperation(killAt);
          w.pack();
        } else {
          killAtFileOperation(killAt);
          for (const Index& ix : kIndexes) w.createIndex(work + "/" + ix.file + ".ntx", "", Text(ix.key), {}, false);
        }
        w.close();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
        ::_exit(3);
      }
      ::_exit(0);
    }
    if (killAfter.count() > 0) {
      std::this_thread::sleep_for(killAfter);
      ::kill(pid, SIGKILL);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (WIFEXITED(st)) {
      EXPECT_EQ(WEXITSTATUS(st), 0);
      return false;
    }
    return WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
  }

  struct Outcome {
    bool newTable = false;
    int refused = 0, matching = 0;
    size_t tempLeft = 0;
  };
  // What a killed job left, checked; then start-up maintenance, and everything checked again.
  Outcome inspect(const std::string& what) {
    Outcome o;
    useDir(work);
    std::vector<std::string> now = records(work + "/t.dbf");
    o.newTable = now == newRecords;
    EXPECT_TRUE(o.newTable || now == oldRecords) << what << ": the table is neither the old nor the new one";
    o.tempLeft = tempFiles(work).size();
    for (const Index& ix : kIndexes) {
      useArea(false, "", "t", "", true);
      try {
        areas().current().ordListAdd(work + "/" + ix.file + ".ntx");
        areas().current().close();
        int rc = 0;
        std::string out = shell(std::string(RTCLI_PATH) + " ntx --data " + work + " --check --table t " + ix.file, &rc);
        EXPECT_EQ(rc, 0) << what << ", " << ix.file << " opened but does not match: " << out;
        ++o.matching;
      } catch (const Error& e) {
        areas().current().close();
        EXPECT_EQ(e.code(), ErrorCode::Corruption) << what << ": " << e.what();
        EXPECT_EQ(e.filename(), work + "/" + ix.file + ".ntx") << what;
        EXPECT_NE(e.description().find("does not belong to its table"), std::string::npos) << what << ": " << e.what();
        ++o.refused;
      }
    }
    // Start-up maintenance: work files nobody holds go, the table is packed and re-indexed.
    removeLeftoverTempFiles(work);
    useArea(false, "", "t", "", false);
    areas().current().pack();
    for (const Index& ix : kIndexes) areas().current().createIndex(work + "/" + ix.file + ".ntx", "", Text(ix.key), {}, false);
    areas().closeAll();
    for (const Index& ix : kIndexes) {
      int rc = 0;
      std::string out = shell(std::string(RTCLI_PATH) + " ntx --data " + work + " --check --table t " + ix.file, &rc);
      EXPECT_EQ(rc, 0) << what << ", after maintenance " << ix.file << ": " << out;
    }
    EXPECT_TRUE(tempFiles(work).empty()) << what;
    EXPECT_EQ(records(work + "/t.dbf"), newRecords) << what;
    return o;
  }

  std::string root, pristine, work;
  std::vector<std::string> oldRecords, newRecords;
};

TEST_F(CrashTest, KilledAtEveryFileOperationOfAPackOrAnIndexBuild) {
  makeTable(600);
  for (Job job : {Job::Pack, Job::Reindex}) {
    const char* name = job == Job::Pack ? "pack" : "index build";
    int kills = 0, refusedSeen = 0, newSeen = 0, tempSeen = 0;
    for (long at = 1;; ++at) {
      ASSERT_LT(at, 500) << name << " never finished";
      fresh();
      if (!runChild(job, at)) break;
      ++kills;
      Outcome o = inspect(std::string(name) + " killed at file operation " + std::to_string(at));
      if (HasFailure()) return;
      refusedSeen += o.refused;
      newSeen += o.newTable;
      tempSeen += o.tempLeft > 0;
    }
    EXPECT_GT(kills, 5) << name;
    EXPECT_GT(tempSeen, 0) << name;  // the kills did fall while work files existed
    if (job == Job::Pack) {
      EXPECT_GT(newSeen, 0);      // and after the new table took its name...
      EXPECT_GT(refusedSeen, 0);  // ...before its indexes did
    }
  }
}

// Kills at random moments, a few by default; SORVANTA_KILL_RUNS=n asks for n of each kind and
// prints the figures (for the notes of a reliability run), SORVANTA_KILL_RECORDS=n a bigger table.
TEST_F(CrashTest, KilledAtRandomMoments) {
  const char* env = std::getenv("SORVANTA_KILL_RUNS");
  const int runs = env ? std::atoi(env) : 4;
  const char* tableSize = std::getenv("SORVANTA_KILL_RECORDS");
  makeTable(tableSize ? std::atoi(tableSize) : 20000);
  std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (Job job : {Job::Pack, Job::Reindex}) {
    const char* name = job == Job::Pack ? "pack" : "index build";
    fresh();
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_FALSE(runChild(job, 0)) << name;
    auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    int killed = 0, finished = 0, newTable = 0, refused = 0, matching = 0, temp = 0;
    for (int i = 0; i < runs; ++i) {
      fresh();
      auto delay = std::chrono::microseconds(1 + rng() % static_cast<unsigned>(full.count() * 11 / 10 + 1));
      if (!runChild(job, 0, delay)) {
        ++finished;
        continue;
      }
      ++killed;
      Outcome o = inspect(std::string(name) + " killed after " + std::to_string(delay.count()) + " us");
      if (HasFailure()) return;
      newTable += o.newTable;
      refused += o.refused;
      matching += o.matching;
      temp += o.tempLeft > 0;
    }
    if (env)
      std::printf("%s: full run %lld us; %d runs: %d killed (%d finished first); table new %d, old %d; "
                  "indexes refused %d, matching %d, stale 0; work files left by %d kills, none after maintenance\n",
                  name, static_cast<long long>(full.count()), runs, killed, finished, newTable, killed - newTable,
                  refused, matching, temp);
  }
}

}  // namespace
}  // namespace rt::db::test
