#pragma once
// A table as the work areas see it: a record layout, numbered records of fixed length (the first
// byte the deletion flag), memo texts, and the locks of shared use. DBF and SDF implement it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rt/db/record.h"
#include "rt/value/error.h"
#include "rt/value/text.h"

namespace rt::db {

enum class OpenMode { Shared, Exclusive, ReadOnly };

// What a copy made of a table's records (a private index) was made over. Another open's append
// changes the count; a record it writes in place changes only the file's time of change.
struct ChangeStamp {
  std::uint32_t count = 0;
  std::int64_t changedNs = 0;  // the file's time of last change, as its file system keeps it
  // That time lies so near the moment it was looked at that a write in the same step of the file
  // system's clock would leave it unchanged: a copy made over it cannot be trusted later.
  bool recent = false;
  bool holds(const ChangeStamp& now) const { return !recent && count == now.count && changedNs == now.changedNs; }
};

class Table {
 public:
  virtual ~Table() = default;
  const Layout& layout() const { return layout_; }
  const std::string& path() const { return path_; }
  OpenMode mode() const { return mode_; }
  bool shared() const { return mode_ != OpenMode::Exclusive; }
  bool readOnly() const { return mode_ == OpenMode::ReadOnly; }
  // Set when the file's length does not hold its header's records (see DbfTable): the table is
  // read as far as its whole records go and every write is refused with this error.
  const std::optional<Error>& damage() const { return damage_; }
  // Writes refused for another reason than the file's own damage: a save left unfinished that
  // names the table and cannot be completed now (saveunit.h). The table is read as it stands.
  void holdWrites(Error why) { held_ = std::move(why); }
  const std::optional<Error>& held() const { return held_; }
  // Why every write of the table is refused; nullopt when it takes writes.
  const std::optional<Error>& refusal() const { return damage_ ? damage_ : held_; }

  // Number of records as last read; refreshCount re-reads it where other processes may append.
  virtual std::uint32_t count() const = 0;
  virtual std::uint32_t refreshCount() = 0;
  // The count re-read with the file's time of change (see ChangeStamp).
  virtual ChangeStamp changeStamp() { return {refreshCount(), 0, false}; }
  // Reads record recno (1-based) into rec; false when it does not exist.
  virtual bool read(std::uint32_t recno, std::string& rec) = 0;
  // Reads up to n records from recno on into out (record after record); answers how many.
  virtual std::uint32_t readMany(std::uint32_t recno, std::uint32_t n, std::string& out) {
    out.clear();
    std::string rec;
    std::uint32_t k = 0;
    for (; k < n && read(recno + k, rec); ++k) out += rec;
    return k;
  }
  virtual void write(std::uint32_t recno, const std::string& rec) = 0;
  // Writes what write() has gathered (see DbfTable). A failed write keeps it gathered: the next
  // flush writes it again.
  virtual void flushWrites() {}
  // Appends a record and answers its number. The caller holds the append lock in shared use.
  virtual std::uint32_t append(const std::string& rec) = 0;
  // Takes an appended record out again while it is still the table's last one (the caller holds
  // the append lock in shared use): the table ends before it as if it had never been appended.
  // false when another record follows it or the table cannot do this (nothing changed).
  virtual bool takeBackLast(std::uint32_t recno) {
    (void)recno;
    return false;
  }
  // Memo fields: the field's bytes hold the memo's reference.
  virtual Text readMemo(std::string_view fieldBytes) = 0;
  // Stores text and answers the field bytes that refer to it (blocks reused when it fits).
  virtual std::string writeMemo(std::string_view oldFieldBytes, const Text& text) = 0;
  // Makes the written data durable.
  virtual void commit() = 0;
  // Rewrites the table keeping the records for which keep answers true (new file, then rename).
  // visit sees each kept record under its new number; beforeReplace runs when the new file is
  // complete and synced, before it takes the table's name (where a pack builds the new indexes).
  virtual void pack(const std::function<bool(const std::string&)>& keep,
                    const std::function<void(std::uint32_t, const std::string&)>& visit = {},
                    const std::function<void()>& beforeReplace = {}) = 0;

  // Locks between processes; all succeed at once in exclusive use.
  virtual bool lockRecord(std::uint32_t recno) = 0;
  virtual void unlockRecord(std::uint32_t recno) = 0;
  virtual bool lockFile() = 0;
  virtual void unlockFile() = 0;
  virtual bool lockAppend() = 0;
  virtual void unlockAppend() = 0;
  // An index built over a shared open marks it while it holds the append lock: appends and index
  // opens elsewhere wait for the build, however long, instead of giving up after a moment.
  virtual void markIndexBuild(bool on) { (void)on; }
  virtual bool indexBuiltElsewhere() { return false; }
  // Shared use: this open alone on the file for a moment (no other workstation, no other work
  // area), answered false when another open holds it; shareAgain gives that back. Exclusive use is
  // alone already.
  virtual bool takeAlone() { return mode_ == OpenMode::Exclusive; }
  // Before a move the user makes: whether the files are still the ones opened (see DbfTable).
  virtual void lookAtFiles() {}
  virtual void shareAgain() {}
  // A table left damaged whose cut last record is needed to go on at all (the settings): that
  // record is read as far as the file holds it, blanks for the rest. Writes stay refused. Answers
  // whether there was such a record.
  virtual bool readCutRecord() { return false; }
  // A table left damaged that holds no record at all where one is needed to go on (the settings):
  // rec is read as its one record. Writes stay refused. Answers whether it was taken.
  virtual bool readInPlaceOfNone(const std::string& rec) {
    (void)rec;
    return false;
  }
  // The bytes of a damaged table's cut last record as far as the file holds them (its deletion
  // flag first), to tell whose record it was; empty when no record is cut.
  virtual std::string cutRecordBytes() { return {}; }

 protected:
  Layout layout_;
  std::string path_;
  OpenMode mode_ = OpenMode::Shared;
  std::optional<Error> damage_;
  std::optional<Error> held_;
};

}  // namespace rt::db
