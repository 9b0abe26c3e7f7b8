// A small dialog built from the GUI runtime's parts, to look at under a real X server:
//   xvfb-run -s "-screen 0 800x600x24" build/tools/uidemo/uidemo [seconds]
// With seconds it closes itself after that time (for screenshots); without, the close button
// or Esc ends it.
#include <cstdlib>
#include <thread>

#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/menu.h"

using namespace rt;
using namespace rt::ui;

int main(int argc, char** argv) {
  ensureApplication();
  const double closeAfter = argc > 1 ? std::atof(argv[1]) : 0;
  setDesktopSize(800, 600);

  auto dlg = make<Dialog>(nullptr, nullptr, Point{80, 60}, Size{640, 470});
  dlg->setTitle(Text("Auftrag bearbeiten"));
  dlg->create();
  auto da = dlg->drawingArea();
  da->setColorBG(Value(color::Neutral));
  auto file = make<Menu>(dlg->menuBar());
  file->title = "~Datei";
  file->create();
  file->addItem(Value("~Neu"));
  file->addItem(Value());
  file->addItem(Value("~Beenden"));
  dlg->menuBar()->addItem({Value(ObjectPtr(file)), Value()});

  const int h = da->currentSize().h;
  auto label = [&](const WindowPtr& parent, int x, int y, const char* text) {
    auto s = make<Static>(parent, nullptr, Point{x, y}, Size{110, 22});
    s->options = textopt::Right | textopt::VCenter;
    s->setCaption(Value(text));
    s->create();
  };
  auto entry = [&](const WindowPtr& parent, int x, int y, int w, const char* text) {
    auto e = make<Sle>(parent, nullptr, Point{x, y}, Size{w, 22}, PresParams{{pp::Fg, Value(1)}, {pp::Bg, Value(0)}});
    e->bufferLength = 40;
    e->setData(Value(text));
    e->create();
    return e;
  };

  auto group = make<Static>(da, nullptr, Point{10, h - 150}, Size{360, 140}, PresParams{{pp::Font, Value("8.Arial kursiv")}});
  group->type = statictype::GroupBox;
  group->setCaption(Value("Verstorbener"));
  group->create();
  label(group, 5, 85, "Name:");
  auto first = entry(group, 120, 85, 220, "Müller");
  label(group, 5, 55, "Vorname:");
  entry(group, 120, 55, 220, "Hans-Jürgen");
  label(group, 5, 25, "Sterbedatum:");
  entry(group, 120, 25, 100, "14.12.2026");

  auto list = make<ListBox>(da, nullptr, Point{390, h - 150}, Size{230, 140});
  for (const char* t : {"Erdbestattung", "Feuerbestattung", "Seebestattung", "Baumbestattung", "Überführung"})
    list->addItem(Text(t));
  list->create();
  list->setData(Value(2));

  auto page1 = make<TabPage>(da, nullptr, Point{10, 50}, Size{610, h - 215});
  page1->setCaption(Value("~Auftraggeber"));
  page1->postOffset = 70;
  auto page2 = make<TabPage>(da, nullptr, Point{10, 50}, Size{610, h - 215});
  page2->setCaption(Value("~Rechnung"));
  page2->preOffset = 30;
  page2->postOffset = 40;
  page2->setMinimizedOnCreate(true);
  page1->create();
  page2->create();
  label(page1, 5, page1->currentSize().h - 70, "Anschrift:");
  entry(page1, 120, page1->currentSize().h - 70, 300, "Lindenstraße 12");
  label(page1, 5, page1->currentSize().h - 100, "Ort:");
  entry(page1, 120, page1->currentSize().h - 100, 300, "45127 Essen");
  auto check = make<CheckBox>(page1, nullptr, Point{120, page1->currentSize().h - 130}, Size{200, 22});
  check->setCaption(Value("~Vorsorgevertrag"));
  check->setData(Value(true));
  check->create();
  label(page2, 5, page2->currentSize().h - 70, "Betrag €:");
  entry(page2, 120, page2->currentSize().h - 70, 120, "1.250,00");
  auto activate = [&](std::shared_ptr<TabPage> on, std::shared_ptr<TabPage> off) {
    return Value(makeBlock([on, off](Args&) {
      off->minimize();
      on->maximize();
      return Value();
    }));
  };
  page1->setSlot("tabActivate", activate(page1, page2));
  page2->setSlot("tabActivate", activate(page2, page1));

  auto ok = make<PushButton>(da, nullptr, Point{400, 10}, Size{100, 26});
  ok->setCaption(Value("~OK"));
  ok->create();
  auto cancel = make<PushButton>(da, nullptr, Point{520, 10}, Size{100, 26});
  cancel->setCaption(Value("~Abbrechen"));
  cancel->create();
  ok->setSlot("activate", Value(makeBlock([dlg](Args&) {
    postAppEvent(ev::Close, {}, {}, dlg);
    return Value();
  })));
  cancel->setSlot("activate", ok->slot("activate"));
  setAppFocus(first);

  if (closeAfter > 0) {
    std::thread([dlg, closeAfter] {
      std::this_thread::sleep_for(std::chrono::duration<double>(closeAfter));
      postAppEvent(ev::Close, {}, {}, dlg);
    }).detach();
  }
  for (;;) {
    AppEventRecord e = appEvent();
    if (e.event == ev::Close && e.obj == dlg) break;
    if (e.event == ev::Keyboard && e.mp1.num() == key::Esc) break;
    dispatchAppEvent(e);
  }
  dlg->destroy();
  return 0;
}
