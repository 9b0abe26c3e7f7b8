// The article pick by text (ArtikelSuch) over 20,000 articles of a new installation, from the call
// to the list showing its first rows and back after Esc: a text in every tenth article, one in
// only the last article, and one in none (both of these read the whole table). The goal: under
// 0.2 s each.
//   bench_articles [benchmark flags]     (data in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "benchdata.h"
#include "dialogs/ozdialogv.h"
#include "invoices/artikel.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

constexpr long kArticles = 20000;
const char* const kWords[] = {"Sarg", "Urne", "Kranz", "Gebinde", "Decke", "Kissen", "Grabkreuz", "Kerze", "Trauerkarte",
                              "Überführung"};

void addArticles() {
  rt::db::AreaGuard guard(6);
  rt::db::WorkArea& art = rt::db::areas().current();
  const int nr = art.fieldPos("art_lei"), bez = art.fieldPos("bez"), price = art.fieldPos("vk_preiseu");
  for (long i = 1; i <= kArticles; ++i) {
    art.append();
    art.fieldPut(nr, Value(Text::fromUtf8(std::to_string(100000 + i).substr(0, 6))));
    const std::string text = i == kArticles ? "Einzelstück aus Nussbaum" : std::string(kWords[i % 10]) + " Modell " + std::to_string(i);
    art.fieldPut(bez, Value(Text::fromUtf8(text)));
    art.fieldPut(price, Value(static_cast<double>(i % 5000)));
  }
  art.commit();
  art.unlock();
}

void BM_ArtikelSuchByText(benchmark::State& state) {
  static const char* const texts[] = {"Kranz", "Einzelstück", "nirgends"};
  const char* wanted = texts[state.range(0)];
  state.SetLabel(wanted);
  auto caller = benchdata::callerDialog();
  auto da = caller->drawingArea();
  // The article dialog's text entry, as typed into.
  auto entry = rt::ui::makeCreated<rt::ui::Sle>(da, nullptr, rt::ui::Point{10, 10}, rt::ui::Size{100, 24});
  entry->setData(Value(Text::fromUtf8(wanted)));
  rt::lang::PrivateFrame frame;
  frame.declare("oSle0", Value(rt::ObjectPtr(entry)));
  std::string first;
  // The list's loop waits for the user once it shows: its first rows are read, then Esc.
  rt::ui::setTypist([&] {
    for (const auto& w : rt::ui::appDesktop()->childList())
      if (auto list = std::dynamic_pointer_cast<sv::dialogs::OZDialog>(w); list && list != caller && !list->isDestroyed())
        for (const auto& c : list->drawingArea()->childList())
          if (auto b = std::dynamic_pointer_cast<rt::ui::Browse>(c)) {
            b->forceStable();
            first = b->cellText(1, 2).toUtf8();
          }
    rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Esc), {}, rt::ui::appFocus());
    return true;
  });
  for (auto _ : state) {
    first.clear();
    sv::invoices::ArtikelSuch(Value(rt::ObjectPtr(da)), Value(Text("bez")));
    state.PauseTiming();
    const bool found = first.find(wanted) != std::string::npos;
    if (found != (state.range(0) < 2)) state.SkipWithError(("the list's first row: " + first).c_str());
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    state.ResumeTiming();
  }
  rt::ui::setTypist({});
  caller->destroy();
}
BENCHMARK(BM_ArtikelSuchByText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const auto started = benchdata::startInstallation("bencharticles");
  if (!started) return 1;
  const fs::path dir = started->dir;
  const auto& boxes = started->boxes;
  addArticles();
  rt::db::areas().select(6);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& r : boxes->asked) std::fprintf(stderr, "message: %s\n", r.text.toUtf8().c_str());
  rt::db::areas().closeAll();
  fs::remove_all(dir);
  return 0;
}
