#pragma once
// The program as the runtime sees it: where it started and under which name (the edition).
#include <optional>
#include <string_view>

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

}  // namespace rt::sys
