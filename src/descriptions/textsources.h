#pragma once
// The description tables and their text sources in the data directory (the default directory):
// the rebuild of the tables and missing directories from "s_.toz" and "bl_.toz" (TXT_zu_DBF), and
// the export that writes the sources from the tables the directories list. Neither opens a
// dialog; a failure comes back as a message naming the file, line or table.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "descriptions/sourceformat.h"
#include "rt/value/error.h"
#include "rt/value/text.h"

namespace sv::descriptions {

struct Count {
  std::string name;  // file base name as written ("s_files") or the source ("s_.toz")
  long rows = 0;
};

struct RebuildInput {
  // Bytes to rebuild from in place of the file in the data directory; written there as that
  // source when the rebuild succeeds (a new installation, svcli rebuild --shipped).
  std::optional<std::string> screens, sheets;
  // A source in the data directory that cannot be read leaves only its own half as it is (the
  // program's rebuild); otherwise it refuses the whole rebuild (svcli).
  bool eachHalfOnItsOwn = false;
};

struct RebuildResult {
  bool ok = false;
  Refusal refusal;                   // why nothing was changed
  std::vector<Count> tables;         // each table written, in order
  std::vector<Count> directories;    // each directory created
  std::vector<std::string> backups;  // each backup written, in order
  std::vector<Refusal> skipped;      // sources that could not be read: their halves stayed
};

// All or nothing: the sources are read and checked, every table and backup is
// written under a temporary name, and the old files are replaced only when all of it is there and
// none of the tables to replace is in use (by this program or another workstation). A missing
// source skips its half; with eachHalfOnItsOwn so does a source in the data directory that cannot
// be read (named in skipped), unless no half is left.
RebuildResult rebuildDescriptions(const RebuildInput& in = {});

// A description table that cannot be read, made anew on its own: from its rows in its half's
// source, or, when that source cannot be read or lacks it, from the rows the program carries. The
// damaged file is kept as "<name>.bup". Nothing else changes.
RebuildResult repairTable(const std::string& name);
// Keeps the damaged table as "<name>.bup" beside it, and leaves it as it is.
bool keepDamaged(const std::string& name);
// Each source in the data directory that cannot be read kept as "<source>.bup" and written anew
// from its half's tables. The sources that could not be made so, with why.
std::vector<Refusal> repairSources();
// The rows the program carries for a description table, written as a table at path (a stand-in
// while the table of the data directory cannot be read). False when it carries none.
bool writeShippedTable(const std::string& name, const std::string& path);

struct ExportResult {
  bool ok = false;
  Refusal refusal;                 // why no source was written
  std::optional<rt::Error> error;  // the failed write behind the refusal, when it was one
  std::string held;                // the table another workstation holds, when that refused
  std::string source;              // the text source that was being made
  std::vector<Count> sources;      // each source written, with its lines
  std::vector<rt::Text> warnings;  // directory rows skipped
};

// A table read from another file (its new content, not yet in place): {the table's file, the file}.
using ReadInstead = std::optional<std::pair<std::string, std::string>>;

// Writes "s_.toz" (screens) and then "bl_.toz" (sheets) from the tables their directory lists,
// through the collecting tables "s_" and "bl_" in work area 17. Both sources are replaced only
// when both could be made; the selected work area is selected again afterwards. Inside an open
// save unit the sources are replaced with that save, at its commit. With instead (the editor's
// save) the export takes the lowest free work area from 17 on.
ExportResult exportTextSources(bool screens, bool sheets, const ReadInstead& instead = std::nullopt);

// A refused export in the user's words, as the runtime says a failed file (German): a failed
// write names table (the user's file it leaves unchanged), a table held elsewhere names that
// table; other refusals name their place. Never a work file of the export.
rt::Text refusalText(const ExportResult& r, const std::string& table);

// The sources a new installation ships with (data/default, compiled in).
std::string_view shippedSource(Half h);

// Program texts: TXT_zu_DBF() rebuilds; a refusal is shown in the message window over oCB and
// answers .F.
void registerFunctions();

}  // namespace sv::descriptions
