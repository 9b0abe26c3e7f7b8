// The invoice window driven through its own loop on a new installation with the shipped s_rech:
// which keys reach their target, the amount limit on every saving close, the new-line step, lines
// moved with Ctrl+Del and Alt+Ins, the series keys per edition, F2, the invoice-part entry, the
// notes, and the batch window's leave question.

#include "../support/scripted_user.h"
#include "controls/getcol.h"
#include "descriptions/textsources.h"
#include "controls/xbpgetn.h"
#include "invoicefixture.h"
#include "invoices/recheingabe.h"
#include "rt/sys/program.h"
#include "rt/ui/browse.h"
#include "rt/ui/dialog.h"
#include "startup/ombra_mainx.h"

namespace svtest {
namespace {

namespace ui = rt::ui;
namespace key = rt::ui::key;
using sv::invoices::kWorkArea;
using sv::invoices::RechFF;

// The window stays in its own loop until it closes, so a test queues steps with then() and press()
// and starts them with run(). Controls can be looked up only inside a step, because they do not
// exist before the window opens.
class WindowTest : public InvoiceTest, public ScriptedUser {
 protected:
  // When the steps are used up and the window is still open, a close event is posted to it, so a
  // test that failed to leave does not wait for input for ever.
  WindowTest() : ScriptedUser({.ranOut = [this] { closeEverything(); }, .leftover = Leftover::Expect}) {}

  void SetUp() override {
    InvoiceTest::SetUp();
    namespace d = sv::descriptions;
    const auto shipped = d::rebuildDescriptions(
        {std::string(d::shippedSource(d::Half::Screens)), std::string(d::shippedSource(d::Half::Sheets))});
    ASSERT_TRUE(shipped.ok) << shipped.refusal.message().toUtf8();
    // Two articles with prices in vk_preiseu; "100" is also the article that lines() writes and
    // that the first series line refers to.
    for (auto [key, bez, ausg, euro] : {std::tuple{"100", "Sarg Eiche", "1", 1500.0}, {"200", "Urne Kupfer", "2", 80.5}})
      add(6, {{"art_lei", Value(key)}, {"bez", Value(bez)}, {"ausg", Value(ausg)}, {"mwst_schl", Value("3")},
              {"vk_preiseu", Value(euro)}, {"bestand", Value(5)}});
    {
      // The series table is filled in area 8 and closed again within this block, while the guard
      // spans the change of area. Its row order matters: the series keys step from "Serie eins" to
      // "Serie zwei".
      rt::db::AreaGuard series(8);
      sv::startup::DBaufmachen(Value("serie"), Value("xserie"), Value("S"));
      for (auto [z, art, b1] : {std::tuple{1, "100", "Serie eins"}, {2, "200", "Serie zwei"}})
        add(8, {{"zeile", Value(z)}, {"art", Value(art)}, {"b1", Value(b1)}});
      area(8).close();
    }
    addCase(300);
  }
  void TearDown() override {
    endScript();
    InvoiceTest::TearDown();
  }

  // The order's lines, amounts in euro.
  void lines(std::initializer_list<double> amounts, const char* neu = "") {
    int z = 0;
    for (double a : amounts) {
      // Line numbers start at 1 on each call, so a second call for the same order would repeat
      // them; the tests call this once at most.
      const std::string zeile = std::to_string(++z);
      add(3, {{"auftrnr", Value(300)}, {"kennz", Value("1")}, {"zeile", Value(Text::fromUtf8(zeile))}, {"rn", Value("0")},
              {"zugr_z_st", Value("100")}, {"bezeich", Value(Text::fromUtf8("Zeile " + zeile))}, {"betrageu", Value(a)}, {"neu", Value(neu)}});
    }
    // Remembered for run(), which has to know whether the window will begin with the question
    // about a model.
    hasLines = amounts.size() > 0;
  }

