/*
 * Holds one value while it is typed over in a character buffer whose layout comes from a picture.
 * Taking the focus reads the value through the block, turns the picture into a mask with one entry
 * per character position and renders the buffer from it. A key goes through put(), which sends
 * numbers to a reader of whole typed numbers, date separators to their own step and the rest to
 * the checked single-character path. assign() turns the buffer back into a value and hands it to
 * the block; losing the focus only drops the buffer, so storing has to come first. Cursor
 * positions are 1-based while mask and buffer indexes are 0-based, and the editing steps rely on
 * both having the same length.
 */
#include "rt/value/get.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "rt/value/functions.h"
#include "rt/value/settings.h"

namespace rt {

namespace {

using settings::decimalSign;
using settings::epoch;
using settings::thousandsSign;

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Civil date <-> Julian day number.
std::int32_t julianDay(int y, int m, int d) {
  // Years are counted from March, so that the leap day is the last day of a year: a is 1 for
  // January and February, which belong to the year before. For 1.1.2000: a = 1, yy = 6799, mm =
  // 10, and the sum gives 2451545.
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
void civil(std::int32_t jd, int& y, int& m, int& d) {
  // Takes off the periods of the calendar in turn: 146097 days are 400 years, 1461 days are 4
  // years, and 153 days are 5 months counted from March. The last lines turn the March-based month
  // and year back, the exact reverse of julianDay().
  int a = jd + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int dd = (4 * c + 3) / 1461;
  int e = c - 1461 * dd / 4;
  int mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}
bool validDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it indexes the table below; the range of years keeps a date
  // within four digits.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The digits of |v| rounded half away from zero at `dec` decimals, taken from the shortest decimal
// text of the double, so 2.675 rounds to 2.68 although its binary value lies below.
void decimalDigits(double v, int dec, std::string& intPart, std::string& fracPart) {
  // Fixed notation of a double can need 309 whole digits or well over 300 decimals, hence the
  // large buffer.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  std::string s(buf, r.ptr);
  auto dot = s.find('.');
  std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  // The first dropped digit decides and has to be read before resize() cuts it off. With 2.675 and
  // dec = 2, fp is "675" and fp[2] is '5', so "267" is counted up to "268" and splits into 2 and
  // 68. dec must not be negative.
  bool up = static_cast<int>(fp.size()) > dec && fp[dec] >= '5';
  fp.resize(dec, '0');
  std::string all = ip + fp;
  if (up) {
    int i = static_cast<int>(all.size()) - 1;
    while (i >= 0 && all[i] == '9') all[i--] = '0';
    // The carry ran through every digit: 9.99 at one decimal goes from "99" to "00" and becomes
    // "100", that is 10 and 0.
    if (i < 0) all.insert(all.begin(), '1');
    else ++all[i];
  }
  intPart = all.substr(0, all.size() - dec);
  fracPart = all.substr(all.size() - dec);
  // The whole part keeps at least one digit, "0"; formatWith() recognises zero by exactly that
  // text.
  auto nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

// Types outside these four give 'U', for which buildMask() makes no positions, so such a value has
// nothing to edit.
char typeOf(const Value& v) {
  switch (v.type()) {
    case Type::Character: return 'C';
    case Type::Numeric: return 'N';
    case Type::Date: return 'D';
    case Type::Logical: return 'L';
    default: return 'U';
  }
}

}  // namespace

Get::Get(BlockPtr block, Text name, Text picture, Value postBlock, Value preBlock)
    : block_(std::move(block)), name_(std::move(name)), picture_(std::move(picture)),
      postBlock_(std::move(postBlock)), preBlock_(std::move(preBlock)) {
  // Evaluates the block once already here, so the type is known before the entry gets the focus.
  type_ = typeOf(varGet());
}

// The block is both reader and writer: called without an argument it gives the value, with one
// argument (varPut) it takes the new one. Without a block the value is the default Value and
// storing does nothing.
Value Get::varGet() const { return block_ ? (*block_)() : Value{}; }

void Get::varPut(const Value& v) {
  if (block_) (*block_)(Args{v});
}

// ---------------------------------------------------------------- picture

Get::Mask Get::buildMask(const Value& v) const {
  // The layout follows the type of the value passed in, not type_, so a value can be formatted
  // without the state of the entry being touched. Function letters run from "@" to the first
  // blank; what follows is the template.
  Mask m;
  m.type = typeOf(v);
  const std::string& pic = picture_.bytes();
  std::string tmpl;
  std::size_t i = 0;
  if (!pic.empty() && pic[0] == '@') {
    for (i = 1; i < pic.size() && pic[i] != ' '; ++i) {
      switch (cp850::upper(static_cast<unsigned char>(pic[i]))) {
        case '!': m.fn.upper = true; break;
        case 'K': m.fn.clearOnFocus = true; break;
        case 'R': m.fn.noLiterals = true; break;
        case 'Z': m.fn.blankZero = true; break;
        case 'B': m.fn.leftAlign = true; break;
        case 'A': m.fn.lettersOnly = true; break;
        case 'D': m.fn.dateFormat = true; break;
        case 'L':
          m.fn.leadZeros = true;
          if (i + 1 < pic.size() && pic[i + 1] == '0') ++i;  // "@L0": the fill is always zero
          break;
        // The digits after S are stepped over here, so the loop does not meet them as function
        // letters; their number is not kept.
        case 'S':
          while (i + 1 < pic.size() && isDigit(static_cast<unsigned char>(pic[i + 1]))) ++i;
          break;
        default: break;  // E and letters without meaning for an entry
      }
    }
    if (i < pic.size()) ++i;  // the blank that ends the function part
  }
  // A picture of functions only, such as "@K", leaves an empty template, and each type then falls
  // back to a default layout below.
  tmpl = pic.substr(std::min(i, pic.size()));

  auto add = [&](Slot k, unsigned char c, char part = 0) { m.pos.push_back(Pos{k, c, part, 0}); };
  switch (m.type) {
    case 'C': {
      // Without a template the value itself sets the length: one position per character, so an
      // empty text has no position to type into.
      if (tmpl.empty()) {
        Slot k = m.fn.upper ? Slot::Upper : m.fn.lettersOnly ? Slot::Alpha : Slot::Any;
        for (std::size_t n = 0; n < v.text().size(); ++n) add(k, 'X');
      } else {
        for (unsigned char c : tmpl) {
          // The lower-case forms of five template letters act like the capitals. The unchanged c
          // is stored, so any other character, which is a literal, is shown as written.
          switch (c == 'a' || c == 'n' || c == 'x' || c == 'l' || c == 'y' ? c - 32 : c) {
            case '9': add(Slot::Digit, c); break;
            case '#': add(Slot::DigitSign, c); break;
            case 'A': add(Slot::Alpha, c); break;
            case 'N': add(Slot::AlNum, c); break;
            case 'X': add(m.fn.lettersOnly ? Slot::Alpha : Slot::Any, c); break;
            case '!': add(Slot::Upper, c); break;
            case 'L': add(Slot::Logical, c); break;
            case 'Y': add(Slot::YesNo, c); break;
            default: add(Slot::Literal, c); break;
          }
        }
      }
      break;
    }
    case 'N': {
      if (tmpl.empty()) {
        // The decimals come from the value if it carries them, else 0 for a whole number, else
        // from the settings. A width of 8 with 2 decimals leaves 8 - 3 = 5 whole places and gives
        // the template "99999.99".
        int dec = v.dec() >= 0 ? v.dec() : (v.num() == std::trunc(v.num()) ? 0 : settings::decimals());
        int width = v.width() > 0 ? v.width() : 10 + (dec > 0 ? dec + 1 : 0);
        int intDigits = std::max(1, width - (dec > 0 ? dec + 1 : 0));
        tmpl = std::string(intDigits, '9');
        if (dec > 0) tmpl += "." + std::string(dec, '9');
      }
      for (unsigned char c : tmpl) {
        // "$" and "*" are digit places too; their character is kept in the position because
        // formatWith() fills unused leading places with it.
        if (c == '9' || c == '#' || c == '$' || c == '*') {
          add(Slot::Digit, c);
          if (m.decimal >= 0) ++m.decimals;
        } else if (c == '.' && m.decimal < 0) {
          m.decimal = static_cast<int>(m.pos.size());
          add(Slot::Decimal, c);
        } else if (c == ',' && m.decimal < 0) {
          add(Slot::Thousands, c);
        } else {
          add(Slot::Literal, c);
        }
      }
      // Whole places are group 0 and decimals group 1. Inserting and deleting shift characters
      // within one group only, so no digit moves across the decimal sign.
      for (auto& p : m.pos) p.group = (m.decimal >= 0 && &p - m.pos.data() > m.decimal) ? 1 : 0;
      break;
    }
    case 'D': {
      // A template counts as a date layout only if it has a D, M or Y in it and "@D" is absent;
      // otherwise the date format in force gives the layout.
      bool letters = !m.fn.dateFormat && std::any_of(tmpl.begin(), tmpl.end(), [](unsigned char c) {
        c = cp850::upper(c);
        return c == 'D' || c == 'M' || c == 'Y';
      });
      std::string fmt = letters ? tmpl : settings::effectiveDateFormat().bytes();
      int group = 0;
      for (unsigned char c : fmt) {
        unsigned char u = cp850::upper(c);
        if (u == 'D' || u == 'M' || u == 'Y') {
          m.pos.push_back(Pos{Slot::Digit, '9', static_cast<char>(u), group});
        } else {
          // The group is raised before and after the literal, so the parts on both sides get
          // different groups: in "DD.MM.YYYY" the days are group 0, the months 2 and the year 4.
          // Typing or deleting in one part thus leaves the others alone.
          m.pos.push_back(Pos{Slot::Literal, c, 0, ++group});
          ++group;
        }
      }
      break;
    }
    case 'L': {
      for (unsigned char c : tmpl) {
        if (c == 'Y') add(Slot::YesNo, c);
        else if (c == 'L' || c == '!' || c == 'X' || c == 'N' || c == 'A') add(Slot::Logical, c);
        else add(Slot::Literal, c);
      }
      // A logical needs a place to type into: a template that is empty or has only literals gets
      // one T/F position at its end.
      if (std::none_of(m.pos.begin(), m.pos.end(), [](const Pos& p) { return p.kind != Slot::Literal; }))
        add(Slot::Logical, 'L');
      break;
    }
    default: break;
  }
  return m;
}

Text Get::formatWith(const Mask& m, const Value& v) {
  // One byte per mask position, blank until filled. This length is what lets the other methods use
  // one index for mask and buffer.
  std::string out(m.pos.size(), ' ');
  switch (m.type) {
    case 'C': {
      const std::string& t = v.text().bytes();
      std::size_t j = 0;
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        const Pos& p = m.pos[i];
        if (p.kind == Slot::Literal) {
          out[i] = static_cast<char>(p.ch);
          // With the template "999-99" the value "12345" shows as "123-5 ", because the literal
          // takes the place of the 4; with "@R 999-99" nothing is skipped and it shows as
          // "123-45".
          if (!m.fn.noLiterals) ++j;  // the literal stands in for the value's character
          continue;
        }
        unsigned char c = j < t.size() ? static_cast<unsigned char>(t[j]) : ' ';
        ++j;
        if (m.fn.upper || p.kind == Slot::Upper) c = cp850::upper(c);
        out[i] = static_cast<char>(c);
      }
      break;
    }
    case 'N': {
      double n = v.num();
      std::string ip, fp;
      decimalDigits(n, m.decimals, ip, fp);
      // Tested after rounding, so that -0.004 at two decimals counts as zero and gets no minus.
      bool zero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
      bool negative = n < 0 && !zero;
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        const Pos& p = m.pos[i];
        if (p.kind == Slot::Literal) out[i] = static_cast<char>(p.ch);
        else if (p.kind == Slot::Decimal) out[i] = decimalSign();
      }
      // Leaves the switch with the digit places still blank; literals and the decimal sign are
      // already in place.
      if (zero && m.fn.blankZero) break;
      // Decimals left to right after the decimal position.
      if (m.decimal >= 0) {
        std::size_t k = 0;
        for (std::size_t i = m.decimal + 1; i < m.pos.size(); ++i)
          if (m.pos[i].kind == Slot::Digit) out[i] = k < fp.size() ? fp[k++] : '0';
      }
      // The integer part right to left; the sign goes before the first digit.
      int end = m.decimal >= 0 ? m.decimal : static_cast<int>(m.pos.size());
      const std::string& digits = ip;
      bool overflow = false;
      int placed = 0;
      bool signPlaced = !negative;
      int last = -1;  // leftmost position used
      // Digits are placed from the decimal position leftwards and the minus takes the next free
      // digit place. For -1234.5 under "99,999.99" the places fill as 4, 3, 2, thousands sign, 1,
      // minus: "-1.234,50" with German signs.
      for (int i = end - 1; i >= 0; --i) {
        const Pos& p = m.pos[i];
        if (p.kind == Slot::Thousands) {
          // A thousands sign appears only while digits are still to come on its left, or when
          // zeros fill the rest.
          out[i] = placed < static_cast<int>(digits.size()) || m.fn.leadZeros ? thousandsSign() : ' ';
          continue;
        }
        if (p.kind != Slot::Digit) continue;
        if (placed < static_cast<int>(digits.size())) {
          out[i] = digits[digits.size() - 1 - placed];
          ++placed;
          last = i;
        } else if (!signPlaced && !m.fn.leadZeros) {
          out[i] = '-';
          signPlaced = true;
          last = i;
        } else if (m.fn.leadZeros) {
          out[i] = '0';
          last = i;
        } else {
          out[i] = p.ch == '*' || p.ch == '$' ? static_cast<char>(p.ch) : ' ';
        }
      }
      // Thousands signs left of the first digit are blank.
      for (int i = 0; i < end && i < last; ++i)
        if (m.pos[i].kind == Slot::Thousands && !m.fn.leadZeros) out[i] = ' ';
      // With zero fill all places are taken already, so the minus replaces the leftmost zero: -5
      // under "@L 9999" goes from "0005" to "-005". If a digit of the number stands there, it does
      // not fit.
      if (!signPlaced && m.fn.leadZeros) {
        int first = -1;
        for (int i = 0; i < end; ++i)
          if (m.pos[i].kind == Slot::Digit) { first = i; break; }
        if (first >= 0 && out[first] == '0') {
          out[first] = '-';
          signPlaced = true;
        } else {
          overflow = true;
        }
      }
      // A lone zero before the decimals may go when the template has no integer position.
      bool lostZero = digits == "0" && placed == 0;
      // Digits left over or a minus without a place mean overflow. The exception is 0.5 under
      // ".99", where the zero before the decimals may drop out.
      if ((placed < static_cast<int>(digits.size()) && !lostZero) || !signPlaced) overflow = true;
      if (overflow) {
        // The stars cover thousands and decimal signs as well; only literals stay readable.
        for (std::size_t i = 0; i < m.pos.size(); ++i)
          if (m.pos[i].kind != Slot::Literal) out[i] = '*';
        break;
      }
      if (m.fn.leftAlign) {
        // Shift the number's characters left over leading blanks, keeping literals in place.
        std::vector<int> slots;
        for (std::size_t i = 0; i < m.pos.size(); ++i)
          if (m.pos[i].kind != Slot::Literal) slots.push_back(static_cast<int>(i));
        std::string chars;
        for (int s : slots) chars += out[s];
        // Moves the leading blanks to the end, so "  12,50" becomes "12,50  ". The characters were
        // gathered without the literals and are dealt out again over the same places.
        auto nb = chars.find_first_not_of(' ');
        if (nb != std::string::npos) chars = chars.substr(nb) + std::string(nb, ' ');
        for (std::size_t k = 0; k < slots.size(); ++k) out[slots[k]] = chars[k];
      }
      break;
    }
    case 'D': {
      Date d = v.date();
      int y = 0, mo = 0, dd = 0;
      if (!d.empty()) civil(d.jd, y, mo, dd);
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        const Pos& p = m.pos[i];
        if (p.kind == Slot::Literal) {
          out[i] = static_cast<char>(p.ch);
          continue;
        }
        // The digits of an empty date stay blank while the separators are still shown.
        if (d.empty()) continue;
        // The k-th digit from the right of this part.
        int k = 0;
        // k is the number of places of the same part to the right, and n loses that many digits.
        // For 2026 the first Y of "YYYY" has k = 3 and shows 2; under "YY" k is 1 at first, which
        // gives 202 and then its last digit 2, so "26" appears.
        for (std::size_t j = i + 1; j < m.pos.size() && m.pos[j].part == p.part; ++j) ++k;
        int n = p.part == 'D' ? dd : p.part == 'M' ? mo : y;
        for (int s = 0; s < k; ++s) n /= 10;
        out[i] = static_cast<char>('0' + n % 10);
      }
      break;
    }
    case 'L': {
      bool b = v.logical();
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        const Pos& p = m.pos[i];
        if (p.kind == Slot::Literal) out[i] = static_cast<char>(p.ch);
        else if (p.kind == Slot::YesNo) out[i] = b ? 'Y' : 'N';
        else out[i] = b ? 'T' : 'F';
      }
      break;
    }
    default: break;
  }
  return Text::fromBytes(std::move(out));
}

