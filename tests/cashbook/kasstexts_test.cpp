// The search among the standard texts (KassSuch), receipt numbers (Belegnr), the text summary
// (SortTx) and the standard-text dialog (KassText...), over a book's work table and text table.
#include "cashbook/kasstext.h"
#include "cashfixture.h"
#include "rt/value/settings.h"

namespace svtest {
namespace {

// Fixture for the tests below. Each one starts with three standard texts ("10" plus the two added
// here), a book opened for March 2004 and area 19, the work table, selected. Area 8 holds the text
// table, and area 18 receives the sorted summary or the dialog's working copy.
class CashTexts : public CashTest {
 protected:
  void SetUp() override {
    CashTest::SetUp();
    // A new installation ships "10" "Barvorlage".
    texts({{"3", "Porto", 0, 1.5}, {"12", "Blumen für die Feier", 40, 0}});
    // The texts are appended before the book opens the table, so they are already in place when it
    // is read. BuchLesen comes after the two dates because they set the period.
    openBook();
    form->dDatum1 = date("01.03.2004");
    form->dDatum2 = date("31.03.2004");
    form->BuchLesen();
    rt::db::areas().select(19);
  }
  struct Std {
    const char *txnr, *tx;
    double einn, ausg;
  };
  // Appends rows through a spare area. The index is attached before the first append so that the
  // new keys are entered in it too; without that, searches by number would miss these texts. The
  // guard gives the caller its selected area back.
  void texts(std::initializer_list<Std> rows, const char* table = "kbtext") {
    rt::db::AreaGuard g(63);
    rt::db::useArea(false, "", table, "txfix", true);
    area(63).ordListAdd(rt::db::indexPath(std::string("x") + table));
    for (const Std& s : rows) {
      area(63).append();
      area(63).fieldPut(area(63).fieldPos("txnr"), Value(Text(s.txnr)));
      area(63).fieldPut(area(63).fieldPos("tx"), Value(Text::fromUtf8(s.tx)));
      area(63).fieldPut(area(63).fieldPos(income), Value(s.einn));
      area(63).fieldPut(area(63).fieldPos(expense), Value(s.ausg));
      area(63).commit();
    }
    area(63).close();
  }
  // The text table's records (deleted ones marked "*"); area 8 may hold it exclusive after a save,
  // so it lets go for the look and opens it again shared, as the cash book window does.
  std::vector<std::string> textRows(const char* table = "kbtext") {
    // Remembers whether the table was open, so that a test which had closed it doesn't find it
    // open afterwards. The record position in area 8 is not carried over.
    const bool held = area(8).used();
    area(8).close();
    std::vector<std::string> out;
    {
      rt::db::AreaGuard g(64);
      EXPECT_TRUE(rt::db::useArea(false, "", table, "txlook", true));
      // Walks by record number, not by index, and keeps deleted records in the list. A shorter
      // list therefore means that records are physically gone, not merely marked.
      for (std::uint32_t r = 1; r <= area(64).lastRec(); ++r) {
        area(64).goTo(r);
        out.push_back((area(64).deleted() ? "*" : "") + shown(area(64).fieldGet(1)) + "|" + shown(area(64).fieldGet(2)));
      }
      area(64).close();
    }
    if (held) {
      rt::db::AreaGuard g(8);
      rt::db::useArea(false, "", table, "", true);
      area(8).ordListAdd(rt::db::indexPath(std::string("x") + table));
    }
    return out;
  }
  // Stands in for the entry field being edited: it holds the typed text, and its cargo names the
  // column or variable the search is started from.
  static Value cell(const char* cargo, const char* typed) {
    return Value(rt::ObjectPtr(std::make_shared<FakeGet>(Value(Text::fromUtf8(typed)), Value(), Text(cargo), cargo)));
  }
  Value oKADA() { return Value(); }
};

// ---------------------------------------------------------------- KassSuch

TEST_F(CashTexts, KassSuchFillsTheRowOrPicks) {
  // The rows read date, receipt, auftrnr, txnr, text, income, expense. Typing "11" in auftrnr and
  // pressing Enter takes "12", writes it to both number columns, and adds the text, 40.00 and the
  // first day of the period. "9" finds nothing because numbers compare as characters: "9" comes
  // after "12" and "3".
  struct Case {
    const char* name;
    const char *cargo, *typed, *txnrBefore;
    int key;                // the pick list's answer, 0: no list expected
    std::string row;        // the row afterwards
  } cases[] = {
      {"exact number", "txnr", "10", "", 0, "01.03.2004|0||10|Barvorlage|0.00|0.00"},
      {"unknown number, Enter: the next greater", "auftrnr", "11", "", key::Enter, "01.03.2004|0|12|12|Blumen für die Feier|40.00|0.00"},
      {"unknown number, Esc", "auftrnr", "11", "", key::Esc, "  .  .    |0|11|||0.00|0.00"},
      {"number beyond the last, Enter", "txnr", "9", "", key::Enter, "  .  .    |0||9||0.00|0.00"},
      {"letters of a word, any case, Esc", "tx", "FEIER", "", key::Esc, "01.03.2004|0||12|Blumen für die Feier|40.00|0.00"},
      {"text of a row with number, Esc", "tx", "Porto", "10", key::Esc, "  .  .    |0||10|Porto|0.00|0.00"},
      {"nothing passes, Esc", "tx", "xyz", "", key::Esc, "  .  .    |0|||xyz|0.00|0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reads the book afresh so that nothing a former case left in row 1 shows up in this one; the
    // "xyz" case, for example, expects an empty txnr although the case before it set "10".
    form->BuchLesen();
    rt::db::areas().select(19);
    area(19).goTo(1);
    put({{c.cargo, Value(Text::fromUtf8(c.typed))}});
    if (*c.txnrBefore) put({{"txnr", Value(Text(c.txnrBefore))}});
    std::string title;
    // The step is queued before the call because KassSuch doesn't return until the list is
    // answered. An empty queue afterwards proves that the list really appeared.
    if (c.key)
      script({[&] {
        title = ui::activeWindow() ? std::dynamic_pointer_cast<ui::Dialog>(ui::activeWindow())->title().toUtf8() : "";
        press(c.key);
      }});
    form->KassSuch(Value(), Value(Text("s_kast")), Value(300), Value(399), Value(8), cell(c.cargo, c.typed));
    EXPECT_TRUE(steps.empty());
    if (c.key) {
      EXPECT_EQ(title, "Bitte auswählen (<ESC> = nichts auswählen) :");
    }
    EXPECT_EQ(workRows()[0], c.row);
    // The search works on the book's shared text table, so a filter or a suspension left behind
    // would hide texts from later lookups.
    EXPECT_TRUE(area(8).filterText().empty());
    EXPECT_EQ(area(8).suspendCount(), 0);
    EXPECT_EQ(rt::db::areas().selected(), 19);
  }
}

// ---------------------------------------------------------------- Belegnr

TEST_F(CashTexts, BelegnrRenumbersNumbersByDayOrClears) {
  // The typed field picks the mode. With a number, a receipt of -1 repeats the running number and
  // other rows advance it: "100" over 5, -1, 7 gives 100, 100, 101, while a leading -1 gets 99.
  // With "a", the expected numbers leave ten per day of the year: 2 January starts at 11, 31
  // December 2003 at 364 * 10 + 1 = 3641. The following 1 January goes on with 3642 instead of
  // dropping back to 1. A negative number clears the receipts to 0.
  struct Case {
    const char* field;
    const char* d1;
    std::vector<std::pair<const char*, double>> rows;  // date, receipt
    bool asked;
    std::vector<double> after;
    double nBelnr;
  } cases[] = {
      {"100", "01.03.2004", {{"03.03.2004", 5}, {"03.03.2004", -1}, {"04.03.2004", 7}}, true, {100, 100, 101}, 100},
      {"100", "01.03.2004", {{"03.03.2004", -1}, {"04.03.2004", 5}}, true, {99, 100}, 99},
      {"5a", "01.03.2004", {{"03.03.2004", 0}, {"03.03.2004", 0}}, true, {5, 6}, 5},
      {"a", "01.01.2004", {{"01.01.2004", 0}, {"01.01.2004", -1}, {"01.01.2004", 9}, {"02.01.2004", 0}}, true, {1, 2, 3, 11}, 1},
      {"a", "28.12.2003", {{"31.12.2003", 0}, {"01.01.2004", 0}}, true, {3641, 3642}, 3641},
      {"-5", "01.03.2004", {{"03.03.2004", 4}, {"04.03.2004", 9}}, true, {0, 0}, 0},
      {"A", "01.03.2004", {{"03.03.2004", 4}}, false, {4}, -1},
      // an undated row stops at itself
      {"100", "01.03.2004", {{"03.03.2004", 4}, {"", 9}, {"05.03.2004", 8}}, true, {100, 9, 8}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.rows[0].first);
    form->BuchLesen();
    rt::db::areas().select(19);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      area(19).goTo(static_cast<std::uint32_t>(i + 1));
      put({{"datum", date(c.rows[i].first)}, {"beleg", Value(c.rows[i].second)}, {"tx", Value(Text("x"))}});
    }
    // Standing on row 2 lets the check after the call show that Belegnr returns to the record it
    // was called from.
    area(19).goTo(2);
    form->dDatum1 = date(c.d1);
    form->nBelnr = Value(Text(c.field));
    // The list of questions grows over the cases, so the count is compared with its state just
    // before the call. Capital "A" must raise no question at all.
    const std::size_t asked = boxes->asked.size();
    if (c.asked) boxes->answer(ui::mb::AnsYes);
    form->Belegnr(Value());
    EXPECT_EQ(boxes->asked.size(), asked + (c.asked ? 1 : 0));
    EXPECT_EQ(area(19).recNo(), 2u);
    std::vector<double> after;
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      area(19).goTo(static_cast<std::uint32_t>(i + 1));
      after.push_back(area(19).fieldGet(area(19).fieldPos("beleg")).num());
    }
    EXPECT_EQ(after, c.after);
    // -1 in the table means that the field's content is not checked for this case.
    if (c.nBelnr >= 0) {
      EXPECT_EQ(form->nBelnr.num(), c.nBelnr);
    }
  }
}

// Three dated rows from 9998 would need 9998, 9999 and 10000, so the whole run is refused,
// including the two numbers that would fit. The second call has a valid start but is answered No.
TEST_F(CashTexts, BelegnrRefusesNumbersAbove9999AndNoLeavesThem) {
  for (std::uint32_t r = 1; r <= 3; ++r) {
    area(19).goTo(r);
    put({{"datum", date("03.03.2004")}, {"beleg", Value(double(r))}});
  }
  form->nBelnr = Value(Text("9998"));
  std::string message;
  script({[&] {
    message = windowText("A C H T U N G");
    press(key::Enter);
  }});
  form->Belegnr(Value());
  EXPECT_NE(message.find("Belegnummern über 9999 sind nicht möglich!"), std::string::npos) << message;
  form->nBelnr = Value(Text("50"));
  boxes->answer(ui::mb::AnsNo);
  form->Belegnr(Value());
  // One look after both calls is enough: had either of them written anything, the receipts would
  // no longer be 1, 2 and 3.
  for (std::uint32_t r = 1; r <= 3; ++r) {
    area(19).goTo(r);
    EXPECT_EQ(area(19).fieldGet(area(19).fieldPos("beleg")).num(), double(r));
  }
}

// The cursor is on row 4 with 5 typed. Rows 1 and 2 carry the same number and sound a tone each,
// row 3 differs, row 4 is the row itself, and row 6 lies behind the undated row 5. That makes two
// tones.
TEST_F(CashTexts, BelegnrSoundsATonePerOtherRowWithTheTypedNumber) {
  const double numbers[] = {5, 5, 7, 5};
  for (std::uint32_t r = 1; r <= 4; ++r) {
    area(19).goTo(r);
    put({{"datum", date("03.03.2004")}, {"beleg", Value(numbers[r - 1])}});
  }
  area(19).goTo(6);
  put({{"beleg", Value(5.0)}});  // after the first undated row: not counted
  area(19).goTo(4);
  // Drops tones from the preparation, so that the count covers this one call.
  ui::clearTones();
  form->Belegnr(Value(rt::ObjectPtr(std::make_shared<FakeGet>(Value(5.0), Value(), Text("beleg"), "beleg"))));
  ASSERT_EQ(ui::tones().size(), 2u);
  EXPECT_EQ(ui::tones()[0].frequency, 500);
}

// ---------------------------------------------------------------- SortTx

TEST_F(CashTexts, SortTxSumsRunsOfEqualKeys) {
  // A run adds up income and expense and takes its other columns from its last row: "Bar 1" and
  // "Bar 2" under "10" become "Bar 2" with 10 + 5 and 0 + 1. Unused rows of the work table have
  // blank keys and form a run of their own, which sorts first. Keys sort as characters, so txnr
  // "10" precedes "3", while right-aligned order "   815" precedes "  4711".
  struct Case {
    const char* key;
    std::vector<std::tuple<const char*, const char*, const char*, double, double>> rows;  // auftrnr txnr tx in out
    std::vector<std::string> sorted;
  } cases[] = {
      {"txnr",
       {{"", "10", "Bar 1", 10, 0}, {"", "3", "Porto", 0, 2}, {"", "10", "Bar 2", 5, 1}, {"", "", "frei", 7, 0}},
       // the run without number ends with the blank rows: its text is theirs
       {"  .  .    |0||||7.00|0.00", "  .  .    |0||10|Bar 2|15.00|1.00", "  .  .    |0||3|Porto|0.00|2.00"}},
      {"AUFTRNR",
       {{"   815", "10", "Sarg", 100, 0}, {"   815", "12", "Blumen", 40, 0}},
       {"  .  .    |0||||0.00|0.00", "  .  .    |0|815|12|Blumen|140.00|0.00"}},
      // an order typed left-aligned and the batch's right-aligned one: one run, in the table's form
      {"auftrnr",
       {{"4711  ", "", "Kranz", 50, 0}, {"   815", "10", "Sarg", 100, 0}, {"  4711", "10", "Barvorlage", 0, 35}},
       {"  .  .    |0||||0.00|0.00", "  .  .    |0|815|10|Sarg|100.00|0.00", "  .  .    |0|4711|10|Barvorlage|50.00|35.00"}},
      {"txnr", {}, {"  .  .    |0||||0.00|0.00"}},  // all keys empty: still its one row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    form->BuchLesen();
    rt::db::areas().select(19);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      area(19).goTo(static_cast<std::uint32_t>(i + 1));
      const auto& [auf, txnr, tx, in, out] = c.rows[i];
      put({{"auftrnr", Value(Text(auf))}, {"txnr", Value(Text(txnr))}, {"tx", Value(Text(tx))}, {"einn", Value(in)},
           {"ausg", Value(out)}});
    }
    area(19).goTo(2);
    // SortTx is called from another area on purpose, to show that it restores the selected area as
    // well as the work table's record and order.
    rt::db::areas().select(1);
    const std::uint32_t caseRec = area(1).recNo();
    form->SortTx(Value(Text(c.key)));
    EXPECT_EQ(rt::db::areas().selected(), 1);
    EXPECT_EQ(area(1).recNo(), caseRec);
    EXPECT_EQ(area(19).ordNumber(), 0);
    EXPECT_EQ(area(19).recNo(), 2u);
    // The summary stays open in area 18 after the call, for the caller to read.
    ASSERT_TRUE(area(18).used());
    EXPECT_EQ(area(18).alias(), "KBSORT");
    std::vector<std::string> sorted;
    for (std::uint32_t r = 1; r <= area(18).lastRec(); ++r) {
      area(18).goTo(r);
      sorted.push_back(row(area(18)));
    }
    EXPECT_EQ(sorted, c.sorted);
  }
  // Another name changes nothing.
  const std::uint32_t rows = area(18).lastRec();
  form->SortTx(Value(Text("tx")));
  EXPECT_EQ(area(18).lastRec(), rows);
}

