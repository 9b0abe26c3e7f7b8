// The cash book window KasseO on a new installation, driven by a scripted user: either book, an
// unknown book, rows typed through the cells, inserting, leaving with and without saving, the sums
// that may not be saved, and other workstations (the in-use marker, a booking appended meanwhile).
#include "cashfixture.h"
#include "controls/getcol.h"

namespace svtest {
namespace {

class CashWindow : public CashTest {
 protected:
  void SetUp() override {
    CashTest::SetUp();
    caller = sv::dialogs::OZDialog::make({.pos = ui::Point{5, 30}, .size = ui::Size{600, 400}});
    caller->create();
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    callerEntry = std::make_shared<ui::Sle>(caller->drawingArea(), nullptr, ui::Point{10, 10}, ui::Size{100, 24});
    callerEntry->create();
    ui::setAppFocus(callerEntry);
    ui::processQtEvents();
    rt::db::areas().select(1);
    today = rt::dToC(rt::today()).toUtf8();
    thisMonth = today.substr(2);  // ".mm.yyyy"
  }
  void kasse(const char* sheet) {
    sv::cashbook::KasseO(Value(Text("     1")), Value(rt::ObjectPtr(caller->drawingArea())), Value(),
                         Value(Text(sheet)));
  }
  static std::shared_ptr<KassFF> edit() { return rt::lang::getVariable("oEdit").as<KassFF>(); }
  static std::shared_ptr<ui::Dialog> window() { return rt::lang::getVariable("oKADA").as<ui::Window>()->cargo.as<ui::Dialog>(); }
  static std::shared_ptr<ui::Browse> browse() { return edit()->BrowseFeld.arr()[0].as<ui::Browse>(); }
  bool markerExists() const { return fs::exists(data() / "kasstemp.dbf"); }
  void emptyBook() {
    rt::db::AreaGuard g(62);
    rt::db::useArea(false, "", "kbbuch", "", false);
    area(62).ordListAdd(rt::db::indexPath("xkbbuch"));
    area(62).zap();
    area(62).close();
  }
  static std::function<void()> closing() {
    return [] { ui::postAppEvent(ev::Close, {}, {}, window()); };
  }

