/*
 * Checks the sizing frames put round a dialog's controls: which grip a point hits, dragging a
 * border or the control itself, releasing frames, and doing the same from program texts.
 * SelectPart, or FlexStatic::make followed by create, moves a control into a frame; press, motion
 * and release then move or size both, and ClearFlex hands the control back to the window. Points
 * are relative to the window that receives them, y growing upwards from its lower left corner. The
 * mouse helper calls a window's handler directly, while QTest input goes through Qt and the event
 * queue.
 */
#include <QTest>
#include <QWidget>

#include "controls/flexstatic.h"
#include "fixture.h"
#include "rt/lang/lang.h"

namespace sv::controls::test {
namespace {

using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;
namespace ev = rt::ui::ev;

class Flex : public ControlsTest {
 protected:
  // The base goes first: it creates the dialog and the drawing area that da_ then shares.
  void SetUp() override {
    ControlsTest::SetUp();
    registerFlexStatic();
    da_ = area;
  }
  // The default 80 x 20 gives a frame of 86 x 26, and the grip points and expected sizes below are
  // worked out from that.
  std::shared_ptr<rt::ui::Static> control(Point p, Size s = {80, 20}) {
    auto c = rt::ui::makeCreated<rt::ui::Static>(da_, nullptr, p, s);
    c->setCaption(Value("Feld"));
    return c;
  }
  // Null while the control sits directly in the drawing area, so the result also tells whether it
  // is framed at all.
  std::shared_ptr<FlexStatic> frameOf(const WindowPtr& c) {
    return std::dynamic_pointer_cast<FlexStatic>(c->parent());
  }
  // Looks at direct children only; a frame nested deeper would not be counted.
  std::vector<std::shared_ptr<FlexStatic>> frames(const WindowPtr& w) {
    std::vector<std::shared_ptr<FlexStatic>> r;
    for (auto& c : w->childList())
      if (auto f = std::dynamic_pointer_cast<FlexStatic>(c)) r.push_back(f);
    return r;
  }
  // Bypasses the event queue, so no drain() is needed between the steps of a drag.
  static void mouse(const WindowPtr& w, int event, Point p) {
    w->handleEvent(event, rt::ui::toValue(p), Value());
  }
  std::shared_ptr<rt::ui::IWindow> da_;
};

// Needs no window, hence no fixture. With 86 x 26 the border takes in 3 but not 4 at the low end,
// and 83 but not 82 at the right: {3, 3} and {83, 23} are corners, {4, 4} and {82, 22} hit
// nothing. Points outside the frame, such as x = -5, still count as its border.
TEST(FlexGrips, TheFirstMatchingRowOfTheGripTableDecides) {
  using namespace rt::ui::pointer;
  struct Case {
    Point p;
    int sizetype, pointer;
  } cases[] = {
      {{2, 24}, grip::TopLeft, SizeNWSE},   {{3, 3}, grip::BottomLeft, SizeNESW},
      {{40, 1}, grip::Bottom, SizeNS},      {{83, 23}, grip::TopRight, SizeNESW},
      {{85, 0}, grip::BottomRight, SizeNWSE}, {{0, 0}, grip::BottomLeft, SizeNESW},
      {{85, 13}, grip::Right, SizeWE},      {{0, 13}, grip::Left, SizeWE},
      {{40, 25}, grip::Top, SizeNS},        {{4, 4}, grip::None, Arrow},
      {{82, 22}, grip::None, Arrow},        {{-5, 13}, grip::Left, SizeWE},
  };
  for (const auto& c : cases) {
    const GripHit h = gripAt(c.p, {86, 26});
    EXPECT_EQ(h.sizetype, c.sizetype) << c.p.x << "," << c.p.y;
    EXPECT_EQ(h.pointer, c.pointer) << c.p.x << "," << c.p.y;
  }
}

TEST_F(Flex, SelectPartPutsTheControlInsideAFrameThreePixelsLarger) {
  auto c = control({100, 50});
  SelectPart(c);
  auto f = frameOf(c);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->parent(), da_);
  // 100 - 3 and 50 - 3; the size grows by 3 on both sides, 80 + 6 and 20 + 6.
  EXPECT_EQ(f->currentPos(), (Point{97, 47}));
  EXPECT_EQ(f->currentSize(), (Size{86, 26}));
  EXPECT_EQ(f->type, rt::ui::statictype::BgndFrame);
  EXPECT_TRUE(f->isVisible());
  // The position now counts from the frame's corner, and 97 + 3 = 100 leaves the control where it
  // was on screen.
  EXPECT_EQ(c->currentPos(), (Point{3, 3}));
  EXPECT_EQ(c->currentSize(), (Size{80, 20}));
  // On screen the control's widget sits inside the frame's.
  EXPECT_EQ(c->widget()->parentWidget(), f->widget());
  // Qt measures from the top: 26 - 3 - 20 = 3, the same as from the bottom because the border is
  // even.
  EXPECT_EQ(c->widget()->geometry(), QRect(3, 3, 80, 20));
  EXPECT_EQ(f->child(), c);
  EXPECT_EQ(f->parentWindow(), da_);
}

TEST_F(Flex, DraggingABorderResizesFromThatSideAndTheControlFollows) {
  struct Case {
    const char* what;
    Point press;
    std::vector<Point> moves;  // frame-relative, as the captured mouse reports them
    // Expected frame in the drawing area. The position is the lower left corner, so left and
    // bottom drags change it along with the size: from x 1 to -9 gives 97 - 10 = 87 and 86 + 10 =
    // 96.
    Point pos;
    Size size;
  } cases[] = {
      {"right edge", {84, 13}, {{94, 13}}, {97, 47}, {96, 26}},
      {"right edge in steps", {84, 13}, {{89, 13}, {94, 13}}, {97, 47}, {96, 26}},
      {"left edge", {1, 13}, {{-9, 13}}, {87, 47}, {96, 26}},
      // The frame follows the mouse, so the mouse stays at the press point relative to it.
      {"left edge in steps", {1, 13}, {{-4, 13}, {-4, 13}}, {87, 47}, {96, 26}},
      {"top-left corner", {2, 24}, {{-3, 29}}, {92, 47}, {91, 31}},
      {"top-right corner", {85, 25}, {{90, 20}}, {97, 47}, {91, 21}},
      {"bottom-right corner", {85, 1}, {{95, -4}}, {97, 42}, {96, 31}},
      {"bottom-left corner", {1, 1}, {{6, 6}}, {102, 52}, {81, 21}},
      {"top edge", {40, 25}, {{40, 35}}, {97, 47}, {86, 36}},
      {"bottom edge", {40, 1}, {{40, -4}}, {97, 42}, {86, 31}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = control({100, 50});
    SelectPart(c);
    auto f = frameOf(c);
    ASSERT_TRUE(f);
    mouse(f, ev::LbDown, k.press);
    EXPECT_TRUE(f->dragging());
    // On the right edge the origin stays, so 94 means 10 from the press, not 5 more than 89. On
    // the left edge the frame has moved after the first -4, so the second -4 is another 5.
    for (Point m : k.moves) mouse(f, ev::Motion, m);
    // The release repeats the last point although a left or bottom drag has already shifted the
    // frame; if it dragged too, "left edge" would end 10 further left.
    mouse(f, ev::LbUp, k.moves.back());
    EXPECT_FALSE(f->dragging());
    EXPECT_EQ(f->currentPos(), k.pos);
    EXPECT_EQ(f->currentSize(), k.size);
    EXPECT_EQ(c->currentSize(), (Size{k.size.w - 6, k.size.h - 6}));
    EXPECT_EQ(c->currentPos(), (Point{3, 3}));
    // After the release the mouse only changes the pointer.
    mouse(f, ev::Motion, {300, 300});
    EXPECT_EQ(f->currentSize(), k.size);
    // Takes the control out of its frame first, so that destroying it leaves no frame behind for
    // the next row.
    ClearFlex(da_);
    c->destroy();
  }
}

TEST_F(Flex, DraggingTheControlMovesFrameAndControlTogether) {
  auto c = control({100, 50});
  SelectPart(c);
  auto f = frameOf(c);
  // A border drag first: the grip stays recorded, yet a press on the control moves.
  mouse(f, ev::LbDown, {84, 13});
  mouse(f, ev::Motion, {94, 13});
  mouse(f, ev::LbUp, {94, 13});
  // Without a recorded grip the following drag could not show that a press on the control ignores
  // it.
  ASSERT_EQ(f->sizetype(), grip::Right);
  mouse(c, ev::LbDown, {10, 10});
  mouse(c, ev::Motion, {25, 5});
  mouse(c, ev::LbUp, {25, 5});
  // 97 + 15 and 47 - 5; the width of 96 is left from the border drag.
  EXPECT_EQ(f->currentPos(), (Point{112, 42}));
  EXPECT_EQ(f->currentSize(), (Size{96, 26}));
  EXPECT_EQ(c->currentPos(), (Point{3, 3}));
  EXPECT_EQ(c->currentSize(), (Size{90, 20}));
  EXPECT_EQ(f->sizetype(), grip::Right);
}

// Qt passes the press that the control leaves unhandled on to the frame and the windows above
// it; the runtime reports it once, to the control.
TEST_F(Flex, RealMouseInputDragsTheControlThroughTheEventQueue) {
  auto c = control({100, 50});
  SelectPart(c);
  auto f = frameOf(c);
  // Qt's y grows downwards: runtime (x, y) of a window h high is Qt (x, h - 1 - y).
  auto drag = [this](QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Handled before the move is sent, so the drag has begun when the motion arrives.
    drain();
    // A move changes no button, hence NoButton, but reports the left one as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    drain();
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    drain();
  };
  // The right edge of the frame 10 to the right: a resize.
  drag(f->widget(), QPoint(84, 12), QPoint(94, 12));
  EXPECT_EQ(f->currentSize(), (Size{96, 26}));
  EXPECT_EQ(f->sizetype(), grip::Right);
  // The control 15 right and 5 down: frame and control move, whatever grip was pressed last.
  drag(c->widget(), QPoint(10, 9), QPoint(25, 14));
  EXPECT_EQ(f->currentPos(), (Point{112, 42}));
  EXPECT_EQ(f->currentSize(), (Size{96, 26}));
  EXPECT_EQ(c->currentSize(), (Size{90, 20}));
  EXPECT_FALSE(f->dragging());
}

// A press that the inner of two windows leaves unhandled reaches the runtime once, on the inner.
TEST_F(Flex, APressClimbingThroughTheWidgetsIsReportedOnceOnTheWindowItHit) {
  auto outer = rt::ui::makeCreated<rt::ui::Static>(da_, nullptr, Point{50, 50}, Size{200, 100});
  auto inner = rt::ui::makeCreated<rt::ui::Static>(outer, nullptr, Point{3, 3}, Size{100, 50});
  std::vector<std::string> seen;
  // Both windows record, so a press reported a second time would show up as an "outer" entry.
  for (auto [w, name] : {std::pair{WindowPtr(outer), "outer"}, std::pair{WindowPtr(inner), "inner"}})
    for (const char* slot : {"lbDown", "lbUp"})
      w->setSlot(slot, Value(rt::makeBlock([&seen, n = std::string(name), s = std::string(slot)](rt::Args& a) {
        const Point p = rt::ui::pointFrom(a[0]);
        seen.push_back(n + " " + s + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        return Value();
      })));
  // The inner window is 50 high: 50 - 1 - 39 = 10.
  QTest::mouseClick(inner->widget(), Qt::LeftButton, {}, QPoint(10, 39));
  drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"inner lbDown 10,10", "inner lbUp 10,10"}));
}

