// Transform and its inverse: values shown under a picture "@functions template".
#include <cmath>
#include <cstdlib>

#include "rt/value/functions.h"
#include "rt/value/number_format.h"
#include "rt/value/settings.h"

namespace rt {

namespace {

struct Picture {
  std::string fn;    // function letters, upper-cased
  std::string tmpl;  // template
  bool has(char c) const { return fn.find(c) != std::string::npos; }
};

// "@E 9,999.99" splits at the first blank into the function E and the template 9,999.99. Without a
// blank, as in "@!", the template stays empty; without the @ the whole text is the template.
Picture parsePicture(const std::string& p) {
  Picture pic;
  if (!p.empty() && p[0] == '@') {
    std::size_t blank = p.find(' ');
    std::string f = p.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    for (char c : f) pic.fn += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (blank != std::string::npos) pic.tmpl = p.substr(blank + 1);
  } else {
    pic.tmpl = p;
  }
  return pic;
}

bool isDigitSlot(char c) { return c == '9' || c == '#' || c == '*' || c == '$'; }

// The layout of a numeric template: where its digit slots, separators and decimal point are.
struct NumTemplate {
  std::string t;
  std::size_t point = std::string::npos;  // index of the decimal point
  int intSlots = 0, decSlots = 0;
  // Characters of the template that carry the number (slots and separators of the number part).
  std::size_t firstSlot = std::string::npos;
  char fill = ' ';  // of unused integer positions: '*' or '$' when the template asks for it
  // Tells whether position i belongs to the number rather than to literal text. A second point, or
  // a comma before the first slot or after the point, is literal.
  bool numeric(std::size_t i) const {
    char c = t[i];
    if (isDigitSlot(c)) return true;
    if (c == '.') return i == point;
    if (c == ',') return firstSlot < i && (point == std::string::npos || i < point);
    return false;
  }
};

// Two passes are needed: the first finds the decimal point, so that the second can count each slot
// as integer or decimal. 9,999.99 gives 4 and 2.
NumTemplate numTemplate(const std::string& t) {
  NumTemplate nt;
  nt.t = t;
  // The decimal point is the first "." among the digits, so "Nr. 999" has none.
  for (std::size_t i = 0; i < t.size() && nt.point == std::string::npos; ++i) {
    if (isDigitSlot(t[i]) && nt.firstSlot == std::string::npos) nt.firstSlot = i;
    if (t[i] == '.' && (nt.firstSlot != std::string::npos || (i + 1 < t.size() && isDigitSlot(t[i + 1]))))
      nt.point = i;
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!isDigitSlot(t[i])) continue;
    // The first pass stops at the point, so in ".99" the first slot is found only here.
    if (nt.firstSlot == std::string::npos) nt.firstSlot = i;
    if (nt.point != std::string::npos && i > nt.point) {
      ++nt.decSlots;
    } else {
      ++nt.intSlots;
      if (t[i] == '*' || t[i] == '$') nt.fill = t[i];
    }
  }
  return nt;
}

// A numeric template in the shape Str would show the value in.
std::string strShapedTemplate(const Value& v) {
  // A stored width counts only when the decimals shown are the stored ones. Width 10 with 2
  // decimals leaves 10 - 3 = 7 integer slots; a narrow width still gets one.
  int dec = detail::defaultDecimals(v.num(), v.dec());
  int width = v.width() > 0 && v.dec() == dec ? v.width() : detail::defaultWidth(dec);
  int intW = std::max(1, width - (dec > 0 ? dec + 1 : 0));
  return std::string(intW, '9') + (dec > 0 ? "." + std::string(dec, '9') : "");
}

// E fixes the signs to comma and point regardless of the settings. transformNumber and
// untransformNumber both ask here, so a shown number is read back by the same rule.
void nationalSigns(const Picture& pic, char& decimal, char& thousands) {
  decimal = settings::decimalSign();
  thousands = settings::thousandsSign();
  if (pic.has('E')) {
    decimal = ',';
    thousands = '.';
  }
}

std::string overflowed(const NumTemplate& nt) {
  std::string out = nt.t;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (nt.numeric(i)) out[i] = '*';
  return out;
}

// Rounds to the template's decimals, then fills the integer slots of a copy from the right. The
// minus is set afterwards because its place depends on where the digits begin: -5 under "@E
// 9,999.99" gives "   -5,00".
std::string transformNumber(const Value& v, const Picture& pic) {
  NumTemplate nt = numTemplate(pic.tmpl.empty() ? strShapedTemplate(v) : pic.tmpl);
  char decimal, thousands;
  nationalSigns(pic, decimal, thousands);
  // Rounding comes before the size test because it can add a digit: 99.995 under "99.99" becomes
  // 100.00 and overflows.
  detail::Fixed f = detail::toFixed(v.num(), nt.decSlots);
  if (!f.finite) return overflowed(nt);
  bool zero = f.intDigits == "0" && f.fracDigits.find_first_not_of('0') == std::string::npos;
  // Zero is judged after rounding, so 0.004 under "@Z 9.99" is blank too.
  if (pic.has('Z') && zero) return std::string(nt.t.size(), ' ');
  bool zeroFill = pic.has('L');
  bool minus = f.negative && !pic.has('X') && !pic.has('(');
  std::string digits = f.intDigits;
  // A template such as ".99" has no integer slot, and the lone 0 would count as an overflow.
  if (digits == "0" && nt.intSlots == 0) digits.clear();
  // With L the minus takes one of the zero-filled slots and must fit among them; otherwise its
  // room is checked when it is placed.
  if (static_cast<int>(digits.size() + (minus && zeroFill ? 1 : 0)) > nt.intSlots) return overflowed(nt);

  std::string out = nt.t;
  // Integer slots right to left: digits, then fill.
  std::size_t intEnd = nt.point == std::string::npos ? out.size() : nt.point;
  int k = static_cast<int>(digits.size()) - 1;
  for (std::size_t i = intEnd; i-- > 0;) {
    char c = nt.t[i];
    if (!isDigitSlot(c)) continue;
    if (k >= 0) out[i] = digits[k--];
    else out[i] = zeroFill ? '0' : nt.fill;
  }
  // Separators show where a digit stands to their left, else the fill.
  for (std::size_t i = 0; i < intEnd; ++i) {
    if (nt.t[i] != ',' || !nt.numeric(i)) continue;
    // Finds the nearest slot to the left. 12 under "*,***" has a star there, so the comma turns
    // into a star as well: ***12.
    std::size_t j = i;
    while (j > 0 && !isDigitSlot(nt.t[j - 1])) --j;
    bool digitLeft = j > 0 && out[j - 1] >= '0' && out[j - 1] <= '9';
    char fill = j > 0 ? out[j - 1] : ' ';
    out[i] = digitLeft ? thousands : (fill == '*' || fill == '$') ? fill : ' ';
  }
  if (minus) {
    if (zeroFill) {
      // The size test counted the sign, so an integer slot exists and the search ends inside the
      // template. -5 under "@L 999" goes from 005 to -05.
      std::size_t first = 0;
      while (!isDigitSlot(nt.t[first])) ++first;
      out[first] = '-';
    } else {
      std::size_t p = 0;
      while (p < intEnd && !(isDigitSlot(nt.t[p]) && out[p] >= '0' && out[p] <= '9')) ++p;
      if (p == intEnd) {  // no integer digit shown (".99"): the sign goes before the point
        p = nt.point;
      }
      // The minus may only replace a blank or a fill character in front of the number. -5 under
      // "9" has neither and shows as a star.
      if (p == 0 || !(out[p - 1] == ' ' || out[p - 1] == '*' || out[p - 1] == '$')) return overflowed(nt);
      out[p - 1] = '-';
    }
  }
  if (nt.point != std::string::npos) {
    out[nt.point] = decimal;
    // toFixed was asked for decSlots decimals, so fracDigits holds exactly one digit for each slot
    // after the point.
    std::size_t k2 = 0;
    for (std::size_t i = nt.point + 1; i < out.size(); ++i)
      if (isDigitSlot(nt.t[i])) out[i] = f.fracDigits[k2++];
  }
  if (pic.has('B')) {
    std::size_t b = out.find_first_not_of(' ');
    if (b != std::string::npos && b > 0) out = out.substr(b) + std::string(b, ' ');
  }
  // The bracket needs a blank in front of the first character: -5 under "@( 999" gives " (5)".
  if (f.negative && pic.has('(')) {
    std::size_t b = out.find_first_not_of(' ');
    if (b == 0 || b == std::string::npos) return overflowed(nt) + ")";
    out[b - 1] = '(';
    out += ')';
  }
  if (f.negative && pic.has('X')) out += " DB";
  if (!f.negative && !zero && pic.has('C')) out += " CR";
  return out;
}

bool isDateLetter(char c) {
  return c == 'D' || c == 'd' || c == 'M' || c == 'm' || c == 'Y' || c == 'y';
}

std::string transformDate(Date d, const Picture& pic) {
  bool letters = false;
  for (char c : pic.tmpl) letters = letters || isDateLetter(c);
  if (!letters) return dToC(d).bytes();
  Ymd v = ymd(d);
  const std::string& t = pic.tmpl;
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    if (!isDateLetter(t[i])) {
      out += t[i++];
      continue;
    }
    char kind = static_cast<char>(t[i] | 0x20);
    std::size_t run = 0;
    while (i + run < t.size() && (t[i + run] | 0x20) == kind) ++run;
    i += run;
    if (d.empty()) {
      out.append(run, ' ');
      continue;
    }
    std::string n = std::to_string(kind == 'd' ? v.day : kind == 'm' ? v.month : v.year);
    // Short numbers get leading zeros and long ones keep their last digits: day 5 under dd is 05,
    // year 2024 under yy is 24.
    if (n.size() < run) n.insert(0, run - n.size(), '0');
    out += n.substr(n.size() - run);
  }
  return out;
}

