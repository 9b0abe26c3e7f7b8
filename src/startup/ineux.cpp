// Start-up maintenance: left-over work files go, business tables are packed and re-indexed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "startup/access.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace sv::startup {

void RecoverSaves() {
  const rt::Text dir = rt::lang::getVariable("cDatver").text();
  rt::db::recoverSaves(rt::sys::resolvePath(dir, rt::sys::Base::Start, "FErase").string());
}

namespace {

// The whole-file write lock of an open-file description, without waiting.
bool lockFile(int fd, short type) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

}  // namespace

void maintainAtStart(const std::function<void()>& work) {
  if (!access::beginsWith(rt::lang::getVariable("cLon"), "N")) {
    work();
    return;
  }
  // A file of its own in the data directory, which no pack replaces (a table's lock stays with
  // the old file when the pack renames the new one over it).
  const rt::Text dir = rt::lang::getVariable("cDatver").text();
  const std::string path = rt::sys::resolvePath(dir + rt::Text("wartung.lck"), rt::sys::Base::Start, "FErase").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    work();
    return;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (lockFile(fd, F_WRLCK)) {
    work();
    return;
  }
  for (int i = 0; i < 300 && !lockFile(fd, F_RDLCK); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void INEUx() {
  const bool network = access::beginsWith(rt::lang::getVariable("cLon"), "N");
  if (network) rt::sys::set(rt::sys::Setting::Exclusive, rt::Value(true));
  const rt::Text dir = rt::lang::getVariable("cDatver").text();

  // What a pack or an index build left behind when its process died.
  rt::db::removeLeftoverTempFiles(rt::sys::resolvePath(dir, rt::sys::Base::Start, "FErase").string());
  for (const char* pattern : workFilePatterns()) {
    for (const rt::sys::DirEntry& e : rt::sys::directory(dir + rt::Text(pattern))) {
      // Refused while another workstation holds the file open: its work table survives.
      const auto path = rt::sys::resolvePath(dir + e.name, rt::sys::Base::Start, "FErase");
      // A save that could not be completed yet still needs it.
      if (rt::db::namedByUnfinishedSave(path.string())) continue;
      rt::db::eraseFile(path.string());
    }
  }

  for (const MaintainedTable& t : maintainedTables()) {
    if (t.onlyWhenPresent && !rt::sys::fileExists(dir + rt::Text::fromUtf8(t.table + ".dbf"))) continue;
    const rt::Text name = rt::Text::fromUtf8(t.table);
    // In network operation a table that another workstation has open is left as it is: that
    // workstation keeps its indexes current, and waiting for it would keep this one from starting.
    if (network) {
      if (!access::openIfFree(name)) continue;
    } else {
      access::openRequired(name, rt::Value(), "S");
    }
    rt::db::WorkArea& w = access::current();
    // A table that does not hold its header's records (told when it was opened) is never
    // written shorter: it stays as it is until the user takes it as it stands. Nor is one that
    // a save left unfinished names: its journal refers to the records by their numbers.
    if (!w.table().refusal()) w.pack();
    for (const IndexDef& ix : t.indexes) access::buildIndex(ix.file, ix.tag, ix.key);
  }

  if (network) rt::sys::set(rt::sys::Setting::Exclusive, rt::Value(false));
}

}  // namespace sv::startup
