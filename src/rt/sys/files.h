#pragma once
// Whole-file helpers of the runtime (File, MemoRead, MemoWrit, FErase, CurDir). Names are program
// paths (code page 850), resolved by resolvePath: relative to the start directory, found without
// regard to case, confined to the allowed roots (an rt::Error otherwise). Contents are bytes,
// passed through unchanged (code page 850 stays code page 850).
#include <filesystem>
#include <string_view>

#include "rt/value/value.h"

namespace rt::sys {

// File(): the file exists (a pattern with "*" or "?" asks for any match). A bare name is looked
// for in the start directory and then in the default directory.
bool fileExists(const Text& name);

// MemoRead: the whole file. Throws rt::Error (Open/Read, filename set) when it cannot be read.
Text readTextFile(const Text& name);
// MemoWrit: replaces the file's content with `content`. The new content is written to a temporary
// file beside it and renamed over the old one, so a crash leaves either the old or the new file;
// it keeps the old file's permissions but never an execute bit. A program file is refused.
// Throws rt::Error (Create/Write) on failure; the old file is then unchanged.
void writeTextFile(const Text& name, const Text& content);

// The byte every open of a file of the data holds (shared; exclusive for exclusive use): the
// database layer's share byte (rt/db/fileio.h), which a file in use, an in-use marker and a save
// unit's journal all hold while their program lives.
inline constexpr long long kShareByte = 999'999'999;
// Another open (of any program, this one included) holds the file: it is in use.
bool heldOpen(const std::filesystem::path& path);

// FErase without the lock check of the database layer: 0 when erased, else the system's error
// number (a missing file, a directory, no permission). A path outside the roots throws.
int eraseFile(const Text& name);

// Whether a file is a program, which nothing a program text writes may ever be (it would be
// started as one): the running program's executable under any name (a link, a hard link), what
// its start loads from the program's directory (shared libraries, the toolkit's settings file
// qt.conf), and any regular file with an execute bit (a shell runs a text without "#!" as well),
// except the program's own data files by their kind (tables, memos, indexes, text sources and
// their backups), which a copy may give one, unless they are made as a program (an ELF file or a
// "#!" script). Links are followed; a name that is no file yet is a program only where it would
// be loaded at the start.
bool isProgramFile(const std::filesystem::path& path);
// The same without the execute bit alone: for what the program itself names (the printer port's
// file), never for a name a program text gives.
bool isMadeAsProgram(const std::filesystem::path& path);
// Takes every execute bit from the open file, when it is a regular file: what was printed into it
// is never started.
void dropExecuteBits(int fd);
// Throws rt::Error when path is a program file: ErrorCode::Argument, as the fault lies with the
// text that names it, not with the file (no retry helps); its description begins with
// kProgramFileRefusal, the path is its filename. operation names the caller.
inline constexpr std::string_view kProgramFileRefusal = "a program file";
void refuseProgramFile(const std::filesystem::path& path, std::string_view operation);
// The description of the refusal of a table that this program has open itself (made anew over
// it, or opened a second time while it holds it alone): the text's fault, not another
// workstation's.
inline constexpr std::string_view kOpenInThisProgram = "the table is open in this program";

// CurDir(): the start directory (the program never changes its working directory), as text.
Text curDir();

}  // namespace rt::sys
