#pragma once
// Insurance policies, the insurers' address book and the correspondence: the functions and classes that buttons and program texts start by name.

#include <functional>

#include "rt/value/value.h"

namespace sv::insurance {

// Registers every function and class of this subsystem for program texts. Calling it again is
// harmless.
void registerFunctions();

// Whether the case window stands on a case (area 1 on a record with an order number); without one
// the commands that work on the case only sound the tone (the window says "Auftrag-Nr. eingeben:").
bool caseOrTone();

// Envelopes and the power of attorney: print runs the line-printing layer, which prints where
// cDruckerName says. With none set, or one that is not there, the user first chooses, as the sheet
// preview asks: a printer or a PDF file (cancelled: nothing is printed, false). A PDF written is
// named to the user afterwards, in one box for all of them.
bool printOnLines(const std::function<void()>& print);

}  // namespace sv::insurance
