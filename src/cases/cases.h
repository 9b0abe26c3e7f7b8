#pragma once
// The funeral cases: the case form and the case functions that buttons and program texts of the
// case window's screen description start by name.

namespace sv::cases {

// Registers every function and class of this subsystem for program texts. Calling it again is
// harmless.
void registerFunctions();

}  // namespace sv::cases