TEST_F(Flex, WithoutAPressTheMouseOnlyShowsTheSizingPointer) {
  auto c = control({100, 50});
  SelectPart(c);
  auto f = frameOf(c);
  struct Case {
    WindowPtr on;
    Point p;
    Qt::CursorShape shape;
  } cases[] = {
      {f, {1, 24}, Qt::SizeFDiagCursor}, {f, {85, 25}, Qt::SizeBDiagCursor},
      {f, {40, 1}, Qt::SizeVerCursor},   {f, {85, 13}, Qt::SizeHorCursor},
      {f, {40, 13}, Qt::ArrowCursor},
      // On the control its own position is tested against the frame's size.
      {c, {0, 0}, Qt::SizeBDiagCursor},  {c, {40, 10}, Qt::ArrowCursor},
  };
  for (const auto& k : cases) {
    mouse(k.on, ev::Motion, k.p);
    // The pointer is read from the frame's widget even when the motion went to the control.
    EXPECT_EQ(f->widget()->cursor().shape(), k.shape) << k.p.x << "," << k.p.y;
  }
  // Hovering over a grip does not record it; a press does.
  EXPECT_EQ(f->sizetype(), grip::None);
  EXPECT_EQ(f->currentPos(), (Point{97, 47}));
  EXPECT_EQ(f->currentSize(), (Size{86, 26}));
}

