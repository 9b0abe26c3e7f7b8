// The tool-tip thread itself: real mouse events through the event queue, the thread on the
// runtime's test clock, tips made on the GUI thread from the thread's own HilfeTip area.
#include <QApplication>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <thread>

#include "dialogs/tooltip.h"
#include "formfixture.h"
#include "rt/sys/clock.h"
#include "rt/ui/controls.h"
#include "rt/ui/presspace.h"
#include "startup/schema.h"
#include "startup/ombra_mainx.h"
#include "startup/startup.h"

namespace sv::dialogs::test {
namespace {

using namespace std::chrono_literals;
using rt::ui::Point;
using rt::ui::Size;

class MagicHelpTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    rt::lang::registerBuiltins();
    rt::db::installLanguage();
    rt::db::createTable("hilfetip", sv::startup::layoutOf(sv::startup::helpTipTable()));
    rt::db::areas().select(3);
    rt::db::useArea(false, "", "hilfetip", "", false);
    rt::db::WorkArea& tips = rt::db::areas().current();
    for (auto [help, hint] : {std::pair{290, "  Speichern "}, std::pair{291, "Drucken"}}) {
      tips.append();
      tips.fieldPut(1, Value(1));
      tips.fieldPut(2, Value(help));
      tips.fieldPut(3, Value(Text(hint)));
      tips.unlock();
    }
    tips.close();
    sv::startup::registerTableAccess();
    sv::startup::rebuildHelpTipIndex();
    // The GUI thread's own table, whose record the thread must leave alone.
    rt::db::createTable("best", rt::db::Layout({{"NAME", 'C', 10, 0}}));
    rt::db::areas().select(1);
    rt::db::useArea(false, "", "best", "", true);
    for (int i = 0; i < 3; ++i) rt::db::areas().current().append();
    rt::db::areas().current().unlock();
    rt::db::areas().current().goTo(2);

    auto area = makeHost();
    host->setPos({100, 100});
    save = button(area, {20, 30}, 290);
    print = button(area, {120, 30}, 291);
    runPendingEvents();
  }
  void TearDown() override {
    if (clock) clock->holdAt(std::nullopt);
    if (help) help->stop();
    FormTest::TearDown();
  }
  static std::shared_ptr<rt::ui::PushButton> button(const rt::ui::WindowPtr& area, Point at, int helpNumber) {
    auto b = rt::ui::makeCreated<rt::ui::PushButton>(area, nullptr, at, Size{80, 24});
    b->helpLink = Value(rt::ObjectPtr(MagicHelpLabel::make(Value(helpNumber))));
    return b;
  }
  // The mouse as the user moves and clicks it: Qt's events, taken by the GUI thread's loop.
  void mouse(QEvent::Type type, const rt::ui::WindowPtr& w, QPoint at) {
    QWidget* widget = w->widget();
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), widget->mapToGlobal(QPointF(at)), b, b, Qt::NoModifier);
    e.setTimestamp(++stamp);
    QApplication::sendEvent(widget, &e);
    runPendingEvents();
  }
  // Lets the thread run on the test clock up to that many seconds after its start, then does
  // what it asked of the GUI thread.
  void runThreadTo(double seconds) {
    clock->holdAt(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!clock->held() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(clock->held());
    rt::ui::processQtEvents();
  }
  // The tip windows on the desktop.
  static std::vector<std::shared_ptr<rt::ui::Static>> tips() {
    std::vector<std::shared_ptr<rt::ui::Static>> out;
    for (const auto& w : rt::ui::appDesktop()->childList())
      if (auto s = std::dynamic_pointer_cast<rt::ui::Static>(w); s && s->isTipWindow() && !s->isDestroyed())
        out.push_back(s);
    return out;
  }
  Point mouseOnDesktop() const {
    const auto e = rt::ui::lastGuiEvent();
    const Point p = rt::ui::pointFrom(e.mp1);
    return {e.origin.x + p.x, e.origin.y + p.y};
  }

  std::shared_ptr<rt::sys::FakeClock> clock;
  std::shared_ptr<MagicHelp> help;
  std::shared_ptr<rt::ui::PushButton> save, print;
  quint64 stamp = 0;
};

