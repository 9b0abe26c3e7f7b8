#include "controls/getcol.h"

#include "controls/mbrowse.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/error.h"

namespace sv::controls {

using rt::Args;
using rt::Value;
using rt::ui::Browse;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

namespace {

// The one column of the program that edits.
std::weak_ptr<XbpGetColumn>& editing() {
  static std::weak_ptr<XbpGetColumn> column;
  return column;
}

// The navigation steps of the key table: the browse's movements, then maybe an Enter posted to
// the browse, which opens the cell reached when its column is editable (not when the browse held
// the cursor on its row).
struct Step {
  void (*move)(Browse&);
  bool postEnter;
};
const Step kSteps[] = {
    {[](Browse& b) { b.down(); }, false},                 // 0
    {[](Browse& b) { b.refreshCurrent(); }, false},       // 1
    {[](Browse& b) { b.firstCol(); b.down(); }, true},    // 2
    {[](Browse& b) { b.right(); }, true},                 // 3
    {[](Browse& b) { if (b.up() || !b.held()) b.lastCol(); }, true},  // 4
    {[](Browse& b) { b.left(); }, true},                  // 5
    {[](Browse& b) { b.down(); }, false},                 // 6
    {[](Browse& b) { b.up(); }, false},                   // 7
    {[](Browse& b) { b.pageDown(); }, false},             // 8
    {[](Browse& b) { b.pageUp(); }, false},               // 9
    {[](Browse& b) { b.goBottom(); }, false},             // 10
    {[](Browse& b) { b.goTop(); }, false},                // 11
};

}  // namespace

XbpGetColumn::XbpGetColumn(rt::ui::WindowPtr parent, rt::ui::WindowPtr, rt::ui::Point,
                           rt::ui::Size, rt::ui::PresParams pp, bool)
    : parent_(parent) {
  this->pp = std::move(pp);
  browser_ = std::dynamic_pointer_cast<Browse>(parent);
}

std::shared_ptr<XbpGetColumn> XbpGetColumn::fromArgs(const Args& a) {
  return std::make_shared<XbpGetColumn>(rt::ui::argWindow(a, 0), rt::ui::argWindow(a, 1),
                                        rt::ui::pointFrom(a[2]), rt::ui::sizeFrom(a[3]),
                                        rt::ui::presParamsFrom(a[4]), rt::ui::argBool(a, 5, true));
}

const rt::ClassInfo& XbpGetColumn::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("XbpGetColumn", &Column::staticClassInfo());
    using C = XbpGetColumn;
    auto self = [](C& c) { return Value(c.self()); };
    c->field<C>("bufferLength", &C::bufferLength)
        .field<C>("editable", &C::editable)
        .field<C>("postBlock", &C::postBlock)
        .field<C>("killInputFocusSLE", &C::killInputFocusSLE)
        .field<C>("killer", &C::killer)
        .property<C>("setHome", [](C& c) { return c.setHome_; },
                     [](C& c, const Value& v) { c.setHome_ = v.logical(); })
        .getter<C>("active", [](C& c) { return c.active_; })
        .property<C>("browser", [](C& c) { return rt::ui::windowValue(c.browser()); },
                     [](C& c, const Value& v) { c.browser_ = v.as<Browse>(); })
        .property<C>("OldFocus", [](C& c) { return rt::ui::windowValue(c.OldFocus.lock()); },
                     [](C& c, const Value& v) { c.OldFocus = v.as<rt::ui::Window>(); });
    c->method<C>("setParent", [](C& c, Args&) { return rt::ui::windowValue(c.parent()); });
    c->method<C>("create", [self](C& c, Args& a) {
      c.create(rt::ui::argWindow(a, 0));
      return self(c);
    });
    c->method<C>("destroy", [self](C& c, Args&) {
      c.destroy();
      return self(c);
    });
    c->method<C>("resize", [self](C& c, Args& a) {
      c.resize(rt::ui::sizeFrom(a[0]), rt::ui::sizeFrom(a[1]));
      return self(c);
    });
    c->method<C>("hiliteRow", [self](C& c, Args& a) {
      c.hiliteRow(rt::ui::argInt(a, 0, 1), rt::ui::argBool(a, 1, true));
      return self(c);
    });
    c->method<C>("_LbDown", [self](C& c, Args& a) {
      c.lbDown(rt::ui::pointFrom(a[0]));
      return self(c);
    });
    c->method<C>("read", [self](C& c, Args& a) {
      c.read(rt::ui::argInt(a, 0), rt::ui::argInt(a, 1));
      return self(c);
    });
    c->method<C>("keyBoard", [](C& c, Args& a) { return c.keyBoard(rt::ui::argInt(a, 0)); });
    c->method<C>("killRead", [self](C& c, Args&) {
      c.killRead();
      return self(c);
    });
    c->method<C>("preValidate", [](C&, Args&) { return true; });
    c->method<C>("postValidate", [](C&, Args&) { return true; });
    return c;
  }();
  return *info;
}