// ---------------------------------------------------------------- the standard-text dialog

class KassTextDialog : public CashTexts {
 protected:
  void SetUp() override {
    CashTexts::SetUp();
    owner = sv::dialogs::OZDialog::make({.pos = ui::Point{5, 30}, .size = ui::Size{600, 400}});
    owner->create();
    // The dialog under test is handed the drawing area, not the window, and the cargo is the way
    // from there back to the owner.
    owner->drawingArea()->cargo = Value(rt::ObjectPtr(owner));
    rt::db::areas().select(19);
  }
  // Returns once the dialog has been left, so the steps that operate it must be queued with
  // script() beforehand.
  bool eingabe(const char* sheet = "BL_KAS") {
    return sv::cashbook::KassenTextEingabe(Value(rt::ObjectPtr(owner->drawingArea())), Value(Text(sheet)));
  }
  // Lists the temporary files of the dialog's working copy. The prefix is compared in lower case,
  // so the spelling on disk doesn't matter.
  std::vector<std::string> copyFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data()))
      if (rt::lower(Text::fromUtf8(e.path().filename().string())).toUtf8().starts_with("se8"))
        out.push_back(e.path().filename().string());
    return out;
  }
  // Reaches the open dialog through the runtime variable oKTDA, whose cargo holds it. Call this
  // from a script step, while the dialog is up.
  static std::shared_ptr<ui::Dialog> dialog() {
    return rt::lang::getVariable("oKTDA").as<ui::Window>()->cargo.as<ui::Dialog>();
  }
  // Returns a step instead of pressing at once, because the button doesn't exist yet when the
  // script is put together. The caption must match exactly, including the "~" of the shortcut.
  static std::function<void()> pressButton(const char* caption) {
    return [caption] {
      // A std::function rather than a plain lambda, so that the search can call itself for nested
      // windows.
      std::function<ui::WindowPtr(const ui::WindowPtr&)> find = [&](const ui::WindowPtr& w) -> ui::WindowPtr {
        for (const auto& c : w->childList()) {
          if (auto b = std::dynamic_pointer_cast<ui::PushButton>(c); b && b->caption().isText() &&
                                                                      b->caption().text().toUtf8() == caption)
            return b;
          if (auto f = find(c)) return f;
        }
        return nullptr;
      };
      ui::postAppEvent(ev::Activate, {}, {}, find(dialog()));
    };
  }
  std::shared_ptr<sv::dialogs::OZDialog> owner;
};

