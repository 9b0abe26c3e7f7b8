#pragma once
// The case search: by order number, the deceased's or the client's name, the deceased's street,
// or the field of the case form's last focused field entry (through the index x5), leaving the
// case window on the case found or picked. Fallsuche reads the case form's two search entries and
// answers a message; Suchen asks in an input dialog until a case is found or the user gives up,
// and shows its hits with BestSuch.
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::cases {

class BestFF;

// BestFF:Fallsuche(cSuchArt, cKreis): "Auftrag gefunden." (the case is current), else the record
// before the search stays current and the message says why. cAuf (cKreis or six blanks) is a
// private variable program texts see while it runs. The notifications of work area 1 are held
// back meanwhile and counted in cBegleit; afterwards the record is re-read once and the focus
// goes back, on every way out.
rt::Text Fallsuche(BestFF& form, const rt::Value& cSuchArt, const rt::Value& cKreis);

// Suchen(oDlg1, aData1, nXsize, nYsize, cSuchArt, cKreis): NIL.
void Suchen(const rt::Value& oDlg1, const rt::Value& nXsize, const rt::Value& nYsize, const rt::Value& cSuchArt,
            const rt::Value& cKreis);

// BestSuch(cSuch, cAuf, oDlg1): the cases of the selected area from the key in cSuch (its kind,
// a blank and the text) in a modal list; the chosen case's order-number text, "" after Esc.
rt::Text BestSuch(const rt::Text& cSuch, const rt::Value& oDlg1);

// Fallsuche as a method of the case form.
void addSearchMethods(rt::ClassInfo& bestFF);
// Suchen and BestSuch for program texts.
void registerFallsuche();

}  // namespace sv::cases
