// The description editor: FilesEingabe with its dialog and loop, the write-back, the buttons'
// functions and the form class FilesFF.
#include "descriptions/editor.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <cctype>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "common/names.h"
#include "descriptions/drawing.h"
#include "descriptions/files.h"
#include "descriptions/formmgmt.h"
#include "descriptions/sourceformat.h"
#include "descriptions/textsources.h"
#include "controls/recordlock.h"
#include "dialogs/dialogff.h"
#include "dialogs/recordeditor.h"
#include "dialogs/worktable.h"
#include "printing/fdrg.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/lang/inspect.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/keys.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"
#include "invoices/tables.h"
#include "startup/schema.h"

namespace sv::descriptions {

// Made from the program's sources (cmake/variablenames.cmake): every name its code declares or
// sets as a variable, and the work areas it names as constants (number and name).
const std::vector<std::string_view>& programVariableNames();
const std::vector<std::pair<int, std::string_view>>& programAreaConstants();

namespace {
// The private frame of the outermost description-management window running: the variables a
// described window can bind are those seen outside it (cDatei, cNameS, oFEDA ... are not).
const rt::lang::PrivateFrame* gManagementFrame = nullptr;
}  // namespace

ManagementFrame::ManagementFrame(const rt::lang::PrivateFrame& frame) : outermost_(gManagementFrame == nullptr) {
  if (outermost_) gManagementFrame = &frame;
}
ManagementFrame::~ManagementFrame() {
  if (outermost_) gManagementFrame = nullptr;
}

using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- FilesFF

void FilesFF::notify(int event, const Value& mp1, const Value&) {
  if (!followsMove(event, mp1)) return;
  refreshBrowses();
  if (auto w = followingArea.lock(); w && w->isCreated() && !w->isDestroyed()) w->invalidateRect();
}


// ---------------------------------------------------------------- helpers

namespace {

// The work copy of the description being edited (named by the editor's area).
const sv::dialogs::WorkTable kEditCopy{nullptr, kEditArea, {}};

enum class Variant { Screens, Sheets, Neither };

Variant variantOf(const Value& cDat) {
  const std::string u = cDat.isText() ? rt::upper(cDat.text()).bytes() : std::string();
  if (u.find("FILES") != std::string::npos) return Variant::Screens;
  if (u.find("PRNT") != std::string::npos) return Variant::Sheets;
  return Variant::Neither;
}

bool contains(const Text& t, const char* part) { return rt::upper(t).bytes().find(part) != std::string::npos; }

void message(const Value& oDlg1, const Text& text) {
  Args say{Value(text), Value(), oDlg1};
  rt::lang::callFunction("ModalFen", say);
}

Text utf8(const char* s) { return Text::fromUtf8(s); }

bool bareName(const Text& name) {
  const std::string n = rt::rTrim(name).bytes();
  return isTableName(Half::Screens, n) || isTableName(Half::Sheets, n);
}

Text notADescription(const Text& name) {
  return Text("\"") + rt::rTrim(name) + utf8("\" ist kein Name einer Bildschirm- oder Blattbeschreibung.");
}
Text inUse(const Text& name) {
  return rt::rTrim(name) + utf8(" ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz).");
}

// The file of a bare table name in the data directory (letter case ignored); empty when none.
fs::path tableFile(const Text& name) {
  return findFile(dataDirectory(), rt::rTrim(name).bytes() + ".dbf");
}

// The user's choice in the file dialog, cut to the bare name; nullopt when cancelled.
std::optional<Text> chooseTable(const Value& oDlg1, Variant v) {
  ui::FileRequest r;
  r.kind = ui::FileRequest::Open;
  r.title = utf8("Wählen Sie eine Datei");
  r.directory = dataDirectory().string();
  r.filters = {{utf8("Beschreibungen"), Text(v == Variant::Screens ? "S_*.dbf" : "BL_*.dbf")}};
  r.owner = sv::dialogs::callerOwner(oDlg1);
  const auto chosen = ui::dialogService().chooseFile(r);
  if (!chosen) return std::nullopt;
  const std::string& path = *chosen;
  const std::size_t cut = path.find_last_of("/\\");
  return Text::fromUtf8(cut == std::string::npos ? path : path.substr(cut + 1));
}

// The columns a kind of description must have.
bool ofKind(db::WorkArea& wa, Variant v) {
  if (v == Variant::Screens) return wa.fieldPos("FIELD_POS") != 0;
  if (v == Variant::Sheets) return wa.fieldPos("zeile") != 0 && wa.fieldPos("spalte") != 0;
  return true;
}

bool blank(const Value& v) { return v.isText() ? rt::allTrim(v.text()).empty() : !v.isNumber() || v.num() == 0; }

// Whether the current row of wa is written back.
bool nonEmpty(db::WorkArea& wa, Variant v) {
  auto col = [&](const char* name) {
    const int n = wa.fieldPos(name);
    return n ? wa.fieldGet(n) : Value();
  };
  if (v == Variant::Screens) return !blank(col("FIELD_POS")) || !blank(col("FIELD_NAME")) || !blank(col("TEXT"));
  return !blank(col("spalte")) || !blank(col("zeile")) || !blank(col("text")) || !blank(col("feld"));
}

std::string workTablePath() { return db::tablePath("s_temp"); }

// The table's bare name as its file is called ("S_BEST" for S_BEST.DBF).
Text nameOfFile(const std::string& path) { return Text::fromUtf8(fs::path(path).stem().string()); }

// Said after every refused save.
Text stays() { return Text::fromUtf8("Die Änderungen bleiben im Editor: F10 speichert erneut, Esc verwirft sie."); }

// Writes the rows of area 16 back: every row stamped with the table's name, the non-empty ones
// into a new file renamed over the table. Answers the name written, or nullopt (said why).
std::optional<Text> writeBack(const Value& oDlg1, Variant v, const Text& cDatei) {
  db::WorkArea& wa = db::areas().area(kEditArea);
  if (!wa.used()) {
    message(oDlg1, utf8("Es ist keine Beschreibung geöffnet: nichts zu speichern. Esc schließt den Editor."));
    return std::nullopt;
  }
  // A table of the other kind would lose the rows the other rule counts as empty.
  if (!ofKind(wa, v)) {
    message(oDlg1, rt::rTrim(cDatei) + (v == Variant::Screens ? utf8(" ist keine Bildschirmbeschreibung.")
                                                             : utf8(" ist keine Blattbeschreibung.")));
    return std::nullopt;
  }
  // After a pick area 16 holds a description itself: it goes back under its own name.
  const bool workCopy = fs::path(wa.table().path()) == fs::path(workTablePath());
  const Text name = workCopy ? cDatei : nameOfFile(wa.table().path());
  if (!bareName(name)) {
    message(oDlg1, notADescription(name));
    return std::nullopt;
  }
  const int fname = wa.fieldPos("fname");
  std::optional<Text> reported;
  std::vector<std::string> records;
  const db::Layout layout = wa.table().layout();
  try {
    // The stamp goes through the work copy: a write failing there is a failed save like any other.
    if (fname) {
      for (wa.goTop(); !wa.eof(); wa.skip(1)) wa.fieldPut(fname, Value(name));
      wa.commit();
    }
    wa.goTop();
    if (fname) {
      const Value first = wa.fieldGet(fname);
      reported = first.isText() ? first.text() : Text();
    }
    for (wa.goTop(); !wa.eof(); wa.skip(1))
      if (nonEmpty(wa, v)) records.push_back(wa.recordBytes());
    wa.goTop();
  } catch (const rt::Error& e) {
    message(oDlg1, ui::errorText(e) + utf8(" ") + stays());
    return std::nullopt;
  }
  const fs::path target = workCopy ? targetFile(dataDirectory(), name.bytes() + ".dbf") : fs::path(wa.table().path());
  // The table itself is replaced: closed for it, and opened again (its form bound to it as before)
  // when the save is refused, so that the next F10 finds it.
  const std::vector<rt::ObjectPtr> clients = workCopy ? std::vector<rt::ObjectPtr>() : wa.clients();
  const std::string alias = wa.alias();
  const bool shared = wa.table().mode() == db::OpenMode::Shared;
  auto refused = [&](const Text& why) -> std::optional<Text> {
    Text text = why + utf8(" ") + stays();
    if (!workCopy && !wa.used()) {
      try {
        db::AreaGuard back(kEditArea);
        rt::lang::ErrorsToCaller quiet;
        if (db::useArea(false, "", target.string(), alias, shared))
          for (const auto& c : clients) wa.registerClient(c);
      } catch (const rt::Error&) {
      }
      if (!wa.used())
        text = why + utf8(" ") + rt::rTrim(name) + utf8(" kann nicht wieder geöffnet werden: Esc schließt den Editor.");
    }
    message(oDlg1, text);
    return std::nullopt;
  };
  try {
    if (!workCopy) wa.close();
    // Nobody may have the table open while it is replaced (another workstation, another area).
    db::File held;
    if (held.open(target.string(), true) && !held.tryLock(db::kShareByte, 1, true)) return refused(inUse(name));
    // The table and its text source are replaced as one save (docs/db.md): a kill leaves both
    // old or both new. A source that cannot be made refuses the save: table and source would
    // differ.
    db::SaveUnit unit("beschr");
    std::string fresh;
    unit.replaceTable(target.string(), [&](const std::string& f) {
      writeTable(f, layout, records);
      fresh = f;
    });
    const ExportResult exported =
        exportTextSources(v == Variant::Screens, v == Variant::Sheets, std::pair{target.string(), fresh});
    if (!exported.ok) return refused(refusalText(exported, target.string()));
    unit.commit();
  } catch (const rt::Error& e) {
    return refused(ui::errorText(e));
  }
  return reported ? reported : std::optional<Text>(Text());
}

// A row as the editor's list shows it: a screen row by its "Nr." and name (by its place in the list
// while it has no number); a sheet row, whose list has no number, by its place and its text or
// field.
Text rowPlace(db::WorkArea& wa, Variant v, long place) {
  const auto text = [&](const char* name) {
    const int p = wa.fieldPos(name);
    const Value x = p ? wa.fieldGet(p) : Value();
    return x.isText() ? rt::trim(x.text()) : Text();
  };
  const Text listed = Text::fromUtf8("Eintrag " + std::to_string(place) + " der Liste");
  if (v == Variant::Screens) {
    const int p = wa.fieldPos("FIELD_POS");
    const double nr = p && wa.fieldGet(p).isNumber() ? wa.fieldGet(p).num() : 0;
    const Text name = text("FIELD_NAME");
    return (nr > 0 ? Text("Nr. ") + rt::lTrim(rt::str(Value(nr))) : listed) +
           (name.empty() ? Text() : Text(" (") + name + Text(")"));
  }
  const Text shown = text("text").empty() ? text("feld") : text("text");
  return listed + (shown.empty() ? Text() : Text(" (\"") + shown + Text("\")"));
}


// A number as the user types and reads it: "1.234,5", "80".
std::string number(double n) {
  const long long hundredths = std::llround(std::fabs(n) * 100);
  std::string whole = std::to_string(hundredths / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ".");
  std::string out = (n < 0 && hundredths > 0 ? "-" : "") + whole;
  if (const long long rest = hundredths % 100) {
    out += "," + std::to_string(rest / 10);
    if (rest % 10) out += std::to_string(rest % 10);
  }
  return out;
}

bool variableOfWindows(const Text& name) {
  return gManagementFrame ? gManagementFrame->existsOutside(name.view()) : rt::lang::variableExists(name.view());
}

// What the windows of a shipped screen build and bind, as their code does: the line ranges they
// build, the table whose fields their entries show, and the members of their form or their
// variables that entries bind besides.
struct ScreenUse {
  const char* screen;
  std::vector<std::pair<int, int>> built;
  const char* table;  // nullptr: the window binds variables only
  std::vector<const char*> names;
};
const std::vector<ScreenUse>& screenUses() {
  // The invoice and batch window's form (RechFF) and the private the window declares.
  static const std::vector<const char*> kInvoice = {"cAuf",    "cArt",    "cNt",    "nSummeV", "nSumme0", "nSumme1",
                                                    "nSumme2", "nSumme3", "nSumme", "nSummeK", "dDatum"};
  static const std::vector<ScreenUse> uses = {
      {"s_art", {{1, 299}, {300, 399}}, "art", {}},
      {"s_best", {{1, 999}}, "best", {}},
      {"s_files", {{1, 299}, {300, 399}}, "s_best", {}},  // the rows of a screen
      {"s_form", {{1, 299}}, "s_dir", {}},
      {"s_kass", {{1, 299}}, nullptr,
       {"cAuf", "cTwm", "nBelnr", "dDatum1", "dDatum2", "nSumme0", "nSumme1", "nSumme2", "nSumme3", "nSumme"}},
      {"s_kast", {{1, 399}}, nullptr, {"cTxNr", "cTx"}},
      {"s_kont", {{1, 299}}, "best", {}},
      {"s_prnt", {{1, 299}}, "bl_b", {}},  // the rows of a sheet
      {"s_rech", {{1, 299}, {300, 399}}, nullptr, kInvoice},
      {"s_serie", {{1, 299}, {300, 399}, {400, 499}}, "serie", {}},
      {"s_stap", {{1, 299}, {300, 399}}, nullptr, kInvoice},
      {"s_term", {{1, 299}, {300, 399}}, "term", {}},
      {"s_vers", {{1, 299}, {300, 399}}, "vers", {}},
      {"s_vv", {{1, 299}, {300, 399}}, "vv", {}},
  };
  return uses;
}

const ScreenUse* screenUse(const Text& cDatei) {
  const std::string name = rt::upper(rt::trim(cDatei)).toUtf8();
  for (const ScreenUse& u : screenUses())
    if (rt::upper(Text(u.screen)).toUtf8() == name) return &u;
  return nullptr;
}

// What a screen's entries can bind besides the variables of the windows.
struct Bindable {
  std::optional<db::Layout> table;
  std::vector<const char*> names;
  bool known = false;  // false: a screen nothing is known of, whose names all pass
};

// Why an entry row cannot bind its name; nullopt when it can. The build binds a field of the
// window's table, a member of its form or a variable of the windows, never "alias->field"; "&"
// names are computed when the window is built.
std::optional<std::string> nameFault(const Text& name, const Bindable& b) {
  if (name.empty() || name.bytes()[0] == '&') return std::nullopt;
  if (name.view().find("->") != std::string_view::npos)
    return "Der Name " + rt::upper(name).toUtf8() +
           " geht hier nicht: Eingabefelder zeigen Felder der eigenen Tabelle oder Variablen (ohne \"->\")";
  if (!b.known || (b.table && b.table->find(name.view()) >= 0) || variableOfWindows(name)) return std::nullopt;
  for (const char* n : b.names)
    if (rt::upper(Text(n)) == rt::upper(name)) return std::nullopt;
  return "Das Feld " + rt::upper(name).toUtf8() + " gibt es nicht";
}

// Why a screen row is never built: its line lies in no range the screen's windows build (below 0
// is built in every one).
std::optional<std::string> rangeFault(double nr, const ScreenUse* use) {
  if (!use || nr < 0) return std::nullopt;
  std::string ranges;
  for (const auto& [from, to] : use->built) {
    if (nr >= from && nr <= to) return std::nullopt;
    ranges += (ranges.empty() ? "" : ", ") + std::to_string(from) + " bis " + std::to_string(to);
  }
  return "Zeile " + number(nr) + " wird nie gebaut (" + use->screen + " baut die Zeilen " + ranges + ")";
}

// The font of a sheet's slot (1-7) as the print takes it from the printer codes form management
// holds; empty outside form management.
Text slotFont(int slot) {
  static constexpr const char* kHp[] = {"hpnorm", "hp12p", "hp14p", "hpres1", "hpres2", "hpres3", "hpres4"};
  static constexpr const char* kEp[] = {"epnorm", "ep12p", "ep14p", "epres1", "epres2", "epres3", "epres4"};
  db::WorkArea& codes = db::areas().area(kPrinterArea);
  if (slot < 1 || slot > 7 || !codes.used() || codes.eof()) return Text();
  const Value printer = rt::lang::variableOrNil("cDrucker");
  const bool hp = printer.isText() && rt::upper(printer.text()).view().starts_with("HP");
  const int f = codes.fieldPos(hp ? kHp[slot - 1] : kEp[slot - 1]);
  const Value font = f ? codes.fieldGet(f) : Value();
  return font.isText() ? rt::allTrim(font.text()) : Text();
}

// The functions that write (or erase, which makes room for a write) a file a program text names,
// the argument that names it and where the run takes that name from.
struct FileWriter {
  const char* function;
  std::size_t arg;
  std::filesystem::path (*resolve)(const Text& name, const char* op);
  const char* does = "schreibt";
};
fs::path startPath(const Text& n, const char* op) { return rt::sys::resolvePath(n, rt::sys::Base::Start, op); }
fs::path defaultPath(const Text& n, const char* op) { return rt::sys::resolvePath(n, rt::sys::Base::Default, op); }
fs::path writtenTable(const Text& n, const char* op) { return db::tablePath(n.toUtf8(), {}, op); }
fs::path writtenIndex(const Text& n, const char* op) { return db::indexPath(n.toUtf8(), {}, op); }
constexpr FileWriter kFileWriters[] = {
    {"MemoWrit", 0, startPath},          {"DbCreate", 0, writtenTable},        {"DbCopyTo", 0, writtenTable},
    {"DbCopyStruct", 0, writtenTable},   {"DbCopyExtStruct", 0, writtenTable}, {"DbCreateFrom", 0, writtenTable},
    {"DbSort", 0, writtenTable},         {"DbCreateIndex", 0, writtenIndex},   {"OrdCreate", 0, writtenIndex},
    {"FErase", 0, startPath, "löscht"},
};

// Why a compiled text writes a file no run may write: a program file, or one outside the
// directories the program reaches. Only a name the text writes out is known here; the run refuses
// the others.
std::optional<std::string> writeFault(const rt::lang::CodePtr& code, const std::string& subject) {
  for (const rt::lang::CallUse& c : rt::lang::calls(code)) {
    const Text fn = rt::upper(Text::fromUtf8(c.name));
    std::optional<std::pair<Value, fs::path (*)(const Text&, const char*)>> target;
    std::string does = "schreibt";
    for (const FileWriter& w : kFileWriters)
      if (fn == rt::upper(Text(w.function)) && c.args.size() > w.arg) {
        target.emplace(c.args[w.arg], w.resolve);
        does = w.does;
      }
    // The printer file (Set 24) is written as the print goes.
    if (fn == Text("SET") && c.args.size() > 1 && c.args[0].isNumber() &&
        c.args[0].num() == static_cast<double>(rt::sys::Setting::PrintFile))
      target.emplace(c.args[1], defaultPath);
    if (!target || !target->first.isText() || rt::allTrim(target->first.text()).empty()) continue;
    const Text name = rt::allTrim(target->first.text());
    try {
      const fs::path p = target->second(name, c.name.c_str());
      if (rt::sys::isProgramFile(p))
        return subject + " " + does + " die Datei " + name.toUtf8() +
               ", die ein Programm ist oder zum Programm gehört: kein Programmtext " + does + " sie";
    } catch (const rt::Error&) {
      return subject + " " + does + " die Datei " + name.toUtf8() +
             ", die außerhalb der Verzeichnisse des Programms liegt";
    }
  }
  return std::nullopt;
}

// What a macro of a text stands for, said as the subject of a fault met in it.
std::string macroSubject(const std::string& subject, const std::string& text) {
  return subject + ": Das Makro \"" + Text::fromBytes(text).toUtf8() + "\"";
}

// Why a program text cannot run: it does not compile, calls a function the runtime does not
// have or a method of a value written out (NIL:name), or writes a file no program text may write;
// nullopt when it can (or is empty). A macro over a text it writes out is that text's code and is
// judged as such; one over a variable or a computed text is known only when it runs, which tells a
// fault naming the row. subject: who is said to fail.
std::optional<std::string> programFault(const Text& source, std::optional<std::string> subject = std::nullopt) {
  const Text program = rt::allTrim(source);
  if (program.empty()) return std::nullopt;
  const std::string said = subject ? *subject : "Programmtext " + program.toUtf8();
  try {
    rt::lang::ErrorsToCaller quiet;
    const rt::lang::CodePtr code = rt::lang::compile(program);
    for (const std::string& f : rt::lang::calledFunctions(code))
      if (!rt::lang::functionExists(f)) return said + " ruft die Funktion " + f + " auf, die es nicht gibt";
    if (const std::vector<std::string> m = rt::lang::messagesToNoObject(code); !m.empty())
      return said + " ruft die Methode " + m.front() + " eines Werts auf, der kein Objekt ist";
    for (const rt::lang::MacroUse& m : rt::lang::macroUses(code)) {
      if (!m.text) continue;
      if (!m.call) {
        if (m.text->empty()) return macroSubject(said, *m.text) + " ist leer";
        if (auto why = programFault(Text::fromBytes(*m.text), macroSubject(said, *m.text))) return why;
      } else if (!rt::lang::functionExists(*m.text)) {
        return said + " ruft die Funktion " + Text::fromBytes(*m.text).toUtf8() + " auf, die es nicht gibt";
      }
    }
    if (auto why = writeFault(code, said)) return why;
  } catch (const rt::Error& e) {
    const std::string where = e.code() == rt::ErrorCode::Syntax && e.column > 0
                                  ? "Fehler an Stelle " + std::to_string(e.column)
                                  : rt::ui::errorText(e).toUtf8();
    return said + " übersetzt nicht (" + where + ")";
  }
  return std::nullopt;
}

// What a description's program texts can reach where they run, as far as the save can know it.
// Wide on purpose: a name refused here is one no run can find. Bare names: the fields of every
// table of the data (a text may select another area) and of the windows' work tables, the
// variables the program's code declares or sets anywhere (programvariables.cpp, made from the
// sources), those the description's own rows assign and those the windows see now. Aliases: the
// tables the program keeps open in its standard areas, the work tables its windows make (as
// declared where they are made), and those it opens for the description (for a sheet the print's
// copies, for a screen any table of the data). An area number the code names as a constant is
// open somewhere; its fields are checked only where one kind of table stands in it. FIELD-> reads
// the current area, which the save cannot know (a text may select another): refused is a field
// none of these tables has.
struct Reach {
  std::set<std::string> fields, variables;  // upper case
  std::set<std::string> stems;  // upper case: the program's own variables, which its code numbers
  std::map<std::string, std::optional<std::set<std::string>>> aliases;  // upper case; nullopt: fields unknown
  std::optional<std::set<std::string>> current;  // the fields FIELD-> can read; nullopt: not known
  bool screen = false;

