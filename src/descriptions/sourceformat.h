#pragma once
// The text sources of the descriptions, "s_.toz" (screen descriptions) and "bl_.toz" (sheet
// descriptions): their layouts, the names a source may give its tables, and the reader, which
// checks every line before anything is written and keeps the bytes as they stand.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rt/db/record.h"
#include "rt/value/text.h"

namespace sv::descriptions {

enum class Half { Screens, Sheets };

struct HalfNames {
  const char* source;     // "s_.toz"
  const char* templ;      // template table: "s_best"
  const char* directory;  // "s_dir"
  const char* collect;    // the export's collecting table: "s_"
  const char* prefix;     // every table name starts with it: "s_"
  std::size_t maxSuffix;  // letters after the prefix (the name stays within 8)
};
const HalfNames& names(Half h);
inline constexpr Half kHalves[] = {Half::Screens, Half::Sheets};

// A refusal: where (the file, with line and column or record) and what is wrong, in code page 850.
struct Refusal {
  rt::Text where, what;
  rt::Text message() const { return where.empty() ? what : where + rt::Text(": ") + what; }
};

// The layout built into the program (a first start has no template table yet).
rt::db::Layout builtinLayout(Half h);
// The layout a source is read and written with: the template table's in dataDir when it exists,
// else the built-in one. Throws Refusal for a template that cannot carry a text source.
rt::db::Layout sourceLayout(Half h, const std::filesystem::path& dataDir);

// A name that may become a file of the data directory: the half's prefix (any case) and 1 to 6
// (screens) or 1 to 5 (sheets) letters, digits or "_", and not the directory or the editor's
// work table. Expects the name without trailing blanks.
bool isTableName(Half h, std::string_view name);

struct SourceTable {
  std::string name;                  // as the first row names it, trailing blanks removed
  std::vector<std::string> records;  // record bytes (deletion flag first), in source order
};
struct ParsedSource {
  std::vector<std::string> runs;    // one name per run of rows of one table, in file order
  std::vector<SourceTable> tables;  // one per name (letter case ignored), in order of appearance
};

// Reads a source's bytes: lines end at LF (a CR before it dropped); a 0x1A or an empty line at
// the end is ignored; short lines are padded with blanks. Throws Refusal naming the source, the
// line and the column of the first fault: a line longer than the layout, a number that does not
// fit its column, a logical that is none, a date that is none, a table name that isTableName
// refuses.
ParsedSource parseSource(Half h, const rt::db::Layout& layout, std::string_view bytes);

// The field's bytes within a record (deletion flag first).
inline std::string_view fieldBytes(const rt::db::FieldDesc& f, std::string_view rec) {
  return rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.len));
}
std::string_view trimRight(std::string_view s);

}  // namespace sv::descriptions
