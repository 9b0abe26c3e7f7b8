// Start-up maintenance, the help-tip index, the exit question and the entry stubs.
#include <fcntl.h>

#include "fixture.h"
#include "rt/db/ntx.h"
#include "rt/ui/boxes.h"

using namespace svtest;

namespace {

// Fields are addressed by name, and those a row does not mention stay as append() made them.
// deleteRows holds record numbers of the whole table, counted from 1. A deleted record is merely
// marked and keeps its place until the table is packed.
void addRecords(const fs::path& file, const std::vector<std::map<std::string, Value>>& rows,
                const std::vector<int>& deleteRows = {}) {
  rt::db::AreaGuard g(40);
  rt::db::useArea(false, "", file.string(), {}, false);
  rt::db::WorkArea& w = rt::db::areas().current();
  for (const auto& row : rows) {
    w.append();
    for (const auto& [n, v] : row) w.fieldPut(w.fieldPos(n), v);
  }
  for (int r : deleteRows) {
    w.goTo(static_cast<std::uint32_t>(r));
    w.deleteRecord();
  }
  w.close();
}

// lastRec() counts records marked as deleted too, so the result drops only when a table has really
// been packed.
std::uint32_t countRecords(const fs::path& file) {
  rt::db::AreaGuard g(40);
  rt::db::useArea(false, "", file.string(), {}, false);
  const std::uint32_t n = rt::db::areas().current().lastRec();
  rt::db::areas().current().close();
  return n;
}

// Gives the record numbers in key order, read from the index file itself without a work area. It
// shows both the sorting and which records the index contains.
std::vector<std::uint32_t> indexRecnos(const fs::path& ntx) {
  auto ix = rt::db::NtxIndex::open(ntx.string(), rt::db::OpenMode::ReadOnly);
  std::vector<std::uint32_t> r;
  ix->forEach([&](const rt::db::NtxEntry& e) { r.push_back(e.recno); });
  return r;
}

}  // namespace

class Maintenance : public StartupFixture {};

TEST_F(Maintenance, PacksRebuildsEveryIndexWithItsKeyTextAndKeepsArchivesThatExist) {
  const fs::path data = dir / "daten";
  // Orders 7, 3 and 5 become records 1, 2 and 3, and record 2 is marked as deleted. After packing,
  // 7 is record 1 and 5 is record 2, so the index in order of number must give 2, 1.
  addRecords(data / "vv.dbf", {{{"auftrnr", Value(7)}}, {{"auftrnr", Value(3)}}, {{"auftrnr", Value(5)}}}, {2});
  // An archive table 3 without archive 2.
  rt::db::createTable((data / "best3").string(), rt::db::Layout([] {
                        // The archive gets the structure of "best", so the key expressions of its
                        // indexes find their fields.
                        std::vector<rt::db::FieldDesc> f;
                        for (const auto& d : sv::startup::findTable("best")->fields)
                          f.push_back({d.name, d.type, d.len, d.dec, 0});
                        return f;
                      }()));
  addRecords(data / "best3.dbf", {{{"auftrnr", Value(1)}, {"name", Value("Ärmel")}}});
  fs::remove(data / "xauftrnr.ntx");  // a missing index is simply made anew

  runMain();
  // MAIN holds its tables exclusively in local operation; they are closed so that the checks below
  // can open the files themselves.
  rt::db::areas().closeAll();

  EXPECT_EQ(countRecords(data / "vv.dbf"), 2u);
  EXPECT_EQ(indexRecnos(data / "xvvauf.ntx"), (std::vector<std::uint32_t>{2, 1}));  // 5 then 7

  int indexes = 0;
  for (const auto& t : sv::startup::maintainedTables()) {
    // Tables marked onlyWhenPresent are optional, and best3 is the one of them that this test
    // creates. For the others no index file may appear.
    const bool present = !t.onlyWhenPresent || t.table == "best3";
    for (const auto& ix : t.indexes) {
      const fs::path p = data / (std::string(ix.file) + ".ntx");
      ASSERT_EQ(fs::exists(p), present) << p;
      if (!present) continue;
      ++indexes;
      // The key expression stored in the file is compared as text, so an index that sorts alike
      // but was made with another wording fails.
      EXPECT_EQ(rt::db::NtxIndex::open(p.string(), rt::db::OpenMode::ReadOnly)->info().keyExpr, Text(ix.key))
          << ix.file;
    }
  }
  // The total also catches a list of tables that came back empty or too short, with which the loop
  // would pass without checking anything.
  EXPECT_EQ(indexes, 16);  // 12 of the required tables, 4 of best3
  EXPECT_FALSE(fs::exists(data / "xauftrn2.ntx"));
  auto tip = rt::db::NtxIndex::open((data / "xHTip.ntx").string(), rt::db::OpenMode::ReadOnly);
  EXPECT_EQ(tip->info().keyExpr, Text("StrZero(lang_id,4,0)+StrZero(help_id,4,0)"));
  EXPECT_EQ(tip->info().tag, "ID");
}

