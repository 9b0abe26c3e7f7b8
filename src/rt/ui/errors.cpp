#include "rt/ui/errors.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "rt/ui/boxes.h"
#include "rt/ui/internal.h"
#include "rt/sys/errorlog.h"

namespace rt::ui {

namespace {
std::mutex gMutex;
ShutdownFn gShutdown;
std::vector<std::function<void()>> gSteps;
bool gInReport = false;

void writeLog(const Error& e) { rt::sys::writeErrorLog(rt::sys::reportOf(e)); }
}  // namespace

void setShutdown(ShutdownFn fn) {
  std::lock_guard lk(gMutex);
  gShutdown = std::move(fn);
}

void addShutdownStep(std::function<void()> step) {
  std::lock_guard lk(gMutex);
  gSteps.push_back(std::move(step));
}

void reportError(const Error& e) {
  writeLog(e);
  if (gInReport || !onGuiThread()) return;  // no dialog off the GUI thread: the log has it  // an error while the dialog is up is only logged
  gInReport = true;
  int answer = mb::ErrCancel;
  try {
    BoxRequest r;
    r.kind = BoxRequest::Error;
    r.title = Text::fromUtf8("Laufzeitfehler");
    std::string text = e.description();
    if (!e.operation().empty()) text += "\nOperation: " + e.operation();
    if (!e.filename().empty()) text += "\nDatei: " + e.filename();
    r.text = Text::fromUtf8(text);
    r.icon = mb::IconError;
    answer = boxService().ask(r);
  } catch (...) {
    gInReport = false;
    throw;
  }
  gInReport = false;
  if (answer != mb::ErrQuit) return;
  std::vector<std::function<void()>> steps;
  ShutdownFn exitFn;
  {
    std::lock_guard lk(gMutex);
    steps = gSteps;
    exitFn = gShutdown;
  }
  for (auto& s : steps) {
    try {
      s();
    } catch (const Error& inner) {
      writeLog(inner);
    }
  }
  if (exitFn) exitFn(1);
  else std::exit(1);
}

}  // namespace rt::ui
