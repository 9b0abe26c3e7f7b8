// The text sources of the descriptions: the reader's accepted and refused lines, the rebuild of
// the tables and directories (all or nothing, backups first, a table in use elsewhere), and the
// export with its order, names and columns.
#include "descriptions/textsources.h"

#include <cstdlib>

#include "fixture.h"
#include "rt/db/workarea.h"

namespace sv::descriptions::test {
namespace {

// Follows description rows from fixed-width source lines through parseSource into tables, and from
// tables back into sources through an export, and checks that their bytes survive. Reader cases
// hand bytes straight to parseSource and catch Refusal; rebuild and export cases put files into
// the data directory, call rebuildDescriptions or exportTextSources, then compare both the result
// object and the files. Where a rebuild must change nothing, a snapshot taken before the call is
// compared with the directory after it. Work areas are state shared by the whole program, so a
// case that opens a table in one also closes it.
std::string text(const Text& t) { return t.toUtf8(); }

// ---- the reader

TEST_F(SourcesTest, ReaderTakesLineEndsEndMarksAndShortLines) {
  // Both lines name s_a, so every filled variant below must yield a single table with the same two
  // records, however its lines end.
  const std::string a = screen("s_a", "1"), b = screen("s_a", "2");
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t rows;
  } cases[] = {
      {"CR LF", a + "\r\n" + b + "\r\n", 2},
      {"LF only", a + "\n" + b + "\n", 2},
      {"last line without an end", a + "\r\n" + b, 2},
      {"end mark alone", a + "\r\n" + b + "\r\n\x1A", 2},
      {"end mark ending the last line", a + "\r\n" + b + "\x1A", 2},
      {"empty last line", a + "\r\n" + b + "\r\n\r\n", 2},
      {"blanks at the end cut off", std::string(trimRight(a)) + "\n" + std::string(trimRight(b)) + "\n", 2},
      {"empty source", "", 0},
      {"only an end mark", "\x1A", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedSource p = parseSource(Half::Screens, builtinLayout(Half::Screens), c.bytes);
    // The row count only separates empty from filled sources. A 2 is not compared itself, because
    // the check against both records below already fixes the number.
    if (c.rows == 0) {
      EXPECT_TRUE(p.tables.empty());
      continue;
    }
    ASSERT_EQ(p.tables.size(), 1u);
    // The added blank is the deletion mark that starts each dBase record, blank meaning a live
    // row. The variant with its trailing blanks cut off must match too, so a short line that has a
    // line end is filled up to the full record width.
    EXPECT_EQ(p.tables[0].records, (std::vector<std::string>{" " + a, " " + b}));
  }
}

// Accepting a value must not normalise it: a logical "y" stays "y", "    .5" gains no zero and an
// empty number stays blank. "    12" fits SPAF because 12.0 still fits into six characters with
// one decimal. The TEXT value shows that an end mark or a lone CR inside a line is data; an end
// mark counts only at the end of the source.
TEST_F(SourcesTest, ReaderKeepsTheBytesOfEveryValueItAccepts) {
  struct Case {
    const char* column;
    std::string value;
  } cases[] = {
      {"SPAF", "  -0.5"}, {"SPAF", "   1.5"}, {"SPAF", "    12"}, {"SPAF", "    .5"},  {"SPAF", ""},
      {"FIELD_LEN", "-9999"}, {"FIELD_DEC", "   7"}, {"FIELD_POS", "-99"},             {"TAB_STOP", "T"},
      {"TAB_STOP", "F"},     {"TAB_STOP", "Y"},    {"TAB_STOP", "N"},                  {"TAB_STOP", "t"},
      {"TAB_STOP", "y"},     {"TAB_STOP", "?"},    {"TAB_STOP", " "},
      {"TEXT", "\x84\x94\xE1 ; \x1A \r x"},  // umlauts, sharp s and control bytes as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " [" + c.value + "]");
    const std::string l = screen("s_a", "1", {{c.column, c.value}});
    const ParsedSource p = parseSource(Half::Screens, builtinLayout(Half::Screens), l + "\r\n");
    ASSERT_EQ(p.tables.size(), 1u);
    // Comparing the whole record rather than the one column also catches a value that shifts its
    // neighbours.
    EXPECT_EQ(p.tables[0].records[0], " " + l);
  }
}

// Refusals are built for someone who has to find the place in an editor: line numbers and
// character positions count from 1. FIELD_LEN follows columns of 20 and 1 characters, hence 22-26.
// The quoted value keeps its leading blanks but loses trailing ones, so "1.5   " is reported as
// "1.5", while "abc" appears right-aligned as "  abc".
TEST_F(SourcesTest, ReaderRefusesALineWithItsNumberAndColumn) {
  const std::string ok = screen("s_a", "1");
  struct Case {
    const char* what;
    Half half;
    std::string bytes;
    const char* where;  // the beginning of it
    // Compared in full, unlike the place, so any change to the wording of a refusal has to be made
    // here as well.
    const char* fault;
  } cases[] = {
      {"longer than the layout", Half::Screens, ok + "\r\n" + ok + "x\r\n", "s_.toz, Zeile 2",
       "länger als das Format (246 statt höchstens 245 Zeichen)"},
      {"letters in a number", Half::Screens, ok + "\n" + ok + "\n" + screen("s_a", "3", {{"FIELD_LEN", "abc"}}),
       "s_.toz, Zeile 3, Spalte FIELD_LEN (Zeichen 22-26)",
       "\"  abc\" ist keine rechtsbündige Zahl mit 5 Stellen und 0 Nachkommastellen"},
      {"too many decimals", Half::Screens, screen("s_a", "1", {{"SPAF", "  1.55"}}), "s_.toz, Zeile 1, Spalte SPAF",
       "\"  1.55\" ist keine rechtsbündige Zahl mit 6 Stellen und 1 Nachkommastellen"},
      {"left-aligned number", Half::Screens, screen("s_a", "1", {{"SPAF", "1.5   "}}), "s_.toz, Zeile 1, Spalte SPAF",
       "\"1.5\" ist keine rechtsbündige Zahl mit 6 Stellen und 1 Nachkommastellen"},
      {"blank inside a number", Half::Screens, screen("s_a", "1", {{"SPAF", "  1 .5"}}), "s_.toz, Zeile 1, Spalte SPAF",
       "\"  1 .5\" ist keine rechtsbündige Zahl mit 6 Stellen und 1 Nachkommastellen"},
      {"too wide for its decimals", Half::Screens, screen("s_a", "1", {{"SPAF", "99999"}}),
       "s_.toz, Zeile 1, Spalte SPAF", "\" 99999\" ist keine rechtsbündige Zahl mit 6 Stellen und 1 Nachkommastellen"},
      {"point without decimals", Half::Screens, screen("s_a", "1", {{"FIELD_LEN", "1.0"}}),
       "s_.toz, Zeile 1, Spalte FIELD_LEN", "\"  1.0\" ist keine rechtsbündige Zahl mit 5 Stellen und 0 Nachkommastellen"},
      {"a minus alone", Half::Screens, screen("s_a", "1", {{"FIELD_DEC", "-"}}), "s_.toz, Zeile 1, Spalte FIELD_DEC",
       "\"   -\" ist keine rechtsbündige Zahl mit 4 Stellen und 0 Nachkommastellen"},
      {"no logical", Half::Screens, screen("s_a", "1", {{"TAB_STOP", "X"}}), "s_.toz, Zeile 1, Spalte TAB_STOP",
       "\"X\" ist kein logischer Wert (T, F, Y, N, ? oder leer)"},
      {"a file cut off inside its last line", Half::Sheets,
       sheet("bl_a") + "\r\n" + sheet("bl_grp").substr(0, sheet("bl_grp").size() - 3), "bl_.toz, Zeile 2",
       "unvollständig: die Datei endet nach 266 der 269 Zeichen dieser Zeile"},
      {"number in a sheet", Half::Sheets, sheet("bl_a") + "\r\n" + sheet("bl_a", {{"ZEILE", "  1.234"}}),
       "bl_.toz, Zeile 2, Spalte ZEILE", "\"   1.234\" ist keine rechtsbündige Zahl mit 8 Stellen und 2 Nachkommastellen"},
  };
  // Two cases deserve care. 99999 fills only five of SPAF's six characters, but with its decimal
  // it would be 99999.0, which needs seven. The cut-off sheet line has 269 - 3 = 266 characters
  // and no line end; filling it up like other short lines would turn bl_grp into bl_gr, a valid
  // name of another table, so the rows would land in the wrong place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The result is dropped on purpose: reaching the next statement at all means that the faulty
      // bytes were accepted.
      parseSource(c.half, builtinLayout(c.half), c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const Refusal& r) {
      // rfind with start position 0 can match only at the beginning, so this is a prefix test. It
      // lets a case leave out the character range that follows the column name.
      EXPECT_EQ(text(r.where).rfind(c.where, 0), 0u) << text(r.where);
      EXPECT_EQ(text(r.what), c.fault);
    }
  }
}

// A name from a source becomes a file name, so the check has to exclude path characters, blanks
// and letters outside ASCII. The total is limited to eight characters: s_ leaves six, so s_1_3456
// passes, and bl_ leaves five, so bl_12345 passes and bl_123456 does not. The directories' own
// names are reserved in any case of letters, since a description called s_dir would collide with
// the directory table.
TEST_F(SourcesTest, OnlyNamesThatStayInsideTheDataDirectoryBecomeTables) {
  struct Case {
    Half half;
    const char* name;
    bool ok;
  } cases[] = {
      {Half::Screens, "s_best", true},   {Half::Screens, "S_Best", true},    {Half::Screens, "s_1_3456", true},
      {Half::Screens, "s_toolong", false}, {Half::Screens, "best", false},   {Half::Screens, "s_", false},
      {Half::Screens, "", false},        {Half::Screens, "s_dir", false},    {Half::Screens, "S_DIR", false},
      {Half::Screens, "s_Temp", false},  {Half::Screens, "..\\x", false},    {Half::Screens, "s_../x", false},
      {Half::Screens, "s_a b", false},   {Half::Screens, "s_\x84", false},   {Half::Screens, "bl_b", false},
      {Half::Sheets, "bl_b", true},      {Half::Sheets, "BL_KAS", true},     {Half::Sheets, "bl_12345", true},
      {Half::Sheets, "bl_123456", false}, {Half::Sheets, "bl_dir", false},   {Half::Sheets, "s_best", false},
      {Half::Sheets, "bl_", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isTableName(c.half, c.name), c.ok) << c.name;

  // In a source, one such row refuses the whole source, with its line.
  for (const char* bad : {"best", "s_dir", "..\\x", "", "bl_b"}) {
    // bl_b is a good sheet name but still refused here, because the prefix must fit the half being
    // read.
    SCOPED_TRACE(bad);
    try {
      // The first row is valid, which shows that one bad row later on discards the rows already
      // read instead of returning them.
      parseSource(Half::Screens, builtinLayout(Half::Screens), lines({screen("s_a", "1"), screen(bad, "2")}));
      ADD_FAILURE() << "accepted";
    } catch (const Refusal& r) {
      // FNAME is the last column of the built-in screen layout: 245 characters less its 8 leave
      // 237 before it.
      EXPECT_EQ(text(r.where), "s_.toz, Zeile 2, Spalte FNAME (Zeichen 238-245)");
      EXPECT_EQ(text(r.what), "\"" + std::string(bad) +
                                  "\" ist kein Name einer Bildschirmbeschreibung (s_ und 1 bis 6 Buchstaben, "
                                  "Ziffern oder _)");
    }
  }
}

// ---- rebuild

TEST_F(SourcesTest, RebuildThenExportGivesTheSourcesBackByteForByte) {
  // In the export's order: upper-cased name, then the position as three characters.
  const std::vector<std::string> screens = {
      screen("s_aa", "-5", {{"FIELD_NAME", "KNOPF"}, {"FIELD_TYPE", "P"}, {"SPAF", "  -0.5"}, {"HOT", "  20.0"}}),
      screen("S_aa", "-10"),
      screen("s_aa", "0", {{"FIELD_LEN", "12"}, {"TAB_STOP", "T"}}),
      screen("s_aa", "7", {{"TEXT", cp("Bestätigen: Größe ß")}, {"ZAHL_FORM", "F3"}}),
      screen("s_bb", "1", {{"FIELD_TYPE", "B"}, {"TEXT", "\xE1\x84\x94"}}),
  };
  // bl_zz stands before bl_aa on purpose. Sheets are exported in directory order without sorting,
  // so only an unsorted source can show that the order survives.
  const std::vector<std::string> sheets = {
      sheet("bl_zz", {{"SEITE", "1"}, {"TEXT", cp("Rechnung für")}, {"TFONT", "3"}, {"ZEILE", "  -1.50"}}),
      sheet("bl_zz", {{"FELD", "&Trim(name)"}, {"SPALTE", "12.25"}}),
      sheet("bl_aa", {{"SEITE", "e"}}),
  };
  // Read from LF lines with an end mark, written back as CR LF without one.
  std::string screensLf;
  // Reading LF and writing CR LF makes sure that the export really rewrote the file; the input
  // left untouched would fail the comparison below.
  for (const auto& l : screens) screensLf += l + "\n";
  write("s_.toz", screensLf + "\x1A");
  write("bl_.toz", lines(sheets));

  const RebuildResult r = rebuildDescriptions();
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  std::vector<std::pair<std::string, long>> written, dirs;
  for (const auto& t : r.tables) written.emplace_back(t.name, t.rows);
  for (const auto& d : r.directories) dirs.emplace_back(d.name, d.rows);
  // S_aa counts towards s_aa, which gives four rows. The list follows the first appearance of each
  // name, screens before sheets.
  EXPECT_EQ(written, (std::vector<std::pair<std::string, long>>{{"s_aa", 4}, {"s_bb", 1}, {"bl_zz", 2}, {"bl_aa", 1}}));
  // A change of case alone starts no new run: s_aa, S_aa, s_aa, s_aa, s_bb makes two directory
  // rows, not four.
  EXPECT_EQ(dirs, (std::vector<std::pair<std::string, long>>{{"s_dir", 2}, {"bl_dir", 2}}));
  // The rows went into the tables as they stood.
  EXPECT_EQ(records("s_aa.dbf"), (std::vector<std::string>{screens[0], screens[1], screens[2], screens[3]}));
  EXPECT_EQ(records("bl_zz.dbf"), (std::vector<std::string>{sheets[0], sheets[1]}));
  EXPECT_EQ(records("s_dir.dbf")[0].substr(0, 8), "s_aa    ");

  const ExportResult e = exportTextSources(true, true);
  ASSERT_TRUE(e.ok) << text(e.refusal.message());
  EXPECT_TRUE(e.warnings.empty());
  ASSERT_EQ(e.sources.size(), 2u);
  EXPECT_EQ(e.sources[0].name, "s_.toz");
  EXPECT_EQ(e.sources[0].rows, 5);
  EXPECT_EQ(e.sources[1].name, "bl_.toz");
  EXPECT_EQ(e.sources[1].rows, 3);
  // The row spelled S_aa must come back in that spelling, so the export may use the upper-cased
  // name for sorting but not write it.
  EXPECT_EQ(read("s_.toz"), lines(screens));
  EXPECT_EQ(read("bl_.toz"), lines(sheets));
  // The work files stay for the next export.
  for (const char* f : {"s_.dbf", "bl_.dbf", "xtemp.ntx"}) EXPECT_TRUE(fs::exists(path(f))) << f;
}

TEST_F(SourcesTest, RebuildRunsNamesAndDirectories) {
  // Rows of one table apart start a second run: one table, listed twice in a new directory.
  write("bl_.toz", lines({sheet("bl_a", {{"NA", "1"}}), sheet("bl_b"), sheet("bl_a", {{"NA", "2"}})}));
  // Names differing only in case are one table, its file in lower case; an existing table is
  // replaced under its own name.
  write("s_.toz", lines({screen("s_Abc", "1"), screen("S_ABC", "2"), screen("s_xy", "1")}));
  // The file on disk differs from the source's s_xy in the case of both name and extension. On a
  // case-sensitive file system a plain lookup would miss it and leave two files for one
  // description.
  directory("S_Xy.DBF", {});  // any table will do: it is replaced
  table("s_other.dbf", builtinLayout(Half::Screens), {screen("s_other", "1")});
  const auto other = read("s_other.dbf");

  const RebuildResult r = rebuildDescriptions();
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  std::vector<std::string> written;
  for (const auto& t : r.tables) written.push_back(t.name + " " + std::to_string(t.rows));
  EXPECT_EQ(written, (std::vector<std::string>{"s_abc 2", "S_Xy 1", "bl_a 2", "bl_b 1"}));
  // Both runs of bl_a end up in one table in source order, although bl_b stood between them.
  EXPECT_EQ(records("bl_a.dbf"), (std::vector<std::string>{sheet("bl_a", {{"NA", "1"}}), sheet("bl_a", {{"NA", "2"}})}));
  EXPECT_EQ(records("S_Xy.DBF"), (std::vector<std::string>{screen("s_xy", "1")}));
  // No second file may appear beside S_Xy.DBF.
  EXPECT_FALSE(fs::exists(path("s_xy.dbf")));
  EXPECT_FALSE(fs::exists(path("s_Abc.dbf")));
  std::vector<std::string> listed;
  for (const auto& rec : records("bl_dir.dbf")) listed.push_back(std::string(trimRight(rec.substr(0, 8))));
  // The repeated entry is part of the contract, not a leftover: the export walks the directory and
  // collects a table once for each time it is listed.
  EXPECT_EQ(listed, (std::vector<std::string>{"bl_a", "bl_b", "bl_a"}));
  listed.clear();
  for (const auto& rec : records("s_dir.dbf")) listed.push_back(std::string(trimRight(rec.substr(0, 8))));
  // The directory keeps the spelling of the first row, s_Abc, while the table's file is s_abc.
  EXPECT_EQ(listed, (std::vector<std::string>{"s_Abc", "s_xy"}));
  // A table the source does not name stays as it was.
  EXPECT_EQ(read("s_other.dbf"), other);

  // An existing directory gets no rows, not even for a table new in the source; an empty source
  // writes no table; a missing source leaves its half alone.
  const auto screenDir = read("s_dir.dbf");
  write("s_.toz", lines({screen("s_new", "1")}));
  write("bl_.toz", "");
  // Removing only the sheet directory sets the two halves apart: s_dir exists and must not be
  // touched, bl_dir is missing and must be created.
  fs::remove(path("bl_dir.dbf"));
  const RebuildResult again = rebuildDescriptions();
  ASSERT_TRUE(again.ok) << text(again.refusal.message());
  ASSERT_EQ(again.tables.size(), 1u);
  EXPECT_EQ(again.tables[0].name, "s_new");
  ASSERT_EQ(again.directories.size(), 1u);
  EXPECT_EQ(again.directories[0].name, "bl_dir");
  // The empty source still counts as present, so its directory is created, with no rows.
  EXPECT_EQ(again.directories[0].rows, 0);
  EXPECT_TRUE(records("bl_dir.dbf").empty());
  // s_new now has a table but no directory row. An export would not collect it until somebody
  // enters it in the directory.
  EXPECT_EQ(read("s_dir.dbf"), screenDir);

  fs::remove(path("s_.toz"));
  fs::remove(path("bl_.toz"));
  fs::remove(path("s_dir.dbf"));
  // With neither source there is nothing to do, and that is a success, not a refusal. The removed
  // s_dir must not come back, because a directory is created only along with its source.
  const RebuildResult none = rebuildDescriptions();
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.tables.empty());
  EXPECT_TRUE(none.directories.empty());
  EXPECT_FALSE(fs::exists(path("s_dir.dbf")));
}

TEST_F(SourcesTest, BackupsAreTakenFirstAndReplaceTheirPredecessors) {
  table("s_a.dbf", builtinLayout(Half::Screens), {screen("s_a", "1", {{"TEXT", "alt"}})});
  table("S_B.DBF", builtinLayout(Half::Screens), {screen("s_b", "1")});
  // An older backup under the name that S_B.DBF will need; it has to be overwritten rather than
  // stop the rebuild.
  write("S_B.BUP", "stale");
  table("bl_x.dbf", builtinLayout(Half::Sheets), {sheet("bl_x")});
  write("other.dbf", "not a description");
  write("s_a.txt", "not a table");
  // Taken before the source is written and before the rebuild, so it holds the exact bytes that
  // the backups must contain.
  const auto before = snapshot();
  write("s_.toz", lines({screen("s_a", "1", {{"TEXT", "neu"}})}));

  const RebuildResult r = rebuildDescriptions();
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  // All description tables present are backed up, not just those the source replaces: the source
  // names s_a alone, yet bl_x and S_B are saved too. other.dbf gets no backup because its name is
  // not that of a description.
  EXPECT_EQ(r.backups, (std::vector<std::string>{"bl_x.bup", "S_B.BUP", "s_a.bup"}));
  // Each backup holds the table as it was before the rebuild, under its old name when it had one.
  EXPECT_EQ(read("s_a.bup"), before.at("s_a.dbf"));
  EXPECT_EQ(read("S_B.BUP"), before.at("S_B.DBF"));
  EXPECT_EQ(read("bl_x.bup"), before.at("bl_x.dbf"));
  // s_dir.dbf is new here and has no backup, since it did not exist when the backups were made.
  // There is no bl_dir.dbf because there was no sheet source.
  EXPECT_EQ(files(), (std::vector<std::string>{"S_B.BUP", "S_B.DBF", "bl_x.bup", "bl_x.dbf", "other.dbf", "s_.toz",
                                               "s_a.bup", "s_a.dbf", "s_a.txt", "s_dir.dbf"}));
  EXPECT_EQ(records("s_a.dbf")[0], screen("s_a", "1", {{"TEXT", "neu"}}));

  // The next rebuild's backups replace these: now the directory is a table of its own.
  const auto rebuilt = read("s_a.dbf");
  ASSERT_TRUE(rebuildDescriptions().ok);
  // Only one generation is kept: after the second run the backup holds the rebuilt table, and the
  // row with "alt" is gone for good.
  EXPECT_EQ(read("s_a.bup"), rebuilt);
  EXPECT_TRUE(fs::exists(path("s_dir.bup")));
}

// The program's rebuild: a sheet source that cannot be read leaves the sheets as they are and
// never blocks the screens; with both sources bad nothing changes.
TEST_F(SourcesTest, EachHalfIsRebuiltOnItsOwn) {
  table("s_a.dbf", builtinLayout(Half::Screens), {screen("s_a", "1", {{"TEXT", "alt"}})});
  table("bl_a.dbf", builtinLayout(Half::Sheets), {sheet("bl_a")});
  write("s_.toz", lines({screen("s_a", "1"), screen("s_b", "1")}));
  write("bl_.toz", lines({sheet("bl_a"), sheet("bl_a", {{"TFONT", "x"}})}));
  RebuildInput in;
  // Without this setting a fault in either source refuses the whole rebuild, as
  // ARefusedRebuildChangesNothing checks.
  in.eachHalfOnItsOwn = true;
  // Narrows a snapshot to the sheet half: source, table, directory and backup all start with bl_.
  // A stray bl_a.bup would therefore show up as a difference.
  auto sheets = [&] {
    auto s = snapshot();
    std::erase_if(s, [](const auto& f) { return !f.first.starts_with("bl_"); });
    return s;
  };
  // Must come after both sources are written, or the comparison would report the test's own
  // changes.
  auto before = sheets();
  RebuildResult r = rebuildDescriptions(in);
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  // ok stays true although a half was left out, so a caller has to look at skipped as well to
  // learn that the sheets were not rebuilt.
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_EQ(text(r.skipped.front().message()),
            "bl_.toz, Zeile 2, Spalte TFONT (Zeichen 134-134): \"x\" ist keine rechtsbündige Zahl mit 1 Stellen und 0 "
            "Nachkommastellen");
  EXPECT_EQ(sheets(), before);
  EXPECT_EQ(records("s_a.dbf"), (std::vector<std::string>{screen("s_a", "1")}));
  // The screens went through the full rebuild, including their backup of the old table.
  EXPECT_EQ(read("s_a.bup").find("alt") != std::string::npos, true);

  // The sheet source is still faulty from above; with a position of "x" the screens are now bad
  // too, and with no half left to rebuild the call fails as a whole.
  write("s_.toz", lines({screen("s_a", "x")}));
  const auto all = snapshot();
  r = rebuildDescriptions(in);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(snapshot(), all);
}

TEST_F(SourcesTest, ARefusedRebuildChangesNothing) {
  // The screen source is good throughout, and its rows differ from the existing table. If the
  // rebuild wrote screens before it had read the sheets, s_a would change and the snapshots would
  // differ.
  table("s_a.dbf", builtinLayout(Half::Screens), {screen("s_a", "1", {{"TEXT", "alt"}})});
  table("bl_a.dbf", builtinLayout(Half::Sheets), {sheet("bl_a")});
  write("s_.toz", lines({screen("s_a", "1"), screen("s_b", "1")}));
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"a fault in the second source",
       [&] { write("bl_.toz", lines({sheet("bl_a"), sheet("bl_a"), sheet("bl_a", {{"TFONT", "x"}})})); },
       "bl_.toz, Zeile 3, Spalte TFONT (Zeichen 134-134): \"x\" ist keine rechtsbündige Zahl mit 1 Stellen und 0 "
       "Nachkommastellen"},
      {"a source that is not readable",
       [&] {
         write("bl_.toz", lines({sheet("bl_a")}));
         fs::permissions(path("bl_.toz"), fs::perms::none);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // The check follows arrange, so as root the file is still left without permissions; the reset
    // after the loop covers that path too.
    if (c.message == nullptr && ::geteuid() == 0) continue;  // root reads anything
    // Taken after arrange, so the case's own writes are not counted as changes made by the
    // rebuild.
    const auto before = snapshot();
    const RebuildResult r = rebuildDescriptions();
    EXPECT_FALSE(r.ok);
    if (c.message) {
      EXPECT_EQ(text(r.refusal.message()), c.message);
    }
    EXPECT_EQ(snapshot(), before);
  }
  // Access has to be restored first, since an ordinary user could not open the file for writing.
  // With the good sheet source written next, only a table in use can still cause a refusal.
  fs::permissions(path("bl_.toz"), fs::perms::owner_all);
  write("bl_.toz", lines({sheet("bl_a")}));

  // A table in use elsewhere: nothing is replaced and no backup is written, until it is free.
  {
    const auto before = snapshot();
    // s_a is one of the tables to be replaced. Its being in use has to be noticed before the first
    // backup is written, or the snapshot below would contain new .bup files.
    Holder other(path("s_a.dbf"));
    const RebuildResult r = rebuildDescriptions();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(text(r.refusal.message()), "s_a.dbf: wird gerade benutzt (an diesem oder einem anderen Arbeitsplatz)");
    EXPECT_EQ(snapshot(), before);
  }
  // The same when this program has it open in a work area.
  {
    rt::db::AreaGuard g(5);
    // The last argument opens the table shared, and even that must block a rebuild, which would
    // otherwise replace the file under an open work area.
    ASSERT_TRUE(rt::db::useArea(false, "", "bl_a", "", true));
    const auto before = snapshot();
    EXPECT_FALSE(rebuildDescriptions().ok);
    EXPECT_EQ(snapshot(), before);
    // The guard only selects the area and does not close what was opened in it, so the table has
    // to be released by hand before the final rebuild.
    rt::db::areas().current().close();
  }
  // Same sources, nothing held any more: success here shows that the refusals above came from the
  // tables in use and left nothing behind that blocks a later run.
  const RebuildResult r = rebuildDescriptions();
  EXPECT_TRUE(r.ok) << text(r.refusal.message());
  EXPECT_EQ(records("s_a.dbf"), (std::vector<std::string>{screen("s_a", "1")}));
}

TEST_F(SourcesTest, TheTemplateInTheDataDirectoryGivesTheLayout) {
  // A template whose text is shorter and whose name column is wider than the built-in ones.
  std::vector<rt::db::FieldDesc> fields = builtinLayout(Half::Screens).fields();
  // With TEXT and FNAME both at 10, TEXT covers characters 98-107 and FNAME 108-117, instead of
  // 98-237 and 238-245.
  for (auto& f : fields) {
    if (f.name == "TEXT") f.len = 10;
    if (f.name == "FNAME") f.len = 10;
  }
  const rt::db::Layout l(fields);
  // An empty s_best is enough, since only its structure is used, not its rows.
  table("s_best.dbf", l, {});
  const std::string prefix = screen("s_x", "1").substr(0, 97);  // the columns before TEXT
  // "kurz" is filled to the ten characters of TEXT, and the name may end early because the line
  // has a line end.
  write("s_.toz", prefix + "kurz      s_x\r\n");
  const RebuildResult r = rebuildDescriptions();
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  // A new table takes over the template's structure; the built-in layout would give longer
  // records.
  EXPECT_EQ(rt::db::DbfTable::readLayout(path("s_x.dbf")).recordLength(), l.recordLength());
  EXPECT_EQ(records("s_x.dbf")[0], prefix + "kurz      s_x       ");

  // A name too long for a file of eight characters is refused, not cut.
  write("s_.toz", prefix + "kurz      s_toolong\r\n");
  // s_toolong has nine characters and fits the ten-character column, so the refusal comes from the
  // rule for names and not from the width of the line.
  const RebuildResult refused = rebuildDescriptions();
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(text(refused.refusal.where), "s_.toz, Zeile 1, Spalte FNAME (Zeichen 108-117)");
}

TEST_F(SourcesTest, PythonDbfReadsARebuiltTable) {
  // An independent reader is needed to show that the tables are valid beyond this program's own
  // code; without it there is nothing to compare.
  if (std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3-dbf not installed";
  write("s_.toz", lines({screen("s_um", "12", {{"TEXT", cp("Größe über Maß")}, {"SPAF", "  -0.5"}, {"TAB_STOP", "T"}})}));
  ASSERT_TRUE(rebuildDescriptions().ok);
  // The script decodes with cp850, the code page in which cp() stored the umlauts; another one
  // would print different letters.
  write("read.py",
        "import sys, dbf\n"
        "t = dbf.Table(sys.argv[1], codepage='cp850')\n"
        "t.open()\n"
        "print(t.structure())\n"
        "for r in t: print(r.text.rstrip(), r.field_pos, r.spaf, r.tab_stop, r.fname.rstrip())\n");
  std::string out;
  // If the process cannot be started, out stays empty and the comparison below fails.
  if (std::FILE* p = ::popen(("/usr/bin/python3 " + path("read.py") + " " + path("s_um.dbf")).c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  // The first line pins the field order, types and widths of the built-in screen layout, so a
  // change to that layout has to be repeated here.
  EXPECT_EQ(out,
            "['field_name C(20)', 'field_type C(1)', 'field_len N(5,0)', 'field_dec N(4,0)', 'field_pos N(3,0)', "
            "'spaf N(6,1)', 'zeif N(6,1)', 'brf N(6,1)', 'hof N(6,1)', 'spat N(6,1)', 'zeit N(6,1)', 'brt N(6,1)', "
            "'hot N(6,1)', 'tab_stop L', 'zahl_form C(15)', 'text C(140)', 'fname C(8)']\n"
            "Größe über Maß 12 -0.5 True s_um\n");
}

// ---- export

TEST_F(SourcesTest, ExportOrdersCollectsAndNamesRows) {
  const rt::db::Layout sl = builtinLayout(Half::Screens);
  // Rows without a name take that of the table they were collected from. The flags mark the sixth
  // row, "weg", as deleted.
  table("s_x.dbf", sl,
        {screen("", "0"), screen("", "-10"), screen("s_x", "-5"), screen("", "3", {{"TEXT", "a"}}),
         screen("", "3", {{"TEXT", "b"}}), screen("", "4", {{"TEXT", "weg"}}),
         // collected from s_x, it names s_y and keeps that name
         screen("s_y", "1")},
        {false, false, false, false, false, true, false});
  // Five directory rows, each with its own outcome: s_x is collected, the blank row is passed over
  // without a warning, S_DIR and s_gone are skipped with one, and the last entry lists s_x again
  // despite its trailing blanks.
  directory("s_dir.dbf", {"s_x", "", "S_DIR", "s_gone", "s_x  "});
  table("bl_b.dbf", builtinLayout(Half::Sheets), {sheet("", {{"NA", "1"}}), sheet("bl_b", {{"NA", "2"}})});
  table("bl_a.dbf", builtinLayout(Half::Sheets), {sheet("", {{"NA", "3"}})});
  directory("bl_dir.dbf", {"bl_b", "bl_a", "bl_b"});

  const ExportResult r = exportTextSources(true, true);
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  std::vector<std::string> warnings;
  for (const auto& w : r.warnings) warnings.push_back(text(w));
  // Record numbers count every directory row, the silent blank one included, so S_DIR is record 3.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "s_dir.dbf, Satz 3: \"S_DIR\" ist kein Name einer Bildschirmbeschreibung, übersprungen",
                          "s_dir.dbf, Satz 4: \"s_gone\" nennt keine Tabelle, übersprungen"}));
  // s_x listed twice: its rows twice, each equal key in the order collected; "-05" sorts before
  // "-10", both before "000"; the deleted row is not there.
  const std::string a = screen("s_x", "3", {{"TEXT", "a"}}), b = screen("s_x", "3", {{"TEXT", "b"}});
  // Seven rows less the deleted one make six, collected twice to give twelve. Sorting on the text
  // puts -5 before -10 because "-05" and "-10" first differ at the second character, 0 against 1.
  // Rows with equal keys keep their order of collection, which gives a, b, a, b and not a, a, b,
  // b.
  EXPECT_EQ(read("s_.toz"), lines({screen("s_x", "-5"), screen("s_x", "-5"), screen("s_x", "-10"), screen("s_x", "-10"),
                                    screen("s_x", "0"), screen("s_x", "0"), a, b, a, b, screen("s_y", "1"),
                                    screen("s_y", "1")}));
  // Sheets in the order of the directory and of the rows, unsorted.
  EXPECT_EQ(read("bl_.toz"), lines({sheet("bl_b", {{"NA", "1"}}), sheet("bl_b", {{"NA", "2"}}), sheet("bl_a", {{"NA", "3"}}),
                                     sheet("bl_b", {{"NA", "1"}}), sheet("bl_b", {{"NA", "2"}})}));

  // The row that names s_y goes into s_y at the next rebuild.
  const RebuildResult rebuilt = rebuildDescriptions();
  ASSERT_TRUE(rebuilt.ok) << text(rebuilt.refusal.message());
  // The double listing of s_x has become real rows: each export and rebuild with a repeated entry
  // multiplies them.
  EXPECT_EQ(records("s_y.dbf"), (std::vector<std::string>{screen("s_y", "1"), screen("s_y", "1")}));

  // Only one half when asked: the other source stays as it is; neither asked, nothing written.
  const auto exported = snapshot();
  ASSERT_TRUE(exportTextSources(false, false).ok);
  // With both halves switched off the call succeeds, and not even the work files change.
  EXPECT_EQ(snapshot(), exported);
  // A marker that is no valid source, so any write to the sheet half would be noticed.
  write("bl_.toz", "unberührt");
  const ExportResult screensOnly = exportTextSources(true, false);
  ASSERT_TRUE(screensOnly.ok);
  ASSERT_EQ(screensOnly.sources.size(), 1u);
  EXPECT_EQ(read("bl_.toz"), "unberührt");
}

TEST_F(SourcesTest, ExportTakesColumnsByNameAndWritesTrueAsT) {
  // Another tool's table: a column the template lacks, one it has at another width, a logical
  // stored as "Y" and as "n", and no TEXT column at all.
  const rt::db::Layout odd({{"FIELD_NAME", 'C', 20, 0},
                            {"EXTRA", 'C', 5, 0},
                            {"FIELD_LEN", 'N', 3, 0},
                            {"TAB_STOP", 'L', 1, 0},
                            {"FIELD_POS", 'N', 3, 0},
                            {"FNAME", 'C', 8, 0}});
  // Each literal is one record of 20 + 5 + 3 + 1 + 3 + 8 = 40 characters in the order of the odd
  // layout. EXTRA holds visible letters, so copying by position instead of by name would push them
  // into FIELD_LEN.
  table("s_odd.dbf", odd,
        {std::string("NAME") + std::string(16, ' ') + "xxxxx" + " 12" + "Y" + "  1" + "s_odd   ",
         std::string(20, ' ') + "yyyyy" + "   " + "n" + "  2" + "s_odd   "});
  directory("s_dir.dbf", {"s_odd"});
  const ExportResult r = exportTextSources(true, false);
  ASSERT_TRUE(r.ok) << text(r.refusal.message());
  // FIELD_LEN is widened from three to five characters and a blank one becomes 0. "Y" and "n" are
  // written as T and F, while columns the table lacks come out as screen() fills them by default.
  EXPECT_EQ(read("s_.toz"), lines({screen("s_odd", "1", {{"FIELD_NAME", "NAME"}, {"FIELD_LEN", "12"}, {"TAB_STOP", "T"}}),
                                    screen("s_odd", "2", {{"FIELD_LEN", "0"}, {"TAB_STOP", "F"}})}));
}

TEST_F(SourcesTest, ARefusedExportWritesNoSource) {
  // The screen half is complete and could be exported in the first two cases. That s_.toz still
  // keeps "alt" shows that no source is written until both halves have been collected.
  table("s_a.dbf", builtinLayout(Half::Screens), {screen("s_a", "1")});
  directory("s_dir.dbf", {"s_a"});
  table("bl_a.dbf", builtinLayout(Half::Sheets), {sheet("bl_a")});
  write("s_.toz", "alt");
  write("bl_.toz", "alt");

  struct Case {
    const char* what;
    std::function<void()> arrange, undo;
    const char* message;
  } cases[] = {
      {"no sheet directory", [] {}, [] {}, "bl_dir.dbf: fehlt"},
      {"a listed table held exclusively elsewhere",
       [&] {
         // This directory stays for the next case as well. The case before it needs bl_dir.dbf to
         // be missing, so the order of the cases matters.
         directory("bl_dir.dbf", {"bl_a"});
         rt::db::AreaGuard g(30);
         // Opened exclusively, as the false at the end says. The table stays open in area 30 after
         // the guard is gone, so it is still held when the export runs; the undo step closes it.
         rt::db::useArea(false, "", "bl_a", "", false);
       },
       [] {
         rt::db::AreaGuard g(30);
         rt::db::areas().current().close();
       },
       "bl_a.dbf: wird an einem anderen Arbeitsplatz exklusiv benutzt"},
      {"work area 17 taken",
       [&] {
         rt::db::AreaGuard g(17);
         // A shared open of s_a would not hinder reading it. The refusal comes from the area being
         // occupied, because the export needs area 17 and will not close a table that someone else
         // opened there.
         rt::db::useArea(false, "", "s_a", "", true);
       },
       [] {
         rt::db::AreaGuard g(17);
         EXPECT_TRUE(rt::db::areas().current().used());  // left as it was
         rt::db::areas().current().close();
       },
       "Arbeitsbereich 17: ist belegt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    // Selected after arrange, so that area 3 is the known starting point; the export must select
    // it again even when it gives up halfway.
    rt::db::areas().select(3);
    const ExportResult r = exportTextSources(true, true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(text(r.refusal.message()), c.message);
    EXPECT_TRUE(r.sources.empty());
    EXPECT_EQ(read("s_.toz"), "alt");
    EXPECT_EQ(read("bl_.toz"), "alt");
    EXPECT_EQ(rt::db::areas().selected(), 3);
    // Releases the area before the next case, whose expected refusal would otherwise be hidden by
    // this one.
    c.undo();
  }
}

}  // namespace
}  // namespace sv::descriptions::test
