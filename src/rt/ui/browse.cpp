/*
 * Shows records as a grid and moves a cursor through a source it knows through code blocks such as
 * skipBlock and goTopBlock. The visible rows are cached in rows_, and painting works from that
 * cache. Between calls the source must stand on the record shown at rowPos_, because every
 * relative skip starts from there. Mouse and scroll bar actions are posted as events and come back
 * through handleEvent, while keys arrive in keyboard; both end in the same movement methods. Those
 * let mayLeaveRow object first, then move the source, update or reread the rows, and highlight the
 * new one. AppBrowse supplies the blocks from the Db functions of the runtime.
 */
#include "rt/ui/browse.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "rt/ui/binding.h"
#include "rt/ui/controls.h"
#include "rt/ui/internal.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"
#include "rt/value/functions.h"
#include "rt/lang/lang.h"
#include "rt/value/limits.h"

namespace rt::ui {

// ---------------------------------------------------------------- column

const ClassInfo& Column::staticClassInfo() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpColumn", &Object::staticClassInfo());
    using C = Column;
    c->field<C>("dataLink", &C::dataLink)
        .field<C>("colorBlock", &C::colorBlock)
        .field<C>("cargo", &C::cargo)
        .property<C>("heading", [](C& c) { return c.heading; }, [](C& c, const Value& v) { c.heading = v.text(); })
        .property<C>("width", [](C& c) { return c.width; }, [](C& c, const Value& v) { c.width = int(v.num()); })
        .property<C>("picture", [](C& c) { return c.picture; }, [](C& c, const Value& v) { c.picture = v.text(); });
    return c;
  }();
  return *info;
}

// Nil gives an empty cell and does not go through the picture.
Text Column::cellText(const Value& v) const {
  if (v.isNil()) return {};
  return transform(v, picture);
}

// The title strip of a browse with a caption, above its headings.
static int captionHeight(const Browse& b) { return b.caption.empty() ? 0 : b.effectiveRowHeight() + 2; }

// ---------------------------------------------------------------- widget

