#pragma once
// The browse base ("XbpBrowse") over navigation blocks, with columns ("XbpColumn"). The browse
// never touches a table itself: skipBlock(n) moves the data source and answers how far it moved,
// goTopBlock and goBottomBlock go to the ends. The vertical scroll bar (shown when posBlock is
// set) takes its range from firstPosBlock and lastPosBlock (0..100 when not set) and its position
// from posBlock; moving its box goes to a position through goPosBlock. The row cursor moves with
// up/down/pageUp/pageDown/goTop/goBottom; hiliteRow(row, .F.) runs before the data source moves
// and hiliteRow(row, .T.) after it moved.
#include <functional>
#include <utility>
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

class Column : public Object {
 public:
  static const ClassInfo& staticClassInfo();  // "XbpColumn"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Value dataLink;    // the value of the current record
  Text heading;
  int width = 0;     // pixels; 0: from widthChars, else from the heading and the picture
  int widthChars = 0;  // characters of the browse's font
  Text picture;      // Transform picture of the shown value
  Value colorBlock;  // (cell value) -> {foreground, background}; NIL (or a NIL element) keeps the browse's
  PresParams pp;     // colours and font of the column's cells
  Value cargo;
  // The text a value shows in the cell.
  Text cellText(const Value& v) const;
};
using ColumnPtr = std::shared_ptr<Column>;

class Browse : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Value skipBlock, goTopBlock, goBottomBlock, posBlock;
  Value phyPosBlock, goPosBlock, lastPosBlock, firstPosBlock;
  bool cellCursor = false;  // cursor on one cell instead of the whole row
  bool headings = true;
  int rowHeight = 0;        // 0: from the font
  Text caption;             // a title strip above the headings when not empty
  // A horizontal scroll bar when the columns are wider than the browse; the cursor's column is
  // kept in view.
  bool hScroll = false;
  // Whether dragging a scroll bar moves the rows at once; the browse has no vertical bar, so it
  // only keeps the setting.
  bool softTrack = true;
  // Asked before the cursor leaves its row, once the cell being left has been written back; false
  // keeps the cursor on the row (the hook has put the focus where the user goes on).
  std::function<bool()> rowLeave;

  int addColumn(const ColumnPtr& c);  // answers the column count
  bool insColumn(int pos, const ColumnPtr& c);
  ColumnPtr delColumn(int pos);
  ColumnPtr getColumn(int pos) const;
  int colCount() const { return int(columns_.size()); }

  int rowPos() const { return rowPos_; }
  int colPos() const { return colPos_; }
  bool setColPos(int col);
  int rowCount() const;
  int effectiveRowHeight() const;
  int headerHeight() const;  // the caption strip and the headings' row
  // The horizontal scroll bar: its height when it shows (0 when not), the columns' offset.
  int hBarHeight() const;
  // The width that shows every column whole: the columns and, when the browse has one, the
  // vertical scroll bar beside them.
  int fitWidth() const;
  int xOffset() const { return xOffset_; }
  void setXOffset(int x);
  bool hitTop() const { return hitTop_; }
  bool hitBottom() const { return hitBottom_; }
  bool isStable() const { return stable_; }
  // Takes the highlight off the cursor's row (a changed cell is written back) and asks rowLeave;
  // a refusal puts the highlight back. Every move of the row cursor asks it first.
  bool mayLeaveRow();
  // The last move of the cursor was refused by rowLeave.
  bool held() const { return held_; }

  // Navigation: answers whether the cursor moved.
  bool up();
  bool down();
  bool pageUp();
  bool pageDown();
  bool goTop();
  bool goBottom();
  bool left();
  bool right();
  bool firstCol();
  bool lastCol();

  // Reading the rows: all of them anew, the current one, a range (1-based, inclusive).
  void refreshAll();
  void refreshCurrent();
  void refreshRows(int from, int to);
  void forceStable();
  // Texts shown (for tests and copies): row and column 1-based.
  Text cellText(int row, int col) const;

  virtual void hiliteRow(int row, bool on);
  // Whether the data source has no row to show; the blocks alone cannot tell an empty source
  // from one of a single row, so a browse over a table answers it from the table.
  virtual bool sourceEmpty() const { return false; }
  // Cell rectangle relative to the browse, runtime coordinates {left, bottom, right, top}.
  Rect cellRect(int row, int col) const;
  // {row, column} under a point, {0, 0} outside the cells.
  std::pair<int, int> cellFromPos(Point p) const;

  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  void keyboard(int key) override;
  // The vertical scroll bar's event: mp1 is {position, command}.
  virtual void vScroll(const Value& mp1);
  virtual void itemMarked(const Value& mp1);
  virtual void itemSelected(const Value& mp1);

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  friend class BrowseWidget;
  // A cell as read: the text shown and the value it came from (for the colour block).
  struct Cell {
    Text text;
    Value value;
  };
  int skip(int n);
  std::vector<Cell> readRow() const;
  int columnWidth(int col) const;
  int columnLeft(int col) const;  // in the view, after the horizontal offset
  int contentWidth() const;
  void keepColumnInView(int col);
  void repaint();
  bool goPosition(int pos);
  // The scroll box follows the record the cursor stands on.
  void syncScrollBar();
  std::vector<ColumnPtr> columns_;
  std::vector<std::vector<Cell>> rows_;
  int xOffset_ = 0;
  std::vector<int> hilited_;
  int rowPos_ = 1, colPos_ = 1;
  bool hitTop_ = false, hitBottom_ = false, stable_ = false, held_ = false;
};

}  // namespace rt::ui

namespace rt::ui {

// The ready-made application browse over the selected work area ("AppBrowse", made by
// AppBrowseNew): it moves the record pointer with the database functions of program texts
// (DbSkip, DbGoTop, DbGoBottom, Eof, Bof) and shows fields. A double click or Enter posts the
// item-selected event (1048592) to it.
class AppBrowse : public Browse {
 public:
  using Browse::Browse;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The browse's navigation blocks over the selected work area; made by create() when none set.
  void useSelectedArea();
  // A column showing a field of the selected work area; width in average characters.
  ColumnPtr addField(const Text& field, const Text& heading, int widthChars);

  void create() override;
  void keyboard(int key) override;
  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
};

}  // namespace rt::ui
