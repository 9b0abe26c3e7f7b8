#include "dialogs/tipdecision.h"

#include <algorithm>

#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Text;
using rt::Value;
using rt::ui::Point;

// Clock times are hundredths; their differences in binary fractions are not exact, and 1.2 - 0.2
// must count as 1.
constexpr double kSlack = 1e-6;

void TipDecision::noteMotion(const rt::ui::EventSnapshot& e, Point pos, double now) {
  motion_.control = e.control;
  motion_.parent = e.parent;
  motion_.key = e.helpKey;
  motion_.pos = pos;
  motion_.desktop = {e.origin.x + pos.x, e.origin.y + pos.y};
  motion_.since = now;
}

void TipDecision::pass(const rt::ui::EventSnapshot& e, double now) {
  // Nothing taken yet, or an event without a receiver: nothing to go by.
  if (e.sequence == 0 || !e.hasReceiver) return;
  const std::uint64_t x = e.control;
  if (blocked_ && x == blocked_) return;

  if (e.event == rt::ui::ev::Motion) {
    blocked_ = 0;
    const Point pos = rt::ui::pointFrom(e.mp1);
    if (motion_.control && x == motion_.control) {
      if (pos == motion_.pos) {
        // Timed from the first pass that saw the mouse here; across midnight the difference is
        // negative until the mouse moves.
        if (now - motion_.since - sensitivity > kSlack) showTip(now);
      } else {
        noteMotion(e, pos, now);
      }
    } else if (lastTip_ && e.parent == lastTipParent_ && x != lastTip_) {
      // A neighbour of the control whose tip showed last: at once when that tip went a moment ago.
      hideTip(now);
      noteMotion(e, pos, now);
      if (lastTipTime_ && *lastTipTime_ > 0 && now - *lastTipTime_ <= 0.5 + kSlack) showTip(now);
    } else {
      noteMotion(e, pos, now);
      hideTip(now);
    }
  } else if (e.event != rt::ui::ev::Paint) {
    // A click, a key or anything else: the tip goes; on the tipped control it stays away.
    if (x && x == lastTip_) blocked_ = x;
    motion_.control = 0;
    hideTip(now);
  }
}

void TipDecision::showTip(double) {
  if (shown_ || !motion_.control) return;
  TipRequest tip;
  tip.at = {motion_.desktop.x + 6, motion_.desktop.y - 30};
  if (motion_.key)
    if (auto h = surface_.hint(*motion_.key)) tip.text = Text(" ") + rt::allTrim(*h) + Text(" ");
  surface_.show(tip);
  shown_ = true;
  lastTip_ = motion_.control;
  lastTipParent_ = motion_.parent;
  blocked_ = 0;
}

void TipDecision::hideTip(double now) {
  if (!shown_) return;
  surface_.hide();
  shown_ = false;
  lastTipTime_ = now;
}

TipPlacement placeTip(Point at, const std::array<rt::ui::PointF, 5>& box, double nV) {
  double x = at.x;
  x -= std::max(0.0, x + box[4].x - 800 * nV);
  TipPlacement p;
  // Placed and sized as a program text places a window: the nearest pixel, halves away from zero.
  p.pos = rt::ui::pointFrom(Value::array({Value(x), Value(at.y)}));
  p.size = rt::ui::sizeFrom(Value::array({Value(box[2].x - box[0].x + 8), Value(box[0].y - box[1].y + 4)}));
  return p;
}

}  // namespace sv::dialogs
