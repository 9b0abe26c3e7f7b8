// Not a test: a program that returns from main with windows still open, for the window tests.
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"

int main() {
  using namespace rt::ui;
  ensureApplication();
  setDesktopSize(800, 600);
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{10, 10}, Size{300, 200});
  auto entry = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{5, 5}, Size{100, 20});
  setAppFocus(entry);
  processQtEvents();
  postAppEvent(ev::User, {}, {}, dlg);
  return 0;
}
