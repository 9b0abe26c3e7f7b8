/*
 * Puts tool tips on the desktop in two ways: form tips, painted and killed by direct calls, and
 * help tips raised by a thread that watches the GUI thread's last event. That thread opens its
 * help table in atStart, runs one TipDecision pass after each pause in execute, and hides and
 * closes up in atEnd. It decides there but makes no windows: Surface sends closures to the GUI
 * thread, which work on a shared Tips record. The decision's state is copied under stateMutex_ for
 * readers on other threads.
 */
#include "dialogs/tooltip.h"

#include <cmath>

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/ui/binding.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;

// One language for all labels, not one per label; setLanguage through an instance changes it for
// the others too.
std::atomic<int> MagicHelpLabel::nLangID_{1};

MagicHelpLabel::MagicHelpLabel(const Value& nID) : nID_(nID) {}

// Language 1 with nID 42 gives "00010042", and an nID that is no number counts as 0. The language
// is read at the call, so a later setLanguage changes the ID of existing labels.
Text MagicHelpLabel::getID() const {
  return rt::strZero(Value(language()), 4) + rt::strZero(nID_.isNumber() ? nID_ : Value(0), 4);
}

const rt::ClassInfo& MagicHelpLabel::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("MagicHelpLabel", &rt::ui::HelpLabel::staticClassInfo());
    using M = MagicHelpLabel;
    c->method<M>("init", [](M& m, Args& a) {
      m.nID_ = a[0];
      return m.self();
    });
    c->method<M>("getID", [](M& m, Args&) { return m.getID(); });
    c->method<M>("setLanguage", [](M& m, Args& a) {
      M::setLanguage(static_cast<int>(a[0].num()));
      return m.self();
    });
    return c;
  }();
  return *info;
}

namespace {

// The tool tips' look: a filled, outlined box over the whole window and the text at {4, 4}. The
// space's boxes end before their far corner, so the box reaches {w, h} to cover the last column
// and row, which the corner {w - 1, h - 1} counted in.
void drawTip(const std::shared_ptr<rt::ui::Static>& tip, const Text& text) {
  const rt::ui::Size s = tip->currentSize();
  auto ps = rt::ui::windowPresSpace(tip);
  ps->setAreaAttrs({rt::ui::color::SysTipBg});
  ps->box({0, 0}, {double(s.w), double(s.h)}, rt::ui::gra::OutlineFill);
  ps->setStringAttrs({rt::ui::color::SysTipText});
  ps->string({4, 4}, text);
}

}  // namespace

namespace {
// Held weakly, so the list keeps no tip window alive; entries of dead windows stay until the next
// paintFormTip removes them.
std::vector<std::pair<std::weak_ptr<rt::ui::Static>, Text>>& formTips() {
  static std::vector<std::pair<std::weak_ptr<rt::ui::Static>, Text>> tips;
  return tips;
}
}  // namespace

std::vector<std::pair<std::shared_ptr<rt::ui::Static>, Text>> shownFormTips() {
  std::vector<std::pair<std::shared_ptr<rt::ui::Static>, Text>> shown;
  for (const auto& [weak, text] : formTips())
    if (auto tip = weak.lock(); tip && tip->isCreated() && !tip->isDestroyed() && tip->isVisible())
      shown.emplace_back(tip, text);
  return shown;
}

std::shared_ptr<rt::ui::Static> paintFormTip(const Value& oTip, const Value& cTip, const Value& aTipPos, double nV) {
  const Text text = cTip.isText() ? cTip.text() : Text("*******");
  rt::ui::PointF pos;
  if (aTipPos.isArray() && aTipPos.arr().size() >= 2) {
    rt::Array& a = aTipPos.arr();
    // The scaled numbers also go back into the array that aTipPos holds: {100, 50} at nV 1.5
    // leaves {150, 75} there.
    a[0] = Value(a[0].num() * nV);
    a[1] = Value(a[1].num() * nV);
    pos = {a[0].num(), a[1].num()};
  }
  // Takes down the tip being replaced; killFormTip leaves a window without the cargo mark alone.
  if (oTip.as<rt::ui::Window>()) killFormTip(oTip);

  auto desktop = rt::ui::appDesktop();
  // Placed as a program text places a window: the nearest pixel, halves away from zero.
  const rt::ui::Point at = rt::ui::pointFrom(Value::array({Value(pos.x), Value(pos.y)}));
  // Starts at 0 x 0 because the text can only be measured in the presentation space of a created
  // window.
  auto tip = std::make_shared<rt::ui::Static>(desktop, desktop, at, rt::ui::Size{0, 0});
  tip->options = rt::ui::textopt::Bottom;  // a tip window: no focus, the mouse passes through
  tip->create();

  // Measured and drawn in the space's default font, as the static sets none.
  const auto box = rt::ui::windowPresSpace(tip)->textBox(text);
  tip->setSize(rt::ui::sizeFrom(Value::array({Value(box[2].x - box[0].x + 8), Value(box[0].y - box[1].y + 4)})));
  drawTip(tip, text);
  // The mark by which killFormTip knows a live form tip.
  tip->cargo = Value(true);
  auto& tips = formTips();
  std::erase_if(tips, [](const auto& t) { return t.first.expired() || t.first.lock()->isDestroyed(); });
  tips.emplace_back(tip, text);
  return tip;
}

