#include <QImage>
#include <QWidget>
#include <cmath>

#include "fixture.h"
#include "rt/ui/dialog.h"
#include "rt/ui/picture.h"
#include "rt/ui/presspace.h"

namespace rt::ui::test {
namespace {

// A page of A4 in 0.1 mm.
constexpr SizeF kA4{2100, 2970};
constexpr double kTenthMm = 254.0 / 72;

class Spaces : public UiTest {
 protected:
  // A window of w x h pixels to draw on.
  std::shared_ptr<IWindow> area(int w, int h) {
    auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{w + 8, h + 30});
    return dlg->drawingArea();
  }
  static QImage shot(const std::shared_ptr<IWindow>& w) { return w->widget()->grab().toImage(); }
  // Draws a bit of everything on a space.
  static void drawSample(PresSpace& ps) {
    ps.setFont(Text(" 10.ARIAL FETT "));
    ps.string({100, 2760}, Text("Größe € \"x\" \\"));
    LineAttrs l;
    l.width = 3;
    ps.setLineAttrs(l);
    ps.line({100, 2700}, {2000, 2700});
    AreaAttrs a;
    a.color = color::Red;
    ps.setAreaAttrs(a);
    ps.box({12.5, 100}, {-3, 200}, gra::Fill);
    auto stamp = std::make_shared<Bitmap>();
    ASSERT_TRUE(stamp->loadResource(kCopyStamp));
    ps.bitmap(stamp, {800, 800}, {200, 100});
  }
};

TEST_F(Spaces, RecordingAndReplayingGiveTheSameOps) {
  RecordingPresSpace direct(kA4, kTenthMm);
  drawSample(direct);
  ASSERT_EQ(direct.ops().size(), 4u);

  // The same drawing recorded into a segment without being drawn, then replayed.
  RecordingPresSpace viaSegment(kA4, kTenthMm);
  EXPECT_EQ(viaSegment.segmentDrawMode(gra::Retain), gra::DrawAndRetain);
  const int id = viaSegment.segmentOpen();
  drawSample(viaSegment);
  viaSegment.segmentClose();
  EXPECT_TRUE(viaSegment.ops().empty());  // mode 2 records without drawing
  viaSegment.segmentDrawMode(gra::DrawAndRetain);
  ASSERT_TRUE(viaSegment.segmentDraw(id));
  EXPECT_EQ(viaSegment.ops(), direct.ops());
  EXPECT_EQ(*viaSegment.segment(id), direct.ops());
  EXPECT_FALSE(viaSegment.segmentDraw(id + 1));

  // What each op carries.
  const Segment& ops = direct.ops();
  EXPECT_EQ(ops[0].font, Text("10.ARIAL FETT"));  // as set, trimmed
  EXPECT_EQ(ops[1].style.lineWidth, 3);
  EXPECT_EQ(ops[2].style.areaColor, color::Red);
  EXPECT_EQ(ops[2].mode, gra::Fill);
  EXPECT_EQ(ops[3].text, Text("#1035"));
  EXPECT_EQ(ops[3].a, (PointF{800, 800}));  // corners as given
}

TEST_F(Spaces, AReopenedSegmentAppendsAndDrawModesDecideWhatShows) {
  RecordingPresSpace ps(kA4, kTenthMm);
  ps.segmentDrawMode(gra::Retain);
  const int first = ps.segmentOpen();
  ps.line({0, 0}, {10, 10});
  const int second = ps.segmentOpen();  // closes the first
  EXPECT_NE(first, second);
  ps.line({1, 1}, {2, 2});
  ps.segmentClose();
  EXPECT_EQ(ps.segmentOpen(first), first);
  ps.string({5, 5}, Text("Seite 1/2"));
  ps.segmentClose();
  ASSERT_EQ(ps.segment(first)->size(), 2u);
  EXPECT_EQ(ps.segment(first)->back().kind, Op::Kind::Text);
  EXPECT_EQ(ps.segment(second)->size(), 1u);
  EXPECT_TRUE(ps.ops().empty());

  // Draw only: shown, not recorded.
  ps.segmentDrawMode(gra::DrawOnly);
  ps.segmentOpen(second);
  ps.box({0, 0}, {1, 1});
  ps.segmentClose();
  EXPECT_EQ(ps.segment(second)->size(), 1u);
  EXPECT_EQ(ps.ops().size(), 1u);
  EXPECT_EQ(ps.segmentDrawMode(9), gra::DrawOnly);  // only reads
}

TEST_F(Spaces, RecordOnlyDrawsNothingOnAWindow) {
  auto w = area(200, 100);
  auto ps = windowPresSpace(w);
  AreaAttrs a;
  a.color = color::Blue;
  ps->setAreaAttrs(a);
  ps->segmentDrawMode(gra::Retain);
  const int id = ps->segmentOpen();
  ps->box({0, 0}, {200, 100}, gra::Fill);
  ps->segmentClose();
  EXPECT_NE(QColor(shot(w).pixel(100, 50)), QColor(Qt::blue));
  ps->segmentDrawMode(gra::DrawAndRetain);
  ps->segmentDraw(id);
  EXPECT_EQ(QColor(shot(w).pixel(100, 50)), QColor(Qt::blue));
}

TEST_F(Spaces, APageReplaysThroughAViewportScaledOnBothAxes) {
  // A page of 0.1 mm laid out once, shown in a window at two viewports.
  RecordingPresSpace page(kA4, kTenthMm);
  AreaAttrs a;
  a.color = color::Red;
  page.setAreaAttrs(a);
  page.box({1050, 1485}, {2100, 2970}, gra::Fill);  // the upper-right quarter
  auto w = area(420, 594);
  auto view = std::make_shared<PresSpace>(kA4, kTenthMm);
  view->bind(windowDevice(w));
  struct Case {
    RealRect viewport;
    QPoint inside, outside;
  } cases[] = {
      {{0, 0, 420, 594}, {315, 148}, {105, 445}},
      // Zoomed twice and moved left and down: the quarter now covers the whole window.
      {{-420, -594, 420, 594}, {10, 580}, {-1, -1}},
      // Squeezed across only: x and y scale apart.
      {{0, 0, 210, 594}, {150, 148}, {300, 148}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewport.right);
    view->setViewport(c.viewport);
    view->erase();
    view->play(page.ops());
    const QImage img = shot(w);
    EXPECT_EQ(QColor(img.pixel(c.inside)), QColor(Qt::red));
    if (c.outside.x() >= 0) {
      EXPECT_NE(QColor(img.pixel(c.outside)), QColor(Qt::red));
    }
  }
  EXPECT_EQ(view->setViewport({0, 0, 1, 1}), (RealRect{0, 0, 210, 594}));
}

TEST_F(Spaces, TextsMeasureFromDesignMetricsAlikeEverywhere) {
  RecordingPresSpace paper(kA4, kTenthMm);
  ASSERT_TRUE(paper.setFont(Text("12.COURIER NEW")));
  const auto box = paper.textBox(Text("Muster"));
  EXPECT_NEAR(box[4].x, 152.4, 0.05);
  EXPECT_EQ(box[4].y, 0);
  EXPECT_GT(box[0].y, 0);   // ascent above the baseline
  EXPECT_LT(box[1].y, 0);   // descent below
  EXPECT_EQ(box[2].x, box[4].x);
  // A space on a window with the same page measures the same, whatever its viewport.
  auto w = area(300, 400);
  PresSpace view(kA4, kTenthMm);
  view.bind(windowDevice(w));
  view.setViewport({0, 0, 150, 400});
  ASSERT_TRUE(view.setFont(Text("12.COURIER NEW")));
  EXPECT_EQ(view.textBox(Text("Muster"))[4].x, box[4].x);
  // Proportional faces: wide letters are wider; bold is wider still.
  paper.setFont(Text("10.ARIAL"));
  EXPECT_GT(paper.textExtent(Text("WWWW")).w, paper.textExtent(Text("iiii")).w);
  const double plain = paper.textExtent(Text("Muster")).w;
  paper.setFont(Text("10.ARIAL FETT"));
  EXPECT_GT(paper.textExtent(Text("Muster")).w, plain);
  EXPECT_FALSE(paper.setFont(Text("ARIAL")));
  EXPECT_EQ(paper.font(), Text("10.ARIAL FETT"));
}

TEST_F(Spaces, TheCopyStampLandsUnmirroredInCornersGivenInAnyOrder) {
  auto stamp = std::make_shared<Bitmap>();
  ASSERT_TRUE(stamp->loadResource(kCopyStamp));
  EXPECT_EQ(stamp->xSize(), 120);
  EXPECT_EQ(stamp->ySize(), 142);
  EXPECT_EQ(stamp->source(), Text("#1035"));
  EXPECT_FALSE(Bitmap().loadResource(4711));
  // The word runs up from the lower left: more ink in the lower-left and upper-right quarters.
  const QImage& img = stamp->image();
  auto ink = [](const QImage& im, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(im.pixel(x, y)) < 128;
    return n;
  };
  const QRect lowerLeft(0, 71, 60, 71), upperLeft(0, 0, 60, 71);
  EXPECT_GT(ink(img, lowerLeft), 3 * ink(img, upperLeft) / 2);

  // Drawn into {800, 800, 200, 100} on a page shown 1:10 (1 pixel = 1 mm).
  auto w = area(210, 297);
  PresSpace ps(kA4, kTenthMm);
  ps.bind(windowDevice(w));
  ps.bitmap(stamp, {800, 800}, {200, 100});
  const QImage page = shot(w);
  // The target: x 20..80, y 10..80 mm from the bottom, that is rows 217..287 from the top.
  const QRect target(20, 297 - 80, 60, 70);
  const QImage drawn = page.copy(target);
  const QImage scaled = img.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  auto difference = [&](const QImage& want) {
    long d = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) d += std::abs(qGray(drawn.pixel(x, y)) - qGray(want.pixel(x, y)));
    return d;
  };
  EXPECT_LT(difference(scaled), difference(scaled.mirrored(true, false)) / 2);
  EXPECT_LT(difference(scaled), difference(scaled.mirrored(false, true)) / 2);
}

