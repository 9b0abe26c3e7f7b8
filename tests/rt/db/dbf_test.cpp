// DBF and DBT: values round trip through the file, the header stays valid, damaged files fail
// clearly, navigation and deleted handling.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "fixture.h"
#include "rt/db/dbf.h"
#include "rt/db/fileio.h"
#include "rt/db/record.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace rt::db::test {
namespace {

using DbfTest = DbTest;

TEST_F(DbfTest, ValuesRoundTripThroughTheFileWithWidthAndDecimals) {
  createTable("kunden", people());
  ASSERT_TRUE(useArea(false, "", "KUNDEN", "", false));  // name matched without regard to case
  EXPECT_EQ(wa().alias(), "KUNDEN");
  ASSERT_TRUE(wa().append());
  put("NAME", Value("Müller"));
  put("NR", Value(4711));
  put("BETRAG", Value(-123.456));
  put("DATUM", Value(dateFromYmd(2004, 3, 1)));
  put("OK", Value(true));
  std::string memo(1300, 'x');
  memo[600] = '\xD5';  // the euro sign byte stays a byte
  put("NOTIZ", Value::bytes(memo));
  wa().commit();
  areas().closeAll();

  ASSERT_TRUE(useArea(false, "", "kunden"));
  EXPECT_EQ(wa().lastRec(), 1u);
  Value name = get("NAME");
  EXPECT_EQ(name.text().bytes(), cp("Müller") + std::string(14, ' '));
  Value betrag = get("BETRAG");
  EXPECT_DOUBLE_EQ(betrag.num(), -123.46);  // rounded half away from zero to the field's decimals
  EXPECT_EQ(betrag.width(), 10);
  EXPECT_EQ(betrag.dec(), 2);
  EXPECT_EQ(get("NR").num(), 4711);
  EXPECT_EQ(get("DATUM").date(), dateFromYmd(2004, 3, 1));
  EXPECT_TRUE(get("OK").logical());
  EXPECT_EQ(get("NOTIZ").text().bytes(), memo);

  // Raw bytes: numbers right-aligned with ".", date YYYYMMDD, end mark after the record.
  std::string f = readFile("kunden.dbf");
  EXPECT_EQ(static_cast<unsigned char>(f[0]), 0x83);
  EXPECT_EQ(f[4], 1);
  int hl = static_cast<unsigned char>(f[8]) | (static_cast<unsigned char>(f[9]) << 8);
  EXPECT_EQ(hl, 32 + 6 * 32 + 1);
  EXPECT_EQ(f[hl - 1], '\x0D');
  std::string rec = f.substr(static_cast<size_t>(hl), static_cast<size_t>(wa().table().layout().recordLength()));
  EXPECT_NE(rec.find("  4711   -123.4620040301T"), std::string::npos);
  EXPECT_EQ(f.back(), '\x1A');
}

// Field bytes of numbers are what printing the rounded value shows, in every width: the quick
// digits must not differ from it by a byte, nor fit where it does not.
TEST(NumberBytes, MatchWhatPrintingTheRoundedValueShows) {
  const auto printed = [](double v, int width, int dec) {
    const double scale = std::pow(10.0, dec);
    double r = std::round(v * scale) / scale;
    if (r == 0) r = 0;
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%*.*f", width, dec, r);
    return n < 0 || n > width ? std::string() : std::string(buf, static_cast<size_t>(n));
  };
  std::mt19937_64 rng(40);
  std::vector<double> values = {0.0, -0.0, -0.001, 0.005, -0.005, 2.675, 99.995, 999.995, -999.995, 1e14 + 0.25, 9.99e14,
                                1e15, -1e15, 1e300, 123456.5, -0.5};
  for (int i = 0; i < 100000; ++i) {
    const double cents = static_cast<double>(static_cast<long long>(rng() % 20000000000) - 10000000000);
    values.push_back(cents / 100);
    values.push_back(cents / 1000 + 0.0005);
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 70) - 60));
  }
  for (double v : values)
    for (auto [width, dec] : {std::pair{1, 0}, {6, 0}, {10, 2}, {12, 2}, {8, 3}, {19, 4}, {20, 15}})
      ASSERT_EQ(rt::db::formatNumber(v, width, dec), printed(v, width, dec)) << std::hexfloat << v << " " << width << "," << dec;
}

TEST_F(DbfTest, WrongValuesAreRefusedAndChangeNothing) {
  createTable("t", people());
  useArea(false, "", "t", "", false);
  wa().append();
  put("NR", Value(12));
  EXPECT_THROW(put("NR", Value(1234567)), Error);  // too wide: no asterisks, no cut number
  EXPECT_THROW(put("NR", Value("12")), Error);
  EXPECT_THROW(put("DATUM", Value(5)), Error);
  EXPECT_EQ(get("NR").num(), 12);
}

TEST_F(DbfTest, MemoRewriteReusesBlocksWhenItFitsElseAppends) {
  createTable("m", people());
  useArea(false, "", "m", "", false);
  wa().append();
  put("NOTIZ", Value::bytes(std::string(700, 'a')));  // two blocks
  wa().commit();
  size_t size1 = readFile("m.dbt").size();
  put("NOTIZ", Value::bytes(std::string(100, 'b')));
  wa().commit();
  EXPECT_EQ(readFile("m.dbt").size(), size1);
  put("NOTIZ", Value::bytes(std::string(2000, 'c')));
  wa().commit();
  EXPECT_GT(readFile("m.dbt").size(), size1);
  wa().goTo(1);
  EXPECT_EQ(get("NOTIZ").text().bytes(), std::string(2000, 'c'));
  // A memo ended by a single 0x1A (written elsewhere) reads up to it.
  std::string dbt = readFile("m.dbt");
  dbt.replace(512, 5, "hi\x1A\x00\x00", 5);
  writeFile("m.dbt", dbt);
  EXPECT_EQ(wa().table().readMemo("         1").bytes(), "hi");
}

