#pragma once
// What is typed and not left in a window ends before a way out of the window acts (F10, Esc
// answered "Ja", "OK" and the other buttons, the close button): an open browse cell is written
// back as leaving it would, an entry's typing is validated and written to its data link as
// leaving it would (its killer runs). So every way out writes what the window shows; only a way
// out that discards (Esc answered "Nein") skips this.
#include "rt/ui/events.h"
#include "rt/ui/window.h"

namespace sv::dialogs {

// Ends the cell or entry of window (or of a window inside it) still being typed into. A value the
// entry's validation refuses is undone with a tone, as the dialog's write-back does: the way out
// still acts, so no refused value holds the user in the window. An impossible date is the
// exception: it is refused with a word and stays for correction, and endTyping answers false: the
// way out must not act.
bool endTyping(const rt::ui::WindowPtr& window);

// The work area whose record the typing endTyping would write in window goes to (a changed entry
// being typed into); -1 when there is none or its link names no area.
int typedArea(const rt::ui::WindowPtr& window);

// Whether the entry or cell of window being typed into holds an impossible date; if so it says so
// in a box and keeps the focus. For windows whose ways out do not end the typing themselves.
bool refuseImpossibleDate(const rt::ui::WindowPtr& window);

// Whether a key acts on what the window shows without a button: F10 and the Alt+letter keys that
// print or save. The entry's own editing keys (Ctrl+letter among them) are never such keys.
bool commandKey(int key);

// Ends the typing of window (endTyping) when the event acts on what it shows: a command key, or
// a push button pressed (as a click would have moved the focus first). The loops that read the
// window's events call it before the event reaches a key hook or the button.
// False when the event must not act (endTyping refused).
bool endTypingBefore(const rt::ui::AppEventRecord& e, const rt::ui::WindowPtr& window);

// Whether endTyping is running: a killer's pick list (a search for what was typed) is not opened
// for a way out, as if the user had left the list with Esc; the search belongs to moving on.
bool endingTyping();

// A click into a browse's rows is a way out of the entry or cell being typed into in its window:
// the typing ends (and an impossible date refuses the click) before the row changes.
void guardBrowseClicks();

}  // namespace sv::dialogs
