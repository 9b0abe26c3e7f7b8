#pragma once
// DBF tables (version-3 layout) with DBT memo files.
//
// DBF header, little-endian:
//   0   u8   version: 0x03 without memo, 0x83 with a DBT memo file
//   1   u8[3] date of the last update: year - 1900, month, day
//   4   u32  record count
//   8   u16  header length (32 + 32 * fields + 1)
//  10   u16  record length (1 + sum of the field lengths)
//  12   u8[20] reserved; byte 29 is the code page mark. Kept as found.
//  32   field descriptors, 32 bytes each: name (11, NUL-padded), type (1), address (4, unused),
//       length (1), decimals (1; for C fields the high byte of the length), reserved (14)
//  ..   0x0D ends the descriptors
// Records follow the header: the deletion flag (' ' or '*') and the fields; 0x1A after the last.
//
// The file's length must hold the header's count: the records, then nothing or the 0x1A end mark.
// One whole record and the end mark past the count are what an append leaves when its process
// dies before it writes the count (whole: the record is not the table's). Anything else (a file
// cut short, a count past the file, records past the count) is damage: the table opens, reads its
// whole records as far as the count goes, and refuses every write until it is taken as it stands.
//
// DBT: 512-byte blocks. Block 0 is the header: u32 next free block at 0, 0x03 at 16. A memo
// starts at a block and ends with 0x1A 0x1A (one 0x1A is accepted); the DBF field holds the
// block number right-aligned in ten characters, blank when there is no memo.
#include <array>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/db/fileio.h"
#include "rt/db/table.h"

namespace rt::db {

// The record a table needs to go on at all (see setSoleRecords).
struct SoleRecord {
  std::string bytes;
  std::string what;
  // What the program reads in its place when the user keeps the table as it is (said in the question).
  std::string onNo;
};

class DbfTable final : public Table {
 public:
  // Opens path (already resolved). Throws rt::Error: Share when another process's use conflicts,
  // Open when the file is missing, Corruption for a damaged header (the message names the file).
  static std::unique_ptr<DbfTable> open(const std::string& path, OpenMode mode);
  // Creates a new table (and its DBT when it has memo fields), replacing an existing file whole.
  // op names the operation in errors.
  static void create(const std::string& path, const Layout& layout, const char* op = "DbCreate");
  // Creates a new table only when no file of that name exists, and answers it opened exclusively:
  // its share byte is locked before the name appears, so no other process ever opens or erases
  // it first. nullptr when the file exists (nothing changed).
  static std::unique_ptr<DbfTable> createNew(const std::string& path, const Layout& layout,
                                             const char* op = "DbCreate");
  // The layout of a table, read without taking part in its share locks.
  static Layout readLayout(const std::string& path);
  // The damage of a table's length (see above), judged without taking part in its share locks;
  // nullopt when the table is whole. op names the write that asks. A header that cannot be read
  // is damage too, its reason in German as the first argument.
  static std::optional<Error> lengthDamage(const std::string& path, const char* op);
  ~DbfTable() override;

  std::uint32_t count() const override { return count_; }
  std::uint32_t refreshCount() override;
  ChangeStamp changeStamp() override;
  bool read(std::uint32_t recno, std::string& rec) override;
  std::uint32_t readMany(std::uint32_t recno, std::uint32_t n, std::string& out) override;
  // In exclusive use, written records are gathered and written sorted, adjacent ones in one
  // piece: many single-record writes scattered over a large cached file cost the kernel far more
  // than their bytes (a table-wide repair rewrites most records in index order). No other
  // process can read the file meanwhile; this process reads them from the gathered ones, and the
  // work area writes them before it changes an index, unlocks, commits, closes or packs, and at
  // the end of each DbEval. Shared use writes at once: others must see a record when they lock it.
  void write(std::uint32_t recno, const std::string& rec) override;
  void flushWrites() override;
  std::uint32_t append(const std::string& rec) override;
  bool takeBackLast(std::uint32_t recno) override;
  Text readMemo(std::string_view fieldBytes) override;
  std::string writeMemo(std::string_view oldFieldBytes, const Text& text) override;
  void commit() override;
  void pack(const std::function<bool(const std::string&)>& keep,
            const std::function<void(std::uint32_t, const std::string&)>& visit = {},
            const std::function<void()>& beforeReplace = {}) override;

  bool lockRecord(std::uint32_t recno) override;
  void unlockRecord(std::uint32_t recno) override;
  bool lockFile() override;
  void unlockFile() override;
  bool takeAlone() override;
  void lookAtFiles() override { watchName(); }
  void shareAgain() override;
  bool readCutRecord() override;
  bool readInPlaceOfNone(const std::string& rec) override;
  std::string cutRecordBytes() override;
  bool lockAppend() override;
  void unlockAppend() override;
  void markIndexBuild(bool on) override;
  bool indexBuiltElsewhere() override;

