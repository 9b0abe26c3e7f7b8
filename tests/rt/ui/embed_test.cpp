// Dialogs inside other windows, tip windows, the background bitmap of drawing areas, the tip
// colours and the help label.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <stdlib.h>

#include "fixture.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/errors.h"
#include "rt/ui/helplabel.h"
#include "rt/ui/presspace.h"

namespace rt::ui::test {
namespace {

namespace fs = std::filesystem;

class Embedding : public UiTest {};

TEST_F(Embedding, DialogWithAnotherParentIsAChildWindowInsideIt) {
  const FrameMetrics fm = frameMetrics();
  auto top = makeCreated<Dialog>(nullptr, nullptr, Point{100, 50}, Size{400, 300});
  auto da = top->drawingArea();
  EXPECT_FALSE(top->isEmbedded());

  struct Case {
    int border;
    bool titleBar;
    Size client;
  } cases[] = {
      {border::None, false, {200, 100}},
      {border::Sizeable, false, {200 - 2 * fm.border, 100 - fm.border}},
      {border::Thin, true, {200 - 2 * fm.border, 100 - fm.title - fm.border}},
  };
  for (const Case& c : cases) {
    auto child = std::make_shared<Dialog>(da, da, Point{20, 30}, Size{200, 100});
    child->borderStyle = c.border;
    child->titleBar = c.titleBar;
    child->create();
    ASSERT_TRUE(child->isEmbedded());
    QWidget* w = child->widget();
    EXPECT_FALSE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), da->widget());
    // The whole dialog, frame included, lies at its runtime place in the parent.
    EXPECT_EQ(w->geometry(), QRect(20, da->currentSize().h - 30 - 100, 200, 100));
    EXPECT_EQ(child->drawingArea()->currentSize(), c.client);
    // A control in the child's drawing area: its desktop position counts both frames.
    auto label = makeCreated<Static>(child->drawingArea(), nullptr, Point{5, 6}, Size{40, 10});
    const int b = c.border == border::None ? 0 : fm.border;
    EXPECT_EQ(label->desktopPos(), (Point{100 + fm.border + 20 + b + 5, 50 + fm.border + 30 + b + 6}));
    const QPoint onScreen = label->widget()->mapTo(top->widget(), QPoint(0, 0));
    EXPECT_EQ(onScreen.x(), fm.border * 0 + 20 + b + 5);  // the top-level widget is the client part
    EXPECT_EQ(onScreen.y() + 10, da->currentSize().h - (30 + b + 6));
    // Modality is the top-level windows' business: an embedded dialog only keeps the number.
    EXPECT_EQ(child->setModalState(modal::Application), modal::None);
    EXPECT_EQ(child->modalState(), modal::Application);
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    child->destroy();
  }
}

TEST_F(Embedding, DesktopDialogStaysATopLevelWindow) {
  auto top = makeCreated<Dialog>(appDesktop(), nullptr, Point{10, 10}, Size{200, 150});
  EXPECT_FALSE(top->isEmbedded());
  EXPECT_TRUE(top->widget()->isWindow());
}

// Without a window manager a top-level dialog is framed by nobody: it covers its whole place and
// draws title and border itself, so nothing beneath shows in those strips.
TEST_F(Embedding, TopLevelDialogDrawsItsOwnFrameWhereNoWindowManagerRuns) {
  EXPECT_TRUE(windowManagerRuns());  // the offscreen platform frames its windows itself
  const FrameMetrics fm = frameMetrics();
  struct Case {
    bool manager;
    QRect widget;    // in desktop pixels, y from the top of the 800 x 600 desktop
    QPoint client;   // the client part inside the widget
  } cases[] = {
      {true, QRect(100 + fm.border, 600 - 50 - 300 + fm.title, 400 - 2 * fm.border, 300 - fm.title - fm.border), {0, 0}},
      {false, QRect(100, 600 - 50 - 300, 400, 300), {fm.border, fm.title}},
  };
  for (const Case& c : cases) {
    setWindowManagerProbe([&] { return c.manager; });
    auto top = std::make_shared<Dialog>(nullptr, nullptr, Point{100, 50}, Size{400, 300});
    top->borderStyle = border::Thin;
    top->titleBar = true;
    top->setTitle(Text::fromUtf8("Formulare"));
    top->create();
    setWindowManagerProbe({});
    EXPECT_EQ(top->drawsOwnFrame(), !c.manager);
    QWidget* w = top->widget();
    EXPECT_EQ(w->geometry(), c.widget);
    EXPECT_EQ(w->windowFlags().testFlag(Qt::FramelessWindowHint), !c.manager);
    EXPECT_EQ(top->drawingArea()->widget()->mapTo(w, QPoint(0, 0)), c.client);
    EXPECT_EQ(top->drawingArea()->currentSize(), (Size{400 - 2 * fm.border, 300 - fm.title - fm.border}));
    if (!c.manager) {
      const QImage img = w->grab().toImage();
      const QColor bar = img.pixelColor(img.width() - fm.border - 10, fm.title / 2);  // right of the title text
      const QPalette& p = w->palette();
      EXPECT_TRUE(bar == p.color(QPalette::Active, QPalette::Highlight) || bar == p.color(QPalette::Inactive, QPalette::Highlight))
          << bar.name().toStdString();
    }
    top->destroy();
  }
}

