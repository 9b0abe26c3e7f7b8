/*
 * Implements the runtime's functions on numbers, texts, dates and the clock. Numeric results carry
 * a display width and decimals, which str later uses to lay out the number. Texts are measured,
 * searched and cut by bytes; positions start at 1, and 0 means not found. Dates are day numbers
 * that dateFromYmd and ymd convert from and to calendar parts, and input that forms no valid date
 * gives the empty date instead of an error. Wrong types and oversized results throw an Error
 * naming the operation. The only state kept here is the replaceable clock, which today, timeOfDay
 * and seconds read through now.
 */
#include "rt/value/functions.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "rt/value/limits.h"
#include "rt/value/number_format.h"
#include "rt/value/settings.h"

namespace rt {

namespace {

// Being noreturn, it may stand as the last statement of functions that return a value, as in min,
// max and len.
[[noreturn]] void argumentError(const char* op, std::vector<Value> args) {
  throw Error(ErrorCode::Argument, "Argument error", op, std::move(args));
}

double number(const Value& v, const char* op) {
  if (!v.isNumber()) argumentError(op, {v});
  return v.num();
}

// A computed number takes the default width for its decimals and not the width of its operands.
// abs is the exception and keeps both.
Value computed(double n, int dec) { return Value::number(n, detail::defaultWidth(dec), dec); }

int decimalsOf(const Value& v) { return detail::defaultDecimals(v.num(), v.dec()); }

// The width must be positive, which strImpl sees to. The sign goes before padding zeros but after
// padding blanks: -5 in width 4 gives "-005" or "  -5".
std::string formatNumber(double n, int width, int dec, bool zeroPad) {
  detail::Fixed f = detail::toFixed(n, dec);
  if (!f.finite) return std::string(static_cast<std::size_t>(width), '*');
  std::string body = f.intDigits;
  if (dec > 0) body += "." + f.fracDigits;
  std::size_t len = body.size() + (f.negative ? 1 : 0);
  // A number that does not fit is shown as stars and never cut, since cut digits would read as
  // another number: 12345 in width 3 gives "***".
  if (len > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '*');
  std::size_t pad = width - len;
  if (zeroPad) return (f.negative ? "-" : "") + std::string(pad, '0') + body;
  return std::string(pad, ' ') + (f.negative ? "-" : "") + body;
}

Text strImpl(const Value& n, int width, int dec, bool zeroPad, const char* op) {
  double x = number(n, op);
  // Checked before formatting, so that an excessive width is refused before a text of that size is
  // built.
  if (width > limits::kMaxText || dec > limits::kMaxDecimals) argumentError(op, {n, Value(width), Value(dec)});
  if (width <= 0) {
    if (dec < 0) dec = decimalsOf(n);
    // The value's own width holds only together with its own decimals; with other decimals the
    // default width for them applies.
    width = n.width() > 0 && dec == decimalsOf(n) ? n.width() : detail::defaultWidth(dec);
  } else if (dec < 0) {
    // A width without decimals shows a whole number: 2.7 in width 5 gives "    3".
    dec = 0;
  }
  return Text::fromBytes(formatNumber(x, width, dec, zeroPad));
}

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// ---- numbers

Text str(const Value& n, int width, int dec) { return strImpl(n, width, dec, false, "STR"); }
Text str(double n, int width, int dec) { return strImpl(Value(n), width, dec, false, "STR"); }
Text strZero(const Value& n, int width, int dec) { return strImpl(n, width, dec, true, "STRZERO"); }

// Reads the number a text begins with and stops at the first byte that does not belong to it. The
// digits after the point become the decimals of the result: " 12.50kg" gives 12.5 with 2 decimals.
// Exponents are not read, so "1e5" gives 1.
Value val(const Text& t) {
  const std::string& s = t.bytes();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string num;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
  std::size_t digitsAt = num.size();
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++];
  int dec = 0;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      num += s[i++];
      ++dec;
    }
  }
  // digitsAt lies behind the sign, so an empty text or a lone sign gives 0.
  double v = num.size() > digitsAt ? std::strtod(num.c_str(), nullptr) : 0.0;
  if (v == 0.0) v = 0.0;  // no negative zero
  return computed(v, dec);
}