TEST_F(DbfTest, CodePageByteAndUnknownHeaderBytesAreKept) {
  createTable("cp", Layout({{"A", 'C', 5, 0}}));
  std::string f = readFile("cp.dbf");
  EXPECT_EQ(f[29], '\x02');  // a new table says code page 850
  // An existing table keeps what it says, through appends and a pack.
  f[29] = '\x57';
  f[30] = '\x55';
  writeFile("cp.dbf", f);
  useArea(false, "", "cp", "", false);
  for (int i = 0; i < 3; ++i) wa().append();
  wa().deleteRecord();
  wa().pack();
  wa().close();
  f = readFile("cp.dbf");
  EXPECT_EQ(f[29], '\x57');
  EXPECT_EQ(f[30], '\x55');
  EXPECT_EQ(f[4], 2);
}

TEST_F(DbfTest, DamagedTablesGiveAClearErrorNamingTheFile) {
  createTable("ok", Layout({{"A", 'C', 5, 0}, {"B", 'N', 3, 0}}));
  std::string good = readFile("ok.dbf");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"truncated header", good.substr(0, 20), "truncated header"},
      {"header length beyond the file", [&] { auto s = good; s[8] = '\xFF'; s[9] = '\x0F'; return s; }(), "truncated header"},
      {"field count beyond the header", [&] { auto s = good; s[32 + 64] = 'X'; return s; }(), "field count beyond the header"},
      {"record length mismatch", [&] { auto s = good; s[10] = 99; return s; }(), "record length"},
      {"not a table", std::string(100, 'z'), "not a version-3 DBF table"},
  };
  for (auto& c : cases) {
    writeFile("bad.dbf", c.bytes);
    try {
      useArea(false, "", "bad");
      ADD_FAILURE() << c.what << ": opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Corruption) << c.what;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(e.filename().find("bad.dbf"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(wa().used());
  }
}

// A file whose length does not hold its header's records: read as far as its whole records go
// within the count, every write refused, the file never shorter; whole files (with or without the
// end mark, or with what a killed append leaves past the count) are not damaged.
TEST_F(DbfTest, ALengthThatDoesNotHoldTheCountIsDamageAndNeverWritten) {
  createTable("t", Layout({{"A", 'C', 4, 0}}));
  useArea(false, "", "t", "", false);
  for (const char* v : {"one", "two", "six", "ten"}) {
    wa().append();
    put("A", Value(v));
  }
  wa().close();
  const std::string good = readFile("t.dbf");  // header, 4 records of 5 bytes, end mark
  const size_t end = good.size() - 1;
  auto withCount = [&](std::string s, unsigned char n) {
    s[4] = static_cast<char>(n);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* clause;   // nullptr: whole
    std::uint32_t readable;
  } cases[] = {
      {"whole", good, nullptr, 4},
      {"without the end mark", good.substr(0, end), nullptr, 4},
      {"a killed append's record past the count", withCount(good.substr(0, end) + " sev \x1A", 4), nullptr, 4},
      {"the last record short by one byte", good.substr(0, end - 1), "der letzte Datensatz ist unvollständig", 3},
      {"short by two bytes, the end mark kept", good.substr(0, end - 2) + "\x1A", "der letzte Datensatz ist unvollständig", 3},
      {"short by a record", good.substr(0, end - 5), "die Datei enthält nur 3 der 4 Datensätze", 3},
      {"a count past the file", withCount(good, 9), "die Datei enthält nur 4 der 9 Datensätze", 4},
      {"a count past the file and a cut record", withCount(good.substr(0, end - 1), 9),
       "die Datei enthält nur 4 der 9 Datensätze; der letzte davon ist unvollständig", 3},
      {"records past the count", withCount(good, 2), "die Datei enthält 4 Datensätze, ihr Dateikopf zählt nur 2", 2},
      {"one record and a cut one past the count", withCount(good.substr(0, end - 1), 2),
       "die Datei enthält 4 Datensätze, ihr Dateikopf zählt nur 2; der letzte ist unvollständig", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("bad.dbf", c.bytes);
    ASSERT_TRUE(useArea(false, "", "bad", "", false));
    EXPECT_EQ(wa().lastRec(), c.readable);
    const auto& d = wa().table().damage();
    if (!c.clause) {
      EXPECT_FALSE(d.has_value());
      wa().goTo(1);
      wa().deleteRecord();
      wa().pack();  // as before: the deleted record goes
      EXPECT_EQ(wa().lastRec(), c.readable - 1);
      wa().close();
      continue;
    }
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->code(), ErrorCode::Corruption);
    ASSERT_FALSE(d->args().empty());
    EXPECT_EQ(d->args()[0].text().toUtf8(), c.clause);
    EXPECT_NE(d->filename().find("bad.dbf"), std::string::npos);
    wa().close();
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"append", [&] { wa().append(); }},
        {"pack", [&] { wa().pack(); }},
        {"zap", [&] { wa().zap(); }},
        {"field write", [&] { wa().goTo(1); put("A", Value("new")); wa().commit(); }},
    };
    for (const auto& [name, write] : writes) {
      useArea(false, "", "bad", "", false);
      try {
        write();
        ADD_FAILURE() << name << " was not refused";
      } catch (const Error& e) {
        EXPECT_EQ(e.code(), ErrorCode::Corruption) << name;
        ASSERT_FALSE(e.args().empty()) << name;
        EXPECT_EQ(e.args()[0].text().toUtf8(), c.clause) << name;
      }
      try {
        wa().close();  // a field still waiting is refused again
      } catch (const Error&) {
      }
    }
    EXPECT_EQ(readFile("bad.dbf"), c.bytes);
  }
}