  // The window for the case, until it closes; each step runs when a loop waits for input.
  void run(const char* cDruck = "BL_R") {
    startScript();
    // An order without lines asks for a model first.
    if (!hasLines && sv::invoices::entryMode(Text(cDruck)).invoice) boxes->answers.push_front(ui::mb::AnsNo);
    // Area 1 holds the case and is selected before the window is called; the order number goes in
    // padded to six places, "   300".
    rt::db::areas().select(1);
    sv::invoices::RechEingabe(Value(rt::str(Value(300), 6, 0)), Value(oBEDA), Value(), Value(cDruck));
    stopScript();
  }
  // A key for the target (nullptr: the control with the focus), as a step.
  void press(int k, rt::ObjectPtr target = nullptr, Value mp2 = {}) {
    // With no target given, the focus is looked up when the step runs, not when it is queued, so
    // the key goes to whatever control the earlier steps left active. A target that is passed in
    // must already exist at the time of queuing.
    then([k, target, mp2] { ui::postAppEvent(ui::ev::Keyboard, Value(k), mp2, target ? target : ui::appFocus()); });
  }
  // Leaves without saving: Esc on the browse answered No.
  void leaveWithoutSaving() {
    // The answer is queued in the same step as the key, so it is not used up by a box that an
    // earlier step opens.
    then([this] {
      boxes->answer(ui::mb::AnsNo);
      ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, browse());
    });
  }
  void closeEverything() {
    if (auto f = form()) ui::postAppEvent(ui::ev::Close, {}, {}, dialogOf(f));
  }

  // Gives null when the variable does not exist, that is, while no window runs; closeEverything
  // and browse rely on this.
  static std::shared_ptr<RechFF> form() { return rt::lang::variableOrNil("oEdit").as<RechFF>(); }
  static std::shared_ptr<ui::Browse> browse() {
    auto f = form();
    return f && f->BrowseFeld.isArray() && !f->BrowseFeld.arr().empty() ? f->BrowseFeld.arr()[0].as<ui::Browse>() : nullptr;
  }
  // The dialog is reached through the variable oRSDA, whose window carries it as cargo. The form
  // passed in has no influence on the result.
  static ui::WindowPtr dialogOf(const std::shared_ptr<RechFF>&) {
    auto da = rt::lang::variableOrNil("oRSDA").as<ui::Window>();
    return da ? da->cargo.as<ui::Window>() : nullptr;
  }
  static rt::ObjectPtr entry(const char* cargo) { return sv::dialogs::DialogFF::XbpObjekt(form()->SingleZeile, Value(cargo)).object(); }
  // Trailing blanks of the captions are ignored, the rest must match exactly, the key's name
  // included, as in "Speichern F10". Null if there is no such button.
  static rt::ObjectPtr button(const char* caption) {
    for (const Value& b : form()->DruckKnopf.arr())
      if (auto w = b.as<ui::PushButton>(); w && rt::trim(w->caption().text()) == Text(caption)) return w;
    return nullptr;
  }
  // Goes by the column that is active at the moment, so null means that no cell is open.
  static std::shared_ptr<sv::controls::XbpGet> openCell() {
    auto c = sv::controls::XbpGetColumn::activeColumn();
    return c ? c->editField() : nullptr;
  }
  // The title and lines of the message window that has the focus, then Esc to it.
  void inTheMessage(std::string& seen) {
    // The result reads "title|line|line". The string is filled when the step runs, so the caller's
    // variable must outlive run(). The Esc is posted in any case, to whatever has the focus.
    then([&seen] {
      auto d = std::dynamic_pointer_cast<ui::Dialog>(ui::activeWindow());
      seen = d ? d->title().toUtf8() : "(none)";
      if (d)
        for (const auto& c : d->drawingArea()->childList())
          if (auto s = std::dynamic_pointer_cast<ui::Static>(c)) seen += "|" + rt::allTrim(s->caption().text()).toUtf8();
      ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, ui::appFocus());
    });
  }
  std::vector<std::string> auftrOf300() { return recordsOf(300); }

  bool hasLines = false;
};

// ---------------------------------------------------------------- the key table

