// The form's registry of edit, append and key controls, the lookups of controls by cargo, the
// teardown, and the methods program texts call on a form by name.
#include <algorithm>

#include "dialogs/calls.h"
#include "dialogs/formbuild.h"
#include "rt/db/db.h"
#include "rt/ui/browse.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;

namespace {

// Compares by object identity, so two controls with equal contents count as different. A value
// that is not an array counts as an empty list.
bool listed(const Value& list, const rt::ObjectPtr& o) {
  if (!list.isArray()) return false;
  return std::any_of(list.arr().begin(), list.arr().end(),
                     [&o](const Value& v) { return v.isObject() && v.object() == o; });
}

// A list that does not hold an array yet, or no longer does, is replaced by a fresh one first, so
// callers need not prepare it.
void append(Value& list, const rt::ObjectPtr& o) {
  if (!list.isArray()) list = Value::array();
  list.arr().push_back(Value(o));
}

// The same length and the same characters, case and trailing blanks counting.
bool cargoIs(const Value& element, const Value& name) {
  if (!element.isObject() || !name.isText()) return false;
  const rt::ObjectPtr& o = element.object();
  if (!o->hasMember("cargo")) return false;
  const Value cargo = o->getMember("cargo");
  return cargo.isText() && cargo.text().bytes() == name.text().bytes();
}

}  // namespace

// Null and a control already in the list are ignored, so repeated calls are harmless. A new edit
// control also goes through addKeyControl, which gives it the form's keyboard handling.
DialogFF& DialogFF::addEditControl(const rt::ObjectPtr& o) {
  if (o && !listed(editControls, o)) {
    append(editControls, o);
    addKeyControl(o);
  }
  return *this;
}

DialogFF& DialogFF::addAppendControl(const rt::ObjectPtr& o) {
  if (o && !listed(appendControls, o)) {
    append(appendControls, o);
    addKeyControl(o);
  }
  return *this;
}

// The keyboard slot is set only when the control first enters keyControls. One registered both as
// edit and as append control therefore appears in both of those lists but only once here.
DialogFF& DialogFF::addKeyControl(const rt::ObjectPtr& o) {
  if (o && !listed(keyControls, o)) {
    append(keyControls, o);
    setKeyboardSlot(o, keyboardBlock);
  }
  return *this;
}

// Returns a position counted from 1, or 0 for no match. The loop runs on after a hit, so the last
// match wins: cargos "A", "B", "A" searched for "A" give 3.
int DialogFF::XbpNummer(const Value& aObj, const Value& cVarName) {
  int found = 0;
  if (!aObj.isArray()) return 0;
  const rt::Array& a = aObj.arr();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (cargoIs(a[i], cVarName)) found = static_cast<int>(i) + 1;
  return found;
}

Value DialogFF::XbpObjekt(const Value& aObj, const Value& cVarName) {
  const int i = XbpNummer(aObj, cVarName);
  return i == 0 ? Value() : aObj.arr()[static_cast<std::size_t>(i - 1)];
}

// Unlike XbpNummer, this stops at the first match, so of two columns with the same cargo the left
// one in column order is returned. The result counts from 1; 0 also covers a value that is no
// browse.
int DialogFF::BrowseSpalte(const Value& oBrow, const Value& cVarName) {
  auto browse = oBrow.as<rt::ui::Browse>();
  if (!browse || !cVarName.isText()) return 0;
  for (int y = 1; y <= browse->colCount(); ++y) {
    const Value& cargo = browse->getColumn(y)->cargo;
    if (cargo.isText() && cargo.text().bytes() == cVarName.text().bytes()) return y;
  }
  return 0;
}

// Each control list is emptied together with its counter, so the two stay in step. The controls
// are only released from the lists here; no destroy is called on them.
DialogFF& DialogFF::destroy() {
  killTip();
  for (auto [list, count] : {std::pair{&BEArea, &BENr}, {&BrowseFeld, &BFNr}, {&GruppenBox, &GBNr},
                             {&TextZeile, &TZNr}, {&DruckKnopf, &DKNr}, {&MultiZeile, &MZNr},
                             {&SingleZeile, &SZNr}}) {
    *list = Value::array();
    *count = Value(0);
  }
  editControls = Value::array();
  appendControls = Value::array();
  keyControls = Value::array();
  // The replacement block captures nothing and answers 0 to every key.
  keyboardBlock = Value(rt::makeBlock([](Args&) { return Value(0); }));
  // A torn-down form neither follows the record pointer nor keeps its dialog alive.
  leaveClientList();
  return *this;
}

// The flag makes a second call do nothing. The area is looked up again by number because it may be
// gone by now; the flag is cleared either way.
void DialogFF::leaveClientList() {
  if (!registered_) return;
  if (rt::db::WorkArea* wa = rt::db::areas().find(clientArea_)) wa->deregisterClient(self());
  registered_ = false;
}

void addFormMethods(rt::ClassInfo& c) {
  using F = DialogFF;
  // An argument that is no object becomes null, which the add methods ignore.
  const auto object = [](const Args& a, std::size_t i) { return a[i].isObject() ? a[i].object() : nullptr; };
  c.method<F>("addEditControl", [object](F& f, Args& a) { return f.addEditControl(object(a, 0)).self(); });
  c.method<F>("addAppendControl", [object](F& f, Args& a) { return f.addAppendControl(object(a, 0)).self(); });
  c.method<F>("addKeyControl", [object](F& f, Args& a) { return f.addKeyControl(object(a, 0)).self(); });
  c.method<F>("XbpNummer", [](F&, Args& a) { return F::XbpNummer(a[0], a[1]); });
  c.method<F>("XbpObjekt", [](F&, Args& a) { return F::XbpObjekt(a[0], a[1]); });
  c.method<F>("BrowseSpalte", [](F&, Args& a) { return F::BrowseSpalte(a[0], a[1]); });
  c.method<F>("destroy", [](F& f, Args&) { return f.destroy().self(); });
  // The area number is the second argument, as for ENTF; the first is not read.
  c.method<F>("NEU", [](F& f, Args& a) { return f.NEU(static_cast<int>(a[1].num())).self(); });
  c.method<F>("ENTF", [](F& f, Args& a) { return f.ENTF(a[0], static_cast<int>(a[1].num())).self(); });
  // The result is true when the list ended without a choice, for example after Esc.
  c.method<F>("SUCH", [](F& f, Args& a) { return f.SUCH(F::PickList::fromArgs(a)); });
  c.method<F>("TabMax", [](F& f, Args& a) { return f.TabMax(a[0], a[1]).self(); });
}

}  // namespace sv::dialogs
