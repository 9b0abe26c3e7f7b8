// The cash book form over a fixture book of January and February 2004 (with one of December 2003): loading periods, writing rows back by position, the time windows, a row's
// date against the window, filling rows from standard texts, inserting and removing rows and the
// sums.
#include "cashfixture.h"

#include <algorithm>
#include <filesystem>

#include "rt/db/fileio.h"
#include "rt/ui/boxes.h"

namespace svtest {
namespace {

class CashBookForm : public CashTest {
 protected:
  void SetUp() override {
    CashTest::SetUp();
    recs = book({{"05.01.2004", 1, "", "", "Kaffee", 0, 30},
                 {"31.12.2003", 9, "", "", "Vortrag", 500, 0},
                 {"20.01.2004", 3, "  4711", "10", "Barvorlage", 50, 0},
                 {"05.01.2004", 2, "", "", "Einlage", 100, 0},
                 {"03.02.2004", 4, "", "", "Porto", 0, 20},
                 {"29.02.2004", 5, "", "", "Spende", 10, 0}});
  }
  std::vector<std::uint32_t> recs;
};

TEST_F(CashBookForm, LoadingAPeriod) {
  struct Case {
    const char *from, *to;
    std::vector<std::string> rows;  // the bookings, before the 10 blank rows
    std::vector<double> a9;         // indexes into recs
    std::vector<std::string> sums;  // income, expense, balance, carry-over, closing
    std::string belnr;
  } cases[] = {
      {"01.01.2004", "31.01.2004",
       {"05.01.2004|1|||Kaffee|0.00|30.00", "05.01.2004|2|||Einlage|100.00|0.00", "20.01.2004|3|4711|10|Barvorlage|50.00|0.00"},
       {0, 3, 2}, {"150.00", "30.00", "120.00", "500.00", "620.00"}, "   1"},
      {"01.02.2004", "29.02.2004",
       {"03.02.2004|4|||Porto|0.00|20.00", "29.02.2004|5|||Spende|10.00|0.00"},
       {4, 5}, {"10.00", "20.00", "-10.00", "620.00", "610.00"}, "   4"},
      {"01.03.2004", "31.03.2004", {}, {}, {"0.00", "0.00", "0.00", "610.00", "610.00"}, "   0"},
      // from after to: nothing loaded, the carry-over of the first date
      {"01.02.2004", "31.01.2004", {}, {}, {"0.00", "0.00", "0.00", "620.00", "620.00"}, "   0"},
  };
  openBook();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    form->BuchLesen(date(c.from), date(c.to));
    std::vector<std::string> expected = c.rows;
    for (int i = 0; i < 10; ++i) expected.push_back("  .  .    |0||||0.00|0.00");
    EXPECT_EQ(workRows(), expected);
    std::vector<std::uint32_t> a9;
    for (double i : c.a9) a9.push_back(recs[static_cast<std::size_t>(i)]);
    EXPECT_EQ(form->a9, a9);
    EXPECT_EQ(sums(), c.sums);
    EXPECT_EQ(form->nBelnr.text().toUtf8(), c.belnr);
    EXPECT_EQ(area(19).recNo(), 1u);
    // The same period again gives the same rows and sums.
    form->BuchLesen(date(c.from), date(c.to));
    EXPECT_EQ(workRows(), expected);
    EXPECT_EQ(sums(), c.sums);
  }
}

TEST_F(CashBookForm, WritingBackByPosition) {
  openBook();
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  // The second row goes; two rows are added: an amount without date or text, a text without date.
  rt::db::areas().select(19);
  area(19).goTo(2);
  form->SummenNull();
  form->Satzeinfg(true);
  area(19).goTo(3);
  put({{"datum", date("25.01.2004")}, {"tx", Value(Text("Neu"))}, {"ausg", Value(5.0)}});
  area(19).goTo(4);
  put({{"einn", Value(3.0)}});
  area(19).goTo(5);
  put({{"tx", Value(Text("Ohne Datum"))}});
  form->BuchSchreiben();
  const std::vector<std::string> after = rows();
  EXPECT_EQ(after, (std::vector<std::string>{
                       "05.01.2004|1|||Kaffee|0.00|30.00",         // first loaded record: row 1
                       "31.12.2003|9|||Vortrag|500.00|0.00",
                       "25.01.2004|0|||Neu|0.00|5.00",             // third loaded record: row 3
                       "20.01.2004|3|4711|10|Barvorlage|50.00|0.00",  // second loaded record: former row 3
                       "03.02.2004|4|||Porto|0.00|20.00",
                       "29.02.2004|5|||Spende|10.00|0.00",
                       "  .  .    |0||||3.00|0.00",                // the amount-only row stays
                       "  .  .    |0|||Ohne Datum|0.00|0.00"}));
  EXPECT_TRUE(form->a9.empty());
  // Nothing was loaded since: a second write-back writes nothing.
  form->BuchSchreiben();
  EXPECT_EQ(rows(), after);
  // The index finds the rewritten rows in their new places; the undated ones (as earlier versions
  // stored them) follow the period's bookings and count in its sums, not in the carry-over.
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  const auto loaded = workRows();
  EXPECT_EQ(loaded[1], "20.01.2004|3|4711|10|Barvorlage|50.00|0.00");
  EXPECT_EQ(loaded[2], "25.01.2004|0|||Neu|0.00|5.00");
  EXPECT_EQ(loaded[3], "  .  .    |0||||3.00|0.00");
  EXPECT_EQ(loaded[4], "  .  .    |0|||Ohne Datum|0.00|0.00");
  EXPECT_EQ(sums(), (std::vector<std::string>{"53.00", "35.00", "18.00", "500.00", "518.00"}));
  // Undated, they cannot be written back: the period stays, the message names the first.
  std::string message;
  script({[&] {
    message = windowText("A C H T U N G");
    press(key::Enter);
  }});
  form->cTwm = Value(Text("M"));
  form->dDatum1 = date("01.01.2004");
  form->DatVor();
  form->ZeitFenster(form->cTwm);
  EXPECT_NE(message.find("Zeile 4: bitte ein Datum eingeben."), std::string::npos) << message;
  EXPECT_EQ(shown(form->dDatum1), "01.01.2004");
  EXPECT_EQ(form->a9.size(), 5u);
  EXPECT_TRUE(steps.empty());
}

// A full disk during the write-back: the error names the cash book, nothing is written, the rows
// stay loaded, and the next write-back (with space again) writes them.
TEST_F(CashBookForm, AWriteBackThatFailedOnAFullDiskIsWrittenByTheNextOne) {
  openBook();
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  rt::db::areas().select(19);
  area(19).goTo(1);
  form->SummenNull();
  form->Satzeinfg(true);
  area(19).goTo(3);
  put({{"datum", date("26.01.2004")}, {"tx", Value(Text("Neu"))}, {"ausg", Value(5.0)}});
  const std::vector<std::string> before = rows();
  rt::db::fullDiskAtFileOperation(1);
  try {
    form->BuchSchreiben();
    ADD_FAILURE() << "the write-back did not fail";
  } catch (const rt::Error& e) {
    EXPECT_EQ(std::filesystem::path(e.filename()).filename(), "kbbuch.dbf") << e.what();
  }
  rt::db::fullDiskAtFileOperation(0);
  EXPECT_EQ(rows(), before);
  form->BuchSchreiben();
  const std::vector<std::string> after = rows();
  EXPECT_EQ(std::count(after.begin(), after.end(), "05.01.2004|1|||Kaffee|0.00|30.00"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "26.01.2004|0|||Neu|0.00|5.00"), 1);
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(CashBookForm, TimeWindowsStepBackAndForth) {
  EXPECT_EQ(shown(Value(KassFF::MonAnf(date("31.01.2004").date()))), "01.01.2004");
  EXPECT_EQ(shown(Value(KassFF::MonAnf(date("01.03.2004").date()))), "01.03.2004");
  EXPECT_EQ(shown(Value(KassFF::WochAnf(date("10.01.2004").date()))), "04.01.2004");
  EXPECT_EQ(shown(Value(KassFF::WochAnf(date("04.01.2004").date()))), "04.01.2004");
  EXPECT_TRUE(KassFF::MonAnf(rt::Date{}).empty());
  struct Case {
    const char *kind, *from;
    bool forward;
    const char *d1, *d2;
  } cases[] = {
      {"M", "01.02.2004", true, "01.03.2004", "31.03.2004"},
      {"M", "01.02.2004", false, "01.01.2004", "31.01.2004"},
      {"M", "30.01.2004", true, "01.02.2004", "29.02.2004"},
      {"M", "01.01.2004", false, "01.12.2003", "31.12.2003"},
      {"W", "04.01.2004", false, "28.12.2003", "03.01.2004"},
      {"W", "28.12.2003", true, "04.01.2004", "10.01.2004"},
      {"T", "29.02.2004", true, "01.03.2004", "01.03.2004"},
      {"T", "01.03.2004", false, "29.02.2004", "29.02.2004"},
      {"T", "31.12.2003", true, "01.01.2004", "01.01.2004"},
      {"A", "15.01.2004", true, "15.01.2004", "20.02.2004"},
  };
  openBook();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + c.from + (c.forward ? " vor" : " back"));
    form->cTwm = Value(Text(c.kind));
    form->dDatum1 = date(c.from);
    form->dDatum2 = date("20.02.2004");
    if (c.forward) form->DatVor();
    else form->DatBack();
    EXPECT_EQ(shown(form->dDatum1), c.d1);
    EXPECT_EQ(shown(form->dDatum2), c.d2);
  }
}

