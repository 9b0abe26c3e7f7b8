// The script player through the program's own entry, on a new installation, with a stand-in for
// the case window (play_host.cpp): keys, typed text, clicks on buttons and list items, closes and
// program texts reach the dialog as a user's input does, boxes are answered in script order, and
// every way a script can go wrong ends the program with "play: line N: ..." and exit code 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launch.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/lang/lang.h"
#include "startup/installation.h"

namespace {

namespace fs = std::filesystem;

class Play : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("sv_play_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    rt::lang::registerBuiltins();
    rt::db::installLanguage();
    auto r = sv::startup::createInstallation(dir);
    ASSERT_TRUE(r.ok) << r.message;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static launch::Outcome play(const std::string& script) {
    auto r = launch::start(PLAY_HOST, dir, script);
    EXPECT_TRUE(r.exited) << "signal " << r.code << "\n" << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
    return r;
  }
  // Lines of the program's own that a test does not look at.
  static std::string playMessages(const std::string& err) {
    std::string out;
    std::size_t p = 0;
    while ((p = err.find("play: ", p)) != std::string::npos) {
      const std::size_t e = err.find('\n', p);
      out += err.substr(p, e - p + 1);
      p = e;
    }
    return out;
  }
  static inline fs::path dir;
};

const char* const kTitle = "@dialog Sorvanta  -  Bestattungen Ombra  -  Velmingen\n@record 1 1\n";
const char* const kList = "liste[1]=  1234 - Muster\nliste[2]=  1235 - Beispiel\nliste[3]=  1236 - Probe\n";

std::string dumpOf(const std::string& name, const std::string& memo, const std::string& ort, const std::string& nummer) {
  return std::string(kTitle) + "name=" + name + "\n#9=" + memo + "\nOrt=" + ort + "\n#7=" + nummer + "\n" + kList +
         "@label Name:\n";
}

TEST_F(Play, KeysTextAndClicksReachTheDialogAsAUsersDo) {
  const auto r = play(
      "# the start: focus on name\n"
      "dump\n"
      "type Muster \n"
      "key Tab\n"
      "type Velmingen\n"
      "key tab SHIFT+TAB Tab\n"      // back and forth: still on Ort's follower
      "key Tab\n"
      "type ä1\n"
      "key Enter\n"
      "type zwei\n"
      "dump\n"
      "mark liste 2\n"                // a single click: the loop sees the item marked only
      "dump\n"
      "pick liste 3\n"                // a double click: marked, then selected
      "dump\n"
      "focus #7\n"
      "key End Backspace Backspace Backspace\n"  // the marked item ended in a blank
      "type 99\n"
      "dump\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  EXPECT_EQ(r.out, dumpOf("", "", "", "") + dumpOf("Muster", "ä1\\nzwei", "Velmingen", "") +
                       dumpOf("Muster", "ä1\\nzwei", "Velmingen", "  1235") +
                       dumpOf("Muster", "ä1\\nzwei", "  1236", "  1236") +
                       dumpOf("Muster", "ä1\\nzwei", "  1236", "  1299"));
}

TEST_F(Play, AnswersAreQueuedAtOnceForTheNextBoxesInScriptOrder) {
  const auto r = play(
      std::string("type Muster\n") +
      "answer Yes\n"
      "answer ok\n"
      "press Prüfen\n"                // asks, then tells
      "answer No\n"
      "close\n"                       // the close is questioned: No keeps the window
      "key F1\n"
      "press Prüfen\n"                // answers may also follow the line that opens the box
      "answer No\n"
      "eval ConfirmBox(, \"Nochmal?\", \"Gesperrt\", 5)\n"
      "wait " + dir.string() + "\n"  // a box held at a wait (another program acts), then answered
      "answer Wiederholen\n"
      "answer Yes\n"
      "close\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  EXPECT_EQ(r.out,
            "@box Prüfen | Eingaben prüfen? -> Yes\n"
            "@box Ergebnis | Name: Muster -> ok\n"
            "@box Ende | Programm beenden? -> No\n"
            "@box Prüfen | Eingaben prüfen? -> No\n"
            "@box Gesperrt | Nochmal? -> Wiederholen\n= 4\n"
            "@box Ende | Programm beenden? -> Yes\n");
}

TEST_F(Play, ChoicesAnswerThePrinterFileAndFontDialogsInScriptOrder) {
  const auto r = play(
      "choose /tmp/brief.txt\n"
      "answer Yes\n"                  // boxes and dialogs each take their own in order
      "eval Waehle(\"datei\")\n"
      "eval Waehle(\"schrift\")\n"
      "choose 12.Courier New FETT\n"  // may follow the line that opens the dialog
      "answer ok\n"
      "press Prüfen\n"
      "choose\n"                      // alone: cancelled
      "eval Waehle(\"drucker\")\n"
      "choose PDF\n"
      "eval Waehle(\"drucker\")\n"
      "choose ./Fall 1001.PDF\n"
      "eval Waehle(\"drucker\")\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  EXPECT_EQ(r.out,
            "@choose Brief öffnen -> /tmp/brief.txt\n= /tmp/brief.txt\n"
            "@choose Schriftart -> 12.Courier New FETT\n= 12.Courier New FETT\n"
            "@box Prüfen | Eingaben prüfen? -> Yes\n@box Ergebnis | Name:  -> ok\n"
            "@choose Drucken ->\n= abgebrochen\n"
            "@choose Drucken -> PDF\n= PDF\n"
            "@choose Drucken -> ./Fall 1001.PDF\n= ./Fall 1001.PDF\n");
}

// After "boxes" the player answers what nothing was queued for, with the box's own buttons and the
// dialog's own choices; a queued answer still wins. The same seed answers the same way.
TEST_F(Play, BoxesLetsThePlayerAnswerWhatNothingWasQueuedFor) {
  const std::string script =
      "boxes 7 /tmp/aus\n"
      "press Prüfen\n"
      "press Prüfen\n"
      "press Prüfen\n"
      "eval Waehle(\"drucker\")\n"
      "eval Waehle(\"datei\")\n"
      "eval Waehle(\"drucker\")\n"
      "answer Yes\n"
      "close\n";
  const auto r = play(script);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  std::size_t boxes = 0, any = 0;
  for (std::size_t p = 0; (p = r.out.find("@box Prüfen | Eingaben prüfen? -> ", p)) != std::string::npos; ++p) ++boxes;
  for (std::size_t p = 0; (p = r.out.find(" (any)\n", p)) != std::string::npos; ++p) ++any;
  EXPECT_EQ(boxes, 3u) << r.out;
  EXPECT_GE(any, 6u) << r.out;
  for (const char* wrong : {"Prüfen? -> OK", "Prüfen? -> Cancel"})
    EXPECT_EQ(r.out.find(wrong), std::string::npos) << wrong << " in\n" << r.out;
  for (std::size_t p = 0; (p = r.out.find("@choose ", p)) != std::string::npos; ++p) {
    const std::string line = r.out.substr(p, r.out.find('\n', p) - p);
    EXPECT_TRUE(line.ends_with("-> (any)") || line.ends_with("-> /tmp/aus/Blatt.pdf (any)") ||
                line.ends_with("-> /tmp/aus/datei.txt (any)") || line.ends_with("-> PDF (any)"))
        << line;
  }
  EXPECT_NE(r.out.find("@box Ende | Programm beenden? -> Yes\n"), std::string::npos) << "the queued answer";
  EXPECT_EQ(play(script).out, r.out);
}

// A maybe answers the first box whose line holds its text and nothing is queued for; a box that
// never comes is no error.
TEST_F(Play, MaybeAnswersABoxOnlyWhenItComes) {
  const auto r = play(
      "maybe No Programm beenden\n"
      "maybe Yes Nie gezeigt\n"
      "answer Yes\n"
      "answer ok\n"
      "press Prüfen\n"  // the queued answers win
      "close\n"         // the maybe
      "key F1\n"
      "answer Yes\n"
      "close\n");       // taken once: the queued answer
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  EXPECT_EQ(r.out,
            "@box Prüfen | Eingaben prüfen? -> Yes\n"
            "@box Ergebnis | Name:  -> ok\n"
            "@box Ende | Programm beenden? -> No\n"
            "@box Ende | Programm beenden? -> Yes\n");
  const auto bad = play("maybe Yes\nmaybe Vielleicht Ende\n");
  EXPECT_EQ(bad.code, 3);
  EXPECT_EQ(playMessages(bad.err),
            "play: line 1: maybe needs an answer and the text of the box it answers\n"
            "play: line 2: maybe needs an answer and the text of the box it answers\n");
}

TEST_F(Play, EvalRunsWhereTheProgramWaitsAndTheNextLinesDriveTheDialogsItOpens) {
  const auto r = play(
      "eval cStand + \"!\"\n"         // a private of the waiting window
      "eval oCB:cargo:title\n"
      "eval Zusatz()\n"
      "dump\n"                        // the inner dialog is the active one
      "type abc\n"
      "close\n"                       // ends the inner loop only: eval answers
      "press Mehr\n"                  // the same dialog from a button
      "type von Knopf\n"
      "press OK\n"
      "dump\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  EXPECT_EQ(r.out, "= Platzhalter!\n= Sorvanta  -  Bestattungen Ombra  -  Velmingen\n"
                   "@dialog Zusatz\n@record 1 1\nzusatz=\n"
                   "= abc\n" +
                       dumpOf("", "", "von Knopf", ""));
}

TEST_F(Play, UncoverClosesADialogLeftOverTheWindowTitledSoAndNothingElse) {
  const auto r = play(
      "eval Zusatz()\n"
      "uncover Zus*\n"            // the dialog titled so: kept
      "type abc\n"
      "uncover Sorvanta  -  *\n"  // the dialog over that window: closed, eval answers
      "uncover Sorvanta  -  *\n"  // the window itself: kept
      "uncover Sorvanta  -  Bestattungen Ombra  -  Velmingen\n"
      "dump\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(playMessages(r.err), "");
  EXPECT_EQ(r.out, "= abc\n" + dumpOf("", "", "", ""));
}

TEST_F(Play, WhenTheScriptIsDoneTheProgramEndsInOrder) {
  const auto r = play("eval DbAppend()\neval FieldPut(FieldPos(\"name\"), \"Ende\")\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "= NIL\n= Ende\n");
  EXPECT_FALSE(fs::exists(dir / "sorvanta-error.log"));
  // The appended case was written and its table closed: another program reads it.
  const std::string table = (dir / "daten" / "best.dbf").string();
  auto& w = rt::db::areas().area(1);
  w.use(table, "best", rt::db::OpenMode::Exclusive, "DBFNTX", rt::db::DbfTable::open(table, rt::db::OpenMode::Exclusive));
  EXPECT_EQ(w.lastRec(), 1u);
  w.goTop();
  EXPECT_EQ(w.fieldGet(w.fieldPos("NAME")).text().toUtf8().substr(0, 4), "Ende");
  w.close();
}

TEST_F(Play, AScriptThatCannotBePlayedEndsTheProgramWithExitCodeThree) {
  struct Case {
    const char* what;
    const char* script;
    const char* said;  // on stderr
  } cases[] = {
      {"every bad line, before the start",
       "key Esc Bogus\nfoo\neval 1 +\npick liste\nmark liste x\ntype \nclose now\nanswer Vielleicht\nfocus\n"
       "wait\nwait signal\n",
       "play: line 1: unknown key \"Bogus\"\nplay: line 2: unknown command foo\n"
       "play: line 3: Error BASE/30: Syntax error: unexpected end of text: 1 + (column 4)\n"
       "play: line 4: pick needs a name and an item number\nplay: line 5: mark needs a name and an item number\n"
       "play: line 6: type needs a text\nplay: line 7: close takes nothing after it\n"
       "play: line 8: unknown answer \"Vielleicht\"\nplay: line 9: focus needs a name\n"
       "play: line 10: wait needs a file\nplay: line 11: wait needs an absolute path\n"},
      {"a box without an answer", "# only a close\nclose\n",
       "play: line 3: no answer for the box Ende | Programm beenden?\n"},
      {"an answer no box asked for", "answer Yes\ndump\n", "play: line 1: no box asked for the answer Yes\n"},
      {"the error dialog's answers only for it", "answer Beenden\nclose\n",
       "play: line 1: Beenden answers only the error dialog\n"},
      {"an answer the box has no button for", "answer Yes\nanswer Yes\npress Prüfen\n",
       "play: line 2: the box Ergebnis | Name:  has no button Yes\n"},
      {"Retry only where the box has it", "answer Yes\nanswer Retry\npress Prüfen\n",
       "play: line 2: the box Ergebnis | Name:  has no button Retry\n"},
      {"lines after the program ended", "answer Yes\nclose\ndump\nkey Esc\n",
       "play: line 3: never reached (the program had ended)\n"},
      {"a disabled button", "press Aus\n", "play: line 1: the button \"Aus\" is disabled\n"},
      {"a name the dialog lacks", "press Nichts\n",
       "play: line 1: no button \"Nichts\" in the dialog \"Sorvanta  -  Bestattungen Ombra  -  Velmingen\"\n"},
      {"a list box is no button", "press liste\n",
       "play: line 1: no button \"liste\" in the dialog \"Sorvanta  -  Bestattungen Ombra  -  Velmingen\"\n"},
      {"an item past the end", "mark liste 4\n", "play: line 1: the list box \"liste\" has 3 items\n"},
      {"a dialog without a choice", "eval Waehle(\"datei\")\n", "play: line 2: no choice for the dialog Brief öffnen\n"},
      {"a choice no dialog asked for", "choose Fall.pdf\ndump\n",
       "play: line 1: no dialog asked for the choice Fall.pdf\n"},
      {"a cancel no dialog asked for", "choose\n", "play: line 1: no dialog asked for the choice to cancel\n"},
      {"a printer the chooser does not offer", "choose Nirgendwo\neval Waehle(\"drucker\")\n",
       "play: line 1: the printer chooser offers no printer \"Nirgendwo\" (only PDF or a path ending in .pdf)\n"},
      {"a program text that fails: the error dialog", "eval 1 + \"a\"\n",
       "play: line 2: no answer for the box Fehler | Ein Wert passt nicht zum Vorgang +.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = play(c.script);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(playMessages(r.err), c.said);
  }
}

}  // namespace
