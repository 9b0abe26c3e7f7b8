// The correspondence of the address book and the policy dialog: the letter file for the text
// program (its rows byte for byte, the text block, the program started on it), the envelopes and
// the power of attorney on the printer port byte for byte, and on the printer as documents.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "../cases/casefixture.h"
#include "../dialogs/scripteduser.h"
#include "dialogs/ozdialogv.h"
#include "insurance/brief.h"
#include "rt/print/printer.h"
#include "rt/sys/program.h"
#include "rt/sys/textdevice.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/presspace.h"
#include "startup/textprog.h"

namespace svtest {
namespace {

namespace ui = rt::ui;
using sv::dialogs::OZDialog;
using rt::ui::Point;
using rt::ui::Size;

// The bytes a text has in the program's own code page, as they go to the printer port: the ü of
// "Müller" is the single byte 0x81 there.
std::string cp850(const char* utf8) { return Text::fromUtf8(utf8).bytes(); }
// Reads in binary so that CR LF survives. A file that does not exist gives an empty string, which
// then fails a comparison without stopping the test.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// A file's rows as the text device wrote them: split at CR LF.
std::vector<std::string> rowsOf(const std::string& s) {
  // What follows the last CR LF is a row too: "a\r\nb" gives "a" and "b", and an empty file gives
  // one empty row. The two extra CRs after a greeting stay part of its row.
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find("\r\n", from)) != std::string::npos; from = at + 2) out.push_back(s.substr(from, at - from));
  out.push_back(s.substr(from));
  return out;
}
// Rows by number, as the text device writes them: a later row after CR LFs, a column after blanks.
std::string rows(const std::vector<std::pair<int, std::string>>& r) {
  // Rows count from 0 and must be given in ascending order: {1, "a"}, {3, "b"} gives
  // "\r\na\r\n\r\nb". No line end follows the last row, so a form feed can be written as the end
  // of its text.
  std::string out;
  int row = 0;
  for (const auto& [n, text] : r) {
    for (; row < n; ++row) out += "\r\n";
    out += text;
  }
  return out;
}
std::string tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }
// Fills up to a column counted in bytes. Longer text is left whole; the comparison keeps the
// unsigned subtraction from wrapping round.
std::string pad(std::string s, std::size_t col) { return s + std::string(col > s.size() ? col - s.size() : 0, ' '); }

// Gives the correspondence functions a case in area 1 and catches each way out: the printer port
// is a file, printed documents go to a recorder, file dialogs answer from a queue, and the text
// program is a script that writes down its arguments. Environment variables and global services
// are changed in SetUp() and put back in TearDown(). Tests set the layout fields, call a function
// by name or as program text, and compare the bytes it wrote.
class KorrespondenzTest : public CaseTest, public DialogUser {
 protected:
  std::shared_ptr<ui::ScriptedDialogs> dialogs = std::make_shared<ui::ScriptedDialogs>();
  std::shared_ptr<rt::print::Recorder> recorder = std::make_shared<rt::print::Recorder>();
  std::shared_ptr<OZDialog> caller;
  fs::path port;