  static std::string up(std::string_view s) { return rt::upper(Text::fromUtf8(std::string(s))).toUtf8(); }
  // A field is found by its first ten letters.
  static bool inTable(const std::set<std::string>& in, const std::string& u) {
    return in.contains(u) || (u.size() > 10 && in.contains(u.substr(0, 10)));
  }
  bool variable(const std::string& name) const {
    const std::string u = up(name);
    if (variables.contains(u) || variableOfWindows(Text::fromUtf8(name))) return true;
    // A name the program's code builds from a stem and a number ("i" and 11); a name a row assigns
    // numbers nothing (cAbc does not make cAbc2).
    const std::size_t digits = u.find_last_not_of("0123456789");
    return digits != std::string::npos && digits + 1 < u.size() && stems.contains(u.substr(0, digits + 1));
  }
  bool known(const std::string& name) const { return inTable(fields, up(name)) || variable(name); }
};

// The fields of a table of the data as its header names them (upper case); nullopt when it cannot
// be read, and likewise when it is not there unless absent is given.
std::optional<std::set<std::string>> fieldsOf(const std::string& table,
                                              std::optional<std::set<std::string>> absent = std::nullopt) {
  const fs::path f = findFile(dataDirectory(), table + ".dbf");
  if (f.empty()) return absent;
  try {
    std::set<std::string> out;
    const db::Layout l = db::DbfTable::readLayout(f.string());
    for (const auto& field : l.fields()) out.insert(Reach::up(field.name));
    return out;
  } catch (const rt::Error&) {
    return std::nullopt;  // an unreadable table checks no fields: its own open says why
  }
}

Reach reachOf(Variant v, const std::vector<Text>& programs, const ScreenUse* use) {
  Reach r;
  r.screen = v == Variant::Screens;
  for (const std::string_view n : programVariableNames()) r.variables.insert(Reach::up(n));
  r.stems = r.variables;
  if (use)
    for (const char* n : use->names) r.variables.insert(Reach::up(n));
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dataDirectory(), ec)) {
    if (rt::upper(Text::fromUtf8(e.path().extension().string())) != Text(".DBF")) continue;
    const auto f = fieldsOf(e.path().stem().string());
    if (!f) continue;
    r.fields.insert(f->begin(), f->end());
    // A window may open any table of the data (the cash book its books, the appointments theirs):
    // which one it does is not known here, so each counts by its fields.
    if (r.screen) r.aliases[Reach::up(e.path().stem().string())] = f;
  }
  // The windows' work tables, each with the fields of the tables it copies (one not made in this
  // installation adds none) and its own.
  std::map<int, std::optional<std::set<std::string>>> work;
  for (const sv::dialogs::WorkTable* t : sv::dialogs::workTables()) {
    std::optional<std::set<std::string>> fields = t->layoutOf.empty() ? std::nullopt : std::optional(std::set<std::string>());
    for (const char* from : t->layoutOf) {
      const auto f = fieldsOf(from, std::set<std::string>());
      if (fields && f) fields->insert(f->begin(), f->end());
      else fields.reset();
    }
    if (fields) {
      for (const char* a : t->added) fields->insert(Reach::up(a));
      r.fields.insert(fields->begin(), fields->end());
    }
    if (t->alias) r.aliases[Reach::up(t->alias)] = fields;
    const auto [at, made] = work.emplace(t->area, fields);
    if (!made && at->second && fields) at->second->insert(fields->begin(), fields->end());
    else if (!made) at->second.reset();
  }
  for (const Text& p : programs) {
    try {
      rt::lang::ErrorsToCaller quiet;
      for (const std::string& a : rt::lang::assignedNames(rt::lang::compile(rt::allTrim(p))))
        r.variables.insert(Reach::up(a));
    } catch (const rt::Error&) {
    }
  }
  // FIELD-> reads the current area: any table named here may be it (what the code keeps in its
  // other areas, a pick list or the printer codes, is not a row's to read). One that is not in the
  // installation is never current; one that cannot be read leaves it unknown.
  r.current.emplace();
  const auto mayBeCurrent = [&](const std::string& table) {
    const auto f = fieldsOf(table, std::set<std::string>());
    if (f && r.current) r.current->insert(f->begin(), f->end());
    else r.current.reset();
  };
  for (const auto& [alias, fields] : r.aliases)
    if (fields) r.current->insert(fields->begin(), fields->end());
  for (const auto& a : sv::startup::standardAreas()) {
    const auto fields = fieldsOf(a.table);
    r.aliases[Reach::up(a.table)] = fields;
    r.aliases[std::to_string(a.area)] = fields;
    mayBeCurrent(a.table);
  }
  if (v == Variant::Sheets) {
    // The print's copies of the order's policies and lines (as openOrderTables here); the lines'
    // copy is the batch's work table when a batch prints.
    r.aliases["12"] = fieldsOf("vv");
    auto lines = fieldsOf("auftr");
    if (lines)
      for (const auto& f : sv::invoices::kBatchFields) lines->insert(Reach::up(f.name));
    r.aliases["13"] = lines;
  } else if (use && use->table) {
    r.aliases[Reach::up(use->table)] = fieldsOf(use->table);
    mayBeCurrent(use->table);
  }
  for (const auto& [n, fields] : work)
    if (r.current && fields) r.current->insert(fields->begin(), fields->end());
  // A work table's area, and every other area the code names: where several constants name one
  // number, windows open different tables there and its fields are not known.
  std::map<int, std::set<std::string_view>> named;
  for (const auto& [n, name] : programAreaConstants()) named[n].insert(name);
  for (const auto& [n, fields] : work) {
    const auto at = r.aliases.find(std::to_string(n));
    if (at == r.aliases.end()) r.aliases[std::to_string(n)] = fields;
    else if (at->second && fields) at->second->insert(fields->begin(), fields->end());
    else at->second.reset();
  }
  for (const auto& [n, names] : named) {
    const std::string key = std::to_string(n);
    const bool standard = std::ranges::any_of(sv::startup::standardAreas(), [n](const auto& a) { return a.area == n; });
    if (!r.aliases.contains(key)) r.aliases[key] = std::nullopt;
    else if (names.size() > 1 && !standard) r.aliases[key] = std::nullopt;
  }
  return r;
}

