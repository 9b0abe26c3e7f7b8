#pragma once
// New and copied orders, and the case form's two field copies. A new order is a nearly empty case
// under a number the user chose; a copy takes the case on screen with its policies (vv) and
// invoice lines (auftr) to a new number and moves one unit of each line's article. One order
// number never becomes two cases: creation is serialised between workstations and the number is
// sought again after the commit (docs/cases.md).
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::cases {

class BestFF;

// BestFF:NeuerFall(cKopie, cKreis): the number from the form's entry bound to "cStringN" (new) or
// "cStringK" (copy, cKopie the marker in front of it). Answers the message text, or NIL.
rt::Value NeuerFall(BestFF& form, const rt::Value& cKopie);
// NeuerFall's work once the entry has been read: typed is the entry's text.
rt::Value newCaseFromText(const rt::Text& typed, const rt::Value& cKopie);
// Neu(oDlg1, aData1, nXsize, nYsize, cKopie, cKreis): the same with the number asked in the input
// dialog, asking again while it is taken or too long. Answers aData1 (element 1 the new number).
rt::Value Neu(const rt::Value& oDlg1, const rt::Value& aData1, const rt::Value& nXsize, const rt::Value& nYsize,
              const rt::Value& cKopie, const rt::Value& cKreis);

// BestFF:SwapZero(nA1, aFelder): blanks the named character, number and date fields of nA1's
// current record under its lock.
void SwapZero(int nA1, const rt::Value& aFelder);
// BestFF:SwapInachE(aFelderI, nAI, nAE, aFelderE): the named fields of nAI's current record as text
// into nAE's (same names, or aFelderE by position). Numbers with a fraction as Str(x,10,2), whole
// ones as Str(x), dates as DToC; logical and memo fields are skipped.
// Both check every name (and each target is a character field) before they write anything; a
// fault goes to the error handler (rt::Error) with nothing written and no lock kept.
void SwapInachE(const rt::Value& aFelderI, int nAI, int nAE, const rt::Value& aFelderE);

// NeuerFall, SwapZero and SwapInachE as methods of the case form's class.
void addNeuerFallMethods(rt::ClassInfo& c);
// Neu for program texts.
void registerNeuerFall();

}  // namespace sv::cases