class BrowseWidget : public QWidget {
 public:
  BrowseWidget(QWidget* parent, Browse* b) : QWidget(parent), b_(b) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    vbar->setFocusPolicy(Qt::NoFocus);
    vbar->hide();
    // What the user does with the bar reaches the browse through the queue, as the scroll bar
    // control's events do.
    QObject::connect(vbar, &QScrollBar::actionTriggered, vbar, [this](int action) {
      int cmd = 0;
      switch (action) {
        case QAbstractSlider::SliderSingleStepSub: cmd = sb::PrevPos; break;
        case QAbstractSlider::SliderSingleStepAdd: cmd = sb::NextPos; break;
        case QAbstractSlider::SliderPageStepSub: cmd = sb::PrevPage; break;
        case QAbstractSlider::SliderPageStepAdd: cmd = sb::NextPage; break;
        // These three carry a target position instead of a step, so they share one command.
        // goPosition turns a position at either end of the range into goTop or goBottom.
        case QAbstractSlider::SliderToMinimum:
        case QAbstractSlider::SliderToMaximum:
        case QAbstractSlider::SliderMove: cmd = sb::SliderTrack; break;
        default: return;
      }
      // sliderPosition() is sent because value() has not yet taken the new position when
      // actionTriggered fires.
      postAppEvent(ev::Scroll, Value::array({Value(vbar->sliderPosition()), Value(cmd)}), Value(), b_->selfWindow());
    });
    QObject::connect(vbar, &QScrollBar::sliderReleased, vbar, [this] {
      postAppEvent(ev::Scroll, Value::array({Value(vbar->sliderPosition()), Value(sb::EndTrack)}), Value(),
                   b_->selfWindow());
    });
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    hbar_->setFocusPolicy(Qt::NoFocus);
    hbar_->hide();
    // Only the view moves: no record and no callback is involved.
    QObject::connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
      b_->xOffset_ = v;
      update();
    });
  }
  // Shows the bar when the columns are wider than the browse, with their width as its range.
  void placeScrollBar() {
    // hBarHeight is 0 before the columns outgrow the view, and then the bar is hidden and its old
    // geometry no longer matters.
    const int h = b_->hBarHeight();
    hbar_->setVisible(h > 0);
    if (h == 0) return;
    hbar_->setGeometry(0, height() - h, width() - (vbar->isVisible() ? vbar->width() + 1 : 0), h);
    // Narrowing the range can clamp the bar's value and fire valueChanged, which writes the
    // clamped offset back to xOffset_.
    hbar_->setRange(0, std::max(0, b_->contentWidth() - width()));
    hbar_->setPageStep(width());
    hbar_->setValue(b_->xOffset_);
  }
  int barHeight() const { return hbar_->sizeHint().height(); }

  QScrollBar* vbar = new QScrollBar(Qt::Vertical, this);

 protected:
  // Works from the cached rows and does not move the source. The colour blocks do run here, for
  // each cell that has one and at each repaint, so they should be quick and leave the record where
  // it is.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    // Placed again at each paint because adding, removing or resizing a column changes the content
    // width without a resize event.
    placeScrollBar();
    const int hh = b_->headerHeight(), rh = b_->effectiveRowHeight(), ch = captionHeight(*b_);
    if (ch > 0) {
      const QRect r(0, 0, width(), ch);
      p.fillRect(r, pal.color(QPalette::Window));
      QFont bold = font();
      bold.setBold(true);
      p.setFont(bold);
      p.setPen(pal.color(QPalette::WindowText));
      p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, toQ(b_->caption));
      p.setFont(font());
      p.setPen(pal.color(QPalette::Dark));
      p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    int x = -b_->xOffset_;
    for (int c = 1; c <= b_->colCount(); ++c) {
      const int w = b_->columnWidth(c);
      // headerHeight includes the caption, so the two are equal when headings are switched off and
      // no heading strip is drawn.
      if (hh > ch) {
        QRect r(x, ch, w, hh - ch);
        p.fillRect(r, pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(pal.color(QPalette::ButtonText));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, toQ(b_->getColumn(c)->heading));
      }
      x += w;
    }
    for (std::size_t r = 0; r < b_->rows_.size(); ++r) {
      const int row = int(r) + 1;
      const bool hi = std::find(b_->hilited_.begin(), b_->hilited_.end(), row) != b_->hilited_.end();
      int cx = -b_->xOffset_;
      for (int c = 1; c <= b_->colCount(); ++c) {
        const int w = b_->columnWidth(c);
        const QRect cell(cx, hh + (row - 1) * rh, w, rh);
        QColor fg = pal.color(QPalette::Text), bg = pal.color(QPalette::Base);
        const auto& col = b_->getColumn(c);
        // A column added since the last refresh has no cell in rows that were read earlier, hence
        // the test against the size of the row.
        if (col->colorBlock.isBlock() && c - 1 < int(b_->rows_[r].size())) {
          // The colour block sees the value the cell was read from, kept with the row.
          Value colors = evalBlock(col->colorBlock, Args{b_->rows_[r][c - 1].value});
          if (colors.isArray() && colors.arr().size() >= 2) {
            const auto& a = colors.arr();
            // An entry that is not a number, or that qtColor does not map, leaves the palette
            // colour in place.
            if (auto q = a[0].isNumber() ? qtColor(static_cast<long long>(a[0].num())) : std::nullopt) fg = *q;
            if (auto q = a[1].isNumber() ? qtColor(static_cast<long long>(a[1].num())) : std::nullopt) bg = *q;
          }
        }
        // Comes after the colour block so that the highlight wins over it. In row mode the whole
        // row is highlighted, with the cell cursor just the cell in colPos_.
        if (hi && (!b_->cellCursor || c == b_->colPos_)) {
          fg = pal.color(QPalette::HighlightedText);
          bg = pal.color(QPalette::Highlight);
        }
        p.fillRect(cell, bg);
        p.setPen(fg);
        if (c - 1 < int(b_->rows_[r].size())) {
          // Numbers stand at the right edge, so that their decimals line up in any font.
          const auto& shown = b_->rows_[r][c - 1];
          if (shown.value.isNumber())
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, toQ(allTrim(shown.text)));
          else
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, toQ(shown.text));
        }
        p.setPen(pal.color(QPalette::Midlight));
        p.drawLine(cell.topRight(), cell.bottomRight());
        cx += w;
      }
    }
    p.setPen(pal.color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const QPoint q = e->position().toPoint();
    // Qt counts y down from the top, the browse counts it up from the bottom. In a browse 200
    // high, a click at y 30 becomes 169.
    const auto [row, col] = b_->cellFromPos({q.x(), b_->currentSize().h - 1 - q.y()});
    // Row 0 means that no cell was hit, as on a heading or below the last record, and then nothing
    // is posted.
    if (row > 0) postUserEvent(ev::BrowseItemMarked, Value::array({Value(row), Value(col)}), Value(), b_->selfWindow());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    const QPoint q = e->position().toPoint();
    const auto [row, col] = b_->cellFromPos({q.x(), b_->currentSize().h - 1 - q.y()});
    if (row > 0)
      postAppEvent(dynamic_cast<AppBrowse*>(b_) ? ev::ItemSelected : ev::BrowseItemSelected,
                   Value::array({Value(row), Value(col)}), Value(), b_->selfWindow());
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    vbar->setGeometry(width() - 1 - w, 1, w, height() - 2);
    // A new height can change the number of rows that fit, so the next forceStable has to read
    // them again.
    b_->stable_ = false;
    placeScrollBar();
  }

 private:
  Browse* b_;
  QScrollBar* hbar_ = nullptr;
};

