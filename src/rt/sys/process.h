#pragma once
// Starting an outside program (the text program, the command interpreter): always directly with
// an argument list, never through a shell, so no text becomes part of a command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rt/value/value.h"

namespace rt::sys {

struct ProgramResult {
  bool started = false;
  int exitCode = -1;  // with wait: the program's exit code (128 + signal when it was killed)
  int error = 0;      // not started: the system's error number
};

// Starts `program` (a path, or a bare name looked up on PATH) with `args` as its arguments (argv[1]
// onwards), in `directory` (default: the start directory). With `wait` it returns when the program
// has ended; without, at once (the program is reaped in the background). Texts are UTF-8.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
                         const std::filesystem::path& directory = {});
// A new empty directory for a chosen program to start in, beside the choices and out of reach of
// program texts, so no file they wrote (a Makefile, a script) is its input. It is held (a lock
// beside it) by this process until runProgram starts a program in it, and then by that program
// for its whole life; the empty ones nobody holds any more are removed, never one another desk or
// its program still holds (desks may share one configuration). nullopt when there is no such
// place.
std::optional<std::filesystem::path> chosenProgramDirectory();
// The same with code page 850 texts, converted at this boundary.
ProgramResult runProgramText(const Text& program, const std::vector<Text>& args, bool wait);

// The executable a program name starts: a path as it is, a bare name looked up on PATH as
// posix_spawnp would; symbolic links followed. nullopt when there is none.
std::optional<std::filesystem::path> findProgram(const std::string& program);
// Whether the program would run a file named as its argument as a program or as commands: a
// shell, a script interpreter or a launcher. Judged by the executable itself (links followed): its
// name without version ("python3.11" and "perl5.36-x86_64-linux-gnu" are python and perl), what
// it links (an interpreter's library or entry points), and what it is against the interpreters
// installed on the machine, those under versioned names too (a link, a hard link, a renamed copy,
// a copy with its notes changed or bytes added keeps the code and symbols of one). An ELF file
// whose make-up cannot be read counts as one. Programs that
// run their argument through an interpreter or build from their working directory's files (test
// runners, build tools) count as interpreters. A script (#!) is a program of its own: its
// interpreter runs the script, and the argument stays data. Unknown programs: false.
bool isInterpreter(const std::string& program);
// Whether a file lies where program texts can write: the start directory, the drives root, the
// data directories, the temporary directory (their scratch directories) or below one of them,
// links followed.
bool withinReachOfProgramTexts(const std::filesystem::path& file);
// What may be started as a program the user chose: it exists; neither it nor, for a script, the
// interpreter its #! line names (and the program an "env" there looks up) lies within reach of
// program texts; it is no interpreter, and a script's interpreter is an executable file.
enum class ProgramJudgement { Usable, Missing, WithinReach, RunsFiles };
ProgramJudgement judgeProgram(const std::string& program);

// The outside program the user chose for a role ("textprog") in the settings dialog. Kept per
// user and installation under $XDG_CONFIG_HOME (default ~/.config)/sorvanta, outside every
// directory a program text can reach, so no program text can change it. nullopt when none was
// chosen or the place is within reach of program texts.
std::optional<std::string> chosenProgram(const std::string& role);
// Keeps the choice. Throws rt::Error when it cannot be written or its place is within reach of
// program texts.
void setChosenProgram(const std::string& role, const std::string& program);

}  // namespace rt::sys
