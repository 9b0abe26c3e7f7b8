// Saving an invoice: rows onto the remembered records of the order, new ones appended, left-overs
// deleted, stock and turnover moved, the part totals stored; the date of an invoice part and the
// undo of an unconfirmed entry.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "controls/xbpgetn.h"
#include "invoicefixture.h"
#include "startup/ombra_mainx.h"

namespace svtest {
namespace {

using sv::invoices::kWorkArea;

class SpeichernTest : public InvoiceTest {
 protected:
  void SetUp() override {
    InvoiceTest::SetUp();
    for (auto [key, stock] : {std::pair{"SARG", 10}, {"URNE", 5}})
      add(6, {{"art_lei", Value(key)}, {"bestand", Value(stock)}, {"mgjahr", Value(0)}, {"umsatzeu", Value(0.0)},
              {"umsatz", Value(0.0)}});
  }
  // Case 300 with n lines of SARG at 10.00 each (record numbers kept), the work table and form open.
  void open(int lines, const char* cDruck = "BL_R") {
    addCase(300, {{"vers_sumeu", Value(5.0)}});
    for (int i = 1; i <= lines; ++i)
      recs.push_back(addLine({300, "1", rt::str(Value(i), 2, 0).toUtf8().c_str(), " ", "SARG", 10}));
    if (lines == 0) boxes->answer(rt::ui::mb::AnsNo);
    ASSERT_TRUE(openWork(cDruck));
    druck = cDruck;
    buildForm(false);
    rech->SummenStart();
  }
  // Row r of the work table becomes a line (kind 1) of the article with the amount and part.
  void line(std::uint32_t r, const char* article, double euro, const char* rn = " ") {
    w13().goTo(r);
    setCell("kennz", Value("1"));
    setCell("zugr_z_st", Value(article));
    setCell("betrageu", Value(euro));
    setCell("rn", Value(rn));
    setCell("bezeich", Value(Text("Zeile ") + rt::str(Value(r), 2, 0)));
  }
  void clear(std::uint32_t r) {
    w13().goTo(r);
    setCell("kennz", Value(" "));
  }
  bool save() {
    rt::db::areas().select(kWorkArea);
    rt::Array a3;
    for (double d : work->a3()) a3.push_back(Value(d));
    return rech->RechnungSpeichern(Value(oBEDA), Text(druck), Value::array(std::move(a3)));
  }
  // The order's visible lines in key order: "record:zeile:bezeich:amount".
  std::vector<std::string> saved() {
    std::vector<std::string> out;
    rt::db::WorkArea& l = area(3);
    l.seek(Value(Text("   300")), false);
    for (; !l.eof() && num(3, "auftrnr") == 300; l.skip(1))
      out.push_back(std::to_string(l.recNo()) + ":" + get(3, "zeile").text().toUtf8() + ":" +
                    rt::trim(get(3, "bezeich").text()).toUtf8() + ":" + rt::str(get(3, "betrageu"), 6, 2).toUtf8());
    return out;
  }
  void expectArticle(const char* key, double stock, double year, double turnover) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(area(6).seek(Value(rt::padR(Value(key), 6)), false));
    EXPECT_DOUBLE_EQ(num(6, "bestand"), stock);
    EXPECT_DOUBLE_EQ(num(6, "mgjahr"), year);
    EXPECT_DOUBLE_EQ(num(6, "umsatzeu"), turnover);
    EXPECT_DOUBLE_EQ(num(6, "umsatz"), 0);  // the other currency stays
  }
  std::string rec(std::size_t i) { return std::to_string(recs[i]); }

