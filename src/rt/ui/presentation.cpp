/*
 * Converts between program values and what the drawing code works with: points, sizes, rectangles,
 * parameter lists, colours and fonts. Geometry of the wrong shape gives the caller's fallback, but
 * a number out of range throws an Error. Colours go from number to RGB to QColor, fonts from
 * description to FontSpec to QFont, and an unknown colour or unusable font ends as an empty
 * optional, which leaves the substitute to the caller. The list of installed font families is read
 * once and kept.
 */
#include "rt/ui/presentation.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <cctype>
#include <cmath>
#include <map>

#include "rt/ui/events.h"
#include "rt/ui/geometry.h"
#include "rt/ui/qtbridge.h"
#include "rt/value/error.h"
#include "rt/value/limits.h"

namespace rt::ui {

// ---------------------------------------------------------------- geometry values

Value toValue(Point p) { return Value::array({Value(p.x), Value(p.y)}); }
Value toValue(Size s) { return Value::array({Value(s.w), Value(s.h)}); }
Value toValue(const Rect& r) {
  return Value::array({Value(r.left), Value(r.bottom), Value(r.right), Value(r.top)});
}
namespace {
// Longer arrays pass too; the callers read just the first n elements.
bool numbers(const Value& v, std::size_t n) {
  if (!v.isArray() || v.arr().size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!v.arr()[i].isNumber()) return false;
  return true;
}
int asInt(const Value& v) {
  const double n = std::round(v.num());
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // as well. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!(std::fabs(n) <= limits::kMaxCoordinate))
    throw Error(ErrorCode::Argument, "Position or size out of range", "", {v});
  return static_cast<int>(n);
}
}  // namespace
Point pointFrom(const Value& v, Point fallback) {
  if (!numbers(v, 2)) return fallback;
  return {asInt(v.arr()[0]), asInt(v.arr()[1])};
}
Size sizeFrom(const Value& v, Size fallback) {
  if (!numbers(v, 2)) return fallback;
  return {asInt(v.arr()[0]), asInt(v.arr()[1])};
}
Rect rectFrom(const Value& v, Rect fallback) {
  if (!numbers(v, 4)) return fallback;
  const auto& a = v.arr();
  return {asInt(a[0]), asInt(a[1]), asInt(a[2]), asInt(a[3])};
}

// ---------------------------------------------------------------- presentation parameters

PresParams presParamsFrom(const Value& v) {
  PresParams out;
  if (!v.isArray()) return out;
  for (const auto& e : v.arr()) {
    if (!e.isArray() || e.arr().size() < 2 || !e.arr()[0].isNumber()) continue;
    // Order and duplicate ids are kept, and a fractional id is cut towards zero.
    out.emplace_back(static_cast<int>(e.arr()[0].num()), e.arr()[1]);
  }
  return out;
}

Value toValue(const PresParams& p) {
  Array a;
  for (const auto& [id, v] : p) a.push_back(Value::array({Value(id), v}));
  return Value::array(std::move(a));
}

// ---------------------------------------------------------------- colours

namespace color {
namespace {
constexpr Rgb kPalette[16] = {
    {255, 255, 255},  // 0 background
    {0, 0, 255},      // 1 blue
    {255, 0, 0},      // 2 red
    {255, 0, 255},    // 3 pink
    {0, 255, 0},      // 4 green
    {0, 255, 255},    // 5 cyan
    {255, 255, 0},    // 6 yellow
    {192, 192, 192},  // 7 neutral grey (without an application)
    {128, 128, 128},  // 8 dark grey
    {0, 0, 128},      // 9 dark blue
    {128, 0, 0},      // 10 dark red
    {128, 0, 128},    // 11 dark pink
    {0, 128, 0},      // 12 dark green
    {0, 128, 128},    // 13 dark cyan
    {128, 128, 0},    // 14 brown
    {204, 204, 204},  // 15 pale grey
};
bool systemColor(long long c, Rgb& out) {
  QPalette pal = QApplication::instance() ? QApplication::palette() : QPalette();
  QColor q;
  switch (c) {
    case SysWindowText: q = pal.color(QPalette::WindowText); break;
    case SysButtonFace: q = pal.color(QPalette::Button); break;
    case SysDialogBg: q = pal.color(QPalette::Window); break;
    case SysEntryBg: q = pal.color(QPalette::Base); break;
    case SysEntryText: q = pal.color(QPalette::Text); break;
    case SysHilite: q = pal.color(QPalette::Highlight); break;
    case SysHiliteText: q = pal.color(QPalette::HighlightedText); break;
    case SysTipText: q = pal.color(QPalette::ToolTipText); break;
    case SysTipBg: q = pal.color(QPalette::ToolTipBase); break;
    default: return false;
  }
  out = {q.red(), q.green(), q.blue()};
  return true;
}
}  // namespace

bool toRgb(long long c, Rgb& out) {
  if (isRgb(c)) {
    // Red sits in the lowest byte: 16810239 minus the flag is 33023, which is 255 + 256 * 128, so
    // red is 255, green 128 and blue 0.
    const long long v = c - RgbFlag;
    out = {int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255)};
    return true;
  }
  // The neutral grey is the desktop's dialog grey: message windows painted with it and the
  // focused entry match the standard boxes and the forms around them.
  if (c == Neutral && QApplication::instance()) return systemColor(SysDialogBg, out);
  // The range check guards the table index. Neutral gets this far only when there is no
  // application.
  if (c >= 0 && c < 16) {
    out = kPalette[c];
    return true;
  }
  if (c == Black) { out = {0, 0, 0}; return true; }
  if (c == White) { out = {255, 255, 255}; return true; }
  // Whatever is left is a system colour or unknown; Transparent is not in that switch and so
  // answers false.
  return systemColor(c, out);
}
}  // namespace color