  std::shared_ptr<sv::dialogs::OZDialog> caller;
  std::shared_ptr<ui::Sle> callerEntry;
  std::string today, thisMonth;
};

TEST_F(CashWindow, EitherBookOpensAndClosesItsTables) {
  struct Case {
    const char* sheet;
    const char *bookAlias, *textAlias;
  } cases[] = {{"bl_kas", "KBBUCH", "KBTEXT"}, {"BL_KOG", "OGBUCH", "OGTEXT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    std::string title, bookAlias, textAlias, order, druck;
    std::size_t rowCount = 0;
    int modal = 0;
    bool marker = false;
    script({[&] {
              title = window()->title().toUtf8();
              modal = window()->modalState();
              bookAlias = area(9).alias();
              textAlias = area(8).alias();
              order = area(9).orderName(1);
              druck = rt::lang::getVariable("cDruck").text().toUtf8();
              rowCount = workRows().size();
              marker = markerExists();
            },
            pressing(key::F10)});
    rt::db::areas().select(3);
    kasse(c.sheet);
    EXPECT_EQ(title, "K a s s e n b u c h");
    EXPECT_EQ(modal, ui::modal::Application);
    EXPECT_EQ(bookAlias, c.bookAlias);
    EXPECT_EQ(textAlias, c.textAlias);
    EXPECT_NE(rt::upper(Text::fromUtf8(order)).toUtf8().find(c.bookAlias), std::string::npos) << order;
    EXPECT_EQ(druck, rt::upper(Text(c.sheet)).toUtf8());
    EXPECT_EQ(rowCount, 10u);  // a new installation books nothing: the blank rows of the month
    EXPECT_TRUE(marker);
    EXPECT_FALSE(markerExists());
    for (int n : {8, 9, 19}) EXPECT_FALSE(area(n).used()) << n;
    EXPECT_EQ(rt::db::areas().selected(), 3);
    EXPECT_EQ(ui::appFocus(), callerEntry);
  }
}

TEST_F(CashWindow, AnUnknownBookIsRefusedBeforeAnythingOpens) {
  std::string message;
  script({[&] {
    message = windowText("A C H T U N G");
    press(key::Enter);
  }});
  kasse("BL_KASSE");
  EXPECT_EQ(message, "Unbekanntes Kassenbuch: BL_KASSE|");
  EXPECT_FALSE(area(9).used());
  EXPECT_FALSE(markerExists());
}

TEST_F(CashWindow, RowsTypedThroughTheirCellsAreSaved) {
  const std::string d1 = "03" + thisMonth, d2 = "04" + thisMonth;
  bool cellOpen = false;
  std::uint32_t lastBefore = 0, lastAfter = 0, insertedRows = 0;
  std::vector<std::string> sumsSeen;
  script({pressing(key::Enter), typing(d1.c_str()), pressing(key::Enter),  // datum
          typing("7"), pressing(key::Enter),                          // beleg
          pressing(key::Enter), pressing(key::Enter),                 // auftrnr, txnr
          typing("Miete"), pressing(key::Enter),                      // tx
          pressing(key::Esc),  // no standard text holds "Miete": the list's Esc keeps the text
          typing("100"), pressing(key::Enter),                        // income
          typing("30"),
          [&] {
            // Ctrl+Ins while a cell is open belongs to the cell
            cellOpen = sv::controls::XbpGetColumn::ofEditField(ui::appFocus()) != nullptr;
            press(key::Ctrl + key::Insert);
          },
          pressing(key::Enter),  // the last cell: the first cell of the next row
          typing(d2.c_str()),
          [&] {
            lastBefore = area(19).lastRec();
            // Enter through the rest of row 2, then down to the last row and Enter in its last cell
            press(key::Enter);
          },
          pressing(key::Enter), pressing(key::Enter), pressing(key::Enter), typing("Porto"), pressing(key::Enter),
          pressing(key::Esc), pressing(key::Enter), pressing(key::Esc),
          [&] {
            lastAfter = area(19).lastRec();
            sumsSeen = {shown(edit()->nSumme0), shown(edit()->nSumme1)};
            press(key::Ctrl + key::PgDn);
          },
          pressing(key::Ctrl + key::Insert),  // the browse has the key: a blank row before the last
          [&] {
            insertedRows = area(19).lastRec();
            press(key::F10);
          }});
  kasse("BL_KAS");
  EXPECT_TRUE(cellOpen);
  EXPECT_EQ(lastBefore, 10u);  // Enter in the last cell of a row that is not the last appends nothing
  EXPECT_EQ(lastAfter, 10u);
  EXPECT_EQ(insertedRows, 12u);
  EXPECT_EQ(sumsSeen, (std::vector<std::string>{"100", "30"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{d1 + "|7|||Miete|100.00|30.00", d2 + "|0|||Porto|0.00|0.00"}));
}

TEST_F(CashWindow, EnterInTheLastCellOfTheLastRowAppendsARow) {
  std::uint32_t before = 0, after = 0, rowPos = 0, colPos = 0;
  bool editing = false;
  script({pressing(key::Ctrl + key::PgDn),
          [&] {
            browse()->lastCol();
            before = area(19).lastRec();
            press(key::Enter);  // opens the last cell
          },
          pressing(key::Enter),  // and leaves it: code 10 on the last row
          [&] {
            after = area(19).lastRec();
            rowPos = area(19).recNo();
            colPos = static_cast<std::uint32_t>(browse()->colPos());
            editing = sv::controls::XbpGetColumn::ofEditField(ui::appFocus()) != nullptr;
            press(key::Esc);
          },
          pressing(key::F10)});
  kasse("BL_KAS");
  EXPECT_EQ(after, before + 1);
  EXPECT_EQ(rowPos, after);
  EXPECT_EQ(colPos, 1u);
  EXPECT_TRUE(editing);
}

TEST_F(CashWindow, LeavingWithAndWithoutSaving) {
  struct Case {
    const char* how;
    int answer;  // of the question, 0: none
    bool saved;
  } cases[] = {{"Esc No", ui::mb::AnsNo, false}, {"Esc Yes", ui::mb::AnsYes, true}, {"close button", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::error_code ec;
    const std::string d = "05" + thisMonth;
    if (c.answer) boxes->answer(c.answer);
    std::vector<std::function<void()>> s = {pressing(key::Enter), typing(d.c_str()), pressing(key::Enter),
                                            pressing(key::Esc)};
    if (c.answer) s.push_back(pressing(key::Esc));
    else s.push_back(closing());
    script(s);
    kasse("BL_KAS");
    EXPECT_EQ(rows().size(), c.saved ? 1u : 0u);
    if (c.answer) {
      ASSERT_FALSE(boxes->asked.empty());
      EXPECT_EQ(boxes->asked.back().title.toUtf8(), "Programm KASSE beenden.");
      EXPECT_EQ(boxes->asked.back().text.toUtf8(), "Änderungen speichern?");
    }
    EXPECT_FALSE(markerExists());
    // the next case starts from an empty book
    emptyBook();
  }
}

TEST_F(CashWindow, OnlyAPeriodSumWiderThanItsFieldStopsTheSave) {
  // A carry-over of any size is saved; eleven bookings of 999,999.99 in the month are not.
  struct Case {
    double carry;
    int wide;  // bookings of 999,999.99 this month
    bool refused;
  } cases[] = {{100000.00, 0, false}, {-200000.00, 0, false}, {0, 10, false}, {0, 11, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carry + c.wide);
    if (c.carry != 0)
      book({{"01.01.2000", 0, "", "", "Vortrag", c.carry > 0 ? c.carry : 0, c.carry < 0 ? -c.carry : 0}});
    const std::string day = "01" + thisMonth;
    for (int i = 0; i < c.wide; ++i) book({{day.c_str(), 0, "", "", "Sarg", 999999.99, 0}});
    std::string message;
    std::vector<std::function<void()>> s = {pressing(key::F10)};
    if (c.refused) {
      boxes->answer(ui::mb::AnsNo);
      s.push_back([&] {
        message = windowText("A C H T U N G");
        press(key::Enter);
      });
      s.push_back(pressing(key::Esc));
    }
    script(s);
    kasse("BL_KAS");
    EXPECT_EQ(message.empty(), !c.refused) << message;
    if (c.refused) {
      EXPECT_NE(message.find("Die Einnahmen des Zeitraums"), std::string::npos) << message;
    }
    EXPECT_TRUE(steps.empty());
    emptyBook();
  }
}

// ---------------------------------------------------------------- other workstations

TEST_F(CashWindow, AMarkerHeldByAnotherWorkstationKeepsTheWindowShut) {
  rt::db::copyStructure(area(9).used() ? area(9) : area(1), (data() / "kasstemp").string());
  Holder other((data() / "kasstemp.dbf").string());
  std::vector<std::string> seen;
  script({[&] {
            seen.push_back(windowText("A C H T U N G"));
            press(key::Enter);  // retry: the erase is refused while the other holds it
          },
          [&] {
            seen.push_back(windowText("A C H T U N G"));
            press(key::Esc);
          }});
  rt::db::areas().select(4);
  kasse("BL_KAS");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Kasse wird schon bearbeitet!|Nochmal versuchen?|(Abbrechen mit ESC)|");
  EXPECT_TRUE(markerExists());
  EXPECT_EQ(rt::db::areas().selected(), 4);
  EXPECT_EQ(ui::appFocus(), callerEntry);
  for (int n : {8, 9, 19}) EXPECT_FALSE(area(n).used()) << n;
}

TEST_F(CashWindow, AMarkerLeftBehindGoesAtTheFirstRetry) {
  rt::db::copyStructure(area(1), (data() / "kasstemp").string());
  std::string title;
  script({pressing(key::Enter),
          [&] {
            title = window()->title().toUtf8();
            press(key::F10);
          }});
  kasse("BL_KAS");
  EXPECT_EQ(title, "K a s s e n b u c h");
  EXPECT_FALSE(markerExists());
}

TEST_F(CashWindow, ABookingAppendedMeanwhileSurvivesTheWriteBack) {
  book({{"05.01.2004", 1, "", "", "Kaffee", 0, 30}, {"20.01.2004", 2, "", "", "Einlage", 100, 0}});
  openBook();
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  rt::db::areas().select(19);
  area(19).goTo(1);
  put({{"tx", Value(Text("Kaffee und Milch"))}});
  // Another workstation appends through the index while the rows are on screen.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 1;
    try {
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      book({{"10.01.2004", 5, "", "10", "Barvorlage", 12, 0}});
      rc = 0;
    } catch (...) {
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  form->BuchSchreiben();
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  const auto r = workRows();
  EXPECT_EQ(r[0], "05.01.2004|1|||Kaffee und Milch|0.00|30.00");
  EXPECT_EQ(r[1], "10.01.2004|5||10|Barvorlage|12.00|0.00");
  EXPECT_EQ(r[2], "20.01.2004|2|||Einlage|100.00|0.00");
}

}  // namespace
}  // namespace svtest
