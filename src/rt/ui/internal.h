#pragma once
// Inside rt/ui only.
#include "rt/ui/events.h"
#include "rt/value/error.h"

namespace rt::ui {

// Internal event: a focus change asked for while a focus event was being handled.
constexpr int kFocusRequest = 1048588;

void installEventBridge();
// Focus bookkeeping of the bridge and setAppFocus.
void noteFocus(const std::shared_ptr<Window>& w, bool postEvents);
int& focusHandlerDepth();
// The error dialog and log (errors.cpp): answers after "Abbrechen".
void reportError(const Error& e);
bool offscreen();

}  // namespace rt::ui

#include "rt/ui/geometry.h"
namespace rt::ui {
Size desktopSizeSetting();
}
