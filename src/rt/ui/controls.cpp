/*
 * Backs static areas, single-line entries and push buttons with Qt widgets and registers their
 * properties and methods by name for program texts. The controls keep their own settings, so a
 * program can fill them in before a widget exists; afterCreate then carries those settings into
 * the new widget, and later setters reach it directly. An entry takes a value through setData and
 * gives it back through getData, with the dataLink block read by the one and written by the other,
 * while changed marks edits made since the last setData. A button's click or Space travels as a
 * posted event to handleEvent, which runs activate.
 */
#include "rt/ui/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QValidator>

#include "rt/ui/binding.h"
#include "rt/ui/internal.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/widgets.h"
#include "rt/ui/keys.h"

namespace rt::ui {

// Turns the "~" mnemonic mark into Qt's "&" and doubles a literal "&" so that Qt shows it. One
// pass over the characters keeps the two apart: "~Save & Exit" becomes "&Save && Exit", where two
// replacements in the wrong order would double the new mark too.
QString qtMnemonic(const Text& caption) {
  QString s = toQ(caption);
  QString out;
  for (QChar c : s) {
    if (c == QLatin1Char('&')) out += QLatin1String("&&");
    else if (c == QLatin1Char('~')) out += QLatin1Char('&');
    else out += c;
  }
  return out;
}

// ---------------------------------------------------------------- static

namespace {

// Keeps no copy of what it draws: each paint reads type, options, caption and colours from the
// control, so after a change an update() of the widget is enough.
class StaticWidget : public QWidget {
 public:
  StaticWidget(QWidget* parent, Static* s) : QWidget(parent), s_(s) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const QColor fg = pal.color(QPalette::WindowText);
    const QColor bg = pal.color(QPalette::Window);
    // The palette has a colour for every role, so only these values tell whether the program gave
    // a colour itself.
    const Value fgSet = s_->presParam(pp::Fg), bgSet = s_->presParam(pp::Bg);
    switch (s_->paintType()) {
      case statictype::Text: {
        int flags = 0;
        const int o = s_->options;
        // The low two bits together hold one horizontal alignment and must be masked before
        // comparing. The vertical options are separate bits, and Bottom wins when VCenter is set
        // as well.
        flags |= (o & 3) == textopt::Center ? Qt::AlignHCenter : (o & 3) == textopt::Right ? Qt::AlignRight : Qt::AlignLeft;
        flags |= (o & textopt::Bottom) ? Qt::AlignBottom : (o & textopt::VCenter) ? Qt::AlignVCenter : Qt::AlignTop;
        if (o & textopt::WordBreak) flags |= Qt::TextWordWrap;
        p.setPen(fg);
        // "~x" shows x underlined, as on buttons; a literal "&" stays.
        p.drawText(r, flags | Qt::TextShowMnemonic, qtMnemonic(s_->text()));
        break;
      }
      case statictype::FgndRect:
        // A foreground colour that was set wins, then a background colour that was set, then the
        // palette's Mid.
        p.fillRect(r, bgSet.isNumber() && !fgSet.isNumber() ? bg : fgSet.isNumber() ? fg : pal.color(QPalette::Mid));
        break;
      case statictype::BgndRect:
        p.fillRect(r, bg);
        break;
      case statictype::HalftoneRect:
        // The pattern brush paints only its dots in the foreground colour; what lies beneath shows
        // through the gaps.
        p.fillRect(r, QBrush(fg, Qt::Dense4Pattern));
        break;
      case statictype::FgndFrame:
      case statictype::BgndFrame:
      case statictype::HalftoneFrame:
        p.setPen(QPen(s_->type == statictype::HalftoneFrame ? pal.color(QPalette::Mid) : fg, 1));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both
        // shrink by one: in an area 100 wide the right edge lands on x = 99, the last visible
        // pixel.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
      case statictype::RaisedBox:
      case statictype::RecessedBox:
      case statictype::RaisedRect:
      case statictype::RecessedRect: {
        const bool raised = s_->type == statictype::RaisedBox || s_->type == statictype::RaisedRect;
        // The boxes fill their inside; the Rect types draw only the edges and leave the inside
        // alone.
        if (s_->type == statictype::RaisedBox || s_->type == statictype::RecessedBox) p.fillRect(r, bg);
        // The light is taken to come from the top left: raised shapes have light top and left
        // edges, recessed ones swap the two colours. The bottom and right edges are drawn last and
        // so own the two corners they share with the first pair.
        const QColor hi = pal.color(QPalette::Light), lo = pal.color(QPalette::Dark);
        p.setPen(raised ? hi : lo);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(raised ? lo : hi);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        break;
      }
      case statictype::RaisedLine:
      case statictype::RecessedLine: {
        const bool raised = s_->type == statictype::RaisedLine;
        // The shape gives the direction: 2 wide by 100 high draws downwards, a square counts as
        // horizontal. Two adjacent one-pixel lines, one light and one dark, make the relief.
        const bool vertical = r.height() > r.width();
        const QColor hi = pal.color(QPalette::Light), lo = pal.color(QPalette::Dark);
        if (vertical) {
          p.setPen(raised ? hi : lo);
          p.drawLine(r.center().x(), 0, r.center().x(), r.bottom());
          p.setPen(raised ? lo : hi);
          p.drawLine(r.center().x() + 1, 0, r.center().x() + 1, r.bottom());
        } else {
          p.setPen(raised ? hi : lo);
          p.drawLine(0, r.center().y(), r.right(), r.center().y());
          p.setPen(raised ? lo : hi);
          p.drawLine(0, r.center().y() + 1, r.right(), r.center().y() + 1);
        }
        break;
      }
      case statictype::Bitmap: {
        const Value& c = s_->caption();
        QPixmap pm;
        // The text caption is a file name, loaded anew at each paint. With another kind of
        // caption, or when loading fails, the pixmap stays null and nothing is drawn; otherwise
        // the picture is stretched to the whole area.
        if (c.isText()) pm.load(toQ(c.text()));
        if (!pm.isNull()) p.drawPixmap(r, pm);
        break;
      }
      case statictype::Icon:
      case statictype::SysIcon: {
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        icon.paint(&p, r);
        break;
      }
      default:
        break;
    }
  }