// ---------------------------------------------------------------- browse

const ClassInfo& Browse::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpBrowse", &Window::staticClassInfo());
    using B = Browse;
    c->field<B>("skipBlock", &B::skipBlock)
        .field<B>("goTopBlock", &B::goTopBlock)
        .field<B>("goBottomBlock", &B::goBottomBlock)
        .field<B>("posBlock", &B::posBlock)
        .field<B>("phyPosBlock", &B::phyPosBlock)
        .field<B>("goPosBlock", &B::goPosBlock)
        .field<B>("lastPosBlock", &B::lastPosBlock)
        .field<B>("firstPosBlock", &B::firstPosBlock)
        .getter<B>("rowPos", [](B& b) { return b.rowPos(); })
        .getter<B>("colPos", [](B& b) { return b.colPos(); })
        .getter<B>("rowCount", [](B& b) { return b.rowCount(); })
        .getter<B>("colCount", [](B& b) { return b.colCount(); })
        .getter<B>("hitTop", [](B& b) { return b.hitTop(); })
        .getter<B>("hitBottom", [](B& b) { return b.hitBottom(); })
        .getter<B>("stable", [](B& b) { return b.isStable(); })
        .property<B>("cursorMode", [](B& b) { return b.cellCursor ? 2 : 1; }, [](B& b, const Value& v) { b.cellCursor = v.num() == 2; })
        .property<B>("caption", [](B& b) { return b.caption; }, [](B& b, const Value& v) { b.caption = v.isText() ? v.text() : Text(); })
        .property<B>("hScroll", [](B& b) { return b.hScroll; }, [](B& b, const Value& v) { b.hScroll = v.logical(); })
        .property<B>("softTrack", [](B& b) { return b.softTrack; }, [](B& b, const Value& v) { b.softTrack = v.logical(); });
    c->method<B>("addColumn", [](B& b, Args& a) {
      // Takes either a finished column or a data block followed by a heading and an optional pixel
      // width. The column is returned so that the caller can go on setting it up.
      auto col = a[0].as<Column>();
      if (!col) {
        col = std::make_shared<Column>();
        col->dataLink = a[0];
        col->heading = a[1].text();
        if (a.given(2)) col->width = int(a[2].num());
      }
      b.addColumn(col);
      return Value(ObjectPtr(col));
    });
    c->method<B>("insColumn", [](B& b, Args& a) { return b.insColumn(argInt(a, 0, 1), a[1].as<Column>()); });
    c->method<B>("delColumn", [](B& b, Args& a) {
      auto col = b.delColumn(argInt(a, 0));
      return col ? Value(ObjectPtr(col)) : Value();
    });
    c->method<B>("getColumn", [](B& b, Args& a) {
      auto col = b.getColumn(argInt(a, 0));
      return col ? Value(ObjectPtr(col)) : Value();
    });
    // The movement methods return the browse itself to allow chaining. A script therefore learns
    // of a failed move from hitTop and hitBottom, not from the result.
    c->method<B>("up", [](B& b, Args&) { b.up(); return b.self(); });
    c->method<B>("down", [](B& b, Args&) { b.down(); return b.self(); });
    c->method<B>("pageUp", [](B& b, Args&) { b.pageUp(); return b.self(); });
    c->method<B>("pageDown", [](B& b, Args&) { b.pageDown(); return b.self(); });
    c->method<B>("goTop", [](B& b, Args&) { b.goTop(); return b.self(); });
    c->method<B>("goBottom", [](B& b, Args&) { b.goBottom(); return b.self(); });
    c->method<B>("left", [](B& b, Args&) { b.left(); return b.self(); });
    c->method<B>("right", [](B& b, Args&) { b.right(); return b.self(); });
    c->method<B>("firstCol", [](B& b, Args&) { b.firstCol(); return b.self(); });
    c->method<B>("lastCol", [](B& b, Args&) { b.lastCol(); return b.self(); });
    c->method<B>("setColPos", [](B& b, Args& a) { return b.setColPos(argInt(a, 0, 1)); });
    c->method<B>("refreshAll", [](B& b, Args&) { b.refreshAll(); return b.self(); });
    c->method<B>("refreshCurrent", [](B& b, Args&) { b.refreshCurrent(); return b.self(); });
    // The default end is the number of rows that fit; refreshRows cuts it down to the rows that
    // are loaded.
    c->method<B>("refreshRows", [](B& b, Args& a) { b.refreshRows(argInt(a, 0, 1), argInt(a, 1, b.rowCount())); return b.self(); });
    c->method<B>("forceStable", [](B& b, Args&) { b.forceStable(); return b.self(); });
    c->method<B>("cellText", [](B& b, Args& a) { return Value(b.cellText(argInt(a, 0, b.rowPos()), argInt(a, 1, 1))); });
    c->method<B>("hiliteRow", [](B& b, Args& a) { b.hiliteRow(argInt(a, 0, b.rowPos()), argBool(a, 1, true)); return b.self(); });
    c->method<B>("cellRect", [](B& b, Args& a) { return toValue(b.cellRect(argInt(a, 0, b.rowPos()), argInt(a, 1, b.colPos()))); });
    c->method<B>("cellFromPos", [](B& b, Args& a) {
      const auto [r, col] = b.cellFromPos(pointFrom(a[0]));
      return Value::array({Value(r), Value(col)});
    });
    return c;
  }();
  return *info;
}