TEST_F(KassTextDialog, LeavingSavesUnlessEscNo) {
  // A positive answer means leaving with Esc and giving that reply, 0 means F10, and -1 means a
  // close event. The last two save without a further question.
  struct Case {
    const char* how;
    int answer;
    bool saved;
  } cases[] = {{"Esc No", ui::mb::AnsNo, false}, {"Esc Yes", ui::mb::AnsYes, true}, {"F10", 0, true}, {"close", -1, true}};
  // The cases work on the same table one after another, so the state before is read anew each
  // time: three texts survive "Esc No", then the saving cases leave two, one and none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const auto before = textRows();
    std::string title;
    std::vector<std::string> copies;
    // The first step runs while the dialog is open, the one time when the copy and its index can
    // be seen on disk.
    std::vector<std::function<void()>> s = {[&] {
                                              title = dialog()->title().toUtf8();
                                              copies = copyFiles();
                                            },
                                            pressButton("~Löschen")};
    boxes->answer(ui::mb::AnsYes);  // the delete question
    if (c.answer > 0) {
      boxes->answer(c.answer);
      s.push_back(pressing(key::Esc));
    } else if (c.answer == 0) {
      s.push_back(pressing(key::F10));
    } else {
      s.push_back([] { ui::postAppEvent(ev::Close, {}, {}, dialog()); });
    }
    script(s);
    EXPECT_TRUE(eingabe());
    EXPECT_EQ(title, "Eingabe/Änderung von Standardtexten für die Kasse");
    EXPECT_EQ(copies.size(), 2u);  // the copy and its index
    EXPECT_TRUE(copyFiles().empty());
    const auto after = textRows();
    if (c.saved) {
      EXPECT_EQ(after.size(), before.size() - 1);  // the first text by number is gone, for good
      for (const auto& r : after) EXPECT_NE(r[0], '*');
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(rt::db::areas().selected(), 19);
  }
}

