/*
 * Draws the laid-out pages of a sheet in a window and prints them from there. init makes the child
 * windows and picks the printer. create then makes one presentation space bound to the window and
 * a second one for printing, and has the draw block record the pages as segments. Buttons and
 * scroll bars change the page, the zoom factor or the origin, and each change ends in drawPage,
 * which replays a segment through the current viewport. Printing keeps its own segment list,
 * filled page by page when a page is first printed. The draw block, the sheet data and several
 * settings are members that program texts reach by name through the class table at the end.
 */
#include "printing/xbppreview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/ui/binding.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/picture.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::printing {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::RealRect;
using rt::ui::Size;
using rt::ui::SizeF;

namespace {

// Handed out by reference so that setPrinterList can swap it. The default asks for the printers at
// every call, so the answer is not frozen at first use.
XbpPreview::PrinterList& printerList() {
  static XbpPreview::PrinterList list = [] { return rt::print::printers(); };
  return list;
}

// A variable that does not exist reads as NIL here, so callers test only the value.
Value var(std::string_view name) { return rt::lang::variableExists(name) ? rt::lang::getVariable(name) : Value(); }

// Int() of a pixel figure; products of a zoom factor such as 500 x 1.01 may come out a hair
// below the whole number they stand for.
int whole(double v) { return static_cast<int>(std::floor(v + 1e-9)); }

// A block that sends a message to the view while it lives; the view's windows never keep it alive.
template <class F>
Value viewBlock(const std::weak_ptr<XbpPreview>& weak, F f) {
  // The lock keeps the view in being while f runs. Once the view is gone or no longer alive the
  // block does nothing and answers NIL.
  return Value(rt::makeBlock([weak, f](Args& a) -> Value {
    if (auto v = weak.lock(); v && v->isAlive()) f(*v, a);
    return {};
  }));
}

// A null caption leaves the button without text; the page counter is made this way and gets its
// caption from renewCounter.
std::shared_ptr<rt::ui::PushButton> button(const rt::ui::WindowPtr& parent, const char* caption) {
  auto b = std::make_shared<rt::ui::PushButton>(parent);
  if (caption) b->setCaption(Value(caption));
  return b;
}

// Pages count from 1 and the array from 0, so page 1 reads entry 0. A page outside the list
// answers 0, which printPage takes as nothing to print.
int entryId(const Value& list, int page) {
  if (!list.isArray() || page < 1 || page > static_cast<int>(list.arr().size())) return 0;
  return static_cast<int>(list.arr()[page - 1].num());
}
// NIL marks a page not yet recorded, unlike 0, which stands for no segment. A page outside the
// list answers false, so it never starts a recording.
bool entryEmpty(const Value& list, int page) {
  return list.isArray() && page >= 1 && page <= static_cast<int>(list.arr().size()) && list.arr()[page - 1].isNil();
}

}  // namespace

XbpPreview::~XbpPreview() = default;

// Answers the list used before, so the caller can put it back. An empty function restores the
// default query.
XbpPreview::PrinterList XbpPreview::setPrinterList(PrinterList list) {
  PrinterList old = printerList();
  printerList() = list ? std::move(list) : PrinterList([] { return rt::print::printers(); });
  return old;
}

// Two steps are needed because init calls shared_from_this, which works only once a shared_ptr
// owns the object.
std::shared_ptr<XbpPreview> XbpPreview::make(const rt::ui::WindowPtr& parent, const rt::ui::WindowPtr& owner, Point pos,
                                             Size size, rt::ui::PresParams pp, bool visible, int nOrientierung) {
  auto v = std::make_shared<XbpPreview>(parent, owner, pos, size, std::move(pp), visible);
  v->init(nOrientierung);
  return v;
}

// ---------------------------------------------------------------- construction