QWidget* Browse::createWidget(QWidget* qtParent) { return new BrowseWidget(qtParent, this); }

// Row heights and column widths measured before the widget existed used stand-by font sizes, so
// whatever was read by then counts as out of date.
void Browse::afterCreate() { stable_ = false; }

// A null column is ignored, yet the rows are still marked for rereading and the current count is
// returned.
int Browse::addColumn(const ColumnPtr& c) {
  if (c) columns_.push_back(c);
  stable_ = false;
  return colCount();
}

// Positions count from 1, and one past the last appends: with three columns, 4 is accepted and 5
// is refused.
bool Browse::insColumn(int pos, const ColumnPtr& c) {
  if (!c || pos < 1 || pos > colCount() + 1) return false;
  columns_.insert(columns_.begin() + (pos - 1), c);
  stable_ = false;
  return true;
}

ColumnPtr Browse::delColumn(int pos) {
  if (pos < 1 || pos > colCount()) return nullptr;
  ColumnPtr c = columns_[pos - 1];
  columns_.erase(columns_.begin() + (pos - 1));
  // Keeps the cursor on an existing column: with three columns and the cursor on 3, deleting one
  // moves it to 2. The inner max leaves it at 1 when no column remains, and keeps the bounds of
  // clamp in order.
  colPos_ = std::clamp(colPos_, 1, std::max(1, colCount()));
  stable_ = false;
  return c;
}

ColumnPtr Browse::getColumn(int pos) const {
  if (pos < 1 || pos > colCount()) return nullptr;
  return columns_[pos - 1];
}

// An explicit rowHeight wins. Otherwise it is the font height plus 4, or 18 while there is no
// widget to measure.
int Browse::effectiveRowHeight() const {
  if (rowHeight > 0) return rowHeight;
  QWidget* w = widget();
  return (w ? w->fontMetrics().height() : 14) + 4;
}

// Caption and headings each take a row height plus 2. With rows of 18 that makes 20 for one of
// them and 40 for both.
int Browse::headerHeight() const {
  return captionHeight(*this) + (headings ? effectiveRowHeight() + 2 : 0);
}

int Browse::contentWidth() const {
  int w = 0;
  for (int c = 1; c <= colCount(); ++c) w += columnWidth(c);
  return w;
}

// Gives 0 before the widget exists, since the bar's height comes from the widget. rowCount and
// cellFromPos depend on this value, so it must not call either of them.
int Browse::hBarHeight() const {
  auto* w = dynamic_cast<BrowseWidget*>(widget());
  if (!hScroll || !w || contentWidth() <= currentSize().w) return 0;
  return w->barHeight();
}

int Browse::fitWidth() const {
  // Without posBlock syncScrollBar keeps the vertical bar hidden, so no room is added for it.
  if (!posBlock.isBlock()) return contentWidth();
  QWidget* w = widget();
  const int bar = w ? w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
  // The bar stands one pixel in from the right edge (BrowseWidget::resizeEvent).
  return contentWidth() + bar + 1;
}

void Browse::setXOffset(int x) {
  // The largest offset puts the right edge of the last column at the right edge of the view. It is
  // 0 when everything fits.
  xOffset_ = std::clamp(x, 0, std::max(0, contentWidth() - currentSize().w));
  if (auto* w = dynamic_cast<BrowseWidget*>(widget())) w->placeScrollBar();
  repaint();
}

void Browse::keepColumnInView(int col) {
  if (hBarHeight() == 0) {
    if (xOffset_ != 0) setXOffset(0);
    return;
  }
  // columnLeft already has the offset taken off, so adding it back gives positions within the full
  // content. In a view 200 wide at offset 0, a column from 180 to 260 moves the offset to 60.
  const int left = columnLeft(col) + xOffset_, right = left + columnWidth(col);
  if (left < xOffset_) setXOffset(left);
  else if (right > xOffset_ + currentSize().w) setXOffset(right - currentSize().w);
}

int Browse::rowCount() const {
  const int h = currentSize().h - headerHeight() - hBarHeight();
  // At least one row is reported, however small the browse is, so that clamps and page skips have
  // a valid count. A height of 200 with a header of 20 and rows of 18 gives 10.
  return std::max(1, h / effectiveRowHeight());
}

