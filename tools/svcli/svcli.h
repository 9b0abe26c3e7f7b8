#pragma once
// svcli: the system's own functions (descriptions, forms, sheets) from the shell. A subcommand is
// a function in its own source file, listed in kCommands (main.cpp). Exit codes: 0 done,
// 1 refused (the reason on stderr), 2 usage; a subcommand may document more.
#include <string>
#include <vector>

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

// Subcommands (each in its own source file).
int rebuildCommand(std::vector<std::string>& args);  // rebuild.cpp
int exportCommand(std::vector<std::string>& args);   // export.cpp
int rowsCommand(std::vector<std::string>& args);     // rows.cpp
int formCommand(std::vector<std::string>& args);     // form.cpp
int printCommand(std::vector<std::string>& args);    // print.cpp
int evalCommand(std::vector<std::string>& args);     // eval.cpp
int drawCommand(std::vector<std::string>& args);     // draw.cpp

}  // namespace svcli
