/*
 * Runs a whole modal print dialog from window creation to its own event loop. The page view fills
 * the left half, the parameter form the right, and a strip above the form holds the copies spin
 * button and the end buttons. One Dialog object ties them together: BPreview owns it, the buttons'
 * blocks reach it weakly, and keys and buttons mostly post events that the loop then picks up. The
 * loop ends on a close event. Whether the caller prints afterwards is told by aBlattG alone, which
 * is emptied in place to say no.
 */
#include "printing/bpreview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/xbpgetcn.h"
#include "controls/xbpgetspin.h"
#include "dialogs/ozdialogv.h"
#include "printing/blattdrg.h"
#include "printing/blattfa.h"
#include "printing/preview.h"
#include "printing/sheetrows.h"
#include "printing/xbppreview.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::printing {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
namespace ui = rt::ui;
namespace key = rt::ui::key;

namespace {

using rt::lang::variableOrNil;
Value var(std::string_view name) { return variableOrNil(name); }
// Only a logical false switches the option off; a variable that is missing or holds something else
// counts as true.
bool flag(std::string_view name) {
  const Value v = var(name);
  return !v.isLogical() || v.logical();
}

int Int(double v) { return static_cast<int>(std::trunc(v)); }
Point at(double x, double y) { return ui::pointFrom(Value::array({Value(x), Value(y)})); }
Size sized(double w, double h) { return ui::sizeFrom(Value::array({Value(w), Value(h)})); }

// The keys of the loop, in the runtime's encoding.
constexpr int kShiftRight = key::Shift + key::Right, kShiftLeft = key::Shift + key::Left;
constexpr int kShiftDown = key::Shift + key::Down, kShiftUp = key::Shift + key::Up;
constexpr int kCtrlPadPlus = key::Ctrl + key::Virtual + 107, kCtrlPadMinus = key::Ctrl + key::Virtual + 109;
constexpr int kShiftPgUp = key::Shift + key::PgUp, kShiftPgDn = key::Shift + key::PgDn;

// Everything the dialog's blocks and its loop share; the blocks hold it weakly.
struct Dialog {
  Value aBlattG;
  std::shared_ptr<dialogs::OZDialog> dlg;
  std::shared_ptr<XbpPreview> view;
  std::shared_ptr<BlattFA> form;
  std::shared_ptr<controls::XbpGetSpinbutton> spin;
  std::shared_ptr<ui::PushButton> print1, printAll, endNoPrint, endPrint;
  // From lVor. When false the view gets no block to draw with, and the scroll, zoom and page keys
  // have nothing to act on.
  bool pages = false;

  // The array is cleared in place, not replaced, since the caller looks at its own list
  // afterwards.
  void emptyRows() {
    if (aBlattG.isArray()) aBlattG.arr().clear();
  }
  // Only posts: the statements after it still run, and the dialog lives on until the loop meets
  // the event.
  void close() { ui::postAppEvent(ui::ev::Close); }
  void focusBack() {
    if (auto w = var("oFocSle").as<ui::Window>(); w && !w->isDestroyed()) ui::setAppFocus(w);
  }
  std::shared_ptr<ui::TabPage> tab(int n) const { return std::dynamic_pointer_cast<ui::TabPage>(form->page(n)); }
  // The page in front is the one not minimized. A page that does not exist counts as not shown.
  bool shown(int n) const {
    auto t = tab(n);
    return t && !t->isMinimized();
  }
  // Takes effect only when the loop dispatches the event, so shown() still gives the old answer
  // right after this call.
  void activateTab(int n) const {
    if (auto t = tab(n)) ui::postAppEvent(ui::ev::TabActivate, {}, {}, t);
  }
  void post(int event, const std::shared_ptr<ui::Window>& w, Value mp1 = {}, Value mp2 = {}) const {
    if (w) ui::postAppEvent(event, std::move(mp1), std::move(mp2), w);
  }
  // Focus moves first, because leaving an entry is what has its value taken back. The button's
  // block then just closes, leaving the rows filled.
  void endWithPrint() {
    ui::setAppFocus(endPrint);
    post(ui::ev::Activate, endPrint);
  }
  // The copies entry of the form: the first entry whose cargo begins with "cAnz".
  std::shared_ptr<ui::DataWindow> copiesEntry() const {
    for (const Value& e : form->SingleZeile.arr())
      if (auto w = e.as<ui::DataWindow>(); w && begins(w->cargo, "cAnz")) return w;
    return nullptr;
  }

