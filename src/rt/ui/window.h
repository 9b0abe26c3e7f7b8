#pragma once
// The common window of the runtime's GUI parts. A window is made with new(...) (the constructor)
// and its members set; create() makes the screen object. Windows form a tree by parent; the
// parent keeps its children (childList, in creation order) and the desktop keeps the top-level
// windows, so a window lives until it is destroyed. Callback slots hold code blocks that run
// when the event loop dispatches an event to the window (handleEvent), never from inside Qt.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/ui/events.h"
#include "rt/ui/geometry.h"
#include "rt/ui/presentation.h"
#include "rt/value/object.h"

class QWidget;

namespace rt::ui {

class Window;
using WindowPtr = std::shared_ptr<Window>;

// System pointer numbers (setPointer with kind PointerKind::System).
namespace pointer {
constexpr int Arrow = 1, Text = 2, Wait = 3, Size = 4, Move = 5, SizeNWSE = 6, SizeNESW = 7,
              SizeWE = 8, SizeNS = 9, Hand = 10, Forbidden = 11;
constexpr int KindResource = 1, KindSystem = 2;
}  // namespace pointer

class Window : public Object {
 public:
  Window(WindowPtr parent = nullptr, WindowPtr owner = nullptr, Point pos = {}, Size size = {},
         PresParams pp = {}, bool visible = true);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  static const ClassInfo& staticClassInfo();  // "XbpWindow"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  WindowPtr selfWindow() { return std::static_pointer_cast<Window>(shared_from_this()); }

  // ---- life. create() on a created window does nothing; destroy() is harmless twice and
  // destroys the children first. A window without parent goes on the desktop.
  virtual void create();
  virtual void destroy();
  bool isCreated() const { return created_; }
  bool isDestroyed() const { return destroyed_; }
  // The window's own loop runs (OwnLoop): only that loop takes it down, so a program text's
  // destroy, close or close sent by handleEvent does nothing, and a close another window's loop
  // passes on (one posted to it) is held: the loop gets it as its next event and judges it as a
  // close posted to it (its questions and checks).
  bool ownLoopRuns() const { return ownLoops_ > 0; }
  // Holds a close that is not the own loop's and answers true; false when the close may go on.
  bool holdClose();
  // Forgets a held close (a save it asked for was refused: the close is done with).
  void dropHeldClose() { closeHeld_ = false; }
  // A window the user works in under its own code: its own loop runs, or its code keeps it (the
  // program's main window). Whoever moves or sizes it keeps it on its parent (the screen) and not
  // below a usable size; a program text's disable of it lasts only until its loop takes its next
  // event (loopTakesNext), so the user can always reach it.
  virtual bool keptForUser() const { return ownLoopRuns(); }
  // Called by the window's own loop before it takes an event: nothing of the program's own lies
  // above the window then.
  void loopTakesNext();
  // The window fills its parent's client area and the parent lays it out (a dialog's drawing
  // area). While that parent is kept for the user, a program text neither moves, sizes, hides,
  // disables, moves away nor destroys it: every control of the window lies in it.
  void setLaidByParent() { laidByParent_ = true; }
  bool laidInKept() const;
  bool isAlive() const override { return !destroyed_; }

  // ---- tree
  WindowPtr parent() const { return parent_.lock(); }
  // Moves the window (created or not) to another parent; it keeps its position numbers.
  virtual void setParent(const WindowPtr& p);
  WindowPtr owner() const { return owner_.lock(); }
  void setOwner(const WindowPtr& o) { owner_ = o; }
  // Children in creation order, whatever re-parenting and raising happened.
  std::vector<WindowPtr> childList() const { return children_; }
  void setName(const Value& id) { name_ = id; }
  const Value& name() const { return name_; }
  WindowPtr childFromName(const Value& id) const;  // direct children only

