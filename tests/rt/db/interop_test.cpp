// Other DBF tools read what we write and we read what they write: Debian's python3-dbfread reads
// our table, python3-dbf writes one for us. Skipped where those packages are not installed.
#include <cstdio>
#include <cstdlib>

#include "fixture.h"

namespace rt::db::test {
namespace {

// True only when the shell ran and Python left with status 0, so a missing interpreter counts like
// a missing module and the test is skipped. The name goes unescaped into a quoted shell command:
// pass plain module names only.
bool have(const char* module) {
  std::string cmd = std::string("/usr/bin/python3 -c 'import ") + module + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Returns only what the command writes to standard output. The exit status is dropped and a failed
// popen gives an empty string, so a script that breaks shows up as text that differs from the
// expected.
std::string run(const std::string& cmd) {
  std::string out;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

using InteropTest = DbTest;

TEST_F(InteropTest, DebianDbfreadReadsOurTable) {
  if (!have("dbfread")) GTEST_SKIP() << "python3-dbfread not installed";
  createTable("kunden", people());
  // The last argument, false, asks for exclusive use, so the puts below need no record lock.
  useArea(false, "", "kunden", "", false);
  wa().append();
  put("NAME", Value("Müller"));
  put("NR", Value(4711));
  put("BETRAG", Value(-12.5));
  put("DATUM", Value(dateFromYmd(2024, 2, 29)));
  put("OK", Value(true));
  // 600 + 2 + 4 = 606 bytes, more than one 512-byte memo block, so the reader has to follow the
  // text across a block boundary and still find its end.
  put("NOTIZ", Value::bytes(std::string(600, 'x') + "\r\nEnde"));
  wa().append();
  put("NAME", Value("Abel"));
  wa().deleteRecord();
  // Exclusive use gathers record writes; the close puts them in the file before the other process
  // reads it.
  wa().close();
  std::string script = path("read.py");
  writeFile("read.py",
            "import sys, dbfread\n"
            "t = dbfread.DBF(sys.argv[1], encoding='cp850', load=True)\n"
            "print([(f.name, f.type, f.length, f.decimal_count) for f in t.fields])\n"
            "for r in t.records: print(r['NAME'], r['NR'], r['BETRAG'], r['DATUM'], r['OK'], len(r['NOTIZ']), r['NOTIZ'][-4:])\n"
            "print('deleted', [r['NAME'] for r in t.deleted])\n");
  std::string out = run("/usr/bin/python3 " + script + " " + path("kunden.dbf"));
  EXPECT_EQ(out,
            "[('NAME', 'C', 20, 0), ('NR', 'N', 6, 0), ('BETRAG', 'N', 10, 2), ('DATUM', 'D', 8, 0), "
            "('OK', 'L', 1, 0), ('NOTIZ', 'M', 10, 0)]\n"
            "Müller 4711 -12.5 2024-02-29 True 606 Ende\n"
            "deleted ['Abel']\n");
}

TEST_F(InteropTest, DebianDbfreadReadsTheUmlautsOfANewTableUnasked) {
  if (!have("dbfread")) GTEST_SKIP() << "python3-dbfread not installed";
  createTable("namen", Layout({{"NAME", 'C', 20, 0}}));
  useArea(false, "", "namen", "", false);
  wa().append();
  put("NAME", Value("Müller Größe Ärger"));
  wa().close();
  // No encoding is passed here, so dbfread has to take it from the code page mark in the table's
  // header; the printed cp850 shows that createTable set it.
  writeFile("read.py",
            "import sys, dbfread\n"
            "t = dbfread.DBF(sys.argv[1])\n"
            "print(t.encoding, [r['NAME'] for r in t])\n");
  EXPECT_EQ(run("/usr/bin/python3 " + path("read.py") + " " + path("namen.dbf")), "cp850 ['Müller Größe Ärger']\n");
}

TEST_F(InteropTest, WeReadATableWrittenByDebianDbf) {
  if (!have("dbf")) GTEST_SKIP() << "python3-dbf not installed";
  writeFile("write.py",
            "import sys, dbf, datetime\n"
            "t = dbf.Table(sys.argv[1], 'NAME C(15); BETRAG N(8,2); DATUM D; OK L; NOTIZ M', dbf_type='db3', codepage='cp850')\n"
            "t.open(dbf.READ_WRITE)\n"
            "t.append(('Grüße', 1234.5, datetime.date(2003, 12, 31), True, 'y' * 700))\n"
            "t.append(('Zeta', -0.25, None, False, ''))\n"
            "t.close()\n");
  // The output is not looked at: if the script fails, the open below fails the test.
  run("/usr/bin/python3 " + path("write.py") + " " + path("fremd.dbf"));
  ASSERT_TRUE(useArea(false, "", "fremd", "", false));
  EXPECT_EQ(wa().lastRec(), 2u);
  wa().goTop();
  // Five letters and ten blanks fill the 15 columns.
  EXPECT_EQ(getS("NAME"), "Grüße          ");
  EXPECT_DOUBLE_EQ(get("BETRAG").num(), 1234.5);
  EXPECT_EQ(get("DATUM").date(), dateFromYmd(2003, 12, 31));
  EXPECT_TRUE(get("OK").logical());
  EXPECT_EQ(get("NOTIZ").text().bytes(), std::string(700, 'y'));
  wa().skip();
  EXPECT_DOUBLE_EQ(get("BETRAG").num(), -0.25);
  // The None the script appended is a blank date field and reads as an empty date.
  EXPECT_TRUE(get("DATUM").date().empty());
  // And we can go on writing to it.
  wa().append();
  put("NAME", Value("Neu"));
  wa().close();
  // Opened again so that the count, 2 + 1 = 3, comes from the stored file.
  ASSERT_TRUE(useArea(false, "", "fremd", "", false));
  EXPECT_EQ(wa().lastRec(), 3u);
}

}  // namespace
}  // namespace rt::db::test