Text Get::shown(const Mask& m, const Value& v) const {
  // Transform's text, so that the entry's text and the buffer agree; the mask's own formatting
  // where Transform adds characters the mask has no position for ("@C", "@X", "@(").
  if (m.type == 'C' || m.type == 'N' || m.type == 'D' || m.type == 'L') {
    Text t = transform(v, picture_);
    // The editing methods index mask and buffer alike, so a text of another length cannot serve as
    // the buffer.
    if (t.size() == m.pos.size()) return t;
  }
  return formatWith(m, v);
}

// Builds a fresh mask for the value, so this works without focus and leaves buffer and cursor
// alone.
Text Get::format(const Value& v) const { return shown(buildMask(v), v); }

Value Get::valueOf(const Mask& m, const std::string& b) const {
  // An untouched buffer stands for the value it was made from, exactly: a number with more
  // decimals than the picture shows, or one too wide for it ("**"), must not change by being
  // looked at.
  if (original_.typeLetter() == m.type) {
    std::string before = shown(m, original_).bytes();
    // The second comparison lets a buffer match that is shorter only by trailing blanks.
    if (before == b || before == b + std::string(before.size() > b.size() ? before.size() - b.size() : 0, ' '))
      return original_;
  }
  // Positions behind the end of a short buffer read as blanks.
  auto at = [&](std::size_t i) -> unsigned char {
    return i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
  };
  switch (m.type) {
    case 'C': {
      std::string t;
      std::size_t covered = 0;  // characters of the value that the mask stands for
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        // With "@R" the literals are not part of the value; without it they are stored like any
        // other character.
        if (m.pos[i].kind == Slot::Literal && m.fn.noLiterals) continue;
        t += static_cast<char>(at(i));
        ++covered;
      }
      // A template shorter than the value edits only its front; the rest stays.
      const std::string& orig = original_.text().bytes();
      // The value "ABCDEF" under "XXX", edited to "XYZ", comes back as "XYZDEF".
      if (orig.size() > covered) t += orig.substr(covered);
      return Value(Text::fromBytes(std::move(t)));
    }
    case 'N': {
      if (!m.fn.leftAlign) {
        // Transform's exact inverse, keeping the width and decimals the value had.
        std::string fitted = b;
        fitted.resize(m.pos.size(), ' ');
        Value n = untransform(Text::fromBytes(fitted), picture_, Type::Numeric);
        // The number goes back in the width and decimals it came with, not those of the picture; a
        // value without a width keeps what untransform() gave.
        if (original_.isNumber() && original_.width() > 0)
          return Value::number(n.num(), original_.width(), original_.dec() >= 0 ? original_.dec() : m.decimals);
        return n;
      }
      std::string ip, fp;
      bool negative = false;
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        unsigned char c = at(i);
        if (m.pos[i].kind == Slot::Digit) {
          bool inDecimals = m.decimal >= 0 && static_cast<int>(i) > m.decimal;
          if (isDigit(c)) (inDecimals ? fp : ip) += static_cast<char>(c);
          else if (inDecimals) fp += '0';
          else if (c == '-') negative = true;
        }
      }
      std::string s = (ip.empty() ? "0" : ip) + (fp.empty() ? "" : "." + fp);
      double n = 0;
      std::from_chars(s.data(), s.data() + s.size(), n);
      // Keeps a lone minus, or "-0", from giving a negative zero.
      if (negative && n != 0) n = -n;
      int width = original_.isNumber() && original_.width() > 0 ? original_.width() : -1;
      int dec = original_.isNumber() && original_.dec() >= 0 ? original_.dec() : m.decimals;
      // A number without a width of its own takes it from the mask: digit places plus the decimal
      // sign, so 7 for "9999.99". Thousands signs and literals do not count.
      if (width < 0) {
        width = 0;
        for (const Pos& p : m.pos) width += p.kind == Slot::Digit || p.kind == Slot::Decimal;
      }
      return Value::number(n, width, dec);
    }
    case 'D': {
      std::string parts[3];  // D M Y
      bool any = false;
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        if (m.pos[i].kind != Slot::Digit) continue;
        unsigned char c = at(i);
        // Blanks are left out, not read as zeros: " 5" is day 5.
        if (c == ' ') continue;
        any = true;
        if (!isDigit(c)) return Value(Date{});
        parts[m.pos[i].part == 'D' ? 0 : m.pos[i].part == 'M' ? 1 : 2] += static_cast<char>(c);
      }
      // A date needs all three parts; with one missing the result is the empty date.
      if (!any || parts[0].empty() || parts[1].empty() || parts[2].empty()) return Value(Date{});
      int d = std::stoi(parts[0]), mo = std::stoi(parts[1]), y = std::stoi(parts[2]);
      // Years of one or two digits go into the hundred years that start at the epoch. With epoch
      // 1980, 26 first becomes 1926, which lies before 1980, and so 2026; 85 becomes 1985.
      if (parts[2].size() <= 2) {
        int e = epoch();
        y += e / 100 * 100;
        if (y < e) y += 100;
      }
      if (!validDate(y, mo, d)) return Value(Date{});
      return Value(Date{julianDay(y, mo, d)});
    }
    case 'L': {
      for (std::size_t i = 0; i < m.pos.size(); ++i) {
        // The first position that is not a literal decides. T, Y and J are true; anything else, a
        // blank included, is false.
        if (m.pos[i].kind == Slot::Literal) continue;
        unsigned char c = cp850::upper(at(i));
        return Value(c == 'T' || c == 'Y' || c == 'J');
      }
      return Value(false);
    }
    default: return Value{};
  }
}

