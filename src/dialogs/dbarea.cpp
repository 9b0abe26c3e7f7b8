#include "dialogs/dbarea.h"

#include <chrono>

#include "rt/db/workarea.h"
#include "rt/sys/clock.h"

namespace sv::dialogs::area {

namespace db = rt::db;

namespace {
db::WorkArea& current() { return db::areas().current(); }
}  // namespace

int selected() { return db::areas().selected(); }
void select(int n) { db::areas().select(n); }

// An area without a table counts as standing at end of file: there is no record to write.
bool eof() { return !current().used() || current().eof(); }
std::uint32_t recNo() { return current().used() ? current().recNo() : 0; }

bool holdsLock(std::uint32_t recno) { return current().used() && current().isLocked(recno); }
// Another workstation's write holds a record's lock for a moment only: that is waited out (half
// a second at most) before the lock counts as refused.
bool lockRecord(std::uint32_t recno) {
  if (!current().used()) return false;
  const auto clock = rt::sys::currentClock();
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (current().rlock(recno, true)) return true;
    clock->sleepFor(std::chrono::milliseconds(50));
  }
  return current().rlock(recno, true);
}
void unlockRecord(std::uint32_t recno) {
  if (current().used()) current().unlock(recno);
}
void commit() {
  if (current().used()) current().commit();
}

void registerClient(const rt::ObjectPtr& client) { current().registerClient(client); }
void deregisterClient(const rt::ObjectPtr& client) { current().deregisterClient(client); }
void suspendNotifications() { current().suspendNotifications(); }
void resumeNotifications() { current().resumeNotifications(); }

int orderNumber() { return current().used() ? current().ordNumber() : 0; }
void setOrder(int order) { current().ordSetFocus(order); }
bool seek(const rt::Value& key) { return current().seek(key, false); }

bool currentKeyMatches(const rt::Value& sought) {
  db::WorkArea& w = current();
  int n = w.ordNumber();
  if (n <= 0 || w.eof()) return false;
  const db::Order& o = w.order(n);
  const db::NtxInfo& info = o.ntx->info();
  std::string key = db::keyText(o.key(), info.keySize, info.keyDec);
  std::string s = sought.isText() ? sought.text().bytes() : db::keyText(sought, info.keySize, info.keyDec);
  if (s.size() > key.size()) s.resize(key.size());
  return key.compare(0, s.size(), s) == 0;
}

void skip(long n) { current().skip(n); }
void goTo(std::uint32_t recno) { current().goTo(recno); }

}  // namespace sv::dialogs::area
