#include "dialogs/tooltip.h"

#include <cmath>

#include "rt/lang/lang.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;

std::atomic<int> MagicHelpLabel::nLangID_{1};

MagicHelpLabel::MagicHelpLabel(const Value& nID) : nID_(nID) {}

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

std::shared_ptr<rt::ui::Static> paintFormTip(const Value& oTip, const Value& cTip, const Value& aTipPos, double nV) {
  const Text text = cTip.isText() ? cTip.text() : Text("*******");
  rt::ui::PointF pos;
  if (aTipPos.isArray() && aTipPos.arr().size() >= 2) {
    rt::Array& a = aTipPos.arr();
    a[0] = Value(a[0].num() * nV);
    a[1] = Value(a[1].num() * nV);
    pos = {a[0].num(), a[1].num()};
  }
  if (oTip.as<rt::ui::Window>()) killFormTip(oTip);

  auto desktop = rt::ui::appDesktop();
  // Placed as a program text places a window: the nearest pixel, halves away from zero.
  const rt::ui::Point at = rt::ui::pointFrom(Value::array({Value(pos.x), Value(pos.y)}));
  auto tip = std::make_shared<rt::ui::Static>(desktop, desktop, at, rt::ui::Size{0, 0});
  tip->options = rt::ui::textopt::Bottom;  // a tip window: no focus, the mouse passes through
  tip->create();

  // Measured and drawn in the space's default font, as the static sets none.
  auto ps = rt::ui::windowPresSpace(tip);
  const auto box = ps->textBox(text);
  const Value size = Value::array({Value(box[2].x - box[0].x + 8), Value(box[0].y - box[1].y + 4)});
  tip->setSize(rt::ui::sizeFrom(size));
  const rt::ui::Size s = tip->currentSize();
  ps = rt::ui::windowPresSpace(tip);
  ps->setAreaAttrs({rt::ui::color::SysTipBg});
  ps->box({0, 0}, {double(s.w - 1), double(s.h - 1)}, rt::ui::gra::OutlineFill);
  ps->setStringAttrs({rt::ui::color::SysTipText});
  ps->string({4, 4}, text);
  tip->cargo = Value(true);
  return tip;
}

void killFormTip(const Value& oTip) {
  auto tip = oTip.as<rt::ui::Static>();
  if (!tip || rt::empty(tip->cargo)) return;
  tip->destroy();
  tip->cargo = Value();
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
}

}  // namespace sv::dialogs
