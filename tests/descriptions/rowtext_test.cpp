// Description rows as tab-separated text (svcli rows): shown and read back without a byte changed,
// new tables made from the template and listed, and every value that does not fit refused with
// its line and column before anything is written.
#include "descriptions/rowtext.h"

#include "fixture.h"

namespace sv::descriptions::test {
namespace {

using RowTextTest = SourcesTest;

TEST_F(RowTextTest, RowsShownAndReadBackLeaveTheTableAsItWas) {
  // The text holds what could break a tab-separated line: a tab, a backslash, a control character
  // and letters outside ASCII. The numbers are padded as they are stored, because the records are
  // compared byte for byte later.
  const std::vector<std::string> rows = {
      screen("s_a", "-5", {{"FIELD_NAME", "KNOPF"}, {"FIELD_TYPE", "P"}, {"SPAF", "  -0.5"}, {"TAB_STOP", "T"},
                           {"TEXT", cp("Größe\t\\ \x01 ü")}}),
      screen("s_a", "300", {{"FIELD_LEN", "12"}, {"BRT", " 310.0"}}),
  };
  table("s_a.dbf", builtinLayout(Half::Screens), rows);
  directory("s_dir.dbf", {"s_a"});
  const std::string shown = tableAsText("s_a");
  EXPECT_EQ(shown.substr(0, shown.find('\n')),
            "FIELD_NAME\tFIELD_TYPE\tFIELD_LEN\tFIELD_DEC\tFIELD_POS\tSPAF\tZEIF\tBRF\tHOF\tSPAT\tZEIT\tBRT\tHOT\tTAB_STOP\t"
            "ZAHL_FORM\tTEXT\tFNAME");
  // Blank columns come out empty and numbers lose their padding. In the text the tab becomes \t,
  // the backslash is doubled and the byte 1 becomes \x01, so that one record stays one line.
  EXPECT_NE(shown.find("KNOPF\tP\t\t\t-5\t-0.5\t\t\t\t\t\t\t\tT\t\tGröße\\t\\\\ \\x01 ü\ts_a\n"), std::string::npos) << shown;

  const auto before = read("s_a.dbf");
  // Replacing must leave 2 rows, not 4. The directory already lists s_a, so it gains no entry.
  const LoadedRows r = loadTableText("s_a", shown, true);
  EXPECT_EQ(r.rows, 2);
  EXPECT_EQ(r.listedIn, "");
  EXPECT_EQ(records("s_a.dbf"), rows);
  EXPECT_EQ(tableAsText("s_a"), shown);
}

TEST_F(RowTextTest, NewRowsGoIntoANewTableThatItsDirectoryThenLists) {
  // Covers what the reader accepts: column names in lower case, an empty line, and a line ending
  // in CR LF.
  const std::string given =
      "field_type\tFIELD_POS\tTEXT\tSPAT\tTAB_STOP\tFNAME\n"
      "T\t1\tGrüße\t5\tF\ts_term\n"
      "\n"
      "C\t2\tDatum\t-0.5\tT\r\n";  // fewer values than columns: the rest stay blank
  // The table's file gets the name in lower case, while the directory keeps the spelling given
  // here.
  LoadedRows r = loadTableText("S_Term", given, false);
  EXPECT_EQ(r.rows, 2);
  EXPECT_EQ(r.listedIn, "s_dir");
  EXPECT_EQ(records("s_term.dbf"),
            (std::vector<std::string>{
                screen("s_term", "1", {{"FIELD_TYPE", "T"}, {"TEXT", cp("Grüße")}, {"SPAT", "5.0"}, {"TAB_STOP", "F"}}),
                screen("", "2", {{"FIELD_TYPE", "C"}, {"TEXT", "Datum"}, {"SPAT", "-0.5"}, {"TAB_STOP", "T"}})}));
  EXPECT_EQ(records("s_dir.dbf")[0].substr(0, 8), "S_Term  ");

  // Appending again: the table grows and the directory, which lists it, does not.
  r = loadTableText("s_term", "FIELD_POS\n3\n", false);
  // The count is that of the whole table: the 2 rows from before and the new one.
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(r.listedIn, "");
  EXPECT_EQ(records("s_dir.dbf").size(), 1u);

  // A sheet goes to the sheet directory, with the sheet layout.
  r = loadTableText("bl_neu", "SEITE\tZEILE\n1\t12.5\n", false);
  EXPECT_EQ(r.listedIn, "bl_dir");
  // Numbers are filled up to the decimals of their column, so 12.5 is stored as 12.50.
  EXPECT_EQ(records("bl_neu.dbf"), (std::vector<std::string>{sheet("", {{"SEITE", "1"}, {"ZEILE", "12.50"}})}));
}

TEST_F(RowTextTest, AValueThatDoesNotFitIsRefusedAndNothingIsWritten) {
  table("s_a.dbf", builtinLayout(Half::Screens), {screen("s_a", "1")});
  struct Case {
    const char* table;
    std::string text;
    const char* message;
  } cases[] = {
      {"s_a", "FIELD_POS\tGIBTS\n1\t2\n", "Zeile 1: die Spalte \"GIBTS\" gibt es in der Tabelle nicht"},
      {"s_a", "FIELD_POS\tfield_pos\n", "Zeile 1: die Spalte FIELD_POS steht zweimal da"},
      {"s_a", "FIELD_POS\n1\n1\t2\n", "Zeile 3: mehr Werte als Spalten in der Kopfzeile"},
      {"s_a", "FIELD_TYPE\nTT\n", "Zeile 2, Spalte FIELD_TYPE: länger als 1 Zeichen"},
      {"s_a", "SPAF\n1.55\n", "Zeile 2, Spalte SPAF: \"1.55\" passt nicht als Zahl mit 6 Stellen und 1 Nachkommastellen"},
      {"s_a", "FIELD_POS\n1000\n", "Zeile 2, Spalte FIELD_POS: \"1000\" passt nicht als Zahl mit 3 Stellen und 0 Nachkommastellen"},
      {"s_a", "FIELD_POS\n1e2\n", "Zeile 2, Spalte FIELD_POS: \"1e2\" passt nicht als Zahl mit 3 Stellen und 0 Nachkommastellen"},
      {"s_a", "TAB_STOP\nja\n", "Zeile 2, Spalte TAB_STOP: \"ja\" ist kein logischer Wert (T, F, Y, N, ? oder leer)"},
      {"s_a", "TEXT\na\\qb\n", "Zeile 2, Spalte TEXT: unbekanntes Zeichen nach \\ (\\\\ \\t \\r \\n \\xNN)"},
      {"s_a", "TEXT\n日\n", "Zeile 2, Spalte TEXT: enthält ein Zeichen, das Codepage 850 nicht kennt"},
      {"best", "TEXT\nx\n", "best: ist kein Name einer Bildschirm- oder Blattbeschreibung"},
      {"s_dir", "NAME\nx\n", "s_dir: ist kein Name einer Bildschirm- oder Blattbeschreibung"},
  };
  // Taken of the whole directory, so that a new table or a directory entry left by a refused load
  // shows up as well.
  const auto before = snapshot();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Appending and replacing must refuse with the same words, and replacing must not have emptied
    // the table first.
    for (bool replace : {false, true}) {
      try {
        loadTableText(c.table, c.text, replace);
        ADD_FAILURE() << "accepted";
      } catch (const Refusal& r) {
        EXPECT_EQ(r.message().toUtf8(), c.message);
      }
    }
  }
  EXPECT_EQ(snapshot(), before);

  // A table in use elsewhere is not replaced.
  Holder other(path("s_a.dbf"));
  // The text itself is valid, so the refusal can only come from the child process that holds the
  // table open.
  try {
    loadTableText("s_a", "FIELD_POS\n2\n", true);
    ADD_FAILURE() << "replaced";
  } catch (const Refusal& r) {
    EXPECT_EQ(r.message().toUtf8(), "s_a.dbf: wird gerade benutzt (an diesem oder einem anderen Arbeitsplatz)");
  }
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace sv::descriptions::test
