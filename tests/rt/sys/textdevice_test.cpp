/*
 * Checks where text output ends up: in the printer port's file, a named print file, the hidden
 * screen or a plugged-in text window. devPos() moves and devOut() writes at the position reached,
 * while the Device, Console, Printer and PrintFile settings choose the target. Position and screen
 * content carry over from call to call, so the fixture resets the device around each test. Printer
 * output is read back as raw bytes, from lpt1.prn in the start directory or from the file that the
 * port's environment variable names.
 */
#include "rt/sys/textdevice.h"

#include <gtest/gtest.h>

#include <fstream>

#include "rt/sys/builtins.h"
#include "rt/value/error.h"
#include "sandbox.h"

using rt::Text;
using rt::Value;
using namespace rt::sys;

namespace {

class Device : public Sandbox {
 protected:
  // The base comes first because it creates the start directory. The variable is cleared so that
  // the port falls back to lpt1.prn there.
  void SetUp() override {
    Sandbox::SetUp();
    unsetenv("SORVANTA_LPT1");
    resetTextDevice();
  }
  // The writer goes first, since it may hold references to locals of a test body that has ended.
  // The base goes last, because it removes the directory with the printer files.
  void TearDown() override {
    setScreenWriter(nullptr);
    resetTextDevice();
    unsetenv("SORVANTA_LPT1");
    Sandbox::TearDown();
  }
  // Finds a built-in by name in the runtime's table. An unknown name records a failure and returns
  // nil, so the test runs on.
  static Value call(std::string_view name, rt::Args args) {
    for (const rt::Builtin& b : sysBuiltins())
      if (rt::namesEqual(b.name, name)) return b.fn(args);
    ADD_FAILURE() << "no built-in " << name;
    return {};
  }
  // Binary mode keeps line ends and form feeds as written. A file that does not exist gives "",
  // which the cases without printer output rely on.
  static std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The port's bytes so far.
  std::string port() const { return bytes(start / "lpt1.prn"); }
};

TEST_F(Device, ThePortGetsPositionsAndValuesAsBytes) {
  const rt::Date day = rt::dateFromYmd(2024, 3, 7);
  // The expected texts come from the runtime's own conversions, and later columns are computed
  // from their lengths.
  const std::string num = rt::str(Value(12.5)).bytes(), date = rt::dToC(day).bytes();
  const int n = static_cast<int>(num.size()), d = static_cast<int>(date.size());
  // The steps build on each other, so their order is fixed. From 0,0 a move to 2,3 writes two line
  // ends and three blanks; seven bytes of text then lead to column 10. Going left on a row needs a
  // carriage return and fresh blanks, going up a form feed and a count from row 0.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string bytes;  // appended to the port by this step
    int prow, pcol;
  } steps[] = {
      {"a later row", [] { devPos(2, 3); }, "\r\n\r\n   ", 2, 3},
      {"code page 850 text", [] { devOut(Value(Text::fromBytes("Gr\x94\xe1" "e \xd5"))); }, "Gr\x94\xe1" "e \xd5", 2, 10},
      {"an earlier column on the row", [] { devPos(2, 4); }, "\r    ", 2, 4},
      {"a number as Str", [] { devOut(Value(12.5)); }, num, 2, 4 + n},
      {"an earlier row ejects first", [] { devPos(1, 0); }, "\f\r\n", 1, 0},
      {"a date as DToC", [&] { devOut(Value(day)); }, date, 1, d},
      {"logicals", [] { devOut(Value(true)); devOut(Value(false)); }, "TF", 1, d + 2},
      {"the same place", [&] { devPos(1, d + 2); }, "", 1, d + 2},
      {"row 0 from below", [] { devPos(0, 2); }, "\f  ", 0, 2},
      {"eject", [] { eject(); }, "\f", 0, 0},
      {"SetPRC writes nothing", [] { setPrc(5, 7); }, "", 5, 7},
      {"and counts from there", [] { devPos(6, 7); }, "\r\n       ", 6, 7},
  };
  set(Setting::Device, Value("PRINTER"));
  std::string expected;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    expected += s.bytes;
    // The file is read while printing goes on, so each step's bytes must have reached it by the
    // time the call returns.
    EXPECT_EQ(port(), expected);
    EXPECT_EQ(pRow(), s.prow);
    EXPECT_EQ(pCol(), s.pcol);
  }
  // Nothing reached the screen.
  EXPECT_EQ(hiddenScreen().line(2), Text::repeat(' ', 80));
}

// The cases come down to two rules: the screen gets text when the device is SCREEN and the console
// is on, the port when the device is PRINTER or the printer is on. Case and trailing blanks in the
// device name do not count.
TEST_F(Device, SettingsDecideBetweenScreenAndPrinter) {
  struct Case {
    const char* device;
    bool console, printer;
    bool onScreen, onPort;
  } cases[] = {
      {"SCREEN", true, false, true, false},
      {"PRINTER", true, false, false, true},
      {"printer ", true, true, false, true},
      {"SCREEN", true, true, true, true},
      // Console to printer: printer on, console off.
      {"SCREEN", false, true, false, true},
      {"SCREEN", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device) + (c.console ? " console" : "") + (c.printer ? " printer" : ""));
    // The expected bytes count from row 0 and an absent file, so position and port file both start
    // afresh in each case.
    resetTextDevice();
    fs::remove(start / "lpt1.prn");
    set(Setting::Device, Value(c.device));
    set(Setting::Console, Value(c.console));
    set(Setting::Printer, Value(c.printer));
    call("DevPos", {Value(3), Value(76)});
    call("DevOut", {Value("E/L")});
    // Column 76 of 80 leaves four places, so three letters are followed by one blank.
    EXPECT_EQ(hiddenScreen().line(3).bytes().substr(76), c.onScreen ? "E/L " : "    ");
    EXPECT_EQ(port(), c.onPort ? std::string("\r\n\r\n\r\n") + std::string(76, ' ') + "E/L" : "");
  }
}

