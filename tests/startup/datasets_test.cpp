// Data-set switch, reopening standard areas, DateiWechsel and DatumDifferenz.
#include <fstream>

#include "fixture.h"

using namespace svtest;

class DataSets : public StartupFixture {
 protected:
  // A second data directory with its own tables, named by netver2 of the first one's settings.
  void makeSecondDataSet() { makeSecondDataSet(dir / "zweig", "zweig/"); }
  // Builds the data set in the directory at, while name is the text the settings use for it. An
  // absolute path works as well, because joining it to dir in writeMinimalSettings yields that
  // path unchanged. The tables are copied from "daten", so the installation must exist before this
  // is called.
  void makeSecondDataSet(const fs::path& at, const std::string& name) {
    fs::create_directories(at);
    for (const auto& t : sv::startup::businessTables()) {
      // Not every table needs both files, so these are copied if present; a missing index file
      // below makes copy_file throw.
      for (const char* ext : {".dbf", ".dbt"})
        if (fs::exists(dir / "daten" / (std::string(t.file) + ext)))
          fs::copy_file(dir / "daten" / (std::string(t.file) + ext), at / (std::string(t.file) + ext));
      for (const auto& ix : t.indexes)
        fs::copy_file(dir / "daten" / (std::string(ix.file) + ".ntx"), at / (std::string(ix.file) + ".ntx"));
    }
    // Its settings know no data sets beyond the first.
    writeMinimalSettings(at.string(), {{"system", Value("1")}, {"schl_voll", Value(19)}, {"schl_halb", Value(7)},
                                   {"faktor", Value(1.95583)}, {"dmeu", Value("E")}, {"f10", Value("LPTA")},
                                   {"f11", Value("HP")}, {"f08", Value("00000")}, {"f09", Value("W1111")},
                                   {"netver", Value("daten/")}, {"datver", Value::bytes(name)}});
    setDataSettings({{"netver2", Value::bytes(name)}});
  }
  // Reads datver from the settings table on disk, so a test sees what was really written and not a
  // variable in memory. Area 40 lies above the areas 1 to 30 that workAreaTable lists. The field
  // is padded with blanks, which trim removes.
  std::string datverOf(const char* sub) {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (dir / sub / "mwstdat.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    std::string s = rt::trim(w.fieldGet(w.fieldPos("datver")).text()).toUtf8();
    w.close();
    return s;
  }
  // Gives the name of the directory that holds the open table, such as "zweig" for zweig/best.dbf.
  std::string tablePathOf(int area) {
    return fs::path(rt::db::areas().area(area).table().path()).parent_path().filename().string();
  }
};

TEST_F(DataSets, SwitchChoosesTheDirectoryWritesDatverAndReopensTheAreas) {
  makeSecondDataSet();
  runMain();
  sv::startup::DatVerUm(Value(2));
  EXPECT_TRUE(pub("cDatver").exactlyEquals(Value("zweig/")));
  EXPECT_EQ(rt::sys::defaultDirectory(), Text("zweig/"));
  EXPECT_EQ(datverOf("daten"), "zweig/");  // the copy of the directory switched away from
  EXPECT_EQ(rt::db::areas().selected(), 1);
  for (int a : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(tablePathOf(a), "zweig") << a;
  EXPECT_FALSE(rt::db::areas().area(4).used());

  // Data set 3 is not named: the current directory stays; 7 means data set 1.
  sv::startup::DatVerUm(Value(3));
  EXPECT_TRUE(pub("cDatver").exactlyEquals(Value("zweig/")));
  EXPECT_EQ(datverOf("zweig"), "zweig/");
  sv::startup::DatVerUm(Value(7));
  EXPECT_TRUE(pub("cDatver").exactlyEquals(Value("daten/")));
  EXPECT_EQ(tablePathOf(1), "daten");
}

// The configured data sets are data directories wherever they lie; a program text that names
// another directory as a data set gets the path error and reaches nothing there.
TEST_F(DataSets, ConfiguredDataSetsWorkAnywhereButProgramTextsNameNoNewOnes) {
  // Both paths are dir with a suffix, so they lie beside the start directory and not in it.
  // TearDown does not remove them; the end of this test does.
  const fs::path elsewhere = dir.string() + "_zweig", outside = dir.string() + "_draussen";
  fs::create_directories(outside);
  // The file exists, so that the error expected from MemoRead below cannot come from a missing
  // file.
  std::ofstream(outside / "geheim.txt") << "x";
  rt::sys::registerDataDirectory(Text::fromUtf8(elsewhere.string()));  // only to make it here
  makeSecondDataSet(elsewhere, elsewhere.string() + "/");
  // Takes back the registration made for the setup, so the switch below works only if the program
  // itself admits the configured directory.
  rt::sys::clearDataDirectories();
  runMain();
  sv::startup::DatVerUm(Value(2));
  EXPECT_EQ(rt::sys::defaultDirectory(), Text::fromUtf8(elsewhere.string() + "/"));
  EXPECT_EQ(fs::path(rt::db::areas().area(1).table().path()).parent_path(), elsewhere);
  sv::startup::DatVerUm(Value(7));
  EXPECT_EQ(rt::sys::defaultDirectory(), Text("daten/"));

  // Written after the start sequence has run, so this directory was not among the configured data
  // sets at that time.
  setDataSettings({{"netver3", Value(Text::fromUtf8(outside.string() + "/"))}});
  // Remembered to show that the refused switch leaves datver on disk as it was.
  const std::string datver = datverOf("daten");
  try {
    rt::lang::evaluate(Text("DatVerUm(3)"));
    ADD_FAILURE() << "a data set named by a program text was accepted";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.code(), rt::ErrorCode::Open) << e.what();
  }
  EXPECT_EQ(rt::sys::defaultDirectory(), Text("daten/"));
  EXPECT_EQ(datverOf("daten"), datver);
  EXPECT_THROW(rt::lang::evaluate(Text::fromUtf8("MemoRead(\"" + (outside / "geheim.txt").string() + "\")")), rt::Error);
  // With an error code, a failed removal does not throw and spoil the test result.
  std::error_code ec;
  fs::remove_all(elsewhere, ec);
  fs::remove_all(outside, ec);
}

TEST_F(DataSets, StaleDatverDoesNotLeadStartUpElsewhere) {
  makeSecondDataSet();
  // The named directory exists and has usable tables, so opening it would succeed; start-up must
  // still end in "daten/".
  setDataSettings({{"datver", Value("zweig/")}});  // left by an earlier switch
  runMain();
  EXPECT_TRUE(pub("cDatver").exactlyEquals(Value("daten/")));
  EXPECT_EQ(rt::sys::defaultDirectory(), Text("daten/"));
}

TEST_F(DataSets, AnEmptyNetverMakesAnEmptyDefaultDirectory) {
  // An empty sub directory means the settings table in the start directory itself, a different
  // file from the one in "daten" changed further down.
  setSettings("", {{"netver", Value("")}});
  sv::startup::DecPublic();
  sv::startup::DatVerUm();
  EXPECT_EQ(rt::sys::defaultDirectory(), Text(""));
  EXPECT_TRUE(pub("cDatver").exactlyEquals(Value(Text())));
  // A later switch to data set 1 reads the empty netver again and looks for the tables in the
  // start directory, which holds none here.
  rt::sys::set(rt::sys::Setting::Default, Value("daten/"));
  setDataSettings({{"netver", Value("")}});
  try {
    sv::startup::DatVerUm(Value(7));
    ADD_FAILURE() << "the standard tables were found";
  } catch (const rt::Error& e) {
    // The path in the message proves that best.dbf was looked for directly in the start directory.
    EXPECT_NE(std::string(e.what()).find((dir / "best.dbf").string()), std::string::npos) << e.what();
  }
  // The default directory was "daten/" before the call, so it is changed before the tables are
  // opened and is not put back when that fails.
  EXPECT_EQ(rt::sys::defaultDirectory(), Text(""));
  EXPECT_TRUE(pub("cDatver").exactlyEquals(Value(Text())));
}

TEST_F(DataSets, DateiReopensOnlyFlaggedAreas) {
  sv::startup::DatVerUm();
  // Each position of the text stands for the work area of that number: the first and last flags
  // open areas 1 and 7, and the area opened last stays selected.
  sv::startup::DATEI("1000001");
  EXPECT_EQ(workAreaTable(), (std::vector<WorkAreaRow>{{1, "best", {"xauftrnr", "xname", "xanspnam", "xstrasse"}, true},
                                                       {7, "lzu", {"xlzu"}, true}}));
  EXPECT_EQ(rt::db::areas().selected(), 7);
  rt::db::areas().closeAll();
  // The fourth flag opens nothing, just as area 4 stays unused after a data set switch.
  sv::startup::DATEI("0001000");
  EXPECT_TRUE(workAreaTable().empty());
}

TEST_F(DataSets, DateiWechselFromAProgramText) {
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  // An area other than 12 is selected to show that DateiWechsel returns to it.
  rt::db::areas().select(4);
  rt::lang::evaluate(Text("DateiWechsel(12, \"vers\", \"xverskz\")"));
  EXPECT_EQ(rt::db::areas().selected(), 4);
  rt::db::WorkArea& w = rt::db::areas().area(12);
  ASSERT_TRUE(w.used());
  EXPECT_TRUE(rt::namesEqual(w.alias(), "vers"));
  EXPECT_EQ(w.ordCount(), 1);
  EXPECT_EQ(w.ordNumber(), 1);
  // The expressions below work on the selected area, so it has to be 12 from here on.
  rt::db::areas().select(12);
  // Two appointments whose date order is the reverse of their physical order.
  rt::lang::evaluate(Text("DbCloseArea(), DbUseArea(.F., , \"term\", , .F.), OrdListAdd(\"xterm\")"));
  for (const char* d : {"20240315", "20240101"})
    rt::lang::evaluate(Text::fromUtf8(std::string("DbAppend(), FieldPut(FieldPos(\"datum\"), SToD(\"") + d + "\"))"));
  rt::lang::evaluate(Text("DbCloseArea()"));
  rt::lang::evaluate(Text("DateiWechsel(12, \"term\", \"xterm\", \"xaufterm\")"));
  // The record of 20240101 was appended second, so landing on record 2 shows that the first index
  // given is the active one.
  EXPECT_EQ(rt::db::areas().area(12).recNo(), 2u);  // the first in date order
  EXPECT_TRUE(rt::namesEqual(rt::db::areas().area(12).alias(), "term"));
  EXPECT_EQ(rt::db::areas().area(12).ordCount(), 2);
  EXPECT_EQ(rt::db::areas().selected(), 12);
}

TEST_F(DataSets, DatumDifferenzStoresTheAgeInTheNamedArea) {
  {
    // A record must exist in best.dbf before the start sequence opens the table in area 1, or
    // there would be nothing to store the age in.
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (dir / "daten" / "best.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.append();
    w.close();
  }
  runMain();
  rt::db::areas().select(2);  // the selected area is another one
  rt::lang::declarePublic("dBirth", Value(rt::dateFromYmd(1930, 1, 1)));
  // Whole years count: one day before the birthday in 2000 the age is still 69, and on the day
  // itself 70. An empty date of death stores 0, which must replace the 70 of the round before.
  const struct {
    rt::Date death;
    int age;
  } cases[] = {{rt::dateFromYmd(1999, 12, 31), 69}, {rt::dateFromYmd(2000, 1, 1), 70}, {rt::Date{}, 0}};
  for (const auto& c : cases) {
    rt::lang::declarePublic("dDeath", Value(c.death));
    rt::lang::evaluate(Text("DatumDifferenz(dBirth, dDeath, \"1->alter\")"));
    rt::db::WorkArea& best = rt::db::areas().area(1);
    EXPECT_EQ(best.fieldGet(best.fieldPos("alter")).num(), c.age);
    // The record lock needed for storing must be gone afterwards.
    EXPECT_TRUE(best.lockList().empty());
  }
  EXPECT_EQ(rt::db::areas().selected(), 2);
}
