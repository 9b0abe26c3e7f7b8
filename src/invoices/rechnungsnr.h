#pragma once
// Invoice numbers: the number fields of the case record (work area 1), filled once from the shared
// counter `nextre` of the settings table while a sheet really prints, and the counter read and set
// by the form management.
#include <optional>

#include "rt/value/value.h"

namespace sv::invoices {

// cRArt: an invoice kind (" " or "0" main invoice, "1" to "3" supplementary invoices, compared
// exactly) or a number text. Counter mode while a variable xR is visible (BlattDruck prints) or
// when Val(cRArt) > 9998: a kind's empty field gets the next number, a filled one is returned as
// stored; any other text answers the counter's five-digit text when Val(cRArt) > 9998 (above 10000
// it becomes the counter first), five blanks otherwise. Lookup mode opens, locks and changes
// nothing: the stored number, or five blanks. The selected work area comes back.
rt::Text RechnungsNr(const rt::Value& cRArt);

// Why a counter value typed for the shared counter (above 10000) is not taken: under the editions
// that number by month, a number of another month, or the sequence 0 of this one, would be reset
// at once to the month's first number. nullopt when it is taken.
std::optional<rt::Text> counterRefusal(double value);

// Registers RechnungsNr for program texts.
void registerRechnungsNr();

}  // namespace sv::invoices
