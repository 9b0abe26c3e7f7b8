#include "controls/mpbutton.h"

#include "controls/datalink.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"

namespace sv::controls {

using rt::Args;
using rt::Text;
using rt::Value;

MPButton::MPButton(const Init& a)
    : PushButton(a.parent, nullptr, a.pos, a.size, a.pp, a.visible),
      area_(a.parent), dialog_(a.dialog), closeTarget_(a.closeTarget), program_(a.program), caption_(a.caption), data_(a.data), runner_(a.runner) {
  setCaption(Value(a.caption));
  clipSiblings = true;
  tabStop = a.tabStop;
  // Chosen once: a later caption does not change what the button does.
  if (rt::left(rt::upper(a.caption), 2) == Text("OK"))
    action_ = Action::Ok;
  else if (!rt::trim(a.program).empty())
    action_ = Action::Program;
  if (action_ == Action::None) return;
  // The slot reaches the button through the window it is run with, so it keeps nothing alive.
  setSlot("activate", Value(rt::makeBlock([](Args& a) {
    if (auto self = a[2].as<MPButton>()) {
      if (self->action_ == Action::Ok)
        self->runOk();
      else
        self->runProgram();
    }
    return Value();
  })));
}

void MPButton::keyboard(int key) {
  if (auto dlg = dialog_.lock(); dlg && dlg->isAlive() && dlg->hasMethod("HandleShortcut")) {
    Args k{Value(key)};
    if (dlg->callMethod("HandleShortcut", k).logical()) return;
  }
  PushButton::keyboard(key);
}

std::shared_ptr<MPButton> MPButton::fromArgs(const Args& a) {
  Init i;
  i.parent = rt::ui::argWindow(a, 0);
  i.dialog = a[1].isObject() ? a[1].object() : nullptr;
  i.pos = rt::ui::pointFrom(a[2]);
  i.size = rt::ui::sizeFrom(a[3]);
  i.pp = rt::ui::presParamsFrom(a[4]);
  i.visible = rt::ui::argBool(a, 5, true);
  i.program = a[6].text();
  i.caption = a[7].text();
  i.data = a.isRef(8) ? a.ref(8) : link::ownPlace(a[8]);
  i.tabStop = rt::ui::argBool(a, 11, false);
  return std::make_shared<MPButton>(i);
}

const rt::ClassInfo& MPButton::staticClassInfo() {
  static rt::ClassInfo* info = new rt::ClassInfo("MPButton", &PushButton::staticClassInfo());
  return *info;
}

// The owner dialog's write-back. False only when it refused the record lock: the typing stays for
// the next try. At end of file, and on a record deleted meanwhile, the button goes on: there is
// nothing to keep, and the button's own program refuses what may not be done under it.
bool MPButton::writeBack() {
  auto dlg = dialog_.lock();
  if (!dlg || !dlg->isAlive() || !dlg->hasMethod("writeData")) return true;
  Args none;
  dlg->callMethod("writeData", none);
  const auto said = [&dlg](const char* member) {
    return dlg->hasMember(member) && dlg->getMember(member).logical();
  };
  return !said("lockRefused") || said("recordDeleted");
}

void MPButton::runOk() {
  if (!writeBack()) return;
  if (auto target = closeTarget_.lock())
    rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, target);
  else
    rt::ui::postAppEvent(rt::ui::ev::Close);
}

namespace {

rt::ui::WindowPtr lastFocusedEntry() {
  if (!rt::lang::variableExists("oFocSle")) return nullptr;
  auto w = rt::lang::getVariable("oFocSle").as<rt::ui::Window>();
  return w && w->isCreated() && !w->isDestroyed() ? w : nullptr;
}

}  // namespace

void MPButton::runProgram() {
  auto keep = selfWindow();
  if (!writeBack()) return;
  const rt::ui::WindowPtr entryBefore = lastFocusedEntry();
  rt::lang::FieldAccess* fa = rt::lang::fieldAccess();
  const int selected = fa ? fa->selectedArea() : 0;
  {
    // The area comes back also when the program text failed.
    struct Restore {
      rt::lang::FieldAccess* fa;
      int area;
      ~Restore() {
        if (fa && area > 0) fa->selectArea(area);
      }
    } restore{fa, selected};
    if (runner_.isBlock()) rt::evalBlock(runner_, Args{Value(program_)});
    else PButtProg(program_);
  }
  if (auto dlg = dialog_.lock(); dlg && dlg->isAlive() && dlg->hasMethod("readData")) {
    Args none;
    dlg->callMethod("readData", none);
  }
  // oFocSle may hold an entry of a dialog that the program text opened and closed again: then
  // the focus goes back to the entry that was the last one before, not nowhere, unless that
  // dialog already gave it back to a control of ours.
  const rt::ui::WindowPtr entry = lastFocusedEntry();
  if (entry) {
    rt::ui::setAppFocus(entry);
    return;
  }
  const rt::ui::WindowPtr now = rt::ui::appFocus();
  const bool placed = now && now != keep && now->isCreated() && !now->isDestroyed();
  if (!placed && entryBefore && entryBefore->isCreated() && !entryBefore->isDestroyed()) rt::ui::setAppFocus(entryBefore);
}

bool PButtProg(const Text& program) {
  rt::lang::PrivateFrame frame;
  frame.declare("cT");
  if (rt::left(program, 1) == Text("{")) {
    Value block = rt::lang::evaluate(program);
    if (!block.isBlock())
      throw rt::Error(rt::ErrorCode::Argument, "program text is no code block", "PButtProg", {Value(program)});
    (*block.block())();
    return true;
  }
  rt::lang::setVariable("cT", Value(program));
  rt::lang::setVariable("cT", rt::lang::evaluate(rt::lang::getVariable("cT").text()));
  return true;
}

void registerButtonClasses() {
  rt::lang::registerClass("MPButton", [](Args& a) -> rt::ObjectPtr { return MPButton::fromArgs(a); });
  rt::lang::registerFunction("PButtProg", [](Args& a) { return Value(PButtProg(a[1].text())); });
}

}  // namespace sv::controls
