#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/getcol.h"
#include "controls/mbrowse.h"
#include "controls/xbpgetcn.h"
#include "dialogs/ozdialogv.h"
#include "fixture.h"
#include "rt/value/functions.h"

namespace sv::controls::test {
namespace {

namespace db = rt::db;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

constexpr int kArea = 2;     // the browse's work area
constexpr int kOther = 1;    // selected while the browse works
constexpr int kRecords = 50;

// Work area 2: 50 records NR 1..50, TEXT "Posten n", BETRAG n * 1.5, in a shared table; area 1
// another table, selected; area 3 a screen description row under the alias "sv".
class Browse : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    useDataDirectory();
    db::createTable("posten", db::Layout({{"NR", 'N', 3, 0}, {"TEXT", 'C', 10, 0}, {"BETRAG", 'N', 8, 2}}));
    db::createTable("leer", db::Layout({{"NR", 'N', 3, 0}}));
    db::createTable("andere", db::Layout({{"X", 'C', 1, 0}}));
    db::createTable("screen", db::Layout({{"FIELD_NAME", 'C', 12, 0}}));
    db::areas().select(kArea);
    db::useArea(false, "", "posten", "", true);
    for (int n = 1; n <= kRecords; ++n) {
      db::WorkArea& wa = db::areas().current();
      wa.append();
      wa.fieldPut(1, Value(n));
      wa.fieldPut(2, Value(Text::fromUtf8("Posten " + std::to_string(n))));
      wa.fieldPut(3, Value(n * 1.5));
    }
    db::areas().current().unlock();
    db::areas().current().goTop();
    db::areas().select(3);
    db::useArea(false, "", "screen", "sv", true);
    db::areas().current().append();
    db::areas().current().fieldPut(1, Value("TEXT"));
    db::areas().current().unlock();
    db::areas().select(kOther);
    db::useArea(false, "", "andere", "", true);
    // The record lock of the table functions, here without its message: counts and remembers
    // which area it locked in.
    rt::lang::registerFunction("Satzsp", [this](Args&) {
      ++satzsp;
      lockedArea = db::areas().selected();
      return Value(db::areas().current().rlock(std::nullopt, true));
    });
    rt::ui::setAppWindow(dlg);
    dlg->setSlot("close", Value(rt::makeBlock([this](Args&) {
      ++closes;
      return Value();
    })));
  }
  std::shared_ptr<MBrowse> newBrowse(int area = kArea, WindowPtr parent = nullptr, bool tabStop = false) {
    auto b = std::make_shared<MBrowse>(parent ? parent : dlg->drawingArea(), nullptr, Point{10, 40},
                                       Size{500, 300}, rt::ui::PresParams{}, true, area);
    b->tabStop = tabStop;
    b->create();
    return b;
  }

  // The form of the invoice entry: TEXT and BETRAG editable; the browse hands every
  // key to its current column, as the invoice and cash-book dialogs do.
  std::shared_ptr<MBrowse> editBrowse(WindowPtr parent = nullptr, bool tabStop = false) {
    auto b = newBrowse(kArea, parent, tabStop);
    MBrowse::addGetColumns(b, {}, rt::lang::fieldRef(kArea, "TEXT"), 10, Text("Text"), kArea);
    MBrowse::addGetColumns(b, {}, rt::lang::fieldRef(kArea, "BETRAG"), 8, Text("Betrag"), kArea);
    text = std::dynamic_pointer_cast<XbpGetColumn>(b->getColumn(1));
    betrag = std::dynamic_pointer_cast<XbpGetColumn>(b->getColumn(2));
    for (const auto& c : {text, betrag}) {
      c->killer = Value(rt::makeBlock([this](Args& a) {
        auto f = a[0].as<XbpGet>();
        killed.push_back({f->vorigerWert, f->value});
        return Value();
      }));
    }
    b->setSlot("keyboard", Value(rt::makeBlock([](Args& a) {
      auto br = a[2].as<rt::ui::Browse>();
      if (auto c = std::dynamic_pointer_cast<XbpGetColumn>(br->getColumn(br->colPos())))
        c->keyBoard(static_cast<int>(a[0].num()));
      return Value();
    })));
    b->forceStable();
    rt::ui::setAppFocus(b);
    drain();
    return b;
  }