// A pixel width comes first, then a width in characters, then the longest of heading, picture and
// 8 characters. With 7 pixels per character, a heading of 13 characters gives 13 * 7 + 8 = 99. An
// unknown column is 0 wide.
int Browse::columnWidth(int col) const {
  auto c = getColumn(col);
  if (!c) return 0;
  if (c->width > 0) return c->width;
  QWidget* w = widget();
  const int cw = w ? w->fontMetrics().averageCharWidth() : 7;
  if (c->widthChars > 0) return c->widthChars * cw + 8;
  const int chars = std::max<int>({int(c->heading.size()), int(c->picture.size()), 8});
  return chars * cw + 8;
}

int Browse::columnLeft(int col) const {
  int x = -xOffset_;
  for (int c = 1; c < col; ++c) x += columnWidth(c);
  return x;
}

// Returns how far the block says it moved, with the sign of the direction. Callers compare this
// with what they asked for to detect the ends, so a skipBlock must report the true distance.
int Browse::skip(int n) {
  if (n == 0 || !skipBlock.isBlock()) return 0;
  Value r = evalBlock(skipBlock, Args{Value(n)});
  return int(r.num());
}

// Reads the record the source stands on and does not move it; the caller has to position it first.
// The value is kept beside its text for the colour block and for the alignment of numbers.
std::vector<Browse::Cell> Browse::readRow() const {
  std::vector<Cell> row;
  row.reserve(columns_.size());
  for (const auto& c : columns_) {
    Value v = evalBlock(c->dataLink);
    Text t = c->cellText(v);
    row.push_back({std::move(t), std::move(v)});
  }
  return row;
}

void Browse::repaint() {
  if (QWidget* w = widget()) w->update();
}

void Browse::syncScrollBar() {
  auto* w = dynamic_cast<BrowseWidget*>(widget());
  if (!w) return;
  if (!posBlock.isBlock()) {
    w->vbar->hide();
    return;
  }
  const int lo = firstPosBlock.isBlock() ? int(evalBlock(firstPosBlock).num()) : 0;
  const int hi = lastPosBlock.isBlock() ? int(evalBlock(lastPosBlock).num()) : 100;
  // The bar is being moved by code here, so its signals are held back until the function returns.
  const QSignalBlocker block(w->vbar);
  w->vbar->setRange(lo, std::max(lo, hi));
  // A tenth of the range, but at least 1: 0 to 100 gives 10, while 1 to 5 would give 0.
  w->vbar->setPageStep(std::max(1, (hi - lo) / 10));
  w->vbar->setValue(int(std::lround(evalBlock(posBlock).num())));
  w->vbar->show();
}

bool Browse::goPosition(int pos) {
  if (!goPosBlock.isBlock()) return false;
  const int lo = firstPosBlock.isBlock() ? int(evalBlock(firstPosBlock).num()) : 0;
  const int hi = lastPosBlock.isBlock() ? int(evalBlock(lastPosBlock).num()) : 100;
  // The ends go through goTop and goBottom, which put the cursor on the first or last row and ask
  // for leave to move themselves.
  if (pos <= lo) return goTop();
  if (pos >= hi) return goBottom();
  // The rows must match the source before the cursor row is asked to let go.
  forceStable();
  hitTop_ = hitBottom_ = false;
  // The cell being left is told first, so a changed cell is written to its own record.
  if (!mayLeaveRow()) return false;
  evalBlock(goPosBlock, Args{Value(pos)});
  hilited_.clear();
  refreshAll();
  return true;
}

void Browse::vScroll(const Value& mp1) {
  // mp1 holds the position and the command in that order, as BrowseWidget posts them. Missing
  // parts become nil and 0.
  const Value pos = mp1.isArray() && !mp1.arr().empty() ? mp1.arr()[0] : Value();
  const int cmd = mp1.isArray() && mp1.arr().size() > 1 ? int(mp1.arr()[1].num()) : 0;
  switch (cmd) {
    case sb::PrevPos: up(); break;
    case sb::NextPos: down(); break;
    case sb::PrevPage: pageUp(); break;
    case sb::NextPage: pageDown(); break;
    case sb::SliderTrack:
    case sb::EndTrack: goPosition(int(pos.num())); break;
    default: break;
  }
  notify("vScroll", mp1);
  // The box stands where the record is, not where the mouse left it.
  syncScrollBar();
}