void XbpPreview::init(int nOrientierung) {
  // Stored before the early return below, since setSize reads it even for a view without pages.
  Orient = nOrientierung;
  type = rt::ui::statictype::RaisedRect;
  aBlatt = Value::array();
  aParam = Value::array();
  cCP = Value("");
  aSchrift = Value::array();
  const Value lVor = var("lVor");
  // Leaving here keeps pages_ false and the children null; create then makes only the bare static.
  if (!lVor.logical()) return;

  auto self = std::static_pointer_cast<XbpPreview>(shared_from_this());
  const std::weak_ptr<XbpPreview> weak = self;
  oView = std::make_shared<rt::ui::Dialog>(self);
  vScroll = std::make_shared<rt::ui::ScrollBar>(self);
  vScroll->type = rt::ui::sb::Vertical;
  oPagePos = button(self, nullptr);
  oPagePos->setSlot("activate", Value(rt::makeBlock([](Args&) -> Value {
                      rt::ui::msgBox(Text("Springe zu Seite n (nicht implementiert)"));
                      return {};
                    })));
  oNextPage = button(self, ">");
  oNextPage->setSlot("activate", viewBlock(weak, [](XbpPreview& v, Args&) { v.drawNextPage(); }));
  oPrevPage = button(self, "<");
  oPrevPage->setSlot("activate", viewBlock(weak, [](XbpPreview& v, Args&) { v.drawPrevPage(); }));
  hScroll = std::make_shared<rt::ui::ScrollBar>(self);
  hScroll->type = rt::ui::sb::Horizontal;
  for (auto& bar : {hScroll, vScroll}) {
    bar->cargo = Value(0);
    // scrollBar computes the new position and writes it with setData, so the bars do not track by
    // themselves.
    bar->autoTrack = false;
  }
  oSquare = std::make_shared<rt::ui::Static>(self);
  oSquare->type = rt::ui::statictype::RecessedBox;
  oZoomG = button(self, "+");
  // One click changes the factor by 0.01, so 1.00 becomes 1.01. The lower limit of 1 is kept in
  // zoom, not here.
  oZoomG->setSlot("activate", viewBlock(weak, [](XbpPreview& v, Args&) { v.zoom(v.zoomFactor + 0.01); }));
  oZoomK = button(self, "-");
  oZoomK->setSlot("activate", viewBlock(weak, [](XbpPreview& v, Args&) { v.zoom(v.zoomFactor - 0.01); }));

  zoomFactor = 1;
  segments = Value::array();
  segmentsP = Value::array();
  nPagePos = 1;
  // One cell in an array, so that runDrawBlock can pass it by reference and its value lasts from
  // one call to the next.
  nRows = Value::array({Value(0)});

  const Value name = var("cDruckerName");
  // A missing, non-text or blank name brings up the chooser. The device name is written back to
  // cDruckerName, where the next view finds it.
  if (!name.isText() || rt::allTrim(name.text()).empty()) {
    const auto chosen = rt::print::choosePrinter(owner());
    printer = std::make_shared<rt::print::Printer>(chosen ? Text::fromUtf8(*chosen) : Text());
    rt::lang::setVariable("cDruckerName", Value(printer->deviceName()));
  } else {
    printer = std::make_shared<rt::print::Printer>(name.text());
  }
  // Must precede create, which takes the page size from the printer's paper.
  printer->setOrientation(Orient);

  if (printerList()().empty()) {
    rt::ui::msgBox(Text("Fehler - Es sind keine Drucker installiert!"), Text("Vorschau"));
    cargo = Value("Fehler");
    // Without a printer there is no page size: the view stays empty, and the preview can end.
    oView.reset();
    oSquare.reset();
    hScroll.reset();
    vScroll.reset();
    oPagePos.reset();
    oNextPage.reset();
    oPrevPage.reset();
    oZoomG.reset();
    oZoomK.reset();
    printer.reset();
    // With NIL lists numPages answers 0, so drawing and printing return at once.
    segments = Value();
    segmentsP = Value();
    return;
  }
  // Reached only with lVor true and at least one printer installed; create relies on it before
  // touching any child.
  pages_ = true;
}

