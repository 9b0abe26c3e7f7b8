// svcli eval on a new installation: program texts after the program's start, with the case table
// in area 1 and the texts' own oCB; an error ends it with exit 1.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Ran {
  int code;
  std::string out;
};

Ran run(const std::string& program, const std::vector<std::string>& args) {
  std::string cmd = program;
  for (const auto& a : args) {
    cmd += " '";
    for (char c : a) cmd += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += "'";
  }
  cmd += " 2>&1";
  Ran r{-1, {}};
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(SvcliEval, RunsAppointmentsOfACaseOfANewInstallationAndFailsOnAnError) {
  const fs::path home = fs::temp_directory_path() / ("sv_eval_" + std::to_string(::getpid()));
  fs::remove_all(home);
  ::unsetenv("DISPLAY");
  ASSERT_EQ(run(SV_SETUP, {home.string()}).code, 0);
  const std::string names =
      "'b_ort','beerd_dat','b_uhr','m_ort','m_dat','m_uhr','u1ort','u1dat','u1uhr','u2ort','u2dat','u2uhr'";
  const Ran made = run(SV_SVCLI, {"eval", "--home", home.string(), "DbAppend()", "FieldPut(FieldPos('auftrnr'), 815)",
                                  "FieldPut(FieldPos('name'), 'Krämer')", "FieldPut(FieldPos('best_art'), 'f')",
                                  "FieldPut(FieldPos('beerd_dat'), CToD('02.03.2027'))",
                                  "FieldPut(FieldPos('b_ort'), 'Waldfriedhof')", "FieldPut(FieldPos('b_uhr'), 9.5)",
                                  "DbCommit()", "DbUnlock()", "oCB:cargo:className()"});
  ASSERT_EQ(made.code, 0) << made.out;
  EXPECT_NE(made.out.find("OZDialog"), std::string::npos) << made.out;
  const Ran wrote = run(SV_SVCLI, {"eval", "--home", home.string(), "DbGoBottom()",
                                   "TerminEintrag(StrX(auftrnr,6,0), oCB, " + names + ")", "Select()"});
  ASSERT_EQ(wrote.code, 0) << wrote.out;
  EXPECT_EQ(wrote.out, "NIL\nNIL\n1\n");  // DbGoBottom, TerminEintrag, the area selected afterwards
  const Ran dump = run(RTCLI_PATH, {"dump", "--data", (home / "daten").string(), "term"});
  EXPECT_NE(dump.out.find("|20270302|   815 Krämer-Beerdigung, Waldfriedhof,  9.50 Uhr"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("Records: 1"), std::string::npos) << dump.out;

  const Ran failed = run(SV_SVCLI, {"eval", "--home", home.string(), "1", "NichtDa()", "2"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out.substr(0, 2), "1\n");
  EXPECT_NE(failed.out.find("NichtDa"), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.find("\n2\n"), std::string::npos);
  EXPECT_EQ(run(SV_SVCLI, {"eval", "DbGoTop()"}).code, 2);
  fs::remove_all(home);
}

}  // namespace
