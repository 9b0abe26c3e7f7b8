#pragma once
// svcli: the system's own functions (descriptions, forms, sheets) from the shell. A subcommand is
// a function in its own source file, listed in kCommands (main.cpp). Exit codes: 0 done,
// 1 refused (the reason on stderr), 2 usage; a subcommand may document more.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rt/value/value.h"

namespace svcli {

struct Command {
  const char* name;
  const char* usage;  // after "svcli "
  int (*run)(std::vector<std::string>& args);
};

// The runtime as the program sets it up at start (date format, century, epoch, deleted records
// hidden, exclusive use off, the database engines) with every function and class of the program
// registered; dataDir, when given, becomes the default directory. Throws rt::Error when the directory does not exist.
void startSession(const std::string& dataDir = {});

// The program's start in the start directory home as svcli eval makes it (MAIN with every
// function registered, as the edition when given; boxes on stderr without a display); in place
// of the case window inCaseWindow runs with area 1 selected and answers whether it succeeded.
// Answers the exit code: 0, 1 after a failure or an error (on stderr), a quit's own code.
int runInProgram(const char* tool, const std::string& home, const std::optional<rt::Text>& edition,
                 const std::function<bool()>& inCaseWindow);
// --edition NAME's argument, upper-cased; false (said on stderr) when it is no name.
bool takeEdition(const char* tool, const std::string& arg, std::optional<rt::Text>& edition);

// Subcommands (each in its own source file).
int rebuildCommand(std::vector<std::string>& args);  // rebuild.cpp
int exportCommand(std::vector<std::string>& args);   // export.cpp
int rowsCommand(std::vector<std::string>& args);     // rows.cpp
int formCommand(std::vector<std::string>& args);     // form.cpp
int printCommand(std::vector<std::string>& args);    // print.cpp
int evalCommand(std::vector<std::string>& args);     // eval.cpp
int drawCommand(std::vector<std::string>& args);     // draw.cpp
int controlCommand(std::vector<std::string>& args);  // control.cpp

}  // namespace svcli
