#include "dialogs/ozdialogv.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "controls/recordlock.h"
#include "dialogs/calls.h"
#include "dialogs/dbarea.h"
#include "dialogs/endtyping.h"
#include "dialogs/worktable.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace sv::dialogs {

using rt::Args;
using rt::ObjectPtr;
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;

namespace {

// The border the system's dialogs have (the runtime's dialog border style 10).
constexpr int kBorderStyle = 10;

bool contains(const std::vector<ObjectPtr>& list, const ObjectPtr& o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

Value toArray(const std::vector<ObjectPtr>& list) {
  rt::Array a;
  a.reserve(list.size());
  for (const auto& o : list) a.emplace_back(o);
  return Value::array(std::move(a));
}

OZDialog::Init prepared(OZDialog::Init a) {
  if (!a.parent) a.parent = rt::ui::appWindow();
  int width = rt::ui::appDesktop()->clientSize().w;
  Text font = OZDialog::fontForDesktopWidth(width);
  if (rt::lang::variableExists("cFont")) rt::lang::setVariable("cFont", Value(font));
  a.pp.emplace_back(rt::ui::pp::Font, Value(font));
  if (!a.pos) {
    Size ps = a.parent ? a.parent->clientSize() : rt::ui::appDesktop()->clientSize();
    a.size = {100, 100};
    a.pos = Point{(ps.w - 100) / 2, (ps.h - 100) / 2};
  }
  return a;
}

// Restores the selected work area when it goes out of scope (also on errors).
class KeepSelected {
 public:
  KeepSelected() : area_(area::selected()) {}
  ~KeepSelected() { area::select(area_); }
  KeepSelected(const KeepSelected&) = delete;
  KeepSelected& operator=(const KeepSelected&) = delete;

 private:
  int area_;
};

// One counted suspension of the selected area's notifications, undone on leaving.
class Suspension {
 public:
  Suspension() { area::suspendNotifications(); }
  ~Suspension() { area::resumeNotifications(); }
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;
};

// An empty key: NIL, blanks only, 0, the empty date, .F.
bool emptyKey(const Value& v) {
  switch (v.type()) {
    case rt::Type::Nil: return true;
    case rt::Type::Character:
      return v.text().bytes().find_first_not_of(" \t\r\n") == std::string::npos;
    case rt::Type::Numeric: return v.num() == 0;
    case rt::Type::Date: return v.date().empty();
    case rt::Type::Logical: return !v.logical();
    default: return false;
  }
}

// A control without a validation of its own accepts its value; a validation block is evaluated
// with the control.
bool validates(const ObjectPtr& c) {
  if (c->hasMethod("validate")) return askLogical(c, "validate");
  if (!c->hasMember("validate")) return true;
  const Value v = c->getMember("validate");
  if (v.isBlock()) return rt::evalBlock(v, Args{Value(c)}).logical();
  return v.isNil() || v.logical();
}

// Whether the control stores into a record (its data link names a work area). A control that
// cannot say counts as one: on a deleted record nothing it holds is written.
bool writesARecord(const ObjectPtr& c) {
  auto w = std::dynamic_pointer_cast<rt::ui::DataWindow>(c);
  if (!w) return true;
  return w->dataLink.isBlock() && w->dataLink.block()->recordArea() >= 0;
}

WindowPtr windowArg(const Args& a, std::size_t i) {
  return a[i].isObject() ? std::dynamic_pointer_cast<rt::ui::Window>(a[i].object()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- OZDialog

Text OZDialog::fontForDesktopWidth(int width) {
  if (width > 1200) return "12.Arial";
  if (width > 1000) return "10.Arial";
  if (width > 750) return "8.Arial";
  return "7.Arial";
}

OZDialog::OZDialog(Init a) : OZDialog(prepared(std::move(a)), 0) {}

OZDialog::OZDialog(Init a, int)
    : Dialog(a.parent, a.owner, *a.pos, a.size, a.pp, a.visible) {
  taskList = true;
  maxButton = false;
  borderStyle = kBorderStyle;
  newTitle = defaultTitleBlock();
}

OZDialog::~OZDialog() = default;

std::shared_ptr<OZDialog> OZDialog::fromArgs(const Args& a) {
  Init in;
  in.parent = windowArg(a, 0);
  in.owner = windowArg(a, 1);
  if (a[2].isArray()) in.pos = rt::ui::pointFrom(a[2]);
  in.size = rt::ui::sizeFrom(a[3]);
  in.pp = rt::ui::presParamsFrom(a[4]);
  in.visible = a[5].isLogical() ? a[5].logical() : true;
  return make(std::move(in));
}

Value OZDialog::defaultTitleBlock() {
  return Value(rt::makeBlock([](Args& a) -> Value {
    if (auto d = a[0].as<rt::ui::Dialog>()) return Value(d->title());
    return {};
  }));
}

void OZDialog::create() {
  if (isCreated()) return;
  Dialog::create();
  appendMode_ = area::eof();
  area_ = area::selected();
  std::weak_ptr<Object> weak = weak_from_this();
  setSlot("close", Value(rt::makeBlock([weak](Args&) -> Value {
            if (auto self = std::static_pointer_cast<OZDialog>(weak.lock())) self->destroy();
            return {};
          })));
  area::registerClient(self());
  registered_ = true;
}

void OZDialog::configure(const Args& a) {
  bool moved = area_ != area::selected();
  if (a[2].isArray() && a[3].isArray())
    setPosAndSize(rt::ui::pointFrom(a[2]), rt::ui::sizeFrom(a[3]));
  else if (a[2].isArray())
    setPos(rt::ui::pointFrom(a[2]));
  else if (a[3].isArray())
    setSize(rt::ui::sizeFrom(a[3]));
  for (const auto& [id, v] : rt::ui::presParamsFrom(a[4])) setPresParam(id, v);
  if (moved && registered_) {
    KeepSelected keep;
    area::select(area_);
    area::deregisterClient(self());
    registered_ = false;
  }
  area_ = area::selected();
  appendMode_ = area::eof();
  if (moved || !registered_) {
    area::registerClient(self());
    registered_ = true;
  }
}

void OZDialog::destroy() {
  if (kept_ || !isCreated() || isDestroyed()) return;
  hide();
  if (registered_) {
    KeepSelected keep;
    area::select(area_);
    area::deregisterClient(self());
    registered_ = false;
  }
  Dialog::destroy();
  area_ = 0;
  appendMode_ = false;
  editControls_.clear();
  appendControls_.clear();
  // A window menu or current control that refers back to the dialog would keep both alive.
  windowMenu = Value();
  currentControl = Value();
  newTitle = defaultTitleBlock();
}

void OZDialog::close() {
  if (holdClose()) return;
  // A killer that closes the dialog while the typing ends has its close without a second ending.
  // An impossible date holds the window: it stays for correction.
  if (!std::exchange(dropTyping_, false) && !endingTyping() && !endTyping(selfWindow())) return;
  Dialog::close();
}

void OZDialog::attachKeyboardBlock() {
  if (!keyboardBlock_.isNil()) return;
  std::weak_ptr<Object> weak = weak_from_this();
  keyboardBlock_ = Value(rt::makeBlock([weak](Args& a) -> Value {
    auto self = std::static_pointer_cast<OZDialog>(weak.lock());
    if (!self) return {};
    self->keyHandler(static_cast<int>(a[0].num()), a[2].isObject() ? a[2].object() : nullptr);
    return Value(self);
  }));
}

OZDialog& OZDialog::addEditControl(const ObjectPtr& o) {
  if (o && !contains(editControls_, o)) {
    editControls_.push_back(o);
    addKeyControl(o);
  }
  return *this;
}

OZDialog& OZDialog::addAppendControl(const ObjectPtr& o) {
  if (o && !contains(appendControls_, o)) {
    appendControls_.push_back(o);
    addKeyControl(o);
  }
  return *this;
}

OZDialog& OZDialog::addKeyControl(const ObjectPtr& o) {
  if (o && !contains(keyControls_, o)) {
    attachKeyboardBlock();
    keyControls_.push_back(o);
    setKeyboardSlot(o, keyboardBlock_);
  }
  return *this;
}

OZDialog& OZDialog::notify(int event, const Value& mp1, const Value&) {
  if (event != rt::ui::ev::DbNotify) return *this;
  Suspension quiet;
  int code = static_cast<int>(mp1.num());
  if (code == 8) {
    // The move goes ahead whatever the write answered, and the next record is shown.
    beforeMove_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{beforeMove_};
    writeData();
  } else if (code == 9 || code == 10 || code == 11) {
    readData();
  }
  return *this;
}

void OZDialog::setAppendControls(bool enable) {
  for (const auto& c : appendControls_) send(c, enable ? "enable" : "disable");
}

void OZDialog::readData() {
  for (const auto& c : std::vector<ObjectPtr>(editControls_)) send(c, "setData");
  rt::evalBlock(newTitle, Args{Value(self())});
  if (area::eof()) {
    if (!appendMode_) setAppendControls(true);
    appendMode_ = true;
  } else if (appendMode_) {
    setAppendControls(false);
    appendMode_ = false;
  }
}

void OZDialog::showStored(const std::vector<ObjectPtr>& writers) {
  const ObjectPtr focus = rt::ui::appFocus();
  for (const auto& c : std::vector<ObjectPtr>(editControls_)) {
    if (c == focus || contains(writers, c) || !c->isAlive() || askLogical(c, "changed")) continue;
    send(c, "setData");
  }
}

bool OZDialog::validateAll() {
  for (const auto& c : std::vector<ObjectPtr>(editControls_))
    if (!validates(c)) return false;
  return true;
}

// Held at another workstation: waited for quietly as an entry's write waits, then the user chooses
// another try or leaving the typing unstored in the window. The caller's other locks in the area
// stay.
bool OZDialog::lockForWrite(std::uint32_t rec) {
  if (!rt::lang::functionExists("SatzspOderLassen")) {
    if (area::lockRecord(rec)) return true;
    rt::ui::msgBox("Datensatz ist zur Zeit gesperrt");
    return false;
  }
  const char* const cancel = beforeMove_ ? "die Eingaben gehen verloren, ein anderer Datensatz wird gezeigt."
                                          : "die Eingaben werden nicht gespeichert und bleiben im Fenster.";
  Args args{Value(self()), Value(Text::fromUtf8(cancel)), Value(true)};
  rt::lang::callFunction("SatzspOderLassen", args);
  return area::holdsLock(rec);
}

bool OZDialog::writeData() {
  lockRefused_ = false;
  recordDeleted_ = false;
  writeFailed_ = false;
  KeepSelected keep;
  area::select(area_);
  if (area::eof()) {
    // Past the last record no record takes typing. What was typed into an entry bound to no
    // record (a number to search for) is stored all the same: the move that asked for this write
    // shows every entry again from what it is bound to.
    for (const auto& c : std::vector<ObjectPtr>(editControls_))
      if (!writesARecord(c) && askLogical(c, "changed")) send(c, validates(c) ? "getData" : "undo");
    // The record went under the typing (its table emptied or cut from outside): the typing is
    // dropped with the read-only word, as in a table that takes no writes, never in silence.
    if (sv::controls::typingRefusal(area::selected())) {
      bool dropped = false;
      for (const auto& c : std::vector<ObjectPtr>(editControls_))
        if (writesARecord(c) && askLogical(c, "changed")) {
          send(c, "undo");
          dropped = true;
        }
      if (dropped) {
        sv::controls::tellReadOnly(area_, true);
        lockRefused_ = true;
        recordDeleted_ = true;
      }
    }
    return false;
  }
  std::vector<ObjectPtr> changed;
  for (const auto& c : editControls_)
    if (askLogical(c, "changed")) changed.push_back(c);
  if (changed.empty()) return true;

  // A table that takes no writes holds its entries read-only: the typing is dropped with one word
  // and the move that asked for this write goes ahead, as for a deleted record.
  if (sv::controls::typingRefusal(area::selected())) {
    bool dropped = false;
    for (const auto& c : changed) {
      const bool record = writesARecord(c);
      dropped = dropped || record;
      send(c, record || !validates(c) ? "undo" : "getData");
    }
    if (!dropped) return true;
    sv::controls::tellReadOnly(area_);
    lockRefused_ = true;
    recordDeleted_ = true;
    return false;
  }
  std::uint32_t rec = area::recNo();
  // A lock the caller already holds stays with the caller.
  bool heldBefore = area::holdsLock(rec);
  if (!heldBefore && !lockForWrite(rec)) {
    lockRefused_ = true;
    return false;
  }
  // Taking the lock read the record afresh: deleted (here or at another workstation), it takes no
  // typing. What was typed into it is dropped with one word; what was typed into entries bound to
  // no record (a number to search for, the number of a new case) is stored, so the move that
  // asked for this write goes ahead.
  if (rt::db::WorkArea& wa = rt::db::areas().current(); !wa.eof() && wa.deleted()) {
    if (!heldBefore) wa.releaseUnwritten(rec);
    lockRefused_ = true;
    recordDeleted_ = true;
    bool dropped = false;
    for (const auto& c : changed) {
      if (writesARecord(c)) {
        send(c, "undo");
        dropped = true;
      } else {
        send(c, validates(c) ? "getData" : "undo");
      }
    }
    if (dropped) sv::controls::tellDeleted(area_, rec);
    return false;
  }
  try {
    // Our lock goes on every way out; after a failed write without writing again.
    rt::db::ScopedLock lock(rt::db::areas().current(), rec, !heldBefore);
    for (const auto& c : changed) {
      if (!validates(c))
        send(c, "undo");
      else
        send(c, "getData");
    }
    // A new record is written whole when the user stores it; its fields wait in the buffer.
    if (!rt::db::areas().current().isNew()) area::commit();
    lock.unlock();
  } catch (rt::Error& e) {
    // Nothing of it is stored: the record stays as it was and the entries keep what was typed, so
    // that the next write (once the cause is gone) stores it. Callers stay where they are, as for
    // a refused lock.
    if (heldBefore) rt::db::areas().current().dropUnwritten();
    for (const auto& c : changed)
      if (c->hasMember("changed")) c->setMember("changed", Value(true));
    lockRefused_ = true;
    writeFailed_ = true;
    // A file that cannot be written (a full disk, a write error) is the user's to retry, never a
    // reason to end the program: a plain word. A refusal of a damaged table has its own.
    if (e.code() != rt::ErrorCode::Write && e.code() != rt::ErrorCode::Create) {
      if (!rt::lang::handleError(e)) throw;
      return false;
    }
    if (!e.handled) {
      e.handled = true;
      tellWriteFailedIn(e, rt::ui::errorText(e) + Text::fromUtf8(beforeMove_ ? " Die Eingaben wurden nicht gespeichert."
                                                                               : " Die Eingaben wurden nicht gespeichert; "
                                                                                 "sie bleiben im Fenster."));
    }
    return false;
  }
  showStored(changed);
  if (appendMode_) {
    setAppendControls(false);
    appendMode_ = false;
    if (contextMenu.isObject()) {
      send(contextMenu.object(), "disableBottom");
      send(contextMenu.object(), "enableEof");
    }
  }
  return true;
}

bool OZDialog::isIndexUnique(int order, const Value& key) {
  if (emptyKey(key)) return true;
  int oldOrder = area::orderNumber();
  std::uint32_t oldRec = area::recNo();
  Suspension quiet;
  // A new record not yet written is taken aside for the look and put back as it was: the look
  // must not store it half typed. Every record found with the key is then another one.
  rt::db::WorkArea& wa = rt::db::areas().current();
  const bool wasNew = wa.used() && wa.isNew();
  const rt::db::WorkArea::NewRecord typed = wasNew ? wa.takeNew() : rt::db::WorkArea::NewRecord{};
  const auto back = [&] {
    area::setOrder(oldOrder);
    if (wasNew) wa.beginNew(typed);
    else area::goTo(oldRec);
  };
  bool unique = true;
  try {
    area::setOrder(order);
    if (area::seek(key)) {
      while (!area::eof() && area::currentKeyMatches(key)) {
        if (wasNew || area::recNo() != oldRec) {
          unique = false;
          break;
        }
        area::skip(1);
      }
    }
  } catch (...) {
    back();
    throw;
  }
  back();
  return unique;
}

void OZDialog::setDisplayFocus() {
  Dialog::setDisplayFocus();
  if (area_ > 0) area::select(area_);
  if (windowMenu.isObject()) send(windowMenu.object(), "checkItem", Args{Value(self())});
  if (auto c = currentControl.as<rt::ui::Window>()) rt::ui::setAppFocus(c);
}

OZDialog& OZDialog::keyHandler(int key, const ObjectPtr& control) {
  auto it = std::find(keyControls_.begin(), keyControls_.end(), control);
  if (handleShortcut(key)) {
    // The control's own widget must not see the key too: its toolkit would press the button a
    // second time, a moment later, when another dialog may be open.
    rt::ui::consumeKey();
    return *this;
  }
  if (it == keyControls_.end() || !control) return *this;
  if (control->isDerivedFrom("XbpMLE") || control->isDerivedFrom("XbpListbox")) return *this;
  if (key != rt::ui::key::Enter) return *this;
  std::size_t n = keyControls_.size();
  std::size_t i = static_cast<std::size_t>(it - keyControls_.begin());
  for (std::size_t step = 1; step < n; ++step) {
    const ObjectPtr& next = keyControls_[(i + step) % n];
    if (!dialogs::isEnabled(next)) continue;
    if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(next)) rt::ui::setAppFocus(w);
    break;
  }
  return *this;
}

const rt::ClassInfo& OZDialog::staticClassInfo() {
  using D = OZDialog;
  static const rt::ClassInfo scInfo = [] {
    rt::ClassInfo c("SCManager", &rt::ui::Dialog::staticClassInfo());
    c.method<D>("InitShortCuts", [](D& d, Args& a) {
      d.initShortCuts(windowArg(a, 0));
      return Value(d.self());
    });
    c.method<D>("HandleShortcut", [](D& d, Args& a) { return d.handleShortcut(static_cast<int>(a[0].num())); });
    c.method<D>("AddShortCut", [](D& d, Args& a) {
      return d.addShortCut(static_cast<int>(a[0].num()), a[1].isObject() ? a[1].object() : nullptr, a[2]);
    });
    c.method<D>("GetShortCut", [](D& d, Args& a) {
      auto o = d.getShortCut(static_cast<int>(a[0].num()));
      return o ? Value(o) : Value{};
    });
    return c;
  }();
  static const rt::ClassInfo info = [] {
    rt::ClassInfo c("OZDialog", &scInfo);
    c.getter<D>("area", [](D& d) { return d.area(); });
    c.getter<D>("editControls", [](D& d) { return toArray(d.editControls()); });
    c.getter<D>("lockRefused", [](D& d) { return d.lockRefused(); });
    c.getter<D>("recordDeleted", [](D& d) { return d.recordDeleted(); });
    c.getter<D>("writeFailed", [](D& d) { return d.writeFailed(); });
    c.field<D>("newTitle", &D::newTitle);
    c.field<D>("contextMenu", &D::contextMenu);
    c.field<D>("windowMenu", &D::windowMenu);
    c.field<D>("currentControl", &D::currentControl);
    c.field<D>("seekOrder", &D::seekOrder);
    c.field<D>("seekExpr", &D::seekExpr);
    c.field<D>("seekFields", &D::seekFields);
    c.field<D>("seekTitle", &D::seekTitle);
    c.field<D>("cFont", &D::cFont);
    c.field<D>("aData1", &D::aData1);
    c.field<D>("aData2", &D::aData2);
    c.method<D>("create", [](D& d, Args& a) {
      if (a.count() > 0) d.configureGeometry(a);
      d.create();
      return Value(d.self());
    });
    c.method<D>("configure", [](D& d, Args& a) {
      d.configure(a);
      return Value(d.self());
    });
    c.method<D>("destroy", [](D& d, Args&) {
      if (!d.ownLoopRuns()) d.destroy();
      return Value(d.self());
    });
    c.method<D>("addEditControl", [](D& d, Args& a) {
      d.addEditControl(a[0].isObject() ? a[0].object() : nullptr);
      return Value(d.self());
    });
    c.method<D>("addAppendControl", [](D& d, Args& a) {
      d.addAppendControl(a[0].isObject() ? a[0].object() : nullptr);
      return Value(d.self());
    });
    c.method<D>("addKeyControl", [](D& d, Args& a) {
      d.addKeyControl(a[0].isObject() ? a[0].object() : nullptr);
      return Value(d.self());
    });
    c.method<D>("notify", [](D& d, Args& a) {
      d.notify(static_cast<int>(a[0].num()), a[1], a[2]);
      return Value(d.self());
    });
    c.method<D>("readData", [](D& d, Args&) { d.readData(); });
    c.method<D>("validateAll", [](D& d, Args&) { return d.validateAll(); });
    c.method<D>("writeData", [](D& d, Args&) { return d.writeData(); });
    c.method<D>("showStored", [](D& d, Args& a) {
      d.showStored(a[0].isObject() ? std::vector<ObjectPtr>{a[0].object()} : std::vector<ObjectPtr>{});
    });
    c.method<D>("isIndexUnique", [](D& d, Args& a) {
      return d.isIndexUnique(static_cast<int>(a[0].num()), a[1]);
    });
    c.method<D>("setDisplayFocus", [](D& d, Args&) {
      d.setDisplayFocus();
      return Value(d.self());
    });
    c.method<D>("keyHandler", [](D& d, Args& a) {
      d.keyHandler(static_cast<int>(a[0].num()), a[1].isObject() ? a[1].object() : nullptr);
      return Value(d.self());
    });
    return c;
  }();
  return info;
}

void OZDialog::configureGeometry(const Args& a) {
  if (a[2].isArray()) setPos(rt::ui::pointFrom(a[2]));
  if (a[3].isArray()) setSize(rt::ui::sizeFrom(a[3]));
  for (const auto& [id, v] : rt::ui::presParamsFrom(a[4])) setPresParam(id, v);
}

// ---------------------------------------------------------------- OZTabPage

OZTabPage::OZTabPage(WindowPtr parent, WindowPtr owner, Point pos, Size size, rt::ui::PresParams pp,
                     bool visible)
    : TabPage(parent, owner, pos, size, pp, visible), fensterPP_(pp), fensterVisible_(visible) {}

std::shared_ptr<OZTabPage> OZTabPage::make(WindowPtr parent, WindowPtr owner, Point pos, Size size,
                                           rt::ui::PresParams pp, bool visible) {
  auto page = std::make_shared<OZTabPage>(parent, owner, pos, size, pp, visible);
  page->makeFenster();
  return page;
}

std::shared_ptr<OZTabPage> OZTabPage::fromArgs(const Args& a) {
  return make(windowArg(a, 0), windowArg(a, 1), rt::ui::pointFrom(a[2]), rt::ui::sizeFrom(a[3]),
              rt::ui::presParamsFrom(a[4]), a[5].isLogical() ? a[5].logical() : true);
}

void OZTabPage::makeFenster() {
  Size s = currentSize();
  // The 15 pixels leave room for the tab.
  fenster_ = std::make_shared<rt::ui::Dialog>(selfWindow(), nullptr, Point{0, 0}, Size{s.w, s.h - 15},
                                              fensterPP_, fensterVisible_);
  fenster_->minButton = false;
  fenster_->maxButton = false;
  fenster_->sysMenu = false;
  fenster_->titleBar = false;
  drawingArea_ = fenster_->drawingArea();
}

const rt::ClassInfo& OZTabPage::staticClassInfo() {
  using P = OZTabPage;
  static const rt::ClassInfo info = [] {
    rt::ClassInfo c("OZTabPage", &rt::ui::TabPage::staticClassInfo());
    c.getter<P>("Fenster", [](P& p) { return p.fenster(); });
    c.getter<P>("drawingArea", [](P& p) { return p.drawingArea(); });
    c.method<P>("create", [](P& p, Args&) {
      p.create();
      return Value(p.self());
    });
    return c;
  }();
  return info;
}

// ---------------------------------------------------------------- __SETFUNCTION

namespace {
std::mutex bindingsMutex;
std::map<int, Value>& bindings() {
  static std::map<int, Value> b;
  return b;
}
}  // namespace

int functionKeyNumber(int n) { return n == 1 ? 28 : 1 - n; }

Value functionKeyBinding(int number) {
  std::lock_guard lock(bindingsMutex);
  auto it = bindings().find(number);
  return it == bindings().end() ? Value{} : it->second;
}

Value __SETFUNCTION(int n, const Text& text) {
  Value handler(rt::makeBlock([text](Args&) -> Value {
    ObjectPtr target = rt::ui::appFocus();
    for (unsigned char c : text.bytes()) rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(int(c)), {}, target);
    return {};
  }));
  Value previous;
  {
    std::lock_guard lock(bindingsMutex);
    Value& slot = bindings()[functionKeyNumber(n)];
    previous = slot;
    slot = handler;
  }
  // Typed where the key is pressed: in any control, under any loop.
  if (n >= 1 && n <= 12) rt::ui::setKeyText(rt::ui::key::F1 + n - 1, text);
  return previous;
}

// ---------------------------------------------------------------- program texts

void registerDialogClasses() {
  rt::lang::registerClass("OZDialog", [](Args& a) -> ObjectPtr { return OZDialog::fromArgs(a); });
  rt::lang::registerClass("OZTabPage", [](Args& a) -> ObjectPtr { return OZTabPage::fromArgs(a); });
  rt::lang::registerFunction("__SETFUNCTION", [](Args& a) {
    return __SETFUNCTION(static_cast<int>(a[0].num()), a[1].text());
  });
  rt::lang::registerFunction("EnableRadioButton", [](Args& a) {
    if (a[0].isObject()) EnableRadioButton(a[0].object());
    return Value{};
  });
}

}  // namespace sv::dialogs
