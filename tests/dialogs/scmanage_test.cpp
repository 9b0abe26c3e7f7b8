#include "dialogs/scmanage.h"

#include <gtest/gtest.h>

#include <QTest>

#include "dialogs/ozdialogv.h"
#include "guifixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"

namespace sv::dialogs::test {
namespace {

using rt::Value;
using namespace rt::ui;

TEST(CaptionKeys, CharacterAfterTheFirstTildeNamesTheKey) {
  struct Case {
    Value caption;
    std::optional<int> key;
  };
  const Case cases[] = {
      {Value("~A"), 327745},
      {Value("~Z"), 327770},
      {Value("~speichern"), 327763},  // lower case counts as upper: Alt+S
      {Value("Sp~eichern"), 327749},  // in the middle: Alt+E
      {Value("~<"), 65569},           // Page Up
      {Value("~>"), 65570},           // Page Down
      {Value("~["), 196641},          // Shift+Page Up
      {Value("~]"), 196642},          // Shift+Page Down
      {Value("~/"), 589857},          // Ctrl+Page Up
      {Value("~\\"), 589858},         // Ctrl+Page Down
      {Value("~x~y"), 327768},        // only the first "~" counts
      {Value("~1"), std::nullopt},
      {Value("~ä"), std::nullopt},
      {Value("~Ä"), std::nullopt},
      {Value("~ Leer"), std::nullopt},
      {Value("Ende~"), std::nullopt},
      {Value("~-x"), std::nullopt},
      {Value("ohne"), std::nullopt},
      {Value(""), std::nullopt},
      {Value(), std::nullopt},
      {Value(65), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shortcutKeyOfCaption(c.caption), c.key) << c.caption.debugString();
}

class Accelerators : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    dlg = OZDialog::make({.pos = Point{10, 10}, .size = Size{400, 300}});
    dlg->create();
    area = dlg->drawingArea();
  }
  void TearDown() override {
    dlg->destroy();
    GuiTest::TearDown();
  }

  std::shared_ptr<Static> label(const char* caption, WindowPtr parent = nullptr) {
    auto s = make<Static>(parent ? parent : area, nullptr, Point{5, 5}, Size{60, 20});
    s->setCaption(Value(caption));
    s->create();
    return s;
  }
  std::shared_ptr<Sle> entry(WindowPtr parent = nullptr) {
    return makeCreated<Sle>(parent ? parent : area, nullptr, Point{70, 5}, Size{80, 20});
  }
  // A button that counts its activations.
  std::shared_ptr<PushButton> button(const char* caption, int* pressed) {
    auto b = make<PushButton>(area, nullptr, Point{5, 200}, Size{80, 24});
    b->setCaption(Value(caption));
    b->setSlot("activate", Value(rt::makeBlock([pressed](rt::Args&) {
                 ++*pressed;
                 return Value{};
               })));
    b->create();
    return b;
  }

