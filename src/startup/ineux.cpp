// Start-up maintenance: left-over work files go, business tables are packed and re-indexed.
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
    w.pack();
    for (const IndexDef& ix : t.indexes) access::buildIndex(ix.file, ix.tag, ix.key);
  }

  if (network) rt::sys::set(rt::sys::Setting::Exclusive, rt::Value(false));
}

}  // namespace sv::startup
