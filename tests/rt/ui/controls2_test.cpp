#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "fixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/ui/menu.h"

namespace rt::ui::test {
namespace {

class MoreControls : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dlg = makeCreated<Dialog>(nullptr, nullptr, Point{10, 10}, Size{500, 400});
  }
  std::shared_ptr<Dialog> dlg;
};

TEST_F(MoreControls, ListBoxItemsMarksAndEvents) {
  auto l = make<ListBox>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{150, 120});
  l->addItem(Text("Müller"));  // before create: kept
  l->create();
  l->addItem(Text("Schmidt"));
  l->addItem(Text("Weber"));
  l->insItem(1, Text("Abel"));
  EXPECT_EQ(l->numItems(), 4);
  EXPECT_EQ(l->getItem(2), Text("Müller"));
  EXPECT_FALSE(l->delItem(9));
  std::vector<std::string> seen;
  l->setSlot("itemMarked", Value(makeBlock([&](Args&) { seen.push_back("marked " + std::to_string(l->marked().at(0))); return Value(); })));
  l->setSlot("itemSelected", Value(makeBlock([&](Args&) { seen.push_back("selected"); return Value(); })));
  auto* q = static_cast<QListWidget*>(l->widget());
  QTest::mouseClick(q->viewport(), Qt::LeftButton, {}, q->visualItemRect(q->item(2)).center());
  EXPECT_TRUE(seen.empty());
  drain();
  setAppFocus(l);
  postAppEvent(ev::Keyboard, Value(key::Down), {}, l);
  postAppEvent(ev::Keyboard, Value(key::Enter), {}, l);
  drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"marked 3", "marked 4", "selected"}));
  EXPECT_EQ(l->editBuffer().arr().at(0).num(), 4);

  // What the program does to the list is no user's marking: refilled and marked, removed,
  // inserted before the mark, the list posts nothing.
  seen.clear();
  l->delItem(4);
  l->insItem(1, Text("Zander"));
  l->clear();
  for (const char* n : {"Abel", "Berg"}) l->addItem(Text(n));
  l->setData(Value::array({Value(1)}));
  l->setMarked({2});
  drain();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(l->marked(), std::vector<int>{2});
}

TEST_F(MoreControls, SpinButtonKeepsItsLimits) {
  auto s = make<SpinButton>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{80, 24});
  s->setNumLimits(1, 3);
  s->create();
  s->setData(Value(5));
  EXPECT_EQ(s->editBuffer().num(), 3);
  int ends = 0;
  s->setSlot("endSpin", Value(makeBlock([&](Args&) { ++ends; return Value(); })));
  for (int k : {int(key::Up), int(key::Down), int(key::Down), int(key::Down)})
    postAppEvent(ev::Keyboard, Value(k), {}, s);
  drain();
  EXPECT_EQ(s->editBuffer().num(), 1);
  EXPECT_EQ(ends, 2);  // Up at the maximum changed nothing, the third Down neither
}

TEST_F(MoreControls, CheckBoxSelectedRunsOnDispatch) {
  auto c = make<CheckBox>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{120, 24});
  c->setCaption(Value("~Privat"));
  c->setData(Value(true));
  c->create();
  EXPECT_TRUE(c->selection());
  Value got;
  c->setSlot("selected", Value(makeBlock([&](Args& a) { got = a[0]; return Value(); })));
  QTest::mouseClick(c->widget(), Qt::LeftButton, {}, QPoint(6, 12));  // on the indicator
  EXPECT_TRUE(got.isNil());
  drain();
  ASSERT_TRUE(got.isLogical());
  EXPECT_FALSE(got.logical());
  auto t = make<ThreeState>(dlg->drawingArea(), nullptr, Point{10, 40}, Size{120, 24});
  t->create();
  t->setData(Value(2));
  EXPECT_EQ(t->editBuffer().num(), 2);
  EXPECT_TRUE(t->isDerivedFrom("Xbp3State"));
}

