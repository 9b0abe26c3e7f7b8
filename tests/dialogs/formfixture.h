#pragma once
// Forms built from fixture descriptions: a temporary data directory (the default directory and
// start directory of the runtime), a description table of the screen template filled from rows
// written in the test, and a plain dialog whose drawing area hosts the form.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dialogff.h"
#include "guifixture.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/dialog.h"
#include "startup/schema.h"

namespace sv::dialogs::test {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

// One description row; unset columns are blank or 0.
struct R {
  const char* type = "";
  double pos = 1;
  const char* name = "";
  double len = 0, dec = 0, spaf = 0, zeif = 0, brf = 0, hof = 0, spat = 0, zeit = 0, brt = 0, hot = 0;
  bool tab = false;
  const char* zahl = "";
  const char* text = "";
};

// Writes a description table of the screen template (leaving out the named columns).
inline void writeDescription(const std::string& name, const std::vector<R>& rows,
                             const std::vector<std::string>& without = {}) {
  std::vector<rt::db::FieldDesc> fields;
  for (const auto& f : sv::startup::screenTemplate().fields) {
    bool skip = false;
    for (const auto& w : without) skip = skip || rt::namesEqual(w, f.name);
    if (!skip) fields.push_back({f.name, f.type, f.len, f.dec});
  }
  rt::db::createTable(name, rt::db::Layout(fields));
  const int old = rt::db::areas().selected();
  rt::db::useArea(true, "", name, "fill", false);
  rt::db::WorkArea& wa = rt::db::areas().current();
  const auto put = [&](const char* field, const Value& v) {
    if (int n = wa.fieldPos(field)) wa.fieldPut(n, v);
  };
  for (const R& r : rows) {
    wa.append();
    put("field_name", Value(Text(r.name)));
    put("field_type", Value(Text(r.type)));
    put("field_len", Value(r.len));
    put("field_dec", Value(r.dec));
    put("field_pos", Value(r.pos));
    put("spaf", Value(r.spaf));
    put("zeif", Value(r.zeif));
    put("brf", Value(r.brf));
    put("hof", Value(r.hof));
    put("spat", Value(r.spat));
    put("zeit", Value(r.zeit));
    put("brt", Value(r.brt));
    put("hot", Value(r.hot));
    put("tab_stop", Value(r.tab));
    put("zahl_form", Value(Text(r.zahl)));
    put("text", Value(Text(r.text)));
    put("fname", Value(Text(name.c_str())));
  }
  wa.close();
  rt::db::areas().select(old);
}

class FormTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    static int counter = 0;
    dir = fs::temp_directory_path() / ("sv_forms_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    oldStart = rt::sys::startDirectory();
    rt::sys::setStartDirectory(dir);
    rt::sys::set(rt::sys::Setting::Default, Value(Text::fromUtf8(dir.string() + "/")));
    rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    rt::sys::set(rt::sys::Setting::Deleted, Value(true));
    rt::lang::declarePublic("nV", Value(1));
    rt::lang::declarePublic("cFarbeBG", Value(Text("1")));
    registerFormClasses();
    rt::db::areas().select(1);
    reports.clear();
    setBuildReporter([this](const DialogFF&, const std::vector<SkippedRow>& s) {
      for (const auto& r : s) reports.push_back(r.line.toUtf8());
    });
  }
  void TearDown() override {
    setBuildReporter(nullptr);
    if (host) host->destroy();
    host.reset();
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::db::areas().closeAll();
    rt::db::areas().select(1);
    rt::sys::resetSettings();
    rt::sys::setStartDirectory(oldStart);
    GuiTest::TearDown();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The hosting dialog: its drawing area is clientHeight high, its cargo the dialog.
  std::shared_ptr<rt::ui::IWindow> makeHost(int clientHeight = 400, int clientWidth = 600) {
    const auto fm = rt::ui::frameMetrics();
    host = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{10, 10},
                                               rt::ui::Size{clientWidth + 2 * fm.border, clientHeight + fm.title + fm.border});
    host->drawingArea()->cargo = Value(host);
    return host->drawingArea();
  }

  // Builds rows from..to of the description "s_t" (written from rows) into a new host.
  std::shared_ptr<DialogFF> build(const std::vector<R>& rows, double from = 1, double to = 299,
                                  int clientHeight = 400, const Text& fancy = {}) {
    writeDescription("s_t", rows);
    return buildExisting("s_t", from, to, clientHeight, fancy);
  }
  std::shared_ptr<DialogFF> buildExisting(const Text& desc, double from = 1, double to = 299,
                                          int clientHeight = 400, const Text& fancy = {}) {
    auto da = makeHost(clientHeight);
    FormArgs a;
    a.parent = da;
    a.owner = host;
    a.nBz = 25 * rt::lang::getVariable("nV").num();
    a.desc = desc;
    a.from = from;
    a.to = to;
    a.area = rt::db::areas().selected();
    auto form = DialogFF::make(a);
    form->Fancy = Value(fancy);
    form->create(a);
    return form;
  }

  fs::path dir, oldStart;
  std::shared_ptr<rt::ui::Dialog> host;
  std::vector<std::string> reports;
};

// The windows of a form list, in list order.
inline std::vector<rt::ui::WindowPtr> windows(const Value& list) {
  std::vector<rt::ui::WindowPtr> out;
  if (list.isArray())
    for (const auto& v : list.arr()) out.push_back(v.as<rt::ui::Window>());
  return out;
}

}  // namespace sv::dialogs::test