// The handler is asked once per table: "no" leaves the file as it is for the process; "yes" takes
// the table as it stands, a cut record filled up with blanks and no byte cut off.
TEST_F(DbfTest, ADamagedTableIsTakenAsItStandsOnlyWhenTheUserSaysSo) {
  createTable("t", Layout({{"A", 'C', 4, 0}, {"B", 'C', 3, 0}}));
  useArea(false, "", "t", "", false);
  for (const char* v : {"one", "two"}) {
    wa().append();
    put("A", Value(v));
    put("B", Value("xyz"));
  }
  wa().close();
  const std::string good = readFile("t.dbf");
  const std::string cut = good.substr(0, good.size() - 3);  // the end mark and "yz" of record 2
  int asked = 0;
  std::optional<bool> answer = false;
  setDamagedTableHandler([&](const Error& e, bool writable) {
    ++asked;
    EXPECT_TRUE(writable);
    EXPECT_EQ(e.args()[0].text().toUtf8(), "der letzte Datensatz ist unvollständig");
    return answer;
  });
  struct Reset {
    ~Reset() { setDamagedTableHandler({}); }
  } reset;

  writeFile("no.dbf", cut);
  for (int i = 0; i < 2; ++i) {
    useArea(false, "", "no", "", false);
    EXPECT_TRUE(wa().table().damage().has_value());
    wa().close();
  }
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(readFile("no.dbf"), cut);

  answer = true;
  writeFile("yes.dbf", cut);
  useArea(false, "", "yes", "", true);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(wa().table().damage().has_value());
  ASSERT_EQ(wa().lastRec(), 2u);
  wa().goTo(2);
  EXPECT_EQ(get("A").text().bytes(), "two ");
  EXPECT_EQ(get("B").text().bytes(), "x  ");
  wa().close();
  const std::string taken = readFile("yes.dbf");
  EXPECT_EQ(taken[0], cut[0]);
  EXPECT_EQ(taken.substr(8, cut.size() - 8), cut.substr(8));  // every byte of the file kept
  EXPECT_EQ(taken.substr(cut.size()), "  \x1A");
}

TEST_F(DbfTest, NavigationWithDeletedRecordsHiddenAndShown) {
  createTable("n", Layout({{"A", 'N', 3, 0}}));
  useArea(false, "", "n", "", false);
  for (int i = 1; i <= 5; ++i) {
    wa().append();
    put("A", Value(i));
  }
  wa().goTo(1);
  wa().rlock();
  wa().deleteRecord();
  wa().goTo(5);
  wa().rlock();
  wa().deleteRecord();
  wa().unlock();

  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  wa().goTop();
  EXPECT_EQ(wa().recNo(), 2u);
  wa().goBottom();
  EXPECT_EQ(wa().recNo(), 4u);
  wa().skip(1);
  EXPECT_TRUE(wa().eof());
  EXPECT_EQ(wa().recNo(), 6u);
  EXPECT_EQ(get("A").num(), 0);  // blank values at end of file
  wa().skip(-1);
  EXPECT_EQ(wa().recNo(), 4u);
  wa().goTop();
  wa().skip(-1);
  EXPECT_TRUE(wa().bof());
  EXPECT_EQ(wa().recNo(), 2u);

  rt::sys::set(rt::sys::Setting::Deleted, Value(false));
  wa().goTop();
  EXPECT_EQ(wa().recNo(), 1u);
  EXPECT_TRUE(wa().deleted());
}

TEST_F(DbfTest, SkipperStopsAtBothEndsAndCountsWhatItSkipped) {
  createTable("s", Layout({{"A", 'N', 3, 0}}));
  useArea(false, "", "s", "", false);
  for (int i = 0; i < 4; ++i) wa().append();
  wa().goTop();
  EXPECT_EQ(wa().skipper(10), 3);
  EXPECT_EQ(wa().recNo(), 4u);
  EXPECT_FALSE(wa().eof());
  EXPECT_EQ(wa().skipper(-10), -3);
  EXPECT_EQ(wa().recNo(), 1u);
  EXPECT_EQ(wa().skipper(-1), 0);
  wa().goBottom();
  wa().skip(1);
  EXPECT_EQ(wa().skipper(-2), -2);  // from the end: the last record counts as the first step
  EXPECT_EQ(wa().recNo(), 3u);
}

TEST_F(DbfTest, EmptyTableStandsAtEofAndBof) {
  createTable("e", Layout({{"A", 'C', 3, 0}}));
  useArea(false, "", "e");
  wa().goTop();
  EXPECT_TRUE(wa().eof());
  EXPECT_TRUE(wa().bof());
  EXPECT_EQ(wa().recNo(), 1u);
  EXPECT_EQ(wa().position(), 100);
}

TEST_F(DbfTest, OpenRulesAliasesAndAreas) {
  createTable("a", Layout({{"X", 'C', 3, 0}}));
  createTable("b", Layout({{"X", 'C', 3, 0}}));
  areas().select(3);
  ASSERT_TRUE(useArea(false, "", "a"));
  ASSERT_TRUE(useArea(true, "", "b"));
  EXPECT_EQ(areas().selected(), 1);  // the lowest free area
  EXPECT_EQ(areas().byAlias("a"), 3);
  EXPECT_THROW(useArea(true, "", "b", "A"), Error);  // alias in use
  EXPECT_THROW(useArea(true, "", "fehlt"), Error);   // missing file: an error, not NetErr
  EXPECT_FALSE(areas().netErr);
  // Exclusive setting decides when the open names no mode.
  areas().closeAll();
  rt::sys::set(rt::sys::Setting::Exclusive, Value(true));
  useArea(false, "", "a");
  EXPECT_EQ(wa().table().mode(), OpenMode::Exclusive);
  EXPECT_FALSE(useArea(true, "", "a", "A2"));  // a second open of an exclusive table
  EXPECT_TRUE(areas().netErr);
}

TEST_F(DbfTest, SharedWriteNeedsTheRecordLock) {
  createTable("l", Layout({{"X", 'C', 3, 0}}));
  useArea(false, "", "l", "", true);
  wa().append();
  wa().unlock();
  try {
    put("X", Value("abc"));
    FAIL() << "unlocked write accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), ErrorCode::Lock);
  }
  EXPECT_TRUE(wa().rlock());
  put("X", Value("abc"));
  wa().unlock();
  EXPECT_EQ(getS("X"), "abc");
}