std::shared_ptr<XbpGetColumn> XbpGetColumn::activeColumn() { return editing().lock(); }

std::shared_ptr<XbpGetColumn> XbpGetColumn::ofEditField(const rt::ui::WindowPtr& w) {
  auto g = std::dynamic_pointer_cast<XbpGet>(w);
  auto c = g ? std::dynamic_pointer_cast<XbpGetColumn>(g->controller) : nullptr;
  return c && c->xbpGet_ == g ? c : nullptr;
}

// ---------------------------------------------------------------- life

bool XbpGetColumn::create(rt::ui::WindowPtr parent) {
  if (parent) parent_ = parent;
  if (!browser()) {
    // The nearest browse up the parent chain holds the column.
    for (auto w = parent_.lock(); w && w != rt::ui::appDesktop(); w = w->parent())
      if (auto b = std::dynamic_pointer_cast<Browse>(w)) {
        browser_ = b;
        break;
      }
    if (!browser()) {
      rt::Error e(rt::ErrorCode::Program, "Illegal parent defined for " + className(), "create",
                  {rt::ui::windowValue(parent_.lock())});
      e.subsystem = "XBP";
      if (!rt::lang::handleError(e)) throw e;
      return false;
    }
  }
  OldFocus = browser();
  return true;
}

void XbpGetColumn::destroy() {
  if (xbpGet_) {
    xbpGet_->controller = nullptr;
    xbpGet_->destroy();
    xbpGet_ = nullptr;
  }
  active_ = false;
  browser_.reset();
  // No later read of another column may act on this one.
  if (editing().lock().get() == this) editing().reset();
}

void XbpGetColumn::resize(rt::ui::Size, rt::ui::Size) {
  if (!active_ || !xbpGet_) return;
  auto b = browser();
  if (!b) return;
  xbpGet_->hide();
  setPosAndSize(b->rowPos());
  xbpGet_->show();
  rt::ui::setAppFocus(xbpGet_);
}

// ---------------------------------------------------------------- the edit field

void XbpGetColumn::createXbp() {
  auto b = browser();
  rt::ui::PresParams colors{{rt::ui::pp::Fg, Value(rt::ui::color::Blue)},
                            {rt::ui::pp::Bg, Value(rt::ui::color::Neutral)}};
  xbpGet_ = std::make_shared<XbpGet>(b, b, rt::ui::Point{}, rt::ui::Size{}, colors, false);
  xbpGet_->controller = self();
  xbpGet_->dataLink = dataLink;
  if (!editable.isNil()) xbpGet_->setEditable(editable.logical());
  if (!bufferLength.isNil()) xbpGet_->setBufferLength(static_cast<int>(bufferLength.num()));
  if (!postBlock.isNil()) xbpGet_->postBlock = postBlock;
  if (!cargo.isNil()) xbpGet_->cargo = cargo;
  if (!killInputFocusSLE.isNil()) {
    xbpGet_->lIgnoreKillFocus = true;
    xbpGet_->setSlot("killInputFocus", killInputFocusSLE);
  }
  xbpGet_->create();
}

