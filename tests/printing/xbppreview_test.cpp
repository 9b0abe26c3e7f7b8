// The page view over a started installation: construction with and without page drawing, the
// printer it takes, its geometry, zoom and scrolling through the bars' real events, paging, and
// printing from the preview into the recorder.
#include <QAbstractSlider>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "printing/preview.h"
#include "printing/xbppreview.h"
#include "rt/print/printer.h"
#include "rt/ui/dialog.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/picture.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

using rt::ui::Point;
using rt::ui::RealRect;
using rt::ui::Size;
using sv::printing::XbpPreview;

// Runs an XbpPreview inside a real dialog and checks it from outside: its view port, scroll bars
// and captions, the message boxes it raises and the documents that reach a recorder in place of a
// printer. PreviewTest sets the program variables, a sheet of five pages and the recorder; view()
// then builds the preview in the order it needs. User actions are posted as events and take effect
// in drain(), while other tests call the methods directly or through evaluated program text.
// Language variables, recorder, printer list and dialog service are shared state outside the view,
// so a test sets them before view().
std::vector<std::string> opsOf(const rt::ui::Segment& page) {
  std::vector<std::string> out;
  for (const rt::ui::Op& op : page) out.push_back(rt::ui::formatOp(op));
  return out;
}
// Searches the formatted operations for a substring. Needles for page texts include the quotation
// marks, so only the complete text matches.
bool has(const rt::ui::Segment& page, const std::string& needle) {
  for (const std::string& op : opsOf(page))
    if (op.find(needle) != std::string::npos) return true;
  return false;
}

// The draw block the preview dialog installs: the whole sheet recorded into the list.
Value previewBlock() {
  // The view passes at least eight arguments. The second and third are not needed for recording
  // and are left out here.
  return Value(rt::makeBlock([](rt::Args& a) -> Value {
    return sv::printing::Vorschau_Ausgabe(a[0], a[3], a[4], a[5], a[6], a[7]);
  }));
}

class PreviewTest : public SheetTest {
 protected:
  std::shared_ptr<rt::print::Recorder> recorder = std::make_shared<rt::print::Recorder>();
  std::shared_ptr<rt::ui::Dialog> dlg;
  std::unique_ptr<sv::printing::SheetRequest> request;

  void SetUp() override {
    SheetTest::SetUp();
    // A printer name that is already set keeps the view from asking for one; ChooserTest empties
    // it to get the question.
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    rt::lang::setVariable("lVor", Value(true));
    rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
    // Five pages, each saying which it is.
    sheetTable("bl_f", {{.text = "Seite eins", .zeile = 3, .spalte = 5},
                        {.seite = "B", .text = "Seite zwei", .zeile = 3, .spalte = 5},
                        {.seite = "B", .text = "Seite drei", .zeile = 3, .spalte = 5},
                        {.seite = "B", .text = "Seite vier", .zeile = 3, .spalte = 5},
                        {.seite = "B", .text = "Seite fuenf", .zeile = 3, .spalte = 5}});
    rt::print::setRecorder(recorder);
    area(1).goTop();
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{10, 30}, Size{770, 560});
  }
  // The windows go first and their remaining events are drained while the request still exists,
  // because the view got its rows and font from it. The recorder, printer list and dialog service
  // are reset so that the next test does not inherit them.
  void TearDown() override {
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    drain();
    request.reset();
    rt::print::setRecorder(nullptr);
    XbpPreview::setPrinterList(nullptr);
    rt::ui::setDialogService(nullptr);
    SheetTest::TearDown();
  }

  // Handling a Qt event can post application events and the other way round, so both queues are
  // worked in turn. The limit of 1000 rounds ends the loop even if events keep posting new ones.
  void drain() {
    rt::ui::processQtEvents();
    for (int i = 0; i < 1000 && rt::ui::pendingAppEvents() > 0; ++i) {
      rt::ui::dispatchAppEvent(rt::ui::appEvent());
      rt::ui::processQtEvents();
    }
  }

  // The view as the preview dialog builds it: made, given the rows and the block, created.
  std::shared_ptr<XbpPreview> view(int width = 524, int orientation = 1, Value block = previewBlock()) {
    // Releases the old request before the new one is built. Assignment alone would construct the
    // new one while the old one still lives.
    request.reset();
    request = std::make_unique<sv::printing::SheetRequest>(
        sv::printing::SheetCall{Text("bl_f"), {}, {}, nullptr, Value(orientation)});
    auto v = XbpPreview::make(dlg->drawingArea(), dlg, Point{0, 0}, Size{width, 200}, {}, true, orientation);
    v->aBlatt = request->aBlattG();
    v->cCP = Value("O");
    v->aSchrift = request->aSchrift();
    // With lVor false the block stays unset, which is the case of a view without page drawing.
    if (rt::lang::getVariable("lVor").logical()) v->drawBlock = block;
    // Rows, font and block must be in place by now, since creating the view already records the
    // pages: the tests find the page count right after view().
    v->create();
    drain();
    return v;
  }
  // A view without page drawing has no counter button, so the null pointer gives an empty caption.
  static std::string caption(const XbpPreview& v) { return v.oPagePos ? v.oPagePos->caption().text().toUtf8() : ""; }
  static Size drawingArea(const XbpPreview& v) { return v.surface()->currentSize(); }
};

