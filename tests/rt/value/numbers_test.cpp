/*
 * Checks the number functions and the picture formatting in both directions. Most tests walk a
 * table of inputs and expected results, with the failing input in the message. Rounding is the
 * common thread: Str, Round and Transform must all work on the decimal value a user sees, so 2.675
 * becomes 2.68 although its double is slightly smaller. The quick rounding is compared with a
 * slower route through decimal text, and Untransform must read back what Transform shows.
 */
#include <cmath>
#include <random>
#include <vector>

#include "rt/value/functions.h"
#include "rt/value/number_format.h"

#include "settings_fixture.h"

using rt::Text;
using rt::Value;

namespace {

struct StrCase {
  Value n;
  // A value of -1 stands for an argument left out, which makes the function fall back to the
  // value's own shape or to a default.
  int width, dec;
  const char* want;
};

class Numbers : public ValueTest {};

// The result keeps its width whatever the number: too short is filled with blanks on the left, too
// long becomes stars. 100000 with two decimals needs nine places and so gives eight stars in width
// 8. The minus counts as a place, which is why -123 does not fit into 3.
TEST_F(Numbers, Str) {
  const StrCase cases[] = {
      {1234.5, 8, 2, " 1234.50"},
      {100000, 8, 2, "********"},
      {-5, 4, -1, "  -5"},
      {123, 3, -1, "123"},
      {1234, 3, -1, "***"},
      {-123, 3, -1, "***"},
      {2.675, 6, 2, "  2.68"},    // the decimal value, not the binary 2.67499...
      {-2.675, 6, 2, " -2.68"},
      {1.005, 5, 2, " 1.01"},
      {0.5, 3, 0, "  1"},
      {-0.5, 3, 0, " -1"},
      {-0.004, 5, 2, " 0.00"},    // no negative zero
      {12.345, 6, 1, "  12.3"},
      {2004, 4, 0, "2004"},
      {9, 2, 0, " 9"},
      {3.7, 5, -1, "    4"},      // a width without decimals shows none
      // without width: the value's own width and decimals (a field's) ...
      {Value::number(12, 6, 0), -1, -1, "    12"},
      {Value::number(3.5, 8, 2), -1, -1, "    3.50"},
      // ... or the default rule: 10 integer positions plus decimals
      {7, -1, -1, "         7"},
      {2.5, -1, -1, "         2.50"},
      {Value::number(3.5, 8, 2), -1, 1, "         3.5"},
      {NAN, 4, 0, "****"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(rt::str(c.n, c.width, c.dec)), c.want) << c.n.debugString() << "," << c.width << "," << c.dec;
}

// Zeros go between sign and digits, so -5 in four places is "-005". A number too wide gives stars,
// as with Str.
TEST_F(Numbers, StrZero) {
  const StrCase cases[] = {
      {5, 4, -1, "0005"},     {-5, 4, -1, "-005"},   {12.5, 6, 2, "012.50"},
      {290, 4, 0, "0290"},    {12345, 4, -1, "****"}, {0, 3, 0, "000"},
      {Value::number(42, 6, 0), -1, -1, "000042"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(rt::strZero(c.n, c.width, c.dec)), c.want) << c.n.debugString();
  // The help-tip index key: language 1, help 290.
  EXPECT_EQ(u8(rt::strZero(1, 4, 0) + rt::strZero(290, 4, 0)), "00010290");
}

// Caught by hand because the test looks into the error: its code and the operation it names, not
// merely that something was thrown. FAIL is reached when no error came.
TEST_F(Numbers, StrRejectsNonNumbers) {
  try {
    rt::str(Value("12"), 4, 0);
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::Argument);
    EXPECT_EQ(e.operation(), "STR");
  }
}

// Reads the longest number at the start of the text, after leading blanks, and ignores the rest.
// The point is the decimal sign here whatever the national form, so "1.234,50" stops at the comma
// and gives 1.234. Digits behind the point are counted as written, trailing zeros included:
// "12.50xy" has two decimals.
TEST_F(Numbers, Val) {
  struct {
    const char* text;
    double want;
    int dec;
  } cases[] = {
      {"12a", 12, 0},      {"", 0, 0},          {"   3.75", 3.75, 2}, {"-12.5", -12.5, 1},
      {"abc", 0, 0},       {".5", 0.5, 1},      {"+7", 7, 0},        {"1.234,50", 1.234, 3},
      {"  12.50xy", 12.5, 2}, {"-", 0, 0},      {"0.1", 0.1, 1},     {" 5 6", 5, 0},
      {"-0.00", 0, 2},
  };
  for (const auto& c : cases) {
    Value v = rt::val(c.text);
    EXPECT_EQ(v.num(), c.want) << c.text;
    // Minus zero compares equal to zero, so the comparison above cannot notice it; the sign bit
    // has to be tested separately.
    if (c.want == 0) {
      EXPECT_FALSE(std::signbit(v.num())) << c.text;  // never minus zero
    }
    EXPECT_EQ(v.dec(), c.dec) << c.text;
  }
  // The two decimals found by Val travel with the value: Str without arguments shows ten whole
  // places, the point and two decimals, thirteen characters in all.
  EXPECT_EQ(u8(rt::str(rt::val("12.50"))), "        12.50");
}

// Negative decimals round to the left of the point: 1250 to -2 gives 1300, and 49 gives 0. Halves
// move away from zero on both sides, so -2.5 becomes -3.
TEST_F(Numbers, RoundIsHalfAwayFromZeroOnTheDecimalValue) {
  struct {
    double n;
    int dec;
    double want;
  } cases[] = {
      {2.675, 2, 2.68},   {-2.675, 2, -2.68}, {2.5, 0, 3},       {-2.5, 0, -3},
      {1.005, 2, 1.01},   {0.045, 2, 0.05},   {1.4999, 0, 1},    {1234.5678, -2, 1200},
      {1250, -2, 1300},   {-1250, -2, -1300}, {49, -2, 0},       {99.995, 2, 100},
      {0.285, 2, 0.29},   {1e15 + 0.5, 0, 1e15 + 1},             {0, 2, 0},
  };
  for (const auto& c : cases) {
    Value r = rt::round(Value(c.n), c.dec);
    EXPECT_EQ(r.num(), c.want) << c.n << " to " << c.dec;
    // A result rounded to hundreds has no decimals, so its count stops at 0 instead of going
    // negative.
    EXPECT_EQ(r.dec(), std::max(c.dec, 0));
  }
}

// The quick rounding must give the very double the decimal-text rounding gives: around halves
// (2.675, 1.005), amounts in cents, large and tiny values, negatives.
TEST_F(Numbers, RoundingAgreesWithTheDecimalTextOnEveryKindOfValue) {
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(40);
  // Picked by hand for the borders: both zeros, known decimal halves, and 4503599627370495.5, the
  // largest double that still has a fraction.
  std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 2.675, 1.005, 0.285, 99.995, 1e15 + 0.5, 4503599627370495.5,
                                0.1 + 0.2, 1e-300, 123456789.125, -123456789.125, 1e20, -7.5e14};
  for (int i = 0; i < 200000; ++i) {
    // Whole numbers from -1000000000 to 999999999, divided below by a power of ten up to 10000, so
    // 12345 may become 123.45.
    const double cents = static_cast<double>(static_cast<long long>(rng() % 2000000000) - 1000000000);
    const int shift = static_cast<int>(rng() % 5);
    const double base = cents / std::pow(10.0, shift);
    values.push_back(base);
    values.push_back(base + 0.005);  // halves of cents and their binary neighbours
    // The doubles directly above and below a half are where a shortcut would most easily round the
    // wrong way.
    values.push_back(std::nextafter(base + 0.005, 1e300));
    values.push_back(std::nextafter(base + 0.005, -1e300));
    // Shifting by 11 leaves 53 bits, which a double holds exactly. The exponent from -70 to 9 then
    // spreads the values from tiny fractions to very large numbers.
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 70));
  }
  for (double v : values)
    for (int dec : {0, 1, 2, 3, 5}) {
      // The reference result: written out as decimal text with the wanted places and read back.
      const double want = rt::detail::fixedToDouble(rt::detail::toFixed(v, dec));
      const double got = rt::roundDecimal(v, dec);
      // Equality alone would let 0.0 pass for -0.0, so the sign bits are compared too. The first
      // mismatch ends the test, which matters with some five million comparisons.
      ASSERT_TRUE(got == want && std::signbit(got) == std::signbit(want)) << std::hexfloat << v << " to " << dec;
    }
}

