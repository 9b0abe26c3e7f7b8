/*
 * Exercises the editing engine behind an entry: a value is loaded into a text buffer, keys change
 * that buffer, and assign reads it back into the variable. Most cases are rows of a table, run by
 * one parameterised body which types the keys, compares buffer, cursor and changed flag, and then
 * assigns and compares the variable. The order matters, since the buffer exists between setFocus
 * and killFocus and typing alone leaves the variable as it was. Separate tests cover the caret at
 * the ends, reloading, masks, rounding, settings and dates. The last part checks a block that
 * reads and stores through a reference.
 */
#include "rt/value/get.h"
#include "rt/value/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace rt {
namespace {

// Computes the Julian day number by pure integer arithmetic, independently of the library's own
// date functions. January and February count as months 10 and 11 of the year before (a is 1),
// which puts the leap day at the end of the counted year. For 12 May 2024, a is 0, yy 6824 and mm
// 2, and the sum is 2460443. Nothing is validated here, so pass real dates.
Date ymd(int y, int m, int d) {
  int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return Date{d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

// A get bound to a variable of its own.
struct Bound {
  // Shared with the closure inside get, so a test can read or replace the value from outside while
  // the engine works on the same object. It must stay declared before get: members are initialised
  // in declaration order, and the closure copies this pointer.
  std::shared_ptr<Value> var;
  Get get;
  // Wires the engine to the variable through one block that serves both directions: a call without
  // arguments reads, a call with one stores it. The closure captures the shared pointer and not
  // this object, so the value lives as long as the block does.
  Bound(Value v, const char* picture)
      : var(std::make_shared<Value>(std::move(v))),
        get(makeBlock([var = var](Args& a) {
              // The number of arguments decides, not their content, so a NIL passed in is stored
              // as well.
              if (a.count() > 0) *var = a[0];
              return *var;
            }),
            "", Text(picture)) {}
};

// Keys: plain characters are typed; {L} {R} {H} {E} {BS} {DEL} {DWL} {DWR} {DE} {DP} {CC}
// call the engine's movement and deletion.
void drive(Get& g, const std::string& keys, bool insertMode) {
  // The engine takes one byte per character, while the test source is UTF-8. Without this
  // conversion the "ä" in "Bär" would arrive as two keys and the cursor would not end at 4.
  Text t = Text::fromUtf8(keys);
  const std::string& k = t.bytes();
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (k[i] == '{') {
      // A command needs its closing brace. The index is set onto that brace, and the loop's own
      // increment then steps past it to the next key.
      auto close = k.find('}', i);
      std::string cmd = k.substr(i + 1, close - i - 1);
      i = close;
      if (cmd == "L") g.left();
      else if (cmd == "R") g.right();
      else if (cmd == "H") g.home();
      else if (cmd == "E") g.end();
      else if (cmd == "BS") g.backSpace();
      else if (cmd == "DEL") g.del();
      else if (cmd == "DWL") g.delWordLeft();
      else if (cmd == "DWR") g.delWordRight();
      else if (cmd == "DE") g.delEnd();
      else if (cmd == "DP") g.toDecPos();
      else if (cmd == "CC") g.condClear();
      else ADD_FAILURE() << "unknown key " << cmd;
      continue;
    }
    // Bytes above 127, such as umlauts, may be negative as plain char; the cast hands the engine
    // the code from 128 to 255.
    auto c = static_cast<unsigned char>(k[i]);
    insertMode ? g.insert(c) : g.overstrike(c);
  }
}

struct Case {
  const char* name;
  const char* picture;
  Value initial;
  // Chooses insert or overstrike for the typed characters; the commands in braces ignore it.
  bool insertMode;
  const char* keys;
  const char* buffer;  // UTF-8
  // Cursor position counted from 1, taken after the last key and before assign.
  int pos;
  // What the variable must hold after assign. It can differ from what the buffer shows: 12.345
  // appears as "12,35" under "99.99" but stays 12.345 when no key changed it.
  Value value;
  bool changed;
};

class GetEditing : public ::testing::TestWithParam<Case> {};

// Buffer, position and changed flag are compared before assign, so they describe the effect of the
// keys alone. The variable is compared last, since assign is the step that writes it.
TEST_P(GetEditing, KeysGiveBufferPosAndValue) {
  const Case& c = GetParam();
  Bound b(c.initial, c.picture);
  b.get.setFocus();
  drive(b.get, c.keys, c.insertMode);
  // An assertion rather than an expectation: the next line dereferences the optional, so the test
  // has to stop here if there is no buffer.
  ASSERT_TRUE(b.get.buffer().has_value());
  EXPECT_EQ(b.get.buffer()->toUtf8(), c.buffer);
  EXPECT_EQ(b.get.pos(), c.pos);
  EXPECT_EQ(b.get.changed(), c.changed);
  b.get.assign();
  EXPECT_TRUE(b.var->exactlyEquals(c.value))
      << "value " << b.var->debugString() << ", expected " << c.value.debugString();
}

const bool INS = true, OVR = false;

// Text keeps its length: inserting X into "abc   " uses up a trailing blank, while a full "abcdef"
// refuses it. Under "@R" the literals are shown but not stored, so "123-456" gives "123456";
// without it the dash is part of the value. A picture shorter than the text edits just the front:
// "!!" shows "AB" of "abcdef", x makes it "XB", and the unseen "cdef" is put back behind it.
INSTANTIATE_TEST_SUITE_P(
    Text, GetEditing,
    ::testing::Values(
        Case{"overstrike", "", "Müller    ", OVR, "Schulz", "Schulz    ", 7, "Schulz    ", true},
        Case{"umlaut_typed", "", "     ", OVR, "Bär", "Bär  ", 4, "Bär  ", true},
        Case{"insert_shifts", "", "abc   ", INS, "X", "Xabc  ", 2, "Xabc  ", true},
        Case{"insert_into_full_refused", "", "abcdef", INS, "X", "abcdef", 1, "abcdef", false},
        Case{"upper_function", "@!", "abc", OVR, "{R}x", "AXC", 3, "AXC", true},
        Case{"letters_only", "AAA", "   ", OVR, "a1b", "ab ", 3, "ab ", true},
        Case{"control_char_refused", "", "ab", OVR, "\x07", "ab", 1, "ab", false},
        Case{"literals_skipped_R", "@R 999-999", "      ", OVR, "123456", "123-456", 7, "123456",
             true},
        Case{"literals_in_value", "999-999", "       ", OVR, "12345", "123-45 ", 7, "123-45 ",
             true},
        Case{"short_template_keeps_tail", "!!", "abcdef", OVR, "x", "XB", 2, "XBcdef", true},
        Case{"backspace", "", "abcdef", OVR, "{R}{R}{R}{BS}", "abdef ", 3, "abdef ", true},
        Case{"backspace_at_start", "", "abc", OVR, "{BS}", "abc", 1, "abc", false},
        Case{"delete", "", "abcdef", OVR, "{DEL}", "bcdef ", 1, "bcdef ", true},
        Case{"del_word_right", "", "foo bar baz", OVR, "{DWR}", "bar baz    ", 1, "bar baz    ",
             true},
        Case{"del_word_left", "", "foo bar   ", OVR, "{E}{R}{DWL}", "foo       ", 5, "foo       ",
             true},
        Case{"del_end", "", "abcdef", OVR, "{R}{R}{DE}", "ab    ", 3, "ab    ", true},
        Case{"end_on_last_char", "", "ab   ", OVR, "{E}", "ab   ", 2, "ab   ", false},
        Case{"right_stops_at_last", "", "abc", OVR, "{R}{R}{R}{R}", "abc", 3, "abc", false},
        Case{"clear_function", "@K", "abc", OVR, "z", "z  ", 2, "z  ", true},
        Case{"clear_gone_after_move", "@K", "abc", OVR, "{R}{L}z", "zbc", 2, "zbc", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers are read from the buffer with inner blanks ignored. Backspace in " 12,50" leaves " 1
// ,50", which is 1.5, and 5 inserted before "  12" gives "5 12", which is 512. How a point reads
// depends on the decimals of the picture: "3.500" means 3500 with two decimals but 3.5 with three.
// An untouched entry writes back its old value, so 123 shown as "**" under "99" survives assign.
INSTANTIATE_TEST_SUITE_P(
    Number, GetEditing,
    ::testing::Values(
        Case{"first_digit_clears", "999", 12, OVR, "5", "5  ", 2, 5, true},
        Case{"decimal_sign_jumps", "99,999.99", 1234.5, OVR, "7,5", "     7,50", 9, 7.5, true},
        Case{"point_jumps_too", "99,999.99", 1234.5, OVR, "7.5", "     7,50", 9, 7.5, true},
        Case{"thousands_shown", "99,999.99", 1234.5, OVR, "{DP}", " 1.234,50", 8, 1234.5, false},
        Case{"literal_suffix", "99.99 Uhr", 8.3, OVR, "12,15", "12,15 Uhr", 5, 12.15, true},
        Case{"leading_zeros", "@L0 99", 9, OVR, "{DP}", "09", 2, 9, false},
        Case{"leading_zeros_typed", "@L0 99", 9, OVR, "7{DP}", "07", 2, 7, true},
        Case{"negative", "999", -5, OVR, "-7", "-7 ", 3, -7, true},
        Case{"negative_shown", "999", -5, OVR, "{DP}", " -5", 3, -5, false},
        Case{"letter_refused", "999", 12, OVR, "x", " 12", 1, 12, false},
        Case{"realigned_at_decimal", "999.99", 0.0, OVR, "12{DP}", " 12,00", 5, 12, true},
        Case{"insert_left_of_digits", "999", 12, INS, "{R}5", "512", 2, 512, true},
        Case{"insert_before_blank", "9999", 12, INS, "{H}5", "5 12", 2, 512, true},
        Case{"insert_in_decimals", "999.99", 1.5, INS, "{DP}2", "  1,25", 6, 1.25, true},
        Case{"backspace_digit", "999.99", 12.5, OVR, "{DP}{BS}", " 1 ,50", 3, 1.5, true},
        Case{"default_template", "", Value::number(12.5, 6, 2), OVR, "{DP}", " 12,50", 5, 12.5,
             false},
        Case{"zero_blank", "@Z 999", 0, OVR, "{DP}", "   ", 3, 0, false},
        Case{"overflow_keeps_value", "99", 123, OVR, "{DP}", "**", 2, 123, false},
        Case{"untouched_keeps_decimals", "99.99", 12.345, OVR, "{DP}", "12,35", 4, 12.345, false},
        Case{"overflow_retyped", "99", 123, OVR, "45", "45", 2, 45, true},
        Case{"cond_clear", "999", 12, OVR, "{CC}", "   ", 1, 0, true},
        // A digit past the whole places is refused and the entry shows its value again; what
        // follows of that typing is refused too, so no shorter number is ever stored.
        Case{"digit_past_whole_places", "999,999.99", 12.5, OVR, "1234567", "     12,50", 1, 12.5,
             false},
        Case{"digit_past_whole_places_ins", "999,999.99", 12.5, INS, "1234567", "     12,50", 1,
             12.5, false},
        Case{"refused_typing_stays_refused", "999,999.99", 12.5, OVR, "1234567,89", "     12,50", 1,
             12.5, false},
        Case{"past_whole_places_then_move", "999,999.99", 12.5, OVR, "1234567{H}3", "3    12,50", 2,
             312.5, true},
        Case{"whole_places_then_decimals", "99,999.99", 0.0, OVR, "12345,6", "12.345,60", 9,
             12345.6, true},
        // "." is a thousands separator when a third digit or a "," follows it.
        Case{"point_decimals_kept", "9,999,999.99", 0.0, OVR, "3.50", "        3,50", 12, 3.5, true},
        Case{"comma_decimals_kept", "9,999,999.99", 0.0, OVR, "3,50", "        3,50", 12, 3.5, true},
        Case{"thousands_then_decimals", "@E 9,999,999.99", 0.0, OVR, "3.500,50", "    3.500,50",
             12, 3500.5, true},
        Case{"thousands_then_decimals_ins", "@E 9,999,999.99", 0.0, INS, "3.500,50",
             "    3.500,50", 12, 3500.5, true},
        Case{"thousands_without_decimals", "9,999,999.99", 0.0, OVR, "3.500", "    3.500,00", 9,
             3500, true},
        Case{"two_thousands_groups", "9,999,999.99", 0.0, OVR, "1.234.567,89", "1.234.567,89", 12,
             1234567.89, true},
        Case{"negative_thousands", "9,999,999.99", 0.0, OVR, "-3.500,5", "   -3.500,50", 12, -3500.5,
             true},
        Case{"thousands_in_three_decimals", "99999.999", 0.0, OVR, "3.500,25", " 3500,250", 9,
             3500.25, true},
        Case{"three_decimals_kept", "99999.999", 0.0, OVR, "3.500", "    3,500", 9, 3.5, true},
        // Keys that leave no German reading are refused, and so is what follows them.
        Case{"fourth_digit_in_group", "9,999,999.99", 0.0, OVR, "1.2345", "    1.234,00", 9, 1234,
             true},
        Case{"comma_after_two_decimals", "9,999,999.99", 0.0, OVR, "3.50,1", "        3,50", 12,
             3.5, true},
        Case{"second_comma", "9,999,999.99", 0.0, OVR, "3,5,1", "        3,50", 12, 3.5, true},
        Case{"digit_past_decimals", "9,999,999.99", 0.0, OVR, "3,505", "        3,50", 12, 3.5,
             true},
        Case{"minus_after_digits", "999.99", 0.0, OVR, "12-", "12 ,  ", 3, 12, true},
        Case{"point_group_past_whole_places", "99,999.99", 0.0, OVR, "123.456", "     0,00", 1, 0.0,
             false},
        Case{"point_in_whole_field", "9999", 0.0, OVR, "1.5", "   1", 4, 1, true},
        Case{"moved_into_decimals_takes_digits", "999,999.99", 0.0, OVR, "123456{L}{R}7",
             "123 456,7 ", 10, 123456.7, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits jump over the dots, so "3102" typed over 12.05.2024 gives "31.02.2024" with the cursor at
// 7; as no such day exists, the stored date is empty. Deleting works within one part: removing the
// 1 of day 12 leaves "2 .05.2024", and month and year do not shift. A logical takes the letters of
// its picture, T and F by default or Y and N under "Y", and refuses others.
INSTANTIATE_TEST_SUITE_P(
    DateAndLogical, GetEditing,
    ::testing::Values(
        Case{"date_shown", "", ymd(2024, 5, 12), OVR, "{E}", "12.05.2024", 10, ymd(2024, 5, 12),
             false},
        Case{"date_typed", "DD.MM.YYYY", Date{}, OVR, "01032024", "01.03.2024", 10,
             ymd(2024, 3, 1), true},
        Case{"date_no_date", "", ymd(2024, 5, 12), OVR, "3102", "31.02.2024", 7, Date{}, true},
        Case{"date_letter_refused", "", Date{}, OVR, "x", "  .  .    ", 1, Date{}, false},
        Case{"date_two_digit_year", "DD.MM.YY", Date{}, OVR, "241299", "24.12.99", 8,
             ymd(1999, 12, 24), true},
        Case{"date_delete_stays_in_part", "", ymd(2024, 5, 12), OVR, "{DEL}", "2 .05.2024", 1,
             ymd(2024, 5, 2), true},
        Case{"logical", "", true, OVR, "f", "F", 1, false, true},
        Case{"logical_refused", "", true, OVR, "x", "T", 1, true, false},
        Case{"yes_no", "Y", false, OVR, "y", "Y", 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag tells the owner of the entry that a movement ran into an end, and a movement that
// succeeds clears it again. Position 4 lies one behind the three characters: right pulls the caret
// back to 3 and sets the flag, while backspace from there removes the third character. A typed
// character at 4 is rejected without moving the caret.
TEST(Get, TypeOutWhenMovingPastEitherEnd) {
  Bound b("abc", "");
  b.get.setFocus();
  b.get.left();
  EXPECT_TRUE(b.get.typeOut());
  EXPECT_EQ(b.get.pos(), 1);
  b.get.right();
  EXPECT_FALSE(b.get.typeOut());
  b.get.setPos(4);  // the field may put the caret behind the text
  b.get.right();
  EXPECT_TRUE(b.get.typeOut());
  EXPECT_EQ(b.get.pos(), 3);
  b.get.setPos(4);
  b.get.backSpace();
  EXPECT_EQ(b.get.buffer()->toUtf8(), "ab ");
  b.get.setPos(4);
  b.get.overstrike('x');
  EXPECT_FALSE(b.get.typeOut());  // no movement was tried: the caret stays behind the text
  EXPECT_TRUE(b.get.rejected());
  EXPECT_EQ(b.get.pos(), 4);
  EXPECT_EQ(b.get.buffer()->toUtf8(), "ab ");
}

// Filling the last place reports the end at once, although the cursor stays on place 2 instead of
// moving to 3. An owner that wants to go on behind the text has to move the caret itself.
TEST(Get, LastCharacterSetsTypeOut) {
  Bound b("ab", "");
  b.get.setFocus();
  b.get.overstrike('x');
  EXPECT_FALSE(b.get.typeOut());
  b.get.overstrike('y');
  EXPECT_TRUE(b.get.typeOut());
  EXPECT_EQ(b.get.pos(), 2);
}

// Follows one entry from before focus to after it. The type is known without focus, whereas the
// text exists just in between, and losing focus discards what was typed.
TEST(Get, BufferExistsOnlyWhileFocused) {
  Bound b(Value::number(1234.5, 10, 2), "9,999,999.99");
  EXPECT_FALSE(b.get.buffer().has_value());
  EXPECT_EQ(b.get.type(), 'N');
  b.get.setFocus();
  EXPECT_TRUE(b.get.hasFocus());
  // Set on gaining focus: the next digit replaces the whole number instead of overwriting one
  // place of it.
  EXPECT_TRUE(b.get.clear());
  EXPECT_EQ(b.get.buffer()->toUtf8(), "    1.234,50");
  b.get.overstrike('9');
  b.get.killFocus();
  EXPECT_FALSE(b.get.buffer().has_value());
  EXPECT_FALSE(b.get.hasFocus());
  // Nothing reached the variable: only assign writes.
  EXPECT_EQ(b.var->num(), 1234.5);
}

// The picture "99.99" is five places wide, the variable eight. Assign must carry over the
// variable's own width and decimals, since a value shaped by the picture would later print
// differently.
TEST(Get, AssignKeepsTheWidthOfTheVariable) {
  Bound b(Value::number(5, 8, 2), "99.99");
  b.get.setFocus();
  b.get.overstrike('7');
  b.get.assign();
  EXPECT_EQ(b.var->num(), 7);
  EXPECT_EQ(b.var->width(), 8);
  EXPECT_EQ(b.var->dec(), 2);
}

// A number bound to a field of fixed width never takes a value the field cannot store: every short
// run of digits, signs and movements, in both modes, from an empty and from a full amount.
TEST(Get, ANumberNeverGrowsWiderThanItsField) {
  // A small alphabet that reaches the hard combinations: a sign, a low and a high digit, the jump
  // to the decimals, and movements that let digits land in front of or between existing ones.
  const char* keys[] = {"-", "1", "9", ",", "{H}", "{L}", "{R}"};
  // An empty amount, one that fills all six whole places, and a negative one whose minus and five
  // digits leave no place free.
  for (double start : {0.0, 123499.0, -23499.0})
    for (bool insertMode : {OVR, INS}) {
      // Depth-first walk over the key sequences. A std::function is used because the lambda has to
      // call itself through its captured name. Each run is replayed from a fresh entry, so no
      // state leaks between branches.
      std::function<void(const std::string&, int)> each = [&](const std::string& run, int left) {
        Bound b(Value::number(start, 9, 2), "999,999.99");
        b.get.setFocus();
        drive(b.get, run, insertMode);
        b.get.assign();
        const double n = b.var->num();
        // The bounds differ because the minus takes up a digit's place: six nines fit above zero,
        // five below. A failed assertion returns from this call of the lambda alone, so longer
        // runs built on the failing one are skipped while its siblings still run.
        ASSERT_TRUE(n <= 999999.99 && n >= -99999.99)
            << run << (insertMode ? " (insert)" : "") << " from " << start << " gave " << n;
        if (left > 0)
          for (const char* k : keys) each(run + k, left - 1);
      };
      // Six keys deep over seven keys makes 137257 runs, the empty one included, for each start
      // and mode. One level more would multiply the running time by about seven.
      each("", 6);
    }
}

// Both calls drop the typed x and load the variable anew. They differ in what else they touch:
// updateBuffer leaves the cursor at 3, whereas reset takes it back to 1 and clears the changed
// flag.
TEST(Get, ResetAndUpdateBufferReloadFromTheValue) {
  Bound b("abc", "");
  b.get.setFocus();
  b.get.right();
  b.get.overstrike('x');
  *b.var = Value("xyz");
  b.get.updateBuffer();
  EXPECT_EQ(b.get.buffer()->toUtf8(), "xyz");
  EXPECT_EQ(b.get.pos(), 3);  // the cursor stays
  b.get.right();
  *b.var = Value("uvw");
  b.get.reset();
  EXPECT_EQ(b.get.buffer()->toUtf8(), "uvw");
  EXPECT_EQ(b.get.pos(), 1);
  EXPECT_FALSE(b.get.changed());
}

// Text handed in from outside is brought to the length of the picture, six places here: " 12,5"
// gains a blank and "123,456789" loses its last four characters. Editing by position relies on
// that fixed length.
TEST(Get, BufferFromTheEntryIsFittedToTheMask) {
  Bound b(Value::number(12.5, 6, 2), "999.99");
  b.get.setFocus();
  b.get.setBuffer(Text(" 12,5"));  // the entry's text may lack trailing blanks
  EXPECT_EQ(b.get.buffer()->toUtf8(), " 12,5 ");
  EXPECT_EQ(b.get.unTransform().num(), 12.5);
  b.get.setBuffer(Text("123,456789"));
  EXPECT_EQ(b.get.buffer()->toUtf8(), "123,45");
}

TEST(Get, BadDateOnlyForDatesThatAreNoDates) {
  // Blank throughout means no date and is accepted. A missing month is bad although day and year
  // are there, but a day of one digit followed by a blank still reads as day 1.
  struct {
    const char* buffer;
    bool bad;
  } cases[] = {{"  .  .    ", false}, {"29.02.2024", false}, {"29.02.2023", true},
               {"12.13.2024", true},  {"12.  .2024", true},  {"1 .05.2024", false}};
  // One entry serves all rows, since setBuffer replaces the whole text.
  Bound b(Date{}, "");
  b.get.setFocus();
  for (auto& c : cases) {
    b.get.setBuffer(Text(c.buffer));
    EXPECT_EQ(b.get.badDate(), c.bad) << c.buffer;
  }
  // For a value that is not a date the answer is false, so callers need not check the type first.
  Bound t("abc", "");
  t.get.setFocus();
  EXPECT_FALSE(t.get.badDate());
}

TEST(Get, PictureChangeTakesEffectOnReset) {
  Bound b(Value::number(5, 5, 2), "99.99");
  b.get.setFocus();
  EXPECT_EQ(b.get.buffer()->toUtf8(), " 5,00");
  // The buffer is examined after reset, which rebuilds it from the value under the new picture:
  // the five places become nine, the last four being literal text.
  b.get.setPicture("99.99 Uhr");
  b.get.reset();
  EXPECT_EQ(b.get.buffer()->toUtf8(), " 5,00 Uhr");
}

// Rounding goes by the decimal digits as written: the double for 2.675 lies slightly below it, yet
// the result is 2,68. Whether it fits is decided after rounding, so 99.999 becomes 100,00, one
// place too long for "99.99", and shows stars. A minus needs a free place as well: "-0,50" fits
// there, while "-2,68" does not fit "9.99".
TEST(Get, FormatRoundsTheDecimalValue) {
  Bound b(2.675, "9.99");
  EXPECT_EQ(b.get.format(2.675).toUtf8(), "2,68");
  EXPECT_EQ(b.get.format(-2.675).toUtf8(), "****");
  Bound w(0.5, "99.99");
  EXPECT_EQ(w.get.format(0.5).toUtf8(), " 0,50");
  EXPECT_EQ(w.get.format(-0.5).toUtf8(), "-0,50");
  EXPECT_EQ(w.get.format(99.999).toUtf8(), "*****");
}

class GetSettings : public ::testing::Test {
 protected:
  // The settings are global to the process, so a test that changes them has to put them back or
  // later tests would see other signs and years. TearDown also runs when an assertion ended the
  // test early.
  void TearDown() override { settings::resetToDefaults(); }
};

// Settings are changed before the entries are built and focused. The picture keeps its "," and "."
// in either national setting; what changes is the signs shown and read.
TEST_F(GetSettings, SignsAndDateFormatFollowTheSettings) {
  settings::setDecimalSign('.');
  settings::setThousandsSign(',');
  Bound n(1234.5, "99,999.99");
  n.get.setFocus();
  EXPECT_EQ(n.get.buffer()->toUtf8(), " 1,234.50");
  n.get.overstrike('3');
  n.get.overstrike(',');  // still jumps to the decimals
  n.get.overstrike('2');
  n.get.assign();
  EXPECT_EQ(n.var->num(), 3.2);

  // Without the century the default date picture has two year digits, hence eight places instead
  // of ten. With the epoch at 1950 the two digits fall between 1950 and 2049, so 24 is read as
  // 2024.
  settings::setCentury(false);
  settings::setEpoch(1950);
  Bound d(Date{}, "");
  d.get.setFocus();
  EXPECT_EQ(d.get.buffer()->toUtf8(), "  .  .  ");
  for (char c : std::string("010124")) d.get.overstrike(static_cast<unsigned char>(c));
  d.get.assign();
  EXPECT_EQ(d.var->date(), ymd(2024, 1, 1));
}

// Every number picture of the shipped descriptions (with its field's width and decimals), typed
// key by key as a German user types: each value is stored as it means, or refused (too wide, or an
// unfinished group after a thousands sign) with the entry showing the value it had. Never a changed value: no lost sign, no cut, no 0.
struct Typed {
  const char* picture;
  int width, dec;
  const char* keys;
  // The entry starts at 7, a value no accepted row stores, so an expected 7 proves that the old
  // value came back.
  double stored;  // the value after the typing; the entry's 7 when refused
  bool refused;
};

class NumberPictures : public ::testing::TestWithParam<Typed> {};

// Types each number as a user would, then leaves the entry in the order an owner has to follow:
// ask for unfinished input, drop it if there is any, realign at the decimal sign, assign.
// Assigning without that question would keep the accepted part: "1.5" under "9999" would store 1
// instead of keeping 7.
TEST_P(NumberPictures, TypedNumberIsStoredAsItMeansOrRefused) {
  const Typed& t = GetParam();
  Bound b(Value::number(7, t.width, t.dec), t.picture);
  b.get.setFocus();
  bool tooWide = false;
  for (char c : std::string(t.keys)) {
    b.get.overstrike(static_cast<unsigned char>(c));
    // Collected over the whole run, so a refusal at any key counts even when further keys follow
    // it.
    tooWide = tooWide || b.get.tooWide();
    // Filling the last place leaves the caret on it, so the next digit would land there again.
    // Moved one further, the 0 of "10" under "9" arrives behind the text and is refused.
    if (b.get.typeOut()) b.get.setPos(b.get.pos() + 1);  // as the entry moves past the end
  }
  // Leaving the entry: digits still waiting after a thousands sign are refused, not dropped.
  const bool open = b.get.openGroup() || b.get.notANumber();
  // The question has to come before this call, which takes the typing back and shows the old value
  // again.
  if (open) b.get.dropTyping();
  b.get.toDecPos();
  b.get.assign();
  // Two ways of refusing count alike here: a number too wide while typing, and one left unfinished
  // or unreadable at the end.
  EXPECT_EQ(tooWide || open, t.refused);
  EXPECT_DOUBLE_EQ(b.var->num(), t.stored) << "shown " << b.get.buffer()->toUtf8();
  // Holds for refused rows too, as assign runs in both cases.
  EXPECT_EQ(b.var->width(), t.width);
}

// Rows sit on both sides of each limit. "-123.456,78" needs eleven of the twelve places of
// "9,999,999.99" and is stored, while "-1.234.567,89" would need thirteen. In a field without
// decimals "1.000" is a full group and gives 1000, "1.5" leaves a group open and is refused, and
// "1." alone counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Shipped, NumberPictures,
    ::testing::Values(
        Typed{"@E 99,999.99", 10, 2, "-0,50", -0.5, false}, Typed{"@E 99,999.99", 10, 2, "-,75", -0.75, false},
        Typed{"@E 99,999.99", 10, 2, "-0,01", -0.01, false}, Typed{"@E 99,999.99", 10, 2, "-80,5", -80.5, false},
        Typed{"@E 99,999.99", 10, 2, "0", 0, false}, Typed{"@E 99,999.99", 10, 2, "99.999,99", 99999.99, false},
        Typed{"@E 99,999.99", 10, 2, "999.999,99", 7, true}, Typed{"@E 99,999.99", 10, 2, "100000", 7, true},
        // No German number: a second separator, a date typed into an amount.
        Typed{"@E 99,999.99", 10, 2, "1,200.50", 7, true}, Typed{"@E 99,999.99", 10, 2, "08.12.2026", 7, true},
        Typed{"@E 99,999.99", 10, 2, "12,50,5", 7, true}, Typed{"@E 99,999.99", 10, 2, "1.200,50", 1200.5, false},
        Typed{"@E 9,999,999.99", 11, 2, "-0,99", -0.99, false}, Typed{"@E 9,999,999.99", 11, 2, "0,00", 0, false},
        Typed{"@E 9,999,999.99", 11, 2, "9.999.999,99", 9999999.99, false},
        Typed{"@E 9,999,999.99", 11, 2, "-123.456,78", -123456.78, false},
        Typed{"@E 9,999,999.99", 11, 2, "-1.234.567,89", 7, true},  // no place left for the sign
        Typed{"@E 9,999,999.99", 11, 2, "99.999.999,99", 7, true},
        Typed{"@E 9,999,999.99", 12, 2, "-,5", -0.5, false},
        Typed{"99.99", 5, 2, "-0,5", -0.5, false}, Typed{"99.99", 5, 2, "99,99", 99.99, false},
        Typed{"99.99", 5, 2, "123", 7, true}, Typed{"99.99", 5, 2, "0", 0, false},
        Typed{"9999.9", 6, 1, "-0,5", -0.5, false}, Typed{"9999.9", 6, 1, "9999,9", 9999.9, false},
        Typed{"9999.9", 6, 1, "99999", 7, true},
        Typed{"99999.99", 8, 2, "-,01", -0.01, false}, Typed{"99999.99", 8, 2, "99999,99", 99999.99, false},
        Typed{"99999.99", 8, 2, "999.999", 7, true},
        Typed{"9", 1, 0, "9", 9, false}, Typed{"9", 1, 0, "10", 7, true}, Typed{"9", 1, 0, "0", 0, false},
        Typed{"99", 2, 0, "-9", -9, false}, Typed{"99", 2, 0, "100", 7, true},
        Typed{"999", 3, 0, "999", 999, false}, Typed{"999", 3, 0, "1000", 7, true},
        Typed{"9999", 4, 0, "1.000", 1000, false}, Typed{"9999", 4, 0, "10.000", 7, true},
        Typed{"9999", 4, 0, "1.5", 7, true}, Typed{"9999", 4, 0, "1.50", 7, true},
        Typed{"9999", 4, 0, "1.", 1, false}, Typed{"99.99", 5, 2, "1.5", 1.5, false},
        Typed{"99999", 5, 0, "99999", 99999, false}, Typed{"99999", 5, 0, "100000", 7, true},
        Typed{"999999", 6, 0, "-4711", -4711, false}, Typed{"999999", 6, 0, "1000000", 7, true},
        Typed{"9999999", 8, 0, "9.999.999", 9999999, false}, Typed{"9999999", 8, 0, "10.000.000", 7, true},
        // The cash book's amount cells (N 9 2 under their default template).
        Typed{"", 9, 2, "-0,50", -0.5, false}, Typed{"", 9, 2, "999.999,99", 999999.99, false},
        Typed{"", 9, 2, "1.234.567,89", 7, true}, Typed{"", 9, 2, "0", 0, false}));

// Dates as typed into the entries (the date format's picture, four-digit years, the program's
// century window): impossible ones are seen as such, short German forms read as they mean.
TEST_F(GetSettings, TypedDatesAreReadAsTheyMeanOrSeenImpossible) {
  // Two-digit years now fall between 1928 and 2027. The rows touch the upper edge: 27 is still
  // 2027, while 99 is 1999.
  settings::setEpoch(1928);
  struct Row {
    const char* keys;
    bool bad;
    // Compared for good rows alone; bad ones leave it empty.
    Date stored;
  } rows[] = {
      {"31.02.2026", true, {}}, {"30.02.2026", true, {}}, {"00.13.2026", true, {}}, {"31022026", true, {}},
      {"29.02.2023", true, {}}, {"29.02.2024", false, ymd(2024, 2, 29)}, {"01.05.26", false, ymd(2026, 5, 1)},
      {"1.5.26", false, ymd(2026, 5, 1)}, {"1.5.2026", false, ymd(2026, 5, 1)}, {"3.12.25", false, ymd(2025, 12, 3)},
      {"24.12.99", false, ymd(1999, 12, 24)}, {"24.12.27", false, ymd(2027, 12, 24)}, {"1.5.", true, {}},
      {"", false, {}},
  };
  for (const Row& r : rows) {
    Bound d(Date{}, "");
    d.get.setFocus();
    // A typed dot ends a part early, so "1.5.26" reads as day 1, month 5, although the picture has
    // two places for each. "1.5." is bad because the year is missing, while typing nothing leaves
    // an empty date, which is allowed.
    for (char c : std::string(r.keys)) d.get.overstrike(static_cast<unsigned char>(c));
    // Asked before assign, which would store an impossible date as an empty one and so hide the
    // mistake.
    EXPECT_EQ(d.get.badDate(), r.bad) << r.keys << " shown " << d.get.buffer()->toUtf8();
    if (!r.bad) {
      d.get.assign();
      EXPECT_EQ(d.var->date(), r.stored) << r.keys;
    }
  }
  // Over a date shown already: the parts typed anew replace the old ones.
  Bound d(ymd(2026, 12, 17), "");
  // The entry shows 17.12.2026. The dot after a single 1 must also remove the old 7, or the day
  // would read 17, and "26" must stand for the whole year rather than mix with the old digits.
  d.get.setFocus();
  for (char c : std::string("1.5.26")) d.get.overstrike(static_cast<unsigned char>(c));
  d.get.assign();
  EXPECT_EQ(d.var->date(), ymd(2026, 5, 1)) << d.get.buffer()->toUtf8();
}

// An entry without a value still has a buffer under focus, but an empty one. Keys then change
// nothing, moving right reports the end, and assign must leave NIL in place instead of storing an
// empty text.
TEST(Get, NilValueHasNothingToEdit) {
  Bound b(Value{}, "");
  b.get.setFocus();
  EXPECT_EQ(b.get.type(), 'U');
  EXPECT_EQ(b.get.buffer()->toUtf8(), "");
  b.get.overstrike('a');
  b.get.backSpace();
  b.get.del();
  b.get.right();
  EXPECT_TRUE(b.get.typeOut());
  b.get.assign();
  EXPECT_TRUE(b.var->isNil());
}

}  // namespace
}  // namespace rt

namespace rt {
namespace {

// A place in a record of work area 3, as a field reference is.
class FieldPlace final : public Ref {
 public:
  Value get() const override { return v; }
  void set(const Value& x) override { v = x; }
  // A fixed number, different from the -1 that a plain block reports, so the test can tell that
  // the answer came from here.
  int recordArea() const override { return 3; }
  Value v = "alt";
};

// The block made from a reference shares the place with the test: a call without arguments reads
// it, a call with one stores and returns the new value. It also passes on the record area, so a
// caller can learn which record a store would touch before making it.
TEST(RefBlock, ReadsStoresAndTellsTheRecordItWrites) {
  auto place = std::make_shared<FieldPlace>();
  BlockPtr link = refBlock(place);
  EXPECT_EQ(link->recordArea(), 3);
  EXPECT_EQ((*link)().text(), Text("alt"));
  EXPECT_EQ((*link)(Args{Value("neu")}).text(), Text("neu"));
  EXPECT_EQ(place->v.text(), Text("neu"));
  (*link)(Args{Value{}});  // NIL is a store too
  EXPECT_TRUE(place->v.isNil());
  // A block around ordinary code belongs to no record and answers -1.
  EXPECT_EQ(makeBlock([](Args&) { return Value{}; })->recordArea(), -1);
}

}  // namespace
}  // namespace rt