// Which target a key is posted to.
enum class To { Browse, Button, PartEntry, SumEntry, OpenCell, Label, DrawingArea };
// Where passed is false, the window takes the key before its target hears of it. An answer of 0
// means that the key must not bring up the leave question.
struct KeyCase {
  const char* name;
  int key;
  To to;
  bool passed;      // the key reaches its target
  int answer = 0;   // the leave question's answer when it is asked (Cancel keeps the window)
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTable : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, TheKeyReachesItsTargetOrIsTaken) {
  const KeyCase& c = GetParam();
  lines({10, 20});
  // Shared ownership, because the block installed in the target's keyboard slot keeps its own copy
  // for as long as the slot holds it.
  auto reached = std::make_shared<std::vector<int>>();
  auto target = std::make_shared<rt::ObjectPtr>();
  then([&c, target, reached] {
    ui::WindowPtr w;
    switch (c.to) {
      case To::Browse: w = browse(); break;
      case To::Button: w = std::dynamic_pointer_cast<ui::Window>(button("Hinweise F1")); break;
      case To::PartEntry: w = std::dynamic_pointer_cast<ui::Window>(entry("cNt")); break;
      case To::SumEntry: w = std::dynamic_pointer_cast<ui::Window>(entry("nSumme")); break;
      case To::DrawingArea: w = rt::lang::variableOrNil("oRSDA").as<ui::Window>(); break;
      case To::Label:
        // The first static text among the drawing area's children serves as the label.
        for (const auto& ch : rt::lang::variableOrNil("oRSDA").as<ui::Window>()->childList())
          if (std::dynamic_pointer_cast<ui::Static>(ch) && !w) w = ch;
        break;
      case To::OpenCell:
        browse()->keyboard(key::Enter);  // opens the cell under the cursor
        w = openCell();
        break;
    }
    ASSERT_TRUE(w) << "no target";
    *target = w;
    // The former block is kept and still called after the key is noted, so the control reacts as
    // usual and the recording does not alter what is tested.
    const Value before = w->slot("keyboard");
    w->setSlot("keyboard", Value(rt::makeBlock([reached, before](rt::Args& a) -> Value {
                 reached->push_back(static_cast<int>(a[0].num()));
                 if (before.isBlock()) rt::evalBlock(before, a);
                 return {};
               })));
    ui::postAppEvent(ui::ev::Keyboard, Value(c.key), {}, w);
  });
  // F1 opens the notes, which take the focus; without this Esc the following steps would meet that
  // window instead of the invoice.
  if (c.key == key::F1) then([] { ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, ui::appFocus()); });
  if (c.answer) boxes->answer(c.answer);
  then([&c, reached] {
    // The cell's own Esc closes it before any keyboard callback would hear of it.
    const bool got = c.to == To::OpenCell && c.key == key::Esc
                         ? !sv::controls::XbpGetColumn::activeColumn()
                         : std::find(reached->begin(), reached->end(), c.key) != reached->end();
    EXPECT_EQ(got, c.passed) << c.name;
    // A cell still open is closed first, so that the Esc posted next finds the browse in its
    // normal state and leads to the leave question.
    if (auto cell = openCell()) cell->hide();
  });
  leaveWithoutSaving();
  run();
  // Leaving at the end always accounts for one box. The cases with a Cancel have had the question
  // once before, which makes two; any further box is an error.
  EXPECT_EQ(boxes->asked.size(), c.answer ? 2u : 1u) << "the leave question, and no other box";
}

