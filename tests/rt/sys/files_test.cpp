/*
 * Checks reading, writing, finding and erasing files by the names program texts use, inside a
 * sandbox. The names go through the path rules, so case is ignored, drive letters become
 * directories and a path that leaves the start directory throws. Otherwise failures differ by
 * function: reading and writing throw, fileExists answers false and eraseFile returns a number
 * other than 0.
 */
#include "rt/sys/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/value/error.h"
#include "sandbox.h"

using rt::Text;
using namespace rt::sys;

namespace {

class Files : public Sandbox {
 protected:
  // Reads past the functions under test and in binary mode, so a change made on writing and undone
  // on reading would still show.
  static std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Files, WholeFilesKeepEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  Text content = Text::fromBytes(all + "\r\n" + all);
  writeTextFile(Text("Daten.txt"), content);
  EXPECT_EQ(contentOf(start / "Daten.txt"), content.bytes());
  EXPECT_EQ(readTextFile(Text("DATEN.TXT")), content);
  // Writing again replaces the content and leaves no temporary file behind.
  writeTextFile(Text("daten.txt"), Text("kurz"));
  EXPECT_EQ(readTextFile(Text("Daten.txt")), Text("kurz"));
  // A single entry also proves that "daten.txt" was written to the existing "Daten.txt" and not
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(start), fs::directory_iterator()), 1);
}

TEST_F(Files, ReadingAMissingFileAndWritingIntoAMissingDirectoryAreErrors) {
  try {
    readTextFile(Text("fehlt.txt"));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::Open);
    EXPECT_EQ(e.filename(), "fehlt.txt");
  }
  EXPECT_THROW(writeTextFile(Text("nirgends\\x.txt"), Text("x")), rt::Error);
  EXPECT_THROW(readTextFile(Text("..\\x.txt")), rt::Error);
}

TEST_F(Files, ExistsFindsFilesInStartAndDefaultDirectoryAndByPattern) {
  touch(start / "C" / "DATEN" / "Best2.DBF");
  touch(start / "mwstdat.dbf");
  fs::create_directories(start / "nurdir");
  EXPECT_TRUE(fileExists(Text("MWSTDAT.dbf")));
  // The file lies only in C/DATEN, so the bare name is not found until that is the default
  // directory.
  EXPECT_FALSE(fileExists(Text("best2.dbf")));
  EXPECT_TRUE(fileExists(Text("c:\\daten\\best2.dbf")));
  set(Setting::Default, rt::Value("C:\\DATEN\\"));
  EXPECT_TRUE(fileExists(Text("best2.dbf")));
  EXPECT_TRUE(fileExists(Text("mwstdat.dbf")));
  EXPECT_FALSE(fileExists(Text("best3.dbf")));
  EXPECT_FALSE(fileExists(Text("nurdir")));  // a directory is not a file
  EXPECT_TRUE(fileExists(Text("C:\\Daten\\BEST?.*")));
  EXPECT_FALSE(fileExists(Text("C:\\Daten\\vv*.dbf")));
}

TEST_F(Files, EraseRemovesFilesOnlyAndReportsTheReason) {
  touch(start / "R_000001.DBF");
  fs::create_directories(start / "sub");
  EXPECT_EQ(eraseFile(Text("r_000001.dbf")), 0);
  EXPECT_FALSE(fs::exists(start / "R_000001.DBF"));
  EXPECT_EQ(eraseFile(Text("r_000001.dbf")), ENOENT);
  EXPECT_NE(eraseFile(Text("sub")), 0);
  EXPECT_TRUE(fs::exists(start / "sub"));
  touch(root / "outside.dbf");
  // The file does exist, so the error comes from the path rule and not from a missing file.
  EXPECT_THROW(eraseFile(Text("..\\outside.dbf")), rt::Error);
  EXPECT_TRUE(fs::exists(root / "outside.dbf"));
}

TEST_F(Files, CurDirIsTheStartDirectory) {
  EXPECT_EQ(curDir(), Text::fromUtf8(start.string()));
}

}  // namespace
