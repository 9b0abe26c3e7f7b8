#pragma once
// Starting an outside program (the text program, the command interpreter): always directly with
// an argument list, never through a shell, so no text becomes part of a command line.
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
// onwards), in the start directory. With `wait` it returns when the program has ended; without,
// at once (the program is reaped in the background). Texts are UTF-8.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, bool wait);
// The same with code page 850 texts, converted at this boundary.
ProgramResult runProgramText(const Text& program, const std::vector<Text>& args, bool wait);

}  // namespace rt::sys