// transformText and the Character case of untransform share this set, so the literals that R
// inserts are the ones removed again.
bool isTextSlot(char c) {
  switch (c) {
    case 'A': case 'N': case 'X': case '9': case '#': case '!': case 'L': case 'Y':
    case 'a': case 'n': case 'x': case 'l': case 'y':
      return true;
    default:
      return false;
  }
}

std::string transformText(const Text& text, const Picture& pic) {
  bool allUpper = pic.has('!');
  if (pic.tmpl.empty()) return (allUpper ? text.upper() : text).bytes();
  const std::string& s = text.bytes();
  bool insert = pic.has('R');
  std::string out;
  std::size_t si = 0;
  for (char c : pic.tmpl) {
    if (isTextSlot(c)) {
      unsigned char ch = si < s.size() ? static_cast<unsigned char>(s[si]) : ' ';
      ++si;
      out += static_cast<char>(allUpper || c == '!' ? cp850::upper(ch) : ch);
    } else {
      out += c;
      // Without R a literal covers a character of the text: 12345 under "99-99" gives 12-45, with
      // R 12-34.
      if (!insert) ++si;
    }
  }
  return out;
}

}  // namespace

Text transform(const Value& v, const Text& picture) {
  Picture pic = parsePicture(picture.bytes());
  switch (v.type()) {
    case Type::Nil: return {};
    case Type::Numeric: return Text::fromBytes(transformNumber(v, pic));
    case Type::Date: return Text::fromBytes(transformDate(v.date(), pic));
    case Type::Character: return Text::fromBytes(transformText(v.text(), pic));
    case Type::Logical: {
      bool yes = pic.has('Y') || pic.tmpl.find_first_of("Yy") != std::string::npos;
      return yes ? Text(v.logical() ? "Y" : "N") : Text(v.logical() ? "T" : "F");
    }
    default: throw Error(ErrorCode::Argument, "Argument error", "TRANSFORM", {v, Value(picture)});
  }
}

