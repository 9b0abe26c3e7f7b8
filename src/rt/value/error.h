#pragma once
// Runtime errors: error objects with description, operation and arguments. They are thrown as
// C++ exceptions inside the runtime and reach the pluggable error handler of the language layer.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "rt/value/value.h"

namespace rt {

// The runtime's general error codes, where a caller needs to tell errors apart.
enum class ErrorCode {
  Generic = 0,
  Argument = 1,       // wrong argument type
  Bound = 2,          // array index
  NoVariable = 14,    // variable does not exist
  NoFunction = 12,    // function not found
  NoMethod = 13,      // member or method not found
  Syntax = 30,        // program text does not compile
  Open = 21,          // file could not be opened
  Create = 20,
  Read = 24,
  Write = 25,
  Corruption = 32,    // damaged table or index
  Lock = 40,          // write without a record lock
  Share = 41,         // another workstation holds the file
  Alias = 36,         // alias already in use / unknown
  Workarea = 35,      // no table in use
  ZeroDiv = 5,
  Program = 99,       // raised by the system itself
};

class Error : public std::runtime_error {
 public:
  Error(ErrorCode code, std::string description, std::string operation = {},
        std::vector<Value> args = {}, std::string filename = {})
      : std::runtime_error(compose(description, operation, filename)),
        code_(code), description_(std::move(description)), operation_(std::move(operation)),
        args_(shortened(std::move(args))), filename_(std::move(filename)) {}

  ErrorCode code() const { return code_; }
  // Texts are UTF-8.
  const std::string& description() const { return description_; }
  const std::string& operation() const { return operation_; }
  const std::vector<Value>& args() const { return args_; }
  const std::string& filename() const { return filename_; }
  // Compile errors: column (1-based) within the program text that the operation holds; 0 when the
  // operation is no program text.
  int column = 0;
  std::string subsystem = "BASE";
  // Set once the error handler has decided on it, so that outer levels pass it on unasked.
  bool handled = false;
  // Set once the error was logged and shown, so that a level that catches it again does not
  // report it a second time.
  mutable bool reported = false;
  // Where the failing program text stands in a description (a sheet and its row), so that the
  // user knows what to repair; empty when it is no description's.
  std::string where;
  // The operating system's error number behind a failed file operation (errno), 0 when none.
  int osCode = 0;

 private:
  // Arguments are kept to be shown; a long text is kept as its beginning, so that an error about a
  // text of many megabytes stays cheap to pass up and to copy.
  static std::vector<Value> shortened(std::vector<Value> args) {
    constexpr std::size_t kShown = 1024;
    for (Value& v : args)
      if (v.isText() && v.text().size() > kShown) v = Value(Text::fromBytes(v.text().bytes().substr(0, kShown)));
    return args;
  }
  static std::string compose(const std::string& d, const std::string& op, const std::string& f) {
    std::string s = d;
    if (!op.empty()) s += ": " + op;
    if (!f.empty()) s += " (" + f + ")";
    return s;
  }
  ErrorCode code_;
  std::string description_, operation_;
  std::vector<Value> args_;
  std::string filename_;
};

// A failed file operation: the description ends with the system's own text for err, and the
// error keeps err so that a dialog can say it in the user's words.
inline Error osError(ErrorCode code, const std::string& what, int err, std::string operation,
                     std::string filename, std::vector<Value> args = {}) {
  Error e(code, err ? what + ": " + std::strerror(err) : what, std::move(operation), std::move(args),
          std::move(filename));
  e.osCode = err;
  return e;
}

}  // namespace rt
