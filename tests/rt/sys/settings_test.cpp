/*
 * Checks that the numbered and named settings, the national items and the path rules behind them
 * work on one shared state. Each test runs in a Sandbox, which resets settings, drives root and
 * data directories, so initial values can be asserted without preparation. set() with one argument
 * reads; with two it stores and returns the value before. setBuiltin() takes the same as an
 * argument list, and typed reads such as exclusive() and the rt::settings functions must show what
 * was stored. Stores last until a reset, so the order of statements inside a test matters.
 */
#include "rt/sys/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rt/value/error.h"
#include "rt/value/settings.h"
#include "sandbox.h"

using rt::Value;
using namespace rt::sys;

namespace {

class SetTest : public Sandbox {};

// Each setting the system uses: its number, a name spelling, the initial value and a new one.
struct Case {
  int number;
  const char* name;
  // Must be the value right after resetSettings(); next has to differ from it, or the swap checks
  // could pass without anything being stored.
  Value initial;
  Value next;
};

TEST_F(SetTest, ByNumberAndByNameReturnTheOldValueAndStoreTheNew) {
  const Case cases[] = {
      {8, "Exclusive", Value(true), Value(false)},
      {29, "insert", Value(false), Value(true)},
      {43, "TEXTWINDOW", Value(1), Value(0)},
      {11, "deleted", Value(false), Value(true)},
      {5, "Epoch", Value(1900), Value(1928)},
      {4, "DATEFORMAT", Value("dd.mm.yyyy"), Value("dd.mm.yy")},
      {7, "default", Value(""), Value("daten\\")},
      {9, "SoftSeek", Value(false), Value(true)},
      {26, "BELL", Value(false), Value(true)},
      {27, "confirm", Value(false), Value(true)},
      {3, "decimals", Value(2), Value(4)},
      {17, "console", Value(true), Value(false)},
      {20, "device", Value("SCREEN"), Value("PRINTER")},
      {23, "printer", Value(false), Value(true)},
      {24, "printfile", Value(""), Value("LPT1")},
      {25, "margin", Value(0), Value(5)},
      {15, "color", Value("W/N,N/W,N,N,N/W"), Value("GR+/B,W+/R,,,N/W")},
      {16, "cursor", Value(1), Value(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One round trip per row: read, store by number, read by name, restore by name, read by
    // number. For decimals the results run 2, 2, 4, 4, 2, so number and name must reach the same
    // setting. The last store puts the initial value back, which keeps one row from influencing
    // the next.
    EXPECT_TRUE(set(c.number).exactlyEquals(c.initial)) << set(c.number).debugString();
    EXPECT_TRUE(set(c.number, c.next).exactlyEquals(c.initial));
    EXPECT_TRUE(set(c.name).exactlyEquals(c.next));
    EXPECT_TRUE(set(c.name, c.initial).exactlyEquals(c.next));
    EXPECT_TRUE(set(c.number).exactlyEquals(c.initial));
  }
}

TEST_F(SetTest, TypedReadsFollowTheTable) {
  set(Setting::Exclusive, Value(false));
  set("DELETED", Value(true));
  set(9, Value(true));
  set(29, Value(true));
  EXPECT_FALSE(exclusive());
  EXPECT_TRUE(deletedHidden());
  EXPECT_TRUE(softSeek());
  EXPECT_TRUE(insertMode());
  // The three values asserted below were stored as the opposite of their initial ones, so each has
  // to flip back.
  resetSettings();
  EXPECT_TRUE(exclusive());
  EXPECT_FALSE(deletedHidden());
  EXPECT_FALSE(insertMode());
}

// Surrounding blanks and letter case do not count. Bell starts off, so " on " has to change it
// before "OFF" can be seen to change it back.
TEST_F(SetTest, OnOffTextsSwitchLogicalSettings) {
  set(Setting::Bell, Value(" on "));
  EXPECT_TRUE(set(Setting::Bell).logical());
  set(Setting::Bell, Value("OFF"));
  EXPECT_FALSE(set(Setting::Bell).logical());
}

// An empty Value counts as no new value. Insert is turned on first, because its initial false
// could not be told from a nil stored as false.
TEST_F(SetTest, NilOnlyReads) {
  set(Setting::Insert, Value(true));
  EXPECT_TRUE(set(Setting::Insert, Value()).logical());
  EXPECT_TRUE(set(Setting::Insert).logical());
}

TEST_F(SetTest, WrongNumberNameOrTypeIsAnErrorAndChangesNothing) {
  EXPECT_THROW(set(1), rt::Error);
  EXPECT_THROW(set(1000), rt::Error);  // century has no number
  EXPECT_THROW(set(44, Value(1)), rt::Error);
  EXPECT_THROW(set("NOSUCH"), rt::Error);
  // From here the setting exists but the value does not fit: a number or an unknown word for a
  // logical, a text for a number, a logical for a text, and a negative count of decimals.
  EXPECT_THROW(set(Setting::Exclusive, Value(1)), rt::Error);
  EXPECT_THROW(set(Setting::Exclusive, Value("maybe")), rt::Error);
  EXPECT_THROW(set(Setting::Epoch, Value("1928")), rt::Error);
  EXPECT_THROW(set(Setting::DateFormat, Value(true)), rt::Error);
  EXPECT_THROW(set(Setting::Decimals, Value(-1)), rt::Error);
  // A value has to be checked before it is stored, so the settings still hold their initial values
  // after the refused calls.
  EXPECT_TRUE(exclusive());
  EXPECT_EQ(set(Setting::Epoch).num(), 1900);
  EXPECT_EQ(set(Setting::Decimals).num(), 2);
}

// Both settings describe one fact, so a store to either must show in the other: four year letters
// go with century true, two with false.
TEST_F(SetTest, CenturyAndDateFormatStayConsistent) {
  // Start-up: date format with four year letters turns the century on.
  set(Setting::DateFormat, Value("dd.mm.yyyy"));
  EXPECT_TRUE(set("CENTURY").logical());
  EXPECT_EQ(set(Setting::DateFormat).text(), rt::Text("dd.mm.yyyy"));
  // Century off shows the format with a two-digit year, and back.
  EXPECT_TRUE(set("century", Value(false)).logical());
  EXPECT_EQ(set(Setting::DateFormat).text(), rt::Text("dd.mm.yy"));
  set("century", Value(true));
  EXPECT_EQ(set(Setting::DateFormat).text(), rt::Text("dd.mm.yyyy"));
  set(Setting::DateFormat, Value("dd.mm.yy"));
  EXPECT_FALSE(set("century").logical());
}

TEST_F(SetTest, DateAndNumberSettingsAreTheOnesTheValueFunctionsRead) {
  set(Setting::Epoch, Value(1928));
  set(Setting::Decimals, Value(4));
  set(Setting::DateFormat, Value("dd.mm.yy"));
  EXPECT_EQ(rt::settings::epoch(), 1928);
  EXPECT_EQ(rt::settings::decimals(), 4);
  EXPECT_FALSE(rt::settings::century());
  // Now the other direction: a change made through rt::settings has to appear in set() as well, so
  // set() must not answer from a stale copy.
  rt::settings::setCentury(true);
  EXPECT_TRUE(set("CENTURY").logical());
  EXPECT_EQ(set(Setting::DateFormat).text(), rt::Text("dd.mm.yyyy"));
  resetSettings();
  EXPECT_EQ(rt::settings::epoch(), 1900);
}

TEST_F(SetTest, NationalItemsAsTheConfigurationSetsThem) {
  // Country item 6 := "1", currency := character 213, decimal ",", thousands ".".
  national(National::Country, Value("1"));
  national(National::CurrencySign, Value::bytes("\xD5"));
  // The two signs are exchanged one after the other. Between the stores both are ".", so a rule
  // that they must differ would break this sequence.
  EXPECT_EQ(national(National::DecimalSign, Value(".")).text(), rt::Text(","));
  EXPECT_EQ(rt::settings::decimalSign(), '.');
  EXPECT_EQ(national(National::ThousandsSign, Value(",")).text(), rt::Text("."));
  EXPECT_EQ(rt::settings::thousandsSign(), ',');
  EXPECT_EQ(national(National::Country).text(), rt::Text("1"));
  EXPECT_EQ(national(National::CurrencySign).text(), rt::Text("€"));
  // A sign is a single character and Country is a text; the refused stores leave the "." from
  // above in place.
  EXPECT_THROW(national(National::DecimalSign, Value(",,")), rt::Error);
  EXPECT_THROW(national(National::Country, Value(1)), rt::Error);
  EXPECT_EQ(rt::settings::decimalSign(), '.');
  // The reset covers the national items too, and Sandbox relies on that to keep tests independent.
  resetSettings();
  EXPECT_EQ(rt::settings::decimalSign(), ',');
  EXPECT_EQ(national(National::Country).text(), rt::Text(""));
}

TEST_F(SetTest, ProgramTextFormTakesNumberOrName) {
  rt::Args a{Value(8), Value(false)};
  EXPECT_TRUE(setBuiltin(a).logical());
  rt::Args b{Value("exclusive")};
  // Reads the false stored by number 8 just above, so both forms mean the same setting.
  EXPECT_FALSE(setBuiltin(b).logical());
  rt::Args c{Value(true)};
  EXPECT_THROW(setBuiltin(c), rt::Error);
}

TEST_F(SetTest, NumbersBeyondASettingsRangeAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  // Converting a double that does not fit an int is undefined in C++, so the range has to be
  // checked before the conversion. NaN needs care there: each ordered comparison with it is false.
  for (double n : {16.0, 1e300, inf, -inf, std::nan("")}) EXPECT_THROW(set(3, Value(n)), rt::Error) << n;
  for (double n : {0.0, 10000.0, 1e300}) EXPECT_THROW(set(5, Value(n)), rt::Error) << n;
  EXPECT_THROW(set(25, Value(inf)), rt::Error);
  rt::Args huge{Value(1e300)};
  EXPECT_THROW(setBuiltin(huge), rt::Error);
  // The returned 2 shows that no refused value was stored, and 15 is the highest accepted value,
  // one below the refused 16.
  EXPECT_EQ(set(3, Value(15)).num(), 2);
  EXPECT_EQ(rt::settings::decimals(), 15);
  EXPECT_EQ(set(Setting::Epoch).num(), 1900);
}

// A program text moves only within the allowed directories; C++ code of the program chooses them.
TEST_F(SetTest, ProgramTextsCannotWidenTheReachableDirectories) {
  fs::path outside = root / "outside";
  fs::create_directories(outside);
  const rt::Text outsideDir = rt::Text::fromUtf8(outside.string() + "/");
  const rt::Text outsideFile = rt::Text::fromUtf8((outside / "x.txt").string());
  // True just for an Open error raised by "Set". No error, or an rt::Error of another kind, gives
  // false and fails the expectation.
  auto pathError = [](auto&& f) {
    try {
      f();
    } catch (const rt::Error& e) {
      return e.code() == rt::ErrorCode::Open && e.operation() == "Set";
    }
    return false;
  };
  rt::Args root7{Value(7), Value("/")};
  EXPECT_TRUE(pathError([&] { setBuiltin(root7); }));
  rt::Args byName{Value("DEFAULT"), Value(outsideDir)};
  EXPECT_TRUE(pathError([&] { setBuiltin(byName); }));
  // From the start directory this leads to root/outside, so a relative way out is refused like an
  // absolute one.
  EXPECT_TRUE(pathError([&] { set(7, Value("..\\outside\\")); }));
  EXPECT_TRUE(pathError([&] { setConfined(Setting::Default, Value(outsideDir)); }));
  rt::Args printFile{Value(24), Value(outsideFile)};
  EXPECT_TRUE(pathError([&] { setBuiltin(printFile); }));
  EXPECT_EQ(defaultDirectory(), rt::Text(""));
  EXPECT_THROW(resolvePath(rt::Text("/etc/passwd")), rt::Error);
  EXPECT_THROW(resolvePath(outsideFile), rt::Error);

  // Inside the start directory, under the drives root or in a data directory all is as before.
  rt::Args inside{Value(7), Value("daten\\")};
  setBuiltin(inside);
  EXPECT_EQ(resolvePath("best.dbf", Base::Default), start / "daten" / "best.dbf");
  set(7, Value("C:\\DATEN\\"));
  set(24, Value("LPT1"));
  // Registering the directory is what lets the same byName arguments, refused above, succeed now.
  registerDataDirectory(outsideDir);
  setBuiltin(byName);
  EXPECT_EQ(resolvePath("x.txt", Base::Default), outside / "x.txt");
}

TEST_F(SetTest, DefaultDirectoryBecomesAReachableDataDirectory) {
  // Lies beside the start directory, not in it, so the path is out of reach until set() makes it
  // the default directory.
  fs::path data = root / "daten";
  fs::create_directories(data);
  EXPECT_THROW(resolvePath(rt::Text::fromUtf8(data.string() + "/best.dbf")), rt::Error);
  set(Setting::Default, Value(rt::Text::fromUtf8(data.string() + "/")));
  EXPECT_EQ(resolvePath("best.dbf", Base::Default), data / "best.dbf");
  // Base::Start does not follow the new default directory.
  EXPECT_EQ(resolvePath("best.dbf", Base::Start), start / "best.dbf");
}

// Two leading backslashes name a network share. A directory is stored first, so that keeping the
// old value can be told from falling back to the initial "".
TEST_F(SetTest, ANetworkDefaultDirectoryIsRefusedAndTheOldOneKept) {
  set(Setting::Default, Value("daten\\"));
  EXPECT_THROW(set(Setting::Default, Value("\\\\server\\daten\\")), rt::Error);
  EXPECT_EQ(defaultDirectory(), rt::Text("daten\\"));
}

}  // namespace
