#pragma once
// RechEingabe: the invoice window of a case (and the batch window, by the sheet name): the work
// table, the form RechFF over it in a modal dialog, and the window's own event loop with its keys,
// printing, the amount limit and the two ways of closing. Buttons start it by name.
#include "rt/value/value.h"

namespace sv::invoices {

// RechEingabe(cAuf, oDlg1, nFontR, cDruck, nRab): modal; answers when the window is closed or the
// user gave up at the in-use message. nRab is taken and not read.
void RechEingabe(const rt::Value& cAuf, const rt::Value& oDlg1, const rt::Value& nFontR, const rt::Value& cDruck);

// The highest amount a sum may show when the window closes with saving, in cents.
inline constexpr long long kSumLimitCents = 9999999;

// RechEingabe for program texts.
void registerRechEingabe();

}  // namespace sv::invoices
