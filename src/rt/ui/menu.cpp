/*
 * Menus keep their items in items_, and the Qt bar or popup only mirrors that list: a method that
 * changes an item edits the vector and then calls rebuild(), which empties the Qt widget and fills
 * it again. A click runs no program code directly. It posts an event with the item's 1-based
 * position, handleEvent() passes that to itemSelected(), and there the block and the slot run;
 * select() enters the same path without a click. Menu inherits all of this and differs in its
 * widget and in popUp(). The clipboard class and functions both work on Qt's application
 * clipboard.
 */
#include "rt/ui/menu.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include "rt/ui/binding.h"
#include "rt/ui/dialog.h"
#include "rt/ui/internal.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

QString qtMnemonic(const Text& caption);

// ---------------------------------------------------------------- menu bar

MenuBar::Item MenuBar::itemFrom(const Value& v) {
  // Elements are read by position, and missing ones keep the defaults of Item: {"~Open", block}
  // gets style 1 and attributes 0. A value that is no array becomes the caption alone.
  Item it;
  if (!v.isArray()) {
    it.caption = v;
    return it;
  }
  const auto& a = v.arr();
  if (a.size() > 0) it.caption = a[0];
  if (a.size() > 1) it.block = a[1];
  if (a.size() > 2 && a[2].isNumber()) it.style = int(a[2].num());
  if (a.size() > 3 && a[3].isNumber()) it.attributes = int(a[3].num());
  // A NIL caption overrides any style given. An empty array ends up here as a separator too.
  if (it.caption.isNil()) it.style = menustyle::Separator;
  return it;
}

namespace {
// The reverse of itemFrom(). It writes all four elements, so a program can change what getItem
// answered and pass it to setItem.
Value itemValue(const MenuBar::Item& it) {
  return Value::array({it.caption, it.block, Value(it.style), Value(it.attributes)});
}
}  // namespace

const ClassInfo& MenuBar::staticClassInfo() {
  // Built at the first call and kept for the rest of the process.
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpMenuBar", &Window::staticClassInfo());
    using M = MenuBar;
    c->method<M>("addItem", [](M& m, Args& a) { return m.addItem(itemFrom(a[0])); });
    // Without a position the item goes to the front.
    c->method<M>("insItem", [](M& m, Args& a) { return m.insItem(argInt(a, 0, 1), itemFrom(a[1])); });
    c->method<M>("delItem", [](M& m, Args& a) { return m.delItem(argInt(a, 0)); });
    c->method<M>("setItem", [](M& m, Args& a) { return m.setItem(argInt(a, 0), itemFrom(a[1])); });
    c->method<M>("getItem", [](M& m, Args& a) {
      auto it = m.getItem(argInt(a, 0));
      // A position outside the menu answers NIL.
      return it ? itemValue(*it) : Value();
    });
    c->method<M>("numItems", [](M& m, Args&) { return m.numItems(); });
    c->method<M>("enableItem", [](M& m, Args& a) { return m.enableItem(argInt(a, 0)); });
    c->method<M>("disableItem", [](M& m, Args& a) { return m.disableItem(argInt(a, 0)); });
    c->method<M>("isItemEnabled", [](M& m, Args& a) { return m.isItemEnabled(argInt(a, 0)); });
    c->method<M>("checkItem", [](M& m, Args& a) { return m.checkItem(argInt(a, 0), a.given(1) ? a[1].logical() : true); });
    c->method<M>("isItemChecked", [](M& m, Args& a) { return m.isItemChecked(argInt(a, 0)); });
    c->method<M>("itemSelected", [](M& m, Args& a) { m.itemSelected(argInt(a, 0)); return m.self(); });
    return c;
  }();
  return *info;
}

void MenuBar::create() {
  // popUp() and the submenu branch of rebuild() call create() without asking whether the menu
  // exists, so a repeated call must do nothing.
  if (isCreated()) return;
  // A menu must stay hidden until popUp() or its parent menu opens it. This has to be set before
  // Window::create().
  if (dynamic_cast<Menu*>(this)) setVisibleOnCreate(false);
  Window::create();
  // Items added before this point found no widget and are only in items_; now they reach Qt.
  rebuild();
}

QWidget* MenuBar::createWidget(QWidget*) {
  // The Qt parent comes from the runtime parent, not from the argument. A dialog is also told
  // about the bar so that it can lay it out; under any other parent the bar has no Qt parent.
  auto d = std::dynamic_pointer_cast<Dialog>(parent());
  auto* bar = new QMenuBar(d ? d->widget() : nullptr);
  if (d) d->setMenuWidget(bar);
  return bar;
}