int XbpGetColumn::columnIndex() const {
  auto b = browser();
  if (!b) return 0;
  for (int i = 1; i <= b->colCount(); ++i)
    if (b->getColumn(i).get() == this) return i;
  return 0;
}

void XbpGetColumn::setPosAndSize(int row) {
  auto b = browser();
  if (!b || !xbpGet_) return;
  const rt::ui::Rect r = b->cellRect(row, columnIndex());
  xbpGet_->setPosAndSize({r.left, r.bottom}, {r.right - r.left, r.top - r.bottom});
}

std::pair<int, std::uint32_t> XbpGetColumn::currentRecord() const {
  const int area = dataLink.isBlock() ? dataLink.block()->recordArea() : -1;
  if (area < 0) return {-1, 0};
  rt::db::WorkArea* wa = rt::db::areas().find(area > 0 ? area : rt::db::areas().selected());
  return {area, wa && wa->used() ? wa->recNo() : 0};
}

void XbpGetColumn::writeChanged(int row) {
  if (!xbpGet_ || !xbpGet_->changed) return;
  // What no way out refused before (a move the program makes) is refused here: an impossible date
  // or what is no number is never written as the empty date or the digits before its sign.
  if (xbpGet_->refuseBadEntry()) return;
  xbpGet_->vorigerWert = xbpGet_->original;
  xbpGet_->getData();
  // A refused cell fills nothing of its line from what was typed (an article, a price).
  if (killer.isBlock() && !xbpGet_->writeRefused()) {
    // The other text cells of the row as they were before the killer, to see which it filled.
    std::vector<std::pair<std::shared_ptr<XbpGetColumn>, Value>> before;
    auto b = browser();
    for (int i = 1; b && i <= b->colCount(); ++i) {
      auto c = std::dynamic_pointer_cast<XbpGetColumn>(b->getColumn(i));
      if (!c || c.get() == this || !c->dataLink.isBlock()) continue;
      Value v = rt::evalBlock(c->dataLink, Args{});
      if (v.isText()) before.emplace_back(c, std::move(v));
    }
    rt::evalBlock(killer, Args{Value(xbpGet_->self())});
    for (auto& [c, v] : before)
      if (!rt::evalBlock(c->dataLink, Args{}).exactlyEquals(v)) c->filledRecord_ = c->currentRecord();
  }
  if (auto b = browser()) b->refreshRows(row, row);
}

void XbpGetColumn::focusBrowser() {
  if (auto f = OldFocus.lock()) rt::ui::setAppFocus(f);
  else if (auto b = browser()) rt::ui::setAppFocus(b);
}

void XbpGetColumn::baseHilite(int row, bool on) {
  auto b = browser();
  if (!b) return;
  if (auto m = std::dynamic_pointer_cast<MBrowse>(b)) m->drawHilite(row, on);
  else b->hiliteRow(row, on);
}

// ---------------------------------------------------------------- editing

void XbpGetColumn::read(int row, int firstKey) {
  auto b = browser();
  if (!b) return;
  if (row <= 0) row = b->rowPos();
  auto prev = editing().lock();
  if (prev && prev.get() != this) {
    // A change typed into the other column's cell is kept as losing the highlight would keep
    // it, but only into the record it was typed for.
    if (prev->xbpGet_ && prev->xbpGet_->isVisible() && prev->currentRecord() == prev->editRecord_)
      prev->writeChanged(prev->editRow_);
    prev->killRead();
  }
  editing() = selfColumn();
  if (!xbpGet_) createXbp();
  active_ = true;
  setHome_ = true;
  setPosAndSize(row);
  xbpGet_->setData();
  editRow_ = row;
  editRecord_ = currentRecord();
  xbpGet_->show();
  // The focus arrives later, and its homing marks the first character in overstrike mode: the
  // empty mark is set again after it.
  markPending_ = true;
  pendingMark_ = {1, 1};
  if (firstKey <= 0 && filledRecord_ == editRecord_ && xbpGet_->value.isText())
    pendingMark_ = {1, static_cast<int>(xbpGet_->editBuffer().text().size()) + 1};
  filledRecord_.reset();
  rt::ui::setAppFocus(xbpGet_);
  xbpGet_->setMarked(pendingMark_);
  if (firstKey > 0) {
    xbpGet_->clear();
    rt::ui::postAppEvent(ev::Keyboard, Value(firstKey), Value(), xbpGet_);
  }
}

