// MAIN against installations made by the installation code: the publics and the work areas the
// case window finds, for the operation modes, currencies and editions.
#include "fixture.h"

using namespace svtest;
// The hidden text screen that Sage writes to outside printing.
static rt::Text line(int row) { return rt::sys::hiddenScreen().line(row); }

namespace {

// A function despite its constant-like name: `exclusive` goes into the last member of each row, so
// one list serves local operation (true) and network operation (false). The rows are compared as a
// whole with probeAreas, so area number, alias, mode and the order of the index names must all
// match. The numbering leaves out area 4.
const std::vector<WorkAreaRow> kStandardAreas(bool exclusive) {
  return {{1, "best", {"xauftrnr", "xname", "xanspnam", "xstrasse"}, exclusive},
          {2, "vv", {"xvvauf"}, exclusive},
          {3, "auftr", {"xaufauf"}, exclusive},
          {5, "vers", {"xverskz"}, exclusive},
          {6, "art", {"xart_lei"}, exclusive},
          {7, "lzu", {"xlzu"}, exclusive}};
}

// text() is asked only of a value that is text, which comes out as plain UTF-8; other types go
// through debugString(). That lets the window title be compared with an ordinary string.
std::string shown(const Value& v) { return v.isText() ? v.text().toUtf8() : v.debugString(); }

}  // namespace

class Main : public StartupFixture {};