TEST_F(Maintenance, ErasesLeftOverWorkFilesButNotOneInUseElsewhere) {
  const fs::path data = dir / "daten";
  // One field is enough, as these tables are there for their names and not for their contents.
  const std::vector<rt::db::FieldDesc> f = {{"X", 'C', 5, 0, 0}};
  for (const char* name : {"r_000123", "V_12", "r_000124", "Auf5x"})
    rt::db::createTable((data / name).string(), rt::db::Layout(f));
  // An index file without any table beside it, which has to go as well.
  std::FILE* ntx = std::fopen((data / "se81.ntx").c_str(), "w");
  std::fputs("x", ntx);
  std::fclose(ntx);
  // Another workstation works on order 124: it holds its work table open.
  auto other = rt::db::DbfTable::open((data / "r_000124.dbf").string(), rt::db::OpenMode::Shared);
  // Work files of the engine that a killed pack or index build left, in this version's names and
  // an earlier one's, and one that another workstation is writing right now.
  for (const char* name : {"best.dbf.4711-0.svtmp", "xname.ntx.4711-3.svtmp", "vv.dbf.tmp815_2"}) {
    std::FILE* t = std::fopen((data / name).c_str(), "w");
    std::fputs("half", t);
    std::fclose(t);
  }
  // Lives until the end of the test, so its file is in use while MAIN clears up. That is what sets
  // it apart from the three abandoned work files above, and it must still exist afterwards.
  rt::db::TempFile writing((data / "vv.dbf").string());

  runMain();
  EXPECT_FALSE(fs::exists(data / "best.dbf.4711-0.svtmp"));
  EXPECT_FALSE(fs::exists(data / "xname.ntx.4711-3.svtmp"));
  EXPECT_FALSE(fs::exists(data / "vv.dbf.tmp815_2"));
  EXPECT_TRUE(fs::exists(writing.name()));
  EXPECT_FALSE(fs::exists(data / "r_000123.dbf"));
  EXPECT_FALSE(fs::exists(data / "V_12.dbf"));
  EXPECT_FALSE(fs::exists(data / "Auf5x.dbf"));
  EXPECT_FALSE(fs::exists(data / "se81.ntx"));
  EXPECT_TRUE(fs::exists(data / "r_000124.dbf"));
  EXPECT_TRUE(fs::exists(data / "best.dbf"));
}

TEST_F(Maintenance, NetworkOperationIsExclusiveOnlyWhileItRuns) {
  setDataSettings({{"loc_or_net", Value("N")}});
  // The start-up steps are called one by one instead of through runMain(), so that the state INEUx
  // leaves behind can be seen before the case window opens its own areas.
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  // Starting with the setting off gives both checks below their meaning: a table that is not
  // shared shows that INEUx switched it on, and the final false that it switched it off again.
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  sv::startup::INEUx();
  // The last table maintained stays open: it was opened exclusively, and the setting is off again.
  rt::db::WorkArea& w = rt::db::areas().current();
  ASSERT_TRUE(w.used());
  EXPECT_TRUE(rt::namesEqual(w.alias(), "serie"));
  EXPECT_FALSE(w.table().shared());
  EXPECT_FALSE(rt::sys::exclusive());
}