TEST_F(PreviewTest, WithPagesDrawnTheViewRecordsEveryPageAndShowsTheFirst) {
  auto v = view();
  EXPECT_EQ(v->numPages(), 5);
  EXPECT_EQ(v->pageNo(), 1);
  EXPECT_EQ(caption(*v), "1/5");
  EXPECT_EQ(v->type, rt::ui::statictype::RaisedRect);
  ASSERT_TRUE(v->segmentsP.isArray());
  // The list for the printer has a slot for each of the five pages from the start, but the slots
  // stay Nil until the first print fills them.
  ASSERT_EQ(v->segmentsP.arr().size(), 5u) << "sized like segments";
  for (const Value& e : v->segmentsP.arr()) EXPECT_TRUE(e.isNil()) << "recorded on the printer only when printing";
  EXPECT_EQ(v->zoomFactor, 1);
  EXPECT_TRUE(v->font().isNil());
  for (auto& c : {v->oPagePos, v->oNextPage, v->oPrevPage, v->oZoomG, v->oZoomK})
    EXPECT_EQ(c->presParam(rt::ui::pp::Font).text(), Text("7.Arial"));
  EXPECT_FALSE(v->view()->titleBar);
  EXPECT_EQ(v->view()->borderStyle, rt::ui::border::Sizeable);
  EXPECT_EQ(v->pageSize(), (rt::ui::SizeF{2100, 2970})) << "the printable area of the PDF printer";
  const Size a = drawingArea(*v);
  EXPECT_EQ(v->viewPort(), (RealRect{0, 0, double(a.w), double(a.h)}));

  // The counter button only tells; the page stays.
  boxes->answer(rt::ui::mb::AnsOk);
  // Posts the same event a click on the counter button would cause. The answer for the message box
  // is queued beforehand, as the box opens while drain() runs.
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, v->oPagePos);
  drain();
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text, Text("Springe zu Seite n (nicht implementiert)"));
  EXPECT_EQ(v->pageNo(), 1);
}