// Rebuilds the page around the record the source stands on, keeping the cursor on the same row
// where possible. It leaves the source on that record again.
void Browse::refreshAll() {
  const int count = rowCount();
  rowPos_ = std::clamp(rowPos_, 1, count);
  // Up from the cursor record to the first row shown, then down reading every row.
  rows_.clear();
  if (sourceEmpty()) {
    // No row, and no highlighted blank one standing for a record that is not there.
    rowPos_ = 1;
    hilited_.clear();
    stable_ = true;
    syncScrollBar();
    repaint();
    return;
  }
  // Fewer records above than wanted pull the cursor up. At row 5 with two records before it,
  // skip(-4) returns -2, so back is 2 and the cursor goes to row 3.
  const int back = -skip(-(rowPos_ - 1));
  rowPos_ = back + 1;
  rows_.push_back(readRow());
  int n = 1;
  // Stops at a full page or at the end of the source. A skip that fails must leave the source on
  // the last record, since n is taken as its row from here on.
  while (n < count && skip(1) == 1) {
    rows_.push_back(readRow());
    ++n;
  }
  // The source stands on row n and has to return to the cursor: row 3 of 10 read rows gives
  // skip(-7).
  skip(rowPos_ - n);
  hilited_.clear();
  // Set before hiliteRow, because that notifies a slot; a slot calling forceStable would otherwise
  // start another refresh from within this one.
  stable_ = true;
  hiliteRow(rowPos_, true);
  syncScrollBar();
  repaint();
}

void Browse::refreshCurrent() {
  if (rowPos_ >= 1 && rowPos_ <= int(rows_.size())) rows_[rowPos_ - 1] = readRow();
  repaint();
}

void Browse::refreshRows(int from, int to) {
  from = std::max(1, from);
  to = std::min<int>(to, int(rows_.size()));
  if (from > to) return;
  // Moves from the cursor record to the first row wanted. With the cursor on row 5 and rows 2 to 4
  // asked for, this skips -3.
  skip(from - rowPos_);
  int at = from;
  for (; at <= to; ++at) {
    rows_[at - 1] = readRow();
    if (at < to && skip(1) != 1) break;
  }
  // After a full loop at is one past to, after a break it is the row where the source stopped; the
  // smaller one is where the source stands. In the example above at is 5, so this skips 5 - 4 = 1.
  skip(rowPos_ - std::min(at, to));
  repaint();
}

void Browse::forceStable() {
  if (!stable_) refreshAll();
}

Text Browse::cellText(int row, int col) const {
  if (row < 1 || row > int(rows_.size()) || col < 1 || col > int(rows_[row - 1].size())) return {};
  return rows_[row - 1][col - 1].text;
}

// hilited_ holds row numbers on the screen, not records, and may hold several. The slot is told
// even when the row already was in the requested state.
void Browse::hiliteRow(int row, bool on) {
  auto it = std::find(hilited_.begin(), hilited_.end(), row);
  if (on && it == hilited_.end()) hilited_.push_back(row);
  if (!on && it != hilited_.end()) hilited_.erase(it);
  notify("hiliteRow", Value(row), Value(on));
  repaint();
}

// Must run before the source moves, so that rowLeave still finds the record being left. On true
// the row has lost its highlight and the caller has to set one again, even if the move then fails.
// On false the highlight is back and held_ records the refusal for itemMarked.
bool Browse::mayLeaveRow() {
  held_ = false;
  hiliteRow(rowPos_, false);
  if (!rowLeave || rowLeave()) return true;
  held_ = true;
  hiliteRow(rowPos_, true);
  return false;
}

