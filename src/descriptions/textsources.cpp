#include "descriptions/textsources.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <set>

#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/ui/errors.h"
#include "descriptions/files.h"
#include "rt/value/error.h"
#include "startup/modalfen.h"

namespace sv::descriptions {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

namespace {

// The export's sort key names the work area of the collecting table: 17, or the free one the
// editor's save takes while form management holds 17.
constexpr int kExportArea = 17;
Text exportKey(int area) {
  const std::string a = std::to_string(area);
  return Text::fromBytes("Upper(" + a + "->fname)+StrZero(" + a + "->field_pos,3,0)");
}
constexpr const char* kExportIndex = "xtemp.ntx";

Text utf8(const std::string& s) { return Text::fromUtf8(s); }
Text fileText(const fs::path& p) { return utf8(p.filename().string()); }

// Files of dir matching a wildcard pattern (without regard to case), sorted by name.
std::vector<fs::path> matching(const fs::path& dir, const char* pattern) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    Text name;
    if (e.is_regular_file(ec) && Text::tryFromUtf8(e.path().filename().string(), name) &&
        rt::sys::wildcardMatch(Text(pattern), name))
      out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string readBytes(const fs::path& p) {
  rt::db::File f;
  if (!f.open(p.string(), false))
    throw Refusal{fileText(p), utf8(std::string("nicht lesbar: ") + std::strerror(errno))};
  std::string data(static_cast<std::size_t>(f.size()), '\0');
  f.readExact(0, data.data(), data.size(), "file");
  return data;
}

void writeBytes(const std::string& path, std::string_view data) {
  rt::db::File f;
  f.create(path, true);
  f.writeAt(0, data.data(), data.size());
  f.sync();
  f.close();
}

// Files written under temporary names beside their targets and put in place together by a save
// unit (docs/db.md): all of them or none, also across a kill; whatever was not committed goes.
class Staging {
 public:
  void stage(const fs::path& target, const std::function<void(const std::string& tmp)>& write) {
    const std::string tmp = rt::db::tempNameBeside(target.string());
    try {
      write(tmp);
    } catch (...) {
      ::unlink(tmp.c_str());
      throw;
    }
    unit_.replace(tmp, target.string());
  }
  // Inside a save of the caller's (the editor's), the files go with that save.
  void commit() { unit_.commit(); }

