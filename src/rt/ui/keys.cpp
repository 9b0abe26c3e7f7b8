/*
 * Translates keys between Qt's key events, the runtime's integer codes and readable names. A code
 * is a base plus modifier bits; the base is a control code, a code page 850 character or, from
 * key::Virtual up, a virtual key. keyFromQt and keyToQt convert from and to Qt, key::name and
 * key::fromName to and from text, and all four search the same three tables. The order of their
 * tests matters because bases overlap: 9 is both Tab and Ctrl+I.
 */
#include "rt/ui/keys.h"

#include <QKeyEvent>
#include <algorithm>
#include <cctype>

#include "rt/ui/qtbridge.h"

namespace rt::ui {

namespace {

// vk is the offset from key::Virtual: F1 with 112 has the code key::Virtual + 112.
struct VirtualKey {
  int vk;
  Qt::Key qt;
  const char* name;
};

// Keys without a character. Letters and digits (with Alt or Ctrl) are handled apart.
constexpr VirtualKey kVirtual[] = {
    {33, Qt::Key_PageUp, "PgUp"},   {34, Qt::Key_PageDown, "PgDn"}, {35, Qt::Key_End, "End"},
    {36, Qt::Key_Home, "Home"},     {37, Qt::Key_Left, "Left"},     {38, Qt::Key_Up, "Up"},
    {39, Qt::Key_Right, "Right"},   {40, Qt::Key_Down, "Down"},     {45, Qt::Key_Insert, "Ins"},
    {46, Qt::Key_Delete, "Del"},    {19, Qt::Key_Pause, "Pause"},   {44, Qt::Key_Print, "Print"},
    {12, Qt::Key_Clear, "Clear"},   {93, Qt::Key_Menu, "Apps"},     {145, Qt::Key_ScrollLock, "ScrollLock"},
    {112, Qt::Key_F1, "F1"},        {113, Qt::Key_F2, "F2"},        {114, Qt::Key_F3, "F3"},
    {115, Qt::Key_F4, "F4"},        {116, Qt::Key_F5, "F5"},        {117, Qt::Key_F6, "F6"},
    {118, Qt::Key_F7, "F7"},        {119, Qt::Key_F8, "F8"},        {120, Qt::Key_F9, "F9"},
    {121, Qt::Key_F10, "F10"},      {122, Qt::Key_F11, "F11"},      {123, Qt::Key_F12, "F12"},
};

// The keypad's operators as virtual keys: only with Ctrl or Alt (plain, they type their character).
struct PadKey {
  int vk;
  Qt::Key qt;
  const char* name;
};
constexpr PadKey kPadKeys[] = {{106, Qt::Key_Asterisk, "Num*"},
                               {107, Qt::Key_Plus, "Num+"},
                               {109, Qt::Key_Minus, "Num-"},
                               {111, Qt::Key_Slash, "Num/"}};

// Here the code is the base itself, without key::Virtual; text is what keyToQt puts into the
// stroke.
struct CharKey {
  int code;
  Qt::Key qt;
  const char* text;
  const char* name;
};
constexpr CharKey kCharKeys[] = {
    {8, Qt::Key_Backspace, "\b", "Backspace"},
    {9, Qt::Key_Tab, "\t", "Tab"},
    {13, Qt::Key_Return, "\r", "Enter"},
    {27, Qt::Key_Escape, "\x1b", "Esc"},
};

// Modifiers other than these three, such as the keypad flag, leave no trace in a code.
int modifierBits(Qt::KeyboardModifiers m) {
  int bits = 0;
  if (m & Qt::ShiftModifier) bits |= key::Shift;
  if (m & Qt::AltModifier) bits |= key::Alt;
  if (m & Qt::ControlModifier) bits |= key::Ctrl;
  return bits;
}

bool isModifierKey(int k) {
  switch (k) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_Super_L:
    case Qt::Key_Super_R: case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Returns 0 when the event gives no key, for instance a modifier pressed alone, and -1 for a
// character the code page lacks.
int keyFromQt(int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  if (qtKey == 0 || isModifierKey(qtKey)) return 0;
  // Read before the next line masks the flag away.
  const bool keypad = mods & Qt::KeypadModifier;
  mods &= Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
  // Qt uses the same key value for the plus of the keypad and of the main keyboard; only the
  // keypad flag tells them apart.
  if (keypad && (mods & (Qt::AltModifier | Qt::ControlModifier)))
    for (const auto& p : kPadKeys)
      if (p.qt == qtKey) return key::Virtual + p.vk + modifierBits(mods);
  const int bits = modifierBits(mods);
  const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;

  // Qt reports Shift+Tab as a key of its own; it becomes Tab with the Shift bit set, whatever the
  // modifiers say.
  if (qtKey == Qt::Key_Backtab) return key::Tab | bits | key::Shift;
  // The keypad's Enter gives the same code as Return.
  if (qtKey == Qt::Key_Enter) qtKey = Qt::Key_Return;
  for (const auto& c : kCharKeys)
    if (c.qt == qtKey) {
      // Ctrl+Backspace uses base 127 instead of 8. Ctrl is taken out of bits because it is added
      // explicitly, and adding it twice would spoil the code.
      if (c.code == key::Backspace && ctrl) return key::Ctrl + 127 + (bits & ~key::Ctrl);
      return c.code + bits;
    }
  for (const auto& v : kVirtual)
    if (v.qt == qtKey) return key::Virtual + v.vk + bits;

  const bool letter = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
  const bool digit = qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
  // AltGr arrives as Ctrl+Alt with a character: that is a character, not a shortcut.
  const bool altGrChar = ctrl && alt && !text.isEmpty() && text.at(0).isPrint();
  if (!altGrChar) {
    // Ctrl+C gives 3. The other bits are dropped, so Ctrl+Shift+C gives 3 as well.
    if (ctrl && !alt && letter) return qtKey - Qt::Key_A + 1;
    // Alt+F gives key::Virtual + 70 + key::Alt, as Qt's letter and digit keys are their ASCII
    // codes.
    if ((alt || ctrl) && (letter || digit)) return key::Virtual + qtKey + bits;
    if ((alt || ctrl) && qtKey == Qt::Key_Space) return key::Space + bits;
  }
  if (text.isEmpty()) return 0;
  // From here the text decides, not the key: layout and Shift are already applied in it, so no
  // modifier bits are added.
  const QChar ch = text.at(0);
  const char16_t u = ch.unicode();
  // Control characters of both ranges are not typed text.
  if (u < 0x20 || (u >= 0x80 && u < 0xa0)) return 0;
  // The code is the code page's byte, not the Unicode value: "ä" is 228 in Unicode and 132 here.
  const int b = cp850::fromUnicode(ch.unicode());
  if (b < 0) return -1;
  return b;
}

std::optional<QtKeyStroke> keyToQt(int code) {
  // Covers both values by which keyFromQt says that it has no code.
  if (code <= 0) return std::nullopt;
  QtKeyStroke s;
  if (code & key::Shift) s.mods |= Qt::ShiftModifier;
  if (code & key::Alt) s.mods |= Qt::AltModifier;
  if (code & key::Ctrl) s.mods |= Qt::ControlModifier;
  const int base = code & ~key::ModifierMask;
  if (base >= key::Virtual) {
    const int vk = base - key::Virtual;
    for (const auto& v : kVirtual)
      if (v.vk == vk) {
        s.key = v.qt;
        return s;
      }
    for (const auto& p : kPadKeys)
      if (p.vk == vk) {
        s.key = p.qt;
        // Without this flag keyFromQt would not find the key among the keypad's operators on the
        // way back.
        s.mods |= Qt::KeypadModifier;
        return s;
      }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
      s.key = vk;  // Qt's letter and digit keys are their ASCII codes
      return s;
    }
    return std::nullopt;
  }
  // Only with Ctrl does 127 mean Backspace; without it the code goes on to the character range
  // below.
  if (base == 127 && (code & key::Ctrl)) {
    s.key = Qt::Key_Backspace;
    return s;
  }
  // Must come before the range 1 to 26, which contains 8, 9 and 13: 13 is Return here, not Ctrl+M.
  for (const auto& c : kCharKeys)
    if (c.code == base) {
      s.key = (c.code == key::Tab && (code & key::Shift)) ? int(Qt::Key_Backtab) : int(c.qt);
      s.text = QString::fromLatin1(c.text);
      return s;
    }
  // The Ctrl bit is not part of such a code, so it is added: 3 becomes the C key with Ctrl.
  if (base >= 1 && base <= 26) {
    s.key = Qt::Key_A + base - 1;
    s.mods |= Qt::ControlModifier;
    s.text = QString(QChar(base));
    return s;
  }
  if (base >= 32 && base <= 255) {
    const char32_t u = cp850::toUnicode(static_cast<unsigned char>(base));
    s.text = QString::fromUcs4(&u, 1);
    const QChar up = s.text.at(0).toUpper();
    // Qt numbers Latin-1 keys by their capital letter: 97 gives key 65 with the text "a". For
    // other characters only the text says what was typed.
    s.key = u <= 0xff ? int(up.unicode()) : int(Qt::Key_unknown);
    return s;
  }
  return std::nullopt;
}

namespace key {

// The prefixes come out in the fixed order Ctrl, Alt, Shift; fromName accepts them in any order.
std::string name(int code) {
  std::string prefix;
  if (code & Ctrl) prefix += "Ctrl+";
  if (code & Alt) prefix += "Alt+";
  if (code & Shift) prefix += "Shift+";
  const int base = code & ~ModifierMask;
  if (base >= Virtual) {
    const int vk = base - Virtual;
    for (const auto& v : kVirtual)
      if (v.vk == vk) return prefix + v.name;
    for (const auto& p : kPadKeys)
      if (p.vk == vk) return prefix + p.name;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return prefix + char(vk);
    // An unlisted virtual key gets a form such as "VK200", which fromName reads back.
    return prefix + "VK" + std::to_string(vk);
  }
  // Searched before the control letters, so 9 is named "Tab" and not "Ctrl+I".
  for (const auto& c : kCharKeys)
    if (c.code == base) return prefix + c.name;
  if (base >= 1 && base <= 26) return prefix + "Ctrl+" + char('A' + base - 1);
  // Ctrl+Backspace carries the delete character.
  if (base == 127 && (code & Ctrl)) return prefix + "Backspace";
  // A blank would not stand out in a list of names.
  if (base == Space) return prefix + "Space";
  if (base >= 32 && base <= 255)
    return prefix + Text::fromBytes(std::string(1, char(base))).toUtf8();
  return prefix + std::to_string(base);
}

namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool allDigits(std::string_view s) {
  // Nine digits at most keep the number within int, so std::stoi cannot overflow on it.
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One character of the code page written in UTF-8: its byte.
std::optional<int> character(std::string_view s) {
  Text t;
  // Length is counted after conversion, so "ä" passes although it takes two bytes in UTF-8.
  if (s.empty() || !Text::tryFromUtf8(s, t) || t.size() != 1) return std::nullopt;
  const int b = static_cast<unsigned char>(t.bytes()[0]);
  if (b < 32) return std::nullopt;
  return b;
}

// A character key with modifiers, as the keyboard gives it (keyFromQt).
int characterWith(int b, int bits) {
  const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
  const bool digit = b >= '0' && b <= '9';
  const int upper = (b >= 'a' && b <= 'z') ? b - 32 : b;
  // "Ctrl+c" is raised to 67 and gives 67 - 65 + 1 = 3; Shift is lost here as it is in keyFromQt.
  if (letter && (bits & Ctrl) && !(bits & Alt)) return upper - 'A' + 1;
  if ((letter || digit) && (bits & (Alt | Ctrl))) return Virtual + upper + bits;
  return b + bits;
}

}  // namespace

std::optional<int> fromName(std::string_view s) {
  // Tried before the number, so "5" is the character with code 53, while "13" is the code 13.
  if (auto b = character(s)) return *b;
  if (allDigits(s)) {
    const int code = std::stoi(std::string(s));
    return code > 0 ? std::optional<int>(code) : std::nullopt;
  }
  int bits = 0;
  for (;;) {
    const std::size_t plus = s.find('+');
    // A plus at the end is part of the key: "Ctrl++" leaves "+" after the modifier, and "Num+" is
    // not split at all.
    if (plus == std::string_view::npos || plus + 1 >= s.size()) break;
    const std::string_view mod = s.substr(0, plus);
    if (sameName(mod, "Ctrl")) bits |= Ctrl;
    else if (sameName(mod, "Alt")) bits |= Alt;
    else if (sameName(mod, "Shift")) bits |= Shift;
    else break;
    s.remove_prefix(plus + 1);
  }
  if (auto b = character(s)) return characterWith(*b, bits);
  // A number after modifiers is a base: "Shift+13" is 13 plus the Shift bit.
  if (allDigits(s)) return std::stoi(std::string(s)) + bits;
  if (sameName(s, "Space")) return Space + bits;
  // Repeats the exception of keyFromQt: with Ctrl, Backspace has base 127.
  for (const auto& c : kCharKeys)
    if (sameName(s, c.name)) return (c.code == Backspace && (bits & Ctrl)) ? 127 + bits : c.code + bits;
  for (const auto& v : kVirtual)
    if (sameName(s, v.name)) return Virtual + v.vk + bits;
  for (const auto& p : kPadKeys)
    if (sameName(s, p.name)) return Virtual + p.vk + bits;
  if (s.size() > 2 && sameName(s.substr(0, 2), "VK") && allDigits(s.substr(2)))
    return Virtual + std::stoi(std::string(s.substr(2))) + bits;
  return std::nullopt;
}

}  // namespace key
}  // namespace rt::ui
