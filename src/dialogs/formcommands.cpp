// What program texts do with a form's work area and areas: append and delete a record, the pick
// list over a browse built from a description, and bringing one tab page of a group to the front.
#include <algorithm>
#include <cmath>

#include "controls/mbrowse.h"
#include "dialogs/endtyping.h"
#include "dialogs/formbuild.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/recordeditor.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

namespace {

// The selected work area comes back whatever happens in between.
class KeepSelected {
 public:
  KeepSelected() : area_(db::areas().selected()) {}
  ~KeepSelected() { db::areas().select(area_); }
  KeepSelected(const KeepSelected&) = delete;
  KeepSelected& operator=(const KeepSelected&) = delete;

 private:
  int area_;
};

}  // namespace

// ---------------------------------------------------------------- NEU and ENTF

DialogFF& DialogFF::NEU(int nA) {
  startNewRecord(nA);
  return *this;
}

DialogFF& DialogFF::ENTF(const Value& oDlg1, int nA) {
  deleteShownRecord(oDlg1, nA, 0);
  return *this;
}

// ---------------------------------------------------------------- TabMax

DialogFF& DialogFF::TabMax(const Value& o, const Value& aTab) {
  const int count = areaCount();
  int n = 0;
  if (o.isObject())
    for (int i = 1; i <= count && n == 0; ++i)
      if (BEArea.arr()[static_cast<std::size_t>(i - 1)].isObject() &&
          BEArea.arr()[static_cast<std::size_t>(i - 1)].object() == o.object())
        n = i;
  if (n == 0 || !aTab.isArray() || aTab.arr().empty()) return *this;
  // Offsets that leave BEArea or name no tab page are passed over.
  const auto page = [this, n](const Value& offset) -> std::shared_ptr<ui::TabPage> {
    if (!offset.isNumber()) return nullptr;
    return std::dynamic_pointer_cast<ui::TabPage>(area(n + static_cast<int>(offset.num())));
  };
  const rt::Array& tabs = aTab.arr();
  for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
    if (auto p = page(tabs[i])) p->minimize();
  if (auto front = page(tabs.back())) {
    thisTab = Value(front);
    front->maximize();
  }
  return *this;
}

// ---------------------------------------------------------------- SUCH

DialogFF::PickList DialogFF::PickList::fromArgs(const Args& a) {
  PickList p;
  p.oDlg1 = a[0];
  p.cProg = a[1].isText() ? a[1].text() : Text();
  p.nAnf = a[2].num();
  p.nEnd = a[3].num();
  p.nA = static_cast<int>(a[4].num());
  p.nRec = a[5].num();
  p.aPos = a[6];
  p.aSize = a[7];
  p.aPP = a[8];
  return p;
}

namespace {

// F5 and F6 step through the work table of area 8 and show its article of area 6; only when
// both tables are there.
bool articleKeysApply() {
  db::WorkArea* eight = db::areas().find(8);
  db::WorkArea* six = db::areas().find(6);
  return eight && eight->used() && eight->fieldPos("art") > 0 && six && six->used();
}

void stepArticle(bool back, const std::shared_ptr<ui::Browse>& browse) {
  db::WorkArea& eight = db::areas().area(8);
  if (back ? !eight.bof() : !eight.eof()) eight.skip(back ? -1 : 1);
  const Value art = eight.fieldGet(eight.fieldPos("art"));
  db::areas().area(6).seek(art);
  if (browse) browse->refreshAll();
}

// Widens the list so that every column shows whole, as far as the desktop reaches; it never narrows.
void widenToColumns(ui::Window& dlg, ui::Browse& browse) {
  const int more = browse.fitWidth() - browse.currentSize().w;
  if (more <= 0) return;
  const int room = ui::appDesktop()->currentSize().w - dlg.desktopPos().x - dlg.currentSize().w;
  const int grow = std::min(more, std::max(0, room));
  if (grow == 0) return;
  dlg.setSize({dlg.currentSize().w + grow, dlg.currentSize().h});
  browse.setSize({browse.currentSize().w + grow, browse.currentSize().h});
}

}  // namespace

