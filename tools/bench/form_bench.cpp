// The build of a form from a screen description: 500 rows, of which the form's range (1-299)
// holds 20 areas and 150 labels and the rest lie in other ranges (pick lists, a second form), as
// the case window's description does. The goal: under 100 ms a build, offscreen.
//   bench_form [benchmark flags]     (the description in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/registry.h"
#include "dialogs/dialogff.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

fs::path gDir;

void writeDescription() {
  std::vector<rt::db::FieldDesc> fields;
  for (const auto& f : sv::startup::screenTemplate().fields) fields.push_back({f.name, f.type, f.len, f.dec});
  rt::db::createTable("s_bench", rt::db::Layout(fields));
  rt::db::useArea(true, "", "s_bench", "fill", false);
  rt::db::WorkArea& wa = rt::db::areas().current();
  const auto put = [&](const char* name, const Value& v) { wa.fieldPut(wa.fieldPos(name), v); };
  int pos = 1;
  const auto row = [&](const char* type, double fieldPos) {
    wa.append();
    put("field_type", Value(Text(type)));
    put("field_pos", Value(fieldPos));
  };
  // 20 areas of a 4 x 5 grid, each with 7 or 8 labels on its rows: 150 labels in all.
  int labels = 0;
  for (int a = 0; a < 20; ++a) {
    row("A", pos++);
    put("spat", Value(10 + (a % 4) * 195));
    put("zeit", Value(10 + (a / 4) * 105));
    put("brt", Value(190));
    put("hot", Value(100));
    put("brf", Value(100 + a));
    put("zahl_form", Value(Text(a % 2 ? "1.15" : "9.07")));
    const int n = a < 10 ? 8 : 7;
    for (int l = 0; l < n; ++l, ++labels) {
      row("T", pos++);
      put("spat", Value(5 + (l % 2) * 90));
      put("zeit", Value(l % 2 ? 0.0 : 1.0 + l / 2));
      put("brt", Value(85));
      put("hot", Value(16));
      put("field_dec", Value(200 + labels));
      put("text", Value(Text::fromUtf8("Beschriftung " + std::to_string(labels + 1))));
    }
  }
  // The other ranges: rows the build reads and passes over.
  for (int i = 0; i < 330; ++i) {
    row(i % 3 ? "C" : "S", 500 + i);
    put("field_name", Value(Text("name")));
    put("text", Value(Text("Nicht in diesem Formular")));
  }
  wa.close();
}

void BM_FormBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{5, 30}, rt::ui::Size{790, 570});
    auto da = dlg->drawingArea();
    da->cargo = Value(dlg);
    sv::dialogs::FormArgs a;
    a.parent = da;
    a.owner = dlg;
    a.nBz = 25;
    a.desc = Text("s_bench");
    a.from = 1;
    a.to = 299;
    a.area = 1;
    auto form = sv::dialogs::DialogFF::make(a);
    form->create(a);
    benchmark::DoNotOptimize(form->TZNr);
    state.PauseTiming();
    if (form->TZNr.num() != 150 || form->BENr.num() != 21) state.SkipWithError("the form is not the one described");
    rt::db::areas().area(1).deregisterClient(form);
    dlg->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FormBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*=false", 0);
  gDir = fs::temp_directory_path() / ("sv_bench_form_" + std::to_string(::getpid()));
  fs::create_directories(gDir);
  rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(gDir.string() + "/")));
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  sv::startup::setUpEngines();
  sv::app::registerAll();
  rt::ui::ensureApplication();
  rt::ui::setDesktopSize(800, 600);
  rt::lang::declarePublic("nV", Value(1));
  rt::lang::declarePublic("cFarbeBG", Value(Text("1")));
  writeDescription();
  rt::db::areas().select(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rt::db::areas().closeAll();
  fs::remove_all(gDir);
  return 0;
}
