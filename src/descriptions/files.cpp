#include "descriptions/files.h"

#include <cctype>

#include "rt/db/dbf.h"
#include "rt/sys/paths.h"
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

void writeTable(const std::string& path, const rt::db::Layout& layout, const std::vector<std::string>& records) {
  rt::db::DbfTable::create(path, layout);
  auto t = rt::db::DbfTable::open(path, rt::db::OpenMode::Exclusive);
  for (const auto& r : records) t->append(r);
  t->commit();
}

rt::db::Layout directoryLayout() { return rt::db::Layout({{"NAME", 'C', 8, 0}, {"BESCHREIB", 'C', 50, 0}}); }

}  // namespace sv::descriptions