  void SetUp() override {
    CaseTest::SetUp();
    port = dir / "lpt1.prn";
    ::setenv("SORVANTA_LPT1", port.c_str(), 1);
    // Comes after the variable for the port is set, so the text device starts afresh with the file
    // as its port.
    rt::sys::resetTextDevice();
    ui::setDialogService(dialogs);
    rt::print::setRecorder(recorder);
    // "LPT1" sends output to the port file; the last test switches to "LPTA" and gets documents
    // from the recorder.
    rt::lang::setVariable("cLPT", Value(Text("LPT1")));
    rt::lang::setVariable("cDrucker", Value(Text("HP")));
    rt::lang::setVariable("cDruckerName", Value(Text("PDF")));
    caller = OZDialog::make({.pos = Point{5, 30}, .size = Size{600, 400}});
    caller->create();
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    // The deceased and the client with their addresses, from which letters and powers of attorney
    // take their lines. The client's name is ansp_name, so greetings say "Schön".
    add(1, {{"auftrnr", Value(123)}, {"anrede", Value(Text("Herr"))}, {"vorname", Value(Text("Max"))},
            {"name", Value(Text::fromUtf8("Müller"))}, {"strasse", Value(Text::fromUtf8("Hauptstraße 5"))},
            {"plz_ort", Value(Text("12345 Velmingen"))}, {"ansp_anr", Value(Text("Frau"))},
            {"ansp_vname", Value(Text("Erika"))}, {"ansp_name", Value(Text::fromUtf8("Schön"))},
            {"ansp_bez", Value(Text("Ehefrau"))}, {"ansp_str", Value(Text("Weg 1"))},
            {"ansp_ort", Value(Text("12345 Velmingen"))}});
    area(1).goTop();
    // A chosen program never lies where program texts can write (the temporary directory among
    // them): the stand-in lives beside the test.
    // A build inside the temporary directory would put the stand-in there too: the test gets a
    // temporary directory of its own beside it.
    std::string tmpTmpl = (fs::current_path() / "sv-tmp-XXXXXX").string();
    // mkdtemp writes the chosen name into the string it is given, so it needs a string that can be
    // changed. If it fails, the test body is skipped, but TearDown() still runs.
    ASSERT_NE(::mkdtemp(tmpTmpl.data()), nullptr);
    ownTmp = tmpTmpl;
    // Noted before the variable is overwritten, and left empty if it was not set, so that
    // TearDown() can tell the two apart.
    if (const char* t = std::getenv("TMPDIR")) oldTmp = t;
    ::setenv("TMPDIR", ownTmp.c_str(), 1);
    std::string progTmpl = (fs::current_path() / "sv-textprog-XXXXXX").string();
    ASSERT_NE(::mkdtemp(progTmpl.data()), nullptr);
    progDir = progTmpl;
    textProgram = progDir / "textprog.sh";
    // The script writes one argument to a line into a second file and renames it when complete, so
    // a reader who sees the .args file finds all of it. The unnamed stream closes at the end of
    // the statement, before the script can be started.
    std::ofstream(textProgram) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
    ::chmod(textProgram.c_str(), 0755);
    // The user's choice of program lives outside the installation, as under a home.
    std::string tmpl = (fs::temp_directory_path() / "sv-config-XXXXXX").string();
    // TMPDIR has already been changed, so this directory is created inside ownTmp.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    configHome = tmpl;
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    // Has to follow the change of XDG_CONFIG_HOME, so that the choice is kept in the test's
    // directory and not in the real user's settings.
    sv::startup::chooseTextProgram(Text::fromUtf8(textProgram.string()));
  }
  void TearDown() override {
    endScript();
    for (auto& w : ui::appDesktop()->childList()) w->destroy();
    ui::clearAppEvents();
    // The services are global and hold objects of this fixture, so they are taken out again.
    ui::setDialogService(nullptr);
    rt::print::setRecorder(nullptr);
    rt::sys::resetTextDevice();
    ::unsetenv("SORVANTA_LPT1");
    ::unsetenv("XDG_CONFIG_HOME");
    // With an error code, removal does not throw; if SetUp() stopped early, the paths are still
    // empty and nothing is removed.
    std::error_code ec;
    fs::remove_all(configHome, ec);
    fs::remove_all(progDir, ec);
    if (oldTmp) ::setenv("TMPDIR", oldTmp->c_str(), 1);
    else ::unsetenv("TMPDIR");
    fs::remove_all(ownTmp, ec);
    CaseTest::TearDown();
  }