bool Browse::down() {
  forceStable();
  hitTop_ = hitBottom_ = false;
  if (!mayLeaveRow()) return false;
  if (skip(1) != 1) {
    hitBottom_ = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  // While there is room the cursor goes down, adding a row if that record was not loaded yet. On
  // the last row of a full page it stays put and the rows scroll up beneath it.
  if (rowPos_ < int(rows_.size()) || rowPos_ < rowCount()) {
    ++rowPos_;
    if (rowPos_ > int(rows_.size())) rows_.push_back(readRow());
  } else {
    rows_.erase(rows_.begin());
    rows_.push_back(readRow());
  }
  hiliteRow(rowPos_, true);
  syncScrollBar();
  return true;
}

bool Browse::up() {
  forceStable();
  hitTop_ = hitBottom_ = false;
  if (!mayLeaveRow()) return false;
  if (skip(-1) != -1) {
    hitTop_ = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  if (rowPos_ > 1) {
    --rowPos_;
  } else {
    // On the first row the new record goes in at the top, and the last row is dropped if the page
    // has become too long.
    rows_.insert(rows_.begin(), readRow());
    if (int(rows_.size()) > rowCount()) rows_.pop_back();
  }
  hiliteRow(rowPos_, true);
  syncScrollBar();
  return true;
}

bool Browse::pageDown() {
  forceStable();
  hitTop_ = hitBottom_ = false;
  if (!mayLeaveRow()) return false;
  // The cursor stays on its row while the page changes: with 10 rows and the cursor in row 3 on
  // record 3, the source goes to 13 and refreshAll shows 11 to 20.
  const int moved = skip(rowCount());
  if (moved <= 0) {
    hitBottom_ = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  // A short skip still counts as a move. With 4 records left and 10 rows, the result is true and
  // hitBottom_ is set as well.
  if (moved < rowCount()) hitBottom_ = true;
  hilited_.clear();
  stable_ = false;
  refreshAll();
  return true;
}

bool Browse::pageUp() {
  forceStable();
  hitTop_ = hitBottom_ = false;
  if (!mayLeaveRow()) return false;
  // skip returns a negative number when going up, so it is negated to compare it with the page
  // size.
  const int moved = -skip(-rowCount());
  if (moved <= 0) {
    hitTop_ = true;
    hiliteRow(rowPos_, true);
    return false;
  }
  if (moved < rowCount()) hitTop_ = true;
  hilited_.clear();
  refreshAll();
  return true;
}

bool Browse::goTop() {
  if (!mayLeaveRow()) return false;
  evalBlock(goTopBlock);
  rowPos_ = 1;
  hilited_.clear();
  refreshAll();
  return true;
}

bool Browse::goBottom() {
  if (!mayLeaveRow()) return false;
  evalBlock(goBottomBlock);
  // Asks for the cursor on the last row, and refreshAll lowers it when there are fewer records.
  // With 10 rows and 4 records, skip(-9) returns -3 and the cursor ends on row 4.
  rowPos_ = rowCount();
  hilited_.clear();
  refreshAll();
  return true;
}

bool Browse::setColPos(int col) {
  held_ = false;
  if (col < 1 || col > colCount()) return false;
  // With the cell cursor the cell left and the cell reached are told, as for a row move.
  const bool tell = cellCursor && stable_ && col != colPos_;
  // Sent while colPos_ still names the old column, so that a slot can tell which cell is being
  // left.
  if (tell) hiliteRow(rowPos_, false);
  colPos_ = col;
  keepColumnInView(col);
  if (tell) hiliteRow(rowPos_, true);
  repaint();
  return true;
}

bool Browse::left() { return setColPos(colPos_ - 1); }
bool Browse::right() { return setColPos(colPos_ + 1); }
bool Browse::firstCol() { return setColPos(1); }
bool Browse::lastCol() { return setColPos(colCount()); }

// Counts y up from the bottom edge. In a browse 200 high with a header of 20 and rows of 18, row 1
// reaches from 162 up to 180.
Rect Browse::cellRect(int row, int col) const {
  const int rh = effectiveRowHeight(), hh = headerHeight();
  const int top = currentSize().h - hh - (row - 1) * rh;
  const int left = columnLeft(col);
  return {left, top - rh, left + columnWidth(col), top};
}

// The inverse of cellRect; 0, 0 stands for a miss. With the sizes used there, y 162 gives fromTop
// 17 and row 1, y 161 gives 18 and row 2. Headings, the horizontal bar, the space below the loaded
// rows and the space right of the last column are misses.
std::pair<int, int> Browse::cellFromPos(Point p) const {
  const int rh = effectiveRowHeight();
  const int fromTop = currentSize().h - 1 - p.y - headerHeight();
  if (fromTop < 0 || p.x < 0 || p.y < hBarHeight()) return {0, 0};
  const int row = fromTop / rh + 1;
  if (row > int(rows_.size())) return {0, 0};
  int x = -xOffset_;
  for (int c = 1; c <= colCount(); ++c) {
    x += columnWidth(c);
    if (p.x < x) return {row, c};
  }
  return {0, 0};
}

void Browse::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::BrowseItemMarked) {
    itemMarked(mp1);
    return;
  }
  if (event == ev::BrowseItemSelected) {
    itemSelected(mp1);
    return;
  }
  if (event == ev::Scroll) {
    vScroll(mp1);
    return;
  }
  Window::handleEvent(event, mp1, mp2);
}

void Browse::itemMarked(const Value& mp1) {
  // A click moves the cursor to the row that was clicked, then the slot runs.
  const Point rc = pointFrom(mp1, {0, 0});
  // Cleared here because a click on the current row runs neither loop and would otherwise see an
  // earlier refusal.
  held_ = false;
  if (rc.x >= 1) {
    // Goes row by row through down and up, so rowLeave is asked at each step. A refusal or the end
    // of the source stops the loop.
    while (rowPos_ < rc.x && down()) {}
    while (rowPos_ > rc.x && up()) {}
    // If the row refused to be left, the column stays too. The slot below runs in either case.
    if (rc.y >= 1 && !held_) setColPos(rc.y);
  }
  notify("itemMarked", mp1);
}

void Browse::itemSelected(const Value& mp1) { notify("itemSelected", mp1); }

void Browse::keyboard(int key) {
  notify("keyboard", Value(key));
  // The slot may have destroyed the browse, and then no member may be used to move it.
  if (isDestroyed()) return;
  switch (key) {
    case key::Down: down(); break;
    case key::Up: up(); break;
    case key::PgDn: pageDown(); break;
    case key::PgUp: pageUp(); break;
    case key::Ctrl + key::PgUp:
    case key::CtrlHome: goTop(); break;
    case key::Ctrl + key::PgDn:
    case key::CtrlEnd: goBottom(); break;
    case key::Left: left(); break;
    case key::Right: right(); break;
    case key::Home: firstCol(); break;
    case key::End: lastCol(); break;
    case key::Enter:
      // Posted, not called directly, so that Enter takes the same way through handleEvent as a
      // double click.
      postAppEvent(ev::BrowseItemSelected, Value::array({Value(rowPos_), Value(colPos_)}), Value(), selfWindow());
      break;
    default: break;
  }
}

}  // namespace rt::ui