TEST_F(PreviewTest, WithoutPageDrawingTheViewIsAnEmptyStaticThatNeitherDrawsNorPrints) {
  rt::lang::setVariable("lVor", Value(false));
  auto v = view();
  EXPECT_TRUE(v->isCreated());
  EXPECT_TRUE(v->childList().empty());
  // There is no printer object in this state, so the paging and printing calls below must return
  // without touching it.
  EXPECT_FALSE(v->printer);
  EXPECT_EQ(v->numPages(), 0);
  v->drawPage();
  v->drawNextPage();
  v->print();
  v->print(1);
  v->printPage(1);
  EXPECT_EQ(v->pageNo(), 1);
  EXPECT_TRUE(recorder->documents.empty());
  // Program texts see the same view.
  rt::lang::setVariable("oV", Value(v));
  EXPECT_EQ(rt::lang::evaluate("oV:numPages()").num(), 0);
  EXPECT_TRUE(rt::lang::evaluate("oV:hScroll").isNil());
}

struct ChooserCase {
  const char* name;
  std::optional<std::string> answer;  // nullopt: cancelled
  std::string expected;               // "" : the default printer
};
// googletest finds this overload by argument lookup and shows the case name in its messages
// instead of the bytes of the struct.
void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }
class ChooserTest : public PreviewTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(ChooserTest, AnEmptyPrinterNameAsksOnceAndKeepsTheAnswer) {
  const ChooserCase& c = GetParam();
  auto dialogs = std::make_shared<rt::ui::ScriptedDialogs>();
  dialogs->answers.push_back(c.answer);
  rt::ui::setDialogService(dialogs);
  rt::lang::setVariable("cDruckerName", Value(""));
  auto v = view();
  // Cancelling does not leave the name empty: the default printer is taken and stored, just as a
  // chosen one is.
  const std::string expected = c.expected.empty() ? rt::print::defaultPrinterName() : c.expected;
  EXPECT_EQ(dialogs->asked.size(), 1u);
  EXPECT_EQ(rt::lang::getVariable("cDruckerName").text().toUtf8(), expected);
  EXPECT_EQ(v->printer->deviceName().toUtf8(), expected);
  // The name stays for the next preview, which asks no more.
  view();
  EXPECT_EQ(dialogs->asked.size(), 1u);
}
INSTANTIATE_TEST_SUITE_P(Printer, ChooserTest,
                         ::testing::Values(ChooserCase{"Chosen", "PDF", "PDF"}, ChooserCase{"Cancelled", std::nullopt, ""},
                                           ChooserCase{"PdfFile", "/tmp/Fall 1001.pdf", "/tmp/Fall 1001.pdf"}),
                         [](const auto& i) { return std::string(i.param.name); });

