/*
 * Converts fixed-width record fields to values and back, after checking the field descriptions and
 * giving each its place in the record. The Layout constructor normalises names, types and sizes,
 * and decodeField and encodeField rely on that result. Dates pass through the YYYYMMDD key
 * functions, which in turn use the day-number arithmetic, and numbers are written through
 * formatNumber, whose empty result encodeField turns into an error.
 */
#include "rt/db/record.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "rt/value/error.h"

namespace rt::db {

Layout::Layout(std::vector<FieldDesc> fields) : fields_(std::move(fields)) {
  // Byte 0 is the deletion flag. With fields of 10 and 8 bytes the offsets are 1 and 11 and the
  // record length is 19.
  int off = 1;
  for (auto& f : fields_) {
    std::string n;
    for (char c : f.name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (n.empty() || n.size() > 10) throw Error(ErrorCode::Argument, "invalid field name \"" + f.name + "\"");
    for (char c : n)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        throw Error(ErrorCode::Argument, "invalid field name \"" + f.name + "\"");
    f.name = n;
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
    switch (f.type) {
      case 'C':
        if (f.len < 1 || f.len > 65535) throw Error(ErrorCode::Argument, "invalid length of field " + n);
        f.dec = 0;
        break;
      case 'N':
        // Decimals must leave room for the point and one digit before it: a length of 5 allows at
        // most 3, as in "9.999".
        if (f.len < 1 || f.len > 32 || f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2))
          throw Error(ErrorCode::Argument, "invalid length or decimals of field " + n);
        break;
      case 'D': f.len = 8; f.dec = 0; break;
      case 'L': f.len = 1; f.dec = 0; break;
      case 'M': f.len = 10; f.dec = 0; break;
      default: throw Error(ErrorCode::Argument, std::string("invalid type of field ") + n);
    }
    // Looks only at the fields before this one, whose names are already normalised, so "Name" and
    // "NAME " collide.
    for (auto& g : fields_) {
      if (&g == &f) break;
      if (g.name == n) throw Error(ErrorCode::Argument, "field name used twice: " + n);
    }
    f.offset = off;
    off += f.len;
  }
  if (off > 65535) throw Error(ErrorCode::Argument, "record too long");
  recLen_ = off;
}

int Layout::find(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (size_t i = 0; i < fields_.size(); ++i)
    if (namesEqual(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

bool Layout::hasMemo() const {
  for (auto& f : fields_)
    if (f.type == 'M') return true;
  return false;
}

Date dateFromYmd(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return Date{};
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > mdays[m - 1] + (m == 2 && leap ? 1 : 0)) return Date{};
  // Counts years from March, so a leap day falls at the end of its year. For 2000-01-01, a is 1,
  // yy 6799 and mm 10, which gives day 2451545.
  int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

void dateToYmd(Date dt, int& y, int& m, int& d) {
  if (dt.empty()) {
    y = m = d = 0;
    return;
  }
  // The inverse of dateFromYmd: b is the century, dd the year within it, e the day of the
  // March-based year. Day 2451545 gives b 67, dd 99, e 306 and mm 10, hence 2000-01-01.
  int a = dt.jd + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
  int dd = (4 * c + 3) / 1461, e = c - 1461 * dd / 4, mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}

std::string dateToKey(Date dt) {
  if (dt.empty()) return std::string(8, ' ');
  int y, m, d;
  dateToYmd(dt, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

Date dateFromKey(std::string_view s) {
  if (s.size() < 8) return Date{};
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[static_cast<size_t>(i)]))) return Date{};
    v[i] = s[static_cast<size_t>(i)] - '0';
  }
  // Digits alone do not make a date: "00000000" gets this far and is turned down by the range
  // check on the year.
  return dateFromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

std::string formatNumber(double v, int width, int dec) {
  double scale = std::pow(10.0, dec);
  const double whole = std::round(v * scale);  // half away from zero
  // Below 1e15 a double holds each whole number exactly, so its digits can be taken by integer
  // division. NaN and infinity fail the comparison and go to snprintf.
  if (dec >= 0 && dec <= 15 && std::fabs(whole) < 1e15) {
    // The digits of the whole number are what printing it over 10^dec shows, without the cost.
    char buf[40];
    char* p = buf + sizeof buf;
    auto digits = static_cast<unsigned long long>(std::fabs(whole));
    // Fills the buffer from its end. For -2.5 with width 6 and 2 decimals, whole is -250, the text
    // "-2.50", and one blank is put in front.
    for (int i = 0; i < dec; ++i, digits /= 10) *--p = static_cast<char>('0' + digits % 10);
    if (dec > 0) *--p = '.';
    // Runs at least once, so 0.05 gets its leading zero.
    do {
      *--p = static_cast<char>('0' + digits % 10);
      digits /= 10;
    } while (digits != 0);
    if (whole < 0) *--p = '-';
    const auto n = static_cast<int>(buf + sizeof buf - p);
    if (n > width) return {};
    std::string s(static_cast<size_t>(width - n), ' ');
    s.append(p, static_cast<size_t>(n));
    return s;
  }
  double r = whole / scale;
  if (r == 0) r = 0;  // no "-0"
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "%*.*f", width, dec, r);
  // The width given to snprintf is a minimum, so a number too long comes out uncut and n shows it.
  if (n < 0 || n > width) return {};
  return std::string(buf, static_cast<size_t>(n));
}

Value decodeField(const FieldDesc& f, std::string_view b) {
  switch (f.type) {
    case 'C': return Value::bytes(std::string(b));
    case 'N': {
      std::string s(b);
      size_t i = s.find_first_not_of(' ');
      double v = 0;
      if (i != std::string::npos) {
        // Some writers put commas; a field of junk reads as 0 rather than failing the whole read.
        for (auto& c : s)
          if (c == ',') c = '.';
        // Parsing stops at the first character that cannot belong to the number; a blank field
        // keeps 0.
        v = std::strtod(s.c_str() + i, nullptr);
      }
      return Value::number(v, f.len, f.dec);
    }
    case 'D': return Value(dateFromKey(b));
    case 'L': {
      char c = b.empty() ? ' ' : b[0];
      return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    default: return Value::bytes(std::string(b));
  }
}

// Writes f.len bytes at out, which must already point at the field, since f.offset is not added
// here. Each refusal throws before the first byte is written, so the old content stays.
void encodeField(const FieldDesc& f, const Value& v, char* out) {
  auto wrong = [&]() -> void {
    throw Error(ErrorCode::Argument, "data type error: field " + f.name + " (" + f.type + ") cannot hold " +
                                         v.debugString(), "FieldPut", {v});
  };
  size_t len = static_cast<size_t>(f.len);
  switch (f.type) {
    case 'C': {
      if (!v.isText() && !v.isNil()) wrong();
      const std::string& s = v.text().bytes();
      // Text longer than the field is cut without an error, unlike a number; shorter text is
      // padded with blanks.
      size_t n = std::min(len, s.size());
      std::memcpy(out, s.data(), n);
      std::memset(out + n, ' ', len - n);
      return;
    }
    case 'N': {
      if (!v.isNumber() && !v.isNil()) wrong();
      std::string s = formatNumber(v.num(), f.len, f.dec);
      if (s.empty())
        throw Error(ErrorCode::Write, "number too wide for field " + f.name, "FieldPut", {v});
      // formatNumber pads to the full width, so s holds exactly len bytes here.
      std::memcpy(out, s.data(), len);
      return;
    }
    case 'D': {
      if (!v.isDate() && !v.isNil()) wrong();
      std::string s = dateToKey(v.date());
      std::memcpy(out, s.data(), 8);
      return;
    }
    case 'L':
      if (!v.isLogical() && !v.isNil()) wrong();
      out[0] = v.logical() ? 'T' : 'F';
      return;
    // Memo fields end here too, whatever the value.
    default: wrong();
  }
}

}  // namespace rt::db