TEST_F(KassTextDialog, ANewTextLeftBlankIsNotSaved) {
  const auto before = textRows();
  // The new record is left without any entry, so saving has to drop it instead of adding an empty
  // text.
  script({pressButton("~Neu"), pressing(key::F10)});
  eingabe();
  EXPECT_EQ(textRows(), before);
  // The book reads the saved texts at once, through its index.
  EXPECT_EQ(area(8).ordNumber(), 1);
  area(8).goTop();
  // A blank number would sort before "10" and be the first record in index order, so a saved empty
  // text would show here.
  EXPECT_NE(shown(area(8).fieldGet(1)), "");
}

TEST_F(KassTextDialog, AFailureBeforeTheTableIsReplacedKeepsTheOldTexts) {
  const auto before = textRows();
  int calls = 0;
  // Throws at the first call, before the old table has been replaced. The Yes is for the delete
  // question, the No for leaving with Esc: after the failed save the dialog stays open and has to
  // be left again.
  sv::cashbook::setTextReplaceProbe([&] {
    if (++calls == 1) throw rt::Error(rt::ErrorCode::Write, "disk full", "test");
  });
  std::string message;
  boxes->answer(ui::mb::AnsYes).answer(ui::mb::AnsNo);
  script({pressButton("~Löschen"), pressing(key::F10),
          [&] {
            message = windowText("A C H T U N G");
            press(key::Enter);
          },
          pressing(key::Esc)});
  eingabe();
  // The probe is global and refers to this test's local counter, so it must be removed before the
  // test ends.
  sv::cashbook::setTextReplaceProbe({});
  EXPECT_NE(message.find("nicht gespeichert"), std::string::npos) << message;
  EXPECT_EQ(textRows(), before);
  EXPECT_TRUE(copyFiles().empty());
}