// In exclusive use written records are gathered; every way of letting go of them (or of changing
// an index) puts each one into the file, leaves the records between them as they were, and keeps
// the index in step with the table.
TEST_F(DbfTest, GatheredExclusiveWritesReachTheFileWhereverTheyAreLetGo) {
  struct Case {
    const char* name;
    std::function<void(WorkArea&)> letGo;
  };
  const Case cases[] = {
      {"unlock", [](WorkArea& w) { w.unlock(); }},
      {"commit", [](WorkArea& w) { w.commit(); }},
      {"close", [](WorkArea& w) { w.close(); }},
      {"end of a DbEval", [](WorkArea& w) { w.eval([] {}, {}, {}, 1); }},
      {"pack", [](WorkArea& w) { w.pack(); }},
      {"a changed key", [](WorkArea& w) {
         w.goTo(7);
         w.fieldPut(2, Value(9999));
         w.goTo(8);
       }},
  };
  constexpr int kRecords = 3000;  // the far records lie more than one written piece apart
  // The names as the file holds them, read past the table's locks.
  const auto namesInFile = [this] {
    const std::string f = readFile("t.dbf");
    const auto* h = reinterpret_cast<const unsigned char*>(f.data());
    const size_t head = getU16(h + 8), len = getU16(h + 10);
    std::vector<std::string> names;
    for (std::uint32_t r = 0; r < getU32(h + 4); ++r) names.push_back(rt::trim(Text::fromBytes(f.substr(head + r * len + 1, 20))).toUtf8());
    return names;
  };
  for (const Case& c : cases) {
    areas().closeAll();
    createTable("t", Layout({{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}}));
    useArea(false, "", "t", "", false);
    std::vector<std::string> expected;
    for (int r = 1; r <= kRecords; ++r) {
      wa().append();
      put("NAME", Value(Text::fromBytes("N" + std::to_string(r))));
      put("NR", Value(r));
      expected.push_back("N" + std::to_string(r));
    }
    wa().createIndex(path("t.ntx"), "", Text("NR"), {}, false);
    wa().ordSetFocus(0);
    std::vector<int> nrs(kRecords);
    for (int r = 1; r <= kRecords; ++r) nrs[static_cast<size_t>(r - 1)] = r;
    // Out of record order, one record twice, neighbours and far ones; each read back at once.
    int step = 0;
    for (std::uint32_t r : {2999u, 2u, 1500u, 1501u, 1u, 2u, 3000u}) {
      wa().goTo(r);
      const std::string name = "neu" + std::to_string(++step);
      put("NAME", Value(Text::fromBytes(name)));
      expected[r - 1] = name;
      wa().goTo(5);
      wa().goTo(r);
      EXPECT_EQ(rt::trim(get("NAME").text()).toUtf8(), name) << c.name;
    }
    if (std::string(c.name) == "a changed key") nrs[6] = 9999;
    c.letGo(wa());
    EXPECT_EQ(namesInFile(), expected) << c.name;
    areas().closeAll();
    useArea(false, "", "t", "", true);
    wa().ordListAdd(path("t.ntx"));
    for (int r = 1; r <= kRecords; ++r) {
      ASSERT_TRUE(wa().seek(Value(nrs[static_cast<size_t>(r - 1)]))) << c.name << ", record " << r;
      EXPECT_EQ(wa().recNo(), static_cast<std::uint32_t>(r)) << c.name;
      EXPECT_EQ(rt::trim(get("NAME").text()).toUtf8(), expected[static_cast<size_t>(r - 1)]) << c.name;
    }
  }
}

TEST_F(DbfTest, StructureArrayRoundTrip) {
  Value s = Value::array({Value::array({Value("NAME"), Value("C"), Value(30), Value(0)}),
                          Value::array({Value("betrag"), Value("n"), Value(10), Value(2)})});
  createTable("st", layoutFromArray(s));
  useArea(false, "", "st");
  Value back = layoutToArray(wa().table().layout());
  ASSERT_EQ(back.arr().size(), 2u);
  EXPECT_EQ(back.arr()[1].arr()[0].text().toUtf8(), "BETRAG");
  EXPECT_EQ(back.arr()[1].arr()[1].text().toUtf8(), "N");
  EXPECT_EQ(back.arr()[1].arr()[3].num(), 2);
  EXPECT_THROW(layoutFromArray(Value::array({Value::array({Value("X"), Value("Q"), Value(3)})})), Error);
}

// Another program cuts, empties or grows a table or its memo file under an open (held alone or
// shared): the next read never faults and finds it, the table is told damaged once, naming the
// file, and nothing more is written into either file.
TEST_F(DbfTest, AFileChangedUnderAnOpenIsDamageAndNeverWritten) {
  int told = 0;
  std::string clause;
  setChangedTableNotice([&](const Error& e) {
    ++told;
    clause = e.args().empty() ? std::string() : e.args()[0].text().toUtf8();
  });
  const Layout layout = people();
  const auto& notiz = layout.fields()[5];
  enum Kind { Cut, Empty, Grown };
  for (const OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared})
    for (const char* file : {"t.dbf", "t.dbt"})
      for (const Kind kind : {Cut, Empty, Grown}) {
        SCOPED_TRACE(std::string(file) + (mode == OpenMode::Shared ? " shared " : " alone ") + std::to_string(kind));
        DbfTable::create(path("t.dbf"), layout);
        auto t = DbfTable::open(path("t.dbf"), mode);
        std::string rec = layout.blankRecord(), field;
        for (int i = 0; i < 60; ++i) {
          field = t->writeMemo({}, Text::fromBytes(std::string(700, static_cast<char>('a' + i % 26))));
          rec.replace(static_cast<size_t>(notiz.offset), 10, field);
          ASSERT_TRUE(t->lockAppend());
          t->append(rec);
          t->unlockAppend();
        }
        t->commit();
        ASSERT_TRUE(t->read(60, rec));  // through the mapping
        const std::string named = path(file);
        const off_t size = static_cast<off_t>(std::filesystem::file_size(named));
        if (kind == Grown) {
          writeFile(file, readFile(file) + "GARBAGE");
        } else {
          ASSERT_EQ(::truncate(named.c_str(), kind == Cut ? size / 2 : 0), 0);
        }
        const std::string table = readFile("t.dbf"), notes = readFile("t.dbt");
        told = 0;
        const bool lost = kind != Grown;
        EXPECT_EQ(t->read(60, rec), !(lost && file == std::string("t.dbf")));
        if (file == std::string("t.dbt")) {
          EXPECT_EQ(t->readMemo(field).empty(), lost);
        }
        ASSERT_TRUE(t->damage());
        EXPECT_EQ(told, 1);
        EXPECT_NE(clause.find("während der Arbeit von einem anderen Programm"), std::string::npos) << clause;
        if (file == std::string("t.dbt")) {
          EXPECT_NE(clause.find("Memodatei t.dbt"), std::string::npos) << clause;
        } else if (kind == Cut) {
          EXPECT_NE(clause.find("Datensatz 60 kann nicht gelesen werden"), std::string::npos) << clause;
        }
        EXPECT_THROW(t->write(1, layout.blankRecord()), Error);
        EXPECT_THROW(t->append(layout.blankRecord()), Error);
        EXPECT_THROW(t->writeMemo({}, Text("neu")), Error);
        EXPECT_NO_THROW(t->commit());
        t.reset();
        EXPECT_EQ(told, 1);
        EXPECT_EQ(readFile("t.dbf"), table);
        EXPECT_EQ(readFile("t.dbt"), notes);
      }
  setChangedTableNotice({});
}