TEST_F(Spaces, TheTextFormRoundTrips) {
  struct Case {
    const char* line;
    const char* canonical;  // nullptr: the line itself
  } cases[] = {
      {"text 100 2760 \"10.ARIAL FETT\" \"Größe € \\\"x\\\" \\\\\"", nullptr},
      {"line 12.5 -3 2000 2700", nullptr},
      {"box 800 800 200 100 3", nullptr},
      {"bitmap 0 0 2100 2970 \"Kopf.BMP\"", nullptr},
      {"bitmap 800 800 200 100 \"#1035\"", nullptr},
      {"line 1.005 2.10 -0.001 3.999", "line 1 2.1 0 4"},
      {"  box 1 2 3 4 2  ", "box 1 2 3 4 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string err;
    const auto op = parseOp(c.line, &err);
    ASSERT_TRUE(op) << err;
    const std::string text = formatOp(*op);
    EXPECT_EQ(text, c.canonical ? c.canonical : c.line);
    const auto again = parseOp(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(formatOp(*again), text);
    if (!c.canonical) {
      EXPECT_EQ(*again, *op);
    }
  }
  // Ops drawn on a space survive the text form (their attributes are not part of it).
  RecordingPresSpace ps(kA4, kTenthMm);
  drawSample(ps);
  for (const Op& op : ps.ops()) {
    auto back = parseOp(formatOp(op));
    ASSERT_TRUE(back);
    back->style = op.style;
    EXPECT_EQ(*back, op) << formatOp(op);
  }
  for (const char* bad : {"", "kreis 1 2 3", "line 1 2 3", "line 1 2 3 x", "box 1 2 3 4 7",
                          "text 1 2 \"12.ARIAL\" \"offen", "text 1 2 ARIAL \"x\"", "bitmap 1 2 3 4 datei"}) {
    SCOPED_TRACE(bad);
    std::string err;
    EXPECT_FALSE(parseOp(bad, &err));
    EXPECT_FALSE(err.empty());
  }
  EXPECT_EQ(formatNumber(2760), "2760");
  EXPECT_EQ(formatNumber(12.5), "12.5");
  EXPECT_EQ(formatNumber(-3), "-3");
  EXPECT_EQ(formatNumber(152.424), "152.42");
  EXPECT_EQ(formatNumber(-0.004), "0");
}

}  // namespace
}  // namespace rt::ui::test
