// Invoice numbers over a started installation on the runtime's clock: the edition rules, kinds and
// counter texts as one table; a month running out; locks held elsewhere; a sheet printed through
// the preview; several processes drawing from one counter.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "../printing/sheetfixture.h"
#include "invoices/rechnungsnr.h"
#include "printing/blattdrg.h"
#include "rt/print/printer.h"
#include "rt/sys/clock.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

using sv::invoices::RechnungsNr;
using Clock = rt::sys::FakeClock;

// Three fresh cases in area 1 with the first one current, on a fake clock at 15 September 2024.
// Whether RechnungsNr draws or merely looks up depends on the private variable xR, which is not
// declared until printingOn() runs.
class NumberTest : public RenderTest {
 protected:
  // The month and the year digit of the expected numbers come from this clock, here 09 and 4, so
  // 40907 is the seventh number of September 2024.
  std::shared_ptr<Clock> clock = std::make_shared<Clock>(Clock::localTime(2024, 9, 15, 10));
  std::optional<rt::sys::ScopedClock> scoped;
  // While this holds a frame with xR, a call may take a number from the counter. Empty means the
  // same call only reads what is stored.
  std::optional<rt::lang::PrivateFrame> printing;
  // Record number of the first case. The tests reach the other two as first + 1 and first + 2,
  // which relies on the three being appended in a row.
  std::uint32_t first = 0;

  void SetUp() override {
    RenderTest::SetUp();
    // From here on the runtime's time is the fake clock, so waiting for a lock costs no real
    // seconds and a test can move to another month.
    scoped.emplace(clock);
    first = add(1, {{"auftrnr", Value(100)}, {"name", Value("Erster")}});
    add(1, {{"auftrnr", Value(101)}, {"name", Value("Zweiter")}});
    add(1, {{"auftrnr", Value(102)}, {"name", Value("Dritter")}});
    area(1).goTo(first);
  }
  void TearDown() override {
    // Frame and clock have to go before the base class tears down. Left to the member destructors
    // they would outlive RenderTest::TearDown.
    printing.reset();
    scoped.reset();
    RenderTest::TearDown();
  }

  std::string counterTable() const { return (data() / "mwstdat.dbf").string(); }
  // Writes the counter directly, past the rules under test, so any state can be set up, even 0 or
  // a number of another month. It needs the record lock, so call it before a Holder takes the
  // counter table.
  void setCounter(double n) {
    // The counter table is opened in area 40, away from the case table in area 1 whose current
    // record the tests depend on.
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", counterTable(), {}, true);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    ASSERT_TRUE(w.rlock());
    w.fieldPut(w.fieldPos("nextre"), Value(n));
    // Closing also gives up the record lock, which would otherwise stand in the way of the draw
    // that follows.
    w.close();
  }
  // Opens the table anew for each reading and takes no lock, so it shows what has been written to
  // the table and not a value kept from an earlier call.
  double counter() {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", counterTable(), {}, true);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTop();
    const double n = w.fieldGet(w.fieldPos("nextre")).num();
    w.close();
    return n;
  }
  void printingOn() { printing.emplace().declare("xR"); }
  // Fills a field of the current case as an earlier print would have done. The lock is given back
  // at once because RuleTest expects an empty lock list after the call.
  void setField(const char* field, const char* text) {
    rt::db::WorkArea& w = area(1);
    ASSERT_TRUE(w.rlock());
    w.fieldPut(w.fieldPos(field), Value(text));
    w.commit();
    w.unlock();
  }
  // Trimmed, unlike the result of number(): a stored 40907 reads as "40907" here although the
  // field hands back "40907 ".
  std::string field(const char* name) { return rt::trim(get(1, name).text()).toUtf8(); }
  // Passes the kind as text exactly as given, since blanks matter: " " is the main invoice while
  // "0 " is no kind at all.
  std::string number(const char* kind) { return RechnungsNr(Value(Text(kind))).toUtf8(); }
  // The preview's rendering of the current case.
  std::vector<Page> renderHere(const char* sheet) {
    sv::printing::SheetRequest r(sv::printing::SheetCall{Text(sheet), {}, {}, nullptr, {}});
    return render(r);
  }
  // Moves the clock by the difference to the 15th of the wanted month at 10 o'clock. For the month
  // it already stands in, the difference is zero.
  void on(int year, int month) { clock->advance(Clock::localTime(year, month, 15, 10) - clock->now()); }
};

