#pragma once
// The program as the runtime sees it: where it started and under which name (the edition).
#include <functional>
#include <optional>
#include <string_view>

#include "rt/value/error.h"
#include "rt/value/value.h"

namespace rt::sys {

// Called first by main(): records the start directory (the working directory), the invoked
// program name (argv[0]) and the main thread.
void startProgram(int argc, char** argv);

// The edition: the upper-cased program file name without directory, ".EXE" appended when it has
// no extension. The binary `ombrax` is OMBRAX.EXE; a link named `fentix` to it is FENTIX.EXE.
Text editionName();
// The rule applied to one invoked name ("/opt/sorvanta/ombrax" -> "OMBRAX.EXE").
Text editionNameOf(std::string_view invokedName);
// Tests and tools choose the edition; nullopt goes back to the program's own name.
void setEditionName(std::optional<Text> name);

// ---- the end of the program
// quit() ends the program at once from anywhere (the runtime's QUIT): it throws QuitRequest, which
// main() catches; main then runs the exit procedures and returns the code. Code between the quit
// and main runs only its destructors. Tests catch QuitRequest themselves.
struct QuitRequest {
  int code = 0;
};
[[noreturn]] void quit(int code = 0);
// Procedures run at the end of the program, whether it ends by quit() or by MAIN returning, last
// added first (the database layer commits and closes every work area here).
void addExitProcedure(std::function<void()> procedure);
// Runs each exit procedure once (a second call runs none again); an exception in one does not keep
// the others from running. A runtime error that escapes a procedure goes to onError.
void runExitProcedures(const std::function<void(const Error&)>& onError = {});

}  // namespace rt::sys