// A fault to provoke and the message box text and title it must lead to. The block is a Value and
// not a block type, so that a plain text can be passed as a wrong one.
struct FaultCase {
  const char* name;
  bool noPrinters;
  Value block;
  const char* message, *title;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
class FaultTest : public PreviewTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, TheViewSaysWhatIsWrongAndStaysWithoutPages) {
  const FaultCase& c = GetParam();
  // An installed list function that returns no entries stands for a machine without printers. It
  // must be set before view(), which looks for the printer during creation.
  if (c.noPrinters) XbpPreview::setPrinterList([] { return std::vector<rt::print::PrinterInfo>{}; });
  boxes->answer(rt::ui::mb::AnsOk);
  auto v = view(524, 1, c.block);
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), c.message);
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), c.title);
  EXPECT_EQ(v->numPages(), 0);
  // After the fault, printing and paging must do nothing: no document may reach the recorder.
  v->print();
  v->drawNextPage();
  EXPECT_TRUE(recorder->documents.empty());
  // Only the missing printer marks the view through its cargo; the wrong draw block is not checked
  // for that.
  if (c.noPrinters) {
    EXPECT_EQ(v->cargo.text(), Text("Fehler"));
  }
}
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(FaultCase{"NoPrinterInstalled", true, previewBlock(), "Fehler - Es sind keine Drucker installiert!", "Vorschau"},
                      FaultCase{"DrawBlockNoBlock", false, Value("Vorschau_Ausgabe"), ":drawBlock ist ungültig!", ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(PreviewTest, SetSizeDerivesTheHeightFromTheWidthAndPlacesTheChildren) {
  struct Case {
    int orientation;
    double height;
  };
  // The 16 pixels for the bars are taken off before the page ratio is applied and added again
  // afterwards. Upright: 584 * 1.414 + 16 = 841.776; across: 584 / 1.414 + 16 = about 429.
  for (const Case c : {Case{1, (600 - 16) * 1.414 + 16}, Case{2, (600 - 16) / 1.414 + 16}}) {
    auto v = view(600, c.orientation);
    // Through a program text: the caller's array takes the height, whatever it held.
    rt::lang::setVariable("oV", Value(v));
    // The 5 is a value to be overwritten. Program arrays count from 1, so aS[2] is the height, and
    // reading it back shows that setSize changes the caller's own array.
    rt::lang::setVariable("aS", Value::array({Value(600), Value(5)}));
    rt::lang::evaluate("oV:setSize(aS)");
    const double h = rt::lang::evaluate("aS[2]").num();
    EXPECT_NEAR(h, c.height, 1e-9);
    EXPECT_NEAR(h, c.orientation == 1 ? 841.776 : 429.0, 0.1);
    EXPECT_EQ(v->currentSize(), (Size{600, int(c.height)}));
  }
  auto v = view(600);
  // The height is cut to whole pixels: 841.776 becomes 841.
  const int w = 600, h = int((600 - 16) * 1.414 + 16);
  struct Place {
    rt::ui::WindowPtr w;
    Point pos;
    Size size;
  };
  // The parts must join without gaps. Along the bottom, 40 + 20 + 20 puts the horizontal bar at
  // 80, and it ends at 584. On the right, with h = 841, the vertical bar covers 16 to 801, the "-"
  // button 801 to 821 and the "+" button 821 to 841.
  const Place places[] = {
      {v->oPagePos, {0, 0}, {40, 16}},          {v->oPrevPage, {40, 0}, {20, 16}},
      {v->oNextPage, {60, 0}, {20, 16}},        {v->hScroll, {80, 0}, {w - 16 - 80, 16}},
      {v->vScroll, {w - 16, 16}, {16, h - 56}}, {v->oZoomK, {w - 16, h - 40}, {16, 20}},
      {v->oZoomG, {w - 16, h - 20}, {16, 20}},  {v->view(), {0, 16}, {w - 16, h - 16}},
  };
  for (const Place& p : places) {
    EXPECT_EQ(p.w->currentPos(), p.pos) << p.w->className();
    EXPECT_EQ(p.w->currentSize(), p.size) << p.w->className();
  }
}

TEST_F(PreviewTest, ZoomButtonsKeepTheFactorAtOneOrMoreAndSetTheBars) {
  auto v = view();
  const Size a = drawingArea(*v);
  ASSERT_EQ(a.w, 500) << "the fixture's view has a surface 500 pixels wide";
  EXPECT_EQ(v->hScroll->rangeMax(), 0);
  EXPECT_EQ(v->hScroll->scrollBoxSize(), a.w);
  EXPECT_EQ(v->vScroll->scrollBoxSize(), a.h);

  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, v->oZoomK);
  drain();
  EXPECT_EQ(v->zoomFactor, 1) << "\"-\" at 1.00";
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, v->oZoomG);
  drain();
  EXPECT_DOUBLE_EQ(v->zoomFactor, 1.01);
  EXPECT_EQ(v->hScroll->rangeMin(), 0);
  // The range is the part of the page outside the view: 500 * 1.01 - 500 = 5.
  EXPECT_EQ(v->hScroll->rangeMax(), 5);
  // With the click above this makes a hundred steps. Sums of 0.01 need not hit 2 exactly in
  // floating point, and cutting 500 * (factor - 1) to an integer could then give 499.
  for (int i = 0; i < 99; ++i) v->zoom(v->zoomFactor + 0.01);
  EXPECT_EQ(v->hScroll->rangeMax(), 500) << "a hundred steps make 2.00 without losing a pixel";

  // At every zoom the page covers the view.
  const RealRect p = v->viewPort();
  EXPECT_NEAR(p.right - p.left, 2.0 * a.w, 1e-6);
  EXPECT_NEAR(p.top - p.bottom, 2.0 * a.h, 1e-6);
}

