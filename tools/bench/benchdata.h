#pragma once
// Bench data in a new installation: tables filled row by row at full speed (setup, not measured),
// their index files written, and the standard work areas opened as the program opens them.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/sys/settings.h"
#include "rt/value/functions.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace benchdata {

namespace fs = std::filesystem;
using rt::Value;

// Replaces a new installation's empty table by rows made field by field (setup, not measured).
inline void fill(const fs::path& file, long rows, const std::function<void(long, std::map<std::string, Value>&)>& row) {
  rt::db::useArea(true, "", file.string(), "fill", false);
  const rt::db::Layout layout = rt::db::areas().current().table().layout();
  rt::db::areas().current().close();
  std::string head;
  {
    std::ifstream in(file, std::ios::binary);
    char fixed[32];
    in.read(fixed, 32);
    const int headLen = static_cast<unsigned char>(fixed[8]) | static_cast<unsigned char>(fixed[9]) << 8;
    head.assign(fixed, 32);
    head.resize(static_cast<std::size_t>(headLen));
    in.read(head.data() + 32, headLen - 32);
  }
  for (int i = 0; i < 4; ++i) head[4 + static_cast<std::size_t>(i)] = static_cast<char>(rows >> (8 * i));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::string buf;
  std::map<std::string, Value> values;
  for (long r = 1; r <= rows; ++r) {
    values.clear();
    row(r, values);
    std::string rec = layout.blankRecord();
    for (const auto& [name, v] : values) {
      const rt::db::FieldDesc& f = layout.at(layout.find(name));
      rt::db::encodeField(f, v, rec.data() + f.offset);
    }
    buf += rec;
    if (buf.size() > (8u << 20)) {
      out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
      buf.clear();
    }
  }
  buf += '\x1A';
  out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
}

inline void reindex(const char* table) {
  const sv::startup::TableDef* def = sv::startup::findTable(table);
  rt::db::useArea(true, "", table, "", false);
  for (const auto& ix : def->indexes)
    rt::db::areas().current().createIndex(rt::db::indexPath(ix.file), ix.tag ? ix.tag : "", rt::Text(ix.key), {}, false);
  rt::db::areas().current().close();
}

// The standard work areas as the program opens them, for several workstations.
inline void openStandardAreas() {
  rt::db::areas().closeAll();
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  rt::sys::set(rt::sys::Setting::DateFormat, Value("dd.mm.yyyy"));
  rt::sys::set(rt::sys::Setting::Century, Value(true));
  sv::startup::DATEI("1111111");
  rt::db::areas().select(1);
}

}  // namespace benchdata