TEST_F(Flex, ABorderDraggedPastTheOppositeOneStopsAtTheSmallestFrame) {
  auto c = control({100, 50});
  SelectPart(c);
  auto f = frameOf(c);
  mouse(f, ev::LbDown, {84, 13});
  // The edge is held 2 pixels inside (86 - 84), so -50 asks for a width of -48. The limit is 7:
  // two borders of 3 and a control 1 pixel wide.
  mouse(f, ev::Motion, {-50, 13});
  EXPECT_EQ(f->currentPos(), (Point{97, 47}));
  EXPECT_EQ(f->currentSize(), (Size{7, 26}));
  EXPECT_EQ(c->currentSize(), (Size{1, 20}));
  // Coming back, the edge picks the mouse up where it was held: two pixels right of it.
  mouse(f, ev::Motion, {3, 13});
  // 3 + 2 = 5 is still below the limit; at 20 the edge follows again with 20 + 2 = 22.
  EXPECT_EQ(f->currentSize().w, 7);
  mouse(f, ev::Motion, {20, 13});
  EXPECT_EQ(f->currentSize().w, 22);
  mouse(f, ev::LbUp, {20, 13});

  // The left edge past the right one: the right edge stays put.
  mouse(f, ev::LbDown, {1, 13});
  mouse(f, ev::Motion, {200, 13});
  // The right edge stays at 97 + 22 = 119, which puts a frame 7 wide at 112.
  EXPECT_EQ(f->currentPos(), (Point{97 + 22 - 7, 47}));
  EXPECT_EQ(f->currentSize(), (Size{7, 26}));
  mouse(f, ev::LbUp, {200, 13});

  // The top edge past the bottom one.
  mouse(f, ev::LbDown, {3, 25});
  mouse(f, ev::Motion, {3, -100});
  EXPECT_EQ(f->currentSize(), (Size{7, 7}));
  EXPECT_EQ(c->currentSize(), (Size{1, 1}));
}