TEST_F(Main, LocalEuroStartHandsTheCaseWindowItsAreasAndPublics) {
  runMain();
  EXPECT_EQ(shown(probeTitle), "Sorvanta  -  Bestattungen Ombra  -  Velmingen");
  EXPECT_EQ(probeSelected, 1);
  EXPECT_EQ(probeAreas, kStandardAreas(true));

  // The type of `want` selects the check in the loop below: Value(1.95583) is compared as a number
  // with a tolerance, Value("E") or Value(false) through exactlyEquals. A public expected as false
  // must still have been declared, because its existence is checked first.
  const struct {
    const char* name;
    Value want;
  } publics[] = {
      {"upfehl", Value(0)},          {"schalt", Value(" ")},           {"vara", Value(false)},  // DecPublic declares ".F.", every open then sets it
      {"cFirma", Value("Bestattungen Ombra  -  Velmingen")},
      {"cDatver", Value("daten/")},  {"cNetver", Value("daten/")},     {"cLon", Value("L")},
      {"xdmeu", Value("E")},         {"zschl_voll", Value(19)},        {"zschl_halb", Value(7)},
      {"xfaktor", Value(1.95583)},   {"cSystem", Value("1")},          {"nSystem", Value(1)},
      {"cHaus", Value("1")},         {"cPubAuf", Value("      ")},     {"cDrucker", Value("HP")},
      {"cLPT", Value("LPTA")},       {"cDruckerName", Value("")},      {"cTextprog", Value("xdg-open")},
      {"cComCom", Value("/bin/sh")}, {"lmarg", Value(8)},              {"cLPTSCR", Value("S")},
      {"nPpS", Value(25)},           {"nPpZ", Value(42)},              {"nPoffY", Value(0)},
      {"nLpZ", Value(42)},           {"cPpS", Value("025")},           {"cPicture", Value("@ 99,999.99")},
      {"cColor", Value("W")},        {"cKomma", Value(".")},           {"cVersBM", Value("0")},
      {"cLeistBM", Value("0")},      {"cFarbeBG", Value("W")},         {"nBezZeil", Value(1)},
      {"nBrowH", Value(1)},          {"lVorH", Value(true)},           {"lVor", Value(true)},
      {"nV", Value(1)},              {"nBz", Value(25)},               {"w_g", Value("EUR")},
      {"w_gh", Value("DM ")},        {"b_g", Value("betrageu")},       {"b_gh", Value("betrag")},
      {"vb_g", Value("vbetrageu")},  {"e_n", Value("einneu")},         {"a_gh", Value("ausg")},
      {"r_b_0", Value("rechbtr0eu")}, {"r_b_3h", Value("rechbetr3")},  {"r_b_n", Value("rechbtreun")},
      {"r_b_nh", Value("rechbetrn")}, {"r_s", Value("rechsumeu")},     {"v_mh", Value("vers_sum")},
      {"t_l", Value("totaleu")},     {"cTip", Value(false)},           {"cDDD3", Value(false)},
      {"oBestMaske", Value(false)},  {"cBegleit", Value(false)},       {"NurWindows", Value(false)},
  };
  for (const auto& p : publics) {
    // ASSERT and not EXPECT: a public that was never declared ends the test here, before pub() is
    // asked for it.
    ASSERT_TRUE(exists(p.name)) << p.name;
    const Value got = pub(p.name);
    // isNumber() is tested before num(), so a public of the wrong type fails with its value shown.
    // The tolerance of 1e-9 allows for fractions such as 1.95583, which binary floating point
    // cannot hold exactly.
    if (p.want.isNumber()) {
      EXPECT_TRUE(got.isNumber() && std::abs(got.num() - p.want.num()) < 1e-9) << p.name << " = " << shown(got);
    } else {
      EXPECT_TRUE(got.exactlyEquals(p.want)) << p.name << " = " << shown(got);
    }
  }
  // Trimmed before the comparison, so blanks padding the town's name do not count.
  EXPECT_EQ(rt::Text("Velmingen").view(), rt::trim(pub("cStadt").text()).view());
  // Nested arrays are compared through their debug text: one row holding the three numbers 0, 0
  // and 102.
  EXPECT_EQ(pub("aRGB").debugString(), Value::array({Value::array({Value(0), Value(0), Value(102)})}).debugString());

  // The runtime settings of the run; the status mark on the text screen.
  EXPECT_TRUE(rt::sys::exclusive());
  EXPECT_TRUE(rt::sys::deletedHidden());
  EXPECT_EQ(rt::settings::effectiveDateFormat(), Text("dd.mm.yyyy"));
  // Computed from the clock, so the expectation moves with the year. In 2025 the epoch is 1927: a
  // two-digit year 27 then means 1927 and 26 means 2026.
  EXPECT_EQ(rt::sys::set("EPOCH").num(), rt::year(rt::today()) - 98);
  EXPECT_EQ(rt::subStr(line(3), 77, 3), Text("E/L"));
  EXPECT_EQ(rt::sys::defaultDirectory(), Text("daten/"));
}

// The field holds a small "n" while cLon must come out as a capital "N". The setting has to be
// written before runMain(), and its effect is checked in the public, in the mode of each area and
// in the runtime's exclusive setting.
TEST_F(Main, NetworkOperationOpensEverythingShared) {
  setDataSettings({{"loc_or_net", Value("n")}});
  runMain();
  EXPECT_TRUE(pub("cLon").exactlyEquals(Value("N")));
  EXPECT_EQ(probeAreas, kStandardAreas(false));
  EXPECT_FALSE(rt::sys::exclusive());
}

