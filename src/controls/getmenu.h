#pragma once
// Inside src/controls: the clipboard text as the edit fields paste it.
#include <optional>

#include "rt/value/text.h"

namespace sv::controls {

// The clipboard's text in code page 850 with control characters dropped; nullopt when the
// clipboard holds no text. refused: set when characters were dropped that the code page lacks.
std::optional<rt::Text> clipboardText(bool* refused = nullptr);

}  // namespace sv::controls
