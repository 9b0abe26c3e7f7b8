#pragma once
// The batch window's methods of RechFF (stapel.cpp), reachable by name through oEdit.
#include "rt/value/object.h"

namespace sv::invoices {

// AUFTRzuSTAP, ARTzuSTAP, STAPzuAUFTR, STAPzuKASSE and STAPsummezuKASSE on the class of RechFF.
void addBatchMethods(rt::ClassInfo& c);

}  // namespace sv::invoices