 private:
  // Not owned, and used at every paint, so the control must outlive its widget.
  Static* s_;
};

}  // namespace

const ClassInfo& Static::staticClassInfo() {
  // Built on the first call and never deleted, so references to it stay valid until the program
  // ends. The other classes here do the same.
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpStatic", &Window::staticClassInfo());
    using S = Static;
    c->property<S>("type", [](S& s) { return s.type; }, [](S& s, const Value& v) { s.type = int(v.num()); s.refresh(); })
        .property<S>("options", [](S& s) { return s.options; }, [](S& s, const Value& v) { s.options = int(v.num()); s.refresh(); })
        .property<S>("caption", [](S& s) { return s.caption(); }, [](S& s, const Value& v) { s.setCaption(v); });
    c->method<S>("setCaption", [](S& s, Args& a) { return s.setCaption(a[0]); });
    c->method<S>("caption", [](S& s, Args&) { return s.caption(); });
    return c;
  }();
  return *info;
}

QWidget* Static::createWidget(QWidget* qtParent) {
  QWidget* w;
  // The type at this moment decides the widget class; a type set later repaints the widget but
  // does not replace it.
  if (type == statictype::GroupBox) {
    auto* g = new QGroupBox(qtParent);
    g->setAlignment((options & 3) == textopt::Center ? Qt::AlignHCenter : (options & 3) == textopt::Right ? Qt::AlignRight : Qt::AlignLeft);
    w = g;
  } else {
    w = new StaticWidget(qtParent, this);
  }
  if (!qtParent) {
    Qt::WindowFlags f = Qt::ToolTip | Qt::FramelessWindowHint;
    // A tip window on the desktop: never takes the focus or activation, and the mouse passes
    // through it to the window below.
    if (options & textopt::Bottom) {
      f |= Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
      w->setAttribute(Qt::WA_ShowWithoutActivating);
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      w->setFocusPolicy(Qt::NoFocus);
    }
    // Qt hides a visible widget when its window flags change, so they are set here, before it is
    // shown.
    w->setWindowFlags(f);
  }
  return w;
}