TEST_F(Numbers, IntAbsModMinMax) {
  EXPECT_EQ(rt::intPart(3.9).num(), 3);
  EXPECT_EQ(rt::intPart(-3.9).num(), -3);
  EXPECT_EQ(rt::abs(Value::number(-3, 6, 0)).num(), 3);
  EXPECT_EQ(rt::abs(Value::number(-3, 6, 0)).width(), 6);
  struct {
    double a, b, want;
  } mods[] = {{7, 3, 1}, {-1, 3, 2}, {1, -3, -2}, {7.5, 2, 1.5}, {5, 0, 5}, {-6, 3, 0}};
  // The result takes the sign of the divisor: -1 mod 3 is 2 and 1 mod -3 is -2. A divisor of 0
  // raises no error but returns the dividend, as 5 mod 0 does.
  for (const auto& m : mods) EXPECT_EQ(rt::mod(m.a, m.b).num(), m.want) << m.a << " mod " << m.b;
  EXPECT_EQ(rt::min(3, 2).num(), 2);
  EXPECT_EQ(rt::max(3, 2).num(), 3);
  rt::Date a = rt::dateFromYmd(2004, 1, 1), b = rt::dateFromYmd(2004, 3, 1);
  EXPECT_EQ(rt::min(a, b).date(), a);
  // An empty date sorts before a real one, so it never wins a maximum.
  EXPECT_EQ(rt::max(a, rt::Date{}).date(), a);
  // Mixed types have no order and raise an error instead of being converted.
  EXPECT_THROW(rt::max(1, a), rt::Error);
  EXPECT_THROW(rt::mod("1", 2), rt::Error);
}