  // TEXT and BETRAG of every record.
  std::vector<std::pair<std::string, double>> contents() {
    std::vector<std::pair<std::string, double>> out;
    db::WorkArea& wa = db::areas().area(kArea);
    const auto rec = wa.recNo();
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      wa.goTo(r);
      out.push_back({rt::trim(wa.fieldGet(2).text()).toUtf8(), wa.fieldGet(3).num()});
    }
    wa.goTo(rec);
    return out;
  }
  std::uint32_t recNo() { return db::areas().area(kArea).recNo(); }
  bool editing(const std::shared_ptr<XbpGetColumn>& c) {
    return XbpGetColumn::activeColumn() == c && c->editField() && c->editField()->isVisible();
  }

  std::shared_ptr<XbpGetColumn> text, betrag;
  std::vector<std::pair<Value, Value>> killed;
  int satzsp = 0, lockedArea = 0, closes = 0;
};

// ---------------------------------------------------------------- navigation over the area

TEST_F(Browse, NavigationBlocksActOnTheBrowsesAreaAndSelectThePreviousOneAgain) {
  auto b = newBrowse();
  db::WorkArea& wa = db::areas().area(kArea);
  auto run = [&](const Value& block, Args a = {}) {
    Value r = rt::evalBlock(block, std::move(a));
    EXPECT_EQ(db::areas().selected(), kOther);
    return r;
  };
  struct Skip {
    std::uint32_t from;
    int n, moved;
    std::uint32_t to;
  } skips[] = {{49, 5, 1, 50}, {1, -3, 0, 1}, {10, 0, 0, 10}, {10, -4, -4, 6}, {50, 1, 0, 50}};
  for (const auto& s : skips) {
    wa.goTo(s.from);
    EXPECT_EQ(run(b->skipBlock, {Value(s.n)}).num(), s.moved) << s.from << " " << s.n;
    EXPECT_EQ(wa.recNo(), s.to) << s.from << " " << s.n;
  }
  run(b->goBottomBlock);
  EXPECT_EQ(wa.recNo(), 50u);
  EXPECT_EQ(run(b->posBlock).num(), 100);
  EXPECT_EQ(run(b->phyPosBlock).num(), 50);
  run(b->goTopBlock);
  EXPECT_EQ(wa.recNo(), 1u);
  EXPECT_EQ(run(b->posBlock).num(), 0);
  run(b->goPosBlock, {Value(50)});
  EXPECT_EQ(wa.recNo(), 26u);  // the middle of 50 records in their order
  EXPECT_NEAR(run(b->posBlock).num(), 51.0, 1.0);
  EXPECT_EQ(run(b->lastPosBlock).num(), 100);
  EXPECT_EQ(run(b->firstPosBlock).num(), 0);

  // An empty table: nothing moves, the position is the top.
  db::areas().select(4);
  db::useArea(false, "", "leer", "", true);
  db::areas().select(kOther);
  auto e = newBrowse(4);
  EXPECT_EQ(run(e->skipBlock, {Value(3)}).num(), 0);
  EXPECT_EQ(run(e->skipBlock, {Value(-3)}).num(), 0);
  EXPECT_EQ(run(e->posBlock).num(), 0);
}