// One row of the rule table: the state before the call, the kind asked for, and the text, counter
// and field expected afterwards. The field goes with the kind: 0 or blank is rechnr, 1 is rechnrn,
// 2 is rechnrn2 and 3 is rechnrn3.
struct Case {
  const char* name;
  const char* edition;
  int year, month;
  // The counter's layout depends on the edition. For OMBRAX.EXE 40907 is year digit, month and two
  // digits of sequence. For ZOBRIX.EXE 19005 is month plus 10 and three digits of sequence, giving
  // the text 409005. For KAVREX.EXE 1234 gives 234409: its last three digits, then year digit and
  // month.
  double nextre;
  bool printing;
  // Besides the kinds, a number is accepted here: 9999 and 10000 read the counter, and from 10001
  // on the value is proposed as the new counter. A small one such as " 500" gives blanks and
  // leaves the counter alone.
  const char* cRArt;
  const char* stored;  // in the kind's field before the call (field: rechnr unless set)
  // Compared with its blanks. A newly drawn number comes back bare as "40907", a stored one as
  // wide as its field as "40901 ", and no number as five blanks.
  const char* result;
  // Not always nextre or nextre + 1, because a counter of another month is first put on the
  // current month's first number. In October 40907 becomes 41001, and a draw then leaves 41002.
  // The year digit is not compared: in 2025 a counter of 40950 prints 50950 and moves to 40951.
  double after;
  const char* field = "rechnr";
  const char* fieldAfter = "";  // nullptr: as stored
};
// Googletest finds this overload by argument type and prints the row's name in messages instead of
// the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Runs every row on the full fixture, so each one starts with its own fresh cases and clock.
class RuleTest : public NumberTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RuleTest, NumberAndCounter) {
  const Case& c = GetParam();
  rt::sys::setEditionName(Text(c.edition));
  // The branch digit that HULVEX.EXE puts in front: counter 40907 becomes 740907. The other
  // editions in the table show no trace of it.
  rt::lang::setVariable("cSystem", Value("7"));
  on(c.year, c.month);
  setCounter(c.nextre);
  // An empty text means the field stays blank as the new case left it. A filled field makes the
  // call return the stored number and keep the counter, even while printing.
  if (*c.stored) setField(c.field, c.stored);
  if (c.printing) printingOn();
  area(1).goTo(first);
  // Some area other than 1 is selected, so the check after the call shows that the caller's
  // selection comes back.
  rt::db::areas().select(5);
  EXPECT_EQ(number(c.cRArt), c.result);
  EXPECT_EQ(rt::db::areas().selected(), 5);
  EXPECT_EQ(counter(), c.after);
  // With a null fieldAfter the stored text must still be there unchanged. The default, an empty
  // text, demands that no number was written.
  const std::string expected = c.fieldAfter ? c.fieldAfter : c.stored;
  EXPECT_EQ(rt::trim(get(1, c.field).text()).toUtf8(), expected);
  EXPECT_TRUE(boxes->asked.empty());
  EXPECT_TRUE(area(1).lockList().empty()) << "the locks this call took are gone";
}