TEST_F(CashBookForm, ZeitFensterWritesBackLoadsAndRefusesABadLetter) {
  openBook();
  form->dDatum1 = date("20.01.2004");
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  rt::db::areas().select(19);
  area(19).goTo(1);
  put({{"tx", Value(Text("Kaffee und Kuchen"))}});

  const auto before = rows();
  ui::clearTones();
  form->ZeitFenster(Value(Text("x")));
  EXPECT_EQ(ui::tones().size(), 1u);
  EXPECT_EQ(rows(), before);  // not written back
  EXPECT_EQ(shown(form->cTwm), "M");
  EXPECT_EQ(form->a9.size(), 3u);

  form->ZeitFenster(Value(Text("w")));
  EXPECT_EQ(shown(form->cTwm), "W");
  EXPECT_EQ(shown(form->dDatum1), "18.01.2004");
  EXPECT_EQ(shown(form->dDatum2), "24.01.2004");
  EXPECT_EQ(rows()[0], "05.01.2004|1|||Kaffee und Kuchen|0.00|30.00");
  EXPECT_EQ(workRows()[0], "20.01.2004|3|4711|10|Barvorlage|50.00|0.00");
  EXPECT_EQ(sums(), (std::vector<std::string>{"50.00", "0.00", "50.00", "570.00", "620.00"}));

  form->ZeitFenster(Value(Text("T")));
  EXPECT_EQ(shown(form->dDatum2), "18.01.2004");
  EXPECT_EQ(workRows()[0], "  .  .    |0||||0.00|0.00");
  form->ZeitFenster(Value(Text("M")));
  EXPECT_EQ(shown(form->dDatum1), "01.01.2004");
  EXPECT_EQ(shown(form->dDatum2), "31.01.2004");
  EXPECT_EQ(form->a9.size(), 3u);
}

