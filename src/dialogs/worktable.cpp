#include "dialogs/worktable.h"

#include <exception>
#include <filesystem>

#include "controls/recordlock.h"
#include "rt/db/db.h"
#include "rt/db/fileio.h"
#include "rt/lang/lang.h"
#include "rt/sys/errorlog.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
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

bool holdWithSource(int workArea, std::vector<int> sourceAreas) {
  sv::controls::typeAsInto(workArea, std::move(sourceAreas));
  return sv::controls::typingRefusal(workArea) != nullptr;
}

bool holdAsRead(int workArea, std::optional<sv::controls::ReadRefusal> refusal) {
  const bool refused = refusal.has_value();
  sv::controls::keepRefusal(workArea, std::move(refusal));
  return refused;
}

void releaseHold(int workArea) { sv::controls::typeAsInto(workArea, {}); }

void dropWorkTable(int area) {
  sv::controls::typeAsInto(area, {});
  rt::db::WorkArea& work = rt::db::areas().area(area);
  if (!work.used()) return;
  const std::string file = work.table().path();
  try {
    work.close();
  } catch (const rt::Error&) {
  }
  rt::db::eraseFile(file);
}

void tellWriteFailed(const rt::Error& e, const Text& what, bool typingStays) {
  // Another workstation's hold, told already and left by the user: the step's own word would be a
  // second box for one choice.
  if (e.reported && e.code() == rt::ErrorCode::Share) return;
  Text text = what + Text(": ") + rt::ui::errorWhy(e);
  if (typingStays) text = text + Text(" Das Eingegebene bleibt im Fenster.");
  tellWriteFailedIn(e, text);
}

void tellWriteFailedIn(const rt::Error& e, const Text& text) {
  if (e.reported && e.code() == rt::ErrorCode::Share) return;
  rt::sys::ErrorReport log = rt::sys::reportOf(e);
  log.message = text.toUtf8();
  rt::sys::writeErrorLog(log);
  rt::ui::confirmBox(rt::ui::appFocus() ? rt::ui::appFocus() : rt::ui::appWindow(), text, Text("A C H T U N G !"),
                     rt::ui::mb::Ok, rt::ui::mb::IconWarning);
}

void tellNotStored(const rt::Error& e, const Text& what) {
  tellWriteFailedIn(e, what + Text(": ") + rt::ui::errorText(e) + Text(" Das Eingegebene bleibt im Fenster."));
}

RowAdd addRowAfterLast(int area, const std::function<void(rt::db::WorkArea&)>& fill) {
  rt::db::WorkArea& work = rt::db::areas().area(area);
  if (!work.used()) return RowAdd::NotLast;
  const std::uint32_t row = work.recNo();
  const bool empty = work.eof();
  work.suspendNotifications();
  struct Resume {
    rt::db::WorkArea& wa;
    ~Resume() { wa.resumeNotifications(); }
  } resume{work};
  std::uint32_t added = 0;
  try {
    if (!empty) {
      work.skip(1);
      const bool last = work.eof();
      work.goTo(row);
      if (!last) return RowAdd::NotLast;
    }
    rt::db::AreaGuard selected(area);
    if (!work.append()) return RowAdd::NotLast;
    added = work.recNo();
    if (fill) fill(work);
    // Past the end (no row shown) the new row is the one to type into.
    if (!empty) work.goTo(row);
    return RowAdd::Added;
  } catch (const rt::Error& e) {
    // A row appended and not filled is no row of the window: marked deleted, it is not shown.
    try {
      if (added && work.recNo() == added) {
        work.deleteRecord();
        work.commit();
      }
      if (!empty) work.goTo(row);
    } catch (const rt::Error&) {
    }
    tellWriteFailed(e, Text("Die neue Zeile wurde nicht angelegt"));
    return RowAdd::Failed;
  }
}

void changeRows(rt::db::WorkArea& work, const std::function<void()>& change, const std::function<void()>& restart,
                const std::function<void(const Value& row)>& restore) {
  const std::uint32_t at = work.recNo();
  std::vector<Value> before;
  const std::uint32_t last = work.lastRec();
  for (std::uint32_t r = 1; r <= last; ++r) {
    work.goTo(r);
    if (work.deleted()) continue;
    rt::Array row;
    for (int i = 1; i <= work.fieldCount(); ++i) row.push_back(work.fieldGet(i));
    before.push_back(Value::array(std::move(row)));
  }
  work.goTo(at);
  try {
    change();
  } catch (const rt::Error&) {
    try {
      work.zap();
      if (restart) restart();
      for (const Value& row : before) {
        if (!work.append()) break;
        restore(row);
      }
      work.commit();
    } catch (const rt::Error& again) {
      rt::sys::ErrorReport log = rt::sys::reportOf(again);
      rt::sys::writeErrorLog(log);
    }
    try {
      work.goTo(at);
    } catch (const rt::Error&) {
    }
    throw;
  }
}

void closeQuietly(int area) noexcept {
  try {
    rt::db::WorkArea* work = rt::db::areas().find(area);
    if (!work || !work->used()) return;
    try {
      work->close();
    } catch (const rt::Error& e) {
      // Whatever the window stored is stored: the close is all that failed.
      const std::string file = std::filesystem::path(rt::db::workFileTarget(e.filename())).filename().string();
      const Text text =
          Text("Die Tabelle ") + Text::fromUtf8(file) + Text(" konnte nicht geschlossen werden: ") + rt::ui::errorWhy(e);
      rt::sys::ErrorReport log = rt::sys::reportOf(e);
      log.message = text.toUtf8();
      rt::sys::writeErrorLog(log);
      if (std::uncaught_exceptions() == 0)
        rt::ui::confirmBox(rt::ui::appWindow(), text, Text("Hinweis"), rt::ui::mb::Ok, rt::ui::mb::IconWarning);
    }
  } catch (...) {
    // Nothing more can be done on this way out; the log holds what could be written.
  }
}

namespace {
std::vector<const WorkTable*>& declared() {
  static std::vector<const WorkTable*> tables;
  return tables;
}
}  // namespace

WorkTable::WorkTable(const char* alias, int area, std::vector<const char*> layoutOf, std::vector<const char*> added)
    : alias(alias), area(area), layoutOf(std::move(layoutOf)), added(std::move(added)) {
  declared().push_back(this);
}

const std::vector<const WorkTable*>& workTables() { return declared(); }

bool claimWorkTable(const Marker& m, const Value& oDlg1, const rt::db::Layout& layout, const WorkTable& table,
                    const std::string& alias) {
  const std::string as = !alias.empty() ? alias : table.alias ? std::string(table.alias) : std::string();
  return claimMarker(m, oDlg1, [&](const std::string& path) {
    rt::db::areas().select(table.area);
    return rt::db::createAndUseExclusive(path, layout, as);
  });
}

}  // namespace sv::dialogs