Value Get::unTransform() const {
  // Without a buffer the answer is the present value of the variable; with one, it is what
  // assign() would store, but nothing is stored here.
  if (!buffer_) return varGet();
  return valueOf(mask_, buffer_->bytes());
}

// ---------------------------------------------------------------- state

void Get::setBuffer(std::optional<Text> b) {
  // With the focus, the text is cut or padded to the mask so that every position has a byte.
  // Without it the text is kept at its own length.
  if (b && hasFocus_) b->bytes().resize(mask_.pos.size(), ' ');
  buffer_ = std::move(b);
}

void Get::load(const Value& v) {
  // original_ is the reference for the whole edit: valueOf() returns it for an untouched buffer,
  // and voidRun() and dropTyping() show it again. The type is taken anew, since the variable may
  // by now hold another one.
  original_ = v;
  type_ = typeOf(v);
  mask_ = buildMask(v);
  buffer_ = shown(mask_, v);
}

void Get::setFocus() {
  // A second call must not reload, or it would throw away what has been typed.
  if (hasFocus_) return;
  hasFocus_ = true;
  load(varGet());
  changed_ = false;
  wideRun_ = false;
  // The first key typed into a number replaces it, with or without "@K"; other types do so only
  // with "@K".
  clear_ = mask_.fn.clearOnFocus || type_ == 'N';
  typeOut_ = false;
  crossed_ = false;
  rejected_ = false;
  endRun();
  pos_ = firstEditable();
  // No position can be edited: the cursor still gets a valid place and typeOut_ is set from the
  // start.
  if (pos_ == 0) {
    pos_ = 1;
    typeOut_ = true;
  }
}