// Another program writes over a table or its memo file in place, its length kept (a text of the
// same length, a header's lengths changed): found at the next write, told, and nothing written.
// A pack that starts the memo file afresh is the open's own change, never taken for one.
TEST_F(DbfTest, AFileWrittenOverInPlaceIsFoundBeforeAWrite) {
  int told = 0;
  std::string clause;
  setChangedTableNotice([&](const Error& e) {
    ++told;
    clause = e.args()[0].text().toUtf8();
  });
  const Layout layout = people();
  const auto& notiz = layout.fields()[5];
  struct Row {
    const char* file;
    bool text;  // a text over it all, else the header's length one more
    const char* says;
  };
  for (const OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared})
    for (const Row& row : {Row{"t.dbf", true, "die Datei ist keine Tabelle mehr"},
                           Row{"t.dbf", false, "ihr Dateikopf wurde während der Arbeit"},
                           Row{"t.dbt", true, "ihre Memodatei t.dbt wurde während der Arbeit von einem anderen "
                                              "Programm überschrieben"}}) {
      SCOPED_TRACE(std::string(row.file) + (row.text ? " text" : " header") +
                   (mode == OpenMode::Shared ? " shared" : " alone"));
      DbfTable::create(path("t.dbf"), layout);
      auto t = DbfTable::open(path("t.dbf"), mode);
      std::string rec = layout.blankRecord();
      rec.replace(static_cast<size_t>(notiz.offset), 10, t->writeMemo({}, Text("Notiz")));
      ASSERT_TRUE(t->lockAppend());
      t->append(rec);
      t->unlockAppend();
      t->commit();
      std::string bytes = readFile(row.file);
      if (row.text) {
        std::string text;
        while (text.size() < bytes.size()) text += "Notizen zum Fall, keine Tabelle\r\n";
        bytes = text.substr(0, bytes.size());
      } else {
        ++bytes[8];
      }
      writeFile(row.file, bytes);  // in place: the open's descriptor still names this file
      told = 0;
      ASSERT_TRUE(t->lockRecord(1));
      EXPECT_THROW(
          {
            t->write(1, rec);
            t->writeMemo({}, Text("neu"));
            t->commit();
          },
          Error);
      EXPECT_EQ(told, 1);
      EXPECT_NE(clause.find(row.says), std::string::npos) << clause;
      t.reset();
      EXPECT_EQ(readFile(row.file), bytes);
    }

  // Header bytes of the memo file another tool wrote (a block length) go with a pack that empties it.
  DbfTable::create(path("t.dbf"), layout);
  std::string dbt = readFile("t.dbt");
  dbt[20] = 2;
  writeFile("t.dbt", dbt);
  auto t = DbfTable::open(path("t.dbf"), OpenMode::Exclusive);
  std::string rec = layout.blankRecord();
  rec.replace(static_cast<size_t>(notiz.offset), 10, t->writeMemo({}, Text("alt")));
  t->append(rec);
  t->pack([](const std::string&) { return false; });
  told = 0;
  rec.replace(static_cast<size_t>(notiz.offset), 10, t->writeMemo({}, Text("neu")));
  t->append(rec);
  t->commit();
  EXPECT_EQ(told, 0) << clause;
  EXPECT_FALSE(t->damage());
  EXPECT_EQ(t->readMemo(rec.substr(static_cast<size_t>(notiz.offset), 10)).bytes(), "neu");
  setChangedTableNotice({});
}

// A table or memo file replaced by another program (a copy renamed over it) under an open: found
// at the next read a moment later or at the next write, told, and nothing written into either.
TEST_F(DbfTest, AFileReplacedUnderAnOpenIsFoundBeforeAWrite) {
  int told = 0;
  std::string clause;
  setChangedTableNotice([&](const Error& e) {
    ++told;
    clause = e.args()[0].text().toUtf8();
  });
  for (const OpenMode mode : {OpenMode::Exclusive, OpenMode::Shared})
    for (const char* file : {"t.dbf", "t.dbt"}) {
      SCOPED_TRACE(std::string(file) + (mode == OpenMode::Shared ? " shared" : " alone"));
      DbfTable::create(path("t.dbf"), people());
      auto t = DbfTable::open(path("t.dbf"), mode);
      ASSERT_TRUE(t->lockAppend());
      t->append(people().blankRecord());
      t->unlockAppend();
      std::string rec;
      ASSERT_TRUE(t->read(1, rec));
      writeFile("copy", readFile(file));
      std::filesystem::rename(path("copy"), path(file));
      const std::string table = readFile("t.dbf"), notes = readFile("t.dbt");
      told = 0;
      ::usleep(250000);
      EXPECT_TRUE(t->read(1, rec));
      EXPECT_EQ(told, 1);
      EXPECT_NE(clause.find("ersetzt oder gelöscht"), std::string::npos) << clause;
      EXPECT_THROW(t->write(1, rec), Error);
      EXPECT_THROW(t->writeMemo({}, Text("neu")), Error);
      t.reset();
      EXPECT_EQ(readFile("t.dbf"), table);
      EXPECT_EQ(readFile("t.dbt"), notes);
    }
  setChangedTableNotice({});
}

