// The invoice window on an order of 99 lines in an auftr of about 100,000 lines (1010 orders of 99
// lines) of a new installation: the time from the call until the window waits for the user, and
// Ctrl+Ins on the line browse there until the window waits again. The goal: under 0.3 s each.
//   bench_invoice [benchmark flags]     (data in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "benchdata.h"
#include "dialogs/ozdialogv.h"
#include "invoices/recheingabe.h"
#include "invoices/rechff.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;
using Clock = std::chrono::steady_clock;

constexpr int kOrders = 1010, kLines = 99, kOrder = 500, kBatchOrder = 600;

void addOrders() {
  {
    rt::db::AreaGuard guard(3);
    rt::db::WorkArea& auftr = rt::db::areas().current();
    const int nr = auftr.fieldPos("auftrnr"), kennz = auftr.fieldPos("kennz"), zeile = auftr.fieldPos("zeile"),
              rn = auftr.fieldPos("rn"), bez = auftr.fieldPos("bezeich"), amount = auftr.fieldPos("betrageu");
    for (int o = 1; o <= kOrders; ++o)
      for (int z = 1; z <= kLines; ++z) {
        auftr.append();
        auftr.fieldPut(nr, Value(o));
        auftr.fieldPut(kennz, Value(z % 3 ? "1" : "2"));
        auftr.fieldPut(zeile, Value(Text::fromUtf8((z < 10 ? " " : "") + std::to_string(z))));
        auftr.fieldPut(rn, Value("0"));
        auftr.fieldPut(bez, Value(Text::fromUtf8("Leistung " + std::to_string(z))));
        auftr.fieldPut(amount, Value(10.0 + z));
        // The batch's order: cash advances, so that "Stapel Barvorlagen" collects all its lines.
        if (o == kBatchOrder) auftr.fieldPut(auftr.fieldPos("neu"), Value("ka"));
        auftr.unlock();
      }
    auftr.commit();
  }
  rt::db::AreaGuard guard(1);
  rt::db::WorkArea& best = rt::db::areas().current();
  for (int o : {kOrder, kBatchOrder}) {
    best.append();
    best.fieldPut(best.fieldPos("auftrnr"), Value(o));
    best.commit();
    best.unlock();
  }
}

// An iteration's time, or its failure (false: the benchmark stops); the events the window left
// are handled outside the time.
bool endIteration(benchmark::State& state, double seconds, const char* failed) {
  state.SetIterationTime(seconds);
  if (failed) {
    state.SkipWithError(failed);
    return false;
  }
  state.PauseTiming();
  rt::ui::processQtEvents();
  rt::ui::clearAppEvents();
  state.ResumeTiming();
  return true;
}

// range(0): 0 the window opened, 1 Ctrl+Ins on its browse, 2 the save: Ctrl+Del on the first line
// and F10 (every later line moves up one record, the case's sums are written), timed from F10 until
// the window is closed. Each iteration opens the window; 0 and 1 leave it with Esc and No.
void BM_InvoiceWindow(benchmark::State& state) {
  const bool insert = state.range(0) == 1, save = state.range(0) == 2;
  state.SetLabel(save ? "Ctrl+Del, F10" : insert ? "Ctrl+Ins" : "open");
  auto caller = benchdata::callerDialog();
  auto da = caller->drawingArea();
  auto& boxes = static_cast<rt::ui::ScriptedBoxes&>(rt::ui::boxService());
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    double seconds = 0;
    int step = 0;
    const char* failed = nullptr;
    rt::ui::setTypist([&] {
      const auto now = Clock::now();
      auto form = rt::lang::variableOrNil("oEdit").as<sv::invoices::RechFF>();
      auto browse = form ? form->BrowseFeld.arr()[0].as<rt::ui::Browse>() : nullptr;
      if (save) {
        if (step == 0) rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Ctrl + rt::ui::key::Delete), {}, browse);
        if (step == 1) {
          boxes.answer(rt::ui::mb::AnsYes);
          start = Clock::now();
          rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::F10), {}, browse);
        }
        if (step >= 2) {
          failed = "F10 left the window open";
          boxes.answer(rt::ui::mb::AnsNo);
          rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Esc), {}, browse);
        }
        ++step;
        return true;
      }
      if (step == 0) {
        if (!insert) seconds = std::chrono::duration<double>(now - start).count();
        if (insert) {
          start = Clock::now();
          rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Ctrl + rt::ui::key::Insert), {}, browse);
          ++step;
          return true;
        }
      } else {
        seconds = std::chrono::duration<double>(now - start).count();
        if (rt::db::areas().area(13).lastRec() <= kLines) failed = "no row inserted";
      }
      boxes.answer(rt::ui::mb::AnsNo);
      rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Esc), {}, browse);
      step = 2;
      return true;
    });
    rt::db::areas().select(1);
    rt::db::areas().area(1).goTop();
    sv::invoices::RechEingabe(Value(Text("   500")), Value(rt::ObjectPtr(da)), Value(), Value(Text("BL_R")));
    if (save) seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!endIteration(state, seconds, failed)) break;
  }
  rt::ui::setTypist({});
  caller->destroy();
}
// Each save takes a line of the order: a fixed count keeps lines for every iteration (past them the
// window would ask for the sample invoice, and the run stopped at random on a fast disk).
BENCHMARK(BM_InvoiceWindow)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Opens the batch window of the 99-line order ("Stapel Barvorlagen"), runs work once in it (work
// answers the seconds it timed) and leaves the window with Esc. Answers whether the window opened.
bool inBatchWindow(sv::dialogs::OZDialog& caller, const std::function<double(sv::invoices::RechFF&)>& work, double& seconds) {
  auto da = caller.drawingArea();
  auto& boxes = static_cast<rt::ui::ScriptedBoxes&>(rt::ui::boxService());
  bool opened = false;
  rt::ui::setTypist([&] {
    auto form = rt::lang::variableOrNil("oEdit").as<sv::invoices::RechFF>();
    if (!form) return false;
    if (!opened) {
      opened = true;
      rt::db::areas().select(13);
      seconds = work(*form);
    }
    boxes.answer(rt::ui::mb::AnsOk);
    rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Esc), {}, rt::ui::appFocus());
    return true;
  });
  rt::db::areas().select(1);
  rt::db::areas().area(1).goTo(2);  // the case of kBatchOrder
  sv::invoices::RechEingabe(Value(Text("   600")), Value(rt::ObjectPtr(da)), Value(), Value(Text("BL_BAR")));
  rt::ui::setTypist({});
  return opened;
}

