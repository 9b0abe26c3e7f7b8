/*
 * Drives a Browse over a source of 20 records and checks cursor, scrolling, highlight calls,
 * geometry, painting and events. The browse reaches the records through blocks: skipBlock moves
 * the pointer and returns the distance, two more jump to the ends, and each column's dataLink
 * reads the current record. The tests share src.rec and log with these blocks, so they can move
 * the pointer themselves and see in which order the browse acted. Each test calls forceStable()
 * before it looks at the rows.
 */
#include <QImage>
#include <QWidget>

#include "fixture.h"
#include "rt/ui/browse.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace rt::ui::test {
namespace {

// A data source of n records over navigation blocks, recording what happened in order.
struct Source {
  // Records count from 1, and rec stays within 1 to n.
  int n, rec = 1;
  std::vector<std::string>* log;
  // Returns the distance really moved, which is how the browse learns of an end: from record 18 of
  // 20, skip(5) stops at 20 and returns 2; from record 1, skip(-1) returns 0.
  int skip(int d) {
    const int to = std::clamp(rec + d, 1, n);
    const int moved = to - rec;
    rec = to;
    return moved;
  }
};

class Browses : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{500, 400});
    src = Source{20, 1, &log};
    b = make<Browse>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{300, 0});
    b->rowHeight = 20;
    b->setSize({300, b->headerHeight() + 5 * 20});  // five rows
    // The blocks look at src when they run, so a test may assign src.rec directly.
    b->skipBlock = Value(makeBlock([this](Args& a) { return Value(src.skip(int(a[0].num()))); }));
    b->goTopBlock = Value(makeBlock([this](Args&) { src.rec = 1; return Value(); }));
    b->goBottomBlock = Value(makeBlock([this](Args&) { src.rec = src.n; return Value(); }));
    auto col = std::make_shared<Column>();
    col->heading = "Nr";
    col->width = 60;
    col->dataLink = Value(makeBlock([this](Args&) { return Value(src.rec); }));
    b->addColumn(col);
    auto col2 = std::make_shared<Column>();
    col2->heading = "Name";
    col2->width = 100;
    col2->dataLink = Value(makeBlock([this](Args&) { return Value(Text::fromUtf8("Satz " + std::to_string(src.rec))); }));
    b->addColumn(col2);
    b->create();
    // Logs the row with the record current at the time of the call. "leave 1@1" followed by "gain
    // 2@2" therefore proves that the pointer moved between the two calls.
    b->setSlot("hiliteRow", Value(makeBlock([this](Args& a) {
      log.push_back((a[1].logical() ? "gain " : "leave ") + std::to_string(int(a[0].num())) + "@" + std::to_string(src.rec));
      return Value();
    })));
  }
  std::shared_ptr<Dialog> dlg;
  // SetUp has to replace this before the first skip: with n at 0 the bounds given to std::clamp
  // would be reversed, which is undefined.
  Source src{0, 1, nullptr};
  std::vector<std::string> log;
  std::shared_ptr<Browse> b;
};

TEST_F(Browses, RefreshShowsTheRowsAroundTheCursorRecord) {
  ASSERT_EQ(b->rowCount(), 5);
  // The pointer is moved before the first fill, so row 1 takes record 7 and row 5 record 11. Row 6
  // does not exist and reads as empty.
  src.rec = 7;
  b->forceStable();
  EXPECT_EQ(b->rowPos(), 1);
  EXPECT_EQ(src.rec, 7);  // the data source is back on the cursor record
  EXPECT_EQ(allTrim(b->cellText(1, 2)), Text("Satz 7"));
  EXPECT_EQ(allTrim(b->cellText(5, 1)), Text("11"));
  EXPECT_EQ(allTrim(b->cellText(6, 1)), Text(""));
}

TEST_F(Browses, HiliteLeavesBeforeThePointerMovesAndGainsAfter) {
  b->forceStable();
  log.clear();
  b->down();
  b->down();
  EXPECT_EQ(log, (std::vector<std::string>{"leave 1@1", "gain 2@2", "leave 2@2", "gain 3@3"}));
  log.clear();
  src.rec = 3;
  b->up();
  EXPECT_EQ(log, (std::vector<std::string>{"leave 3@3", "gain 2@2"}));
  // At the first record: leave, nothing moves, gain again; hitTop tells.
  b->up();
  log.clear();
  EXPECT_FALSE(b->up());
  EXPECT_TRUE(b->hitTop());
  EXPECT_EQ(log, (std::vector<std::string>{"leave 1@1", "gain 1@1"}));
}

// With the cell cursor a column move is a highlight move too: the cell left, then the cell reached.
TEST_F(Browses, CellCursorTellsTheHighlightWhenTheColumnChanges) {
  b->forceStable();
  log.clear();
  b->right();
  EXPECT_TRUE(log.empty());  // the row cursor covers every column
  b->cellCursor = true;
  b->left();
  b->left();  // already in the first column: nothing to tell
  // One pair for two calls of left(): the first goes from column 2 to column 1, the second changes
  // nothing. Row and record stay 1 throughout.
  EXPECT_EQ(log, (std::vector<std::string>{"leave 1@1", "gain 1@1"}));
  EXPECT_EQ(b->colPos(), 1);
}