// A date of another year is moved into the window's year only when the user says Yes to the
// question; a day that year lacks keeps the date as typed.
TEST_F(CashBookForm, DatumSetzenWarnsOutsideTheFirstMonthAndAsksBeforeMovingTheYear) {
  struct Case {
    const char *d1, *d2, *typed;
    int answer;  // 0: no question
    const char* stored;
    bool warned;
  } cases[] = {
      {"01.01.2004", "31.01.2004", "15.02.2004", 0, "15.02.2004", true},
      {"01.01.2004", "31.01.2004", "15.01.2003", rt::ui::mb::AnsNo, "15.01.2003", false},
      {"01.01.2004", "31.01.2004", "15.01.2003", rt::ui::mb::AnsYes, "15.01.2004", false},
      {"01.01.2004", "31.01.2004", "30.12.2003", rt::ui::mb::AnsNo, "30.12.2003", true},
      {"01.02.2003", "28.02.2003", "29.02.2004", 0, "29.02.2004", false},
      // a week over the year turn: the year of the window's end that has the month
      {"28.12.2003", "03.01.2004", "02.01.2005", rt::ui::mb::AnsYes, "02.01.2004", true},
      {"28.12.2003", "03.01.2004", "30.12.2005", rt::ui::mb::AnsYes, "30.12.2003", false},
      {"01.01.2004", "31.01.2004", "", 0, "", true},
  };
  openBook();
  form->BuchLesen(date("01.03.2004"), date("31.03.2004"));
  rt::db::areas().select(19);
  area(19).goTo(1);
  auto boxes = std::make_shared<rt::ui::ScriptedBoxes>();
  auto before = rt::ui::setBoxService(boxes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes->asked.clear();
    if (c.answer) boxes->answer(c.answer);
    form->dDatum1 = date(c.d1);
    form->dDatum2 = date(c.d2);
    put({{"datum", date(c.typed)}});
    auto get = std::make_shared<FakeGet>(date(c.typed), Value(), Text("datum"), "datum");
    std::string warning;
    if (c.warned)
      script({[&] {
        warning = windowText("W A R N U N G");
        press(key::Enter);
      }});
    form->DatumSetzen(Value(rt::ObjectPtr(get)));
    EXPECT_EQ(shown(area(19).fieldGet(area(19).fieldPos("datum"))), shown(date(c.stored)));
    if (c.warned) {
      EXPECT_NE(warning.find("außerhalb des"), std::string::npos) << warning;
    }
    EXPECT_EQ(boxes->asked.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_NE(boxes->asked[0].text.toUtf8().find("in das Jahr"), std::string::npos);
    }
    EXPECT_TRUE(steps.empty());
  }
  rt::ui::setBoxService(before);
}

