#pragma once
// SDF text tables: one record per line ended by CR LF, the fields at full width in structure
// order, no header, bytes as they are (code page 850). The reader accepts LF-only lines and a
// trailing 0x1A, and refuses a line longer than the layout. SDF has no structure of its own: it
// takes the layout of the DBF table with the same base name in the same directory (the table
// the text was written from), or one given by the caller. Held in memory; every change rewrites
// the file as a whole (new file, then rename) when committed or closed.
#include <memory>
#include <string>
#include <vector>

#include "rt/db/fileio.h"
#include "rt/db/table.h"

namespace rt::db {

class SdfTable final : public Table {
 public:
  // layout null: taken from the DBF beside the file.
  static std::unique_ptr<SdfTable> open(const std::string& path, OpenMode mode, const Layout* layout = nullptr);
  static void create(const std::string& path, const Layout& layout);
  // Writes records (DBF record bytes, deletion flag first) as an SDF file, replacing it.
  static void write(const std::string& path, const Layout& layout, const std::vector<std::string>& records);
  ~SdfTable() override;

  std::uint32_t count() const override { return static_cast<std::uint32_t>(recs_.size()); }
  std::uint32_t refreshCount() override { return count(); }
  bool read(std::uint32_t recno, std::string& rec) override;
  void write(std::uint32_t recno, const std::string& rec) override;
  std::uint32_t append(const std::string& rec) override;
  Text readMemo(std::string_view) override { return {}; }
  std::string writeMemo(std::string_view, const Text&) override;
  void commit() override;
  void pack(const std::function<bool(const std::string&)>& keep,
            const std::function<void(std::uint32_t, const std::string&)>& visit = {},
            const std::function<void()>& beforeReplace = {}) override;
  bool lockRecord(std::uint32_t) override { return true; }
  void unlockRecord(std::uint32_t) override {}
  bool lockFile() override { return true; }
  void unlockFile() override {}
  bool lockAppend() override { return true; }
  void unlockAppend() override {}

 private:
  SdfTable() = default;
  File file_;
  std::vector<std::string> recs_;
  bool dirty_ = false;
};

}  // namespace rt::db