TEST_F(Browses, ScrollingAtTheEdgesAndPaging) {
  b->forceStable();
  for (int i = 0; i < 6; ++i) b->down();  // past the last visible row: the rows scroll
  // Of the six moves, four bring the cursor to row 5 and two scroll, so the rows show records 3 to
  // 7.
  EXPECT_EQ(b->rowPos(), 5);
  EXPECT_EQ(src.rec, 7);
  EXPECT_EQ(allTrim(b->cellText(1, 1)), Text("3"));
  EXPECT_EQ(allTrim(b->cellText(5, 1)), Text("7"));
  b->pageDown();
  // A page is the five visible rows: 7 + 5 = 12.
  EXPECT_EQ(src.rec, 12);
  EXPECT_EQ(allTrim(b->cellText(b->rowPos(), 1)), Text("12"));
  b->handleEvent(ev::Keyboard, Value(key::CtrlEnd), {});
  EXPECT_EQ(src.rec, 20);
  EXPECT_EQ(b->rowPos(), 5);
  // The last record stands in the bottom row, so the top one shows 20 - 4 = 16.
  EXPECT_EQ(allTrim(b->cellText(1, 1)), Text("16"));
  EXPECT_FALSE(b->down());
  EXPECT_TRUE(b->hitBottom());
  b->handleEvent(ev::Keyboard, Value(key::CtrlHome), {});
  EXPECT_EQ(src.rec, 1);
  EXPECT_EQ(b->rowPos(), 1);
}

TEST_F(Browses, CellRectAndCellFromPosAgree) {
  b->forceStable();
  // Heights count from the bottom edge, so row 2 ends 40 below the headings and starts 20 below
  // them. Column 2 begins where the 60 wide first column ends.
  const Rect r = b->cellRect(2, 2);
  EXPECT_EQ(r, (Rect{60, b->currentSize().h - b->headerHeight() - 40, 160, b->currentSize().h - b->headerHeight() - 20}));
  EXPECT_EQ(b->cellFromPos({r.left + 1, r.bottom + 1}), (std::pair<int, int>{2, 2}));
  EXPECT_EQ(b->cellFromPos({r.right - 1, r.top - 1}), (std::pair<int, int>{2, 2}));
  // A point right of the last column belongs to no cell, which is reported as 0,0.
  EXPECT_EQ(b->cellFromPos({r.right + 1, r.top - 1}), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(b->cellFromPos({5, b->currentSize().h - 2}), (std::pair<int, int>{0, 0}));  // heading
}

TEST_F(Browses, ACaptionIsDrawnInAStripAboveTheHeadings) {
  b->forceStable();
  const int h = b->currentSize().h;
  const QImage plain = b->widget()->grab().toImage();
  b->caption = "Termine";
  b->refreshAll();
  // The strip is as high as the headings, 22. Of the unchanged total height of 122, 78 remain,
  // enough for three whole rows of 20.
  EXPECT_EQ(b->headerHeight(), 2 * 22);
  EXPECT_EQ(b->rowCount(), 3);
  EXPECT_EQ(b->cellRect(1, 1).top, h - 44);
  EXPECT_EQ(b->cellFromPos({20, h - 1 - 10}), (std::pair<int, int>{0, 0}));  // the strip
  EXPECT_EQ(b->cellFromPos({20, h - 1 - 30}), (std::pair<int, int>{0, 0}));  // the headings
  // 50 below the top edge is past both strips, which end at 44, and so falls in the first row.
  EXPECT_EQ(b->cellFromPos({20, h - 1 - 50}), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(b->cellText(1, 2), Text("Satz 1"));
  // Where the headings stood, the caption's strip is painted now.
  const QImage titled = b->widget()->grab().toImage();
  EXPECT_NE(plain.copy(0, 0, 200, 22), titled.copy(0, 0, 200, 22));
}

// Numbers stand at their cell's right edge (their decimals line up), texts at the left one.
TEST_F(Browses, NumbersStandRightAndTextsLeftInTheirCells) {
  b->forceStable();
  const QImage img = b->widget()->grab().toImage();
  // In the image y counts from the top, unlike in cellRect(). A row without the highlight is
  // needed, because its colours could pass for ink.
  const int y0 = b->headerHeight() + 20, y1 = y0 + 20;  // the second row, not highlighted
  const auto inked = [&](int x) {
    // Two pixels at the top and bottom are left out, so that the row's edges do not count as text.
    for (int y = y0 + 2; y < y1 - 2; ++y)
      if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
  };
  int right = -1, left = -1;
  // Keeps the last dark x of the first column; the loop after it stops at the first dark x of the
  // second. Each may lie at most about ten pixels from its cell's edge.
  for (int x = 1; x < 58; ++x)
    if (inked(x)) right = x;
  for (int x = 62; x < 158 && left < 0; ++x)
    if (inked(x)) left = x;
  EXPECT_GE(right, 50) << "the number \"2\" ends at x " << right << " of a 60 pixel cell";
  EXPECT_LE(left, 70) << "the text \"Satz 2\" starts at x " << left;
}

TEST_F(Browses, EnterAndClicksPostBrowseEvents) {
  b->forceStable();
  int selected = 0;
  b->setSlot("itemSelected", Value(makeBlock([&](Args& a) {
    ++selected;
    // The pair is row, then column, so the point's first number is the row.
    EXPECT_EQ(pointFrom(a[0]), (Point{3, 1}));
    return Value();
  })));
  // The mark has to come before Enter, which selects whatever row is current. Row 3 is two below
  // record 1, hence record 3.
  postAppEvent(ev::BrowseItemMarked, Value::array({Value(3), Value(1)}), {}, b);
  postAppEvent(ev::Keyboard, Value(key::Enter), {}, b);
  drain();
  EXPECT_EQ(src.rec, 3);
  // Marking a row is not selecting it: of the two events just Enter runs the slot.
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace rt::ui::test