  // A field of a settings table's first record: f12 in the installation's (the start directory),
  // f14 in the data directory's.
  void setSetting(const fs::path& table, const char* field, const char* value) {
    rt::db::AreaGuard g(60);
    // Opened for exclusive use, so the field can be written without the record lock that putCase()
    // takes.
    ASSERT_TRUE(rt::db::useArea(false, "", table.string(), "settings", false));
    rt::db::WorkArea& wa = rt::db::areas().current();
    wa.goTop();
    wa.fieldPut(wa.fieldPos(field), Value(Text(value)));
    wa.commit();
    wa.close();
  }
  void setF12(const char* f12) { setSetting(dir / "mwstdat.dbf", "f12", f12); }
  void setF14(const char* f14) { setSetting(data() / "mwstdat.dbf", "f14", f14); }
  // A text block the file dialog will answer with; nullptr: the dialog is cancelled.
  void block(const char* utf8) {
    // An empty optional is the answer for a cancelled dialog; the letter is then written without a
    // text block.
    if (!utf8) {
      dialogs->answers.push_back(std::nullopt);
      return;
    }
    const fs::path p = data() / "Textbausteine" / "test.txt";
    // The stream is closed at the end of the statement, so the file is complete before its path is
    // queued. The bytes stay UTF-8.
    std::ofstream(p, std::ios::binary) << utf8;
    dialogs->answers.push_back(p.string());
  }
  // Each letter has a file of its own; the folder is emptied first, so the one there is this letter's.
  Value letter(const char* name1 = "Allianz AG", const char* name2 = "Abt. Leben") {
    std::error_code ec;
    // The folder may not exist yet, hence the error code.
    fs::remove_all(dir / "briefe", ec);
    // The caller's drawing area comes first, then two name lines, street and town.
    rt::Args args{Value(rt::ObjectPtr(caller->drawingArea())), Value(Text::fromUtf8(name1)), Value(Text::fromUtf8(name2)),
                  Value(Text::fromUtf8("Königstraße 1")), Value(Text::fromUtf8("80331 München"))};
    return rt::lang::callFunction("AdressBrief", args);
  }
  fs::path letterFile() const {
    std::error_code ec;
    // Takes the first file found, which is the right one only because letter() empties the folder.
    // Without a folder the loop does not run and the path is empty.
    for (const auto& e : fs::directory_iterator(dir / "briefe", ec)) return e.path();
    return {};
  }
  std::string written() const { return slurp(letterFile()); }
  std::string today() const {
    const rt::Date d = rt::today();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", rt::day(d), rt::month(d), rt::year(d));
    return buf;
  }
  // The next message window's lines go to said; Enter closes it.
  void readMessage(std::vector<std::string>& said) {
    // Has to be called before the letter is written, because the message waits for its key. The
    // step keeps a reference to the vector, which must outlive that call.
    script({[&said, this] {
      auto w = window("A C H T U N G");
      ASSERT_TRUE(w);
      // Leading blanks only place the line in the window and are cut off.
      for (const std::string& t : texts(w)) said.push_back(t.substr(t.find_first_not_of(' ')));
      press(ui::key::Enter);
    }});
  }
  // What the stand-in text program was started with (it runs on its own: waited for).
  std::string programArgs() const {
    const fs::path args = textProgram.string() + ".args";
    // Waits at most 100 times 50 ms, five seconds. A program that was not started gives an empty
    // string. Tests remove the old .args file first, so an earlier run cannot be taken for this
    // one.
    for (int i = 0; i < 100 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return slurp(args);
  }
  std::string portBytes() const { return slurp(port); }
  // A field of the case, written as another dialog would (locked, committed, released).
  void putCase(const char* field, const Value& v) {
    rt::db::WorkArea& best = area(1);
    // Area 1 is open for others too, so the record is locked before the write and released after
    // the commit.
    ASSERT_TRUE(best.rlock(best.recNo(), true));
    best.fieldPut(best.fieldPos(field), v);
    best.commit();
    best.unlock(best.recNo());
  }
  static Value run(const char* program) { return rt::lang::evaluate(Text::fromUtf8(program)); }

  fs::path textProgram, configHome, progDir, ownTmp;
  std::optional<std::string> oldTmp;
};

// ---------------------------------------------------------------- the letter

TEST_F(KorrespondenzTest, TheLetterHasItsRowsByTheLayoutDigitsAndOpensInTheTextProgram) {
  struct Case {
    const char* f12;
    // The five digits of f12 are added to the layout in this order. "21340" gives row 5 + 2 = 7, 5
    // + 1 = 6 tabs before the date, then 3, 4 and 0 tabs. A letter or a missing digit counts as 0:
    // "9a9b9" gives row 14, 5 date tabs, then 9, 0 and 9.
    int R, dateTabs, nameTabs, clientTabs, streetTabs;
  };
  for (const Case& c : {Case{"00000", 5, 5, 0, 0, 0}, Case{"21340", 7, 6, 3, 4, 0}, Case{"2x", 7, 5, 0, 0, 0},
                        Case{"9a9b9", 14, 5, 9, 0, 9}}) {
    SCOPED_TRACE(c.f12);
    setF12(c.f12);
    // Removed so that programArgs() waits for the run of this case.
    fs::remove(textProgram.string() + ".args");
    block(nullptr);
    EXPECT_TRUE(letter().logical());
    const int R = c.R;
    // Fields converted to UTF-8; the stand-in gets the absolute path, nothing else.
    EXPECT_EQ(written(), rows({{R, "Allianz AG"},
                               {R + 1, "Abt. Leben"},
                               {R + 2, "Königstraße 1"},
                               {R + 4, "80331 München"},
                               {R + 9, tabs(c.dateTabs) + today()},
                               {R + 10, pad("Betr. Sterbefall: ", 20) + tabs(c.nameTabs) + "Herr Max Müller"},
                               {R + 11, pad("Auftraggeber:", 20) + tabs(c.clientTabs) + "Frau Erika Schön"},
                               {R + 12, tabs(c.streetTabs) + "Weg 1, 12345 Velmingen"},
                               {R + 14, "Sehr geehrte Damen und Herren,\r\r"}}));
    // One line means one argument, the absolute path of the letter.
    EXPECT_EQ(programArgs(), letterFile().string() + "\n");
  }
  // One question for each of the four cases.
  EXPECT_EQ(dialogs->asked, std::vector<std::string>(4, "file: Wählen Sie einen Textblock (oder ESC für keinen)"));
  // While the letter is written, output goes to its file; afterwards it has to be back on the
  // screen. set() without a new value returns the present one.
  EXPECT_EQ(rt::lang::getVariable("cLPTSCR").text().toUtf8(), "S");
  EXPECT_EQ(rt::sys::set(rt::sys::Setting::Device).text().toUtf8(), "SCREEN");
  EXPECT_EQ(rt::sys::set(rt::sys::Setting::PrintFile).text().toUtf8(), "");
}

TEST_F(KorrespondenzTest, ALetterToTheClientGreetsThemAndLeavesOutTheClientBlock) {
  struct Case {
    const char* anr;
    // Only "Frau" is greeted with "geehrte"; the other two get "geehrter", and the salutation
    // itself is repeated as stored, even "Herrn".
    std::string greeting;
  };
  for (const Case& c : {Case{"Frau", "Sehr geehrte Frau Schön,"}, Case{"Herr", "Sehr geehrter Herr Schön,"},
                        Case{"Herrn", "Sehr geehrter Herrn Schön,"}}) {
    SCOPED_TRACE(c.anr);
    putCase("ansp_anr", Value(Text(c.anr)));
    block("Text.");
    // The first line as the client's salutation field stores it, blanks and all.
    const std::string stored = get(1, "ansp_anr").text().toUtf8() + "Erika Schön";
    letter(stored.c_str(), "");
    // With the client block left out, the greeting moves up from row 19 to 18 and the text block
    // from 22 to 21. An empty second name still keeps its row.
    EXPECT_EQ(written(), rows({{5, stored},
                               {6, ""},
                               {7, "Königstraße 1"},
                               {9, "80331 München"},
                               {14, tabs(5) + today()},
                               {15, pad("Betr. Sterbefall: ", 20) + "Herr Max Müller"},
                               {18, c.greeting + "\r\r"},
                               {21, "Text."}}));
  }
  // "Frau" alone does not begin the stored "Frau      ": an insurer's letter.
  block(nullptr);
  letter("Frau Erika Schön");
  EXPECT_NE(written().find("Auftraggeber:"), std::string::npos);
}

TEST_F(KorrespondenzTest, TheTextBlockIsWrappedByCharactersAt65AndCountedAt60) {
  const std::string w12 = "abcdefghijkl";
  // Ten words of 12 characters. Five of them with blanks take 5 * 12 + 4 = 64 characters, which
  // fits in 65 but not in 60. Counted at 60 there are three lines, of four, four and two words;
  // wrapped at 65 there are two, so the third row stays empty.
  std::string tenWords;
  for (int i = 0; i < 10; ++i) tenWords += (i ? " " : "") + w12;
  // 100 characters. Six words with their blanks fill 60, a seventh would reach 69, so the first
  // line has 59 characters without its blank and the second starts at 60 with 39.
  std::string ten9;
  for (int i = 0; i < 10; ++i) ten9 += "abcdefghi ";
  // 64 characters but 128 bytes in UTF-8: a wrap that counted bytes would break inside the
  // umlauts. With " ende" the line would have 69 characters, so that word moves down.
  std::string u64;
  for (int i = 0; i < 64; ++i) u64 += "ü";
  const std::string five = w12 + " " + w12 + " " + w12 + " " + w12 + " " + w12;
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // the rows from R + 17 on; "" an empty row
  };
  const std::vector<Case> cases = {
      {"empty block", "", {}},
      {"100 characters in one line", ten9, {ten9.substr(0, 59), ten9.substr(60, 39)}},
      {"three lines at 60, two at 65", tenWords, {five, five, ""}},
      {"umlauts count as one character", u64 + " ende", {u64, "ende"}},
      {"LF and CR LF end lines, bytes kept", "Grüße\nan Sie\r\nMit € und ß", {"Grüße", "an Sie", "Mit € und ß"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    block(c.text.c_str());
    letter();
    const std::vector<std::string> got = rowsOf(written());
    ASSERT_GE(got.size(), 20u);
    EXPECT_EQ(got[19], "Sehr geehrte Damen und Herren,\r\r");
    // The letter starts in row 5, which puts the greeting in row 19 and the block in row 22. With
    // an empty block there are only 20 rows, and the minimum keeps the start from going past the
    // end.
    EXPECT_EQ(std::vector<std::string>(got.begin() + std::min<std::ptrdiff_t>(22, got.size()), got.end()), c.lines);
    EXPECT_EQ(got.size(), c.lines.empty() ? 20u : 22u + c.lines.size());
  }
}

TEST_F(KorrespondenzTest, ATextProgramThatCannotStartIsReportedAndTheLetterStays) {
  sv::startup::chooseTextProgram(Text("kein-solches-textprogramm"));
  block(nullptr);
  std::vector<std::string> said;
  // The message is scripted before the letter is written; its last line has to name the file, so
  // that the user can still find the letter.
  readMessage(said);
  EXPECT_TRUE(letter().logical());
  EXPECT_EQ(said, (std::vector<std::string>{"Das Textprogramm", "kein-solches-textprogramm", "kann nicht gestartet werden!",
                                            "Der Brief steht in", letterFile().string()}));
  EXPECT_NE(written().find("Allianz AG"), std::string::npos);
}

// A program text picks no program for the letter: neither cTextprog nor the settings field (which
// a program text could write) change it; an interpreter, even when chosen, is never started.
TEST_F(KorrespondenzTest, TheLetterGoesOnlyToTheChosenTextProgramAndNeverToAnInterpreter) {
  const fs::path ran = dir / "ran";
  // The command goes into the letter as its first name line, so an interpreter started on the file
  // would carry it out and create the file "ran".
  const std::string command = "touch " + ran.string();
  rt::lang::evaluate(Text("cTextprog := \"sh\""));
  for (const char* interpreter : {"sh", "perl", "/bin/bash"}) {
    SCOPED_TRACE(interpreter);
    setSetting(data() / "mwstdat.dbf", "textprog", interpreter);
    fs::remove(textProgram.string() + ".args");
    block(nullptr);
    EXPECT_TRUE(letter(command.c_str()).logical());
    EXPECT_EQ(programArgs(), letterFile().string() + "\n");
  }
  for (const char* interpreter : {"sh", "/bin/bash", "dash", "perl"}) {
    SCOPED_TRACE(interpreter);
    sv::startup::chooseTextProgram(Text(interpreter));
    block(nullptr);
    std::vector<std::string> said;
    readMessage(said);
    EXPECT_TRUE(letter(command.c_str()).logical());
    ASSERT_GE(said.size(), 3u);
    // The third line is the refusal; the second would name the program.
    EXPECT_EQ(said[2], "kann nicht gestartet werden!");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a shell started in the background would have run the letter by now
  EXPECT_FALSE(fs::exists(ran));
  // The command did stand in the letter as plain text, without which the missing file would prove
  // nothing.
  EXPECT_NE(written().find(command), std::string::npos);
}

// ---------------------------------------------------------------- envelopes and power of attorney

TEST_F(KorrespondenzTest, AdressKuvertPrintsAtTheStoredPositionWithTheOrientationCommandsOfHp) {
  const std::string esc = "\x1b";
  struct Case {
    // Row and column as stored: "12,40" prints from row 12 at column 40, "5,10" from row 5 at
    // column 0, and five blanks from row 0 at column 0.
    const char* f14;
    const char* printer;
    std::string bytes;
  };
  rt::db::areas().select(9);
  // Area 9 is occupied on purpose: the function must not close what another part of the program
  // has open there.
  ASSERT_TRUE(rt::db::useArea(false, "", "term", "term", true));
  // For HP the landscape command precedes the first row, and the command back to portrait follows
  // in a row of its own with the form feed. Other printers get no commands, and the form feed
  // directly follows the last line. Blanks at the end of an argument are sent as they are.
  const std::vector<Case> cases = {
      {"12,40", "HP",
       esc + "&l1O" + rows({{12, pad("", 40) + "Allianz  "}, {13, pad("", 40) + "Leben"}, {14, pad("", 40) + "Weg 1"},
                            {15, pad("", 40) + "80331 M\x81nchen"}, {16, esc + "&l0O\f"}})},
      {"12,40", "EP",
       rows({{12, pad("", 40) + "Allianz  "}, {13, pad("", 40) + "Leben"}, {14, pad("", 40) + "Weg 1"},
             {15, pad("", 40) + "80331 M\x81nchen\f"}})},
      {"5,10", "EP", rows({{5, "Allianz  "}, {6, "Leben"}, {7, "Weg 1"}, {8, "80331 M\x81nchen\f"}})},
      {"     ", "EP", rows({{0, "Allianz  "}, {1, "Leben"}, {2, "Weg 1"}, {3, "80331 M\x81nchen\f"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.f14) + " " + c.printer);
    setF14(c.f14);
    rt::lang::setVariable("cDrucker", Value(Text(c.printer)));
    // Removed so that the file holds the output of one case.
    fs::remove(port);
    rt::db::areas().select(3);
    EXPECT_TRUE(run("AdressKuvert('Allianz  ', 'Leben', 'Weg 1', '80331 München')").logical());
    EXPECT_EQ(portBytes(), c.bytes);
    EXPECT_EQ(rt::db::areas().selected(), 3);
    EXPECT_TRUE(area(9).used()) << "what area 9 holds stays open";
  }
}

TEST_F(KorrespondenzTest, TheFixedEnvelopesTakeTheAddressFromTheSelectedAreaOrFromVariables) {
  add(5, {{"verskz", Value(Text("ALL"))}, {"name1", Value(Text("Allianz"))}, {"name2", Value(Text("Leben"))},
          {"strasse", Value(Text("Weg 1"))}, {"plz_ort", Value(Text::fromUtf8("80331 München"))}});
  // The fields are printed in their full stored width, so the expected bytes are taken from the
  // record with its padding.
  const auto field = [&](const char* f) { return get(5, f).text().bytes(); };
  rt::db::areas().select(5);
  // The small envelope starts at row 13 and leaves row 16 free before the town; the large one
  // starts at row 21. Both print at column 45.
  run("KuvertKlein()");
  EXPECT_EQ(portBytes(), rows({{13, pad("", 45) + field("name1")},
                               {14, pad("", 45) + field("name2")},
                               {15, pad("", 45) + field("strasse")},
                               {17, pad("", 45) + field("plz_ort") + "\f"}}));
  fs::remove(port);
  rt::db::areas().select(40);  // an empty area: the variables; one that is missing prints empty
  // name2 is left undeclared, so row 22 stays empty and the lines around it keep their places.
  rt::lang::PrivateFrame privates;
  privates.declare("name1", Value(Text("Debeka")));
  privates.declare("strasse", Value(Text("Ring 2")));
  privates.declare("plz_ort", Value(Text("56068 Koblenz")));
  run("KuvertGross()");
  EXPECT_EQ(portBytes(), rows({{21, pad("", 45) + "Debeka"}, {23, pad("", 45) + "Ring 2"}, {25, pad("", 45) + "56068 Koblenz\f"}}));
  EXPECT_EQ(rt::db::areas().selected(), 40);
}

TEST_F(KorrespondenzTest, TheShortPowerOfAttorneyTakesTheCaseWhateverIsSelected) {
  // Area 5 is selected, yet the name, address and date have to come from the case in area 1.
  rt::db::areas().select(5);
  run("Vollmacht()");
  EXPECT_EQ(portBytes(), rows({{19, pad("", 30) + cp850("Max Müller")},
                               {21, pad("", 30) + cp850("Hauptstraße 5, 12345 Velmingen")},
                               {27, pad("", 12) + today() + "\f"}}));
  EXPECT_EQ(rt::db::areas().selected(), 5);
}

TEST_F(KorrespondenzTest, TheFullPowerOfAttorneyNamesTheRelationshipAndTheInsurer) {
  // The edition decides which form the same call prints: with this one, Vollmacht() gives the full
  // form in place of the short one.
  rt::sys::setEditionName(Text("DURMIX.EXE"));
  add(5, {{"verskz", Value(Text("ALL"))}, {"name1", Value(Text("Allianz"))}, {"name2", Value(Text("Leben"))},
          {"strasse", Value(Text("Weg 1"))}, {"plz_ort", Value(Text("80331 Bonn"))}});
  const auto put = [&](const char* f, const Value& v) { putCase(f, v); };
  put("geb_datum", Value(rt::dateFromYmd(1940, 3, 1)));
  put("gestorben", Value(rt::dateFromYmd(2026, 12, 1)));
  put("geb_in", Value(Text("Bonn")));
  put("verst_in", Value(Text("Velmingen")));
  put("todesurs", Value(Text("Herzversagen")));
  const auto field = [&](const char* f) { return get(5, f).text().bytes(); };
  rt::db::areas().select(5);
  run("Vollmacht()");
  const std::string date = "01.12.2026";
  // The day of death stands in rows 22 and 35. In rows 33 and 35 a date of ten characters starts
  // at column 16 and ends at 26, so 22 blanks lead to the place at column 48. The insurer is
  // printed in full field width in rows 10 to 14 but trimmed in rows 41 and 42.
  EXPECT_EQ(portBytes(), rows({{10, pad("", 6) + field("name1")},
                               {11, pad("", 6) + field("name2")},
                               {12, pad("", 6) + field("strasse")},
                               {14, pad("", 6) + field("plz_ort")},
                               {22, pad("", 52) + date},
                               {29, pad("", 23) + "meines Ehemannes"},
                               {31, pad("", 23) + cp850("Herr Max Müller")},
                               {33, pad("", 16) + "01.03.1940" + pad("", 48 - 26) + get(1, "geb_in").text().bytes()},
                               {35, pad("", 16) + date + pad("", 48 - 26) + get(1, "verst_in").text().bytes()},
                               {37, pad("", 6) + "Todesursache: " + get(1, "todesurs").text().bytes()},
                               {41, pad("", 6) + "Allianz"},
                               {42, pad("", 6) + "Leben"},
                               {51, pad("", 11) + "Ehefrau\f"}}));
  EXPECT_EQ(rt::db::areas().selected(), 5);

  // Row 29 by salutation and relationship word; a cause of five blanks prints no row 37.
  struct Case {
    // The first word depends on the salutation alone: exactly "Herr" gives "meines", anything else
    // "meiner", "herr" included. The second follows from both fields: "Frau" with "Sohn" gives
    // "Mutter", "Kind" with "Vater" gives "Kindes", and a word that is no relationship, such as
    // "Nachbar", gives "Verstorbenen".
    const char *anrede, *bez;
    std::string row29;
  };
  // The first five characters decide: the cause counts as empty although a word follows the
  // blanks.
  put("todesurs", Value(Text("     Unfall")));
  for (const Case& c : {Case{"Frau", "Sohn", "meiner Mutter"}, Case{"Kind", "Vater", "meiner Kindes"},
                        Case{"herr", "Ehefrau", "meiner Ehemannes"}, Case{"Herr", "Nachbar", "meines Verstorbenen"}}) {
    SCOPED_TRACE(std::string(c.anrede) + " " + c.bez);
    put("anrede", Value(Text(c.anrede)));
    put("ansp_bez", Value(Text(c.bez)));
    fs::remove(port);
    run("Vollmacht()");
    const std::vector<std::string> got = rowsOf(portBytes());
    // Row 37 is read by index below, so the output has to reach beyond it even when that row is
    // empty.
    ASSERT_GT(got.size(), 37u);
    EXPECT_EQ(got[29], pad("", 23) + c.row29);
    EXPECT_EQ(got[37], "");
  }
}

TEST_F(KorrespondenzTest, OnThePrinterTheEnvelopeIsADocumentWithoutCommandsLandscapeForHp) {
  rt::lang::setVariable("cLPT", Value(Text("LPTA")));
  setF14("12,40");
  for (const char* printer : {"HP", "EP"}) {
    SCOPED_TRACE(printer);
    rt::lang::setVariable("cDrucker", Value(Text(printer)));
    // Each printer's run has to leave exactly one document.
    recorder->documents.clear();
    run("AdressKuvert('Allianz', 'Leben', 'Weg 1', 'Bonn')");
    ASSERT_EQ(recorder->documents.size(), 1u);
    const rt::print::Document& d = recorder->documents.front();
    // Orientation is now a property of the document, 2 for landscape and 1 for portrait, which is
    // why no escape character may appear among the drawing operations.
    EXPECT_EQ(d.orientation, std::string(printer) == "HP" ? 2 : 1);
    ASSERT_EQ(d.pages.size(), 1u);
    std::string ops;
    // The page is written out as text, one operation to a line, so that it can be searched and
    // shown if a check fails.
    for (const ui::Op& op : d.pages.front()) ops += ui::formatOp(op) + "\n";
    EXPECT_NE(ops.find("Allianz"), std::string::npos) << ops;
    EXPECT_EQ(ops.find('\x1b'), std::string::npos) << ops;
  }
  // Nothing may have gone to the port as well; its file is not even created.
  EXPECT_FALSE(fs::exists(port));
}

}  // namespace
}  // namespace svtest
