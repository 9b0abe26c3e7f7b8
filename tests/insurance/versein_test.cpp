// The policies of an order on a new installation: opening with the in-use marker against other
// workstations, the dialog's keys, saving back into vv with the case's sums, new and delete rows,
// the insurer pick, the sheets and the address transfer.
#include <sys/wait.h>
#include <unistd.h>

#include "../cases/casefixture.h"
#include "../dialogs/scripteduser.h"
#include "descriptions/helptexts.h"
#include "dialogs/ozdialogv.h"
#include "insurance/adressbuch.h"
#include "insurance/versdruck.h"
#include "insurance/versein.h"
#include "insurance/versff.h"
#include "insurance/verssuch.h"
#include "rt/sys/files.h"
#include "rt/ui/browse.h"

namespace svtest {
namespace {

using rt::ui::Point;
using rt::ui::Size;
namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using sv::dialogs::OZDialog;

// Amounts go into the euro fields bez_betreu and pol_betreu. They come last and default to 0, so a
// case can be written as {"1", "ALL", "Allianz"}.
struct Policy {
  std::string bb, verskz, name1;
  double paid = 0, policy = 0;
};

// Fixture for the whole dialog run. A test queues its steps with script() and then calls
// eingabe(), which comes back once the steps have closed the dialog. What only exists while the
// dialog is open (oVEDA, the work table, the sum entry) must therefore be read inside a step, and
// what was saved is checked after eingabe().
class VersTest : public CaseTest, public DialogUser {
 public:
  // Set in the constructor so that it is in place before CaseTest::SetUp runs.
  VersTest() { fill = [](const fs::path& d) { sv::descriptions::fillNewInstallation(d); }; }
  void SetUp() override {
    CaseTest::SetUp();
    // All 25 elements start at 0; tests that read one afterwards expect 0 again, which shows that
    // the dialog took back what it had raised.
    rt::lang::declarePublic("cBegleit", Value::array(rt::Array(25, Value(0))));
    caller = OZDialog::make({.pos = Point{5, 30}, .size = Size{600, 400}});
    caller->create();
    // The drawing area carries its dialog as cargo, the same link dialog() follows for the
    // policies' own dialog. eingabe() passes this drawing area as the caller.
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    callerEntry = std::make_shared<ui::Sle>(caller->drawingArea(), nullptr, Point{10, 10}, Size{100, 24});
    callerEntry->create();
    // The caller's entry holds the focus before the policies open, so a test can check that
    // closing them gives it back.
    ui::setAppFocus(callerEntry);
    ui::processQtEvents();
    // Order 123, the default of eingabe() and stored(). Its invoice of 500 and 250 is the basis of
    // the totals: with 200 paid by insurers the total is 500 - 200 = 300.
    add(1, {{"auftrnr", Value(123)}, {"name", Value(Text("Muster"))}, {"vorname", Value(Text("Max"))},
            {"rechsum", Value(500)}, {"rechsumeu", Value(250)}});
    area(1).goTop();
    // Two insurers for the pick and the transfer. Only KRK has a group, stored as a lower-case
    // "k", and that gives it the enclosure "1 Rechnung" where ALL gets "1 Vers.-Karte".
    add(5, {{"verskz", Value(Text("ALL"))}, {"name1", Value(Text("Allianz"))}, {"plz_ort", Value(Text("München"))}});
    add(5, {{"verskz", Value(Text("KRK"))}, {"name1", Value(Text("Kasse"))}, {"gruppe", Value(Text("k"))}});
    rt::db::areas().select(1);
  }
  void TearDown() override {
    // The script ends before the windows it acts on are destroyed, and the event queue is emptied
    // after that, so that no leftover event reaches the next test.
    endScript();
    for (auto& w : ui::appDesktop()->childList()) w->destroy();
    ui::clearAppEvents();
    CaseTest::TearDown();
  }