// Cuts toward zero, so -2.7 gives -2, where rounding down would give -3.
Value intPart(const Value& n) { return computed(std::trunc(number(n, "INT")), 0); }

double roundDecimal(double n, int dec) {
  // Where n * 10^dec lies clearly away from a half, its nearest whole number gives the digits the
  // shortest decimal text rounds to, and that number over 10^dec is the double the text reads back
  // as (both are the nearest to the decimal value). Near a half only the text decides.
  static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // The range check also guards the index into kScale. Negative decimals, more than 15 of them and
  // non-finite numbers go by the text below.
  if (dec >= 0 && dec <= 15 && std::isfinite(n)) {
    const double scale = kScale[dec], y = n * scale;
    // Below 2^52 a double still has bits for a fraction, so floor and the difference are exact.
    if (std::fabs(y) < 0x1p52) {
      const double whole = std::floor(y), frac = y - whole;
      // The margin grows with y because the error of the multiplication does. 2.675 to 2 decimals
      // gives y at about 267.5, within the margin of some 1.2e-9, so the text decides. 2.67 to 1
      // decimal gives 26.7, which is 0.2 away from the half, and the quick way answers 27 / 10.
      if (std::fabs(frac - 0.5) > std::fabs(y) * 0x1p-40 + 0x1p-30) {
        // floor also serves negative numbers: -2.7 has whole -3 and frac 0.3 and so gives -3.
        const double r = (frac < 0.5 ? whole : whole + 1) / scale;
        // Turns a negative zero into a plain one.
        return r == 0 ? 0.0 : r;
      }
    }
  }
  return detail::fixedToDouble(detail::toFixed(n, dec));
}

// Negative decimals round before the point. The result is then stated with 0 decimals, as there is
// no negative number of them to show.
Value round(const Value& n, int dec) {
  if (dec > limits::kMaxDecimals || dec < -limits::kMaxDecimals) argumentError("ROUND", {n, Value(dec)});
  return computed(roundDecimal(number(n, "ROUND"), dec), dec > 0 ? dec : 0);
}

Value abs(const Value& n) {
  double x = std::fabs(number(n, "ABS"));
  return Value::number(x, n.width(), n.dec());
}

// Two numbers or two dates; any mixture is an error. Equal values give the first, and the chosen
// value is returned as a whole, with its own width and decimals.
Value min(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return b.num() < a.num() ? b : a;
  if (a.isDate() && b.isDate()) return b.date() < a.date() ? b : a;
  argumentError("MIN", {a, b});
}

Value max(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return b.num() > a.num() ? b : a;
  if (a.isDate() && b.isDate()) return b.date() > a.date() ? b : a;
  argumentError("MAX", {a, b});
}

Value mod(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) argumentError("MOD", {a, b});
  double x = a.num(), y = b.num();
  int dec = std::max(decimalsOf(a), decimalsOf(b));
  // A divisor of 0 gives back the dividend and no error; fmod would answer NaN.
  if (y == 0) return computed(x, dec);
  double r = std::fmod(x, y);
  // fmod follows the sign of the dividend, but the result here follows the divisor: -7 mod 3 goes
  // from -1 to 2, and 7 mod -3 from 1 to -2.
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return computed(r, dec);
}

// ---- texts

Text upper(const Text& t) { return t.upper(); }
Text lower(const Text& t) { return t.lower(); }
Text trim(const Text& t) { return rTrim(t); }
// Removes blanks only; tabs and line ends stay. A text of blanks alone becomes empty.
Text rTrim(const Text& t) {
  std::size_t e = t.bytes().find_last_not_of(' ');
  return Text::fromBytes(e == std::string::npos ? "" : t.bytes().substr(0, e + 1));
}
Text lTrim(const Text& t) {
  std::size_t b = t.bytes().find_first_not_of(' ');
  return Text::fromBytes(b == std::string::npos ? "" : t.bytes().substr(b));
}
Text allTrim(const Text& t) { return lTrim(rTrim(t)); }

Text subStr(const Text& t, long start) { return subStr(t, start, static_cast<long>(t.size())); }