TEST_F(Browse, AnEmptyTableShowsNoRowUntilItHasARecord) {
  db::areas().select(4);
  db::useArea(false, "", "leer", "", true);
  db::areas().select(kOther);
  auto b = newBrowse(4);
  MBrowse::addColumns(b, {}, 1, 3, Text("Nr"), 4);
  const Point firstRow{20, b->currentSize().h - 1 - b->headerHeight() - 2};
  for (int round = 0; round < 2; ++round) {  // built empty, and moved on while empty
    b->refreshAll();
    EXPECT_EQ(b->cellFromPos(firstRow), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(b->cellText(1, 1), Text());
    b->down();
  }
  db::WorkArea& wa = db::areas().area(4);
  wa.append();
  wa.fieldPut(1, Value(7));
  wa.unlock();
  b->refreshAll();
  EXPECT_EQ(b->cellFromPos(firstRow), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(b->cellText(1, 1), Text("  7"));
  EXPECT_EQ(db::areas().selected(), kOther);
}

TEST_F(Browse, RowsShowTheRecordsAndTheCellCursorComesWithTheFirstEditableColumn) {
  auto b = newBrowse();
  EXPECT_EQ(b->getMember("cursorMode").num(), 3);
  EXPECT_EQ(MBrowse::addColumns(b, {}, 1, 3, Text("Nr"), kArea), b);
  EXPECT_EQ(b->getMember("cursorMode").num(), 3);
  // A field the table lacks shows an empty cell.
  MBrowse::addColumns(b, {}, 9, 3, Text("?"), kArea);
  ASSERT_TRUE(db::areas().area(3).rlock());
  db::areas().area(3).fieldPut(1, Value("&cFeld"));
  EXPECT_EQ(MBrowse::addGetColumns(b, {}, rt::lang::fieldRef(kArea, "TEXT"), 10, Text("Text"), kArea), b);
  EXPECT_EQ(b->getMember("cursorMode").num(), 2);
  MBrowse::addColumns(b, {}, 3, 8, Text("Betrag"), kArea);
  EXPECT_EQ(b->getMember("cursorMode").num(), 2);
  EXPECT_EQ(b->getColumn(3)->cargo.text(), Text("&cFeld"));
  EXPECT_EQ(b->getColumn(3)->heading, Text("Text"));
  EXPECT_TRUE(b->getColumn(3)->isDerivedFrom("XbpGetColumn"));
  auto get = std::dynamic_pointer_cast<XbpGetColumn>(b->getColumn(3));
  EXPECT_EQ(get->browser(), b);
  EXPECT_EQ(get->OldFocus.lock(), b);  // created: the column hands the focus to its browse
  EXPECT_FALSE(b->getColumn(1)->isDerivedFrom("XbpGetColumn"));

  b->forceStable();
  EXPECT_EQ(db::areas().selected(), kOther);
  for (int row : {1, 2, b->rowCount()}) {
    const std::string nr = std::to_string(row);
    EXPECT_EQ(b->cellText(row, 1), Text::fromUtf8(std::string(3 - nr.size(), ' ') + nr)) << row;
    EXPECT_EQ(rt::trim(b->cellText(row, 3)), Text::fromUtf8("Posten " + std::to_string(row)));
    EXPECT_EQ(b->cellText(row, 2), Text());
  }
  // A column width counts characters of the browse's font: the wider field is wider.
  EXPECT_GT(b->cellRect(1, 3).width(), b->cellRect(1, 1).width());
}

TEST_F(Browse, WithoutTheSvRowAddGetColumnsFailsThroughTheErrorHandler) {
  auto b = newBrowse();
  db::areas().area(3).close();
  std::vector<std::string> errors;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    errors.push_back(e.description());
    return rt::lang::ErrorAction::Default;
  });
  MBrowse::addGetColumns(b, {}, rt::lang::fieldRef(kArea, "TEXT"), 10, Text("Text"), kArea);
  ASSERT_EQ(errors.size(), 1u);
}

TEST_F(Browse, OnlyTheAfterMoveNotificationMakesTheBrowseStable) {
  auto b = newBrowse();
  MBrowse::addColumns(b, {}, 1, 3, Text("Nr"), kArea);
  db::areas().area(kArea).registerClient(b);
  ASSERT_FALSE(b->isStable());
  for (int code : {db::kBeforeMove, db::kAfterBottom, db::kAfterTop}) {
    b->notify(db::kDbNotification, Value(code));
    EXPECT_FALSE(b->isStable()) << code;
  }
  b->notify(ev::Keyboard, Value(db::kAfterMove));
  EXPECT_FALSE(b->isStable());
  // A skip in the area notifies its clients: 8 before and 9 after the move.
  {
    db::AreaGuard g(kArea);
    db::areas().current().skip(4);
  }
  EXPECT_TRUE(b->isStable());
  EXPECT_EQ(b->cellText(1, 1), Text("  5"));
  db::areas().area(kArea).deregisterClient(b);
}

// ---------------------------------------------------------------- the editable column