// A whole table read by a second open of its own while the first has it: both read, neither
// takes the other's appends for a change from outside.
TEST_F(DbfTest, AppendsOfAnotherOpenAreNoChange) {
  DbfTable::create(path("t.dbf"), people());
  auto a = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  auto b = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  std::string rec = people().blankRecord();
  for (int i = 0; i < 50; ++i) {
    DbfTable& t = i % 2 ? *a : *b;
    ASSERT_TRUE(t.lockAppend());
    t.append(rec);
    t.unlockAppend();
    t.writeMemo({}, Text::fromBytes(std::string(600, 'x')));
    DbfTable& other = i % 2 ? *b : *a;
    EXPECT_EQ(other.refreshCount(), static_cast<std::uint32_t>(i + 1));
    ASSERT_TRUE(other.read(static_cast<std::uint32_t>(i + 1), rec));
    EXPECT_TRUE(other.readMemo(std::string(9, ' ') + "1").size() == 600);
    EXPECT_FALSE(other.damage());
  }
}

// A page cut away under a mapping: the copy out of it answers false instead of ending the process.
// An append a full disk broke off (nothing, a byte, a part or all of the record put down before
// the refusal) leaves the file byte for byte as it was; with room again both opens append and
// neither takes the table for damaged. Another open that saw the broken-off bytes stand a moment
// takes the file shortened back to its counted records and end mark for no change; shortened
// further, or without its end mark, it is damage.
TEST_F(DbfTest, AnAppendAFullDiskBrokeOffLeavesTheTableAsItWasForEveryOpen) {
  int told = 0;
  setChangedTableNotice([&](const Error&) { ++told; });
  const Layout layout = people();
  const auto recLen = static_cast<off_t>(layout.recordLength());
  DbfTable::create(path("t.dbf"), layout);
  auto a = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  auto b = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  std::string rec = layout.blankRecord();
  const auto append = [&](DbfTable& t) {
    ASSERT_TRUE(t.lockAppend());
    t.append(rec);
    t.unlockAppend();
  };
  for (int i = 0; i < 3; ++i) append(*a);
  ASSERT_EQ(b->refreshCount(), 3u);
  ASSERT_TRUE(b->read(3, rec));
  const std::string before = readFile("t.dbf");
  for (const off_t room : {off_t{0}, off_t{1}, off_t{40}, recLen + 1}) {
    SCOPED_TRACE(room);
    fullDiskTakes(room);
    fullDiskAtFileOperation(1);
    ASSERT_TRUE(a->lockAppend());
    EXPECT_THROW(a->append(rec), Error);
    a->unlockAppend();
    fullDiskAtFileOperation(0);
    EXPECT_EQ(readFile("t.dbf"), before);
  }
  fullDiskTakes(0);
  append(*a);
  append(*b);
  EXPECT_EQ(a->refreshCount(), 5u);
  EXPECT_EQ(b->refreshCount(), 5u);
  EXPECT_FALSE(a->damage());
  EXPECT_FALSE(b->damage());

  // The moment between a broken-off write and its taking back, as b sees it.
  const std::string whole = readFile("t.dbf");
  const off_t end = static_cast<off_t>(whole.size()) - 1;  // where record 6 would begin
  writeFile("t.dbf", whole.substr(0, static_cast<size_t>(end)) + " partial");
  ASSERT_TRUE(b->read(5, rec));
  writeFile("t.dbf", whole);
  ASSERT_TRUE(b->read(5, rec));
  EXPECT_FALSE(b->damage());
  EXPECT_EQ(told, 0);
  append(*b);
  EXPECT_EQ(a->refreshCount(), 6u);
  EXPECT_FALSE(a->damage());

  // Shortened to its counted records without the end mark: no append takes back that far.
  const std::string six = readFile("t.dbf");
  writeFile("t.dbf", six + " partial");
  ASSERT_TRUE(a->read(6, rec));
  writeFile("t.dbf", six.substr(0, six.size() - 1));
  a->read(6, rec);
  EXPECT_TRUE(a->damage());
  EXPECT_EQ(told, 1);
  setChangedTableNotice({});
}