  const std::string& memoPath() const { return memoPath_; }

 private:
  DbfTable() = default;
  // open without asking about damage (judged all the same).
  static std::unique_ptr<DbfTable> openUnasked(const std::string& path, OpenMode mode);
  void readHeader();
  // Looks up the record a table needs (setSoleRecords) once its layout is known, and judges it.
  void lookUpSole();
  // A table whose whole file holds no record although it needs one (sole_) is damage too.
  void judgeSole();
  // Writes that record as the table's one; the caller holds the append lock in shared use.
  void writeSole();
  // A damage's arguments: its clause, and what Ja writes when the take would leave no record of a
  // table that needs one (the question names it).
  std::vector<Value> soleArgs(const std::string& clause, bool noRecordLeft) const;
  // A file emptied, or cut inside its header, of a table whose layout is known (setKnownLayouts):
  // opened as an empty, damaged table of that layout instead of failing, so that the user is asked
  // and the program can go on. false when the file is not such a one.
  bool standIn();
  // Are the first bytes of a file of this size no table header at all (another program's file put
  // under the name): a version this engine never reads, or lengths that fit no table?
  bool noTableHeader(off_t size) const;
  // A header's damage as the user is told it: naming another program's file as no table.
  Error told(const Error& e) const;
  // The stand-in made a table again: its header written over the bytes the file still holds (no
  // record is among them), a memo file beside it if there is none.
  void makeAnew();
  // Copies the file as it is to <name>.bup beside it (an earlier copy of that name is replaced).
  void keepAsBackup();
  // The file's length in records: whole ones, the bytes of a cut one, or just the end mark.
  struct Length {
    off_t size = 0;
    std::uint64_t whole = 0, rest = 0;
    bool endMark = false, cut = false;
    // Bytes after an end mark that follows the counted records: nothing our writes leave there.
    std::uint64_t junk = 0;
  };
  Length length();
  // Judges the file's length against the header's count (read first: an append writes its record
  // before its count); sets damage_ and the count of readable records.
  void judgeLength();
  // How many bytes follow an end mark standing right after the `said` counted records (0: none).
  std::uint64_t junkAfterMark(const Length& l, std::uint32_t said);
  // The table taken as it stands: a cut last record filled up with blanks, the count made what
  // the file holds. Nothing is cut off.
  void takeAsItStands();
  // That take but for the record a table needs (takeAsItStands writes it after).
  void takeWhatStands();
  // The damage told through the handler (setDamagedTableHandler), once per table and process.
  void askAboutDamage();
  void refuseIfDamaged(const char* op) const;
  void writeCount(std::uint32_t n);
  void openMemo();
  // Judges the memo file whole against the records: every note a record points to must start
  // inside the file and, the last one, reach its end mark (a file cut short, a header's next
  // free block past the end, a pointer past the end). Sets damage_ naming those records, unless
  // the table's own length is damaged already.
  void judgeMemo();
  // The memo file taken as it stands: filled up with end marks to the last block the header or a
  // record names, so that every such note reads (a cut one as far as it goes). Nothing is cut off.
  void fillMemo();
  off_t recordOffset(std::uint32_t recno) const {
    return static_cast<off_t>(headerLen_) + static_cast<off_t>(recno - 1) * layout_.recordLength();
  }

