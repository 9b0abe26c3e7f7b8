// TerminEintrag and TerminEintragZ: an order's burial, requiem and urn dates as rows of `term`,
// written anew over the order's earlier rows of the same event.
#include <set>
#include <string>
#include <vector>

#include "cases/caseguard.h"
#include "cases/suspension.h"
#include "cases/termin.h"
#include "cases/terminshared.h"
#include "controls/recordlock.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::cases {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

struct Event {
  std::size_t place, date, time;  // argument positions of the field names
  const char* word;               // TerminEintrag: the search word
  const char* label;
  std::vector<const char*> wordsZ;  // TerminEintragZ
  const char* labelZ;
};

const Event kEvents[] = {
    {2, 3, 4, "Beerdigung", "Beerdigung, ", {"Beerdigung"}, "Beerdigung, "},
    {5, 6, 7, "Seelenamt", "Seelenamt, ", {"Seelenamt", "Kirche"}, "Kirche, "},
    {8, 9, 10, "Urne1", "Urne1, ", {"Urne1", "Urne,"}, "Urne, "},
    {11, 12, 13, "Urne2", "Urne2, ", {"Urne2", "Urne-2, "}, "Urne-2, "},
};

bool contains(const Text& t, const char* word) { return t.bytes().find(word) != std::string::npos; }

// Area 9 closed and the caller's area selected and hearing again, on every way out. The normal
// way out is finish(), which writes the last entry as it closes (and may throw); an exception
// closes without writing again.
class TermSession {
 public:
  explicit TermSession(int caller) : caller_(caller), quiet_(caller) {}
  ~TermSession() {
    // Nothing is left to write; a close that fails is said, and released the file.
    if (db::WorkArea* t = db::areas().find(kTermArea); t && t->used()) t->releaseUnwritten();
    sv::dialogs::closeQuietly(kTermArea);
    db::areas().select(caller_);
  }
  void finish() {
    if (db::WorkArea* t = db::areas().find(kTermArea)) t->close();
  }
  TermSession(const TermSession&) = delete;
  TermSession& operator=(const TermSession&) = delete;

 private:
  int caller_;
  NotifySuspension quiet_;
};

}  // namespace

void TerminEintrag(const Args& a, Layout layout) {
  const bool timeFirst = layout == Layout::TimeFirst;
  const char* function = timeFirst ? "TerminEintragZ" : "TerminEintrag";  // names a non-text argument
  const Text cAuf = a[0].isText() ? a[0].text() : Text();
  const Value oDlg1 = a[1];

  // Every name is checked before anything is opened or held back: a wrong program text writes nothing.
  db::WorkArea& best = db::areas().area(1);
  std::vector<int> pos(14, 0);
  for (std::size_t i = 2; i < 14; ++i) {
    pos[i] = best.used() && a[i].isText() ? best.fieldPos(rt::allTrim(a[i].text()).bytes()) : 0;
    if (pos[i] == 0)
      throw rt::Error(rt::ErrorCode::NoVariable, "Field does not exist",
                      a[i].isText() ? rt::allTrim(a[i].text()).toUtf8() : std::string(function), {a[i]},
                      best.used() ? best.table().path() : std::string());
  }
  // No appointments for a case deleted here or at another workstation.
  if (!caseAlive(oDlg1)) return;
  const auto field = [&](std::size_t i) { return best.fieldGet(pos[i]); };
  const auto text = [&](std::size_t i) {
    const Value v = field(i);
    return v.isText() ? rt::rTrim(v.text()) : Text();
  };
  const int namePos = best.fieldPos("name");
  const int artPos = best.fieldPos("best_art");
  const Text name = namePos > 0 ? rt::rTrim(best.fieldGet(namePos).text()) : Text();
  const Text art = artPos > 0 ? best.fieldGet(artPos).text() : Text();
  const Text kennz = contains(text(8), "olumb") || contains(text(11), "olumb") ? Text("C") : rt::upper(art);
  const bool secondUrnSame = a[9].isText() && a[12].isText() && a[9].text().bytes() == a[12].text().bytes();

  TermSession session(db::areas().selected());
  db::areas().select(kTermArea);
  termin::openTerm(Text("term"), timeFirst ? 0 : 2, Text::fromUtf8("Die Termine des Falls wurden nicht eingetragen."));
  db::WorkArea& term = db::areas().area(kTermArea);
  if (!term.used()) return;
  if (sv::controls::tellTableReadOnly(kTermArea, "Die Termine werden nicht eingetragen.")) return;
  const int tx = term.fieldPos("tx");
  const int datum = term.fieldPos("datum");
  const int kz = term.fieldPos("kennz");
  // A row written for one event is never taken for another of the same call (a place may hold
  // another event's search word: "Kirche St. Anna").
  std::set<std::uint32_t> written;

  for (const Event& ev : kEvents) {
    if (&ev == &kEvents[3] && secondUrnSame) continue;
    const Value date = field(ev.date);
    if (!date.isDate() || date.date().empty()) continue;
    const Value time = field(ev.time);
    const bool noTime = !time.isNumber() || time.num() == 0;
    const Text clock = noTime ? Text() : rt::str(time.num(), 5, 2) + Text(" Uhr");
    const Text who = cAuf + Text(" ") + name + Text("-");
    Text line;
    if (timeFirst) line = (noTime ? Text("????? Uhr") : clock) + Text(", ") + who + Text(ev.labelZ) + text(ev.place);
    else line = who + Text(ev.label) + text(ev.place) + Text(", ") + (noTime ? Text("Uhrzeit FEHLT !") : clock);

    // The order's row of this event: by the order number at its place in the text and a search word.
    const std::size_t at = timeFirst ? 11 : 0;
    const auto ours = [&] {
      const std::string t = term.fieldGet(tx).text().bytes();
      return t.size() >= at + 6 && t.compare(at, 6, cAuf.bytes()) == 0 && cAuf.bytes().size() == 6;
    };
    const auto isEvent = [&] {
      const Text t = term.fieldGet(tx).text();
      if (!timeFirst) return contains(t, ev.word);
      for (const char* w : ev.wordsZ)
        if (contains(t, w)) return true;
      return false;
    };
    bool found = false;
    if (timeFirst) {
      // Whatever the time: a changed time must rewrite the row, not add a second one.
      for (term.goTop(); !term.eof(); term.skip(1))
        if (ours() && isEvent() && !written.count(term.recNo())) {
          found = true;
          break;
        }
    } else {
      term.seek(Value(cAuf), false);
      for (; !term.eof() && ours(); term.skip(1))
        if (isEvent() && !written.count(term.recNo())) {
          found = true;
          break;
        }
    }
    if (found) {
      Args lock{oDlg1};
      rt::lang::callFunction("Satzsp", lock);
    } else {
      Args none;
      rt::lang::callFunction("Satzappend", none);
      if (!term.used() || term.eof()) continue;
    }
    term.fieldPut(datum, date);
    term.fieldPut(tx, Value(line));
    term.fieldPut(kz, Value(kennz));
    written.insert(term.recNo());
  }
  session.finish();
}

}  // namespace sv::cases
