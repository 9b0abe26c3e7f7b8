#include <QImage>
#include <QTest>
#include <QWidget>
#include <atomic>

#include "fixture.h"
#include "rt/ui/crt.h"
#include "rt/ui/dialog.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/keys.h"
#include "rt/ui/presspace.h"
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
  ps->line({0, da->currentSize().h - 5}, {100, da->currentSize().h - 5});
  const QImage img = da->widget()->grab().toImage();
  const int h = da->currentSize().h;
  EXPECT_EQ(QColor(img.pixel(20, h - 15)), QColor(255, 0, 0));
  EXPECT_NE(QColor(img.pixel(20, 15)), QColor(255, 0, 0));  // not at the top
  EXPECT_EQ(QColor(img.pixel(50, 5)), QColor(0, 0, 255));
  ASSERT_TRUE(ps->setFont(Text("12.Arial")));
  const Size wide = ps->textExtent(Text("WWWW")), narrow = ps->textExtent(Text("iiii"));
  EXPECT_GT(wide.w, narrow.w);
  EXPECT_GT(wide.h, 10);
  EXPECT_FALSE(ps->setFont(Text("Arial")));
  ps->erase();
  EXPECT_NE(QColor(da->widget()->grab().toImage().pixel(20, h - 15)), QColor(255, 0, 0));
}

TEST_F(Parts, TextModeWindowCellsColoursAndKeys) {
  auto crt = make<Crt>(nullptr, nullptr, Point{10, 10}, 25, 80, Text("Dos"));
  crt->setColor(Text("GR+/B,W+/R,,,N/W"));
  crt->create();
  EXPECT_EQ(crt->maxRow(), 24);
  EXPECT_EQ(crt->maxCol(), 79);
  crt->clear();
  crt->say(2, 5, Text("Größe"), 1);
  EXPECT_EQ(crt->rowText(2).bytes().substr(5, 5), Text("Größe").bytes());
  EXPECT_EQ(crt->cellColors(2, 5), (std::pair<long long, long long>{color::rgb(255, 255, 255), color::rgb(170, 0, 0)}));
  EXPECT_EQ(crt->cellColors(0, 0), (std::pair<long long, long long>{color::rgb(255, 255, 85), color::rgb(0, 0, 170)}));
  EXPECT_EQ(crt->cursorCol(), 10);
  crt->setCursor(24, 0);
  crt->out(Text("a\r\nb"));
  EXPECT_EQ(crt->rowText(23).bytes()[0], 'a');  // the last line scrolled up
  EXPECT_EQ(crt->rowText(24).bytes()[0], 'b');
  EXPECT_EQ(crt->rowText(1).bytes().substr(5, 5), Text("Größe").bytes());
  setAppFocus(crt);
  drain();
  QTest::keyClick(crt->widget(), Qt::Key_F10);
  Value mp1, mp2;
  ObjectPtr o;
  EXPECT_EQ(appEvent(mp1, mp2, o), ev::Keyboard);
  EXPECT_EQ(mp1.num(), key::F10);
  EXPECT_EQ(o, crt);
  EXPECT_EQ(crtColor("X"), -1);
}

TEST_F(Parts, ThreadRunsItsStepsAndPostsToTheGuiThread) {
  struct Worker : Thread {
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
  Thread::setHooks([&] { log.push_back("open areas"); }, [&] { log.push_back("close areas"); });
  auto w = std::make_shared<Worker>();
  w->log = &log;
  ASSERT_TRUE(w->start());
  EXPECT_TRUE(w->synchronize());
  Thread::setHooks(nullptr, nullptr);
  EXPECT_FALSE(w->active());
  EXPECT_EQ(log, (std::vector<std::string>{"open areas", "start", "run", "end", "close areas"}));
  EXPECT_GT(w->threadId(), 1);
  // A posted event without a window stays with the worker's own queue; the GUI queue got none.
  EXPECT_EQ(nextAppEvent(), 0);

  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{100, 100});
  Thread t;
  std::atomic<bool> stop{false};
  t.start([&] { postAppEvent(ev::User + 3, {}, {}, dlg); });
  t.synchronize();
  EXPECT_EQ(nextAppEvent(), ev::User + 3);
  (void)stop;
}

TEST_F(Parts, FileFontAndPrintDialogsAnswerFromTheScript) {
  auto s = std::make_shared<ScriptedDialogs>();
  setDialogService(s);
  s->answers = {std::string("/tmp/brief.txt"), std::nullopt, std::string("10.Arial FETT"), std::string("PDF")};
  FileRequest r;
  r.title = Text("Textbaustein");
  r.filters = {{Text("Texte"), Text("*.txt")}};
  EXPECT_EQ(dialogService().chooseFile(r), std::optional<std::string>("/tmp/brief.txt"));
  EXPECT_EQ(dialogService().chooseFile(r), std::nullopt);
  EXPECT_EQ(dialogService().chooseFont(Text("8.Arial"), nullptr), std::optional<Text>(Text("10.Arial FETT")));
  EXPECT_EQ(dialogService().choosePrinter(Text(""), nullptr), std::optional<Text>(Text("PDF")));
  EXPECT_THROW(dialogService().chooseFile(r), Error);
  EXPECT_EQ(s->asked.front(), "file: Textbaustein");
  setDialogService(nullptr);
  EXPECT_EQ(fontDescription(8, "Liberation Sans", false, true), Text("8.Arial KURSIV"));
  EXPECT_EQ(fontDescription(12, "Liberation Mono", true, false), Text("12.Courier New FETT"));
  EXPECT_TRUE(parseFontName(fontDescription(10, "Liberation Serif", true, true)).bold);
}

}  // namespace
}  // namespace rt::ui::test