// Esc shows the differences best: on the browse, a button or a sum entry it raises the question,
// on a label it is taken without one, in an open cell it closes the cell, and on the drawing area
// it goes through.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyTable,
    ::testing::Values(KeyCase{"ctrlInsOnTheBrowse", key::Ctrl + key::Insert, To::Browse, true},
                      KeyCase{"altDelOnTheBrowse", key::Alt + key::Delete, To::Browse, true},
                      KeyCase{"enterInThePartEntry", key::Enter, To::PartEntry, false},
                      KeyCase{"f4OnAButton", key::F4, To::Button, false},
                      KeyCase{"enterInAnOpenCell", key::Enter, To::OpenCell, false},
                      KeyCase{"escOnTheBrowseCancelled", key::Esc, To::Browse, false, ui::mb::AnsCancel},
                      KeyCase{"escOnAButtonCancelled", key::Esc, To::Button, false, ui::mb::AnsCancel},
                      KeyCase{"escInASumEntryCancelled", key::Esc, To::SumEntry, false, ui::mb::AnsCancel},
                      KeyCase{"escOnALabel", key::Esc, To::Label, false},
                      KeyCase{"escInAnOpenCellUndoesIt", key::Esc, To::OpenCell, true},
                      KeyCase{"escOnTheDrawingArea", key::Esc, To::DrawingArea, true},
                      KeyCase{"f1ShowsTheNotes", key::F1, To::Browse, true},
                      KeyCase{"f2OutsideColumn4", key::F2, To::OpenCell, true},
                      KeyCase{"aCharacterOpensTheCell", 'x', To::Browse, true}),
    [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- the amount limit

enum class Close { F10, EscYes, CloseButton, SaveButton };
struct LimitCase {
  const char* name;
  Close how;
  double second;  // 50000 + second
  bool closes;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limit : public WindowTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limit, ASumAboveTheLimitKeepsTheWindowAndWritesNothing) {
  const LimitCase& c = GetParam();
  lines({50000, c.second});
  const auto before = auftrOf300();
  // Starts as true, so the check at the end also fails if the step that looks at the dialog was
  // never reached.
  auto closed = std::make_shared<bool>(true);
  // Queues the chosen way of closing without doing it yet. The Esc case supplies the Yes itself,
  // the close button sends the dialog a close event, and the save button is activated directly.
  auto act = [&c, this] {
    switch (c.how) {
      case Close::F10: press(key::F10, nullptr); break;
      case Close::EscYes:
        then([this] {
          boxes->answer(ui::mb::AnsYes);
          ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, browse());
        });
        break;
      case Close::CloseButton: then([] { ui::postAppEvent(ui::ev::Close, {}, {}, dialogOf(form())); }); break;
      case Close::SaveButton:
        then([] { ui::postAppEvent(ui::ev::Activate, {}, {}, std::dynamic_pointer_cast<ui::Window>(button("Speichern F10"))); });
        break;
    }
  };
  act();
  std::string message;
  if (!c.closes) {
    inTheMessage(message);
    // Looks once the message has been dismissed: the close that was refused must not have
    // destroyed the dialog in the meantime.
    then([closed] {
      auto d = dialogOf(form());
      *closed = !d || d->isDestroyed();
    });
    // The window is still open after the refusal and has to be left without saving, otherwise
    // run() would not return by the test's own steps.
    leaveWithoutSaving();
  }
  run();
  if (c.closes) {
    // Going to the current record again makes the area read it afresh, so the check sees what the
    // window wrote.
    area(1).goTo(area(1).recNo());
    EXPECT_DOUBLE_EQ(num(1, "rechbtr0eu"), 50000 + c.second);
  } else {
    EXPECT_EQ(message, "A C H T U N G !|Die Beträge der Summen|sind über 99.999 EUR!|Korrigieren Sie die|falschen Preise!|Weiter?");
    EXPECT_FALSE(*closed) << "the dropped close reached the dialog";
    EXPECT_EQ(auftrOf300(), before);
    EXPECT_DOUBLE_EQ(num(1, "rechbtr0eu"), 0);
  }
  // Holds for both outcomes: the file named after the order, with the number filled up to six
  // digits, is not left behind.
  EXPECT_FALSE(std::filesystem::exists(data() / "r_000300.dbf"));
}