TEST_F(Browse, KeysMoveTheCellCursorAndWriteAChangedCellWhenItIsLeft) {
  auto b = editBrowse();
  auto want = contents();
  const int page = b->rowCount();
  struct Step {
    const char* typed;  // typed into the open cell first
    int key;
    bool toBrowse;      // the key goes to the browse (no cell open) instead of the cell
    int row, col;       // the cell cursor afterwards
    std::uint32_t rec;  // the record it stands on
    int writtenRec;     // TEXT or BETRAG written into this record (0: nothing written)
    const char* written;
    std::shared_ptr<XbpGetColumn>* open;  // the column editing afterwards (nullptr: none)
  };
  // Overstrike mode: a typed letter replaces the cell's first character.
  const Step steps[] = {
      {"", key::Enter, true, 1, 1, 1, 0, "", &text},
      {"X", key::Down, false, 2, 1, 2, 1, "Xosten 1", &text},
      {"", key::Down, false, 3, 1, 3, 0, "", &text},
      {"Y", key::Up, false, 2, 1, 2, 3, "Yosten 3", &text},
      {"", key::Tab, false, 2, 2, 2, 0, "", &betrag},      // the posted Enter opens BETRAG
      {"", key::Tab, false, 3, 1, 3, 0, "", &text},        // last column: next row, first column
      {"Z", key::ShiftTab, false, 2, 2, 2, 3, "Zosten 3", &betrag},  // first column: row up, last
      {"", key::ShiftTab, false, 2, 1, 2, 0, "", &text},
      {"W", key::PgDn, false, 2, 1, 2u + page, 2, "Wosten 2", &text},
      {"", key::PgUp, false, 2, 1, 2, 0, "", &text},
      {"V", key::Ctrl + key::PgDn, false, page, 1, 50, 2, "Vosten 2", &text},
      {"U", key::Ctrl + key::PgUp, false, 1, 1, 1, 50, "Uosten 50", &text},
      {"Q", key::Esc, false, 1, 1, 1, 0, "", &text},      // the field's own undo: still open
      {"", key::Esc, false, 1, 1, 1, 0, "", nullptr},      // at the first position: closes
      {"7", 0, true, 1, 1, 1, 0, "", &text},               // a character opens an empty cell
      {"", key::Down, false, 2, 1, 2, 1, "7", &text},
  };
  int kills = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.typed) + " then " + key::name(s.key));
    if (s.toBrowse) {
      rt::ui::setAppFocus(b);
      drain();
      rt::ui::postAppEvent(ev::Keyboard, Value(s.key ? s.key : s.typed[0]), {}, b);
      drain();
    } else {
      type(chars(s.typed));
      type({s.key});
    }
    if (s.writtenRec) {
      auto& w = want[s.writtenRec - 1];
      std::string before = w.first;
      w.first = s.written;
      ASSERT_EQ(killed.size(), std::size_t(++kills));
      EXPECT_EQ(rt::trim(killed.back().first.text()).toUtf8(), before);
      EXPECT_EQ(rt::trim(killed.back().second.text()).toUtf8(), s.written);
    }
    EXPECT_EQ(contents(), want);
    EXPECT_EQ(killed.size(), std::size_t(kills));
    EXPECT_EQ(b->rowPos(), s.row);
    EXPECT_EQ(b->colPos(), s.col);
    EXPECT_EQ(recNo(), s.rec);
    if (s.open) {
      auto& c = *s.open;
      EXPECT_TRUE(editing(c));
      const auto r = b->cellRect(b->rowPos(), b->colPos());
      EXPECT_EQ(c->editField()->currentPos(), (Point{r.left, r.bottom}));
      EXPECT_EQ(c->editField()->currentSize(), (Size{r.width(), r.height()}));
      EXPECT_EQ(rt::ui::appFocus(), c->editField());
    } else {
      EXPECT_EQ(XbpGetColumn::activeColumn(), nullptr);
      EXPECT_FALSE(text->active());
      EXPECT_EQ(rt::ui::appFocus(), b);
    }
  }
  EXPECT_EQ(b->cellText(1, 1), Text("7         "));
  EXPECT_EQ(db::areas().selected(), kOther);
}

// A text another cell's killer has just filled (an article's, after its pick) opens marked, so
// typing replaces it; reopened without such a fill, the cell overstrikes at the caret again.
TEST_F(Browse, ATextTheKillerFilledIsReplacedByTyping) {
  auto b = editBrowse();
  betrag->killer = Value(rt::makeBlock([](Args&) {
    db::WorkArea& wa = db::areas().area(kArea);
    wa.rlock(std::nullopt, true);
    wa.fieldPut(2, Value("Barauslage"));
    return Value();
  }));
  rt::ui::postAppEvent(ev::Keyboard, Value(key::Enter), {}, b);
  drain();
  type({key::Tab});
  type(chars("9"));
  type({key::ShiftTab});
  ASSERT_TRUE(editing(text));
  EXPECT_EQ(text->editField()->queryMarked(), (rt::ui::Mark{1, 11}));
  type(chars("Porto"));
  type({key::Down, key::Up});
  EXPECT_EQ(contents()[0].first, "Porto");
  type(chars("K"));
  type({key::Down});
  EXPECT_EQ(contents()[0].first, "Korto");
}

