#pragma once
// Presentation spaces on printers: 0.1 mm, origin at the lower-left corner of the printable area,
// y upwards; the page is the printable area of the printer's paper at the orientation the printer
// has when the space is made. Made on a printer, a space only measures (and records into
// segments); bound to the printer's document it draws on the current page; bound to a window it
// shows its page there through a viewport (the preview).
#include <memory>

#include "rt/print/printer.h"
#include "rt/ui/presspace.h"

namespace rt::print {

class PrinterPresSpace : public rt::ui::PresSpace {
 public:
  explicit PrinterPresSpace(std::shared_ptr<Printer> printer);
  const std::shared_ptr<Printer>& printer() const { return printer_; }
  // The printer's paper as it was when the space was made.
  const Paper& paper() const { return paper_; }
  // Drawing goes to the page of the printer's document that is current when it is drawn.
  void bindDocument();
  // Drawing shows on the window, the page mapped onto viewport {x1, y1, x2, y2} (window pixels).
  void bindWindow(const std::shared_ptr<rt::ui::Window>& w, const rt::ui::RealRect& viewport);

 private:
  std::shared_ptr<Printer> printer_;
  Paper paper_;
};

}  // namespace rt::print