// Network operation: a table another workstation has open is neither packed nor re-indexed and
// nobody is asked; the tables nobody holds are maintained as before.
TEST_F(Maintenance, NetworkOperationLeavesATableHeldElsewhereWithoutAsking) {
  // Records the title of each question and answers No, so a question asked by mistake shows up in
  // the list and does not hold up the test.
  struct Boxes : rt::ui::BoxService {
    std::vector<std::string> asked;
    int ask(const rt::ui::BoxRequest& r) override {
      asked.push_back(r.title.toUtf8());
      return rt::ui::mb::AnsNo;
    }
  };
  auto boxes = std::make_shared<Boxes>();
  auto before = rt::ui::setBoxService(boxes);
  const fs::path data = dir / "daten";
  addRecords(data / "vv.dbf", {{{"auftrnr", Value(7)}}, {{"auftrnr", Value(3)}}}, {2});
  addRecords(data / "art.dbf", {{{"art_lei", Value("100")}}, {{"art_lei", Value("200")}}}, {1});
  setDataSettings({{"loc_or_net", Value("N")}});
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  // Noted after the test's own writing to vv, so a later time could come only from the
  // maintenance.
  const auto indexBefore = fs::last_write_time(data / "xvvauf.ntx");
  {
    // The other workstation's hold ends with this block, as does the last table INEUx leaves open;
    // the counts below then open the files without hindrance.
    auto other = rt::db::DbfTable::open((data / "vv.dbf").string(), rt::db::OpenMode::Shared);
    sv::startup::INEUx();
    rt::db::areas().closeAll();
  }
  rt::ui::setBoxService(before);
  EXPECT_EQ(boxes->asked, std::vector<std::string>{});
  // vv still has both records, the marked one included, because it was not packed. In art the
  // marked record 1 is gone and "200" has moved up from record 2 to record 1, which is the single
  // entry of its index.
  EXPECT_EQ(countRecords(data / "vv.dbf"), 2u);
  EXPECT_EQ(fs::last_write_time(data / "xvvauf.ntx"), indexBefore);
  EXPECT_EQ(countRecords(data / "art.dbf"), 1u);
  EXPECT_EQ(indexRecnos(data / "xart_lei.ntx"), (std::vector<std::uint32_t>{1}));
}

// Local operation: exclusive use is on when the maintenance starts and stays on.
TEST_F(Maintenance, LocalOperationStaysExclusiveThroughout) {
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  // The test rests on a new installation being set for local operation; if that changes, it stops
  // here.
  ASSERT_TRUE(pub("cLon").exactlyEquals(Value("L")));
  rt::sys::set(rt::sys::Setting::Exclusive, Value(true));
  sv::startup::INEUx();
  EXPECT_FALSE(rt::db::areas().current().table().shared());
  EXPECT_TRUE(rt::sys::exclusive());
}

// An appointment without a date gets the key of year, month and day 0 and sorts before the rest.
TEST_F(Maintenance, AnAppointmentWithoutADateSortsFirst) {
  const fs::path data = dir / "daten";
  addRecords(data / "term.dbf", {{{"datum", Value(rt::dateFromYmd(2004, 3, 1))}, {"tx", Value("Beerdigung")}},
                                 {{"tx", Value("ohne Datum")}}});
  runMain();
  rt::db::areas().closeAll();
  auto ix = rt::db::NtxIndex::open((data / "xterm.ntx").string(), rt::db::OpenMode::ReadOnly);
  std::vector<std::pair<std::string, std::uint32_t>> keys;
  ix->forEach([&](const rt::db::NtxEntry& e) { keys.emplace_back(e.key, e.recno); });
  // The key is the year in four places, then month and day in two each: 1 March 2004 gives "2004 3
  // 1". Without a date all three are 0, and the leading blanks of "   0 0 0" sort before the digit
  // 2, so record 2 comes first.
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::uint32_t>>{{"   0 0 0", 2}, {"2004 3 1", 1}}));
}

class ExitQuestion : public StartupFixture {
 protected:
  // The least a dialog needs for AppQuit here: writeData is registered by name in the class
  // information and counts its calls.
  struct Dialog : rt::Object {
    int writes = 0;
    static const rt::ClassInfo& info() {
      static rt::ClassInfo i = [] {
        rt::ClassInfo c("Probe", &rt::Object::staticClassInfo());
        c.method<Dialog>("writeData", [](Dialog& d, rt::Args&) { ++d.writes; return true; });
        return c;
      }();
      return i;
    }
    const rt::ClassInfo& classInfo() const override { return info(); }
  };

