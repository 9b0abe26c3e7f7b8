#pragma once
// The runtime's error handler for the GUI: every runtime error that reaches it is written to the
// runtime's error log (rt::sys) and shown in the error dialog. "Abbrechen" returns to the event loop that was running
// (the failing callback is abandoned); "Beenden" ends the program in order.
#include <functional>
#include <string>

#include "rt/value/error.h"

namespace rt::ui {

// Shows the error and answers when the user chose "Abbrechen"; "Beenden" runs the shutdown.
void reportError(const Error& e);

// What "Beenden" does: the database layer commits and closes every work area here; then the
// program exits with the code. Tests replace it to observe the order.
using ShutdownFn = std::function<void(int exitCode)>;
void setShutdown(ShutdownFn fn);
// Steps that run before the exit, in the order added (commit and close the work areas, ...).
void addShutdownStep(std::function<void()> step);

// Plugs reportError into the language layer's error handler.
void installErrorHandler();
// Registers the GUI runtime's functions (AppEvent, PostAppEvent, SetAppFocus, ConfirmBox, ...) and
// classes (XbpDialog, XbpSle, ...) with the language layer, and installs the error handler.
void installLanguage();

}  // namespace rt::ui
