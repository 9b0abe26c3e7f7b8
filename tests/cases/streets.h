#pragma once
// Fixture street tables as docs/tables.md tells to make them: the structure of the schema, rows in
// an order other than the street's, the index on the street.
#include <filesystem>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "startup/schema.h"

namespace svtest {

struct StreetRow {
  const char *strasse, *kennz, *nr, *plz;
};

inline void makeStreetTable(const std::filesystem::path& data, const char* file, const char* index,
                            const std::vector<StreetRow>& rows) {
  const sv::startup::TableDef def = sv::startup::streetTable(file, index);
  rt::db::createTable((data / file).string(), sv::startup::layoutOf(def));
  rt::db::AreaGuard g(30);
  rt::db::useArea(false, "", (data / file).string(), "", false);
  rt::db::WorkArea& wa = rt::db::areas().current();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    wa.append();
    wa.fieldPut(1, rt::Value(it->strasse));
    wa.fieldPut(2, rt::Value(it->kennz));
    wa.fieldPut(3, rt::Value(it->nr));
    wa.fieldPut(4, rt::Value(it->plz));
  }
  wa.createIndex((data / (std::string(index) + ".ntx")).string(), "", rt::Text(def.indexes[0].key), {}, false);
  wa.close();
}

}  // namespace svtest
