// The start to the ready case window: from MAIN (engines, settings, help-tip index, the standard
// areas, the case window built and filled) to the first moment its event loop waits for the
// user, on a new installation and on one holding 100,000 cases (200,000 policies, 1,000,000
// invoice lines). Manual time: the clock stops at the loop's first wait, and the program then
// ends there as a quit would end it (exit procedures not measured).
//   bench_startup [benchmark flags]     (both installations in new directories under $TMPDIR)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/registry.h"
#include "benchdata.h"
#include "descriptions/helptexts.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "startup/installation.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path gNew, gFull;

bool install(const fs::path& dir) {
  // As sorvanta-setup makes it: with the description tables the case window is built from.
  const auto made = sv::startup::createInstallation(dir, sv::descriptions::fillNewInstallation);
  if (!made.ok) std::fprintf(stderr, "%s\n", made.message.c_str());
  return made.ok;
}

// One start in dir; answers the seconds to the first wait, or a negative value when the loop
// that waited first was not the case window's.
double startOnce(const fs::path& dir) {
  rt::sys::setStartDirectory(dir);
  rt::sys::set(rt::sys::Setting::Default, rt::Value(rt::Text::fromUtf8((dir / "daten").string() + "/")));
  Clock::time_point ready{};
  bool caseWindow = false;
  rt::ui::setTypist([&] {
    ready = Clock::now();
    const rt::Value shown = rt::lang::variableOrNil("oBestMaske");
    const auto frame = shown.isObject() ? std::dynamic_pointer_cast<rt::ui::Dialog>(shown.object()) : nullptr;
    caseWindow = frame && frame->isVisible() && frame->title().toUtf8().starts_with("Sorvanta");
    rt::sys::quit(0);
    return false;
  });
  const Clock::time_point start = Clock::now();
  const int code = sv::startup::runProgram();
  rt::ui::setTypist({});
  rt::ui::processQtEvents();
  rt::ui::clearAppEvents();
  if (code != 0 || !caseWindow) return -1;
  return std::chrono::duration<double>(ready - start).count();
}

void run(benchmark::State& state, const fs::path& dir) {
  for (auto _ : state) {
    const double s = startOnce(dir);
    if (s < 0) {
      state.SkipWithError("the first wait was not the case window's");
      break;
    }
    state.SetIterationTime(s);
  }
}

void BM_StartNewInstallation(benchmark::State& state) { run(state, gNew); }
BENCHMARK(BM_StartNewInstallation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Start100000Cases(benchmark::State& state) { run(state, gFull); }
BENCHMARK(BM_Start100000Cases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*=false", 0);
  std::string tmpl = (fs::temp_directory_path() / "benchstartXXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  gNew = dir / "neu";
  gFull = dir / "voll";
  rt::ui::ensureApplication();
  sv::app::registerAll();
  if (!install(gNew) || !install(gFull)) return 1;
  rt::sys::setStartDirectory(gFull);
  rt::sys::set(rt::sys::Setting::Default, rt::Value(rt::Text::fromUtf8((gFull / "daten").string() + "/")));
  benchdata::fillCases(gFull, 100000);
  rt::db::areas().closeAll();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rt::db::areas().closeAll();
  fs::remove_all(dir);
  return 0;
}
