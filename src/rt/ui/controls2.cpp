/*
 * Implements the controls that sit on Qt text, button, list, spin, scroll bar and custom-painted
 * widgets. Until its widget exists a control keeps its state in members; createWidget then makes
 * the widget and wires its signals, and afterCreate copies the stored state in, so it must run
 * after createWidget. What the user does leaves a Qt signal as a posted event, comes back through
 * handleEvent and ends in a virtual method that runs the slot with notify. Program changes to
 * lists, spin buttons and scroll bars block the widget's signals where these would otherwise come
 * back as user events. The staticClassInfo tables give the runtime these members and methods by
 * name.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QTextBlock>

#include "rt/ui/binding.h"
#include "rt/ui/controls.h"
#include "rt/ui/internal.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

QString qtMnemonic(const Text& caption);

namespace {
// CR LF in the runtime's texts, LF in Qt's.
QString toQLines(const Text& t) {
  // The two-character break becomes one, so text lengths and cursor positions count one per line
  // break: "a", CR LF, "b" is 4 characters in the runtime and 3 here.
  QString s = toQ(t);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}
// Expects Qt's form with bare LF. Text that already holds CR LF would come out as CR CR LF, so
// convert once only.
Text fromQLines(QString s) {
  s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return fromQ(s);
}
// Null both when there is no widget and when it is of another type. The methods below take null to
// mean "not created" and fall back to the stored members.
QPlainTextEdit* plain(QWidget* w) { return dynamic_cast<QPlainTextEdit*>(w); }
}  // namespace

// ---------------------------------------------------------------- multi-line entry

const ClassInfo& Mle::staticClassInfo() {
  // Built on the first call and never freed, so references to it stay valid. Asking for the base's
  // info here also makes sure the base exists first.
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpMLE", &DataWindow::staticClassInfo());
    using M = Mle;
    // The plain setters just store the member. wordWrap, ignoreTab, the scroll bar options and
    // border are read in afterCreate, so they must be set before that. editable goes through
    // setEditable to reach a live widget, and bufferLength is read anew at each text change.
    c->property<M>("wordWrap", [](M& m) { return m.wordWrap; }, [](M& m, const Value& v) { m.wordWrap = v.logical(); })
        .property<M>("ignoreTab", [](M& m) { return m.ignoreTab; }, [](M& m, const Value& v) { m.ignoreTab = v.logical(); })
        .property<M>("horizScroll", [](M& m) { return m.horizScroll; }, [](M& m, const Value& v) { m.horizScroll = v.logical(); })
        .property<M>("vertScroll", [](M& m) { return m.vertScroll; }, [](M& m, const Value& v) { m.vertScroll = v.logical(); })
        .property<M>("editable", [](M& m) { return m.editable; }, [](M& m, const Value& v) { m.setEditable(v.logical()); })
        .property<M>("border", [](M& m) { return m.border; }, [](M& m, const Value& v) { m.border = v.logical(); })
        .property<M>("bufferLength", [](M& m) { return m.bufferLength; }, [](M& m, const Value& v) { m.bufferLength = int(v.num()); });
    c->method<M>("queryMarked", [](M& m, Args&) {
      const Mark k = m.queryMarked();
      return Value::array({Value(k.start), Value(k.end)});
    });
    // The pair travels as a Point: x is the start of the mark, y its end.
    c->method<M>("setMarked", [](M& m, Args& a) {
      const Point p = pointFrom(a[0], {1, 1});
      return m.setMarked({p.x, p.y});
    });
    c->method<M>("copyMarked", [](M& m, Args&) { return m.copyMarked(); });
    c->method<M>("cutMarked", [](M& m, Args&) { return m.cutMarked(); });
    c->method<M>("pasteMarked", [](M& m, Args&) { return m.pasteMarked(); });
    c->method<M>("clear", [](M& m, Args&) { return m.clear(); });
    return c;
  }();
  return *info;
}

QWidget* Mle::createWidget(QWidget* qtParent) {
  auto* e = new QPlainTextEdit(qtParent);
  // Holds the text to bufferLength by cutting from the end, wherever the new text went in. With a
  // limit of 10 and 13 characters, the cursor goes to the end, selects 3 leftwards and removes
  // them. The removal fires this signal again, but the size then fits and the recursion stops. The
  // length is Qt's, with one character per line break.
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
    if (bufferLength > 0 && e->toPlainText().size() > bufferLength) {
      QTextCursor c = e->textCursor();
      c.movePosition(QTextCursor::End);
      c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, e->toPlainText().size() - bufferLength);
      c.removeSelectedText();
    }
  });
  return e;
}

void Mle::afterCreate() {
  auto* e = plain(widget());
  e->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  e->setTabChangesFocus(ignoreTab);
  // Wrapped lines fit the width, so a horizontal bar is offered only with wrapping off.
  e->setHorizontalScrollBarPolicy(horizScroll && !wordWrap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy(vertScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setReadOnly(!editable);
  if (!border) e->setFrameStyle(QFrame::NoFrame);
  // The signal handler from createWidget is already connected, so text stored before create is cut
  // to bufferLength here as well.
  e->setPlainText(toQLines(pending_));
}

// The member is kept even with a live widget, because cutMarked and pasteMarked test it.
void Mle::setEditable(bool on) {
  editable = on;
  if (auto* e = plain(widget())) e->setReadOnly(!on);
}

// A value that is not text empties the entry. lastSet_ keeps the runtime form with CR LF; just the
// widget gets the converted text.
bool Mle::setData(const Value& v) {
  const Text t = v.isText() ? v.text() : Text();
  lastSet_ = Value(t);
  changed = false;
  if (auto* e = plain(widget())) e->setPlainText(toQLines(t));
  else pending_ = t;
  return true;
}

Value Mle::editBuffer() const {
  if (auto* e = plain(widget())) return Value(fromQLines(e->toPlainText()));
  return Value(pending_);
}

// The anchor is where the mark began and the position is where the cursor stands, both 0-based.
// Marking "bc" in "abcd" rightwards gives anchor 1 and position 3, so {2, 4}; leftwards it gives
// {4, 2}. Without a mark both are equal.
Mark Mle::queryMarked() const {
  auto* e = plain(widget());
  if (!e) return {1, 1};
  const QTextCursor c = e->textCursor();
  return {c.anchor() + 1, c.position() + 1};
}

bool Mle::setMarked(Mark m) {
  auto* e = plain(widget());
  if (!e) return false;
  // Positions outside the text are pulled to its ends: with 5 characters, {3, 99} becomes 2 and 5
  // in Qt's count.
  const int len = e->toPlainText().size();
  QTextCursor c = e->textCursor();
  // The first setPosition moves anchor and cursor together; the second keeps the anchor and so
  // spans the mark. textCursor() gives a copy, so nothing shows until setTextCursor.
  c.setPosition(std::clamp(m.start - 1, 0, len));
  c.setPosition(std::clamp(m.end - 1, 0, len), QTextCursor::KeepAnchor);
  e->setTextCursor(c);
  return true;
}

bool Mle::copyMarked() {
  auto* e = plain(widget());
  if (!e || !e->textCursor().hasSelection()) return false;
  e->copy();
  return true;
}

bool Mle::cutMarked() {
  auto* e = plain(widget());
  // Tested before the cut, so that changed is set only when there is marked text that may be
  // removed.
  if (!e || !editable || !e->textCursor().hasSelection()) return false;
  e->cut();
  changed = true;
  return true;
}

bool Mle::pasteMarked() {
  auto* e = plain(widget());
  // insertPlainText also works on a read-only widget, so editable has to be tested here.
  if (!e || !editable) return false;
  const auto t = clipboardTextToPaste();
  if (!t) return false;
  // Replaces the marked text, if there is any; otherwise inserts at the cursor.
  e->insertPlainText(*t);
  changed = true;
  return true;
}

// Unlike setData with an empty text, this counts as a change and leaves lastSet_ as it was.
bool Mle::clear() {
  if (auto* e = plain(widget())) e->clear();
  else pending_ = Text();
  changed = true;
  return true;
}

void Mle::keyboard(int key) {
  notify("keyboard", Value(key));
  // The slot may have destroyed the window, so this test must come before the widget is touched.
  if (isDestroyed()) return;
  auto* e = plain(widget());
  // Taken after the slot has run, so text the slot itself set is not counted as typing. Comparing
  // the whole text keeps cursor keys from setting changed.
  const QString before = e ? e->toPlainText() : QString();
  replayKey(key);
  if (e && e->toPlainText() != before) changed = true;
}

// ---------------------------------------------------------------- check, radio, 3-state

namespace {
// The common Qt base of check boxes and radio buttons, which lets CheckBox's methods serve
// RadioButton unchanged.
QAbstractButton* button(QWidget* w) { return dynamic_cast<QAbstractButton*>(w); }
}

const ClassInfo& CheckBox::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpCheckBox", &DataWindow::staticClassInfo());
    using B = CheckBox;
    // selection has no setter here. Its getter goes through the virtual editBuffer, so a
    // three-state box answers a number where a check box answers a logical.
    c->property<B>("caption", [](B& b) { return b.caption(); }, [](B& b, const Value& v) { b.setCaption(v); })
        .getter<B>("selection", [](B& b) { return b.editBuffer(); });
    c->method<B>("setCaption", [](B& b, Args& a) { return b.setCaption(a[0]); });
    return c;
  }();
  return *info;
}

QWidget* CheckBox::createWidget(QWidget* qtParent) {
  auto* b = new QCheckBox(qtParent);
  // clicked comes from the user or from click(), not from setChecked, so setData needs no signal
  // blocker. Qt has already switched the state when it arrives, so editBuffer gives the new one.
  QObject::connect(b, &QCheckBox::clicked, b, [this] {
    postAppEvent(ev::Selected, editBuffer(), Value(), selfWindow());
  });
  return b;
}

void CheckBox::afterCreate() {
  setCaption(caption_);
  // Nil means no state was ever set, and the widget keeps its unchecked default. The call is
  // virtual, so ThreeState restores its number through its own setData.
  if (!pendingState_.isNil()) setData(pendingState_);
}

bool CheckBox::setCaption(const Value& c) {
  caption_ = c;
  if (auto* b = button(widget())) b->setText(qtMnemonic(c.text()));
  return true;
}

bool CheckBox::setData(const Value& v) {
  lastSet_ = v;
  changed = false;
  if (auto* b = button(widget())) b->setChecked(v.logical());
  else pendingState_ = Value(v.logical());
  return true;
}

Value CheckBox::editBuffer() const {
  if (auto* b = button(widget())) return Value(b->isChecked());
  return Value(pendingState_.logical());
}

void CheckBox::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::Selected) {
    // Set before the slot runs, so the slot already sees the change. mp1 is the state at the time
    // of the click, which may differ from the state shown by the time the event is dispatched.
    changed = true;
    selected(mp1);
    return;
  }
  // A posted activation acts as a click that left the state as it is now: the state shown counts
  // as the user's (an accelerator set it) and the selected slot runs.
  if (event == ev::Activate) {
    changed = true;
    selected(editBuffer());
    return;
  }
  DataWindow::handleEvent(event, mp1, mp2);
}

void CheckBox::selected(const Value& state) { notify("selected", state); }

void CheckBox::keyboard(int key) {
  notify("keyboard", Value(key));
  if (isDestroyed()) return;
  // The key is used up by the click and not replayed, or the widget would switch twice. On a
  // disabled box Space falls through to replayKey.
  if (key == key::Space && isEnabled()) {
    if (auto* b = button(widget())) {
      b->click();  // as a click: posts the selected event
      return;
    }
  }
  replayKey(key);
}

const ClassInfo& RadioButton::staticClassInfo() {
  static ClassInfo info("XbpRadioButton", &CheckBox::staticClassInfo());
  return info;
}

QWidget* RadioButton::createWidget(QWidget* qtParent) {
  auto* b = new QRadioButton(qtParent);
  // Clicking a button that is already on posts the event again, since clicked does not depend on a
  // change. The neighbour that Qt switches off in exchange posts nothing: it is not clicked.
  QObject::connect(b, &QRadioButton::clicked, b, [this] {
    postAppEvent(ev::Selected, editBuffer(), Value(), selfWindow());
  });
  return b;
}

const ClassInfo& ThreeState::staticClassInfo() {
  static ClassInfo info("Xbp3State", &CheckBox::staticClassInfo());
  return info;
}

QWidget* ThreeState::createWidget(QWidget* qtParent) {
  auto* b = new QCheckBox(qtParent);
  // Lets clicks reach the third state. Qt steps from unchecked to partially checked to checked,
  // which in the runtime's numbers is 0, 2, 1 and back to 0.
  b->setTristate(true);
  QObject::connect(b, &QCheckBox::clicked, b, [this] {
    postAppEvent(ev::Selected, editBuffer(), Value(), selfWindow());
  });
  return b;
}

bool ThreeState::setData(const Value& v) {
  // Numbers out of range go to the nearest state: -1 gives 0, 7 gives 2.
  const int n = std::clamp(int(v.num()), 0, 2);
  lastSet_ = Value(n);
  changed = false;
  // Mapped by name because Qt numbers the states differently: partially checked is 1 and checked
  // is 2 there, the reverse of the runtime. A plain cast would swap them. editBuffer maps back the
  // same way.
  if (auto* b = dynamic_cast<QCheckBox*>(widget()))
    b->setCheckState(n == 0 ? Qt::Unchecked : n == 1 ? Qt::Checked : Qt::PartiallyChecked);
  else pendingState_ = Value(n);
  return true;
}

Value ThreeState::editBuffer() const {
  if (auto* b = dynamic_cast<QCheckBox*>(widget())) {
    const auto s = b->checkState();
    return Value(s == Qt::Unchecked ? 0 : s == Qt::Checked ? 1 : 2);
  }
  return Value(int(pendingState_.num()));
}

// ---------------------------------------------------------------- list box

namespace {
QListWidget* listOf(QWidget* w) { return dynamic_cast<QListWidget*>(w); }
}

const ClassInfo& ListBox::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpListBox", &DataWindow::staticClassInfo());
    using L = ListBox;
    // Reads back as 1 or 2 only: a number of 2 or more turns multiple selection on, so setting 3
    // answers 2.
    c->property<L>("markMode", [](L& l) { return l.multiSelection ? 2 : 1; }, [](L& l, const Value& v) { l.multiSelection = v.num() >= 2; })
        .property<L>("horizScroll", [](L& l) { return l.horizScroll; }, [](L& l, const Value& v) { l.horizScroll = v.logical(); });
    c->method<L>("addItem", [](L& l, Args& a) { return l.addItem(a[0].text()); });
    c->method<L>("insItem", [](L& l, Args& a) { return l.insItem(argInt(a, 0, 1), a[1].text()); });
    c->method<L>("delItem", [](L& l, Args& a) { return l.delItem(argInt(a, 0)); });
    c->method<L>("setItem", [](L& l, Args& a) { return l.setItem(argInt(a, 0), a[1].text()); });
    c->method<L>("getItem", [](L& l, Args& a) { return l.getItem(argInt(a, 0)); });
    c->method<L>("numItems", [](L& l, Args&) { return l.numItems(); });
    c->method<L>("clear", [](L& l, Args&) { return l.clear(); });
    c->method<L>("getTopItem", [](L& l, Args&) { return l.topItem(); });
    c->method<L>("setTopItem", [](L& l, Args& a) { return l.setTopItem(argInt(a, 0, 1)); });
    c->method<L>("itemMarked", [](L& l, Args&) { l.itemMarked(); return l.self(); });
    c->method<L>("itemSelected", [](L& l, Args&) { l.itemSelected(); return l.self(); });
    return c;
  }();
  return *info;
}

QWidget* ListBox::createWidget(QWidget* qtParent) {
  auto* l = new QListWidget(qtParent);
  // Qt sends this for changes made by the program too, which is why the methods that alter marks
  // block the list's signals. The event carries no item number; the slot asks for the marks when
  // it runs and so sees the latest ones.
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this] {
    postAppEvent(ev::ItemMarked, Value(), Value(), selfWindow());
  });
  QObject::connect(l, &QListWidget::itemActivated, l, [this] {
    postAppEvent(ev::ItemSelected, Value(), Value(), selfWindow());
  });
  return l;
}

void ListBox::afterCreate() {
  auto* l = listOf(widget());
  l->setSelectionMode(multiSelection ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  l->setHorizontalScrollBarPolicy(horizScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Keeps the initial marks from being posted as the user's. The items must go in before
  // setMarked, which drops numbers beyond the count.
  const QSignalBlocker block(l);
  for (const auto& t : pendingItems_) l->addItem(toQ(t));
  pendingItems_.clear();
  setMarked(pendingMarks_);
}

int ListBox::addItem(const Text& t) {
  if (auto* l = listOf(widget())) {
    l->addItem(toQ(t));
    return l->count();
  }
  pendingItems_.push_back(t);
  return int(pendingItems_.size());
}

// The list's own changes to its marks (the program's, not a user's) post no event.
bool ListBox::insItem(int pos, const Text& t) {
  // One past the end is allowed and appends: with 3 items, positions 1 to 4 are valid.
  if (pos < 1 || pos > numItems() + 1) return false;
  if (auto* l = listOf(widget())) {
    const QSignalBlocker block(l);
    l->insertItem(pos - 1, toQ(t));
  }
  else pendingItems_.insert(pendingItems_.begin() + (pos - 1), t);
  return true;
}

bool ListBox::delItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  if (auto* l = listOf(widget())) {
    const QSignalBlocker block(l);
    // takeItem hands the item over to the caller, so it has to be deleted here. Removing a marked
    // item changes the selection, hence the blocker.
    delete l->takeItem(pos - 1);
  }
  else pendingItems_.erase(pendingItems_.begin() + (pos - 1));
  return true;
}

bool ListBox::setItem(int pos, const Text& t) {
  if (pos < 1 || pos > numItems()) return false;
  if (auto* l = listOf(widget())) l->item(pos - 1)->setText(toQ(t));
  else pendingItems_[pos - 1] = t;
  return true;
}

Text ListBox::getItem(int pos) const {
  // An invalid position gives an empty text, which looks the same as an item whose text is empty.
  if (pos < 1 || pos > numItems()) return {};
  if (auto* l = listOf(widget())) return fromQ(l->item(pos - 1)->text());
  return pendingItems_[pos - 1];
}

int ListBox::numItems() const {
  if (auto* l = listOf(widget())) return l->count();
  return int(pendingItems_.size());
}

bool ListBox::clear() {
  if (auto* l = listOf(widget())) {
    const QSignalBlocker block(l);
    l->clear();
  }
  pendingItems_.clear();
  return true;
}

std::vector<int> ListBox::marked() const {
  std::vector<int> out;
  if (auto* l = listOf(widget())) {
    // Walks the rows from the top, so the numbers come out ascending whatever the order of
    // marking. Before create the stored list is answered in the order given.
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->isSelected()) out.push_back(i + 1);
    return out;
  }
  return pendingMarks_;
}

bool ListBox::setMarked(const std::vector<int>& items) {
  auto* l = listOf(widget());
  if (!l) {
    pendingMarks_ = items;
    return true;
  }
  const QSignalBlocker block(l);
  // The given items replace the old marks instead of adding to them. Numbers outside the list are
  // skipped: with 3 items, {0, 2, 5} marks just item 2.
  l->clearSelection();
  for (int i : items)
    if (i >= 1 && i <= l->count()) {
      l->item(i - 1)->setSelected(true);
      // Moves the current row along with the mark. The Select flag keeps the marks set earlier in
      // the loop.
      l->setCurrentRow(i - 1, QItemSelectionModel::Select);
    }
  return true;
}

int ListBox::topItem() const {
  auto* l = listOf(widget());
  if (!l || l->count() == 0) return 0;
  // Looks up the item at a point just inside the top left corner and turns its row into a 1-based
  // number. An empty list, or one not yet created, answers 0.
  return l->row(l->itemAt(2, 2)) + 1;
}

bool ListBox::setTopItem(int pos) {
  auto* l = listOf(widget());
  if (!l || pos < 1 || pos > l->count()) return false;
  // The list cannot scroll past its end, so one of the last items may stay below the top although
  // the answer is true.
  l->scrollToItem(l->item(pos - 1), QAbstractItemView::PositionAtTop);
  return true;
}

// Takes one number or an array of them. Another kind of value leaves items empty and so clears the
// marks.
bool ListBox::setData(const Value& v) {
  std::vector<int> items;
  if (v.isNumber()) items.push_back(int(v.num()));
  else if (v.isArray())
    for (const auto& e : v.arr()) items.push_back(int(e.num()));
  lastSet_ = v;
  return setMarked(items);
}

// An array in single selection too: item 3 marked gives {3}, nothing marked gives an empty array.
Value ListBox::editBuffer() const {
  Array a;
  for (int i : marked()) a.push_back(Value(i));
  return Value::array(std::move(a));
}

void ListBox::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::ItemMarked) {
    itemMarked();
    return;
  }
  if (event == ev::ItemSelected) {
    itemSelected();
    return;
  }
  DataWindow::handleEvent(event, mp1, mp2);
}

void ListBox::itemMarked() { notify("itemMarked"); }
void ListBox::itemSelected() { notify("itemSelected"); }

// ---------------------------------------------------------------- spin button

namespace {
QSpinBox* spinOf(QWidget* w) { return dynamic_cast<QSpinBox*>(w); }
}

const ClassInfo& SpinButton::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpSpinButton", &DataWindow::staticClassInfo());
    using S = SpinButton;
    c->property<S>("padWithZeros", [](S& s) { return s.padWithZeros; }, [](S& s, const Value& v) { s.padWithZeros = v.logical(); })
        .property<S>("fastSpin", [](S& s) { return s.fastSpin; }, [](S& s, const Value& v) { s.fastSpin = v.logical(); });
    c->method<S>("setNumLimits", [](S& s, Args& a) { return s.setNumLimits(argInt(a, 0), argInt(a, 1, 100)); });
    c->method<S>("spinUp", [](S& s, Args& a) { return s.spinUp(argInt(a, 0, 1)); });
    c->method<S>("spinDown", [](S& s, Args& a) { return s.spinDown(argInt(a, 0, 1)); });
    c->method<S>("endSpin", [](S& s, Args&) { s.endSpin(); return s.self(); });
    return c;
  }();
  return *info;
}

QWidget* SpinButton::createWidget(QWidget* qtParent) {
  auto* s = new QSpinBox(qtParent);
  // Qt sends this for typing and arrows but also for setValue and setRange, so the program's own
  // changes run under a blocker. One that does not would set changed and post EndSpin.
  QObject::connect(s, &QSpinBox::valueChanged, s, [this](int) {
    if (userSpin_) return;
    changed = true;
    postAppEvent(ev::EndSpin, Value(), Value(), selfWindow());
  });
  return s;
}

void SpinButton::afterCreate() {
  auto* s = spinOf(widget());
  const QSignalBlocker block(s);
  // The range must come first, because Qt holds a value within the current one. A new spin box has
  // 0 to 99, so a stored 100 set before the range would end as 99.
  s->setRange(lo_, hi_);
  s->setValue(pending_);
  if (padWithZeros) s->setDisplayIntegerBase(10);
}

bool SpinButton::setNumLimits(int lo, int hi) {
  // The limits may come in either order: 50 and 10 give 10 to 50. This keeps lo_ <= hi_, which the
  // std::clamp calls need.
  lo_ = std::min(lo, hi);
  hi_ = std::max(lo, hi);
  if (auto* s = spinOf(widget())) {
    const QSignalBlocker block(s);
    s->setRange(lo_, hi_);
  }
  pending_ = std::clamp(pending_, lo_, hi_);
  return true;
}

bool SpinButton::setData(const Value& v) {
  // Held within the limits before it is stored, so lastSet_ is the value shown: 250 with limits 0
  // to 100 is kept as 100.
  const int n = std::clamp(int(v.num()), lo_, hi_);
  lastSet_ = Value(n);
  changed = false;
  if (auto* s = spinOf(widget())) {
    const QSignalBlocker block(s);
    s->setValue(n);
  }
  pending_ = n;
  return true;
}

Value SpinButton::editBuffer() const {
  if (auto* s = spinOf(widget())) return Value(s->value());
  return Value(pending_);
}

bool SpinButton::spinUp(int steps) {
  // Starts from the value shown, not from pending_, which does not follow what the user types or
  // clicks. From 98 with an upper limit of 100, 5 steps give 100 and true; a further call changes
  // nothing and answers false.
  const int v = int(editBuffer().num());
  const int n = std::min(hi_, v + steps);
  if (auto* s = spinOf(widget())) {
    const QSignalBlocker block(s);
    s->setValue(n);
  }
  pending_ = n;
  return n != v;
}

bool SpinButton::spinDown(int steps) {
  const int v = int(editBuffer().num());
  const int n = std::max(lo_, v - steps);
  if (auto* s = spinOf(widget())) {
    const QSignalBlocker block(s);
    s->setValue(n);
  }
  pending_ = n;
  return n != v;
}

void SpinButton::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::EndSpin) {
    endSpin();
    return;
  }
  DataWindow::handleEvent(event, mp1, mp2);
}

void SpinButton::endSpin() { notify("endSpin"); }

void SpinButton::keyboard(int key) {
  notify("keyboard", Value(key));
  if (isDestroyed()) return;
  // Up and Down spin; the value then stopped changing, as after a click on the arrows.
  if (key == key::Up || key == key::Down) {
    // The spin methods block the widget's signal, so the change is recorded and posted here. At a
    // limit they answer false and nothing is posted. The key is not replayed, or Qt would spin
    // once more.
    if (key == key::Up ? spinUp() : spinDown()) {
      changed = true;
      postAppEvent(ev::EndSpin, Value(), Value(), selfWindow());
    }
    return;
  }
  replayKey(key);
}

// ---------------------------------------------------------------- scroll bar

namespace {
QScrollBar* barOf(QWidget* w) { return dynamic_cast<QScrollBar*>(w); }
}

const ClassInfo& ScrollBar::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpScrollBar", &DataWindow::staticClassInfo());
    using S = ScrollBar;
    // type is read when the widget is made and autoTrack in afterCreate, so later changes do not
    // reach the widget.
    c->property<S>("type", [](S& s) { return s.type; }, [](S& s, const Value& v) { s.type = int(v.num()); })
        .property<S>("autoTrack", [](S& s) { return s.autoTrack; }, [](S& s, const Value& v) { s.autoTrack = v.logical(); });
    c->method<S>("setRange", [](S& s, Args& a) {
      const Point r = pointFrom(a[0], {s.rangeMin(), s.rangeMax()});
      // Read before setRange overwrites it, since the method answers the previous range.
      // setScrollBoxSize does the same with the size.
      Value old = Value::array({Value(s.rangeMin()), Value(s.rangeMax())});
      s.setRange(r.x, r.y);
      return old;
    });
    c->method<S>("setScrollBoxSize", [](S& s, Args& a) {
      const int old = s.scrollBoxSize();
      s.setScrollBoxSize(argInt(a, 0, old));
      return old;
    });
    c->method<S>("scroll", [](S& s, Args& a) { s.scroll(a[0], a[1]); return s.self(); });
    return c;
  }();
  return *info;
}

QWidget* ScrollBar::createWidget(QWidget* qtParent) {
  auto* b = new QScrollBar(type == sb::Horizontal ? Qt::Horizontal : Qt::Vertical, qtParent);
  QObject::connect(b, &QScrollBar::actionTriggered, b, [this, b](int action) {
    int cmd = 0;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: cmd = sb::PrevPos; break;
      case QAbstractSlider::SliderSingleStepAdd: cmd = sb::NextPos; break;
      case QAbstractSlider::SliderPageStepSub: cmd = sb::PrevPage; break;
      case QAbstractSlider::SliderPageStepAdd: cmd = sb::NextPage; break;
      case QAbstractSlider::SliderMove: cmd = sb::SliderTrack; break;
      // Other actions, such as a jump to either end, post no event from here.
      default: return;
    }
    // At this moment Qt has moved sliderPosition but not yet value. With value 20 and a box size
    // of 10, a click below the box posts {30, NextPage}.
    postAppEvent(ev::Scroll, Value::array({Value(b->sliderPosition()), Value(cmd)}), Value(), selfWindow());
    // Puts the slider back before Qt takes the new position over, so the bar in the example stays
    // at 20 until the slot calls setData. A dragged slider is left under the mouse.
    if (cmd != sb::SliderTrack) b->setSliderPosition(b->value());
  });
  QObject::connect(b, &QScrollBar::sliderReleased, b, [this, b] {
    // sliderPosition is used because, with autoTrack off, value() still holds the place from
    // before the drag.
    postAppEvent(ev::Scroll, Value::array({Value(b->sliderPosition()), Value(sb::EndTrack)}), Value(), selfWindow());
  });
  return b;
}

void ScrollBar::afterCreate() {
  auto* b = barOf(widget());
  const QSignalBlocker block(b);
  // Range before value, as Qt would cut a position that lies outside the range it has now.
  b->setRange(lo_, hi_);
  b->setPageStep(box_);
  b->setValue(pos_);
  b->setTracking(autoTrack);
}

bool ScrollBar::setRange(int lo, int hi) {
  lo_ = lo;
  // A reversed range is not swapped but shrinks to one position: 10 and 5 give 10 to 10. The upper
  // limit must not lie below the lower one for the clamp that follows.
  hi_ = std::max(lo, hi);
  pos_ = std::clamp(pos_, lo_, hi_);
  if (auto* b = barOf(widget())) {
    const QSignalBlocker block(b);
    b->setRange(lo_, hi_);
  }
  return true;
}

bool ScrollBar::setScrollBoxSize(int n) {
  // The size is Qt's page step, so it sets both how far a page click goes and how long the box is
  // drawn: 10 on a range of 0 to 100 is 10 parts of 110.
  box_ = std::max(1, n);
  if (auto* b = barOf(widget())) b->setPageStep(box_);
  return true;
}

bool ScrollBar::setData(const Value& v) {
  pos_ = std::clamp(int(v.num()), lo_, hi_);
  lastSet_ = Value(pos_);
  if (auto* b = barOf(widget())) {
    const QSignalBlocker block(b);
    b->setValue(pos_);
  }
  return true;
}

Value ScrollBar::editBuffer() const {
  // Read from the widget, because dragging moves the bar without updating pos_.
  if (auto* b = barOf(widget())) return Value(b->value());
  return Value(pos_);
}

void ScrollBar::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::Scroll) {
    scroll(mp1, mp2);
    return;
  }
  DataWindow::handleEvent(event, mp1, mp2);
}

void ScrollBar::scroll(const Value& mp1, const Value& mp2) { notify("scroll", mp1, mp2); }

// ---------------------------------------------------------------- tab page

class TabPageWidget : public QWidget {
 public:
  TabPageWidget(QWidget* parent, TabPage* t) : QWidget(parent), t_(t) {}
  QRect tabRect() const {
    const int w = width();
    // With a width of 400, preOffset 20 and postOffset 60, l is 80 and r is 400 - 240 = 160, so
    // the tab is 80 wide. Offsets that overlap still leave a tab one pixel wide.
    const int l = w * t_->preOffset / 100, r = w - w * t_->postOffset / 100;
    return QRect(l, 0, std::max(1, r - l), t_->effectiveTabHeight());
  }
  QRect bodyRect() const {
    const int th = t_->effectiveTabHeight();
    // Starts on the tab's last row so that the two overlap by one pixel. With a height of 200 and
    // a tab of 24, the body runs from row 23 for 177 rows and ends on row 199.
    return QRect(0, th - 1, width(), std::max(0, height() - th + 1));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect tab = tabRect();
    const bool front = !t_->isMinimized();
    const QColor face = palette().color(QPalette::Window);
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    if (front) {
      const QRect body = bodyRect();
      p.fillRect(body, face);
      p.setPen(dark);
      // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence the
      // reduction by one.
      p.drawRect(body.adjusted(0, 0, -1, -1));
    }
    // The tab of a minimized page starts two pixels lower and is a little darker, so the front one
    // stands out.
    p.fillRect(tab.adjusted(1, front ? 0 : 2, -1, 0), front ? face : face.darker(108));
    p.setPen(dark);
    p.drawLine(tab.left(), tab.bottom(), tab.left(), tab.top() + 2);
    p.drawLine(tab.left() + 2, tab.top(), tab.right() - 2, tab.top());
    p.drawLine(tab.right(), tab.top() + 2, tab.right(), tab.bottom());
    if (front) {
      p.setPen(face);
      // Paints over the body's top border below the tab, so tab and page look like one piece. It
      // has to follow the drawing of the body.
      p.drawLine(tab.left() + 1, tab.bottom(), tab.right() - 1, tab.bottom());
    }
    (void)light;
    p.setPen(palette().color(QPalette::WindowText));
    QString text = toQ(t_->caption().text());
    int mn = text.indexOf(QLatin1Char('~'));
    text.remove(QLatin1Char('~'));
    const QRect tr = tab.adjusted(4, 2, -4, 0);
    // Only the first "~" becomes Qt's "&" mark; the others are just removed. "Sa~ve" has it at 2,
    // so "Save" becomes "Sa&ve" and the v is underlined. The index still fits after the removal
    // because no "~" stood before it.
    p.drawText(tr, Qt::AlignCenter | Qt::TextShowMnemonic, mn >= 0 ? QString(text).insert(mn, QLatin1Char('&')) : text);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && tabRect().contains(e->position().toPoint()))
      postAppEvent(ev::TabActivate, Value(), Value(), t_->selfWindow());
    QWidget::mousePressEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    // No layout manages body, so it must follow the page's size here. The mask is measured from
    // the same size and is renewed with it.
    body->setGeometry(rect());
    t_->updateMask();
  }

 public:
  // Where the page's controls lie: the whole page, hidden while the page is minimized.
  QWidget* body = new QWidget(this);

 private:
  TabPage* t_;
};

const ClassInfo& TabPage::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpTabPage", &Window::staticClassInfo());
    using T = TabPage;
    // The setters that alter the page's shape renew the mask, which does nothing before create.
    // Setting minimized to false shows the body but, unlike maximize(), does not raise the page.
    // tabHeight reads back as the height in use, so a 0 answers the height taken from the font.
    c->property<T>("caption", [](T& t) { return t.caption(); }, [](T& t, const Value& v) { t.setCaption(v); })
        .property<T>("preOffset", [](T& t) { return t.preOffset; }, [](T& t, const Value& v) { t.preOffset = int(v.num()); t.updateMask(); })
        .property<T>("postOffset", [](T& t) { return t.postOffset; }, [](T& t, const Value& v) { t.postOffset = int(v.num()); t.updateMask(); })
        .property<T>("minimized", [](T& t) { return t.isMinimized(); }, [](T& t, const Value& v) { t.setMinimizedOnCreate(v.logical()); t.updateMask(); })
        .property<T>("tabHeight", [](T& t) { return t.effectiveTabHeight(); }, [](T& t, const Value& v) { t.tabHeight = int(v.num()); });
    c->method<T>("minimize", [](T& t, Args&) { return t.minimize(); });
    c->method<T>("maximize", [](T& t, Args&) { return t.maximize(); });
    c->method<T>("setCaption", [](T& t, Args& a) { return t.setCaption(a[0]); });
    c->method<T>("tabActivate", [](T& t, Args&) { t.tabActivate(); return t.self(); });
    return c;
  }();
  return *info;
}

QWidget* TabPage::createWidget(QWidget* qtParent) { return new TabPageWidget(qtParent, this); }

// Controls go into body rather than the page widget, so hiding body hides them while the tab
// stays.
QWidget* TabPage::childHost() const {
  auto* w = dynamic_cast<TabPageWidget*>(widget());
  return w ? w->body : widget();
}

void TabPage::afterCreate() {
  updateMask();
  // Pages share the same area, so an open page has to lie above the others.
  if (!minimized_) widget()->raise();
}

int TabPage::effectiveTabHeight() const {
  if (tabHeight > 0) return tabHeight;
  QWidget* w = widget();
  // Before create the application's font stands in, so the answer may change once the widget has a
  // font of its own. A font height of 16 gives a tab of 24.
  const QFontMetrics fm = w ? w->fontMetrics() : QFontMetrics(QApplication::font());
  return fm.height() + 8;
}

void TabPage::applyGeometry() {
  // The base goes first, because the mask is computed from the widget's new size.
  Window::applyGeometry();
  updateMask();
}

void TabPage::updateMask() {
  auto* w = dynamic_cast<TabPageWidget*>(widget());
  if (!w) return;
  // Outside the mask a widget neither paints nor takes the mouse. As the pages lie over each
  // other, this is what lets the tabs of the pages below show and be clicked.
  QRegion r(w->tabRect());
  if (!minimized_) r += QRegion(w->bodyRect());
  w->setMask(r);
  w->body->setVisible(!minimized_);
  w->update();
}

bool TabPage::setCaption(const Value& c) {
  caption_ = c;
  // paintEvent reads the caption anew, so a repaint is enough. The tab's width comes from the
  // offsets and not from the text, so the mask stays as it is.
  if (QWidget* w = widget()) w->update();
  return true;
}

bool TabPage::minimize() {
  minimized_ = true;
  updateMask();
  return true;
}

bool TabPage::maximize() {
  // Must change before updateMask, which reads it to add the body to the mask and to show the
  // controls. Other pages are not touched.
  minimized_ = false;
  updateMask();
  if (QWidget* w = widget()) w->raise();
  return true;
}

void TabPage::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::TabActivate) {
    tabActivate();
    return;
  }
  Window::handleEvent(event, mp1, mp2);
}

void TabPage::tabActivate() { notify("tabActivate"); }

}  // namespace rt::ui
