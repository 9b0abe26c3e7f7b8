// TXT_zu_DBF() from a program text, offscreen: a refused source shows its reason in the message
// window over the caller and changes nothing; a good one rebuilds without a word.
#include "descriptions/textsources.h"
#include "dialogs/ozdialogv.h"
#include "fixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "startup/modalfen.h"

namespace sv::descriptions::test {
namespace {

namespace ev = rt::ui::ev;

// An event target that runs `fn` for whatever event reaches it and ignores the event's number and
// parameters. Posted to the queue beforehand, it lets a test act from inside a modal loop that
// blocks the test body.
class Probe final : public rt::ui::Window {
 public:
  std::function<void()> fn;
  void handleEvent(int, const Value&, const Value&) override {
    if (fn) fn();
  }
};

class TxtZuDbfTest : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(800, 600);
    rt::ui::clearAppEvents();
    startup::registerModalFen();
    registerFunctions();
  }
  void TearDown() override {
    rt::ui::clearAppEvents();
    SourcesTest::TearDown();
  }
};

TEST_F(TxtZuDbfTest, ARefusedSourceIsShownOverTheCallerAndChangesNothing) {
  auto caller = dialogs::OZDialog::make({rt::ui::appDesktop(), nullptr, rt::ui::Point{10, 10}, rt::ui::Size{600, 400}});
  caller->create();
  caller->drawingArea()->cargo = Value(caller);  // as every entry function sets it
  // Privates are found by name, so both the evaluated function and the probe read `oCB` from this
  // frame; it has to live until the last evaluate.
  rt::lang::PrivateFrame frame;
  frame.declare("oCB", Value(caller->drawingArea()));
  table("s_a.dbf", builtinLayout(Half::Screens), {screen("s_a", "1")});
  write("s_.toz", lines({screen("s_a", "1"), screen("s_a", "2", {{"FIELD_LEN", "abc"}})}));
  const auto before = snapshot();

  std::vector<std::string> shown;
  rt::ui::WindowPtr owner;
  auto probe = std::make_shared<Probe>();
  // While the message window is up, `oCB` names its drawing area; if it still names the caller's,
  // no window has opened and nothing is collected. The lambda refers to locals of this test, so
  // the event left queued at the end must be dropped by TearDown, not delivered.
  probe->fn = [&] {
    auto da = std::dynamic_pointer_cast<rt::ui::Window>(rt::lang::getVariable("oCB").object());
    if (!da || da == caller->drawingArea()) return;
    auto dlg = std::dynamic_pointer_cast<dialogs::OZDialog>(da->cargo.object());
    owner = dlg ? dlg->owner() : nullptr;
    for (const auto& c : da->childList())
      if (auto st = std::dynamic_pointer_cast<rt::ui::Static>(c)) shown.push_back(st->text().toUtf8());
    // Enter closes the message window; without it the evaluate below would keep waiting.
    rt::ui::postAppEvent(ev::Keyboard, Value(rt::ui::key::Enter), {}, dlg);
  };
  rt::ui::postAppEvent(ev::User, {}, {}, probe);

  const Value result = rt::lang::evaluate(Text("TXT_zu_DBF()"));
  ASSERT_TRUE(result.isLogical());
  EXPECT_FALSE(result.logical());
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "s_.toz, Zeile 2, Spalte FIELD_LEN (Zeichen 22-26)",
                       "\"  abc\" ist keine rechtsbündige Zahl mit 5 Stellen und 0 Nachkommastellen",
                       "Die Beschreibungen bleiben, wie sie waren."}));
  EXPECT_EQ(owner, caller);
  EXPECT_EQ(snapshot(), before);

  // A good source: rebuilt, answered .T., and no window read the probe.
  write("s_.toz", lines({screen("s_a", "1"), screen("s_a", "2")}));
  // Nothing may take this event from the queue: the count of 1 after the call proves that no modal
  // loop ran.
  rt::ui::postAppEvent(ev::User, {}, {}, probe);
  EXPECT_TRUE(rt::lang::evaluate(Text("TXT_zu_DBF()")).logical());
  EXPECT_EQ(rt::ui::pendingAppEvents(), 1u);
  EXPECT_EQ(records("s_a.dbf").size(), 2u);
  caller->destroy();
}

}  // namespace
}  // namespace sv::descriptions::test