TEST_F(MoreControls, MleKeepsCrLfLines) {
  auto m = make<Mle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{200, 100});
  m->setData(Value(Text::fromBytes("Zeile 1\r\nZeile 2")));
  m->create();
  EXPECT_EQ(m->editBuffer().text().bytes(), "Zeile 1\r\nZeile 2");
  m->setMarked({16, 16});
  m->handleEvent(ev::Keyboard, Value(key::Enter), {});
  m->handleEvent(ev::Keyboard, Value(int('3')), {});
  EXPECT_EQ(m->editBuffer().text().bytes(), "Zeile 1\r\nZeile 2\r\n3");
  EXPECT_TRUE(m->changed);
}

TEST_F(MoreControls, TabPagesShowTheFrontPageAndPostActivation) {
  auto p1 = make<TabPage>(dlg->drawingArea(), nullptr, Point{0, 0}, Size{400, 300});
  p1->setCaption(Value("~Eins"));
  p1->postOffset = 50;
  auto p2 = make<TabPage>(dlg->drawingArea(), nullptr, Point{0, 0}, Size{400, 300});
  p2->setCaption(Value("~Zwei"));
  p2->preOffset = 50;
  p2->postOffset = 0;
  p2->setMinimizedOnCreate(true);
  p1->create();
  p2->create();
  int activations = 0;
  p2->setSlot("tabActivate", Value(makeBlock([&](Args&) {
    ++activations;
    p1->minimize();
    p2->maximize();
    return Value();
  })));
  // A click on the second tab (right half, top edge) reaches the second page through the mask.
  QWidget* host = dlg->drawingArea()->widget();
  const QPoint onTab2 = p2->widget()->mapTo(host, QPoint(300, 5));
  const QPoint inBody = p2->widget()->mapTo(host, QPoint(100, 150));
  EXPECT_EQ(host->childAt(inBody), p1->childHost());  // the first page's body
  QWidget* hit = host->childAt(onTab2);
  ASSERT_EQ(hit, p2->widget());
  QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(300, 5));
  drain();
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(p1->isMinimized());
  EXPECT_FALSE(p2->isMinimized());
  EXPECT_EQ(host->childAt(inBody), p2->childHost());  // the body is the second page's now
}

// What the user cannot see is not visible and takes no typing: the controls of a page behind,
// and those in a container without width or height.
TEST_F(MoreControls, ControlsOnAPageBehindOrInAnEmptyContainerAreNotVisible) {
  auto p1 = make<TabPage>(dlg->drawingArea(), nullptr, Point{0, 60}, Size{400, 300});
  p1->postOffset = 50;
  auto p2 = make<TabPage>(dlg->drawingArea(), nullptr, Point{0, 60}, Size{400, 300});
  p2->preOffset = 50;
  p2->postOffset = 0;
  p2->setMinimizedOnCreate(true);
  p1->create();
  p2->create();
  auto a = makeCreated<Sle>(p1, nullptr, Point{10, 200}, Size{150, 22});
  auto b = makeCreated<Sle>(p2, nullptr, Point{10, 200}, Size{150, 22});
  auto flat = makeCreated<Static>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{0, 40});
  auto c = makeCreated<Sle>(flat, nullptr, Point{0, 0}, Size{150, 22});
  auto d = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{200, 10}, Size{150, 22});
  p2->setSlot("tabActivate", Value(makeBlock([&](Args&) {
    p1->minimize();
    p2->maximize();
    return Value();
  })));
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  EXPECT_FALSE(c->isVisible());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(p2->isVisible());  // its tab is

  // The focus in the first page; a click on the second tab; typing: nothing reaches the first
  // page's entry, which the user no longer sees.
  a->setData(Value("Lindenstr"));
  setAppFocus(a);
  drain();
  QTest::mouseClick(p2->widget(), Qt::LeftButton, {}, QPoint(300, 5));
  drain();
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  EXPECT_NE(appFocus(), a);
  if (QWidget* f = QApplication::focusWidget()) QTest::keyClicks(f, "x");
  drain();
  EXPECT_EQ(a->text(), Text("Lindenstr"));

  // The focus given to a control on a page behind: its page's own activation brings it to the
  // front first. One whose activation leaves it behind, and one in the empty container, take none.
  p1->setSlot("tabActivate", Value(makeBlock([&](Args&) {
    p2->minimize();
    p1->maximize();
    return Value();
  })));
  setAppFocus(a);
  drain();
  EXPECT_FALSE(p1->isMinimized());
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(appFocus(), a);
  p2->setSlot("tabActivate", Value());
  setAppFocus(b);
  drain();
  EXPECT_EQ(appFocus(), a);
  setAppFocus(c);
  drain();
  EXPECT_EQ(appFocus(), a);
}