bool DialogFF::SUCH(const PickList& p) {
  KeepSelected keep;
  const auto oFocus = ui::appFocus();
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");

  const double nV = screenScale();
  const double nBz = publicNumber("nBz", 25 * nV);
  // The window system takes whole pixels: {12.8, 38.4} opens at {13, 38}.
  ui::Point pos{static_cast<int>(std::lround(10 * nV)), static_cast<int>(std::lround(30 * nV))};
  if (p.aPos.isArray() && p.aPos.arr().size() >= 2)
    pos = {static_cast<int>(std::lround(p.aPos.arr()[0].num())), static_cast<int>(std::lround(p.aPos.arr()[1].num()))};
  ui::Size size{static_cast<int>(330 * nV), static_cast<int>(250 * nV)};
  if (p.aSize.isArray() && p.aSize.arr().size() >= 2) size = ui::sizeFrom(p.aSize);

  rt::ObjectPtr caller = p.oDlg1.isObject() && p.oDlg1.object()->hasMember("cargo")
                             ? p.oDlg1.object()->getMember("cargo").object()
                             : nullptr;
  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = std::dynamic_pointer_cast<ui::Window>(caller);
  init.pos = pos;
  init.size = size;
  auto dlg = OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text("Bitte auswählen (<ESC> = nichts auswählen) :"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  dlg->create();
  auto da = dlg->drawingArea();
  da->setColorBG(Value(13));
  da->cargo = Value(dlg);
  rt::lang::setVariable("oCB", Value(da));

  db::WorkArea& area = db::areas().area(p.nA);
  // One suspension of our own: a caller's suspension stays in force after the list.
  area.suspendNotifications();

  FormArgs fa;
  fa.parent = da;
  fa.owner = dlg;
  fa.pp = p.aPP;
  fa.nBz = nBz;
  fa.desc = p.cProg;
  fa.from = p.nAnf;
  fa.to = p.nEnd;
  fa.area = p.nA;
  IncompleteListWord incomplete(p.nA);
  auto form = DialogFF::make(fa);
  form->Fancy = Value(Text());
  form->VArea = Value(p.nA);
  form->BEArea = Value::array({Value(da)});
  form->BENr = Value(1);
  form->create(fa);

  bool lFlucht = false;
  auto browse = form->BrowseFeld.isArray() && !form->BrowseFeld.arr().empty()
                    ? form->BrowseFeld.arr().front().as<ui::Browse>()
                    : nullptr;
  if (!browse) {
    reportBuild(*form, {{p.cProg + Text(": Zeilen ") + rt::lTrim(rt::str(Value(p.nAnf))) + Text(" bis ") +
                             rt::lTrim(rt::str(Value(p.nEnd))) + Text(": keine Liste (Zeile \"B\") beschrieben"),
                         false}});
    lFlucht = true;
  } else if (endingTyping()) {
    // Leaving the window is no search: the list is not shown, as if it were left with Esc.
    lFlucht = true;
  } else {
    // Its rows on the entry background unless the caller gives one, as the other case lists:
    // the area's colour is the list's frame, not its rows.
    const ui::PresParams pp = ui::presParamsFrom(p.aPP);
    if (std::none_of(pp.begin(), pp.end(), [](const auto& e) { return e.first == ui::pp::Bg; }))
      browse->setColorBG(Value(static_cast<double>(ui::color::SysEntryBg)));
    widenToColumns(*dlg, *browse);
    dlg->setModalState(ui::modal::Application);
    dlg->show();
    browse->forceStable();
    ui::setAppFocus(browse);
    incomplete.look();

    // The first event after the list is shown is not handled.
    ui::appEvent();
    const bool sRech = rt::upper(p.cProg).bytes() == "S_RECH";
    for (;;) {
      const ui::AppEventRecord e = ui::appEvent();
      if (e.event == ui::ev::BrowseItemSelected) ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
      if (e.event == ui::ev::Keyboard) {
        const int key = static_cast<int>(e.mp1.num());
        const bool f5 = key == ui::key::F5 || (sRech && key == ui::key::Ctrl + ui::key::F5);
        const bool f6 = key == ui::key::F6 || (sRech && key == ui::key::Ctrl + ui::key::F6);
        if (key == ui::key::Enter || key == ui::key::F10) {
          ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
        } else if (key == ui::key::Esc) {
          lFlucht = true;
          ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
        } else if ((f5 || f6) && articleKeysApply()) {
          stepArticle(f5, browse);
        }
      }
      ui::dispatchAppEvent(e);
      // A close for another window was passed on to it; ours, or one for no window, ends the list.
      if (e.event == ui::ev::Close && (!e.obj || e.obj == dlg)) break;
      incomplete.look();
    }
    dlg->setModalState(ui::modal::None);
  }
  dlg->destroy();
  form->destroy();

  if (lFlucht && area.used()) area.goTo(static_cast<std::uint32_t>(p.nRec));
  area.resumeNotifications();
  if (area.used()) area.skip(0);
  if (oFocus && oFocus->isCreated() && !oFocus->isDestroyed()) ui::setAppFocus(oFocus);
  return lFlucht;
}

}  // namespace sv::dialogs
