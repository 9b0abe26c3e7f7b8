/*
 * Feeds what is drawn on a bound presentation space into the printer's open document: each draw
 * call appends its operations to the page current at that moment. Drawing is dropped silently when
 * the printer is gone or has no document open.
 */
#include "rt/print/printspace.h"

namespace rt::print {

namespace {

// The pages of a printer's document, in the space's units.
class DocumentDevice : public rt::ui::PaintDevice {
 public:
  DocumentDevice(std::weak_ptr<Printer> p, rt::ui::SizeF page) : printer_(std::move(p)), page_(page) {}
  rt::ui::SizeF pixelSize() const override { return page_; }
  double pixelsPerPoint() const override { return kUnitsPerPoint; }
  void draw(std::span<const rt::ui::Op> ops, const rt::ui::DeviceMap&) override {
    auto p = printer_.lock();
    rt::ui::Segment* page = p ? p->currentPage() : nullptr;
    if (page) page->insert(page->end(), ops.begin(), ops.end());
  }

 private:
  std::weak_ptr<Printer> printer_;
  rt::ui::SizeF page_;
};

}  // namespace

// The base reads the parameter before it is moved from; paper_ must go through printer_, so
// printer_ has to stay declared first.
PrinterPresSpace::PrinterPresSpace(std::shared_ptr<Printer> printer)
    : PresSpace(printer->paper().printable(), kUnitsPerPoint), printer_(std::move(printer)), paper_(printer_->paper()) {}

void PrinterPresSpace::bindDocument() { bind(std::make_shared<DocumentDevice>(printer_, pageSize())); }

void PrinterPresSpace::bindWindow(const std::shared_ptr<rt::ui::Window>& w, const rt::ui::RealRect& viewport) {
  bind(rt::ui::windowDevice(w));
  setViewport(viewport);
}

}  // namespace rt::print
