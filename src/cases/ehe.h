#pragma once
// The spouse and the client of a case: the spouse dialog (rows 500-999 of s_best over the case
// record) with the prefill of an empty spouse, the copies between spouse, client and deceased
// behind a question, and the client's (or an address's) postal address as four lines. Every copy
// writes the current record of work area 1 under its lock (Satzsp) and releases that lock.
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::cases {

class BestFF;

// Ehe(oDlg1, nXsize, nYsize): an empty spouse surname is prefilled from the deceased (and the
// client's first name when the client's relationship begins with "Ehe"); then the spouse dialog.
bool Ehe(const rt::Value& oDlg1, const rt::Value& nXsize, const rt::Value& nYsize);
// Ehedialog(oDlg1, cTitle, nXsize, nYsize): Esc, F10, PgDn and Enter on a button write every entry
// into the case and close (the button acts first); the window's close button closes without that
// write, but the entry still being typed into is ended (written) by the dialog's close.
bool Ehedialog(const rt::Value& oDlg1, const rt::Value& cTitle, const rt::Value& nXsize, const rt::Value& nYsize);
// Ansprech(oDlg1, nXehe, nYehe): the spouse becomes the client; with a relationship filled in it
// asks first and answers .F. on No. Otherwise NIL.
rt::Value Ansprech(const rt::Value& oDlg1);

// The case form's methods: AnsprechPartner, EhePartner, Anschrift(nA).
void AnsprechPartner(BestFF& form);
void EhePartner(BestFF& form);
rt::Value Anschrift(const rt::Value& nA);

void addSpouseMethods(rt::ClassInfo& bestFF);
void registerEhe();

}  // namespace sv::cases
