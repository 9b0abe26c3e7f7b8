#pragma once
// Inside rt/ui only.
#include "rt/ui/events.h"
#include "rt/value/error.h"

namespace rt::ui {

// Internal event: a focus change asked for while a focus event was being handled.
constexpr int kFocusRequest = 1048588;
// Internal event: a click from the display held back behind the keys typed before it.
constexpr int kHeldClick = 1048590;

void installEventBridge();
// Keys (or a held click) wait in the GUI thread's queue.
bool typedInputWaiting();
// A click held back takes its place in the order of the user's input; its focus move counts from
// there once it is given (noteUserFocusMove): keys typed before it still follow the program's moves.
std::uint64_t noteHeldPress();
void noteUserFocusMove(std::uint64_t arrival);
// Gives a held click to what is shown under it now (bridge.cpp).
void replayHeldClick(const Value& click);
// Focus bookkeeping of the bridge and setAppFocus.
void noteFocus(const std::shared_ptr<Window>& w, bool postEvents);
// The frame that is the active window changed (nullptr: none of ours): the frame left gets the
// kill-display-focus event, the new one the set-display-focus event.
void noteActiveWindow(const std::shared_ptr<Window>& top);
int& focusHandlerDepth();
// True once the program is ending (exit was called or main returned): windows still held then
// leave their widgets to the end of the process, whose Qt state may already be gone.
bool appExiting();
// The error dialog and log (errors.cpp): answers after "Abbrechen".
void reportError(const Error& e);
bool offscreen();

}  // namespace rt::ui

#include "rt/ui/geometry.h"
namespace rt::ui {
Size desktopSizeSetting();
}