void MenuBar::rebuild() {
  QWidget* w = widget();
  // Before create() there is nothing to fill; the items wait in items_.
  if (!w) return;
  auto* bar = dynamic_cast<QMenuBar*>(w);
  auto* menu = dynamic_cast<QMenu*>(w);
  if (bar) bar->clear();
  if (menu) menu->clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    // The click handler keeps this number by value, so inserting or deleting an item makes the old
    // handlers wrong and calls for a full rebuild. After item 2 is deleted, the former item 3 must
    // post 2.
    const int pos = int(i) + 1;
    if (it.style == menustyle::Separator) {
      if (menu) menu->addSeparator();
      if (bar) bar->addSeparator();
      // A separator still uses up a position: in Open, separator, Quit, choosing Quit posts 3.
      continue;
    }
    QAction* act = nullptr;
    if (auto sub = it.caption.as<Menu>()) {
      // The submenu needs its QMenu before it can be attached. No handler is connected for it
      // here, because its own items post to the submenu.
      sub->create();
      auto* qsub = dynamic_cast<QMenu*>(sub->widget());
      qsub->setTitle(qtMnemonic(sub->title));
      act = bar ? bar->addMenu(qsub) : menu->addMenu(qsub);
    } else {
      const QString text = qtMnemonic(it.caption.text());
      act = bar ? bar->addAction(text) : menu->addAction(text);
      // With w as the context object, Qt drops the connection when the widget is destroyed.
      QObject::connect(act, &QAction::triggered, w, [this, pos] {
        postAppEvent(ev::ItemSelected, Value(pos), Value(), selfWindow());
      });
    }
    act->setEnabled(!(it.attributes & menuattr::Disabled));
    if (it.attributes & menuattr::Checked) {
      // Qt checks only checkable actions, so this comes first.
      act->setCheckable(true);
      act->setChecked(true);
    }
  }
}

int MenuBar::addItem(const Item& item) {
  items_.push_back(item);
  rebuild();
  return numItems();
}

int MenuBar::addItem(const Value& caption, const Value& block, int style, int attribute) {
  Item it;
  it.caption = caption;
  it.block = block;
  // Style 0 stands for not given and becomes Text; a NIL caption wins over any style.
  it.style = caption.isNil() ? menustyle::Separator : (style ? style : menustyle::Text);
  it.attributes = attribute;
  return addItem(it);
}

Text MenuBar::itemCaption(int pos) const {
  if (pos < 1 || pos > numItems()) return {};
  const Value& c = items_[pos - 1].caption;
  if (auto m = c.as<Menu>()) return m->title;
  return c.text();
}

bool MenuBar::select(int pos) {
  // isItemEnabled() is false outside 1..numItems(), so the index that follows it is in range.
  if (!isItemEnabled(pos) || items_[pos - 1].style == menustyle::Separator) return false;
  postAppEvent(ev::ItemSelected, Value(pos), Value(), selfWindow());
  return true;
}

bool MenuBar::insItem(int pos, const Item& item) {
  // One past the end is allowed and appends: with three items, 4 is accepted and 5 refused.
  if (pos < 1 || pos > numItems() + 1) return false;
  items_.insert(items_.begin() + (pos - 1), item);
  rebuild();
  return true;
}

bool MenuBar::delItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  items_.erase(items_.begin() + (pos - 1));
  rebuild();
  return true;
}

bool MenuBar::setItem(int pos, const Item& item) {
  if (pos < 1 || pos > numItems()) return false;
  items_[pos - 1] = item;
  rebuild();
  return true;
}

std::optional<MenuBar::Item> MenuBar::getItem(int pos) const {
  if (pos < 1 || pos > numItems()) return std::nullopt;
  // This is a copy; a change to it reaches the menu only through setItem().
  return items_[pos - 1];
}

bool MenuBar::enableItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  // Clears this one bit and keeps the rest: attributes 3 (checked and disabled) become 1.
  items_[pos - 1].attributes &= ~menuattr::Disabled;
  rebuild();
  return true;
}

bool MenuBar::disableItem(int pos) {
  if (pos < 1 || pos > numItems()) return false;
  items_[pos - 1].attributes |= menuattr::Disabled;
  rebuild();
  return true;
}

bool MenuBar::isItemEnabled(int pos) const {
  return pos >= 1 && pos <= numItems() && !(items_[pos - 1].attributes & menuattr::Disabled);
}

bool MenuBar::checkItem(int pos, bool on) {
  if (pos < 1 || pos > numItems()) return false;
  if (on) items_[pos - 1].attributes |= menuattr::Checked;
  else items_[pos - 1].attributes &= ~menuattr::Checked;
  rebuild();
  return true;
}

bool MenuBar::isItemChecked(int pos) const {
  return pos >= 1 && pos <= numItems() && (items_[pos - 1].attributes & menuattr::Checked);
}

void MenuBar::handleEvent(int event, const Value& mp1, const Value& mp2) {
  if (event == ev::ItemSelected) {
    itemSelected(int(mp1.num()));
    return;
  }
  Window::handleEvent(event, mp1, mp2);
}

void MenuBar::itemSelected(int pos) {
  if (pos >= 1 && pos <= numItems() && items_[pos - 1].block.isBlock()) {
    // The block is copied because it may change this menu's items while it runs, which could move
    // or remove the stored one.
    Value b = items_[pos - 1].block;
    try {
      evalBlock(b, Args{Value(pos), Value(), Value(self())});
    } catch (const Error& e) {
      // A runtime error in the block ends here, so the slot below is still notified.
      reportError(e);
    }
  }
  // The block may have destroyed the menu, for instance by closing its dialog. Otherwise the slot
  // is notified whether or not a block ran.
  if (!isDestroyed()) notify("itemSelected", Value(pos));
}

