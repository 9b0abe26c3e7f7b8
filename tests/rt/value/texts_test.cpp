/*
 * Checks the text functions of the runtime, from cutting, searching and padding to character
 * tests, emptiness and the wrapping of memo texts. Most tests loop over a table of arguments and
 * expected texts, and u8 turns the code page bytes back to UTF-8 for the comparison. Limits such
 * as zero, negative or too large counts are part of the tables, because the functions answer them
 * with a defined result instead of an error.
 */
#include "settings_fixture.h"

using rt::Text;
using rt::Value;

namespace {

class Texts : public ValueTest {};

TEST_F(Texts, SubStrLeftRight) {
  struct {
    // The marker is -2 because -1 is itself tested as a real count, which gives an empty text.
    long start, count;  // count -2: omitted
    const char* want;
  } cases[] = {
      {2, 3, "bcd"}, {-2, -2, "ef"}, {0, 2, "ab"},   {7, -2, ""},       {2, -1, ""},
      {2, 100, "bcdef"}, {-10, 2, "ab"}, {6, 1, "f"}, {1, 0, ""},
  };
  // A negative start counts from the end, so -2 in "abcdef" gives "ef"; -10 reaches past the front
  // and begins at the first character, as 0 does.
  for (const auto& c : cases) {
    Text got = c.count == -2 ? rt::subStr("abcdef", c.start) : rt::subStr("abcdef", c.start, c.count);
    EXPECT_EQ(u8(got), c.want) << c.start << "," << c.count;
  }
  EXPECT_EQ(u8(rt::left("abc", 2)), "ab");
  EXPECT_EQ(u8(rt::left("abc", 9)), "abc");
  EXPECT_EQ(u8(rt::left("abc", -1)), "");
  EXPECT_EQ(u8(rt::right("abc", 2)), "bc");
  EXPECT_EQ(u8(rt::right("abc", 9)), "abc");
  EXPECT_EQ(u8(rt::subStr("Größe", 3, 1)), "ö");  // one byte a character
}

TEST_F(Texts, SearchTrimPad) {
  EXPECT_EQ(rt::at("", "abc"), 0);
  EXPECT_EQ(rt::at("c", "abcabc"), 3);
  EXPECT_EQ(rt::rat("c", "abcabc"), 6);
  EXPECT_EQ(rt::at("x", "abc"), 0);
  EXPECT_EQ(u8(rt::rTrim("  a b  ")), "  a b");
  // trim drops trailing blanks only, like rTrim; allTrim takes both sides.
  EXPECT_EQ(u8(rt::trim("  a b  ")), "  a b");
  EXPECT_EQ(u8(rt::lTrim("  a b  ")), "a b  ");
  EXPECT_EQ(u8(rt::allTrim("  a b  ")), "a b");
  EXPECT_EQ(u8(rt::allTrim("   ")), "");
  // Cutting keeps the left part even for padL. padC puts the odd blank on the right: three blanks
  // around "ab" become one and two. The last two arguments of strTran are the first occurrence to
  // replace and how many, so 2, 2 turns "aaaa" into "abba".
  struct {
    Text got;
    const char* want;
  } pads[] = {
      {rt::padR("ab", 4), "ab  "},     {rt::padL("ab", 4, '*'), "**ab"}, {rt::padC("ab", 5), " ab  "},
      {rt::padR("abcdef", 3), "abc"},  {rt::padL("abcdef", 3), "abc"},   {rt::padR(12, 5), "12   "},
      {rt::padL(rt::dateFromYmd(2004, 3, 5), 11), " 05.03.2004"},        {rt::padR("ab", -1), ""},
      {rt::space(3), "   "},          {rt::space(-1), ""},              {rt::replicate("ab", 3), "ababab"},
      {rt::strTran("a.b.c", "."), "abc"}, {rt::strTran("aaaa", "a", "b", 2, 2), "abba"},
      {rt::strTran("abc", "", "x"), "abc"}, {rt::strTran("Straße", "ß", "ss"), "Strasse"},
  };
  for (const auto& p : pads) EXPECT_EQ(u8(p.got), p.want);
}

TEST_F(Texts, CharactersAndCase) {
  EXPECT_EQ(u8(rt::chr(65)), "A");
  EXPECT_EQ(u8(rt::chr(213)), "€");
  // Codes wrap at 256, so 321 gives the same character as 65.
  EXPECT_EQ(u8(rt::chr(256 + 65)), "A");
  EXPECT_EQ(rt::asc(""), 0);
  EXPECT_EQ(rt::asc("€"), 213);
  // The first character decides: "1a" counts as a digit although a letter follows.
  EXPECT_TRUE(rt::isDigit("1a"));
  EXPECT_FALSE(rt::isDigit(""));
  EXPECT_TRUE(rt::isAlpha("äb"));
  EXPECT_FALSE(rt::isAlpha("1"));
  EXPECT_TRUE(rt::isUpper("Äb"));
  EXPECT_TRUE(rt::isLower("ä"));
  EXPECT_FALSE(rt::isLower("1"));
  EXPECT_EQ(u8(rt::upper("straße äöü")), "STRAßE ÄÖÜ");
  EXPECT_EQ(u8(rt::lower("ÄÖÜ ABC")), "äöü abc");
}

TEST_F(Texts, EmptyValTypeLen) {
  struct {
    Value v;
    bool empty;
    char type;
  } cases[] = {
      {Value(), true, 'U'},        {"", true, 'C'},          {" \t\r\n", true, 'C'},
      {" a", false, 'C'},          {0, true, 'N'},           {0.0, true, 'N'},
      {0.01, false, 'N'},          {rt::Date{}, true, 'D'},  {rt::dateFromYmd(2004, 1, 1), false, 'D'},
      {false, true, 'L'},          {true, false, 'L'},       {Value::array(), true, 'A'},
      {Value::array({1}), false, 'A'}, {rt::makeBlock([](rt::Args&) { return Value(); }), false, 'B'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::empty(c.v), c.empty) << c.v.debugString();
    EXPECT_EQ(rt::valType(c.v), c.type) << c.v.debugString();
  }
  EXPECT_EQ(rt::len("äb"), 2);
  EXPECT_EQ(rt::len(Value::array({1, 2})), 2);
  EXPECT_THROW(rt::len(5), rt::Error);
}

TEST_F(Texts, WordWrap) {
  // Byte 0x8D before the line feed marks a break made by wrapping, in contrast to the carriage
  // return of a real line end.
  const Text soft = Text::fromBytes("Dies ist \x8D\nein");
  struct {
    Text text;
    long width;
    bool wrap;
    std::vector<const char*> lines;
  } cases[] = {
      {"Dies ist ein Test der Zeilen", 10, true, {"Dies ist  ", "ein Test  ", "der Zeilen"}},
      {"Donaudampfschiff", 6, true, {"Donaud", "ampfsc", "hiff  "}},
      {"abcd efgh", 4, true, {"abcd", "efgh"}},  // the blank at the edge ends the line
      {"ab\r\ncd", 10, true, {"ab        ", "cd        "}},
      {"ab\r\n\r\ncd", 4, true, {"ab  ", "    ", "cd  "}},
      {"ab\r\n", 4, true, {"ab  "}},
      {"", 4, true, {}},
      {soft, 20, true, {"Dies ist ein        "}},  // an earlier wrap's soft break is dropped
      {"a\tb", 6, true, {"a   b "}},
      {"Dies ist ein", 5, false, {"Dies ", "ist e", "in   "}},
  };
  // Lines are filled with blanks to the width, and a word longer than the width is cut. With tab
  // stops at 4, "a\tb" gets three blanks between its letters. A line end at the very end of the
  // text adds no further line.
  for (const auto& c : cases) {
    ASSERT_EQ(rt::mlCount(c.text, c.width, 4, c.wrap), static_cast<long>(c.lines.size())) << u8(c.text);
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(u8(rt::memoLine(c.text, c.width, static_cast<long>(i) + 1, 4, c.wrap)), c.lines[i]) << u8(c.text);
    // Asking for the line after the last gives an empty text, not a row of blanks.
    EXPECT_EQ(u8(rt::memoLine(c.text, c.width, static_cast<long>(c.lines.size()) + 1, 4, c.wrap)), "");
  }
  EXPECT_EQ(rt::hardCR(soft).bytes(), "Dies ist \r\nein");
}

}  // namespace
