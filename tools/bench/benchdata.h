#pragma once
// Bench data in a new installation: the installation made and started, tables filled row by row at
// full speed (setup, not measured), their index files written, and the standard work areas opened
// as the program opens them.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/registry.h"
#include "descriptions/textsources.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/installation.h"
#include "startup/schema.h"
#include "startup/startup.h"

namespace benchdata {

namespace fs = std::filesystem;
using rt::Value;

// Replaces a new installation's empty table by rows made field by field (setup, not measured).
inline void fill(const fs::path& file, long rows, const std::function<void(long, std::map<std::string, Value>&)>& row) {
  rt::db::useArea(true, "", file.string(), "fill", false);
  const rt::db::Layout layout = rt::db::areas().current().table().layout();
  rt::db::areas().current().close();
  std::string head;
  {
    std::ifstream in(file, std::ios::binary);
    char fixed[32];
    in.read(fixed, 32);
    const int headLen = static_cast<unsigned char>(fixed[8]) | static_cast<unsigned char>(fixed[9]) << 8;
    head.assign(fixed, 32);
    head.resize(static_cast<std::size_t>(headLen));
    in.read(head.data() + 32, headLen - 32);
  }
  for (int i = 0; i < 4; ++i) head[4 + static_cast<std::size_t>(i)] = static_cast<char>(rows >> (8 * i));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  std::string buf;
  std::map<std::string, Value> values;
  for (long r = 1; r <= rows; ++r) {
    values.clear();
    row(r, values);
    std::string rec = layout.blankRecord();
    for (const auto& [name, v] : values) {
      const rt::db::FieldDesc& f = layout.at(layout.find(name));
      rt::db::encodeField(f, v, rec.data() + f.offset);
    }
    buf += rec;
    if (buf.size() > (8u << 20)) {
      out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
      buf.clear();
    }
  }
  buf += '\x1A';
  out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
}

inline void reindex(const char* table) {
  const sv::startup::TableDef* def = sv::startup::findTable(table);
  rt::db::useArea(true, "", table, "", false);
  for (const auto& ix : def->indexes)
    rt::db::areas().current().createIndex(rt::db::indexPath(ix.file), ix.tag ? ix.tag : "", rt::Text(ix.key), {}, false);
  rt::db::areas().current().close();
}

// A data set of `cases` cases, two policies and ten invoice lines each, their indexes written.
// The order numbers are not in record order; the cases died over the year 2004 in record order.
inline void fillCases(const fs::path& dir, long cases) {
  std::mt19937 rng(42);
  std::vector<long> numbers(static_cast<std::size_t>(cases));
  for (long i = 0; i < cases; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(numbers.begin(), numbers.end(), rng);  // order numbers not in record order
  const fs::path data = dir / "daten";
  fill(data / "best.dbf", cases, [&](long r, auto& v) {
    v["auftrnr"] = Value(numbers[static_cast<std::size_t>(r - 1)]);
    v["name"] = Value(rt::Text::fromUtf8("Müller " + std::to_string(rng() % 1000)));
    v["vorname"] = Value("Hans");
    v["strasse"] = Value(rt::Text::fromUtf8("Hauptstraße " + std::to_string(rng() % 200)));
    v["ansp_name"] = Value(rt::Text::fromUtf8("Schäfer " + std::to_string(rng() % 1000)));
    static const char* bearer[] = {"j", "J", "n", " "};
    v["traeger"] = Value(bearer[rng() % 4]);
    v["beerd_dat"] = Value(rt::dateFromYmd(2004, 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28)));
    // Cases come in the order they died, over the year 2004.
    v["gestorben"] = Value(rt::Date{rt::dateFromYmd(2004, 1, 1).jd + static_cast<std::int32_t>(r * 365 / cases)});
  });
  fill(data / "vv.dbf", 2 * cases, [&](long r, auto& v) {
    v["auftrnr"] = Value(1 + (r - 1) / 2);
    v["bez_betrag"] = Value(static_cast<double>(rng() % 500000) / 100.0);
    v["bez_betreu"] = Value(static_cast<double>(rng() % 500000) / 100.0);
  });
  fill(data / "auftr.dbf", 10 * cases, [&](long r, auto& v) {
    v["auftrnr"] = Value(1 + (r - 1) / 10);
    v["kennz"] = Value(rng() % 2 ? "1" : "2");
    v["zeile"] = Value(rt::str(Value(1 + (r - 1) % 10), 2, 0));
    static const char* parts[] = {" ", "0", "1", "2", "3", "4"};
    v["rn"] = Value(parts[rng() % 6]);
    v["betrag"] = Value(static_cast<double>(rng() % 100000) / 100.0);
    v["betrageu"] = Value(static_cast<double>(rng() % 100000) / 100.0);
    v["zugr_z_st"] = Value(rt::str(Value(1000 + static_cast<double>(rng() % 50)), 4, 0));
  });
  for (const char* t : {"best", "vv", "auftr"}) reindex(t);
}

// The standard work areas as the program opens them, for several workstations.
inline void openStandardAreas() {
  rt::db::areas().closeAll();
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  // As at the program's start: the journal its saves reuse is made here.
  sv::startup::RecoverSaves();
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  rt::sys::set(rt::sys::Setting::DateFormat, Value("dd.mm.yyyy"));
  rt::sys::set(rt::sys::Setting::Century, Value(true));
  sv::startup::DATEI("1111111");
  rt::db::areas().select(1);
}

// A new installation in a new directory under $TMPDIR (named from prefix), started as the program
// starts for several workstations, offscreen on an 800 x 600 desktop with scripted boxes, its
// descriptions built from the shipped text sources. nullopt, said on stderr, when it cannot be.
struct Started {
  fs::path dir;
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes;
};
inline std::optional<Started> startInstallation(const char* prefix) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*=false", 0);
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  Started s{::mkdtemp(tmpl.data()), std::make_shared<rt::ui::ScriptedBoxes>()};
  rt::ui::ensureApplication();
  rt::ui::setDesktopSize(800, 600);
  rt::ui::setBoxService(s.boxes);
  rt::sys::setStartDirectory(s.dir);
  sv::app::registerAll();
  const auto made = sv::startup::createInstallation(s.dir);
  if (!made.ok) {
    std::fprintf(stderr, "%s\n", made.message.c_str());
    return std::nullopt;
  }
  rt::sys::set(rt::sys::Setting::Default, Value(rt::Text::fromUtf8((s.dir / "daten").string() + "/")));
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  sv::startup::RecoverSaves();
  sv::startup::EUROV();
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
  sv::startup::DATEI("1111111");
  using sv::descriptions::Half;
  if (!sv::descriptions::rebuildDescriptions({std::string(sv::descriptions::shippedSource(Half::Screens)),
                                              std::string(sv::descriptions::shippedSource(Half::Sheets))})
           .ok) {
    std::fprintf(stderr, "the shipped descriptions could not be built\n");
    return std::nullopt;
  }
  return s;
}

// The dialog an entry function is called from: its drawing area, with the dialog as cargo, is the
// caller's oDlg1.
inline std::shared_ptr<sv::dialogs::OZDialog> callerDialog() {
  auto caller = sv::dialogs::OZDialog::make({.pos = rt::ui::Point{5, 30}, .size = rt::ui::Size{600, 400}});
  caller->create();
  caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
  return caller;
}

}  // namespace benchdata