TEST_F(CashBookForm, ZeileSpeichernFillsARowFromTheCurrentStandardText) {
  openBook();
  {
    rt::db::AreaGuard g(8);
    area(8).append();
    area(8).fieldPut(area(8).fieldPos("txnr"), Value(Text("12")));
    area(8).fieldPut(area(8).fieldPos("tx"), Value(Text("Blumen")));
    area(8).fieldPut(area(8).fieldPos(income), Value(40.0));
    area(8).commit();
  }
  form->dDatum1 = date("01.03.2004");
  form->BuchLesen(date("01.03.2004"), date("31.03.2004"));
  rt::db::areas().select(19);
  auto cell = [](const char* cargo) { return Value(rt::ObjectPtr(std::make_shared<FakeGet>(Value(), Value(), Text(cargo), "tx"))); };
  // First row of an empty period: dated dDatum1.
  area(19).goTo(1);
  put({{"auftrnr", Value(Text("   815"))}});
  form->ZeileSpeichern(cell("txnr"));
  // A receipt number below 0 without order: filled through the number column it takes the order
  // above; through the text column it keeps its own text and amounts.
  area(19).goTo(2);
  put({{"beleg", Value(-1.0)}, {"tx", Value(Text("eigener"))}, {"ausg", Value(2.0)}});
  form->ZeileSpeichern(cell("txnr"));
  area(19).goTo(3);
  put({{"beleg", Value(-1.0)}, {"tx", Value(Text("eigener"))}, {"ausg", Value(2.0)}});
  form->ZeileSpeichern(cell("tx"));
  // Through the order column the text's number becomes the order number.
  area(19).goTo(4);
  form->ZeileSpeichern(cell("auftrnr"));
  const auto r = workRows();
  EXPECT_EQ(r[0], "01.03.2004|0|815|12|Blumen|40.00|0.00");
  EXPECT_EQ(r[1], "01.03.2004|-1|815|12|Blumen|40.00|0.00");
  EXPECT_EQ(r[2], "01.03.2004|-1|815||eigener|0.00|2.00");
  EXPECT_EQ(r[3], "01.03.2004|0|12|12|Blumen|40.00|0.00");
  // The sums followed the amounts: three rows of 40 (the third row's 2 was typed, not counted).
  EXPECT_EQ(sums()[0], "120.00");
}