TEST_F(Browse, OpeningACellShowsItsValueAndOnlyEnterAndCharactersOpenIt) {
  auto b = editBrowse();
  b->down();
  b->forceStable();
  drain();
  for (int k : {key::Tab, key::Backspace, 31, key::Down, key::F2, 256}) {
    EXPECT_FALSE(text->keyBoard(k)) << k;
    EXPECT_FALSE(text->active()) << k;
    EXPECT_EQ(b->rowPos(), 2);
  }
  EXPECT_FALSE(text->keyBoard(key::Enter));
  drain();
  ASSERT_TRUE(editing(text));
  EXPECT_EQ(text->editField()->editBuffer().text(), Text("Posten 2  "));
  // Caret before the first character, nothing marked, also in overstrike mode.
  EXPECT_FALSE(rt::sys::insertMode());
  EXPECT_EQ(text->editField()->queryMarked(), (rt::ui::Mark{1, 1}));
  EXPECT_EQ(text->editField()->engine->pos(), 1);
  EXPECT_FALSE(text->editField()->changed);
  // Into a number, the first key replaces the whole value.
  b->right();
  EXPECT_FALSE(betrag->keyBoard('7'));
  drain();
  ASSERT_TRUE(editing(betrag));
  EXPECT_FALSE(text->active());
  type({key::Enter});
  EXPECT_EQ(db::areas().area(kArea).recNo(), 3u);
  EXPECT_EQ(contents()[1].second, 7.0);
}

// A browse among the fields of a dialog that the focus controller runs: its keys, Enter too, are
// its own before and after its first cell edit, and a controller made after a cell edit leaves
// the cell's edit field to its column.
TEST_F(Browse, UnderTheFocusControllerItsKeysAreItsOwnAndTheCellFieldStaysTheColumns) {
  auto oz = sv::dialogs::OZDialog::make({.pos = Point{20, 20}, .size = Size{560, 440}});
  oz->create();
  const WindowPtr da = oz->drawingArea();
  auto entry = [&](int y) {
    auto e = rt::ui::make<rt::ui::Sle>(da, da, Point{10, y}, Size{100, 22});
    e->tabStop = true;
    e->create();
    return e;
  };
  auto before = entry(370);
  auto b = editBrowse(da, true);
  auto after = entry(10);
  auto ctl = std::make_shared<XbpGetController>(oz);
  ctl->create();
  ctl->read(Value(0), Value(false));
  auto start = [&] {
    ctl->setCurrent(2);
    ctl->activate();
    drain();
    ASSERT_EQ(rt::ui::appFocus(), b);
  };
  int selected = 0;
  b->setSlot("itemSelected", Value(rt::makeBlock([&](Args&) {
    ++selected;
    return Value();
  })));
  start();
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited);
    const int row = b->rowPos();
    press(key::Down);
    EXPECT_EQ(b->rowPos(), row + 1);
    press(key::Enter);
    EXPECT_EQ(rt::ui::appFocus(), b);
    EXPECT_EQ(selected, edited ? 2 : 1);
    // A cell edited and left again: the browse now holds the column's edit field.
    text->read();
    drain();
    ASSERT_TRUE(editing(text));
    press(key::Esc);
    EXPECT_FALSE(text->active());
    EXPECT_EQ(rt::ui::appFocus(), b);
  }
  press(key::Tab);  // still the controller's
  EXPECT_EQ(rt::ui::appFocus(), after);
  EXPECT_EQ(closes, 0);

  ctl->destroy();
  ctl = std::make_shared<XbpGetController>(oz);
  ctl->create();
  const auto field = text->editField();
  for (const auto* list : {&ctl->aGetList, &ctl->aControls})
    for (const auto& v : **list) EXPECT_NE(v.object(), field);
  EXPECT_EQ(field->controller, text);
  start();
  text->read();
  drain();
  ASSERT_TRUE(editing(text));
  press(key::Tab);  // the column's: on to the next cell, not to the next field of the dialog
  EXPECT_EQ(b->colPos(), 2);
  EXPECT_NE(rt::ui::appFocus(), after);
  EXPECT_NE(rt::ui::appFocus(), before);
  ctl->destroy();
}

