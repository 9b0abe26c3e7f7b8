#pragma once
// Small text helpers that program texts of screen and sheet descriptions call by name.
#include "rt/value/value.h"

namespace sv::startup {

// Text form of order numbers: right-aligned in width with dec decimals, blank-padded, or
// zero-padded in the edition that numbers its orders that way.
rt::Text StrX(const rt::Value& n, int width, int dec);
rt::Text StrX(const rt::Value& n, int width, int dec, bool zeroPadded);
// " 5. März 2004"
rt::Text MMzuMonat(rt::Date d);
// Town without its four- or five-digit postcode.
rt::Text ORTohnePLZ(const rt::Text& plzOrt);
// The digits of a number text spelled as words: "***eins-null-fünf***".
rt::Text BUCHST(const rt::Text& zahl);
// Whole years between two dates (0 when either is empty); a 29 February counts as 28 February in
// other years.
int calendarAge(rt::Date earlier, rt::Date later);

}  // namespace sv::startup
