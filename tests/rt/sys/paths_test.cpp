/*
 * Checks how names with drive letters, either separator and any case are turned into real paths.
 * resolvePath folds separators, blanks and dots, looks up each part without regard to case and
 * refuses what ends outside the start, drives and registered data directories. directory and its
 * built-in form add pattern matching on top. The start directory lies directly below root, so
 * "..\" leads to root itself.
 */
#include "rt/sys/paths.h"

#include <gtest/gtest.h>

#include "rt/value/error.h"
#include "sandbox.h"

using rt::Text;
using namespace rt::sys;

namespace {

class Paths : public Sandbox {};

// The separator follows the path: "/srv/daten" gets a slash, while a mixed path or one without any
// separator gets a backslash. An empty text stays empty, since a lone separator would mean the
// root.
TEST(DirPrefix, EndsInASeparatorExceptForTheCurrentDirectory) {
  const struct {
    const char* dir;
    const char* prefix;
  } cases[] = {
      {"", ""},
      {"C:\\KOVA", "C:\\KOVA\\"},
      {"C:\\KOVA\\", "C:\\KOVA\\"},
      {"daten/", "daten/"},
      {"/srv/daten", "/srv/daten/"},
      {"C:\\KOVA/daten", "C:\\KOVA/daten\\"},
      {"daten", "daten\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(dirPrefix(Text(c.dir)), Text(c.prefix)) << c.dir;
}

// The ending .* also fits a name without a dot, so Se8*.* takes "se81". A star may stand for
// nothing (Auf5*.dbf takes AUF5.dbf), a question mark stands for exactly one character, and the
// pattern has to cover the whole name.
TEST(Wildcards, RuntimeRulesWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"Se8*.*", "se81", true},
      {"Se8*.*", "SE81.NTX", true},
      {"Se8*.*", "se8", true},
      {"Se8*.*", "se9.dbf", false},
      {"Se8*.*", "xse81.dbf", false},
      {"R_*.dbf", "r_   123.dbf", true},
      {"R_*.dbf", "r_000123.DBF", true},
      {"R_*.dbf", "r_000123.dbt", false},
      {"R_*.dbf", "r_000123.dbf.bak", false},
      {"V_*.dbf", "v_12.dbf", true},
      {"Auf5*.dbf", "AUF5.dbf", true},
      {"Auf5*.dbf", "auf4x.dbf", false},
      {"*.*", "noext", true},
      {"*", "a.b.c", true},
      {"bl_?.dbf", "BL_R.dbf", true},
      {"bl_?.dbf", "BL_.dbf", false},
      {"bl_?.dbf", "BL_RR.dbf", false},
      {"*.txt", "auftadr.TXT", true},
      {"*.txt", "auftadr.txt2", false},
      {"best.dbf", "BEST.DBF", true},
      {"Bä*", "BÄR", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wildcardMatch(Text(c.pattern), Text(c.name)), c.match) << c.pattern << " / " << c.name;
}

// With no drives root set, drive C: is the directory C below the start directory. Parts that exist
// take their spelling on disk, so C:\KOVA\XFLDPOS.NTX ends in kova/xFldPos.ntx; missing ones stay
// as written.
TEST_F(Paths, ResolvesSeparatorsDrivesAndCase) {
  touch(start / "Daten" / "BEST.DBF");
  touch(start / "C" / "kova" / "xFldPos.ntx");
  touch(start / "mwstdat.dbf");
  const struct {
    const char* path;
    fs::path expected;
  } cases[] = {
      {"mwstdat.dbf", start / "mwstdat.dbf"},
      {"MWSTDAT.DBF", start / "mwstdat.dbf"},
      {"daten\\best.dbf", start / "Daten" / "BEST.DBF"},
      {"DATEN/Best.Dbf", start / "Daten" / "BEST.DBF"},
      {"daten\\neu.dbf", start / "Daten" / "neu.dbf"},           // new file: name as written
      {"neu\\sub\\x.dbf", start / "neu" / "sub" / "x.dbf"},      // missing directories as written
      {"C:\\KOVA\\XFLDPOS.NTX", start / "C" / "kova" / "xFldPos.ntx"},
      {"c:\\kova\\", start / "C" / "kova"},
      {"c:/kova/mwstdat", start / "C" / "kova" / "mwstdat"},
      {"D:\\DATEN\\", start / "D" / "DATEN"},
      {"daten\\..\\mwstdat.dbf", start / "mwstdat.dbf"},
      {".\\daten\\.\\best.dbf", start / "Daten" / "BEST.DBF"},
      {"mwstdat.dbf   ", start / "mwstdat.dbf"},                  // trailing blanks of a field
      {"", start},
  };
  for (const auto& c : cases) EXPECT_EQ(resolvePath(Text(c.path)), c.expected) << c.path;
}

TEST_F(Paths, DrivesRootIsConfigurable) {
  fs::path drives = root / "drives";
  touch(drives / "c" / "KOVA" / "mwstdat.dbf");
  setDrivesRoot(drives);
  EXPECT_EQ(resolvePath(Text("C:\\kova\\MWSTDAT.DBF")), drives / "c" / "KOVA" / "mwstdat.dbf");
  EXPECT_EQ(resolvePath(Text("C:")), drives / "c");
}

TEST_F(Paths, BareNamesGoToTheDefaultDirectoryWithBaseDefault) {
  touch(start / "C" / "DATEN" / "Best.dbf");
  set(Setting::Default, rt::Value("C:\\daten\\"));
  EXPECT_EQ(resolvePath(Text("BEST.DBF"), Base::Default), start / "C" / "DATEN" / "Best.dbf");
  // A name with a directory part passes the default directory by and is taken from the start
  // directory.
  EXPECT_EQ(resolvePath(Text("sub\\best.dbf"), Base::Default), start / "sub" / "best.dbf");
  EXPECT_EQ(resolvePath(Text("best.dbf"), Base::Start), start / "best.dbf");
}

TEST_F(Paths, TwoNamesDifferingOnlyInCaseAreAnErrorUnlessOneMatchesExactly) {
  touch(start / "Best.dbf");
  touch(start / "BEST.DBF");
  fs::create_directories(start / "daten");
  fs::create_directories(start / "DATEN");
  EXPECT_EQ(resolvePath(Text("Best.dbf")), start / "Best.dbf");
  EXPECT_EQ(resolvePath(Text("BEST.DBF")), start / "BEST.DBF");
  try {
    // Neither file is spelled "best.dbf", so there is no exact match to decide between the two.
    resolvePath(Text("best.dbf"), Base::Start, "DbUseArea");
    FAIL() << "no error for an ambiguous name";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::Open);
    EXPECT_EQ(e.operation(), "DbUseArea");
    EXPECT_EQ(e.filename(), "best.dbf");
    EXPECT_NE(e.description().find("\"BEST.DBF\" and \"Best.dbf\""), std::string::npos) << e.description();
  }
  EXPECT_THROW(resolvePath(Text("Daten\\x.dbf")), rt::Error);  // also for directory parts
}

TEST_F(Paths, NothingOutsideTheRootsIsReachable) {
  fs::path data = root / "daten";
  fs::create_directories(data);
  touch(root / "secret");
  const char* outside[] = {
      "..\\secret",
      "daten\\..\\..\\secret",
      "C:\\..\\..\\secret",
      "/etc/passwd",
      "\\etc\\passwd",
      "\\\\server\\share\\best.dbf",
  };
  for (const char* p : outside) {
    EXPECT_THROW(resolvePath(Text::fromUtf8(p)), rt::Error) << p;
  }
  // The length of 4 keeps the NUL and the x in the text; cut at the NUL it reads "..", which
  // leaves the start directory.
  EXPECT_THROW(resolvePath(Text::fromBytes(std::string("..\0x", 4))), rt::Error);  // NUL ends the name
  EXPECT_THROW(resolvePath(Text::fromBytes("best\n.dbf")), rt::Error);
  EXPECT_THROW(resolvePath(Text::fromUtf8(data.string() + "/best.dbf")), rt::Error);
  registerDataDirectory(Text::fromUtf8(data.string()));
  EXPECT_EQ(resolvePath(Text::fromUtf8(data.string() + "/best.dbf")), data / "best.dbf");
  // What counts is where the path ends, not how it is written: one that climbs out of the start
  // directory is accepted if it lands in a registered one.
  EXPECT_EQ(resolvePath(Text("..\\daten\\best.dbf")), data / "best.dbf");
  EXPECT_THROW(resolvePath(Text("..\\secret")), rt::Error);
  // A registered directory does not open its neighbours whose names begin the same way.
  fs::create_directories(root / "daten2");
  EXPECT_THROW(resolvePath(Text::fromUtf8((root / "daten2" / "x").string())), rt::Error);
}

// The save unit's journals are out of reach by name in any case and through any path to them;
// names that only resemble one, and the directory holding them, stay reachable.
TEST_F(Paths, JournalsOfTheSaveUnitAreNotReachableByName) {
  fs::create_directories(root / "daten");
  touch(root / "daten" / "save.ws-1-0.svjrn");
  // The ending decides, after folding: neither the trailing blanks nor the detour through x\..
  // hides it, and a journal that does not exist yet is refused as well.
  for (const char* p : {"daten\\save.ws-1-0.svjrn", "daten/SAVE.WS-1-0.SVJRN", "daten\\neu.svjrn",
                        "daten\\x\\..\\neu.Svjrn  ", "C:\\neu.svjrn", ".svjrn.svjrn"})
    EXPECT_THROW(resolvePath(Text::fromUtf8(p), Base::Start, "MemoWrit"), rt::Error) << p;
  // The ending must be the last one and have something before it, so a bare ".svjrn" passes while
  // ".svjrn.svjrn" above does not.
  for (const char* p : {"daten\\save.ws-1-0.svjrn.unbrauchbar", "daten\\svjrn", "daten\\.svjrn", "daten\\x.svjrnx",
                        "daten\\"})
    EXPECT_NO_THROW(resolvePath(Text::fromUtf8(p), Base::Start, "MemoWrit")) << p;
}

TEST_F(Paths, NamesLongerThanTheSystemAllowsAreRefusedBeforeTheWalk) {
  auto refused = [](const std::string& name) {
    try {
      resolvePath(Text::fromBytes(name), Base::Start, "MemoRead");
      return std::string("accepted");
    } catch (const rt::Error& e) {
      return e.description();
    }
  };
  std::string deep;
  // 2100 parts of two characters make 4200, more than the 4096 bytes Linux allows for a path,
  // though each part is short.
  for (int i = 0; i < 2100; ++i) deep += "a\\";
  EXPECT_EQ(refused(deep + "x.txt"), "File name too long");
  // Here a single name is too long: 256 + 4 = 260 characters against a limit of 255.
  EXPECT_EQ(refused(std::string(256, 'n') + ".txt"), "File name too long");
  EXPECT_EQ(refused("daten\\" + std::string(300, 'n') + "\\x"), "File name too long");
  // Folded away, a long text is no long name; within the limits the walk still finds each part.
  EXPECT_EQ(refused(std::string(4200, ' ')), "accepted");
  touch(start / "Daten" / "Sub" / "BEST.DBF");
  std::string chain;
  fs::path expected = start / "Daten" / "Sub";
  for (int i = 0; i < 1000; ++i) {
    chain += "x\\";
    expected /= "x";
  }
  EXPECT_EQ(resolvePath(Text::fromBytes("daten\\sub\\" + chain + "best.dbf")), expected / "best.dbf")
      << "missing parts stay as written";
  // BEST.DBF is a file, so nothing can be found below it; x is appended as written and no error is
  // raised.
  EXPECT_EQ(resolvePath(Text("DATEN\\SUB\\best.dbf\\x")), start / "Daten" / "Sub" / "BEST.DBF" / "x");
}

TEST_F(Paths, DataDirectoryWrittenInAnotherCaseIsMatched) {
  fs::create_directories(root / "Daten");
  // Disk, registration and request each spell the directory differently; the result carries the
  // spelling on disk.
  registerDataDirectory(Text::fromUtf8((root / "DATEN").string()));
  EXPECT_EQ(resolvePath(Text::fromUtf8((root / "daten" / "a.dbf").string())), root / "Daten" / "a.dbf");
}

TEST_F(Paths, DirectoryListsMatchesWithSizeDateTimeAndAttributes) {
  touch(start / "Daten" / "se81", "12345");
  touch(start / "Daten" / "SE81.NTX", "1");
  touch(start / "Daten" / "r_000001.dbf");
  touch(start / "Daten" / "serie.dbf");
  touch(start / "Daten" / ".se8hidden");
  fs::create_directories(start / "Daten" / "se8dir");

  // se8dir fits the pattern too but is left out, since directories are listed only when D is asked
  // for. In the result, capitals come before small letters.
  auto list = directory(Text("DATEN\\Se8*.*"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, Text("SE81.NTX"));
  EXPECT_EQ(list[1].name, Text("se81"));
  EXPECT_EQ(list[1].size, 5u);
  EXPECT_EQ(list[1].attributes, Text("A"));
  EXPECT_FALSE(list[1].date.empty());
  EXPECT_EQ(list[1].time.size(), 8u);
  EXPECT_EQ(list[1].time.bytes()[2], ':');

  // D and H add directories and hidden files to the plain ones, which stay in the list:
  // .se8hidden, SE81.NTX, se81 and se8dir.
  auto withDirs = directory(Text("daten/*se8*"), Text("DH"));
  ASSERT_EQ(withDirs.size(), 4u);
  EXPECT_EQ(withDirs[0].name, Text(".se8hidden"));
  EXPECT_EQ(withDirs[0].attributes, Text("HA"));
  EXPECT_EQ(withDirs[3].name, Text("se8dir"));
  EXPECT_EQ(withDirs[3].attributes, Text("D"));

  // A path ending in a separator lists the whole directory: the four plain files, without the
  // hidden one and se8dir.
  EXPECT_EQ(directory(Text("daten\\")).size(), 4u);
  EXPECT_TRUE(directory(Text("nirgends\\*.*")).empty());
  EXPECT_THROW(directory(Text("..\\*.*")), rt::Error);
}

TEST_F(Paths, DirectoryBuiltinGivesRowsOfFiveColumns) {
  touch(start / "a.txt", "abc");
  rt::Args args{rt::Value("*.TXT")};
  // Each row holds name, size, date, time and attributes, in this order.
  rt::Value v = directoryBuiltin(args);
  ASSERT_EQ(v.arr().size(), 1u);
  const rt::Array& row = v.arr()[0].arr();
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0].text(), Text("a.txt"));
  EXPECT_EQ(row[1].num(), 3);
  EXPECT_TRUE(row[2].isDate());
  EXPECT_TRUE(row[3].isText());
  EXPECT_EQ(row[4].text(), Text("A"));
}

}  // namespace