void XbpPreview::create() {
  // A second call must not make the windows and spaces again or record the pages twice.
  if (isCreated()) return;
  Static::create();
  if (!pages_) return;

  oView->titleBar = false;
  oView->sysMenu = false;
  oView->minButton = false;
  oView->maxButton = false;
  oView->borderStyle = rt::ui::border::Sizeable;
  oView->create();

  const std::weak_ptr<XbpPreview> weak = std::static_pointer_cast<XbpPreview>(shared_from_this());
  for (auto& b : {oPagePos, oNextPage, oPrevPage}) {
    b->setFontCompoundName(Text("7.Arial"));
    b->create();
  }
  // The caption is built anew at each paint, so it follows nPagePos and the length of the segment
  // list.
  oPagePos->setSlot("paint", viewBlock(weak, [](XbpPreview& v, Args&) { v.renewCounter(); }));
  oSquare->create();
  hScroll->create();
  vScroll->create();
  hScroll->setSlot("scroll", viewBlock(weak, [](XbpPreview& v, Args& a) { v.hScrolled(a[0], a[1]); }));
  vScroll->setSlot("scroll", viewBlock(weak, [](XbpPreview& v, Args& a) { v.vScrolled(a[0], a[1]); }));
  for (auto& b : {oZoomG, oZoomK}) {
    b->setFontCompoundName(Text("7.Arial"));
    b->create();
  }

  // Only the width counts: setSize derives the height from it and places the children. This comes
  // before the surface is measured below, because placing oView fixes the size of its drawing
  // area.
  const Size now = currentSize();
  setSize(SizeF{double(now.w), double(now.h)});

  const rt::print::Paper paper = printer->paper();
  // Width and height are differences of the paper's edges, so an origin other than 0 does not
  // distort them.
  aPageSize = {paper.right - paper.left, paper.top - paper.bottom};
  // Both spaces share one printer but keep separate segments: ids in segments belong to
  // oPresSpace, ids in segmentsP to oPresSpaceP. They must not be mixed.
  oPresSpace = std::make_shared<rt::print::PrinterPresSpace>(printer);
  oPresSpaceP = std::make_shared<rt::print::PrinterPresSpace>(printer);
  const Size area = surface()->currentSize();
  // The page starts out filling the surface exactly, which is zoom factor 1.
  aViewPort = {0, 0, double(area.w), double(area.h)};
  oPresSpace->bindWindow(surface(), aViewPort);
  // A paint arriving before the pages are recorded is harmless, as drawPage returns while numPages
  // is 0.
  surface()->setSlot("paint", viewBlock(weak, [](XbpPreview& v, Args&) { v.drawPage(); }));

  aCharAttr = Value::array(rt::Array(12));
  aAreaAttr = Value::array({Value(0), Value(), Value(), Value(), Value()});
  for (auto& space : {oPresSpace, oPresSpaceP}) space->setAreaAttrs({rt::ui::color::Background, rt::ui::gra::PatternSolid});

  if (!drawBlock.isBlock()) {
    rt::ui::msgBox(Text(":drawBlock ist ungültig!"));
    // No pages: the view stays open and empty, and the preview can still be ended.
    segments = Value::array();
    segmentsP = Value::array();
    renewCounter();
    return;
  }
  // The block answers the whole segment list, and its length is the page count from here on.
  segments = runDrawBlock(oPresSpace, 1, segments);
  // One NIL entry per page, so printPage records each page when it is first printed. A preview
  // that is never printed skips that work.
  segmentsP = Value::array(rt::Array(static_cast<std::size_t>(numPages())));
  renewCounter();
  // Without an argument the factor stays as it is; the call sets the bars, places the viewport and
  // draws the first page.
  zoom();
}

// The windows go first, then the spaces, then the printer they hold. Afterwards the null
// oPresSpace makes zoom, drawPage and setViewPort return early.
void XbpPreview::destroy() {
  Static::destroy();
  aViewPort = {};
  aPageSize = {};
  oFont = Value();
  // The spaces hold the printer; both go with the view.
  for (auto* space : {&oPresSpace, &oPresSpaceP})
    if (*space) {
      (*space)->bind(nullptr);
      space->reset();
    }
  printer.reset();
  picture_ = {};
}

// These values come from program texts and may refer back to the view; dropping them breaks such a
// cycle.
void XbpPreview::releaseReferences() {
  Static::releaseReferences();
  drawBlock = Value();
  oParameter = Value();
  oDaten1 = Value();
}

// Null without oView. The geometry code calls it only after testing oPresSpace, directly or
// through its caller.
std::shared_ptr<rt::ui::IWindow> XbpPreview::surface() const { return oView ? oView->drawingArea() : nullptr; }

// ---------------------------------------------------------------- geometry, zoom, scrolling

