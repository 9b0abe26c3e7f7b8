#pragma once
// The save unit: the record writes of one save, across several tables, become all-or-nothing.
// While a unit is open on a thread, writes to the work areas it covers are held back (the areas
// read their own held-back records); commit() writes the after-images of all of them to a journal
// beside the data (one per process and directory, kept empty between saves), syncs it, applies
// them through the areas (indexes and memos with them), syncs the tables and empties the journal.
// A process that dies on the way leaves the journal; whichever process meets it first (its next
// open, lock, append or save in that directory, or a start) completes it before it reads or writes
// those tables (meetUnfinishedSaves, recoverSaves). See docs/db.md.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/db/fileio.h"
#include "rt/value/error.h"
#include "rt/value/value.h"

namespace rt::db {

class WorkArea;

class SaveUnit {
 public:
  // name: a short word for the journal's file name ("rechnung").
  explicit SaveUnit(std::string name);
  // Not committed: every held-back write is dropped (nothing reached the tables) and the record
  // locks the save kept are released.
  ~SaveUnit();
  SaveUnit(const SaveUnit&) = delete;
  SaveUnit& operator=(const SaveUnit&) = delete;

  // Writes to this area are held back until commit. Areas not covered (work tables) write at once.
  void cover(int area);
  // A whole file the save replaces: fresh, complete and closed beside target, is renamed over it
  // at commit, together with the save's records (all files of one save, or none). Until the commit
  // the unit owns fresh: a unit left without commit removes it.
  void replace(const std::string& fresh, const std::string& target);
  // A table written anew in place of the table file target (a path with its ending): write gets
  // the name of a new file beside target to write the whole table into (its memo file goes beside
  // it); the index, when named, is built on it there too. Table, memo and index are then replaced
  // with the rest of the save at commit. A failure throws rt::Error naming target and leaves no
  // new file behind. An area open on target goes on reading the old file until it is closed.
  struct IndexBuild {
    std::string path;  // the index file, with its ending
    Text key;
    bool unique = false;
  };
  void replaceTable(const std::string& target, const std::function<void(const std::string& fresh)>& write,
                    const std::optional<IndexBuild>& index = std::nullopt);
  // Journal, sync, apply, sync, empty the journal. Throws rt::Error (naming a table of the save,
  // never the journal) when a write fails; what was applied is then undone and nothing of the save
  // is left in the tables. An undo that fails too (the disk still full) is finished before the next
  // commit of this process, which fails while it cannot be, or by the next start. After commit,
  // successful or not, the unit holds nothing back any more.
  void commit();
  // An open unit of this thread that joined an outer one commits with it.
  bool joined() const { return outer_ != nullptr; }
  // After commit: the record number an append held back as recno went to (another workstation may
  // have appended to the table in between).
  std::uint32_t appendedAs(const std::string& table, std::uint32_t recno) const;

  // ---- for WorkArea
  struct Image;
  static SaveUnit* active();
  bool covers(int area) const;
  Image* find(const std::string& table, std::uint32_t recno);
  Image& hold(WorkArea& wa, std::uint32_t recno, const std::string& before);
  // The record number an append held back gets (beyond the table's records and earlier appends).
  std::uint32_t holdAppend(WorkArea& wa);
  void deferUnlock(int area, std::uint32_t recno);

  struct Image {
    int area = 0;
    std::string table;                 // path of the table
    std::vector<std::string> indexes;  // paths of the area's indexes when it was held back
    std::uint32_t recno = 0;           // the record; for an append the number the unit gave it
    bool appended = false;
    std::uint32_t appendBase = 0;      // an append: the table's record count when the save began
    std::string before, after;         // record bytes (memo fields: the stored block references)
    std::map<int, Text> memos;         // memo texts the save wrote, by field number
    std::uint32_t written = 0;         // the record number it went to (commit)
    std::map<int, Text> beforeMemos;   // the memo texts it replaces (commit, for an undo)
  };

