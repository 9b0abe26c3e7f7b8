#pragma once
// Presentation parameters: {id, value} pairs given to a window at construction, colours of the
// runtime's palette, system colours and RGB colours, fonts by description ("8.Arial kursiv").
#include <utility>
#include <vector>

#include "rt/value/value.h"

namespace rt::ui {

namespace pp {
constexpr int Fg = 2;
constexpr int Bg = 4;
constexpr int HiliteFg = 5;
constexpr int HiliteBg = 6;
constexpr int DisabledFg = 7;
constexpr int DisabledBg = 8;
constexpr int Font = 15;
}  // namespace pp

using PresParams = std::vector<std::pair<int, Value>>;
// From a program text's array of {id, value} pairs; other elements are skipped.
PresParams presParamsFrom(const Value& v);
Value toValue(const PresParams& p);

namespace color {
constexpr long long Background = 0, Blue = 1, Red = 2, Pink = 3, Green = 4, Cyan = 5, Yellow = 6,
                    Neutral = 7, DarkGray = 8, DarkBlue = 9, DarkRed = 10, DarkPink = 11,
                    DarkGreen = 12, DarkCyan = 13, Brown = 14, PaleGray = 15;
constexpr long long Black = -1, White = -2;
// System colours: the desktop's scheme.
constexpr long long SysWindowText = -24, SysButtonFace = -40, SysDialogBg = -34, SysEntryBg = -47,
                    SysEntryText = -48, SysHilite = -51, SysHiliteText = -52, SysTipText = -56,
                    SysTipBg = -57, Transparent = -255;
// RGB colours carry a flag bit above the 24 colour bits (the runtime's GraMakeRGBColor).
constexpr long long RgbFlag = 16777216;
constexpr long long rgb(int r, int g, int b) { return RgbFlag + r + 256LL * g + 65536LL * b; }
constexpr bool isRgb(long long c) { return c >= RgbFlag && c < 2 * RgbFlag; }
struct Rgb {
  int r, g, b;
};
// The red, green and blue of any colour number (palette, system, RGB); false for transparent or
// an unknown number.
bool toRgb(long long c, Rgb& out);
}  // namespace color

// Font descriptions "size.Face [FETT] [KURSIV]" (also "bold"/"italic"), face names matched without
// regard to case; Arial, Courier New and Times New Roman map to the installed metric twins.
struct FontSpec {
  double points = 0;
  std::string family;  // the face to use (UTF-8)
  std::string requested;
  bool bold = false, italic = false, underline = false;
  bool valid = false;
};
FontSpec parseFontName(const Text& name);
// The width in pixels that a label draws the text with in the described font; 0 for a font
// description that names none.
int textWidth(const Text& font, const Text& text);

}  // namespace rt::ui