SizeF XbpPreview::setSize(SizeF aSize) {
  // The strips for bars and buttons, 16 wide at scale 1, are left out of the proportion, so the
  // page surface itself gets the ratio 1.414. Width 516 gives 500 * 1.414 + 16 = 723, and with
  // Orient 2 it gives 500 / 1.414 + 16, about 369.6.
  const double s = sv::dialogs::desktopScale();
  const double w = aSize.w;
  aSize.h = Orient == 2 ? (w - 16 * s) / 1.414 + 16 * s : (w - 16 * s) * 1.414 + 16 * s;
  Static::setSize(Size{static_cast<int>(w), static_cast<int>(aSize.h)});
  placeChildren();
  // The derived height goes back unrounded, while the window got it cut to whole pixels.
  return aSize;
}

// The children are made and dropped together in init, so testing oView covers them all.
void XbpPreview::placeChildren() {
  if (!oView) return;
  const double s = sv::dialogs::desktopScale();
  const Size now = currentSize();
  const double w = now.w, h = now.h;
  const auto put = [](const rt::ui::WindowPtr& c, double x, double y, double cw, double ch) {
    c->setPosAndSize(Point{static_cast<int>(x), static_cast<int>(y)}, Size{static_cast<int>(cw), static_cast<int>(ch)});
  };
  put(oPagePos, 0, 0, 40 * s, 16 * s);
  put(oPrevPage, 40 * s, 0, 20 * s, 16 * s);
  put(oNextPage, 60 * s, 0, 20 * s, 16 * s);
  // Fills the gap between the page buttons and the corner square: at scale 1 and width 516 it
  // starts at 80 and is 420 wide, ending at 500 where oSquare begins.
  put(hScroll, 80 * s, 0, w - 16 * s - 80 * s, 16 * s);
  put(oSquare, w - 16 * s, 0, 16 * s, 16 * s);
  // The 40 taken off are the two zoom buttons. At scale 1 and height 723 the bar runs from 16 to
  // 683, then oZoomK to 703 and oZoomG to 723.
  put(vScroll, w - 16 * s, 16 * s, 16 * s, h - 16 * s - 40 * s);
  put(oZoomK, w - 16 * s, h - 40 * s, 16 * s, 20 * s);
  put(oZoomG, w - 16 * s, h - 20 * s, 16 * s, 20 * s);
  put(oView, 0, 16 * s, w - 16 * s, h - 16 * s);
}

void XbpPreview::zoom(std::optional<double> nZoomFactor) {
  if (!oPresSpace) return;
  // Factors below 1 are raised to 1, so the page never gets smaller than the surface.
  zoomFactor = std::max(1.0, nZoomFactor.value_or(zoomFactor));
  // The bars come first: setOrigin then reads their positions under the new range.
  calcScrollBox();
  setOrigin(hScroll->editBuffer().num(), vScroll->editBuffer().num());
}

// The range is the part of the zoomed page that does not fit, in pixels. With W 500 and factor
// 1.25, ZW is 625, the range 0 to 125 and the box 125 * (500 / 625) = 100. At factor 1 the range
// is 0 to 0 and the box takes the full width.
void XbpPreview::calcScrollBox() {
  const Size area = surface()->currentSize();
  const double W = area.w, H = area.h, ZW = W * zoomFactor, ZH = H * zoomFactor;
  hScroll->setRange(0, whole(ZW - W));
  hScroll->setScrollBoxSize(whole(ZW > W ? (ZW - W) * (W / ZW) : W));
  vScroll->setRange(0, whole(ZH - H));
  vScroll->setScrollBoxSize(whole(ZH > H ? (ZH - H) * (H / ZH) : H));
}

// Turns bar positions into a viewport and draws. Both axes are limited so that no empty strip
// shows beside the page. With W 500 and ZW 625, nX 50 gives left -50 and right 575, while nX 200
// is held at left -125 and right 500.
void XbpPreview::setOrigin(double nX, double nY) {
  const Size area = surface()->currentSize();
  const double W = area.w, H = area.h, ZW = W * zoomFactor, ZH = H * zoomFactor;
  double x1 = -std::abs(nX);
  if (ZW <= W) x1 = 0;
  else if (W - x1 >= ZW) x1 = W - ZW;
  aViewPort.left = x1;
  aViewPort.right = x1 + ZW;
  // The vertical bar counts from the top of the page, the viewport from the bottom. With H 700 and
  // ZH 875, nY 0 gives bottom -175 and top 700, the page's top edge in view; nY 175 gives bottom
  // 0, its lower end.
  double y1 = std::abs(nY) - (ZH - H);
  if (y1 > 0 || ZH <= H) y1 = 0;
  else if (H - y1 >= ZH) y1 = H - ZH;
  aViewPort.bottom = y1;
  aViewPort.top = y1 + ZH;
  setViewPort(aViewPort);
  drawPage();
}