// ---------------------------------------------------------------- application browse

namespace rt::ui {

namespace {
Value call(const char* name, Args a = {}) { return rt::lang::callFunction(name, a); }
bool callTrue(const char* name) { return call(name).logical(); }
}  // namespace

const ClassInfo& AppBrowse::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("AppBrowse", &Browse::staticClassInfo());
    using A = AppBrowse;
    c->method<A>("addField", [](A& b, Args& a) {
      // The heading defaults to the field name and the width to 10 characters.
      return Value(ObjectPtr(b.addField(a[0].text(), a.given(1) ? a[1].text() : a[0].text(), argInt(a, 2, 10))));
    });
    return c;
  }();
  return *info;
}

// The blocks capture no area and so act on the one selected when they run. No posBlock is set
// here, so this alone gives no vertical scroll bar.
void AppBrowse::useSelectedArea() {
  skipBlock = Value(makeBlock([](Args& a) -> Value {
    const int want = limits::saturatedInt(a[0].num());
    int moved = 0;
    // Browse::skip returns before evaluating the block for 0, so this branch serves direct callers
    // of the block.
    if (want == 0) {
      call("DbSkip", Args{Value(0)});
      return Value(0);
    }
    while (moved < want) {
      call("DbSkip", Args{Value(1)});
      if (callTrue("Eof")) {
        // Skipping past the last record leaves the area at end of file, so one step back returns
        // to a real record. Asked for 5 with 3 records left, the block makes 4 skips, goes back
        // one and returns 3.
        call("DbSkip", Args{Value(-1)});
        break;
      }
      ++moved;
    }
    while (moved > want) {
      call("DbSkip", Args{Value(-1)});
      // No step back is needed here: a skip above the first record leaves the area on that record,
      // with Bof set.
      if (callTrue("Bof")) break;
      --moved;
    }
    return Value(moved);
  }));
  goTopBlock = Value(makeBlock([](Args&) { return call("DbGoTop"); }));
  goBottomBlock = Value(makeBlock([](Args&) { return call("DbGoBottom"); }));
}

ColumnPtr AppBrowse::addField(const Text& field, const Text& heading, int widthChars) {
  auto c = std::make_shared<Column>();
  c->heading = heading;
  const std::string name = field.toUtf8();
  c->dataLink = Value(makeBlock([name](Args&) -> Value {
    Value v;
    // The block looks the field up by name each time it runs. Without field access v stays nil,
    // and cellText shows an empty cell.
    if (auto* fa = rt::lang::fieldAccess()) fa->getField(0, name, v);
    return v;
  }));
  QWidget* w = widget();
  const int cw = w ? w->fontMetrics().averageCharWidth() : 7;
  // The pixel width is fixed at the time of this call. Before the widget exists a character counts
  // as 7 pixels, so 10 characters give 78, and the later font does not change that.
  c->width = std::max(1, widthChars) * cw + 8;
  addColumn(c);
  return c;
}

void AppBrowse::create() {
  // Blocks set before create are kept, so an application browse can run on another source.
  if (!skipBlock.isBlock()) useSelectedArea();
  Browse::create();
}

void AppBrowse::keyboard(int key) {
  if (key == key::Enter) {
    // Browse::keyboard is not reached for Enter, so the slot is told here, once, and ItemSelected
    // is posted in place of BrowseItemSelected.
    notify("keyboard", Value(key));
    postAppEvent(ev::ItemSelected, Value::array({Value(rowPos()), Value(colPos())}), Value(), selfWindow());
    return;
  }
  Browse::keyboard(key);
}

void AppBrowse::handleEvent(int event, const Value& mp1, const Value& mp2) {
  // Either event ends in the same slot, so code that posts the plain browse event works here as
  // well.
  if (event == ev::BrowseItemSelected || event == ev::ItemSelected) {
    itemSelected(mp1);
    return;
  }
  Browse::handleEvent(event, mp1, mp2);
}

}  // namespace rt::ui
