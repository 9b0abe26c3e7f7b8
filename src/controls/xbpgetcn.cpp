#include "controls/xbpgetcn.h"

#include <algorithm>
#include <utility>
#include <string>
#include <string_view>

#include "controls/getcol.h"
#include "controls/xbpdisp.h"
#include "controls/xbpgetspin.h"
#include "rt/lang/lang.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/window.h"

namespace sv::controls {

using rt::Args;
using rt::ArrayPtr;
using rt::ObjectPtr;
using rt::Value;
namespace ui = rt::ui;
namespace key = rt::ui::key;

namespace {

// The member names of the six slots, in slot order.
constexpr std::string_view kSlotNames[] = {"close", "setInputFocus", "setDisplayFocus",
                                           "killDisplayFocus", "keyboard", "tabActivate"};

ui::WindowPtr asWindow(const ObjectPtr& o) { return std::dynamic_pointer_cast<ui::Window>(o); }

bool derived(const ObjectPtr& o, std::string_view name) { return o && o->isDerivedFrom(name); }
bool hasVar(const ObjectPtr& o, std::string_view name) { return o && o->hasMember(name); }
bool canDo(const ObjectPtr& o, std::string_view name) { return o && o->hasMethod(name); }

Value send(const ObjectPtr& o, std::string_view method, Args a = {}) {
  if (!canDo(o, method)) return {};
  return o->callMethod(method, a);
}

bool visible(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isVisible();
  return send(o, "isVisible").logical();
}

std::vector<ObjectPtr> children(const ObjectPtr& o) {
  std::vector<ObjectPtr> out;
  if (auto w = asWindow(o)) {
    for (auto& c : w->childList()) out.push_back(c);
    return out;
  }
  Value v = send(o, "childList");
  if (v.isArray())
    for (const auto& c : v.arr())
      if (c.isObject()) out.push_back(c.object());
  return out;
}

// A browse counts as having child windows even before its first cell edit: its columns are no
// windows here, but its keys are its own all the same.
bool hasChildWindows(const ObjectPtr& o) { return derived(o, "XbpBrowse") || !children(o).empty(); }

ObjectPtr parentOf(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->parent();
  Value v = send(o, "setParent");
  return v.isObject() ? v.object() : nullptr;
}

void focusTo(const ObjectPtr& o) {
  if (auto w = asWindow(o)) ui::setAppFocus(w);
}

ObjectPtr objectOf(const Value& v) { return v.isObject() ? v.object() : nullptr; }

bool inList(const ArrayPtr& list, const ObjectPtr& o) {
  if (!list) return false;
  for (const auto& v : *list)
    if (v.isObject() && v.object() == o) return true;
  return false;
}

void appendUnlessLast(const ArrayPtr& list, const ObjectPtr& o) {
  if (!list) return;
  if (!list->empty() && list->back().isObject() && list->back().object() == o) return;
  list->push_back(Value(o));
}

void setMemberIfAny(const ObjectPtr& o, std::string_view name, const Value& v) {
  if (hasVar(o, name)) o->setMember(name, v);
}

}  // namespace

// ---------------------------------------------------------------- life

XbpGetController::XbpGetController(ObjectPtr window) : oWindow(std::move(window)) {}

XbpGetController::~XbpGetController() = default;

XbpGetController& XbpGetController::create(ObjectPtr window) {
  if (destroyed_) return *this;
  aControls = std::make_shared<rt::Array>();
  aGetList = std::make_shared<rt::Array>();
  aCallback = std::make_shared<rt::Array>();
  nCurrent = 1;
  aStaticList = std::make_shared<rt::Array>();
  aDispList = std::make_shared<rt::Array>();
  if (window) oWindow = std::move(window);

  // The controller's own list of forwarding blocks must not keep it alive (a cycle no one
  // breaks); saveCallBack gives a window a block that does.
  std::weak_ptr<XbpGetController> me = std::static_pointer_cast<XbpGetController>(weak_from_this().lock());
  XbpGetController* unshared = me.expired() ? this : nullptr;
  aGetSet = std::make_shared<rt::Array>();
  aNewCB = std::make_shared<rt::Array>();
  for (int i = 1; i <= 6; ++i) {
    const std::string name(kSlotNames[i - 1]);
    aGetSet->push_back(Value(rt::makeBlock([name](Args& a) -> Value {
      ObjectPtr o = objectOf(a[0]);
      if (!o) return {};
      auto w = asWindow(o);
      if (a.count() < 2) {
        if (w) return w->slot(name);
        return hasVar(o, name) ? o->getMember(name) : Value();
      }
      if (w) w->setSlot(name, a[1]);
      else setMemberIfAny(o, name, a[1]);
      return a[1];
    })));
    aNewCB->push_back(Value(rt::makeBlock([me, unshared, i](Args& a) -> Value {
      if (unshared) return unshared->forward(i, a);
      auto c = me.lock();
      return c ? c->forward(i, a) : Value();
    })));
  }
  created_ = true;
  collect(oWindow);
  return *this;
}

XbpGetController& XbpGetController::destroy() {
  auto keep = weak_from_this().lock();
  if (aGetList)
    for (const auto& v : *aGetList) setMemberIfAny(objectOf(v), "controller", Value());
  if (aDispList)
    for (const auto& v : *aDispList) setMemberIfAny(objectOf(v), "dispData", Value());
  if (aStaticList)
    for (const auto& v : *aStaticList) setMemberIfAny(objectOf(v), "staticData", Value());
  restCallBack();
  aCallback = nullptr;
  aControls = nullptr;
  aGetList = nullptr;
  aDispList = nullptr;
  aStaticList = nullptr;
  aGetSet = nullptr;
  aNewCB = nullptr;
  thisXbp = nullptr;
  lastXbp = nullptr;
  oWindow = nullptr;
  destroyed_ = true;
  return *this;
}

// ---------------------------------------------------------------- collection

Value XbpGetController::slotAccessor(int slot) const {
  if (!aGetSet || slot < 1 || slot > static_cast<int>(aGetSet->size())) return {};
  return (*aGetSet)[slot - 1];
}

XbpGetController& XbpGetController::collect(const ObjectPtr& o) {
  if (!o || destroyed_ || !aNewCB) return *this;
  if (derived(o, "XbpScrollBar") || derived(o, "XbpGetColumn")) return *this;
  // The edit field of a browse column lies in the browse but belongs to its column.
  if (auto w = asWindow(o); w && XbpGetColumn::ofEditField(w)) return *this;
  const bool dialog = derived(o, "XbpDialog");
  if (dialog || derived(o, "XbpCrt")) {
    for (int slot : {SlotClose, SlotSetInputFocus, SlotKillDisplayFocus, SlotSetDisplayFocus})
      saveCallBack(o, slotAccessor(slot), (*aNewCB)[slot - 1]);
  }
  if (dialog) {
    if (auto d = std::dynamic_pointer_cast<ui::Dialog>(o)) return collect(d->drawingArea());
    Value area = hasVar(o, "drawingArea") ? o->getMember("drawingArea") : send(o, "drawingArea");
    return collect(objectOf(area));
  }

  if (hasVar(o, "dispData")) {
    addDispControl(o);
  } else if (hasVar(o, "staticData")) {
    addStaticControl(o);
  } else if (hasVar(o, "dataLink")) {
    // The children of a data-bound control are its own business.
    addEditControl(o);
    if (hasVar(o, "tabStop")) addFocusControl(o);
  } else {
    if (derived(o, "XbpTabPage")) saveCallBack(o, slotAccessor(SlotTabActivate), (*aNewCB)[SlotTabActivate - 1]);
    else if (hasVar(o, "tabStop")) addFocusControl(o);
    for (const auto& c : children(o)) collect(c);
  }
  if (destroyed_) return *this;

  const Value me(self());
  if (hasVar(o, "controller")) {
    o->setMember("controller", me);
    appendUnlessLast(aGetList, o);
  }
  if (hasVar(o, "dispData")) {
    o->setMember("dispData", me);
    appendUnlessLast(aDispList, o);
  }
  if (hasVar(o, "staticData")) {
    o->setMember("staticData", me);
    appendUnlessLast(aStaticList, o);
  }
  return *this;
}

XbpGetController& XbpGetController::addEditControl(const ObjectPtr& o) {
  if (o && aGetList && !inList(aGetList, o)) aGetList->push_back(Value(o));
  return *this;
}

XbpGetController& XbpGetController::addDispControl(const ObjectPtr& o) {
  if (o && aDispList && !inList(aDispList, o)) aDispList->push_back(Value(o));
  return *this;
}

XbpGetController& XbpGetController::addStaticControl(const ObjectPtr& o) {
  if (o && aStaticList && !inList(aStaticList, o)) aStaticList->push_back(Value(o));
  return *this;
}

XbpGetController& XbpGetController::addFocusControl(const ObjectPtr& o) {
  if (!o || !aControls || !aNewCB) return *this;
  if (!hasVar(o, "tabStop") || !o->getMember("tabStop").logical()) return *this;
  aControls->push_back(Value(o));
  // The edit field offers its keys to the controller itself.
  if (derived(o, "XbpGet")) saveCallBack(o, slotAccessor(SlotKeyboard), Value());
  else saveCallBack(o, slotAccessor(SlotKeyboard), (*aNewCB)[SlotKeyboard - 1]);
  return *this;
}

XbpGetController& XbpGetController::saveCallBack(const ObjectPtr& o, const Value& getSet, const Value& newContent) {
  if (!o || !getSet.isBlock() || !aCallback) return *this;
  Args get{Value(o)};
  Value previous = getSet.block()->call(get);
  aCallback->push_back(Value::array({getSet, Value(o), previous}));
  // A forwarding block keeps the controller alive while a window holds it, as the runtime's
  // blocks do; destroy() gives the slots back, and a destroyed window lets go of its slots.
  Value content = newContent;
  auto keep = std::static_pointer_cast<XbpGetController>(weak_from_this().lock());
  if (keep && newContent.isBlock() && aNewCB &&
      std::any_of(aNewCB->begin(), aNewCB->end(), [&](const Value& v) { return v.isBlock() && v.block() == newContent.block(); }))
    content = Value(rt::makeBlock([keep, inner = newContent.block()](Args& a) { return inner->call(a); }));
  Args set{Value(o), content};
  getSet.block()->call(set);
  return *this;
}

Value XbpGetController::getCallback(const ObjectPtr& o, const Value& getSet) const {
  if (!aCallback || !o || !getSet.isBlock()) return {};
  for (const auto& rec : *aCallback) {
    const rt::Array& r = rec.arr();
    if (r.size() == 3 && r[1].isObject() && r[1].object() == o && r[0].isBlock() &&
        r[0].block() == getSet.block())
      return r[2];
  }
  return {};
}

XbpGetController& XbpGetController::restCallBack() {
  if (!aCallback) return *this;
  for (const auto& rec : *aCallback) {
    const rt::Array& r = rec.arr();
    if (r.size() != 3 || !r[0].isBlock()) continue;
    Args set{r[1], r[2]};
    r[0].block()->call(set);
  }
  return *this;
}

// ---------------------------------------------------------------- data

Value XbpGetController::getList() const {
  if (!aGetList) return {};
  return Value::array(*aGetList);
}

XbpGetController& XbpGetController::setData() {
  if (!aGetList || destroyed_) return *this;
  const rt::Array list = *aGetList;  // a control's reload may change the list
  for (const auto& v : list) {
    ObjectPtr o = objectOf(v);
    if (!hasVar(o, "dataLink") || o->getMember("dataLink").isNil()) continue;
    send(o, "setData");
    if (destroyed_) break;
  }
  return *this;
}

XbpGetController& XbpGetController::getData() {
  if (!aGetList || destroyed_) return *this;
  const rt::Array list = *aGetList;
  for (const auto& v : list) {
    send(objectOf(v), "getData");
    if (destroyed_) break;
  }
  return *this;
}

// ---------------------------------------------------------------- the ring of focus controls

int XbpGetController::focusCount() const { return aControls ? static_cast<int>(aControls->size()) : 0; }

int XbpGetController::focusIndex(const ObjectPtr& o) const {
  if (!o || !aControls) return 0;
  for (std::size_t i = 0; i < aControls->size(); ++i)
    if ((*aControls)[i].isObject() && (*aControls)[i].object() == o) return static_cast<int>(i) + 1;
  return 0;
}

ObjectPtr XbpGetController::focusControl(int i) const {
  if (i < 1 || i > focusCount()) return nullptr;
  return objectOf((*aControls)[i - 1]);
}

void XbpGetController::setCurrent(int n) { nCurrent = (n < 0 || n > focusCount()) ? 0 : n; }

int XbpGetController::findDown(int from) {
  const int n = focusCount();
  int cur = (from < 0 || from > n) ? 0 : from;
  for (int step = 0; step < n; ++step) {
    if (++cur > n) {
      cur = 1;
      ObjectPtr head = focusControl(1);
      if (canDo(head, "preValidate")) {
        thisXbp = head;
        const bool ok = send(head, "preValidate").logical();
        if (destroyed_) return 0;
        if (!ok) continue;  // the first control refused: passed over without asking more
      }
    }
    if (visible(focusControl(cur))) return cur;
  }
  return 0;
}

int XbpGetController::findUp(int from) {
  const int n = focusCount();
  int cur = (from < 1 || from > n) ? n + 1 : from;
  for (int step = 0; step < n; ++step) {
    if (--cur < 1) cur = n;
    if (visible(focusControl(cur))) return cur;
  }
  return 0;
}

ObjectPtr XbpGetController::activate() {
  if (destroyed_) return nullptr;
  auto keep = weak_from_this().lock();
  if (focusCount() == 0) return thisXbp;
  if (nCurrent < 1 || nCurrent > focusCount()) {
    // No current control (a start position outside the focus controls): the first one that is
    // shown takes the focus.
    const int i = findDown(0);
    if (destroyed_ || i == 0) return thisXbp;
    nCurrent = i;
  }
  thisXbp = focusControl(nCurrent);
  focusTo(thisXbp);
  return thisXbp;
}

ObjectPtr XbpGetController::down() {
  if (destroyed_) return nullptr;
  auto keep = weak_from_this().lock();
  ObjectPtr before = thisXbp;
  const int i = findDown(nCurrent);
  if (destroyed_) return nullptr;
  if (i == 0) {  // nothing can take the focus: it stays where it is
    thisXbp = before;
    return thisXbp;
  }
  nCurrent = i;
  return activate();
}

ObjectPtr XbpGetController::up() {
  if (destroyed_) return nullptr;
  const int i = findUp(nCurrent);
  if (i == 0) return thisXbp;
  nCurrent = i;
  return activate();
}

ObjectPtr XbpGetController::first() {
  if (destroyed_ || focusCount() == 0) return thisXbp;
  auto keep = weak_from_this().lock();
  if (visible(focusControl(1))) {
    nCurrent = 1;
    return activate();
  }
  ObjectPtr before = thisXbp;
  const int i = findDown(1);
  if (destroyed_) return nullptr;
  if (i == 0) {
    thisXbp = before;
    return thisXbp;
  }
  nCurrent = i;
  return activate();
}

ObjectPtr XbpGetController::last() {
  if (destroyed_ || focusCount() == 0) return thisXbp;
  const int n = focusCount();
  if (!visible(focusControl(n))) {
    const int i = findUp(n);
    if (i == 0) return thisXbp;
    nCurrent = i;
  } else {
    nCurrent = n;
  }
  return activate();
}

// ---------------------------------------------------------------- keys

bool XbpGetController::keyboard(int nKey, const Value& mp2, const ObjectPtr& oXbp) {
  (void)mp2;
  keyTaken_ = false;
  if (destroyed_) return false;
  auto keep = weak_from_this().lock();

  enum class Act { None, Block, Down, Up, First, Last };
  Act act = Act::None;
  Value block = ui::appKeyHandler(nKey);
  exitState = Value(ExitKey);
  setHome_ = true;
  bool taken = false;

  if (block.isBlock()) {
    act = Act::Block;
  } else {
    // A key from a focus control while none is current makes that control the current one.
    if (!thisXbp) {
      if (const int i = focusIndex(oXbp); i > 0) {
        nCurrent = i;
        thisXbp = oXbp;
      }
    }
    if (nKey == key::AltF4 || nKey == key::Esc) {
      if (auto w = asWindow(oWindow)) ui::postAppEvent(ui::ev::Close, {}, {}, w);
      keyTaken_ = true;
      return true;
    }
    if (nKey == key::Tab) {
      exitState = Value(ExitDown);
      act = Act::Down;
    } else if (nKey == key::ShiftTab) {
      exitState = Value(ExitUp);
      act = Act::Up;
    } else if (!thisXbp ? nKey != key::CtrlHome && nKey != key::CtrlEnd : hasChildWindows(thisXbp)) {
      // With no current control only the keys that need none move the focus (every test below
      // looks at the key first); in a browse and the like the key is the control's.
      return false;
    } else if (nKey == key::Enter && derived(thisXbp, "XbpPushButton")) {
      if (auto w = asWindow(thisXbp)) ui::postAppEvent(ui::ev::Activate, {}, {}, w);
      setHome_ = false;
      keyTaken_ = true;
      return false;
    } else if (nKey == key::Enter && !derived(thisXbp, "XbpMLE")) {
      exitState = Value(ExitDown);
      act = Act::Down;
    } else if (nKey == key::Enter) {
      return false;  // a new line in the multi-line entry
    } else if (nKey == key::Down && derived(thisXbp, "XbpSle")) {
      exitState = Value(ExitDown);
      act = Act::Down;
    } else if (nKey == key::Up && derived(thisXbp, "XbpSle")) {
      exitState = Value(ExitUp);
      act = Act::Up;
    } else if (nKey == key::CtrlHome) {
      exitState = Value(ExitFirst);
      act = Act::First;
    } else if (nKey == key::CtrlEnd) {
      exitState = Value(ExitLast);
      act = Act::Last;
    } else {
      setHome_ = false;
      block = getCallback(thisXbp, slotAccessor(SlotKeyboard));
      if (block.isBlock()) act = Act::Block;
    }
    taken = act != Act::None && act != Act::Block;
  }
  if (act == Act::None) return false;

  if (const int i = focusIndex(oXbp); i > 0 && i != nCurrent) {
    lastXbp = thisXbp;
    nCurrent = i;
    thisXbp = focusControl(i);
  }
  switch (act) {
    case Act::Down: down(); break;
    case Act::Up: up(); break;
    case Act::First: first(); break;
    case Act::Last: last(); break;
    case Act::Block: {
      Args a{Value(nKey), Value(), thisXbp ? Value(thisXbp) : Value()};
      block.block()->call(a);
      break;
    }
    case Act::None: break;
  }
  keyTaken_ = taken;
  return true;
}

// ---------------------------------------------------------------- validation

bool XbpGetController::preValidate(const ObjectPtr& given) {
  if (destroyed_) return true;
  auto keep = weak_from_this().lock();
  ObjectPtr o = given ? given : thisXbp;
  if (o && o == lastXbp && std::exchange(heldByRefusal_, false) && exitIs(ExitInactive)) {
    // The focus is back in the entry a refusal kept: the next way out of it is the user's again,
    // a click into another entry checked like the key was (else it passed over the refusal).
    exitState = Value(ExitKey);
    return true;
  }
  if ((o && o == lastXbp) || exitIs(ExitInactive)) return true;
  if (!canDo(o, "preValidate")) return true;
  bool valid = send(o, "preValidate").logical();
  if (destroyed_) return false;
  // A single-line entry that cannot be edited is passed over when the keys travel into it (they
  // have made it the current control already). A click into it leaves the current control where
  // the user was: the entry keeps the focus and refuses what is typed. The control left may have
  // stopped taking typing on the way (its record deleted meanwhile): that is no travel either.
  if (o && o == thisXbp && derived(o, "XbpSle") && hasVar(o, "editable") && !o->getMember("editable").logical())
    valid = false;

  if (valid) {
    if (exitIs(ExitInactive) && lastXbp) {
      // The field's own pre-validation deactivated the dialog (it opened a window): the focus
      // goes back to the last field, which is not left.
      focusTo(lastXbp);
      clearEventLoop();
      if (!destroyed_) exitState = Value(ExitKey);
      return false;
    }
    thisXbp = lastXbp = o;
    nCurrent = focusIndex(o);
    return true;
  }
  if (exitIs(ExitUp)) {
    up();
  } else if (exitIs(ExitDown) || !lastXbp) {
    exitState = Value(ExitDown);
    down();
  } else {
    down();
  }
  return false;
}

bool XbpGetController::preValidate(XbpGet& field) { return preValidate(field.self()); }
bool XbpGetController::postValidate(XbpGet& field) { return postValidate(field.self()); }

bool XbpGetController::postValidate(const ObjectPtr& given) {
  if (destroyed_) return true;
  auto keep = weak_from_this().lock();
  ObjectPtr o = given ? given : thisXbp;
  bool valid = true;
  // An impossible date is refused at every way away from it, also right after a refusal.
  auto get = std::dynamic_pointer_cast<XbpGet>(o);
  const bool impossible = get && get->badEntry();
  bool skip = !doPostValidate || !o || (!impossible && (exitIs(ExitTabFront) || exitIs(ExitInactive)));
  if (!skip) {
    if (auto d = std::dynamic_pointer_cast<ui::Dialog>(oWindow))
      skip = d->frameState() == ui::frame::Minimized && ui::lastAppEvent() != ui::ev::Close;
  }
  if (!skip && canDo(o, "postValidate")) {
    const bool saved = doPostValidate;
    doPostValidate = false;  // focus changes made by the validation itself are not validated
    struct Restore {
      XbpGetController& c;
      bool v;
      ~Restore() { c.doPostValidate = v; }
    } restore{*this, saved};
    const bool ok = send(o, "postValidate").logical();
    if (destroyed_) return false;
    if (!ok) {
      if (!impossible) ui::tone(1000);  // the date's refusal said it in words
      valid = false;
      exitState = Value(ExitInactive);
      heldByRefusal_ = true;
      lastXbp = thisXbp = o;
      nCurrent = focusIndex(o);
      focusTo(o);
      // The click or key that left it is cancelled with all it began: a button's activation
      // queued behind the focus change would otherwise run over the refused entry.
      ui::dropPendingInput();
    }
  }
  if (exitIs(ExitKey)) exitState = Value(ExitLeft);
  return valid;
}

// ---------------------------------------------------------------- the dialog's slots

void XbpGetController::runRecorded(const ObjectPtr& o, int slot, const Value& mp1, const Value& mp2,
                                   Value* result) {
  Value b = getCallback(o, slotAccessor(slot));
  if (!b.isBlock()) return;
  Args a{mp1, mp2, o ? Value(o) : Value()};
  Value r = b.block()->call(a);
  if (result) *result = r;
}

XbpGetController& XbpGetController::setInputFocus() {
  if (destroyed_) return *this;
  auto keep = weak_from_this().lock();
  auto d = std::dynamic_pointer_cast<ui::Dialog>(oWindow);
  const bool minimized = d && d->frameState() == ui::frame::Minimized;
  if (!minimized) {
    doPostValidate = true;
    if (lastXbp) {
      thisXbp = lastXbp;
    } else {
      if (!thisXbp) {
        if (nCurrent < 1 || nCurrent > focusCount()) {
          if (const int i = findDown(0); i > 0) nCurrent = i;
          if (destroyed_) return *this;
        }
        thisXbp = focusControl(nCurrent);
      }
      ObjectPtr w = oWindow;
      runRecorded(w, SlotSetInputFocus);
      if (destroyed_) return *this;
    }
  }
  // A browse of the window (or a cell being edited in it) that has the focus when the window
  // comes back keeps it: the window that closed gave it back there.
  if (auto f = ui::appFocus(); f && focusIndex(f) == 0 && (derived(f, "XbpBrowse") || XbpGetColumn::ofEditField(f)))
    for (auto p = f->parent(); p; p = p->parent())
      if (p == asWindow(oWindow) || (p->cargo.isObject() && p->cargo.object() == oWindow)) return *this;
  focusTo(thisXbp);
  return *this;
}

XbpGetController& XbpGetController::setDisplayFocus() {
  if (destroyed_) return *this;
  auto keep = weak_from_this().lock();
  ObjectPtr w = oWindow;
  runRecorded(w, SlotSetDisplayFocus);
  if (destroyed_) return *this;
  setInputFocus();
  // Back in the window, the next way out of the entry is the user's again: a click away from it
  // is checked and written like a key.
  if (!destroyed_ && exitIs(ExitInactive)) exitState = Value(ExitKey);
  return *this;
}

XbpGetController& XbpGetController::killDisplayFocus() {
  if (destroyed_) return *this;
  auto keep = weak_from_this().lock();
  ObjectPtr focused = ui::appFocus();
  if (const int i = focusIndex(focused); i > 0 && i != nCurrent) {
    nCurrent = i;
    thisXbp = focusControl(i);
  }
  doPostValidate = false;
  lastXbp = thisXbp;
  thisXbp = nullptr;
  exitState = Value(ExitInactive);
  ObjectPtr w = oWindow;
  runRecorded(w, SlotKillDisplayFocus);
  return *this;
}

XbpGetController& XbpGetController::close(const Value& lMust) {
  if (destroyed_) return *this;
  auto keep = weak_from_this().lock();
  readExit = Value(true);
  const bool must = lMust.isLogical() && lMust.logical();
  if (!must && !thisXbp) thisXbp = lastXbp;
  // The dialog's own close (destroying the dialog, for the program's dialogs) runs first.
  ObjectPtr w = oWindow;
  runRecorded(w, SlotClose);
  if (destroyed_) return *this;
  return destroy();
}

XbpGetController& XbpGetController::killRead() {
  if (destroyed_) return *this;
  if (oWindow) return close(Value(true));
  readExit = Value(true);
  return *this;
}

Value XbpGetController::tabActivate(const Value& mp1, const Value& mp2, const ObjectPtr& tab) {
  if (destroyed_) return {};
  auto keep = weak_from_this().lock();
  Value block = getCallback(tab, slotAccessor(SlotTabActivate));
  if (!exitIs(ExitTabFront)) {
    if (!block.isBlock()) return Value(tab);
    Args a{mp1, mp2, tab ? Value(tab) : Value()};
    return block.block()->call(a);
  }
  // Bring the page that holds the current control to the front instead.
  if (!thisXbp) return Value(tab);
  ObjectPtr page = parentOf(thisXbp);
  while (page && !derived(page, "XbpTabPage")) {
    ObjectPtr up = parentOf(page);
    if (!up) break;
    page = up;
    if (page == oWindow || derived(page, "XbpIWindow")) break;
  }
  if (auto w = asWindow(page)) w->toFront();
  else send(page, "toFront");
  return Value(page);
}

// ---------------------------------------------------------------- the read

XbpGetController& XbpGetController::read(const Value& nPosArg, const Value& lModalArg) {
  if (destroyed_) return *this;
  auto keep = weak_from_this().lock();
  ObjectPtr focus = oWindow;
  ObjectPtr dlg = oWindow;
  const bool modal = lModalArg.isLogical() ? lModalArg.logical() : true;
  int nPos = nPosArg.isNumber() ? static_cast<int>(nPosArg.num()) : 1;

  if (auto w = asWindow(dlg)) w->show();
  else send(dlg, "show");
  if (destroyed_) return *this;
  setData();
  if (destroyed_) return *this;
  if (lChangePos) {
    nPos = nStartPos;
    lChangePos = false;
  }
  if (aGetList && nPos > 0 && nPos <= static_cast<int>(aGetList->size()))
    focus = getActive(objectOf((*aGetList)[nPos - 1]));

  if (modal) {
    auto d = std::dynamic_pointer_cast<ui::Dialog>(dlg);
    if (d) d->setModalState(ui::modal::Application);
    readExit = Value(false);
    activate();
    while (!destroyed_ && !(readExit.isLogical() && readExit.logical())) {
      ui::AppEventRecord e = ui::appEvent();
      ui::dispatchAppEvent(e);
    }
    if (d && d->isAlive()) d->setModalState(ui::modal::None);
    if (auto w = asWindow(focus); w && w->isAlive()) ui::setAppFocus(w);
    return *this;
  }
  if (nPos > 0) activate();
  return *this;
}

ObjectPtr XbpGetController::getActive(const ObjectPtr& o) {
  ObjectPtr old = thisXbp ? thisXbp : lastXbp;
  if (!old) old = ui::appFocus();
  if (o && aGetList) {
    for (const auto& v : *aGetList)
      if (objectOf(v) == o) {
        nCurrent = focusIndex(o);
        break;
      }
  }
  return old;
}

XbpGetController& XbpGetController::clearEventLoop() {
  auto keep = weak_from_this().lock();
  // Only what waits now: a focus change asked for meanwhile is queued again while a focus change
  // is in progress, and would keep the loop going for ever.
  for (std::size_t n = ui::pendingAppEvents(); n > 0 && !destroyed_ && ui::nextAppEvent() != 0; --n)
    ui::dispatchAppEvent(ui::appEvent());
  return *this;
}

// ---------------------------------------------------------------- the forwarding blocks

Value XbpGetController::forward(int slot, Args& a) {
  if (destroyed_) return {};
  auto keep = weak_from_this().lock();
  const Value mp1 = a[0], mp2 = a[1];
  const ObjectPtr obj = objectOf(a[2]);
  switch (slot) {
    case SlotClose: close(mp1); return Value(self());
    case SlotSetInputFocus: setInputFocus(); return Value(self());
    case SlotSetDisplayFocus: setDisplayFocus(); return Value(self());
    case SlotKillDisplayFocus: killDisplayFocus(); return Value(self());
    case SlotKeyboard: {
      const bool r = keyboard(static_cast<int>(mp1.num()), mp2, obj);
      // A key the controller acted on is not also the control's (a Tab would move twice).
      if (keyTaken_) ui::consumeKey();
      return Value(r);
    }
    case SlotTabActivate: return tabActivate(mp1, mp2, obj);
    default: return {};
  }
}

// ---------------------------------------------------------------- program texts

namespace {

Value listValue(const ArrayPtr& a) { return a ? Value(a) : Value(); }
ArrayPtr listFrom(const Value& v) { return v.isArray() ? v.arrayPtr() : nullptr; }
Value objValue(const ObjectPtr& o) { return o ? Value(o) : Value(); }
ObjectPtr argObject(const Args& a, std::size_t i) { return objectOf(a[i]); }

}  // namespace

const rt::ClassInfo& XbpGetController::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    using C = XbpGetController;
    auto* c = new rt::ClassInfo("XbpGetController", &rt::Object::staticClassInfo());
    auto list = [c](const char* name, ArrayPtr C::*p) {
      c->property<C>(name, [p](C& x) { return listValue(x.*p); }, [p](C& x, const Value& v) { x.*p = listFrom(v); });
    };
    auto object = [c](const char* name, ObjectPtr C::*p) {
      c->property<C>(name, [p](C& x) { return objValue(x.*p); }, [p](C& x, const Value& v) { x.*p = objectOf(v); });
    };
    auto flag = [c](const char* name, bool C::*p) {
      c->property<C>(name, [p](C& x) { return x.*p; }, [p](C& x, const Value& v) { x.*p = v.logical(); });
    };
    list("aCallback", &C::aCallback);
    list("aGetSet", &C::aGetSet);
    list("aNewCB", &C::aNewCB);
    object("oWindow", &C::oWindow);
    list("aControls", &C::aControls);
    c->property<C>("nCurrent", [](C& x) { return x.nCurrent; },
                   [](C& x, const Value& v) { x.setCurrent(static_cast<int>(v.num())); });
    flag("lChangePos", &C::lChangePos);
    c->property<C>("nStartPos", [](C& x) { return x.nStartPos; },
                   [](C& x, const Value& v) { x.nStartPos = static_cast<int>(v.num()); });
    object("thisXbp", &C::thisXbp);
    object("lastXbp", &C::lastXbp);
    c->field<C>("readExit", &C::readExit);
    list("aGetList", &C::aGetList);
    list("aDispList", &C::aDispList);
    list("aStaticList", &C::aStaticList);
    flag("doPostValidate", &C::doPostValidate);
    c->field<C>("exitState", &C::exitState);
    flag("setHome", &C::setHome_);

