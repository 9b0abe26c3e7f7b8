/*
 * Carries out the operators of program texts: each one checks its operand types, computes, and
 * hands back a Value or a bool. Numeric results other than those of mod and neg pass through
 * computed, so width and decimals are set in one place. equals and the ordered comparisons share
 * order, which leaves texts to compareTexts, so the prefix rule holds in all of them. Binary
 * operators report wrong operand types through mismatch, which throws.
 */
#include "rt/value/operators.h"

#include <cmath>

#include "rt/value/functions.h"
#include "rt/value/limits.h"
#include "rt/value/number_format.h"
#include "rt/value/settings.h"

namespace rt::op {

namespace {

// The error keeps only the beginning of a long text; copying all of a text of many megabytes
// into its argument list first would cost more than the operation.
Value shownArg(const Value& v) {
  constexpr std::size_t kShown = 1024;
  if (v.isText() && v.text().size() > kShown) return Value(Text::fromBytes(v.text().bytes().substr(0, kShown)));
  return v;
}

// [[noreturn]] lets functions with a return type end on this call. op is the operator's own sign,
// so the error names the operation that failed.
[[noreturn]] void mismatch(const char* op, const Value& a, const Value& b) {
  throw Error(ErrorCode::Argument, "Argument error", op, {shownArg(a), shownArg(b)});
}

int decimalsOf(const Value& v) { return detail::defaultDecimals(v.num(), v.dec()); }

// The width follows from the decimals alone: 2 decimals give 10 + 3 = 13 positions.
Value computed(double n, int dec) {
  if (n == 0) n = 0;  // no negative zero
  return Value::number(n, detail::defaultWidth(dec), dec);
}

// Whole days added; a day outside the calendar gives the empty date, as a date that cannot be read.
Date shifted(Date d, double days, const char* op, const Value& a, const Value& b) {
  // NaN is tested before the empty date, so it raises even there.
  if (std::isnan(days)) mismatch(op, a, b);
  if (d.empty()) return d;
  const double jd = static_cast<double>(d.jd) + std::trunc(days);
  // The range is tested as a double, before the cast: an infinite or huge day count would not fit
  // the int32.
  if (!(jd >= Date::kFirst && jd <= Date::kLast)) return Date{};
  return Date{static_cast<std::int32_t>(jd)};
}

// Ordering of two values of one comparable type; raises for anything else.
int order(const Value& a, const Value& b, const char* op) {
  // After this check the accessors below may rely on b having the type of a.
  if (a.type() != b.type()) mismatch(op, a, b);
  switch (a.type()) {
    case Type::Character: return compareTexts(a.text(), b.text());
    case Type::Numeric: return a.num() < b.num() ? -1 : a.num() > b.num() ? 1 : 0;
    case Type::Date: return a.date() < b.date() ? -1 : a.date() > b.date() ? 1 : 0;
    case Type::Logical: return static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    default: mismatch(op, a, b);
  }
}

bool sameObject(const Value& a, const Value& b) { return a.exactlyEquals(b); }

// Called before the joined text is built, so an oversized result costs no allocation of that size.
// A sum of exactly kMaxText passes.
void checkJoined(const char* op, const Value& a, const Value& b) {
  if (a.text().size() + b.text().size() > static_cast<std::size_t>(limits::kMaxText)) mismatch(op, a, b);
}

}  // namespace

Value add(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return computed(a.num() + b.num(), std::max(decimalsOf(a), decimalsOf(b)));
  if (a.isText() && b.isText()) {
    checkJoined("+", a, b);
    // One allocation of the joined size: the texts may be near the size limit.
    std::string joined;
    joined.reserve(a.text().size() + b.text().size());
    joined.append(a.text().bytes()).append(b.text().bytes());
    return Value(Text::fromBytes(std::move(joined)));
  }
  if (a.isDate() && b.isNumber()) return Value(shifted(a.date(), b.num(), "+", a, b));
  if (a.isNumber() && b.isDate()) return Value(shifted(b.date(), a.num(), "+", a, b));
  mismatch("+", a, b);
}

Value sub(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return computed(a.num() - b.num(), std::max(decimalsOf(a), decimalsOf(b)));
  if (a.isText() && b.isText()) {
    checkJoined("-", a, b);
    const std::string& s = a.text().bytes();
    // A text of blanks only has no last non-blank, so keep becomes 0 and all its blanks move
    // behind b.
    std::size_t keep = s.find_last_not_of(' ');
    keep = keep == std::string::npos ? 0 : keep + 1;
    std::string joined;
    joined.reserve(s.size() + b.text().size());
    joined.append(s, 0, keep).append(b.text().bytes()).append(s.size() - keep, ' ');
    return Value(Text::fromBytes(std::move(joined)));
  }
  if (a.isDate() && b.isNumber()) return Value(shifted(a.date(), -b.num(), "-", a, b));
  if (a.isDate() && b.isDate()) return computed(static_cast<double>(a.date().jd) - b.date().jd, 0);
  mismatch("-", a, b);
}

Value mul(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) mismatch("*", a, b);
  // Decimals add up: a factor with 1 and a factor with 2 give a product with 3.
  return computed(a.num() * b.num(), decimalsOf(a) + decimalsOf(b));
}