TEST_F(Flex, ClearFlexReleasesTwoAdjacentFramesWhereTheyWereShown) {
  auto a = control({100, 50});
  auto b = control({180, 50});
  bool oldHandlerRan = false;
  // Set before framing: the frame's own handler takes its place, and ClearFlex empties the slot
  // instead of putting this one back.
  a->setSlot("lbDown", Value(rt::makeBlock([&](rt::Args&) -> Value {
    oldHandlerRan = true;
    return {};
  })));
  SelectPart(a);
  // The true keeps the frame round a, which SelectPart(b) would remove. The frames overlap: the
  // first ends at 97 + 86 = 183, the second starts at 177.
  FlexStatic::make(b, true)->create();
  ASSERT_EQ(frames(da_).size(), 2u);
  auto fb = frameOf(b);
  // Moves the second frame by 20 and 30 to {197, 77}, which puts b at {200, 80} once released; the
  // border drag after it widens b from 80 to 85.
  mouse(b, ev::LbDown, {5, 5});
  mouse(b, ev::Motion, {25, 35});
  mouse(b, ev::LbUp, {25, 35});
  mouse(fb, ev::LbDown, {84, 13});
  mouse(fb, ev::Motion, {89, 13});
  mouse(fb, ev::LbUp, {89, 13});

  ClearFlex(da_);
  EXPECT_TRUE(frames(da_).empty());
  EXPECT_EQ(a->parent(), da_);
  EXPECT_EQ(b->parent(), da_);
  EXPECT_EQ(a->currentPos(), (Point{100, 50}));
  EXPECT_EQ(b->currentPos(), (Point{200, 80}));
  EXPECT_EQ(b->currentSize(), (Size{85, 20}));
  EXPECT_EQ(b->widget()->parentWidget(), da_->widget());
  for (const auto& c : {a, b}) {
    EXPECT_TRUE(c->slot("lbDown").isNil());
    EXPECT_TRUE(c->slot("lbUp").isNil());
    EXPECT_TRUE(c->slot("motion").isNil());
    EXPECT_TRUE(c->slot("lbDblClick").isBlock());
  }
  mouse(a, ev::LbDown, {5, 5});
  EXPECT_FALSE(oldHandlerRan);

  // A double click frames the control again.
  mouse(a, ev::LbDblClick, {5, 5});
  ASSERT_TRUE(frameOf(a));
  EXPECT_EQ(frameOf(a)->currentPos(), (Point{97, 47}));
  EXPECT_EQ(frames(da_).size(), 1u);
}

