#pragma once
// The database layer's entry points: engines, opening tables into work areas, creating tables,
// erasing files. Work area operations are members of rt::db::WorkArea (workarea.h).
#include <optional>
#include <string>
#include <vector>

#include "rt/db/record.h"
#include "rt/db/workarea.h"

namespace rt::db {

// ---- engines: DBFDBE (DBF data), NTXDBE (NTX orders), SDFDBE (SDF data) and the composites
// DBFNTX (the default) and whatever DbeBuild makes (SDFNTX: SDF data with NTX orders).
struct EngineInfo {
  std::string name;
  char dataKind = 0;    // 'D' DBF, 'S' SDF, 0 none (an order engine)
  bool orders = false;  // has NTX orders
  std::string dataExt, orderExt;  // with the dot: ".dbf", ".ntx"
};
int engineCount();
std::vector<std::string> engineNames();
const EngineInfo* findEngine(std::string_view name);
// Builds a composite engine from a data engine and an order engine; false when it exists or the
// parts are unknown.
bool buildEngine(const std::string& name, const std::string& dataEngine, const std::string& orderEngine);
std::string defaultEngine();
bool setDefaultEngine(const std::string& name);
// Sets an engine's data (data = true) or order file extension ("TOZ" or ".TOZ"); answers the old one.
std::string setEngineExtension(const std::string& name, bool data, const std::string& ext);
// Back to the engines loaded at start (tests).
void resetEngines();

// ---- tables
// Opens a table in the selected area (newArea: the lowest free area, which becomes selected).
// shared: nullopt follows the exclusive setting. A conflict with another process's use sets
// NetErr and leaves the area empty; any other failure throws rt::Error naming the file.
// Answers true when opened.
bool useArea(bool newArea, const std::string& engine, const std::string& file, const std::string& alias = {},
             std::optional<bool> shared = std::nullopt, bool readOnly = false);
// The in-use marker of a list being edited: creates the DBF table file only when no file of that
// name exists and opens it exclusively in the selected work area, with no moment in which another
// process could open or erase it first. false when the file exists (the area is left empty).
bool createAndUseExclusive(const std::string& file, const Layout& layout, const std::string& alias = {});
// The fields of a DBF table, read without taking part in its share locks: a table another
// process holds exclusively for a moment (an index rebuilt) is read all the same.
Layout tableLayout(const std::string& file);
// Whether a work area of this program has the table at path open.
bool openHere(const std::string& path);
// Throws rt::Error (rt::sys::kOpenInThisProgram, code, op, the path) when this program has the
// table at path open.
void refuseOpenHere(const std::string& path, ErrorCode code, const char* op);
// Creates a table from a layout with the engine (DBF, or an SDF file without header). op names
// the operation in errors.
void createTable(const std::string& file, const Layout& layout, const std::string& engine = {},
                 const char* op = "DbCreate");
// The structure array {{name, type, len, dec}, ...} <-> layout.
Layout layoutFromArray(const Value& structure);
Value layoutToArray(const Layout& layout);
// The file a table or index name refers to, with the engine's extension. op names the operation
// in errors.
std::string tablePath(const std::string& file, const std::string& engine = {}, const char* op = "DbUseArea");

// A save that lets go of an area's table to put a new one in its place (closed, opened again alone
// by its name, replaced): whether the table's files are still the ones opened is looked at first
// (one replaced or changed by another program is damage, told once), and a table that takes no
// writes is refused as every write into it is (throws its refusal, op naming the write). Answers
// the file the name leads to, for stillTheFile once the table is held alone again.
struct FileIdentity {
  unsigned long long device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity beforeReplacing(WorkArea& wa, const char* op = "DbCommit");
// The file path leads to now (none: zero).
FileIdentity identityOf(const std::string& path);
// Throws the damaged-table error of a file replaced under the open when path no longer leads to
// the file beforeReplacing saw.
void stillTheFile(const FileIdentity& opened, const std::string& path, const char* op = "DbCommit");
std::string indexPath(const std::string& file, const std::string& engine = {}, const char* op = "OrdListAdd");

// Erases a file as Windows did: refused (false, errno EACCES) while another process holds it open.
bool eraseFile(const std::string& path);
// Erases the engine's work files (see isEngineTempName) that a pack, an index build or a table
// creation left in dir when its process died; one that a process still writes is held open and
// stays. Answers how many were erased.
int removeLeftoverTempFiles(const std::string& dir);

}  // namespace rt::db

namespace rt::db {
// Installs the field hook of the language, the key compiler and the database functions of
// program texts (DbUseArea, DbSeek, RLock ...). Idempotent; start-up, rtcli and tests call it.
void installLanguage();
}  // namespace rt::db