void Get::killFocus() {
  // Nothing is stored here; call assign() before if the typing is to count. changed_ keeps its
  // value.
  hasFocus_ = false;
  buffer_.reset();
  clear_ = false;
  typeOut_ = false;
  crossed_ = false;
  endRun();
}

void Get::reset() {
  // Reads the variable again and drops the typing, as if the focus had just been taken; without
  // focus only the flags and the cursor are reset.
  if (hasFocus_) {
    load(varGet());
    clear_ = mask_.fn.clearOnFocus || type_ == 'N';
  }
  changed_ = false;
  typeOut_ = false;
  crossed_ = false;
  endRun();
  pos_ = hasFocus_ ? std::max(1, firstEditable()) : 1;
}

void Get::updateBuffer() {
  if (!hasFocus_) return;
  crossed_ = false;
  endRun();
  // Unlike reset(), this leaves the cursor, clear_ and changed_ as they are.
  load(varGet());
  // The new value may have a shorter mask; a cursor more than one place behind its end goes back
  // to the start.
  if (pos_ > size() + 1) pos_ = std::max(1, firstEditable());
}

void Get::assign() {
  // Storing does not renew original_, so an untouched buffer writes back exactly the value that
  // was loaded.
  if (!hasFocus_ || !buffer_) return;
  varPut(valueOf(mask_, buffer_->bytes()));
}

// ---------------------------------------------------------------- positions

bool Get::editable(int p) const {
  // p is 1-based and any number is allowed. The signs of a number count as fixed positions here,
  // just like literals.
  if (p < 1 || p > size()) return false;
  Slot k = mask_.pos[p - 1].kind;
  return k != Slot::Literal && k != Slot::Decimal && k != Slot::Thousands;
}
int Get::firstEditable() const { return nextEditable(0); }
int Get::lastEditable() const { return prevEditable(size() + 1); }
// Looks strictly behind p, and prevEditable() strictly before it. Both return 0 when there is
// none, which cannot be mistaken for a position; p itself may lie outside the mask.
int Get::nextEditable(int p) const {
  for (int i = std::max(p + 1, 1); i <= size(); ++i)
    if (editable(i)) return i;
  return 0;
}
int Get::prevEditable(int p) const {
  for (int i = std::min(p - 1, size()); i >= 1; --i)
    if (editable(i)) return i;
  return 0;
}

std::vector<int> Get::groupFrom(int p) const {
  std::vector<int> out;
  if (!editable(p)) return out;
  // The result starts with p itself and is empty if p cannot be edited. Literals are skipped but
  // do not end the group: all positions of a text share group 0, so a shift there carries
  // characters across the literals.
  int g = mask_.pos[p - 1].group;
  for (int i = p; i <= size(); ++i)
    if (editable(i) && mask_.pos[i - 1].group == g) out.push_back(i);
  return out;
}

// ---------------------------------------------------------------- cursor

void Get::home() {
  // With clear_ off, the next key edits the shown value instead of blanking it. The other cursor
  // keys do the same.
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  int f = firstEditable();
  pos_ = f ? f : 1;
  typeOut_ = f == 0;
}

void Get::end() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  if (!buffer_) return;
  // Goes onto the last character that is not blank, not behind it; an entry that is all blank puts
  // the cursor at its first place.
  int last = 0;
  for (int i = 1; i <= size(); ++i)
    if (editable(i) && buffer_->bytes()[i - 1] != ' ') last = i;
  pos_ = last ? last : std::max(1, firstEditable());
}