Value div(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) mismatch("/", a, b);
  // Tested here because a floating-point division by zero would give infinity or NaN instead of an
  // error.
  if (b.num() == 0) throw Error(ErrorCode::ZeroDiv, "Zero divisor", "/", {a, b});
  return computed(a.num() / b.num(), settings::decimals());
}

Value mod(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) mismatch("%", a, b);
  if (b.num() == 0) throw Error(ErrorCode::ZeroDiv, "Zero divisor", "%", {a, b});
  return rt::mod(a, b);
}

Value power(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) mismatch("**", a, b);
  return computed(std::pow(a.num(), b.num()), settings::decimals());
}

// Keeps the operand's own width and decimals, unlike the operators that go through computed.
Value neg(const Value& a) {
  if (!a.isNumber()) throw Error(ErrorCode::Argument, "Argument error", "-", {a});
  double n = -a.num();
  if (n == 0) n = 0;
  return Value::number(n, a.width(), a.dec());
}

bool textEqualsPrefix(const Text& left, const Text& right) {
  return right.size() <= left.size() && left.view().substr(0, right.size()) == right.view();
}

// The prefix test comes first, so abc against ab is 0, while ab against abc falls through to the
// byte order and is -1. Swapping the operands can therefore change equality.
int compareTexts(const Text& left, const Text& right) {
  if (textEqualsPrefix(left, right)) return 0;
  return left < right ? -1 : 1;
}

bool equals(const Value& a, const Value& b) {
  // NIL is settled before order is reached, which would raise for it.
  if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
  switch (a.type()) {
    case Type::Array:
    case Type::Block:
    case Type::Object:
      if (a.type() != b.type()) mismatch("=", a, b);
      return sameObject(a, b);
    default: return order(a, b, "=") == 0;
  }
}

bool exactlyEquals(const Value& a, const Value& b) {
  if (a.isText() && b.isText()) return a.text() == b.text();
  if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
  // Texts and NIL are done by now; anything else must agree in type before it is compared.
  if (a.type() != b.type()) mismatch("==", a, b);
  return a.exactlyEquals(b);
}

bool less(const Value& a, const Value& b) { return order(a, b, "<") < 0; }
bool lessEq(const Value& a, const Value& b) { return order(a, b, "<=") <= 0; }
bool greater(const Value& a, const Value& b) { return order(a, b, ">") > 0; }
bool greaterEq(const Value& a, const Value& b) { return order(a, b, ">=") >= 0; }

bool contains(const Value& a, const Value& b) {
  if (!a.isText() || !b.isText()) mismatch("$", a, b);
  return b.text().view().find(a.text().view()) != std::string_view::npos;
}

}  // namespace rt::op