TEST_F(PreviewTest, ScrollCommandsMoveThePageByABoxOrATenth) {
  auto v = view();
  const Size a = drawingArea(*v);
  const double W = a.w, H = a.h;
  // Factor 1: nothing moves, whatever the command.
  for (int cmd = 1; cmd <= 7; ++cmd) {
    // The first parameter holds position and command, and a Nil position means that none was
    // reported. A second parameter of true marks a key, which moves by less than the arrow does.
    v->hScrolled(Value::array({Value(), Value(cmd)}), Value(true));
    v->vScrolled(Value::array({Value(3), Value(cmd)}));
  }
  EXPECT_EQ(v->viewPort(), (RealRect{0, 0, W, H}));
  rt::lang::setVariable("oV", Value(v));
  EXPECT_EQ(rt::lang::evaluate("oV:setViewPort()[3]").num(), W) << "without an array: the view port, unchanged";
  EXPECT_EQ(v->viewPort(), (RealRect{0, 0, W, H}));

  v->zoom(2);
  EXPECT_EQ(v->hScroll->rangeMax(), 500);
  // The box shrinks as the page grows: 500 / 2 = 250. An arrow therefore moves 250 pixels and a
  // key a tenth of that, 25.
  EXPECT_EQ(v->hScroll->scrollBoxSize(), 250);
  EXPECT_EQ(v->viewPort().bottom, -H) << "vertical position 0 shows the top of the page";

  struct Step {
    const char* what;
    Value mp1, mp2;
    double position;  // of the horizontal bar afterwards
  };
  // The steps build on each other, so their order matters: 0 + 250 = 250, + 25 = 275, - 25 = 250.
  // Commands 5 and 7 change nothing even though they carry a position. "Past the end" would reach
  // 750 and is held at 500. The repeated 500 equals the current position and is ignored, where a
  // Nil position would have gone back to 250.
  const Step steps[] = {
      {"the arrow: a box", Value::array({Value(), Value(2)}), Value(), 250},
      {"the key: a tenth", Value::array({Value(), Value(2)}), Value(true), 275},
      {"back a tenth", Value::array({Value(), Value(1)}), Value(true), 250},
      {"page forward", Value::array({Value(400), Value(4)}), Value(), 400},
      {"slider moving", Value::array({Value(100), Value(5)}), Value(), 400},
      {"slider released", Value::array({Value(500), Value(6)}), Value(), 500},
      {"past the end", Value::array({Value(), Value(2)}), Value(), 500},
      {"the end again, reported", Value::array({Value(500), Value(1)}), Value(), 500},
      {"scrolling finished", Value::array({Value(0), Value(7)}), Value(), 500},
  };
  for (const Step& s : steps) {
    v->hScrolled(s.mp1, s.mp2);
    EXPECT_EQ(v->hScroll->editBuffer().num(), s.position) << s.what;
    EXPECT_EQ(v->viewPort().left, -s.position) << s.what;
    EXPECT_EQ(v->viewPort().right - v->viewPort().left, 2 * W) << s.what;
  }
  v->hScrolled(Value::array({Value(), Value(3)}), Value());
  EXPECT_EQ(v->hScroll->editBuffer().num(), 0) << "a page back without position goes to 0";
  // A reported 0 is not the same as Nil: with Nil this command would move on by a box to 250.
  v->hScrolled(Value::array({Value(0), Value(2)}), Value());
  EXPECT_EQ(v->hScroll->editBuffer().num(), 0) << "position 0 reported at 0 is ignored";

  const int top = v->vScroll->rangeMax();
  // The vertical bar counts from the top of the page while the view port counts from the bottom,
  // so going from position 0 to the maximum raises the lower edge from -H to 0.
  v->vScrolled(Value::array({Value(top), Value(6)}));
  EXPECT_EQ(v->viewPort().bottom, 0) << "the range maximum shows the bottom";
  EXPECT_EQ(v->viewPort().top, 2 * H);
}