void XbpGetColumn::setSetHome(bool on) {
  setHome_ = on;
  if (on || !markPending_) return;
  markPending_ = false;
  if (xbpGet_) xbpGet_->setMarked(pendingMark_);
}

void XbpGetColumn::lbDown(rt::ui::Point p) {
  auto b = browser();
  if (!b) return;
  const int row = b->cellFromPos(p).first;
  active_ = true;
  if (row > 0 && row == b->rowPos()) read(row);
}

void XbpGetColumn::hiliteRow(int row, bool on) {
  if (!active_) {
    baseHilite(row, on);
    return;
  }
  if (on) {
    // The cell is open already (the browse re-highlights when it stabilises): keep what was typed.
    if (xbpGet_ && xbpGet_->isVisible() && editRow_ == row && editing().lock().get() == this &&
        currentRecord() == editRecord_)
      return;
    read(row);
    return;
  }
  writeChanged(row);
  if (xbpGet_) {
    if (xbpGet_->hasInputFocus()) focusBrowser();
    xbpGet_->hide();
  }
  baseHilite(row, false);
}

void XbpGetColumn::killRead() {
  if (!active_) return;
  if (xbpGet_) xbpGet_->hide();
  active_ = false;
  if (editing().lock().get() == this) editing().reset();
  focusBrowser();
}

void XbpGetColumn::endEdit() {
  if (!active_) return;
  if (xbpGet_ && xbpGet_->isVisible() && currentRecord() == editRecord_) writeChanged(editRow_);
  killRead();
}

bool XbpGetColumn::keyBoard(int k) {
  if (k == key::AltF4) {
    rt::ui::postAppEvent(ev::Close, Value(), Value(), rt::ui::appWindow());
    return true;
  }
  if (!active_) {
    if (k == key::Enter) read();
    else if (k >= 32 && k <= 255) read(0, k);
    return false;
  }
  int step = -1;
  auto b = browser();
  if (!b) return false;
  const bool lastCol = b->colPos() == b->colCount(), firstCol = b->colPos() == 1;
  switch (k) {
    case key::Enter: step = 0; break;
    case key::Esc:
      if (xbpGet_) xbpGet_->undo();
      killRead();
      step = 1;
      break;
    case key::Tab: step = lastCol ? 2 : 3; break;
    case key::ShiftTab: step = firstCol ? 4 : 5; break;
    case key::Down: step = 6; break;
    case key::Up: step = 7; break;
    case key::PgDn: step = 8; break;
    case key::PgUp: step = 9; break;
    case key::Ctrl + key::PgDn: step = 10; break;
    case key::Ctrl + key::PgUp: step = 11; break;
    default: return false;
  }
  // An impossible date is never taken as the empty one: the cell keeps the focus and the text.
  if (step != 1 && xbpGet_ && xbpGet_->refuseBadEntry()) return true;
  // The key that ends a number refused as too wide (its box came while typing) ends the typing,
  // not the cell: the user types the number again where it was refused.
  if (step != 1 && xbpGet_ && xbpGet_->holdAfterWide()) return true;
  const Step& s = kSteps[step];
  s.move(*b);
  b->forceStable();
  // A row that may not be left keeps the cell its hook opened.
  if (s.postEnter && !b->held()) rt::ui::postAppEvent(ev::Keyboard, Value(key::Enter), Value(), b);
  return true;
}

}  // namespace sv::controls
