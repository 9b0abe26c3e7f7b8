#pragma once
// The record lock around an edit field's write: in shared use the record that the data link writes
// to is locked as Satzsp locks it (waited for, then the user may give up the write) and released
// afterwards; a lock that was held already stays, as do the other records' locks the program
// holds in the table (only the lock taken here is given back), and a link to a variable,
// member or array element takes no lock. A record found deleted under the lock takes no write.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rt/value/error.h"

namespace rt::db {
class Table;
}

namespace sv::controls {

// Tells the user that a write found record recno of work area `area` deleted (SatzGeloescht where
// the program registers it); the same record is told once.
void tellDeleted(int area, std::uint32_t recno);

// The table of work area `area` takes no writes (damaged and left so by the user, or named by a
// save that cannot be completed): answers true and tells the user why once per record, in the
// words of the refusal.
// always: a command of the user's own (a new row, a deletion), told each time it is given.
// consequence: what does not happen, in the user's words.
bool tellReadOnly(int area, bool always = false, const char* consequence = "Die Eingabe wird nicht gespeichert.");

// As tellReadOnly for a table open in work area `area` by itself (no copy): told each time.
bool tellTableReadOnly(int area, const char* consequence);

// Work area `workArea` holds a window's copy of rows whose save writes the tables of
// `sourceAreas` (none: the copy is given up): the typing into the copy is refused as the first
// refusing source's own would be, while the window's own copying into it goes on.
void typeAsInto(int workArea, std::vector<int> sourceAreas);

// Why a table took no writes when it was read: the refusal, its file, whether it was the file's
// own damage (asked about again at the next start).
struct ReadRefusal {
  rt::Error why;
  std::string path;
  bool damaged = false;
};
std::optional<ReadRefusal> refusalAsRead(const rt::db::Table& source);

// Work area `workArea` holds a copy of a table that is closed before the copy is edited: the
// refusal the table had when it was read holds for the copy until typeAsInto(workArea, {}).
void keepRefusal(int workArea, std::optional<ReadRefusal> refusal);

// Why typing into work area `area` is refused (its own table's or its source's refusal); null when
// it is taken.
const rt::Error* typingRefusal(int area);

class RecordLock {
 public:
  // area: the link's recordArea (0 the selected area, n > 0 work area n, -1 none).
  explicit RecordLock(int area);
  // Left without release() (an exception): the lock goes without a second write, never throwing.
  ~RecordLock();
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  // Writes and releases the lock when this object took it (may throw); harmless twice.
  void release();
  bool taken() const { return taken_; }
  // The record was found deleted (by another workstation) when locked, or its table takes no
  // writes: nothing may be written, no lock is kept and the user was told.
  bool refused() const { return refused_; }
  // Another workstation holds the record and the user chose not to wait: refused as well, but
  // what was typed is kept to be stored at the next try.
  bool held() const { return held_; }

 private:
  int area_ = 0;
  std::uint32_t recno_ = 0;
  bool taken_ = false;
  bool refused_ = false;
  bool held_ = false;
};

}  // namespace sv::controls
