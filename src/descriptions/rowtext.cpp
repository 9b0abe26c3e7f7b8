/*
 * Converts description tables to tab-separated UTF-8 text and back. tableAsText writes a header
 * line of column names and one line per record; loadTableText parses such a text against the
 * table's layout, then creates, replaces or extends the table and finally enters it in the
 * directory of its half. escaped and ValueReader are the two directions of the same value format,
 * so a change to one needs the other. Bad input ends in a thrown Refusal naming the place and the
 * reason.
 */
#include "descriptions/rowtext.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "descriptions/files.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/value/error.h"

namespace sv::descriptions {

namespace fs = std::filesystem;
using rt::Text;

namespace {

Text utf8(const std::string& s) { return Text::fromUtf8(s); }

// Screens are tried first, so a name that fits both halves counts as a screen description.
Half halfOf(const std::string& table) {
  if (isTableName(Half::Screens, table)) return Half::Screens;
  if (isTableName(Half::Sheets, table)) return Half::Sheets;
  throw Refusal{utf8(table), utf8("ist kein Name einer Bildschirm- oder Blattbeschreibung")};
}

Refusal inUse(const fs::path& p) {
  return Refusal{utf8(p.filename().string()), utf8("wird gerade benutzt (an diesem oder einem anderen Arbeitsplatz)")};
}

// Tabs and line breaks inside a field must not look like separators of the text, so they leave as
// escapes that ValueReader::unescape turns back. Other control bytes become two hex digits: byte
// 0x1B is written as \x1B.
std::string escaped(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += Text::fromBytes(std::string(1, static_cast<char>(c))).toUtf8();
    }
  }
  return out;
}

std::string_view trimBoth(std::string_view s) {
  s = trimRight(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// Gives one piece more than there are separators, keeping empty ones: "a,,b" split at the comma
// gives "a", "" and "b", and an empty input gives one empty piece. The pieces are views into s, so
// its characters must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (std::size_t pos = 0;;) {
    const std::size_t at = s.find(sep, pos);
    out.push_back(s.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
    if (at == std::string_view::npos) return out;
    pos = at + 1;
  }
}

// One value of the text as the bytes of its field.
class ValueReader {
 public:
  // The field description is kept by reference, so the layout it comes from must outlive the
  // reader.
  ValueReader(std::size_t line, const rt::db::FieldDesc& f) : line_(line), f_(f) {}

  std::string operator()(std::string_view shown) const {
    // Escapes are resolved before the conversion to the code page, so the checks below count bytes
    // as the table stores them: an umlaut or a \t takes one place, not two.
    const std::string bytes = codePage(unescape(shown));
    const std::size_t len = static_cast<std::size_t>(f_.len);
    switch (f_.type) {
      case 'N': return number(bytes);
      case 'L':
        if (bytes.empty()) return " ";
        if (bytes.size() != 1 || std::string_view("TFYNtfyn?").find(bytes[0]) == std::string_view::npos)
          refuse("\"" + std::string(shown) + "\" ist kein logischer Wert (T, F, Y, N, ? oder leer)");
        return bytes;
      case 'D':
        for (char c : bytes)
          if (!std::isdigit(static_cast<unsigned char>(c))) refuse("\"" + std::string(shown) + "\" ist kein Datum (JJJJMMTT)");
        // Only the form is checked, eight digits or nothing; a month of 13 passes.
        if (!bytes.empty() && bytes.size() != 8) refuse("\"" + std::string(shown) + "\" ist kein Datum (JJJJMMTT)");
        return bytes.empty() ? std::string(8, ' ') : bytes;
      default:
        if (bytes.size() > len) refuse("länger als " + std::to_string(len) + " Zeichen");
        return bytes + std::string(len - bytes.size(), ' ');
    }
  }

 private:
  [[noreturn]] void refuse(const std::string& what) const {
    throw Refusal{utf8("Zeile " + std::to_string(line_) + ", Spalte " + f_.name), utf8(what)};
  }
  std::string unescape(std::string_view s) const {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\\') {
        out += s[i];
        continue;
      }
      // A backslash at the very end yields '\0', which matches no escape and is refused below.
      const char e = i + 1 < s.size() ? s[++i] : '\0';
      if (e == '\\') out += '\\';
      else if (e == 't') out += '\t';
      else if (e == 'r') out += '\r';
      else if (e == 'n') out += '\n';
      else if (e == 'x' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
        out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
        // i stands on the x; this skips the two digits, and the loop's own step moves past the
        // last one.
        i += 2;
      } else {
        refuse("unbekanntes Zeichen nach \\ (\\\\ \\t \\r \\n \\xNN)");
      }
    }
    return out;
  }
  std::string codePage(const std::string& utf8Text) const {
    Text t;
    if (!Text::tryFromUtf8(utf8Text, t)) refuse("enthält ein Zeichen, das Codepage 850 nicht kennt");
    return t.bytes();
  }
  std::string number(const std::string& s) const {
    if (s.empty()) return std::string(static_cast<std::size_t>(f_.len), ' ');
    // Accepts an optional minus, digits and an optional point with decimals. "-.5" passes when the
    // field has decimals; "+5", " 5" and "1e3" leave characters over and are refused. Surplus
    // decimals are refused too, not rounded: "1.234" fails in a field with two.
    std::size_t i = s[0] == '-' ? 1 : 0, digits = 0, decimals = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.')
      for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));) ++i, ++decimals;
    const std::string fits = "passt nicht als Zahl mit " + std::to_string(f_.len) + " Stellen und " +
                             std::to_string(f_.dec) + " Nachkommastellen";
    if (i != s.size() || digits + decimals == 0 || decimals > static_cast<std::size_t>(f_.dec)) refuse("\"" + s + "\" " + fits);
    const std::string out = rt::db::formatNumber(std::strtod(s.c_str(), nullptr), f_.len, f_.dec);
    // An empty result means the number cannot be shown in the field's width.
    if (out.empty()) refuse("\"" + s + "\" " + fits);
    return out;
  }

  std::size_t line_;
  const rt::db::FieldDesc& f_;
};