 private:
  friend int recoverSaves(const std::string& dir);
  friend void meetUnfinishedSaves(const std::string& table);
  friend std::optional<Error> unfinishedSaveHolding(const std::string& table);
  struct Lent {
    WorkArea* area;
    std::uint32_t recno;  // 0: the file lock
  };
  static std::vector<Lent> lendLocks(const std::string& table, std::optional<std::uint32_t> recno, int except);
  static void takeBack(const std::vector<Lent>& lent);
  static bool recoverJournal(bool& completed, const std::string& dir, const std::string& path, File& f);
  static int lookAt(const std::string& dir, bool readDirectory);
  // Brings a journal's images into the tables (recovery), or with undo takes them back out (a save
  // that failed); throws when a table cannot be had now.
  static void complete(const std::vector<Image>& images, bool undo = false);
  // A record a failed save wrote gets back what it held (recovery and a pending undo).
  static void revertRecord(WorkArea& wa, const Image& im, std::uint32_t recno);
  static void revertInSession(const Image& im);
  static void finishUndos();
  static void completeReplacements(const std::vector<std::pair<std::string, std::string>>& replaced);
  void release() noexcept;
  void undo(std::size_t applied) noexcept;
  std::string name_;
  SaveUnit* outer_ = nullptr;
  std::vector<int> areas_;
  std::vector<std::pair<int, std::string>> writable_;  // covered areas whose tables took writes then
  std::vector<std::unique_ptr<Image>> images_;
  std::map<std::string, std::uint32_t> appends_;  // table -> count of appends held back
  std::vector<std::pair<int, std::uint32_t>> deferred_;
  std::vector<std::pair<std::string, std::string>> replaced_;  // fresh -> target
  std::vector<File> held_;                                     // the fresh files, held open
  std::map<std::pair<std::string, std::uint32_t>, std::uint32_t> appendedAs_;
};

// The lock order of saves (docs/db.md): while a GiveBack lives on the thread, a record lock inside
// a save unit that another holder keeps is not waited for. rlock throws LockConflict at once; the
// unit, left without commit, drops its writes and gives back every lock, and the caller waits for
// that record holding nothing, then runs the save again. So no save ever waits while it holds.
struct LockConflict {
  int area = 0;
  std::uint32_t recno = 0;
};
class GiveBack {
 public:
  GiveBack();
  ~GiveBack();
  GiveBack(const GiveBack&) = delete;
  GiveBack& operator=(const GiveBack&) = delete;
  static bool active();
};

// The error of a save's write, naming the user's table instead of a work table or journal.
Error naming(const Error& e, const std::string& table);
[[noreturn]] void rethrowNaming(const Error& e, const std::string& table);

// Completes the saves that journals in dir describe and that no living process holds (a process
// that died in its save). Runs at start, before the start-up maintenance. Answers the number of
// journals completed; a journal whose tables cannot be had now (held elsewhere) stays, is reported
// and keeps its tables closed to this process until a later look completes it.
int recoverSaves(const std::string& dir);
// The same look, made by every process before it opens a table of dir, locks a record or the file,
// appends or commits a save: a journal that no living process holds is completed first, so no
// process reads or writes a half-written save (one look costs a stat of the directory and two lock
// tests per other process's journal; the directory is read only when it changed). Throws the
// error of a journal that cannot be completed now when table is one of its tables.
void meetUnfinishedSaves(const std::string& table);
// The same look before a table is opened: answers the error of a journal that cannot be completed
// now when table is one of its tables. The table is then read as it stands and every write of it
// refused with that error (Table::holdWrites), until the journal is completed.
std::optional<Error> unfinishedSaveHolding(const std::string& table);
// The file is named by a journal that could not be completed yet (the start keeps its work file).
bool namedByUnfinishedSave(const std::string& path);
// Where a journal is reported that was completed without a file it names (gone for good), or that
// cannot be completed now at the start: the error log and a box.
void setUnfinishedSaveReporter(std::function<void(const Error&)> report);

// Fault injection: with SORVANTA_FULL_DISK_AT_WRITE=N in the environment, from the N-th file
// operation of the first save unit until that unit ends, writes that make a file longer fail as on
// a full disk. (SORVANTA_FAIL_AFTER_WRITES counts from the process start: see fileio.h.) With
// SORVANTA_FAIL_IN_SAVE_AT=N the process dies at the N-th file operation of its first save unit.
void armFaultInjectionFromEnvironment();

}  // namespace rt::db