// Recognised by the attribute that createWidget gives only to a parentless static with
// textopt::Bottom; changing options later does not alter the answer. False while there is no
// widget.
bool Static::isTipWindow() const {
  QWidget* w = widget();
  return w && w->isWindow() && w->testAttribute(Qt::WA_ShowWithoutActivating);
}

// A caption set before creation reaches a group box's title here, because refresh does nothing
// without a widget.
void Static::afterCreate() { refresh(); }

void Static::applyPresParams() {
  Window::applyPresParams();
  // Text statics and areas paint their background only when given one.
  if (QWidget* w = widget()) {
    const Value bg = presParam(pp::Bg);
    // Set after the base has run, so that this decision stands. A FgndRect is left out because it
    // fills its whole area itself.
    w->setAutoFillBackground(bg.isNumber() && bg.num() != color::Transparent &&
                             paintType() != statictype::FgndRect);
  }
}

bool Static::setCaption(const Value& c) {
  caption_ = c;
  refresh();
  return true;
}

void Static::refresh() {
  QWidget* w = widget();
  if (!w) return;
  // A group box holds its title itself and must be told; a StaticWidget reads the caption when it
  // next paints.
  if (auto* g = dynamic_cast<QGroupBox*>(w)) g->setTitle(qtMnemonic(caption_.text()));
  w->update();
}

// ---------------------------------------------------------------- data windows

const ClassInfo& DataWindow::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("DataRef", &Window::staticClassInfo());
    using D = DataWindow;
    c->field<D>("dataLink", &D::dataLink)
        .property<D>("changed", [](D& d) { return d.changed; }, [](D& d, const Value& v) { d.changed = v.logical(); });
    // Any argument, even NIL, is the value to set; only a call without arguments reads through
    // dataLink.
    c->method<D>("setData", [](D& d, Args& a) { return a.count() > 0 ? d.setData(a[0]) : d.setData(); });
    c->method<D>("getData", [](D& d, Args&) { return d.getData(); });
    c->method<D>("editBuffer", [](D& d, Args&) { return d.editBuffer(); });
    c->method<D>("undo", [](D& d, Args&) { return d.undo(); });
    return c;
  }();
  return *info;
}

// Calling the block without an argument reads the linked variable; getData calls the same block
// with the value to write it.
bool DataWindow::setData() {
  if (!dataLink.isBlock()) return false;
  Args a;
  return setData(dataLink.block()->call(a));
}

// The buffer is returned with or without a link, and changed is not reset here.
Value DataWindow::getData() {
  Value v = editBuffer();
  if (dataLink.isBlock()) {
    Args a{v};
    dataLink.block()->call(a);
  }
  return v;
}

// Goes through setData, so it also clears changed.
bool DataWindow::undo() { return setData(lastSet_); }

// ---------------------------------------------------------------- single-line entry

namespace {

// Answering Invalid rather than Intermediate makes the line edit refuse the input at once instead
// of letting it stand until editing ends.
class Cp850Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& s, int&) const override { return representable(s) ? Acceptable : Invalid; }
};

class SleWidget : public QLineEdit {
 public:
  SleWidget(QWidget* parent) : QLineEdit(parent) { setValidator(new Cp850Validator(this)); }
};

// Null both without a widget and for another widget class, so callers need a single test.
QLineEdit* lineEdit(QWidget* w) { return dynamic_cast<QLineEdit*>(w); }

}  // namespace

