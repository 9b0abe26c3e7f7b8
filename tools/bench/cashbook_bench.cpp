// The cash book: a month of 300 bookings loaded from a kbbuch of 100,000 (the carry-over reads the
// whole table) and written back. The goal: 0.5 s each.
//   bench_cashbook [benchmark flags]     (data in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "app/registry.h"
#include "benchdata.h"
#include "cashbook/kassff.h"
#include "rt/db/copy.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/ui/events.h"
#include "startup/installation.h"

namespace {

namespace fs = std::filesystem;
using rt::Value;
using sv::cashbook::KassFF;

constexpr long kBookings = 100000, kPerMonth = 300;

// 300 bookings a month, months going back from December 2026.
void makeData(const fs::path& dir) {
  benchdata::fill(dir / "daten" / "kbbuch.dbf", kBookings, [](long r, auto& v) {
    const long month = (r - 1) / kPerMonth;
    const int year = 2026 - static_cast<int>(month / 12), m = 12 - static_cast<int>(month % 12);
    v["datum"] = Value(rt::dateFromYmd(year, m, 1 + static_cast<int>(r % 28)));
    v["beleg"] = Value(r % 10000);
    v["tx"] = Value("Buchung");
    v["einneu"] = Value(static_cast<double>(r % 1000) / 10.0);
    v["ausgeu"] = Value(static_cast<double>(r % 700) / 10.0);
  });
  benchdata::reindex("kbbuch");
}

std::shared_ptr<KassFF> openBook() {
  rt::db::areas().area(sv::cashbook::kWorkArea).close();
  rt::db::areas().select(sv::cashbook::kBookArea);
  rt::db::useArea(false, "", "kbbuch", "", true);
  rt::db::areas().current().ordListAdd(rt::db::indexPath("xkbbuch"));
  rt::db::copyStructure(rt::db::areas().current(), "kasstemp");
  rt::db::areas().select(sv::cashbook::kWorkArea);
  rt::db::useArea(false, "", "kasstemp", "", false);
  sv::dialogs::FormArgs fa;
  fa.area = sv::cashbook::kWorkArea;
  return KassFF::make(fa);
}

const Value kFrom(rt::dateFromYmd(2026, 12, 1)), kTo(rt::dateFromYmd(2026, 12, 31));

void BM_BuchLesenMonth(benchmark::State& state) {
  auto form = openBook();
  for (auto _ : state) form->BuchLesen(kFrom, kTo);
  state.counters["rows"] = static_cast<double>(form->a9.size());
}
BENCHMARK(BM_BuchLesenMonth)->Unit(benchmark::kMillisecond)->Iterations(5);

// range(0): 0 the month written back as loaded, 1 its first row deleted first (every later booking
// is rewritten, the last record deleted: the shape of a write-back after Ctrl+Del).
void BM_BuchSchreibenMonth(benchmark::State& state) {
  const bool deleteFirst = state.range(0) == 1;
  state.SetLabel(deleteFirst ? "first row deleted" : "unchanged");
  auto form = openBook();
  for (auto _ : state) {
    state.PauseTiming();
    form->BuchLesen(kFrom, kTo);
    if (deleteFirst) {
      rt::db::WorkArea& work = rt::db::areas().area(sv::cashbook::kWorkArea);
      work.goTop();
      work.deleteRecord();
    }
    state.ResumeTiming();
    form->BuchSchreiben();
  }
}
BENCHMARK(BM_BuchSchreibenMonth)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string tmpl = (fs::temp_directory_path() / "benchcashXXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  rt::ui::ensureApplication();
  rt::sys::setStartDirectory(dir);
  sv::app::registerAll();
  const auto made = sv::startup::createInstallation(dir);
  if (!made.ok) {
    std::fprintf(stderr, "%s\n", made.message.c_str());
    return 1;
  }
  rt::sys::set(rt::sys::Setting::Default, Value(rt::Text::fromUtf8((dir / "daten").string() + "/")));
  makeData(dir);
  benchdata::openStandardAreas();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  rt::db::areas().closeAll();
  fs::remove_all(dir);
  return 0;
}