 private:
  rt::db::SaveUnit unit_{"beschr"};
};

// ---- rebuild

struct HalfPlan {
  Half half;
  rt::db::Layout layout;
  ParsedSource parsed;
  std::optional<std::string> newSource;  // bytes to write as the source
  fs::path directory;                    // to create; empty when it exists
};

std::vector<std::string> directoryRecords(const std::vector<std::string>& runs) {
  const rt::db::Layout l = directoryLayout();
  std::vector<std::string> out;
  for (const auto& name : runs) {
    std::string rec = l.blankRecord();
    rec.replace(1, std::min<std::size_t>(name.size(), 8), name, 0, 8);
    out.push_back(std::move(rec));
  }
  return out;
}

// Holds every existing table of the plan exclusively, as erasing it would, so that none is
// replaced under a workstation (or a work area of this program) that has it open.
std::vector<rt::db::File> holdExclusively(const std::vector<fs::path>& files) {
  std::vector<rt::db::File> held;
  for (const auto& p : files) {
    rt::db::File f;
    if (!f.open(p.string(), true) && !f.open(p.string(), false))
      throw Refusal{fileText(p), utf8(std::string("nicht zu öffnen: ") + std::strerror(errno))};
    if (!f.tryLock(rt::db::kShareByte, 1, true))
      throw Refusal{fileText(p), utf8("wird gerade benutzt (an diesem oder einem anderen Arbeitsplatz)")};
    held.push_back(std::move(f));
  }
  return held;
}

RebuildResult rebuild(const RebuildInput& in) {
  RebuildResult r;
  const fs::path dir = dataDirectory();

  // Read and check the sources before anything is touched. A source in the data directory that
  // cannot be read leaves its half as it is: it never blocks the other.
  std::vector<HalfPlan> plans;
  std::set<Half> skippedHalves;
  for (Half h : kHalves) {
    const HalfNames& n = names(h);
    const std::optional<std::string>& given = h == Half::Screens ? in.screens : in.sheets;
    HalfPlan p{h, {}, {}, given, {}};
    try {
      std::string bytes;
      if (given) {
        bytes = *given;
      } else {
        const fs::path source = findFile(dir, n.source);
        if (source.empty()) continue;
        bytes = readBytes(source);
      }
      p.layout = sourceLayout(h, dir);
      p.parsed = parseSource(h, p.layout, bytes);
    } catch (const Refusal& e) {
      if (given || !in.eachHalfOnItsOwn) throw;
      r.skipped.push_back(e);
      skippedHalves.insert(h);
      continue;
    }
    if (findFile(dir, std::string(n.directory) + ".dbf").empty()) p.directory = dir / (std::string(n.directory) + ".dbf");
    plans.push_back(std::move(p));
  }

  std::vector<fs::path> existing;
  for (const auto& p : plans) {
    for (const auto& t : p.parsed.tables) {
      fs::path f = findFile(dir, t.name + ".dbf");
      if (!f.empty()) existing.push_back(f);
    }
    if (p.newSource) {
      fs::path f = findFile(dir, names(p.half).source);
      if (!f.empty()) existing.push_back(f);
    }
  }
  if (plans.empty() && !r.skipped.empty()) throw r.skipped.front();
  const std::vector<rt::db::File> held = holdExclusively(existing);

  Staging staging;
  for (const Half h : {Half::Sheets, Half::Screens}) {
    // The tables of a half whose source could not be read stay as they are, their backups too.
    if (skippedHalves.contains(h)) continue;
    const std::string pattern = std::string(names(h).prefix) + "*.dbf";
    for (const auto& table : matching(dir, pattern.c_str())) {
      const fs::path backup = targetFile(dir, table.stem().string() + ".bup");
      const std::string data = readBytes(table);
      staging.stage(backup, [&](const std::string& tmp) { writeBytes(tmp, data); });
      r.backups.push_back(backup.filename().string());
    }
  }
  for (const auto& p : plans)
    if (p.newSource)
      staging.stage(targetFile(dir, names(p.half).source), [&](const std::string& tmp) { writeBytes(tmp, *p.newSource); });
  for (const auto& p : plans) {
    for (const auto& t : p.parsed.tables) {
      const fs::path target = targetFile(dir, t.name + ".dbf");
      staging.stage(target, [&](const std::string& tmp) { writeTable(tmp, p.layout, t.records); });
      r.tables.push_back({target.stem().string(), static_cast<long>(t.records.size())});
    }
  }
  for (const auto& p : plans) {
    if (p.directory.empty()) continue;
    staging.stage(p.directory, [&](const std::string& tmp) {
      writeTable(tmp, directoryLayout(), directoryRecords(p.parsed.runs));
    });
    r.directories.push_back({p.directory.stem().string(), static_cast<long>(p.parsed.runs.size())});
  }
  staging.commit();
  r.ok = true;
  return r;
}

// ---- export

struct InUse : Refusal {
  fs::path file;
};
InUse inUse(const fs::path& p) {
  return InUse{{fileText(p), utf8("wird an einem anderen Arbeitsplatz exklusiv benutzt")}, p};
}

// The rows of one listed table in the template's columns, matched by name: a column the template
// lacks is left out, one the table lacks stays blank. Rows without a name get the table's.
void collectRows(const fs::path& file, const std::string& name, const rt::db::Layout& layout,
                 std::vector<std::string>& rows) {
  std::unique_ptr<rt::db::DbfTable> t;
  try {
    t = rt::db::DbfTable::open(file.string(), rt::db::OpenMode::ReadOnly);
  } catch (const rt::Error& e) {
    if (e.code() == rt::ErrorCode::Share) throw inUse(file);
    throw Refusal{fileText(file), utf8("nicht lesbar: " + e.description())};
  }
  const rt::db::Layout& from = t->layout();
  const rt::db::FieldDesc& fname = layout.at(layout.find("FNAME"));
  std::string rec;
  for (std::uint32_t n = 1; n <= t->count() && t->read(n, rec); ++n) {
    if (rec[0] == '*') continue;
    std::string out = layout.blankRecord();
    for (const auto& tf : layout.fields()) {
      const int j = from.find(tf.name);
      if (j < 0 || from.at(j).type != tf.type) continue;
      const rt::db::FieldDesc& sf = from.at(j);
      if (sf.len == tf.len && sf.dec == tf.dec) {
        out.replace(static_cast<std::size_t>(tf.offset), static_cast<std::size_t>(tf.len), fieldBytes(sf, rec));
        continue;
      }
      try {
        rt::db::encodeField(tf, rt::db::decodeField(sf, fieldBytes(sf, rec)), out.data() + tf.offset);
      } catch (const rt::Error&) {
        throw Refusal{fileText(file) + utf8(", Satz " + std::to_string(n) + ", Spalte " + tf.name),
                      utf8("der Wert passt nicht in die Spalte der Vorlage")};
      }
    }
    if (trimRight(fieldBytes(fname, out)).empty())
      out.replace(static_cast<std::size_t>(fname.offset), static_cast<std::size_t>(fname.len),
                  std::string(name).append(static_cast<std::size_t>(fname.len), ' '), 0,
                  static_cast<std::size_t>(fname.len));
    rows.push_back(std::move(out));
  }
}

// A work area of this program open on file (form management holds its directory exclusively
// while the editor it opened saves), or nullptr.
rt::db::WorkArea* holderOf(const fs::path& file) {
  std::error_code ec;
  for (int n = 1; n <= 255; ++n) {
    rt::db::WorkArea* wa = rt::db::areas().find(n);
    if (wa && wa->used() && fs::equivalent(wa->table().path(), file, ec)) return wa;
  }
  return nullptr;
}

// The tables a directory lists, in its order; rows that name no table of this half are reported.
// A directory this program holds open is read through its holder's area, in record order, which is
// left on its record and order; its hold stays the guard against other workstations.
std::vector<std::pair<std::string, fs::path>> listedTables(Half h, const fs::path& dir, std::vector<Text>& warnings) {
  const HalfNames& n = names(h);
  const fs::path file = findFile(dir, std::string(n.directory) + ".dbf");
  if (file.empty()) throw Refusal{utf8(std::string(n.directory) + ".dbf"), utf8("fehlt")};
  rt::db::WorkArea* const holder = holderOf(file);
  if (!holder && !rt::db::useArea(false, "DBFNTX", file.string(), "", true)) throw inUse(file);
  rt::db::WorkArea& w = holder ? *holder : rt::db::areas().current();
  // Gives the holder's area back as it was (also when a read throws), or closes the own one.
  struct Reading {
    rt::db::WorkArea& w;
    bool held;
    std::uint32_t at = w.recNo();
    bool atEnd = w.eof();
    int order = w.ordNumber();
    Reading(rt::db::WorkArea& area, bool holder) : w(area), held(holder) {
      if (!held) return;
      w.suspendNotifications();
      w.ordSetFocus(0);
    }
    ~Reading() {
      if (!held) {
        w.close();
        return;
      }
      try {
        w.ordSetFocus(order);
        if (atEnd) w.goBottom(), w.skip(1);
        else w.goTo(at);
      } catch (const rt::Error&) {
      }
      w.resumeNotifications();
    }
  } reading(w, holder != nullptr);
  const int nameField = w.fieldPos("NAME");
  if (nameField == 0 || w.field(nameField).type != 'C')
    throw Refusal{fileText(file), utf8("hat keine Textspalte NAME")};
  std::vector<std::pair<std::string, fs::path>> out;
  for (w.goTop(); !w.eof(); w.skip()) {
    const std::string name(trimRight(w.fieldGet(nameField).text().bytes()));
    if (name.empty()) continue;
    const Text where = fileText(file) + utf8(", Satz " + std::to_string(w.recNo()) + ": \"") +
                       Text::fromBytes(name) + utf8("\" ");
    if (!isTableName(h, name)) {
      warnings.push_back(where + utf8(h == Half::Screens ? "ist kein Name einer Bildschirmbeschreibung, übersprungen"
                                                         : "ist kein Name einer Blattbeschreibung, übersprungen"));
      continue;
    }
    const fs::path table = findFile(dir, name + ".dbf");
    if (table.empty()) {
      warnings.push_back(where + utf8("nennt keine Tabelle, übersprungen"));
      continue;
    }
    out.emplace_back(name, table);
  }
  return out;
}

long exportHalf(Half h, const fs::path& dir, Staging& staging, std::vector<Text>& warnings, const ReadInstead& instead) {
  const HalfNames& n = names(h);
  const auto tables = listedTables(h, dir, warnings);
  const rt::db::Layout layout = sourceLayout(h, dir);
  std::vector<std::string> rows;
  for (const auto& [name, file] : tables) {
    std::error_code ec;
    const bool replaced = instead && fs::equivalent(file, instead->first, ec);
    collectRows(replaced ? fs::path(instead->second) : file, name, layout, rows);
  }

  // The collecting table is held by another workstation's export: it writes the same source.
  const fs::path collect = targetFile(dir, std::string(n.collect) + ".dbf");
  try {
    writeTable(collect.string(), layout, rows);
  } catch (const rt::Error& e) {
    if (e.code() == rt::ErrorCode::Share) throw inUse(targetFile(dir, n.source));
    throw;
  }
  if (!rt::db::useArea(false, "DBFNTX", collect.string(), "", false)) throw inUse(targetFile(dir, n.source));
  rt::db::WorkArea& c = rt::db::areas().current();
  long count = 0;
  try {
    if (h == Half::Screens)
      c.createIndex(targetFile(dir, kExportIndex).string(), "", exportKey(rt::db::areas().selected()), {}, false);
    staging.stage(targetFile(dir, n.source),
                  [&](const std::string& tmp) { count = rt::db::copyTo(c, tmp, {}, {}, "SDFDBE"); });
  } catch (...) {
    c.close();
    throw;
  }
  c.close();
  return count;
}

Refusal refusalOf(const rt::Error& e) {
  return Refusal{e.filename().empty() ? Text() : utf8(fs::path(e.filename()).filename().string()), utf8(e.description())};
}

// The message window splits its text at ";": the place, the fault and what it means each get a
// line of their own, and a ";" inside them must not start another.
Text windowText(const Refusal& r) {
  const auto line = [](const Text& t) {
    std::string b = t.bytes();
    std::replace(b.begin(), b.end(), ';', ',');
    return Text::fromBytes(b);
  };
  Text shown = r.where.empty() ? Text() : line(r.where) + Text(";");
  return shown + line(r.what) + Text(";Die Beschreibungen bleiben, wie sie waren.");
}

Value txtZuDbf(rt::Args&) {
  RebuildInput in;
  in.eachHalfOnItsOwn = true;
  const RebuildResult r = rebuildDescriptions(in);
  if (r.ok && r.skipped.empty()) return Value(true);
  Text shown = windowText(r.ok ? r.skipped.front() : r.refusal);
  if (r.ok) {
    // The half left: its tables that cannot be read are made from the rows the program carries,
    // then its source anew from its tables.
    const fs::path dir = dataDirectory();
    for (Half h : kHalves)
      for (const auto& table : matching(dir, (std::string(names(h).prefix) + "*.dbf").c_str())) {
        const std::string name = table.stem().string();
        if (!isTableName(h, name)) continue;
        try {
          rt::db::DbfTable::readLayout(table.string());
        } catch (const rt::Error& e) {
          if (e.code() == rt::ErrorCode::Corruption) repairTable(name);
        }
      }
    const std::vector<Refusal> left = repairSources();
    const std::string b = shown.bytes();
    shown = Text::fromBytes(b.substr(0, b.rfind(';'))) +
            (left.empty() ? Text(";Die Datei ist aus den Beschreibungen neu geschrieben und bleibt als .bup erhalten, "
                                 "die übrigen Beschreibungen sind neu erzeugt.")
                          : Text(";Die Beschreibungen aus dieser Datei bleiben, wie sie waren, die übrigen sind neu erzeugt."));
  }
  std::size_t longest = 0, start = 0;
  const std::string& b = shown.bytes();
  for (std::size_t i = 0; i <= b.size(); ++i)
    if (i == b.size() || b[i] == ';') longest = std::max(longest, i - start), start = i + 1;
  const int width = static_cast<int>(std::clamp<std::size_t>(longest * 6 + 60, 300, 780));
  const Value owner = rt::lang::variableOrNil("oCB");
  startup::ModalFen(Value(shown), Value(), owner, Value(width), Value(200));
  return Value(r.ok);
}

Half halfOf(const std::string& name) {
  return name.size() >= 3 && std::tolower(static_cast<unsigned char>(name[0])) == 'b' &&
                 std::tolower(static_cast<unsigned char>(name[1])) == 'l' && name[2] == '_'
             ? Half::Sheets
             : Half::Screens;
}

// A table's rows in the layout they were read with.
struct TableRows {
  rt::db::Layout layout;
  std::vector<std::string> records;
};

std::optional<TableRows> rowsIn(Half h, const rt::db::Layout& layout, std::string_view bytes, const std::string& name) {
  ParsedSource parsed = parseSource(h, layout, bytes);
  for (auto& t : parsed.tables)
    if (rt::namesEqual(t.name, name)) return TableRows{layout, std::move(t.records)};
  return std::nullopt;
}

std::optional<TableRows> shippedRows(const std::string& name) {
  const Half h = halfOf(name);
  return rowsIn(h, builtinLayout(h), shippedSource(h), name);
}

// A copy of the file as "<stem><ending>" beside it, put in place by the staging.
void stageBackup(Staging& staging, const fs::path& dir, const fs::path& file, const std::string& name) {
  const std::string data = readBytes(file);
  staging.stage(targetFile(dir, name), [&](const std::string& tmp) { writeBytes(tmp, data); });
}

}  // namespace

RebuildResult repairTable(const std::string& name) {
  RebuildResult r;
  try {
    const fs::path dir = dataDirectory();
    const Half h = halfOf(name);
    std::optional<TableRows> rows;
    if (const fs::path source = findFile(dir, names(h).source); !source.empty()) {
      try {
        rows = rowsIn(h, sourceLayout(h, dir), readBytes(source), name);
      } catch (const Refusal&) {
      }
    }
    if (!rows) rows = shippedRows(name);
    if (!rows) throw Refusal{utf8(name), utf8("steht in keiner Beschreibung")};
    const fs::path table = findFile(dir, name + ".dbf");
    std::vector<fs::path> existing;
    if (!table.empty()) existing.push_back(table);
    const std::vector<rt::db::File> held = holdExclusively(existing);
    Staging staging;
    if (!table.empty()) {
      stageBackup(staging, dir, table, table.stem().string() + ".bup");
      r.backups.push_back(table.stem().string() + ".bup");
    }
    const fs::path target = table.empty() ? targetFile(dir, name + ".dbf") : table;
    staging.stage(target, [&](const std::string& tmp) { writeTable(tmp, rows->layout, rows->records); });
    r.tables.push_back({target.stem().string(), static_cast<long>(rows->records.size())});
    staging.commit();
    r.ok = true;
  } catch (const Refusal& e) {
    r.refusal = e;
  } catch (const rt::Error& e) {
    r.refusal = refusalOf(e);
  }
  return r;
}

bool keepDamaged(const std::string& name) {
  try {
    const fs::path dir = dataDirectory();
    const fs::path table = findFile(dir, name + ".dbf");
    if (table.empty()) return false;
    Staging staging;
    stageBackup(staging, dir, table, table.stem().string() + ".bup");
    staging.commit();
    return true;
  } catch (const Refusal&) {
    return false;
  } catch (const rt::Error&) {
    return false;
  }
}

std::vector<Refusal> repairSources() {
  std::vector<Refusal> left;
  const fs::path dir = dataDirectory();
  for (Half h : kHalves) {
    const fs::path source = findFile(dir, names(h).source);
    if (source.empty()) continue;
    try {
      parseSource(h, sourceLayout(h, dir), readBytes(source));
      continue;
    } catch (const Refusal&) {
    } catch (const rt::Error&) {
    }
    try {
      Staging staging;
      stageBackup(staging, dir, source, source.filename().string() + ".bup");
      staging.commit();
    } catch (const Refusal& e) {
      left.push_back(e);
      continue;
    } catch (const rt::Error& e) {
      left.push_back(refusalOf(e));
      continue;
    }
    const ExportResult e = exportTextSources(h == Half::Screens, h == Half::Sheets);
    if (!e.ok) left.push_back(e.refusal);
  }
  return left;
}

bool writeShippedTable(const std::string& name, const std::string& path) {
  try {
    const std::optional<TableRows> rows = shippedRows(name);
    if (!rows) return false;
    writeTable(path, rows->layout, rows->records);
    return true;
  } catch (const Refusal&) {
    return false;
  } catch (const rt::Error&) {
    return false;
  }
}

RebuildResult rebuildDescriptions(const RebuildInput& in) {
  try {
    return rebuild(in);
  } catch (const Refusal& e) {
    RebuildResult r;
    r.refusal = e;
    return r;
  } catch (const rt::Error& e) {
    RebuildResult r;
    r.refusal = refusalOf(e);
    return r;
  }
}

ExportResult exportTextSources(bool screens, bool sheets, const ReadInstead& instead) {
  ExportResult r;
  rt::db::WorkAreas& areas = rt::db::areas();
  const int previous = areas.selected();
  int area = 0;
  try {
    const fs::path dir = dataDirectory();
    if (instead) {
      // The editor's save: form management holds area 17, any free one serves.
      for (int n = kExportArea; n <= 255 && !area; ++n)
        if (!areas.find(n) || !areas.find(n)->used()) area = n;
      if (!area) throw Refusal{utf8("Arbeitsbereiche"), utf8("sind alle belegt")};
    } else {
      if (areas.find(kExportArea) && areas.find(kExportArea)->used())
        throw Refusal{utf8("Arbeitsbereich 17"), utf8("ist belegt")};
      area = kExportArea;
    }
    Staging staging;
    areas.select(area);
    for (Half h : kHalves) {
      if (!(h == Half::Screens ? screens : sheets)) continue;
      r.source = targetFile(dir, names(h).source).string();
      r.sources.push_back({names(h).source, exportHalf(h, dir, staging, r.warnings, instead)});
    }
    staging.commit();
    r.ok = true;
  } catch (const InUse& e) {
    r.refusal = e;
    r.held = e.file.string();
  } catch (const Refusal& e) {
    r.refusal = e;
  } catch (const rt::Error& e) {
    r.refusal = refusalOf(e);
    r.error = e;
  }
  if (!r.ok) r.sources.clear();
  if (area) areas.area(area).close();
  areas.select(previous);
  return r;
}

Text refusalText(const ExportResult& r, const std::string& table) {
  if (r.error) return rt::ui::errorText(rt::db::naming(*r.error, table));
  if (!r.held.empty())
    return rt::ui::errorSentence(
        rt::Error(rt::ErrorCode::Share, "table is in use by another process", "DbUseArea", {}, r.held));
  return r.refusal.message();
}

extern const std::string_view kShippedScreens;
extern const std::string_view kShippedSheets;

std::string_view shippedSource(Half h) { return h == Half::Screens ? kShippedScreens : kShippedSheets; }

void registerFunctions() { rt::lang::registerFunction("TXT_zu_DBF", txtZuDbf); }

}  // namespace sv::descriptions