// A negative start counts from the end: -3 in "ABCDE" begins at "C". Start 0 means 1, and a start
// before the beginning is moved to it without shortening count.
Text subStr(const Text& t, long start, long count) {
  long size = static_cast<long>(t.size());
  long from = start > 0 ? start - 1 : start == 0 ? 0 : size + start;
  if (from < 0) from = 0;
  // Must come before substr, which throws when the position lies beyond the end.
  if (from >= size || count <= 0) return {};
  return Text::fromBytes(t.bytes().substr(from, static_cast<std::size_t>(std::min(count, size - from))));
}

Text left(const Text& t, long n) { return n <= 0 ? Text{} : Text::fromBytes(t.bytes().substr(0, n)); }
Text right(const Text& t, long n) {
  if (n <= 0) return {};
  // Without this limit the subtraction below would wrap around for n greater than the length.
  std::size_t k = std::min<std::size_t>(n, t.size());
  return Text::fromBytes(t.bytes().substr(t.size() - k));
}

long at(const Text& needle, const Text& hay) {
  // find would report an empty needle at the very beginning, which would come out as position 1.
  if (needle.empty()) return 0;
  std::size_t p = hay.bytes().find(needle.bytes());
  return p == std::string::npos ? 0 : static_cast<long>(p) + 1;
}
// Position of the last occurrence: "A" in "BANANA" gives 6, where at gives 2.
long rat(const Text& needle, const Text& hay) {
  if (needle.empty()) return 0;
  std::size_t p = hay.bytes().rfind(needle.bytes());
  return p == std::string::npos ? 0 : static_cast<long>(p) + 1;
}

long len(const Value& v) {
  if (v.isText()) return static_cast<long>(v.text().size());
  if (v.isArray()) return static_cast<long>(v.arr().size());
  argumentError("LEN", {v});
}

Text space(long n) {
  if (n > limits::kMaxText) argumentError("SPACE", {Value(n)});
  return n <= 0 ? Text{} : Text::repeat(' ', static_cast<std::size_t>(n));
}

Text replicate(const Text& t, long n) {
  std::string out;
  if (n <= 0 || t.empty()) return {};
  // Divides the limit instead of multiplying the sizes, so the test itself cannot overflow. The
  // line above has ruled out an empty text and with it a division by zero.
  if (n > limits::kMaxText / static_cast<long>(t.size())) argumentError("REPLICATE", {Value(t), Value(n)});
  out.reserve(t.size() * static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) out += t.bytes();
  return Text::fromBytes(std::move(out));
}

namespace {
// The text a Pad function pads: a number as its Str text without leading blanks.
std::string padSource(const Value& v, const char* op) {
  switch (v.type()) {
    case Type::Character: return v.text().bytes();
    case Type::Numeric: return lTrim(str(v)).bytes();
    case Type::Date: return dToC(v.date()).bytes();
    case Type::Logical: return v.logical() ? "T" : "F";
    case Type::Nil: return "";
    default: argumentError(op, {v});
  }
}
// where tells on which side the filling goes: negative behind the text, positive before it, 0 on
// both sides.
Text pad(const Value& v, long n, char fill, int where, const char* op) {
  if (n > limits::kMaxText) argumentError(op, {v, Value(n)});
  // Done before the test of n, so that an array, block or object is an error even when the result
  // would be empty.
  std::string s = padSource(v, op);
  if (n <= 0) return {};
  std::size_t w = static_cast<std::size_t>(n);
  // A text that is too long loses its end in all three Pad functions: PadL of "12345" to 3 gives
  // "123".
  if (s.size() >= w) return Text::fromBytes(s.substr(0, w));
  std::size_t total = w - s.size();
  // When centring leaves an odd number of places, the extra one goes behind: "AB" in 5 gets one
  // before and two after.
  std::size_t before = where < 0 ? 0 : where > 0 ? total : total / 2;
  return Text::fromBytes(std::string(before, fill) + s + std::string(total - before, fill));
}
}  // namespace

Text padR(const Value& v, long n, char fill) { return pad(v, n, fill, -1, "PADR"); }
Text padL(const Value& v, long n, char fill) { return pad(v, n, fill, 1, "PADL"); }
Text padC(const Value& v, long n, char fill) { return pad(v, n, fill, 0, "PADC"); }

