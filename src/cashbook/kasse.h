#pragma once
// KasseO: the entry function of the two cash books, started by a button's program text.
#include "rt/value/value.h"

namespace sv::cashbook {

// KasseO(cAuf, oDlg1, nFontR, cDruck): cDruck "BL_KAS" (any case) opens kbbuch with kbtext,
// "BL_KOG" ogbuch with ogtext; another name is refused with a message. Modal: returns when the
// window is closed. cAuf is taken and not used.
void KasseO(const rt::Value& cAuf, const rt::Value& oDlg1, const rt::Value& nFontR, const rt::Value& cDruck);

}  // namespace sv::cashbook