  std::shared_ptr<OZDialog> dlg;
  std::shared_ptr<IWindow> area;
};

TEST_F(Accelerators, LabelGivesItsKeyToTheNextControl) {
  label("~Name");
  auto e = entry();
  auto last = label("~Ort");  // the last child: no key
  dlg->initShortCuts(dlg);
  ASSERT_TRUE(dlg->shortCuts().has_value());
  ASSERT_EQ(dlg->shortCuts()->size(), 1u);
  EXPECT_EQ(dlg->getShortCut(key::alt('N')), e);
  EXPECT_EQ(dlg->getShortCut(key::alt('O')), nullptr);

  EXPECT_TRUE(dlg->handleShortcut(key::alt('N')));
  runPendingEvents();
  EXPECT_EQ(appFocus(), e);
  EXPECT_FALSE(dlg->handleShortcut(key::alt('O')));
}

TEST_F(Accelerators, ButtonTakesFocusAndRuns) {
  int pressed = 0;
  auto b = button("~Speichern", &pressed);
  entry();
  dlg->initShortCuts(dlg);
  EXPECT_TRUE(dlg->handleShortcut(key::alt('S')));
  runPendingEvents();
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(appFocus(), b);
}

// The key typed into an entry of the dialog presses the button once: the toolkit, which also
// knows the button's key from its caption, must not press it again a moment later.
TEST_F(Accelerators, AButtonsKeyTypedIntoAnEntryPressesItOnce) {
  int pressed = 0;
  button("~Speichern", &pressed);
  auto e = entry();
  dlg->addKeyControl(e);
  dlg->initShortCuts(dlg);
  dlg->show();
  setAppFocus(e);
  runPendingEvents();
  postAppEvent(ev::Keyboard, Value(key::alt('S')), {}, e);
  runPendingEvents();
  EXPECT_EQ(pressed, 1);
  QTest::qWait(300);  // longer than a button's animated click
  runPendingEvents();
  EXPECT_EQ(pressed, 1);
}

TEST_F(Accelerators, FirstVisibleAndEnabledOfOneKeyWins) {
  int first = 0, second = 0;
  auto b1 = button("~Weiter", &first);
  auto b2 = button("~Wechseln", &second);
  dlg->initShortCuts(dlg);

  dlg->handleShortcut(key::alt('W'));
  runPendingEvents();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  b1->disable();
  dlg->handleShortcut(key::alt('W'));
  runPendingEvents();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  b1->enable();
  b1->hide();
  dlg->handleShortcut(key::alt('W'));
  runPendingEvents();
  EXPECT_EQ(second, 2);

  b2->hide();
  EXPECT_FALSE(dlg->handleShortcut(key::alt('W')));
  EXPECT_EQ(dlg->getShortCut(key::alt('W')), b1);  // visible or not
}

TEST_F(Accelerators, DescendantsRegisterBeforeTheNextSibling) {
  // A group box holding a button comes first; its button's key wins over a later one.
  auto box = make<Static>(area, nullptr, Point{0, 0}, Size{200, 100});
  box->type = statictype::GroupBox;
  box->setCaption(Value("~Gruppe"));  // a group box has no key of its own
  box->create();
  int inner = 0, outer = 0;
  auto b = make<PushButton>(box, nullptr, Point{5, 5}, Size{80, 24});
  b->setCaption(Value("~Kopie"));
  b->setSlot("activate", Value(rt::makeBlock([&inner](rt::Args&) {
               ++inner;
               return Value{};
             })));
  b->create();
  button("~Kasse", &outer);
  dlg->initShortCuts(dlg);
  ASSERT_EQ(dlg->shortCuts()->size(), 2u);
  EXPECT_EQ((*dlg->shortCuts())[0].target, b);
  dlg->handleShortcut(key::alt('K'));
  runPendingEvents();
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(dlg->getShortCut(key::alt('G')), nullptr);
}

TEST_F(Accelerators, RadioCheckAndThreeStateButtons) {
  auto r1 = make<RadioButton>(area, nullptr, Point{5, 5}, Size{80, 20});
  r1->setCaption(Value("~Herr"));
  r1->create();
  auto r2 = make<RadioButton>(area, nullptr, Point{5, 30}, Size{80, 20});
  r2->setCaption(Value("~Frau"));
  r2->create();
  auto check = make<CheckBox>(area, nullptr, Point{5, 55}, Size{80, 20});
  check->setCaption(Value("~Verstorben"));
  check->create();
  auto three = make<ThreeState>(area, nullptr, Point{5, 80}, Size{80, 20});
  three->setCaption(Value("~Bezahlt"));
  three->create();
  r1->setData(Value(true));
  r2->setData(Value(false));
  check->setData(Value(false));
  three->setData(Value(2));
  dlg->initShortCuts(dlg);

  // Each key posts the activation to its control, as a click would.
  auto activated = [](const WindowPtr& w) {
    bool seen = false;
    while (pendingAppEvents() > 0) {
      AppEventRecord e = appEvent();
      seen = seen || (e.event == ev::Activate && e.obj == w);
      dispatchAppEvent(e);
    }
    return seen;
  };
  dlg->handleShortcut(key::alt('F'));
  EXPECT_TRUE(activated(r2));
  EXPECT_FALSE(r1->editBuffer().logical());
  EXPECT_TRUE(r2->editBuffer().logical());
  EXPECT_EQ(appFocus(), r2);

  dlg->handleShortcut(key::alt('V'));
  EXPECT_TRUE(activated(check));
  EXPECT_TRUE(check->editBuffer().logical());
  dlg->handleShortcut(key::alt('V'));
  EXPECT_TRUE(activated(check));
  EXPECT_FALSE(check->editBuffer().logical());

  std::vector<int> steps;
  for (int i = 0; i < 4; ++i) {
    dlg->handleShortcut(key::alt('B'));
    EXPECT_TRUE(activated(three));
    steps.push_back(static_cast<int>(three->editBuffer().num()));
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(Accelerators, EnableRadioButtonKeepsOneSelected) {
  auto r1 = makeCreated<RadioButton>(area, nullptr, Point{5, 5}, Size{80, 20});
  auto r2 = makeCreated<RadioButton>(area, nullptr, Point{5, 30}, Size{80, 20});
  r1->setData(Value(true));
  EnableRadioButton(r1);  // the selected one stays selected
  EXPECT_TRUE(r1->editBuffer().logical());
  EnableRadioButton(r2);
  EXPECT_FALSE(r1->editBuffer().logical());
  EXPECT_TRUE(r2->editBuffer().logical());
}

TEST_F(Accelerators, TabPagesAnswerThePageKeys) {
  auto p1 = make<TabPage>(area, nullptr, Point{0, 0}, Size{300, 200});
  p1->setCaption(Value("~<Person"));
  p1->create();
  auto p2 = make<TabPage>(area, nullptr, Point{0, 0}, Size{300, 200});
  p2->setCaption(Value("~/Zahlung"));
  p2->create();
  std::vector<WindowPtr> activated;
  for (auto p : {p1, p2})
    p->setSlot("tabActivate", Value(rt::makeBlock([&activated, p](rt::Args&) {
                 activated.push_back(p);
                 return Value{};
               })));
  dlg->initShortCuts(dlg);
  EXPECT_TRUE(dlg->handleShortcut(key::PgUp));
  EXPECT_TRUE(dlg->handleShortcut(key::Ctrl + key::PgUp));
  EXPECT_FALSE(dlg->handleShortcut(key::PgDn));
  runPendingEvents();
  EXPECT_EQ(activated, (std::vector<WindowPtr>{p1, p2}));
}

// Two tab pages as the dialog engine builds them (a page's activation minimises the other). A
// key typed into a key control of the dialog reaches the control the user sees; a control only
// on the page behind has its page brought to the front first.
TEST_F(Accelerators, KeysOnTabPagesReachOnlyWhatTheUserSees) {
  auto p1 = make<TabPage>(area, nullptr, Point{0, 0}, Size{300, 200});
  p1->setCaption(Value("~Person"));
  p1->create();
  auto p2 = make<TabPage>(area, nullptr, Point{0, 0}, Size{300, 200});
  p2->setCaption(Value("~Zahlung"));
  p2->create();
  for (auto [on, off] : {std::pair{p1, p2}, std::pair{p2, p1}})
    on->setSlot("tabActivate", Value(rt::makeBlock([on = on, off = off](rt::Args&) {
                  off->minimize();
                  on->maximize();
                  return Value{};
                })));
  label("~Name", p1);
  auto name1 = entry(p1);
  label("~Ort", p1);
  auto ort = entry(p1);
  label("~Name", p2);
  auto name2 = entry(p2);
  p1->minimize();  // the second page is in front
  auto start = entry(area);
  dlg->addKeyControl(start);
  dlg->initShortCuts(dlg);
  auto typeKey = [&](int k) {
    setAppFocus(start);
    runPendingEvents();
    postAppEvent(ev::Keyboard, Value(k), {}, start);
    runPendingEvents();
  };
  typeKey(key::alt('N'));
  EXPECT_EQ(appFocus(), name2);  // not the first page's entry, registered earlier
  EXPECT_TRUE(p1->isMinimized());

  typeKey(key::alt('O'));  // only on the page behind: that page comes to the front
  EXPECT_FALSE(p1->isMinimized());
  EXPECT_TRUE(p2->isMinimized());
  EXPECT_EQ(appFocus(), ort);
  EXPECT_TRUE(ort->isVisible());

  typeKey(key::alt('Z'));  // the page's own key
  EXPECT_FALSE(p2->isMinimized());
  EXPECT_FALSE(ort->isVisible());
}

TEST_F(Accelerators, WithoutAnyKeyTheDialogHandlesTheKeyItself) {
  EXPECT_FALSE(dlg->handleShortcut(key::alt('A')));  // before any InitShortCuts
  entry();
  dlg->initShortCuts(dlg);
  EXPECT_FALSE(dlg->handleShortcut(key::alt('A')));
}

TEST_F(Accelerators, SecondInitRegistersTheKeysAgain) {
  int pressed = 0;
  button("~Drucken", &pressed);
  dlg->initShortCuts(dlg);
  dlg->initShortCuts(dlg);
  EXPECT_EQ(dlg->shortCuts()->size(), 2u);
  dlg->handleShortcut(key::alt('D'));
  runPendingEvents();
  EXPECT_EQ(pressed, 1);  // one key press runs one action
}

}  // namespace
}  // namespace sv::dialogs::test