// ---------------------------------------------------------------- menu

const ClassInfo& Menu::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpMenu", &MenuBar::staticClassInfo());
    using M = Menu;
    c->property<M>("title", [](M& m) { return m.title; }, [](M& m, const Value& v) {
      m.title = v.text();
      // Before create() there is no QMenu; the title is then only stored, and createWidget()
      // applies it.
      if (auto* q = dynamic_cast<QMenu*>(m.widget())) q->setTitle(qtMnemonic(m.title));
    });
    c->method<M>("popUp", [](M& m, Args& a) { return m.popUp(argWindow(a, 0), pointFrom(a[1])); });
    return c;
  }();
  return *info;
}

QWidget* Menu::createWidget(QWidget* qtParent) {
  auto* m = new QMenu(qtParent);
  m->setTitle(qtMnemonic(title));
  return m;
}

bool Menu::popUp(const WindowPtr& w, Point pos) {
  create();
  auto* m = dynamic_cast<QMenu*>(widget());
  if (!m) return false;
  QPoint global(pos.x, 0);
  // Runtime y counts up from the window's bottom, Qt's down from its top: in a window 200 high, y
  // 30 becomes 170.
  if (w && w->widget()) global = w->widget()->mapToGlobal(QPoint(pos.x, w->currentSize().h - pos.y));
  // Held weakly, so the menu does not keep the window alive.
  over_ = w;
  m->popup(global);
  return true;
}

bool Menu::isOpen() const {
  QWidget* w = widget();
  return w && w->isVisible();
}

// ---------------------------------------------------------------- dialog's menu bar

std::shared_ptr<MenuBar> Dialog::menuBar() {
  if (!menuBar_) {
    // The dialog is passed as parent because MenuBar::createWidget() looks there for the dialog to
    // attach to.
    menuBar_ = std::make_shared<MenuBar>(selfWindow());
    if (isCreated()) menuBar_->create();
  }
  return menuBar_;
}

void Dialog::setMenuWidget(QWidget* w) {
  // Stored before the layout runs, so that applyGeometry() already sees the new bar.
  menuWidget_ = w;
  applyGeometry();
}

// ---------------------------------------------------------------- clipboard

const ClassInfo& Clipboard::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpClipboard", &Object::staticClassInfo());
    using C = Clipboard;
    c->method<C>("create", [](C& c, Args&) { return c.self(); });
    c->method<C>("destroy", [](C& c, Args&) { c.close(); return c.self(); });
    c->method<C>("open", [](C& c, Args&) { return c.open(); });
    c->method<C>("close", [](C& c, Args&) { return c.close(); });
    c->method<C>("clear", [](C& c, Args&) { return c.clear(); });
    c->method<C>("getBuffer", [](C& c, Args&) { return c.getBuffer(); });
    c->method<C>("setBuffer", [](C& c, Args& a) { return c.setBuffer(a[0].text()); });
    c->method<C>("queryFormats", [](C& c, Args&) {
      // Format 1 is text; without text the array is empty.
      return c.getBuffer().isNil() ? Value::array() : Value::array({Value(1)});
    });
    return c;
  }();
  return *info;
}

bool Clipboard::open() {
  // Qt's clipboard can be used only once the application object exists, hence this call ahead of
  // each use.
  ensureApplication();
  open_ = true;
  return true;
}

bool Clipboard::close() {
  open_ = false;
  return true;
}

bool Clipboard::clear() {
  ensureApplication();
  QApplication::clipboard()->clear();
  return true;
}

Value Clipboard::getBuffer() const {
  ensureApplication();
  const QString t = QApplication::clipboard()->text();
  if (t.isEmpty()) return {};
  return Value(fromQ(t));
}

bool Clipboard::setBuffer(const Text& t) {
  ensureApplication();
  QApplication::clipboard()->setText(toQ(t));
  return true;
}

namespace clipboard {

std::optional<Text> text(int* refused) {
  ensureApplication();
  const QString t = QApplication::clipboard()->text();
  // Set before the early return, so the caller gets 0 for an empty clipboard as well.
  if (refused) *refused = 0;
  if (t.isEmpty()) return std::nullopt;
  std::string bytes;
  // Going by whole code points counts an emoji as one refused character, not as two surrogates. If
  // every character is refused, the result is an empty text, not nullopt.
  for (char32_t c : t.toUcs4()) {
    const int b = cp850::fromUnicode(c);
    if (b < 0) {
      if (refused) ++*refused;
      continue;
    }
    bytes += static_cast<char>(b);
  }
  return Text::fromBytes(std::move(bytes));
}

void setText(const Text& t) {
  ensureApplication();
  QApplication::clipboard()->setText(toQ(t));
}

void clear() {
  ensureApplication();
  QApplication::clipboard()->clear();
}

}  // namespace clipboard

}  // namespace rt::ui