// start and count both refer to occurrences, not positions. In "aXaXa", replacing "X" by "-" with
// start 2 and count 1 gives "aXa-a". A negative count sets no limit.
Text strTran(const Text& t, const Text& search, const Text& replace, long start, long count) {
  const std::string& s = t.bytes();
  const std::string& f = search.bytes();
  // An empty search text would be found at the same place again and again, and the loop would not
  // end.
  if (f.empty() || count == 0) return t;
  if (start < 1) start = 1;
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  long seen = 0, done = 0;
  for (;;) {
    std::size_t hit = s.find(f, pos);
    if (hit == std::string::npos) break;
    ++seen;
    out.append(s, pos, hit - pos);
    if (seen >= start && (count < 0 || done < count)) {
      out += replace.bytes();
      ++done;
    } else {
      out += f;
    }
    // Tested at each occurrence, so that a replacement that swells the text is stopped on the way.
    if (out.size() > static_cast<std::size_t>(limits::kMaxText)) argumentError("STRTRAN", {t, search, replace});
    // The search goes on behind the occurrence in the source, so inserted text is never searched
    // itself.
    pos = hit + f.size();
  }
  out.append(s, pos, std::string::npos);
  return Text::fromBytes(std::move(out));
}

// The second modulo brings negative codes into 0 to 255: -1 gives 255, and 256 gives 0.
Text chr(long code) {
  return Text::fromBytes(std::string(1, static_cast<char>(((code % 256) + 256) % 256)));
}
int asc(const Text& t) { return t.empty() ? 0 : t.at(0); }
bool isDigit(const Text& t) { return !t.empty() && cp850::isDigit(t.at(0)); }
bool isAlpha(const Text& t) { return !t.empty() && cp850::isAlpha(t.at(0)); }
bool isUpper(const Text& t) { return !t.empty() && cp850::isUpper(t.at(0)); }
bool isLower(const Text& t) { return !t.empty() && cp850::isLower(t.at(0)); }

namespace {
// In code page 850 this byte is also a letter, so it counts as a soft return only with a line feed
// right behind it.
constexpr char kSoftCR = static_cast<char>(141);

// The runtime's word wrap, one line at a time: answers the number of lines and puts the text of
// line `want` (1-based; 0 none) into *wanted. Memory is one line, time linear in the text, whatever
// the width and tab size.
long wrapLines(const std::string& s, long width, long tabSize, bool wrap, long want = 0,
               std::string* wanted = nullptr) {
  // With width 0 no character would ever fit and the loop would stand still; tab size 0 would
  // divide by zero.
  if (width < 1) width = 1;
  if (tabSize < 1) tabSize = 1;
  long count = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const bool keep = ++count == want;
    std::string line;  // only for the wanted line
    // blankAt is a column of the line and blankFrom an index into the source. They drift apart
    // through tabs and skipped soft returns, so both are needed.
    long len = 0, blankAt = -1;
    std::size_t blankFrom = 0;  // source index of the last blank
    while (i < s.size()) {
      char c = s[i];
      // Only the pair ends a line; a lone return or line feed takes up a column like any
      // character. A pair at the very end of the text starts no further line.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
        i += 2;
        break;
      }
      if (c == kSoftCR && i + 1 < s.size() && s[i + 1] == '\n') {  // an earlier wrap's mark
        i += 2;
        continue;
      }
      const bool blank = c == ' ' || c == '\t';
      // A tab reaches to the next stop: with tab size 4 and 5 columns filled it takes 3.
      const long piece = c == '\t' ? tabSize - len % tabSize : 1;
      if (len + piece > width) {
        if (blank) {  // a blank at the edge belongs to this line
          ++i;
        } else if (wrap && blankAt >= 0) {
          // Goes back behind the last blank, so the broken word starts the next line whole. "HELLO
          // WORLD" in width 8 overflows at "R", and the line is cut back to "HELLO ". Without a
          // blank, or with wrap off, the line simply ends at the width.
          i = blankFrom + 1;
          if (keep) line.resize(static_cast<std::size_t>(blankAt + 1));
        }
        break;
      }
      if (blank) {
        blankAt = len + piece - 1;
        blankFrom = i;
      }
      if (keep) line.append(static_cast<std::size_t>(piece), c == '\t' ? ' ' : c);
      len += piece;
      ++i;
    }
    if (keep) {
      *wanted = std::move(line);
      // Stops here with count equal to want, by which memoLine knows that the line exists.
      return count;
    }
  }
  return count;
}
}  // namespace

