// Number blocks and the last orders over the case table: where the block steps end and what the
// clients see; the lines, filters and proposals of the last-orders list, and what it leaves.
#include <memory>

#include "cases/blocks.h"
#include "casefixture.h"
#include "recorder.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

using sv::cases::blockEnd;
using sv::cases::blockStart;

// Helpers that fill, hide and find cases in area 1. The moving ones leave the record pointer where
// they stopped, so a test sets its starting record after calling them.
class BlocksTest : public CaseTest {
 protected:
  void fillCases(std::initializer_list<int> numbers) {
    for (int nr : numbers) add(1, {{"auftrnr", Value(nr)}, {"name", Value("N")}});
  }
  // Every case marked deleted, so hidden.
  void clearCases() {
    // Goes by record number, so the order in force does not matter. The records stay in the table,
    // which is why recOf() has to skip deleted ones.
    rt::db::WorkArea& wa = area(1);
    for (std::uint32_t r = 1; r <= wa.lastRec(); ++r) {
      wa.goTo(r);
      ASSERT_TRUE(wa.rlock());
      wa.deleteRecord();
    }
    wa.unlock();
  }
  std::uint32_t recOf(int nr) {
    rt::db::WorkArea& wa = area(1);
    for (std::uint32_t r = 1; r <= wa.lastRec(); ++r) {
      wa.goTo(r);
      // An earlier table row may have left a deleted record with the same number, so only a
      // visible one counts. The area stays on the record found; 0 means there is none.
      if (!wa.deleted() && num(1, "auftrnr") == nr) return r;
    }
    return 0;
  }
};

struct BlockCase {
  const char* name;
  const char* edition;
  std::vector<int> cases;  // in record order
  bool end;                // blockEnd, else blockStart
  const char* cAuf;
  int expected;            // order number reached
};

TEST_F(BlocksTest, BlockStartAndEndAsATable) {
  // Record order differs from number order on purpose, so a step that followed the records would
  // land on the wrong case.
  const std::vector<int> filled{300050, 12, 400001, 5000, 100001, 399000, 300001, 500000};
  const std::vector<int> noBlock4{300050, 12, 5000, 100001, 300001};
  const std::vector<int> empty3{200002, 12, 400001, 5000, 100001};
  const std::vector<int> empty3no4{200002, 12, 5000, 100001};
  const std::vector<int> small{5000, 12, 777};
  // The first character picks the block. For 300123 the start is the first number from 300000 on,
  // 300001, and the end the last one below 400000, 399000. If block 3 is empty, the start goes on
  // to 400001 and the end falls back to 200002. A leading blank or 0 means the numbers below
  // 100000, here 12 to 5000.
  const BlockCase cases[] = {
      {"start 3", "OMBRAX.EXE", filled, false, "300123", 300001},
      {"start blank", "OMBRAX.EXE", filled, false, "  1234", 12},
      {"start 0", "OMBRAX.EXE", filled, false, "0", 12},
      {"start empty text", "OMBRAX.EXE", filled, false, "", 12},
      {"start 3, block empty", "OMBRAX.EXE", empty3, false, "3", 400001},
      {"end 3", "OMBRAX.EXE", filled, true, "300123", 399000},
      {"end 3 without block 4", "OMBRAX.EXE", noBlock4, true, "3", 300050},
      {"end 3, block empty", "OMBRAX.EXE", empty3, true, "3", 200002},
      {"end 3, block empty, no block 4", "OMBRAX.EXE", empty3no4, true, "3", 200002},
      {"end blank", "OMBRAX.EXE", filled, true, "  1234", 5000},
      {"end blank, only small numbers", "OMBRAX.EXE", small, true, "  1234", 5000},
      {"end 5, the last block", "OMBRAX.EXE", filled, true, "5", 500000},
      {"zero-padded: start 0", "ZOBRIX.EXE", filled, false, "001234", 12},
      {"zero-padded: end 0", "ZOBRIX.EXE", filled, true, "001234", 5000},
      {"zero-padded: end 0, only small numbers", "ZOBRIX.EXE", small, true, "000777", 5000},
      {"zero-padded: end 3", "ZOBRIX.EXE", filled, true, "300123", 399000},
  };
  auto client = std::make_shared<Recorder>(1);
  area(1).registerClient(client);
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each row, so the edition of the row before does not carry over.
    rt::sys::setEditionName(Text(c.edition));
    clearCases();
    // fillCases() takes an initializer list and cannot be given this vector.
    for (int nr : c.cases) add(1, {{"auftrnr", Value(nr)}, {"name", Value("N")}});
    // recOf() moves the record pointer, so it has to come before the goTo() that sets the start.
    const std::uint32_t from = recOf(c.cases.front());
    // Starting from order 2 shows that the block step itself switches to order 1.
    area(1).ordSetFocus(2);
    area(1).goTo(from);
    // Drops what the preparation reported, leaving only the notifications of the block step.
    client->seen.clear();
    if (c.end) blockEnd(Text(c.cAuf));
    else blockStart(Text(c.cAuf));
    EXPECT_EQ(area(1).ordNumber(), 1);
    ASSERT_FALSE(area(1).eof());
    EXPECT_EQ(num(1, "auftrnr"), c.expected);
    // One move, told on the case left and then on the case reached.
    const std::string to = std::to_string(area(1).recNo());
    // In some rows, such as "end 3 without block 4", the target is the starting record itself. The
    // pair of notifications is expected even then.
    EXPECT_EQ(client->seen, (std::vector<std::string>{"8@" + std::to_string(from), "9@" + to}));
  }
  area(1).deregisterClient(client);
}

