// The value functions in the calling form of program texts: arguments by position, NIL for an
// omitted one, type checks with the runtime name as the operation.
#include <cmath>

#include "rt/value/functions.h"

namespace rt {

namespace {

// Throws with the whole argument list of the call, not just the value that failed, so the error
// shows the call as it was made. Since it never returns, the helpers below can read the argument
// right after their check.
[[noreturn]] void argError(const char* op, const Args& a) {
  throw Error(ErrorCode::Argument, "Argument error", op, a.values());
}

// An omitted argument is NIL and so fails the check as well: a text read through here is required.
// The result refers into the argument list and must not outlive it.
const Text& textArg(const Args& a, std::size_t i, const char* op) {
  if (!a[i].isText()) argError(op, a);
  return a[i].text();
}
// Hands back the whole Value and not its double, because Str and Abs also read the width and
// decimals stored with the number.
const Value& numberArg(const Args& a, std::size_t i, const char* op) {
  if (!a[i].isNumber()) argError(op, a);
  return a[i];
}
Date dateArg(const Args& a, std::size_t i, const char* op) {
  if (!a[i].isDate()) argError(op, a);
  return a[i].date();
}
// An optional whole number: dflt when NIL.
long intArg(const Args& a, std::size_t i, long dflt, const char* op) {
  // NIL is tested before the type, so an omitted argument takes the default while a text or a date
  // in its place is an error.
  if (a[i].isNil()) return dflt;
  if (!a[i].isNumber()) argError(op, a);
  // Cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  double n = std::trunc(a[i].num());
  // Written as a negation so that NaN, for which both comparisons are false, ends in the error
  // too. The bounds keep the result within 32 bits, so the casts to int in the table lose nothing.
  if (!(n > -2e9 && n < 2e9)) argError(op, a);
  return static_cast<long>(n);
}
// Only the first byte of the text fills. NIL and an empty text both mean a blank; another type is
// an error.
char fillArg(const Args& a, std::size_t i, const char* op) {
  if (a[i].isNil()) return ' ';
  const Text& t = textArg(a, i, op);
  return t.empty() ? ' ' : static_cast<char>(t.at(0));
}
// The lenient one among the helpers: whatever is not logical, NIL included, gives the default and
// raises no error. That is why it takes no operation name.
bool logicalArg(const Args& a, std::size_t i, bool dflt) { return a[i].isLogical() ? a[i].logical() : dflt; }

Value whole(long n) { return Value(n); }

// The lambda captures nothing, so it can turn into a plain function pointer and stand in a
// constant table. The stated return type lets a body return a Text, Date or bool and have it
// converted to Value. Entries such as Date and Time ignore their arguments, hence maybe_unused.
#define FN []([[maybe_unused]] Args& a) -> Value
// Defaults for omitted arguments live here: -1 as width or decimals tells Str and StrZero that
// none was given, -1 as count makes StrTran replace without limit, and MemoLine and MLCount assume
// width 79, tab size 4 and wrapping. Entries that pass a[0] on as it is, such as Min, Len and
// PadR, leave the type check to the function called. SToD turns NIL into the empty date, while
// CToD raises an error for it.
constexpr Builtin kBuiltins[] = {
    {"Str", FN {
       return str(numberArg(a, 0, "STR"), static_cast<int>(intArg(a, 1, -1, "STR")),
                  static_cast<int>(intArg(a, 2, -1, "STR")));
     }},
    {"StrZero", FN {
       return strZero(numberArg(a, 0, "STRZERO"), static_cast<int>(intArg(a, 1, -1, "STRZERO")),
                      static_cast<int>(intArg(a, 2, -1, "STRZERO")));
     }},
    {"Val", FN { return val(textArg(a, 0, "VAL")); }},
    {"Int", FN { return intPart(numberArg(a, 0, "INT")); }},
    {"Round", FN { return round(numberArg(a, 0, "ROUND"), static_cast<int>(intArg(a, 1, 0, "ROUND"))); }},
    {"Abs", FN { return abs(numberArg(a, 0, "ABS")); }},
    {"Min", FN { return min(a[0], a[1]); }},
    {"Max", FN { return max(a[0], a[1]); }},
    {"Mod", FN { return mod(a[0], a[1]); }},
    {"Transform", FN { return transform(a[0], textArg(a, 1, "TRANSFORM")); }},
    {"Upper", FN { return upper(textArg(a, 0, "UPPER")); }},
    {"Lower", FN { return lower(textArg(a, 0, "LOWER")); }},
    {"Trim", FN { return trim(textArg(a, 0, "TRIM")); }},
    {"RTrim", FN { return rTrim(textArg(a, 0, "RTRIM")); }},
    {"LTrim", FN { return lTrim(textArg(a, 0, "LTRIM")); }},
    {"AllTrim", FN { return allTrim(textArg(a, 0, "ALLTRIM")); }},
    {"SubStr", FN {
       const Text& t = textArg(a, 0, "SUBSTR");
       long start = intArg(a, 1, 1, "SUBSTR");
       return a[2].isNil() ? subStr(t, start) : subStr(t, start, intArg(a, 2, 0, "SUBSTR"));
     }},
    {"Left", FN { return left(textArg(a, 0, "LEFT"), intArg(a, 1, 0, "LEFT")); }},
    {"Right", FN { return right(textArg(a, 0, "RIGHT"), intArg(a, 1, 0, "RIGHT")); }},
    {"At", FN { return whole(at(textArg(a, 0, "AT"), textArg(a, 1, "AT"))); }},
    {"Rat", FN { return whole(rat(textArg(a, 0, "RAT"), textArg(a, 1, "RAT"))); }},
    {"Len", FN { return whole(len(a[0])); }},
    {"Space", FN { return space(intArg(a, 0, 0, "SPACE")); }},
    {"Replicate", FN { return replicate(textArg(a, 0, "REPLICATE"), intArg(a, 1, 0, "REPLICATE")); }},
    {"PadR", FN { return padR(a[0], intArg(a, 1, 0, "PADR"), fillArg(a, 2, "PADR")); }},
    {"PadL", FN { return padL(a[0], intArg(a, 1, 0, "PADL"), fillArg(a, 2, "PADL")); }},
    {"PadC", FN { return padC(a[0], intArg(a, 1, 0, "PADC"), fillArg(a, 2, "PADC")); }},
    {"StrTran", FN {
       return strTran(textArg(a, 0, "STRTRAN"), textArg(a, 1, "STRTRAN"),
                      a[2].isNil() ? Text{} : textArg(a, 2, "STRTRAN"), intArg(a, 3, 1, "STRTRAN"),
                      intArg(a, 4, -1, "STRTRAN"));
     }},
    {"Chr", FN { return chr(intArg(a, 0, 0, "CHR")); }},
    {"Asc", FN { return whole(asc(textArg(a, 0, "ASC"))); }},
    {"IsDigit", FN { return a[0].isText() && isDigit(a[0].text()); }},
    {"IsAlpha", FN { return a[0].isText() && isAlpha(a[0].text()); }},
    {"IsUpper", FN { return a[0].isText() && isUpper(a[0].text()); }},
    {"IsLower", FN { return a[0].isText() && isLower(a[0].text()); }},
    {"Empty", FN { return empty(a[0]); }},
    {"ValType", FN { return Value::bytes(std::string(1, valType(a[0]))); }},
    {"Date", FN { return today(); }},
    {"Time", FN { return timeOfDay(); }},
    {"Seconds", FN { return Value::number(seconds(), 12, 2); }},
    {"Day", FN { return whole(day(dateArg(a, 0, "DAY"))); }},
    {"Month", FN { return whole(month(dateArg(a, 0, "MONTH"))); }},
    {"Year", FN { return whole(year(dateArg(a, 0, "YEAR"))); }},
    {"CMonth", FN { return cMonth(dateArg(a, 0, "CMONTH")); }},
    {"DoW", FN { return whole(dow(dateArg(a, 0, "DOW"))); }},
    {"DToC", FN { return dToC(dateArg(a, 0, "DTOC")); }},
    {"CToD", FN { return cToD(textArg(a, 0, "CTOD")); }},
    {"DToS", FN { return dToS(dateArg(a, 0, "DTOS")); }},
    {"SToD", FN { return a[0].isNil() ? Value(Date{}) : Value(sToD(textArg(a, 0, "STOD"))); }},
    {"HardCR", FN { return hardCR(textArg(a, 0, "HARDCR")); }},
    {"MemoLine", FN {
       return memoLine(textArg(a, 0, "MEMOLINE"), intArg(a, 1, 79, "MEMOLINE"), intArg(a, 2, 1, "MEMOLINE"),
                       intArg(a, 3, 4, "MEMOLINE"), logicalArg(a, 4, true));
     }},
    {"MLCount", FN {
       return whole(mlCount(textArg(a, 0, "MLCOUNT"), intArg(a, 1, 79, "MLCOUNT"), intArg(a, 2, 4, "MLCOUNT"),
                            logicalArg(a, 3, true)));
     }},
};
#undef FN

}  // namespace

// The span refers to a constant table that exists for the whole run, so callers may keep it.
std::span<const Builtin> valueBuiltins() { return kBuiltins; }

}  // namespace rt
