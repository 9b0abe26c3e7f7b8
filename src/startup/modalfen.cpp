/*
 * Shows a text as centred lines in an application-modal window and waits in its own event loop
 * until a Close event arrives. The text is cut at semicolons first, because the widest line
 * decides the final width before the dialog is created. Keys and the OK button meet in one
 * activate block that posts the Close; the keys only record the answer beforehand. On the way out
 * the modal state, the dialog, the block and the previous focus are undone in that order.
 */
#include "startup/modalfen.h"

#include <algorithm>
#include <vector>

#include "dialogs/ozdialogv.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"

namespace sv::startup {

using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;

namespace {

constexpr int kLineStep = 30;
// Room a label keeps beside its text.
constexpr int kLabelPadding = 8;

// Fractions are cut off, and zero or negative numbers pass unchanged; only a value that is not a
// number gives the default.
int sizeArg(const Value& v, int dflt) { return v.isNumber() ? static_cast<int>(v.num()) : dflt; }

// Reads the selected work area at the moment of the call; with none there the text names record 0.
Text defaultText() {
  auto* a = rt::db::areas().find(rt::db::areas().selected());
  const std::uint32_t recno = a ? a->recNo() : 0;
  return Text("Datensatz ") + Text::fromUtf8(std::to_string(recno)) + Text(" ist z.Zt. gesperrt!");
}

}  // namespace

Text ModalFen(const Value& cString, const Value& cTitle, const Value& oDlg1, const Value& nXsize,
              const Value& nYsize) {
  Text rest = cString.isText() ? cString.text() : defaultText();
  const Text title = cTitle.isText() ? cTitle.text() : Text("A C H T U N G !");
  int w = sizeArg(nXsize, 300);
  const int h = sizeArg(nYsize, 300);
  // Vertical positions count from the bottom. With h = 300 this starts at 225, and since the step
  // is taken off before each label is placed, the labels sit at 195, 165, 135 and so on down
  // towards the button.
  int y = static_cast<int>(0.75 * h);

  std::vector<Text> lines;
  for (;;) {
    const auto sep = rest.view().find(';');
    const std::size_t n = sep == std::string_view::npos ? rest.size() : sep;
    // "a;b;;c" gives the lines a and b and leaves ";c", which becomes the answer unless a key
    // replaces it.
    if (n == 0) break;  // nothing left, or an empty line: the rest is not shown
    lines.push_back(Text::fromBytes(rest.bytes().substr(0, n)));
    rest = sep == std::string_view::npos ? Text() : Text::fromBytes(rest.bytes().substr(sep + 1));
  }

  // Centred on a box of the caller's size, 10 pixels above the middle.
  rt::ui::WindowPtr over = oDlg1.isObject() ? std::dynamic_pointer_cast<rt::ui::Window>(oDlg1.object()) : nullptr;
  if (!over) over = rt::ui::appDesktop();
  const Size os = over->currentSize();
  sv::dialogs::OZDialog::Init init;
  init.parent = rt::ui::appDesktop();
  // A drawing area passed as oDlg1 leads to its dialog through cargo, which this function also
  // sets on its own drawing area below.
  if (over->cargo.isObject()) init.owner = std::dynamic_pointer_cast<rt::ui::Window>(over->cargo.object());
  init.pos = Point{(os.w - w) / 2, (os.h - h + 20) / 2};
  init.size = Size{w, h};
  init.visible = false;
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  // The dialog font grows with the desktop; the window grows with it so that no line is cut, up
  // to the desktop's width.
  const Value font = dlg->presParam(rt::ui::pp::Font);
  if (font.isText()) {
    int widest = 0;
    for (const Text& line : lines) widest = std::max(widest, rt::ui::textWidth(font.text(), line));
    const int desktop = rt::ui::appDesktop()->clientSize().w;
    // The 40 matches the margins taken off each label's width: a widest line of 400 gives 448. The
    // desktop caps only the growth, so a larger width from the caller stays.
    w = std::max(w, std::min(widest + 40 + kLabelPadding, desktop));
  }
  // Centred again because w may have grown since the first position was worked out.
  dlg->setPosAndSize(Point{(os.w - w) / 2, (os.h - h + 20) / 2}, Size{w, h});
  dlg->setTitle(title);
  dlg->taskList = true;
  dlg->minButton = false;
  dlg->maxButton = false;
  dlg->create();
  const auto& da = dlg->drawingArea();
  da->setColorBG(Value(rt::ui::color::Neutral));
  rt::lang::PrivateFrame privates;
  privates.declare("oCB", Value(da));
  da->cargo = Value(dlg);
  const rt::ui::WindowPtr focusBefore = rt::ui::appFocus();

  for (const Text& text : lines) {
    y -= kLineStep;
    auto line = rt::ui::make<rt::ui::Static>(da, nullptr, Point{20, y}, Size{w - 40, kLineStep});
    line->options = rt::ui::textopt::Center | rt::ui::textopt::VCenter;
    line->setCaption(Value(text));
    line->create();
  }

  const Size as = da->currentSize();
  auto ok = rt::ui::make<rt::ui::PushButton>(da, nullptr, Point{(as.w - 72) / 2, 12}, Size{72, 24});
  ok->setCaption(Value("OK"));
  ok->tabStop = true;
  // Esc or Enter activates the button as well; whatever reaches it first closes the window, once,
  // so no second close event outlives the window and ends the caller's loop.
  bool closing = false;
  // Held weakly so that the button's block does not keep the dialog alive.
  std::weak_ptr<sv::dialogs::OZDialog> weakDlg = dlg;
  ok->setSlot("activate", Value(rt::makeBlock([&closing, weakDlg](rt::Args&) -> Value {
                if (closing) return {};
                closing = true;
                if (auto d = weakDlg.lock()) rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, d);
                return {};
              })));
  ok->create();

  dlg->setModalState(rt::ui::modal::Application);
  dlg->show();
  rt::ui::setAppFocus(dlg);

  // Stands when the window is closed by a mouse click on OK.
  Text result = rest;
  for (;;) {
    rt::ui::AppEventRecord e = rt::ui::appEvent();
    if (e.event == rt::ui::ev::Keyboard) {
      const int key = static_cast<int>(e.mp1.num());
      if (key == rt::ui::key::Esc || key == rt::ui::key::Enter || key == rt::ui::key::F10) {
        result = key == rt::ui::key::Esc ? Text("ESC") : Text("!");
        rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, ok);
      }
    }
    // Dispatched before the test for Close, so the window still receives the event that ends the
    // loop.
    rt::ui::dispatchAppEvent(e);
    if (e.event == rt::ui::ev::Close) break;
  }

  dlg->setModalState(rt::ui::modal::None);
  dlg->destroy();
  ok->setSlot("activate", Value());  // the block refers to this frame
  if (focusBefore && !focusBefore->isDestroyed()) rt::ui::setAppFocus(focusBefore);
  return rt::rTrim(result);
}

void registerModalFen() {
  rt::lang::registerFunction("ModalFen", [](rt::Args& a) { return Value(ModalFen(a[0], a[1], a[2], a[3], a[4])); });
}

}  // namespace sv::startup
