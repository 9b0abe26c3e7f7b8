#pragma once
// rtcli: subcommands share one session set-up. A subcommand is a function in its own source file,
// listed in kCommands (main.cpp); a library that registers functions for program texts adds its
// registration call to kRegistrations (session.cpp).
#include <optional>
#include <string>
#include <vector>

#include "rt/value/error.h"
#include "rt/value/value.h"

namespace rtcli {

struct Command {
  const char* name;
  const char* usage;  // after "rtcli "
  int (*run)(std::vector<std::string>& args);
};

// Options every subcommand may take; takeSessionOptions removes them from args.
struct SessionOptions {
  std::optional<std::string> dataDir;  // --data DIR
  std::optional<std::string> edition;  // --edition NAME
};
// Throws rt::Error on a malformed option.
SessionOptions takeSessionOptions(std::vector<std::string>& args);
// The runtime as the program has it at start: settings, edition, data directory, functions.
void startSession(const SessionOptions& options);

// A value as rtcli prints it (UTF-8): texts as they are, numbers as LTrim(Str(n)), dates as
// DToC, .T./.F., NIL, arrays as {a, b}, objects by class name.
std::string display(const rt::Value& v);
// An error as rtcli reports it on stderr.
std::string describe(const rt::Error& e);

int evalCommand(std::vector<std::string>& args);
int dumpCommand(std::vector<std::string>& args);
int ntxCommand(std::vector<std::string>& args);
int printCommand(std::vector<std::string>& args);

}  // namespace rtcli
