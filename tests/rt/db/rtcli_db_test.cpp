// rtcli with tables: a script creates, fills and indexes a table; dump shows it; ntx lists the keys
// and checks the index against the table; a damaged index fails the check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Result {
  // Exit status of the command, or -1 when it did not end by a normal exit.
  int rc;
  std::string out;
};

// Runs the tool through a shell, reads until the output ends, and only then collects the exit
// status, so each call has finished with its files before the next one opens them.
Result rtcli(const std::vector<std::string>& args) {
  std::string cmd = RTCLI_PATH;
  for (auto& a : args) {
    cmd += " '";
    // A quote inside a single-quoted word has to close it, add an escaped quote and reopen it:
    // 'MÜ' becomes '\''MÜ'\''. Without this the shell would strip the quotes from the scripts.
    for (char c : a) cmd += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += "'";
  }
  // Error messages land in the same text, so tests can search for them and show them on failure.
  cmd += " 2>&1";
  Result r{0, {}};
  std::FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = ::pclose(p);
  r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class RtcliDb : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X in place.
    char tmpl[] = "/tmp/rtclidbXXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(RtcliDb, ScriptDumpAndIndexCheck) {
  Result r = rtcli({"eval", "--data", dir,
                    "DbCreate('Kunden', {{'NAME','C',10,0},{'NR','N',4,0}})",
                    "DbUseArea(.T., , 'kunden')",
                    "DbAppend(), FieldPut(1, 'Müller'), FieldPut(2, 7)",
                    "DbAppend(), FieldPut(1, 'abel'), FieldPut(2, 9), DbDelete()",
                    "DbCreateIndex('xname', 'Upper( name )')",
                    "DbSeek('MÜ'), RecNo()"});
  ASSERT_EQ(r.rc, 0) << r.out;
  // One line per script argument, showing the value of its last expression: 7 comes from
  // FieldPut(2, 7), and the final 1 is the record found by the partial key MÜ.
  EXPECT_EQ(r.out, "NIL\nNIL\n7\nNIL\nNIL\n1\n");
  r = rtcli({"dump", "--data", dir, "KUNDEN"});
  ASSERT_EQ(r.rc, 0) << r.out;
  // The asterisk marks the deleted record 2. Padding counts characters, so Müller gets four blanks
  // although ü takes two bytes.
  EXPECT_NE(r.out.find("Records: 2\nFields:\n  NAME C 10 0\n  NR N 4 0\n1  |Müller    |   7|\n2 *|abel      |   9|\n"),
            std::string::npos) << r.out;
  r = rtcli({"ntx", "--data", dir, "xname"});
  ASSERT_EQ(r.rc, 0) << r.out;
  // Key order, not record order; the deleted record keeps its entry.
  EXPECT_NE(r.out.find("Key: Upper( name )\nKey size: 10, decimals: 0, unique: no\nABEL      |2\nMÜLLER    |1\n"),
            std::string::npos) << r.out;
  r = rtcli({"ntx", "--data", dir, "--check", "--table", "kunden", "xname"});
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("Check: ok"), std::string::npos);

  // An index that no longer matches its table, and one with a page offset out of range.
  r = rtcli({"eval", "--data", dir, "DbUseArea(.T., , 'kunden'), DbGoto(1), RLock(), FieldPut(1, 'Zorn')"});
  // The script opened the table without its index, so xname still holds the old key of record 1.
  ASSERT_EQ(r.rc, 0) << r.out;
  r = rtcli({"ntx", "--data", dir, "--check", "--table", "kunden", "xname"});
  EXPECT_EQ(r.rc, 1);
  // The mismatch shows from both sides: the new key is absent, and the old one is left over.
  EXPECT_NE(r.out.find("record 1 missing under its key \"ZORN      \""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stale entry \"MÜLLER    \" for record 1"), std::string::npos) << r.out;
  {
    // Opening for input as well keeps the existing contents; output alone would truncate the
    // index.
    std::fstream f(dir + "/xname.ntx", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    // Lowest byte first: 0x40 * 65536 = 4194304, the offset expected in the message.
    const char far[4] = {0, 0, 0x40, 0};  // root page at 4 MB: beyond the file
    f.write(far, 4);
  }
  r = rtcli({"ntx", "--data", dir, "--check", "xname"});
  EXPECT_NE(r.rc, 0);
  EXPECT_NE(r.out.find("root page offset 4194304 out of range"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("xname.ntx"), std::string::npos) << r.out;
}

}  // namespace
