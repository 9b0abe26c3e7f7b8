#pragma once
// A deleted case takes no more work. Every window and button that writes under an order asks here
// before it starts and again, holding the case's lock, before it writes: a case deleted on this
// workstation or another is refused with "Auftrag 4711 wurde gelöscht." and nothing is stored.
#include <cstdint>

#include "rt/value/value.h"

namespace sv::cases {

// The case on screen (work area 1's current record) read afresh under its record lock. Held for
// the object's life where it took it, so that no workstation deletes the case while the caller
// writes under its order; a save makes it before its unit (the unit's own write of the case then
// keeps the lock until the save is written).
class CaseHold {
 public:
  // Deleted: the message over oDlg1, alive() false and the lock given back at once. No case on
  // screen (no table, past the last record): alive() true, the caller's own rule applies.
  explicit CaseHold(const rt::Value& oDlg1);
  ~CaseHold();
  CaseHold(const CaseHold&) = delete;
  CaseHold& operator=(const CaseHold&) = delete;
  bool alive() const { return alive_; }

 private:
  std::uint32_t recno_ = 0;
  bool taken_ = false;
  bool alive_ = true;
};

// The check alone, the lock given back at once: for a window that opens under the order.
bool caseAlive(const rt::Value& oDlg1);

// Whether the order's case exists and is not deleted (sought in work area 1 by its number; the
// record pointer stays). For writes under another order than the one on screen (the batch, the
// cash book's order cell); with oDlg1 not NIL a deleted one is reported.
bool orderAlive(double order, const rt::Value& oDlg1 = {});

// "Auftrag 4711 wurde gelöscht." over oDlg1.
void reportDeletedOrder(double order, const rt::Value& oDlg1 = {});

// The record hook of the entries (RecordLock): a record of work area `area` that a write found
// deleted. Registered for program texts as SatzGeloescht(nArea, oDlg1).
void registerCaseGuard();

}  // namespace sv::cases