// The vertical scroll bar runs from 0 at the first record to 100 at the last; its box dragged to
// the middle goes to the record at relative position 50, a click below the box pages down, and a
// cell typed into is written to its own record before the browse moves.
TEST_F(Browse, TheScrollBarShowsWhereTheBrowseIsAndMovesIt) {
  auto b = editBrowse();
  QScrollBar* bar = nullptr;
  for (auto* s : b->widget()->findChildren<QScrollBar*>())
    if (s->orientation() == Qt::Vertical) bar = s;
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
  press(key::CtrlEnd);
  EXPECT_EQ(recNo(), 50u);
  EXPECT_EQ(bar->value(), 100);

  db::WorkArea& wa = db::areas().area(kArea);
  wa.goPosition(50);
  const std::uint32_t middle = wa.recNo();
  wa.goTo(50);
  press(key::Enter);
  type(chars("Neu"));
  bar->setSliderPosition(50);  // as a drag of the box does
  drain();
  EXPECT_EQ(recNo(), middle);
  EXPECT_NEAR(bar->value(), 50, 2);
  EXPECT_EQ(contents()[49].first, "Neuten 50");
  EXPECT_EQ(rt::trim(b->cellText(b->rowPos(), 1)).toUtf8(), "Posten " + std::to_string(middle));

  const int rows = b->rowCount();
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
  drain();
  EXPECT_EQ(recNo(), middle + rows);
  EXPECT_GT(bar->value(), 50);
  EXPECT_EQ(closes, 0);
}

// What descriptions and program texts do: a column bound by reference to a variable, a killer
// and the browse's keyboard callback written as program texts.
TEST_F(Browse, ProgramTextsBuildAndDriveTheColumns) {
  auto b = editBrowse();
  rt::lang::PrivateFrame frame;
  frame.declare("oB", Value(rt::ObjectPtr(b)));
  frame.declare("cMemo", Value("Notiz"));
  frame.declare("cAlt");
  frame.declare("cNeu");
  EXPECT_EQ(rt::lang::evaluate(Text("oB:addGetColumns(oB, NIL, @cMemo, 10, 'Memo', 2)")).object(),
            rt::ObjectPtr(b));
  b->refreshAll();
  for (int row : {1, 2, 3}) EXPECT_EQ(b->cellText(row, 3), Text("Notiz")) << row;
  text->killer = rt::lang::evaluate(Text("{|o| cAlt := o:vorigerWert, cNeu := o:value}"));
  b->setSlot("keyboard", rt::lang::evaluate(Text("{|k, mp2, oBrw| oBrw:getColumn(oBrw:colPos):keyBoard(k)}")));
  rt::ui::setAppFocus(b);
  drain();
  rt::ui::postAppEvent(ev::Keyboard, Value(key::Enter), {}, b);
  drain();
  type({'Z', key::Down});
  EXPECT_EQ(rt::lang::getVariable("cAlt").text(), Text("Posten 1  "));
  EXPECT_EQ(rt::lang::getVariable("cNeu").text(), Text("Zosten 1  "));
  b->lastCol();
  rt::ui::postAppEvent(ev::Keyboard, Value(key::Enter), {}, b);
  drain();
  type({'M', key::Up});
  EXPECT_EQ(rt::lang::getVariable("cMemo").text(), Text("Motiz"));
  EXPECT_EQ(contents()[0].first, "Zosten 1");
}

TEST_F(Browse, SettingsMadeBeforeTheFirstEditReachTheEditField) {
  auto b = editBrowse();
  int lost = 0;
  text->editable = Value(false);
  text->postBlock = Value(rt::makeBlock([](Args&) { return Value(true); }));
  text->killInputFocusSLE = Value(rt::makeBlock([&](Args&) {
    ++lost;
    return Value();
  }));
  type({key::Enter});
  auto f = text->editField();
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->editable);
  EXPECT_TRUE(f->postBlock.isBlock());
  EXPECT_TRUE(f->lIgnoreKillFocus);
  EXPECT_EQ(f->cargo.text(), Text("TEXT"));
  EXPECT_EQ(f->controller, rt::ObjectPtr(text));
  type({'Q'});  // not editable: the key is the column's, which has no use for it
  EXPECT_EQ(f->editBuffer().text(), Text("Posten 1  "));
  type({key::Esc});
  EXPECT_EQ(lost, 1);  // the field's focus loss ran the column's handler
  // Set after the first edit, a setting no longer reaches the field.
  betrag->read();
  drain();
  EXPECT_TRUE(betrag->editField()->editable);
  text->editable = Value(true);
  text->read();
  drain();
  EXPECT_EQ(text->editField(), f);
  EXPECT_FALSE(f->editable);
}