// The area a sheet row's field is read in, when the row names it: an "f" row and a report's
// column read it in the area their bereich names (a report's "v..." where the report stands).
struct RowArea {
  std::string name;                          // as the row writes it
  std::optional<std::set<std::string>> fields;  // nullopt: not known
};
std::optional<RowArea> rowArea(const Text& seite, const Text& na, const Text& bereich, const Reach& reach) {
  const bool report = !seite.empty() && std::string("RVKrvk").find(seite.bytes()[0]) != std::string::npos;
  const Text b = rt::allTrim(bereich);
  if (b.empty() || (!report && na != Text("f")) || (report && rt::lower(rt::left(b, 1)) == Text("v"))) return std::nullopt;
  std::string key = Reach::up(b.view());
  if (key.find_first_not_of("0123456789") == std::string::npos) key = std::to_string(std::stol(key));
  const auto at = reach.aliases.find(key);
  return RowArea{b.toUtf8(), at == reach.aliases.end() ? std::nullopt : at->second};
}

// Why a program text reads what is nothing where it runs; nullopt when everything it reads can be
// found (or it does not compile: programFault says that). in: the area the row reads in.
std::optional<std::string> reachFault(const Text& source, const Reach& reach, const std::optional<RowArea>& in = {},
                                      std::optional<std::string> subject = std::nullopt) {
  const Text program = rt::allTrim(source);
  if (program.empty()) return std::nullopt;
  const std::string said = subject ? *subject : "Programmtext " + program.toUtf8();
  try {
    rt::lang::ErrorsToCaller quiet;
    const rt::lang::CodePtr code = rt::lang::compile(program);
    // What a written-out macro runs reads where the text runs; one assigned to names what it makes.
    for (const rt::lang::MacroUse& m : rt::lang::macroUses(code))
      if (m.text && !m.call && !m.assigned)
        if (auto why = reachFault(Text::fromBytes(*m.text), reach, in, macroSubject(said, *m.text))) return why;
    for (const std::string& name : rt::lang::readNames(code))
      if (!reach.known(name)) return said + " liest den Namen " + name + ", den es weder als Feld noch als Variable gibt";
    for (const std::string& name : rt::lang::memvarNames(code))
      if (!reach.variable(name)) return said + " liest die Variable " + name + ", die es nicht gibt";
    const std::string where = reach.screen ? "das Fenster" : "der Druck";
    for (const rt::lang::AliasUse& a : rt::lang::aliasUses(code)) {
      if (a.alias.empty() && in) {
        if (in->fields && !Reach::inTable(*in->fields, Reach::up(a.field)))
          return said + " liest das Feld " + a.field + " des Bereichs " + in->name + ", in dem die Zeile liest, das es dort nicht gibt";
        continue;
      }
      if (a.alias.empty()) {
        if (reach.current && !Reach::inTable(*reach.current, Reach::up(a.field)))
          return said + " liest das Feld " + a.field + " des aktuellen Bereichs, das keine Tabelle hat, die " + where +
                 " geöffnet hat";
        continue;
      }
      const std::string alias = Reach::up(a.alias);
      const auto open = reach.aliases.find(alias);
      if (open == reach.aliases.end()) {
        if (std::isdigit(static_cast<unsigned char>(alias[0])))
          return said + " nennt den Bereich " + a.alias + ", in dem " + where + " keine Tabelle geöffnet hat";
        return said + " nennt die Tabelle " + a.alias + ", die " + where + " nicht geöffnet hat";
      }
      if (a.field.empty() || !open->second) continue;
      if (!Reach::inTable(*open->second, Reach::up(a.field)))
        return said + " liest das Feld " + a.field + " der Tabelle " + a.alias + ", das es dort nicht gibt";
    }
  } catch (const rt::Error&) {
  }
  return std::nullopt;
}