// The first line that is not empty names the columns, in any order; each later one becomes a
// complete record in the table's layout. Nothing is written here, so one bad line refuses the
// whole text before a table is touched.
std::vector<std::string> parseRows(const rt::db::Layout& layout, std::string_view text) {
  std::vector<const rt::db::FieldDesc*> columns;
  std::vector<std::string> records;
  std::size_t lineNo = 0;
  for (std::string_view line : split(text, '\n')) {
    ++lineNo;
    // A carriage return belonging to a value is written as \r, so a raw one at the end can only
    // come from the line ending.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const auto values = split(line, '\t');
    if (columns.empty()) {
      for (std::string_view name : values) {
        const int at = layout.find(trimBoth(name));
        if (at < 0)
          throw Refusal{utf8("Zeile " + std::to_string(lineNo)),
                        utf8("die Spalte \"" + std::string(name) + "\" gibt es in der Tabelle nicht")};
        for (const auto* c : columns)
          if (c == &layout.at(at))
            throw Refusal{utf8("Zeile " + std::to_string(lineNo)), utf8("die Spalte " + c->name + " steht zweimal da")};
        columns.push_back(&layout.at(at));
      }
      continue;
    }
    if (values.size() > columns.size())
      throw Refusal{utf8("Zeile " + std::to_string(lineNo)), utf8("mehr Werte als Spalten in der Kopfzeile")};
    // Starting from a blank record leaves columns blank that the header does not name or that a
    // short line does not reach.
    std::string rec = layout.blankRecord();
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string bytes = ValueReader(lineNo, *columns[i])(values[i]);
      // Replaces as many bytes as it inserts, which keeps the record length and the offsets of the
      // other columns.
      rec.replace(static_cast<std::size_t>(columns[i]->offset), bytes.size(), bytes);
    }
    records.push_back(std::move(rec));
  }
  return records;
}

// Adds the table to its half's directory unless it is listed there; answers the directory's name
// when it did.
std::string listInDirectory(Half h, const fs::path& dir, const std::string& table) {
  const std::string name = std::string(names(h).directory) + ".dbf";
  const fs::path file = findFile(dir, name);
  const rt::db::Layout l = directoryLayout();
  std::string rec = l.blankRecord();
  // Byte 0 of a record is the deletion mark, so the name starts at byte 1.
  rec.replace(1, table.size(), table);
  if (file.empty()) {
    writeTable(targetFile(dir, name).string(), l, {rec});
    return names(h).directory;
  }
  rt::db::AreaGuard guard(rt::db::areas().selected());
  if (!rt::db::useArea(true, "DBFNTX", file.string(), "", true)) throw inUse(file);
  rt::db::WorkArea& w = rt::db::areas().current();
  const int field = w.fieldPos("NAME");
  // A directory without a NAME column has nowhere to put the name; it counts as listed, which
  // skips both the search and the append.
  bool listed = field == 0;
  for (w.goTop(); !listed && !w.eof(); w.skip())
    listed = rt::namesEqual(trimRight(w.fieldGet(field).text().bytes()), table);
  if (!listed) {
    if (!w.append()) {
      // Closed before throwing, or the directory would stay open in its work area.
      w.close();
      throw inUse(file);
    }
    w.fieldPut(field, rt::Value::bytes(table));
    w.commit();
  }
  w.close();
  return listed ? std::string() : std::string(names(h).directory);
}

}  // namespace

