#pragma once
// A description table as tab-separated text, for whoever maintains descriptions outside the
// program (svcli rows): a header line with column names, then one line per row. Values are shown
// trimmed (numbers as stored); a tab, a line end, a backslash and other control bytes are written
// as \t \r \n \\ and \xNN. Text is UTF-8 outside and code page 850 in the table.
#include <string>
#include <string_view>

#include "descriptions/sourceformat.h"

namespace sv::descriptions {

// The rows of a screen or sheet description table of the data directory, deleted ones left out.
// Throws Refusal.
std::string tableAsText(const std::string& table);

struct LoadedRows {
  long rows = 0;           // rows the table holds afterwards
  std::string listedIn;    // the directory the table was added to, or empty
};
// Writes rows given as text into a description table of the data directory: appended, or in
// place of all its rows (replace). The header names the columns given (any order, letter case
// ignored); the others stay blank. Numbers are written right-aligned with all their decimals. A
// table that does not exist is made with the template's layout; a table its directory does not
// list is added to it. Throws Refusal naming the line and column of a value that does not fit;
// the table is then unchanged.
LoadedRows loadTableText(const std::string& table, std::string_view text, bool replace);

}  // namespace sv::descriptions