  std::uint32_t policy(double auf, const Policy& p) {
    return add(2, {{"auftrnr", Value(auf)}, {"bb", Value(Text::fromUtf8(p.bb))}, {"verskz", Value(Text::fromUtf8(p.verskz))},
                   {"name1", Value(Text::fromUtf8(p.name1))}, {"bez_betreu", Value(p.paid)}, {"pol_betreu", Value(p.policy)}});
  }
  // The order's policies in vv as another workstation reads them, in record order.
  std::vector<std::string> stored(double auf = 123, std::uint32_t base = 0) {
    // The table is opened a second time under its own alias in area 61, so area 2 keeps its
    // position. An entry reads record:bb/verskz/name1, with the record counted from base: with
    // base 5, record 6 gives "1:2/KRK/Kasse".
    rt::db::AreaGuard g(61);
    rt::db::useArea(true, "", "vv", "vvlook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::vector<std::string> out;
    for (wa.goTop(); !wa.eof(); wa.skip(1))
      if (wa.fieldGet(wa.fieldPos("auftrnr")).num() == auf)
        out.push_back(std::to_string(wa.recNo() - base) + ":" + trimmed(wa.fieldGet(wa.fieldPos("bb")).text()) + "/" +
                      trimmed(wa.fieldGet(wa.fieldPos("verskz")).text()) + "/" +
                      trimmed(wa.fieldGet(wa.fieldPos("name1")).text()));
    wa.close();
    return out;
  }
  // The order number is passed as text six wide, so 123 becomes "   123"; that is why the expected
  // title has extra blanks in front of the number.
  void eingabe(int auf = 123) {
    sv::insurance::VersEingabe(Value(rt::str(static_cast<double>(auf), 6, 0)), Value(rt::ObjectPtr(caller->drawingArea())));
  }
  // Looked up anew at each call, because every eingabe() opens another dialog.
  static ui::WindowPtr da() { return rt::lang::getVariable("oVEDA").as<ui::Window>(); }
  static std::shared_ptr<OZDialog> dialog() { return da()->cargo.as<OZDialog>(); }
  // The button is looked up when the step runs, since no dialog exists yet while the script is
  // being put together. Only the pointer to the caption is kept, so pass a literal.
  static Step clicking(const char* caption) {
    return [caption] { ui::postAppEvent(ev::Activate, {}, {}, button(caption, da())); };
  }
  // Null if the field's control is not a single-line entry.
  static std::shared_ptr<ui::Sle> entry(const char* field) {
    return std::dynamic_pointer_cast<ui::Sle>(sv::insurance::policyEntry(Value(rt::ObjectPtr(da())), field));
  }
  static rt::db::WorkArea& work() { return rt::db::areas().area(sv::insurance::kPolicyWorkArea); }
  // Sets a field of the current work-table row, as the form's entry would.
  static void put(const char* field, const Value& v) { work().fieldPut(work().fieldPos(field), v); }
  std::string marker() const { return (data() / "v_123.dbf").string(); }
  // Queues the answer to a message box that is still to come, so this step must stand before the
  // one that raises the box.
  Step answering(int answer) {
    return [this, answer] { boxes->answers.push_back(answer); };
  }

  std::shared_ptr<OZDialog> caller;
  std::shared_ptr<ui::Sle> callerEntry;
  std::uint32_t base = 0;  // vv's last record before a case's policies
};

// ---------------------------------------------------------------- opening

TEST_F(VersTest, OpeningCopiesThePoliciesIntoAtLeastTenRowsAndSumsThePaidAmounts) {
  // The rows are the larger of 10 and the number of policies; 12 policies show that ten is no
  // upper limit.
  struct Case {
    int policies;
    std::uint32_t rows;
  } cases[] = {{0, 10}, {3, 10}, {12, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policies);
    // Clears the policies of the previous case, the one of order 124 included.
    area(2).goTop();
    while (!area(2).eof()) {
      area(2).rlock();
      area(2).deleteRecord();
      area(2).unlock();
      area(2).skip(1);
    }
    for (int i = 1; i <= c.policies; ++i) policy(123, {std::to_string(i), "K" + std::to_string(i), "N", 10.0 * i, 0});
    // A policy of another order: its 99 would show up in the sum and its row in the count if the
    // dialog did not filter by order.
    policy(124, {"1", "X", "other", 99, 0});
    std::uint32_t rows = 0;
    // Starts at -1 so that a step that never ran cannot pass for the sum 0 of the case without
    // policies.
    double sum = -1;
    std::string title, shown;
    bool markerThere = false;
    script({[&] {
              rows = work().lastRec();
              sum = rt::lang::getVariable("nVSum").num();
              title = dialog()->title().toUtf8();
              shown = trimmed(rt::lang::getVariable("oSle1").as<ui::Sle>()->editBuffer().text());
              markerThere = fs::exists(marker());
            },
            answering(ui::mb::AnsNo), pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(rows, c.rows);
    // The amounts are 10, 20, 30 and so on, which add up to 5n(n + 1): 60 for 3 policies, 780 for
    // 12.
    EXPECT_EQ(sum, 5.0 * c.policies * (c.policies + 1));
    EXPECT_EQ(title, "Versicherungsanschreiben zu Auftrag    123 / Verstorbener: Muster, Max / Auftraggeber: , ");
    EXPECT_TRUE(markerThere);
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_EQ(rt::db::areas().selected(), 1);
    EXPECT_EQ(ui::appFocus(), callerEntry);
  }
}

TEST_F(VersTest, AStaleMarkerGoesWithoutAQuestionAndOneHeldByAnotherWorkstationAsksAgainUntilEsc) {
  policy(123, {"1", "ALL", "Allianz", 0, 0});
  // Left by a workstation that stopped: erased at once, the dialog opens.
  rt::sys::writeTextFile(Text::fromUtf8(marker()), Text("x"));
  std::vector<std::string> seen;
  // Looks for the question first, because the work table is not open while it is showing. Esc then
  // asks about saving, and the queued No leaves the dialog.
  script({[&] { seen.push_back(window("A C H T U N G") ? "question" : work().used() ? "open" : "closed"); },
          answering(ui::mb::AnsNo), pressing(key::Esc)});
  eingabe();
  EXPECT_EQ(seen, (std::vector<std::string>{"open"}));
  EXPECT_FALSE(fs::exists(marker()));

  // Held open by another workstation: the question again after each Enter; Esc leaves.
  rt::sys::writeTextFile(Text::fromUtf8(marker()), Text());
  {
    // The marker has to be a real table here so that the other side can open it; it borrows the
    // layout of vv. The block ends the guard before the holder starts.
    rt::db::AreaGuard g(70);
    rt::db::createTable(marker(), area(2).table().layout());
  }
  Holder other("v_123");
  int questions = 0;
  // The first step counts the question and presses Enter, the second counts it again and leaves
  // with Esc, hence 2. A question that did not return would leave the count at 1.
  script({[&] {
            questions += window("A C H T U N G") ? 1 : 0;
            press(key::Enter);
          },
          [&] {
            questions += window("A C H T U N G") ? 1 : 0;
            press(key::Esc);
          }});
  eingabe();
  EXPECT_EQ(questions, 2);
  // The marker belongs to the other workstation, so giving up must neither erase it nor touch the
  // stored policies, and the work table stays closed.
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_EQ(stored(), (std::vector<std::string>{"1:1/ALL/Allianz"}));
  EXPECT_FALSE(work().used());
}

// ---------------------------------------------------------------- saving

TEST_F(VersTest, SavingWritesTheRowsBackIntoTheOrdersRecords) {
  // A case without an edit opens the dialog and saves the rows as they were loaded.
  struct Case {
    const char* what;
    std::vector<Policy> before;
    std::function<void(VersTest&)> edit;  // on the work table while the dialog is open
    std::vector<std::string> after;
  } cases[] = {
      {"first of two deleted: the second takes the lower record",
       {{"1", "ALL", "Allianz"}, {"2", "KRK", "Kasse"}},
       [](VersTest&) {
         // A row with "*" as number and "----" as key counts as deleted. The remaining row moves
         // into record 1 but keeps its number 2, and the order has no second record any more.
         work().goTo(1);
         put("bb", Value(Text("*")));
         put("verskz", Value(Text("----")));
       },
       {"1:2/KRK/Kasse"}},
      {"numbers kept", {{"1", "A", "a"}, {"3", "B", "b"}, {"7", "C", "c"}}, nullptr, {"1:1/A/a", "2:3/B/b", "3:7/C/c"}},
      {"blank numbers counted", {{"", "A", "a"}, {"", "B", "b"}, {"", "C", "c"}}, nullptr, {"1:1/A/a", "2:2/B/b", "3:3/C/c"}},
      {"key only, name only and amount only kept; empty rows dropped",
       {},
       [](VersTest&) {
         // Without policies the dialog offers ten empty rows. Rows 2, 4 and 6 are filled and end
         // up as records 1 to 3, numbered 1 to 3 because their numbers were blank.
         work().goTo(2);
         put("verskz", Value(Text("K")));
         work().goTo(4);
         put("name1", Value(Text("nur Name")));
         work().goTo(6);
         put("bez_betreu", Value(50));
       },
       {"1:1/K/", "2:2//nur Name", "3:3//"}},
      {"a record moved to another order meanwhile stays there",
       {{"1", "A", "a"}, {"2", "B", "b"}},
       [](VersTest& t) {
         // Changes the first record through an area of its own while the dialog holds its copy. On
         // saving, the row for it finds its record gone to order 999 and is appended as record 3;
         // the second row still goes to record 2.
         rt::db::AreaGuard g(62);
         rt::db::useArea(true, "", "vv", "anderer", true);
         rt::db::WorkArea& o = rt::db::areas().current();
         o.goTo(t.base + 1);
         ASSERT_TRUE(o.rlock());
         o.fieldPut(o.fieldPos("auftrnr"), Value(999));
         o.close();
       },
       {"2:2/B/b", "3:1/A/a"}},
  };
  // Each case gets its own order number from 201 on, so earlier cases' records can stay in vv;
  // base makes the expected record numbers start at 1 again.
  int auf = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++auf;
    base = area(2).lastRec();
    for (const Policy& p : c.before) policy(auf, p);
    script({[&] {
              if (c.edit) c.edit(*this);
              work().commit();
            },
            answering(ui::mb::AnsYes), pressing(key::Esc)});
    eingabe(auf);
    EXPECT_EQ(stored(auf, base), c.after);
  }
  // The moved record is still there, and just once.
  EXPECT_EQ(stored(999).size(), 1u);
}

// Two rows of 120 and 80 give 200 in the primary currency. With DM primary the twin is 200 / 2 =
// 100 and the totals are 300 and 150; with euro primary it is 200 * 2 = 400, and the totals are
// 250 - 200 = 50 euro and 100 DM.
TEST_F(VersTest, TheSumsReachTheCaseInBothCurrencies) {
  struct Case {
    const char* what;
    bool dm;
    const char* edition;
    double versSum, versSumEu, total, totalEu;
  } cases[] = {
      {"DM primary, factor 2", true, "OMBRAX.EXE", 200, 100, 300, 150},
      {"euro primary, factor 2", false, "OMBRAX.EXE", 400, 200, 100, 50},
      {"TORVANX.EXE leaves the twins", true, "TORVANX.EXE", 200, 7, 300, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::sys::setEditionName(Text(c.edition));
    // The three arrays belong together by index. Each public variable holds the name of a field,
    // not an amount: the plain name the primary currency's field, the one with "h" appended the
    // other currency's. A new entry needs all three arrays and the loop bound.
    const char* primary[] = {"bez_betrag", "pol_betrag", "vers_sum", "total", "rechsum"};
    const char* euro[] = {"bez_betreu", "pol_betreu", "vers_sumeu", "totaleu", "rechsumeu"};
    const char* names[] = {"b_b_g", "p_b_g", "v_m", "t_l", "r_s"};
    for (int i = 0; i < 5; ++i) {
      rt::lang::declarePublic(names[i], Value(Text(c.dm ? primary[i] : euro[i])));
      rt::lang::declarePublic(std::string(names[i]) + "h", Value(Text(c.dm ? euro[i] : primary[i])));
    }
    rt::lang::declarePublic("xdmeu", Value(Text(c.dm ? "D" : "E")));
    rt::lang::declarePublic("xfaktor", Value(2));
    area(1).goTop();
    ASSERT_TRUE(area(1).rlock());
    // The 7 matches no computed result, so it shows whether the twin fields were written or left
    // alone.
    area(1).fieldPut(area(1).fieldPos("vers_sumeu"), Value(7));
    area(1).fieldPut(area(1).fieldPos("totaleu"), Value(7));
    area(1).commit();
    area(1).unlock();
    script({[] {
              work().goTo(1);
              // The field name comes from b_b_g, so the amount lands in the case's primary
              // currency.
              put(rt::lang::getVariable("b_b_g").text().toUtf8().c_str(), Value(120));
              put("verskz", Value(Text("A")));
              work().goTo(2);
              put(rt::lang::getVariable("b_b_g").text().toUtf8().c_str(), Value(80));
              put("verskz", Value(Text("B")));
              work().commit();
            },
            answering(ui::mb::AnsYes), pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(num(1, "vers_sum"), c.versSum);
    EXPECT_EQ(num(1, "vers_sumeu"), c.versSumEu);
    EXPECT_EQ(num(1, "total"), c.total);
    EXPECT_EQ(num(1, "totaleu"), c.totalEu);
    // The edition name outlives the case, and the last case would otherwise pass its own on to the
    // tests that follow.
    rt::sys::setEditionName(Text("OMBRAX.EXE"));
    // The policies just saved are removed, or the next case would load them and add their amounts.
    area(2).goTop();
    while (!area(2).eof()) {
      ASSERT_TRUE(area(2).rlock());
      area(2).deleteRecord();
      area(2).unlock();
      area(2).skip(1);
    }
  }
}

TEST_F(VersTest, OverTheLimitOnlyEscWithNoLeaves) {
  // Each amount fits its field; together they pass the limit.
  policy(123, {"1", "ALL", "Allianz", 6000000.00, 0});
  policy(123, {"2", "KRK", "Kasse", 4000000.00, 0});
  int messages = 0;
  // Does nothing when no message is showing, so a missing one lowers the count.
  const auto message = [&] {
    if (auto w = window("A C H T U N G")) {
      ++messages;
      press(key::Enter);
    }
  };
  // Esc with Yes, F10 and the window's close each try to save and each meet the message, which
  // makes three. Esc with Cancel returns to the dialog, and Esc with No discards and leaves.
  script({answering(ui::mb::AnsYes), pressing(key::Esc), message, pressing(key::F10), message,
          [] { ui::postAppEvent(ev::Close, {}, {}, dialog()); }, message, answering(ui::mb::AnsCancel),
          pressing(key::Esc), answering(ui::mb::AnsNo), pressing(key::Esc)});
  eingabe();
  EXPECT_EQ(messages, 3);
  EXPECT_EQ(num(1, "vers_sumeu"), 0);  // discarded: the case keeps its sums
  EXPECT_FALSE(fs::exists(marker()));
  // All three answers were used, so Esc asked each time while F10 and closing took none.
  EXPECT_TRUE(boxes->answers.empty());
}

// ---------------------------------------------------------------- rows

TEST_F(VersTest, NeuTakesTheFirstFreeRowAndEntfTakesItsAmountOutOfTheSumAtOnce) {
  policy(123, {"1", "ALL", "Allianz", 150, 0});
  policy(123, {"2", "KRK", "Kasse", 50, 0});
  std::uint32_t row = 0;
  std::string shownAfterDelete, focusCargo;
  int suspended = -1;
  // Rows 1 and 2 are taken, so the new row is 3. The step then goes back to row 1 so that the
  // deletion hits the 150: 200 - 150 leaves 50. The first Yes confirms the deletion, the second
  // saves on Esc.
  script({clicking("~Neu"),
          [&] {
            row = work().recNo();
            focusCargo = trimmed(ui::appFocus()->cargo.text());
            suspended = static_cast<int>(rt::lang::getVariable("cBegleit").arr()[11].num());
            work().goTo(1);
            work().skip(0);
          },
          answering(ui::mb::AnsYes), clicking("~Löschen"),
          [&] {
            // Read before the dialog saves, which is what shows that the sum changes at once.
            shownAfterDelete = rt::lang::getVariable("oSle1").as<ui::Sle>()->editBuffer().text().toUtf8();
          },
          answering(ui::mb::AnsYes), pressing(key::Esc)});
  eingabe();
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(focusCargo, "verskz");
  EXPECT_EQ(suspended, 0);
  EXPECT_EQ(shownAfterDelete, "       50,00");  // the sum keeps its picture
  EXPECT_EQ(stored(), (std::vector<std::string>{"1:2/KRK/Kasse"}));
  EXPECT_EQ(num(1, "vers_sumeu"), 50);
}

// ---------------------------------------------------------------- the insurer pick

TEST_F(VersTest, TheInsurerPickFillsTheRowByKeyOrFromTheList) {
  struct Case {
    const char* what;
    const char* field;
    const char* typed;
    std::vector<Step> inPick;  // none: no list opens
    std::string verskz, anl3;
  } cases[] = {
      // The row held no insurer before the key was typed: it is filled without a question.
      {"a key the book holds: at once", "verskz", "ALL", {}, "ALL", "1 Vers.-Karte"},
      {"a key past the last: the list, Enter takes nothing (the typed key stays)", "verskz", "ZZ", {pressing(key::Enter)}, "ZZ", ""},
      {"a name: the list, Enter takes the group K address", "name1", "Kasse", {pressing(key::Enter)}, "KRK", "1 Rechnung"},
      {"a name: Esc", "name1", "Kasse", {pressing(key::Esc)}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting at "x" keeps a step that never ran from matching the cases that expect empty
    // fields.
    std::string verskz = "x", anl3 = "x", pickTitle;
    const char* search = std::string(c.field) == "verskz" ? "Suche ~Kennz." : "Suche Na~me";
    // The focus has to be set first, as the typed text goes to the focused entry; the search
    // button must be the one that belongs to that field.
    std::vector<Step> s{[&] { ui::setAppFocus(entry(c.field)); }, typing(c.typed), clicking(search)};
    for (const Step& p : c.inPick)
      s.push_back([&pickTitle, p] {
        // Notes the list's title before the case's own key closes it.
        if (auto w = window("Versicherungsadresse suchen")) pickTitle = w->title().toUtf8();
        p();
      });
    s.push_back([&] {
      work().goTo(1);
      verskz = trimmed(work().fieldGet(work().fieldPos("verskz")).text());
      anl3 = trimmed(work().fieldGet(work().fieldPos("anl3")).text());
    });
    s.push_back(answering(ui::mb::AnsNo));
    s.push_back(pressing(key::Esc));
    script(s);
    eingabe();
    EXPECT_EQ(verskz, c.verskz);
    EXPECT_EQ(anl3, c.anl3);
    EXPECT_EQ(pickTitle.empty(), c.inPick.empty());
    EXPECT_TRUE(boxes->answers.empty());
    // The counters are back at 0 whichever way the pick ended, Esc included, so the insurers' area
    // is not left suspended.
    EXPECT_EQ(rt::lang::getVariable("cBegleit").arr()[4].num(), 0);
    EXPECT_EQ(area(5).suspendCount(), 0);
  }
}

// ---------------------------------------------------------------- sheets and transfer

TEST_F(VersTest, SheetsPrintOncePerRowOfTheOrderAndTheTransferWritesTheAddress) {
  policy(123, {"1", "ALL", "Allianz", 0, 0});
  // NEU is a key the address book does not hold, so its transfer has to append; ALL is already
  // there and raises the question.
  policy(123, {"2", "NEU", "Neue Kasse", 0, 0});
  std::vector<std::string> printed;
  // Stands in for the printing and notes the sheet's name with the work table's current row. The
  // registration is not tied to the fixture, so the test has to put the real function back at its
  // end.
  rt::lang::registerFunction("BlattDRG", [&](rt::Args& a) {
    printed.push_back(a[0].text().toUtf8() + "@" + std::to_string(work().recNo()));
    return Value();
  });
  std::uint32_t after = 0;
  // A printer that is there: the chooser, asked once before the sheets, stays shut.
  rt::lang::setVariable("cDruckerName", Value(Text("PDF")));
  script({[&] {
            // Starting on row 2 shows that printing visits rows 1 and 2, skips the empty ones and
            // returns to row 2. The transfer that follows therefore takes NEU.
            work().goTo(2);
            sv::insurance::VERSDRUCKA(Value(Text("   123")), Value(rt::ObjectPtr(da())), Value(Text("")));
            after = work().recNo();
            sv::insurance::AdrVvZuVers(Value(rt::ObjectPtr(da())));  // new key: appended
            work().goTo(1);
          },
          answering(ui::mb::AnsNo), clicking("ins Adress~buch"),  // existing key: No keeps it
          pressing(key::alt('G')),                                   // the current row's sheet
          answering(ui::mb::AnsNo), pressing(key::Esc)});
  eingabe();
  // The capital in "Bl_v" tells the single sheet printed by Alt+G from those of the run over all
  // rows.
  EXPECT_EQ(printed, (std::vector<std::string>{"bl_v@1", "bl_v@2", "Bl_v@1"}));
  EXPECT_EQ(after, 2u);
  rt::db::WorkArea& vers = area(5);
  // The search text is padded to five characters, the form in which the key is looked up here.
  ASSERT_TRUE(vers.seek(Value(Text("NEU  "))));
  EXPECT_EQ(trimmed(vers.fieldGet(vers.fieldPos("name1")).text()), "Neue Kasse");
  // The appended address must not stay locked, or other workstations could not change it.
  EXPECT_EQ(vers.lockList().size(), 0u);
  ASSERT_TRUE(vers.seek(Value(Text("ALL  "))));
  EXPECT_EQ(trimmed(vers.fieldGet(vers.fieldPos("name1")).text()), "Allianz");
  sv::app::registerAll();  // the real BlattDRG again
}

}  // namespace
}  // namespace svtest
