#pragma once
// Menu bars, menus and context menus, and the text clipboard. Items are 1-based; an item is
// {caption, block [, style [, attributes]]} where the caption is a text with "~" before the
// shortcut letter or a submenu; a NIL caption or the separator style makes a separator. Choosing
// an item posts the item-selected event; when the loop dispatches it, the item's block runs with
// (nItem, NIL, menu), or, without a block, the menu's itemSelected slot.
#include <optional>
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

class Dialog;

namespace menustyle {
constexpr int Text = 1, Separator = 4;
}
namespace menuitem {
constexpr int Separator = menustyle::Separator;
}
namespace menuattr {
constexpr int Checked = 1, Disabled = 2;
}

class MenuBar : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();  // "XbpMenuBar"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  struct Item {
    Value caption;  // text, or a Menu object
    Value block;
    int style = menustyle::Text;
    int attributes = 0;
  };
  // From a program text's {caption, block, style, attributes} array.
  static Item itemFrom(const Value& v);

  int addItem(const Item& item);  // answers the item count
  int addItem(const Value& caption, const Value& block = {}, int style = 0, int attribute = 0);
  Text itemCaption(int pos) const;
  bool insItem(int pos, const Item& item);
  bool delItem(int pos);
  bool setItem(int pos, const Item& item);
  std::optional<Item> getItem(int pos) const;
  int numItems() const { return int(items_.size()); }
  bool enableItem(int pos);
  bool disableItem(int pos);
  bool isItemEnabled(int pos) const;
  bool checkItem(int pos, bool on = true);
  bool isItemChecked(int pos) const;

  // Picks item n as the user would (tests, keyboard shortcuts): posts the event; false for a
  // disabled item or a separator.
  bool select(int pos);

  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  // Runs the item's block, then the itemSelected slot, each with (n, NIL, self).
  virtual void itemSelected(int pos);

  void create() override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void applyGeometry() override {}
  virtual void rebuild();
  std::vector<Item> items_;
};

class Menu : public MenuBar {
 public:
  using MenuBar::MenuBar;
  static const ClassInfo& staticClassInfo();  // "XbpMenu"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Text title;  // the caption of the menu in its menu bar, or the context menu's title
  // Shows the menu as a context menu at pos within w (runtime coordinates); returns at once, the
  // choice arrives as an event.
  bool popUp(const WindowPtr& w, Point pos);
  bool isOpen() const;
  // What the last popUp opened over (tests).
  WindowPtr poppedUpOver() const { return over_.lock(); }

 protected:
  QWidget* createWidget(QWidget* qtParent) override;

 private:
  std::weak_ptr<Window> over_;
};

// The text clipboard ("XbpClipboard"): open, getBuffer(1) for text, setBuffer(text, 1), close.
class Clipboard : public Object {
 public:
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  bool open();
  bool close();
  bool clear();
  // NIL when the clipboard holds no text.
  Value getBuffer() const;
  bool setBuffer(const Text& t);

 private:
  bool open_ = false;
};

// The text clipboard as functions.
namespace clipboard {
// The clipboard's text in code page 850, nullopt when it holds no text. Characters the code page
// lacks are left out and counted in *refused.
std::optional<Text> text(int* refused = nullptr);
void setText(const Text& t);
void clear();
}  // namespace clipboard

}  // namespace rt::ui
