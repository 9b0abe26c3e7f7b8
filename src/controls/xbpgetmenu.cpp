/*
 * Runs the right-click menu that all entry fields share. On release of the button, the menu's
 * items are enabled to suit the clicked field, its selection slot is bound to that field, and it
 * pops up there. A choice comes back to the field's itemSelected as an item number.
 */
#include <cstdlib>

#include "controls/getmenu.h"
#include "controls/xbpgetn.h"
#include "rt/ui/menu.h"

namespace sv::controls {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Mark;

// refused may be null; otherwise it is written even when no text comes back.
std::optional<Text> clipboardText(bool* refused) {
  int lost = 0;
  std::optional<Text> t = rt::ui::clipboard::text(&lost);
  if (refused) *refused = lost > 0;
  return t;
}

void XbpGet::rbUp(rt::ui::Point p) {
  if (focusByRightClick_) {
    focusByRightClick_ = false;
    return;
  }
  if (!hasInputFocus()) return;
  enableMenuItems(*this);
  std::weak_ptr<XbpGet> weak = selfGet();
  rt::ui::Menu& menu = contextMenu();
  // Replaces the previous field's slot; the weak pointer keeps the lasting menu from holding a
  // closed field alive.
  menu.setSlot("itemSelected", Value(rt::makeBlock([weak](Args& a) -> Value {
                 if (auto f = weak.lock()) f->itemSelected(static_cast<int>(a[0].num()));
                 return Value{};
               })));
  menu.popUp(selfWindow(), p);
}

// ---------------------------------------------------------------- context menu

rt::ui::Menu& XbpGet::contextMenu() {
  // One menu for the whole program, never destroyed (not even after the application object at
  // exit); made again only if something destroyed it.
  static std::shared_ptr<rt::ui::Menu>& menu = *new std::shared_ptr<rt::ui::Menu>();
  if (!menu || menu->isDestroyed()) {
    menu = std::make_shared<rt::ui::Menu>(rt::ui::appDesktop());
    menu->title = Text("XbpGet Popup");
    menu->create();
    // Separators count as items 3 and 8; enableMenuItems and itemSelected rely on these positions.
    for (const char* caption : {"~Prüfen", "~Rückgängig", "", "~Ausschneiden", "~Kopieren",
                                "~Einfügen", "~Löschen", "", "Alles ~markieren"}) {
      if (*caption) menu->addItem(Value(caption));
      else menu->addItem(Value(), Value(), rt::ui::menuitem::Separator, 0);
    }
  }
  return *menu;
}

void XbpGet::enableMenuItems(XbpGet& f) {
  rt::ui::Menu& menu = contextMenu();
  // Undoes what the last field disabled.
  for (int i = 1; i <= menu.numItems(); ++i) menu.enableItem(i);
  const Mark m = f.queryMarked();
  // Marking leftwards puts end before start: 5 to 3 is 2 characters.
  const int marked = std::abs(m.end - m.start);
  if (!f.postBlock.isBlock() && !(f.engine && f.engine->type() == 'D')) menu.disableItem(1);
  if (!f.changed) menu.disableItem(2);
  if (marked == 0) {
    menu.disableItem(4);
    menu.disableItem(5);
    menu.disableItem(7);
  }
  // Also holds for an empty field, 0 of 0.
  if (marked == static_cast<int>(f.editBuffer().text().size())) menu.disableItem(9);
  std::optional<Text> clip = clipboardText();
  if (!clip || clip->empty()) menu.disableItem(6);
}

}  // namespace sv::controls
