/*
 * Checks the translation between Qt key strokes, the runtime's integer key codes and the names of
 * those codes. A table gives strokes with literal codes; the later tests go over whole ranges of
 * characters, keys and modifiers. The way back feeds the stroke from keyToQt into keyFromQt, so a
 * failure there can come from either function, while the first check on a table row concerns
 * keyFromQt alone.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui::test {
namespace {

// One stroke as Qt reports it and the code expected for it. For characters above 127 the code is
// one byte of the runtime's character set and not the Unicode value: ä is 0x84 and the euro sign
// 0xd5.
struct KeyCase {
  int code;
  int qtKey;
  Qt::KeyboardModifiers mods;
  const char* text;  // UTF-8
};

// Keys without a character have codes above 65536, and modifiers are added on top: Up is 65574 and
// Shift+Up 196646, so Shift adds 131072; Home 65572 against Ctrl+Home 589860 gives 524288 for
// Ctrl. Back-tab is Tab with Shift, 9 + 131072 = 131081. Ctrl with a letter gives the letter's
// place in the alphabet instead, 4 for D.
const KeyCase kCases[] = {
    {'a', Qt::Key_A, Qt::NoModifier, "a"},
    {'A', Qt::Key_A, Qt::ShiftModifier, "A"},
    {'1', Qt::Key_1, Qt::NoModifier, "1"},
    {0x84, Qt::Key_Adiaeresis, Qt::NoModifier, "ä"},
    {0x8e, Qt::Key_Adiaeresis, Qt::ShiftModifier, "Ä"},
    {0xe1, Qt::Key_ssharp, Qt::NoModifier, "ß"},
    {0xd5, Qt::Key_unknown, Qt::NoModifier, "€"},
    {' ', Qt::Key_Space, Qt::NoModifier, " "},
    {8, Qt::Key_Backspace, Qt::NoModifier, "\b"},
    {9, Qt::Key_Tab, Qt::NoModifier, "\t"},
    {131081, Qt::Key_Backtab, Qt::ShiftModifier, ""},
    {13, Qt::Key_Return, Qt::NoModifier, "\r"},
    {27, Qt::Key_Escape, Qt::NoModifier, "\x1b"},
    {65574, Qt::Key_Up, Qt::NoModifier, ""},
    {65576, Qt::Key_Down, Qt::NoModifier, ""},
    {65573, Qt::Key_Left, Qt::NoModifier, ""},
    {65575, Qt::Key_Right, Qt::NoModifier, ""},
    {65572, Qt::Key_Home, Qt::NoModifier, ""},
    {65571, Qt::Key_End, Qt::NoModifier, ""},
    {65569, Qt::Key_PageUp, Qt::NoModifier, ""},
    {65570, Qt::Key_PageDown, Qt::NoModifier, ""},
    {65581, Qt::Key_Insert, Qt::NoModifier, ""},
    {65582, Qt::Key_Delete, Qt::NoModifier, ""},
    {65648, Qt::Key_F1, Qt::NoModifier, ""},
    {65657, Qt::Key_F10, Qt::NoModifier, ""},
    {65659, Qt::Key_F12, Qt::NoModifier, ""},
    {327795, Qt::Key_F4, Qt::AltModifier, ""},
    {327748, Qt::Key_D, Qt::AltModifier, "d"},
    {589860, Qt::Key_Home, Qt::ControlModifier, ""},
    {196647, Qt::Key_Right, Qt::ShiftModifier, ""},
    {196646, Qt::Key_Up, Qt::ShiftModifier, ""},
    {4, Qt::Key_D, Qt::ControlModifier, "\x04"},
    {20, Qt::Key_T, Qt::ControlModifier, "\x14"},
    {524415, Qt::Key_Backspace, Qt::ControlModifier, ""},
    {589931, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+"},
    {589933, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "-"},
};

TEST(Keys, QtToRuntimeAndBack) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(key::name(c.code));
    EXPECT_EQ(keyFromQt(c.qtKey, c.mods, QString::fromUtf8(c.text)), c.code);
    auto back = keyToQt(c.code);
    // Has to stop the test on failure, since back is dereferenced next.
    ASSERT_TRUE(back.has_value());
    // The stroke made from a code gives the same code again.
    EXPECT_EQ(keyFromQt(back->key, back->mods, back->text), c.code);
  }
}

TEST(Keys, NamedConstantsHaveTheRuntimeNumbers) {
  EXPECT_EQ(key::ShiftTab, 131081);
  EXPECT_EQ(key::AltF4, 327795);
  // The small letter counts as its key, the capital D (68): 262144 for Alt + 65536 + 68 = 327748.
  EXPECT_EQ(key::alt('d'), 327748);
  EXPECT_EQ(key::CtrlHome, 589860);
  EXPECT_EQ(key::ctrl('D'), 4);
  EXPECT_EQ(key::F1, 65648);
  EXPECT_EQ(key::F12, 65659);
  EXPECT_EQ(key::Insert, 65581);
  EXPECT_EQ(key::Delete, 65582);
}

// The answer 0 stands for a stroke that yields nothing by itself, -1 for a character without a
// code. Real codes are positive, so callers can filter with a test for above 0.
TEST(Keys, BareModifiersCarryNothingAndForeignCharactersAreRefused) {
  EXPECT_EQ(keyFromQt(Qt::Key_Shift, Qt::ShiftModifier, ""), 0);
  EXPECT_EQ(keyFromQt(Qt::Key_Control, Qt::ControlModifier, ""), 0);
  EXPECT_EQ(keyFromQt(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ő")), -1);
  EXPECT_EQ(keyFromQt(Qt::Key_Enter, Qt::NoModifier, "\r"), 13);  // keypad Enter
  EXPECT_EQ(keyFromQt(Qt::Key_Plus, Qt::KeypadModifier, "+"), '+') << "the keypad's plus without Ctrl types";
  // AltGr (Ctrl+Alt) with a character is the character, not a shortcut.
  EXPECT_EQ(keyFromQt(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@"), '@');
}

TEST(Keys, EveryCharacterCodeSurvivesTheRoundTrip) {
  // Starts at 32 because lower codes belong to keys such as Tab (9) and to Ctrl with a letter.
  for (int b = 32; b < 256; ++b) {
    auto s = keyToQt(b);
    ASSERT_TRUE(s.has_value()) << b;
    EXPECT_EQ(keyFromQt(s->key, s->mods, s->text), b) << b;
  }
}


// Every key the keyboard can give (each key with each set of modifiers, and every character)
// has a name of its own that reads back as the same code.
TEST(Keys, NamesRoundTrip) {
  std::vector<int> codes;
  std::vector<int> qtKeys = {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape,
                             Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                             Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Insert,
                             Qt::Key_Delete, Qt::Key_Pause, Qt::Key_Print, Qt::Key_Clear, Qt::Key_Menu,
                             Qt::Key_ScrollLock};
  for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k) qtKeys.push_back(k);
  for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) qtKeys.push_back(k);
  for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) qtKeys.push_back(k);
  const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier,
                                        Qt::ShiftModifier | Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier,
                                        Qt::AltModifier | Qt::ControlModifier,
                                        Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier};
  for (int k : qtKeys)
    for (auto m : mods) {
      QString text;
      if (k >= Qt::Key_A && k <= Qt::Key_Z) {
        // Qt's letter keys have the numbers of the capital letters, so adding 32 gives the small
        // one: 65 + 32 = 97, 'a'.
        const QChar c(char16_t(m & Qt::ShiftModifier ? k : k + 32));
        // Ctrl without Alt delivers a control character as text: for D, 68 - 65 + 1 = 4.
        text = (m & Qt::ControlModifier) && !(m & Qt::AltModifier) ? QString(QChar(char16_t(k - Qt::Key_A + 1))) : QString(c);
        if ((m & Qt::ControlModifier) && (m & Qt::AltModifier)) text.clear();  // no AltGr character
      } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        // The digit is the text with Shift too, whatever a keyboard layout would type there.
        text = QString(QChar(char16_t(k)));
        if ((m & Qt::ControlModifier) && (m & Qt::AltModifier)) text.clear();
      } else if (k == Qt::Key_Space) {
        text = " ";
      }
      // Strokes that give 0 or -1 have no name to test and are dropped.
      if (const int code = keyFromQt(k, m, text); code > 0) codes.push_back(code);
    }
  // The keypad's operators: virtual keys with Ctrl or Alt, else their characters.
  for (int k : {Qt::Key_Asterisk, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Slash})
    for (auto m : mods)
      if (const int code = keyFromQt(k, m | Qt::KeypadModifier, QString(QChar(char16_t(k)))); code > 0)
        codes.push_back(code);
  for (int b = 32; b < 256; ++b) codes.push_back(b);
  std::map<std::string, int> seen;
  for (int code : codes) {
    const std::string n = key::name(code);
    SCOPED_TRACE(n);
    // No name holds a blank, so the character 32 goes by the word "Space".
    EXPECT_EQ(n.find(' '), std::string::npos);
    EXPECT_EQ(key::fromName(n), std::optional<int>(code));
    // Two codes under one name collide in the map. The same code may come twice, as 'a' does from
    // its key and from the loop over characters; emplace then inserts nothing and the stored code
    // has to be equal.
    auto [it, fresh] = seen.emplace(n, code);
    EXPECT_TRUE(fresh || it->second == code) << "also " << it->second;
  }
}

TEST(Keys, NamesAreReadInAnyCaseAndCodesAsNumbers) {
  // Case counts for a single character alone ("a" is 97, "A" is 65) but not after Alt or Ctrl. One
  // digit is the character, several are a code: "1" gives 49, "27" gives 27. In "Shift++" the last
  // plus is the key.
  const std::pair<const char*, int> cases[] = {
      {"Esc", key::Esc}, {"esc", key::Esc}, {"SHIFT+TAB", key::ShiftTab}, {"alt+f8", key::Alt + key::F8},
      {"Ctrl+D", key::ctrl('D')}, {"ctrl+d", 4}, {"Alt+d", key::alt('d')}, {"Alt+D", 327748},
      {"Space", ' '}, {"Ctrl+Backspace", key::CtrlBackspace}, {"F10", key::F10}, {"pgdn", key::PgDn},
      {"a", 'a'}, {"A", 'A'}, {"1", '1'}, {"+", '+'}, {"Shift++", '+' + key::Shift}, {"ä", 0x84},
      {"27", 27}, {"327798", 327798}, {"Ctrl+Alt+X", key::Ctrl + key::alt('x')}, {"VK150", key::Virtual + 150}, {"ctrl+num+", 589931},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(key::fromName(text), std::optional<int>(code)) << text;
  // A name needs a known key at its end: "Ctrl+" has none, and "Alt+Ctrl" consists of modifiers.
  for (const char* bad : {"", "Escape", "Ctrl+", "Hyper+X", "F13", "ab", "ő", "00", "Alt+Ctrl"})
    EXPECT_EQ(key::fromName(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace rt::ui::test
