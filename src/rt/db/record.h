#pragma once
// The record layout shared by the DBF and SDF engines: field descriptions and the conversion of
// field bytes to values and back (texts as code page 850 bytes, numbers right-aligned ASCII with
// ".", dates YYYYMMDD or blank, logicals T/F).
#include <string>
#include <string_view>
#include <vector>

#include "rt/value/value.h"

namespace rt::db {

struct FieldDesc {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C N D L M
  int len = 0;
  int dec = 0;
  int offset = 0;    // within the record, after the deletion flag
};

class Layout {
 public:
  Layout() = default;
  // Checks names, types and sizes; throws rt::Error (Argument) naming the fault.
  explicit Layout(std::vector<FieldDesc> fields);
  const std::vector<FieldDesc>& fields() const { return fields_; }
  int count() const { return static_cast<int>(fields_.size()); }
  int recordLength() const { return recLen_; }  // including the deletion flag
  // 0-based index of a field by name (case-insensitive), -1 when absent.
  int find(std::string_view name) const;
  const FieldDesc& at(int i) const { return fields_.at(static_cast<size_t>(i)); }
  bool hasMemo() const;
  std::string blankRecord() const { return std::string(static_cast<size_t>(recLen_), ' '); }

 private:
  std::vector<FieldDesc> fields_;
  int recLen_ = 1;
};

// Field bytes <-> values. Memo fields are handled by the table (the bytes hold a block number).
Value decodeField(const FieldDesc& f, std::string_view bytes);
// Throws rt::Error (Argument) for a value of the wrong type and (Write) for a number that does not
// fit the field's width: storing asterisks or a cut number would silently change the data.
void encodeField(const FieldDesc& f, const Value& v, char* out);

// Dates <-> day numbers and YYYYMMDD.
Date dateFromYmd(int y, int m, int d);
void dateToYmd(Date dt, int& y, int& m, int& d);
std::string dateToKey(Date dt);             // "YYYYMMDD" or 8 blanks
Date dateFromKey(std::string_view s);       // empty date for blanks or junk
// A number as right-aligned text of width and decimals, rounding half away from zero; empty
// string when it does not fit.
std::string formatNumber(double v, int width, int dec);
// Whether the field can store the number as it is (not cut, no asterisks); any other field: true.
inline bool numberFits(const FieldDesc& f, double v) { return f.type != 'N' || !formatNumber(v, f.len, f.dec).empty(); }

}  // namespace rt::db