std::optional<QColor> qtColor(long long n) {
  // Must come before toRgb, which would report this number as unknown.
  if (n == color::Transparent) return QColor(Qt::transparent);
  color::Rgb rgb;
  if (!color::toRgb(n, rgb)) return std::nullopt;
  return QColor(rgb.r, rgb.g, rgb.b);
}

// ---------------------------------------------------------------- fonts

namespace {
std::string upperAscii(std::string s) {
  // The cast matters: toupper is undefined for negative values, which bytes above 127 can be where
  // char is signed.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
// The installed family of an upper-cased name, as the font database spells it; empty when none.
std::string installedFamily(const std::string& u) {
  // Keys are upper case for matching without regard to case, and emplace keeps the first of two
  // families that differ only in case. Fonts installed after the first lookup are not seen.
  static const std::map<std::string, std::string> families = [] {
    ensureApplication();
    std::map<std::string, std::string> m;
    for (const QString& f : QFontDatabase::families()) m.emplace(upperAscii(f.toStdString()), f.toStdString());
    return m;
  }();
  const auto it = families.find(u);
  return it == families.end() ? std::string() : it->second;
}
// The faces the descriptions and sheets name, their installed metric twins, and generic names.
// Any other face is the installed family of that name (what the font dialog offers), else the
// sans-serif twin; screen, measuring and print take the same, so a text has one width everywhere.
std::string faceFamily(const std::string& u) {
  static const std::pair<const char*, const char*> kFaces[] = {
      {"ARIAL", "Liberation Sans"},       {"COURIER NEW", "Liberation Mono"},
      {"TIMES NEW ROMAN", "Liberation Serif"}, {"LIBERATION SANS", "Liberation Sans"},
      {"LIBERATION MONO", "Liberation Mono"}, {"LIBERATION SERIF", "Liberation Serif"},
      {"SANS", "Liberation Sans"},        {"SANS SERIF", "Liberation Sans"},
      {"SANS-SERIF", "Liberation Sans"},  {"SERIF", "Liberation Serif"},
      {"MONO", "Liberation Mono"},        {"MONOSPACE", "Liberation Mono"},
  };
  for (const auto& [name, family] : kFaces)
    if (u == name) return family;
  if (std::string installed = installedFamily(u); !installed.empty()) return installed;
  return "Liberation Sans";
}
}  // namespace

// Example: "8.Arial kursiv" splits at the first dot into 8 points and the words Arial and kursiv;
// the last word sets italic, and the face Arial becomes Liberation Sans. The valid flag is set at
// the very end, so after an early return other fields may already be filled and callers must test
// valid first.
FontSpec parseFontName(const Text& name) {
  FontSpec f;
  const std::string s = trim(name.toUtf8());
  const auto dot = s.find('.');
  if (dot == std::string::npos || dot == 0) return f;
  try {
    // stod throws when the text does not start with a number or the number is too large; both
    // leave the result invalid.
    f.points = std::stod(s.substr(0, dot));
  } catch (...) {
    return f;
  }
  if (f.points <= 0) return f;
  // The face runs up to the style words at the end.
  std::vector<std::string> words;
  {
    std::string rest = s.substr(dot + 1), w;
    for (char c : rest) {
      if (c == ' ') {
        if (!w.empty()) words.push_back(w);
        w.clear();
      } else {
        w += c;
      }
    }
    if (!w.empty()) words.push_back(w);
  }
  // Style words are taken from the end in any order, up to the first other word, so "10.Bold Face
  // italic" keeps "Bold Face" as its face. A name made of style words alone has no face and stays
  // invalid.
  while (!words.empty()) {
    const std::string u = upperAscii(words.back());
    if (u == "FETT" || u == "BOLD") f.bold = true;
    else if (u == "KURSIV" || u == "ITALIC") f.italic = true;
    else if (u == "UNTERSTRICHEN" || u == "UNDERLINE") f.underline = true;
    else break;
    words.pop_back();
  }
  std::string face;
  // Joined with single spaces, so extra spaces in the description do not hinder the face lookup.
  for (const auto& w : words) face += (face.empty() ? "" : " ") + w;
  if (face.empty()) return f;
  f.requested = face;
  f.family = faceFamily(upperAscii(face));
  f.valid = true;
  return f;
}

std::optional<QFont> qtFont(const Text& name) {
  const FontSpec f = parseFontName(name);
  if (!f.valid) return std::nullopt;
  QFont q(QString::fromStdString(f.family));
  q.setPointSizeF(f.points);
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  return q;
}

int textWidth(const Text& font, const Text& text) {
  const std::optional<QFont> f = qtFont(font);
  if (!f) return 0;
  ensureApplication();
  return QFontMetrics(*f).horizontalAdvance(toQ(text));
}

// True when every character has a code in code page 850; an empty string passes. Going through
// UCS-4 makes a surrogate pair count as one character.
bool representable(const QString& s) {
  for (char32_t c : s.toUcs4())
    if (cp850::fromUnicode(c) < 0) return false;
  return true;
}

std::optional<QString> clipboardTextToPaste() {
  const QString t = QApplication::clipboard()->text();
  if (t.isEmpty()) return std::nullopt;
  // One character outside the code page refuses the whole text. The caller gets the same empty
  // result as for an empty clipboard; only the tone tells them apart.
  if (!representable(t)) {
    tone(1000);
    return std::nullopt;
  }
  return t;
}

}  // namespace rt::ui
