// One sheet print request up to the preview: the loading of a 300-row sheet (printer codes,
// parameter table, description with field and expression rows) and its preview rendering into
// three recorded pages, texts measured on the PDF printer. The goal: under 30 ms. A sheet whose
// order-lines report prints 500 lines over ten pages. And the preview's redraw of a page.
//   bench_printing [benchmark flags]     (an installation in a new directory under $TMPDIR)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/registry.h"
#include "printing/preview.h"
#include "printing/sheetload.h"
#include "printing/xbppreview.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/dialog.h"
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

// A full-page letterhead: 300 dpi A4 (2480 x 3508), white with a dark band and rules, as a BMP.
void writeLetterhead(const fs::path& file) {
  const int w = 2480, h = 3508, row = (w * 3 + 3) / 4 * 4;
  std::string bmp(54 + static_cast<std::size_t>(row) * h, '\xff');
  const auto u32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  u32(2, static_cast<std::uint32_t>(bmp.size()));
  u32(6, 0);
  u32(10, 54);
  u32(14, 40);
  u32(18, w);
  u32(22, h);
  u32(26, 1 | (24 << 16));
  u32(30, 0);
  u32(34, static_cast<std::uint32_t>(row) * h);
  u32(38, 11811);
  u32(42, 11811);
  u32(46, 0);
  u32(50, 0);
  for (int y = 0; y < h; ++y) {
    // Rows run bottom up: the band at the top, a rule every 300 rows.
    const bool dark = y > h - 400 || y % 300 == 0;
    if (!dark) continue;
    for (int x = 0; x < w; ++x) bmp[54 + static_cast<std::size_t>(y) * row + x * 3 + 1] = '\x40';
  }
  std::ofstream(file, std::ios::binary).write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
}

// The preview redrawing a page (a zoom or scroll step, a repaint): white, frame, the full-page
// letterhead and the page's segment, 600 pixels wide. The goal: under 30 ms.
void BM_PreviewRedraw(benchmark::State& state) {
  writeLetterhead(gDir / sv::startup::kDataDirectory / "kopf.bmp");
  rt::ui::setDesktopSize(800, 600);
  rt::lang::setVariable("lVor", Value(true));
  rt::db::areas().area(1).goTop();
  sv::printing::SheetRequest r(sv::printing::SheetCall{Text("bl_x"), {}, {}, nullptr, {}});
  rt::lang::setVariable("cBriefKopf", Value("kopf"));
  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{10, 30}, rt::ui::Size{640, 960});
  auto view = sv::printing::XbpPreview::make(dlg->drawingArea(), dlg, {0, 0}, {600, 400});
  view->aBlatt = r.aBlattG();
  view->cCP = Value("O");
  view->aSchrift = r.aSchrift();
  view->drawBlock = Value(rt::makeBlock([](rt::Args& a) -> Value {
    return sv::printing::Vorschau_Ausgabe(a[0], a[3], a[4], a[5], a[6], a[7]);
  }));
  view->create();
  if (view->numPages() != 3) state.SkipWithError("not three pages");
  for (auto _ : state) view->drawPage();
  dlg->destroy();
  rt::ui::processQtEvents();
  rt::ui::clearAppEvents();
}
BENCHMARK(BM_PreviewRedraw)->Unit(benchmark::kMillisecond);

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