namespace {
// One scroll event on a bar; answers whether the view must be placed anew.
bool scrollBar(rt::ui::ScrollBar& bar, const Value& mp1, const Value& mp2) {
  // Element 1 is the position, which may be NIL, and element 2 the command.
  const Value pos = element(mp1, 1);
  const int command = static_cast<int>(element(mp1, 2).num());
  const double at = bar.editBuffer().num(), top = bar.rangeMax();
  // An event that reports the end where the bar already stands changes nothing, so the redraw is
  // saved.
  if (pos.isNumber() && ((pos.num() == 0 && at == 0) || (pos.num() == top && at == top))) return false;
  // With a box of 100, a true mp2 moves by 10 pixels and otherwise by 100.
  const double step = mp2.logical() ? bar.scrollBoxSize() / 10.0 : bar.scrollBoxSize();
  switch (command) {
    // Held inside the range: position 5 less a step of 10 gives 0, and below, 120 plus 10 with a
    // top of 125 gives 125.
    case rt::ui::sb::PrevPos: bar.setData(Value(whole(std::max(at - step, 0.0)))); return true;
    case rt::ui::sb::NextPos: bar.setData(Value(whole(std::min(at + step, top)))); return true;
    case rt::ui::sb::PrevPage:
    case rt::ui::sb::NextPage:
    // These commands take the position the event carries. It is not limited here; setOrigin limits
    // the viewport.
    case rt::ui::sb::EndTrack: bar.setData(Value(whole(pos.num()))); return true;
    // Other commands leave the view alone, so a drag is followed only when it ends.
    default: return false;
  }
}
}  // namespace

void XbpPreview::hScrolled(const Value& mp1, const Value& mp2) {
  // setOrigin places both axes at once, so the other bar's position goes along unchanged.
  if (hScroll && scrollBar(*hScroll, mp1, mp2)) setOrigin(hScroll->editBuffer().num(), vScroll->editBuffer().num());
}

void XbpPreview::vScrolled(const Value& mp1, const Value& mp2) {
  if (vScroll && scrollBar(*vScroll, mp1, mp2)) setOrigin(hScroll->editBuffer().num(), vScroll->editBuffer().num());
}

// Stores the viewport in the member and in the space together, so the two agree, but does not
// draw. Before create and after destroy there is no space and the argument is ignored.
RealRect XbpPreview::setViewPort(std::optional<RealRect> v) {
  if (!oPresSpace) return aViewPort;
  const RealRect old = oPresSpace->viewport();
  if (v) {
    aViewPort = *v;
    oPresSpace->setViewport(*v);
  }
  return old;
}

// ---------------------------------------------------------------- pages

int XbpPreview::numPages() const { return segments.isArray() ? static_cast<int>(segments.arr().size()) : 0; }

// Runs the program's draw block with eight arguments in a fixed order it depends on. The list
// passed in is not assigned here: the caller must store the answer in the list that belongs to the
// same space.
Value XbpPreview::runDrawBlock(const std::shared_ptr<rt::print::PrinterPresSpace>& space, int page, const Value& list) {
  Args a;
  a.push(Value(space));
  a.push(Value(page));
  // Handed over with a reference to element 1, so a value the block assigns to this parameter
  // lands in nRows.
  a.push(nRows.arr()[0], rt::lang::elementRef(nRows.arrayPtr(), 1));
  a.push(list);
  a.push(aBlatt);
  a.push(cCP);
  a.push(aSchrift);
  a.push(Value(Orient));
  return rt::evalBlock(drawBlock, std::move(a));
}

