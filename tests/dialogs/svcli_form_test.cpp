// svcli form, run as a maintainer runs it: the JSON lines, the exit codes and the report on stderr.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formfixture.h"

namespace sv::dialogs::test {
namespace {

// What one svcli process left behind. rc stays -1 when the pipe could not be opened or the command
// did not exit normally, which matches none of the codes the tests expect.
struct Outcome {
  int rc = -1;
  std::vector<std::string> lines;
  std::string err;
  // The first output line that holds every one of the parts.
  std::string line(std::initializer_list<std::string> parts) const {
    // The parts may stand in any order in the line. With no match the result is an empty string: a
    // find on it yields npos, so a missing record fails its expectation, and comparing with ""
    // asserts that a record is absent.
    for (const auto& l : lines) {
      bool all = true;
      for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
      if (all) return l;
    }
    return {};
  }
};

// Single quotes keep the shell from expanding anything inside. A quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. The expressions passed
// to --run need this, since they hold blanks, brackets and quotes.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Each test writes its tables and description in this process, then lets svcli read them as a
// separate process. Open work areas and settings are not shared between the two; what they have in
// common is the files in dir.
class SvcliForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("sv_svcli_form_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Tables are created by bare name, so the default directory has to be set before a test writes
    // anything. The trailing slash is part of the value because a file name follows it.
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir.string() + "/")));
  }
  void TearDown() override {
    // The areas are closed before the directory goes, so that no table is still open when its file
    // is removed.
    rt::db::areas().closeAll();
    rt::sys::resetSettings();
    fs::remove_all(dir);
  }
  // Runs svcli form from inside dir, which is why the tests can pass "--data ." and relative
  // names. The pipe carries stdout alone; stderr goes to a file, so the JSON lines and the report
  // never mix.
  Outcome run(const std::vector<std::string>& args) {
    std::string cmd = "cd " + quoted(dir.string()) + " && " + SV_SVCLI + " form";
    for (const auto& a : args) cmd += " " + quoted(a);
    // The shell truncates this file at each start, so a test that runs svcli several times sees
    // the stderr of the latest run alone.
    const std::string errFile = (dir / "stderr.txt").string();
    Outcome r;
    std::FILE* p = ::popen((cmd + " 2>" + quoted(errFile)).c_str(), "r");
    if (!p) return r;
    // The pipe is read to its end before pclose waits for the process. The other way round, a
    // child with more output than the pipe holds could block while this side waits for it.
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    // WEXITSTATUS has a meaning only after a normal exit, so any other end of the shell is
    // reported as -1.
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // getline drops the line feeds and yields no empty string after the last one, so lines.back()
    // is the last record written.
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
  }
  fs::path dir;
};

