#pragma once
// The text program letters are handed to: the user's choice in the settings dialog, kept where no
// program text reaches (rt::sys::chosenProgram); docs/insurance.md.
#include "rt/value/value.h"

namespace sv::startup {

// What a new installation starts letters with.
inline constexpr const char* kDefaultTextProgram = "xdg-open";

// The text program chosen in the settings dialog, else the default.
rt::Text chosenTextProgram();
// Keeps the user's choice. Throws rt::Error when it cannot be kept.
void chooseTextProgram(const rt::Text& program);

}  // namespace sv::startup