TEST_F(MoreControls, MenuItemsRunTheirBlockOrTheSlot) {
  auto bar = dlg->menuBar();
  auto file = make<Menu>(bar);
  file->title = "~Datei";
  file->create();
  std::vector<std::string> seen;
  file->addItem({Value("~Neu"), Value(makeBlock([&](Args& a) {
    seen.push_back("block " + std::to_string(int(a[0].num())));
    return Value();
  }))});
  file->addItem(MenuBar::itemFrom(Value::array({Value(), Value()})));  // separator
  file->addItem({Value("~Ende"), Value()});
  file->setSlot("itemSelected", Value(makeBlock([&](Args& a) {
    seen.push_back("slot " + std::to_string(int(a[0].num())));
    return Value();
  })));
  bar->addItem({Value(ObjectPtr(file)), Value()});
  EXPECT_EQ(file->numItems(), 3);
  EXPECT_EQ(dlg->drawingArea()->currentSize().h, dlg->clientSize().h);
  EXPECT_EQ(dlg->clientSize().h, 400 - frameMetrics().title - frameMetrics().border - frameMetrics().menu);
  auto* q = static_cast<QMenu*>(file->widget());
  const auto actions = q->actions();
  ASSERT_EQ(actions.size(), 3);
  actions[0]->trigger();
  actions[2]->trigger();
  EXPECT_TRUE(seen.empty());
  drain();
  EXPECT_EQ(seen, (std::vector<std::string>{"block 1", "slot 1", "slot 3"}));
  file->disableItem(3);
  EXPECT_FALSE(q->actions()[2]->isEnabled());
  EXPECT_FALSE(file->isItemEnabled(3));
}

// An open menu takes its keys as a menu does: Esc closes it and reaches no loop, so a loop that
// ends on Esc (as the demos' and the system's dialogs do) goes on; Enter chooses the item.
TEST_F(MoreControls, KeysInAnOpenMenuAreTheMenus) {
  auto bar = dlg->menuBar();
  auto file = make<Menu>(bar);
  file->title = "~Datei";
  file->create();
  file->addItem({Value("~Neu"), Value()});
  bar->addItem({Value(ObjectPtr(file)), Value()});
  auto e = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 22});
  setAppFocus(e);
  drain();
  auto* bw = static_cast<QMenuBar*>(bar->widget());
  QTest::mouseClick(bw->window()->windowHandle(), Qt::LeftButton, {},
                    bw->mapTo(bw->window(), bw->actionGeometry(bw->actions()[0]).center()));
  ASSERT_TRUE(file->isOpen());
  drain();  // the click's own events
  QTest::keyClick(file->widget()->windowHandle(), Qt::Key_Escape);
  processQtEvents();
  EXPECT_FALSE(file->isOpen());
  EXPECT_EQ(pendingAppEvents(), 0u) << nextAppEvent();
  EXPECT_TRUE(dlg->isCreated());
  // Opening and closing the menu moved neither the focus nor the active window.
  EXPECT_EQ(appFocus(), e);
  EXPECT_EQ(activeWindow(), dlg);

  ASSERT_TRUE(file->popUp(e, Point{5, 5}));
  int chosen = 0;
  file->setSlot("itemSelected", Value(makeBlock([&](Args& a) {
    chosen = int(a[0].num());
    return Value();
  })));
  QTest::keyClick(file->widget()->windowHandle(), Qt::Key_Down);
  QTest::keyClick(file->widget()->windowHandle(), Qt::Key_Return);
  drain();
  EXPECT_FALSE(file->isOpen());
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(appFocus(), e);
  EXPECT_EQ(activeWindow(), dlg);
}

TEST_F(MoreControls, ClipboardText) {
  Clipboard c;
  c.open();
  c.setBuffer(Text("Größe"));
  EXPECT_EQ(c.getBuffer().text(), Text("Größe"));
  c.clear();
  EXPECT_TRUE(c.getBuffer().isNil());
  c.close();
}

}  // namespace
}  // namespace rt::ui::test