// The program texts of a sheet row that its print compiles: the field (after the "&" of a value
// or a rule's "|&"), except a text row's (printed or a variable's name), a "#" entry text and a
// plain rule; and the condition of a filtered report.
std::vector<Text> sheetPrograms(const Text& seite, const Text& na, const Text& feld, const Text& text) {
  std::vector<Text> out;
  const bool report = std::string("RVKrvk").find(rt::left(seite, 1).bytes()) != std::string::npos && !seite.empty();
  if (seite == Text("K")) out.push_back(text);
  if (feld.empty()) return out;
  const char first = feld.bytes()[0];
  if (first == '&') out.push_back(rt::subStr(feld, 2));
  else if (first == '|' || first == '%' || first == '_') {
    if (feld.size() > 1 && feld.bytes()[1] == '&') out.push_back(rt::subStr(feld, 3));
  } else if (report || (!na.view().starts_with("t") && first != '#'))
    out.push_back(feld);
  return out;
}

// A row the dialog or the sheet cannot build, said with the row as the list shows it; nullopt
// when every row can be built. A screen row of an unknown kind, or an entry over a name it cannot
// bind; a sheet row with a font slot drubef does not have (1 to 7; 0 is the sheet's default) or
// a position off the paper it prints on.
std::optional<Text> rowFault(db::WorkArea& wa, Variant v, const Text& cDatei) {
  std::optional<Text> fault;
  const std::uint32_t rec = wa.recNo();
  wa.suspendNotifications();
  // The table the screen's windows bind (a screen made here: its same-named one, s_x: x).
  const ScreenUse* use = v == Variant::Screens ? screenUse(cDatei) : nullptr;
  Bindable bindable;
  if (v == Variant::Screens && (use || rt::upper(rt::left(rt::trim(cDatei), 2)) == Text("S_"))) {
    const Text bare = use ? Text(use->table ? use->table : "") : rt::subStr(rt::trim(cDatei), 3);
    if (use) bindable.names = use->names;
    bindable.known = use != nullptr;
    const fs::path f = findFile(dataDirectory(), bare.bytes() + ".dbf");
    try {
      if (!bare.empty() && fs::exists(f)) bindable.table = db::DbfTable::readLayout(f.string());
      bindable.known = bindable.known || bindable.table.has_value();
    } catch (const rt::Error&) {
      // An unreadable table checks no names: its own open says why.
      bindable.known = false;
    }
  }
  const auto text = [&](const char* name) {
    const int p = wa.fieldPos(name);
    return p ? rt::trim(wa.fieldGet(p).isText() ? wa.fieldGet(p).text() : Text()) : Text();
  };
  const auto num = [&](const char* name) {
    const int p = wa.fieldPos(name);
    return p && wa.fieldGet(p).isNumber() ? wa.fieldGet(p).num() : 0.0;
  };
  // The sheet line the layout stands on after the rows so far, while it can be known: reports,
  // memo texts, pictures, page changes and the second page move it by what they print.
  double running = 0;
  bool known = false;
  // Likewise the column a row starts at: a relative one (below 1) moves right of where the print
  // stands, which is at least where the row before started.
  double column0 = 0;
  bool columnKnown = false;
  long place = 0;
  // A screen row's program text: buttons, statements, leave steps and menu items run it.
  const auto screenProgram = [&]() -> std::optional<Text> {
    const Text kind = text("FIELD_TYPE");
    if (kind.size() != 1 || std::string("PpvkKu").find(kind.bytes()[0]) == std::string::npos) return std::nullopt;
    return text("TEXT");
  };
  std::vector<Text> programs;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    if (v != Variant::Screens)
      for (const Text& p : sheetPrograms(text("seite"), text("na"), text("feld"), text("text"))) programs.push_back(p);
    else if (const auto p = screenProgram())
      programs.push_back(*p);
  }
  const Reach reach = reachOf(v, programs, use);
  const Text bare = rt::trim(cDatei);
  const bool parameters = v == Variant::Sheets && bare.size() > 1 && rt::upper(rt::right(bare, 1)) == Text("P") &&
                          !tableFile(rt::left(bare, bare.size() - 1)).empty();
  for (wa.goTop(); !wa.eof() && !fault; wa.skip(1)) {
    ++place;
    if (!nonEmpty(wa, v)) continue;
    std::optional<std::string> why;
    if (v == Variant::Screens) {
      const Text kind = text("FIELD_TYPE"), name = text("FIELD_NAME");
      const auto ofKind = [&](const char* kinds) {
        return kind.size() == 1 && std::string(kinds).find(kind.bytes()[0]) != std::string::npos;
      };
      if (!kind.empty() && !sv::dialogs::knownRowKind(kind))
        why = "Typ " + kind.toUtf8() + " ist unbekannt";
      else if (const auto never = rangeFault(num("FIELD_POS"), use))
        why = never;
      else if (ofKind("CNDLcndlSs") && name.view().starts_with("&")) {
        // An "&" name is a text that computes the name when the window is built.
        why = programFault(rt::subStr(name, 2));
        if (!why && bindable.known) why = reachFault(rt::subStr(name, 2), reach);
      } else if (ofKind("CNDLcndl"))
        why = nameFault(name, bindable);
      else if (const auto program = screenProgram()) {
        why = programFault(*program);
        // What a window nothing is known of reads is not judged.
        if (!why && bindable.known) why = reachFault(*program, reach);
      }
    } else {
      for (const char* slot : {"tfont", "ffont"}) {
        const int f = wa.fieldPos(slot);
        const Value s = f ? wa.fieldGet(f) : Value();
        if (!why && s.isNumber() && (s.num() < 0 || s.num() > 7))
          why = "Schriftart " + std::to_string(static_cast<long>(s.num())) + " gibt es nicht (1 bis 7)";
      }
      // Positions below 1 are relative to the one before.
      const double line = num("zeile"), column = num("spalte");
      if (!why && (line >= 1 || column >= 1)) {
        const auto at = sv::printing::pagePlace(line, column);
        const auto mm = [&](double tenths) { return number(std::round(tenths / 10)) + " mm"; };
        if (column >= 1 && at.x >= at.width)
          why = "Spalte " + number(column) + " liegt außerhalb des Blatts (" + mm(at.width) + " breit)";
        else if (line >= 1 && (at.y < 0 || at.y > at.height))
          why = "Zeile " + number(line) + " liegt außerhalb des Blatts (" + mm(at.height) + " hoch)";
        // A text the row prints itself is measured as the print measures it: one that starts on
        // the paper may still run past its edge.
        const Text printed = text("text");
        const Text font = slotFont(static_cast<int>(num("tfont")));
        const bool own = !printed.empty() && std::string("&#%_|").find(printed.bytes()[0]) == std::string::npos;
        if (!why && column >= 1 && own && !font.empty() && text("seite").empty()) {
          const double end = at.x + sv::printing::textLength(printed, font);
          if (end > at.width)
            why = "Text \"" + printed.toUtf8() + "\" reicht bis " + mm(end) + ", über den Rand des Blatts (" +
                  mm(at.width) + " breit)";
        }
      }
      for (const Text& program : sheetPrograms(text("seite"), text("na"), text("feld"), text("text")))
        if (!why) why = programFault(program);
      for (const Text& program : sheetPrograms(text("seite"), text("na"), text("feld"), text("text")))
        if (!why) why = reachFault(program, reach, rowArea(text("seite"), text("na"), text("bereich"), reach));
      // A sheet's parameter table ("<sheet>p"): a text beginning with "&" is an expression the
      // print evaluates when it loads the parameters (its next 69 characters).
      if (const Text t = text("text"); !why && parameters && t.view().starts_with("&")) {
        const Text program = rt::trim(rt::subStr(t, 2, 69));
        why = programFault(program);
        if (!why) why = reachFault(program, reach);
      }
      const Text seite = rt::upper(text("seite"));
      const bool placed = seite.empty() && !text("na").view().starts_with("Z") && !text("text").view().starts_with("#");
      if (!placed) {
        columnKnown = false;
      } else if (column >= 1) {
        column0 = column;
        columnKnown = true;
      } else if (columnKnown) {
        column0 -= column;
        if (const auto at = sv::printing::pagePlace(1, column0); !why && column < 0 && at.x >= at.width)
          why = "Spalte " + number(column) + " rückt den Eintrag auf Spalte " + number(column0) +
                ", über den Rand des Blatts (" + number(std::round(at.width / 10)) + " mm breit)";
      }
      if (!placed || line >= 80) {
        known = false;
      } else if (line >= 1) {
        running = line;
        known = true;
      } else if (known) {
        running -= line;
        // Below it the layout breaks the page under a continuation header: the sheet splits.
        constexpr double kLastLine = 65;
        if (!why && line < 0 && running > kLastLine)
          why = "Zeile " + number(line) + " rückt den Eintrag auf Zeile " + number(running) +
                ", unter die letzte Zeile des Blatts (" + number(kLastLine) + ")";
      }
    }
    if (why) fault = rowPlace(wa, v, place) + Text(": ") + Text::fromUtf8(*why + ".");
  }
  wa.goTo(rec);
  wa.resumeNotifications();
  return fault;
}