std::shared_ptr<const rt::ui::Bitmap> XbpPreview::letterhead() {
  const Value head = var("cBriefKopf");
  if (!head.isText()) return nullptr;
  Text file = rt::allTrim(head.text());
  if (file.empty()) return nullptr;
  // A name without a dot gets the extension: KOPF becomes KOPF.BMP.
  if (rt::at(Text("."), file) == 0) file += Text(".BMP");
  std::error_code ec;
  std::filesystem::path path;
  try {
    path = rt::sys::resolvePath(file, rt::sys::Base::Default, "XbpPreview");
  } catch (const rt::Error&) {
    return nullptr;  // a name outside the program's places shows no picture
  }
  // The error code form does not throw, so a missing or unreadable file just means no picture.
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return nullptr;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return nullptr;
  // Spares loading the file at each paint and scroll step. Path, time and size must all match, so
  // a replaced file is picked up at the next drawing.
  if (picture_.bitmap && picture_.path == path && picture_.time == time && picture_.size == size) return picture_.bitmap;
  auto b = std::make_shared<rt::ui::Bitmap>();
  // A failed load stores a null bitmap, and the test above then lets the next call try again.
  if (!b->loadFile(Text::fromBytes(path.string()))) b.reset();
  picture_ = {path, time, size, b};
  return b;
}

void XbpPreview::drawLetterhead(rt::print::PrinterPresSpace& space) {
  // Stretched over the full page size, on the screen and on paper alike.
  if (auto b = letterhead()) space.bitmap(b, {0, 0}, {aPageSize.w, aPageSize.h});
}

void XbpPreview::drawPageArea(const Value& id) {
  // Dereferenced without a test; the caller must have made sure that the space exists.
  rt::print::PrinterPresSpace& ps = *oPresSpace;
  // White under the page, so that zoom and scrolling leave nothing of the page drawn before.
  ps.setAreaAttrs({rt::ui::color::White, rt::ui::gra::PatternSolid});
  ps.box({0, 0}, {aPageSize.w, aPageSize.h}, rt::ui::gra::Fill);
  ps.setAreaAttrs({rt::ui::color::Background, rt::ui::gra::PatternSolid});
  ps.box({0, 0}, {aPageSize.w, aPageSize.h}, rt::ui::gra::Outline);
  // Drawn before the segment, so the text of the page lies over the picture.
  drawLetterhead(ps);
  if (id.isNumber() && id.num() != 0) ps.segmentDraw(static_cast<int>(id.num()));
}

// Shows a page without changing nPagePos. A number outside the list draws an empty page with frame
// and letterhead.
void XbpPreview::drawPage(std::optional<int> nPageNo) {
  const int page = nPageNo.value_or(nPagePos);
  if (!oPresSpace || numPages() == 0) return;
  if (page < 1 || page > numPages()) {
    drawPageArea(Value());
    return;
  }
  if (entryEmpty(segments, page)) segments = runDrawBlock(oPresSpace, page, segments);
  // The page is tested again because the draw block may have answered a shorter list.
  drawPageArea(page <= numPages() ? segments.arr()[page - 1] : Value());
}

// Expects a document opened by startDoc. Unlike drawPage, a page outside the list puts out nothing
// at all.
void XbpPreview::printPage(std::optional<int> nPageNo) {
  const int page = nPageNo.value_or(nPagePos);
  if (!oPresSpaceP || !segmentsP.isArray() || segmentsP.arr().empty()) return;
  if (page < 1 || page > numPages()) return;
  if (entryEmpty(segmentsP, page)) segmentsP = runDrawBlock(oPresSpaceP, page, segmentsP);
  const int id = entryId(segmentsP, page);
  // Tested before the letterhead, so a page without a segment does not get a picture alone.
  if (id == 0) return;
  drawLetterhead(*oPresSpaceP);
  oPresSpaceP->segmentDraw(id);
}

// The print space is bound to the document and its attributes reset before the printer opens it;
// printPage draws on this space afterwards.
void XbpPreview::startDoc() {
  oPresSpaceP->bindDocument();
  oPresSpaceP->setAreaAttrs({rt::ui::color::Background, rt::ui::gra::PatternSolid});
  oPresSpaceP->setStringAttrs({});
  printer->startDoc(Text("Vorschau"));
}

void XbpPreview::endDoc() { printer->endDoc(); }