// Months are September 2024 unless named; year digit 4.
INSTANTIATE_TEST_SUITE_P(
    Editions, RuleTest,
    ::testing::Values(
        Case{"row2Sequence", "OMBRAX.EXE", 2024, 9, 40907, true, "0", "", "40907", 40908, "rechnr", "40907"},
        Case{"row2NextMonth", "OMBRAX.EXE", 2024, 10, 40908, true, "0", "", "41001", 41002, "rechnr", "41001"},
        Case{"row2NewInstallation", "OMBRAX.EXE", 2024, 9, 1, true, "0", "", "40901", 40902, "rechnr", "40901"},
        Case{"row2CounterZero", "OMBRAX.EXE", 2024, 9, 0, true, "0", "", "40901", 40902, "rechnr", "40901"},
        Case{"row2YearLaterSameMonth", "OMBRAX.EXE", 2025, 9, 40950, true, "0", "", "50950", 40951, "rechnr", "50950"},
        Case{"row2ByOccurrence", "JESKOX.EXE", 2024, 9, 40907, true, "1", "", "40907", 40908, "rechnrn", "40907"},
        Case{"row3Sequence", "ZOBRIX.EXE", 2024, 9, 19005, true, "0", "", "409005", 19006, "rechnr", "409005"},
        Case{"row3NextMonth", "ZOBRIX.EXE", 2024, 10, 19006, true, "2", "", "410001", 20002, "rechnrn2", "410001"},
        Case{"row3NewInstallation", "ZOBRIX.EXE", 2024, 9, 1, true, "3", "", "409001", 19002, "rechnrn3", "409001"},
        Case{"row1", "KAVREX.EXE", 2024, 9, 1234, true, "3", "", "234409", 1235, "rechnrn3", "234409"},
        Case{"row1ByEqualityOnly", "KAVREX.EXEX", 2024, 9, 1234, true, "0", "", " 1234", 1235, "rechnr", " 1234"},
        Case{"row4BranchCode", "HULVEX.EXE", 2024, 9, 40907, true, "0", "", "740907", 40908, "rechnr", "740907"},
        Case{"row4NextMonth", "HULVEX.EXE", 2024, 10, 40908, true, "1", "", "741001", 41002, "rechnrn", "741001"},
        Case{"row5", "FOO.EXE", 2024, 9, 1234, true, "0", "", " 1234", 1235, "rechnr", " 1234"},
        Case{"blankIsTheMainInvoice", "OMBRAX.EXE", 2024, 9, 40907, true, " ", "", "40907", 40908, "rechnr", "40907"},
        Case{"filledFieldKeepsTheCounter", "OMBRAX.EXE", 2024, 9, 40907, true, "0", "40901", "40901 ", 40907, "rechnr",
             nullptr},
        Case{"part4PrintsNoNumber", "OMBRAX.EXE", 2024, 9, 40907, true, "4", "", "     ", 40907},
        Case{"part4StillResetsTheMonth", "OMBRAX.EXE", 2024, 10, 40907, true, "4", "", "     ", 41001},
        Case{"twoZerosIsNoKind", "OMBRAX.EXE", 2024, 9, 40907, true, "00", "", "     ", 40907},
        Case{"trailingBlankIsNoKind", "OMBRAX.EXE", 2024, 9, 40907, true, "0 ", "", "     ", 40907},
        Case{"readCounter", "FOO.EXE", 2024, 9, 321, false, "9999", "", "  321", 321},
        Case{"readCounterResetsTheMonth", "OMBRAX.EXE", 2024, 9, 321, false, "9999", "", "40901", 40901},
        Case{"tenThousandOnlyReads", "FOO.EXE", 2024, 9, 321, false, "10000", "", "  321", 321},
        Case{"setCounter", "FOO.EXE", 2024, 9, 321, false, "10001", "", "10001", 10001},
        Case{"setThenMonthReset", "OMBRAX.EXE", 2024, 9, 321, false, "12345", "", "40901", 40901},
        // A number of another month, or the sequence 0, would put the counter back to the month's
        // first number: the counter keeps its place.
        Case{"setOtherMonthKeepsTheCounter", "OMBRAX.EXE", 2024, 9, 40950, false, "41337", "", "40950", 40950},
        Case{"setSequenceZeroKeepsTheCounter", "OMBRAX.EXE", 2024, 9, 40950, false, "40900", "", "40950", 40950},
        Case{"setThisMonth", "OMBRAX.EXE", 2024, 9, 40950, false, "40960", "", "40960", 40960},
        Case{"setThisMonthThreeDigits", "ZOBRIX.EXE", 2024, 9, 19005, false, "19500", "", "19500", 19500},
        Case{"setOtherMonthThreeDigits", "ZOBRIX.EXE", 2024, 9, 19005, false, "20001", "", "19005", 19005},
        Case{"smallNumberOutsidePrinting", "OMBRAX.EXE", 2024, 10, 321, false, " 500", "", "     ", 321},
        Case{"lookupStored", "OMBRAX.EXE", 2024, 10, 321, false, "0", "40901", "40901 ", 321, "rechnr", nullptr},
        Case{"lookupEmpty", "OMBRAX.EXE", 2024, 10, 321, false, "2", "", "     ", 321, "rechnrn2", ""},
        Case{"lookupNoKind", "OMBRAX.EXE", 2024, 10, 321, false, "4", "", "     ", 321}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(NumberTest, ACounterOfAnotherMonthIsRefusedNamingThisMonthsNumbers) {
  // For OMBRAX.EXE in September 41337 belongs to month 13 and 40801 to August, so both are
  // refused. FOO.EXE counts without months and accepts the same 41337.
  struct {
    const char* edition;
    double typed;
    std::optional<std::string> refusal;
  } cases[] = {
      {"OMBRAX.EXE", 41337, "Rechnungsnummern dieses Monats: 40901 bis 40999."},
      {"OMBRAX.EXE", 40801, "Rechnungsnummern dieses Monats: 40901 bis 40999."},
      {"OMBRAX.EXE", 40999, std::nullopt},
      {"OMBRAX.EXE", 41000, std::nullopt},  // the month is used up: nothing left to draw
      {"ZOBRIX.EXE", 20001, "Rechnungsnummern dieses Monats: 19001 bis 19999."},
      {"FOO.EXE", 41337, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " " + std::to_string(c.typed));
    rt::sys::setEditionName(Text(c.edition));
    const auto r = sv::invoices::counterRefusal(c.typed);
    // Turned into optional strings so that an accepted number compares as nullopt and a refusal by
    // its full wording.
    EXPECT_EQ(r ? std::optional<std::string>(r->toUtf8()) : std::nullopt, c.refusal);
  }
}

// Both kinds lead to rechnr, so the second call finds the number of the first and returns it from
// the field, hence the trailing blank. The counter moves once, from 40907 to 40908.
TEST_F(NumberTest, BlankAndZeroShareTheMainInvoice) {
  setCounter(40907);
  printingOn();
  EXPECT_EQ(number(" "), "40907");
  EXPECT_EQ(number("0"), "40907 ");
  EXPECT_EQ(counter(), 40908);
  EXPECT_EQ(field("rechnr"), "40907");
}

// The value 41000 is read in two ways. In September it is the step after 40999 and means the month
// is used up. In October it is that month with sequence 0, so counting starts at 41001.
TEST_F(NumberTest, AMonthRunsOutThenTheNextMonthStartsAgain) {
  setCounter(40998);
  printingOn();
  const std::uint32_t second = first + 1, third = first + 2;
  EXPECT_EQ(number("0"), "40998");
  area(1).goTo(second);
  EXPECT_EQ(number("0"), "40999");
  EXPECT_EQ(counter(), 41000);
  area(1).goTo(third);
  // Two answers are queued because both refused draws below, kinds 0 and 1, show the message.
  boxes->answer(rt::ui::mb::AnsOk).answer(rt::ui::mb::AnsOk);
  EXPECT_EQ(number("0"), "     ") << "the 100th number of September";
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Alle Rechnungsnummern dieses Monats sind vergeben!");
  EXPECT_EQ(field("rechnr"), "");
  EXPECT_EQ(counter(), 41000);
  EXPECT_EQ(number("1"), "     ") << "nor a supplementary invoice" ;
  EXPECT_EQ(boxes->asked.size(), 2u);
  EXPECT_EQ(RechnungsNr(Value("9999")).toUtf8(), "41000") << "reading leaves it";
  EXPECT_EQ(counter(), 41000);

  on(2024, 10);
  // The third case is still current and its rechnr still blank after the refusal, so this call
  // draws for it.
  EXPECT_EQ(number("0"), "41001");
  EXPECT_EQ(counter(), 41002);
  // After a year without invoices in October the sequence goes on with the new year digit.
  setCounter(41099);
  on(2025, 10);
  // The second case already holds 40999 as its main invoice, but its field for kind 1 is blank, so
  // kind 1 draws a new number.
  area(1).goTo(second);
  EXPECT_EQ(number("1"), "51099");
  EXPECT_EQ(counter(), 41100);
}

// The last number given out is 99998. The counter then stands at 99999, and the next draw is
// refused with a message, leaving both counter and field as they were.
TEST_F(NumberTest, PlainNumbersEndAtTheCounterLimit) {
  rt::sys::setEditionName(Text("FOO.EXE"));
  setCounter(99998);
  printingOn();
  EXPECT_EQ(number("0"), "99998");
  area(1).goTo(first + 1);
  boxes->answer(rt::ui::mb::AnsOk);
  EXPECT_EQ(number("0"), "     ");
  EXPECT_EQ(counter(), 99999);
  EXPECT_EQ(field("rechnr"), "");
}

// Outside printing a call must get by with the case record alone. The counter is held by another
// user throughout, so any attempt to lock it would show up as a question or as a sleep on the
// clock.
TEST_F(NumberTest, LookupOpensAndLocksNothing) {
  setField("rechnr", "40901");
  Holder other(counterTable(), true);
  const std::uint32_t rec = area(1).recNo();
  int used = 0;
  // Counts the open areas from 1 to 99 before and after the calls; find() may give null for an
  // area, hence the double test.
  for (int n = 1; n < 100; ++n) used += rt::db::areas().find(n) && rt::db::areas().find(n)->used();
  EXPECT_EQ(number("0"), "40901 ");
  EXPECT_EQ(number("1"), "     ");
  EXPECT_EQ(RechnungsNr(Value(" 500")).toUtf8(), "     ");
  int after = 0;
  for (int n = 1; n < 100; ++n) after += rt::db::areas().find(n) && rt::db::areas().find(n)->used();
  EXPECT_EQ(after, used);
  EXPECT_FALSE(area(1).isLocked(rec));
  EXPECT_TRUE(boxes->asked.empty()) << "the counter held elsewhere was not asked for";
  EXPECT_EQ(clock->sleeps(), 0);
}

// Answers Wiederholen once the other workstation has let go.
class LetGoThenYes : public rt::ui::BoxService {
 public:
  explicit LetGoThenYes(Holder& o) : other(o) {}
  int ask(const rt::ui::BoxRequest& r) override {
    asked.push_back(r);
    // The lock is released before Retry is returned, so the repeated attempt finds the counter
    // free.
    other.letGo();
    return rt::ui::mb::AnsRetry;
  }
  Holder& other;
  std::vector<rt::ui::BoxRequest> asked;
};

TEST_F(NumberTest, ACounterLockedElsewhereAsksNoDrawsNothingYesDrawsOnceFree) {
  // Set before the Holder takes the lock, as setCounter needs that lock itself.
  setCounter(40907);
  Holder other(counterTable(), true);
  printingOn();
  boxes->answer(rt::ui::mb::AnsCancel);
  // Measured on the fake clock, which the waiting itself moves on. The five seconds are not spent
  // in real time.
  const auto before = clock->monotonic();
  EXPECT_EQ(number("0"), "     ");
  EXPECT_GE(clock->monotonic() - before, std::chrono::seconds(5)) << "waited quietly first";
  ASSERT_EQ(boxes->asked.size(), 1u);
  const rt::ui::BoxRequest& box = boxes->asked[0];
  EXPECT_EQ(box.title.toUtf8(), "Datensatz gesperrt");
  EXPECT_EQ(box.text.toUtf8(),
            "Datensatz 1 der Tabelle mwstdat.dbf ist an einem anderen Arbeitsplatz gesperrt.\nNochmal versuchen? "
            "Abbrechen: es wird keine Rechnungsnummer vergeben und nichts gedruckt.");
  EXPECT_EQ(box.buttons, rt::ui::mb::RetryCancel);
  EXPECT_EQ(field("rechnr"), "");
  EXPECT_FALSE(area(1).isLocked(area(1).recNo())) << "the case record let go too";

  auto yes = std::make_shared<LetGoThenYes>(other);
  rt::ui::setBoxService(yes);
  // The cancelled call used up nothing, so the retry still gets 40907.
  EXPECT_EQ(number("0"), "40907");
  EXPECT_EQ(yes->asked.size(), 1u);
  EXPECT_EQ(counter(), 40908);
  EXPECT_EQ(field("rechnr"), "40907");
}

// The call needs the lock on the case record, which the caller already holds, and must not release
// it with its own. Area 9 is in use and selected, and has to be both afterwards.
TEST_F(NumberTest, TheCallersLockAndAreaNineSurvive) {
  setCounter(40907);
  rt::db::AreaGuard g(9);
  rt::db::useArea(false, "", (data() / "term.dbf").string(), {}, true);
  ASSERT_TRUE(area(9).used());
  ASSERT_TRUE(area(1).rlock());
  const std::uint32_t rec = area(1).recNo();
  printingOn();
  EXPECT_EQ(number("0"), "40907");
  EXPECT_TRUE(area(1).isLocked(rec));
  EXPECT_TRUE(area(9).used());
  EXPECT_EQ(rt::db::areas().selected(), 9);
  EXPECT_EQ(counter(), 40908);
}

TEST_F(NumberTest, PreviewShowsBlanksCopiesShareOneNumberNextPreviewShowsIt) {
  // An error in a sheet expression is thrown and fails the test instead of going to whatever
  // handler was set before.
  rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
  setCounter(40907);
  sheetTable("bl_r", {{.text = "Rechnung", .feld = "&RechnungsNr(\"0\")", .ffont = 1, .zeile = 2, .spalte = 1}});
  // This sheet sets the number of copies to 3, which is where the three pages below come from.
  sheetTable("bl_rp", {{.text = "3", .feld = "cAnz"}});
  // Counts drawing operations, not pages: a text drawn twice on one page counts as two.
  const auto shows = [](const std::vector<Page>& pages, const std::string& s) {
    int n = 0;
    for (const Page& p : pages)
      for (const std::string& op : p) n += op.find(s) != std::string::npos;
    return n;
  };
  auto recorder = std::make_shared<rt::print::Recorder>();
  rt::print::setRecorder(recorder);
  std::vector<Page> preview;
  sv::printing::BlattDRG(sv::printing::PrintCall{.cDatei = Text("bl_r")}, [&](const sv::printing::PreviewCall& p) {
    // Rendered before the batch is printed, when no number has been drawn, so the field shows
    // blanks. batchPreview then carries out the printing.
    preview = renderHere("bl_r");
    sv::printing::batchPreview(p);
  });
  rt::print::setRecorder(nullptr);
  EXPECT_EQ(shows(preview, "\"Rechnung\""), 1);
  EXPECT_EQ(shows(preview, "409"), 0) << "five blanks in the preview";
  ASSERT_EQ(recorder->documents.size(), 1u);
  const auto& pages = recorder->documents[0].pages;
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& page : pages) {
    int n = 0;
    for (const rt::ui::Op& op : page) n += rt::ui::formatOp(op).find("\"40907\"") != std::string::npos;
    EXPECT_EQ(n, 1);
  }
  EXPECT_EQ(counter(), 40908) << "one number for three copies";
  EXPECT_EQ(field("rechnr"), "40907");
  EXPECT_EQ(shows(renderHere("bl_r"), "40907"), 1) << "the next preview shows it";
}

// Several workstations: processes forked from a closed installation, each drawing on its own cases.
class ProcessTest : public NumberTest {
 protected:
  // Each child draws on `perChild` cases of its own, then ends; answers how many children ended well.
  int drawInChildren(int children, int perChild) {
    // Closed before forking, because inherited file descriptors share one file position between
    // parent and children. Each child opens its own tables with start().
    rt::db::areas().closeAll();
    std::vector<pid_t> pids;
    for (int p = 0; p < children; ++p) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        // Stays 1 unless the whole run succeeds, so an exception in a child reaches the parent as
        // a failed exit status.
        int code = 1;
        try {
          // Nobody can answer in a child: a held lock is retried until it is free, and the message
          // about a used-up month is confirmed so that the loop goes on.
          struct Yes : rt::ui::BoxService {
            int ask(const rt::ui::BoxRequest& r) override {
              if (r.buttons == rt::ui::mb::RetryCancel) return rt::ui::mb::AnsRetry;
              return r.buttons == rt::ui::mb::YesNo ? rt::ui::mb::AnsYes : rt::ui::mb::AnsOk;
            }
          };
          rt::ui::setBoxService(std::make_shared<Yes>());
          start();
          rt::lang::PrivateFrame frame;
          frame.declare("xR");
          for (int i = 0; i < perChild; ++i) {
            // Each child has its own block of cases: with 100 per child, child 1 takes base + 100
            // to base + 199. The children therefore compete for the counter and not for case
            // records.
            area(1).goTo(base + static_cast<std::uint32_t>(p * perChild + i));
            RechnungsNr(Value("0"));
          }
          rt::db::areas().closeAll();
          code = 0;
        } catch (...) {
        }
        ::_exit(code);
      }
      pids.push_back(pid);
    }
    int ok = 0;
    for (pid_t pid : pids) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      // A child killed by a signal has no exit status and does not count as ended well.
      ok += WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Reopens the installation once the children are done, so that the caller can read the cases
    // and the counter.
    start();
    return ok;
  }
  std::uint32_t base = 0;
  // Call this before drawInChildren(), which starts at base. The cases have to stay the last ones
  // in the table because numbers() reads from base to the end.
  void cases(int n) {
    base = area(1).lastRec() + 1;
    for (int i = 1; i <= n; ++i) add(1, {{"auftrnr", Value(1000 + i)}});
  }
  std::vector<std::string> numbers() {
    std::vector<std::string> out;
    rt::db::WorkArea& w = area(1);
    for (std::uint32_t r = base; r <= w.lastRec(); ++r) {
      w.goTo(r);
      out.push_back(field("rechnr"));
    }
    return out;
  }
};