const ClassInfo& Sle::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpSle", &DataWindow::staticClassInfo());
    using S = Sle;
    c->property<S>("bufferLength", [](S& s) { return s.bufferLength; }, [](S& s, const Value& v) { s.setBufferLength(int(v.num())); })
        .property<S>("editable", [](S& s) { return s.editable; }, [](S& s, const Value& v) { s.setEditable(v.logical()); })
        .property<S>("autoTab", [](S& s) { return s.autoTab; }, [](S& s, const Value& v) { s.autoTab = v.logical(); })
        .property<S>("unReadable", [](S& s) { return s.unreadable; }, [](S& s, const Value& v) { s.unreadable = v.logical(); })
        .property<S>("align", [](S& s) { return s.alignment; }, [](S& s, const Value& v) { s.alignment = int(v.num()); })
        .property<S>("border", [](S& s) { return s.border; }, [](S& s, const Value& v) { s.border = v.logical(); });
    // The array is {start, end}, counted from 1. setMarked takes the same pair as a point, x for
    // the start and y for the end, and falls back on {1, 1}.
    c->method<S>("queryMarked", [](S& s, Args&) {
      const Mark m = s.queryMarked();
      return Value::array({Value(m.start), Value(m.end)});
    });
    c->method<S>("setMarked", [](S& s, Args& a) {
      const Point p = pointFrom(a[0], {1, 1});
      return s.setMarked({p.x, p.y});
    });
    c->method<S>("setFirstChar", [](S& s, Args& a) { return s.setFirstChar(argInt(a, 0, 1)); });
    c->method<S>("copyMarked", [](S& s, Args&) { return s.copyMarked(); });
    c->method<S>("cutMarked", [](S& s, Args&) { return s.cutMarked(); });
    c->method<S>("pasteMarked", [](S& s, Args&) { return s.pasteMarked(); });
    c->method<S>("delMarked", [](S& s, Args&) { return s.delMarked(); });
    c->method<S>("clear", [](S& s, Args&) { return s.clear(); });
    return c;
  }();
  return *info;
}

QWidget* Sle::createWidget(QWidget* qtParent) {
  auto* e = new SleWidget(qtParent);
  // textEdited comes from user edits and not from setText, so loading a value does not count as a
  // change.
  QObject::connect(e, &QLineEdit::textEdited, e, [this] { changed = true; });
  return e;
}

// The order matters: the length limit comes before the text so that it cuts it, and the mark comes
// after the text because setText moves the cursor and the mark is clamped to the text's length.
void Sle::afterCreate() {
  auto* e = lineEdit(widget());
  e->setMaxLength(bufferLength > 0 ? bufferLength : 32767);
  e->setReadOnly(!editable);
  e->setFrame(border);
  e->setEchoMode(unreadable ? QLineEdit::Password : QLineEdit::Normal);
  e->setAlignment(alignment == align::Right ? Qt::AlignRight : alignment == align::Center ? Qt::AlignHCenter : Qt::AlignLeft);
  e->setText(toQ(pending_));
  setMarked(pendingMark_);
}

void Sle::applyPresParams() {
  Window::applyPresParams();
  // The line edit draws its own field background, so the fill is switched off after the base has
  // run.
  if (QWidget* w = widget()) w->setAutoFillBackground(false);
}

void Sle::setEditable(bool on) {
  editable = on;
  if (auto* e = lineEdit(widget())) e->setReadOnly(!on);
}

void Sle::setBufferLength(int n) {
  bufferLength = n;
  // Zero or less means no limit of its own, which leaves Qt's default of 32767. A smaller limit
  // also cuts the text already in the field.
  if (auto* e = lineEdit(widget())) e->setMaxLength(n > 0 ? n : 32767);
}

bool Sle::setData(const Value& v) {
  // This must be a copy, since undo passes lastSet_ itself, which is overwritten below. A value
  // that is not text empties the field.
  Text t = v.isText() ? v.text() : Text();
  if (bufferLength > 0 && t.size() > static_cast<std::size_t>(bufferLength)) t.bytes().resize(bufferLength);
  // Kept after the cut, so undo brings back what was shown: with bufferLength 5, "ABCDEFG" is
  // remembered as "ABCDE".
  lastSet_ = Value(t);
  changed = false;
  if (auto* e = lineEdit(widget())) {
    e->setText(toQ(t));
    // setText leaves the cursor at the end; a newly filled field starts at its first character.
    e->setCursorPosition(0);
  } else {
    pending_ = t;
    pendingMark_ = {1, 1};
  }
  return true;
}