TEST_F(PreviewTest, TheBarsOwnEventsReachTheViewWithTheirSecondParameter) {
  auto v = view();
  v->zoom(2);
  // As the preview dialog posts its scroll keys: no position, mp2 .T.
  rt::ui::postAppEvent(rt::ui::ev::Scroll, Value::array({Value(), Value(2)}), Value(true), v->hScroll);
  drain();
  // The key's tenth of the 250 box shows that the second parameter survived the way through the
  // event queue.
  EXPECT_EQ(v->hScroll->editBuffer().num(), 25);
  // The user clicks the bar's arrow: the bar reports and the view moves it by a box.
  auto* bar = dynamic_cast<QAbstractSlider*>(v->hScroll->widget());
  ASSERT_NE(bar, nullptr);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The Qt slider must not move by itself. It only posts its event, and the view sets the position
  // in drain(), here 25 + 250 = 275; if both moved it, the step would count twice.
  EXPECT_EQ(v->hScroll->editBuffer().num(), 25) << "the bar waits for the view";
  drain();
  EXPECT_EQ(v->hScroll->editBuffer().num(), 275);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  drain();
  EXPECT_EQ(v->hScroll->editBuffer().num(), 500) << "page forward to where the bar said, the end";
  EXPECT_EQ(v->viewPort().left, -500);
}

TEST_F(PreviewTest, PagingStopsAtBothEndsAndKeepsZoomAndScroll) {
  auto v = view();
  v->zoom(1.5);
  v->hScrolled(Value::array({Value(), Value(2)}));
  // Taken after zoom and scroll so that paging is compared with a shifted page. At 1.5 the range
  // is 500 * 0.5 = 250, the most the arrow can move it.
  const RealRect port = v->viewPort();
  v->drawPrevPage();
  EXPECT_EQ(v->pageNo(), 1);
  EXPECT_EQ(caption(*v), "1/5");
  // Each click moves one page on, up to the fifth; the extra drawNextPage() after the loop must
  // then leave page and caption alone.
  for (int i = 2; i <= 5; ++i) {
    rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, v->oNextPage);
    drain();
    EXPECT_EQ(v->pageNo(), i);
    EXPECT_EQ(caption(*v), std::to_string(i) + "/5");
  }
  v->drawNextPage();
  EXPECT_EQ(v->pageNo(), 5);
  EXPECT_EQ(caption(*v), "5/5");
  rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, v->oPrevPage);
  drain();
  EXPECT_EQ(caption(*v), "4/5");
  EXPECT_EQ(v->viewPort(), port);
  EXPECT_EQ(v->zoomFactor, 1.5);
}