TEST_F(BlocksTest, BlockStartBeyondTheLastBlockEndsBehindTheLastCase) {
  fillCases({12, 300001});
  // No number reaches 400000, so the search runs off the end. blockEnd() would fall back to a
  // lower case instead.
  blockStart(Text("4"));
  EXPECT_TRUE(area(1).eof());
}

// ---- the last orders

class LastOrdersTest : public BlocksTest {
 protected:
  // 70 cases: odd records in block "3" (300001 ...), even ones below 100000 (1002 ...).
  void SetUp() override {
    BlocksTest::SetUp();
    for (int i = 1; i <= 70; ++i) {
      // Record i gets 300000 + i when odd and 1000 + i when even: record 69 is 300069, record 70
      // is 1070. The newest record thus does not have the highest number.
      const int nr = i % 2 ? 300000 + i : 1000 + i;
      add(1, {{"auftrnr", Value(nr)},
              {"name", Value(Text::fromUtf8("Name" + std::to_string(i)))},
              {"vorname", Value("Vor")},
              {"strasse", Value("Weg 1")}});
    }
  }
  static std::string nr(const Text& line) { return rt::left(line, 6).toUtf8(); }
};

TEST_F(LastOrdersTest, ThirtyOneLinesNewestFirstFilteredByBlock) {
  struct Filter {
    const char* cString;
    int newest, step;  // record numbers of the lines: newest, newest - step, ...
  };
  // Without a filter the lines are records 70 down to 40. Block 3 takes the odd records 69 to 9,
  // the small numbers the even ones 70 to 10. Each filter has 35 matches, so the limit of 31 lines
  // takes effect.
  const Filter filters[] = {{"", 70, 1}, {"300005", 69, 2}, {"1234", 70, 2}, {"  1234", 70, 2}};
  for (const Filter& f : filters) {
    SCOPED_TRACE(f.cString);
    const auto got = sv::cases::lastOrders(Text(f.cString), Value(), Text());
    ASSERT_EQ(got.lines.size(), 31u);
    for (std::size_t k = 0; k < got.lines.size(); ++k) {
      const int rec = f.newest - static_cast<int>(k) * f.step;
      const int want = rec % 2 ? 300000 + rec : 1000 + rec;
      EXPECT_EQ(nr(got.lines[k]), rt::str(Value(want), 6, 0).toUtf8()) << k;
    }
  }
  const auto first = sv::cases::lastOrders(Text(""), Value(), Text());
  EXPECT_EQ(first.lines.front().toUtf8(), "  1070 - Name70, Vor, Weg 1");
}

TEST_F(LastOrdersTest, TheProposal) {
  struct Proposal {
    const char* cString;
    Value cargo;
    const char* cTip;
    const char* result;
  };
  // A number is proposed only if the tip contains "akzept": newest line plus one, so 300069 gives
  // 300070 and 1070 gives 1071. Other tips give six blanks. With an empty text it takes "Kopie" in
  // the cargo, and the newest case of all counts, 1070, not the highest number; otherwise the text
  // comes back unchanged, as "0" does.
  const Proposal proposals[] = {
      {"300005", Value("Suche"), "Neue Nummer akzeptieren?", "300070"},
      {"300005", Value("Suche"), "Die letzten Aufträge", "      "},
      {"1234", Value(), "akzept", "  1071"},
      {"", Value("Kopie eines Auftrags"), "akzept", "  1071"},
      {"", Value("Kopie eines Auftrags"), "", "      "},
      {"", Value("Suche"), "akzept", ""},
      {"", Value(5), "akzept", ""},  // a cargo that is not a text contains nothing
      {"0", Value(), "akzept", "0"},
  };
  for (const Proposal& p : proposals) {
    SCOPED_TRACE(std::string(p.cString) + "|" + p.cTip);
    EXPECT_EQ(sv::cases::lastOrders(Text(p.cString), p.cargo, Text::fromUtf8(p.cTip)).result.toUtf8(), p.result);
  }
  // An empty list proposes nothing.
  clearCases();
  EXPECT_EQ(sv::cases::lastOrders(Text("300005"), Value(), Text("akzept")).result.toUtf8(), "300005");
}

