#pragma once
// When a tool tip shows and when it goes: one pass of the tool-tip thread over the GUI thread's
// last event, apart from the thread that feeds it (MagicHelp, tooltip.h) and from the windows
// that show the result. The pass sees the event as the GUI thread published it (identities and
// plain values) and the clock time in seconds since midnight; it looks texts up and shows or
// hides the tip through a TipSurface.
//
// The rules: a tip shows once the mouse has rested on one control at one position for more than
// the sensitivity (1 s) as timed from the first pass that saw it there; moving within the control
// keeps it; reaching a neighbour in the same parent within 0.5 s of a hide shows the neighbour's
// tip at once, a control in another parent waits the whole rest again. Any other event hides the
// tip, and one on the control whose tip showed last blocks that control until motion is seen on
// another. A paint event changes nothing. A rest across midnight shows nothing until the mouse
// moves (the clock starts again at 0).
#include <array>
#include <cstdint>
#include <optional>

#include "rt/ui/events.h"
#include "rt/ui/presspace.h"

namespace sv::dialogs {

// The tip asked for: its text (" HINT ", the help text framed by one blank each side) or none,
// which is the tip of size 0 x 0 that nobody sees and that still counts as shown; and its lower
// left corner on the desktop, 6 pixels right of and 30 below the mouse.
struct TipRequest {
  std::optional<rt::Text> text;
  rt::ui::Point at;
  friend bool operator==(const TipRequest&, const TipRequest&) = default;
};

class TipSurface {
 public:
  virtual ~TipSurface() = default;
  // The HINT stored under a key of the help-tip table; nullopt when no record has the key.
  virtual std::optional<rt::Text> hint(const rt::Text& key) = 0;
  virtual void show(const TipRequest& tip) = 0;
  virtual void hide() = 0;
};

class TipDecision {
 public:
  explicit TipDecision(TipSurface& surface) : surface_(surface) {}

  // One pass over the event seen last, at the time now (seconds since midnight).
  void pass(const rt::ui::EventSnapshot& e, double now);
  // The tip of the control under the mouse, when none shows.
  void showTip(double now);
  // Hides a tip that shows and notes when.
  void hideTip(double now);

  double sensitivity = 1;  // nTipSensitivity: the rest in seconds

  // The state, as identities of controls (0: none).
  std::uint64_t lastMotion() const { return motion_.control; }
  std::uint64_t lastTip() const { return lastTip_; }
  std::uint64_t blocked() const { return blocked_; }
  std::optional<double> lastTipTime() const { return lastTipTime_; }
  // The mouse position in the control's window when it was first seen there (aLastMotionPos).
  std::optional<rt::ui::Point> lastMotionPos() const {
    return motion_.control ? std::optional<rt::ui::Point>(motion_.pos) : std::nullopt;
  }
  bool tipShown() const { return shown_; }

 private:
  struct Motion {
    std::uint64_t control = 0, parent = 0;
    rt::ui::Point pos;      // in the receiving window
    rt::ui::Point desktop;  // the same place on the desktop
    std::optional<rt::Text> key;
    double since = 0;       // nLastMotionTime
  };
  void noteMotion(const rt::ui::EventSnapshot& e, rt::ui::Point pos, double now);

  TipSurface& surface_;
  Motion motion_;
  std::uint64_t lastTip_ = 0, lastTipParent_ = 0, blocked_ = 0;
  std::optional<double> lastTipTime_;
  bool shown_ = false;
};

// The place and size of a tip window for its text box (the runtime's five points of the text in
// the tip's font), kept on a desktop 800 · nV wide: moved left until its start plus the text's
// width meets the right edge; a tip that fits stays. The size is the text's box plus 8 by 4.
struct TipPlacement {
  rt::ui::Point pos;
  rt::ui::Size size;
  friend bool operator==(const TipPlacement&, const TipPlacement&) = default;
};
TipPlacement placeTip(rt::ui::Point at, const std::array<rt::ui::PointF, 5>& box, double nV);

}  // namespace sv::dialogs