    auto me = [](C& x) { return Value(x.self()); };
    c->method<C>("init", [me](C& x, Args& a) {
      if (auto o = argObject(a, 0)) x.oWindow = o;
      x.doPostValidate = true;
      x.setHome_ = false;
      x.lChangePos = false;
      x.nStartPos = 2;
      return me(x);
    });
    c->method<C>("create", [me](C& x, Args& a) { x.create(argObject(a, 0)); return me(x); });
    c->method<C>("destroy", [me](C& x, Args&) { x.destroy(); return me(x); });
    c->method<C>("collect", [me](C& x, Args& a) { x.collect(argObject(a, 0)); return me(x); });
    c->method<C>("addEditControl", [me](C& x, Args& a) { x.addEditControl(argObject(a, 0)); return me(x); });
    c->method<C>("addDispControl", [me](C& x, Args& a) { x.addDispControl(argObject(a, 0)); return me(x); });
    c->method<C>("addStaticControl", [me](C& x, Args& a) { x.addStaticControl(argObject(a, 0)); return me(x); });
    c->method<C>("addFocusControl", [me](C& x, Args& a) { x.addFocusControl(argObject(a, 0)); return me(x); });
    c->method<C>("saveCallBack", [me](C& x, Args& a) { x.saveCallBack(argObject(a, 0), a[1], a[2]); return me(x); });
    c->method<C>("getCallback", [](C& x, Args& a) { return x.getCallback(argObject(a, 0), a[1]); });
    c->method<C>("restCallBack", [me](C& x, Args&) { x.restCallBack(); return me(x); });
    c->method<C>("getList", [](C& x, Args&) { return x.getList(); });
    c->method<C>("setData", [me](C& x, Args&) { x.setData(); return me(x); });
    c->method<C>("getData", [me](C& x, Args&) { x.getData(); return me(x); });
    c->method<C>("keyboard", [](C& x, Args& a) {
      return x.keyboard(static_cast<int>(a[0].num()), a[1], argObject(a, 2));
    });
    c->method<C>("activate", [](C& x, Args&) { return objValue(x.activate()); });
    c->method<C>("down", [](C& x, Args&) { return objValue(x.down()); });
    c->method<C>("up", [](C& x, Args&) { return objValue(x.up()); });
    c->method<C>("first", [](C& x, Args&) { return objValue(x.first()); });
    c->method<C>("last", [](C& x, Args&) { return objValue(x.last()); });
    c->method<C>("preValidate", [](C& x, Args& a) { return x.preValidate(argObject(a, 0)); });
    c->method<C>("postValidate", [](C& x, Args& a) { return x.postValidate(argObject(a, 0)); });
    c->method<C>("setInputFocus", [me](C& x, Args&) { x.setInputFocus(); return me(x); });
    c->method<C>("setDisplayFocus", [me](C& x, Args&) { x.setDisplayFocus(); return me(x); });
    c->method<C>("killDisplayFocus", [me](C& x, Args&) { x.killDisplayFocus(); return me(x); });
    c->method<C>("close", [me](C& x, Args& a) { x.close(a[0]); return me(x); });
    c->method<C>("tabActivate", [](C& x, Args& a) { return x.tabActivate(a[0], a[1], argObject(a, 2)); });
    c->method<C>("clearEventLoop", [me](C& x, Args&) { x.clearEventLoop(); return me(x); });
    c->method<C>("read", [me](C& x, Args& a) { x.read(a[0], a[1]); return me(x); });
    c->method<C>("killRead", [me](C& x, Args&) { x.killRead(); return me(x); });
    c->method<C>("getActive", [](C& x, Args& a) { return objValue(x.getActive(argObject(a, 0))); });
    c->method<C>("setExitState", [me](C& x, Args& a) { x.setExitState(a[0]); return me(x); });
    c->method<C>("WINDOW", [](C& x, Args&) { return objValue(x.window()); });
    c->method<C>("currXbp", [](C& x, Args&) { return objValue(x.currXbp()); });
    return c;
  }();
  return *info;
}

void registerControllerClasses() {
  rt::lang::registerClass("XbpGetController", [](Args& a) -> ObjectPtr {
    return std::make_shared<XbpGetController>(argObject(a, 0));
  });
  registerDisplayClasses();
  registerSpinbuttonClass();
}

}  // namespace sv::controls
