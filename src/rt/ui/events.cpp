#include "rt/ui/events.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "rt/lang/lang.h"
#include "rt/ui/browse.h"
#include "rt/ui/dialog.h"
#include "rt/ui/helplabel.h"
#include "rt/ui/internal.h"
#include "rt/ui/keys.h"
#include "rt/ui/qtbridge.h"
#include "rt/ui/window.h"
#include "rt/sys/clock.h"
#include "rt/sys/errorlog.h"
#include "rt/value/limits.h"

namespace rt::ui {

namespace {

struct ThreadQueue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<AppEventRecord> q;
  AppEventRecord last;
  int id = 0;
  // Steps that went before the first key typed ahead since a typed key was last taken: bounded,
  // so that a step that keeps posting itself cannot hold the keyboard back for ever.
  int stepsAhead = 0;
};

std::mutex gRegistryMutex;
std::map<std::thread::id, std::shared_ptr<ThreadQueue>> gQueues;
std::shared_ptr<ThreadQueue> gGuiQueue;
std::atomic<int> gNextThreadId{2};

std::shared_ptr<ThreadQueue> queueOf(std::thread::id tid) {
  std::lock_guard lk(gRegistryMutex);
  auto& q = gQueues[tid];
  if (!q) {
    q = std::make_shared<ThreadQueue>();
    q->id = gGuiQueue ? gNextThreadId++ : 1;
    if (!gGuiQueue) gGuiQueue = q;
  }
  return q;
}

ThreadQueue& currentQueue() {
  thread_local std::shared_ptr<ThreadQueue> q = queueOf(std::this_thread::get_id());
  return *q;
}

ThreadQueue& guiQueue() {
  {
    std::lock_guard lk(gRegistryMutex);
    if (gGuiQueue) return *gGuiQueue;
  }
  return currentQueue();
}

void wakeGui() {
  if (auto* app = QCoreApplication::instance())
    if (auto* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
}

// Waits for real: on the GUI thread Qt keeps running, elsewhere the thread's queue is watched.
void realWait(double seconds, const std::function<bool()>& done) {
  if (done()) return;
  QDeadlineTimer deadline = seconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                        : QDeadlineTimer(qint64(seconds * 1000.0));
  if (onGuiThread() && QCoreApplication::instance()) {
    // Repeating and precise: a coarse single shot can fire before the deadline has expired, and the
    // next wait for more events would then never end.
    QTimer wake;
    if (seconds >= 0) {
      wake.setTimerType(Qt::PreciseTimer);
      wake.start(std::max(1, int(seconds * 1000.0) + 1));
    }
    while (!done() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return;
  }
  ThreadQueue& q = currentQueue();
  while (!done() && !deadline.hasExpired()) {
    std::unique_lock lk(q.m);
    auto slice = std::chrono::milliseconds(20);
    if (seconds >= 0) slice = std::min(slice, std::chrono::milliseconds(deadline.remainingTime() + 1));
    q.cv.wait_for(lk, slice);
  }
}


std::mutex gToneMutex;
std::vector<ToneRecord> gTones;

std::mutex gKeyHandlerMutex;
std::map<int, Value> gKeyHandlers;
std::map<int, Text> gKeyTexts;

std::atomic<bool> gExiting{false};
std::weak_ptr<Window> gAppWindow;
std::weak_ptr<Window> gAppFocus;
std::shared_ptr<Desktop> gDesktop;
int gDesktopW = 0, gDesktopH = 0;

// ---- the GUI thread's last event, as watchers see it

std::mutex gSnapshotMutex;
EventSnapshot gSnapshot;

// Numbers, texts, dates and logicals, in arrays as deep as they go; nothing that refers to an
// object or a block.
Value plainCopy(const Value& v) {
  switch (v.type()) {
    case Type::Object:
    case Type::Block: return {};
    case Type::Array: {
      Array a;
      a.reserve(v.arr().size());
      for (const Value& e : v.arr()) a.push_back(plainCopy(e));
      return Value::array(std::move(a));
    }
    default: return v;
  }
}

// On the GUI thread, for each event it takes.
void publishGuiEvent(const AppEventRecord& e) {
  EventSnapshot s;
  s.event = e.event;
  s.mp1 = plainCopy(e.mp1);
  s.mp2 = plainCopy(e.mp2);
  s.hasReceiver = e.obj != nullptr;
  if (auto w = std::dynamic_pointer_cast<Window>(e.obj)) {
    s.window = w->serial();
    s.origin = w->desktopPos();
    WindowPtr control = w;
    if (w->classInfo().isDerivedFrom("XbpIWindow"))
      if (auto p = w->parent(); p && !std::dynamic_pointer_cast<Desktop>(p)) control = p;
    s.control = control->serial();
    if (auto p = control->parent(); p && !std::dynamic_pointer_cast<Desktop>(p)) s.parent = p->serial();
    s.controlPos = control->desktopPos();
    s.controlSize = control->currentSize();
    if (auto link = control->helpLink.as<HelpLabel>()) s.helpKey = link->tipKey();
  }
  std::lock_guard lk(gSnapshotMutex);
  s.sequence = gSnapshot.sequence + 1;
  gSnapshot = std::move(s);
}

// The user's input in the order it came (keys, held clicks), and where in that order the last focus
// move made by the user's own input (a click into another entry) stands.
std::uint64_t gArrivals = 0;
std::uint64_t gLastUserFocusMove = 0;

// A key typed ahead is bound to the control that had the keyboard when it came. Where the program
// has moved the keyboard since (a Tab or Enter typed before it, a browse cell an earlier key
// closed), the key goes where the keyboard is now, as it would have, typed a moment later. A
// click made after it leaves it where it was typed: it never goes into the entry clicked into.
void followKeyboard(AppEventRecord& e) {
  if (e.event != ev::Keyboard || !e.typed || gLastUserFocusMove > e.arrival) return;
  auto w = std::dynamic_pointer_cast<Window>(e.obj);
  if (!w) return;
  auto focus = gAppFocus.lock();
  if (focus && focus != w && !focus->isDestroyed() && focus->widget() && focus->widget()->isVisible()) e.obj = focus;
}

bool takeFirst(ThreadQueue& q, AppEventRecord& out, int onlyEvent = 0) {
  {
    std::lock_guard lk(q.m);
    auto it = q.q.begin();
    while (it != q.q.end() && onlyEvent && it->event != onlyEvent) ++it;
    if (it == q.q.end()) return false;
    out = std::move(*it);
    q.q.erase(it);
    if (out.typed) q.stepsAhead = 0;
  }
  if (&q == gGuiQueue.get()) followKeyboard(out);
  {
    std::lock_guard lk(q.m);
    q.last = out;
  }
  if (&q == gGuiQueue.get()) publishGuiEvent(out);
  return true;
}

bool hasEvent(ThreadQueue& q, int onlyEvent = 0) {
  std::lock_guard lk(q.m);
  if (!onlyEvent) return !q.q.empty();
  for (const auto& e : q.q)
    if (e.event == onlyEvent) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- waiting

void waitUntil(double seconds, const std::function<bool()>& done) {
  if (done()) return;
  auto clk = rt::sys::currentClock();
  if (dynamic_cast<rt::sys::SystemClock*>(clk.get())) {
    realWait(seconds, done);
    return;
  }
  processQtEvents();
  if (done()) return;
  if (seconds < 0) {
    realWait(-1, done);
    return;
  }
  clk->sleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

void pauseKeepingInput(double seconds) {
  if (seconds > 0) waitUntil(seconds, [] { return false; });
}

// ---------------------------------------------------------------- threads and application

int currentThreadId() { return rt::sys::threadId(); }

bool onGuiThread() {
  if (auto* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return &currentQueue() == &guiQueue();
}

namespace {
const char* gNeedsDisplay = "";
QStringList gStartMessages;  // what the toolkit said while it started, held back until it is known whether it failed

// Without a display the user reads one German sentence: the toolkit's own lines (plugin names, the
// advice to reinstall) go to the error log only.
void displayMissing(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  gStartMessages << qFormatLogMessage(type, context, msg);
  if (type != QtFatalMsg) return;
  rt::sys::ErrorReport r;
  r.description = gStartMessages.join(QLatin1Char('\n')).toStdString();
  r.message = "Die Anzeige kann nicht geöffnet werden.";
  r.operation = "start";
  rt::sys::writeErrorLog(r);
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr,
               "%s: Die Anzeige kann nicht geöffnet werden (DISPLAY=%s). Das Programm braucht eine "
               "grafische Sitzung; ohne eine: xvfb-run %s\n",
               gNeedsDisplay, display ? display : "", gNeedsDisplay);
  std::_Exit(1);
}

// The platform's dialogs (fonts, files, their tool tips and menus) speak German as the program does,
// whatever the desktop's language: the toolkit's own German, where it is installed.
void installGermanDialogs() {
  auto* german = new QTranslator(QCoreApplication::instance());
  if (german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(german);
  else
    delete german;
}
}  // namespace

void ensureApplicationOrExit(const char* program) {
  gNeedsDisplay = program;
  const QtMessageHandler before = qInstallMessageHandler(displayMissing);
  ensureApplication();
  qInstallMessageHandler(before);
  // It started: what it said on the way is still worth reading.
  for (const QString& said : std::exchange(gStartMessages, {})) std::fprintf(stderr, "%s\n", said.toLocal8Bit().constData());
}

void ensureApplication() {
  static bool done = false;
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "sorvanta";
    static char* argv[] = {name, nullptr};
    // Counts the display's input while it is delivered: what is posted then arrives from the
    // user, what is posted outside it is a step of the program.
    struct Application : QApplication {
      using QApplication::QApplication;
      bool notify(QObject* o, QEvent* e) override {
        if (!e->spontaneous()) return QApplication::notify(o, e);
        ++arrivalDepth();
        struct Leave {
          ~Leave() { --arrivalDepth(); }
        } leave;
        return QApplication::notify(o, e);
      }
    };
    new Application(argc, argv);
  }
  if (done) return;
  done = true;
  (void)rt::sys::threadId();  // the application's thread is the program's first thread
  {
    // The application's thread is the GUI thread: its queue is number 1.
    std::lock_guard lk(gRegistryMutex);
    if (!gGuiQueue) {
      auto& q = gQueues[std::this_thread::get_id()];
      if (!q) q = std::make_shared<ThreadQueue>();
      q->id = 1;
      gGuiQueue = q;
    }
  }
  // Runs before the queues and the desktop let go of the windows they still hold.
  std::atexit([] { gExiting = true; });
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(8);
  QApplication::setFont(f);
  installGermanDialogs();
  installEventBridge();
}

bool appExiting() { return gExiting; }

bool offscreen() {
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

void setDesktopSize(int width, int height) {
  gDesktopW = width;
  gDesktopH = height;
  if (gDesktop) {
    gDesktop->create();
    for (auto& c : gDesktop->childList()) c->applyGeometry();
  }
}

Size desktopSizeSetting() {
  if (gDesktopW > 0) return {gDesktopW, gDesktopH};
  if (auto* s = QGuiApplication::primaryScreen()) return {s->size().width(), s->size().height()};
  return {800, 600};
}

void processQtEvents() {
  if (QCoreApplication::instance() && onGuiThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---------------------------------------------------------------- queue

int& arrivalDepth() {
  static int depth = 0;
  return depth;
}

namespace {
void post(AppEventRecord e) {
  const bool forGui = e.obj && std::dynamic_pointer_cast<Window>(e.obj) != nullptr;
  ThreadQueue& q = forGui ? guiQueue() : currentQueue();
  // What the program posts on its own (a cell's Enter taken as Tab, the cell then opened, the
  // focus moved) finishes the step of the key it acts on: it goes before the keys typed after
  // that one, else those would act on a cell the step is about to close. Input as it arrives from
  // the display keeps its order.
  const bool step = !e.typed && &q == &guiQueue() && onGuiThread() && arrivalDepth() == 0;
  {
    std::lock_guard lk(q.m);
    auto at = q.q.end();
    if (step && q.stepsAhead < 1000) {
      at = std::find_if(q.q.begin(), q.q.end(), [](const AppEventRecord& r) { return r.typed; });
      if (at != q.q.end()) ++q.stepsAhead;
    }
    q.q.insert(at, std::move(e));
  }
  q.cv.notify_all();
  if (&q == &guiQueue()) wakeGui();
}
}  // namespace

void postAppEvent(int event, Value mp1, Value mp2, ObjectPtr obj) {
  post(AppEventRecord{event, std::move(mp1), std::move(mp2), std::move(obj)});
}

void postUserEvent(int event, Value mp1, Value mp2, ObjectPtr obj) {
  post(AppEventRecord{event, std::move(mp1), std::move(mp2), std::move(obj), true});
}

bool typedInputWaiting() {
  ThreadQueue& q = guiQueue();
  std::lock_guard lk(q.m);
  return std::any_of(q.q.begin(), q.q.end(), [](const AppEventRecord& r) { return r.typed; });
}

std::uint64_t noteHeldPress() { return ++gArrivals; }

void noteUserFocusMove(std::uint64_t arrival) { gLastUserFocusMove = std::max(gLastUserFocusMove, arrival); }

void postNextAppEvent(int event, Value mp1, Value mp2, ObjectPtr obj) {
  ThreadQueue& q = obj && std::dynamic_pointer_cast<Window>(obj) ? guiQueue() : currentQueue();
  {
    std::lock_guard lk(q.m);
    q.q.push_front(AppEventRecord{event, std::move(mp1), std::move(mp2), std::move(obj)});
  }
  q.cv.notify_all();
  if (&q == &guiQueue()) wakeGui();
}

int appEvent(Value& mp1, Value& mp2, ObjectPtr& obj, double timeout) {
  AppEventRecord e = appEvent(timeout);
  mp1 = std::move(e.mp1);
  mp2 = std::move(e.mp2);
  obj = std::move(e.obj);
  return e.event;
}

namespace {

std::mutex gTypistMutex;
Typist gTypist;

// Nothing queued, nothing more from Qt: the typist may give the next input.
bool offerTypist(ThreadQueue& q) {
  Typist t;
  {
    std::lock_guard lk(gTypistMutex);
    t = gTypist;
  }
  if (!t || !onGuiThread()) return false;
  processQtEvents();
  // A step may only look (post nothing): the typist is asked again.
  while (!hasEvent(q)) {
    if (!t()) return false;
    processQtEvents();
  }
  return true;
}

}  // namespace

Typist setTypist(Typist t) {
  std::lock_guard lk(gTypistMutex);
  Typist old = std::move(gTypist);
  gTypist = std::move(t);
  return old;
}

AppEventRecord appEvent(double timeout) {
  ThreadQueue& q = currentQueue();
  AppEventRecord e;
  if (takeFirst(q, e)) return e;
  // A wait with a time limit is a pause, not a wait for the user.
  if (timeout <= 0 && offerTypist(q) && takeFirst(q, e)) return e;
  waitUntil(timeout > 0 ? timeout : -1, [&] { return hasEvent(q); });
  if (takeFirst(q, e)) return e;
  return {};
}

int nextAppEvent(Value* mp1, Value* mp2, ObjectPtr* obj) {
  ThreadQueue& q = currentQueue();
  std::lock_guard lk(q.m);
  if (q.q.empty()) return 0;
  const auto& e = q.q.front();
  if (mp1) *mp1 = e.mp1;
  if (mp2) *mp2 = e.mp2;
  if (obj) *obj = e.obj;
  return e.event;
}

int lastAppEvent(Value* mp1, Value* mp2, ObjectPtr* obj, bool guiThread) {
  ThreadQueue& q = guiThread ? guiQueue() : currentQueue();
  const bool own = &q == &currentQueue();
  std::lock_guard lk(q.m);
  if (mp1) *mp1 = own ? q.last.mp1 : plainCopy(q.last.mp1);
  if (mp2) *mp2 = own ? q.last.mp2 : plainCopy(q.last.mp2);
  if (obj) *obj = own ? q.last.obj : nullptr;
  return q.last.event;
}

EventSnapshot lastGuiEvent() {
  std::lock_guard lk(gSnapshotMutex);
  return gSnapshot;
}

void callOnGuiThread(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  if (!app || !fn) return;
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

std::size_t pendingAppEvents() {
  ThreadQueue& q = currentQueue();
  std::lock_guard lk(q.m);
  return q.q.size();
}

void clearAppEvents() {
  ThreadQueue& q = currentQueue();
  std::lock_guard lk(q.m);
  q.q.clear();
}

namespace {
bool userInput(int event);
}

namespace {
LeaveGuard& leaveGuard() {
  static LeaveGuard guard;
  return guard;
}
}  // namespace

void setLeaveGuard(LeaveGuard guard) { leaveGuard() = std::move(guard); }

void dropPendingInput() {
  ThreadQueue& q = currentQueue();
  std::lock_guard lk(q.m);
  std::erase_if(q.q, [](const AppEventRecord& e) { return userInput(e.event); });
}

namespace {
bool blockedByModal(const std::shared_ptr<Window>& w);

// What the user gives a window: while a modal dialog is open, the frames it was opened over get
// none of it (a key or click queued before the dialog opened, a button pressed twice).
bool userInput(int event) {
  switch (event) {
    case ev::Keyboard: case ev::Activate: case ev::Selected: case ev::TabActivate:
    case ev::ItemMarked: case ev::ItemSelected: case ev::BrowseItemMarked: case ev::BrowseItemSelected:
    case ev::LbDown: case ev::LbUp: case ev::LbClick: case ev::LbDblClick:
    case ev::RbDown: case ev::RbUp: case ev::RbClick: case ev::Wheel: case kHeldClick:
      return true;
    default:
      return false;
  }
}
}  // namespace

void dispatchAppEvent(const AppEventRecord& e) {
  if (e.event == ev::BrowseItemMarked && e.typed && leaveGuard() && std::dynamic_pointer_cast<Browse>(e.obj) &&
      !leaveGuard()(e)) {
    dropPendingInput();
    return;
  }
  if (auto w = std::dynamic_pointer_cast<Window>(e.obj); w && userInput(e.event) && blockedByModal(w)) {
    // A key typed ahead goes where the keyboard is now, as it would have waited for the dialog. A
    // key a program posted to a window behind the dialog never reaches the dialog's entries.
    auto focus = e.event == ev::Keyboard && e.typed ? appFocus() : nullptr;
    if (!focus || focus == w || blockedByModal(focus)) return;
    dispatchAppEvent(AppEventRecord{e.event, e.mp1, e.mp2, focus, true, e.fromKeyText});
    return;
  }
  if (e.event == kHeldClick) {
    // Only the display's own click, held back: a program text posting one would press buttons.
    if (e.typed) replayHeldClick(e.mp1);
    return;
  }
  // A loop nested in a focus handler (a field's validation that runs a modal dialog) dispatches
  // at a level of its own: the focus changes its windows ask for are made at once.
  struct Level {
    int saved = focusHandlerDepth();
    Level() { focusHandlerDepth() = 0; }
    ~Level() { focusHandlerDepth() = saved; }
  } level;
  // Likewise for errors: a window a row's step opened handles its own.
  const rt::lang::ErrorsToHandler windowsOwn;
  try {
    if (auto w = std::dynamic_pointer_cast<Window>(e.obj)) {
      w->handleEvent(e.event, e.mp1, e.mp2);
      return;
    }
    if (e.obj) {
      if (e.obj->hasMethod("handleEvent")) {
        Args a{Value(e.event), e.mp1, e.mp2};
        e.obj->callMethod("handleEvent", a);
      }
      return;
    }
    if (e.event == ev::Keyboard) {
      Value h = appKeyHandler(limits::saturatedInt(e.mp1.num()));
      if (h.isBlock()) evalBlock(h, Args{e.mp1, e.mp2, Value()});
    }
  } catch (const Error& err) {
    reportError(err);
  }
}

// ---------------------------------------------------------------- key handlers

void postKeyEvent(int code, const std::shared_ptr<Window>& target) {
  const std::uint64_t arrival = ++gArrivals;
  if (const Text typed = keyText(code); !typed.empty()) {
    for (unsigned char c : typed.bytes())
      post(AppEventRecord{ev::Keyboard, Value(int(c)), Value(), target, true, true, arrival});
    return;
  }
  post(AppEventRecord{ev::Keyboard, Value(code), Value(), target, true, false, arrival});
}

Text keyText(int key) {
  std::lock_guard lk(gKeyHandlerMutex);
  auto it = gKeyTexts.find(key);
  return it == gKeyTexts.end() ? Text() : it->second;
}

Text setKeyText(int key, const Text& text) {
  std::lock_guard lk(gKeyHandlerMutex);
  Text old;
  if (auto it = gKeyTexts.find(key); it != gKeyTexts.end()) old = it->second;
  if (text.empty()) gKeyTexts.erase(key);
  else gKeyTexts[key] = text;
  return old;
}

Value appKeyHandler(int key) {
  std::lock_guard lk(gKeyHandlerMutex);
  auto it = gKeyHandlers.find(key);
  return it == gKeyHandlers.end() ? Value() : it->second;
}

Value setAppKeyHandler(int key, const Value& handler) {
  std::lock_guard lk(gKeyHandlerMutex);
  Value old;
  if (auto it = gKeyHandlers.find(key); it != gKeyHandlers.end()) old = it->second;
  if (handler.isNil()) gKeyHandlers.erase(key);
  else gKeyHandlers[key] = handler;
  return old;
}

// ---------------------------------------------------------------- focus, windows, desktop

int& focusHandlerDepth() {
  static int depth = 0;
  return depth;
}

std::shared_ptr<Window> appFocus() { return gAppFocus.lock(); }

namespace {
std::weak_ptr<Window> gActiveTop;

// The window of ours whose frame holds w's widget: the active window when w has the focus.
std::shared_ptr<Window> topLevelOf(const std::shared_ptr<Window>& w) {
  QWidget* q = w ? w->widget() : nullptr;
  if (!q) return nullptr;
  Window* t = windowOfWidget(q->window());
  return t && !t->isDestroyed() ? t->selfWindow() : nullptr;
}
}  // namespace

void noteActiveWindow(const std::shared_ptr<Window>& top) {
  auto old = gActiveTop.lock();
  if (old == top) return;
  gActiveTop = top;
  if (old && old->isCreated()) postAppEvent(ev::KillDisplayFocus, {}, {}, old);
  if (top) postAppEvent(ev::SetDisplayFocus, {}, {}, top);
}

std::shared_ptr<Window> activeWindow() {
  auto top = gActiveTop.lock();
  return top && top->isCreated() ? top : nullptr;
}

void noteFocus(const std::shared_ptr<Window>& w, bool postEvents) {
  auto old = gAppFocus.lock();
  if (old == w) return;
  gAppFocus = w;
  if (arrivalDepth() > 0) gLastUserFocusMove = ++gArrivals;
  if (!postEvents) return;
  // A focus that moves into another frame activates it first: the frame left is told before its
  // control loses the focus, so that leaving the control is no validation of it.
  if (auto top = topLevelOf(w)) noteActiveWindow(top);
  if (old && old->isCreated()) postAppEvent(ev::KillInputFocus, {}, {}, old);
  if (w) postAppEvent(ev::SetInputFocus, {}, {}, w);
}

namespace {
// While a dialog is modal, the frames it was opened over (its owners) take no focus, as the user
// cannot click into them. A request from one of them (a field whose validation failed while the
// dialog opened) would otherwise pull the activation back and forth between the two for ever.
bool blockedByModal(const std::shared_ptr<Window>& w) {
  const auto modal = lastModalDialog();
  if (!modal || !modal->isVisible()) return false;
  const auto top = topLevelOf(w);
  if (!top || top == modal) return false;
  int depth = 0;
  for (auto o = modal->owner(); o && depth < 64; o = o->owner(), ++depth)
    if (o == top || topLevelOf(o) == top) return true;
  return false;
}
}  // namespace

std::shared_ptr<Window> setAppFocus(const std::shared_ptr<Window>& w) {
  auto old = appFocus();
  if (!w) return old;
  if (focusHandlerDepth() > 0) {
    postAppEvent(kFocusRequest, {}, {}, w);
    return old;
  }
  if (blockedByModal(w)) return old;
  w->setInputFocusToSelf();
  return old;
}

std::shared_ptr<Window> appWindow() {
  auto w = gAppWindow.lock();
  return w ? w : std::static_pointer_cast<Window>(appDesktop());
}

std::shared_ptr<Window> setAppWindow(const std::shared_ptr<Window>& w) {
  auto old = appWindow();
  gAppWindow = w;
  return old;
}

std::shared_ptr<Desktop> appDesktop() {
  if (!gDesktop) {
    ensureApplication();
    gDesktop = std::make_shared<Desktop>();
    gDesktop->create();
  }
  return gDesktop;
}

// ---------------------------------------------------------------- inkey, sleep, tone

int inkey(std::optional<double> seconds) {
  ThreadQueue& q = currentQueue();
  AppEventRecord e;
  if (!seconds) {
    processQtEvents();
  } else {
    // Without a time limit it waits for the user, for whom a typist may stand in.
    if (*seconds <= 0 && !hasEvent(q)) offerTypist(q);
    waitUntil(*seconds > 0 ? *seconds : -1, [&] { return hasEvent(q, ev::Keyboard); });
  }
  if (takeFirst(q, e, ev::Keyboard)) return limits::saturatedInt(e.mp1.num());
  return 0;
}

void tone(int frequency, int duration) {
  {
    std::lock_guard lk(gToneMutex);
    gTones.push_back({frequency, duration});
  }
  if (QCoreApplication::instance() && onGuiThread() && !offscreen()) QApplication::beep();
}

std::vector<ToneRecord> tones() {
  std::lock_guard lk(gToneMutex);
  return gTones;
}

void clearTones() {
  std::lock_guard lk(gToneMutex);
  gTones.clear();
}

}  // namespace rt::ui