// The screen rows whose kind leaves a filled column unread, one line each: a kind typed over
// another one ("X" over an entry's "C") keeps the old row's name, sizes and label, which then do
// nothing. Empty when every filled column is read.
std::vector<Text> unreadColumns(db::WorkArea& wa) {
  std::vector<Text> lines;
  const std::uint32_t rec = wa.recNo();
  wa.suspendNotifications();
  const int typeCol = wa.fieldPos("FIELD_TYPE");
  long place = 0;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    ++place;
    if (!typeCol || !nonEmpty(wa, Variant::Screens)) continue;
    const Value t = wa.fieldGet(typeCol);
    const Text kind = t.isText() ? rt::trim(t.text()) : Text();
    if (!sv::dialogs::knownRowKind(kind)) continue;
    std::string unread;
    for (int i = 1; i <= wa.fieldCount(); ++i) {
      const std::string column = wa.fieldName(i);
      if (sv::dialogs::rowKindReads(kind, column) || blank(wa.fieldGet(i))) continue;
      unread += (unread.empty() ? "" : ", ") + column;
    }
    if (unread.empty()) continue;
    lines.push_back(rowPlace(wa, Variant::Screens, place) +
                    Text::fromUtf8(": Typ " + kind.toUtf8() + " liest " + unread + " nicht."));
  }
  wa.goTo(rec);
  wa.resumeNotifications();
  return lines;
}