// The two second amounts lie one cent apart: 50000 + 49999.99 = 99999.99 is still saved, 50000 +
// 50000 = 100000.00 is refused.
INSTANTIATE_TEST_SUITE_P(Ways, Limit,
                         ::testing::Values(LimitCase{"f10AtTheLimit", Close::F10, 49999.99, true},
                                           LimitCase{"f10Above", Close::F10, 50000, false},
                                           LimitCase{"escYesAtTheLimit", Close::EscYes, 49999.99, true},
                                           LimitCase{"escYesAbove", Close::EscYes, 50000, false},
                                           LimitCase{"closeButtonAtTheLimit", Close::CloseButton, 49999.99, true},
                                           LimitCase{"closeButtonAbove", Close::CloseButton, 50000, false},
                                           LimitCase{"saveButtonAbove", Close::SaveButton, 50000, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(WindowTest, EscNoLeavesTheOrderAsItWas) {
  lines({10, 20});
  // Taken before the window opens. The deletion below changes the line in the window, and with No
  // as the answer none of it may reach the order's records.
  const auto before = auftrOf300();
  press(key::Ctrl + key::Delete, nullptr);
  leaveWithoutSaving();
  run();
  EXPECT_EQ(auftrOf300(), before);
  EXPECT_EQ(boxes->asked.back().text, Text::fromUtf8("Änderungen speichern?"));
  EXPECT_EQ(boxes->asked.back().title, Text("Rechnung beenden."));
  EXPECT_FALSE(std::filesystem::exists(data() / "r_000300.dbf"));
}

// ---------------------------------------------------------------- lines

TEST_F(WindowTest, EnterInTheLastColumnOfTheLastRowAddsARowAndOpensItsFirstCell) {
  lines({10});
  then([] {
    auto b = browse();
    b->goBottom();
    b->lastCol();
    b->keyboard(key::Enter);  // opens column 5 of row 50
  });
  press(key::Enter);
  then([] {
    rt::db::WorkArea& w = rt::db::areas().area(kWorkArea);
    // The window started with 50 rows although the order has one line, so the added row is record
    // 51, numbered 51 and with the order number still 0.
    EXPECT_EQ(w.lastRec(), 51u);
    EXPECT_EQ(w.recNo(), 51u);
    EXPECT_EQ(w.fieldGet(w.fieldPos("zeile")).text(), Text("51"));
    EXPECT_EQ(w.fieldGet(w.fieldPos("auftrnr")).num(), 0);
    EXPECT_EQ(browse()->colPos(), 1);
    EXPECT_TRUE(openCell()) << "the first cell of the new row is open";
  });
  then([] {
    // On another row Enter only moves on: no row is added.
    if (auto c = openCell()) ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, c);
  });
  // The same key from the first row, again in the last column: it goes to the first column of row
  // 2, and the count stays at 51 because a row is added only after the last one.
  then([] {
    auto b = browse();
    b->goTop();
    b->lastCol();
    b->keyboard(key::Enter);
  });
  press(key::Enter);
  then([] {
    rt::db::WorkArea& w = rt::db::areas().area(kWorkArea);
    EXPECT_EQ(w.lastRec(), 51u);
    EXPECT_EQ(w.recNo(), 2u);
    EXPECT_EQ(browse()->colPos(), 1);
    if (auto c = openCell()) ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, c);
  });
  leaveWithoutSaving();
  run();
}

TEST_F(WindowTest, ALineDeletedAndPastedElsewhereKeepsTheSums) {
  lines({10, 20, 30});
  std::vector<std::string> order;
  // Reads rows 1 to 4 by record number and then returns to the row it came from, so that the
  // browse and its table do not drift apart.
  auto amounts = [&order] {
    order.clear();
    rt::db::WorkArea& w = rt::db::areas().area(kWorkArea);
    const auto here = w.recNo();
    for (std::uint32_t r = 1; r <= 4; ++r) {
      w.goTo(r);
      order.push_back(rt::lTrim(rt::str(w.fieldGet(w.fieldPos("betrageu")), 6, 2)).toUtf8());
    }
    w.goTo(here);
  };
  then([] { browse()->goTop(); });
  press(key::Ctrl + key::Delete);
  then([] {
    browse()->down();
    browse()->down();  // the third row: the line of 30 after the delete moved it up
  });
  // The deletion left 20 and 30 in the first two rows; pasting in the third puts the 10 there,
  // giving 20, 30, 10 and an empty fourth row.
  press(key::Alt + key::Insert);
  then([&] {
    amounts();
    auto f = form();
    // The sums kept up during editing are set against those SummenStart works out anew from the
    // rows; a difference would mean that deleting or pasting missed an adjustment. They are held
    // in cents, so 60.00 euro is 6000.
    const auto kept = std::array{f->nSumme0, f->nSumme1, f->nSumme2, f->nSumme3, f->nSumme};
    f->SummenStart();
    EXPECT_EQ(kept, (std::array{f->nSumme0, f->nSumme1, f->nSumme2, f->nSumme3, f->nSumme}));
    EXPECT_EQ(f->nSumme, 6000);
  });
  leaveWithoutSaving();
  run();
  EXPECT_EQ(order, (std::vector<std::string>{"20.00", "30.00", "10.00", "0.00"}));
}

// ---------------------------------------------------------------- the series keys

struct SeriesCase {
  const char* name;
  const char* edition;
  const char* sheet;
  int key;
  int column;
  const char* bezeich;  // the line's text after the key ("": untouched)
};
void PrintTo(const SeriesCase& c, std::ostream* os) { *os << c.name; }

class SeriesKeys : public WindowTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(SeriesKeys, TheSeriesLineGoesIntoTheLineWhereTheEditionSaysSo) {
  const SeriesCase& c = GetParam();
  rt::sys::setEditionName(Text(c.edition));
  Text seen;
  // Column 1 needs no step to the right, column 2 needs one. The cell is opened before the key is
  // pressed, so the key arrives in the edit field.
  then([&c] {
    auto b = browse();
    b->goTop();
    b->firstCol();
    for (int i = 1; i < c.column; ++i) b->right();
    b->keyboard(key::Enter);
  });
  press(c.key);
  then([&seen] {
    // No lines were added to the order, so the text of row 1 starts out empty and an empty result
    // means that the key did nothing.
    rt::db::WorkArea& w = rt::db::areas().area(kWorkArea);
    w.goTo(1);
    seen = rt::trim(w.fieldGet(w.fieldPos("bezeich")).text());
    if (auto cell = openCell()) ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, cell);
  });
  leaveWithoutSaving();
  run(c.sheet);
  EXPECT_EQ(seen, Text(c.bezeich));
}

