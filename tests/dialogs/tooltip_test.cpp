// Help links and form tips.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "dialogs/tooltip.h"
#include "formfixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/presspace.h"

namespace sv::dialogs::test {
namespace {

using rt::ui::Point;
using rt::ui::Size;

// Registering the classes before each test makes them reachable from the program text passed to
// evaluate(). The language belongs to the class and outlives a test, so TearDown puts it back to
// 1; a test that left 2 behind would turn the "0001" prefix expected elsewhere into "0002".
class HelpLinks : public ::testing::Test {
 protected:
  void SetUp() override { registerTooltipClasses(); }
  void TearDown() override { MagicHelpLabel::setLanguage(1); }
};

TEST_F(HelpLinks, KeyIsLanguageAndHelpNumberFourDigitsEach) {
  // Language 1 becomes "0001" and help number 290 becomes "0290", joined to "00010290".
  EXPECT_EQ(MagicHelpLabel::make(Value(290))->getID(), Text("00010290"));
  EXPECT_EQ(MagicHelpLabel::make(Value(7))->getID(), Text("00010007"));
  // A nil help number counts as 0, so the key keeps its eight digits.
  EXPECT_EQ(MagicHelpLabel::make(Value())->getID(), Text("00010000"));
  EXPECT_EQ(rt::lang::evaluate("MagicHelpLabel():new(391):getID()").text(), Text("00010391"));
  EXPECT_TRUE(rt::lang::evaluate("MagicHelpLabel():new(1):isDerivedFrom('XbpHelpLabel')").logical());

  // The language is the class's: one call changes every link, made before or after.
  auto before = MagicHelpLabel::make(Value(290));
  // The change comes from program text while the link was made in C++, so getID() has to read the
  // language when called and not keep the one from construction.
  rt::lang::evaluate("MagicHelpLabel():setLanguage(2)");
  EXPECT_EQ(before->getID(), Text("00020290"));
  EXPECT_EQ(rt::lang::evaluate("MagicHelpLabel():new(7):getID()").text(), Text("00020007"));
  rt::lang::evaluate("MagicHelpLabel():initClass()");
  EXPECT_EQ(before->getID(), Text("00010290"));
}

class FormTips : public FormTest {
 protected:
  // Each call builds a new host and a new form on it, so two forms in one test share no parent.
  std::shared_ptr<DialogFF> form() {
    FormArgs a;
    a.parent = makeHost();
    return DialogFF::make(a);
  }
  static std::shared_ptr<rt::ui::Static> tipOf(const DialogFF& f) { return f.oTip.as<rt::ui::Static>(); }
};

TEST_F(FormTips, PaintTipShowsTheTextInATipBoxOfItsSize) {
  auto f = form();
  const Value pos = Value::array({Value(20), Value(300)});
  f->paintTip(Value(Text("Sortiert nach Name")), pos);
  auto tip = tipOf(*f);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(tip->isTipWindow());
  EXPECT_TRUE(tip->isVisible());
  // The tip hangs on the desktop, not on the form, which is why tips are counted among the
  // desktop's children further down.
  EXPECT_EQ(tip->parent(), rt::ui::appDesktop());
  // The cargo is true while the tip lives and nil once it has been killed.
  EXPECT_TRUE(tip->cargo.logical());
  EXPECT_EQ(tip->currentPos(), (Point{20, 300}));
  // Size: the text box of the default font, 8 wider and 4 higher.
  rt::ui::PresSpace measure;
  const auto box = measure.textBox(Text("Sortiert nach Name"));
  // Corners 0 and 2 give the width, corners 0 and 1 the height, with y growing upwards. sizeFrom
  // turns the fractions into whole pixels.
  const Size expected = rt::ui::sizeFrom(Value::array({Value(box[2].x - box[0].x + 8), Value(box[0].y - box[1].y + 4)}));
  EXPECT_EQ(tip->currentSize(), expected);
  // An empty measurement would give a width of exactly 8 and still pass the comparison above.
  EXPECT_GT(expected.w, 8);
  EXPECT_EQ(f->tipText(), Text("Sortiert nach Name"));

  // The tip colours: the box in -57, the text in -56 (sampled off the text).
  runPendingEvents();
  rt::ui::color::Rgb base;
  ASSERT_TRUE(rt::ui::color::toRgb(rt::ui::color::SysTipBg, base));
  const QImage shot = tip->widget()->grab().toImage();
  // Column 2 lies inside the outline and left of the text.
  EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), QColor(base.r, base.g, base.b));
  // The outline runs on the window's edge all round, the last column and the top row included.
  const QColor edge(shot.pixel(0, shot.height() / 2));
  // No fixed outline colour is expected: it must differ from the background, and the other three
  // sides must match this one.
  EXPECT_NE(edge, QColor(base.r, base.g, base.b));
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 1, shot.height() / 2)), edge);
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 0)), edge);
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() - 1)), edge);
}

