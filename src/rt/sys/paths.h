#pragma once
// Paths as the program writes them ("C:\KOVA\", "daten\best.dbf", "R_*.dbf") turned into host
// paths. Both "\" and "/" separate; a drive path lives under the drives root (<root>/C/KOVA);
// names are found without regard to case, as on Windows; and nothing outside the start
// directory, the drives root and the data directories is reachable. docs/paths.md has the rules.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "rt/value/error.h"
#include "rt/value/value.h"

namespace rt::sys {

// ---- roots
// The start directory: the working directory at program start, which the program never changes.
// Relative names are relative to it.
std::filesystem::path startDirectory();
void setStartDirectory(const std::filesystem::path& dir);  // start-up and tests
// Windows drive paths map below this directory: "C:\KOVA\" -> <root>/C/KOVA. Default: the start
// directory (also after setting an empty path).
std::filesystem::path drivesRoot();
void setDrivesRoot(const std::filesystem::path& dir);
// Makes a data directory (a program path, such as a data set's "C:\DATEN\") reachable. Setting the
// default directory registers it. An empty text does nothing.
void registerDataDirectory(const Text& dir);
void clearDataDirectories();
// Whether a program path that the settings name as a data set may become a data directory: it
// exists, is neither the file system's root nor a directory above the start directory, and holds
// every file named (found without regard to case). Symbolic links count where they lead. A
// directory inside the start directory passes: it is reachable already.
bool isDataSetDirectory(const Text& dir, const std::vector<std::string>& files);
std::vector<std::filesystem::path> dataDirectories();

// ---- program paths
inline bool isSeparator(char c) { return c == '\\' || c == '/'; }
// A directory as a prefix that file names are appended to: ends in a separator ("\" unless the
// text uses only "/"); the empty text (the current directory) stays empty.
Text dirPrefix(const Text& dir);
// True when the name carries a directory or drive part.
bool hasDirectoryPart(const Text& name);

// The save unit's journals (rt/db) in a data directory: "<name>.<host>-<pid>-<n>.svjrn". The path
// rules reach none of them, in any case of the name: no program text creates, writes, renames or
// erases one (a journal found there is carried out by whichever process meets it first).
inline constexpr std::string_view kJournalEnding = ".svjrn";
bool isJournalName(std::string_view fileName);

// Where a relative name starts: the start directory, or for a bare name (no directory part) the
// default directory (Set DEFAULT), as tables are opened and created.
enum class Base { Start, Default };

// The host path of a program path: separators unified, drive mapped, "." and ".." folded, each
// part found without regard to case (an exact match first; a part that does not exist stays as
// written, so a new file gets the name given). Throws rt::Error (ErrorCode::Open) with the path
// as filename when the path leaves the allowed roots, names a network share, or when two entries
// of a directory differ only in case and neither matches exactly. `operation` names the caller.
std::filesystem::path resolvePath(const Text& path, Base base = Base::Start,
                                  std::string_view operation = {});
// resolvePath's words for a path that leaves the allowed roots, then for the other names it refuses.
inline constexpr std::string_view kPathOutside = "Path outside the start, drive and data directories";
inline constexpr std::string_view kTooLong = "File name too long";
inline constexpr std::string_view kControl = "Control character in file name";
inline constexpr std::string_view kNetwork = "Network paths are not supported; name the mounted directory instead";
inline constexpr std::string_view kJournal = "A journal of the save unit is not reachable by name";
// Whether resolvePath refused the name itself (outside the roots, a journal, a network path, a
// control character, too long): the fault of whoever made the name, never of a file on the disk.
bool isPathRefusal(const Error& e);

// The runtime's wildcard match, without regard to case: "*" any run of characters, "?" one;
// a pattern ending in ".*" also matches a name without extension ("Se8*.*" matches "se81").
bool wildcardMatch(const Text& pattern, const Text& name);

// ---- directory listing (Directory())
struct DirEntry {
  Text name;            // as on disk, in code page 850
  std::uint64_t size = 0;
  Date date;            // last change, local time
  Text time;            // "hh:mm:ss"
  Text attributes;      // "A" file, "D" directory, with "R" read-only and "H" hidden in front
};
// Entries matching "dir\pattern" (a spec ending in a separator lists everything). Plain files
// always; directories when `attributes` contains "D", hidden entries (names beginning with ".")
// when it contains "H". Sorted by name. A directory that does not exist gives no entries; names
// that code page 850 cannot spell are left out.
std::vector<DirEntry> directory(const Text& spec, const Text& attributes = {});
// Directory(cSpec [, cAttr]): an array of {name, size, date, time, attributes}.
Value directoryBuiltin(Args& args);

}  // namespace rt::sys