// Forward from the first series line gives the second, while backward stays on the first. BL_R has
// the series column first and BL_VR second; FENTIX uses plain F6 where OMBRAX wants Ctrl+F6.
INSTANTIATE_TEST_SUITE_P(
    Editions, SeriesKeys,
    ::testing::Values(SeriesCase{"ctrlF6InTheSeriesColumn", "OMBRAX.EXE", "BL_R", key::Ctrl + key::F6, 1, "Serie zwei"},
                      SeriesCase{"ctrlF5FromTheTopStaysOnTheFirst", "OMBRAX.EXE", "BL_R", key::Ctrl + key::F5, 1, "Serie eins"},
                      SeriesCase{"ctrlF6OutsideTheSeriesColumn", "OMBRAX.EXE", "BL_R", key::Ctrl + key::F6, 2, ""},
                      SeriesCase{"f6InFentix", "FENTIX.EXE", "BL_R", key::F6, 1, "Serie zwei"},
                      SeriesCase{"ctrlF6InFentixDoesNothing", "FENTIX.EXE", "BL_R", key::Ctrl + key::F6, 1, ""},
                      SeriesCase{"ctrlF6OnColumn2WithBL_VR", "OMBRAX.EXE", "BL_VR", key::Ctrl + key::F6, 2, "Serie zwei"},
                      SeriesCase{"ctrlF6OnColumn1WithBL_VR", "OMBRAX.EXE", "BL_VR", key::Ctrl + key::F6, 1, ""}),
    [](const auto& i) { return std::string(i.param.name); });

// F5 in the series column outside both editions: "@" typed and the article search on the previous
// series line: its pick list opens; Enter there takes the series line's article.
TEST_F(WindowTest, F5InTheSeriesColumnPicksThePreviousSeriesArticle) {
  // Opens the first cell of row 1. The order has no lines, so the article found there later can
  // only have come from the pick list.
  then([] {
    browse()->goTop();
    browse()->keyboard(key::Enter);
  });
  press(key::F5);
  then([] { ui::postAppEvent(ui::ev::Keyboard, Value(key::Enter), {}, ui::appFocus()); });
  Text art;
  then([&art] {
    rt::db::WorkArea& w = rt::db::areas().area(kWorkArea);
    w.goTo(1);
    art = rt::trim(w.fieldGet(w.fieldPos("zugr_z_st")).text());
    if (auto cell = openCell()) ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, cell);
  });
  leaveWithoutSaving();
  run();
  EXPECT_EQ(art, Text("100"));
}