Text hardCR(const Text& t) {
  std::string s = t.bytes();
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == kSoftCR && s[i + 1] == '\n') s[i] = '\r';
  return Text::fromBytes(std::move(s));
}

long mlCount(const Text& t, long width, long tabSize, bool wrap) { return wrapLines(t.bytes(), width, tabSize, wrap); }

Text memoLine(const Text& t, long width, long line, long tabSize, bool wrap) {
  if (width > limits::kMaxText) argumentError("MEMOLINE", {t, Value(width)});
  if (line < 1) return {};
  std::string s;
  // A line beyond the last gives an empty text, whereas an existing blank line gives width blanks.
  if (wrapLines(t.bytes(), width, tabSize, wrap, line, &s) != line) return {};
  if (static_cast<long>(s.size()) < width) s.append(static_cast<std::size_t>(width) - s.size(), ' ');
  return Text::fromBytes(std::move(s));
}

// ---- any value

bool empty(const Value& v) {
  // Blank texts, 0, false, NIL, the empty date and an array without elements are empty; blocks and
  // objects never are.
  switch (v.type()) {
    case Type::Nil: return true;
    case Type::Character:
      for (char c : v.text().bytes())
        if (!isBlankByte(c)) return false;
      return true;
    case Type::Numeric: return v.num() == 0;
    case Type::Date: return v.date().empty();
    case Type::Logical: return !v.logical();
    case Type::Array: return v.arr().empty();
    case Type::Block:
    case Type::Object: return false;
  }
  return false;
}

char valType(const Value& v) { return v.typeLetter(); }

// ---- dates

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}
}  // namespace

Date dateFromYmd(int y, int m, int d) {
  // The month is tested before daysIn uses it as an index. Dates such as 30 February give the
  // empty date.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return Date{};
  // Counts the year from March, so that the leap day comes last: January and February become
  // months 10 and 11 of the year before. 1 January 2000 gives a = 1, yy = 6799, mm = 10 and the
  // day number 2451545.
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

// The inverse of dateFromYmd: takes off centuries, then years, then months, again counted from
// March. For 2451545 this leaves b = 67, d = 99, e = 306 and m = 10, which the last lines turn
// into 1 January 2000.
Ymd ymd(Date date) {
  if (!date.inCalendar()) return {};
  int a = date.jd + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  Ymd r;
  r.day = e - (153 * m + 2) / 5 + 1;
  r.month = m + 3 - 12 * (m / 10);
  r.year = 100 * b + d - 4800 + m / 10;
  return r;
}

int day(Date d) { return ymd(d).day; }
int month(Date d) { return ymd(d).month; }
int year(Date d) { return ymd(d).year; }

Text cMonth(Date d) {
  static const char* const names[] = {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli",
                                      "August", "September", "Oktober", "November", "Dezember"};
  int m = month(d);
  // Month 0 stands for a date outside the calendar and would index before the array.
  return m == 0 ? Text{} : Text(names[m - 1]);
}

// 1 is Sunday and 7 Saturday: day number 2451545, a Saturday, gives 6 + 1. A date outside the
// calendar gives 0.
int dow(Date d) { return d.inCalendar() ? (d.jd + 1) % 7 + 1 : 0; }

namespace {
bool isFormatLetter(char c, char l) { return c == l || c == l - 'a' + 'A'; }

// Writes the date into a format of d, m and y runs (blanks for the empty date).
std::string formatDate(Date date, const std::string& f) {
  Ymd v = ymd(date);
  std::string out;
  for (std::size_t i = 0; i < f.size();) {
    char c = f[i];
    char kind = isFormatLetter(c, 'd') ? 'd' : isFormatLetter(c, 'm') ? 'm' : isFormatLetter(c, 'y') ? 'y' : 0;
    if (!kind) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 0;
    while (i + run < f.size() && isFormatLetter(f[i + run], kind)) ++run;
    i += run;
    // Blanks in the length of the run keep the text of an empty date as long as that of a filled
    // one.
    if (!date.inCalendar()) {
      out.append(run, ' ');
      continue;
    }
    int n = kind == 'd' ? v.day : kind == 'm' ? v.month : v.year;
    std::string digits = std::to_string(n);
    if (digits.size() < run) digits.insert(0, run - digits.size(), '0');
    out += digits.substr(digits.size() - run);  // "yy" keeps the last two digits
  }
  return out;
}

// Order of day, month and year in a date format, e.g. "dmy".
std::string partOrder(const std::string& f) {
  std::string order;
  for (char c : f) {
    char k = isFormatLetter(c, 'd') ? 'd' : isFormatLetter(c, 'm') ? 'm' : isFormatLetter(c, 'y') ? 'y' : 0;
    if (k && order.find(k) == std::string::npos) order += k;
  }
  return order.size() == 3 ? order : "dmy";
}

// Up to two digits fall into the hundred years that begin with the epoch: with 1950, 50 means 1950
// and 49 means 2049. The digits as written decide, so "0049" stays the year 49.
int yearWithEpoch(int y, std::size_t digits) {
  if (digits > 2) return y;
  int e = settings::epoch();
  int full = e / 100 * 100 + y;
  return full < e ? full + 100 : full;
}

// Whatever is not a digit separates the parts, so the separators need not match the format. Nine
// digits at most go into a part, which keeps it within an int.
Date dateFromParts(const std::string& text, const std::string& order) {
  int part[3] = {0, 0, 0};
  std::size_t yearDigits = 0;
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 9) part[k] = part[k] * 10 + (text[i++] - '0');
    // Fewer than three numbers make no date; so does "010224", which is read as a single number.
    if (i == start) return Date{};
    if (order[k] == 'y') yearDigits = i - start;
  }
  int d = 0, m = 0, y = 0;
  for (int k = 0; k < 3; ++k) (order[k] == 'd' ? d : order[k] == 'm' ? m : y) = part[k];
  return dateFromYmd(yearWithEpoch(y, yearDigits), m, d);
}
}  // namespace