  std::vector<std::uint32_t> recs;
  const char* druck = "BL_R";
};

TEST_F(SpeichernTest, ThreeRememberedFiveRowsOverwritesThenAppends) {
  open(3);
  line(4, "URNE", 4.5);
  line(5, "SARG", 7, "2");
  ASSERT_TRUE(save());
  const auto s = saved();
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0], rec(0) + ": 1:Zeile  1: 10.00");
  EXPECT_EQ(s[2], rec(2) + ": 3:Zeile  3: 10.00");
  EXPECT_EQ(s[3].substr(s[3].find(':')), ": 4:Zeile  4:  4.50");
  EXPECT_EQ(s[4].substr(s[4].find(':')), ": 5:Zeile  5:  7.00");
  // The three old lines came back and went out again; the two new ones went out.
  expectArticle("SARG", 9, 1, 7);
  expectArticle("URNE", 4, 1, 4.5);
  area(1).goTo(area(1).recNo());
  EXPECT_DOUBLE_EQ(num(1, "rechbtr0eu"), 34.5);
  EXPECT_DOUBLE_EQ(num(1, "rechbtr2eu"), 7);
  EXPECT_DOUBLE_EQ(num(1, "rechsumeu"), 41.5);
  EXPECT_DOUBLE_EQ(num(1, "totaleu"), 36.5);
  for (int a : {1, 3, 6}) EXPECT_TRUE(area(a).lockList().empty()) << a;
  EXPECT_EQ(rt::db::areas().selected(), 3);
}

TEST_F(SpeichernTest, FiveRememberedTwoRowsDeletesTheRestAndGivesTheirStockBack) {
  open(5);
  for (std::uint32_t r : {3u, 4u, 5u}) clear(r);
  ASSERT_TRUE(save());
  const auto s = saved();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], rec(0) + ": 1:Zeile  1: 10.00");
  EXPECT_EQ(s[1], rec(1) + ": 2:Zeile  2: 10.00");
  expectArticle("SARG", 13, -3, -30);
}

TEST_F(SpeichernTest, NoRowWithAKindDeletesEveryLineAndStoresZeroTotals) {
  open(2);
  for (std::uint32_t r : {1u, 2u}) clear(r);
  ASSERT_TRUE(save());
  EXPECT_TRUE(saved().empty());
  EXPECT_EQ(num(1, "rechbtr0eu"), 0);
  EXPECT_DOUBLE_EQ(num(1, "totaleu"), -5);
}

TEST_F(SpeichernTest, AModelsRowsAreAllAppendedAndTheModelStays) {
  addCase(100);
  addLine({100, "1", " 1", " ", "SARG", 3});
  boxes->answer(rt::ui::mb::AnsYes);
  std::vector<Text> titles, shownFirst;
  answerInputs({"100"}, titles, shownFirst);
  addCase(300);
  ASSERT_TRUE(openWork());
  buildForm(false);
  const auto model = recordsOf(100);
  ASSERT_TRUE(save());
  EXPECT_EQ(saved().size(), 1u);
  EXPECT_EQ(recordsOf(100), model);
  expectArticle("SARG", 9, 1, 3);
}

TEST_F(SpeichernTest, WithoutStockSheetNothingMovesAndResavedAmountsMoveByTheDifference) {
  open(2, "BL_VR");
  line(3, "URNE", 2);
  ASSERT_TRUE(save());
  EXPECT_EQ(saved().size(), 3u);
  expectArticle("SARG", 10, 0, 0);
  expectArticle("URNE", 5, 0, 0);
}

TEST_F(SpeichernTest, AResavedLineWithANewAmountMovesTurnoverByTheDifference) {
  open(1);
  ASSERT_TRUE(save());  // as loaded: back and out again
  expectArticle("SARG", 10, 0, 0);
  work.reset();
  rech->DialogFF::destroy();
  rech.reset();
  area(1).goTo(area(1).recNo());
  ASSERT_TRUE(openWork());
  buildForm(false);
  w13().goTo(1);
  setCell("betrageu", Value(12.5));
  ASSERT_TRUE(save());
  expectArticle("SARG", 10, 0, 2.5);
}