TEST_F(ProcessTest, FourWorkstationsDrawFourHundredDistinctNumbers) {
  scoped.reset();  // the real clock: the processes wait for each other
  rt::sys::setEditionName(Text("FOO.EXE"));
  cases(400);
  // 400 draws from 5000 use 5000 to 5399 and leave 5400. A lost update would show as a duplicate
  // number and a lower counter.
  setCounter(5000);
  ASSERT_EQ(drawInChildren(4, 100), 4);
  const auto all = numbers();
  const std::set<std::string> distinct(all.begin(), all.end());
  EXPECT_EQ(distinct.size(), 400u);
  EXPECT_EQ(distinct.count(""), 0u);
  EXPECT_EQ(counter(), 5400);
}

TEST_F(ProcessTest, AMonthGivesNinetyNineNumbersAmongFourWorkstations) {
  scoped.reset();
  cases(160);
  // A counter of 1 belongs to no month, so the first draw puts it on this month's first number,
  // whichever month the test runs in.
  setCounter(1);
  ASSERT_EQ(drawInChildren(4, 40), 4);
  const auto all = numbers();
  std::set<std::string> distinct;
  int empty = 0;
  // A blank field is a refused draw. With 160 cases and 99 numbers in the month, 61 must remain
  // blank.
  for (const auto& n : all) n.empty() ? ++empty : (distinct.insert(n), 0);
  EXPECT_EQ(distinct.size(), 99u);
  EXPECT_EQ(empty, 160 - 99);
  const auto today = rt::ymd(rt::today());
  // The first value past the month's 99 numbers: for September 2024 that is 40000 + 900 + 100 =
  // 41000.
  EXPECT_EQ(counter(), (today.year % 10) * 10000 + today.month * 100 + 100) << "unchanged after the 99th";
}

}  // namespace
}  // namespace svtest