void Get::left() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  // With no editable place to the left the cursor stays and typeOut_ reports it.
  int p = prevEditable(pos_);
  if (p) pos_ = p;
  else typeOut_ = true;
}

void Get::right() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  int last = lastEditable();
  if (pos_ >= last) {
    // Nowhere to go: the cursor stays on (or comes back to) the last editable position.
    if (last) pos_ = last;
    typeOut_ = true;
    return;
  }
  pos_ = nextEditable(pos_);
}

void Get::toDecPos() {
  // Ends the number being typed, while alignAtDecimal() alone leaves it running because
  // typeNumber() calls it in the middle of one.
  endRun();
  alignAtDecimal();
}

void Get::alignAtDecimal() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  if (!buffer_ || type_ != 'N') return;
  // Digits are typed from the left, so "12  ,  " has to be read as 12 and shown again as "  12,00"
  // before the decimals can follow.
  Value v = valueOf(mask_, buf());
  buffer_ = shown(mask_, v);
  if (mask_.decimal >= 0 && mask_.decimals > 0) {
    // decimal is a 0-based index, so decimal + 1 is the position of the sign itself and the search
    // starts behind it.
    pos_ = nextEditable(mask_.decimal + 1);
  } else {
    int p = mask_.decimal >= 0 ? prevEditable(mask_.decimal + 1) : lastEditable();
    pos_ = p ? p : 1;
  }
}

// ---------------------------------------------------------------- editing