TEST_F(SpeichernTest, PartFourIsSavedButCountsInNoTotal) {
  open(1);
  line(2, "URNE", 8, "4");
  ASSERT_TRUE(save());
  EXPECT_EQ(saved().size(), 2u);
  EXPECT_DOUBLE_EQ(num(1, "rechsumeu"), 10);
}

TEST_F(SpeichernTest, ARememberedRecordDeletedOrTakenMeanwhileIsNotOverwritten) {
  open(2);
  // Another workstation deleted the first line and gave the second to order 301.
  area(3).goTo(recs[0]);
  area(3).rlock();
  area(3).deleteRecord();
  area(3).goTo(recs[1]);
  area(3).rlock(recs[1], true);
  area(3).fieldPut(area(3).fieldPos("auftrnr"), Value(301));
  area(3).commit();
  area(3).unlock();
  ASSERT_TRUE(save());
  const auto s = saved();
  ASSERT_EQ(s.size(), 2u);
  for (const auto& l : s) EXPECT_NE(l.substr(0, l.find(':')), rec(0));
  EXPECT_EQ(rowsOf(3, 301).size(), 1u);
  // Only the two rows went out: the records that were no longer ours came back to nobody.
  expectArticle("SARG", 8, 2, 20);
}

TEST_F(SpeichernTest, MoreThanNinetyNineLinesAreRefusedWithNothingWritten) {
  open(0);
  const Snapshot before = snapshot();
  for (std::uint32_t r = 1; r <= 50; ++r) line(r, "SARG", 1);
  for (int r = 51; r <= 100; ++r) {
    rt::db::areas().select(kWorkArea);
    sv::startup::Satzappend();
    line(w13().recNo(), "SARG", 1);
  }
  std::vector<std::string> shown;
  pressInMessages({rt::ui::key::Enter}, shown);
  EXPECT_FALSE(save());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Höchstens 99 Rechnungszeilen je Auftrag! | Bitte Zeilen zusammenfassen.");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(w13().lastRec(), 100u);
}

// Answers the save's lock question: the other workstation lets go first, then "Wiederholen".
class RetryAfter final : public rt::ui::BoxService {
 public:
  explicit RetryAfter(std::function<void()> f) : letGo(std::move(f)) {}
  int ask(const rt::ui::BoxRequest& r) override {
    asked.push_back(r.text.toUtf8());
    letGo();
    return rt::ui::mb::AnsRetry;
  }
  std::function<void()> letGo;
  std::vector<std::string> asked;
};