TEST_F(Device, TheScreenIsTheTextWindowWhenOneIsPluggedIn) {
  std::vector<std::string> seen;
  bool window = true;
  // Returning false means the writer did not take the text, which then goes to the hidden screen.
  setScreenWriter([&](int row, int col, const Text& t) {
    if (!window) return false;
    seen.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + t.toUtf8());
    return true;
  });
  devPos(5, 10);
  devOut(Value("x"));
  devOut(Value("yz"));  // at the cursor the first write left
  EXPECT_EQ(seen, (std::vector<std::string>{"5,10:x", "5,11:yz"}));
  EXPECT_EQ(hiddenScreen().line(5), Text::repeat(' ', 80));
  window = false;  // no text window is the application window: the hidden screen
  devPos(5, 78);
  devOut(Value("abc"));  // cut at the right edge
  // Columns 76 and 77 stay blank, 78 and 79 take "ab", and "c" would be column 80, past the last
  // one.
  EXPECT_EQ(hiddenScreen().line(5).bytes().substr(76), "  ab");
}

TEST_F(Device, PrinterFilesLpt1AppendsANamedFileIsMadeAnewEmptyCloses) {
  const fs::path port = root / "port" / "lp0";
  fs::create_directories(port.parent_path());
  setenv("SORVANTA_LPT1", port.c_str(), 1);
  EXPECT_EQ(portTarget(), port);
  // Content from before the first output; it has to survive, since the port is appended to.
  touch(port, "alt|");
  set(Setting::Device, Value("PRINTER"));
  for (const char* lpt : {"LPT1", "lpt1:", "PRN"}) {
    set(Setting::PrintFile, Value(lpt));
    devOut(Value(lpt));
  }
  // All three names mean the port, so each switch continues the same file.
  EXPECT_EQ(bytes(port), "alt|LPT1lpt1:PRN");

  touch(start / "brief.txt", "vorher");
  set(Setting::PrintFile, Value("brief.txt"));
  EXPECT_EQ(bytes(start / "brief.txt"), "");  // made anew when set
  devOut(Value("Sehr geehrte"));
  set(Setting::PrintFile, Value(""));
  // Setting "" ends the named file with its text complete.
  EXPECT_EQ(bytes(start / "brief.txt"), "Sehr geehrte");
  devOut(Value("!"));  // "" is the port again
  EXPECT_EQ(bytes(port), "alt|LPT1lpt1:PRN!");

  // A file outside the allowed directories, or one that cannot be made, keeps the old setting.
  EXPECT_THROW(set(Setting::PrintFile, Value("..\\..\\x.txt")), rt::Error);
  // The directory "fehlt" does not exist and is not created for the print file.
  EXPECT_THROW(set(Setting::PrintFile, Value("fehlt\\brief.txt")), rt::Error);
  EXPECT_EQ(set(Setting::PrintFile).text(), Text(""));
}

// The port's file is the program's own: one an execute bit came with is printed into and keeps
// none; one made as a program is refused as a named file is, and stays as it was.
TEST_F(Device, ThePortsFileKeepsNoExecuteBitAndIsNeverAProgram) {
  set(Setting::Device, Value("PRINTER"));
  touch(start / "lpt1.prn", "alt|");
  fs::permissions(start / "lpt1.prn", fs::perms::owner_exec | fs::perms::others_exec, fs::perm_options::add);
  devOut(Value("neu"));
  EXPECT_EQ(port(), "alt|neu");
  // The execute bits go while the old content and the new text stay.
  EXPECT_EQ(fs::status(start / "lpt1.prn").permissions() & (fs::perms::owner_exec | fs::perms::others_exec),
            fs::perms::none);

  // After the reset the port has to be opened anew, so the changed file is examined again.
  resetTextDevice();
  set(Setting::Device, Value("PRINTER"));
  touch(start / "lpt1.prn", "#!/bin/sh\n");
  fs::permissions(start / "lpt1.prn", fs::perms::owner_exec, fs::perm_options::add);
  // An execute bit alone did not stop the output above; here the content also starts with "#!",
  // and the file is refused before a byte is written.
  EXPECT_THROW(devOut(Value("echo neu")), rt::Error);
  EXPECT_EQ(port(), "#!/bin/sh\n");
}

// A target that does not exist yet counts as ready if it can be made in an existing directory.
// Under /dev a missing name means no printer.
TEST_F(Device, IsPrinterTellsWhetherTheTargetOpensForWriting) {
  std::ofstream(root / "datei") << "x";
  struct Case {
    std::string target;
    bool ready;
  } cases[] = {
      {(root / "lpt.prn").string(), true},
      {(root / "fehlt" / "lpt.prn").string(), false},
      {(root / "datei" / "lpt.prn").string(), false},  // under a regular file
      {"/dev/sorvanta-kein-drucker", false},
      {"/dev/null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    setenv("SORVANTA_LPT1", c.target.c_str(), 1);
    EXPECT_EQ(call("IsPrinter", {}).logical(), c.ready);
  }
  // Asking must not leave a regular file in /dev, which could happen when the tests run with the
  // rights to create one.
  EXPECT_FALSE(fs::exists("/dev/sorvanta-kein-drucker"));
  // Writing to a target that does not open is an error, not silence.
  setenv("SORVANTA_LPT1", (root / "fehlt" / "lpt.prn").c_str(), 1);
  set(Setting::Device, Value("PRINTER"));
  EXPECT_THROW(devOut(Value("x")), rt::Error);
}

}  // namespace