  // Reads the number from the settings file and not from the public cPubAuf. It is returned
  // untrimmed, so the leading blanks are part of what the tests compare.
  Text storedPubAuf() {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (dir / "daten" / "mwstdat.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    Text t = w.fieldGet(w.fieldPos("pubauf")).text();
    w.close();
    return t;
  }
};

// Answer 6 is Yes. Order 123 is stored right-aligned in six places as "   123", in the table and
// in the public alike. The end comes as a QuitRequest thrown through runMain(), after which areas
// 1 to 20 must be closed.
TEST_F(ExitQuestion, YesStoresTheOrderNumberAndEndsInOrder) {
  addRecords(dir / "daten" / "best.dbf", {{{"auftrnr", Value(123)}}});
  auto dlg = std::make_shared<Dialog>();
  answers = {6};
  // The caller's drawing area owns the box.
  rt::lang::declarePublic("oCB", Value(rt::ObjectPtr(dlg)));
  probe = [&] { sv::startup::AppQuit(Value(dlg)); };
  EXPECT_THROW(runMain(), rt::sys::QuitRequest);
  EXPECT_EQ(asked, (std::vector<std::string>{"Programm sofort beenden.|Bestätigen mit J?"}));
  // ASSERT, because the next lines reach into the first entry of the list.
  ASSERT_EQ(askedWith.size(), 1u);
  EXPECT_EQ(askedWith[0][0].object(), dlg);
  EXPECT_EQ(askedWith[0][3].num(), 3);   // Yes, No, Cancel
  EXPECT_EQ(askedWith[0][4].num(), 32);  // the question icon
  EXPECT_EQ(dlg->writes, 1);
  EXPECT_EQ(storedPubAuf(), Text("   123"));
  EXPECT_TRUE(pub("cPubAuf").exactlyEquals(Value("   123")));
  for (int n = 1; n <= 20; ++n) EXPECT_FALSE(rt::db::areas().area(n).used()) << n;
}

// With no order in the table the number reads as 0 and is stored as five blanks and "0". The call
// passes NIL, so AppQuit must also manage without a dialog to write back.
TEST_F(ExitQuestion, YesAtEndOfFileStoresZero) {
  answers = {6};
  probe = [&] { sv::startup::AppQuit(Value()); };
  EXPECT_THROW(runMain(), rt::sys::QuitRequest);
  EXPECT_EQ(storedPubAuf(), Text("     0"));
}

// Answer 7 is No and 2 is Cancel; AppQuit hands either back to its caller and runMain() returns
// normally. Both rounds use the same installation, which works because neither may store a number:
// pubauf keeps its six blanks.
TEST_F(ExitQuestion, NoAndCancelStoreNothingButWriteTheDialogBack) {
  for (int answer : {7, 2}) {
    auto dlg = std::make_shared<Dialog>();
    answers = {answer};
    int result = 0;
    probe = [&] { result = sv::startup::AppQuit(Value(dlg)); };
    runMain();
    EXPECT_EQ(result, answer);
    EXPECT_EQ(dlg->writes, 1);
    // An open area 1 shows that the tables were not closed by the refused exit. They are closed
    // here by hand before the settings file is read.
    EXPECT_TRUE(rt::db::areas().area(1).used());
    rt::db::areas().closeAll();
    EXPECT_EQ(storedPubAuf(), Text("      "));
  }
}

TEST_F(ExitQuestion, EntryStubs) {
  addRecords(dir / "daten" / "best.dbf", {{{"auftrnr", Value(42)}}});
  runMain();
  rt::db::areas().select(3);  // auftr: 17 fields
  // Called by name through the language, so the registration of the functions is tested too. The
  // number 42 was put into best alone, yet it is the first element of the record for auftr; the
  // second is NIL.
  const Value rec = rt::lang::evaluate("SatzGet()");
  ASSERT_TRUE(rec.isArray());
  EXPECT_EQ(rec.arr().size(), sv::startup::findTable("auftr")->fields.size());
  EXPECT_EQ(rec.arr()[0].num(), 42);
  EXPECT_TRUE(rec.arr()[1].isNil());
  EXPECT_EQ(rt::lang::evaluate("SatzDiff()").arr().size(), rec.arr().size());
  for (const char* f : {"SatzPut()", "Trckng()", "QZCZUS()", "QZCZUSV()", "QZCZUSA()", "QZCZUSVV()"})
    EXPECT_TRUE(rt::lang::evaluate(f).logical()) << f;
}
