#pragma once
// The runtime's error log: every error that ends in the standard error handler is appended as one
// report to "sorvanta-error.log" in the start directory (UTF-8 text).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value/error.h"

namespace rt::sys {

struct ErrorReport {
  std::string subsystem = "BASE";
  int code = 0;
  std::string description;  // UTF-8, as the other texts of this report
  std::string message;      // what the user was told, when it differs from the description
  std::string operation;
  std::vector<Value> args;
  std::string filename;
  std::string callStack;  // one call per line, innermost first, as the caller formats it
};

ErrorReport reportOf(const Error& e, std::string callStack = {});

std::filesystem::path errorLogPath();
// Appends the report (time, edition, thread, the error's parts, the call stack) in one write, so
// reports of several workstations sharing the start directory do not mix. False when the log
// cannot be written; the caller's error dialog must not depend on it.
bool writeErrorLog(const ErrorReport& r);
// The text of one report as it is appended.
std::string formatErrorReport(const ErrorReport& r);

}  // namespace rt::sys
