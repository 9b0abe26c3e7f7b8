/*
 * Tests drawing, the text-mode window, threads and the standard dialogs. Drawn output is judged by
 * the pixels of a grabbed widget image, whose rows run from the top, while the drawing calls count
 * y from the bottom. Dialogs are answered from a script, or, where the real one opens, read and
 * closed by a timer that fires inside its modal loop. The dialog service, the thread hooks, the
 * application window and the text device are shared state, so a test that sets one also resets it.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <cmath>

#include "fixture.h"
#include "rt/ui/dialog.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/keys.h"
#include "rt/ui/presspace.h"
#include "rt/ui/textwindow.h"
#include "rt/sys/textdevice.h"
#include "rt/ui/thread.h"
#include "rt/value/error.h"

namespace rt::ui::test {
namespace {

class Parts : public UiTest {};

TEST_F(Parts, WindowPresentationSpaceDrawsInRuntimeCoordinates) {
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  auto da = dlg->drawingArea();
  auto ps = windowPresSpace(da);
  AreaAttrs area;
  area.color = color::Red;
  ps->setAreaAttrs(area);
  ps->box({10, 10}, {30, 20}, gra::Fill);  // near the bottom-left corner
  LineAttrs line;
  line.color = color::Blue;
  ps->setLineAttrs(line);
  // Turns a height above the bottom into an image row: y = 15, inside the red box, is row h - 15,
  // and the line at y = h - 5 shows in row 5.
  const int h = da->currentSize().h;
  ps->line({0, h - 5.0}, {100, h - 5.0});
  const QImage img = da->widget()->grab().toImage();
  EXPECT_EQ(QColor(img.pixel(20, h - 15)), QColor(255, 0, 0));
  EXPECT_NE(QColor(img.pixel(20, 15)), QColor(255, 0, 0));  // not at the top
  EXPECT_EQ(QColor(img.pixel(50, 5)), QColor(0, 0, 255));
  ASSERT_TRUE(ps->setFont(Text("12.Arial")));
  const SizeF wide = ps->textExtent(Text("WWWW")), narrow = ps->textExtent(Text("iiii"));
  EXPECT_GT(wide.w, narrow.w);
  EXPECT_GT(wide.h, 10);
  // A font name needs its size in front, as in "12.Arial"; without one it is refused.
  EXPECT_FALSE(ps->setFont(Text("Arial")));
  ps->erase();
  // The image taken earlier is a copy of that moment, so the erased area has to be grabbed again.
  EXPECT_NE(QColor(da->widget()->grab().toImage().pixel(20, h - 15)), QColor(255, 0, 0));
}

TEST_F(Parts, TextModeWindowCellsColoursAndKeys) {
  auto crt = make<TextWindow>(nullptr, nullptr, Point{10, 10}, 25, 80, Text("Dos"));
  // Each pair is foreground/background. The first is the normal colour and reads back as {14, 1},
  // the second the enhanced one, {15, 4}.
  crt->setColor(Text("GR+/B,W+/R,,,N/W"));
  crt->create();
  EXPECT_EQ(crt->rows(), 25);
  EXPECT_EQ(crt->cols(), 80);
  crt->clear();
  crt->say(2, 5, Text("Größe"), crt->colors().enhanced);
  // Text holds one byte for each character, so "Größe" fills columns 5 to 9, though its UTF-8 form
  // has seven bytes, and the cursor ends in column 10.
  EXPECT_EQ(crt->line(2).bytes().substr(5, 5), Text("Größe").bytes());
  EXPECT_EQ(crt->cellColor(2, 5), (TextColor{15, 4}));
  EXPECT_EQ(crt->cellColor(0, 0), (TextColor{14, 1}));
  EXPECT_EQ(crt->col(), 10);
  // Row 24 is the last of 25, so the line break scrolls the window by one: 'a' moves to row 23 and
  // "Größe" from row 2 to row 1.
  crt->setCursorPos(24, 0);
  crt->out(Text("a\r\nb"));
  EXPECT_EQ(crt->line(23).bytes()[0], 'a');  // the last line scrolled up
  EXPECT_EQ(crt->line(24).bytes()[0], 'b');
  EXPECT_EQ(crt->line(1).bytes().substr(5, 5), Text("Größe").bytes());
  // Two more rows up: 'b' goes from 24 to 22, and blank rows come in below.
  crt->scroll(2);
  EXPECT_EQ(crt->line(22).bytes()[0], 'b');
  EXPECT_EQ(crt->line(24), Text::repeat(' ', 80));
  setAppFocus(crt);
  // Empties the queue after the change of focus, so that the key is the first event read below.
  drain();
  QTest::keyClick(crt->widget(), Qt::Key_F10);
  Value mp1, mp2;
  ObjectPtr o;
  EXPECT_EQ(appEvent(mp1, mp2, o), ev::Keyboard);
  EXPECT_EQ(mp1.num(), key::F10);
  EXPECT_EQ(o, crt);
}

// Ink of one cell of a grabbed text window, white on black: the columns (relative to the cell)
// that hold bright pixels.
// margin widens the search beyond the cell.
std::pair<int, int> inkColumns(const QImage& img, double fw, double fh, int row, int col, int margin = 0) {
  // The range starts reversed, so a cell without ink answers {1000, -1000}, with first greater
  // than second.
  int lo = 1000, hi = -1000;
  // Cells have fractional widths. Column 1 at 12.8 runs from 12.8 to 25.6; rounding outwards
  // searches pixels 12 to 25 and includes those shared with a neighbour.
  const int x0 = static_cast<int>(std::floor(col * fw)) - margin;
  const int x1 = static_cast<int>(std::ceil((col + 1) * fw)) + margin;
  for (int y = static_cast<int>(row * fh); y < static_cast<int>((row + 1) * fh); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
      if (qGray(img.pixel(x, y)) > 128) {
        // Counts from the rounded left edge of the cell: for column 1 that is 13, so ink at pixel
        // 12 gives -1.
        lo = std::min(lo, x - static_cast<int>(std::lround(col * fw)));
        hi = std::max(hi, x - static_cast<int>(std::lround(col * fw)));
      }
  return {lo, hi};
}

TEST_F(Parts, TextModeDrawsEveryCharacterWholeInsideItsCell) {
  // The cells of a 1024 x 768 desktop: 12.8 x 27.4 pixels.
  auto w = make<TextWindow>(nullptr, nullptr, Point{0, 0}, 3, 12, Text("Dos"));
  w->fontWidth = 12.8;
  w->fontHeight = 768 / 28.0;
  w->create();
  w->setColor(Text("W+/N"));
  w->clear();
  // The cursor would otherwise be counted as ink.
  w->setCursorVisible(false);
  w->say(0, 0, Text("W"));
  w->say(0, 5, Text("W"));
  w->say(1, 0, Text("iiiiMMMM"));
  const QImage img = w->widget()->grab().toImage();
  // The margin of 8 makes ink outside the cell visible as a value below 0 or above 12. The cells
  // beside both letters are blank, so nothing else is caught.
  const auto first = inkColumns(img, w->fontWidth, w->fontHeight, 0, 0, 8);
  const auto sixth = inkColumns(img, w->fontWidth, w->fontHeight, 0, 5, 8);
  // Column 0 draws the same glyph as any other column, inside the cell.
  ASSERT_LE(first.first, first.second);
  EXPECT_GE(first.first, 0);
  EXPECT_LT(first.second, 13);
  // Ink cut off at the window's left edge leaves no pixel to find, but the glyph would then be
  // narrower than the same letter in column 5.
  EXPECT_NEAR(first.second - first.first, sixth.second - sixth.first, 1);
  // A fixed pitch: narrow and wide letters sit in the middle of their own cells.
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    // No margin here, because the neighbouring cells hold letters of their own.
    const auto ink = inkColumns(img, w->fontWidth, w->fontHeight, 1, c);
    EXPECT_NEAR((ink.first + ink.second) / 2.0, w->fontWidth / 2, 2.0);
  }
}

TEST_F(Parts, DeviceOutputShowsInTheTextWindowThatIsTheApplicationWindow) {
  rt::sys::resetTextDevice();
  auto w = make<TextWindow>(nullptr, nullptr, Point{0, 0}, 25, 80, Text("Dos"));
  w->create();
  auto previous = setAppWindow(w);
  // Four columns remain from 76 to the edge at 80, hence the blank after "E/L" in the check.
  rt::sys::devPos(3, 76);
  rt::sys::devOut(Value("E/L"));
  EXPECT_EQ(w->line(3).bytes().substr(76), "E/L ");
  EXPECT_EQ(rt::sys::hiddenScreen().line(3), Text::repeat(' ', 80));
  // Once the window is no longer the application window, the same calls write to the hidden screen
  // and leave the window's text as it was.
  setAppWindow(previous);
  rt::sys::devPos(3, 76);
  rt::sys::devOut(Value("X"));
  EXPECT_EQ(rt::sys::hiddenScreen().line(3).bytes().substr(76), "X   ");
  EXPECT_EQ(w->line(3).bytes().substr(76), "E/L ");
  rt::sys::resetTextDevice();
}

TEST_F(Parts, ThreadRunsItsStepsAndPostsToTheGuiThread) {
  struct Worker : Thread {
    // Points to a vector of the test, which the worker thread fills.
    std::vector<std::string>* log;
    void atStart() override { log->push_back("start"); }
    void execute() override {
      while (!stopRequested()) {
        postAppEvent(ev::User + 9, Value(threadId()), {}, nullptr);
        break;
      }
      log->push_back("run");
    }
    void atEnd() override { log->push_back("end"); }
  };
  std::vector<std::string> log;
  // The hooks enclose the worker's own steps: the first runs before atStart, the second after
  // atEnd.
  Thread::setHooks([&] { log.push_back("open areas"); }, [&] { log.push_back("close areas"); });
  auto w = std::make_shared<Worker>();
  w->log = &log;
  ASSERT_TRUE(w->start());
  // Waits for the thread to end. The log has no lock, so it may be read only after this.
  EXPECT_TRUE(w->synchronize());
  // The hooks hold a reference to the local log and have to be gone before it is.
  Thread::setHooks(nullptr, nullptr);
  EXPECT_FALSE(w->active());
  EXPECT_EQ(log, (std::vector<std::string>{"open areas", "start", "run", "end", "close areas"}));
  EXPECT_GT(w->threadId(), 1);
  // A posted event without a window stays with the worker's own queue; the GUI queue got none.
  EXPECT_EQ(nextAppEvent(), 0);

  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{100, 100});
  Thread t;
  std::atomic<bool> stop{false};
  // An event for a window goes to the GUI thread's queue, whichever thread posts it. The lambda
  // refers to the local dlg, so the thread has to finish before the test does.
  t.start([&] { postAppEvent(ev::User + 3, {}, {}, dlg); });
  t.synchronize();
  EXPECT_EQ(nextAppEvent(), ev::User + 3);
  (void)stop;
}

TEST_F(Parts, FileFontAndPrintDialogsAnswerFromTheScript) {
  auto s = std::make_shared<ScriptedDialogs>();
  setDialogService(s);
  // Requests use up the answers in order, and nullopt plays a cancelled dialog. "Tinte" is not
  // among the offered printers and makes the request throw; the last chooseFile throws because the
  // script has run out.
  s->answers = {std::string("/tmp/brief.txt"), std::nullopt, std::string("10.Arial FETT"), std::string("PDF"),
                std::string("/tmp/Bl_b.PDF"), std::string("Tinte")};
  FileRequest r;
  r.title = Text("Textbaustein");
  r.filters = {{Text("Texte"), Text("*.txt")}};
  EXPECT_EQ(dialogService().chooseFile(r), std::optional<std::string>("/tmp/brief.txt"));
  EXPECT_EQ(dialogService().chooseFile(r), std::nullopt);
  EXPECT_EQ(dialogService().chooseFont(Text("8.Arial"), nullptr), std::optional<Text>(Text("10.Arial FETT")));
  PrinterRequest printers;
  printers.printers = {Text("Laser"), Text("PDF")};
  printers.defaultPrinter = Text("PDF");
  EXPECT_EQ(dialogService().choosePrinter(printers), std::optional<std::string>("PDF"));
  // The asterisk marks the default printer.
  EXPECT_EQ(s->asked.back(), "printer: Laser, *PDF");
  // A PDF file is always a choice; a printer that was not offered is not.
  EXPECT_EQ(dialogService().choosePrinter(printers), std::optional<std::string>("/tmp/Bl_b.PDF"));
  EXPECT_THROW(dialogService().choosePrinter(printers), Error);
  EXPECT_THROW(dialogService().chooseFile(r), Error);
  EXPECT_EQ(s->asked.front(), "file: Textbaustein");
  setDialogService(nullptr);
  // The arguments after the family are bold, then italic. The family is translated to the name the
  // runtime uses, Liberation Sans to Arial.
  EXPECT_EQ(fontDescription(8, "Liberation Sans", false, true), Text("8.Arial KURSIV"));
  EXPECT_EQ(fontDescription(12, "Liberation Mono", true, false), Text("12.Courier New FETT"));
  EXPECT_TRUE(parseFontName(fontDescription(10, "Liberation Serif", true, true)).bold);
}

// Every visible word of a dialog the test opened: labels, buttons, boxes' titles, tool tips and the
// texts of its actions (the context menu), "&" left out.
QStringList wordsOf(QWidget* d) {
  QStringList seen;
  auto add = [&seen](QString t) {
    // In Qt's texts "&" marks the shortcut letter; with it left in, "&Abbrechen" would not equal
    // "Abbrechen".
    t.remove(QLatin1Char('&'));
    if (!t.isEmpty()) seen << t;
  };
  // findChildren goes through the whole tree below the dialog, so nested widgets are found too.
  for (auto* l : d->findChildren<QLabel*>()) add(l->text());
  for (auto* b : d->findChildren<QAbstractButton*>()) {
    add(b->text());
    add(b->toolTip());
  }
  for (auto* g : d->findChildren<QGroupBox*>()) add(g->title());
  for (auto* a : d->findChildren<QAction*>()) add(a->text());
  return seen;
}

// The real file dialog speaks German: its labels and buttons, for opening and for saving, and the
// toolkit's own words in it (tool tips of the tool bar, the context menu).
TEST_F(Parts, TheFileDialogSpeaksGerman) {
  setDialogService(nullptr);
  for (const auto kind : {FileRequest::Save, FileRequest::Open}) {
    SCOPED_TRACE(kind == FileRequest::Save ? "save" : "open");
    QStringList seen;
    // chooseFile blocks until its dialog closes. The timer, set before the call, fires once the
    // dialog's loop runs, reads the words and closes the dialog, which lets the call return.
    QTimer::singleShot(0, [&seen] {
      QWidget* d = QApplication::activeModalWidget();
      // Without a dialog the list stays empty, and the checks for German words report it.
      if (!d) return;
      seen = wordsOf(d);
      d->close();
    });
    FileRequest r;
    r.kind = kind;
    r.title = Text("In PDF-Datei drucken");
    r.filters = {{Text("PDF-Dateien"), Text("*.pdf")}};
    EXPECT_EQ(dialogService().chooseFile(r), std::nullopt);
    for (const char* german : {"Suchen in:", "Dateiname:", "Dateityp:", "Abbrechen", "Übergeordnetes Verzeichnis",
                               "Versteckte Dateien anzeigen", "Neues Verzeichnis"})
      EXPECT_TRUE(seen.contains(QString::fromUtf8(german))) << german << ": " << seen.join(", ").toStdString();
    EXPECT_TRUE(seen.contains(kind == FileRequest::Save ? QStringLiteral("Speichern") : QString::fromUtf8("Öffnen")))
        << seen.join(", ").toStdString();
    // The German words alone would also be found in a half-translated dialog, so the English ones
    // have to be absent.
    for (const char* english : {"Look in:", "File name:", "Files of type:", "Cancel", "Parent Directory", "Back",
                                "Create New Folder", "Show hidden files", "New Folder", "Delete", "Rename"})
      EXPECT_FALSE(seen.contains(QString::fromUtf8(english))) << english;
  }
}

// The font dialog speaks German too, every word of it.
TEST_F(Parts, TheFontDialogSpeaksGerman) {
  setDialogService(nullptr);
  QStringList seen;
  // Set before chooseFont for the same reason as with the file dialog: the call does not return
  // while the dialog is open.
  QTimer::singleShot(0, [&seen] {
    QWidget* d = QApplication::activeModalWidget();
    if (!d) return;
    seen = wordsOf(d);
    d->close();
  });
  EXPECT_EQ(dialogService().chooseFont(Text("10.Arial"), nullptr), std::nullopt);
  for (const char* german : {"Schriftart", "Schriftstil", "Größe", "Effekte", "Unterstrichen", "Beispiel",
                             "Schriftsystem", "Abbrechen"})
    EXPECT_TRUE(seen.contains(QString::fromUtf8(german))) << german << ": " << seen.join(", ").toStdString();
  // contains compares whole entries, so "Size" or "Font" is not found inside a longer text.
  for (const char* english : {"Font", "Font style", "Size", "Effects", "Underline", "Sample", "Writing System", "Cancel"})
    EXPECT_FALSE(seen.contains(QString::fromUtf8(english))) << english << ": " << seen.join(", ").toStdString();
}

}  // namespace
}  // namespace rt::ui::test
