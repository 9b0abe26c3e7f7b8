/*
 * Runs the rt::op functions over tables of operands and compares the results with fixed
 * expectations. The tests cover equality, containment, ordering, arithmetic on numbers, texts and
 * dates, and the errors raised for operands that do not fit. The width and decimals of a computed
 * number are checked too, since they decide how rt::str prints it. ValueTest puts the settings
 * back to their defaults around each test, so the changed decimals of the last one do not reach
 * the others.
 */
#include "rt/value/operators.h"

#include "settings_fixture.h"

using rt::Date;
using rt::Text;
using rt::Value;
namespace op = rt::op;

namespace {

class Operators : public ValueTest {};

struct TextCase {
  const char* a;
  const char* b;
  bool want;
};

TEST_F(Operators, TextEqualsComparesAsManyCharactersAsTheRightSideHas) {
  // The relation is not symmetric, so operand order matters. An empty right side leaves nothing to
  // compare and matches: "abc" = "" holds, while "" = "a" fails.
  const TextCase cases[] = {
      {"abc", "ab", true},  {"ab", "abc", false}, {"abc", "", true},     {"", "", true},
      {"", "a", false},     {"Abc", "abc", false}, {"abc", "abc", true}, {"abc ", "abc", true},
      {"abc", "abc ", false}, {"Ehefrau", "Ehe", true}, {"ä", "Ä", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(op::equals(c.a, c.b), c.want) << '"' << c.a << "\" = \"" << c.b << '"';
    EXPECT_EQ(op::textEqualsPrefix(c.a, c.b), c.want);
  }
}

TEST_F(Operators, ExactEqualsAndContains) {
  const TextCase exact[] = {
      {"abc", "ab", false}, {"abc", "abc", true}, {"", "", true}, {"abc ", "abc", false}, {"", "a", false},
  };
  for (const auto& c : exact) EXPECT_EQ(op::exactlyEquals(c.a, c.b), c.want) << c.a << " == " << c.b;
  // Here a is the text looked for and b the one searched; an empty a is found even in an empty b.
  const TextCase within[] = {
      {"", "abc", true}, {"", "", true}, {"b", "abc", true}, {"abc", "b", false}, {"B", "abc", false},
      {"ö", "Größe", true}, {"a", "", false},
  };
  for (const auto& c : within) EXPECT_EQ(op::contains(c.a, c.b), c.want) << c.a << " $ " << c.b;
}

TEST_F(Operators, Ordering) {
  // Texts: bytewise, with "=" counting as equal.
  EXPECT_TRUE(op::less("ab", "abc"));
  // "abc" = "ab" holds by the prefix rule, so neither less nor greater is true, while lessEq and
  // greaterEq both are.
  EXPECT_FALSE(op::less("abc", "ab"));
  EXPECT_TRUE(op::lessEq("abc", "ab"));
  EXPECT_TRUE(op::greaterEq("abc", "ab"));
  EXPECT_FALSE(op::greater("abc", "ab"));
  EXPECT_TRUE(op::greater("abd", "abc"));
  EXPECT_TRUE(op::less("Z", "a"));
  EXPECT_TRUE(op::greater("ä", "z"));  // code page byte 0x84
  EXPECT_TRUE(op::lessEq("", ""));
  // Numbers, dates (the empty date first), logicals.
  EXPECT_TRUE(op::less(1, 2));
  EXPECT_TRUE(op::equals(2, 2.0));
  EXPECT_FALSE(op::equals(2, 2.5));
  EXPECT_TRUE(op::less(Date{}, rt::dateFromYmd(1, 1, 1)));
  EXPECT_TRUE(op::greaterEq(rt::dateFromYmd(2004, 3, 5), rt::dateFromYmd(2004, 3, 5)));
  EXPECT_TRUE(op::less(false, true));
  EXPECT_TRUE(op::equals(true, true));
}

TEST_F(Operators, NilAndMismatches) {
  EXPECT_TRUE(op::equals(Value(), Value()));
  EXPECT_TRUE(op::exactlyEquals(Value(), Value()));
  // Testing nil against a number for equality gives false, whereas less with the same operands
  // raises an error, as the table below shows.
  EXPECT_FALSE(op::equals(Value(), 1));
  EXPECT_FALSE(op::exactlyEquals("", Value()));
  // Arrays are compared by identity: a second array with the same content is not equal.
  Value arr = Value::array({1});
  EXPECT_TRUE(op::exactlyEquals(arr, arr));
  EXPECT_FALSE(op::exactlyEquals(arr, Value::array({1})));
  struct {
    std::function<void()> call;
    const char* operation;
  } cases[] = {
      {[] { op::equals(1, "1"); }, "="},         {[] { op::exactlyEquals(1, "1"); }, "=="},
      {[] { op::less(Value(), 1); }, "<"},      {[] { op::greater(Value::array(), Value::array()); }, ">"},
      {[] { op::add(1, "a"); }, "+"},           {[] { op::sub("a", 1); }, "-"},
      {[] { op::mul("a", "b"); }, "*"},         {[] { op::contains(1, "a"); }, "$"},
      {[] { op::add(rt::Date{}, rt::Date{}); }, "+"}, {[] { op::neg("a"); }, "-"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.operation;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.code(), rt::ErrorCode::Argument);
      EXPECT_EQ(e.operation(), c.operation);
    }
  }
  try {
    op::div(1, 0);
    ADD_FAILURE();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::ZeroDiv);
  }
  EXPECT_THROW(op::mod(1, 0), rt::Error);
}

