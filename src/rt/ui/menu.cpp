#include "rt/ui/menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "rt/ui/binding.h"
#include "rt/ui/qtbridge.h"
#include "rt/value/text.h"

namespace rt::ui {

namespace {
QMenu* qmenu(QWidget* w) { return dynamic_cast<QMenu*>(w); }

// "~Prüfen" -> "&Prüfen" (a literal "&" doubled).
QString qtCaption(const Text& t) {
  QString s = toQ(t);
  s.replace("&", "&&");
  s.replace("~", "&");
  return s;
}
}  // namespace

Menu::Menu(WindowPtr parent, WindowPtr owner, PresParams pp)
    : Window(std::move(parent), std::move(owner), Point{}, Size{}, std::move(pp), false) {}

const ClassInfo& Menu::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpMenu", &Window::staticClassInfo());
    using M = Menu;
    c->property<M>("title", [](M& m) { return m.title; },
                   [](M& m, const Value& v) { m.title = v.text(); });
    c->method<M>("addItem", [](M& m, Args& a) {
      // addItem({caption, block, style, attribute}) or addItem(caption, block, style, attribute)
      if (a[0].isArray()) {
        const Array& it = a[0].arr();
        auto at = [&](std::size_t i) { return i < it.size() ? it[i] : Value(); };
        return m.addItem(at(0), at(1), static_cast<int>(at(2).num()), static_cast<int>(at(3).num()));
      }
      return m.addItem(a[0], a[1], argInt(a, 2), argInt(a, 3));
    });
    c->method<M>("numItems", [](M& m, Args&) { return m.numItems(); });
    c->method<M>("enableItem", [](M& m, Args& a) { return m.enableItem(argInt(a, 0)); });
    c->method<M>("disableItem", [](M& m, Args& a) { return m.disableItem(argInt(a, 0)); });
    c->method<M>("isItemEnabled", [](M& m, Args& a) { return m.isItemEnabled(argInt(a, 0)); });
    c->method<M>("popUp", [](M& m, Args& a) { return m.popUp(argWindow(a, 0), pointFrom(a[1])); });
    return c;
  }();
  return *info;
}

int Menu::addItem(const Value& caption, const Value& block, int style, int attribute) {
  items_.push_back(Item{caption, block, style, attribute, true});
  rebuild();
  return numItems();
}

bool Menu::enableItem(int n) {
  if (n < 1 || n > numItems()) return false;
  items_[n - 1].enabled = true;
  rebuild();
  return true;
}

bool Menu::disableItem(int n) {
  if (n < 1 || n > numItems()) return false;
  items_[n - 1].enabled = false;
  rebuild();
  return true;
}

bool Menu::isItemEnabled(int n) const {
  return n >= 1 && n <= numItems() && items_[n - 1].enabled;
}

Text Menu::itemCaption(int n) const {
  return n >= 1 && n <= numItems() ? items_[n - 1].caption.text() : Text();
}

QWidget* Menu::createWidget(QWidget*) {
  // A pop-up of its own, whatever the runtime parent is.
  return new QMenu();
}

void Menu::afterCreate() { rebuild(); }

void Menu::rebuild() {
  QMenu* m = qmenu(widget());
  if (!m) return;
  m->clear();
  m->setTitle(toQ(title));
  for (int i = 0; i < numItems(); ++i) {
    const Item& it = items_[i];
    if (it.caption.isNil() || it.style == menuitem::Separator) {
      m->addSeparator();
      continue;
    }
    QAction* a = m->addAction(qtCaption(it.caption.text()));
    a->setEnabled(it.enabled);
    const int n = i + 1;
    std::weak_ptr<Window> weak = selfWindow();
    QObject::connect(a, &QAction::triggered, m, [weak, n] {
      if (auto self = weak.lock()) postAppEvent(ev::ItemSelected, Value(n), Value(), self);
    });
  }
}

bool Menu::popUp(const WindowPtr& win, Point pos) {
  if (!isCreated()) create();
  QMenu* m = qmenu(widget());
  if (!m) return false;
  over_ = win;
  QPoint global(pos.x, 0);
  if (win && win->widget()) {
    QWidget* w = win->widget();
    global = w->mapToGlobal(QPoint(pos.x, w->height() - pos.y));
  }
  m->popup(global);
  return true;
}

bool Menu::isOpen() const {
  QMenu* m = qmenu(widget());
  return m && m->isVisible();
}

bool Menu::select(int n) {
  if (!isItemEnabled(n) || items_[n - 1].caption.isNil() ||
      items_[n - 1].style == menuitem::Separator)
    return false;
  if (QMenu* m = qmenu(widget())) m->hide();
  postAppEvent(ev::ItemSelected, Value(n), Value(), selfWindow());
  return true;
}

void Menu::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::ItemSelected) {
    itemSelected(static_cast<int>(mp1.num()));
    return;
  }
  Window::handleEvent(event, mp1, mp2);
}

void Menu::itemSelected(int n) {
  if (n >= 1 && n <= numItems() && items_[n - 1].block.isBlock())
    evalBlock(items_[n - 1].block, Args{Value(n), Value(), Value(self())});
  runSlot("itemSelected", Value(n));
}

// ---------------------------------------------------------------- clipboard

namespace clipboard {

std::optional<Text> text(int* refused) {
  if (refused) *refused = 0;
  const QMimeData* d = QApplication::clipboard()->mimeData();
  if (!d || !d->hasText()) return std::nullopt;
  const QString s = d->text();
  std::string out;
  for (char32_t c : s.toUcs4()) {
    int b = cp850::fromUnicode(c);
    if (b < 0) {
      if (refused) ++*refused;
      continue;
    }
    out += static_cast<char>(b);
  }
  return Text::fromBytes(std::move(out));
}

void setText(const Text& t) { QApplication::clipboard()->setText(toQ(t)); }

void clear() { QApplication::clipboard()->clear(); }

}  // namespace clipboard

}  // namespace rt::ui
