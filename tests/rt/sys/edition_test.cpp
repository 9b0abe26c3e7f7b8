/*
 * Checks how the edition name is found and how a program ends. startProgram takes the name from
 * the first argument or, without one, from the executable, and setEditionName overrides it until
 * it is given nullopt. quit ends by throwing, so the exit procedures are run by a separate call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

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
  // The expected name is that of the test executable, so renaming that target breaks this test.
  EXPECT_EQ(editionName(), Text("TEST_RT_SYS.EXE"));
}

}  // namespace

namespace {

TEST(ProgramEnd, QuitUnwindsToTheCallerAndExitProceduresRunLastFirstOnce) {
  std::vector<int> order;
  addExitProcedure([&] { order.push_back(1); });
  // It is registered between the two others, so the 1 in the result shows that the run went on
  // past it.
  addExitProcedure([&] { throw std::runtime_error("closing failed"); });
  addExitProcedure([&] { order.push_back(3); });
  int code = -1;
  try {
    quit(7);
  } catch (const QuitRequest& q) {
    code = q.code;
  }
  EXPECT_EQ(code, 7);
  runExitProcedures();
  EXPECT_EQ(order, (std::vector<int>{3, 1}));  // a failing procedure does not stop the others
  runExitProcedures();
  EXPECT_EQ(order.size(), 2u);
}

}  // namespace
