#include "dialogs/worktable.h"

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Text;
using rt::Value;

namespace {

Text dataDirectory() {
  return rt::lang::variableExists("cDatver") ? rt::trim(rt::lang::getVariable("cDatver").text()) : Text();
}

Text fileOf(const Marker& m) { return dataDirectory() + m.name + Text(".dbf"); }

std::string pathOf(const Marker& m) {
  return rt::sys::resolvePath(fileOf(m), rt::sys::Base::Start, "FErase").string();
}

// The message window lives in the start-up layer above this one: reached by name. true when the
// user wants to try again.
bool said(const Marker& m, const Value& oDlg1) {
  rt::Args a{Value(m.inUse), m.title.empty() ? Value() : Value(m.title), oDlg1};
  const bool esc = rt::lang::callFunction("ModalFen", a).text() == Text("ESC");
  return m.askAgain && !esc;
}

// A marker nobody holds open was left by a program that ended without closing its window (killed,
// a power cut): it goes without a question. One that a running program holds cannot be erased.
bool gone(const Marker& m) {
  rt::db::eraseFile(pathOf(m));
  return !rt::sys::fileExists(fileOf(m));
}

}  // namespace

bool markerFree(const Marker& m) { return gone(m); }

bool waitForWorkTable(const Marker& m, const Value& oDlg1) {
  while (!gone(m))
    if (!said(m, oDlg1)) return false;
  return true;
}

bool claimMarker(const Marker& m, const Value& oDlg1, const std::function<bool(const std::string&)>& make) {
  for (;;) {
    if (gone(m) && make(pathOf(m))) return true;
    if (!said(m, oDlg1)) return false;
  }
}

void dropWorkTable(int area) {
  rt::db::WorkArea& work = rt::db::areas().area(area);
  if (!work.used()) return;
  const std::string file = work.table().path();
  try {
    work.close();
  } catch (const rt::Error&) {
  }
  rt::db::eraseFile(file);
}

bool claimWorkTable(const Marker& m, const Value& oDlg1, const rt::db::Layout& layout, int area,
                    const std::string& alias) {
  return claimMarker(m, oDlg1, [&](const std::string& path) {
    rt::db::areas().select(area);
    return rt::db::createAndUseExclusive(path, layout, alias);
  });
}

}  // namespace sv::dialogs
