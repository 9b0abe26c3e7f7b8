// Dialogs inside other windows, tip windows, the background bitmap of drawing areas, the tip
// colours and the help label; the frame of the toolkit's dialogs and the font dialog's words.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <stdlib.h>

#include "fixture.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/errors.h"
#include "rt/ui/filedialogs.h"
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

// The toolkit's own dialogs, shown by the real services: where no window manager runs, each box
// and each of the file, font and printer dialogs draws our title bar (the highlight colour, its
// title) and border, with its content inside them; where one runs, none of that.
class ToolkitDialogs : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    oldBoxes_ = setBoxService(nullptr);
    oldDialogs_ = setDialogService(nullptr);
  }
  void TearDown() override {
    setWindowManagerProbe({});
    setDialogService(oldDialogs_);
    setBoxService(oldBoxes_);
    UiTest::TearDown();
  }
  // Runs look on the dialog the user sees once the next one shows, then ends that dialog.
  void whenShown(std::function<void(QWidget&)> look, bool accept = false) {
    QTimer::singleShot(0, [look, accept] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_TRUE(d) << "no dialog shows";
      look(*d);
      if (auto* dlg = qobject_cast<QDialog*>(d)) dlg->done(accept ? QDialog::Accepted : QDialog::Rejected);
    });
  }
  std::shared_ptr<BoxService> oldBoxes_;
  std::shared_ptr<DialogService> oldDialogs_;
};

TEST_F(ToolkitDialogs, DrawTheirOwnFrameWhereNoWindowManagerRuns) {
  const FrameMetrics fm = frameMetrics();
  struct Shown {
    const char* what;
    std::function<void()> show;
    const char* title;
  } dialogs[] = {
      {"question box", [] { confirmBox(nullptr, Text::fromUtf8("Bestätigen mit J?"), Text("Programm sofort beenden."),
                                       mb::YesNo, mb::IconQuestion); },
       "Programm sofort beenden."},
      {"file dialog", [] { FileRequest r; r.title = Text::fromUtf8("Wählen Sie eine Datei"); dialogService().chooseFile(r); },
       "Wählen Sie eine Datei"},
      {"font dialog", [] { dialogService().chooseFont(Text("10.Arial"), nullptr); }, kFontDialogTitle},
      {"printer chooser", [] { PrinterRequest r; r.printers = {Text("PDF")}; dialogService().choosePrinter(r); }, "Drucken"},
  };
  for (const bool manager : {false, true}) {
    setWindowManagerProbe([manager] { return manager; });
    for (const Shown& s : dialogs) {
      SCOPED_TRACE(std::string(s.what) + (manager ? " with a window manager" : " without one"));
      bool looked = false;
      whenShown([&](QWidget& d) {
        looked = true;
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(s.title));
        const QImage img = d.grab().toImage();
        const QColor bar = img.pixelColor(img.width() - fm.border - 10, fm.title / 2);
        const QPalette& p = d.palette();
        const bool highlighted =
            bar == p.color(QPalette::Active, QPalette::Highlight) || bar == p.color(QPalette::Inactive, QPalette::Highlight);
        EXPECT_EQ(highlighted, !manager) << bar.name().toStdString();
        const QMargins inside = manager ? QMargins() : QMargins(fm.border, fm.title, fm.border, fm.border);
        EXPECT_EQ(d.contentsMargins(), inside);
        // Nothing of the content lies in the title bar.
        for (QWidget* child : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
          if (!child->isVisible() || child->isWindow()) continue;
          EXPECT_GE(child->y(), inside.top()) << child->metaObject()->className();
        }
      });
      s.show();
      EXPECT_TRUE(looked);
    }
  }
}

// The font dialog speaks German in its style list too ("Fett Kursiv", not "Bold Italic"), and the
// style picked by its German name is the font chosen.
TEST_F(ToolkitDialogs, FontDialogNamesTheStylesInGerman) {
  QStringList shown;
  whenShown(
      [&](QWidget& d) {
        QListView* styles = nullptr;
        int boldItalic = -1;
        for (QListView* list : d.findChildren<QListView*>()) {
          auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
          ASSERT_TRUE(delegate);
          for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString text = delegate->displayText(list->model()->index(row, 0).data(), QLocale());
            shown << text;
            if (text == QStringLiteral("Fett Kursiv")) {
              styles = list;
              boldItalic = row;
            }
          }
        }
        ASSERT_TRUE(styles) << shown.join(QLatin1Char('|')).toStdString();
        styles->setCurrentIndex(styles->model()->index(boldItalic, 0));
        for (QLineEdit* edit : d.findChildren<QLineEdit*>()) shown << edit->text();
      },
      true);
  const auto chosen = dialogService().chooseFont(Text("10.Arial"), nullptr);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, Text("10.Arial FETT KURSIV"));
  for (const char* english : {"Regular", "Bold", "Italic"})
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QLatin1String(english))) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Normal")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Fett")));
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