void XbpPreview::print(std::optional<int> nPageNo) {
  if (numPages() == 0 || !printer) return;
  startDoc();
  // A print that fails goes nowhere: the document is dropped, the error goes on to the handler.
  try {
    // Lives to the end of the try block, so it covers recording, drawing and endDoc alike.
    const AbandonOnError abandon;
    if (nPageNo && *nPageNo != 0) {
      printPage(*nPageNo);
    } else {
      for (int i = 1; i <= numPages(); ++i) {
        printPage(i);
        // Page advances fall only between pages: three pages make two advances, and no blank sheet
        // follows the last.
        if (i + 1 <= numPages()) printer->newPage();
      }
    }
    endDoc();
  } catch (const PrintAbandoned&) {
    // An abandoned print ends quietly here, while any other error is passed on below once the
    // document is dropped.
    printer->abortDoc();
  } catch (...) {
    printer->abortDoc();
    throw;
  }
}

void XbpPreview::renewCounter() {
  // Gives "2/5" on the second of five pages, and "1/0" when the draw block was invalid, since
  // nPagePos starts at 1.
  if (oPagePos) oPagePos->setCaption(Value(Text::fromUtf8(std::to_string(nPagePos) + "/" + std::to_string(numPages()))));
}

void XbpPreview::drawNextPage() {
  // On the last page, or with no pages at all, nothing moves and nothing is drawn.
  if (nPagePos + 1 > numPages()) return;
  ++nPagePos;
  drawPage();
  renewCounter();
  // Asks for a repaint, whose paint slot sets the caption again.
  oPagePos->invalidateRect();
}

void XbpPreview::drawPrevPage() {
  // Page 1 is the lower end; there is no wrap to the last page.
  if (nPagePos - 1 <= 0) return;
  --nPagePos;
  drawPage();
  renewCounter();
  oPagePos->invalidateRect();
}

// ---------------------------------------------------------------- program texts

namespace {
// A missing argument stays distinct from a number: drawPage and printPage then take the current
// page, print takes all of them.
std::optional<int> pageArg(const Args& a) {
  if (!a.given(0)) return std::nullopt;
  return static_cast<int>(a[0].num());
}
Value rectValue(const RealRect& r) { return Value::array({Value(r.left), Value(r.bottom), Value(r.right), Value(r.top)}); }
// Reads left, bottom, right, top, the same order rectValue writes. Anything but an array of at
// least four gives none, and setViewPort then only answers the old rectangle.
std::optional<RealRect> rectOf(const Value& v) {
  if (!v.isArray() || v.arr().size() < 4) return std::nullopt;
  const auto& a = v.arr();
  return RealRect{a[0].num(), a[1].num(), a[2].num(), a[3].num()};
}
Value windowOrNil(const rt::ui::WindowPtr& w) { return rt::ui::windowValue(w); }
}  // namespace