TEST_F(Operators, TextsAndDates) {
  EXPECT_EQ(u8(op::add("ab ", "cd").text()), "ab cd");
  // Subtraction moves the trailing blanks of the left text to the end, so no length is lost: "ab
  // " and "cd" give "abcd" and two blanks.
  EXPECT_EQ(u8(op::sub("ab  ", "cd").text()), "abcd  ");
  EXPECT_EQ(u8(op::sub("   ", "x").text()), "x   ");
  EXPECT_EQ(u8(op::sub("Müller ", "Hans ").text()), "MüllerHans  ");
  // 2004 is a leap year, so 31 days of January and 29 of February make the 60 used below.
  Date jan1 = rt::dateFromYmd(2004, 1, 1), mar1 = rt::dateFromYmd(2004, 3, 1);
  EXPECT_EQ(op::add(jan1, 60).date(), mar1);
  EXPECT_EQ(op::add(60, jan1).date(), mar1);
  EXPECT_EQ(op::sub(mar1, 60).date(), jan1);
  EXPECT_EQ(op::sub(mar1, jan1).num(), 60);
  EXPECT_EQ(op::sub(jan1, mar1).num(), -60);
  EXPECT_TRUE(op::add(Date{}, 5).date().empty());
  // An empty date counts as day zero in a difference.
  EXPECT_GT(op::sub(mar1, Date{}).num(), 60);
}

TEST_F(Operators, WidthAndDecimalsOfComputedNumbers) {
  // Results of two operands get ten places before the point, plus the point and the decimals: 10 +
  // 1 + 2 = 13. Sums take the larger number of decimals, products add them up (1 + 2 = 3), and neg
  // keeps the width of its operand.
  struct {
    Value result;
    double n;
    int width, dec;
    const char* str;
  } cases[] = {
      {op::add(1, 2), 3, 10, 0, "         3"},
      {op::add(Value::number(1.5, 5, 1), Value::number(2.25, 6, 2)), 3.75, 13, 2, "         3.75"},
      {op::sub(Value::number(10, 6, 0), Value::number(2.5, 4, 1)), 7.5, 12, 1, "         7.5"},
      {op::mul(Value::number(1.5, 5, 1), Value::number(2.25, 6, 2)), 3.375, 14, 3, "         3.375"},
      {op::div(10, 4), 2.5, 13, 2, "         2.50"},
      {op::power(2, 10), 1024, 13, 2, "      1024.00"},
      {op::mod(7, 3), 1, 10, 0, "         1"},
      {op::neg(Value::number(5, 6, 0)), -5, 6, 0, "    -5"},
  };
  for (const auto& c : cases) {
    // The expected values are exact in binary, so comparing doubles for equality is sound here.
    EXPECT_EQ(c.result.num(), c.n);
    EXPECT_EQ(c.result.width(), c.width) << c.n;
    EXPECT_EQ(c.result.dec(), c.dec) << c.n;
    EXPECT_EQ(u8(rt::str(c.result)), c.str);
  }
  // Quotients take their decimals from this setting, so the width grows to 10 + 1 + 4 = 15.
  rt::settings::setDecimals(4);
  EXPECT_EQ(u8(rt::str(op::div(1, 3))), "         0.3333");
}

}  // namespace