TEST_F(Main, DmPrimaryAndTheEditions) {
  // `want` names just the publics that tell a case apart. dmeu swaps the pairs: for DURMIX.EXE
  // with "D", r_b_n is rechbetrn and r_b_nh is recbetreun, and with "E" the two change places. The
  // same printer text is stored for each case, yet GLOBRIX.EXE takes 10 and 20 as offsets while
  // ZOBRIX.EXE keeps nPoffY at 0.
  struct Case {
    const char* edition;
    const char* dmeu;
    std::map<std::string, Value> want;
  } cases[] = {
      {"OMBRAX.EXE", "D", {{"w_g", Value("DM ")}, {"b_g", Value("betrag")}, {"b_gh", Value("betrageu")},
                           {"r_b_0h", Value("rechbtr0eu")}, {"r_b_n", Value(false)}}},
      {"TESMIX.EXE", "E", {{"w_g", Value("EUR")}, {"w_gh", Value("DM ")}, {"b_g", Value("betrag")}}},
      {"TORVANX.EXE", "E", {{"w_g", Value("EUR")}, {"v_p_s", Value("vk_preis")}}},
      {"MIX.EXE", "E", {{"b_g", Value("betrag")}}},  // a part of the edition text counts
      {"DURMIX.EXE", "D", {{"r_b_0h", Value("recbetreu0")}, {"r_b_n", Value("rechbetrn")},
                           {"r_b_nh", Value("recbetreun")}, {"b_g", Value("betrag")}}},
      {"DURMIX.EXE", "E", {{"r_b_0", Value("recbetreu0")}, {"r_b_n", Value("recbetreun")},
                           {"r_b_nh", Value("rechbetrn")}, {"w_g", Value("EUR")}}},
      {"GLOBRIX.EXE", "E", {{"nPoffY", Value(10)}, {"nPoffX", Value(20)}, {"nLPTy", Value(0)},
                            {"nLpS", Value(25)}}},
      {"ZOBRIX.EXE", "E", {{"b_g", Value("betrageu")}, {"nPoffY", Value(0)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " " + c.dmeu);
    // GoogleTest sets the fixture up once for the whole test, so the loop tears it down and builds
    // it again for each case. The calls stay paired: the last SetUp() is matched by the
    // framework's own TearDown().
    TearDown();
    SetUp();
    // Edition and currency are set after the new SetUp() and before runMain(), because the
    // start-up chooses the publics by them.
    rt::sys::setEditionName(Text(c.edition));
    setDataSettings({{"dmeu", Value(c.dmeu)}});
    {
      // Area 40 lies clear of the areas 1 to 7 that the case window uses. The table is closed
      // again before MAIN runs.
      rt::db::AreaGuard g(40);
      rt::db::useArea(false, "", (dir / "daten" / "drubef.dbf").string(), {}, false);
      rt::db::WorkArea& w = rt::db::areas().current();
      w.goTop();
      w.fieldPut(w.fieldPos("hpres5"), Value("010020042025000000042025"));
      w.close();
    }
    runMain();
    for (const auto& [name, want] : c.want) {
      const Value got = pub(name.c_str());
      if (want.isNumber())
        EXPECT_EQ(got.num(), want.num()) << name;
      else
        EXPECT_TRUE(got.exactlyEquals(want)) << name << " = " << shown(got);
    }
  }
}

// The settings table has just the fields listed here. This fixes what each public becomes when its
// field is absent: lmarg is 8, cNetver is empty and cProgTyp is false. Unusable contents have a
// fallback too: "XY" in f11 gives the printer "HP".
TEST_F(Main, SettingsWithoutOptionalFields) {
  writeMinimalSettings("daten", {{"system", Value("3")}, {"schl_voll", Value(16)}, {"schl_halb", Value(7)},
                                 {"faktor", Value(1.95583)}, {"dmeu", Value("E")}, {"f10", Value("COM1")},
                                 {"f11", Value("XY")}, {"pubauf", Value("   123")}, {"f08", Value("12345")},
                                 {"f09", Value("W230 ")}, {"datver", Value("daten/")}});
  runMain();
  // These two are not declared at all without their fields, unlike cFirma2 and cNetver, which
  // exist as empty texts.
  EXPECT_FALSE(exists("cStadt"));
  EXPECT_FALSE(exists("cHGWSatz"));
  const std::map<std::string, Value> want = {
      {"cLon", Value("L")}, {"cLPT", Value("LPT1")}, {"cDrucker", Value("HP")}, {"cDruckerName", Value("")},
      {"cTextprog", Value("WordPad.exe")}, {"cComCom", Value("Command.com")}, {"lmarg", Value(8)},
      {"cFirma", Value("Bestattungen Ombra  -  Velmingen")}, {"cFirma2", Value("")}, {"cNetver", Value("")},
      {"cPubAuf", Value("   123")}, {"cTermBM", Value("3")}, {"nBezZeil", Value(2)}, {"nBrowH", Value(3)},
      {"lVorH", Value(false)}, {"lVor", Value(true)}, {"cSystem", Value("3")},
      {"cHaus", Value("3")},
      {"cProgTyp", Value(false)}};
  for (const auto& [name, w] : want) {
    const Value got = pub(name.c_str());
    if (w.isNumber())
      EXPECT_EQ(got.num(), w.num()) << name;
    else
      EXPECT_TRUE(got.exactlyEquals(w)) << name << " = " << shown(got);
  }
}

// Three publics are changed by hand after the start to see which of them a second EUROV call
// touches: cDrucker and nPoffY are set anew, cBegleit keeps its value.
TEST_F(Main, EurovAgainReappliesDefaultsAndReadsThePrinterOffsets) {
  runMain();
  rt::lang::setVariable("cBegleit", Value("kept"));
  rt::lang::setVariable("cDrucker", Value("EP"));
  rt::lang::setVariable("nPoffY", Value(99));
  // "XX" is not a printer name the program takes, so cDrucker has to go from "EP" back to "HP" and
  // cannot simply have been left alone.
  setDataSettings({{"f11", Value("XX")}});
  {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (dir / "daten" / "drubef.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    // Eight groups of three digits: 010 020 042 025 000 000 042 025. They come back as 10, 20, 42,
    // 25, 0, 0, 42 and 25, in the order in which `offsets` below lists the publics.
    w.fieldPut(w.fieldPos("hpres5"), Value("010020042025000000042025"));
    w.close();
  }
  // Taken after the guard's block has ended, so that the comparison covers EUROV alone. EUROV must
  // return with the same area selected and with nothing left open in area 9.
  const int selectedBefore = rt::db::areas().selected();
  sv::startup::EUROV(Value(true));
  EXPECT_EQ(rt::db::areas().selected(), selectedBefore);
  EXPECT_FALSE(rt::db::areas().area(9).used());
  EXPECT_TRUE(pub("cDrucker").exactlyEquals(Value("HP")));
  EXPECT_TRUE(pub("cBegleit").exactlyEquals(Value("kept")));
  const std::map<std::string, double> offsets = {{"nPoffY", 10}, {"nPoffX", 20}, {"nPpZ", 42}, {"nPpS", 25},
                                                 {"nLPTy", 0},   {"nLPTx", 0},   {"nLpZ", 42}, {"nLpS", 25}};
  for (const auto& [n, v] : offsets) EXPECT_EQ(pub(n.c_str()).num(), v) << n;
  // EUROV itself sets the settings' firm line; the settings editor restores the program's.
  EXPECT_TRUE(rt::trim(pub("cFirma").text()) == Text("Bestattungen Ombra"));
}

// Settings fields that a new installation does not have: kto1 (left margin), alt_or_neu (program
// type), and f11 naming an Epson printer.
TEST_F(Main, OptionalSettingsFieldsWhenPresent) {
  // kto1 of 0 or 1 gives the margin 8, while 12 is taken as it stands. alt_or_neu counts by its
  // case: "A" stays "A", but a small "a" gives "n".
  struct Case {
    Value kto1;
    const char* altOrNeu;
    const char* f11;
    double lmarg;
    const char* progTyp;
    const char* drucker;
  } cases[] = {
      {Value(1), "a", "EP", 8, "n", "EP"},
      {Value(0), "A", "HP", 8, "A", "HP"},
      {Value(12), "n", "XY", 12, "n", "HP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kto1.debugString() + " " + c.altOrNeu + " " + c.f11);
    TearDown();
    SetUp();
    // The installation's settings with the two fields added.
    std::vector<rt::db::FieldDesc> fields;
    // The new fields go behind the existing ones, which keep their positions and descriptions.
    for (const auto& f : sv::startup::settingsTable().fields) fields.push_back({f.name, f.type, f.len, f.dec, 0});
    fields.push_back({"kto1", 'N', 2, 0, 0});
    fields.push_back({"alt_or_neu", 'C', 1, 0, 0});
    const std::string file = (dir / "daten" / "mwstdat.dbf").string();
    // The record is kept by field name while the file is removed and made again with the wider
    // layout; until it is written back, these values exist nowhere else.
    std::map<std::string, Value> old;
    {
      rt::db::AreaGuard g(40);
      rt::db::useArea(false, "", file, {}, false);
      rt::db::WorkArea& w = rt::db::areas().current();
      for (int i = 1; i <= w.fieldCount(); ++i) old[w.fieldName(i)] = w.fieldGet(i);
      w.close();
    }
    fs::remove(file);
    rt::db::createTable(file, rt::db::Layout(fields));
    {
      rt::db::AreaGuard g(40);
      rt::db::useArea(false, "", file, {}, false);
      rt::db::WorkArea& w = rt::db::areas().current();
      w.append();
      for (const auto& [n, v] : old) w.fieldPut(w.fieldPos(n), v);
      // The case's values are written after the old ones: `old` contains f11 as well and would
      // otherwise overwrite the printer under test.
      w.fieldPut(w.fieldPos("kto1"), c.kto1);
      w.fieldPut(w.fieldPos("alt_or_neu"), Value(c.altOrNeu));
      w.fieldPut(w.fieldPos("f11"), Value(c.f11));
      w.close();
    }
    runMain();
    EXPECT_EQ(pub("lmarg").num(), c.lmarg);
    EXPECT_TRUE(pub("cProgTyp").exactlyEquals(Value(c.progTyp))) << shown(pub("cProgTyp"));
    EXPECT_EQ(rt::trim(pub("cDrucker").text()).toUtf8(), c.drucker);
  }
}

// With six engines loaded already, MAIN leaves the engines as they are: neither the default
// engine nor any extension changes.
TEST_F(Main, SixEnginesLoadedSkipTheEngineSetUp) {
  ASSERT_TRUE(rt::db::buildEngine("SDFNTX", "SDFDBE", "NTXDBE"));
  rt::db::setEngineExtension("SDFNTX", true, "TXT");
  // Fills up to exactly six engines, however many were loaded before. At least one has to be built
  // here, since DBFNTX1 becomes the default engine below.
  for (int n = 1; rt::db::engineCount() < 6; ++n)
    ASSERT_TRUE(rt::db::buildEngine("DBFNTX" + std::to_string(n), "DBFDBE", "NTXDBE"));
  ASSERT_TRUE(rt::db::setDefaultEngine("DBFNTX1"));
  runMain();
  EXPECT_EQ(rt::db::defaultEngine(), "DBFNTX1");
  // Set as "TXT" and read back as ".txt": the engine keeps the extension in small letters with its
  // dot. Had MAIN done its set-up, ".toz" would stand here.
  EXPECT_EQ(rt::db::findEngine("SDFNTX")->dataExt, ".txt");
  EXPECT_EQ(probeAreas, kStandardAreas(true));

  // The counter-check in a new installation: with fewer than six engines MAIN does choose the
  // default engine and the extensions. Without it, the first half would also pass if MAIN never
  // set up any engine.
  TearDown();
  SetUp();
  ASSERT_LT(rt::db::engineCount(), 6);
  runMain();
  EXPECT_EQ(rt::db::defaultEngine(), "DBFNTX");
  EXPECT_EQ(rt::db::findEngine("SDFNTX")->dataExt, ".toz");
  EXPECT_EQ(rt::db::findEngine("SDFNTX")->orderExt, ".xoz");
}