Text dToC(Date d) { return Text::fromBytes(formatDate(d, settings::effectiveDateFormat().bytes())); }

Date cToD(const Text& t) { return dateFromParts(t.bytes(), partOrder(settings::dateFormat().bytes())); }

// Independent of the date settings, and the texts sort in the order of the dates. The empty date
// gives eight blanks, which sToD reads back as empty.
Text dToS(Date d) { return Text::fromBytes(formatDate(d, "yyyymmdd")); }

Date sToD(const Text& t) {
  const std::string& s = t.bytes();
  // Only the first eight bytes are read; what follows them is ignored.
  if (s.size() < 8) return Date{};
  int n[8];
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return Date{};
    n[i] = s[i] - '0';
  }
  return dateFromYmd(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

// ---- clock

namespace {
std::mutex gClockMutex;
Clock gClock;

LocalTime systemNow() {
  auto tp = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(tp);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Taken from the same instant as the parts above, so that the hundredths belong to the second.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000;
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                   static_cast<int>(ms / 10)};
}
}  // namespace

// An empty Clock brings back the system time.
void setClock(Clock c) {
  std::lock_guard lock(gClockMutex);
  gClock = std::move(c);
}

LocalTime now() {
  Clock c;
  {
    std::lock_guard lock(gClockMutex);
    // Copied under the lock and called outside it, so that a clock may itself call now or setClock
    // without a deadlock.
    c = gClock;
  }
  return c ? c() : systemNow();
}

Date today() {
  // Reads the clock once, so that day, month and year cannot come from two sides of midnight.
  LocalTime t = now();
  return dateFromYmd(t.year, t.month, t.day);
}

Text timeOfDay() {
  LocalTime t = now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return Text::fromBytes(buf);
}

// Seconds since midnight: 01:02:03.50 gives 3600 + 120 + 3 + 0.5 = 3723.5.
double seconds() {
  LocalTime t = now();
  return t.hour * 3600 + t.minute * 60 + t.second + t.hundredths / 100.0;
}

}  // namespace rt
