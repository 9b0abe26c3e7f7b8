/*
 * Checks the text sources of the screen and sheet descriptions and sorts their lines into table
 * records, without writing a file. The half selects the names and limits, and a layout, taken from
 * the template table in the data directory or built in, says where each column lies. parseSource
 * pads a line to a record, checks its fields by type and its table name with isTableName, then
 * files the record under that table. The first fault throws a Refusal, so a caller gets the whole
 * source or nothing.
 */
#include "descriptions/sourceformat.h"

#include <cctype>
#include <map>

#include "rt/db/dbf.h"
#include "rt/value/error.h"
#include "rt/value/value.h"
#include "startup/schema.h"

namespace sv::descriptions {

namespace fs = std::filesystem;
using rt::Text;

namespace {

Text utf8(const std::string& s) { return Text::fromUtf8(s); }

// A readable quote of field bytes for a message: blanks at the end dropped, the rest as stored.
Text quoted(std::string_view bytes) { return utf8("\"") + Text::fromBytes(std::string(trimRight(bytes))) + utf8("\""); }

Text at(Half h, std::size_t line) { return utf8(std::string(names(h).source) + ", Zeile " + std::to_string(line)); }

// Offset 0 of a record is the deletion flag, which the text lacks, so a field's offset is also its
// character position in the line counted from 1: offset 9 with length 3 is reported as 9-11.
Text atColumn(Half h, std::size_t line, const rt::db::FieldDesc& f) {
  return at(h, line) + utf8(", Spalte " + f.name + " (Zeichen " + std::to_string(f.offset) + "-" +
                            std::to_string(f.offset + f.len - 1) + ")");
}

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Right-aligned: blanks, an optional minus, digits, and with decimals an optional point followed by
// up to that many digits; written with all its decimals it must still fit the width.
bool fitsNumber(std::string_view s, int len, int dec) {
  // Needs a value that is not all blank, which checkField makes sure of; otherwise the index here
  // would be npos.
  std::size_t i = s.find_first_not_of(' ');
  const bool negative = s[i] == '-';
  if (negative) ++i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    if (dec == 0) return false;
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++fracDigits;
    // A point must be followed by at least one digit, so "12." is refused.
    if (fracDigits == 0 || fracDigits > static_cast<std::size_t>(dec)) return false;
  }
  // Blanks after the number stop the scan early and are refused here, as is a minus with no
  // digits.
  if (i != s.size() || intDigits + fracDigits == 0) return false;
  // The width is that of the number written out in full, with at least one digit before the point.
  // With length 6 and 2 decimals, "   -.5" counts as -0.50, 5 characters, and fits; "  1234"
  // counts as 1234.00, 7 characters, and is refused although its text fits the column.
  const std::size_t width = (negative ? 1 : 0) + std::max<std::size_t>(intDigits, 1) +
                            (dec > 0 ? static_cast<std::size_t>(dec) + 1 : 0);
  return width <= static_cast<std::size_t>(len);
}

bool isLogical(char c) { return std::string_view("TFYNtfyn? ").find(c) != std::string_view::npos; }

// A partly filled value such as "2024" followed by blanks is refused, since a blank is no digit.
bool isDate(std::string_view s) {
  if (allBlank(s)) return true;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Expects b to be the field's full width. Types without a case here, such as character fields,
// pass with whatever bytes they hold.
void checkField(Half h, std::size_t line, const rt::db::FieldDesc& f, std::string_view b) {
  switch (f.type) {
    case 'N':
      if (!allBlank(b) && !fitsNumber(b, f.len, f.dec))
        throw Refusal{atColumn(h, line, f), quoted(b) + utf8(" ist keine rechtsbündige Zahl mit " +
                                                             std::to_string(f.len) + " Stellen und " +
                                                             std::to_string(f.dec) + " Nachkommastellen")};
      return;
    case 'L':
      if (!isLogical(b[0]))
        throw Refusal{atColumn(h, line, f), quoted(b) + utf8(" ist kein logischer Wert (T, F, Y, N, ? oder leer)")};
      return;
    case 'D':
      if (!isDate(b))
        throw Refusal{atColumn(h, line, f), quoted(b) + utf8(" ist kein Datum (JJJJMMTT oder leer)")};
      return;
    default: return;
  }
}

// The key under which names that differ only in letter case count as one table.
std::string upperBytes(std::string_view s) { return Text::fromBytes(std::string(s)).upper().bytes(); }

}  // namespace

const HalfNames& names(Half h) {
  static const HalfNames screens{"s_.toz", "s_best", "s_dir", "s_", "s_", 6};
  static const HalfNames sheets{"bl_.toz", "bl_b", "bl_dir", "bl_", "bl_", 5};
  return h == Half::Screens ? screens : sheets;
}

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

rt::db::Layout builtinLayout(Half h) {
  return startup::layoutOf(h == Half::Screens ? startup::screenTemplate() : startup::sheetTemplate());
}

rt::db::Layout sourceLayout(Half h, const fs::path& dataDir) {
  const std::string templ = std::string(names(h).templ) + ".dbf";
  std::error_code ec;
  fs::path found;
  // If the directory cannot be opened, ec takes the error and the loop has no entries, which leads
  // to the built-in layout. Among files differing only in letter case, the exact spelling wins
  // whatever the order of the listing.
  for (const auto& e : fs::directory_iterator(dataDir.empty() ? fs::path(".") : dataDir, ec)) {
    const std::string n = e.path().filename().string();
    if (e.is_regular_file(ec) && rt::namesEqual(n, templ) && (found.empty() || n == templ)) found = e.path();
  }
  if (found.empty()) return builtinLayout(h);
  rt::db::Layout l;
  try {
    l = rt::db::DbfTable::readLayout(found.string());
  } catch (const rt::Error& e) {
    // Written over by another program: the rebuild keeps it as a backup and makes it anew.
    if (e.code() == rt::ErrorCode::Corruption) return builtinLayout(h);
    throw Refusal{utf8("Vorlage " + found.filename().string()), utf8("nicht lesbar: " + e.description())};
  }
  if (l.hasMemo())
    throw Refusal{utf8("Vorlage " + found.filename().string()), utf8("hat ein Memofeld, das keine Textquelle aufnehmen kann")};
  // collectRows in textsources.cpp uses the position of this column without testing it again.
  if (l.find("FNAME") < 0)
    throw Refusal{utf8("Vorlage " + found.filename().string()), utf8("hat keine Spalte FNAME")};
  return l;
}

bool isTableName(Half h, std::string_view name) {
  const HalfNames& n = names(h);
  const std::string_view prefix = n.prefix;
  // The prefix alone is no name: "s_" is refused, "s_a" to "s_abcdef" pass.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + n.maxSuffix) return false;
  if (!rt::namesEqual(name.substr(0, prefix.size()), prefix)) return false;
  // Callers append ".dbf" and look the name up in the data directory, so dots, slashes and blanks
  // are refused.
  for (char c : name.substr(prefix.size()))
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  for (const char* reserved : {"s_dir", "s_temp", "bl_dir"})
    if (rt::namesEqual(name, reserved)) return false;
  return true;
}

ParsedSource parseSource(Half h, const rt::db::Layout& layout, std::string_view bytes) {
  // Split into lines first: what ends the file decides which lines count.
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t nl = bytes.find('\n', pos);
    std::string_view l = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
  }
  // A last line that stops short with no line end nor end mark is a file cut off: padded, its name
  // column would name another description (s_vv cut to s_v).
  const bool cutShort = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\x1A';
  // The order matters: in a file ending in CR LF 0x1A the last line holds only the mark, becomes
  // empty here and is dropped next. Only one empty line goes; another one, or one between rows, is
  // padded to a blank row and refused for its blank name.
  if (!lines.empty() && !lines.back().empty() && lines.back().back() == '\x1A') lines.back().remove_suffix(1);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();

