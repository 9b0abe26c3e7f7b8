// KasseO: the cash book window. One window of either book over the whole data directory (the work
// table kasstemp marks it as open), the book and its standard texts shared, the rows of a period
// edited in a browse whose cells take Enter as the move to the next cell, and the rows written
// back when the window is left with saving.
#include "cashbook/kasse.h"

#include <filesystem>

#include "cashbook/kassff.h"
#include "controls/getcol.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/recordeditor.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::cashbook {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::callerOwner;
using sv::dialogs::FormArgs;
using sv::dialogs::OZDialog;
using sv::dialogs::publicNumber;
using sv::dialogs::restoreFocus;
using sv::dialogs::screenScale;
namespace db = rt::db;
namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

namespace {

constexpr const char* kDateKey = "str(year(datum),4)+str(month(datum),2)+str(day(datum),2)";

Text dataDirectory() {
  const Value v = rt::lang::variableOrNil("cDatver");
  return v.isText() ? rt::trim(v.text()) : Text();
}

// Opens table shared in the selected area with index as its only order. The index is written anew
// (a complete new file replacing the old one) while no other workstation has the table open, or
// when it is missing or damaged; otherwise another workstation's index stays as it is.
void openWithIndex(const Text& table, const char* index, const char* keyText) {
  db::WorkArea& wa = db::areas().current();
  const std::string indexFile = db::indexPath(index);
  try {
    rt::lang::ErrorsToCaller quiet;
    if (db::useArea(false, "", table.bytes(), "", false)) wa.createIndex(indexFile, "", Text(keyText), {}, false);
  } catch (const rt::Error&) {
    // Held by another workstation or not there: the shared open below decides.
  }
  wa.close();
  Args open{Value(table), Value(), Value(Text("S"))};
  rt::lang::callFunction("DBaufmachen", open);
  if (!wa.used()) return;
  try {
    rt::lang::ErrorsToCaller quiet;
    wa.ordListClear();
    wa.ordListAdd(indexFile);
    wa.ordSetFocus(1);
  } catch (const rt::Error&) {
    wa.ordListClear();
    wa.createIndex(indexFile, "", Text(keyText), {}, false);
  }
}

}  // namespace

void handKeysToColumns(const std::shared_ptr<ui::Browse>& browse) {
  if (!browse) return;
  std::weak_ptr<ui::Browse> weak = browse;
  browse->setSlot("keyboard", Value(rt::makeBlock([weak](Args& a) -> Value {
                    auto b = weak.lock();
                    if (!b || !a[0].isNumber()) return {};
                    if (auto col = std::dynamic_pointer_cast<sv::controls::XbpGetColumn>(b->getColumn(b->colPos())))
                      col->keyBoard(static_cast<int>(a[0].num()));
                    return {};
                  })));
}

