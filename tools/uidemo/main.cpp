// A dialog of the system's kind, built in code, to look at and drive under a real X server:
//   xvfb-run -s "-screen 0 800x600x24" build/tools/uidemo/uidemo [seconds]
// Labels, group box, tab pages and buttons carry "~" letters: Alt with the letter goes to the
// control (a page behind comes to the front first), from whatever has the focus. Enter moves
// through the entries, the list and the check box (the dialog's key controls); the photo
// field is framed and can be dragged or resized with the mouse. F9 types "   123". With seconds
// it closes itself after that time; without, the close button or Esc ends it.
#include <cstdlib>
#include <thread>

#include "controls/flexstatic.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/menu.h"

using namespace rt;
using namespace rt::ui;

int main(int argc, char** argv) {
  ensureApplication();
  const double closeAfter = argc > 1 ? std::atof(argv[1]) : 0;
  setDesktopSize(800, 600);

  auto dlg = sv::dialogs::OZDialog::make({.pos = Point{80, 60}, .size = Size{640, 470}});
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

  std::vector<WindowPtr> keyed;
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
    keyed.push_back(e);
    return e;
  };

  auto group = make<Static>(da, nullptr, Point{10, h - 150}, Size{360, 140}, PresParams{{pp::Font, Value("8.Arial kursiv")}});
  group->type = statictype::GroupBox;
  group->setCaption(Value("~Verstorbener"));
  group->create();
  label(group, 5, 85, "~Name:");
  auto first = entry(group, 120, 85, 220, "Müller");
  label(group, 5, 55, "V~orname:");
  entry(group, 120, 55, 220, "Hans-Jürgen");
  label(group, 5, 25, "Sterbe~datum:");
  entry(group, 120, 25, 100, "14.12.2026");

  label(da, 390, h - 34, "Bestattungs~art:");
  auto list = make<ListBox>(da, nullptr, Point{390, h - 150}, Size{230, 112});
  for (const char* t : {"Erdbestattung", "Feuerbestattung", "Seebestattung", "Baumbestattung", "Überführung"})
    list->addItem(Text(t));
  list->create();
  list->setData(Value(2));
  keyed.push_back(list);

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
  const int ph = page1->currentSize().h;
  label(page1, 5, ph - 70, "An~schrift:");
  entry(page1, 120, ph - 70, 300, "Lindenstraße 12");
  label(page1, 5, ph - 100, "Or~t:");
  entry(page1, 120, ph - 100, 300, "45127 Essen");
  auto check = make<CheckBox>(page1, nullptr, Point{120, ph - 130}, Size{200, 22});
  check->setCaption(Value("Vorsorge~vertrag"));
  check->setData(Value(true));
  check->create();
  keyed.push_back(check);
  // A photo field the user may move and size: framed from the start.
  auto photo = make<Static>(page1, nullptr, Point{450, ph - 130}, Size{120, 80});
  photo->type = statictype::Text;
  photo->options = textopt::Center | textopt::VCenter;
  photo->setCaption(Value("Foto"));
  photo->setColorBG(Value(color::White));
  photo->create();
  sv::controls::SelectPart(photo);
  label(page2, 5, ph - 70, "~Betrag €:");
  entry(page2, 120, ph - 70, 120, "1.250,00");
  label(page2, 5, ph - 100, "~Zahlungsziel:");
  entry(page2, 120, ph - 100, 120, "30 Tage");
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
  cancel->setCaption(Value("Abbre~chen"));
  cancel->create();
  ok->setSlot("activate", Value(makeBlock([dlg](Args&) {
    postAppEvent(ev::Close, {}, {}, dlg);
    return Value();
  })));
  cancel->setSlot("activate", ok->slot("activate"));

  for (const auto& w : keyed) dlg->addKeyControl(w);
  dlg->initShortCuts(da);
  sv::dialogs::__SETFUNCTION(9, Text("   123"));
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
    // The accelerators from whatever has the focus (a page, a button), not only from the entries.
    if (e.event == ev::Keyboard && dlg->handleShortcut(int(e.mp1.num()))) continue;
    dispatchAppEvent(e);
  }
  dlg->destroy();
  return 0;
}
