/*
 * Keeps the process-wide list of database engines and uses it to turn table and index names into
 * paths, to open tables into work areas, to create them and to erase files. Opening follows one
 * path: close the area, look up the engine, resolve the file, settle the alias, open the table and
 * hand it to the area. The engine list and the default name share one mutex, which the functions
 * that use them take themselves. Before a table is created over an existing name, the work areas
 * are searched for this program's own use of it, and replacements made by others are detected by
 * comparing device and inode.
 */
#include "rt/db/db.h"

#include "rt/db/saveunit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/db/paths.h"
#include "rt/db/sdf.h"
#include "rt/db/settings.h"
#include "rt/sys/files.h"
#include "rt/value/error.h"

namespace rt::db {

namespace {
// Names are kept in upper case and deflt is spelled exactly like its list entry, because
// engineOrDefault compares with ==. Extensions are stored with their dot; an empty one means the
// engine has no file of that kind.
struct Engines {
  std::vector<EngineInfo> list;
  std::string deflt;
  Engines() { reset(); }
  void reset() {
    list = {{"DBFDBE", 'D', false, ".dbf", ""},
            {"NTXDBE", 0, true, "", ".ntx"},
            {"DBFNTX", 'D', true, ".dbf", ".ntx"},
            {"SDFDBE", 'S', false, ".txt", ""}};
    deflt = "DBFNTX";
  }
};
// Not recursive: code that holds it must not call findEngine, defaultEngine or another function
// here that locks. engines() itself takes no lock and leaves that to its caller.
std::mutex engMutex;
Engines& engines() {
  static Engines e;
  return e;
}
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// "TOZ" and ".TOZ" both become ".toz"; an empty text stays empty and gets no dot.
std::string lowerExt(std::string e) {
  if (!e.empty() && e[0] != '.') e = "." + e;
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}
// Answers a copy, so the caller can go on using it after the lock is released, even if the list
// changes.
EngineInfo engineOrDefault(const std::string& name) {
  std::lock_guard l(engMutex);
  std::string n = name.empty() ? engines().deflt : upper(name);
  for (auto& e : engines().list)
    if (e.name == n) return e;
  throw Error(ErrorCode::Argument, "unknown database engine " + n);
}
}  // namespace

int engineCount() {
  std::lock_guard l(engMutex);
  return static_cast<int>(engines().list.size());
}

std::vector<std::string> engineNames() {
  std::lock_guard l(engMutex);
  std::vector<std::string> v;
  for (auto& e : engines().list) v.push_back(e.name);
  return v;
}

// The pointer leads into the shared list and outlives the lock. buildEngine and resetEngines may
// move or replace the entries, so it must not be kept across them.
const EngineInfo* findEngine(std::string_view name) {
  std::lock_guard l(engMutex);
  for (auto& e : engines().list)
    if (namesEqual(e.name, name)) return &e;
  return nullptr;
}

bool buildEngine(const std::string& name, const std::string& dataEngine, const std::string& orderEngine) {
  std::lock_guard l(engMutex);
  auto& L = engines().list;
  // A search of its own, since findEngine would try to take the mutex already held here.
  auto find = [&](const std::string& n) -> const EngineInfo* {
    for (auto& e : L)
      if (namesEqual(e.name, n)) return &e;
    return nullptr;
  };
  if (find(name)) return false;
  const EngineInfo* d = find(dataEngine);
  const EngineInfo* o = find(orderEngine);
  // The first part must bring data and the second orders, so two data engines without orders
  // cannot be combined.
  if (!d || !o || !d->dataKind || !o->orders) return false;
  // The new entry is built before the list grows, while d and o still point to valid elements.
  // SDFDBE with NTXDBE gives kind 'S', ".txt" and ".ntx".
  L.push_back({upper(name), d->dataKind, true, d->dataExt, o->orderExt});
  return true;
}

std::string defaultEngine() {
  std::lock_guard l(engMutex);
  return engines().deflt;
}

bool setDefaultEngine(const std::string& name) {
  std::lock_guard l(engMutex);
  for (auto& e : engines().list)
    if (namesEqual(e.name, name)) {
      // Stores the list's spelling rather than the caller's, which may differ in case.
      engines().deflt = e.name;
      return true;
    }
  return false;
}

// The old extension is answered in upper case without its dot: setting "TOZ" as the data extension
// of a fresh DBFNTX answers "DBF" and stores ".toz". An empty ext only asks. An unknown engine
// answers an empty text, just as an unset extension does.
std::string setEngineExtension(const std::string& name, bool data, const std::string& ext) {
  std::lock_guard l(engMutex);
  for (auto& e : engines().list)
    if (namesEqual(e.name, name)) {
      std::string& slot = data ? e.dataExt : e.orderExt;
      std::string old = slot.empty() ? "" : upper(slot.substr(1));
      if (!ext.empty()) slot = lowerExt(ext);
      return old;
    }
  return {};
}

void resetEngines() {
  std::lock_guard l(engMutex);
  engines().reset();
}

// Device and inode identify the file itself, so a new file moved onto the same name compares as
// different.
FileIdentity identityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

FileIdentity beforeReplacing(WorkArea& wa, const char* op) {
  Table& t = wa.table();
  // Has to come before refusal(), so that a change to the files found just now is already part of
  // the answer.
  t.lookAtFiles();
  if (const auto& why = t.refusal()) {
    // Damage is thrown anew to carry this operation's name and path; another refusal goes out as
    // it was recorded.
    if (t.damage()) throw Error(why->code(), why->description(), op, why->args(), t.path());
    throw *why;
  }
  return identityOf(t.path());
}

void stillTheFile(const FileIdentity& opened, const std::string& path, const char* op) {
  // A deleted file has the zero identity, which differs from that of the opened one, so removal is
  // reported as well as replacement.
  if (identityOf(path) == opened) return;
  throw Error(ErrorCode::Corruption, "damaged table: the file was replaced under this open", op,
              {Value(Text::fromUtf8("sie wurde während der Arbeit von einem anderen Programm ersetzt oder gelöscht"))},
              path);
}

std::string tablePath(const std::string& file, const std::string& engine, const char* op) {
  return resolveFile(file, engineOrDefault(engine).dataExt.c_str(), op);
}

std::string indexPath(const std::string& file, const std::string& engine, const char* op) {
  EngineInfo e = engineOrDefault(engine);
  // An engine without orders of its own, such as DBFDBE, still gets index names ending in ".ntx".
  return resolveFile(file, e.orderExt.empty() ? ".ntx" : e.orderExt.c_str(), op);
}

namespace {
// Trailing blanks do not count: "cust  " becomes CUST, and a blank alias falls back to the file's
// base name. An alias held by this same area is no conflict.
std::string aliasFor(WorkAreas& A, WorkArea& wa, const std::string& path, const std::string& aliasIn) {
  std::string alias = aliasIn;
  while (!alias.empty() && alias.back() == ' ') alias.pop_back();
  if (alias.empty()) alias = baseName(path);
  alias = upper(alias);
  int other = A.byAlias(alias);
  if (other != 0 && other != wa.number())
    throw Error(ErrorCode::Alias, "alias already in use: " + alias, "DbUseArea",
                {Value(Text::fromUtf8(alias))}, path);
  return alias;
}
}  // namespace

bool createAndUseExclusive(const std::string& file, const Layout& layout, const std::string& aliasIn) {
  WorkAreas& A = areas();
  WorkArea& wa = A.current();
  wa.close();
  const std::string path = resolveFile(file, ".dbf", "DbCreate");
  // Settled before the file is created, so an alias conflict leaves no new file behind.
  const std::string alias = aliasFor(A, wa, path, aliasIn);
  std::unique_ptr<Table> t = DbfTable::createNew(path, layout);
  // No table means that the name was already taken. The area was closed above and stays empty.
  if (!t) return false;
  wa.use(path, alias, OpenMode::Exclusive, "DBFNTX", std::move(t));
  return true;
}

bool useArea(bool newArea, const std::string& engineName, const std::string& file, const std::string& aliasIn,
             std::optional<bool> shared, bool readOnly) {
  WorkAreas& A = areas();
  // The new area stays selected even if the open fails afterwards.
  if (newArea) A.select(A.lowestFree());
  WorkArea& wa = A.current();
  // Closed before anything can fail, so a failed open leaves the area empty rather than with its
  // former table. It also frees the area's old alias for reuse.
  wa.close();
  EngineInfo eng = engineOrDefault(engineName);
  std::string path = resolveFile(file, eng.dataExt.c_str());
  std::string alias = aliasFor(A, wa, path, aliasIn);
  bool excl = shared.has_value() ? !*shared : exclusiveDefault();
  // Exclusive wins over read-only: shared = false with readOnly = true opens exclusively.
  // Read-only takes effect only where the open would otherwise be shared.
  OpenMode mode = readOnly && !excl ? OpenMode::ReadOnly : excl ? OpenMode::Exclusive : OpenMode::Shared;
  // Nothing is read of a save a dead process left half written; one that cannot be completed now
  // leaves its tables to be read as they stand, and refuses their writes.
  std::optional<Error> held;
  if (eng.dataKind != 'S') held = unfinishedSaveHolding(path);
  std::unique_ptr<Table> t;
  try {
    if (eng.dataKind == 'S') t = SdfTable::open(path, mode);
    else t = DbfTable::open(path, mode);
  } catch (const Error& e) {
    // Only a share conflict becomes netErr and false, which lets the caller try again. Other
    // errors are thrown and leave netErr as it was.
    if (e.code() == ErrorCode::Share) {
      A.netErr = true;
      return false;
    }
    throw;
  }
  A.netErr = false;
  // Must come before use(), which takes the table over.
  if (held) t->holdWrites(std::move(*held));
  wa.use(path, alias, mode, eng.name, std::move(t));
  return true;
}

Layout tableLayout(const std::string& file) { return DbfTable::readLayout(resolveFile(file, ".dbf", "DbStruct")); }

bool openHere(const std::string& path) {
  // The comparison is by path text: "data/./a.dbf" matches "data/a.dbf", but symbolic links are
  // not followed.
  const auto normal = std::filesystem::path(path).lexically_normal();
  for (int n : areas().usedNumbers()) {
    WorkArea* wa = areas().find(n);
    if (wa && std::filesystem::path(wa->table().path()).lexically_normal() == normal) return true;
  }
  return false;
}

void refuseOpenHere(const std::string& path, ErrorCode code, const char* op) {
  if (openHere(path)) throw Error(code, std::string(rt::sys::kOpenInThisProgram), op, {}, path);
}

void createTable(const std::string& file, const Layout& layout, const std::string& engineName, const char* op) {
  EngineInfo eng = engineOrDefault(engineName);
  std::string path = resolveFile(file, eng.dataExt.c_str(), op);
  // The program's own open of the table refuses it as its own, not as another workstation's.
  refuseOpenHere(path, ErrorCode::Create, op);
  if (eng.dataKind == 'S') SdfTable::create(path, layout);
  else DbfTable::create(path, layout, op);
}

// Only the first character of the type counts and decimals may be left out: {"NAME", "Char", 20}
// gives type C, length 20, decimals 0.
Layout layoutFromArray(const Value& structure) {
  if (!structure.isArray()) throw Error(ErrorCode::Argument, "structure array expected", "DbCreate", {structure});
  std::vector<FieldDesc> fields;
  for (auto& row : structure.arr()) {
    if (!row.isArray() || row.arr().size() < 3)
      throw Error(ErrorCode::Argument, "structure row {name, type, len, dec} expected", "DbCreate", {row});
    auto& r = row.arr();
    FieldDesc f;
    f.name = r[0].text().bytes();
    std::string t = r[1].text().bytes();
    f.type = t.empty() ? ' ' : t[0];
    f.len = static_cast<int>(r[2].num());
    f.dec = r.size() > 3 ? static_cast<int>(r[3].num()) : 0;
    fields.push_back(std::move(f));
  }
  return Layout(std::move(fields));
}

Value layoutToArray(const Layout& layout) {
  Array rows;
  for (auto& f : layout.fields())
    rows.push_back(Value::array({Value::bytes(f.name), Value::bytes(std::string(1, f.type)), Value(f.len), Value(f.dec)}));
  return Value::array(std::move(rows));
}

// A directory that cannot be read ends the loop through ec instead of throwing, and the count so
// far is answered.
int removeLeftoverTempFiles(const std::string& dir) {
  int erased = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!isEngineTempName(it->path().filename().string()) || !it->is_regular_file(ec)) continue;
    // eraseFile takes the share lock first, which is what spares a work file still being written.
    if (eraseFile(it->path().string())) ++erased;
  }
  return erased;
}

bool eraseFile(const std::string& path) {
  // A work table that a dead process's save names is part of that save: completed first (taking
  // over a dead workstation's marker erases its work table).
  try {
    meetUnfinishedSaves(path);
  } catch (const Error&) {
    // A save that cannot be completed is reported as if the file were in use, so callers have a
    // single kind of refusal to handle.
    errno = EACCES;
    return false;
  }
  // Stays in scope until the function returns, so the lock still covers the unlink below. Closing
  // it earlier would open a gap for another process.
  File f;
  if (!f.open(path, true) && !f.open(path, false)) return false;  // errno from open
  // Does not wait: a file in use is refused at once.
  if (!f.tryLock(kShareByte, 1, true)) {
    errno = EACCES;
    return false;
  }
  // The file locked must still be the one the name leads to: between the open and the lock
  // another eraser may have removed it and a new one (a marker just claimed) taken its name.
  struct stat held {}, named {};
  if (::fstat(f.fd(), &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
      held.st_ino != named.st_ino) {
    errno = EACCES;
    return false;
  }
  // Holding the lock, nobody can open the file for use before it is gone, nor erase it.
  if (::unlink(path.c_str()) != 0) return false;
  return true;
}

}  // namespace rt::db