  // Answers whether the key goes no further.
  bool key(int k);
  // Sets skip only when the user cancels, so the caller has to start it as false.
  void endQuestion(bool& skip);
};

// Called by the loop before it dispatches a keyboard event. On false the key is dispatched as
// well, so PgUp both turns the tab page and reaches the focused control.
bool Dialog::key(int k) {
  switch (k) {
    case kShiftRight:
    case kShiftLeft:
    case kShiftDown:
    case kShiftUp:
      if (!pages) return false;
      // The second element gives the direction: 2 for right and down, 1 for left and up.
      // Shift+Down thus sends {nil, 2} to the vertical bar.
      post(ui::ev::Scroll, k == kShiftRight || k == kShiftLeft ? view->hScroll : view->vScroll,
           Value::array({Value(), Value(k == kShiftRight || k == kShiftDown ? 2 : 1)}), Value(true));
      return true;
    case kCtrlPadPlus:
    case kCtrlPadMinus:
      // These keys are swallowed even without pages, unlike '*' and '_' below, which are typeable
      // characters and then pass on to the control.
      if (pages) post(ui::ev::Activate, k == kCtrlPadPlus ? view->oZoomG : view->oZoomK);
      return true;
    case '*':
    case '_':
      if (!pages) return false;
      post(ui::ev::Activate, k == '*' ? view->oZoomG : view->oZoomK);
      return true;
    case kShiftPgUp:
    case kShiftPgDn:
      if (!pages) return false;
      post(ui::ev::Activate, k == kShiftPgUp ? view->oPrevPage : view->oNextPage);
      return true;
    case key::PgUp:
      // Goes round backwards, 1 to 3 to 2 to 1. Reaching page 1 also puts the focus on the first
      // entry, if there is one.
      if (shown(1)) {
        activateTab(3);
      } else if (shown(2)) {
        activateTab(1);
        if (!form->SingleZeile.arr().empty()) ui::setAppFocus(form->SingleZeile.arr().front().as<ui::Window>());
      } else if (shown(3)) {
        activateTab(2);
      }
      return false;
    case key::PgDn:
      if (shown(1)) {
        activateTab(2);
      } else if (shown(2)) {
        // Page 2 does not lead on to page 3: PgDn here asks whether to end. Cancelling holds the
        // key back, the other answers let it through.
        bool skip = false;
        endQuestion(skip);
        return skip;
      } else if (shown(3)) {
        activateTab(1);
      }
      return false;
    case key::Up:
    case key::ShiftTab:
      // A control scrolled away above takes no focus: it comes back first.
      if (auto before = previousControl(ui::appFocus()); before && !before->visibleOnCreate()) scrollIntoView(before);
      return false;
    case key::F10:
      endWithPrint();
      return false;
    case key::Esc:
      // Not passed on: the focus controller would post a close of its own, which would outlive
      // the dialog and end the caller's loop.
      emptyRows();
      close();
      return true;
    default:
      return false;
  }
}

// The answer also goes into the private nFlucht that BPreview declares. Cancel returns the focus
// to page 2, No ends with emptied rows, and whatever else comes back ends with printing.
void Dialog::endQuestion(bool& skip) {
  const int nFlucht = ui::confirmBox(var("oCB").as<ui::Window>(), Text("Mit Druck? J/N"), Text("Beenden:"),
                                     ui::mb::YesNoCancel, ui::mb::IconQuestion);
  rt::lang::setVariable("nFlucht", Value(nFlucht));
  if (nFlucht == ui::mb::AnsCancel) {
    if (auto t = tab(2)) ui::setAppFocus(t);
    skip = true;
  } else if (nFlucht == ui::mb::AnsNo) {
    // Focus leaves the entry before the rows are emptied, so that the taking back of its values
    // does not come after the clearing.
    ui::setAppFocus(endPrint);
    emptyRows();
    close();
  } else {
    endWithPrint();
  }
}

// The action is kept in the button's slot and the Dialog holds the button, so an action must
// capture the Dialog weakly; a shared pointer would close a cycle and neither would be freed.
std::shared_ptr<ui::PushButton> button(const std::shared_ptr<ui::IWindow>& area, const std::shared_ptr<ui::Window>& owner,
                                       Point pos, Size size, const char* caption, std::function<void()> act) {
  auto b = std::make_shared<ui::PushButton>(area, owner, pos, size);
  b->setCaption(Value(caption));
  b->tabStop = true;
  b->setSlot("activate", Value(rt::makeBlock([act = std::move(act)](Args&) -> Value {
               act();
               return {};
             })));
  b->create();
  return b;
}

}  // namespace

