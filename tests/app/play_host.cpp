// The program as ombrax runs it, with a stand-in for the case window: a small dialog of the
// runtime's controls and an event loop of the case window's kind (list events read by the loop, a
// close questioned, a button whose program asks and tells), `Zusatz()`, a second modal dialog with
// a loop of its own, and `Waehle()`, which opens the file, font or printer dialog. The play scripts
// of tests/app/play_test.cpp drive it.
#include "app/ombrax.h"
#include "dialogs/ozdialogv.h"
#include "rt/lang/lang.h"
#include "rt/print/printer.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"

namespace {

namespace ui = rt::ui;
using rt::Text;
using rt::Value;

std::shared_ptr<sv::dialogs::OZDialog> makeDialog(const Text& title, ui::Point pos, ui::Size size) {
  sv::dialogs::OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = ui::appWindow();
  init.pos = pos;
  init.size = size;
  init.visible = false;
  auto dlg = sv::dialogs::OZDialog::make(init);
  dlg->setTitle(title);
  dlg->create();
  dlg->drawingArea()->cargo = Value(dlg);
  return dlg;
}

template <class T>
std::shared_ptr<T> control(const std::shared_ptr<sv::dialogs::OZDialog>& dlg, ui::Point pos, ui::Size size,
                           const char* cargo) {
  auto da = dlg->drawingArea();
  auto w = std::make_shared<T>(da, da, pos, size);
  if (cargo) w->cargo = Value(Text::fromUtf8(cargo));
  return w;
}

Text before(const Text& item, char c) {
  const std::size_t at = item.bytes().find(c);
  return Text::fromBytes(item.bytes().substr(0, at));
}

// Zusatz(): a modal dialog with one entry and OK; answers the entry's text when closed.
Value zusatz(rt::Args&) {
  auto dlg = makeDialog(Text::fromUtf8("Zusatz"), {60, 60}, {300, 160});
  auto entry = control<ui::Sle>(dlg, {20, 60}, {200, 24}, "zusatz");
  entry->create();
  auto ok = control<ui::PushButton>(dlg, {20, 20}, {80, 24}, "~OK");
  ok->setCaption(Value(Text::fromUtf8("~OK")));
  ok->create();
  dlg->addEditControl(entry);
  dlg->setModalState(ui::modal::Application);
  dlg->show();
  ui::setAppFocus(entry);
  for (;;) {
    const ui::AppEventRecord e = ui::appEvent();
    if (e.event == ui::ev::Activate && e.obj == ok) ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
    if (e.event == ui::ev::Close && e.obj == dlg) break;
    ui::dispatchAppEvent(e);
  }
  const Text said = entry->text();
  dlg->setModalState(ui::modal::None);
  dlg->destroy();
  return Value(said);
}

Value standInCaseWindow(rt::Args& a) {
  rt::lang::PrivateFrame frame;
  frame.declare("cStand", Value(Text::fromUtf8("Platzhalter")));
  auto dlg = makeDialog(a[0].text(), {10, 10}, {460, 360});
  frame.declare("oCB", Value(ui::WindowPtr(dlg->drawingArea())));

  auto label = control<ui::Static>(dlg, {10, 280}, {80, 20}, nullptr);
  label->setCaption(Value(Text::fromUtf8("~Name:  ")));
  label->create();
  auto name = control<ui::Sle>(dlg, {100, 280}, {200, 24}, "name");
  name->create();
  auto ort = control<ui::Sle>(dlg, {100, 250}, {200, 24}, "~Ort");
  ort->create();
  auto nummer = control<ui::Sle>(dlg, {100, 220}, {100, 24}, nullptr);
  nummer->setName(Value(7));
  nummer->create();
  auto memo = control<ui::Mle>(dlg, {100, 150}, {200, 60}, nullptr);
  memo->setName(Value(9));
  memo->create();
  auto list = control<ui::ListBox>(dlg, {310, 150}, {140, 150}, "liste");
  list->create();
  for (const char* item : {"  1234 - Muster", "  1235 - Beispiel", "  1236 - Probe"}) list->addItem(Text::fromUtf8(item));
  auto pruefen = control<ui::PushButton>(dlg, {100, 100}, {90, 24}, "~Prüfen");
  pruefen->setCaption(Value(Text::fromUtf8("~Prüfen")));
  pruefen->create();
  auto mehr = control<ui::PushButton>(dlg, {200, 100}, {90, 24}, "Mehr");
  mehr->setCaption(Value(Text::fromUtf8("Mehr")));
  mehr->create();
  auto aus = control<ui::PushButton>(dlg, {300, 100}, {90, 24}, "Aus");
  aus->setCaption(Value(Text::fromUtf8("Aus")));
  aus->create();
  aus->disable();
  // The list order differs from the order on the page.
  for (const auto& c : std::initializer_list<ui::WindowPtr>{name, memo, ort, nummer}) dlg->addEditControl(c);

  dlg->setModalState(ui::modal::Application);
  dlg->show();
  ui::setAppFocus(name);
  for (;;) {
    const ui::AppEventRecord e = ui::appEvent();
    if (e.event == ui::ev::Close && e.obj == dlg) {
      if (ui::confirmBox(dlg, Text::fromUtf8("Programm beenden?"), Text::fromUtf8("Ende")) == ui::mb::AnsYes) break;
      continue;
    }
    if (e.obj == list && (e.event == ui::ev::ItemMarked || e.event == ui::ev::ItemSelected)) {
      const auto marked = list->marked();
      if (!marked.empty()) {
        const Text item = list->getItem(marked.front());
        (e.event == ui::ev::ItemMarked ? nummer : ort)->setData(Value(before(item, '-')));
      }
    }
    if (e.event == ui::ev::Activate && e.obj == pruefen &&
        ui::confirmBox(dlg, Text::fromUtf8("Eingaben prüfen?"), Text::fromUtf8("Prüfen")) == ui::mb::AnsYes)
      ui::msgBox(Text::fromUtf8("Name: ") + name->text(), Text::fromUtf8("Ergebnis"));
    if (e.event == ui::ev::Activate && e.obj == mehr) {
      rt::Args none;
      ort->setData(zusatz(none));
    }
    ui::dispatchAppEvent(e);
  }
  dlg->setModalState(ui::modal::None);
  dlg->destroy();
  return {};
}

// Waehle("datei" | "schrift" | "drucker"): the file, font or printer dialog; answers the choice,
// or "abgebrochen".
Value waehle(rt::Args& a) {
  std::optional<std::string> chosen;
  const std::string what = a[0].text().toUtf8();
  if (what == "datei") {
    ui::FileRequest r;
    r.title = Text::fromUtf8("Brief öffnen");
    chosen = ui::dialogService().chooseFile(r);
  } else if (what == "schrift") {
    if (auto f = ui::dialogService().chooseFont(Text("10.Arial"), nullptr)) chosen = f->toUtf8();
  } else {
    chosen = rt::print::choosePrinter();
  }
  return Value(Text::fromUtf8(chosen.value_or("abgebrochen")));
}

}  // namespace

int main(int argc, char** argv) {
  return sv::app::runOmbrax(argc, argv, [] {
    rt::lang::registerFunction("bestp", standInCaseWindow);
    rt::lang::registerFunction("Zusatz", zusatz);
    rt::lang::registerFunction("Waehle", waehle);
  });
}