std::string tableAsText(const std::string& table) {
  // Called only for its refusal: a name that is no description name must not reach the file
  // search.
  halfOf(table);
  const fs::path file = findFile(dataDirectory(), table + ".dbf");
  if (file.empty()) throw Refusal{utf8(table + ".dbf"), utf8("fehlt")};
  std::unique_ptr<rt::db::DbfTable> t;
  try {
    t = rt::db::DbfTable::open(file.string(), rt::db::OpenMode::ReadOnly);
  } catch (const rt::Error& e) {
    if (e.code() == rt::ErrorCode::Share) throw inUse(file);
    throw Refusal{utf8(file.filename().string()), utf8("nicht lesbar: " + e.description())};
  }
  const rt::db::Layout& l = t->layout();
  std::string out;
  for (const auto& f : l.fields()) out += (out.empty() ? "" : "\t") + f.name;
  out += '\n';
  std::string rec;
  for (std::uint32_t n = 1; n <= t->count() && t->read(n, rec); ++n) {
    // Deleted records carry '*' in byte 0 and are left out of the text.
    if (rec[0] == '*') continue;
    bool first = true;
    for (const auto& f : l.fields()) {
      if (!first) out += '\t';
      first = false;
      const std::string_view b = fieldBytes(f, rec);
      // Leading blanks of a text field are content and stay; in the other types they are only
      // padding, so "   12.50" is written as "12.50".
      out += escaped(f.type == 'C' ? trimRight(b) : trimBoth(b));
    }
    out += '\n';
  }
  return out;
}

LoadedRows loadTableText(const std::string& table, std::string_view text, bool replace) {
  const Half h = halfOf(table);
  const fs::path dir = dataDirectory();
  const fs::path existing = findFile(dir, table + ".dbf");
  // An existing table keeps the layout it has, even when replaced; only a new one takes the layout
  // of its half.
  const rt::db::Layout layout = existing.empty() ? sourceLayout(h, dir) : rt::db::DbfTable::readLayout(existing.string());
  const std::vector<std::string> records = parseRows(layout, text);

  LoadedRows out;
  if (existing.empty()) {
    writeTable(targetFile(dir, table + ".dbf").string(), layout, records);
    out.rows = static_cast<long>(records.size());
  } else if (replace) {
    rt::db::File hold;
    // The lock on the share byte fails while another user has the table open. hold lives to the
    // end of this branch, so the lock covers both the writing and the exchange of the file.
    if (!hold.open(existing.string(), true) || !hold.tryLock(rt::db::kShareByte, 1, true)) throw inUse(existing);
    // The rows go into a temporary file that then takes the table's place; if writing fails, it is
    // removed and the old table remains as it was.
    const std::string tmp = rt::db::tempNameBeside(existing.string());
    try {
      writeTable(tmp, layout, records);
      rt::db::replaceFile(tmp, existing.string());
    } catch (...) {
      ::unlink(tmp.c_str());
      throw;
    }
    out.rows = static_cast<long>(records.size());
  } else {
    std::unique_ptr<rt::db::DbfTable> t;
    try {
      t = rt::db::DbfTable::open(existing.string(), rt::db::OpenMode::Exclusive);
    } catch (const rt::Error& e) {
      if (e.code() == rt::ErrorCode::Share) throw inUse(existing);
      throw;
    }
    for (const auto& r : records) t->append(r);
    t->commit();
    // Here rows is the size of the whole table, not the number added: 10 records and 3 new ones
    // give 13. The other two branches report the records parsed.
    out.rows = static_cast<long>(t->count());
  }
  // Done last, so that a table is listed only once its rows are written; if the listing throws,
  // the rows stay.
  out.listedIn = listInDirectory(h, dir, table);
  return out;
}

}  // namespace sv::descriptions
