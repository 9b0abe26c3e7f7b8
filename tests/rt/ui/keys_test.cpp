#include <gtest/gtest.h>

#include <QKeyEvent>

#include "fixture.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui::test {
namespace {

struct KeyCase {
  int code;
  int qtKey;
  Qt::KeyboardModifiers mods;
  const char* text;  // UTF-8
};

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
};

TEST(Keys, QtToRuntimeAndBack) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(key::name(c.code));
    EXPECT_EQ(keyFromQt(c.qtKey, c.mods, QString::fromUtf8(c.text)), c.code);
    auto back = keyToQt(c.code);
    ASSERT_TRUE(back.has_value());
    // The stroke made from a code gives the same code again.
    EXPECT_EQ(keyFromQt(back->key, back->mods, back->text), c.code);
  }
}

TEST(Keys, NamedConstantsHaveTheRuntimeNumbers) {
  EXPECT_EQ(key::ShiftTab, 131081);
  EXPECT_EQ(key::AltF4, 327795);
  EXPECT_EQ(key::alt('d'), 327748);
  EXPECT_EQ(key::CtrlHome, 589860);
  EXPECT_EQ(key::ctrl('D'), 4);
  EXPECT_EQ(key::F1, 65648);
  EXPECT_EQ(key::F12, 65659);
  EXPECT_EQ(key::Insert, 65581);
  EXPECT_EQ(key::Delete, 65582);
}

TEST(Keys, BareModifiersCarryNothingAndForeignCharactersAreRefused) {
  EXPECT_EQ(keyFromQt(Qt::Key_Shift, Qt::ShiftModifier, ""), 0);
  EXPECT_EQ(keyFromQt(Qt::Key_Control, Qt::ControlModifier, ""), 0);
  EXPECT_EQ(keyFromQt(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ő")), -1);
  EXPECT_EQ(keyFromQt(Qt::Key_Enter, Qt::NoModifier, "\r"), 13);  // keypad Enter
  // AltGr (Ctrl+Alt) with a character is the character, not a shortcut.
  EXPECT_EQ(keyFromQt(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "@"), '@');
}

TEST(Keys, EveryCharacterCodeSurvivesTheRoundTrip) {
  for (int b = 32; b < 256; ++b) {
    auto s = keyToQt(b);
    ASSERT_TRUE(s.has_value()) << b;
    EXPECT_EQ(keyFromQt(s->key, s->mods, s->text), b) << b;
  }
}

}  // namespace
}  // namespace rt::ui::test