TEST_F(SvcliForm, DumpsTheFormAndEveryWindow) {
  writeDescription("s_demo", {{.type = "m", .pos = 1},
                              {.type = "t", .pos = 2, .text = "Datei"},
                              {.type = "u", .pos = 3, .text = "{\"~Neu\", {|| NIL}}"},
                              {.type = "A", .pos = 10, .brf = 290, .spat = 10, .zeit = 100, .brt = 300, .hot = 200,
                               .zahl = "2.255,240,200", .text = "bild.jpg"},
                              {.type = "T", .pos = 11, .dec = 7, .spat = 5, .zeit = 1, .brt = 100, .hot = 20, .text = "Name"},
                              {.type = "g", .pos = 20, .name = "Seite", .dec = 1, .spat = 400, .zeit = 10, .brt = 200,
                               .hot = 150, .tab = true, .text = "{|| NIL}"}});
  const Outcome r = run({"--data", ".", "--desc", "s_demo", "--fancy", "bilder/", "--let", "cText='Hinweis'",
                         "--run", "oBest:PaintTip(cText, {20, 30})", "--run", "Len(oBest:TextZeile)"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_GE(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0], R"~({"run":"oBest:PaintTip(cText, {20, 30})","value":"DialogFF"})~");
  EXPECT_EQ(r.lines[1], R"~({"run":"Len(oBest:TextZeile)","value":1})~");
  const std::string form = r.lines[2];
  // rfind with position 0 looks at the start alone, so this is a prefix test. No range or desktop
  // was given, hence the defaults 1 to 999 and 800 by 600.
  EXPECT_EQ(form.rfind(R"~({"form":{"desc":"s_demo","from":1,"to":999,"desktop":[800,600],"nV":1,"startFocus":"5","client":1,)~", 0), 0u)
      << form;
  EXPECT_NE(form.find(R"~("counts":{"BENr":3,"SMNr":1,"BFNr":0,"GBNr":0,"LBNr":0,"TZNr":1,)~"), std::string::npos) << form;
  // The dialog at the case window's place, then its drawing area (area 1) and what lies on it.
  EXPECT_EQ(r.lines[3].rfind(R"~({"id":1,"parent":0,"class":"OZDialog","row":null,"kind":null,"area":null,)~", 0), 0u) << r.lines[3];
  // The dialog starts at 5, 30 and fills what is left of the desktop: 800 - 2 * 5 = 790 wide and
  // 600 - 30 = 570 high.
  EXPECT_NE(r.lines[3].find(R"~("x":5,"y":30,"w":790,"h":570,"dx":5,"dy":30,)~"), std::string::npos);
  EXPECT_NE(r.lines[4].find(R"~("id":2,"parent":1,"class":"XbpIWindow","row":null,"kind":null,"area":1,"cargo":"OZDialog")~"),
            std::string::npos) << r.lines[4];
  // The area: its row, colours, help key and picture (a viewer in its cargo).
  const std::string area = r.line({R"~("kind":"A")~"});
  EXPECT_NE(area.find(R"~("id":3,"parent":2,"class":"MStatic","row":10,"kind":"A","area":2,"cargo":"BitView")~"), std::string::npos) << area;
  // ZAHL "2.255,240,200" splits at the point into foreground 2 and the background's three colour
  // parts. BRF 290 gives the last four digits of the help key, 00010290; the label below gets its
  // 00010007 from DEC 7 instead.
  EXPECT_NE(area.find(R"~("x":10,"y":100,"w":300,"h":200,"dx":19,"dy":134,"fg":2,"bg":"rgb(255,240,200)","font":"8.Arial","help":"00010290")~"),
            std::string::npos) << area;
  // A picture that cannot be found is no failure: the area is still built, and the exit code and
  // stderr above are those of a clean run.
  EXPECT_NE(area.find(R"~("picture":null)~"), std::string::npos);  // bilder/bild.jpg does not exist
  const std::string label = r.line({R"~("kind":"T")~"});
  // Area height 200, a menu bar: the top line lies HOT + 2 below the top edge.
  EXPECT_NE(label.find(R"~("parent":3,"class":"MStatic","row":11,"kind":"T","area":null,"cargo":null,"name":null,"x":5,"y":178,"w":100,"h":20,)~"),
            std::string::npos) << label;
  EXPECT_NE(label.find(R"~("help":"00010007","text":"Name","visible":true,"enabled":true})~"), std::string::npos) << label;
  const std::string page = r.line({R"~("kind":"g")~"});
  // The page's NAME serves as both its cargo and its visible text, while the TEXT column holds a
  // code block.
  EXPECT_NE(page.find(R"~("class":"XbpTabPage","row":20,"kind":"g","area":3,"cargo":"Seite")~"), std::string::npos) << page;
  EXPECT_NE(page.find(R"~("text":"Seite","visible":true,"enabled":true,"minimized":true})~"), std::string::npos) << page;
  // Menus after the tree, then the tip.
  const std::string bar = r.line({R"~("class":"XbpMenuBar")~"});
  EXPECT_NE(bar.find(R"~("parent":1,"class":"XbpMenuBar","row":1,"kind":"m")~"), std::string::npos) << bar;
  EXPECT_NE(bar.find(R"~("items":["Datei"]})~"), std::string::npos) << bar;
  EXPECT_NE(r.line({R"~("class":"XbpMenu")~"}).find(R"~("text":"Datei","visible":false,"enabled":true,"items":["~Neu"]})~"), std::string::npos);
  const std::string tip = r.lines.back();
  EXPECT_NE(tip.find(R"~("parent":0,"class":"XbpStatic","row":null,"kind":"tip","area":null,"cargo":true,"name":null,"x":20,"y":30,)~"),
            std::string::npos) << tip;
  EXPECT_NE(tip.find(R"~("text":"Hinweis")~"), std::string::npos);
  // The list holds window ids by area number: area 1 is the drawing area with id 2, area 2 is the
  // row of kind A with id 3.
  EXPECT_NE(form.find(R"~("lists":{"BEArea":[2,3,)~"), std::string::npos) << form;
}

TEST_F(SvcliForm, ScaledDesktopTableAndArea) {
  rt::db::createTable("kunden", rt::db::Layout({{"name", 'C', 10, 0}, {"ort", 'C', 10, 0}}));
  writeDescription("s_demo", {{.type = "T", .pos = 5, .spat = 10, .zeit = 1, .brt = 50, .hot = 10, .text = "x"},
                              {.type = "T", .pos = 500, .zeit = 1, .text = "y"}});
  // The scale nV follows from the width, 1024 / 800 = 1.28. The range ends at 499, so that the row
  // at 500 must be left out.
  const Outcome r = run({"--data", ".", "--desc", "s_demo", "--to", "499", "--desktop", "1024x768", "--table", "kunden",
                         "--area", "4", "--run", "Alias()", "--run", "nFontR", "--run", "oBest:aFNr"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.lines[0], R"~({"run":"Alias()","value":"KUNDEN"})~");
  EXPECT_EQ(r.lines[1], R"~({"run":"nFontR","value":"10.Arial"})~");
  EXPECT_EQ(r.lines[2], R"~({"run":"oBest:aFNr","value":2})~");
  EXPECT_NE(r.lines[3].find(R"~("to":499,"desktop":[1024,768],"nV":1.28,"startFocus":"5","client":4,)~"), std::string::npos) << r.lines[3];
  // s(5) = 6, s(30) = 38: the dialog 1024 - 12 wide and 768 - 38 high.
  EXPECT_NE(r.lines[4].find(R"~("x":6,"y":38,"w":1012,"h":730,)~"), std::string::npos) << r.lines[4];
  // The label: x Int(12.8), width Int(64), its line 730 - 30 - 35 * 1.28 = 655.2, rounded.
  EXPECT_NE(r.line({R"~("kind":"T")~"}).find(R"~("row":5,"kind":"T","area":null,"cargo":null,"name":null,"x":12,"y":655,"w":64,"h":12,)~"),
            std::string::npos)
      << r.line({R"~("kind":"T")~"});
  EXPECT_EQ(r.line({R"~("row":500)~"}), "");
}

TEST_F(SvcliForm, SkippedRowsAndFailedRunsGiveExitThree) {
  writeDescription("s_demo", {{.type = "t", .pos = 4, .text = "Datei"}, {.type = "T", .pos = 5, .zeit = 1, .text = "bleibt"}});
  // Two different faults in one call: row 4 cannot be built and the first expression fails.
  // Neither stops the work; the second expression is still evaluated and the form is still
  // written, and the faults show in the exit code 3.
  const Outcome r = run({"--data", ".", "--desc", "s_demo", "--run", "Gibtsnicht()", "--run", "1 + 1"});
  EXPECT_EQ(r.rc, 3);
  // The skipped row is reported before the failed run, so its message must be the start of stderr.
  EXPECT_EQ(r.err.rfind("s_demo: Zeile 4 (t) übersprungen: Untermenü ohne Menüleiste (keine Zeile \"m\" davor)\n", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("Gibtsnicht"), std::string::npos);
  EXPECT_EQ(r.lines[0], R"~({"run":"Gibtsnicht()","value":"error"})~");
  EXPECT_EQ(r.lines[1], R"~({"run":"1 + 1","value":2})~");
  EXPECT_NE(r.line({R"~("text":"bleibt")~"}), "");
}

// Code 2 stands for a command line that cannot be used, code 1 for a usable one whose data or
// --let expression fails. In both cases stdout stays empty.
TEST_F(SvcliForm, RefusalsAndUsage) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string err;  // a part of stderr
  } cases[] = {
      {{"--data", "nirgends", "--desc", "s_demo"}, 1, "nirgends"},
      {{"--data", ".", "--desc", "s_fehlt"}, 1, "s_fehlt: Bildschirmbeschreibung kann nicht geöffnet werden"},
      {{"--data", ".", "--desc", "s_fehlt", "--table", "fehlt"}, 1, "fehlt"},
      {{"--data", "."}, 2, "--data and --desc are needed"},
      {{"--data", ".", "--desc", "s_demo", "--desktop", "800"}, 2, "bad value for --desktop"},
      {{"--data", ".", "--desc", "s_demo", "--farbe", "0"}, 2, "unknown option --farbe"},
      {{"--data", ".", "--desc", "s_demo", "--let", "cX"}, 2, "bad value for --let"},
      {{"--data", ".", "--desc", "s_demo", "--let", "cX=Gibtsnicht()"}, 1, "--let cX"},
  };
  // s_demo has to exist, so that the cases naming it fail for the option under test and not for a
  // missing description.
  writeDescription("s_demo", {{.type = "T", .pos = 1, .zeit = 1, .text = "x"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(r.lines.empty());
  }
}

TEST_F(SvcliForm, KeysDriveAPickListAnswersAnswerBoxesAndControlsShowWhatTheyCarry) {
  rt::db::createTable("kunden", rt::db::Layout({{"name", 'C', 10, 0}, {"betrag", 'N', 8, 2}}));
  rt::db::useArea(false, "", "kunden", "kunden", false);
  // The names are deliberately not in alphabetical order: the record numbers are 1 Berg, 2 Ahrens,
  // 3 Zeller, and the checks below go by RecNo.
  for (const char* n : {"Berg", "Ahrens", "Zeller"}) {
    rt::db::areas().current().append();
    rt::db::areas().current().fieldPut(1, Value(Text(n)));
  }
  // The tables must be closed here, before the first run, because svcli opens the same files from
  // another process.
  rt::db::areas().closeAll();
  writeDescription("s_demo", {{.type = "c", .pos = 1, .name = "name", .len = 10, .zeif = 1, .brf = 100, .hof = 20},
                              {.type = "N", .pos = 2, .name = "betrag", .len = 8, .zeif = 2, .brf = 100, .hof = 20, .zahl = "9999.99"},
                              {.type = "k", .pos = 3, .name = "name", .text = "Zaehle()"},
                              {.type = "e", .pos = 4, .name = "betrag", .tab = false},
                              {.type = "P", .pos = 5, .name = "Suchen", .zeit = 4, .brt = 80, .hot = 24, .text = "Suche()"},
                              {.type = "B", .pos = 6, .spat = 300, .zeit = 10, .brt = 200, .hot = 150, .text = "Kunden"},
                              {.type = "S", .pos = 7, .name = "name", .len = 10, .text = "Name"},
                              {.type = "S", .pos = 8, .name = "betrag", .len = 9, .dec = 2, .text = "Betrag"},
                              {.type = "B", .pos = 900, .zeit = 5, .brt = 300, .hot = 200},
                              {.type = "S", .pos = 901, .name = "name", .len = 10, .text = "Name"}});
  // The range ends at 899, so rows 900 and 901 do not become part of the form. They describe the
  // pick list that SUCH builds from the range 900 to 909.
  const std::vector<std::string> common = {"--data", ".", "--desc", "s_demo", "--to", "899", "--table", "kunden"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = common;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // Down, Down, Enter in the pick list: the third customer; the Esc after it goes to the form.
  Outcome r = run(with({"--keys", "65576,65576,13", "--run", "oBest:SUCH(oCB, 's_demo', 900, 909, 1, 1)", "--run",
                        "RecNo()"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.lines[0], R"~({"run":"oBest:SUCH(oCB, 's_demo', 900, 909, 1, 1)","value":false})~");
  EXPECT_EQ(r.lines[1], R"~({"run":"RecNo()","value":3})~");
  r = run(with({"--keys", "27", "--run", "oBest:SUCH(oCB, 's_demo', 900, 909, 1, 2)", "--run", "RecNo()"}));
  // SUCH returns true when the list is left with Esc, and false after a choice with Enter, as in
  // the run before.
  EXPECT_EQ(r.lines[0], R"~({"run":"oBest:SUCH(oCB, 's_demo', 900, 909, 1, 2)","value":true})~");
  EXPECT_EQ(r.lines[1], R"~({"run":"RecNo()","value":2})~");
  // The keys run out while the pick list waits: it ends as a box without an answer does.
  const Outcome out = run(with({"--keys", "65576", "--run", "oBest:SUCH(oCB, 's_demo', 900, 909, 1, 1)"}));
  // Running out of keys ends the program with 1. It does not count as a failed expression, which
  // would give 3 and still write the form.
  EXPECT_EQ(out.rc, 1);
  EXPECT_NE(out.err.find("none is left"), std::string::npos) << out.err;

  // What the controls carry.
  const std::string name = r.line({R"~("row":1,"kind":"c")~"});
  // r is still the Esc run, as the run that ended early went into out. The row of type k adds no
  // control of its own; its TEXT becomes the killer of the entry with the same NAME.
  EXPECT_NE(name.find(R"~("editable":true,"length":10,"mask":null,"killer":"Zaehle()")~"), std::string::npos) << name;
  // A picture entry takes as many characters as its picture shows, not FIELD_LEN.
  const std::string betrag = r.line({R"~("row":2,"kind":"N")~"});
  // "9999.99" has 7 characters, so the length is 7 although the row says 8. The row of type e with
  // TAB false is what makes this entry not editable.
  EXPECT_NE(betrag.find(R"~("editable":false,"length":7,"mask":"9999.99","killer":null)~"), std::string::npos) << betrag;
  EXPECT_NE(r.line({R"~("class":"MPButton")~"}).find(R"~("program":"Suche()")~"), std::string::npos);
  const std::string browse = r.line({R"~("class":"MBrowse")~"});
  // The rows of type S that follow the browse row become its columns, in row order, with LEN as
  // the width and TEXT as the heading.
  EXPECT_NE(browse.find(R"~("caption":"Kunden","columns":[{"heading":"Name","width":10,"cargo":null,"colour":false,"killer":false},{"heading":"Betrag","width":9,"cargo":null,"colour":true,"killer":false}])~"),
            std::string::npos)
      << browse;

  // Boxes take the answers in order; one with none left ends svcli.
  r = run(with({"--answers", "7", "--run", "oBest:ENTF(oCB, 1)", "--run", "Deleted()"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.lines[1], R"~({"run":"Deleted()","value":false})~");
  r = run(with({"--run", "oBest:ENTF(oCB, 1)"}));
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("a box without an answer: Datensatz löschen: Soll der Datensatz gelöscht werden?"), std::string::npos)
      << r.err;
  // One entry that is not a number makes the whole key list unusable, which is a usage error and
  // not a failed run.
  EXPECT_EQ(run(with({"--keys", "13,x"})).rc, 2);
}

TEST_F(SvcliForm, RecordEditWindowInBothModes) {
  rt::db::createTable("best", rt::db::Layout({{"name", 'C', 20, 0}, {"nr", 'N', 6, 0}}));
  rt::db::useArea(false, "", "best", "", true);
  rt::db::areas().current().append();
  rt::db::areas().current().fieldPut(1, Value(Text("Berg")));
  rt::db::areas().closeAll();
  writeDescription("s_best", {
      {.type = "S", .pos = 5, .spat = 10, .zeit = 200, .brt = 300, .hot = 150, .text = "Person"},
      {.type = "U", .pos = 6, .name = "NAME", .len = 20, .spaf = 120, .zeif = 1, .brf = 150, .hof = 22, .spat = 20, .zeit = 1, .brt = 90, .hot = 22, .text = "Name"},
      {.type = "", .pos = 7, .name = "NR", .len = 6, .spaf = 120, .zeif = 2, .brf = 60, .hof = 22, .spat = 20, .zeit = 2, .brt = 90, .hot = 22, .text = "Nummer"},
      {.type = "", .pos = 30, .name = "NAME", .zeif = 3, .text = "ausserhalb"},
  });
  // No --desc is passed: in this mode the rows come from s_best, the description that goes with
  // the table best. Rows 5 to 7 are asked for, so row 30 must not appear.
  Outcome r = run({"--data", ".", "--mwin", "--table", "best", "--from", "5", "--to", "7", "--size", "400x300",
                   "--run", "Len(aCtl)"});
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_GE(r.lines.size(), 3u);
  // Rows 6 and 7 each give an entry. Row 5 is a frame with a text and is not counted among the
  // controls.
  EXPECT_EQ(r.lines[0], R"~({"run":"Len(aCtl)","value":2})~");
  EXPECT_EQ(r.lines[1], R"~({"mwin":{"mode":"rows","from":5,"to":7,"size":[400,300],"nV":1,"controls":[5,7]}})~") << r.lines[1];
  EXPECT_EQ(r.lines[2].rfind(R"~({"id":1,"parent":0,"class":"MWin",)~", 0), 0u) << r.lines[2];
  // Row 1 on the top line (300 - 50), row 2 one row height lower; the entry shows the record.
  EXPECT_NE(r.line({R"~("class":"MGetX")~", R"~("cargo":"NAME")~"}).find(R"~("name":1,"x":120,"y":250,"w":150,"h":22,)~"),
            std::string::npos) << r.line({R"~("class":"MGetX")~"});
  EXPECT_NE(r.line({R"~("cargo":"NR")~"}).find(R"~("name":2,"x":120,"y":225,)~"), std::string::npos);
  // For the frame, ZEIT is the y coordinate itself, 200, and not a line number as it is for the
  // labels and entries.
  EXPECT_NE(r.line({R"~("text":"Person")~"}).find(R"~("x":10,"y":200,"w":300,"h":150,)~"), std::string::npos);
  EXPECT_NE(r.line({R"~("text":"Person")~"}).find(R"~("font":"6.Arial")~"), std::string::npos);
  EXPECT_EQ(r.line({"ausserhalb"}), "");

  r = run({"--data", ".", "--mwin-ok", "--table", "best", "--size", "400x300"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.lines[0], R"~({"mwin":{"mode":"ok","from":1,"to":999,"size":[400,300],"nV":1,"controls":[]}})~");
  const std::string ok = r.line({R"~("class":"XbpPushButton")~"});
  // The button is centred in the window's width: (400 - 72) / 2 = 164.
  EXPECT_NE(ok.find(R"~("x":164,"y":20,"w":72,"h":24,)~"), std::string::npos) << ok;
  EXPECT_NE(ok.find(R"~("text":"OK")~"), std::string::npos) << ok;
}

TEST_F(SvcliForm, HoverShowsTheToolTipOfTheControlUnderTheMouse) {
  rt::db::createTable("hilfetip", rt::db::Layout({{"lang_id", 'N', 4, 0}, {"help_id", 'N', 4, 0}, {"hint", 'C', 80, 0}}));
  rt::db::useArea(false, "", "hilfetip", "", true);
  rt::db::WorkArea& tips = rt::db::areas().current();
  tips.append();
  // The hint is found by language and help number together, 1 and 290; the button's help label
  // below carries the same 290.
  tips.fieldPut(1, Value(1));
  tips.fieldPut(2, Value(290));
  tips.fieldPut(3, Value(Text("Änderungen speichern")));
  rt::db::areas().closeAll();
  writeDescription("s_demo", {{.type = "T", .pos = 1, .spat = 5, .zeit = 1, .brt = 100, .hot = 20, .text = "Name"}});
  // The button is not a row of the description but is created by the expressions. --hover finds it
  // by its cargo 'Sichern', which differs from the caption 'Speichern' on purpose, so that a
  // search by caption would fail.
  const std::vector<std::string> button = {
      "--desc", "s_demo", "--run", "oB := MPButton():new(oCB, , {200, 300}, {100, 24}, , , '', 'Speichern'):create()",
      "--run", "oB:cargo := 'Sichern'", "--run", "oB:helpLink := MagicHelpLabel():new(290)", "--let", "oB=NIL"};
  auto args = [&](std::vector<std::string> more) {
    std::vector<std::string> a = {"--data", "."};
    a.insert(a.end(), button.begin(), button.end());
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  Outcome r = run(args({"--hover", "Sichern"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string tip = r.lines.back();
  EXPECT_EQ(tip.rfind(R"~({"id":)~", 0), 0u);
  EXPECT_NE(tip.find(R"~("parent":0,"class":"XbpStatic","row":null,"kind":"tooltip",)~"), std::string::npos) << tip;
  // The field is 80 characters wide. Its padding is cut off and one blank is put on each side of
  // the text.
  EXPECT_NE(tip.find(R"~("text":" Änderungen speichern ")~"), std::string::npos) << tip;
  // The button's centre {50, 12} on the desktop, plus 6 and less 30.
  const std::string b = r.line({R"~("cargo":"Sichern")~"});
  // Reads the whole number that follows a key. The quote before the name keeps "x" from matching
  // inside "dx", and the 3 skips the two quotes and the colon. A missing key gives -99999, so an
  // absent record fails the comparisons instead of throwing.
  const auto num = [](const std::string& l, const std::string& key) {
    const auto at = l.find("\"" + key + "\":");
    return at == std::string::npos ? -99999 : std::stoi(l.substr(at + key.size() + 3));
  };
  EXPECT_EQ(num(tip, "x"), num(b, "dx") + 50 + 6) << b;
  EXPECT_EQ(num(tip, "y"), num(b, "dy") + 12 - 30) << b;
  // The exact width depends on the font, so a lower bound is checked.
  EXPECT_GT(num(tip, "w"), 100);

  // A rest of a second is not enough; nor is a control without a text.
  r = run(args({"--hover", "Sichern", "--rest", "1.1"}));
  ASSERT_EQ(r.rc, 0) << r.err;
  // A tip that does not appear is a normal result with exit code 0, whereas a control that cannot
  // be found, as in the next run, gives 3.
  EXPECT_EQ(r.line({R"~("kind":"tooltip")~"}), "");
  r = run(args({"--hover", "Nichts"}));
  EXPECT_EQ(r.rc, 3);
  EXPECT_NE(r.err.find("Nichts"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace sv::dialogs::test
