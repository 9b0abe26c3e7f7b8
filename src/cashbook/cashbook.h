#pragma once
// The two cash books and their standard texts: the functions and classes that buttons and program texts start by name.

namespace sv::cashbook {

// Registers every function and class of this subsystem for program texts. Calling it again is
// harmless.
void registerFunctions();

}  // namespace sv::cashbook