TEST_F(PreviewTest, PrintingMakesOneDocumentOfOnePageOrOfAll) {
  auto v = view();
  v->print(3);
  ASSERT_EQ(recorder->documents.size(), 1u);
  ASSERT_EQ(recorder->documents[0].pages.size(), 1u);
  EXPECT_TRUE(has(recorder->documents[0].pages[0], "\"Seite drei\""));
  EXPECT_FALSE(has(recorder->documents[0].pages[0], "\"Seite eins\""));
  EXPECT_FALSE(has(recorder->documents[0].pages[0], "box")) << "no frame on paper";
  // Printing a single page still records the whole sheet for the printer, so the slots that were
  // Nil after creation are now filled for the other pages too.
  for (const Value& e : v->segmentsP.arr()) EXPECT_FALSE(e.isNil()) << "all pages recorded on the printer";

  // No argument and 0 both mean the whole sheet, which must come out as one document and not as
  // five.
  for (const char* text : {"oV:print()", "oV:print(0)"}) {
    // The recorder collects documents from one print to the next, so it is emptied to keep the
    // count at one.
    recorder->documents.clear();
    rt::lang::setVariable("oV", Value(v));
    rt::lang::evaluate(text);
    ASSERT_EQ(recorder->documents.size(), 1u) << text;
    const auto& pages = recorder->documents[0].pages;
    ASSERT_EQ(pages.size(), 5u) << "five pages, four advances: " << text;
    const char* names[] = {"eins", "zwei", "drei", "vier", "fuenf"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(has(pages[i], std::string("\"Seite ") + names[i] + "\"")) << i;
  }
}

TEST_F(PreviewTest, APageWithoutSegmentStaysBlankOnPaperBetweenTheOthers) {
  // A block that records the sheet and then gives page 2 no segment.
  const Value block(rt::makeBlock([](rt::Args& a) -> Value {
    Value list = sv::printing::Vorschau_Ausgabe(a[0], a[3], a[4], a[5], a[6], a[7]);
    // Index 1 is page 2. The number 0 replaces the segment but keeps the slot, so the sheet still
    // counts five pages.
    list.arr()[1] = Value(0);
    return list;
  }));
  auto v = view(524, 1, block);
  v->print();
  ASSERT_EQ(recorder->documents.size(), 1u);
  const auto& pages = recorder->documents[0].pages;
  ASSERT_EQ(pages.size(), 5u);
  // The empty page is still advanced over. If it were skipped, "Seite drei" would move to index 1
  // and the document would have four pages.
  EXPECT_TRUE(pages[1].empty());
  EXPECT_TRUE(has(pages[2], "\"Seite drei\""));
  v->drawNextPage();  // the screen shows frame and picture for it, and nothing breaks
  EXPECT_EQ(v->pageNo(), 2);
}

TEST_F(PreviewTest, TheLetterheadFollowsItsFileAndShowsAChangedOneAtTheNextPrint) {
  auto v = view();
  // ASSERT_TRUE may only be used in a function returning void, as this lambda does; printedWidth
  // returns a number and therefore keeps to EXPECT_EQ.
  const auto picture = [&](int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The file name is in capitals while the variable says "kopf", so the picture is found only if
    // the search ignores case.
    ASSERT_TRUE(img.save(QString::fromStdString((data() / "KOPF.BMP").string()), "BMP"));
  };
  // Prints page 1 anew and returns the pixel width of the first bitmap on it, or 0 if there is
  // none. The width tells which picture file was used.
  const auto printedWidth = [&]() -> int {
    recorder->documents.clear();
    v->print(1);
    for (const rt::ui::Op& op : recorder->documents.at(0).pages.at(0))
      if (op.kind == rt::ui::Op::Kind::Bitmap) {
        EXPECT_EQ(op.a, (rt::ui::PointF{0, 0}));
        EXPECT_EQ(op.b, (rt::ui::PointF{2100, 2970})) << "stretched over the page";
        return op.picture->xSize();
      }
    return 0;
  };
  rt::lang::setVariable("cBriefKopf", Value("kopf"));  // no dot: ".BMP" added, found without regard to case
  EXPECT_EQ(printedWidth(), 0) << "a missing file prints nothing";
  picture(40, 60);
  EXPECT_EQ(printedWidth(), 40);
  // Same view, same name, only the file differs. A picture kept from the print before would still
  // give 40.
  picture(80, 60);
  EXPECT_EQ(printedWidth(), 80) << "the changed file";
  // KOPF.BMP still exists at this point, so 0 also shows that the view does not fall back to it.
  rt::lang::setVariable("cBriefKopf", Value("kopf.png"));
  EXPECT_EQ(printedWidth(), 0) << "a name with a dot is taken as it is";
}

}  // namespace
}  // namespace svtest