namespace {

Value untransformNumber(const std::string& s, const Picture& pic) {
  char decimal, thousands;
  nationalSigns(pic, decimal, thousands);
  NumTemplate nt = numTemplate(pic.tmpl);
  std::string num;
  bool negative = false, seenPoint = false;
  int dec = 0;
  // Literal text of the template is skipped where it stands; a left-justified or edited text
  // that no longer lines up with the template is read by its signs alone.
  bool aligned = !pic.has('B') && s.size() == nt.t.size();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (aligned && !nt.numeric(i)) continue;
    char c = s[i];
    // Thousands signs match none of the branches and drop out: 1.234,50 under E collects 1234.50.
    if (c >= '0' && c <= '9') {
      num += c;
      if (seenPoint) ++dec;
    } else if (c == decimal && !seenPoint) {
      num += '.';
      seenPoint = true;
    } else if (c == '-' || c == '(') {
      negative = true;
    }
  }
  std::size_t tail = s.find_last_not_of(' ');
  if (tail != std::string::npos && tail >= 2 && s.compare(tail - 1, 2, "DB") == 0 && pic.has('X')) negative = true;
  double n = num.empty() || num == "." ? 0.0 : std::strtod(num.c_str(), nullptr);
  if (negative && n != 0) n = -n;
  // With a template the number takes its width and decimals, not those typed: 1,5 under "@E
  // 999.99" is 1.5 with 2 decimals and width 3 + 3 = 6.
  if (!pic.tmpl.empty()) {
    dec = nt.decSlots;
    int width = nt.intSlots + (dec > 0 ? dec + 1 : 0);
    return Value::number(n, width, dec);
  }
  return Value::number(n, detail::defaultWidth(dec), dec);
}