Value Sle::editBuffer() const {
  if (auto* e = lineEdit(widget())) return Value(fromQ(e->text()));
  return Value(pending_);
}

// Positions count from 1 and the end lies just after the last marked character. With BCD marked in
// "ABCDE", Qt gives 1 and 4, so the answer is {2, 5}, or {5, 2} when marked leftwards. Without a
// mark both are the cursor's position.
Mark Sle::queryMarked() const {
  auto* e = lineEdit(widget());
  if (!e) return pendingMark_;
  const int cur = e->cursorPosition();
  if (!e->hasSelectedText()) return {cur + 1, cur + 1};
  const int s = e->selectionStart(), end = e->selectionEnd();
  if (cur == s) return {end + 1, s + 1};  // marked leftwards: the cursor is at the start
  return {s + 1, end + 1};
}

bool Sle::setMarked(Mark m) {
  auto* e = lineEdit(widget());
  if (!e) {
    pendingMark_ = m;
    return true;
  }
  const int len = e->text().size();
  // Positions outside the text are pulled to its ends. A start beyond the end gives a negative
  // length, which puts the cursor on the left: {5, 2} selects from 4 with length -3, so a mark
  // from queryMarked comes back with its direction.
  const int a = std::clamp(m.start - 1, 0, len), b = std::clamp(m.end - 1, 0, len);
  if (a == b) {
    e->deselect();
    e->setCursorPosition(a);
  } else {
    e->setSelection(a, b - a);
  }
  return true;
}

bool Sle::setFirstChar(int n) {
  firstChar_ = std::max(1, n);
  auto* e = lineEdit(widget());
  if (!e) return true;
  // The line scrolls as little as needed to show the cursor: from the far end back to n leaves n
  // at the left edge when the text is wider than the field.
  const Mark keep = queryMarked();
  // QLineEdit settles its scrolling when it paints: paint into a scrap pixmap after each move.
  QPixmap scrap(e->size());
  e->setCursorPosition(e->text().size());
  e->render(&scrap);
  e->setCursorPosition(std::min<int>(firstChar_ - 1, e->text().size()));
  e->render(&scrap);
  // Restoring a mark that starts left of n would scroll the line back. With n = 10 and a mark from
  // 3, the cursor stays at 10 and the mark is given up.
  if (keep.start - 1 >= firstChar_ - 1) setMarked(keep);
  return true;
}

bool Sle::copyMarked() {
  auto* e = lineEdit(widget());
  if (!e || !e->hasSelectedText()) return false;
  QApplication::clipboard()->setText(e->selectedText());
  return true;
}

// Qt's read-only mode stops the user's typing but not calls such as del, so editable is checked
// here. The clipboard is filled first because del removes the selection.
bool Sle::cutMarked() {
  auto* e = lineEdit(widget());
  if (!e || !e->hasSelectedText() || !editable) return false;
  QApplication::clipboard()->setText(e->selectedText());
  e->del();
  changed = true;
  return true;
}

bool Sle::pasteMarked() {
  auto* e = lineEdit(widget());
  if (!e || !editable) return false;
  const auto t = clipboardTextToPaste();
  if (!t) return false;
  // insert replaces marked text, if there is any.
  e->insert(*t);
  changed = true;
  return true;
}

bool Sle::delMarked() {
  auto* e = lineEdit(widget());
  if (!e || !e->hasSelectedText() || !editable) return false;
  e->del();
  changed = true;
  return true;
}

bool Sle::clear() {
  if (auto* e = lineEdit(widget())) e->clear();
  else pending_ = Text();
  // Clearing counts as an edit and leaves lastSet_ alone, so undo can bring the value back.
  changed = true;
  return true;
}

void Sle::killInputFocus() {
  DataWindow::killInputFocus();
  // The overwrite cursor and any mark belong to the field the user is in; without this a field
  // left behind keeps them drawn wherever the platform does not take them away itself.
  if (auto* e = lineEdit(widget()); e && !isDestroyed() && appFocus().get() != this) e->deselect();
}

