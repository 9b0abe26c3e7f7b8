#pragma once
// The pop-up menu ("XbpMenu"): a title, items with a "~" before the shortcut letter, separators,
// enabling by index, and one itemSelected callback. Choosing an item posts the item-selected
// event to the menu; the loop that reads it runs the item's block and the itemSelected slot.
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

namespace menuitem {
constexpr int Separator = 4;  // item style of a separator
}

class Menu : public Window {
 public:
  explicit Menu(WindowPtr parent = nullptr, WindowPtr owner = nullptr, PresParams pp = {});
  static const ClassInfo& staticClassInfo();  // "XbpMenu"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Text title;

  // caption NIL (or style Separator): a separator. Answers the number of items.
  int addItem(const Value& caption, const Value& block = {}, int style = 0, int attribute = 0);
  int numItems() const { return static_cast<int>(items_.size()); }
  // 1-based; false for an index without an item.
  bool enableItem(int n);
  bool disableItem(int n);
  bool isItemEnabled(int n) const;
  Text itemCaption(int n) const;

  // Opens the menu at pos inside win (runtime coordinates) without waiting for the choice.
  bool popUp(const WindowPtr& win, Point pos);
  bool isOpen() const;
  // What the last popUp opened over (tests).
  WindowPtr poppedUpOver() const { return over_.lock(); }
  // Picks item n as the user would (tests, and keyboard shortcuts): posts the event.
  bool select(int n);

  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  // Runs the item's block, then the itemSelected slot, each with (n, NIL, self).
  virtual void itemSelected(int n);

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  struct Item {
    Value caption, block;
    int style = 0, attribute = 0;
    bool enabled = true;
  };
  void rebuild();
  std::vector<Item> items_;
  std::weak_ptr<Window> over_;
};

// The text clipboard.
namespace clipboard {
// The clipboard's text in code page 850, nullopt when it holds no text. Characters the code page
// lacks are left out and counted in *refused.
std::optional<Text> text(int* refused = nullptr);
void setText(const Text& t);
void clear();
}  // namespace clipboard

}  // namespace rt::ui