Date untransformDate(const std::string& s, const Picture& pic) {
  bool letters = false;
  for (char c : pic.tmpl) letters = letters || isDateLetter(c);
  if (!letters) return cToD(Text::fromBytes(s));
  int part[3] = {0, 0, 0};  // d m y
  bool any[3] = {false, false, false};
  std::size_t yearDigits = 0;
  const std::string& t = pic.tmpl;
  for (std::size_t i = 0; i < t.size() && i < s.size(); ++i) {
    if (!isDateLetter(t[i])) continue;
    int k = (t[i] | 0x20) == 'd' ? 0 : (t[i] | 0x20) == 'm' ? 1 : 2;
    char c = s[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return Date{};
    part[k] = part[k] * 10 + (c - '0');
    any[k] = true;
    if (k == 2) ++yearDigits;
  }
  // A day, month or year without a single digit gives the empty date, as a stray character does
  // above.
  if (!any[0] || !any[1] || !any[2]) return Date{};
  int y = part[2];
  // With epoch 1930, 24 is first 1924, which lies before the epoch, and so becomes 2024; 95 stays
  // 1995.
  if (yearDigits <= 2) {
    int e = settings::epoch();
    y = e / 100 * 100 + y;
    if (y < e) y += 100;
  }
  return dateFromYmd(y, part[1], part[0]);
}

}  // namespace

Value untransform(const Text& shown, const Text& picture, Type type) {
  Picture pic = parsePicture(picture.bytes());
  const std::string& s = shown.bytes();
  switch (type) {
    case Type::Numeric: return untransformNumber(s, pic);
    case Type::Date: return Value(untransformDate(s, pic));
    case Type::Logical: {
      std::size_t b = s.find_first_not_of(' ');
      char c = b == std::string::npos ? 'F' : s[b];
      return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y' || c == 'J' || c == 'j');
    }
    case Type::Character: {
      // Without R, transformText has covered characters with the literals, so the text is returned
      // as shown. With R, characters beyond the template are kept.
      if (!pic.has('R') || pic.tmpl.empty()) return Value(shown);
      std::string out;
      for (std::size_t i = 0; i < s.size(); ++i)
        if (i >= pic.tmpl.size() || isTextSlot(pic.tmpl[i])) out += s[i];
      return Value(Text::fromBytes(out));
    }
    default: return Value();
  }
}

}  // namespace rt
