// A page of 2,000 texts (a dense sheet: 50 lines of 40 fields) laid out once in 0.1 mm and
// replayed into a window 600 pixels wide through a viewport, as the preview shows a page.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rt/print/printspace.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"

namespace {

// The page: 50 lines of 40 short texts in four fonts; `salt` makes every text new.
void layOut(rt::ui::RecordingPresSpace& page, const std::string& salt) {
  const char* fonts[] = {"10.ARIAL", "10.ARIAL FETT", "12.COURIER NEW", "10.TIMES NEW ROMAN"};
  for (int line = 0; line < 50; ++line)
    for (int col = 0; col < 40; ++col) {
      page.setFont(rt::Text(fonts[(line + col) % 4]));
      page.string({100.0 + col * 48, 2850.0 - line * 55}, rt::Text::fromUtf8("Größe" + std::to_string(col) + salt));
    }
}

bool startApplication() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  rt::ui::ensureApplication();
  return true;
}

struct Preview {
  Preview() {
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{608, 879});
    view = std::make_unique<rt::print::PrinterPresSpace>(printer);
    view->bindWindow(dlg->drawingArea(), {0, 0, 600, 849});
  }
  ~Preview() { dlg->destroy(); }
  bool started = startApplication();
  std::shared_ptr<rt::print::Printer> printer = std::make_shared<rt::print::Printer>(rt::Text(rt::print::kPdf));
  std::shared_ptr<rt::ui::Dialog> dlg;
  std::unique_ptr<rt::print::PrinterPresSpace> view;
};

// The page shown again (a repaint, a scroll or zoom step, paging back).
void PageOf2000TextsInto600PixelWindow(benchmark::State& state) {
  Preview p;
  rt::ui::RecordingPresSpace page(p.printer->paper().printable(), rt::print::kUnitsPerPoint);
  layOut(page, "");
  for (auto _ : state) {
    p.view->erase();
    p.view->play(page.ops());
  }
  state.counters["texts"] = static_cast<double>(page.ops().size());
}
BENCHMARK(PageOf2000TextsInto600PixelWindow)->Unit(benchmark::kMillisecond);

// A page shown for the first time: every text is laid out anew.
void NewPageOf2000TextsInto600PixelWindow(benchmark::State& state) {
  Preview p;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rt::ui::RecordingPresSpace page(p.printer->paper().printable(), rt::print::kUnitsPerPoint);
    layOut(page, "-" + std::to_string(++n));
    state.ResumeTiming();
    p.view->erase();
    p.view->play(page.ops());
  }
}
BENCHMARK(NewPageOf2000TextsInto600PixelWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