TEST_F(FormTips, WithoutTextTheTipShowsStars) {
  auto f = form();
  f->paintTip(Value(), Value::array({Value(1), Value(1)}));
  EXPECT_EQ(f->tipText(), Text("*******"));
  rt::ui::PresSpace measure;
  const auto box = measure.textBox(Text("*******"));
  // Adding 0.5 before the cast rounds to the nearest whole pixel.
  EXPECT_EQ(tipOf(*f)->currentSize().w, int(box[2].x - box[0].x + 8 + 0.5));
}

TEST_F(FormTips, PositionIsScaledInTheCallersArrayAndRoundedForTheWindow) {
  // The public nV is the scale: 20 * 1.28 = 25.6 and 550 * 1.28 = 704.
  rt::lang::declarePublic("nV", Value(1.28));
  auto f = form();
  rt::lang::PrivateFrame frame;
  frame.declare("oF", Value(f));
  // The array has a name so that it can be read again after the call, which writes the scaled
  // numbers into it.
  frame.declare("aPos", Value::array({Value(20), Value(550)}));
  rt::lang::evaluate("oF:PaintTip('Sortierung', aPos)");
  EXPECT_DOUBLE_EQ(rt::lang::evaluate("aPos[1]").num(), 25.6);
  EXPECT_DOUBLE_EQ(rt::lang::evaluate("aPos[2]").num(), 704);
  EXPECT_EQ(tipOf(*f)->currentPos(), (Point{26, 704}));
}

TEST_F(FormTips, APaintedTipIsReplacedAndKilledOnce) {
  auto f = form();
  f->paintTip(Value(Text("eins")), Value::array({Value(10), Value(10)}));
  // Holding the pointer keeps the object readable after its window is destroyed.
  auto first = tipOf(*f);
  f->paintTip(Value(Text("zwei")), Value::array({Value(10), Value(10)}));
  auto second = tipOf(*f);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->isDestroyed());
  EXPECT_TRUE(first->cargo.isNil());
  int tips = 0;
  for (const auto& w : rt::ui::appDesktop()->childList())
    if (auto s = std::dynamic_pointer_cast<rt::ui::Static>(w); s && s->isTipWindow()) ++tips;
  EXPECT_EQ(tips, 1);

  f->killTip();
  EXPECT_TRUE(second->isDestroyed());
  EXPECT_TRUE(second->cargo.isNil());
  f->killTip();  // twice: nothing
  // killTip() destroys the window but leaves oTip pointing at it, so a second call meets a tip
  // that is already destroyed.
  EXPECT_EQ(tipOf(*f), second);
  // A form that never painted one.
  auto g = form();
  g->killTip();
  EXPECT_TRUE(g->oTip.isNil());
}

TEST_F(FormTips, AShownTipTakesNoFocusFromAnEntry) {
  auto da = makeHost();
  auto sle = rt::ui::makeCreated<rt::ui::Sle>(da, nullptr, Point{10, 10}, Size{100, 22});
  rt::ui::setAppFocus(sle);
  // Pending events run before the focus is noted and again after the painting, so a focus change
  // that arrives late is caught too.
  runPendingEvents();
  ASSERT_EQ(rt::ui::appFocus(), sle);
  // The toolkit and Qt each keep a focus of their own, and both have to stay where they were.
  QWidget* focused = QApplication::focusWidget();
  FormArgs a;
  a.parent = da;
  auto f = DialogFF::make(a);
  f->paintTip(Value(Text("Hinweis")), Value::array({Value(15), Value(15)}));
  runPendingEvents();
  EXPECT_EQ(rt::ui::appFocus(), sle);
  EXPECT_EQ(QApplication::focusWidget(), focused);
}

}  // namespace
}  // namespace sv::dialogs::test
