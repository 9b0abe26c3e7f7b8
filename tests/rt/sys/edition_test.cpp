#include <gtest/gtest.h>
#include <unistd.h>

#include "rt/sys/program.h"

using rt::Text;
using namespace rt::sys;

namespace {

TEST(Edition, UpperCasedFileNameWithExeAddedWhenItHasNoExtension) {
  const struct {
    const char* invoked;
    const char* edition;
  } cases[] = {
      {"ombrax", "OMBRAX.EXE"},
      {"./fentix", "FENTIX.EXE"},
      {"/opt/sorvanta/bin/Zobrix", "ZOBRIX.EXE"},
      {"C:\\KOVA\\durmix.exe", "DURMIX.EXE"},
      {"globrix.bin", "GLOBRIX.BIN"},
      {"tesmix.Exe", "TESMIX.EXE"},
      {"/usr/local/bin/kavrex", "KAVREX.EXE"},
  };
  for (const auto& c : cases) EXPECT_EQ(editionNameOf(c.invoked), Text(c.edition)) << c.invoked;
}

TEST(Edition, InvokedNameWinsOverTheFileItLinksTo) {
  char arg0[] = "/somewhere/fentix";
  char* argv[] = {arg0, nullptr};
  startProgram(1, argv);
  EXPECT_EQ(editionName(), Text("FENTIX.EXE"));
  setEditionName(Text("HULVEX.EXE"));
  EXPECT_EQ(editionName(), Text("HULVEX.EXE"));
  setEditionName(std::nullopt);
  EXPECT_EQ(editionName(), Text("FENTIX.EXE"));
}

TEST(Edition, WithoutArgumentsTheOwnExecutableNamesTheEdition) {
  startProgram(0, nullptr);
  EXPECT_EQ(editionName(), Text("TEST_RT_SYS.EXE"));
}

}  // namespace
