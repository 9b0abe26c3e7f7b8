#pragma once
// Operators of program texts on values, as the language layer calls them. Width and decimals of
// computed numbers follow docs/values.md. A wrong operand type throws rt::Error
// (ErrorCode::Argument, operation "+", "-", ...; ErrorCode::ZeroDiv for / and % by zero).
#include "rt/value/error.h"
#include "rt/value/value.h"

namespace rt::op {

// + numbers; texts concatenate; date + number and number + date give a date.
Value add(const Value& a, const Value& b);
// - numbers; text - text moves the trailing blanks of a to the end of the result
// ("ab  " - "cd" is "abcd  "); date - number is a date, date - date a number of days.
Value sub(const Value& a, const Value& b);
Value mul(const Value& a, const Value& b);
Value div(const Value& a, const Value& b);
Value mod(const Value& a, const Value& b);  // %: as Mod()
Value power(const Value& a, const Value& b);  // ** and ^
Value neg(const Value& a);                    // unary -

// `=` (and the negation for != <> #): texts compare only as many characters as the right
// operand has, so an empty right side always matches and a shorter left side never does.
// Case always matters. NIL equals only NIL; values of different types raise, except against NIL.
bool equals(const Value& a, const Value& b);
// `==`: texts exactly; otherwise as equals (arrays, blocks and objects by identity).
bool exactlyEquals(const Value& a, const Value& b);
// < <= > >=: texts bytewise (code page 850 bytes, unsigned), where a text that `=` the right
// side counts as equal ("abc" >= "ab" and "abc" <= "ab" both hold); numbers, dates (the empty date
// first), logicals (.F. < .T.). NIL, arrays, blocks and objects raise.
bool less(const Value& a, const Value& b);
bool lessEq(const Value& a, const Value& b);
bool greater(const Value& a, const Value& b);
bool greaterEq(const Value& a, const Value& b);
// `$`: a is contained in b (texts only); every text contains "".
bool contains(const Value& a, const Value& b);

// The text part of `=`: true when left begins with right.
bool textEqualsPrefix(const Text& left, const Text& right);
// -1, 0, 1 under the `=` rule above (0: left begins with right).
int compareTexts(const Text& left, const Text& right);

}  // namespace rt::op