struct PicCase {
  Value v;
  const char* picture;
  const char* want;
};

// Pictures are written with "," for thousands and "." for decimals, whatever signs appear in the
// output. Overflow puts stars over the number's places and keeps literal text, as in "****** Uhr".
// A minus takes a free digit place, so -5 fits "999" but -999 does not; "@X" and "@(" mark
// negative numbers in another way.
TEST_F(Numbers, TransformNumbersWithNationalSigns) {
  const PicCase cases[] = {
      {1234.5, "@ 99,999.99", " 1.234,50"},
      {1234.5, "99,999.99", " 1.234,50"},
      {-1234.5, "@ 99,999.99", "-1.234,50"},
      {100000, "@ 99,999.99", "*********"},
      {9, "@L0 99", "09"},
      {-5, "@L0 999", "-05"},
      {8.5, "99.99 Uhr", " 8,50 Uhr"},
      {123456, "999.99 Uhr", "****** Uhr"},
      {123.456, "999.99", "123,46"},
      {2.675, "9.99", "2,68"},
      {1234567.891, "9,999,999.99", "1.234.567,89"},
      {1234.5, "9,999,999.99", "    1.234,50"},
      {-123, "9,999", " -123"},
      {-12345, "99,999", "******"},
      {-999, "999", "***"},
      {-5, "999", " -5"},
      {0.5, "99.99", " 0,50"},
      {0, "999", "  0"},
      {0, "@Z 999", "   "},
      {5, "@B 999", "5  "},
      {-5, "@X 999", "  5 DB"},
      {5, "@C 999", "  5 CR"},
      {-5, "@( 999", " (5)"},
      {42, "Nr. 999", "Nr.  42"},  // the first "." after the digits is the decimal point
      {12, "**999", "***12"},
      {1234.5, "", "      1234,50"},  // no picture: Str's shape, national decimal sign
      {Value::number(12, 6, 0), "", "    12"},
      {Value::number(7, 4, 0), "@L0", "0007"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(rt::transform(c.v, c.picture)), c.want) << c.v.debugString() << " under \"" << c.picture << "\"";
}

// Both directions follow the settings, so a shown text can be read again. "@E" is independent of
// them and keeps the point for thousands and the comma for decimals.
TEST_F(Numbers, TransformFollowsTheNationalSignSettings) {
  rt::settings::setDecimalSign('.');
  rt::settings::setThousandsSign(',');
  EXPECT_EQ(u8(rt::transform(1234.5, "@ 99,999.99")), " 1,234.50");
  EXPECT_EQ(u8(rt::transform(1234.5, "@E 99,999.99")), " 1.234,50");
  EXPECT_EQ(rt::untransform(" 1,234.50", "@ 99,999.99", rt::Type::Numeric).num(), 1234.5);
}

// "@R" puts literals between the characters, turning "1234" into "12-34"; without it a literal
// replaces the character at its place, so the x of "12x34" is lost. An empty date keeps its dots,
// NIL gives an empty text, and an array is an error.
TEST_F(Numbers, TransformOtherTypes) {
  rt::Date d = rt::dateFromYmd(2004, 3, 5);
  const PicCase cases[] = {
      {d, "DD.MM.YYYY", "05.03.2004"},
      {d, "", "05.03.2004"},
      {d, "@D", "05.03.2004"},
      {d, "DD.MM.YY", "05.03.04"},
      {d, "YYYYMMDD", "20040305"},
      {rt::Date{}, "DD.MM.YYYY", "  .  .    "},
      {"müller", "@!", "MÜLLER"},
      {"23", "@L0 99", "23"},  // a text under "@L0 99" keeps its two digits
      {"abcdef", "XXX", "abc"},
      {"ab", "!!!!", "AB  "},
      {"1234", "@R 99-99", "12-34"},
      {"12x34", "99-99", "12-34"},
      {"Text", "", "Text"},
      {true, "", "T"},
      {false, "Y", "N"},
      {Value(), "999", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u8(rt::transform(c.v, c.picture)), c.want) << c.v.debugString() << " under \"" << c.picture << "\"";
  EXPECT_THROW(rt::transform(Value::array(), "999"), rt::Error);
}

// Literals and blanks are skipped, and text shorter than the picture is still read. The minus may
// come from a leading sign, from "DB" or from brackets, so "  5 DB" and " (5)" both give -5.
TEST_F(Numbers, UntransformReadsWhatTransformShows) {
  struct {
    const char* shown;
    const char* picture;
    double want;
  } cases[] = {
      {" 1.234,50", "@ 99,999.99", 1234.5},
      {"-1.234,50", "@ 99,999.99", -1234.5},
      {"09", "@L0 99", 9},
      {" 8,50 Uhr", "99.99 Uhr", 8.5},
      {"8,5", "99.99 Uhr", 8.5},  // typed short
      {"", "99.99", 0},
      {"     ", "99.99", 0},
      {"  5 DB", "@X 999", -5},
      {" (5)", "@( 999", -5},
      {"Nr.  42", "Nr. 999", 42},
      {"12,5", "", 12.5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::untransform(c.shown, c.picture, rt::Type::Numeric).num(), c.want) << c.shown;
  Value v = rt::untransform(" 1.234,50", "@ 99,999.99", rt::Type::Numeric);
  EXPECT_EQ(v.dec(), 2);
  // The width comes from the picture without its thousands separator: five whole places, the point
  // and two decimals make 8, although the text has nine characters.
  EXPECT_EQ(v.width(), 8);
}

// Holds for numbers that fit the picture in both places and decimals; a number that is rounded or
// shown as stars could not come back unchanged.
TEST_F(Numbers, TransformAndUntransformRoundTrip) {
  struct {
    double n;
    const char* picture;
  } cases[] = {
      {2.68, "@ 99,999.99"},      {0.01, "@ 99,999.99"},      {99999.99, "@ 99,999.99"},
      {-0.5, "99.99"},            {1234567.89, "9,999,999.99"}, {8.5, "@B 99.99 Uhr"},
      {-42, "@L0 9999"},          {17.25, ""},                 {123456, "999999"},
  };
  for (const auto& c : cases) {
    Text shown = rt::transform(c.n, c.picture);
    EXPECT_EQ(rt::untransform(shown, c.picture, rt::Type::Numeric).num(), c.n) << u8(shown) << " / " << c.picture;
  }
}

// A date that does not exist or contains a letter reads as the empty date, without an error. Under
// "@R" the dash is dropped from the text, otherwise it is kept. A logical accepts J as well as Y
// for true.
TEST_F(Numbers, UntransformOtherTypes) {
  EXPECT_EQ(rt::untransform("05.03.2004", "DD.MM.YYYY", rt::Type::Date).date(), rt::dateFromYmd(2004, 3, 5));
  EXPECT_TRUE(rt::untransform("  .  .    ", "DD.MM.YYYY", rt::Type::Date).date().empty());
  EXPECT_TRUE(rt::untransform("31.02.2004", "DD.MM.YYYY", rt::Type::Date).date().empty());
  EXPECT_TRUE(rt::untransform("0x.03.2004", "DD.MM.YYYY", rt::Type::Date).date().empty());
  // With this epoch the year 04 lies between 1926 and 2025 and so means 2004.
  rt::settings::setEpoch(1926);
  EXPECT_EQ(rt::untransform("05.03.04", "DD.MM.YY", rt::Type::Date).date(), rt::dateFromYmd(2004, 3, 5));
  EXPECT_EQ(rt::untransform("5.3.04", "", rt::Type::Date).date(), rt::dateFromYmd(2004, 3, 5));
  EXPECT_EQ(u8(rt::untransform("12-34", "@R 99-99", rt::Type::Character).text()), "1234");
  EXPECT_EQ(u8(rt::untransform("12-34", "99-99", rt::Type::Character).text()), "12-34");
  EXPECT_TRUE(rt::untransform("T", "", rt::Type::Logical).logical());
  EXPECT_TRUE(rt::untransform("J", "Y", rt::Type::Logical).logical());
  EXPECT_FALSE(rt::untransform("N", "Y", rt::Type::Logical).logical());
}

}  // namespace
