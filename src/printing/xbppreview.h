#pragma once
// XbpPreview: the page view of the preview dialog. A static holding a frameless child dialog whose
// drawing area shows one laid-out page of a sheet, with scroll bars, page buttons, the page
// counter and zoom buttons around it. The pages are segments recorded by the draw block on a
// presentation space of the view's own printer (0.1 mm), shown through a viewport that zoom and
// scrolling move, and replayed on the same printer to print from the preview. docs/sheets.md.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "rt/print/printer.h"
#include "rt/print/printspace.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"

namespace sv::printing {

class XbpPreview : public rt::ui::Static {
 public:
  using Static::Static;
  ~XbpPreview() override;
  // XbpPreview():new(oParent, oOwner, aPos, aSize, aPP, lVisible, nOrientierung): made and init.
  static std::shared_ptr<XbpPreview> make(const rt::ui::WindowPtr& parent, const rt::ui::WindowPtr& owner,
                                          rt::ui::Point pos, rt::ui::Size size, rt::ui::PresParams pp = {},
                                          bool visible = true, int nOrientierung = 1);
  static const rt::ClassInfo& staticClassInfo();  // "XbpPreview"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- construction. With lVor the children, the printer (the chooser when cDruckerName is
  // empty) and the lists; without lVor, or without any printer, the view stays an empty static.
  void init(int nOrientierung);
  // Creates the windows, the two spaces on the printer and records every page through the draw
  // block (a draw block that is no block: a message and no pages).
  void create() override;
  // The windows, the printer and the spaces go.
  void destroy() override;

  // ---- geometry, zoom and scrolling
  // Gives the view the page's proportions from the width of aSize (the height given is not used),
  // places the children and answers the size with the height derived.
  rt::ui::SizeF setSize(rt::ui::SizeF aSize);
  // The scroll events of the bars: mp1 {position or NIL, command 1..7}, mp2 .T. for a tenth step.
  void hScrolled(const rt::Value& mp1, const rt::Value& mp2 = {});
  void vScrolled(const rt::Value& mp1, const rt::Value& mp2 = {});
  // Zoom factor at least 1; without argument the current one. Sets the bars and draws.
  void zoom(std::optional<double> nZoomFactor = std::nullopt);
  const std::shared_ptr<rt::print::PrinterPresSpace>& presSpace() const { return oPresSpace; }
  const rt::Value& font() const { return oFont; }
  // Sets the viewport {x1, y1, x2, y2} (pixels of the page surface) when one is given; answers
  // the one the space had.
  rt::ui::RealRect setViewPort(std::optional<rt::ui::RealRect> aViewPort = std::nullopt);

  // ---- pages and printing
  // Frame, letterhead and the page's segment on the screen (without argument: the current page).
  void drawPage(std::optional<int> nPageNo = std::nullopt);
  // Letterhead and segment of one page on the printer's open document.
  void printPage(std::optional<int> nPageNo = std::nullopt);
  // One document: the page given (not 0), else every page with page advances between.
  void print(std::optional<int> nPageNo = std::nullopt);
  int numPages() const;
  int pageNo() const { return nPagePos; }
  void drawNextPage();
  void drawPrevPage();

  // ---- update from the parameter form oParameter (xbppreview_update.cpp)
  // The parameter entries into the parameter rows and the variables they name; self.
  XbpPreview& ParUpdate();
  // The sheet-row entries into the sheet rows, then (with pages) the sheet laid out again, every
  // page drawn and the view on the last page; self.
  XbpPreview& UPDATE(std::optional<int> nPageno = std::nullopt);

  // ---- what the view shows (tests, tools)
  const std::shared_ptr<rt::ui::Dialog>& view() const { return oView; }
  // The page surface: oView's drawing area.
  std::shared_ptr<rt::ui::IWindow> surface() const;
  const rt::ui::RealRect& viewPort() const { return aViewPort; }
  rt::ui::SizeF pageSize() const { return aPageSize; }

  // The list of installed printers the view asks (tests put an empty one in).
  using PrinterList = std::function<std::vector<rt::print::PrinterInfo>()>;
  static PrinterList setPrinterList(PrinterList list);

  // ---- exported members (program texts reach them by these names)
  std::shared_ptr<rt::ui::ScrollBar> hScroll, vScroll;  // read-only
  std::shared_ptr<rt::ui::PushButton> oPagePos, oNextPage, oPrevPage, oZoomG, oZoomK;
  rt::Value drawBlock;
  std::shared_ptr<rt::print::Printer> printer;
  double zoomFactor = 1;
  rt::Value segments, segmentsP;
  rt::Value oParameter, oDaten1;
  rt::Value aBlatt, aParam, cCP, aSchrift;
  int Orient = 1;

 protected:
  void setOrigin(double nX, double nY);
  void calcScrollBox();
  void startDoc();
  void endDoc();

  // The pieces of a page on the screen, without the tests of drawPage: the page area white, the
  // frame, the letterhead, then segment id (NIL or 0: none).
  void drawPageArea(const rt::Value& id);
  // The draw block on a space for a page with a segment list; answers the new list.
  rt::Value runDrawBlock(const std::shared_ptr<rt::print::PrinterPresSpace>& space, int page,
                         const rt::Value& list);
  // The counter's caption, "n/m".
  void renewCounter();
  void releaseReferences() override;

  std::shared_ptr<rt::ui::Dialog> oView;
  std::shared_ptr<rt::ui::Static> oSquare;
  std::shared_ptr<rt::print::PrinterPresSpace> oPresSpace, oPresSpaceP;
  rt::Value oFont;
  rt::ui::RealRect aViewPort;
  rt::ui::SizeF aPageSize;
  rt::Value aCharAttr, aAreaAttr;
  int nPagePos = 1;
  rt::Value nRows = rt::Value::array({rt::Value(0)});  // a cell, handed by reference

 private:
  // The letterhead picture of cBriefKopf, read again when the file's time or size changed.
  std::shared_ptr<const rt::ui::Bitmap> letterhead();
  void drawLetterhead(rt::print::PrinterPresSpace& space);
  void placeChildren();
  bool pages_ = false;  // lVor and a printer: the view draws pages
  struct Picture {
    std::filesystem::path path;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    std::shared_ptr<const rt::ui::Bitmap> bitmap;
  } picture_;
};

// XbpPreview by name.
void registerPreviewClass();

}  // namespace sv::printing