  // ---- geometry (runtime coordinates, see geometry.h)
  Point currentPos() const { return pos_; }
  Size currentSize() const { return size_; }
  void setPos(Point p);
  void setSize(Size s);
  void setPosAndSize(Point p, Size s);
  // The area children lie in, as a size (a dialog's without its frame).
  virtual Size clientSize() const { return size_; }
  // Offset of the client area's bottom-left corner inside the window.
  virtual Point clientOffset() const { return {}; }
  // The window's position relative to the desktop.
  Point desktopPos() const;

  // ---- visibility and state
  bool show();
  virtual bool hide();
  // Shown, in windows that are shown and have a size: what the user can see.
  bool isVisible() const;
  bool enable();
  bool disable();
  bool isEnabled() const { return enabled_; }
  bool toFront();
  bool invalidateRect(std::optional<Rect> r = std::nullopt);
  bool setPointer(int id, int kind = pointer::KindSystem);
  bool captureMouse(bool on);
  bool hasInputFocus() const;
  bool setInputFocusToSelf();  // SetAppFocus(self)

  // Members of the runtime's window (set before or after create).
  Value cargo;
  Value helpLink;
  bool tabStop = false;
  int group = 0;  // 0 none, 1 starts a group, 2 within, 3 ends
  bool clipSiblings = false;
  bool visibleOnCreate() const { return visible_; }
  void setVisibleOnCreate(bool v) { visible_ = v; }

  // ---- presentation
  const PresParams& presParams() const { return pp_; }
  Value presParam(int id) const;
  // Answers the previous value (NIL when none).
  Value setPresParam(int id, const Value& v);
  Value setColorFG(const Value& c) { return setPresParam(pp::Fg, c); }
  Value setColorBG(const Value& c) { return setPresParam(pp::Bg, c); }
  Value setFontCompoundName(const Text& font) { return setPresParam(pp::Font, Value(font)); }

  // ---- callback slots: close, setInputFocus, keyboard, activate, ... (see slotNames()).
  static const std::vector<std::string>& slotNames();
  static bool isSlotName(std::string_view name);
  Value slot(std::string_view name) const;
  // Answers the previous block. Unknown slot names raise rt::Error.
  Value setSlot(std::string_view name, const Value& block);
  // Runs the slot's block with (mp1, mp2, self) when it holds one; answers its result.
  Value runSlot(std::string_view name, const Value& mp1 = {}, const Value& mp2 = {});

  // ---- events. handleEvent calls the callback method of the event; each method runs its slot
  // and then does the window's default work (for a key in an entry: edit the text).
  virtual void handleEvent(int event, const Value& mp1, const Value& mp2);
  virtual void keyboard(int key);
  // While the window's own loop runs (OwnLoop), a close that loop did not hand on is held for it.
  virtual void close();
  virtual void setInputFocus();
  virtual void killInputFocus();
  virtual void setDisplayFocus();
  virtual void killDisplayFocus();
  virtual void lbDown(Point p);
  virtual void lbUp(Point p);
  virtual void lbClick(Point p);
  virtual void lbDblClick(Point p);
  virtual void rbDown(Point p);
  virtual void rbUp(Point p);
  virtual void rbClick(Point p);
  virtual void motion(Point p);
  virtual void wheel(Point p, int delta);
  virtual void paint(const Rect& r);
  virtual void helpRequest();
  virtual void move(Point oldPos, Point newPos);
  virtual void resize(Size oldSize, Size newSize);

  // ---- program texts: slots are members of their names; the rest goes to the class info.
  bool hasMember(std::string_view name) const override;
  Value getMember(std::string_view name) override;
  void setMember(std::string_view name, const Value& v) override;

  // ---- Qt (inside rt/ui and rt/print; the system's code never needs it)
  QWidget* widget() const;
  // Where children's widgets go.
  virtual QWidget* childHost() const { return widget(); }
  // Serial number of construction: childList keeps this order.
  std::uint64_t serial() const { return serial_; }
  // The serial the next window will get: windows made after this call have this one or higher
  // (a builder tells which windows one step made).
  static std::uint64_t nextSerial();
  // Re-applies the Qt geometry from the runtime's numbers (after a parent changed its size).
  virtual void applyGeometry();
  // The widget's own handling of a key, bypassing the input filter (handleEvent's default work).
  void replayKey(int key);

