#pragma once
// The runtime's record-copy services: copy records to a new table (field list, condition, target
// engine DBF or SDF), append records from another table by field name, copy a structure (plain
// or extended), create a table from an extended structure, sort into a new table, and write a set
// of values into the current record. Records hidden by the deleted setting are not copied.
#include <optional>
#include <string>
#include <vector>

#include "rt/db/workarea.h"

namespace rt::db {

struct CopyScope {
  Expr forCond, whileCond;
  long next = -1;                      // at most this many records (-1: all)
  std::optional<std::uint32_t> record;  // only this record
  bool rest = false;                   // from the current record on, not from the top
};

// COPY TO: the visible records of src in its current order into a new file (replaced whole).
// fields empty: all. Answers the count copied.
long copyTo(WorkArea& src, const std::string& file, const std::vector<std::string>& fields = {},
            const CopyScope& scope = {}, const std::string& engine = {});
// APPEND FROM: every record of file (deleted ones only when they are not hidden) appended to dst,
// fields matched by name (fields empty: all common ones). An SDF source is read with dst's layout.
long appendFrom(WorkArea& dst, const std::string& file, const std::vector<std::string>& fields = {},
                const std::string& engine = {});
void copyStructure(WorkArea& src, const std::string& file, const std::vector<std::string>& fields = {});
// The structure as a table of FIELD_NAME C10, FIELD_TYPE C1, FIELD_LEN N3, FIELD_DEC N3.
void copyStructureExtended(WorkArea& src, const std::string& file);
// The layout that a structure-extended table describes.
Layout layoutFromExtended(const std::string& extendedFile);
void createFrom(const std::string& file, const std::string& extendedFile, const std::string& engine = {});
// SORT TO: keys are field names, each optionally followed by "/D" (descending) or "/C" (ignoring
// case) or both.
long sortTo(WorkArea& src, const std::string& file, const std::vector<std::string>& keys,
            const std::vector<std::string>& fields = {}, const CopyScope& scope = {});
// Writes values into fields of the current record by name (under the rules of fieldPut).
void replaceFields(WorkArea& wa, const std::vector<std::pair<std::string, Value>>& values);
// The record gather: element i of the array into field i of the current record (under the rules
// of fieldPut); an object stores itself through its data link (getData); NIL leaves its field
// alone. A value of another type than its field, one that does not fit, one past the last field
// or an object without a data link is refused (rt::Error naming the field) before anything is
// written.
void gatherRecord(WorkArea& wa, const std::vector<Value>& values);

}  // namespace rt::db