// Clearing the cargo makes a second call on the same tip return at once.
void killFormTip(const Value& oTip) {
  auto tip = oTip.as<rt::ui::Static>();
  if (!tip || rt::empty(tip->cargo)) return;
  tip->destroy();
  tip->cargo = Value();
}

// ---------------------------------------------------------------- the tool-tip thread

rt::ui::Point calcAbsolutePosition(rt::ui::Point pos, const rt::ui::Window& w) {
  const rt::ui::Point d = w.desktopPos();
  return {pos.x + d.x, pos.y + d.y};
}

// The tip windows of one run of the thread, touched on the GUI thread only. A run that ended is
// closed: what it still had queued then makes nothing.
struct MagicHelp::Tips {
  std::shared_ptr<rt::ui::Static> tip;
  Text text;
  bool closed = false;
  void drop() {
    if (!tip) return;
    tip->hide();
    tip->destroy();
    tip.reset();
  }
};

// The thread's side of the tips: texts from its own HilfeTip area, windows through the GUI thread.
class MagicHelp::Surface : public TipSurface {
 public:
  Surface(std::shared_ptr<Tips> tips, int area) : tips_(std::move(tips)), area_(area) {}
  std::optional<Text> hint(const Text& key) override {
    if (!area_) return std::nullopt;
    // Must come before current(), which has to mean the help table for the seek.
    rt::db::AreaGuard guard(area_);
    rt::db::WorkArea& wa = rt::db::areas().current();
    if (!wa.used() || !wa.seek(Value(key), false)) return std::nullopt;
    const int n = wa.fieldPos("HINT");
    // Field position 0 means the table has no HINT field, which counts as no help text.
    return n ? std::optional<Text>(wa.fieldGet(n).text()) : std::nullopt;
  }
  void show(const TipRequest& t) override {
    // Captures the record and the request by value, not this, since the closure may run after
    // atEnd has destroyed the Surface.
    rt::ui::callOnGuiThread([tips = tips_, t] {
      if (tips->closed) return;
      tips->drop();
      // Without a text the old tip still goes and no window follows, though TipDecision counts the
      // tip as shown.
      if (!t.text) return;
      tips->tip = paintTheTip(*t.text, t.at, screenScale());
      tips->text = *t.text;
    });
  }
  void hide() override {
    rt::ui::callOnGuiThread([tips = tips_] {
      if (!tips->closed) tips->drop();
    });
  }

 private:
  std::shared_ptr<Tips> tips_;
  int area_;
};

// producerID is the thread that constructs the object, not the tip thread.
MagicHelp::MagicHelp() : producerID(rt::sys::threadId()), tips_(std::make_shared<Tips>()) {}

MagicHelp::~MagicHelp() { stop(); }

const rt::ClassInfo& MagicHelp::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("MagicHelp", &rt::ui::Thread::staticClassInfo());
    using M = MagicHelp;
    c->getter<M>("producerID", [](M& m) { return Value(m.producerID); })
        .getter<M>("lTipIsShown", [](M& m) { return Value(m.tipShown()); })
        .getter<M>("nLastTipTime", [](M& m) { return m.lastTipTime() ? Value(*m.lastTipTime()) : Value(); })
        .getter<M>("aLastMotionPos",
                   [](M& m) { return m.lastMotionPos() ? rt::ui::toValue(*m.lastMotionPos()) : Value(); })
        .getter<M>("oTip", [](M& m) { return m.tipWindow() ? Value(rt::ObjectPtr(m.tipWindow())) : Value(); });
    c->getter<M>("nTipSensitivity", [](M& m) { return Value(m.nTipSensitivity); });
    c->method<M>("stop", [](M& m, Args&) {
      m.stop();
      return Value(m.self());
    });
    return c;
  }();
  return *info;
}

// The order matters: the thread ends first, then its record is closed, so closures still queued
// find closed set and make no window. The new record at the end lets a later run show tips again.
void MagicHelp::stop() {
  requestStop();
  synchronize();
  auto finish = [tips = tips_] {
    tips->closed = true;
    tips->drop();
  };
  if (rt::ui::onGuiThread()) finish();
  else rt::ui::callOnGuiThread(finish);
  tips_ = std::make_shared<Tips>();
}