// Built once at the first call and kept for the whole run, so the reference stays valid.
const rt::ClassInfo& XbpPreview::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("XbpPreview", &rt::ui::Static::staticClassInfo());
    using P = XbpPreview;
    // hScroll and vScroll appear here as members and further down as methods of the same name.
    // Setters only store: a new zoomFactor takes effect with the next zoom or scroll, and only
    // zoom raises it to 1.
    c->getter<P>("hScroll", [](P& p) { return windowOrNil(p.hScroll); })
        .getter<P>("vScroll", [](P& p) { return windowOrNil(p.vScroll); })
        .getter<P>("oPagePos", [](P& p) { return windowOrNil(p.oPagePos); })
        .getter<P>("oNextPage", [](P& p) { return windowOrNil(p.oNextPage); })
        .getter<P>("oPrevPage", [](P& p) { return windowOrNil(p.oPrevPage); })
        .getter<P>("oZoomG", [](P& p) { return windowOrNil(p.oZoomG); })
        .getter<P>("oZoomK", [](P& p) { return windowOrNil(p.oZoomK); })
        .field<P>("drawBlock", &P::drawBlock)
        .property<P>("printer", [](P& p) { return p.printer ? Value(p.printer) : Value(); },
                     [](P& p, const Value& v) { p.printer = v.as<rt::print::Printer>(); })
        .property<P>("zoomFactor", [](P& p) { return p.zoomFactor; }, [](P& p, const Value& v) { p.zoomFactor = v.num(); })
        .field<P>("segments", &P::segments)
        .field<P>("segmentsP", &P::segmentsP)
        .field<P>("oParameter", &P::oParameter)
        .field<P>("oDaten1", &P::oDaten1)
        .field<P>("aBlatt", &P::aBlatt)
        .field<P>("aParam", &P::aParam)
        .field<P>("cCP", &P::cCP)
        .field<P>("aSchrift", &P::aSchrift)
        .property<P>("Orient", [](P& p) { return p.Orient; }, [](P& p, const Value& v) { p.Orient = static_cast<int>(v.num()); });
    c->method<P>("init", [](P& p, Args& a) {
      p.init(rt::ui::argInt(a, 6, 1));
      return p.self();
    });
    c->method<P>("create", [](P& p, Args& a) {
      // Arguments given to create replace those given at construction, and must be set before the
      // windows are made.
      if (a.given(0)) p.setParent(rt::ui::argWindow(a, 0));
      if (a.given(1)) p.setOwner(rt::ui::argWindow(a, 1));
      if (a.given(2)) p.setPos(rt::ui::pointFrom(a[2]));
      // The base version takes the height as given. For a view with pages, create then derives its
      // own height from this width.
      if (a.given(3)) p.Static::setSize(rt::ui::sizeFrom(a[3]));
      if (a.given(4))
        for (const auto& [id, v] : rt::ui::presParamsFrom(a[4])) p.setPresParam(id, v);
      if (a.given(5)) p.setVisibleOnCreate(a[5].logical());
      p.create();
      return p.self();
    });
    c->method<P>("destroy", [](P& p, Args&) { p.destroy(); return p.self(); });
    c->method<P>("setSize", [](P& p, Args& a) {
      const SizeF s = p.setSize(SizeF{element(a[0], 1).num(), element(a[0], 2).num()});
      // The caller's array takes the derived height.
      if (a[0].isArray() && a[0].arr().size() >= 2) a[0].arr()[1] = Value(s.h);
      return p.self();
    });
    c->method<P>("hScroll", [](P& p, Args& a) { p.hScrolled(a[0], a[1]); return p.self(); });
    c->method<P>("vScroll", [](P& p, Args& a) { p.vScrolled(a[0], a[1]); return p.self(); });
    c->method<P>("zoom", [](P& p, Args& a) {
      p.zoom(a.given(0) ? std::optional<double>(a[0].num()) : std::nullopt);
      return p.self();
    });
    c->method<P>("presSpace", [](P& p, Args&) { return p.oPresSpace ? Value(p.oPresSpace) : Value(); });
    c->method<P>("font", [](P& p, Args&) { return p.oFont; });
    c->method<P>("setViewPort", [](P& p, Args& a) { return rectValue(p.setViewPort(rectOf(a[0]))); });
    c->method<P>("drawPage", [](P& p, Args& a) { p.drawPage(pageArg(a)); return p.self(); });
    c->method<P>("printPage", [](P& p, Args& a) { p.printPage(pageArg(a)); return p.self(); });
    c->method<P>("print", [](P& p, Args& a) { p.print(pageArg(a)); return p.self(); });
    c->method<P>("numPages", [](P& p, Args&) { return p.numPages(); });
    c->method<P>("pageNo", [](P& p, Args&) { return p.pageNo(); });
    c->method<P>("drawNextPage", [](P& p, Args&) { p.drawNextPage(); return p.self(); });
    c->method<P>("drawPrevPage", [](P& p, Args&) { p.drawPrevPage(); return p.self(); });
    c->method<P>("ParUpdate", [](P& p, Args&) { return p.ParUpdate().self(); });
    c->method<P>("UPDATE", [](P& p, Args& a) { return p.UPDATE(pageArg(a)).self(); });
    return c;
  }();
  return *info;
}

void registerPreviewClass() {
  // Arguments are taken by position; visible defaults to true and the orientation to 1. make has
  // already run init, so the object is ready for create.
  rt::lang::registerClass("XbpPreview", [](Args& a) -> rt::ObjectPtr {
    return XbpPreview::make(rt::ui::argWindow(a, 0), rt::ui::argWindow(a, 1), rt::ui::pointFrom(a[2]),
                            rt::ui::sizeFrom(a[3]), rt::ui::presParamsFrom(a[4]), rt::ui::argBool(a, 5, true),
                            rt::ui::argInt(a, 6, 1));
  });
}

}  // namespace sv::printing