TEST_F(Flex, ProgramTextsFrameAndReleaseControlsByName) {
  auto a = control({100, 50});
  auto b = control({300, 50});
  // The texts reach their objects by variable name, so these are declared before the first
  // evaluate.
  rt::lang::PrivateFrame pf;
  pf.declare("oA", Value(a));
  pf.declare("oB", Value(b));
  pf.declare("oDa", Value(rt::ObjectPtr(da_)));
  rt::lang::evaluate(rt::Text("SelectPart(oA)"));
  rt::lang::evaluate(rt::Text("SelectPart(oB)"));
  // Each SelectPart removes the other frames of the window.
  ASSERT_EQ(frames(da_).size(), 1u);
  EXPECT_EQ(frameOf(b), frames(da_)[0]);
  EXPECT_EQ(a->parent(), da_);
  // A frame made for a group keeps the others.
  Value f = rt::lang::evaluate(rt::Text("FlexStatic():new(oA, .T.):Create()"));
  EXPECT_EQ(f.as<FlexStatic>(), frameOf(a));
  EXPECT_EQ(frames(da_).size(), 2u);
  EXPECT_TRUE(rt::lang::evaluate(rt::Text("ClearFlex(oDa)")).isNil());
  EXPECT_TRUE(frames(da_).empty());
  // With no frame left, a second ClearFlex must leave the window's children as they are.
  const auto before = da_->childList();
  EXPECT_TRUE(rt::lang::evaluate(rt::Text("ClearFlex(oDa)")).isNil());
  EXPECT_EQ(da_->childList(), before);
}

TEST_F(Flex, ProgramTextsChooseTheFramedControlAndWhereItGoesBack) {
  auto a = control({100, 50});
  auto b = control({300, 60});
  auto other = rt::ui::makeCreated<rt::ui::Static>(da_, nullptr, Point{0, 200}, Size{400, 100});
  rt::lang::PrivateFrame pf;
  pf.declare("oA", Value(a));
  pf.declare("oB", Value(b));
  pf.declare("oOther", Value(rt::ObjectPtr(other)));
  // new alone frames nothing, so Child can still be exchanged until Create; a therefore never
  // leaves the drawing area.
  pf.declare("oF", rt::lang::evaluate(rt::Text("FlexStatic():new(oA)")));
  rt::lang::evaluate(rt::Text("oF:Child := oB"));
  rt::lang::evaluate(rt::Text("oF:Create()"));
  EXPECT_EQ(a->parent(), da_);
  ASSERT_TRUE(frameOf(b));
  EXPECT_EQ(frameOf(b)->currentPos(), (Point{297, 57}));
  EXPECT_EQ(rt::lang::evaluate(rt::Text("oF:Child")).as<rt::ui::Window>(), b);

  // Destroy hands the control to whatever Parent holds by then. The numbers {300, 60} are kept,
  // not converted, and now count from the corner of the other window.
  rt::lang::evaluate(rt::Text("oF:Parent := oOther"));
  rt::lang::evaluate(rt::Text("oF:Destroy()"));
  EXPECT_EQ(b->parent(), other);
  EXPECT_EQ(b->currentPos(), (Point{300, 60}));
  EXPECT_TRUE(frames(da_).empty());
}

TEST_F(Flex, AFrameWithoutControlIsReportedAndNeverShown) {
  // Scripted beforehand, because the message box is asked during the evaluate call.
  boxes->answer(rt::ui::mb::AnsOk);
  const auto before = da_->childList();
  rt::lang::evaluate(rt::Text("SelectPart(NIL)"));
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "ERROR- No Child object defined!");
  EXPECT_TRUE(boxes->asked[0].title.empty());
  EXPECT_EQ(da_->childList(), before);
}

}  // namespace
}  // namespace sv::controls::test
