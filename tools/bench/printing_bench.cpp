// One sheet print request up to the preview: the loading of a 300-row sheet (printer codes,
// parameter table, description with field and expression rows) and its preview rendering into
// three recorded pages, texts measured on the PDF printer. The goal: under 30 ms. And a sheet whose
// order-lines report prints 500 lines over ten pages.
//   bench_printing [benchmark flags]     (an installation in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/registry.h"
#include "printing/preview.h"
#include "printing/sheetload.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/events.h"
#include "rt/ui/presspace.h"
#include "startup/installation.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

fs::path gDir;

void put(rt::db::WorkArea& w, const char* field, const Value& v) { w.fieldPut(w.fieldPos(field), v); }

// The sheet: 300 rows, a page change after every hundred; texts, amounts, field and expression
// rows by turns, each half a line below the previous one.
void makeSheet(const fs::path& data) {
  const std::string path = (data / "bl_x.dbf").string();
  rt::db::createTable(path, sv::startup::layoutOf(sv::startup::sheetTemplate()));
  rt::db::AreaGuard g(40);
  rt::db::useArea(false, "", path, {}, false);
  rt::db::WorkArea& w = rt::db::areas().current();
  for (int i = 1; i <= 300; ++i) {
    w.append();
    const bool page = i == 101 || i == 201;
    put(w, "seite", Value(page ? "B" : ""));
    put(w, "zeile", Value(page ? 3.0 : -0.6));
    put(w, "spalte", Value(page ? 5 : 5 + i % 3));
    put(w, "tfont", Value(1 + i % 3));
    switch (i % 4) {
      case 0:
        put(w, "na", Value("f"));
        put(w, "bereich", Value("1"));
        put(w, "feld", Value("name"));
        put(w, "ffont", Value(2));
        break;
      case 1:
        put(w, "na", Value("v"));
        put(w, "bereich", Value("v"));
        put(w, "feld", Value(Text::fromUtf8("\"Zeile \" + Str(" + std::to_string(i) + ", 3)")));
        put(w, "ffont", Value(1));
        break;
      case 2:
        put(w, "na", Value("t"));
        put(w, "text", Value("Betrag:"));
        put(w, "feld", Value("&nGS"));
        put(w, "ffont", Value(1));
        break;
      default:
        put(w, "na", Value("t"));
        put(w, "text", Value(Text::fromUtf8("Leistung " + std::to_string(i) + " laut Auftrag")));
    }
  }
  w.close();
  const std::string params = (data / "bl_xp.dbf").string();
  rt::db::createTable(params, sv::startup::layoutOf(sv::startup::sheetTemplate()));
  rt::db::useArea(false, "", params, {}, false);
  w.append();
  put(w, "seite", Value("P"));
  put(w, "prompt", Value("Anzahl Drucke:"));
  put(w, "text", Value("1"));
  put(w, "feld", Value("cAnz"));
  w.close();
}

