#include "controls/recordlock.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "rt/db/table.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"

namespace sv::controls {

// The user is told once per deleted record: the further writes the same typing makes (other
// entries, leaving the page) are refused quietly.
void tellDeleted(int area, std::uint32_t recno) {
  static int lastArea = 0;
  static std::uint32_t lastRec = 0;
  if (area == lastArea && recno == lastRec) return;
  lastArea = area;
  lastRec = recno;
  rt::Args args{rt::Value(area), rt::lang::variableOrNil("oCB")};
  if (rt::lang::functionExists("SatzGeloescht")) rt::lang::callFunction("SatzGeloescht", args);
}

namespace {
// The record last told about: the further writes the same typing makes are refused quietly.
std::string gToldPath;
std::uint32_t gToldRec = 0;

std::map<int, std::vector<int>>& sources() {
  static std::map<int, std::vector<int>> m;
  return m;
}

// The refusals of sources read and closed before their copies were edited.
std::map<int, ReadRefusal>& kept() {
  static std::map<int, ReadRefusal> m;
  return m;
}

struct Refusal {
  const rt::Error& why;
  const std::string& path;
  bool damaged;
};

std::optional<Refusal> refusalOf(const rt::db::Table& t) {
  if (!t.refusal()) return std::nullopt;
  return Refusal{*t.refusal(), t.path(), t.damage().has_value()};
}

// The refusal that holds for typing into the area: its own table's, else its sources'.
std::optional<Refusal> refusing(int area) {
  rt::db::WorkArea* wa = rt::db::areas().find(area);
  if (!wa || !wa->used()) return std::nullopt;
  if (auto own = refusalOf(wa->table())) return own;
  if (const auto it = sources().find(area); it != sources().end())
    for (const int n : it->second)
      if (rt::db::WorkArea* source = rt::db::areas().find(n); source && source->used())
        if (auto r = refusalOf(source->table())) return r;
  if (const auto it = kept().find(area); it != kept().end())
    return Refusal{it->second.why, it->second.path, it->second.damaged};
  return std::nullopt;
}
}  // namespace

void typeAsInto(int workArea, std::vector<int> sourceAreas) {
  if (!sourceAreas.empty()) {
    sources()[workArea] = std::move(sourceAreas);
  } else {
    sources().erase(workArea);
    kept().erase(workArea);
  }
  // A window opened anew tells again.
  gToldPath.clear();
  gToldRec = 0;
}

std::optional<ReadRefusal> refusalAsRead(const rt::db::Table& source) {
  if (!source.refusal()) return std::nullopt;
  return ReadRefusal{*source.refusal(), source.path(), source.damage().has_value()};
}

void keepRefusal(int workArea, std::optional<ReadRefusal> refusal) {
  if (refusal) kept().insert_or_assign(workArea, std::move(*refusal));
  else kept().erase(workArea);
  gToldPath.clear();
  gToldRec = 0;
}

const rt::Error* typingRefusal(int area) {
  const auto r = refusing(area);
  return r ? &r->why : nullptr;
}

namespace {
void sayReadOnly(const Refusal& r, const char* consequence) {
  std::string text = rt::ui::errorSentence(r.why).toUtf8();
  // A journal's words say already how long; a damaged file is asked about at the next start.
  if (r.damaged) text += " Sie kann bis zum nächsten Start nur gelesen werden.";
  text += " ";
  text += consequence;
  rt::ui::msgBox(rt::Text::fromUtf8(text), rt::Text::fromUtf8("Nur lesen"));
}
}  // namespace

bool tellTableReadOnly(int area, const char* consequence) {
  rt::db::WorkArea* wa = rt::db::areas().find(area);
  if (!wa || !wa->used()) return false;
  const auto r = refusalOf(wa->table());
  if (!r) return false;
  sayReadOnly(*r, consequence);
  return true;
}

bool tellReadOnly(int area, bool always, const char* consequence) {
  const auto r = refusing(area);
  if (!r) return false;
  rt::db::WorkArea& typed = rt::db::areas().area(area);
  if (!always) {
    if (gToldPath == r->path && gToldRec == typed.recNo()) return true;
    gToldPath = r->path;
    gToldRec = typed.recNo();
  }
  sayReadOnly(*r, consequence);
  return true;
}

RecordLock::RecordLock(int area) {
  if (area < 0) return;
  rt::db::WorkAreas& areas = rt::db::areas();
  area_ = area > 0 ? area : areas.selected();
  if (tellReadOnly(area_)) {
    refused_ = true;
    return;
  }
  if (rt::sys::exclusive()) return;
  rt::db::AreaGuard guard(area_);
  rt::db::WorkArea& wa = areas.current();
  if (!wa.used()) return;
  recno_ = wa.recNo();
  if (wa.isLocked(recno_)) return;
  // The lock is waited for; held on, the user may give up the write (the typing stays in the
  // entry). oCB, the current dialog's drawing area, owns that question. The program's other locks
  // in the table stay: it holds them for writes of its own, which another workstation must not
  // come between.
  if (rt::lang::functionExists("SatzspOderLassen")) {
    rt::Args args{rt::lang::variableOrNil("oCB"),
                  rt::Value(rt::Text::fromUtf8("die Eingabe wird nicht gespeichert und bleibt im Fenster.")),
                  rt::Value(true)};
    rt::lang::callFunction("SatzspOderLassen", args);
  } else {
    rt::Args args{rt::lang::variableOrNil("oCB")};
    rt::lang::callFunction("Satzsp", args);
  }
  taken_ = wa.isLocked(recno_);
  if (!taken_) {
    held_ = refused_ = true;
    return;
  }
  // Taking the lock read the record afresh: another workstation may have deleted it meanwhile.
  if (wa.eof() || !wa.deleted()) return;
  refused_ = true;
  taken_ = false;
  wa.releaseUnwritten(recno_);
  tellDeleted(area_, recno_);
}

RecordLock::~RecordLock() {
  if (!taken_) return;
  if (rt::db::WorkArea* wa = rt::db::areas().find(area_)) wa->releaseUnwritten(recno_);
}

void RecordLock::release() {
  if (!taken_) return;
  taken_ = false;
  rt::db::AreaGuard guard(area_);
  rt::db::areas().current().unlock(recno_);
}

}  // namespace sv::controls