// A line's record locked by another workstation: the save gives back what it took, waits quietly,
// asks whether to try again while the record stays held, and writes once it is free.
TEST_F(SpeichernTest, ALineLockedElsewhereIsAskedAboutWithNothingHeldThenWritten) {
  open(2);
  w13().goTo(2);
  setCell("betrageu", Value(11.0));
  int down[2], up[2];
  ASSERT_EQ(::pipe(down), 0);
  ASSERT_EQ(::pipe(up), 0);
  const std::string lines = area(3).table().path();
  const std::uint32_t held = recs[1];
  pid_t pid = ::fork();
  if (pid == 0) {
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != down[0] && fd != up[1]) ::close(fd);
    char c = 'x';
    rt::db::areas().select(200);
    if (rt::db::useArea(false, "", lines, "other", true) && rt::db::areas().area(200).rlock(held)) c = 'L';
    (void)!::write(up[1], &c, 1);
    (void)!::read(down[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(up[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  auto retry = std::make_shared<RetryAfter>([&] {
    (void)!::write(down[1], "g", 1);
    ::waitpid(pid, nullptr, 0);
  });
  const auto before = rt::ui::setBoxService(retry);
  const bool written = save();
  rt::ui::setBoxService(before);
  ASSERT_TRUE(written);
  ASSERT_EQ(retry->asked.size(), 1u);
  EXPECT_EQ(retry->asked[0], "Datensatz " + std::to_string(held) + " der Tabelle " +
                                 std::filesystem::path(lines).filename().string() +
                                 " ist an einem anderen Arbeitsplatz gesperrt.\nNochmal versuchen? Abbrechen: dieser "
                                 "Schritt wird nicht ausgeführt, das Fenster und das Eingegebene bleiben.");
  const auto s = saved();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], rec(1) + ": 2:Zeile  2: 11.00");
  expectArticle("SARG", 10, 0, 1);
  for (int a : {1, 3, 6}) EXPECT_TRUE(area(a).lockList().empty()) << a;
}

// ---------------------------------------------------------------- RDatum, RechFolge

struct DateCase {
  const char* name;
  int month;              // of today (2026)
  std::optional<int> funeralYear;
  const char* ttmm;
  const char* cTtmm;
  int nt;
  rt::Date expected;      // (an empty date: today)
};

TEST_F(SpeichernTest, TheInvoiceDateOfAPart) {
  open(0);
  w13().goTo(1);
  setCell("auftrnr", Value(300));
  setCell("ttmm", Value("0312"));
  w13().goTo(2);
  setCell("auftrnr", Value(300));
  setCell("rn", Value("2"));
  setCell("ttmm", Value("1507"));
  frame->declare("nt", Value(0));
  area(1).rlock();
  const DateCase cases[] = {
      {"December in May: last year", 5, std::nullopt, "0312", "0312", 0, rt::dateFromYmd(2025, 12, 3)},
      {"December in December: this year", 12, std::nullopt, "0312", "0312", 0, rt::dateFromYmd(2026, 12, 3)},
      {"the funeral's year", 5, 2004, "0312", "0312", 0, rt::dateFromYmd(2004, 12, 3)},
      {"empty: the funeral", 5, 2004, "0312", "", 0, rt::dateFromYmd(2004, 3, 1)},
      {"empty, part 2: today", 5, 2004, "0312", "", 2, rt::dateFromYmd(2026, 5, 20)},
      {"part 2 from a part-0 row: the part's row", 8, std::nullopt, "0312", "0312", 2, rt::dateFromYmd(2026, 7, 15)},
      {"no date", 5, std::nullopt, "3102", "3102", 0, rt::Date{}},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int m = c.month;
    rt::setClock([m] { return rt::LocalTime{2026, m, 20, 10, 0, 0, 0}; });
    area(1).fieldPut(area(1).fieldPos("beerd_dat"),
                     Value(c.funeralYear ? rt::dateFromYmd(*c.funeralYear, 3, 1) : rt::Date{}));
    rt::lang::setVariable("nt", Value(c.nt));
    w13().goTo(1);
    setCell("ttmm", Value(c.ttmm));
    rt::db::areas().select(1);  // a sheet calls it during its layout, with any area selected
    EXPECT_EQ(rech->RDatum(Value(c.cTtmm)), c.expected);
    EXPECT_EQ(w13().recNo(), 1u);
    EXPECT_EQ(w13().suspendCount(), 0);
  }
  rt::setClock({});
  area(1).unlock();
}

TEST_F(SpeichernTest, RechFolgeUndoesAnEntryUnlessF4ConfirmedIt) {
  open(0);
  auto entry = std::make_shared<sv::controls::XbpGet>(oBEDA, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{80, 20});
  entry->create();
  struct Case {
    int event;
    int key;
    bool undone;
  };
  for (const Case& c : {Case{rt::ui::ev::Keyboard, rt::ui::key::F4, false}, {rt::ui::ev::Keyboard, rt::ui::key::Enter, true},
                        {rt::ui::ev::Keyboard, rt::ui::key::Tab, true}, {rt::ui::ev::LbDown, 0, false}}) {
    SCOPED_TRACE(c.key);
    entry->setData(Value("neu"));
    entry->vorigerWert = Value("alt");
    rt::ui::clearAppEvents();
    rt::ui::postAppEvent(c.event, Value(c.key), {}, entry);
    rt::ui::appEvent();
    rech->RechFolge();
    EXPECT_EQ(rt::trim(entry->value.text()), Text(c.undone ? "alt" : "neu"));
  }
}

// Tries again, as a user does when the other workstation holds a record longer than the retries
// wait (a loaded machine); every other box takes the scripted answers.
class GoOnElseScripted final : public rt::ui::BoxService {
 public:
  explicit GoOnElseScripted(std::shared_ptr<rt::ui::ScriptedBoxes> s) : scripted(std::move(s)) {}
  int ask(const rt::ui::BoxRequest& r) override {
    if (r.text.toUtf8().find("Nochmal versuchen?") != std::string::npos)
      return r.buttons == rt::ui::mb::RetryCancel ? rt::ui::mb::AnsRetry : rt::ui::mb::AnsYes;
    return scripted->ask(r);
  }
  std::shared_ptr<rt::ui::ScriptedBoxes> scripted;
};

// Two workstations saving their own orders, each many times, with lines of one article: every
// save gives the old lines' stock back and takes the new lines' out under the article's lock, so
// nothing is lost between them. Each round opens the invoice entry afresh, as a user does.
TEST_F(SpeichernTest, TwoWorkstationsSavingLinesOfOneArticleLoseNoStockUpdate) {
  constexpr int kRounds = 30, kChildren = 2;
  const auto lines = [](int child, int round) { return 1 + (round + child) % 4; };
  const auto amount = [](int round) { return 5.0 + round; };
  std::vector<std::uint32_t> caseRecs;
  for (int p = 0; p < kChildren; ++p) caseRecs.push_back(addCase(300 + p));
  // The form's description, written once for both.
  boxes->answer(rt::ui::mb::AnsNo);
  ASSERT_TRUE(openWork());
  buildForm(false);
  if (rech) rech->DialogFF::destroy();
  rech.reset();
  work.reset();
  rt::db::areas().closeAll();
  std::vector<pid_t> pids;
  for (int p = 0; p < kChildren; ++p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 1;
      try {
        // The other may hold a table while this one starts or saves.
        rt::ui::setBoxService(std::make_shared<GoOnElseScripted>(boxes));
        start();
        // Whoever waits for the article's lock is told so and presses OK to try again.
        rt::ui::setTypist([] {
          rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Enter), {}, rt::ui::appFocus());
          return true;
        });
        boxes->answers.clear();
        boxes->answer(rt::ui::mb::AnsNo);  // no model for the order without lines
        for (int round = 0; round < kRounds; ++round) {
          area(1).goTo(caseRecs[static_cast<std::size_t>(p)]);
          if (!openWork()) ::_exit(2);
          buildForm(false, false);
          rech->SummenStart();
          for (std::uint32_t r = 1; r <= 4; ++r)
            if (static_cast<int>(r) <= lines(p, round)) line(r, "SARG", amount(round));
            else clear(r);
          if (!save()) ::_exit(3);
          rech->DialogFF::destroy();
          rech.reset();
          work.reset();
        }
        rt::db::areas().closeAll();
        code = 0;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "workstation %d: %s\n", p, e.what());
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  start();
  double out = 0, turnover = 0;
  for (int p = 0; p < kChildren; ++p) {
    const int last = lines(p, kRounds - 1);
    out += last;
    turnover += last * amount(kRounds - 1);
    int shown = 0;
    rt::db::WorkArea& l = area(3);
    for (l.seek(Value(rt::str(Value(300 + p), 6, 0)), false); !l.eof() && num(3, "auftrnr") == 300 + p; l.skip(1)) ++shown;
    EXPECT_EQ(shown, last) << "order " << 300 + p;
  }
  expectArticle("SARG", 10 - out, out, turnover);
  EXPECT_TRUE(area(6).lockList().empty());
}

}  // namespace
}  // namespace svtest
