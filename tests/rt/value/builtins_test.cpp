/*
 * Calls the runtime's built-in functions by name through the table that valueBuiltins returns. One
 * test checks that the table holds no name twice and lacks none of a fixed list, one checks
 * defaults and results, and one checks that a wrong argument type raises an error naming the
 * function. The calls go through one helper, so they also exercise the lookup by name.
 */
#include <set>

#include "settings_fixture.h"

using rt::Value;

namespace {

class Builtins : public ValueTest {
 protected:
  // Searches the table in order, ignoring case, and passes on its own copy of the arguments. An
  // unknown name records a failure and yields nil, so the test carries on.
  Value call(const char* name, rt::Args args) {
    for (const auto& b : rt::valueBuiltins())
      if (rt::namesEqual(b.name, name)) return b.fn(args);
    ADD_FAILURE() << "no built-in " << name;
    return {};
  }
};

TEST_F(Builtins, EveryRuntimeNameIsThereOnce) {
  // insert reports false for a name the set already holds, which makes a duplicate fail under its
  // own name.
  std::set<std::string, rt::NameLess> names;
  for (const auto& b : rt::valueBuiltins()) EXPECT_TRUE(names.insert(b.name).second) << b.name;
  for (const char* n : {"Str", "StrZero", "Val", "Int", "Round", "Abs", "Min", "Max", "Mod", "Transform", "Upper",
                        "Lower", "Trim", "RTrim", "LTrim", "AllTrim", "SubStr", "Left", "Right", "At", "Rat", "Len",
                        "Space", "Replicate", "PadR", "PadL", "PadC", "StrTran", "Chr", "Asc", "IsDigit", "IsAlpha",
                        "IsUpper", "IsLower", "Empty", "ValType", "Date", "Time", "Seconds", "Day", "Month", "Year",
                        "CMonth", "DoW", "DToC", "CToD", "DToS", "SToD", "HardCR", "MemoLine", "MLCount"})
    EXPECT_EQ(names.count(n), 1u) << n;
}

TEST_F(Builtins, OmittedArgumentsAndResults) {
  EXPECT_EQ(call("STR", {1234.5, 8, 2}).text().toUtf8(), " 1234.50");
  // Without a width argument the number's own format counts, here width 6 and no decimals.
  EXPECT_EQ(call("str", {Value::number(12, 6, 0)}).text().toUtf8(), "    12");
  // Nil in the middle counts as omitted. The default is ten places before the point, so two
  // decimals give 13 characters.
  EXPECT_EQ(call("Str", {5, Value(), 2}).text().toUtf8(), "         5.00");
  EXPECT_EQ(call("SubStr", {"abcdef", 3}).text().toUtf8(), "cdef");
  EXPECT_EQ(call("SubStr", {"abcdef", 3, 2}).text().toUtf8(), "cd");
  EXPECT_EQ(call("StrTran", {"a-b", "-"}).text().toUtf8(), "ab");
  EXPECT_EQ(call("PadL", {"7", 3, "0"}).text().toUtf8(), "007");
  // 2.675 has no exact binary form and is stored slightly too low; rounding the raw value would
  // give 2.67.
  EXPECT_EQ(call("Round", {2.675, 2}).num(), 2.68);
  EXPECT_EQ(call("At", {"b", "abc"}).num(), 2);
  EXPECT_EQ(call("ValType", {Value()}).text().toUtf8(), "U");
  // The picture is written with English separators, the result has German ones.
  EXPECT_EQ(call("Transform", {1234.5, "@ 99,999.99"}).text().toUtf8(), " 1.234,50");
  EXPECT_EQ(call("MemoLine", {"ab cd", 3, 2}).text().toUtf8(), "cd ");
  EXPECT_FALSE(call("IsDigit", {5}).logical());
  EXPECT_EQ(call("Year", {rt::dateFromYmd(2004, 3, 5)}).num(), 2004);
  EXPECT_EQ(rt::str(call("Year", {rt::Date{}}), 4, 0).toUtf8(), "   0");
}

TEST_F(Builtins, WrongArgumentTypesRaiseWithTheRuntimeName) {
  struct {
    const char* name;
    rt::Args args;
    const char* operation;
  } cases[] = {
      {"Str", {"12"}, "STR"},        {"Val", {12}, "VAL"},          {"Upper", {Value()}, "UPPER"},
      {"SubStr", {"abc", "1"}, "SUBSTR"}, {"DToC", {"05.03.2004"}, "DTOC"}, {"Len", {5}, "LEN"},
      {"Transform", {1, 2}, "TRANSFORM"}, {"Day", {1}, "DAY"},
  };
  // Reaching ADD_FAILURE means nothing was raised. The operation must be in capitals, however the
  // caller spelt the name.
  for (auto& c : cases) {
    try {
      call(c.name, c.args);
      ADD_FAILURE() << c.name;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.code(), rt::ErrorCode::Argument) << c.name;
      EXPECT_EQ(e.operation(), c.operation);
    }
  }
}

}  // namespace
