// The program binary on installations that are broken in the ways a start can meet: it shows the
// error dialog (answered by a play script), writes the log entry once and ends with exit code 1,
// never by an abort. A bad play script ends it with exit code 3 before it starts; a missing display
// with exit code 1 and a German hint.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "launch.h"

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "startup/installation.h"

namespace {

namespace fs = std::filesystem;

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

using launch::Outcome;
using launch::readFile;

Outcome start(const fs::path& dir, const std::string& script, bool display = true) {
  return launch::start(OMBRAX_BINARY, dir, script, display);
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir = fs::temp_directory_path() / ("sv_program_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    rt::lang::registerBuiltins();
    rt::db::installLanguage();
    auto r = sv::startup::createInstallation(dir);
    ASSERT_TRUE(r.ok) << r.message;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(Program, ABrokenInstallationEndsWithTheDialogTheLogAndExitCodeOne) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> breakIt;
    const char* answer;
    const char* box;     // what the error dialog said
    const char* logged;  // in the log entry
  } cases[] = {
      {"an empty start directory", [](const fs::path& d) { fs::remove_all(d); fs::create_directories(d); },
       "Abbrechen",
       "@box Fehler | Die Tabelle mwstdat.dbf kann nicht geöffnet werden. Die Datei ist nicht vorhanden. -> Abbrechen",
       "cannot open table: No such file or directory"},
      {"a business table missing", [](const fs::path& d) { fs::remove(d / "daten" / "vv.dbf"); }, "Beenden",
       "@box Fehler | Die Tabelle vv.dbf kann nicht geöffnet werden. Die Datei ist nicht vorhanden. -> Beenden",
       "daten/vv.dbf"},
      // A field of a type no table has: its records may still be whole, so it is not made anew.
      {"a damaged settings table",
       [](const fs::path& d) {
         std::fstream f(d / "daten" / "mwstdat.dbf", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(32 + 11);
         f.put('Z');
       },
       "abbrechen", "@box Fehler | Die Tabelle mwstdat.dbf ist beschädigt. -> abbrechen", "damaged table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.breakIt(dir);
    const Outcome r = start(dir, std::string("# the start's error dialog\nanswer ") + c.answer + "\n");
    EXPECT_TRUE(r.exited) << "signal " << r.code << "\n" << r.err;
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, std::string(c.box) + "\n");
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    const std::string log = readFile(dir / "sorvanta-error.log");
    EXPECT_EQ(countOf(log, "==== "), 1) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("OMBRAX.EXE"), std::string::npos) << log;
  }
}

TEST_F(Program, APlayScriptThatCannotBePlayedEndsWithExitCodeThree) {
  struct Case {
    const char* what;
    const char* script;
    const char* said;
  } cases[] = {
      {"a bad line is found before the start", "answer Abbrechen\ntanzen\n", "play: line 2: unknown command tanzen\n"},
      {"an unknown answer", "answer Vielleicht\n", "play: line 1: unknown answer \"Vielleicht\"\n"},
      {"a box without an answer", "# nothing\n",
       "play: line 2: no answer for the box Fehler | Die Tabelle vv.dbf kann nicht geöffnet werden. Die Datei "
       "ist nicht vorhanden.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "daten" / "vv.dbf");
    const Outcome r = start(dir, c.script);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

TEST_F(Program, WithoutADisplayItSaysSoLogsItAndEndsWithExitCodeOne) {
  const Outcome r = start(dir, "answer Abbrechen\n", false);
  EXPECT_TRUE(r.exited) << "signal " << r.code << "\n" << r.err;
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("ombrax: Die Anzeige kann nicht geöffnet werden (DISPLAY=)."), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string log = readFile(dir / "sorvanta-error.log");
  EXPECT_EQ(countOf(log, "==== "), 1) << log;
  EXPECT_NE(log.find("Message: Die Anzeige kann nicht geöffnet werden."), std::string::npos) << log;
}

}  // namespace
