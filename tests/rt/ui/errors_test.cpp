// The error dialog in the user's words and the error log behind it: each error logged and shown
// once, a second error during the dialog logged without a second dialog.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "rt/sys/errorlog.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/ui/errors.h"

namespace rt::ui::test {
namespace {

// Drives reportError against a scripted box service and a log in a temporary directory, then
// compares the dialog request and the log text with what is expected. The fixture redirects the
// start directory before a test and puts it back afterwards, so each test starts without log
// entries from the one before and can check exact entry counts. One test walks a table of errors
// and reports the whole table a second time. The other swaps in a box service that reports a
// further error from inside its own ask, then puts the fixture's service back.
class ErrorDialog : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Tests within one process share the name, which works because TearDown removes the directory
    // after each.
    dir = std::filesystem::temp_directory_path() / ("rt_ui_errdlg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Must be read before the next line overwrites it, or TearDown would have nothing to restore.
    oldStart = rt::sys::startDirectory();
    rt::sys::setStartDirectory(dir);
  }
  void TearDown() override {
    // Restored before the directory is deleted, so the start directory never names a path that is
    // gone.
    rt::sys::setStartDirectory(oldStart);
    std::filesystem::remove_all(dir);
    UiTest::TearDown();
  }
  // Reads the log afresh at each call, so entries written since the last call are included. A log
  // that does not exist yet gives an empty string.
  std::string logText() {
    std::ifstream in(rt::sys::errorLogPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa". The trailing space in "==== " makes a longer run of equals signs count
    // once, since only its end matches.
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  std::filesystem::path dir, oldStart;
};

TEST_F(ErrorDialog, SaysWhatFailedInGermanWithTheRuntimesOwnWordsAsDetail) {
  using C = ErrorCode;
  // An empty reason means the dialog shows the sentence alone. Sentences name a file without its
  // directory, so /inst/daten/vv.dbf appears as vv.dbf.
  struct Case {
    Error error;
    const char* sentence;
    const char* reason;
  } cases[] = {
      {osError(C::Open, "cannot open table", ENOENT, "DbUseArea", "/inst/daten/vv.dbf"),
       "Die Tabelle vv.dbf kann nicht geöffnet werden.", "Die Datei ist nicht vorhanden."},
      {osError(C::Open, "cannot open index", EACCES, "OrdListAdd", "/inst/daten/xvvauf.ntx"),
       "Die Indexdatei xvvauf.ntx kann nicht geöffnet werden.", "Es fehlt die Berechtigung für diese Datei."},
      {Error(C::Corruption, "damaged table: truncated header", "DbUseArea", {}, "/inst/daten/best.dbf"),
       "Die Tabelle best.dbf ist beschädigt.", ""},
      {Error(C::NoVariable, "Field does not exist", "f09", {}, "/inst/daten/mwstdat.dbf"),
       "Das Feld F09 fehlt in der Tabelle mwstdat.dbf.", ""},
      {osError(C::Write, "Cannot write file", ENOSPC, "MemoWrit", "/inst/daten/f1.dbf"),
       "Die Datei f1.dbf kann nicht geschrieben werden.", "Der Datenträger ist voll."},
      // A table or its memos rewritten under a work file's name: the message names the table.
      {osError(C::Write, "write error", ENOSPC, "", "/inst/daten/best.dbf.3316-0.svtmp"),
       "Die Tabelle best.dbf kann nicht geschrieben werden.", "Der Datenträger ist voll."},
      {osError(C::Write, "write error", ENOSPC, "", "/inst/daten/best.dbt.3316-12.svtmp"),
       "Die Memodatei best.dbt kann nicht geschrieben werden.", "Der Datenträger ist voll."},
      {osError(C::Write, "write error", ENOSPC, "", "/inst/daten/a.b-1.svtmp"),
       "Die Datei a.b-1.svtmp kann nicht geschrieben werden.", "Der Datenträger ist voll."},
      {osError(C::Create, "Cannot create file", ENOENT, "MemoWrit", "/inst/fehlt/f1.dbf"),
       "Die Datei f1.dbf kann nicht angelegt werden.", "Das Verzeichnis ist nicht vorhanden."},
      {Error(C::Share, "table is in use by another process", "DbUseArea", {}, "/inst/daten/art.dbf"),
       "Die Tabelle art.dbf wird von einem anderen Arbeitsplatz benutzt.",
       "Ein anderer Arbeitsplatz hat die Datei geöffnet."},
      // The program's own open is not another workstation's.
      {Error(C::Create, std::string(rt::sys::kOpenInThisProgram), "DbCreateFrom", {}, "/inst/daten/best.dbf"),
       "Die Tabelle best.dbf kann nicht angelegt werden.", "Dieses Programm hat sie selbst geöffnet."},
      // A name refused by itself says why.
      {Error(C::Open, std::string(rt::sys::kNetwork), "MemoWrit", {}, "//tmp/x"), "Die Datei x kann nicht geöffnet werden.",
       "Der Pfad //tmp/x ist ein Netzwerkpfad und liegt außerhalb der Verzeichnisse des Programms."},
      {Error(C::Open, std::string(rt::sys::kTooLong), "DbUseArea", {}, "/inst/daten/lang.dbf"),
       "Die Tabelle lang.dbf kann nicht geöffnet werden.", "Der Dateiname ist zu lang."},
      {Error(C::Open, std::string(rt::sys::kControl), "MemoRead", {}, "/inst/daten/notiz.txt"),
       "Die Datei notiz.txt kann nicht geöffnet werden.", "Der Dateiname enthält ein Steuerzeichen."},
      {Error(C::Open, std::string(rt::sys::kJournal), "MemoRead", {}, "/inst/daten/best.svjrn"),
       "Die Datei best.svjrn kann nicht geöffnet werden.", "Die Datei ist das Protokoll einer Speicherung; kein Programmtext öffnet sie."},
      {Error(C::ZeroDiv, "Division by zero", "/"), "Eine Zahl wurde durch null geteilt.", ""},
      // A name an object lacks is named, not the object's class.
      {Error(C::NoMethod, "Unknown method gibtsnicht", "BestFF"), "Die Methode oder Variable gibtsnicht gibt es hier nicht.", ""},
      {Error(C::NoMethod, "Unknown member nixda", "XbpDialog"), "Die Methode oder Variable nixda gibt es hier nicht.", ""},
      {Error(C::NoMethod, "Read-only member status", "XbpDialog"), "Die Variable status kann hier nur gelesen werden.", ""},
      {Error(C::NoMethod, "Message to a value that is no object", "foo"), "Die Methode oder Variable foo gibt es hier nicht.", ""},
      {Error(C::Program, "Illegal parent defined for XbpGetColumn"), "Im Programm ist ein Fehler aufgetreten.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    // Set before the report, because the box is asked inside reportError.
    boxes_->answer(mb::ErrCancel);
    reportError(c.error);
    // Stops the test here, since back() on an empty list is undefined. The list grows over the
    // cases, so the last entry belongs to the current one.
    ASSERT_FALSE(boxes_->asked.empty());
    const BoxRequest& r = boxes_->asked.back();
    EXPECT_EQ(r.kind, BoxRequest::Error);
    EXPECT_EQ(r.icon, mb::IconError);
    EXPECT_EQ(r.title.toUtf8(), "Fehler");
    // The line break is added only with a reason: the division by zero case expects a single line.
    EXPECT_EQ(r.text.toUtf8(), std::string(c.sentence) + (*c.reason ? std::string("\n") + c.reason : ""));
    std::string detail;
    // Here the full path is expected, unlike in the sentence.
    if (!c.error.filename().empty()) detail += "Datei: " + c.error.filename() + "\n";
    // For a missing field or method no operation line is expected, even though one is set: f09
    // already stands in the sentence as F09. The work file cases have an empty operation and get
    // no such line either.
    if (c.error.code() != C::NoVariable && c.error.code() != C::NoMethod && !c.error.operation().empty())
      detail += "Vorgang: " + c.error.operation() + "\n";
    detail += "Systemmeldung: " + c.error.description() + "\n";
    detail += "Protokoll: " + rt::sys::errorLogPath().string();
    EXPECT_EQ(r.detail.toUtf8(), detail);
    // Only the sentence is looked for in the log, not the reason.
    EXPECT_NE(logText().find("Message: " + std::string(c.sentence)), std::string::npos);
  }
  // Each error once: a level that catches a reported error again shows and logs nothing.
  const std::size_t asked = boxes_->asked.size();
  // Passes the very same Error objects again, not equal ones built anew.
  for (const auto& c : cases) reportError(c.error);
  EXPECT_EQ(boxes_->asked.size(), asked);
  EXPECT_EQ(count(logText(), "==== "), static_cast<int>(std::size(cases)));
}

// An error raised while the dialog of another one is open (a repaint, a timer) is logged; the
// user is not asked twice at once.
class ReportingBoxes : public BoxService {
 public:
  // Runs while the outer reportError is still waiting for its answer. The text is stored before
  // the nested report, so if that report did open a dialog, the size would be 2 and the recursion
  // would end there, leaving a second entry for the test to find.
  int ask(const BoxRequest& r) override {
    asked.push_back(r.text.toUtf8());
    if (asked.size() == 1) reportError(Error(ErrorCode::Workarea, "no table in use in work area 3", "DbSkip"));
    return mb::ErrCancel;
  }
  std::vector<std::string> asked;
};

TEST_F(ErrorDialog, ASecondErrorDuringTheDialogIsLoggedToo) {
  auto boxes = std::make_shared<ReportingBoxes>();
  setBoxService(boxes);
  // Errors reported by earlier tests in the same process may already be counted, so only the
  // difference is checked.
  const int before = reportedErrorCount();
  reportError(osError(ErrorCode::Open, "cannot open table", ENOENT, "DbUseArea", "/inst/mwstdat.dbf"));
  // Comparing the whole list also proves that the nested error asked nothing.
  EXPECT_EQ(boxes->asked, std::vector<std::string>{"Die Tabelle mwstdat.dbf kann nicht geöffnet werden.\n"
                                                   "Die Datei ist nicht vorhanden."});
  const std::string log = logText();
  EXPECT_EQ(count(log, "==== "), 2);
  EXPECT_NE(log.find("Error BASE/21: cannot open table: No such file or directory"), std::string::npos);
  EXPECT_NE(log.find("Error BASE/35: no table in use in work area 3"), std::string::npos);
  // The nested error gets its German sentence in the log although no dialog showed it.
  EXPECT_NE(log.find("Message: Im Arbeitsbereich ist keine Tabelle geöffnet."), std::string::npos);
  EXPECT_EQ(reportedErrorCount(), before + 2);
  // A failed EXPECT does not leave the test, so the fixture's service is put back even then.
  setBoxService(boxes_);
}

}  // namespace
}  // namespace rt::ui::test