TEST_F(KassTextDialog, SearchByNumberByWordOrNeither) {
  // Enter takes the offered text, so "11" moves on to "12" and "blumen" finds "12". Esc must put
  // the copy back on "10", where it stood before the search.
  struct Case {
    const char *cargo, *typed;
    int key;
    std::string current;  // txnr of the copy's current row afterwards
  } cases[] = {
      {"cTxnr", "11", key::Enter, "12"},
      {"cTx", "blumen", key::Enter, "12"},
      {"cTx", "blumen", key::Esc, "10"},
      {"", "", key::Esc, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cargo) + c.typed);
    std::string title, txnr;
    std::size_t rowsShown = 0;
    script({[&] {
              // The dialog stands on "10"; the last entry with the focus was the one of the case.
              rt::db::areas().area(18).seek(Value(Text("10 ")));
              rt::lang::setVariable("oFocSle", *c.cargo ? cell(c.cargo, c.typed) : Value());
              auto form = rt::lang::getVariable("oEdit").as<sv::cashbook::KassTextFF>();
              // KassTextSuch waits for its list to be answered, so the answering step has to go
              // ahead of the queued step that leaves the dialog; appended at the end, it would
              // come too late.
              steps.push_front([&] {
                title = std::dynamic_pointer_cast<ui::Dialog>(ui::activeWindow())->title().toUtf8();
                rowsShown = area(18).lastRec();
                press(c.key);
              });
              form->KassTextSuch(rt::lang::getVariable("oKTDA"), Value(Text("s_kast")), Value(300), Value(399), Value(18));
              txnr = shown(area(18).fieldGet(1));
            },
            [&] {
              boxes->answer(ui::mb::AnsNo);
              press(key::Esc);
            }});
    // Declares oFocSle in a frame of its own, so that the value set inside the step ends with this
    // case and can't reach the next one.
    rt::lang::PrivateFrame p;
    p.declare("oFocSle");
    eingabe();
    EXPECT_EQ(title, "Kassentexte suchen");
    EXPECT_EQ(txnr, c.current);
    (void)rowsShown;
  }
}

TEST_F(KassTextDialog, AnUnknownBookEmptiesNothing) {
  const auto before = textRows();
  std::string message;
  // The message names the unknown sheet and is confirmed with Enter. The call still returns true,
  // and the texts of the existing book stay as they were.
  script({[&] {
    message = windowText("A C H T U N G");
    press(key::Enter);
  }});
  EXPECT_TRUE(eingabe("BL_XYZ"));
  EXPECT_EQ(message, "Unbekanntes Kassenbuch: BL_XYZ|");
  EXPECT_EQ(textRows(), before);
}

}  // namespace
}  // namespace svtest