// A failed save takes its append back with its count while it is the last record: the file is
// byte for byte as before the append, another open that saw the count grow meanwhile takes the
// shorter table for no change, and the next append of either gets the number again. Once another
// record follows it, nothing is taken back. An open that has read a record the table then lacks
// (an older copy written over it in place) is told, never given the shorter table without a word.
TEST_F(DbfTest, AnAppendTakenBackWithItsCountLeavesTheTableAsBeforeForEveryOpen) {
  int told = 0;
  setChangedTableNotice([&](const Error&) { ++told; });
  const Layout layout = people();
  DbfTable::create(path("t.dbf"), layout);
  auto a = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  auto b = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  std::string rec = layout.blankRecord();
  const auto append = [&](DbfTable& t, char mark) {
    std::string r = rec;
    r[1] = mark;
    EXPECT_TRUE(t.lockAppend());
    const std::uint32_t n = t.append(r);
    t.unlockAppend();
    return n;
  };
  append(*a, 'A');
  append(*a, 'B');
  const std::string before = readFile("t.dbf");
  ASSERT_EQ(append(*a, 'C'), 3u);
  ASSERT_EQ(b->refreshCount(), 3u);

  ASSERT_TRUE(a->lockAppend());
  EXPECT_TRUE(a->takeBackLast(3));
  a->unlockAppend();
  EXPECT_EQ(readFile("t.dbf"), before);
  EXPECT_FALSE(b->read(3, rec));
  EXPECT_EQ(b->refreshCount(), 2u);
  EXPECT_TRUE(b->read(2, rec));
  EXPECT_EQ(rec[1], 'B');
  EXPECT_EQ(append(*b, 'D'), 3u);
  EXPECT_EQ(a->refreshCount(), 3u);
  EXPECT_FALSE(a->damage());
  EXPECT_FALSE(b->damage());
  EXPECT_EQ(told, 0);

  // Another open's record after it: it stays.
  ASSERT_EQ(append(*a, 'E'), 4u);
  ASSERT_EQ(append(*b, 'F'), 5u);
  const std::string five = readFile("t.dbf");
  ASSERT_TRUE(a->lockAppend());
  EXPECT_FALSE(a->takeBackLast(4));
  a->unlockAppend();
  EXPECT_EQ(readFile("t.dbf"), five);


  // Alone on the table the same.
  a.reset();
  b.reset();
  auto alone = DbfTable::open(path("t.dbf"), OpenMode::Exclusive);
  std::string six = rec;
  six[1] = 'G';
  ASSERT_EQ(alone->append(six), 6u);
  alone->write(6, six);
  EXPECT_TRUE(alone->takeBackLast(6));
  alone->commit();
  EXPECT_EQ(alone->refreshCount(), 5u);
  alone.reset();
  EXPECT_EQ(readFile("t.dbf"), five);

  // The older copy of two records written over the five, after an open showed record 5.
  auto shown = DbfTable::open(path("t.dbf"), OpenMode::Shared);
  ASSERT_TRUE(shown->read(5, rec));
  writeFile("t.dbf", before);
  EXPECT_FALSE(shown->read(5, rec));
  EXPECT_TRUE(shown->damage());
  EXPECT_EQ(told, 1);
  setChangedTableNotice({});
}

TEST(CopyMapped, APageCutAwayUnderTheMappingIsNoFault) {
  char name[] = "/tmp/rtmapXXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string data(3 * 4096, 'm');
  ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  void* p = ::mmap(nullptr, data.size(), PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(p, MAP_FAILED);
  const char* m = static_cast<const char*>(p);
  char buf[16] = {};
  EXPECT_TRUE(copyMapped(buf, m + 8192, sizeof buf));
  EXPECT_EQ(buf[0], 'm');
  ASSERT_EQ(::ftruncate(fd, 4096), 0);
  EXPECT_TRUE(copyMapped(buf, m + 100, sizeof buf));
  EXPECT_FALSE(copyMapped(buf, m + 8192, sizeof buf));
  EXPECT_FALSE(copyMapped(buf, m + 4096, sizeof buf));
  ::munmap(p, data.size());
  ::close(fd);
  ::unlink(name);
}

// A table that needs its one record (the settings) and has none, whether emptied, cut inside its
// header, whole with its header alone (with or without the end mark) or counting a record it lacks:
// asked about like damage,
// naming what Ja writes; Nein leaves the file byte for byte and every write refused; Ja writes that
// record once, also when another open wrote it while the question stood, or another program wrote
// the header alone. A table with its record, and one that needs none, are not asked.
// Another program's file under a table's name whose layout is known: asked like an emptied table,
// Nein leaves it byte for byte and refuses writes, Ja keeps it as <name>.bup and makes the table.
// A header damaged only inside its descriptors stays an error; a readable table of another layout
// or version opens without a question.
TEST_F(DbfTest, AFileThatIsNoTableIsAskedAboutAndKeptByJa) {
  const Layout l({{"A", 'C', 5, 0}, {"B", 'N', 3, 0}});
  setKnownLayouts([&](const std::string& p) -> std::optional<Layout> {
    if (p.find("unknown") != std::string::npos) return std::nullopt;
    return l;
  });
  int asked = 0;
  std::optional<bool> answer;
  setDamagedTableHandler([&](const Error& e, bool) {
    ++asked;
    EXPECT_NE(e.description().find("the file is no table"), std::string::npos) << e.description();
    return answer;
  });
  struct Reset {
    ~Reset() {
      setDamagedTableHandler({});
      setKnownLayouts({});
    }
  } reset;
  createTable("ok", l);
  const std::string good = readFile("ok.dbf");
  std::string text;
  for (int i = 0; i < 20; ++i) text += "Hallo, dies ist ein Brief und keine Tabelle.\n";
  const auto changed = [&](size_t at, char c) {
    std::string s = good;
    s[at] = c;
    return s;
  };
  const std::vector<std::pair<const char*, std::string>> foreign = {
      {"text", text},
      {"short text", "Hallo"},
      {"text with a readable version byte", "Kassenbuch Januar bis Dezember\n"},
      {"header length beyond the file", [&] { auto s = changed(8, '\xFF'); s[9] = '\x0F'; return s; }()},
      {"header length too short", changed(8, 20)},
      {"record length 0", [&] { auto s = changed(10, 0); s[11] = 0; return s; }()},
      {"record length mismatch", changed(10, 99)},
      {"no end mark", changed(32 + 64, 'X')},
  };
  for (const auto& [what, bytes] : foreign) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(what) + (yes ? " Ja" : " Nein"));
      const std::string name = std::string("f") + std::to_string(asked);
      writeFile(name + ".dbf", bytes);
      answer = yes;
      const int before = asked;
      ASSERT_TRUE(useArea(false, "", name, "", true));
      EXPECT_EQ(asked, before + 1);
      if (!yes) {
        ASSERT_TRUE(wa().table().refusal().has_value());
        EXPECT_EQ(wa().lastRec(), 0u);
        EXPECT_THROW(wa().append(), Error);
        wa().close();
        EXPECT_EQ(readFile(name + ".dbf"), bytes);
        EXPECT_FALSE(std::filesystem::exists(path(name + ".bup")));
        continue;
      }
      EXPECT_FALSE(wa().table().refusal().has_value());
      wa().append();
      put("A", Value("neu"));
      wa().close();
      EXPECT_EQ(readFile(name + ".bup"), bytes);
      ASSERT_TRUE(useArea(false, "", name, "", true));
      EXPECT_EQ(wa().lastRec(), 1u);
      EXPECT_EQ(get("A").text().bytes(), "neu  ");
      wa().close();
      EXPECT_EQ(asked, before + 1);
    }
  }

  // Damaged inside its descriptors only, or a table of another layout cut inside its header: the
  // error as before, nothing asked or kept. A text where no layout is known: the error says so.
  asked = 0;
  createTable("wide", Layout({{"X", 'C', 40, 0}}));
  const struct {
    const char* name;
    std::string bytes;
    const char* clause;
  } errors[] = {{"typed", changed(32 + 11, 'X'), nullptr},
                {"cutwide", readFile("wide.dbf").substr(0, 40), nullptr},
                {"unknown", text, "die Datei ist keine Tabelle"}};
  for (const auto& c : errors) {
    writeFile(std::string(c.name) + ".dbf", c.bytes);
    try {
      useArea(false, "", c.name, "", true);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Corruption) << c.name;
      EXPECT_EQ(e.args().empty() ? std::string() : e.args()[0].text().toUtf8(), c.clause ? c.clause : "") << c.name;
    }
    EXPECT_EQ(readFile(std::string(c.name) + ".dbf"), c.bytes) << c.name;
    EXPECT_FALSE(std::filesystem::exists(path(std::string(c.name) + ".bup"))) << c.name;
  }
  // Readable tables open unasked, whatever layout or version byte they have.
  writeFile("v8b.dbf", changed(0, '\x8B'));
  for (const char* t : {"ok", "wide", "v8b"}) {
    const std::string was = readFile(std::string(t) + ".dbf");
    ASSERT_TRUE(useArea(false, "", t, "", true)) << t;
    EXPECT_FALSE(wa().table().damage().has_value()) << t;
    wa().close();
    EXPECT_EQ(readFile(std::string(t) + ".dbf"), was) << t;
  }
  EXPECT_EQ(asked, 0);
}