std::optional<unsigned char> Get::accept(int p, unsigned char c) const {
  // Gives the byte to store, perhaps in upper case, or nothing when the key does not suit the
  // position. p has to lie within the mask, as it is not checked here.
  if (c < 32 || c == 127) return std::nullopt;
  const Pos& s = mask_.pos[p - 1];
  bool letter = cp850::isAlpha(c);
  bool digit = isDigit(c);
  auto up = [&](unsigned char x) -> unsigned char { return mask_.fn.upper ? cp850::upper(x) : x; };
  switch (s.kind) {
    case Slot::Digit:
      if (digit) return c;
      // Minus and blank are taken in any digit place of a number; whether the result fits its
      // field is tested later, in putChecked().
      if (type_ == 'N' && (c == '-' || c == ' ')) return c;
      if (type_ == 'D' && c == ' ') return c;
      return std::nullopt;
    case Slot::DigitSign:
      if (digit || c == ' ' || c == '-' || c == '+') return c;
      return std::nullopt;
    case Slot::Alpha:
      if (letter) return up(c);
      return std::nullopt;
    case Slot::AlNum:
      if (letter || digit) return up(c);
      return std::nullopt;
    case Slot::Any: return up(c);
    case Slot::Upper: return cp850::upper(c);
    case Slot::Logical: {
      unsigned char u = cp850::upper(c);
      if (u == 'T' || u == 'F' || u == 'Y' || u == 'N' || u == 'J') return u;
      return std::nullopt;
    }
    case Slot::YesNo: {
      unsigned char u = cp850::upper(c);
      if (u == 'Y' || u == 'N' || u == 'J') return u;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

void Get::blank() {
  std::string& b = buf();
  for (int i = 0; i < size(); ++i) {
    Slot k = mask_.pos[i].kind;
    // The decimal sign is written again and literals stay, but thousands signs go blank along with
    // the digits.
    if (k == Slot::Decimal) b[i] = decimalSign();
    else if (k != Slot::Literal) b[i] = ' ';
  }
}

void Get::put(unsigned char c, bool insertMode) {
  // tooWide_ speaks of the latest key only, so it is reset before each one.
  tooWide_ = false;
  if (type_ == 'N' && buffer_) typeNumber(c, insertMode);
  else if (type_ == 'D' && buffer_ && (c == '.' || c == ',' || c == '/' || c == '-')) dateSeparator();
  else putChecked(c, insertMode);
}

// A separator typed into a date ends the part before it, as a German reader writes dates: "1.5.26"
// is 01.05.26. The digits typed into the part are right-aligned with zeros, the next part is typed
// afresh; at a part's first position the part before is complete already ("01.05.2026"). After
// the last part nothing is left to end.
void Get::dateSeparator() {
  typeOut_ = false;
  rejected_ = false;
  crossed_ = false;
  int p = editable(pos_) ? pos_ : nextEditable(pos_);
  if (p == 0) {
    rejected_ = true;
    return;
  }
  // Take "1.5.26" typed over 24.12.2025 from the first place: the 1 gives "14", the "." makes it
  // "01" and blanks the month, "5." makes that "05" and blanks the year, and the two digits of
  // "26" then get their century from the epoch.
  std::string& b = buf();
  const int g = mask_.pos[p - 1].group;
  int start = p;
  while (start > 1 && editable(start - 1) && mask_.pos[start - 2].group == g) --start;
  const std::vector<int> part = groupFrom(start);
  auto blankFrom = [&](int from) {
    for (int i : groupFrom(from)) b[i - 1] = ' ';
  };
  // A separator at the start of a part means that the part before is complete, so only this part
  // is blanked and the cursor stays.
  if (p == start) {
    if (prevEditable(p) == 0) {  // nothing typed before the first part
      rejected_ = true;
      return;
    }
    blankFrom(p);
    changed_ = true;
    pos_ = p;
    return;
  }
  const int next = nextEditable(part.back());
  if (next == 0) {
    rejected_ = true;
    return;
  }
  std::string digits;
  // Only the digits left of the cursor were typed; old ones at or behind it do not count and are
  // replaced by the padded text.
  for (int i = start; i < p; ++i)
    if (isDigit(static_cast<unsigned char>(b[i - 1]))) digits += b[i - 1];
  digits.insert(0, part.size() - std::min(part.size(), digits.size()), '0');
  for (std::size_t k = 0; k < part.size(); ++k) b[part[k] - 1] = digits[k];
  blankFrom(next);
  changed_ = true;
  pos_ = next;
}

// Typing into a number that the first key cleared, or that was empty, is read as one German
// number: "," starts the decimals; "." does too ("3.50" is 3,50), but a third digit after it, or a
// "," or "." after three digits, makes it a thousands separator ("3.500,50" is 3500,50). A key that
// leaves no such reading is refused; a digit past the whole places gives back the value the entry
// had and refuses the rest of the typing, so that no number shorter than the one typed is stored.
void Get::typeNumber(unsigned char c, bool insertMode) {
  // Blankness is looked at only while no run is going on; otherwise a run with nothing in the
  // buffer yet would start again at each key.
  bool empty = !run_;
  for (int i = 1; empty && i <= size(); ++i) empty = !editable(i) || buf()[i - 1] == ' ';
  if (clear_ || empty) {
    run_ = true;
    void_ = false;
    wideRun_ = false;
    runSep_ = 0;
    runAfter_.clear();
    runWhole_ = runJoined_ = runNeg_ = runBroken_ = false;
    runBase_ = 0;
    runTyped_.clear();
  }
  const unsigned char dec = static_cast<unsigned char>(decimalSign());
  const unsigned char grp = dec == ',' ? '.' : ',';
  const bool sep = c == '.' || c == ',' || c == dec;
  if (!run_) {
    putChecked(c, insertMode);
    return;
  }
  typeOut_ = false;
  rejected_ = false;
  // After voidRun() later keys are no longer collected; after refuse() they still are.
  if (!void_ || runBroken_) runTyped_ += static_cast<char>(c);
  // What follows a refused key cannot be read with it ("3.50,1"): refused as well.
  auto refuse = [&] { rejected_ = void_ = runBroken_ = true; };
  if (void_) {
    rejected_ = true;
    return;
  }
  const int decimals = mask_.decimal >= 0 ? mask_.decimals : 0;
  // Joins the whole part typed before the separator with the three digits after it: 3 and "500"
  // give 3500.
  auto group = [&](const std::string& digits) { return runBase_ * 1000 + std::stod(digits); };
  if (sep) {
    // A second separator of any kind cannot follow the decimal sign.
    if (runSep_ == dec) return refuse();
    if (runSep_ == grp) {
      if (runAfter_.size() != 3 || !runWhole_) return refuse();
      // With three or more decimals in the picture the digits of "3.500" still stand as decimals.
      // Only the next separator proves them to be thousands, so the buffer is changed to 3500
      // first.
      if (!runJoined_ && !showWhole(group(runAfter_), runNeg_)) return voidRun();
    }
    // The old number has to go before the alignment, which reads the buffer as a value; otherwise
    // a separator as the first key would keep the old whole part.
    condClear();
    // A minus typed before the first digit belongs to the value also when the whole part is 0
    // ("-0,50", "-,75"): the re-alignment reads "-0" as 0.
    const bool negative = typedNegative();
    alignAtDecimal();
    if (negative && !signBeforeDigits()) return voidRun();
    runSep_ = c == dec ? dec : grp;
    runAfter_.clear();
    runJoined_ = false;
    if (runSep_ == grp) {
      // Keeps what stood before the "." in case it proves to be a thousands sign. The sign is held
      // apart because runBase_ is multiplied and added to as a positive number.
      runBase_ = std::trunc(std::fabs(valueOf(mask_, buf()).num()));
      runNeg_ = buf().find('-') != std::string::npos;
    }
    return;
  }
  // A minus is taken only before the first digit and the first separator.
  if (c == '-' && (runSep_ || runWhole_)) return refuse();
  if (!isDigit(c)) {
    putChecked(c, insertMode);
    return;
  }
  if (runSep_ == 0) {
    putChecked(c, insertMode);
    // Keeping the digits that fitted would store 1234 for a typed 12345, so the old value comes
    // back instead.
    if (rejected_) return voidRun();  // no whole place left for it
    runWhole_ = true;
    return;
  }
  // n is the place this digit takes after the separator. With two decimals, "3.500" puts the first
  // two digits into the decimals (3,50), and the third turns the number into 3500.
  const int n = static_cast<int>(runAfter_.size()) + 1;
  if (!runJoined_ && n <= decimals) {
    putChecked(c, insertMode);
    if (!rejected_) runAfter_ += static_cast<char>(c);
    return;
  }
  // Past the decimals a "." can only have been a thousands sign: its digits wait for the third.
  if (runSep_ == grp && !runJoined_ && n < 3 && runWhole_) {
    // The digit is only remembered and the buffer does not change: without decimals in the
    // picture, "3.5" still shows 3. openGroup() reports this state.
    runAfter_ += static_cast<char>(c);
    return;
  }
  if (runSep_ == grp && !runJoined_ && n == 3 && runWhole_) {
    if (!showWhole(group(runAfter_ + static_cast<char>(c)), runNeg_)) return voidRun();
    runAfter_ += static_cast<char>(c);
    runJoined_ = true;
    return;
  }
  // Reached, for example, by a third digit after "3,50" or a fourth one after "3.500".
  refuse();
}

// The buffer shows a whole number read from the typed keys; false when it has no room.
bool Get::showWhole(double whole, bool negative) {
  int slots = 0;
  for (int i = 0; i < (mask_.decimal >= 0 ? mask_.decimal : size()); ++i)
    slots += mask_.pos[i].kind == Slot::Digit;
  char digits[64];
  auto r = std::to_chars(digits, digits + sizeof digits, whole, std::chars_format::fixed, 0);
  // The minus needs a place of its own. A number too long for the text buffer ends here as well,
  // and nothing of the entry has been changed yet.
  if (r.ec != std::errc() || r.ptr - digits + (negative ? 1 : 0) > slots) return false;
  const int width = original_.isNumber() && original_.width() > 0 ? original_.width() : 0;
  const int dec = original_.isNumber() && original_.dec() >= 0 ? original_.dec() : mask_.decimals;
  const double n = negative ? -whole : whole;
  // A picture may be wider than the field behind it; str() shows with "*" that the field could not
  // hold the number.
  if (width > 0 && str(n, width, dec).bytes().find('*') != std::string::npos) return false;
  buffer_ = shown(mask_, Value::number(n, width > 0 ? width : slots + (dec > 0 ? dec + 1 : 0), dec));
  const int last = mask_.decimal >= 0 ? prevEditable(mask_.decimal + 1) : lastEditable();
  pos_ = last ? last : 1;
  changed_ = true;
  crossed_ = false;
  return true;
}

bool Get::typedNegative() const {
  // Needs a buffer. Only digit places before the decimal position are looked at, so a "-" that is
  // a literal of the template is not taken for a sign.
  const std::string& b = buffer_->bytes();
  const int end = mask_.decimal >= 0 ? mask_.decimal : size();
  for (int i = 0; i < end && i < static_cast<int>(b.size()); ++i)
    if (mask_.pos[i].kind == Slot::Digit && b[i] == '-') return true;
  return false;
}

// The minus in the blank place before the whole digits (before the last whole place when they are
// blank); false when the field has no place for it.
bool Get::signBeforeDigits() {
  if (typedNegative()) return true;
  std::string& b = buf();
  const int end = mask_.decimal >= 0 ? mask_.decimal : size();
  // With no whole digit in the buffer this stays at end, and the minus goes into the rightmost
  // whole place.
  int first = end;
  for (int i = 0; i < end; ++i)
    if (mask_.pos[i].kind == Slot::Digit && b[i] != ' ') {
      first = i;
      break;
    }
  for (int i = first - 1; i >= 0; --i) {
    if (mask_.pos[i].kind != Slot::Digit) continue;
    if (b[i] != ' ') return false;
    b[i] = '-';
    const int width = original_.isNumber() ? original_.width() : 0;
    const int dec = original_.isNumber() && original_.dec() >= 0 ? original_.dec() : mask_.decimals;
    // Tries a small negative number against the width of the field; if even that gives "*", the
    // minus is taken out again.
    if (width > 0 && str(-0.01, width, dec).bytes().find('*') != std::string::npos) {
      b[i] = ' ';
      return false;
    }
    changed_ = true;
    return true;
  }
  return false;
}

Text Get::bound(bool negative) const {
  int slots = 0;
  for (int i = 0; i < (mask_.decimal >= 0 ? mask_.decimal : size()); ++i)
    slots += mask_.pos[i].kind == Slot::Digit;
  const int width = original_.isNumber() && original_.width() > 0 ? original_.width() : 0;
  // The limit shows the fewer of the field's and the picture's decimals. A width of 8 with 2
  // decimals has 5 whole places, so a picture with room enough gives "höchstens 99.999,99" and,
  // with one place lost to the minus, "mindestens -9.999,99".
  const int dec = std::max(0, original_.isNumber() && original_.dec() >= 0 ? std::min(original_.dec(), mask_.decimals) : mask_.decimals);
  if (width > 0) slots = std::min(slots, width - (dec > 0 ? dec + 1 : 0));
  // The minus takes a place: of the field, or of the picture, whichever is the narrower.
  if (negative) --slots;
  slots = std::max(0, slots);
  std::string whole(static_cast<std::size_t>(slots), '9');
  if (whole.empty()) whole = "0";
  // Goes from right to left, so that a point already set does not move the places still to come:
  // "9999999" gets its points at 4 and then at 1.
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ".");
  std::string s = negative ? "mindestens -" : "höchstens ";
  s += whole;
  if (dec > 0) s += "," + std::string(static_cast<std::size_t>(dec), '9');
  // The wording above holds an umlaut in UTF-8 and has to be converted to the code page, unlike
  // buffer texts, which are bytes of it already.
  return Text::fromUtf8(s);
}

Text Get::widest() const {
  int slots = 0;
  for (int i = 0; i < (mask_.decimal >= 0 ? mask_.decimal : size()); ++i)
    slots += mask_.pos[i].kind == Slot::Digit;
  const int width = original_.isNumber() && original_.width() > 0 ? original_.width() : 0;
  const int dec = original_.isNumber() && original_.dec() >= 0 ? original_.dec() : mask_.decimals;
  if (width > 0) slots = std::min(slots, width - (dec > 0 ? dec + 1 : 0));
  // One step of the last decimal below the next power of ten: 5 places and 2 decimals give 100000
  // - 0.01 = 99999.99.
  const double n = std::pow(10.0, std::max(0, slots)) - std::pow(10.0, -std::min(dec, mask_.decimals));
  return allTrim(shown(mask_, Value::number(n, std::max(width, slots + (dec > 0 ? dec + 1 : 0)), dec)));
}

void Get::voidRun() {
  tooWide_ = true;
  wideRun_ = true;
  // The sign has to be noted before the next line replaces the buffer it stands in.
  if (buffer_ && buf().find('-') != std::string::npos) runNeg_ = true;
  buffer_ = shown(mask_, original_);
  pos_ = std::max(1, firstEditable());
  // The buffer shows the loaded value again, so nothing counts as changed; void_ makes
  // typeNumber() refuse the rest of the run.
  changed_ = false;
  crossed_ = false;
  typeOut_ = false;
  void_ = true;
  rejected_ = true;
}

void Get::putChecked(unsigned char c, bool insertMode) {
  // A number bound to a field of fixed width: a character that would make the value wider than the
  // field (a minus before all its whole places) is refused, as the field could not store it.
  const int width = type_ == 'N' && original_.isNumber() ? original_.width() : 0;
  if (width <= 0 || !buffer_) {
    putChar(c, insertMode);
    return;
  }
  // The key is tried out first and undone if the result is too wide. The flags belong to the saved
  // state, because putChar() may have blanked the old number and switched clear_ off.
  const std::string before = buf();
  const int pos = pos_;
  const bool clear = clear_, changed = changed_, crossed = crossed_;
  putChar(c, insertMode);
  // A refused key, or one that left the text the same, cannot have made the value wider.
  if (rejected_ || buf() == before) return;
  const int dec = original_.dec() >= 0 ? original_.dec() : mask_.decimals;
  if (str(valueOf(mask_, buf()).num(), width, dec).bytes().find('*') == std::string::npos) return;
  buf() = before;
  pos_ = pos;
  clear_ = clear;
  changed_ = changed;
  crossed_ = crossed;
  typeOut_ = false;
  rejected_ = true;
}

void Get::putChar(unsigned char c, bool insertMode) {
  typeOut_ = false;
  rejected_ = false;
  if (!buffer_) return;
  if (type_ == 'N' && (c == '.' || c == ',' || c == static_cast<unsigned char>(decimalSign()))) {
    // A separator is not stored as a character: it moves the cursor to the decimals. Blanking
    // comes first, or the alignment would bring back the old number.
    condClear();
    alignAtDecimal();
    return;
  }
  // A key that clears the entry goes to its first place wherever the cursor is; otherwise a cursor
  // on a literal moves on to the next place that takes a key.
  int p = clear_ ? firstEditable() : (editable(pos_) ? pos_ : nextEditable(pos_));
  if (p == 0) {  // behind the last position: nothing to type over
    rejected_ = true;
    return;
  }
  // Tested before anything is blanked, so that a refused key does not cost the old value.
  auto conv = accept(p, c);
  if (!conv) {
    rejected_ = true;
    return;
  }
  // The cursor came over the decimal sign only because the whole places were filled: a further
  // digit has no place left and would land in the decimals.
  if (crossed_ && p == pos_) {
    rejected_ = true;
    return;
  }
  crossed_ = false;
  if (clear_) {
    blank();
    clear_ = false;
  }
  std::string& b = buf();
  if (insertMode && type_ != 'L') {
    std::vector<int> g = groupFrom(p);
    // The last place of the group is the one a shift to the right would push out; if it is not
    // blank, there is no room.
    bool full = b[g.back() - 1] != ' ';
    bool numberDecimals = type_ == 'N' && mask_.decimal >= 0 && p - 1 > mask_.decimal;
    if (type_ == 'N' && !numberDecimals) {
      // The integer part of a number is right-aligned: a blank at or after the cursor takes the
      // shift; failing that, a leading blank makes room and the character goes before the cursor.
      auto blankAt = std::find_if(g.begin(), g.end(), [&](int i) { return b[i - 1] == ' '; });
      // With "12  " and the cursor on the 1, typing 5 shifts "12" into the blank and gives "512 ".
      if (blankAt != g.end()) {
        for (auto it = blankAt; it != g.begin(); --it) b[*it - 1] = b[*(it - 1) - 1];
        full = false;
        // The shift is done, and an empty g keeps the general shift further down from moving the
        // characters once more.
        g.clear();
      }
    }
    if (full && type_ == 'N' && !numberDecimals) {
      // Finds the leftmost whole place. With "  12" and the cursor on the 1, typing 5 moves the
      // places before the cursor one to the left and gives " 512"; the cursor stays on the 1.
      int first = g.front();
      for (int i = p - 1; i >= 1 && mask_.pos[i - 1].group == mask_.pos[p - 1].group; --i)
        if (editable(i)) first = i;
      if (first < p && b[first - 1] == ' ') {
        std::vector<int> left;
        for (int i = first; i < p; ++i)
          if (editable(i)) left.push_back(i);
        for (std::size_t k = 0; k + 1 < left.size(); ++k) b[left[k] - 1] = b[left[k + 1] - 1];
        b[left.back() - 1] = static_cast<char>(*conv);
        changed_ = true;
        pos_ = p;
        return;
      }
    }
    if (full && !numberDecimals) {
      // Inserting would push a character out of the field: refuse rather than lose it.
      rejected_ = true;
      return;
    }
    // Runs from the right, so that no character is overwritten before it is copied. Decimals come
    // here even when full and lose their last digit: 7 typed at the first decimal of "3,50" gives
    // "3,75".
    for (std::size_t k = g.empty() ? 0 : g.size() - 1; k > 0; --k) b[g[k] - 1] = b[g[k - 1] - 1];
  }
  b[p - 1] = static_cast<char>(*conv);
  changed_ = true;
  pos_ = p;
  int n = nextEditable(p);
  if (n) pos_ = n;
  else typeOut_ = true;
  // True when this key filled the last whole place and the cursor jumped the decimal sign: under
  // "99.9" the second digit takes it from position 2 to 4.
  crossed_ = type_ == 'N' && mask_.decimal >= 0 && p - 1 < mask_.decimal && n - 1 > mask_.decimal;
}

void Get::insert(unsigned char c) { put(c, true); }
void Get::overstrike(unsigned char c) { put(c, false); }

void Get::deleteAt(int p) {
  std::string& b = buf();
  if (type_ == 'L') {
    b[p - 1] = ' ';
    return;
  }
  // Pulls the rest of the group one place to the left and blanks its last place, so the 2 taken
  // out of "123,45" leaves "13 ,45". The decimals stay where they are.
  std::vector<int> g = groupFrom(p);
  for (std::size_t k = 0; k + 1 < g.size(); ++k) b[g[k] - 1] = b[g[k + 1] - 1];
  if (!g.empty()) b[g.back() - 1] = ' ';
}

void Get::backSpace() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  if (!buffer_) return;
  // Steps over literals and signs to the place before. At the first place nothing is deleted and
  // typeOut_ is set.
  int p = prevEditable(pos_);
  if (!p) {
    typeOut_ = true;
    return;
  }
  pos_ = p;
  deleteAt(p);
  changed_ = true;
}

void Get::del() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  if (!buffer_ || !editable(pos_)) return;
  deleteAt(pos_);
  changed_ = true;
}

