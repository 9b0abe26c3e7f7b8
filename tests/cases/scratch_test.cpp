// The scratch directory: made once under the temporary directory, usable through the path rules,
// and gone when the process ends, also through the error dialog's "Beenden"; a forked child
// leaves its parent's alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "cases/scratch.h"
#include "rt/db/db.h"
#include "rt/sys/paths.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"

namespace {

namespace fs = std::filesystem;
using rt::Text;

// Runs body in a child process that reports the scratch directory it made; answers that path
// after the child has ended, and its exit code.
std::pair<fs::path, int> inChild(const std::function<void()>& end) {
  int p[2];
  if (::pipe(p) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    const std::string made = sv::cases::scratchPath().string() + "\n";
    (void)!::write(p[1], made.data(), made.size());
    ::close(p[1]);
    end();
    ::_exit(99);  // end() must not come back
  }
  ::close(p[1]);
  std::string path;
  char c;
  while (::read(p[0], &c, 1) == 1 && c != '\n') path += c;
  ::close(p[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {fs::path(path), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Scratch, MadeOnceUnderTheTemporaryDirectoryAndAdmitted) {
  rt::sys::clearDataDirectories();
  const Text dir = sv::cases::scratchDirectory();
  const fs::path host = sv::cases::scratchPath();
  EXPECT_EQ(dir, Text::fromUtf8(host.string() + "/"));
  EXPECT_TRUE(fs::is_directory(host));
  EXPECT_EQ(host.parent_path(), fs::temp_directory_path());
  EXPECT_EQ(fs::status(host).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(sv::cases::scratchDirectory(), dir);

  // A work table goes there through the runtime's own paths.
  rt::db::createTable((dir + "Buffer").toUtf8(), rt::db::Layout({{"NR", 'N', 6, 0, 0}}));
  EXPECT_TRUE(fs::exists(host / "Buffer.dbf"));
  EXPECT_EQ(rt::sys::resolvePath(dir + "BUFFER.DBF"), host / "Buffer.dbf");

  sv::cases::removeScratchDirectory();
  EXPECT_FALSE(fs::exists(host));
  const fs::path again = sv::cases::scratchPath();
  EXPECT_NE(again, host);
  EXPECT_TRUE(fs::is_directory(again));
  sv::cases::removeScratchDirectory();
}

TEST(Scratch, GoneWhenTheProcessEnds) {
  struct Ending {
    const char* name;
    std::function<void()> end;
    int code;
  };
  const Ending endings[] = {
      {"exit", [] { std::exit(0); }, 0},
      {"error dialog, Beenden",
       [] {
         auto boxes = std::make_shared<rt::ui::ScriptedBoxes>();
         boxes->answer(rt::ui::mb::ErrQuit);
         rt::ui::setBoxService(boxes);
         rt::ui::reportError(rt::Error(rt::ErrorCode::Program, "failure after the scratch directory was made"));
       },
       1},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    const auto [path, code] = inChild(e.end);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(code, e.code);
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST(Scratch, AChildLeavesItsParentsDirectoryAlone) {
  const fs::path mine = sv::cases::scratchPath();
  const auto [theirs, code] = inChild([] { std::exit(0); });
  EXPECT_NE(theirs, mine);  // its own, removed when it ended ...
  EXPECT_FALSE(fs::exists(theirs));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::is_directory(mine));  // ... and the parent's kept
  sv::cases::removeScratchDirectory();
}

}  // namespace
