/*
 * Serves a text table from memory: open() reads the whole file into recs_, and read, write and
 * append work on that vector alone. Records there have the shape of DBF records, a deletion flag
 * and then the fields, while a line of the file holds just the fields. Changes set dirty_, and
 * commit() hands recs_ to the static write(), which builds a new file and renames it over the old
 * one. pack() and the destructor end in the same commit().
 */
#include "rt/db/sdf.h"

#include <unistd.h>

#include <cerrno>

#include "rt/db/dbf.h"
#include "rt/db/paths.h"
#include "rt/value/error.h"

namespace rt::db {

// A failed write is swallowed here, as a destructor must not throw; a caller that has to learn of
// it calls commit() first.
SdfTable::~SdfTable() {
  try {
    commit();
  } catch (...) {
  }
}

std::unique_ptr<SdfTable> SdfTable::open(const std::string& path, OpenMode mode, const Layout* layout) {
  std::unique_ptr<SdfTable> t(new SdfTable);
  t->path_ = path;
  t->mode_ = mode;
  if (layout) t->layout_ = *layout;
  else {
    std::string dbf = siblingWithExt(path, ".dbf");
    if (!fileExists(dbf))
      throw Error(ErrorCode::Open, "no table " + dbf + " gives the layout of the text table", "DbUseArea", {}, path);
    t->layout_ = DbfTable::readLayout(dbf);
  }
  if (t->layout_.hasMemo()) throw Error(ErrorCode::Open, "a text table cannot hold memo fields", "DbUseArea", {}, path);
  switch (t->file_.openLocked(path, mode != OpenMode::ReadOnly, mode == OpenMode::Exclusive)) {
    case File::Locked::Missing: throw osError(ErrorCode::Open, "cannot open text table", errno, "DbUseArea", path);
    case File::Locked::Held: throw Error(ErrorCode::Share, "table is in use by another process", "DbUseArea", {}, path);
    case File::Locked::Yes: break;
  }
  off_t size = t->file_.size();
  std::string data(static_cast<size_t>(size), '\0');
  t->file_.readExact(0, data.data(), data.size(), "text");
  // One less than the record length, as a line has no deletion flag: a 16-byte record makes a
  // 15-byte line.
  const size_t width = static_cast<size_t>(t->layout_.recordLength() - 1);
  size_t pos = 0, line = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    std::string l = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? data.size() : nl + 1;
    ++line;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // Only at the end of the data does a lone 0x1A or an empty line count as no record; an empty
    // line further up becomes a record of blanks.
    if (pos >= data.size() && (l == "\x1A" || l.empty())) break;
    // An end mark stuck to the last record goes before the length check, or a full line of 15
    // would count as 16 and be refused.
    if (!l.empty() && l.back() == '\x1A' && pos >= data.size()) l.pop_back();
    if (l.size() > width)
      throw Error(ErrorCode::Corruption, "line " + std::to_string(line) + " is longer than the layout (" +
                                             std::to_string(l.size()) + " > " + std::to_string(width) + ")",
                  "DbUseArea", {}, path);
    l.resize(width, ' ');
    t->recs_.push_back(" " + l);
  }
  return t;
}

void SdfTable::write(const std::string& path, const Layout& layout, const std::vector<std::string>& records) {
  std::string out;
  const size_t width = static_cast<size_t>(layout.recordLength() - 1);
  out.reserve(records.size() * (width + 2));
  for (auto& r : records) {
    size_t at = out.size();
    out.append(r, 1, width);
    // Logicals are written as T or F, whatever form of true another writer stored ("Y", "t") and
    // also where a new record left them blank.
    for (auto& f : layout.fields()) {
      if (f.type != 'L') continue;
      // Offsets count the flag byte and the line does not, so a field at offset 11 lies at at +
      // 10.
      char& c = out[at + static_cast<size_t>(f.offset) - 1];
      c = c == 'T' || c == 't' || c == 'Y' || c == 'y' ? 'T' : 'F';
    }
    out += "\r\n";
  }
  std::string tmp = tempNameBeside(path);
  File f;
  f.create(tmp);
  try {
    f.writeAt(0, out.data(), out.size());
    // Synced before the rename, so that path names either the old file or a complete new one.
    f.sync();
    f.close();
    replaceFile(tmp, path);
  } catch (...) {
    f.close();
    ::unlink(tmp.c_str());
    throw;
  }
}

void SdfTable::create(const std::string& path, const Layout& layout) {
  if (layout.hasMemo()) throw Error(ErrorCode::Create, "a text table cannot hold memo fields", "DbCreate", {}, path);
  // Held until the new file has its name, as every file made anew.
  File old;
  if (old.openLocked(path, true, true) == File::Locked::Held)
    throw Error(ErrorCode::Share, "table is in use by another process", "DbCreate", {}, path);
  write(path, layout, {});
}

bool SdfTable::read(std::uint32_t recno, std::string& rec) {
  if (recno < 1 || recno > recs_.size()) return false;
  rec = recs_[recno - 1];
  return true;
}

void SdfTable::write(std::uint32_t recno, const std::string& rec) {
  if (readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbCommit", {}, path_);
  if (recno < 1 || recno > recs_.size()) throw Error(ErrorCode::Write, "write beyond the table", "DbCommit", {}, path_);
  recs_[recno - 1] = rec;
  dirty_ = true;
}

std::uint32_t SdfTable::append(const std::string& rec) {
  if (readOnly()) throw Error(ErrorCode::Write, "table is open read-only", "DbAppend", {}, path_);
  recs_.push_back(rec);
  dirty_ = true;
  return static_cast<std::uint32_t>(recs_.size());
}

std::string SdfTable::writeMemo(std::string_view, const Text&) {
  throw Error(ErrorCode::Write, "a text table cannot hold memo fields", "FieldPut", {}, path_);
}

// dirty_ is cleared last: when write() throws, the records stay marked and the next commit() tries
// again.
void SdfTable::commit() {
  if (!dirty_ || readOnly()) return;
  write(path_, layout_, recs_);
  // Keep holding the lock on the file that now carries the name.
  File f;
  if (f.openLocked(path_, true, mode_ == OpenMode::Exclusive) == File::Locked::Yes) file_ = std::move(f);
  dirty_ = false;
}

void SdfTable::pack(const std::function<bool(const std::string&)>& keep,
                    const std::function<void(std::uint32_t, const std::string&)>& visit,
                    const std::function<void()>& beforeReplace) {
  std::vector<std::string> kept;
  for (auto& r : recs_) {
    if (!keep(r)) continue;
    kept.push_back(r);
    // The size after the push is the new record number: with record 2 of 3 dropped, the third is
    // visited as 2.
    if (visit) visit(static_cast<std::uint32_t>(kept.size()), r);
  }
  // Runs while recs_ and the file still hold the old records, so a throw here leaves both as they
  // were.
  if (beforeReplace) beforeReplace();
  recs_ = std::move(kept);
  dirty_ = true;
  commit();
}

}  // namespace rt::db