// Every row's amount moved by a cent (setup), then the integration into the order timed: each
// line, its article's stock and the case's sums are written.
void BM_BatchIntegration(benchmark::State& state) {
  auto caller = benchdata::callerDialog();
  auto da = caller->drawingArea();
  double cent = 0.01;
  for (auto _ : state) {
    double seconds = 0;
    const char* failed = nullptr;
    const bool opened = inBatchWindow(*caller, [&](sv::invoices::RechFF& form) {
      rt::db::WorkArea& batch = rt::db::areas().area(13);
      const int amount = batch.fieldPos("betrageu");
      int rows = 0;
      for (batch.goTop(); !batch.eof(); batch.skip(1), ++rows)
        batch.fieldPut(amount, Value(batch.fieldGet(amount).num() + cent));
      batch.commit();
      cent = -cent;
      if (rows < kLines) failed = "the batch holds too few rows";
      rt::db::areas().select(13);
      const auto start = Clock::now();
      form.STAPzuAUFTR(Value(rt::ObjectPtr(da)));
      return std::chrono::duration<double>(Clock::now() - start).count();
    }, seconds);
    if (!endIteration(state, seconds, failed ? failed : opened ? nullptr : "the batch window did not open")) break;
  }
  caller->destroy();
}
BENCHMARK(BM_BatchIntegration)->UseManualTime()->Unit(benchmark::kMillisecond);

// A cash booking of the batch window, timed around the booking alone. The lines' marks are taken off
// again before each iteration (setup), so that every iteration books all 99 rows.
template <typename Book>
void batchCashBooking(benchmark::State& state, Book book) {
  auto caller = benchdata::callerDialog();
  auto da = caller->drawingArea();
  for (auto _ : state) {
    {
      rt::db::WorkArea& auftr = rt::db::areas().area(3);
      const int nr = auftr.fieldPos("auftrnr"), mark = auftr.fieldPos("gebucht");
      for (std::uint32_t r = (kBatchOrder - 1) * kLines + 1; r <= std::uint32_t(kBatchOrder * kLines); ++r) {
        auftr.goTo(r);
        if (auftr.fieldGet(nr).num() != kBatchOrder || rt::trim(auftr.fieldGet(mark).text()).empty()) continue;
        auftr.rlock(r, true);
        auftr.fieldPut(mark, Value(""));
      }
      auftr.commit();
      auftr.unlock();
    }
    double seconds = 0;
    long rows = 0;
    const bool opened = inBatchWindow(*caller, [&](sv::invoices::RechFF& form) {
      rt::db::WorkArea& batch = rt::db::areas().area(13);
      const int mark = batch.fieldPos("gebucht");
      const auto start = Clock::now();
      book(form, Value(rt::ObjectPtr(da)), Value(rt::dateFromYmd(2026, 12, 15)));
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      for (batch.goTop(); !batch.eof(); batch.skip(1)) rows += !rt::trim(batch.fieldGet(mark).text()).empty();
      return took;
    }, seconds);
    const char* failed = !opened ? "the batch window did not open" : rows < kLines ? "not every row was booked" : nullptr;
    if (!endIteration(state, seconds, failed)) break;
  }
  caller->destroy();
}

// "Kasse je Zeile": every cash advance booked into the cash book and marked on its row and line.
void BM_BatchBooking(benchmark::State& state) {
  batchCashBooking(state, [](sv::invoices::RechFF& form, const Value& da, const Value& day) {
    form.STAPzuKASSE(da, day);
  });
}
BENCHMARK(BM_BatchBooking)->UseManualTime()->Unit(benchmark::kMillisecond);

// "Kasse Summe": the sum of every cash advance booked as one expense, the rows and lines marked.
void BM_BatchSum(benchmark::State& state) {
  batchCashBooking(state, [](sv::invoices::RechFF& form, const Value& da, const Value& day) {
    form.STAPsummezuKASSE(da, day);
  });
}
BENCHMARK(BM_BatchSum)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto started = benchdata::startInstallation("benchinvoice");
  if (!started) return 1;
  const fs::path dir = started->dir;
  const auto& boxes = started->boxes;
  addOrders();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& r : boxes->asked)
    if (r.title != Text("Rechnung beenden.") && r.title != Text("Stapelverarbeitung beenden."))
      std::fprintf(stderr, "message: %s\n", r.text.toUtf8().c_str());
  rt::db::areas().closeAll();
  fs::remove_all(dir);
  return 0;
}