  // Records are read through a mapping of the file in exclusive use (no other process writes it;
  // our own writes go through the same page cache) and in shared use on a local file system
  // (other processes' writes land in the same page cache). Shared use on a network file system
  // reads with pread, so that the locks keep it coherent.
  void unmap();
  bool mapped(off_t off, size_t n);
  // A file changed under this open by another program (cut, emptied, grown past what appends
  // leave, replaced or erased): every read and write looks first. Such a change makes the table
  // damaged for the rest of the process: what is still in the file is read, nothing is written,
  // and the next start judges the file as usual. recno names the record being read (0: none).
  bool changedUnder(off_t size) const;
  void watch(std::uint32_t recno);
  void watchName();  // and the header's fixed bytes
  void watchHeader();
  void watchMemoHeader();
  void rememberMemoHead();
  void watchMemo(std::uint32_t recno, off_t note = 0);
  void markChanged(const std::string& clause, const std::string& what, std::uint32_t recno, bool readable);
  void tableChanged(off_t size, std::uint32_t recno);
  // The file's length judged against its count where no append can be half-way.
  void endsAsCounted();
  void takeBackAppend(std::uint32_t n) noexcept;
  bool appendTakenBack(off_t size);
  void memoChanged(off_t size, std::uint32_t recno, off_t note);
  void wrote(off_t end) { knownSize_ = std::max(knownSize_, end); }
  std::chrono::steady_clock::time_point nameLooked_{};
  std::array<unsigned char, 28> memoHead_{};  // the memo file's header past its next free block
  bool memoHeadKnown_ = false;
  off_t knownSize_ = 0;      // the file's length as last judged, grown by this open's own writes
  off_t knownMemoSize_ = 0;  // the same for the memo file
  bool changed_ = false;
  std::uint32_t lastRead_ = 0;  // the record last read: its notes are the ones read next
  std::uint32_t highestRead_ = 0;  // a table shorter than this lost a record this open has shown
  bool mappable_ = false;
  File file_, memo_;
  const char* map_ = nullptr;
  size_t mapLen_ = 0;  // bytes of the file known to exist
  size_t mapCap_ = 0;  // bytes mapped (beyond the end of the file, room to grow; never touched)
  std::string memoPath_;
  std::string header_;  // the header bytes as found (kept on rewrite)
  std::uint32_t count_ = 0;
  // readCutRecord: the number of the cut record read padded, and how many of its bytes exist.
  std::uint32_t cutRec_ = 0;
  std::uint32_t takeBackAt_ = 0;  // an append that failed part-way and could not yet be taken back
  std::uint64_t cutBytes_ = 0;
  std::uint32_t headerLen_ = 0;        // where the records begin: the end of the field descriptors
  std::uint32_t statedHeaderLen_ = 0;  // the header's own length (damage when it differs)
  bool memoDamaged_ = false;  // the notes of some records cannot be read; told when opened
  bool headless_ = false;     // a stand-in (see standIn): no header of its own in the file
  bool foreign_ = false;      // ... in place of a file that is no table at all (kept as .bup by makeAnew)
  std::optional<SoleRecord> sole_;  // the record this table is made anew with (setSoleRecords)
  bool recordless_ = false;          // damaged only by lacking that record (judgeSole)
  std::string inPlaceOfNone_;  // readInPlaceOfNone: record 1, read from memory
  std::map<std::uint32_t, std::string> gathered_;
  size_t gatheredBytes_ = 0;
};

// The path of a table's memo file (same base name, extension .dbt), matched case-insensitively.
std::string memoPathFor(const std::string& dbfPath);

// Asked when a table is opened whose length does not hold its header's records, with the error
// that names the table and the damage. writable: the table could be taken as it stands (a read-only
// open takes it so through an open of its own).
// Answers true to take it so (see takeAsItStands), false to leave it read-only for the rest of the
// process (not asked again), nullopt when nobody could be asked (asked again at the next open).
// Without a handler a damaged table stays read-only and nothing is said.
using DamagedTableHandler = std::function<std::optional<bool>(const Error& damage, bool writable)>;
void setDamagedTableHandler(DamagedTableHandler handler);

// The layout a table of this path has when the program made it (nullopt: none known); lets a
// table whose file was emptied or cut inside its header be opened empty and made anew.
using KnownLayouts = std::function<std::optional<Layout>(const std::string& path)>;
void setKnownLayouts(KnownLayouts known);

// A table nothing goes on without one record of (the settings): the record it is made anew with,
// in the bytes of its layout, and those values named in German for the question ("den
// Einstellungen einer neuen Installation"). nullopt for every other table. Such a table found
// emptied, cut inside its header, or with a whole header and no record is damage asked about like
// any other: Ja makes it anew with this record as its one, under the append lock, so that two
// workstations answering at one moment leave one record; Nein leaves the file as it is and every
// write into it refused. No record is ever written into it without that question.
using SoleRecords = std::function<std::optional<SoleRecord>(const std::string& path, const Layout& layout)>;
void setSoleRecords(SoleRecords sole);

// Told once per table and process when a table or its memo file is found changed under a running
// open (see DbfTable::watch), with the damage that names the file and the record being read.
using ChangedTableNotice = std::function<void(const Error& damage)>;
void setChangedTableNotice(ChangedTableNotice notice);

// Told when a search found a record by its key that its damaged table (told before) cannot give,
// with the table's damage and the record.
using UnreadableRecordNotice = std::function<void(const Error& damage, std::uint32_t recno)>;
void setUnreadableRecordNotice(UnreadableRecordNotice notice);
void tellUnreadableRecord(const Error& damage, std::uint32_t recno);

// Asked, with the table's path, while an append or an index open waits for an index build over
// the table on another workstation, once that wait has lasted a moment: true waits on (asked again
// after the next moment), false gives the wait up (the append or the open is refused). Without a
// question the wait goes on quietly, bounded by kIndexBuildWait.
using IndexBuildQuestion = std::function<bool(const std::string& table)>;
void setIndexBuildQuestion(IndexBuildQuestion question);

// One wait for a build elsewhere: goesOn is called between the tries, while the build holds.
class IndexBuildWait {
 public:
  explicit IndexBuildWait(std::string table);
  bool goesOn();

 private:
  std::string table_;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace rt::db