TEST_F(DbfTest, ATableThatNeedsItsRecordIsNeverFilledWithoutTheQuestion) {
  const Layout l({{"LON", 'C', 1, 0}, {"NAME", 'C', 5, 0}});
  const std::string sole = " LHaus ";
  setSoleRecords([&](const std::string& p, const Layout&) -> std::optional<SoleRecord> {
    if (p.find("/s_") == std::string::npos) return std::nullopt;
    return SoleRecord{sole, "den Werten einer neuen Installation", "es gelten die Werte einer neuen Installation"};
  });
  setKnownLayouts([&](const std::string&) -> std::optional<Layout> { return l; });
  int asked = 0;
  std::optional<bool> answer;
  std::function<void()> meanwhile;
  // The question names what Ja writes and what the program goes on with after Nein.
  setDamagedTableHandler([&](const Error& e, bool) {
    ++asked;
    EXPECT_EQ(e.args().size(), 3u);
    if (e.args().size() == 3) {
      EXPECT_EQ(e.args()[1].text().toUtf8(), "den Werten einer neuen Installation");
      EXPECT_EQ(e.args()[2].text().toUtf8(), "es gelten die Werte einer neuen Installation");
    }
    if (auto m = std::exchange(meanwhile, nullptr)) m();
    return answer;
  });
  struct Reset {
    ~Reset() {
      setDamagedTableHandler({});
      setSoleRecords({});
      setKnownLayouts({});
    }
  } reset;

  createTable("model", l);
  const std::string header = readFile("model.dbf").substr(0, 32 + 2 * 32 + 1);
  struct Case {
    const char* name;
    std::string bytes;
    bool headerMeanwhile;  // while Ja is asked, another program writes the header alone; else another open says Ja
  };
  std::string counted = header;  // counting a record the file does not hold
  counted[4] = 1;
  const std::vector<Case> cases = {{"header", header, false},
                                   {"counted", counted, false},
                                   {"mark", header + "\x1A", false},
                                   {"empty", "", false},
                                   {"cut", header.substr(0, 40), true}};
  for (const Case& c : cases) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? " Ja" : " Nein"));
      const std::string file = std::string("s_") + c.name + (yes ? "_ja" : "_nein");
      writeFile(file + ".dbf", c.bytes);
      asked = 0;
      answer = yes;
      if (yes && c.headerMeanwhile) meanwhile = [&] { writeFile(file + ".dbf", header); };
      else if (yes) meanwhile = [&] { DbfTable::open(path(file + ".dbf"), OpenMode::Shared); };
      ASSERT_TRUE(useArea(false, "", file, "", true));
      EXPECT_EQ(asked, yes && !c.headerMeanwhile ? 2 : 1);
      if (!yes) {
        ASSERT_TRUE(wa().table().refusal().has_value());
        EXPECT_EQ(wa().lastRec(), 0u);
        EXPECT_THROW(wa().append(), Error);
        wa().close();
        EXPECT_EQ(readFile(file + ".dbf"), c.bytes);
        continue;
      }
      EXPECT_FALSE(wa().table().refusal().has_value());
      ASSERT_EQ(wa().lastRec(), 1u);
      EXPECT_EQ(get("NAME").text().bytes(), "Haus ");
      wa().close();
      const std::string made = readFile(file + ".dbf");
      ASSERT_EQ(made.size(), header.size() + sole.size() + 1);
      EXPECT_EQ(made[4], 1);
      EXPECT_EQ(made.substr(header.size()), sole + "\x1A");
    }
  }

  // Not asked: the table holding its record, a table that needs none.
  asked = 0;
  writeFile("s_whole.dbf", readFile("s_header_ja.dbf"));
  createTable("other", l);
  for (const char* t : {"s_whole", "other"}) {
    ASSERT_TRUE(useArea(false, "", t, "", true));
    EXPECT_FALSE(wa().table().refusal().has_value()) << t;
    wa().close();
  }
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(readFile("other.dbf").size(), header.size() + 1);
}

}  // namespace
}  // namespace rt::db::test