TEST_F(CashBookForm, InsertingAndRemovingOnRowThreeOfTen) {
  openBook();
  form->BuchLesen(date("01.03.2004"), date("31.03.2004"));  // 10 blank rows
  rt::db::areas().select(19);
  for (std::uint32_t r = 1; r <= 10; ++r) {
    area(19).goTo(r);
    put({{"tx", Value(Text::fromUtf8(std::to_string(r)))}, {"einn", Value(double(r))}});
  }
  area(19).goTo(3);
  form->SummenNull();
  form->Satzeinfg();
  EXPECT_EQ(workRows().size(), 12u);
  EXPECT_EQ(area(19).recNo(), 3u);
  EXPECT_EQ(workRows()[2], "  .  .    |0||||0.00|0.00");
  EXPECT_EQ(workRows()[3], "  .  .    |0|||3|3.00|0.00");
  EXPECT_EQ(workRows()[11], "  .  .    |0||||0.00|0.00");
  EXPECT_EQ(sums(), (std::vector<std::string>{"55.00", "0.00", "55.00", "610.00", "665.00"}));

  // Remove the inserted row and then former row 3.
  area(19).goTo(3);
  form->SummenNull();
  form->Satzeinfg(true);
  area(19).goTo(3);
  form->SummenNull();
  form->Satzeinfg(true);
  EXPECT_EQ(workRows().size(), 12u);
  EXPECT_EQ(workRows()[2], "  .  .    |0|||4|4.00|0.00");
  EXPECT_EQ(area(19).recNo(), 3u);
  EXPECT_EQ(sums(), (std::vector<std::string>{"52.00", "0.00", "52.00", "610.00", "662.00"}));
}

