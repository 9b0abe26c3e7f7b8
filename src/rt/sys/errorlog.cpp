/*
 * Turns a runtime error into a block of text and appends it to the log in the start directory.
 * reportOf() copies the error's parts, formatErrorReport() adds time, edition and thread and
 * leaves out empty parts, and writeErrorLog() reports failure by its result when the file cannot
 * be opened or written.
 */
#include "rt/sys/errorlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "rt/sys/clock.h"
#include "rt/value/functions.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"

namespace rt::sys {

// message stays empty here; a caller that sets it gets a separate line in the report.
ErrorReport reportOf(const Error& e, std::string callStack) {
  ErrorReport r;
  r.subsystem = e.subsystem;
  r.code = static_cast<int>(e.code());
  r.description = e.description();
  r.operation = e.operation();
  r.args = e.args();
  r.filename = e.filename();
  r.callStack = std::move(callStack);
  return r;
}

std::filesystem::path errorLogPath() { return startDirectory() / "sorvanta-error.log"; }

std::string formatErrorReport(const ErrorReport& r) {
  LocalDateTime t = localNow();
  rt::Ymd d = rt::ymd(t.date);
  char head[96];
  std::snprintf(head, sizeof head, "==== %02d.%02d.%04d %02d:%02d:%02d", d.day, d.month, d.year, t.hour,
                t.minute, t.second);
  std::string s = head;
  s += "  " + editionName().toUtf8() + "  thread " + std::to_string(threadId()) + "\n";
  s += "Error " + r.subsystem + "/" + std::to_string(r.code) + ": " + r.description + "\n";
  if (!r.message.empty()) s += "Message: " + r.message + "\n";
  if (!r.operation.empty()) s += "Operation: " + r.operation + "\n";
  if (!r.args.empty()) {
    s += "Arguments:";
    for (std::size_t i = 0; i < r.args.size(); ++i) s += (i ? ", " : " ") + r.args[i].debugString();
    s += "\n";
  }
  if (!r.filename.empty()) s += "File: " + r.filename + "\n";
  if (!r.callStack.empty()) {
    s += "Call stack:\n";
    std::size_t pos = 0;
    // Blank lines are skipped and the last line needs no newline: "a\n\nb" gives two indented
    // lines.
    while (pos < r.callStack.size()) {
      std::size_t nl = r.callStack.find('\n', pos);
      if (nl == std::string::npos) nl = r.callStack.size();
      if (nl > pos) s += "  " + r.callStack.substr(pos, nl - pos) + "\n";
      pos = nl + 1;
    }
  }
  s += "\n";
  return s;
}

bool writeErrorLog(const ErrorReport& r) {
  std::string text = formatErrorReport(r);
  int fd = ::open(errorLogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  // Normally one pass; a short write continues where it stopped, and then another process's report
  // can land in between.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the condition so that the descriptor is released after a failed write
  // too.
  return ::close(fd) == 0 && ok;
}

}  // namespace rt::sys
