#pragma once
// The application event queue. Every input and notification becomes an event with the runtime's
// number; the system's own loops read events with appEvent and pass each one to its object's
// handleEvent, which does the default work. Qt keeps running while a loop waits, and loops nest
// (a modal dialog runs its own loop inside a callback of the outer one).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "rt/ui/geometry.h"
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace rt::ui {

class Window;
class Desktop;

// Event numbers (the runtime's).
namespace ev {
constexpr int None = 0;
constexpr int Base = 1048576;
constexpr int Null = 1048577;            // does nothing; a loop that drops an event rewrites it so
constexpr int Keyboard = 1048580;        // mp1 key code
constexpr int HelpRequest = 1048581;
constexpr int SetInputFocus = 1048582;
constexpr int KillInputFocus = 1048583;
constexpr int SetDisplayFocus = 1048584;
constexpr int KillDisplayFocus = 1048585;
constexpr int Move = 1048586;            // mp1 old pos, mp2 new pos
constexpr int Resize = 1048587;          // mp1 old size, mp2 new size
constexpr int ItemMarked = 1048589;      // list box: mp1 item index
constexpr int ItemSelected = 1048592;    // list box, menu: mp1 item index
constexpr int Motion = 1048598;          // mp1 {x, y}
constexpr int LbDown = 1048599;
constexpr int LbUp = 1048600;
constexpr int LbClick = 1048601;
constexpr int LbDblClick = 1048602;
constexpr int RbDown = 1048603;
constexpr int RbUp = 1048604;
constexpr int RbClick = 1048605;
constexpr int Wheel = 1048606;           // mp2 {0, delta}
constexpr int Activate = 1048609;        // buttons
constexpr int Selected = 1048610;        // check/radio/3-state: mp1 new state
constexpr int Paint = 1048626;           // mp1 rectangle; never moves or hides a tool tip
constexpr int Close = 1048632;
constexpr int Quit = 1048633;
constexpr int EndSpin = 1048640;         // spin button: the value stopped changing
constexpr int SpinUp = 1048641;
constexpr int SpinDown = 1048642;
constexpr int TabActivate = 1048896;
constexpr int Scroll = 1048944;          // scroll bar: mp1 {position, command}
constexpr int BrowseItemMarked = 1048976;   // mp1 {row, column}
constexpr int BrowseItemSelected = 1048977; // mp1 {row, column}
constexpr int BrowseNavigate = 1048978;     // mp1 navigation key
constexpr int BrowseStable = 1048979;
constexpr int DbNotify = 1049600;        // mp1 what happened (8 before a move, 9 after, ...)
constexpr int User = 1052672;            // first number free for the program's own events
}  // namespace ev

struct AppEventRecord {
  int event = ev::None;
  Value mp1, mp2;
  ObjectPtr obj;
  // Given at the keyboard (postKeyEvent), not posted by a program: only such input is the user's.
  bool typed = false;
  // One of the characters a key's text (a function key's) stands for: typed, but not by the user.
  bool fromKeyText = false;
  // When the key came, in the order of the user's input (keys and held clicks).
  std::uint64_t arrival = 0;
};

// Reads the next event of this thread's queue, waiting while the queue is empty. timeout > 0 ends
// the wait after that many seconds (through the clock) and answers ev::None.
int appEvent(Value& mp1, Value& mp2, ObjectPtr& obj, double timeout = 0);
AppEventRecord appEvent(double timeout = 0);
// Appends an event. Events for windows go to the GUI thread's queue, others to the caller's.
// Safe from any thread.
void postAppEvent(int event, Value mp1 = {}, Value mp2 = {}, ObjectPtr obj = nullptr);
// The same for what the user gives with the mouse (a click into a browse's rows): marked as the
// user's, as a key from the keyboard is.
void postUserEvent(int event, Value mp1, Value mp2, ObjectPtr obj);
// Puts an event before all that waits: the rest of the step being handled (a control's answer to
// the focus it was just given), which what was queued behind that step must find done.
void postNextAppEvent(int event, Value mp1 = {}, Value mp2 = {}, ObjectPtr obj = nullptr);
// The code of the next waiting event without removing it; 0 when the queue is empty.
int nextAppEvent(Value* mp1 = nullptr, Value* mp2 = nullptr, ObjectPtr* obj = nullptr);
// The event read last by the calling thread, or by the GUI thread when guiThread is true. Off
// the GUI thread the GUI thread's receiving object is not handed out (obj stays empty): a window's
// last reference must never be dropped on another thread. Watchers read lastGuiEvent instead.
int lastAppEvent(Value* mp1 = nullptr, Value* mp2 = nullptr, ObjectPtr* obj = nullptr,
                 bool guiThread = false);

// What the GUI thread publishes of every event it takes from its queue, for a thread that watches
// it (the tool-tip thread): plain values and identities, no reference to any window.
struct EventSnapshot {
  std::uint64_t sequence = 0;  // events taken so far; 0: none yet
  int event = ev::None;
  Value mp1, mp2;              // copies; objects and blocks inside them are left out (NIL)
  bool hasReceiver = false;    // the event had a receiving object
  std::uint64_t window = 0;    // identity of the receiving window (its serial); 0: not a window
  // The control the window stands for: the window itself, or the parent of a drawing area (class
  // "XbpIWindow"). Qt's own child widgets of a control already report on the control's window.
  std::uint64_t control = 0;
  std::uint64_t parent = 0;    // the control's parent; 0: the desktop
  Point origin;                // the receiving window's place on the desktop (mp1 counts from it)
  Point controlPos;            // the control's place on the desktop, frames counted
  Size controlSize;
  std::optional<Text> helpKey;  // the key of the control's help text, when its help link gives one
};
// The snapshot of the GUI thread's last event. Safe from any thread.
EventSnapshot lastGuiEvent();

// Runs fn on the GUI thread when Qt next processes its work there (also when called on it). No
// application event is involved, so the call never becomes the GUI thread's last event. Dropped
// when there is no application.
void callOnGuiThread(std::function<void()> fn);
// Waiting events of the calling thread (tests and clearing loops).
std::size_t pendingAppEvents();
void clearAppEvents();
// Drops the waiting keys, clicks and button activations of the calling thread: after a refused
// leave, the press that began the move (a click given as press, then release and activation)
// must not finish it.
void dropPendingInput();
// Asked before a user's click into a browse's rows changes its row (a way out of the entry being typed
// into, which the row change would pass by when the browse takes no focus): false keeps the row,
// and the click with what is queued behind it is dropped. None by default.
using LeaveGuard = std::function<bool(const AppEventRecord&)>;
void setLeaveGuard(LeaveGuard guard);
// Passes an event to its object's handleEvent (the default work); an event without a window
// object runs the application-wide key handler of a key, if any. Errors in callbacks go to the
// error handler and do not escape.
void dispatchAppEvent(const AppEventRecord& e);

// Input that stands in for a user (svcli --keys, play scripts, tests): when a loop reading events
// on the GUI thread without a time limit finds the queue empty once Qt has done its work, it asks
// the typist, which may post an event (typically a key for the window with the input focus) and
// answers whether it did something. An empty function removes it; answers the previous one.
using Typist = std::function<bool()>;
Typist setTypist(Typist t);

// A key as the keyboard gives it: the keyboard event for target (the window with the input
// focus); a key bound to a text (setKeyText) types the text's characters instead.
void postKeyEvent(int code, const std::shared_ptr<Window>& target);

// Called by a keyboard callback that acted on its key itself (moved the focus, say): the window
// then does no default work for that key.
void consumeKey();

// Keys that type a text (a function key bound to one): the key pressed puts the text's
// characters into the keyboard input in its place, into the window that has the focus. An empty
// text unbinds the key. Both answer the text bound before (empty when none).
Text keyText(int key);
Text setKeyText(int key, const Text& text);

// Application-wide key handlers: SetAppEvent(nKey) answers the handler (NIL when none);
// setting one answers the previous handler.
Value appKeyHandler(int key);
Value setAppKeyHandler(int key, const Value& handler);

// The window with the input focus (nullptr when none of ours has it), and giving it. A focus
// change asked for while a focus event is being handled is queued and done afterwards.
std::shared_ptr<Window> appFocus();
std::shared_ptr<Window> setAppFocus(const std::shared_ptr<Window>& w);
// The frame of ours that is the active window (nullptr when another program's or none is).
// Becoming and stopping being it posts the set- and kill-display-focus events to the frame.
std::shared_ptr<Window> activeWindow();
std::shared_ptr<Window> appWindow();
std::shared_ptr<Window> setAppWindow(const std::shared_ptr<Window>& w);
std::shared_ptr<Desktop> appDesktop();

// Inkey: nullopt answers at once; 0 waits for a key without limit; n waits at most n seconds.
// Answers the key code of the first keyboard event (removed from the queue), 0 when none came.
int inkey(std::optional<double> seconds = std::nullopt);

// Tone: sounds (when a screen is there) and is recorded, so tests can ask what sounded.
struct ToneRecord {
  int frequency;
  int duration;  // in the runtime's ticks (1/18.2 s)
};
void tone(int frequency, int duration = 1);
std::vector<ToneRecord> tones();
void clearTones();

// Every wait of the GUI runtime (AppEvent's timeout, Inkey) goes through the runtime's clock
// (rt::sys): with the system clock Qt keeps running while it waits; a replaced clock (tests) is
// asked to sleep the whole time at once, after Qt has done what it had pending.
void waitUntil(double seconds, const std::function<bool()>& done);
// A program's own pause (a try again in a moment): the whole time, the windows kept drawn, and
// nothing taken from the queue, so keys typed meanwhile stay for where the user typed them.
void pauseKeepingInput(double seconds);

// The runtime's thread id (rt::sys::threadId: 1 for the program's first thread).
int currentThreadId();
bool onGuiThread();

// The Qt application: made when the first window needs it (tests and tools); main() may make its
// own before. The desktop size is a setting so that tests fix nV (800 x 600 gives nV = 1).
void ensureApplication();
// The same for a program that cannot do without a display: where none can be opened (the GUI
// library would abort), it says so on stderr, writes the error log and ends with exit code 1.
// program names it in the message ("ombrax", "svcli draw").
void ensureApplicationOrExit(const char* program);
void setDesktopSize(int width, int height);
// Processes pending Qt work without waiting (tests).
void processQtEvents();
// The mouse moved over a window as the user moves it: the platform's motion event at the
// window's point p, which becomes an application event like any other (play scripts, tools).
void sendMouseMotion(const std::shared_ptr<Window>& w, Point p);
// A click (twice: a double click) with the left button as the user makes it: the platform's press
// and release in the middle of w, or on item pos (1-based) of a list box, scrolled into view
// first, or on row pos of a browse as shown. Qt then does what it does for a real click (focus, selection, signals) and the runtime
// posts its events. False when there is no such item or w shows no widget.
bool sendMouseClick(const std::shared_ptr<Window>& w, bool twice = false);
bool sendItemClick(const std::shared_ptr<Window>& list, int pos, bool twice = false);

}  // namespace rt::ui