TEST_F(LastOrdersTest, LeavesOrderOneTheRecordAndTheSuspensionsAsBefore) {
  rt::lang::setVariable("cBegleit", Value::array(rt::Array(25, Value(0))));
  auto client = std::make_shared<Recorder>(1);
  area(1).registerClient(client);
  area(1).ordSetFocus(3);
  area(1).goTo(17);
  // One suspension of the caller's own. The count must still be 1 afterwards, so the call has to
  // undo just what it added and not reset to 0.
  area(1).suspendNotifications();
  client->seen.clear();
  sv::cases::lastOrders(Text(""), Value(), Text());
  EXPECT_EQ(area(1).ordNumber(), 1);
  EXPECT_EQ(area(1).recNo(), 17u);
  EXPECT_EQ(area(1).suspendCount(), 1);
  for (const Value& n : rt::lang::getVariable("cBegleit").arr()) EXPECT_EQ(n.num(), 0);
  area(1).resumeNotifications();
  // Repeated with notifications on again: the client must hear nothing, although the list moves
  // through the records.
  sv::cases::lastOrders(Text(""), Value(), Text());
  EXPECT_TRUE(client->seen.empty());
  area(1).deregisterClient(client);
}

TEST_F(BlocksTest, EveryLineForm) {
  struct Form {
    const char* name;
    // Whether the table has these fields at all, which matters apart from their content: an empty
    // GKZ field still gives a line, while a table without either field gives none.
    bool gkz, schladr;
    Row row;
    const char* line;  // nullptr: no line
  };
  // The forms are tried in this order, so Amsel wins over Fink and GKZ over SCHLADR. Names are
  // trimmed, as "Amsel  " shows, but the address key keeps its five characters. An empty street
  // leaves the comma standing.
  const Form forms[] = {
      {"deceased", true, true, {{"name", Value("Amsel  ")}, {"vorname", Value("Eva")}, {"strasse", Value("Ring 2")},
                                {"ansp_name", Value("Fink")}}, "   101 - Amsel, Eva, Ring 2"},
      {"client", true, true, {{"ansp_name", Value("Fink")}, {"ansp_vname", Value("Udo")}, {"ansp_str", Value("")}},
       "   101 - Fink, Udo, "},
      {"address key", true, true, {{"gkz", Value("AB1")}, {"schladr", Value("Heim")}}, "   101 - AB1  "},
      {"empty address key", true, false, {}, "   101 -      "},
      {"address text", false, true, {{"schladr", Value("Heim am See")}},
       "   101 - Heim am See                             "},  // untrimmed: all 40 characters
      {"neither", false, false, {}, nullptr},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::vector<rt::db::FieldDesc> fields{{"AUFTRNR", 'N', 6, 0, 0},    {"NAME", 'C', 30, 0, 0},
                                          {"VORNAME", 'C', 30, 0, 0},   {"STRASSE", 'C', 35, 0, 0},
                                          {"ANSP_NAME", 'C', 30, 0, 0}, {"ANSP_VNAME", 'C', 30, 0, 0},
                                          {"ANSP_STR", 'C', 35, 0, 0}};
    if (f.gkz) fields.push_back({"GKZ", 'C', 5, 0, 0});
    if (f.schladr) fields.push_back({"SCHLADR", 'C', 40, 0, 0});
    const std::string file = (data() / "formen.dbf").string();
    rt::db::areas().select(30);
    // Each row builds the same file with other fields, so it must not be open when it is created
    // again.
    area(30).close();
    rt::db::createTable(file, rt::db::Layout(fields));
    rt::db::useArea(false, "", file, "formen", false);
    // lastOrders() works in order 1, so the table needs an index on the order number.
    area(30).createIndex((data() / "xformen.ntx").string(), "", Text("str(auftrnr,6,0)"), {}, false);
    Row row = f.row;
    row["auftrnr"] = Value(101);
    add(30, row);
    // No area is passed: the list is read from the current one, which is formen in area 30 here.
    const auto got = sv::cases::lastOrders(Text(""), Value(), Text());
    if (!f.line) {
      EXPECT_TRUE(got.lines.empty());
    } else {
      ASSERT_EQ(got.lines.size(), 1u);
      EXPECT_EQ(got.lines[0].toUtf8(), f.line);
    }
    area(30).close();
  }
  // Makes the case table the current area again.
  rt::db::areas().select(1);
}

}  // namespace
}  // namespace svtest
