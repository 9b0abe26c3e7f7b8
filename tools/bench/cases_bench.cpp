// Sums of all cases (SummenSetzen) over 100,000 cases, 200,000 policies and 1,000,000 invoice
// lines in a new installation's tables, against one DbEval pass over the same three tables in
// their index orders, reading the fields the sums read. The goal: at most 2x the pass.
// MonatsSumme over the same 100,000 cases (a period holding every case, the default condition)
// against one DbEval pass with that condition. The goal: at most 1.5x the pass.
// The batch fill by article without an order (ARTzuSTAP: the cases of the last 60 days from the
// end of best, then every line of auftr backwards) against a plain backward pass over auftr with
// the same test. The goal: at most 1.5x the pass.
//   bench_cases [--small] [benchmark flags]     (data in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/registry.h"
#include "benchdata.h"
#include "cases/monatssumme.h"
#include "cases/summen.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "invoices/worktable.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/installation.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;
using rt::Value;
using benchdata::openStandardAreas;

void BM_SummenSetzen(benchmark::State& state) {
  for (auto _ : state) sv::cases::SummenSetzen();
}
BENCHMARK(BM_SummenSetzen)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass over each of the three tables in its controlling order, reading what the sums read.
double passOverThreeTables() {
  double sink = 0;
  for (int n : {1, 2, 3}) {
    rt::db::WorkArea& wa = rt::db::areas().area(n);
    const int nr = wa.fieldPos("auftrnr");
    const int amount = wa.fieldPos(n == 1 ? "rechsumeu" : n == 2 ? "bez_betreu" : "betrageu");
    const int part = n == 3 ? wa.fieldPos("rn") : 0;
    wa.eval([&] {
      sink += wa.fieldGet(nr).num() + wa.fieldGet(amount).num();
      if (part) sink += wa.fieldGet(part).text().size();
    });
  }
  return sink;
}

void BM_DbEvalThreeTables(benchmark::State& state) {
  double sink = 0;
  for (auto _ : state) sink += passOverThreeTables();
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_DbEvalThreeTables)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pass through program texts, as a description's DbEval would run it.
void BM_DbEvalProgramText(benchmark::State& state) {
  for (auto _ : state) {
    rt::lang::evaluate(rt::Text("nSink := 0, DbSelectArea(1), DbEval({|| nSink := nSink + auftrnr + rechsumeu})"));
    rt::lang::evaluate(rt::Text("DbSelectArea(2), DbEval({|| nSink := nSink + auftrnr + bez_betreu})"));
    rt::lang::evaluate(rt::Text("DbSelectArea(3), DbEval({|| nSink := nSink + auftrnr + betrageu + Len(rn)}), DbSelectArea(1)"));
  }
}
BENCHMARK(BM_DbEvalProgramText)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every case of 2004 passes the period: the filter lets all through, the condition decides.
void BM_MonatsSumme(benchmark::State& state) {
  double sum = 0;
  for (auto _ : state) sum += sv::cases::MonatsSumme(Value("1"), Value("01.01.2004"), Value("31.12.2004"), Value(), Value());
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MonatsSumme)->Unit(benchmark::kMillisecond)->Iterations(5);

// The runtime's DbEval with the same condition and value, as a program text runs it.
void BM_DbEvalCondition(benchmark::State& state) {
  for (auto _ : state)
    rt::lang::evaluate(rt::Text("nSink := 0, DbSelectArea(1), DbEval({|| nSink := nSink + 1}, {|| 1->traeger$[jJ]})"));
}
BENCHMARK(BM_DbEvalCondition)->Unit(benchmark::kMillisecond)->Iterations(5);

// The batch window's form over its batch table (case 1's), without a window.
struct Batch {
  Batch() {
    rt::db::areas().select(1);
    rt::db::areas().current().goTop();
    work.open(rt::Text("     1"), Value(), sv::invoices::entryMode(rt::Text("BL_BAR")));
    sv::dialogs::FormArgs a;
    a.area = sv::invoices::kWorkArea;
    form = sv::invoices::RechFF::make(a);
    form->cAuf = Value(rt::Text());
    form->cArt = Value("1042");
  }
  sv::invoices::InvoiceWork work;
  std::shared_ptr<sv::invoices::RechFF> form;
};

void BM_ARTzuSTAP(benchmark::State& state) {
  Batch batch;
  std::size_t rows = 0;
  for (auto _ : state) {
    const Value a3 = Value::array();
    batch.form->ARTzuSTAP(a3);
    rows = a3.arr().size();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ARTzuSTAP)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same orders (cases that died at most 60 days before dDatum) and the same article test,
// every line of auftr read backwards in its index order.
void BM_BackwardPass(benchmark::State& state) {
  std::unordered_set<double> orders;
  rt::db::WorkArea& cases = rt::db::areas().area(1);
  const rt::Date until = rt::lang::getVariable("dDatum").date();
  cases.ordSetFocus(0);
  for (cases.goBottom(); !cases.eof() && !cases.bof(); cases.skip(-1)) {
    const rt::Date d = cases.fieldGet(cases.fieldPos("gestorben")).date();
    if (d.empty() || until.jd - d.jd > 60) break;
    orders.insert(cases.fieldGet(cases.fieldPos("auftrnr")).num());
  }
  cases.ordSetFocus(1);
  rt::db::WorkArea& lines = rt::db::areas().area(3);
  const int nr = lines.fieldPos("auftrnr"), key = lines.fieldPos("zugr_z_st");
  long found = 0;
  for (auto _ : state) {
    found = 0;
    for (lines.goBottom(); !lines.eof() && !lines.bof(); lines.skip(-1))
      if (orders.count(lines.fieldGet(nr).num()) && lines.fieldGet(key).text().view().starts_with("1042")) ++found;
  }
  state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_BackwardPass)->Unit(benchmark::kMillisecond)->Iterations(5);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  bool small = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--small") == 0) {
      small = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string tmpl = (fs::temp_directory_path() / "benchcasesXXXXXX").string();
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
  benchdata::fillCases(dir, small ? 10000 : 100000);
  openStandardAreas();
  rt::lang::declarePublic("nSink", Value(0));
  rt::lang::declarePublic("dDatum", Value(rt::dateFromYmd(2004, 12, 31)));

  // The tables and indexes read once before anything is measured: whichever ran first would
  // otherwise pay alone for the first touch of the files.
  benchmark::DoNotOptimize(passOverThreeTables());

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double sums = reporter.times["BM_SummenSetzen/iterations:3"];
  const double pass = reporter.times["BM_DbEvalThreeTables/iterations:3"];
  const double text = reporter.times["BM_DbEvalProgramText/iterations:3"];
  if (pass > 0) std::printf("SummenSetzen / DbEval pass (native)       %.2f   (goal <= 2)\n", sums / pass);
  if (text > 0) std::printf("SummenSetzen / DbEval pass (program text) %.2f\n", sums / text);
  const double monthly = reporter.times["BM_MonatsSumme/iterations:5"];
  const double cond = reporter.times["BM_DbEvalCondition/iterations:5"];
  if (cond > 0) std::printf("MonatsSumme / DbEval pass with condition  %.2f   (goal <= 1.5)\n", monthly / cond);
  const double batch = reporter.times["BM_ARTzuSTAP/iterations:5"];
  const double backward = reporter.times["BM_BackwardPass/iterations:5"];
  if (backward > 0) std::printf("ARTzuSTAP / backward pass over auftr      %.2f   (goal <= 1.5)\n", batch / backward);
  rt::db::areas().closeAll();
  fs::remove_all(dir);
  return 0;
}
