/*
 * Checks that Text stores one code page 850 byte per character, and that copied array Values share
 * their elements.
 */
#include <gtest/gtest.h>

#include "rt/value/text.h"
#include "rt/value/value.h"

using rt::Text;

TEST(Text, Utf8LiteralsBecomeCodePage850) {
  Text t = "Bestätigen mit J? €";
  EXPECT_EQ(t.size(), 19u);
  EXPECT_EQ(t.at(4), 0x84);   // ä
  EXPECT_EQ(t.at(18), 0xD5);  // €
  EXPECT_EQ(t.toUtf8(), "Bestätigen mit J? €");
}

TEST(Text, UpperAndLowerKnowGermanLetters) {
  EXPECT_EQ(Text("müller äöü ß").upper(), Text("MÜLLER ÄÖÜ ß"));
  EXPECT_EQ(Text("ÄÖÜ É").lower(), Text("äöü é"));
}

TEST(Text, CharactersOutsideTheCodePageAreRefused) {
  Text out = "x";
  EXPECT_FALSE(Text::tryFromUtf8("Ω", out));
  // A refused conversion leaves the target as it was.
  EXPECT_EQ(out, Text("x"));
  EXPECT_TRUE(Text::tryFromUtf8("Grüße", out));
  EXPECT_EQ(out.size(), 5u);
}

TEST(Value, TypesAndSharing) {
  rt::Value a = rt::Value::array({1, "x"});
  rt::Value b = a;
  // Appending through b is seen through a, whose size goes from 2 to 3.
  b.arr().push_back(true);
  EXPECT_EQ(a.arr().size(), 3u);
  EXPECT_EQ(a.typeLetter(), 'A');
  EXPECT_EQ(rt::Value().typeLetter(), 'U');
  EXPECT_EQ(rt::Value::number(12, 6, 2).width(), 6);
}