TEST_F(MagicHelpTest, TipsAppearOnTheDesktopMadeByTheGuiThreadFromTheThreadsOwnArea) {
  clock = std::make_shared<rt::sys::FakeClock>();
  rt::sys::ScopedClock scoped(clock);
  clock->holdAt(0ns);
  help = MagicHelp::make();
  EXPECT_EQ(help->producerID, rt::sys::threadId());
  ASSERT_TRUE(help->start());

  mouse(QEvent::MouseMove, save, {40, 10});
  const Point mouseAt = mouseOnDesktop();
  runThreadTo(1.1);  // the first pass at 0.1 s saw the mouse: a rest of exactly 1 s shows nothing
  EXPECT_TRUE(tips().empty());
  EXPECT_FALSE(help->tipShown());
  runThreadTo(1.2);
  ASSERT_EQ(tips().size(), 1u);
  auto tip = tips()[0];
  EXPECT_EQ(tip, help->tipWindow());
  EXPECT_TRUE(help->tipShown());
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->widget()->thread(), QApplication::instance()->thread());
  EXPECT_EQ(tip->currentPos(), (Point{mouseAt.x + 6, mouseAt.y - 30}));
  rt::ui::PresSpace measure;
  const auto box = measure.textBox(Text(" Speichern "));
  EXPECT_EQ(tip->currentSize(), rt::ui::sizeFrom(Value::array({Value(box[2].x + 8), Value(box[0].y - box[1].y + 4)})));

  // The thread's HilfeTip area is its own: the GUI thread's selection and record stay.
  EXPECT_GT(help->tipArea(), 0);
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_EQ(rt::db::areas().current().recNo(), 2u);
  EXPECT_EQ(rt::db::areas().byAlias("HilfeTip"), 0);

  // Moving within the button keeps the tip; on to the neighbour it changes at once.
  mouse(QEvent::MouseMove, save, {50, 12});
  runThreadTo(1.3);
  ASSERT_EQ(tips().size(), 1u);
  EXPECT_EQ(tips()[0], tip);
  mouse(QEvent::MouseMove, print, {10, 10});
  runThreadTo(1.4);
  ASSERT_EQ(tips().size(), 1u);
  EXPECT_NE(tips()[0], tip);
  EXPECT_TRUE(tip->isDestroyed());
  const auto printBox = measure.textBox(Text(" Drucken "));
  EXPECT_EQ(tips()[0]->currentSize().w, rt::ui::sizeFrom(Value::array({Value(printBox[2].x + 8), Value(1)})).w);

  // A click hides it, and it stays away while the mouse rests there.
  mouse(QEvent::MouseButtonPress, print, {10, 10});
  runThreadTo(1.5);
  EXPECT_TRUE(tips().empty());
  mouse(QEvent::MouseMove, print, {10, 10});
  runThreadTo(4.0);
  EXPECT_TRUE(tips().empty());

  // Stopped with a tip showing: the tip goes with the thread, and so do its tables.
  mouse(QEvent::MouseMove, save, {40, 10});
  runThreadTo(5.2);
  ASSERT_EQ(tips().size(), 1u);
  clock->holdAt(std::nullopt);
  help->stop();
  EXPECT_FALSE(help->active());
  EXPECT_TRUE(tips().empty());
  EXPECT_EQ(help->tipArea(), 0);
  rt::ui::processQtEvents();
  EXPECT_TRUE(tips().empty());
}

TEST_F(MagicHelpTest, AHundredStartsAndStopsLeaveNoTipAndNoThread) {
  // On the system clock: each stop ends the pause at once.
  for (int i = 0; i < 100; ++i) {
    help = MagicHelp::make();
    ASSERT_TRUE(help->start());
    if (i % 10 == 0) mouse(QEvent::MouseMove, i % 20 ? save : print, {30, 10});
    help->stop();
    ASSERT_FALSE(help->active());
    ASSERT_EQ(help->tipArea(), 0);
  }
  rt::ui::processQtEvents();
  EXPECT_TRUE(tips().empty());
  // A thread started again after a stop runs as the first one did.
  ASSERT_TRUE(help->start());
  help->stop();
  EXPECT_FALSE(help->active());
}

TEST_F(MagicHelpTest, ProgramTextsMakeTheThreadAndConvertPositions) {
  rt::lang::PrivateFrame frame;
  frame.declare("oKnopf", Value(rt::ObjectPtr(save)));
  const Value thread = rt::lang::evaluate("MagicHelp():new()");
  ASSERT_TRUE(thread.as<MagicHelp>());
  EXPECT_TRUE(rt::lang::evaluate("MagicHelp():new():isDerivedFrom('Thread')").logical());
  EXPECT_EQ(thread.object()->getMember("nTipSensitivity").num(), 1);
  EXPECT_FALSE(thread.object()->getMember("lTipIsShown").logical());
  const Point d = save->desktopPos();
  EXPECT_EQ(rt::ui::pointFrom(rt::lang::evaluate("calcAbsolutePosition({5, 7}, oKnopf)")), (Point{d.x + 5, d.y + 7}));
  // The drawing area lies inside its dialog's frame.
  EXPECT_EQ(calcAbsolutePosition({0, 0}, *host->drawingArea()), host->drawingArea()->desktopPos());
  EXPECT_GT(host->drawingArea()->desktopPos().x, host->currentPos().x);
}

}  // namespace
}  // namespace sv::dialogs::test