void Get::delEnd() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  if (!buffer_) return;
  // Goes to the end of the entry, not of the group: from the whole part of a number the decimals
  // are blanked too.
  for (int i = std::max(pos_, 1); i <= size(); ++i)
    if (editable(i)) buf()[i - 1] = ' ';
  changed_ = true;
}

void Get::delWordRight() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  if (!buffer_ || !editable(pos_)) return;
  std::vector<int> g = groupFrom(pos_);
  const std::string& b = buf();
  std::size_t k = 0;
  while (k < g.size() && b[g[k] - 1] != ' ') ++k;  // the word
  // Blanks behind the word go with it only if another word follows in the group. "AB CD" from the
  // first place counts 2, then 3 with the blank, and becomes "CD   ".
  std::size_t blanks = k;
  while (blanks < g.size() && b[g[blanks] - 1] == ' ') ++blanks;
  if (blanks < g.size()) k = blanks;  // and the blanks up to the next word
  // Each deletion pulls the next character to the cursor, so the same position is deleted k times.
  for (std::size_t n = 0; n < k; ++n) deleteAt(pos_);
  if (k) changed_ = true;
}

void Get::delWordLeft() {
  typeOut_ = false;
  crossed_ = false;
  clear_ = false;
  endRun();
  if (!buffer_) return;
  int p = prevEditable(pos_);
  if (!p) {
    typeOut_ = true;
    return;
  }
  // At the start of a part the word is looked for in the part before, as p already lies there.
  int g = mask_.pos[p - 1].group;
  const std::string& b = buf();
  std::vector<int> run;  // editable positions left of the cursor in p's group, right to left
  for (int i = p; i >= 1; --i)
    if (editable(i) && mask_.pos[i - 1].group == g) run.push_back(i);
  std::size_t k = 0;
  while (k < run.size() && b[run[k] - 1] == ' ') ++k;
  while (k < run.size() && b[run[k] - 1] != ' ') ++k;
  if (!k) return;
  // The blanks next to the cursor and the word before them are counted; with the cursor on the C
  // of "AB CD" this gives 3 places from position 1, and "CD   " is left.
  int start = run[k - 1];
  pos_ = start;
  for (std::size_t n = 0; n < k; ++n) deleteAt(start);
  changed_ = true;
}

