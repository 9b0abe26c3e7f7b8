// The line-printing layer through its names, as lists and the configuration call it: the text
// device and the port on one side, a printer document (caught by the recorder) on the other; and
// the operating notes printed from the text dialog with Alt+D.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ozdialogv.h"
#include "rt/print/printer.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/sys/textdevice.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/keys.h"
#include "rt/ui/presspace.h"
#include "sheetfixture.h"
#include "startup/modaldialog.h"

namespace svtest {
namespace {

using rt::sys::Setting;

// Turns a recorded page into one string per drawing operation, so that a failed comparison shows
// position, font and text in readable form.
std::vector<std::string> opsOf(const rt::ui::Segment& page) {
  std::vector<std::string> out;
  for (const rt::ui::Op& op : page) out.push_back(rt::ui::formatOp(op));
  return out;
}

// Gives each test a port that is an ordinary file in the test directory, a reset text device and
// an empty recorder. What a job sends to the port is read back with portBytes(), what it sends to
// a printer document lies in recorder->documents, so a test can tell which of the two routes was
// taken.
class LinePrintTest : public SheetTest {
 protected:
  std::shared_ptr<rt::print::Recorder> recorder = std::make_shared<rt::print::Recorder>();
  std::filesystem::path port;

  void SetUp() override {
    SheetTest::SetUp();
    port = dir / "lpt1.prn";
    ::setenv("SORVANTA_LPT1", port.c_str(), 1);
    rt::sys::resetTextDevice();
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    // A runtime error inside an evaluated program is thrown out of run() and so fails the test at
    // the call that raised it.
    rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
    rt::print::setRecorder(recorder);
  }
  void TearDown() override {
    rt::print::setRecorder(nullptr);
    rt::sys::resetTextDevice();
    ::unsetenv("SORVANTA_LPT1");
    // SwitchOffTest changes the edition, which outlives the fixture object, so the name is set
    // back for the tests that follow.
    rt::sys::setEditionName(Text("OMBRAX.EXE"));
    SheetTest::TearDown();
  }
  static Value run(const char* program) { return rt::lang::evaluate(Text(program)); }
  // Reads in binary mode so that the exact "\r\n" and "\f" sequences can be compared. A port file
  // that does not exist gives an empty string.
  std::string portBytes() const {
    std::ifstream in(port, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string screen(int row) { return rt::sys::hiddenScreen().line(row).toUtf8(); }
};

TEST_F(LinePrintTest, SageOnTheScreenAndOnThePrinter) {
  // Declares cText and dummy as private variables of a caller, with values that are checked again
  // after printing: the layer must not write through to variables of these names further up the
  // call chain.
  rt::lang::PrivateFrame caller;
  caller.declare("cText", Value("meins"));
  caller.declare("dummy", Value(1));
  rt::lang::setVariable("cLPTSCR", Value("S"));
  run("Sage(5, 10, 'x'), Sage(6, 0, 42)");
  EXPECT_EQ(screen(5).substr(10, 2), "x ");
  EXPECT_EQ(screen(6).substr(0, 10), "        42") << "numbers as Str";

  rt::lang::setVariable("cLPT", Value("LPTA"));
  EXPECT_TRUE(run("Drucker_anW(2)").logical());
  EXPECT_EQ(text(var("cLPTSCR")), "P");
  EXPECT_EQ(text(var("cPpZ")), " 42") << "the line-printing pitches rule";
  const Value pen = run("Sage(5, 10, 'x  ')");
  EXPECT_GT(sv::printing::element(pen, 1).num(), 0) << "the pen offset";
  // One value of each type. A row is 42 units down from 2970 and a column 25 units from the left,
  // so row 7.5, column 10 becomes 250, 2970 - 315 = 2655. The number keeps its padding to ten
  // characters, while the trailing blanks of 'x  ' are dropped.
  run("Sage(6, 10, 42), Sage(7.5, 10, .T.), Sage(8, 10, CToD('24.12.2026'))");
  EXPECT_EQ(text(var("cText")), "meins") << "the caller's variables stay theirs";
  EXPECT_EQ(var("dummy").num(), 1);
  EXPECT_TRUE(run("Drucker_aus()").logical());
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  EXPECT_TRUE(var("aPrinterPS").arr().empty());
  ASSERT_EQ(recorder->documents.size(), 1u);
  EXPECT_EQ(opsOf(recorder->documents[0].pages.at(0)),
            (std::vector<std::string>{"text 250 2760 \"12.COURIER NEW\" \"x\"",
                                      "text 250 2718 \"12.COURIER NEW\" \"        42\"",
                                      "text 250 2655 \"12.COURIER NEW\" \"T\"",
                                      "text 250 2634 \"12.COURIER NEW\" \"24.12.2026\""}));

  // A status line while a sheet prints: "P" without a context of the layer goes to the screen.
  rt::lang::setVariable("cLPTSCR", Value("P"));
  run("Sage(3, 76, '*')");
  EXPECT_EQ(screen(3).substr(76, 1), "*");
  EXPECT_EQ(recorder->documents.size(), 1u);
}

TEST_F(LinePrintTest, PagesEndOnceAndOnlyWhenFilled) {
  rt::lang::setVariable("cLPT", Value("LPTA"));
  // The first NeueSeite() finds an empty page and ends nothing; of the two after 'a' only one
  // takes effect. With 'b' on the next page that makes two pages, not four.
  run("Drucker_anW(2), NeueSeite(), Sage(1, 1, 'a'), NeueSeite(), NeueSeite(), Sage(1, 1, 'b'), Drucker_aus()");
  ASSERT_EQ(recorder->documents.size(), 1u);
  EXPECT_EQ(recorder->documents[0].pages.size(), 2u);

  rt::lang::setVariable("cLPT", Value("LPT1"));
  run("Drucker_anW(2), Sage(2, 3, 'abc'), Drucker_aus()");
  // Row 2 is reached from row 0 by two line ends, column 3 by three blanks. The form feed comes
  // from Drucker_aus(), because the page holds text.
  EXPECT_EQ(portBytes(), "\r\n\r\n   abc\f") << "the filled page ejected once";
  run("Drucker_anW(2), Sage(1, 0, 'z'), NeueSeite(), Drucker_aus()");
  // The port file grows from job to job, so the first job's bytes still lead. Here NeueSeite() has
  // sent the form feed and Drucker_aus() adds none.
  EXPECT_EQ(portBytes(), "\r\n\r\n   abc\f\r\nz\f") << "an ended page is not ejected again";
  EXPECT_EQ(text(rt::sys::set(Setting::Device)), "SCREEN");
  EXPECT_TRUE(rt::sys::set(Setting::Console).logical());
  EXPECT_FALSE(rt::sys::set(Setting::Printer).logical());
  EXPECT_EQ(recorder->documents.size(), 1u);
}

// The argument of Drucker_anW decides as well as cLPT: with 1 the text goes to the port even for
// "LPTA", which with 2 makes a printer document.
TEST_F(LinePrintTest, ConsoleModeWritesToThePortOnBothRoutes) {
  for (const char* route : {"LPT1", "LPTA"}) {
    SCOPED_TRACE(route);
    std::filesystem::remove(port);
    rt::lang::setVariable("cLPT", Value(route));
    run("Drucker_anW(1), Sage(1, 2, 'm'), Drucker_aus()");
    EXPECT_EQ(portBytes(), "\r\n  m\f");
    EXPECT_EQ(text(var("cLPTSCR")), "S");
  }
  EXPECT_TRUE(recorder->documents.empty());
}

struct SwitchOffCase {
  const char* edition;
  Value cPpZ;
};
class SwitchOffTest : public LinePrintTest, public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(SwitchOffTest, TheSheetSettingsRuleAgainAfterwards) {
  rt::sys::setEditionName(Text(GetParam().edition));
  rt::lang::setVariable("cLPT", Value("LPTA"));
  rt::lang::setVariable("nLpZ", Value(50));
  run("Drucker_anW(2)");
  EXPECT_EQ(text(var("cPpZ")), " 50");
  run("Drucker_aus()");
  EXPECT_EQ(rt::lang::displayValue(var("cPpZ")), rt::lang::displayValue(GetParam().cPpZ));
  // The displayed form alone does not tell a number from a text, so the type is compared too: one
  // edition gets the text " 42" back, the other the number 0.
  EXPECT_EQ(var("cPpZ").isNumber(), GetParam().cPpZ.isNumber());
  EXPECT_TRUE(recorder->documents.empty()) << "nothing drawn, nothing goes out";
}

INSTANTIATE_TEST_SUITE_P(Editions, SwitchOffTest,
                         ::testing::Values(SwitchOffCase{"OMBRAX.EXE", Value(" 42")}, SwitchOffCase{"PELORX.EXE", Value(0)}));

// Answers the port's alert and makes the port ready at the answer that says so.
class PortBoxes : public rt::ui::BoxService {
 public:
  std::vector<int> answers;
  std::function<void()> readyAt;
  std::vector<rt::ui::BoxRequest> asked;
  int ask(const rt::ui::BoxRequest& r) override {
    asked.push_back(r);
    // One answer is needed per alert. An alert more than expected makes at() throw, so a retry
    // loop that does not end fails the test instead of hanging it.
    const int a = answers.at(asked.size() - 1);
    // 1 is the first caption, "Wiederholen". The port is made ready before the answer is returned,
    // so the retry that follows already finds it.
    if (a == 1 && readyAt) readyAt();
    return a;
  }
};

TEST_F(LinePrintTest, APortThatIsNotReadyIsAskedForUntilReadyOrGivenUp) {
  auto portBoxes = std::make_shared<PortBoxes>();
  rt::ui::setBoxService(portBoxes);
  ::setenv("SORVANTA_LPT1", "/dev/sorvanta-kein-drucker", 1);
  portBoxes->answers = {0, 1};  // Esc asks again; "Wiederholen" finds it ready
  portBoxes->readyAt = [this] { ::setenv("SORVANTA_LPT1", port.c_str(), 1); };
  rt::lang::setVariable("cLPT", Value("LPT1"));
  EXPECT_TRUE(run("Drucker_an(2)").logical());
  ASSERT_EQ(portBoxes->asked.size(), 2u);
  EXPECT_EQ(portBoxes->asked[0].text, Text("Drucker ist nicht bereit"));
  EXPECT_EQ(portBoxes->asked[0].captions, (std::vector<Text>{Text("Wiederholen"), Text("Abbrechen")}));
  EXPECT_EQ(text(rt::sys::set(Setting::Device)), "PRINTER");
  run("Drucker_aus()");

  ::setenv("SORVANTA_LPT1", "/dev/sorvanta-kein-drucker", 1);
  // PortBoxes picks its answer by the number of requests so far, so the list must be emptied for
  // the new answers to count from the first.
  portBoxes->asked.clear();
  portBoxes->answers = {2};
  rt::lang::PrivateFrame caller;
  // Giving up is reported to the caller through its private variable funk, which turns to "!",
  // besides the false result.
  caller.declare("funk", Value(""));
  EXPECT_FALSE(run("Drucker_an(2)").logical());
  EXPECT_EQ(text(var("funk")), "!");
  EXPECT_EQ(text(rt::sys::set(Setting::Device)), "SCREEN") << "nothing switched on";
  EXPECT_EQ(portBoxes->asked.size(), 1u);
}

TEST_F(LinePrintTest, ThePrinterChoiceCancelledIsTheDefaultPrinter) {
  auto dialogs = std::make_shared<rt::ui::ScriptedDialogs>();
  rt::ui::setDialogService(dialogs);
  // The first dialog is cancelled (nullopt), the second answered with a name. Two calls use up
  // both answers in this order.
  dialogs->answers = {std::nullopt, std::string("PDF")};
  EXPECT_EQ(text(run("Druckerwahl()")), rt::print::defaultPrinterName());
  EXPECT_EQ(text(run("Druckerwahl()")), "PDF");
  ASSERT_EQ(dialogs->asked.size(), 2u);
  rt::ui::setDialogService(nullptr);
}

// ---------------------------------------------------------------- Alt+D in the operating notes

class Probe final : public rt::ui::Window {
 public:
  std::function<void()> fn;
  void handleEvent(int, const Value&, const Value&) override {
    // The function is moved out before it runs, so it may store its successor in fn without
    // destroying itself while it is still running.
    if (auto f = std::move(fn)) f();
  }
};

std::shared_ptr<sv::dialogs::OZDialog> openDialog() {
  for (const auto& w : rt::ui::appDesktop()->childList())
    if (auto d = std::dynamic_pointer_cast<sv::dialogs::OZDialog>(w); d && !d->isDestroyed()) return d;
  return nullptr;
}
// Returns the first multi-line edit in the dialog's drawing area, or null if there is none. The
// dialog passed in must not be null.
std::shared_ptr<rt::ui::Mle> memoOf(const std::shared_ptr<sv::dialogs::OZDialog>& d) {
  for (const auto& c : d->drawingArea()->childList())
    if (auto m = std::dynamic_pointer_cast<rt::ui::Mle>(c)) return m;
  return nullptr;
}

TEST_F(LinePrintTest, AltDPrintsTheNotesFromRowSixColumnFiveAndTheDialogStays) {
  const auto file = data() / "f1.dbf";
  std::ofstream(file, std::ios::binary) << "Erste Zeile\r\nZweite Zeile";
  auto caller = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{800, 600});
  caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
  rt::lang::setVariable("cLPT", Value("LPT1"));

  auto probe = std::make_shared<Probe>();
  bool stillOpen = false;
  const auto key = [](int k, const rt::ObjectPtr& to) { rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(k), {}, to); };
  // Modaldialog() returns only after the dialog is closed, so the steps are queued before the call
  // and run from its event loop. The first step sends Alt+D and queues the second behind it; by
  // then the key has been handled, so the second can see whether the dialog is still open and then
  // send Esc to end the call.
  probe->fn = [&] {
    auto memo = memoOf(openDialog());
    key(rt::ui::key::alt('d'), memo);
    probe->fn = [&, memo] {
      stillOpen = openDialog() != nullptr && openDialog()->isVisible();
      key(rt::ui::key::Esc, memo);
    };
    rt::ui::postAppEvent(rt::ui::ev::User, {}, {}, probe);
  };
  rt::ui::postAppEvent(rt::ui::ev::User, {}, {}, probe);
  sv::startup::Modaldialog(Text::fromUtf8(file.string()), Text("Bedienungshinweise"),
                           Value(rt::ObjectPtr(caller->drawingArea())), 680, 460);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(recorder->documents.size(), 1u);
  const auto ops = opsOf(recorder->documents[0].pages.at(0));
  // Row 6 is 2970 - 6 * 42 = 2718 and column 5 is 5 * 25 = 125; the second line follows one row
  // lower at 2676. The notes go to a printer document although cLPT says "LPT1".
  EXPECT_EQ(ops, (std::vector<std::string>{"text 125 2718 \"10.COURIER NEW\" \"Erste Zeile\"",
                                           "text 125 2676 \"10.COURIER NEW\" \"Zweite Zeile\""}));
  EXPECT_EQ(text(var("cLPT")), "LPT1") << "the route comes back";
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  caller->destroy();
}

}  // namespace
}  // namespace svtest