  const int fnameAt = layout.find("FNAME");
  if (fnameAt < 0) throw Refusal{utf8(names(h).source), utf8("das Format hat keine Spalte FNAME")};
  const rt::db::FieldDesc& fname = layout.at(fnameAt);
  // The record length includes the deletion flag, which a source line does not carry.
  const std::size_t width = static_cast<std::size_t>(layout.recordLength() - 1);

  ParsedSource out;
  std::map<std::string, std::size_t> tableOf;  // upper-cased name -> index in out.tables
  // A single blank never equals a checked name, so the first row always starts a run.
  std::string previous = " ";                  // the previous row's FNAME, upper-cased, full width
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t lineNo = i + 1;
    if (lines[i].size() > width)
      throw Refusal{at(h, lineNo), utf8("länger als das Format (" + std::to_string(lines[i].size()) +
                                        " statt höchstens " + std::to_string(width) + " Zeichen)")};
    // Without a line end the last line is still accepted when it has the full width.
    if (cutShort && i + 1 == lines.size() && lines[i].size() < width)
      throw Refusal{at(h, lineNo), utf8("unvollständig: die Datei endet nach " + std::to_string(lines[i].size()) +
                                        " der " + std::to_string(width) + " Zeichen dieser Zeile")};
    // The leading blank is the deletion flag of a row that is not deleted; it also puts the fields
    // at their layout offsets.
    std::string rec = " ";
    rec.append(lines[i]);
    rec.resize(width + 1, ' ');
    for (const auto& f : layout.fields()) checkField(h, lineNo, f, fieldBytes(f, rec));

    const std::string_view nameBytes = fieldBytes(fname, rec);
    const std::string name(trimRight(nameBytes));
    if (!isTableName(h, name))
      throw Refusal{atColumn(h, lineNo, fname),
                    quoted(nameBytes) +
                    utf8(h == Half::Screens
                             ? " ist kein Name einer Bildschirmbeschreibung (s_ und 1 bis 6 Buchstaben, Ziffern oder _)"
                             : " ist kein Name einer Blattbeschreibung (bl_ und 1 bis 5 Buchstaben, Ziffern oder _)")};
    const std::string full = upperBytes(nameBytes);
    // Rows named s_a, s_a, s_b, s_a give the runs s_a, s_b, s_a but only two tables, s_a with
    // three records. The runs become the rows of a newly made directory table.
    if (full != previous) out.runs.push_back(name);
    previous = full;
    const std::string key = upperBytes(name);
    // The index is taken before the table is added, so it points at the new entry; for a known
    // name emplace changes nothing and returns the earlier index.
    auto [it, isNew] = tableOf.emplace(key, out.tables.size());
    if (isNew) out.tables.push_back({name, {}});
    // nameBytes points into rec and must not be used after this move; name, full and key are
    // copies.
    out.tables[it->second].records.push_back(std::move(rec));
  }
  return out;
}

}  // namespace sv::descriptions