void Get::condClear() {
  // Does something only while the first key is still due, so the separator paths can call it each
  // time.
  if (!clear_ || !buffer_) return;
  blank();
  clear_ = false;
  changed_ = true;
  int f = firstEditable();
  pos_ = f ? f : 1;
}

bool Get::badDate() const {
  if (type_ != 'D' || !buffer_) return false;
  const std::string& b = buffer_->bytes();
  bool any = false;
  for (int i = 0; i < size(); ++i)
    if (mask_.pos[i].kind == Slot::Digit && i < static_cast<int>(b.size()) && b[i] != ' ') any = true;
  if (!any) return false;
  // Something was typed, yet it reads as the empty date, as "31.02.2026" does. An entry left blank
  // is not a bad date.
  return valueOf(mask_, b).date().empty();
}

bool Get::openGroup() const {
  const int decimals = mask_.decimal >= 0 ? mask_.decimals : 0;
  const char grp = decimalSign() == ',' ? '.' : ',';
  // True while digits after a thousands sign wait for the third one and the buffer cannot show
  // them all, as after "3.5" in a picture without decimals.
  return type_ == 'N' && buffer_ && run_ && !void_ && runSep_ == grp && !runJoined_ &&
         static_cast<int>(runAfter_.size()) > decimals;
}

Text Get::openGroupText() const {
  char digits[64];
  auto r = std::to_chars(digits, digits + sizeof digits, runBase_, std::chars_format::fixed, 0);
  // Puts the typing together from the run and not from the buffer: base 3 and the waiting "5" give
  // "3.5".
  std::string s = runNeg_ ? "-" : "";
  s.append(digits, r.ptr);
  s += decimalSign() == ',' ? '.' : ',';
  return Text::fromBytes(s + runAfter_);
}

void Get::dropTyping() {
  // Goes back to the value as loaded; the variable is neither read again nor written, and the
  // entry keeps the focus.
  buffer_ = shown(mask_, original_);
  pos_ = std::max(1, firstEditable());
  changed_ = false;
  crossed_ = false;
  endRun();
}

}  // namespace rt