void MagicHelp::atStart() {
  {
    std::lock_guard lk(stateMutex_);
    shown_ = false;
    lastMotionPos_.reset();
  }
  // HilfeTip in an area of this thread's own, shared and read-only, ordered by xHTip.
  rt::db::useArea(true, "", "HilfeTip", "", true, true);
  rt::db::WorkArea& wa = rt::db::areas().current();
  wa.ordListAdd(rt::db::indexPath("xHTip"));
  wa.ordSetFocus(1);
  // Kept so that Surface can select this area for its lookups.
  tipArea_ = wa.number();
}

void MagicHelp::execute() {
  surface_ = std::make_unique<Surface>(tips_, tipArea_);
  // Holds a reference to the surface, so it is made after it and destroyed before it in atEnd.
  decision_ = std::make_unique<TipDecision>(*surface_);
  // Read once per run; a change to nTipSensitivity counts from the next start.
  decision_->sensitivity = nTipSensitivity;
  while (pause(0.1)) {
    // With passes 0.1 s apart and a sensitivity of 1, a mouse first seen at 10.0 gets its tip at
    // 11.1, as 11.0 is not yet more than 1 s.
    decision_->pass(rt::ui::lastGuiEvent(), rt::sys::secondsSinceMidnight());
    noteState();
  }
}

void MagicHelp::atEnd() {
  // Null when execute never got as far as making it.
  if (decision_) {
    decision_->hideTip(rt::sys::secondsSinceMidnight());
    noteState();
  }
  decision_.reset();
  surface_.reset();
  tipArea_ = 0;
  rt::db::areas().closeAll();
}

// Runs on the tip thread after each pass; decision_ itself has no lock, so other threads read
// these copies. Needs decision_ to be set.
void MagicHelp::noteState() {
  std::lock_guard lk(stateMutex_);
  shown_ = decision_->tipShown();
  lastTipTime_ = decision_->lastTipTime();
  lastMotionPos_ = decision_->lastMotionPos();
}

bool MagicHelp::tipShown() const {
  std::lock_guard lk(stateMutex_);
  return shown_;
}
std::optional<double> MagicHelp::lastTipTime() const {
  std::lock_guard lk(stateMutex_);
  return lastTipTime_;
}
std::optional<rt::ui::Point> MagicHelp::lastMotionPos() const {
  std::lock_guard lk(stateMutex_);
  return lastMotionPos_;
}
// Takes no lock, unlike the accessors above, so call it on the GUI thread, where the record's
// window changes.
std::shared_ptr<rt::ui::Static> MagicHelp::tipWindow() const { return tips_->tip; }
std::optional<Text> MagicHelp::tipText() const {
  return tips_->tip ? std::optional<Text>(tips_->text) : std::nullopt;
}

std::shared_ptr<rt::ui::Static> paintTheTip(const Text& text, rt::ui::Point at, double nV) {
  auto desktop = rt::ui::appDesktop();
  auto tip = std::make_shared<rt::ui::Static>(desktop, desktop, at, rt::ui::Size{0, 0});
  tip->options = rt::ui::textopt::Bottom;  // a tip window: no focus, the mouse passes through
  // Stays hidden until it is measured, placed and drawn, so it never appears at 0 x 0 or in the
  // wrong place.
  tip->setVisibleOnCreate(false);
  tip->create();
  // At nV 1, a tip at x 760 whose text is 100 wide would reach 860, so it moves left by 60 to 700.
  const TipPlacement p = placeTip(at, rt::ui::windowPresSpace(tip)->textBox(text), nV);
  tip->setPosAndSize(p.pos, p.size);
  drawTip(tip, text);
  tip->show();
  return tip;
}

void registerTooltipClasses() {
  rt::lang::registerClass(
      "MagicHelpLabel", [](Args& a) -> rt::ObjectPtr { return MagicHelpLabel::make(a[0]); },
      {{"initClass",
        [](const rt::ObjectPtr& cls, Args&) {
          MagicHelpLabel::setLanguage(1);
          return Value(cls);
        }},
       {"setLanguage", [](const rt::ObjectPtr& cls, Args& a) {
          MagicHelpLabel::setLanguage(static_cast<int>(a[0].num()));
          return Value(cls);
        }}});
  rt::lang::registerClass("MagicHelp", [](Args&) -> rt::ObjectPtr { return MagicHelp::make(); });
  rt::lang::registerFunction("calcAbsolutePosition", [](Args& a) {
    auto w = a[1].as<rt::ui::Window>();
    const rt::ui::Point p = rt::ui::pointFrom(a[0]);
    // Without a window as second argument the point comes back with no offset added.
    return rt::ui::toValue(w ? calcAbsolutePosition(p, *w) : p);
  });
}

}  // namespace sv::dialogs