TEST_F(CashBookForm, SummenFollowsTheAmountCellsInEuroAndDmMode) {
  openBook();
  form->BuchLesen(date("01.01.2004"), date("31.01.2004"));
  struct Case {
    const char *eN, *aG, *cargo;
    double before, after;
    std::vector<std::string> sums;
  } cases[] = {
      {"einneu", "ausgeu", "&e_n", 10, 25, {"165.00", "30.00", "135.00", "500.00", "635.00"}},
      {"einneu", "ausgeu", "ausgeu", 0, 5, {"150.00", "35.00", "115.00", "500.00", "615.00"}},
      {"einn", "ausg", "einn", 10, 25, {"165.00", "30.00", "135.00", "500.00", "635.00"}},
      {"einn", "ausg", "einneu", 10, 25, {"150.00", "30.00", "120.00", "500.00", "620.00"}},
      {"einneu", "ausgeu", "tx", 10, 25, {"150.00", "30.00", "120.00", "500.00", "620.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.eN) + " " + c.cargo);
    rt::lang::setVariable("e_n", Value(Text(c.eN)));
    rt::lang::setVariable("a_g", Value(Text(c.aG)));
    form->nSumme0 = Value(150.0);
    form->nSumme1 = Value(30.0);
    form->Summen(Value(rt::ObjectPtr(std::make_shared<FakeGet>(Value(c.after), Value(c.before), Text(c.cargo), "tx"))));
    EXPECT_EQ(sums(), c.sums);
  }
}

TEST_F(CashBookForm, TestMinusReportsDaysWithANegativeOpeningBalance) {
  openBook();
  form->BuchLesen(date("01.05.2004"), date("31.05.2004"));
  rt::db::areas().select(19);
  const char* days[] = {"03.05.2004", "04.05.2004", "05.05.2004", "05.05.2004", "06.05.2004"};
  const double in[] = {100, 0, 20, 0, 0}, out[] = {0, 150, 0, 100, 0};
  for (std::uint32_t r = 1; r <= 5; ++r) {
    area(19).goTo(r);
    put({{"datum", date(days[r - 1])}, {"einn", Value(in[r - 1])}, {"ausg", Value(out[r - 1])}});
  }
  area(19).goTo(2);
  std::vector<std::string> seen;
  form->nSumme3 = Value(0);  // no carry-over
  script({[&] {
            seen.push_back(windowText("A C H T U N G"));
            press(key::Enter);
          },
          [&] {
            seen.push_back(windowText("A C H T U N G"));
            press(key::Esc);
          }});
  form->TestMinus();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("05.05.2004 Saldo =   -50.00!"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("06.05.2004 Saldo =  -130.00!"), std::string::npos) << seen[1];
  EXPECT_EQ(area(19).recNo(), 2u);
  EXPECT_EQ(rt::db::areas().selected(), 19);

  // Esc on the first message ends the walk.
  script({[&] {
    seen.push_back(windowText("A C H T U N G"));
    press(key::Esc);
  }});
  form->TestMinus();
  EXPECT_EQ(seen.size(), 3u);

  // The running balance starts from the carry-over: 100 covers the 4th, not the 5th.
  form->nSumme3 = Value(100.0);
  script({[&] {
    seen.push_back(windowText("A C H T U N G"));
    press(key::Enter);
  }});
  form->TestMinus();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NE(seen[3].find("06.05.2004 Saldo =   -30.00!"), std::string::npos) << seen[3];
}

TEST_F(CashBookForm, TestMinusWalksInDateOrderAndAfterTheLastDay) {
  openBook();
  struct Case {
    std::vector<std::tuple<const char*, double, double>> rows;  // as they stand: date, in, out
    std::vector<std::string> named;
  } cases[] = {
      // typed below the 20th with an earlier date: the 20th opens below zero
      {{{"03.05.2004", 100, 0}, {"20.05.2004", 0, 25}, {"10.05.2004", 0, 200}}, {"20.05.2004 Saldo =  -100.00!"}},
      // the last booking day takes the cash below zero
      {{{"03.05.2004", 100, 0}, {"04.05.2004", 0, 150}}, {"04.05.2004 Saldo =   -50.00!"}},
      // named as it opens and still below zero after it: once
      {{{"03.05.2004", 0, 10}, {"04.05.2004", 0, 5}}, {"04.05.2004 Saldo =   -10.00!"}},
      {{{"03.05.2004", 0, 10}, {"04.05.2004", 20, 0}}, {"04.05.2004 Saldo =   -10.00!"}},
  };
  for (const Case& c : cases) {
    form->BuchLesen(date("01.05.2004"), date("31.05.2004"));
    form->nSumme3 = Value(0);
    rt::db::areas().select(19);
    for (std::uint32_t r = 1; r <= c.rows.size(); ++r) {
      area(19).goTo(r);
      const auto& [day, in, out] = c.rows[r - 1];
      put({{"datum", date(day)}, {"einn", Value(in)}, {"ausg", Value(out)}});
    }
    std::vector<std::string> seen;
    std::vector<std::function<void()>> answers;
    for (std::size_t i = 0; i < c.named.size(); ++i)
      answers.push_back([&] {
        seen.push_back(windowText("A C H T U N G"));
        press(key::Enter);
      });
    script(answers);
    form->TestMinus();
    ASSERT_EQ(seen.size(), c.named.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NE(seen[i].find(c.named[i]), std::string::npos) << seen[i];
  }
}

TEST(CashOrderForm, OrdersTakeTheTableForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"4711  ", "  4711"}, {"  4711", "  4711"}, {"4711", "  4711"}, {"815", "   815"}, {"123456", "123456"},
      {"", ""}, {"      ", "      "}, {"47a1", "47a1"}, {"47 11", "47 11"}, {"1234567", "1234567"},
  };
  for (const auto& [stored, form] : cases)
    EXPECT_EQ(sv::cashbook::orderForm(Value(Text(stored))).text().toUtf8(), form) << '"' << stored << '"';
}

}  // namespace
}  // namespace svtest
