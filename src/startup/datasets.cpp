// Data directory, data sets and the standard work areas.
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"
#include "startup/access.h"
#include "startup/installation.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace sv::startup {

namespace {
std::optional<rt::Text> gChosen;

const char* const kDataSetFields[] = {"netver", "netver2", "netver3", "netver4"};

// A data set's directory from the settings becomes a data directory only when it is one (it holds
// a data set's settings and cases), so that a settings table written by a program text cannot
// open the file system. An empty field names no data set; anything else is refused with a message
// that names the field and says what happens instead.
bool usableDataSet(const std::string& field, const rt::Text& dir, const char* instead) {
  if (dir.empty()) return false;
  if (rt::sys::isDataSetDirectory(dir, {"mwstdat.dbf", "best.dbf"})) return true;
  rt::ui::msgBox(rt::Text::fromUtf8("Das Feld " + field + " in mwstdat.dbf nennt kein Datenverzeichnis: \"") + dir +
                     rt::Text::fromUtf8(std::string("\". ") + instead),
                 rt::Text("Datenbestand"));
  return false;
}

// The data sets that the settings table of the default directory dir names become data directories.
// A table that cannot be read registers nothing: the start opens it next and reports it once.
void registerDataSets(const rt::Text& dir) {
  if (!rt::sys::fileExists(rt::sys::dirPrefix(dir) + rt::Text("mwstdat.dbf"))) return;
  std::vector<std::pair<std::string, rt::Text>> named;
  try {
    rt::lang::ErrorsToCaller quiet;
    access::open("mwstdat", rt::Value(), "S");
    for (const char* f : kDataSetFields)
      if (access::hasField(f)) named.emplace_back(f, rt::trim(access::field(f).text()));
  } catch (const rt::Error&) {
  }
  access::closeArea();
  for (const auto& [field, set] : named)
    if (usableDataSet(field, set, "Dieser Datenbestand wird nicht benutzt.")) rt::sys::registerDataDirectory(set);
}
}  // namespace

std::optional<rt::Text> chosenDataDirectory() { return gChosen; }
void resetStartupState() { gChosen.reset(); }

bool settingsTakeWrites() {
  rt::db::WorkArea& wa = access::current();
  const auto& why = wa.table().refusal();
  if (!why) return true;
  if (wa.lastRec() == 0)
    throw rt::Error(why->code(), why->description(), "DbUseArea", why->args(), wa.table().path());
  return false;
}

void DatVerUm(const rt::Value& nVer) {
  access::closeAll();
  access::select(1);
  access::openRequired("mwstdat", rt::Value(), "S");
  const bool writable = settingsTakeWrites();

  const double n = nVer.isNumber() ? nVer.num() : 0;
  rt::Text dir;
  std::string from = "netver";
  if (n == 2 || n == 3 || n == 4) {
    const std::string name = "netver" + std::to_string(static_cast<int>(n));
    if (access::hasField(name)) {
      from = name;
      dir = rt::trim(access::field(name).text());
    } else if (rt::lang::variableExists("cDatver")) {
      dir = rt::lang::getVariable("cDatver").text();
    } else if (gChosen) {
      dir = *gChosen;
    }
  } else {
    dir = rt::trim(access::field("netver").text());
  }

  // The first switch (program start) reaches the configured data set 1 and the data sets its
  // settings name; later switches, which program texts make, move only among those.
  const bool atStart = !gChosen;
  if (atStart && !dir.empty() &&
      !usableDataSet(from, dir, (std::string("Das Programm arbeitet mit ") + kDataDirectory + ".").c_str()))
    dir = rt::Text(kDataDirectory);
  try {
    if (atStart)
      rt::sys::set(rt::sys::Setting::Default, rt::Value(dir));
    else
      rt::sys::setConfined(rt::sys::Setting::Default, rt::Value(dir));
  } catch (const rt::Error&) {
    access::closeArea();
    throw;
  }
  if (writable) access::lockRecord();
  if (writable) access::putField("datver", rt::Value(dir));
  if (writable && access::hasField("system") && rt::lang::variableExists("cHaus")) {
    access::lockRecord();
    access::putField("system", rt::lang::getVariable("cHaus"));
    access::unlockRecord();
  }
  access::closeArea();
  if (atStart) registerDataSets(dir);

  gChosen = dir;
  // cDatver names exactly the directory that is now the default one, also at start.
  if (rt::lang::variableExists("cDatver")) rt::lang::setVariable("cDatver", rt::Value(dir));

  if (!rt::empty(nVer)) DATEI("1111111");
  access::select(1);
}

void DATEI(const rt::Text& flags) {
  for (const StandardArea& a : standardAreas()) {
    if (rt::subStr(flags, a.area, 1) == rt::Text("1")) {
      access::select(a.area);
      if (a.indexes.size() == 1) {
        access::openRequired(a.table, rt::Value(a.indexes[0]), "S");
      } else {
        access::openRequired(a.table, rt::Value(), "S");
        rt::db::WorkArea& w = access::current();
        w.ordListClear();
        // A missing index file is handled as DBaufmachen handles its one index.
        for (const char* ix : a.indexes) {
          try {
            w.ordListAdd(rt::db::indexPath(ix));
          } catch (rt::Error& e) {
            if (!rt::lang::handleError(e)) throw;
          }
        }
      }
    }
  }
}

void DateiWechsel(int area, const rt::Text& table, const std::vector<rt::Value>& indexes) {
  const int remembered = access::selected();
  if (area != remembered) access::select(area);
  access::open(table, rt::Value(), "S");
  rt::db::WorkArea& w = access::current();
  w.ordListClear();
  // Names not given are skipped: a description may name fewer than four.
  for (const rt::Value& ix : indexes)
    if (ix.isText() && !rt::trim(ix.text()).empty()) w.ordListAdd(rt::db::indexPath(rt::trim(ix.text()).toUtf8()));
  w.goTop();
  if (area != remembered) access::select(remembered);
}

}  // namespace sv::startup
