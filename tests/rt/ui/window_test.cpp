/*
 * Runs the runtime's window classes against live Qt widgets and checks geometry, parentage, slots,
 * lifetime, colours and fonts, and lastly a process that ends with windows open. Most tests build
 * a small tree under a dialog's drawing area, change it through the runtime or through the Qt
 * widget, and compare the two sides. The runtime measures a position from the parent's bottom-left
 * corner and Qt from its top-left, so expected rectangles are flipped by hand. Posted events wait
 * in a queue, and no slot runs for them until drain or loopUntil dispatches.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QWidget>
#include <sys/wait.h>
#include <unistd.h>


#include "fixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/value/error.h"

namespace rt::ui::test {
namespace {

class Windows : public UiTest {};

// Gives the widget's rectangle in Qt's top-down desktop coordinates, however deeply the window is
// nested. The window must be created and not yet destroyed, because widget() is null after
// destroy.
QRect globalRect(const WindowPtr& w) {
  QWidget* q = w->widget();
  return QRect(q->mapToGlobal(QPoint(0, 0)), q->size());
}

TEST_F(Windows, GeometryRoundTripsForNestedWindows) {
  const FrameMetrics fm = frameMetrics();
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{100, 50}, Size{400, 300});
  const Size client = dlg->drawingArea()->currentSize();
  // Across, the frame takes a border on both sides; in height it takes the title bar at the top
  // and a single border at the bottom.
  EXPECT_EQ(client, (Size{400 - 2 * fm.border, 300 - fm.title - fm.border}));
  // The drawing area's top-left on the desktop: the frame's top edge is 600 - 50 - 300 = 250.
  EXPECT_EQ(globalRect(dlg->drawingArea()), QRect(100 + fm.border, 250 + fm.title, client.w, client.h));

  auto area = makeCreated<Static>(dlg->drawingArea(), nullptr, Point{20, 30}, Size{200, 100});
  area->type = statictype::BgndRect;
  auto label = makeCreated<Static>(area, nullptr, Point{5, 10}, Size{50, 20});
  // Qt's y of the label inside the area: 100 - 10 - 20.
  EXPECT_EQ(label->widget()->geometry(), QRect(5, 70, 50, 20));
  // The same flip one level up: the area ends 30 above the client's bottom and is 100 high, so its
  // Qt y is the client height less 130.
  EXPECT_EQ(area->widget()->geometry(), QRect(20, client.h - 30 - 100, 200, 100));
  // The bottom-left offsets of all levels add up. Only the border enters the vertical sum, since
  // the title bar lies above the client area: 50 + border + 30 + 10.
  EXPECT_EQ(label->desktopPos(), (Point{100 + fm.border + 20 + 5, 50 + fm.border + 30 + 10}));

  // A parent that grows keeps its children at their distance from its bottom edge.
  area->setSize({200, 160});
  // The parent is now 160 high, so Qt's y becomes 160 - 10 - 20 = 130 instead of 70, while the
  // runtime's own position stays as it was.
  EXPECT_EQ(label->widget()->geometry(), QRect(5, 130, 50, 20));
  EXPECT_EQ(label->currentPos(), (Point{5, 10}));

  // The user sizes the frame: the runtime's numbers follow, the bottom-left corner stays.
  QWidget* top = dlg->widget();
  // The top edge moves up by the same 50 the height gains, so the bottom edge keeps its place.
  // That is why the position must still read {100, 50} while the size goes from 400 x 300 to 420 x
  // 350.
  const QRect g = top->geometry();
  top->setGeometry(g.x(), g.y() - 50, g.width() + 20, g.height() + 50);
  EXPECT_EQ(dlg->currentSize(), (Size{420, 350}));
  EXPECT_EQ(dlg->currentPos(), (Point{100, 50}));
  EXPECT_EQ(dlg->drawingArea()->currentSize(), (Size{420 - 2 * fm.border, 350 - fm.title - fm.border}));
  // QRect::bottom() is y + height - 1, hence the trailing 1.
  EXPECT_EQ(area->widget()->geometry().bottom(), dlg->drawingArea()->currentSize().h - 30 - 1);
  // The sizes above are already right before the loop runs; the resize must also arrive as an
  // event for the program.
  EXPECT_TRUE(loopUntil(ev::Resize, dlg));
}

TEST_F(Windows, ChildListKeepsCreationOrderAcrossReparenting) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 300});
  auto da = dlg->drawingArea();
  auto box1 = makeCreated<Static>(da, nullptr, Point{0, 0}, Size{100, 100});
  auto box2 = makeCreated<Static>(da, nullptr, Point{100, 0}, Size{100, 100});
  auto a = makeCreated<Sle>(box1, nullptr, Point{1, 1}, Size{50, 20});
  auto b = makeCreated<Sle>(box1, nullptr, Point{1, 30}, Size{50, 20});
  auto c = makeCreated<Sle>(box1, nullptr, Point{1, 60}, Size{50, 20});
  // Raising c changes only the stacking. The last check of box1 still wants {a, b, c}, so
  // childList must not follow the z-order.
  c->toFront();
  // b moves before a on purpose: box2 must still list a first, because the order is that of
  // creation and not of arrival.
  b->setParent(box2);
  a->setParent(box2);
  EXPECT_EQ(box1->childList(), (std::vector<WindowPtr>{c}));
  EXPECT_EQ(box2->childList(), (std::vector<WindowPtr>{a, b}));
  EXPECT_EQ(b->parent(), box2);
  EXPECT_EQ(b->widget()->parentWidget(), box2->widget());
  b->setParent(box1);
  a->setParent(box1);
  EXPECT_EQ(box1->childList(), (std::vector<WindowPtr>{a, b, c}));
  EXPECT_TRUE(box2->childList().empty());
  // Geometry stays the runtime's: b sits 30 above box1's bottom again.
  EXPECT_EQ(b->widget()->geometry(), QRect(1, 100 - 30 - 20, 50, 20));
}

TEST_F(Windows, CreateAndDestroyAreHarmlessTwice) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  auto s = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{50, 20});
  QWidget* before = s->widget();
  s->create();
  // A second create must keep the widget, otherwise pointers and children tied to the first one
  // would be lost.
  EXPECT_EQ(s->widget(), before);
  // A dialog made without a parent is listed as a child of the desktop, newest last.
  EXPECT_EQ(appDesktop()->childList().back(), dlg);
  dlg->destroy();
  EXPECT_TRUE(dlg->isDestroyed());
  EXPECT_TRUE(s->isDestroyed());  // children first
  EXPECT_EQ(s->widget(), nullptr);
  // Both are already gone here, s through its parent, so these calls must do nothing.
  dlg->destroy();
  s->destroy();
  // Held in one variable so that begin and end below belong to the same vector.
  auto list = appDesktop()->childList();
  EXPECT_EQ(std::find(list.begin(), list.end(), dlg), list.end());
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(Windows, SlotsAreReadReplacedAndRunWithTheirArguments) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  auto s = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{50, 20});
  std::vector<std::string> calls;
  // A slot block gets the two message parameters and then the window itself. Posting 'x' with an
  // empty second parameter therefore logs "first 120 NIL self".
  Value first = Value(makeBlock([&](Args& a) {
    calls.push_back("first " + a[0].debugString() + " " + a[1].debugString() +
                    (a[2].object() == s ? " self" : " other"));
    return Value();
  }));
  Value second = Value(makeBlock([&](Args& a) {
    calls.push_back("second " + a[0].debugString());
    return Value();
  }));
  // setSlot answers the block it replaces, which is nil for a slot never set.
  EXPECT_TRUE(s->setSlot("keyboard", first).isNil());
  EXPECT_TRUE(s->getMember("KEYBOARD").exactlyEquals(first));  // slots are members by name
  postAppEvent(ev::Keyboard, Value(int('x')), {}, s);
  EXPECT_TRUE(calls.empty());  // nothing runs before the loop dispatches
  drain();
  s->setMember("keyboard", second);
  postAppEvent(ev::Keyboard, Value(int('y')), {}, s);
  drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"first 120 NIL self", "second 121"}));
  EXPECT_EQ(s->text(), Text("xy"));  // the default work ran after each slot
  // Setting nil clears the slot and hands back the block that setMember stored, so both ways of
  // access share one slot.
  EXPECT_TRUE(s->setSlot("keyboard", Value()).exactlyEquals(second));
  EXPECT_THROW(s->setSlot("noSuchSlot", first), Error);

  // The same through program-text access: o:handleEvent(n, mp1, mp2) and callback methods.
  Args ev{Value(ev::Keyboard), Value(int('z')), Value()};
  // handleEvent works at once, without the queue, so the text is complete with no drain in
  // between. The slot is empty by now and only the default work runs.
  s->callMethod("handleEvent", ev);
  EXPECT_EQ(s->text(), Text("xyz"));
}

TEST_F(Windows, CloseButtonPostsTheCloseEvent) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  int closes = 0;
  dlg->setSlot("close", Value(makeBlock([&](Args&) { ++closes; return Value(); })));
  EXPECT_TRUE(dlg->widget()->close() == false);  // the frame stays until the loop decides
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(loopUntil(ev::Close, dlg, true));
  EXPECT_EQ(closes, 1);
}

TEST_F(Windows, ADestroyedDialogIsFreedThoughItsBlocksAndCargoNameIt) {
  // Weak pointers watch the windows without keeping them alive.
  std::weak_ptr<Window> gone[4];
  {
    auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
    auto da = dlg->drawingArea();
    // From here on strong references run in circles: the drawing area's cargo, the button's block
    // and cargo, the close block and the help link all lead back into the same tree. Reference
    // counting alone would never free it, so destroy has to let go of them.
    da->cargo = Value(dlg);
    auto btn = makeCreated<PushButton>(da, nullptr, Point{1, 1}, Size{50, 20});
    btn->setSlot("activate", Value(makeBlock([dlg, btn](Args&) { return Value(dlg->title()); })));
    btn->cargo = Value::array({Value(btn), Value(dlg)});
    // This block destroys the very window whose slot is running, so dispatch must survive the slot
    // being cleared beneath it.
    dlg->setSlot("close", Value(makeBlock([dlg](Args&) {
      dlg->destroy();
      return Value();
    })));
    dlg->helpLink = Value(da);
    gone[0] = dlg;
    gone[1] = da;
    gone[2] = btn;
    // No local variable holds this child of the button, so it shows that the release reaches the
    // deeper levels too.
    gone[3] = makeCreated<Static>(btn, nullptr, Point{1, 1}, Size{5, 5});
    postAppEvent(ev::Close, {}, {}, dlg);
    EXPECT_TRUE(loopUntil(ev::Close, dlg, true));  // the close block destroys the dialog
    ASSERT_TRUE(dlg->isDestroyed());
    EXPECT_TRUE(dlg->slot("close").isNil());
    postAppEvent(ev::User);  // the last event read no longer names the dialog
    drain();
  }
  // The local pointers ended with the scope above. A window still alive here is held by a
  // reference that destroy left in place.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(gone[i].expired()) << i;

  // A text cargo is no reference and stays readable after destroy.
  auto s = makeCreated<Sle>(nullptr, nullptr, Point{0, 0}, Size{50, 20});
  s->cargo = Value("Name");
  s->destroy();
  EXPECT_EQ(s->cargo.text(), Text("Name"));
}

TEST_F(Windows, ClassTestsUseTheRuntimeNames) {
  // The first three are only made, not created: class tests need no widget. The drawing area is
  // asked for after create.
  auto dlg = make<Dialog>();
  auto sle = make<Sle>();
  auto btn = make<PushButton>();
  EXPECT_TRUE(dlg->isDerivedFrom("XbpDialog"));
  EXPECT_TRUE(dlg->isDerivedFrom("XbpWindow"));
  // Class names compare without regard to case, as the two spellings of the push button below also
  // show.
  EXPECT_TRUE(sle->isDerivedFrom("xbpsle"));
  EXPECT_TRUE(sle->isDerivedFrom("DataRef"));
  EXPECT_FALSE(sle->isDerivedFrom("XbpPushButton"));
  EXPECT_TRUE(btn->isDerivedFrom("XbpPushbutton"));
  dlg->create();
  EXPECT_TRUE(dlg->drawingArea()->isDerivedFrom("XbpIWindow"));
  EXPECT_EQ(dlg->className(), "XbpDialog");
}

// A message window's area in the neutral grey (7) and a form without a colour of its own show the
// grey of a standard box over them: one grey for both kinds of window.
TEST_F(Windows, NeutralGreyIsTheStandardBoxesGrey) {
  auto message = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  message->drawingArea()->setColorBG(Value(color::Neutral));
  auto form = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  // The box is never shown; only the palette it takes on under this parent is read.
  QMessageBox box(form->widget()->window());
  const QColor boxGrey = box.palette().color(QPalette::Window);
  EXPECT_EQ(message->drawingArea()->widget()->palette().color(QPalette::Window), boxGrey);
  EXPECT_EQ(form->drawingArea()->widget()->palette().color(QPalette::Window), boxGrey);
}

TEST_F(Windows, PresentationParametersColoursAndFonts) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  // The parameters are handed over before any widget exists and have to be applied when create
  // makes one.
  auto s = make<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{80, 20},
                     PresParams{{pp::Fg, Value(1)}, {pp::Bg, Value(7)}, {pp::Font, Value("12.COURIER NEW")}});
  s->create();
  QWidget* w = s->widget();
  EXPECT_EQ(w->palette().color(QPalette::Text), QColor(0, 0, 255));
  // Colour 7 is no fixed RGB value but follows the application's window colour, whereas 1 above is
  // plain blue.
  EXPECT_EQ(w->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Window));
  EXPECT_EQ(w->font().family(), "Liberation Mono");
  EXPECT_EQ(w->font().pointSize(), 12);
  EXPECT_EQ(s->setColorBG(Value(0)).num(), 7);  // answers the previous colour
  EXPECT_EQ(w->palette().color(QPalette::Base), QColor(255, 255, 255));
  // The previous colour comes back as the number it was set with, here the 1 from the parameters.
  // Palette numbers and rgb values go through the same call.
  EXPECT_EQ(s->setColorFG(Value(color::rgb(10, 20, 30))).num(), 1);
  EXPECT_EQ(w->palette().color(QPalette::Text), QColor(10, 20, 30));
}

TEST(Fonts, DescriptionsMapToTheInstalledTwins) {
  // A description is the point size, a dot, the face and optional style words. Case and leading
  // blanks do not matter, and the family expected is the installed one, not the one asked for.
  struct Case {
    const char* name;
    double points;
    const char* family;
    bool bold, italic;
  } cases[] = {
      {"8.Arial", 8, "Liberation Sans", false, false},
      {"8.Arial kursiv", 8, "Liberation Sans", false, true},
      {"12.COURIER NEW", 12, "Liberation Mono", false, false},
      {"10.Times New Roman FETT KURSIV", 10, "Liberation Serif", true, true},
      {"9.Arial Fett", 9, "Liberation Sans", true, false},
      {" 8.ARIAL", 8, "Liberation Sans", false, false},
      {"10.monospace", 10, "Liberation Mono", false, false},
      {"10.Serif FETT", 10, "Liberation Serif", true, false},
      // A face nothing names is drawn and measured as the sans-serif twin.
      {"10.Nirgendwo Grotesk KURSIV", 10, "Liberation Sans", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FontSpec f = parseFontName(Text(c.name));
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.points, c.points);
    EXPECT_EQ(f.family, c.family);
    EXPECT_EQ(f.bold, c.bold);
    EXPECT_EQ(f.italic, c.italic);
  }
  // A missing size, a size that is no number and an empty text are all refused; unlike an unknown
  // face, they have no fallback.
  EXPECT_FALSE(parseFontName(Text("Arial")).valid);
  EXPECT_FALSE(parseFontName(Text("x.Arial")).valid);
  EXPECT_FALSE(parseFontName(Text("")).valid);
}

}  // namespace
}  // namespace rt::ui::test

namespace rt::ui::test {
namespace {

// A program whose main returns with windows still open (on the desktop, with the focus in one,
// with events for them waiting in the queue) ends cleanly.
TEST(ProgramEnd, WithWindowsStillOpenTheProcessEndsCleanly) {
  // What is tested happens after main returns, so it needs a process of its own. The array is
  // writable because execv takes non-const strings.
  char program[] = RT_UI_END_WITH_WINDOWS;
  char* argv[] = {program, nullptr};
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // execv returns only on failure. _exit then leaves without running the test runner's exit
  // handlers in the child, and status 127 fails the last check below.
  if (pid == 0) {
    ::execv(program, argv);
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // A process killed by a signal has no exit status; -1 stands in so that it cannot pass for 0.
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

}  // namespace
}  // namespace rt::ui::test