TEST_F(Browse, AltF4PostsTheCloseEventAndWritesNothing) {
  auto b = editBrowse();
  type({key::Enter});
  type({'K'});
  const auto before = contents();
  type({key::AltF4});
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(contents(), before);
  EXPECT_TRUE(editing(text));
  EXPECT_TRUE(text->keyBoard(key::AltF4));
  EXPECT_TRUE(killed.empty());
}

// A column that starts editing keeps the other column's typed value, as losing the highlight
// would, when that cell's record is still the current one; else the value is dropped.
TEST_F(Browse, AnotherColumnStartingToEditWritesThePendingCellOfTheCurrentRecordOnly) {
  auto b = editBrowse();
  type({key::Enter});
  type(chars("A"));
  betrag->read();
  drain();
  EXPECT_TRUE(editing(betrag));
  EXPECT_FALSE(text->active());
  EXPECT_EQ(contents()[0].first, "Aosten 1");
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(b->cellText(1, 1), Text("Aosten 1  "));

  // Something else moved the record meanwhile: the typed value is dropped.
  text->read();
  drain();
  type(chars("B"));
  {
    db::AreaGuard g(kArea);
    db::areas().current().skip(5);
  }
  betrag->read();
  drain();
  EXPECT_TRUE(editing(betrag));
  EXPECT_EQ(contents()[0].first, "Aosten 1");
  EXPECT_EQ(contents()[5].first, "Posten 6");
  EXPECT_EQ(killed.size(), 1u);
}

TEST_F(Browse, WriteBackLocksTheRecordOfTheBrowsesAreaWhileAnotherIsSelected) {
  auto b = editBrowse();
  type({key::Enter});
  type(chars("L"));
  type({key::Down});
  EXPECT_EQ(satzsp, 1);
  EXPECT_EQ(lockedArea, kArea);
  EXPECT_EQ(db::areas().selected(), kOther);
  EXPECT_TRUE(db::areas().area(kArea).lockList().empty());  // released after the write
  EXPECT_EQ(contents()[0].first, "Losten 1");
  type({key::Down});  // unchanged: no lock, no write
  EXPECT_EQ(satzsp, 1);
}

TEST_F(Browse, MousePressOpensTheCellOnTheCurrentRowAndOnAnotherOnceTheCursorIsThere) {
  auto b = editBrowse();
  auto click = [&](int row, int col) {
    const auto r = b->cellRect(row, col);
    const int h = b->currentSize().h;
    QTest::mouseClick(b->widget(), Qt::LeftButton, {}, QPoint(r.left + 4, h - 1 - (r.bottom + r.top) / 2));
    drain();
  };
  click(1, 2);
  EXPECT_TRUE(editing(betrag));
  EXPECT_EQ(b->colPos(), 2);
  click(4, 1);
  EXPECT_TRUE(editing(text));
  EXPECT_EQ(b->rowPos(), 4);
  EXPECT_EQ(b->colPos(), 1);
  EXPECT_EQ(recNo(), 4u);
  EXPECT_EQ(text->editField()->editBuffer().text(), Text("Posten 4  "));
  EXPECT_FALSE(betrag->active());
}