void BPreview(const Value& aBlattG, const Value& oDlg1, const Value& cCP, const Value& aSchrift, const Value& aParamG,
              int nOrientierung) {
  const Size desktop = ui::appDesktop()->currentSize();
  const double nV = sv::dialogs::screenScale();
  const double nBz = 20 * nV;
  // Declared before the End guard below and so destroyed after it: the guard can still find oCtrl
  // by name, also when an error unwinds the function.
  rt::lang::PrivateFrame privates;
  privates.declare("oFocSle");
  privates.declare("oVODA");
  // This one list is shared by the spin button's block, the page view and the form.
  const Value params = previewParameters(aParamG);
  const bool pages = flag("lVor");

  auto p = std::make_shared<Dialog>();
  p->aBlattG = aBlattG;
  p->pages = pages;
  std::weak_ptr<Dialog> weak = p;

  dialogs::OZDialog::Init init;
  init.parent = ui::appDesktop();
  // A caller's drawing area carries its dialog as cargo, which becomes the owner here. This dialog
  // sets the same cargo on its own area below, so it can be a caller in turn.
  if (auto caller = oDlg1.as<ui::Window>()) init.owner = caller->cargo.as<ui::Window>();
  init.pos = Point{10, Int(30 * nV)};
  // On a desktop of 1280 by 1024 at scale 1 this gives 1250 by 994, reaching from 10 to 1260
  // across and from 30 to 1024 in height.
  init.size = Size{Int(desktop.w - 30 * nV), Int(desktop.h - 30 * nV)};
  init.visible = false;
  p->dlg = dialogs::OZDialog::make(std::move(init));
  auto& dlg = p->dlg;
  dlg->borderStyle = 9;
  const auto title = [&dlg] {
    const Value printer = var("cDruckerName");
    dlg->setTitle(Text("Vorschau-Dialog  - Ausdruck auf ") + (printer.isText() ? printer.text() : Text()));
  };
  title();
  dlg->minButton = false;
  dlg->maxButton = false;
  dlg->taskList = true;
  dlg->create();
  const auto da = dlg->drawingArea();
  // The dialog's face: the window below never shows in its empty parts.
  da->setColorBG(Value(static_cast<double>(ui::color::SysDialogBg)));
  rt::lang::setVariable("oVODA", Value(da));
  da->cargo = Value(dlg);
  const Size va = da->currentSize();
  const double W = va.w, H = va.h;

  // Whatever way the dialog ends, an error too, it goes and takes its blocks with it.
  struct End {
    std::shared_ptr<Dialog> p;
    bool done = false;
    // Runs once, by the call after the loop or by the destructor. The modal state and the get
    // controller go before the dialog they belong to.
    void operator()() {
      if (done) return;
      done = true;
      auto keep = p->dlg;
      if (keep->isAlive() && keep->modalState() != ui::modal::None) keep->setModalState(ui::modal::None);
      if (auto c = var("oCtrl").as<controls::XbpGetController>(); c && !c->isDestroyed()) c->destroy();
      // Once: a close button has destroyed it already.
      keep->destroy();
      if (p->form) p->form->Vorschau = Value();
      // The view and the form refer to each other; without cutting both links neither would be
      // freed.
      if (p->view) p->view->oParameter = Value();
    }
    ~End() { (*this)(); }
  } end{p};

  // The orientation divides the height: with H at 800, 1 gives a view 800 high and 2 one of 400.
  p->view = XbpPreview::make(da, dlg, Point{0, 0}, sized(W / 2, H / nOrientierung), {}, true, nOrientierung);
  auto& view = p->view;
  // The page view may just have asked for the printer.
  title();
  view->aBlatt = aBlattG;
  view->aParam = params;
  view->cCP = cCP;
  view->aSchrift = aSchrift;
  if (pages)
    view->drawBlock = Value(rt::makeBlock(
        [](Args& a) -> Value { return Vorschau_Ausgabe(a[0], a[3], a[4], a[5], a[6], a[7]); }));
  view->create();

  // The copies: spin button, nAnz, the "cAnz" row, cAnz and the form's "cAnz" entry in step.
  p->spin = std::make_shared<controls::XbpGetSpinbutton>(da, dlg, at(W / 2 + 10 * nV, H - 30 * nV),
                                                         sized(30 * nV, 20 * nV));
  auto& spin = p->spin;
  spin->create();
  spin->setNumLimits(0, kMostCopies);
  privates.declare("oSpin", Value(spin));
  // Works both ways: without an argument it reads nAnz, with one it writes it. A count of 3 is
  // also stored as the text "3" in the first "cAnz" row and in cAnz; with no such row, cAnz stays
  // as it was.
  spin->dataLink = Value(rt::makeBlock([params](Args& a) -> Value {
    if (!a.given(0)) return var("nAnz");
    const Value x = a[0];
    rt::lang::setVariable("nAnz", x);
    const Text count = rt::str(x, 1);
    for (const Value& row : params.arr())
      if (same(element(row, col::feld), "cAnz")) {
        setElement(row, col::text, Value(count));
        rt::lang::setVariable("cAnz", Value(count));
        break;
      }
    return x;
  }));
  // getData stores the count through the data link first, so the nAnz read for the form's entry is
  // already the new one.
  const Value sync = Value(rt::makeBlock([weak](Args&) -> Value {
    auto p = weak.lock();
    if (!p || p->spin->isDestroyed()) return {};
    p->spin->getData();
    if (auto entry = p->copiesEntry()) entry->setData(Value(rt::str(var("nAnz"), 1)));
    return {};
  }));
  spin->setSlot("endSpin", sync);
  spin->setSlot("keyboard", sync);
  dlg->addEditControl(spin);

  // The strip is 20 high and starts 30 below the top edge, while the form further down is H - 40
  // high, which leaves 10 between them, all scaled.
  const double y = H - 30 * nV;
  // 60 wide as drawn for a narrow face; wider where the captions need it (a small screen), so
  // that each shows whole, the gaps between them kept.
  int widest = 0;
  // These are the button captions below without their shortcut tildes; a changed caption has to be
  // changed here too.
  for (const char* caption : {"Druck 1Seite", "Druck Alles", "Ende/oDr", "Ende+Druck"})
    widest = std::max(widest, ui::textWidth(Text("8.Arial"), Text(caption)));
  const double bw = std::max(60 * nV, widest + 16.0);
  // The row keeps its place right of the copies' spin while it fits; it moves left, and the gaps
  // narrow, before the last button would leave the window.
  const double spinEnd = W / 2 + 45 * nV, right = W - 8 * nV;
  // At scale 1 with W 700 and buttons 70 wide, spinEnd is 395 and right 692: the gap becomes 17 /
  // 3, the row starts at 395 and the last button ends at 692. std::clamp needs its bounds in
  // order, so the scale must be at least 0.2.
  const double gap = std::clamp((right - spinEnd - 4 * bw) / 3, 4.0, 20 * nV);
  const double first = std::max(spinEnd, std::min(W / 2 + 60 * nV, right - 4 * bw - 3 * gap));
  const Size bs = sized(bw, 20 * nV);
  const auto x = [&](int n) { return first + n * (bw + gap); };
  // Places are fixed by number: without lVorH the first two stay blank and the end buttons do not
  // move up.
  if (flag("lVorH")) {
    p->print1 = button(da, dlg, at(x(0), y), bs, "~Druck 1Seite", [weak] {
      if (auto p = weak.lock()) {
        p->view->print(p->view->pageNo());
        p->focusBack();
      }
    });
    dlg->addEditControl(p->print1);
    p->printAll = button(da, dlg, at(x(1), y), bs, "Druck ~Alles", [weak] {
      if (auto p = weak.lock()) {
        p->view->print();
        p->focusBack();
      }
    });
    dlg->addEditControl(p->printAll);
  }
  // Emptying the rows is all that sets this button apart from the next one, which closes with the
  // rows intact.
  p->endNoPrint = button(da, dlg, at(x(2), y), bs, "Ende/~oDr", [weak] {
    if (auto p = weak.lock()) {
      p->emptyRows();
      p->close();
    }
  });
  dlg->addEditControl(p->endNoPrint);
  p->endPrint = button(da, dlg, at(x(3), y), bs, "Ende+Druc~k", [weak] {
    if (auto p = weak.lock()) p->close();
  });
  dlg->addEditControl(p->endPrint);

  p->form = BlattFA::make({da, dlg, at(W / 2, 0), sized(0.49 * W, H - 40 * nV), true, aBlattG, params});
  auto& form = p->form;
  form->Vorschau = Value(view);
  form->create(dlg, nBz);
  for (const Value& c : form->editControls.arr())
    if (c.isObject()) dlg->addEditControl(c.object());
  // The view now works on the form's own lists, so rows that the form rebuilds are the ones it
  // lays out.
  view->aBlatt = form->aBlatt;
  view->aParam = form->aParam;
  view->oParameter = Value(form);

  dlg->setModalState(ui::modal::Application);
  auto ctrl = std::make_shared<controls::XbpGetController>(dlg);
  privates.declare("oCtrl", Value(ctrl));
  privates.declare("nFlucht");
  ctrl->create();
  ctrl->read(Value(2), Value(false));
  dlg->initShortCuts(da);
  // The first layout waits until the form is linked to the view.
  if (pages) view->UPDATE();

  // A close event ends the loop whatever its target, but is still dispatched first if it has one.
  // Those from close() have none.
  for (int nEvent = 0; nEvent != ui::ev::Close;) {
    ui::AppEventRecord e = ui::appEvent();
    nEvent = e.event;
    if (e.event == ui::ev::Keyboard && p->key(static_cast<int>(e.mp1.num()))) continue;
    if (e.obj) ui::dispatchAppEvent(e);
  }
  // Called here so that the dialog is gone before the work area moves; the destructor then finds
  // nothing left to do.
  end();
  if (rt::db::WorkArea& w = rt::db::areas().current(); w.used()) w.goTop();
}

void registerPreviewDialog() {
  rt::lang::registerFunction("BPreview", [](Args& a) {
    // Anything but 2 becomes 1, which also keeps a 0 out of the division of the view's height.
    BPreview(a[0], a[1], a[2], a[3], a[4], number(a[5]) == 2 ? 2 : 1);
    return Value();
  });
}

}  // namespace sv::printing
