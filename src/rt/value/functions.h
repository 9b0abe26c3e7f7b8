#pragma once
// The runtime's functions on plain values: texts, numbers, dates and pictures. Texts are code
// page 850 bytes; positions are 1-based as in program texts. Functions that take a Value check its
// type and throw rt::Error (ErrorCode::Argument, operation = the runtime name) on a wrong one.
//
// Runtime name -> our call (docs/runtime-map.md has the same rows):
//   Str StrZero Val         str strZero val
//   Int Round Abs Min Max Mod  intPart round abs min max mod
//   Transform / inverse     transform / untransform
//   Upper Lower             upper lower
//   Trim RTrim LTrim AllTrim   trim rTrim lTrim allTrim
//   SubStr Left Right At Rat Len   subStr left right at rat len
//   Space Replicate PadR PadL PadC StrTran  space replicate padR padL padC strTran
//   Chr Asc IsDigit IsAlpha IsUpper IsLower  chr asc isDigit isAlpha isUpper isLower
//   Empty ValType           empty valType
//   Date Time Seconds       today timeOfDay seconds  (clock: setClock)
//   Day Month Year CMonth DoW  day month year cMonth dow
//   DToC CToD DToS SToD     dToC cToD dToS sToD
//   HardCR MemoLine MLCount hardCR memoLine mlCount
//
// valueBuiltins() lists every one of them by runtime name in the calling form of program texts
// (Args in, Value out, NIL for omitted arguments), ready for the function registry.
#include <functional>
#include <span>

#include "rt/value/error.h"
#include "rt/value/value.h"

namespace rt {

// ---- numbers
// Str: right-aligned in width (-1: the value's width, else the default rule of docs/values.md),
// with dec decimals (-1: the value's decimals, else 0 when width was given); "." is always the
// decimal point; a number that does not fit fills the width with "*".
Text str(const Value& n, int width = -1, int dec = -1);
Text str(double n, int width, int dec);
// As str, zero-padded ("-" stays in front: StrZero(-5,4) is "-005").
Text strZero(const Value& n, int width = -1, int dec = -1);
// Leading blanks skipped, then sign, digits and "." decimals as far as they go ("12a" is 12,
// "" is 0). The result keeps the decimals it was written with.
Value val(const Text& t);
// Integer part (towards zero).
Value intPart(const Value& n);
// Half away from zero on the decimal value (2.675 -> 2.68); dec < 0 rounds to tens, hundreds...
Value round(const Value& n, int dec);
double roundDecimal(double n, int dec);
Value abs(const Value& n);
// Numbers or dates, both of one type.
Value min(const Value& a, const Value& b);
Value max(const Value& a, const Value& b);
// Remainder with the sign of the divisor (Mod(-1, 3) is 2); divisor 0 gives the dividend.
Value mod(const Value& a, const Value& b);

// ---- pictures
// Transform: a value shown under a picture ("@fn template" or a template), with the national
// decimal and thousands signs (rt/value/settings.h). Numbers: 9 # digits, "." decimal position,
// "," thousands, other characters copied, overflow "*"; function letters at least L0 (zero fill),
// Z, B, X, C, ( , E, R, !. Dates: "@D", "@E", or a template "DD.MM.YYYY". Texts: ! A X 9 # N.
// Logicals: L Y.
Text transform(const Value& v, const Text& picture);
// The inverse: text as shown under the picture back to a value of the given type (Numeric uses
// the national signs and ignores the template's literals; Date the picture's or the set format;
// Character strips literals only where the template inserted them with "@R").
Value untransform(const Text& shown, const Text& picture, Type type);

// ---- texts
Text upper(const Text& t);
Text lower(const Text& t);
Text trim(const Text& t);  // = rTrim
Text rTrim(const Text& t);
Text lTrim(const Text& t);
Text allTrim(const Text& t);
// SubStr: start 1-based, negative counts from the end, 0 acts as 1; count < 0 gives "".
// count = -1 means "to the end" only when omitted: use the two-argument form.
Text subStr(const Text& t, long start);
Text subStr(const Text& t, long start, long count);
Text left(const Text& t, long n);
Text right(const Text& t, long n);
// Position of needle in hay, 0 when absent; an empty needle is never found.
long at(const Text& needle, const Text& hay);
long rat(const Text& needle, const Text& hay);
// Texts and arrays; anything else raises.
long len(const Value& v);
Text space(long n);
Text replicate(const Text& t, long n);
// Pad or cut to n; a non-text value is first shown as Str/DToC/"T"/"F" would show it.
Text padR(const Value& v, long n, char fill = ' ');
Text padL(const Value& v, long n, char fill = ' ');
Text padC(const Value& v, long n, char fill = ' ');
// Replaces count occurrences (-1: all) from the start-th (1-based) on.
Text strTran(const Text& t, const Text& search, const Text& replace = {}, long start = 1, long count = -1);
Text chr(long code);                // byte code mod 256
int asc(const Text& t);             // first byte, 0 for ""
bool isDigit(const Text& t);        // first character
bool isAlpha(const Text& t);
bool isUpper(const Text& t);
bool isLower(const Text& t);
// Soft line breaks (141, 10) become CR LF.
Text hardCR(const Text& t);
// The runtime's word wrap: lines of at most width characters, broken after the last blank that
// fits, hard breaks at CR LF, soft breaks (141, 10) ignored; a word longer than a line is cut
// (wrap false: every line is cut at width).
long mlCount(const Text& t, long width = 79, long tabSize = 4, bool wrap = true);
Text memoLine(const Text& t, long width = 79, long line = 1, long tabSize = 4, bool wrap = true);

// ---- any value
// NIL, "" and blanks only, 0, empty date, .F., {} are empty; blocks and objects never are.
bool empty(const Value& v);
char valType(const Value& v);

// ---- dates
struct Ymd {
  int year = 0, month = 0, day = 0;  // all 0 for the empty date
};
// An invalid day (31.02.) gives the empty date.
Date dateFromYmd(int year, int month, int day);
Ymd ymd(Date d);
int day(Date d);
int month(Date d);
int year(Date d);
// German month name ("Januar" ... "Dezember"), "" for the empty date.
Text cMonth(Date d);
// 1 Sunday ... 7 Saturday, 0 for the empty date.
int dow(Date d);
// Under settings::effectiveDateFormat(); the empty date shows as the format with blanks.
Text dToC(Date d);
// Reads day, month and year in the order of the date format; separators are any non-digits, the
// year may have any number of digits (two-digit and shorter years go through the epoch). Not a
// date (or blank) -> the empty date.
Date cToD(const Text& t);
// "yyyymmdd"; the empty date is 8 blanks.
Text dToS(Date d);
Date sToD(const Text& t);

// ---- clock
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
};
using Clock = std::function<LocalTime()>;
// Replaces the system clock (tests); an empty function restores it.
void setClock(Clock c);
LocalTime now();
Date today();        // Date()
Text timeOfDay();    // Time(): "hh:mm:ss"
double seconds();    // Seconds(): since midnight, hundredths

// ---- program-text calling form
struct Builtin {
  const char* name;
  Value (*fn)(Args&);
};
std::span<const Builtin> valueBuiltins();

}  // namespace rt