// A row the browse's rowLeave hook refuses to give up keeps the cursor whichever way would leave
// it: keys in an open cell or in the browse, Tab and Shift+Tab past the row's ends, a click on
// another row, the scroll bar. The cell left is written first, so the hook sees the row as typed;
// the cell the hook opened keeps the focus (no posted Enter opens another).
TEST_F(Browse, ARowTheHookRefusesToLeaveKeepsTheCursorWhicheverWayLeavesIt) {
  auto b = editBrowse();
  int refused = 0;
  b->rowLeave = [&] {
    if (!db::areas().area(kArea).fieldGet(2).text().view().starts_with("X")) return true;
    ++refused;
    b->setColPos(1);
    text->read();
    return false;
  };
  press(key::Enter);
  press(key::Down);
  press(key::Down);
  ASSERT_EQ(recNo(), 3u);
  type(chars("X"));
  auto held = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(b->rowPos(), 3);
    EXPECT_EQ(recNo(), 3u);
    EXPECT_EQ(b->colPos(), 1);
    EXPECT_TRUE(editing(text));
    EXPECT_FALSE(betrag->active());
    EXPECT_EQ(rt::ui::appFocus(), text->editField());
    EXPECT_EQ(contents()[2].first, "Xosten 3");
  };
  int expected = 0;
  for (int k : {key::Down, key::Up, key::PgDn, key::PgUp, key::Ctrl + key::PgDn, key::Ctrl + key::PgUp,
                key::ShiftTab}) {
    press(k);
    held(key::name(k).c_str());
    EXPECT_EQ(refused, ++expected);
  }
  press(key::Tab);  // to the amount: the row is not left
  EXPECT_TRUE(editing(betrag));
  EXPECT_EQ(refused, expected);
  press(key::Tab);  // past the last cell
  held("Tab past the last cell");
  EXPECT_EQ(refused, ++expected);

  press(key::Esc);
  EXPECT_EQ(XbpGetColumn::activeColumn(), nullptr);
  press(key::Down);  // to the browse, no cell open
  held("Down in the browse");
  EXPECT_EQ(refused, ++expected);

  const auto r = b->cellRect(5, 2);
  QTest::mouseClick(b->widget(), Qt::LeftButton, {}, QPoint(r.left + 4, b->currentSize().h - 1 - (r.bottom + r.top) / 2));
  drain();
  held("a click on another row");
  EXPECT_EQ(refused, ++expected);
  rt::ui::postAppEvent(ev::Scroll, Value::array({Value(90), Value(rt::ui::sb::EndTrack)}), {}, b);
  drain();
  held("the scroll bar");
  EXPECT_EQ(refused, ++expected);

  type(chars("P"));  // the row is mended: it may be left
  press(key::Down);
  EXPECT_EQ(recNo(), 4u);
  EXPECT_EQ(b->rowPos(), 4);
  EXPECT_EQ(contents()[2].first, "Posten 3");
  EXPECT_EQ(refused, expected);
}

TEST_F(Browse, ResizeKeepsTheEditFieldOverTheCellWithTheFocus) {
  auto b = editBrowse();
  type({key::Down, key::Enter});
  ASSERT_TRUE(editing(text));
  type(chars("R"));
  text->widthChars = 20;
  b->setSize({520, 300});
  drain();
  text->resize({500, 330}, {520, 300});
  drain();
  const auto r = b->cellRect(b->rowPos(), 1);
  EXPECT_EQ(text->editField()->currentPos(), (Point{r.left, r.bottom}));
  EXPECT_EQ(text->editField()->currentSize(), (Size{r.width(), r.height()}));
  EXPECT_TRUE(text->editField()->isVisible());
  EXPECT_EQ(rt::ui::appFocus(), text->editField());
  // The browse redisplays its rows after the resize; the open cell keeps what was typed.
  EXPECT_FALSE(b->isStable());
  type({key::Down});
  EXPECT_EQ(contents()[1].first, "Rosten 2");
}

TEST_F(Browse, DestroyEndsTheEditAndClearsTheActiveColumn) {
  auto b = editBrowse();
  type({key::Enter});
  ASSERT_EQ(XbpGetColumn::activeColumn(), text);
  text->destroy();
  EXPECT_EQ(XbpGetColumn::activeColumn(), nullptr);
  EXPECT_FALSE(text->active());
  EXPECT_EQ(text->editField(), nullptr);
  betrag->read();  // acts on no destroyed column
  EXPECT_EQ(XbpGetColumn::activeColumn(), betrag);
  // The browse's destruction ends its columns' edits.
  b->destroy();
  EXPECT_EQ(XbpGetColumn::activeColumn(), nullptr);
}

TEST_F(Browse, AColumnFindsItsBrowseUpTheParentsOrRaisesTheIllegalParentError) {
  auto b = editBrowse();
  auto inner = rt::ui::makeCreated<rt::ui::Static>(b, nullptr, Point{0, 0}, Size{10, 10});
  auto found = std::make_shared<XbpGetColumn>(inner);
  EXPECT_TRUE(found->create());
  EXPECT_EQ(found->browser(), b);

  std::vector<rt::Error> errors;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    errors.push_back(e);
    return rt::lang::ErrorAction::Default;
  });
  auto lost = std::make_shared<XbpGetColumn>(dlg->drawingArea());
  EXPECT_FALSE(lost->create());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].description(), "Illegal parent defined for XbpGetColumn");
  ASSERT_EQ(errors[0].args().size(), 1u);
  EXPECT_EQ(errors[0].args()[0].object(), rt::ObjectPtr(dlg->drawingArea()));
  EXPECT_EQ(lost->browser(), nullptr);
  lost->read();
  EXPECT_FALSE(lost->active());
}

}  // namespace
}  // namespace sv::controls::test