// writeBack, and the name written reported to form management (cNameS or cNameB).
bool save(const Value& oDlg1, Variant v, const Text& cDatei) {
  if (const auto fault = rowFault(db::areas().area(kEditArea), v, cDatei)) {
    ui::tone(800, 1);
    message(oDlg1, *fault);
    return false;
  }
  if (v == Variant::Screens) {
    // A filled column its kind does not read may be a mistyped kind: the user decides, and the
    // row is kept as typed either way.
    if (const auto lines = unreadColumns(db::areas().area(kEditArea)); !lines.empty()) {
      Text text;
      for (const Text& l : lines) text += l + Text("\n");
      text += utf8("Was dort steht, wirkt nicht. Trotzdem speichern?");
      if (ui::confirmBox(oDlg1.as<ui::Window>(), text, utf8("Speichern"), ui::mb::YesNo, ui::mb::IconWarning) !=
          ui::mb::AnsYes)
        return false;
    }
  }
  const auto written = writeBack(oDlg1, v, cDatei);
  if (written) rt::lang::setVariable(v == Variant::Screens ? "cNameS" : "cNameB", Value(*written));
  return written.has_value();
}

// The rows of the work copy as bytes, to tell whether the user changed anything.
std::vector<std::string> rowsOf(db::WorkArea& wa) {
  std::vector<std::string> rows;
  if (!wa.used()) return rows;
  const std::uint32_t rec = wa.recNo();
  wa.suspendNotifications();
  for (wa.goTop(); !wa.eof(); wa.skip(1)) rows.push_back(wa.recordBytes());
  wa.goTo(rec);
  wa.resumeNotifications();
  return rows;
}

// The editor that runs (the innermost one), for "Suchen".
struct RunningEditor {
  Variant variant;
  Text& cDatei;
  bool& lFlucht;
  sv::dialogs::RecordEditor& editor;
  std::vector<std::string> loaded;  // the work copy as it was loaded
};
RunningEditor* gRunning = nullptr;

// The rows of the chosen table (not the deleted ones), in the editor's order, read in area:
// opened exclusive there, checked for the variant's columns, closed again. nullopt (said why) when
// it is of the other kind or in use.
struct TableRows {
  db::Layout layout;
  std::vector<std::vector<Value>> rows;
  // A table that takes no writes (damaged, held by an unfinished save) is shown, not edited.
  std::optional<sv::controls::ReadRefusal> refusal;
};
std::optional<TableRows> readTable(const Value& oDlg1, Variant v, const Text& cDatei, int area) {
  db::AreaGuard guard(area);
  db::WorkArea& wa = db::areas().area(area);
  auto refuse = [&](const Text& why) -> std::optional<TableRows> {
    wa.close();
    message(oDlg1, why);
    return std::nullopt;
  };
  // A name from a directory row is checked before anything is opened: a business table listed
  // there is no description, and would be opened exclusively for nothing.
  const std::string name = rt::rTrim(cDatei).bytes();
  if (v != Variant::Neither && !isTableName(v == Variant::Screens ? Half::Screens : Half::Sheets, name))
    return refuse(Text("\"") + rt::rTrim(cDatei) +
                  (v == Variant::Screens ? utf8("\" ist kein Name einer Bildschirmbeschreibung.")
                                         : utf8("\" ist kein Name einer Blattbeschreibung.")));
  if (tableFile(cDatei).empty()) return refuse(rt::rTrim(cDatei) + utf8(" gibt es nicht."));
  TableRows out;
  try {
    rt::lang::ErrorsToCaller quiet;
    if (!db::useArea(false, "", cDatei.bytes(), descriptionAlias(area), false)) return refuse(inUse(cDatei));
    if (!ofKind(wa, v))
      return refuse(cDatei + (v == Variant::Screens ? utf8(" ist keine Bildschirmbeschreibung.")
                                                    : utf8(" ist keine Blattbeschreibung.")));
    if (contains(cDatei, "S_") || contains(cDatei, "BL_PRNT")) {
      if (!wa.fieldPos("field_pos")) return refuse(cDatei + utf8(" hat keine Spalte FIELD_POS."));
      wa.createIndex(db::indexPath("dFldPos"), "", Text("field_pos"), {}, false);
    }
    out.layout = wa.table().layout();
    out.refusal = sv::controls::refusalAsRead(wa.table());
    for (wa.goTop(); !wa.eof(); wa.skip(1))
      if (!wa.deleted()) out.rows.push_back(currentRecord());
  } catch (const rt::Error& e) {
    if (e.code() == rt::ErrorCode::Share) return refuse(inUse(cDatei));
    return refuse(rt::ui::errorText(db::naming(e, name)));
  }
  wa.close();
  return out;
}

