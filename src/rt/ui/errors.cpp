#include "rt/ui/errors.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/internal.h"
#include "rt/sys/errorlog.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"

namespace rt::ui {

namespace {
std::mutex gMutex;
ShutdownFn gShutdown;
std::vector<std::function<void()>> gSteps;
bool gInReport = false;
int gReported = 0;
std::set<std::string> gDamageTold;  // damaged tables logged (and shown) in this process

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

enum class FileKind { None, Table, Index, Memo, Other };

FileKind kindOf(const std::string& path) {
  if (path.empty()) return FileKind::None;
  const std::string name = lower(baseName(path));
  const std::size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (ext == "dbf" || ext == "toz") return FileKind::Table;
  if (ext == "ntx" || ext == "xoz") return FileKind::Index;
  if (ext == "dbt") return FileKind::Memo;
  return FileKind::Other;
}

// "Die Tabelle x.dbf", "Die Indexdatei x.ntx", ... as the subject of a sentence. A whole-text
// read or write names a plain file, whatever its extension (the notes are text in ".dbf" files).
std::string subject(const std::string& path, const std::string& op) {
  const std::string name = baseName(path);
  // A directory (a path ending in a separator) is named whole.
  if (name.empty() && !path.empty()) return "Das Verzeichnis " + path;
  if (startsWith(op, "Memo") && !path.empty()) return "Die Datei " + name;
  switch (kindOf(path)) {
    case FileKind::None: return "Eine Datei";
    case FileKind::Table: return "Die Tabelle " + name;
    case FileKind::Index: return "Die Indexdatei " + name;
    case FileKind::Memo: return "Die Memodatei " + name;
    case FileKind::Other: break;
  }
  return "Die Datei " + name;
}

// "a.dbf, b.dbf": the tables an error names in its arguments.
std::string namesOf(const Error& e) {
  std::string out;
  for (const Value& v : e.args())
    if (v.isText()) out += (out.empty() ? "" : ", ") + v.text().toUtf8();
  return out;
}

std::string sentenceOf(const Error& e) {
  // A table or index is rewritten under a work file's name; the user knows the table.
  const std::string file = rt::db::workFileTarget(e.filename());
  const std::string& op = e.operation();
  // The recovery of a save that a dead process left half written.
  // args: the journal, the damage clause of the file that keeps it (or empty), then its tables.
  if (op == "RecoverSave" && e.args().size() >= 2) {
    const auto arg = [&](std::size_t i) { return e.args()[i].isText() ? e.args()[i].text().toUtf8() : std::string(); };
    std::vector<Value> clause;
    if (!arg(1).empty()) clause.push_back(e.args()[1]);
    const Error cause(e.code(), e.description(), "DbUseArea", std::move(clause), e.filename());
    std::string tables;
    for (std::size_t i = 2; i < e.args().size(); ++i) tables += (tables.empty() ? "" : ", ") + arg(i);
    return "Die abgebrochene Speicherung " + arg(0) + " kann noch nicht beendet werden: " + sentenceOf(cause) +
           " Bis dahin können " + tables + " nur gelesen werden.";
  }
  // A journal that can never be completed, set aside: args are the journal, the name it has now,
  // what keeps it from being completed, then the tables it names.
  if ((op == "RecoverSaveForeign" || op == "RecoverSaveUnfit") && e.args().size() >= 3) {
    const auto arg = [&](std::size_t i) { return e.args()[i].isText() ? e.args()[i].text().toUtf8() : std::string(); };
    std::string s = "Die abgebrochene Speicherung " + arg(0) +
                    (op == "RecoverSaveForeign" ? " nennt eine Datei, die sie nicht ändern darf (" + arg(2) + "),"
                                                : " passt nicht zur Tabelle " + arg(2)) +
                    " und wird nicht ausgeführt.";
    s += arg(1).empty() ? " Sie bleibt liegen, wie sie ist." : " Sie wurde als " + arg(1) + " beiseitegelegt.";
    std::string tables;
    for (std::size_t i = 3; i < e.args().size(); ++i) tables += (tables.empty() ? "" : ", ") + arg(i);
    if (!tables.empty()) s += " Unverändert bleiben: " + tables + ".";
    return s;
  }
  // Writes refused while an index of the table is damaged and another workstation keeps it from
  // being built anew. args: the clause, then the table.
  if (op == "IndexHeld" && e.args().size() >= 2 && e.args()[1].isText())
    return "Die Indexdatei " + baseName(file) + " ist beschädigt und kann nicht neu aufgebaut werden, solange ein "
           "anderer Arbeitsplatz die Tabelle " + e.args()[1].text().toUtf8() + " geöffnet hat; bis dahin kann die "
           "Tabelle " + e.args()[1].text().toUtf8() + " hier nur gelesen werden.";
  // Writes refused while an index of the table could not be made at its open. args: the table.
  if (op == "IndexNotBuilt" && !e.args().empty() && e.args()[0].isText())
    return "Die Indexdatei " + baseName(file) + " konnte beim Öffnen nicht aufgebaut werden; bis die Tabelle " +
           e.args()[0].text().toUtf8() + " wieder geöffnet wird, kann sie hier nur gelesen werden.";
  // A new record's key that another workstation stored meanwhile. args: the key.
  if (op == "KeyTaken" && !e.args().empty() && e.args()[0].isText())
    return "Der Wert " + e.args()[0].text().toUtf8() + " ist inzwischen vergeben: die Tabelle " + baseName(file) +
           " hat schon einen Datensatz damit. Bitte einen anderen eingeben.";
  if (op == "RecoverSaveMissing")
    return "Eine abgebrochene Speicherung wurde nur für die vorhandenen Tabellen beendet; es fehlt: " + namesOf(e) + ".";
  // A printer carries its name where a file carries its path.
  if (startsWith(op, "Printer:") && !file.empty() && !endsWith(lower(file), ".pdf") &&
      (e.code() == ErrorCode::Write || e.code() == ErrorCode::Create))
    return "Der Drucker " + file + " kann nicht drucken.";
  if (startsWith(e.description(), rt::sys::kProgramFileRefusal.data()))
    return "Die Datei " + baseName(file) + " ist ein Programm oder gehört zum Programm: kein Programmtext " +
           (op == "FErase" ? "löscht" : "schreibt") + " sie.";
  if (e.description() == rt::lang::kNestedTooDeeply)
    return "Ein Programmtext ruft sich ohne Ende selbst auf; er wurde angehalten.";
  if (e.code() == ErrorCode::Create && startsWith(e.description(), "not an index file"))
    return "Die Datei " + baseName(file) + " ist keine Indexdatei und wird nicht durch einen Index ersetzt.";
  switch (e.code()) {
    case ErrorCode::Open: return subject(file, op) + " kann nicht geöffnet werden.";
    case ErrorCode::Create:
      return subject(file, op) + (kindOf(file) == FileKind::Index ? " kann nicht erstellt werden."
                                                              : " kann nicht angelegt werden.");
    case ErrorCode::Read: return subject(file, op) + " kann nicht gelesen werden.";
    case ErrorCode::Write: return subject(file, op) + " kann nicht geschrieben werden.";
    case ErrorCode::Corruption:
      // A table whose length does not hold its records says what is wrong with it.
      if (!e.args().empty() && e.args()[0].isText())
        return subject(file, op) + " ist beschädigt: " + e.args()[0].text().toUtf8() + ".";
      return subject(file, op) + " ist beschädigt.";
    case ErrorCode::Share: return subject(file, op) + " wird von einem anderen Arbeitsplatz benutzt.";
    case ErrorCode::Lock:
      return file.empty() ? "Ein Datensatz ist von einem anderen Arbeitsplatz gesperrt."
                          : subject(file, op) + " ist von einem anderen Arbeitsplatz gesperrt.";
    case ErrorCode::NoVariable:
      if (startsWith(e.description(), "Field")) {
        if (file.empty()) return "Das Feld " + upper(op) + " gibt es nicht.";
        return "Das Feld " + upper(op) + " fehlt in der Tabelle " + baseName(file) + ".";
      }
      return "Die Variable " + op + " gibt es nicht.";
    case ErrorCode::NoFunction: return "Die Funktion " + op + " gibt es nicht.";
    case ErrorCode::NoMethod: {
      // An object's own refusal carries its class as the operation and the name in its words.
      const std::string& d = e.description();
      for (const char* lead : {"Unknown method ", "Unknown member "})
        if (startsWith(d, lead)) return "Die Methode oder Variable " + d.substr(std::strlen(lead)) + " gibt es hier nicht.";
      if (startsWith(d, "Read-only member "))
        return "Die Variable " + d.substr(std::strlen("Read-only member ")) + " kann hier nur gelesen werden.";
      return "Die Methode oder Variable " + op + " gibt es hier nicht.";
    }
    case ErrorCode::Syntax: return "Ein Programmtext ist fehlerhaft und kann nicht ausgeführt werden.";
    case ErrorCode::Argument:
      return op.empty() ? "Ein Wert passt nicht zu seiner Verwendung."
                        : "Ein Wert passt nicht zum Vorgang " + op + ".";
    case ErrorCode::Bound: return "Ein Index liegt außerhalb des Arrays.";
    case ErrorCode::ZeroDiv: return "Eine Zahl wurde durch null geteilt.";
    case ErrorCode::Workarea: return "Im Arbeitsbereich ist keine Tabelle geöffnet.";
    case ErrorCode::Alias:
      // The alias is the argument; the operation is where it was met.
      if (!e.args().empty() && e.args()[0].isText())
        return "Der Alias " + e.args()[0].text().toUtf8() + " ist unbekannt oder schon vergeben.";
      return "Ein Alias ist unbekannt oder schon vergeben.";
    case ErrorCode::Generic:
    case ErrorCode::Program: break;
  }
  return "Im Programm ist ein Fehler aufgetreten.";
}

std::string reasonOf(const Error& e) {
  switch (e.osCode) {
    case 0: break;
    case ENOENT:
      // A file is created in a directory: that is what is missing then.
      return e.code() == ErrorCode::Create ? "Das Verzeichnis ist nicht vorhanden."
                                           : "Die Datei ist nicht vorhanden.";
    case ENOTDIR: return "Das Verzeichnis ist nicht vorhanden.";
    case EACCES:
    case EPERM: return "Es fehlt die Berechtigung für diese Datei.";
    case ENOSPC:
    case EDQUOT: return "Der Datenträger ist voll.";
    case EROFS: return "Der Datenträger ist schreibgeschützt.";
    case EISDIR: return "Der Name bezeichnet ein Verzeichnis.";
    case EBUSY:
    case ETXTBSY: return "Die Datei wird von einem anderen Programm benutzt.";
    case EMFILE:
    case ENFILE: return "Es sind zu viele Dateien geöffnet.";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang.";
    case EFBIG: return "Die Datei überschreitet die erlaubte Größe.";
    case EIO: return "Der Datenträger meldet einen Lese- oder Schreibfehler.";
    default: break;
  }
  if (e.description() == rt::sys::kOpenInThisProgram) return "Dieses Programm hat sie selbst geöffnet.";
  if (e.code() == ErrorCode::Share) return "Ein anderer Arbeitsplatz hat die Datei geöffnet.";
  if (e.description() == rt::sys::kPathOutside)
    return "Der Pfad " + e.filename() + " liegt außerhalb der Verzeichnisse des Programms.";
  if (e.description() == rt::sys::kNetwork)
    return "Der Pfad " + e.filename() + " ist ein Netzwerkpfad und liegt außerhalb der Verzeichnisse des Programms.";
  if (e.description() == rt::sys::kTooLong) return "Der Dateiname ist zu lang.";
  if (e.description() == rt::sys::kControl) return "Der Dateiname enthält ein Steuerzeichen.";
  if (e.description() == rt::sys::kJournal)
    return "Die Datei ist das Protokoll einer Speicherung; kein Programmtext öffnet sie.";
  return {};
}

void writeLog(const Error& e) {
  rt::sys::ErrorReport r = rt::sys::reportOf(e);
  r.message = sentenceOf(e);
  const std::string reason = reasonOf(e);
  if (!reason.empty()) r.message += " " + reason;
  if (!e.where.empty()) r.message += " " + e.where;
  rt::sys::writeErrorLog(r);
}

// The dialog's smaller lines: where, what the runtime did, and its own words for it.
std::string detailOf(const Error& e) {
  std::string s;
  auto line = [&s](const std::string& t) { s += (s.empty() ? "" : "\n") + t; };
  if (!e.filename().empty()) line("Datei: " + e.filename());
  const bool opIsName = e.code() == ErrorCode::NoVariable || e.code() == ErrorCode::NoFunction ||
                        e.code() == ErrorCode::NoMethod || e.code() == ErrorCode::Alias;
  if (!e.operation().empty() && !opIsName) line("Vorgang: " + e.operation());
  line("Systemmeldung: " + e.description());
  line("Protokoll: " + rt::sys::errorLogPath().string());
  return s;
}
}  // namespace

Text errorSentence(const Error& e) { return Text::fromUtf8(sentenceOf(e)); }
Text errorReason(const Error& e) { return Text::fromUtf8(reasonOf(e)); }
Text errorWhy(const Error& e) {
  const std::string reason = reasonOf(e);
  return Text::fromUtf8(reason.empty() ? sentenceOf(e) : reason);
}
Text errorText(const Error& e) {
  const std::string reason = reasonOf(e);
  return Text::fromUtf8(reason.empty() ? sentenceOf(e) : sentenceOf(e) + " " + reason);
}

int reportedErrorCount() {
  std::lock_guard lk(gMutex);
  return gReported;
}

void setShutdown(ShutdownFn fn) {
  std::lock_guard lk(gMutex);
  gShutdown = std::move(fn);
}

void addShutdownStep(std::function<void()> step) {
  std::lock_guard lk(gMutex);
  gSteps.push_back(std::move(step));
}

std::optional<bool> askAboutDamagedTable(const Error& e, bool writable) {
  bool first = false;
  {
    std::lock_guard lk(gMutex);
    first = gDamageTold.insert(e.filename()).second;
  }
  if (!writable || gInReport || !onGuiThread()) {
    if (first) reportError(e);  // the log always, the box where one can be shown
    return std::nullopt;
  }
  if (first) writeLog(e);
  BoxRequest r;
  r.kind = BoxRequest::Confirm;
  r.title = Text::fromUtf8("Tabelle beschädigt");
  const bool junk = e.description().find("after the end mark") != std::string::npos;
  const bool headless = e.description().find("no header") != std::string::npos;
  // Another program's file in its place: Ja keeps it beside the table.
  const bool foreign = e.description().find("the file is no table") != std::string::npos;
  const auto bupName = [](const std::string& file) { return std::filesystem::path(file).stem().string() + ".bup"; };
  // A table that needs its one record names what Ja writes into it.
  const std::string sole = e.args().size() >= 2 && e.args()[1].isText() ? e.args()[1].text().toUtf8() : "";
  // ... and what the program goes on with after Nein.
  const std::string onNo = e.args().size() >= 3 && e.args()[2].isText() ? e.args()[2].text().toUtf8() : "";
  r.text = Text::fromUtf8(sentenceOf(e) +
                          (!sole.empty() ? "\nSoll die Tabelle mit " + sole +
                                               " als ihrem einzigen Datensatz neu angelegt werden? Es gibt keinen "
                                               "Datensatz, der dabei verloren ginge." +
                                               (foreign ? " Die Datei bleibt als " + bupName(e.filename()) + " erhalten."
                                                        : std::string())
                           : foreign  ? "\nSoll die Tabelle leer neu angelegt werden? Es gibt keinen Datensatz, der "
                                        "dabei verloren ginge; die Datei bleibt als " +
                                            bupName(e.filename()) + " erhalten."
                           : headless ? "\nSoll die Tabelle leer neu angelegt werden? Ihr Dateikopf wird neu "
                                      "geschrieben; es gibt keinen Datensatz, der dabei verloren ginge."
                           : junk   ? "\nSoll die Tabelle mit ihren Datensätzen übernommen werden? Die Bytes hinter der "
                                      "Endmarke werden dabei abgeschnitten, kein Datensatz geht verloren."
                                    : "\nSoll die Tabelle so übernommen werden, wie sie ist? Ein unvollständiger "
                                      "Datensatz wird mit Leerzeichen aufgefüllt, nichts wird abgeschnitten.") +
                          " Bei Nein bleibt die Tabelle unverändert und kann bis zum nächsten Start nur gelesen "
                          "werden" + (onNo.empty() ? std::string(".") : "; " + onNo + "."));
  r.detail = Text::fromUtf8(detailOf(e));
  r.buttons = mb::YesNo;
  r.icon = mb::IconWarning;
  r.defaultButton = 2;
  return boxService().ask(r) == mb::AnsYes;
}

namespace {
// The step of the user's in which a wait for a build elsewhere was given up.
std::optional<std::uint64_t> gBuildWaitLeftIn;
}  // namespace

bool askIndexBuildWait(const std::string& table) {
  // Where nobody can be asked the wait goes on; a step given up is not asked about again.
  if (gInReport || !onGuiThread()) return true;
  const std::uint64_t step = lastGuiEvent().sequence;
  if (gBuildWaitLeftIn == step) return false;
  BoxRequest r;
  r.kind = BoxRequest::Confirm;
  r.title = Text::fromUtf8("Tabelle in Gebrauch");
  r.text = Text::fromUtf8("Die Tabelle " + baseName(table) +
                          " ist an einem anderen Arbeitsplatz gesperrt: dort wird gerade ein Index über sie "
                          "aufgebaut.\nNochmal versuchen? Abbrechen: dieser Schritt wird nicht ausgeführt, das "
                          "Fenster und das Eingegebene bleiben.");
  r.buttons = mb::RetryCancel;
  r.icon = mb::IconQuestion;
  if (boxService().ask(r) == mb::AnsRetry) return true;
  gBuildWaitLeftIn = lastGuiEvent().sequence;
  return false;
}

namespace {
// Logged always; shown only where a box can be (not inside a report, not off the GUI thread).
void logAndWarn(const Error& damage, const char* title, const std::string& text) {
  rt::sys::ErrorReport log = rt::sys::reportOf(damage);
  log.message = text;
  rt::sys::writeErrorLog(log);
  if (gInReport || !onGuiThread()) return;
  BoxRequest r;
  r.kind = BoxRequest::Message;
  r.title = Text::fromUtf8(title);
  r.text = Text::fromUtf8(text);
  r.detail = Text::fromUtf8(detailOf(damage));
  r.buttons = mb::Ok;
  r.icon = mb::IconWarning;
  boxService().ask(r);
}

// The step of the user's a table's damage was last shown in (the GUI thread's events taken then):
// one step, one word of it.
std::map<std::string, std::uint64_t> gToldInStep;
bool toldInThisStep(const std::string& file) {
  std::lock_guard lk(gMutex);
  const auto it = gToldInStep.find(file);
  return it != gToldInStep.end() && it->second == lastGuiEvent().sequence;
}
// Noted after the box: the events its own loop took belong to the step that opened it.
void noteToldInThisStep(const std::string& file) {
  std::lock_guard lk(gMutex);
  gToldInStep[file] = lastGuiEvent().sequence;
}

// A word of a table's damage shown once in the user's step (logged always).
void warnOncePerStep(const Error& damage, const char* title, const std::string& text) {
  if (toldInThisStep(damage.filename())) {
    rt::sys::ErrorReport log = rt::sys::reportOf(damage);
    log.message = text;
    rt::sys::writeErrorLog(log);
    return;
  }
  logAndWarn(damage, title, text);
  noteToldInThisStep(damage.filename());
}

// An index's damage and what became of it: logged and shown once per file.
void tellIndex(const Error& damage, const std::string& text) {
  {
    std::lock_guard lk(gMutex);
    if (!gDamageTold.insert(damage.filename()).second) return;
  }
  logAndWarn(damage, "Indexdatei beschädigt", text);
}
}  // namespace

void tellIndexRebuilt(const Error& damage, const std::string& table, const std::string& aside) {
  const std::string name = baseName(damage.filename());
  std::string text = aside.empty() ? sentenceOf(damage) + "\nSie wird"
                                   : "Die Datei " + name + " ist keine Indexdatei. Sie wurde als " + baseName(aside) +
                                         " beiseitegelegt, und die Indexdatei " + name + " wird";
  text += " aus der Tabelle " + baseName(table) + " neu aufgebaut; dabei geht nichts verloren.";
  tellIndex(damage, text);
}

void tellIndexKept(const Error& damage, const std::string& table) {
  const std::string name = baseName(table);
  tellIndex(damage, sentenceOf(damage) + "\nSie kann nicht neu aufgebaut werden, solange ein anderer Arbeitsplatz "
                                         "die Tabelle " + name + " geöffnet hat. Bis dahin sucht dieses Programm ohne "
                                         "sie, und die Tabelle " + name + " kann hier nur gelesen werden. Der "
                                         "nächste Start, an dem kein anderer Arbeitsplatz mit ihr arbeitet, baut sie "
                                         "neu auf; dabei geht nichts verloren.");
}

void tellIndexNotBuilt(const Error& why, const std::string& index, const std::string& table) {
  // The error names what stood in the way (the table held, the disk full); the index is the subject.
  std::string cause = sentenceOf(why);
  // The system's own reason (a full disk), where there is one.
  const std::string reason = why.osCode ? reasonOf(why) : std::string();
  if (!reason.empty()) cause += " " + reason;
  const std::string name = baseName(table);
  const std::string text = "Die Indexdatei " + baseName(index) + " kann nicht aufgebaut werden. " + cause +
                           "\nBis die Tabelle " + name + " wieder geöffnet wird, sucht dieses Programm mit einer "
                           "eigenen Kopie des Index, und die Tabelle " + name + " kann hier nur gelesen werden; "
                           "dabei geht nichts verloren.";
  rt::Error logged(why.code(), why.description(), why.operation(), why.args(), index);
  logged.osCode = why.osCode;
  logAndWarn(logged, "Indexdatei nicht aufgebaut", text);
}

void tellTableChanged(const Error& damage) {
  {
    std::lock_guard lk(gMutex);
    if (!gDamageTold.insert(damage.filename() + " (changed)").second) return;
  }
  const std::string text = sentenceOf(damage) +
                           "\nSie kann bis zum nächsten Start nur gelesen werden; in sie wird nichts geschrieben. Der "
                           "nächste Start prüft sie und fragt, wenn sie beschädigt ist.";
  warnOncePerStep(damage, "Tabelle beschädigt", text);
}

namespace {
// A write refused because its table was told damaged in this process (at its open, or found
// changed under it by another program since).
bool refusedAsDamaged(const Error& e) {
  if (e.code() != ErrorCode::Corruption) return false;
  static const std::set<std::string> writes{"DbCommit", "DbAppend", "FieldPut", "DbPack"};
  if (!writes.count(e.operation())) return false;
  std::lock_guard lk(gMutex);
  return gDamageTold.count(e.filename() + " (changed)") || gDamageTold.count(e.filename());
}
}  // namespace

void tellRecordUnreadable(const Error& damage, std::uint32_t recno) {
  const std::string text = "Der gesuchte Datensatz " + std::to_string(recno) + " der Tabelle " +
                           std::filesystem::path(damage.filename()).filename().string() +
                           " kann nicht angezeigt werden: die Tabelle ist beschädigt.";
  warnOncePerStep(damage, "Datensatz nicht lesbar", text);
}

void tellListIncomplete(const Error& damage) {
  const std::string text = "Die Liste ist unvollständig: Datensätze der Tabelle " +
                           std::filesystem::path(damage.filename()).filename().string() +
                           " können nicht angezeigt werden, die Tabelle ist beschädigt.";
  warnOncePerStep(damage, "Liste unvollständig", text);
}

void reportError(const Error& e) {
  if (e.reported) return;
  e.reported = true;
  {
    std::lock_guard lk(gMutex);
    ++gReported;
  }
  writeLog(e);
  // No dialog off the GUI thread, and none over the dialog of an earlier error: the log has it.
  if (gInReport || !onGuiThread()) return;
  if (refusedAsDamaged(e)) {
    // The damage was told already: the save is refused in the read-only word, never with a way to
    // end the program, and what the user typed stays in the window.
    BoxRequest r;
    r.kind = BoxRequest::Message;
    r.title = Text::fromUtf8("Nur lesen");
    r.text = Text::fromUtf8(sentenceOf(e) + " Sie kann bis zum nächsten Start nur gelesen werden. Die Eingabe wird "
                                            "nicht gespeichert.");
    r.buttons = mb::Ok;
    r.icon = mb::IconWarning;
    gInReport = true;
    try {
      boxService().ask(r);
    } catch (...) {
      gInReport = false;
      throw;
    }
    gInReport = false;
    return;
  }
  gInReport = true;
  int answer = mb::ErrCancel;
  try {
    BoxRequest r;
    r.kind = BoxRequest::Error;
    r.title = Text::fromUtf8("Fehler");
    std::string text = sentenceOf(e);
    const std::string reason = reasonOf(e);
    if (!reason.empty()) text += "\n" + reason;
    if (!e.where.empty()) text += "\n" + e.where;
    r.text = Text::fromUtf8(text);
    r.detail = Text::fromUtf8(detailOf(e));
    r.icon = mb::IconError;
    answer = boxService().ask(r);
  } catch (...) {
    gInReport = false;
    throw;
  }
  gInReport = false;
  if (answer != mb::ErrQuit) return;
  std::vector<std::function<void()>> steps;
  ShutdownFn exitFn;
  {
    std::lock_guard lk(gMutex);
    steps = gSteps;
    exitFn = gShutdown;
  }
  for (auto& s : steps) {
    try {
      s();
    } catch (const Error& inner) {
      // Only logged: the user has already chosen to end.
      inner.reported = true;
      writeLog(inner);
    }
  }
  if (exitFn) exitFn(1);
  else std::exit(1);
}

}  // namespace rt::ui