void Sle::keyboard(int key) {
  notify("keyboard", Value(key));
  // The program's keyboard handler may have destroyed the control, so this comes before the widget
  // is touched.
  if (isDestroyed()) return;
  auto* e = lineEdit(widget());
  const QString before = e ? e->text() : QString();
  const bool character = key >= 32 && key <= 255 && key != 127;
  // With a mark no room is needed, because the typed character replaces the marked text.
  if (e && paddingGivesWay && character && editable && !e->hasSelectedText()) {
    // A full buffer makes room by dropping the padding; a cursor in it goes to the content's end.
    int content = int(before.size());
    while (content > 0 && before.at(content - 1) == QLatin1Char(' ')) --content;
    const int cursor = e->cursorPosition();
    if (content < before.size() && before.size() >= e->maxLength()) {
      // With a limit of 10, "AB" followed by eight blanks and the cursor at 6, the text becomes
      // "AB" and the cursor goes to 2, so a typed C gives "ABC".
      e->setText(before.left(content));
      e->setCursorPosition(std::min(cursor, content));
    }
  }
  replayKey(key);
  // Compared with the text from before the padding was dropped, since setText sends no textEdited
  // for that change.
  if (e && e->text() != before) changed = true;
}

// ---------------------------------------------------------------- push button

const ClassInfo& PushButton::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpPushButton", &Window::staticClassInfo());
    using B = PushButton;
    c->property<B>("caption", [](B& b) { return b.caption(); }, [](B& b, const Value& v) { b.setCaption(v); })
        .property<B>("default", [](B& b) { return b.isDefault; }, [](B& b, const Value& v) { b.isDefault = v.logical(); })
        .property<B>("pointerFocus", [](B& b) { return b.pointerFocus; }, [](B& b, const Value& v) { b.pointerFocus = v.logical(); });
    c->method<B>("setCaption", [](B& b, Args& a) { return b.setCaption(a[0]); });
    c->method<B>("activate", [](B& b, Args&) { b.activate(); return b.self(); });
    return c;
  }();
  return *info;
}

QWidget* PushButton::createWidget(QWidget* qtParent) {
  auto* b = new QPushButton(qtParent);
  // Otherwise Qt could let Enter press whichever button has the focus in a dialog; only isDefault
  // is to decide that.
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, b, [this] {
    postAppEvent(ev::Activate, Value(), Value(), selfWindow());
  });
  return b;
}

void PushButton::afterCreate() {
  auto* b = static_cast<QPushButton*>(widget());
  b->setDefault(isDefault);
  // Without pointerFocus a click leaves the focus where it was, and the button is reached by Tab
  // only.
  b->setFocusPolicy(pointerFocus ? Qt::StrongFocus : Qt::TabFocus);
  setCaption(caption_);
}

bool PushButton::setCaption(const Value& c) {
  caption_ = c;
  if (auto* b = dynamic_cast<QPushButton*>(widget())) {
    // A caption that is not text is kept and answered by caption(), but the button's text stays as
    // it was.
    if (c.isText()) b->setText(qtMnemonic(c.text()));
  }
  return true;
}

void PushButton::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::Activate) {
    // The event was posted earlier, so the button may have been destroyed before it arrives.
    if (!isDestroyed()) activate();
    return;
  }
  Window::handleEvent(event, mp1, mp2);
}

void PushButton::activate() { notify("activate"); }

void PushButton::keyboard(int key) {
  notify("keyboard", Value(key));
  if (isDestroyed()) return;
  // Space activates the button (as a click would); other keys go to Qt (Tab moves on).
  if (key == key::Space) {
    // Takes the same posted path as a click. Returning before replayKey keeps Qt from seeing the
    // Space and clicking the button a second time.
    postAppEvent(ev::Activate, Value(), Value(), selfWindow());
    return;
  }
  replayKey(key);
}

}  // namespace rt::ui
