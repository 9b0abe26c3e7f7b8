#pragma once
// XbpGetController: the focus and validation controller of one dialog. It collects the dialog's
// controls into its lists, takes over the dialog's focus and close slots, the keyboard slots of
// the focus controls and the tab pages' activation slots, and moves the focus between fields
// under the fields' pre- and post-validation. Closing the dialog gives every slot back.
//
// Everything is reachable by name as well (the edit field reads aControls, nCurrent, thisXbp,
// lastXbp and setHome directly; program texts may create one).
#include <functional>
#include <memory>

#include "controls/xbpgetn.h"
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::controls {

class XbpGetController : public rt::Object, public GetController {
 public:
  // init(oWindow)
  explicit XbpGetController(rt::ObjectPtr window = nullptr);
  ~XbpGetController() override;
  static const rt::ClassInfo& staticClassInfo();  // "XbpGetController"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  // After destroy() the controller answers every call from program texts with NIL.
  bool isAlive() const override { return !destroyed_; }
  bool isDestroyed() const { return destroyed_; }
  std::shared_ptr<XbpGetController> selfController() {
    return std::static_pointer_cast<XbpGetController>(shared_from_this());
  }

  // How the last focus movement came about (exitState).
  enum Exit {
    ExitKey = 0, ExitUp = 1, ExitDown = 2, ExitFirst = 3, ExitLast = 4, ExitLeft = 6,
    ExitTabFront = 8, ExitInactive = 10
  };
  // Callback slot numbers (1-based, as aGetSet and aNewCB hold them).
  enum SlotNo { SlotClose = 1, SlotSetInputFocus, SlotSetDisplayFocus, SlotKillDisplayFocus,
                SlotKeyboard, SlotTabActivate };

  // ---- instance variables (NIL lists before create and after destroy)
  rt::ArrayPtr aCallback;  // {accessor, window, previous content}
  rt::ArrayPtr aGetSet;    // six slot accessors
  rt::ArrayPtr aNewCB;     // six forwarding blocks
  rt::ObjectPtr oWindow;
  rt::ArrayPtr aControls;  // focus controls in tab order
  int nCurrent = 1;        // kept within 0 .. Len(aControls)
  bool lChangePos = false;
  int nStartPos = 2;
  rt::ObjectPtr thisXbp;
  rt::ObjectPtr lastXbp;
  rt::Value readExit;
  rt::ArrayPtr aGetList;
  rt::ArrayPtr aDispList;
  rt::ArrayPtr aStaticList;
  bool doPostValidate = true;
  rt::Value exitState;
  bool setHome_ = false;  // "setHome"

  // ---- life
  XbpGetController& create(rt::ObjectPtr window = nullptr);
  XbpGetController& destroy();

  // ---- collection and callback records
  XbpGetController& collect(const rt::ObjectPtr& o);
  XbpGetController& addEditControl(const rt::ObjectPtr& o);
  XbpGetController& addDispControl(const rt::ObjectPtr& o);
  XbpGetController& addStaticControl(const rt::ObjectPtr& o);
  XbpGetController& addFocusControl(const rt::ObjectPtr& o);
  XbpGetController& saveCallBack(const rt::ObjectPtr& o, const rt::Value& getSet, const rt::Value& newContent);
  rt::Value getCallback(const rt::ObjectPtr& o, const rt::Value& getSet) const;
  XbpGetController& restCallBack();

  // ---- data
  rt::Value getList() const;  // a new array with the same controls
  XbpGetController& setData();
  XbpGetController& getData();

  // ---- keys and focus movement
  // True when the controller ran an action for the key. oXbp is the control the key was
  // pressed in (NIL when a control calls directly).
  bool keyboard(int key, const rt::Value& mp2, const rt::ObjectPtr& oXbp);
  rt::ObjectPtr activate();
  rt::ObjectPtr down();
  rt::ObjectPtr up();
  rt::ObjectPtr first();
  rt::ObjectPtr last();
  bool preValidate(const rt::ObjectPtr& o = nullptr);
  bool postValidate(const rt::ObjectPtr& o = nullptr);

  // ---- what the edit field asks (GetController)
  bool preValidate(XbpGet& field) override;
  bool postValidate(XbpGet& field) override;
  bool keyboard(int key) override { return keyboard(key, {}, nullptr); }
  bool setHome() const override { return setHome_; }
  void setSetHome(bool on) override { setHome_ = on; }

  // ---- the replaced slots
  XbpGetController& setInputFocus();
  XbpGetController& setDisplayFocus();
  XbpGetController& killDisplayFocus();
  XbpGetController& close(const rt::Value& lMust = {});
  rt::Value tabActivate(const rt::Value& mp1, const rt::Value& mp2, const rt::ObjectPtr& tab);

  // ---- the read
  XbpGetController& read(const rt::Value& nPos = {}, const rt::Value& lModal = {});
  XbpGetController& killRead();
  rt::ObjectPtr getActive(const rt::ObjectPtr& o);
  XbpGetController& clearEventLoop();
  XbpGetController& setExitState(const rt::Value& v) {
    exitState = v;
    return *this;
  }
  rt::ObjectPtr window() const { return oWindow; }
  rt::ObjectPtr currXbp() const { return thisXbp; }

  // Position (1-based) of o in aControls by identity; 0 when it is not there.
  int focusIndex(const rt::ObjectPtr& o) const;
  // aControls[i], or nullptr outside the list.
  rt::ObjectPtr focusControl(int i) const;
  int focusCount() const;
  // Whether the last key that reached keyboard() was the controller's own (moved the focus,
  // closed, activated a button) rather than handed to a callback.
  bool keyTaken() const { return keyTaken_; }
  void setCurrent(int n);

 private:
  bool exitIs(int n) const { return exitState.isNumber() && exitState.num() == n; }
  // The next control downwards (upwards) after from that can take the focus, going round the
  // list at most once; 0 when none can.
  int findDown(int from);
  int findUp(int from);
  void runRecorded(const rt::ObjectPtr& o, int slot, const rt::Value& mp1 = {},
                   const rt::Value& mp2 = {}, rt::Value* result = nullptr);
  rt::Value slotAccessor(int slot) const;
  // The forwarding block's work for slot n.
  rt::Value forward(int slot, rt::Args& a);

  bool destroyed_ = false;
  bool created_ = false;
  // Set by keyboard() when it acted on the key itself, so the control does no default work.
  bool keyTaken_ = false;
  // A refusal holds the focus in its entry; the program's own focus moves back into it follow.
  bool heldByRefusal_ = false;
};

using XbpGetControllerPtr = std::shared_ptr<XbpGetController>;

// The classes of the controller's family that program texts create by name.
void registerControllerClasses();

}  // namespace sv::controls