// The work copy s_temp, one per data directory, made anew in area 16 ("sd", exclusive) and held
// from the moment it exists: the editor never opens one by name, which another editor (here or at
// another workstation) could have made in between. False (said why) when another editor has it;
// area 16 is empty then.
bool makeWorkCopy(const Value& oDlg1, const Text& cDatei, const TableRows& t) {
  db::AreaGuard guard(kEditArea);
  db::WorkArea& wa = db::areas().area(kEditArea);
  auto refuse = [&](const Text& why) {
    wa.close();
    message(oDlg1, why);
    return false;
  };
  const Text busy = rt::rTrim(cDatei) + utf8(" kann z.Zt. nicht bearbeitet werden: Eine Beschreibung wird schon "
                                             "bearbeitet (an diesem oder einem anderen Arbeitsplatz).");
  try {
    rt::lang::ErrorsToCaller quiet;
    if (!sv::dialogs::claimWorkTable({Text("s_temp"), busy, Text(), false}, oDlg1, t.layout, kEditCopy,
                                     descriptionAlias(kEditArea))) {
      wa.close();
      return false;
    }
    for (const auto& row : t.rows) {
      wa.append();
      for (std::size_t n = 0; n < row.size(); ++n) wa.fieldPut(static_cast<int>(n + 1), row[n]);
    }
    wa.commit();
    wa.goTop();
    sv::dialogs::holdAsRead(kEditArea, t.refusal);
    db::copyStandsFor(wa.table().path(), targetFile(dataDirectory(), rt::allTrim(cDatei).bytes() + ".dbf").string());
  } catch (const rt::Error& e) {
    return refuse(rt::rTrim(cDatei) + utf8(" kann nicht bearbeitet werden. ") + ui::errorWhy(e));
  }
  return true;
}

// Opens the chosen table and puts its work copy into area 16. False (said why) when it cannot be
// edited now; area 16 is empty then.
bool openWorkCopy(const Value& oDlg1, Variant v, const Text& cDatei) {
  const auto table = readTable(oDlg1, v, cDatei, kEditArea);
  return table && makeWorkCopy(oDlg1, cDatei, *table);
}

// Areas 12 and 13 of the sheet variant: the current order's policies and order rows, shared.
std::vector<int> openOrderTables() {
  std::vector<int> opened;
  const Value order = rt::lang::evaluate(Text("StrX(1->auftrnr,6,0)"));
  for (const auto& [area, table] : {std::pair{12, "vv"}, std::pair{13, "auftr"}}) {
    if (tableFile(Text(table)).empty()) continue;  // no retry question over a table that is not there
    db::AreaGuard guard(area);
    // The case window holds both in its standard areas under their names: these get the area's.
    const std::string alias = db::areas().byAlias(table) ? table + std::to_string(area) : table;
    try {
      rt::lang::ErrorsToCaller quiet;
      if (!db::useArea(false, "", table, alias, true)) continue;
    } catch (const rt::Error&) {
      continue;
    }
    db::WorkArea& wa = db::areas().current();
    opened.push_back(area);
    // Opened without index files: there is no order to seek in.
    if (wa.ordNumber() > 0) wa.seek(order);
  }
  return opened;
}

// The schematic on the form's last area, 308 x 200 pixels times nV: its page is the whole desktop
// a description is made for (800 x 600 times nV, as the drawing scales the coordinates by nV), so
// a dialog as large as the case window is drawn whole. Rows 1-499 of area 16 drawn anew at every
// paint.
std::shared_ptr<ui::PresSpace> attachSchematic(FilesFF& form, double nV) {
  auto area = form.area(form.areaCount());
  if (!area) return nullptr;
  auto ps = std::make_shared<ui::PresSpace>(ui::SizeF{800 * nV, 600 * nV}, 1.0);
  ps->bind(ui::windowDevice(area));
  ps->setViewport({0, 0, 308 * nV, 200 * nV});
  std::weak_ptr<ui::PresSpace> weak = ps;
  area->setSlot("paint", Value(rt::makeBlock([weak](Args&) -> Value {
    if (auto p = weak.lock()) {
      p->erase();
      PresSpacePainter painter(*p);
      zeichnen(painter, kEditArea, 1, 499);
    }
    return {};
  })));
  form.followingArea = area;
  area->invalidateRect();
  return ps;
}

}  // namespace

std::string descriptionAlias(int area) {
  const int holder = db::areas().byAlias("sd");
  return holder == 0 || holder == area ? std::string("sd") : "sd" + std::to_string(area);
}

// ---------------------------------------------------------------- FilesEingabe

void FilesEingabe(const Value& oDlg1, const Value& cDat, const Value& cForm) {
  const auto focusBefore = ui::appFocus();
  if (auto w = oDlg1.as<ui::Window>(); w && w->isCreated() && !w->isDestroyed()) ui::setAppFocus(w);
  const int areaBefore = db::areas().selected();
  bool lFlucht = false;
  rt::lang::PrivateFrame privates;
  const ManagementFrame management(privates);
  for (const char* name : {"oCB", "oFEDA", "oSle0", "oSle", "oPS", "cDatei"}) privates.declare(name);
  const Variant variant = variantOf(cDat);
  auto leave = [&] {
    db::areas().select(areaBefore);
    sv::dialogs::restoreFocus(focusBefore);
  };

  // ---- the table
  const Text given = cForm.isText() ? rt::rTrim(cForm.text()) : Text();
  if (!given.empty() && !bareName(given)) {
    message(oDlg1, notADescription(given));
    return leave();
  }
  Text cDatei = given;
  const bool ask = given.empty() || tableFile(given).empty() ||
                   (variant == Variant::Screens && contains(given, "BL_")) ||
                   (variant == Variant::Sheets && contains(given, "S_"));
  if (ask) {
    if (variant == Variant::Neither) return leave();
    const auto chosen = chooseTable(oDlg1, variant);
    if (!chosen) return leave();
    const fs::path file = findFile(dataDirectory(), chosen->toUtf8());
    if (file.empty()) return leave();
    const Text bare = *chosen;
    const long dot = rt::at(Text("."), bare);
    cDatei = dot ? rt::left(bare, dot - 1) : bare;
    if (!bareName(cDatei)) {
      message(oDlg1, notADescription(cDatei));
      return leave();
    }
  }
  rt::lang::setVariable("cDatei", Value(cDatei));
  db::areas().select(kEditArea);
  if (!openWorkCopy(oDlg1, variant, cDatei)) return leave();

  // ---- the dialog
  sv::dialogs::RecordEditor::Spec spec;
  spec.title = utf8("Eingabe/Änderung von: ") + cDatei;
  spec.area = kEditArea;
  spec.drawingVars = {"oCB", "oFEDA"};
  spec.desc = cDat.isText() ? rt::rTrim(cDat.text()) : Text();
  spec.makeForm = [](const FormArgs& fa) -> std::shared_ptr<DialogFF> { return FilesFF::make(fa); };
  spec.firstEntry = Value(1);
  // FilesFF's notify does not release held entries: "Neu" on an empty table must stay typeable.
  spec.holdEntriesWithoutRecord = false;
  spec.focusBack = focusBefore;
  // The descriptions' -255 is the dialog colour, not the runtime's transparent.
  spec.background = paletteColour(-255);
  sv::dialogs::RecordEditor editor(oDlg1, spec);
  const Value oCB{rt::ObjectPtr(editor.drawingArea)};
  auto& form = static_cast<FilesFF&>(*editor.form);

  if (variant == Variant::Screens && form.areaCount() > 3)
    if (auto ps = attachSchematic(form, editor.nV)) rt::lang::setVariable("oPS", Value(rt::ObjectPtr(ps)));
  std::vector<int> orderAreas;
  if (variant == Variant::Sheets && form.areaCount() > 3 && !rt::sys::set(rt::sys::Setting::Exclusive).logical())
    orderAreas = openOrderTables();
  db::areas().select(kEditArea);

  const auto onKey = [&](int key, const ui::AppEventRecord&) {
    if (key == ui::key::Esc) {
      lFlucht = true;
      ui::postAppEvent(ui::ev::Close, {}, {}, editor.dialog);
    } else if (key == ui::key::F10) {
      lFlucht = false;
    }
    return true;
  };
  const auto onClose = [&] {
    if (lFlucht || variant == Variant::Neither || sv::controls::typingRefusal(kEditArea)) return true;
    // What is typed into the current row counts when the editor saves; the close destroys the
    // window and its entries.
    // A row that could not take its typing (said why) is not saved without it.
    if (editor.dialog->isCreated() && !editor.dialog->isDestroyed() && !editor.dialog->writeData() &&
        editor.dialog->lockRefused() && !editor.dialog->recordDeleted())
      return false;
    // A refused save keeps the window and the edits: F10 tries again, Esc discards.
    return save(oCB, variant, cDatei);
  };
  RunningEditor running{variant, cDatei, lFlucht, editor, rowsOf(db::areas().area(kEditArea))};
  RunningEditor* const outer = std::exchange(gRunning, &running);
  editor.run(Text("f1_AE.dbf"), onKey, onClose);
  gRunning = outer;
  // Esc is closed twice (here and by the entries' controller).
  editor.dropPendingCloses();
  editor.close();  // the form leaves the client list of area 16
  sv::dialogs::releaseHold(kEditArea);
  const std::string standIn = db::areas().area(kEditArea).used() ? db::areas().area(kEditArea).table().path() : "";
  // The work copy is saved or given up by now: its close failing loses nothing.
  try {
    db::areas().area(kEditArea).close();
  } catch (const rt::Error&) {
  }
  if (!standIn.empty()) db::copyStandsFor(standIn, {});
  for (int a : orderAreas) db::areas().area(a).close();
  db::areas().select(areaBefore);
}

