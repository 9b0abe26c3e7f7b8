#pragma once
// Invoices, invoice numbers, articles, series, batch processing and the order control: the functions and classes that buttons and program texts start by name.

namespace sv::invoices {

// Registers every function and class of this subsystem for program texts. Calling it again is
// harmless.
void registerFunctions();

}  // namespace sv::invoices
