#pragma once
// KasseO: the entry function of the two cash books, started by a button's program text.
#include "rt/value/value.h"

namespace sv::cashbook {

// KasseO(cAuf, oDlg1, nFontR, cDruck): cDruck "BL_KAS" (any case) opens kbbuch with kbtext,
// "BL_KOG" ogbuch with ogtext; another name is refused with a message. Modal: returns when the
// window is closed. cAuf is taken and not used.
void KasseO(const rt::Value& cAuf, const rt::Value& oDlg1, const rt::Value& nFontR, const rt::Value& cDruck);

// Opens the book kbbuch (main) or ogbuch shared in the selected area with its date index as the
// only order: what the window and every other writer of a book open it with. The index is written
// anew while no other workstation has the book open, or when it is missing or damaged. Another
// workstation holding the book alone (rebuilding its index) is waited for quietly; false when it
// still holds it then: nothing is open, and the caller tells the user with cashBookHeldText().
bool openCashBook(bool main);
const rt::Text& cashBookHeldText();

}  // namespace sv::cashbook