// ---------------------------------------------------------------- "Suchen" in the editor

std::optional<Text> pickIntoEditor(const Value& oDlg1) {
  if (!gRunning || db::areas().selected() != kEditArea) return std::nullopt;
  RunningEditor& ed = *gRunning;
  const Text current = ed.cDatei;
  const auto chosen = pickFromDirectory(oDlg1, ed.variant == Variant::Sheets ? "bl_dir" : "s_dir", current);
  db::areas().select(kEditArea);
  if (!chosen || rt::upper(*chosen) == rt::upper(current)) return current;
  db::WorkArea& wa = db::areas().area(kEditArea);
  auto& dlg = *ed.editor.dialog;
  if (dlg.isCreated() && !dlg.isDestroyed() && !dlg.writeData() && dlg.lockRefused() && !dlg.recordDeleted())
    return current;
  if (rowsOf(wa) != ed.loaded) {
    const int answer = ui::confirmBox(oDlg1.as<ui::Window>(), utf8("Die Änderungen an ") + current + utf8(" speichern?"),
                                      utf8("Suchen"), ui::mb::YesNoCancel, ui::mb::IconQuestion);
    if (answer != ui::mb::AnsYes && answer != ui::mb::AnsNo) return current;
    if (answer == ui::mb::AnsYes && !save(oDlg1, ed.variant, current)) return current;
  }
  // The picked table is read while the work copy is still held: a refusal keeps the editor on it.
  const auto table = readTable(oDlg1, ed.variant, *chosen, db::areas().lowestFree());
  db::areas().select(kEditArea);
  if (!table) return current;
  // The form stays bound to area 16 through the change of table.
  const std::vector<rt::ObjectPtr> clients = wa.clients();
  wa.close();
  const bool loaded = makeWorkCopy(oDlg1, *chosen, *table);
  for (const auto& c : clients) wa.registerClient(c);
  if (!loaded) {
    // Another editor took the work copy in the moment it was free: this one has nothing left to
    // edit (its changes were saved or dropped as the user answered) and ends without a save.
    ed.lFlucht = true;
    ui::postAppEvent(ui::ev::Close, {}, {}, ed.editor.dialog);
    return current;
  }
  wa.goTop();
  wa.skip(0);
  ed.cDatei = *chosen;
  rt::lang::setVariable("cDatei", Value(*chosen));
  dlg.setTitle(utf8("Eingabe/Änderung von: ") + *chosen);
  ed.loaded = rowsOf(wa);
  return *chosen;
}

// ---------------------------------------------------------------- the buttons

namespace {

// The entry named by a field's position: among the children of oDlg1's parent, then of oDlg1,
// then any edit control of the dialog that carries the name.
ui::WindowPtr namedEntry(const Value& oDlg1, int number) {
  auto w = oDlg1.as<ui::Window>();
  if (!w) return nullptr;
  if (auto parent = w->parent())
    if (auto named = parent->childFromName(Value(number))) return named;
  if (auto named = w->childFromName(Value(number))) return named;
  if (auto dlg = sv::dialogs::callerDialog(oDlg1))
    for (const auto& c : dlg->editControls())
      if (auto entry = std::dynamic_pointer_cast<ui::Window>(c); entry && entry->name().isNumber() &&
                                                                  entry->name().num() == number)
        return entry;
  return nullptr;
}

}  // namespace

void focusNamedEntry(const Value& oDlg1, int number) {
  auto entry = namedEntry(oDlg1, number);
  if (!entry || !entry->isCreated() || entry->isDestroyed()) return;
  ui::setAppFocus(entry);
  // The button that ran us gives the focus back to the last focused entry: this one.
  if (rt::lang::variableExists("oFocSle")) rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(entry)));
}

bool FilesNeu(const Value& oDlg1) {
  if (sv::controls::tellReadOnly(kEditArea, true)) return true;
  const bool indexed = db::areas().current().used() && db::areas().current().ordNumber() > 0;
  const bool hasFname = db::areas().current().used() && db::areas().current().fieldPos("fname") != 0;
  db::WorkArea& wa = db::areas().area(kEditArea);
  if (!wa.used()) return true;
  wa.append();
  if (indexed) wa.goTop();
  wa.skip(0);
  focusNamedEntry(oDlg1, hasFname ? 2 : 1);
  return true;
}

bool deleteCurrentRow(const Value& oDlg1, int area) {
  sv::dialogs::deleteShownRecord(oDlg1, area, 0);
  return true;
}

bool FilesEntf(const Value& oDlg1) { return deleteCurrentRow(oDlg1, kEditArea); }

std::vector<Value> currentRecord() {
  db::WorkArea& wa = db::areas().current();
  std::vector<Value> out;
  if (!wa.used()) return out;
  for (int n = 1; n <= wa.fieldCount(); ++n) out.push_back(wa.fieldGet(n));
  return out;
}

bool insertOrRemoveRow(bool remove) {
  db::WorkArea& wa = db::areas().current();
  if (!wa.used()) return true;
  const std::uint32_t current = wa.recNo();
  const int fieldPos = wa.fieldPos("Field_Pos");
  const Value newPos = fieldPos && !wa.eof() ? Value(wa.fieldGet(fieldPos).num() - 1) : Value();
  wa.suspendNotifications();
  Args none;
  rt::lang::callFunction("Satzappend", none);
  const std::vector<Value> blankRow = currentRecord();
  std::vector<std::vector<Value>> rows;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    if (wa.deleted()) continue;
    if (wa.recNo() == current) {
      if (remove) continue;
      rows.push_back(blankRow);
    }
    rows.push_back(currentRecord());
  }
  wa.zap();
  for (const auto& row : rows) {
    rt::lang::callFunction("Satzappend", none);
    for (std::size_t n = 0; n < row.size(); ++n) wa.fieldPut(static_cast<int>(n + 1), row[n]);
  }
  wa.commit();
  wa.goTo(current);
  if (fieldPos && !remove && newPos.isNumber() && !wa.eof() && wa.fieldGet(fieldPos).num() == 0)
    wa.fieldPut(fieldPos, newPos);
  wa.commit();
  wa.resumeNotifications();
  wa.skip(0);
  return true;
}

// ---------------------------------------------------------------- registration

void registerEditor() {
  FilesFF::registerByName();
  rt::lang::registerFunction("FilesEingabe", [](Args& a) {
    FilesEingabe(a[0], a[1], a[2]);
    return Value();
  });
  rt::lang::registerFunction("FilesNeu", [](Args& a) { return Value(FilesNeu(a[0])); });
  rt::lang::registerFunction("FilesEntf", [](Args& a) { return Value(FilesEntf(a[0])); });
  rt::lang::registerFunction("FESatzEinfg", [](Args& a) { return Value(insertOrRemoveRow(a[0].logical())); });
  rt::lang::registerFunction("FESatzLese", [](Args&) {
    Value out = Value::array();
    for (const Value& v : currentRecord()) out.arr().push_back(v);
    return out;
  });
  registerDrawing();
}

}  // namespace sv::descriptions