// ---------------------------------------------------------------- F2, the invoice part, F1

TEST_F(WindowTest, F2InColumn4ChargesThePriceAgainAndMovesDown) {
  lines({10});
  then([] {
    auto b = browse();
    b->goTop();
    b->firstCol();
    // Three steps to the right from column 1 lead to column 4, whose cell is then opened for F2.
    for (int i = 1; i < 4; ++i) b->right();
    b->keyboard(key::Enter);
  });
  press(key::F2);
  Text prakt;
  std::uint32_t row = 0;
  then([&] {
    rt::db::WorkArea& w = rt::db::areas().area(kWorkArea);
    // The row is noted before going to record 1 to read prakt, and restored afterwards; the other
    // way round the check for the move down would always see row 1.
    row = w.recNo();
    w.goTo(1);
    prakt = w.fieldGet(w.fieldPos("prakt")).text();
    w.goTo(row);
    if (auto cell = openCell()) ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, cell);
  });
  leaveWithoutSaving();
  run();
  EXPECT_EQ(prakt, Text("j"));
  EXPECT_EQ(row, 2u);
}

TEST_F(WindowTest, EnterInThePartEntryKeepsItsFormerValueAndF4KeepsTheTypedOne) {
  Text afterEnter, afterF4;
  // Both rounds run in the same window, Enter first. As Enter brings back the former "R", the F4
  // round starts from the same value.
  for (auto [k, seen] : {std::pair{key::Enter, &afterEnter}, {key::F4, &afterF4}}) {
    then([] {
      auto e = std::dynamic_pointer_cast<sv::controls::XbpGet>(entry("cNt"));
      ui::setAppFocus(e);
    });
    press('2');
    press(k);
    // The pointer is copied into the step under a new name, since the step runs long after this
    // loop pass and its variables have ended.
    then([out = seen] { *out = rt::allTrim(std::dynamic_pointer_cast<sv::controls::XbpGet>(entry("cNt"))->text()); });
  }
  leaveWithoutSaving();
  run();
  EXPECT_EQ(afterEnter, Text("R"));
  EXPECT_EQ(afterF4, Text("2"));
}

// ---------------------------------------------------------------- the batch window

TEST_F(WindowTest, TheBatchWindowLeavesWithOkWhateverTheSumsAndF10ChecksThem) {
  // Until the batch window's description ships, a browse of its columns stands in.
  if (!std::filesystem::exists(data() / "s_stap.dbf"))
    sv::dialogs::test::writeDescription((data() / "s_stap").string(),
                                        {{.type = "B", .pos = 10, .spat = 5, .zeit = 100, .brt = 600, .hot = 300},
                                         {.type = "s", .pos = 20, .name = "bezeich", .len = 30, .text = "Bezeichnung"},
                                         {.type = "s", .pos = 30, .name = "kass_betr", .len = 12, .text = "Kasse"}});
  // The sum of 100000 is above the limit on purpose: F10 must bring the message, while Esc
  // answered with OK leaves in spite of it.
  lines({50000, 50000}, "ka");
  std::string message;
  press(key::F10);
  inTheMessage(message);
  then([this] {
    boxes->answer(ui::mb::AnsOk);
    ui::postAppEvent(ui::ev::Keyboard, Value(key::Esc), {}, browse());
  });
  // The steps above are only queued at this point, so this is still the order as it was before the
  // window opened.
  const auto before = auftrOf300();
  run("BL_B");
  EXPECT_EQ(message.substr(0, 15), "A C H T U N G !");
  ASSERT_FALSE(boxes->asked.empty());
  EXPECT_EQ(boxes->asked.back().title, Text("Stapelverarbeitung beenden."));
  EXPECT_EQ(boxes->asked.back().text, Text("Abbrechen mit ESC"));
  // Leaving with OK writes neither lines nor the sum back to the order, and no file for the order
  // remains.
  EXPECT_EQ(auftrOf300(), before);
  EXPECT_DOUBLE_EQ(num(1, "rechbtr0eu"), 0);
  EXPECT_FALSE(std::filesystem::exists(data() / "r_000300.dbf"));
}

}  // namespace
}  // namespace svtest