 protected:
  // Makes this class's widget under qtParent (nullptr: a top-level window).
  virtual QWidget* createWidget(QWidget* qtParent);
  // The widget that receives replayed keys.
  virtual QWidget* keyTarget() const;
  virtual void afterCreate() {}
  virtual void beforeDestroy() {}
  // Lets go of what may refer back to the window (blocks, objects the program put in members)
  // once it is destroyed: without this, a closed dialog whose blocks or cargo name it would live
  // on in a reference cycle. Subclasses add their own members and call this.
  virtual void releaseReferences();
  virtual void applyPresParams();
  // Runs the slot and answers whether one was set.
  bool notify(std::string_view slotName, const Value& mp1 = {}, const Value& mp2 = {});
  virtual void childrenChanged() {}
  void setWidget(QWidget* w);
  // The Qt rectangle (x, y from top-left, w, h) of a runtime rectangle of this window.
  void toQtRect(Point p, Size s, int& qx, int& qy) const;
  bool destroying_ = false;
  // Takes over a geometry that Qt changed (the user moved or sized a frame): Qt rectangle of the
  // whole window; posts the move and resize events.
  void syncFromQtGeometry(int qx, int qy, int qw, int qh);

 private:
  friend class Desktop;
  friend class EventBridge;
  void attachToParent();
  void detachFromParent();

  std::weak_ptr<Window> parent_, owner_;
  std::vector<WindowPtr> children_;
  Point pos_;
  Size size_;
  PresParams pp_;
  bool visible_ = true, enabled_ = true, created_ = false, destroyed_ = false;
  friend class OwnLoop;
  int ownLoops_ = 0;
  bool closeHeld_ = false;
  bool textDisabled_ = false;  // disabled by a program text while kept for the user
  bool laidByParent_ = false;
  // Where the window lies and how big it is when it is kept for the user.
  Size usableSize(Size s) const;
  Point reachablePos(Point p, Size s) const;
  Value name_;
  std::map<std::string, Value, NameLess> slots_;
  std::uint64_t serial_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// AppDesktop(): the parent of top-level windows. Its size is a setting (setDesktopSize).
class Desktop : public Window {
 public:
  Desktop();
  static const ClassInfo& staticClassInfo();  // "XbpIWindow" descendant "Desktop"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  void create() override;
  void destroy() override {}
  Size clientSize() const override;
  QWidget* childHost() const override { return nullptr; }
};

// new + create in one step for C++ callers: make<XbpSle>(parent, owner, pos, size)->...
template <class T, class... A>
std::shared_ptr<T> make(A&&... a) {
  return std::make_shared<T>(std::forward<A>(a)...);
}
template <class T, class... A>
std::shared_ptr<T> makeCreated(A&&... a) {
  auto w = std::make_shared<T>(std::forward<A>(a)...);
  w->create();
  return w;
}

// Writes what a created window shows, its children and drawing included, to a PNG file of its
// size (tools that look at a screen without one). False when it is not created or the file fails.
bool saveWindowImage(const WindowPtr& w, const std::string& pngFile);

// The loop a window runs for itself, for the loop's life: events are taken with next() (a held
// close of the window first) and passed on with dispatch(), through which alone a close reaches
// the window while the loop runs. A loop nested in it (a print, a box, another window's loop) that
// passes on a close posted to the window has it held, not carried out under the loop.
class OwnLoop {
 public:
  explicit OwnLoop(std::shared_ptr<Window> w);
  ~OwnLoop();
  OwnLoop(const OwnLoop&) = delete;
  OwnLoop& operator=(const OwnLoop&) = delete;
  AppEventRecord next();
  void dispatch(const AppEventRecord& e) const;

 private:
  std::shared_ptr<Window> w_;
};

}  // namespace rt::ui
