#pragma once
// The structures of every table that a new installation holds, with their index files. One
// definition serves the installation tool, start-up maintenance and the tests, so that a
// structure and a key text exist in one place only.
#include <string>
#include <string_view>
#include <vector>

#include "rt/db/record.h"

namespace sv::startup {

struct FieldDef {
  const char* name;  // lower case, at most 10 characters
  char type;         // C N D L M
  int len;
  int dec;
  // Read only when the table has it; a settings table without these is still a working one.
  bool optional = false;
};

struct IndexDef {
  const char* file;  // without extension
  const char* key;   // stored in the index file exactly as written here
  const char* tag;   // nullptr: the file name is the tag
};

struct TableDef {
  const char* file;  // without extension
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;  // in the order of creation (the first controls after opening)

  const FieldDef* field(std::string_view name) const;
};

// The record layout of a table definition (field names upper-cased as DBF stores them).
rt::db::Layout layoutOf(const TableDef& t);

// Settings table, in the start directory and in each data directory.
const TableDef& settingsTable();
// Printer codes table: two records with the default font slots and offsets.
const TableDef& printerTable();
// Help-tip table with its index (rebuilt at every start).
const TableDef& helpTipTable();
// Layout of a screen description table (s_best and every other "s_" table), 245 characters a row.
const TableDef& screenTemplate();
// Layout of a sheet description table (bl_b and every other "bl_" table), 269 characters a row.
const TableDef& sheetTemplate();
// The business tables of a data directory: best vv auftr art vers lzu term serie kbbuch ogbuch
// kbtext ogtext, with every index file they carry.
const std::vector<TableDef>& businessTables();
// A town's street table (street, kind of house numbers, their range, postcode) with its one
// index on the street. Regional data: an installation adds them (docs/tables.md), none ships.
// file and index must outlive the definition.
TableDef streetTable(const char* file, const char* index);
// Any of the above by file name (case-insensitive); nullptr when unknown.
const TableDef* findTable(std::string_view file);

// The case export table Fexport: 59 character fields, the groups one after the other.
const TableDef& exportTable();
inline constexpr int kExportFieldWidth = 40;
inline constexpr int kExportGroupSizes[] = {18, 16, 19, 6};

// Start-up maintenance: every table that is packed and re-indexed at start, in that order. The
// numbered archive tables (best2 ... vers4) are maintained only when their file exists.
struct MaintainedTable {
  std::string table;
  bool onlyWhenPresent;
  std::vector<IndexDef> indexes;
};
const std::vector<MaintainedTable>& maintainedTables();
// Patterns of left-over work files erased at start, in order.
const std::vector<const char*>& workFilePatterns();

// Standard work areas opened at start and by DATEI: area, table, index files in order.
struct StandardArea {
  int area;
  const char* table;
  std::vector<const char*> indexes;
};
const std::vector<StandardArea>& standardAreas();

// Operating-notes files (plain text despite the extension) created empty in a new data directory.
const std::vector<const char*>& operatingNotesFiles();

// Default font slots 1 to 7 of a new printer table, and the default offsets and pitches.
const std::vector<const char*>& defaultFontSlots();
inline constexpr const char* kDefaultOffsets = "000000042025000000042025";

}  // namespace sv::startup
