/*
 * Backs the case form with data from its work area and exposes its commands to program texts by
 * name. Initialisation derives the field names from the table structure and takes a first snapshot
 * of the values. After that, move notifications refresh the snapshots, and every notification ends
 * by choosing the notice to paint. The registered class table maps the names program texts use to
 * the C++ members, so a member missing there cannot be reached by name through it.
 */
#include "cases/bestff.h"

#include "cases/blocks.h"
#include "cases/caseform.h"
#include "cases/ehe.h"
#include "cases/fallsuche.h"
#include "cases/fexport.h"
#include "cases/monatssumme.h"
#include "cases/neuerfall.h"
#include "cases/suchkeys.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "startup/texthelpers.h"

namespace sv::cases {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;

namespace {

// The number (in the form's ListBox) of the list box Letzte30 fills: the one whose cargo is that of
// the first list box among the window's children (the last such, XbpNummer), else the first.
int listBoxFor(const BestFF& form, const Value& oDlg1) {
  // 0 means the form has no list box; other results count from 1, so callers subtract 1 to index
  // the array.
  if (!form.ListBox.isArray() || form.ListBox.arr().empty()) return 0;
  if (auto win = oDlg1.as<rt::ui::Window>()) {
    for (const auto& child : win->childList()) {
      if (!isListBox(child)) continue;
      if (const int n = DialogFF::XbpNummer(form.ListBox, child->cargo)) return n;
      // Only the first list box child is tried; if its cargo matches none of the form's, the
      // result falls back to 1.
      break;
    }
  }
  return 1;
}

}  // namespace

std::shared_ptr<BestFF> BestFF::make(const FormArgs& a) {
  auto f = std::make_shared<BestFF>();
  f->init(a);
  return f;
}

DialogFF& BestFF::init(const FormArgs& a) {
  FormBase::init(a);  // BEArea {oParent}, BENr 1, VArea nA, Fancy empty
  // The order matters: aFelder is built from aStructure, and aData1 is read through aFelder.
  // aData2 stays empty until the first move is announced.
  aStructure = caseStructure();
  VArea = Value(a.area);
  aIndex = sortNames(rt::lang::variableOrNil("cVariable"));
  aFelder = fieldNames(aStructure);
  aData1 = fieldValues(aFelder);
  aData2 = Value::array();
  return *this;
}

void BestFF::paintSortNotice() {
  // PaintTip scales the position in place: a fresh array each time.
  paintTip(Value(sortNotice(aIndex)), Value::array({Value(20), Value(550)}));
}

void BestFF::notify(int event, const Value& mp1, const Value&) {
  if (event == rt::db::kDbNotification) {
    const int code = static_cast<int>(mp1.num());
    // Going from case A to case B, the call before the move puts A in aData2 and the one after it
    // puts B in aData1.
    if (code == rt::db::kBeforeMove) aData2 = fieldValues(aFelder);
    else if (code == rt::db::kAfterMove || code == rt::db::kAfterBottom || code == rt::db::kAfterTop)
      aData1 = fieldValues(aFelder);
  }
  showRecordState();
}

void BestFF::showRecordState() {
  if (holdEntriesWithoutRecord()) {
    paintSortNotice();
    return;
  }
  rt::db::WorkArea& wa = rt::db::areas().area(static_cast<int>(VArea.num()));
  // The position stays 0 unless the area is open, on a record and that record is deleted; 0
  // selects the prompt for an order number.
  const int nr = wa.used() && !wa.eof() && wa.deleted() ? wa.fieldPos("auftrnr") : 0;
  const Text tip = nr > 0 ? Text("Auftrag ") + sv::startup::StrX(wa.fieldGet(nr), 6, 0) + Text(" gelöscht.")
                          : Text("Auftrag-Nr. eingeben:");
  paintTip(Value(tip), Value::array({Value(20), Value(550)}));
}

BestFF& BestFF::ZumBlockAnfang(const Text& cAuf) {
  blockStart(cAuf);
  return *this;
}

BestFF& BestFF::ZumBlockEnde(const Text& cAuf) {
  blockEnd(cAuf);
  return *this;
}

Value BestFF::Letzte30(const Value& oDlg1, const Value& cString, const Value& cTip, const Value& aTipPos) {
  const int n = listBoxFor(*this, oDlg1);
  // Painted before the list box is looked up, so the notice appears even when there is none and
  // cString goes back unchanged.
  paintTip(cTip, aTipPos);
  auto box = n > 0 ? ListBox.arr()[static_cast<std::size_t>(n - 1)].as<rt::ui::ListBox>() : nullptr;
  if (!box) return cString;
  const Value cargo = oDlg1.isObject() && oDlg1.object()->hasMember("cargo") ? oDlg1.object()->getMember("cargo") : Value();
  const LastOrders got = lastOrders(cString.text(), cargo, cTip.text());
  box->clear();
  for (const Text& line : got.lines) addLastOrderItem(ListBox, n, line);
  box->setData(Value::array({Value(1)}));
  return Value(got.result);
}

const rt::ClassInfo& BestFF::staticClassInfo() {
  // Built once on the first call and never freed, so the returned reference stays valid.
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("BestFF", &DialogFF::staticClassInfo());
    using F = BestFF;
    c->field<F>("aStructure", &F::aStructure);
    c->field<F>("aFelder", &F::aFelder);
    c->field<F>("aData1", &F::aData1);
    c->field<F>("aData2", &F::aData2);
    c->field<F>("aIndex", &F::aIndex);
    // Hands the form itself back, so a program text can chain a further call.
    c->method<F>("ZumBlockAnfang", [](F& f, Args& a) { return f.ZumBlockAnfang(a[0].text()).self(); });
    c->method<F>("ZumBlockEnde", [](F& f, Args& a) { return f.ZumBlockEnde(a[0].text()).self(); });
    c->method<F>("Letzte30", [](F& f, Args& a) { return f.Letzte30(a[0], a[1], a[2], a[3]); });
    addSearchMethods(*c);
    addSpouseMethods(*c);
    addNeuerFallMethods(*c);
    addMonatsSummeMethods(*c);
    addFExportMethod(*c);
    return c;
  }();
  return *info;
}

void registerBestFF() {
  rt::lang::registerClass(
      "BestFF", [](Args& a) -> rt::ObjectPtr { return BestFF::make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
}

}  // namespace sv::cases
