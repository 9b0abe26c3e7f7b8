// A printed page shown in a window through a viewport, as the preview shows it (look at it under
// Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" preview_demo [OPSFILE] [x1 y1 x2 y2] [seconds]
//   preview_demo --choose: the printer choice, then the alert of a printer that is not ready
// Without a file it shows a sample page; the viewport is in window pixels (default: the page
// fitted into the 500 x 707 window).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "rt/print/displaylist.h"
#include "rt/print/printspace.h"
#include "rt/ui/boxes.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"

namespace {
const char* const kSample =
    "document \"Probe\"\n"
    "text 150 2800 \"12.COURIER NEW\" \"Muster Bestattungen Ombra\"\n"
    "text 150 2740 \"10.ARIAL FETT\" \"Rechnung Nr. 4711 - Größe € 1.234,56\"\n"
    "text 150 2690 \"10.TIMES NEW ROMAN\" \"Sehr geehrte Damen und Herren, die Zeile endet am Strich.\"\n"
    "line 150 2670 1950 2670\n"
    "box 150 400 1950 2600 1\n"
    "box 1400 2400 1900 2550 1\n"
    "text 1420 2450 \"12.TIMES NEW ROMAN FETT KURSIV\" \"Kursiv fett\"\n"
    "bitmap 800 800 200 100 \"#1035\"\n";
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  rt::ui::setDesktopSize(1024, 768);
  if (argc > 1 && std::string(argv[1]) == "--choose") {
    const auto chosen = rt::print::choosePrinter();
    std::cout << (chosen ? *chosen : std::string("(abgebrochen)")) << "\n";
    std::cout << rt::ui::alertBox(rt::Text("Drucker ist nicht bereit"), {rt::Text("Wiederholen"), rt::Text("Abbrechen")})
              << "\n";
    return 0;
  }
  std::stringstream sample(kSample);
  std::ifstream file;
  std::istream* in = &sample;
  int a = 1;
  if (argc > a && std::string(argv[a]).find_first_not_of("-0123456789.") != std::string::npos) {
    file.open(argv[a++]);
    in = &file;
  }
  const rt::print::DisplayList dl = rt::print::readDisplayList(*in);
  rt::ui::RealRect vp{0, 0, 500, 707};
  if (argc >= a + 4) {
    vp = {std::atof(argv[a]), std::atof(argv[a + 1]), std::atof(argv[a + 2]), std::atof(argv[a + 3])};
    a += 4;
  }
  const double seconds = argc > a ? std::atof(argv[a]) : 4;
  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{200, 20}, rt::ui::Size{508, 737});
  dlg->setTitle(rt::Text("Seite"));
  auto view = std::make_shared<rt::print::PrinterPresSpace>(std::make_shared<rt::print::Printer>(rt::Text("PDF")));
  view->bindWindow(dlg->drawingArea(), vp);
  auto draw = [&] {
    view->erase();
    const rt::ui::SizeF page = view->pageSize();
    view->box({0, 0}, {page.w, page.h}, rt::ui::gra::Outline);  // the page frame
    if (!dl.pages.empty()) view->play(dl.pages[0]);
  };
  dlg->drawingArea()->setSlot("paint", rt::Value(rt::makeBlock([&](rt::Args&) -> rt::Value {
    draw();
    return {};
  })));
  draw();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < seconds * 1000) {
    rt::ui::AppEventRecord e = rt::ui::appEvent(0.1);
    if (e.event) rt::ui::dispatchAppEvent(e);
  }
  return 0;
}