// The order-lines report: 500 lines of one order under a header, the interim sum, the
// continuation header and the carry-over at every page end (cZeiMax 60: ten pages).
void makeReportSheet(const fs::path& data) {
  rt::db::WorkArea& lines = rt::db::areas().area(3);
  for (int i = 1; i <= 500; ++i) {
    lines.append();
    put(lines, "auftrnr", Value(4711));
    put(lines, "kennz", Value("1"));
    put(lines, "zeile", Value(Text::fromUtf8(std::to_string(i % 100))));
    put(lines, "rn", Value("0"));
    put(lines, "bezeich", Value(Text::fromUtf8("Leistung " + std::to_string(i))));
    put(lines, "menge", Value(i % 4));
    put(lines, "betrag", Value(10.5 * (i % 7 + 1)));
    put(lines, "mwst_schl", Value(i % 2 ? "3" : "1"));
    lines.commit();
    lines.unlock();
  }
  struct Row {
    const char *seite, *na, *text;
    double tfont;
    const char *bereich, *feld;
    double ffont, zeile, spalte;
  };
  const auto table = [](const fs::path& path, std::initializer_list<Row> rows) {
    rt::db::createTable(path.string(), sv::startup::layoutOf(sv::startup::sheetTemplate()));
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", path.string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    for (const Row& r : rows) {
      w.append();
      put(w, "seite", Value(r.seite));
      put(w, "na", Value(r.na));
      put(w, "text", Value(Text::fromUtf8(r.text)));
      put(w, "tfont", Value(r.tfont));
      put(w, "bereich", Value(r.bereich));
      put(w, "feld", Value(r.feld));
      put(w, "ffont", Value(r.ffont));
      put(w, "zeile", Value(r.zeile));
      put(w, "spalte", Value(r.spalte));
    }
    w.close();
  };
  table(data / "bl_r.dbf", {{"", "t", "Rechnung", 3, "", "", 0, 5, 5},
                            {"r", "1", "", 0, "3", "bezeich", 1, -1, 5},
                            {"r", "t", "", 0, "3", "menge", 1, 0, 40},
                            {"R", "1", "", 0, "3", "betrag", 1, 0, 60},
                            {"2", "Z", "", 0, "", "", 0, 3, 5},
                            {"2", "t", "Rechnung (Fortsetzung)", 3, "", "", 0, 0, 5},
                            {"", "t", "Summe", 3, "", "&nS1", 1, -2, 5}});
  table(data / "bl_rp.dbf", {{"P", "t", "60", 0, "", "cZeiMax", 0, 1, 0}});
}

void setUp() {
  rt::ui::ensureApplication();
  gDir = fs::temp_directory_path() / ("sv_bench_printing_" + std::to_string(::getpid()));
  fs::remove_all(gDir);
  rt::sys::setStartDirectory(gDir);
  sv::app::registerAll();
  sv::startup::setUpEngines();
  if (!sv::startup::createInstallation(gDir).ok) std::abort();
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  sv::startup::DATEI("1111111");
  rt::db::areas().select(1);
  rt::db::WorkArea& best = rt::db::areas().area(1);
  best.append();
  put(best, "auftrnr", Value(4711));
  put(best, "name", Value("Muster"));
  best.commit();
  best.unlock();
  rt::lang::setVariable("cDruckerName", Value("PDF"));
  makeSheet(gDir / sv::startup::kDataDirectory);
  makeReportSheet(gDir / sv::startup::kDataDirectory);
}

void BM_LoadLayOutAndRecord(benchmark::State& state) {
  auto ps = std::make_shared<rt::ui::RecordingPresSpace>(rt::ui::SizeF{2100, 2970}, 254.0 / 72);
  const Value segments = Value::array();
  for (auto _ : state) {
    sv::printing::SheetRequest r(sv::printing::SheetCall{Text("bl_x"), {}, {}, nullptr, {}});
    sv::printing::Vorschau_Ausgabe(Value(ps), segments, r.aBlattG(), Value("O"), r.aSchrift(), Value(1));
    if (segments.arr().size() != 3) state.SkipWithError("not three pages");
  }
}
BENCHMARK(BM_LoadLayOutAndRecord)->Unit(benchmark::kMillisecond);

// The goal: under 100 ms.
void BM_OrderLinesReport(benchmark::State& state) {
  auto ps = std::make_shared<rt::ui::RecordingPresSpace>(rt::ui::SizeF{2100, 2970}, 254.0 / 72);
  const Value segments = Value::array();
  rt::db::areas().area(1).goTop();
  for (auto _ : state) {
    sv::printing::SheetRequest r(sv::printing::SheetCall{Text("bl_r"), {}, {}, nullptr, {}});
    sv::printing::Vorschau_Ausgabe(Value(ps), segments, r.aBlattG(), Value("O"), r.aSchrift(), Value(1));
    if (segments.arr().size() != 10) state.SkipWithError("not ten pages");
  }
}
BENCHMARK(BM_OrderLinesReport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rt::db::areas().closeAll();
  fs::remove_all(gDir);
  return 0;
}