void KasseO(const Value& /*cAuf*/, const Value& oDlg1, const Value& nFontR, const Value& cDruck) {
  const Text book = cDruck.isText() ? rt::upper(rt::allTrim(cDruck.text())) : Text();
  const bool main = book == Text("BL_KAS");
  if (!main && book != Text("BL_KOG")) {
    sv::startup::ModalFen(Value(Text("Unbekanntes Kassenbuch: ") + (cDruck.isText() ? cDruck.text() : Text())),
                          Value(Text("A C H T U N G !")), oDlg1);
    return;
  }
  const int areaBefore = db::areas().selected();
  const auto focusBefore = ui::appFocus();
  const double nV = screenScale();
  const Text font = rt::sys::nationMsg(nV <= 1 ? 110 : 111);

  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  privates.declare("oKADA");
  privates.declare("oEdit");
  privates.declare("cKasstemp", Value(Text("kasstemp")));
  privates.declare("cDruck", Value(book));

  const Text inUse = Text("Kasse wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ");
  auto closeBooks = [&] {
    db::areas().area(kTextArea).close();
    db::areas().area(kBookArea).close();
    db::areas().select(areaBefore);
    restoreFocus(focusBefore);
  };
  // The marker: created only when absent, then held exclusive; a lost race asks again.
  bool opened = false;
  for (;;) {
    if (!sv::dialogs::waitForWorkTable(Text("kasstemp"), inUse, oDlg1)) {
      if (opened) closeBooks();
      else {
        db::areas().select(areaBefore);
        restoreFocus(focusBefore);
      }
      return;
    }
    if (!opened) {
      db::areas().select(kTextArea);
      openWithIndex(Text(main ? "kbtext" : "ogtext"), main ? "xkbtext" : "xogtext", "txnr");
      db::areas().select(kBookArea);
      openWithIndex(Text(main ? "kbbuch" : "ogbuch"), main ? "xkbbuch" : "xogbuch", kDateKey);
      opened = true;
    }
    db::WorkArea& cash = db::areas().area(kBookArea);
    if (!cash.used()) {
      closeBooks();
      return;
    }
    const db::Layout layout = cash.table().layout();
    db::areas().select(kWorkArea);
    if (db::createAndUseExclusive(dataDirectory().bytes() + "kasstemp", layout, "kasstemp")) break;
  }
  db::WorkArea& work = db::areas().area(kWorkArea);
  work.goBottom();
  while (work.recNo() < 20 && work.lastRec() < 20) sv::startup::Satzappend();
  work.goTop();

  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = callerOwner(oDlg1);
  init.pos = ui::Point{10, static_cast<int>(30 * nV)};
  init.size = ui::Size{static_cast<int>(770 * nV), static_cast<int>(500 * nV) + (nV < 1.2 ? 12 : 0)};
  auto dlg = OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text("K a s s e n b u c h"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  dlg->create();  // a client of work area 19, which is selected
  auto da = dlg->drawingArea();
  da->setFontCompoundName(nFontR.isText() ? nFontR.text() : font);
  dlg->setInputFocusToSelf();
  // The dialog's face, not see-through: the frame paints nothing, so the case window below
  // would show in the empty parts of the window.
  da->setColorBG(Value(static_cast<double>(ui::color::SysDialogBg)));
  da->cargo = Value(rt::ObjectPtr(dlg));
  const Value oKADA{rt::ObjectPtr(da)};
  rt::lang::setVariable("oCB", oKADA);
  rt::lang::setVariable("oKADA", oKADA);

  FormArgs fa;
  fa.parent = da;
  fa.owner = dlg;
  fa.nBz = publicNumber("nBz", 25 * nV);
  fa.desc = Text("s_kass");
  fa.from = 1;
  fa.to = 299;
  fa.area = kWorkArea;
  auto form = KassFF::make(fa);
  rt::lang::setVariable("oEdit", Value(rt::ObjectPtr(form)));
  fa.pp = Value::array({Value::array({Value(ui::pp::Font), Value(font)})});
  form->create(fa);
  if (form->editControls.isArray())
    for (const Value& c : form->editControls.arr())
      if (c.isObject()) dlg->addEditControl(c.object());

  std::shared_ptr<ui::Browse> browse;
  if (form->BrowseFeld.isArray() && !form->BrowseFeld.arr().empty()) browse = form->BrowseFeld.arr()[0].as<ui::Browse>();
  handKeysToColumns(browse);
  da->setFontCompoundName(nFontR.isText() ? nFontR.text() : font);
  dlg->setModalState(ui::modal::Application);
  dlg->show();
  dlg->initShortCuts(dlg);

  const rt::Date first = KassFF::MonAnf(rt::today());
  form->BuchLesen(Value(first), Value(rt::Date{KassFF::MonAnf(rt::Date{first.jd + 35}).jd - 1}));
  dlg->invalidateRect();
  if (browse) ui::setAppFocus(browse);

  bool lFlucht = false;
  for (;;) {
    const ui::AppEventRecord e = ui::appEvent();
    const bool ours = !e.obj || e.obj == dlg || e.obj == da;
    if (e.event == ev::Close && ours) {
      if (!lFlucht && !form->readyToWrite()) continue;
      if (!lFlucht) form->BuchSchreiben();
      form->destroy();
      ui::dispatchAppEvent(e);
      break;
    }
    if (e.event == ev::Keyboard && e.mp1.isNumber()) {
      const int k = static_cast<int>(e.mp1.num());
      const bool fromBrowse = browse && e.obj && e.obj == browse;
      if ((k == key::Ctrl + key::Insert || k == key::alt('E')) && fromBrowse) {
        form->SummenNull();
        form->Satzeinfg();
        browse->refreshAll();
      } else if (k == key::Ctrl + key::Delete && fromBrowse) {
        form->SummenNull();
        form->Satzeinfg(true);
        browse->refreshAll();
      } else if (k == key::Enter && browse && !fromBrowse) {
        ui::postAppEvent(ev::Keyboard, Value(browse->colPos() < browse->colCount() ? key::Tab : 10), Value(), e.obj);
        continue;
      } else if (k == 10 && browse) {
        if (work.used() && work.recNo() == work.lastRec()) {
          work.suspendNotifications();
          work.append();
          work.skip(-1);
          work.resumeNotifications();
        }
        browse->refreshAll();
        browse->down();
        browse->firstCol();
        browse->refreshAll();
        ui::postAppEvent(ev::Keyboard, Value(key::Enter), Value(), browse);
      } else if (k == key::Esc && !(e.obj && e.obj->isDerivedFrom("XbpGet"))) {
        const int answer = ui::confirmBox(da, Text::fromUtf8("Änderungen speichern?"), Text("Programm KASSE beenden."),
                                          ui::mb::YesNoCancel, ui::mb::IconQuestion);
        if (answer == ui::mb::AnsYes || answer == ui::mb::AnsNo) {
          lFlucht = answer == ui::mb::AnsNo;
          ui::postAppEvent(ev::Close, Value(), Value(), dlg);
        } else if (browse) {
          ui::setAppFocus(browse);
        }
      } else if (k == key::F1) {
        Args notes{Value(dataDirectory() + Text("f1_ka.dbf")), Value(Text("Bedienungshinweise")), oKADA,
                   Value(680 * nV), Value(460 * nV)};
        rt::lang::callFunction("Modaldialog", notes);
      } else if (k == key::F10) {
        lFlucht = false;
        ui::postAppEvent(ev::Close, Value(), Value(), dlg);
      }
    }
    ui::dispatchAppEvent(e);
  }

  dlg->setModalState(ui::modal::None);
  dlg->destroy();
  restoreFocus(focusBefore);
  db::areas().area(kWorkArea).close();
  db::areas().area(kTextArea).close();
  db::areas().area(kBookArea).close();
  db::eraseFile(db::tablePath(dataDirectory().bytes() + "kasstemp"));
  db::areas().select(areaBefore);
}

}  // namespace sv::cashbook
