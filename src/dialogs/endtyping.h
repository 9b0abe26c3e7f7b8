#pragma once
// What is typed and not left in a window ends before a way out of the window acts (F10, Esc
// answered "Ja", "OK" and the other buttons, the close button): an open browse cell is written
// back as leaving it would, an entry's typing is validated and written to its data link as
// leaving it would (its killer runs). So every way out writes what the window shows; only a way
// out that discards (Esc answered "Nein") skips this.
#include "rt/ui/window.h"

namespace sv::dialogs {

// Ends the cell or entry of window (or of a window inside it) still being typed into. Answers false
// when the entry refused its value (a tone, the typing kept, the entry keeps the focus): the way
// out does not act then.
bool endTyping(const rt::ui::WindowPtr& window);

// Whether endTyping is running: a killer's pick list (a search for what was typed) is not opened
// for a way out, as if the user had left the list with Esc; the search belongs to moving on.
bool endingTyping();

}  // namespace sv::dialogs
