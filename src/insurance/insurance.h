#pragma once
// Insurance policies, the insurers' address book and the correspondence: the functions and classes that buttons and program texts start by name.

namespace sv::insurance {

// Registers every function and class of this subsystem for program texts. Calling it again is
// harmless.
void registerFunctions();

}  // namespace sv::insurance
