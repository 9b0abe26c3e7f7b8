/*
 * Locates files whatever the case of their names and builds tables from ready-made record bytes.
 * An empty path from the lookup means no match, and the choice of a target relies on that before
 * it makes up a lower-case name. Writing leaves the header to the table class, then puts in the
 * rows and the row count itself.
 */
#include "descriptions/files.h"

#include <cctype>
#include <cerrno>

#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/sys/paths.h"
#include "rt/value/error.h"
#include "rt/value/value.h"

namespace sv::descriptions {

namespace fs = std::filesystem;

fs::path dataDirectory() { return rt::sys::resolvePath(rt::Text("."), rt::sys::Base::Default, "TXT_zu_DBF"); }

fs::path findFile(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path found;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (!rt::namesEqual(n, name) || !e.is_regular_file(ec)) continue;
    if (n == name) return e.path();
    // Of several spellings the bytewise smallest wins, so the result does not depend on the order
    // in which the directory lists them.
    if (found.empty() || n < found.filename().string()) found = e.path();
  }
  return found;
}

fs::path targetFile(const fs::path& dir, const std::string& name) {
  fs::path p = findFile(dir, name);
  if (!p.empty()) return p;
  std::string lower = name;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return dir / lower;
}

// A new file nobody else has: the records go in with one write, then the count, then one sync
// (a save's kill test steps through every file operation, and a thousand rows made thousands).
void writeTable(const std::string& path, const rt::db::Layout& layout, const std::vector<std::string>& records) {
  rt::db::DbfTable::create(path, layout);
  rt::db::File f;
  if (!f.open(path, true))
    throw rt::osError(rt::ErrorCode::Open, "cannot open the new table", errno, "DbCreate", path);
  unsigned char head[12];
  f.readExact(0, head, sizeof head, "header");
  const off_t headerLen = head[8] | head[9] << 8;
  std::string body;
  body.reserve(records.size() * static_cast<std::size_t>(layout.recordLength()) + 1);
  // Rows are joined without separators, so each must have exactly the layout's record length; a
  // shorter one would shift all rows after it.
  for (const auto& r : records) body += r;
  body.push_back('\x1A');
  f.writeAt(headerLen, body.data(), body.size());
  const std::uint32_t n = static_cast<std::uint32_t>(records.size());
  // Low byte first: 1000 rows give E8 03 00 00.
  const unsigned char count[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                  static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  f.writeAt(4, count, sizeof count);
  f.sync();
}

// A row for this layout is 59 bytes: the deletion flag, 8 and 50.
rt::db::Layout directoryLayout() { return rt::db::Layout({{"NAME", 'C', 8, 0}, {"BESCHREIB", 'C', 50, 0}}); }

}  // namespace sv::descriptions
