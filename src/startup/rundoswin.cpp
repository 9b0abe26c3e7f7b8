/*
 * Runs a text-mode procedure in a modal window of character cells and puts the user's surroundings
 * back afterwards. RunDosWin first builds a DosWinState, which notes focus and work area, then
 * opens the window where dosWinGeometry places it and hands control to runTextProcedure. The
 * state's destructor does the restoring, so it happens on a normal return and on an exception
 * alike. ScreenCenter stands apart from this path; registerRunDosWin unpacks the program-text
 * arguments for both.
 */
#include "startup/rundoswin.h"

#include <cmath>

#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/textwindow.h"

namespace sv::startup {

using rt::Args;
using rt::Value;

namespace {
constexpr int kRows = 25, kCols = 80;
constexpr int kPgDn = 65570;
const char* const kColors = "GR+/B,W+/R,,,N/W";

// What RunDosWin changes and puts back, in the reverse order.
class DosWinState {
 public:
  // Must be built before the text window exists, so that focus_ holds the user's focus. An area
  // without an open table has no record to note, and its notifications are left alone.
  DosWinState() : focus_(rt::ui::appFocus()), area_(rt::db::areas().selected()) {
    if (auto* wa = rt::db::areas().find(area_); wa && wa->used()) {
      record_ = wa->recNo();
      wa->suspendNotifications();
      suspended_ = true;
    }
  }
  void openWindow(const std::shared_ptr<rt::ui::TextWindow>& w) {
    window_ = w;
    w->setModalState(rt::ui::modal::Application);
    previousAppWindow_ = rt::ui::setAppWindow(w);
    w->show();
  }
  ~DosWinState() {
    // window_ is still empty when creating the window failed; then only the rest is put back.
    if (window_) {
      window_->hide();
      window_->setModalState(rt::ui::modal::None);
      rt::ui::setAppWindow(previousAppWindow_);
      window_->destroy();
    }
    rt::sys::set(43, Value(1));
    if (focus_ && focus_->isAlive()) rt::ui::setAppFocus(focus_);
    auto& areas = rt::db::areas();
    areas.select(area_);
    if (suspended_) {
      auto* wa = areas.find(area_);
      if (wa && wa->used()) {
        try {
          wa->goTo(record_);
        } catch (const rt::Error&) {
          // The procedure closed or changed the table; the area is selected again all the same.
        }
      }
      if (wa) wa->resumeNotifications();
    }
  }
  DosWinState(const DosWinState&) = delete;
  DosWinState& operator=(const DosWinState&) = delete;

 private:
  rt::ui::WindowPtr focus_;
  int area_;
  std::uint32_t record_ = 0;
  bool suspended_ = false;
  std::shared_ptr<rt::ui::TextWindow> window_;
  rt::ui::WindowPtr previousAppWindow_;
};
}  // namespace

// The height is divided by 28 though 25 rows are shown. On 1600 x 1120 a cell is 20 x 40, x is 0
// and y is (1120 - 25 * 40) / 2 = 60.
DosWinGeometry dosWinGeometry(double w, double h) {
  DosWinGeometry g;
  g.fontWidth = w / kCols;
  g.fontHeight = h / 28;
  g.x = (w - kCols * g.fontWidth) / 2;
  g.y = (h - kRows * g.fontHeight) / 2;
  return g;
}

void RunDosWin(const Value& owner, const rt::Text& proc, const rt::Text& title, Args& procArgs) {
  DosWinState state;
  const rt::ui::Size desk = rt::ui::appDesktop()->clientSize();
  const DosWinGeometry g = dosWinGeometry(desk.w, desk.h);

  // The owner is the dialog that the caller's drawing area carries in its cargo.
  rt::ui::WindowPtr ownerWin;
  if (auto o = owner.as<rt::ui::Window>()) ownerWin = o->cargo.as<rt::ui::Window>();
  auto w = std::make_shared<rt::ui::TextWindow>(
      rt::ui::appDesktop(), ownerWin,
      rt::ui::Point{static_cast<int>(std::lround(g.x)), static_cast<int>(std::lround(g.y))}, kRows,
      kCols, title, false);
  w->fontWidth = g.fontWidth;
  w->fontHeight = g.fontHeight;
  w->fontName = rt::Text("8.Arial");
  w->create();
  state.openWindow(w);
  w->setColor(rt::Text(kColors));
  w->clear();
  // The close button only asks the procedure to go on, as Page Down would.
  std::weak_ptr<rt::ui::TextWindow> weak = w;
  // The block is kept by the window itself, so a shared pointer in it would keep the window alive
  // through its own slot.
  w->setSlot("close", Value(rt::makeBlock([weak](Args&) -> Value {
    rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(kPgDn), Value(), weak.lock());
    return {};
  })));
  w->setInputFocusToSelf();
  w->setCursorVisible(true);
  rt::ui::runTextProcedure(proc.toUtf8(), procArgs);
}

Value ScreenCenter(const rt::ui::WindowPtr& w, bool set) {
  if (!w) return {};
  auto parent = w->parent();
  if (!parent) parent = rt::ui::appDesktop();
  const rt::ui::Size ps = std::dynamic_pointer_cast<rt::ui::Desktop>(parent) ? parent->clientSize()
                                                                              : parent->currentSize();
  const rt::ui::Size s = w->currentSize();
  const double x = (ps.w - s.w) / 2.0, y = (ps.h - s.h) / 2.0;
  // A window 301 wide in a parent of 800 moves to 249, while the returned x stays 249.5. Below
  // zero floor goes further down: -0.5 becomes -1.
  if (set) w->setPos({static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))});
  return Value::array({Value(x), Value(y)});
}

void registerRunDosWin() {
  rt::lang::registerFunction("RunDosWin", [](Args& a) -> Value {
    Args procArgs;
    // a[5] to a[9] go on, references included, so the procedure can change the caller's variables.
    // Stopping at count() keeps arguments that were not given from being counted as given.
    for (std::size_t i = 5; i < a.count() && i < 10; ++i) procArgs.push(a[i], a.isRef(i) ? a.ref(i) : nullptr);
    RunDosWin(a[0], a[1].text(), a[4].text(), procArgs);
    return {};
  });
  rt::lang::registerFunction("ScreenCenter", [](Args& a) -> Value {
    return ScreenCenter(a[0].as<rt::ui::Window>(), a[1].logical());
  });
}

}  // namespace sv::startup