TEST_F(Embedding, TipWindowTakesNeitherFocusNorTheMouse) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{10, 10}, Size{300, 200});
  auto sle = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{100, 22});
  setAppFocus(sle);
  drain();
  ASSERT_EQ(appFocus(), sle);
  QWidget* focused = QApplication::focusWidget();

  auto tip = std::make_shared<Static>(appDesktop(), appDesktop(), Point{50, 50}, Size{80, 20});
  tip->options = textopt::Bottom;
  tip->create();
  drain();
  EXPECT_TRUE(tip->isTipWindow());
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(appFocus(), sle);
  EXPECT_EQ(QApplication::focusWidget(), focused);
  EXPECT_TRUE(tip->widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(tip->widget()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  tip->toFront();
  drain();
  EXPECT_EQ(appFocus(), sle);

  // Any other desktop static is no tip window.
  auto plain = makeCreated<Static>(appDesktop(), appDesktop(), Point{50, 80}, Size{80, 20});
  EXPECT_FALSE(plain->isTipWindow());
}

TEST_F(Embedding, PresentationSpaceDrawingShowsOnAStatic) {
  auto tip = std::make_shared<Static>(appDesktop(), appDesktop(), Point{50, 50}, Size{40, 20});
  tip->options = textopt::Bottom;
  tip->create();
  auto ps = windowPresSpace(tip);
  ps->setAreaAttrs({color::rgb(200, 10, 20)});
  ps->box({0, 0}, {39, 19}, gra::Fill);
  drain();
  processQtEvents();
  const QImage shot = tip->widget()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(20, 10)), QColor(200, 10, 20));
}

TEST_F(Embedding, TipColoursAreThePalettesTipColours) {
  color::Rgb text, base;
  ASSERT_TRUE(color::toRgb(color::SysTipText, text));
  ASSERT_TRUE(color::toRgb(color::SysTipBg, base));
  const QPalette pal = QApplication::palette();
  EXPECT_EQ(QColor(text.r, text.g, text.b), pal.color(QPalette::ToolTipText));
  EXPECT_EQ(QColor(base.r, base.g, base.b), pal.color(QPalette::ToolTipBase));
}

class Bitmaps : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "sorvanta-ui-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    oldStart = rt::sys::startDirectory();
    rt::sys::setStartDirectory(dir);
    fs::create_directories(dir / "bitmaps");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(QColor(10, 120, 30));
    ASSERT_TRUE(img.save(QString::fromStdString((dir / "bitmaps" / "1001.png").string())));
  }
  void TearDown() override {
    UiTest::TearDown();
    rt::sys::setStartDirectory(oldStart);
    fs::remove_all(dir);
  }
  fs::path dir, oldStart;
};

TEST_F(Bitmaps, DrawingAreaShowsItsResourceBitmapOnceConfigured) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{10, 10}, Size{300, 200});
  auto da = dlg->drawingArea();
  da->setColorBG(Value(static_cast<double>(color::Transparent)));
  da->bitmap = Value(1001);
  EXPECT_FALSE(da->showsBitmap());  // the member alone changes nothing until configure
  EXPECT_TRUE(da->configure());
  processQtEvents();
  EXPECT_EQ(QColor(da->widget()->grab().toImage().pixel(50, 50)), QColor(10, 120, 30));
  // A later colour keeps the bitmap in the background.
  da->setColorFG(Value(2));
  EXPECT_EQ(QColor(da->widget()->grab().toImage().pixel(50, 50)), QColor(10, 120, 30));

  // A resource without a file changes nothing.
  auto other = makeCreated<Dialog>(nullptr, nullptr, Point{10, 10}, Size{300, 200});
  other->drawingArea()->setColorBG(Value(4));
  other->drawingArea()->bitmap = Value(4711);
  EXPECT_FALSE(other->drawingArea()->configure());
  processQtEvents();
  EXPECT_EQ(QColor(other->drawingArea()->widget()->grab().toImage().pixel(50, 50)), QColor(0, 255, 0));
}

TEST_F(Embedding, HelpLabelByName) {
  installLanguage();
  const Value h = rt::lang::evaluate(Text("XbpHelpLabel():new()"));
  auto label = h.as<HelpLabel>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->className(), "XbpHelpLabel");
  rt::lang::PrivateFrame f;
  f.declare("oHelp", h);
  rt::lang::evaluate(Text("oHelp:cargo := 'Name'"));
  EXPECT_EQ(label->cargo.text(), Text("Name"));
}

}  // namespace
}  // namespace rt::ui::test
