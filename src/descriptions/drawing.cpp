#include "descriptions/drawing.h"

#include <string_view>

#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/events.h"
#include "rt/ui/presentation.h"
#include "rt/ui/presspace.h"
#include "rt/ui/window.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::descriptions {

using rt::Text;
using rt::Value;
namespace db = rt::db;

long long paletteColour(int n) { return n == -255 ? rt::ui::color::SysDialogBg : n; }

void PresSpacePainter::box(double x1, double y1, double x2, double y2, int fill) {
  ps_.setAreaAttrs({paletteColour(fill), rt::ui::gra::PatternSolid});
  ps_.box({x1, y1}, {x2, y2}, rt::ui::gra::OutlineFill);
}

namespace {

// The columns of a row by name; a column the table lacks reads as 0 or blank.
class Row {
 public:
  explicit Row(db::WorkArea& wa) : wa_(wa) {}
  double num(std::string_view name) {
    const int n = wa_.fieldPos(name);
    return n ? wa_.fieldGet(n).num() : 0.0;
  }
  Text text(std::string_view name) {
    const int n = wa_.fieldPos(name);
    if (!n) return {};
    const Value v = wa_.fieldGet(n);
    return v.isText() ? v.text() : Text();
  }

 private:
  db::WorkArea& wa_;
};

// Every row of area nA from the top, with its notifications held and its record kept. The hold is
// one counted suspension, so a pick that suspended the area meanwhile keeps its own.
template <class F>
void walk(int nA, F&& perRow) {
  db::WorkArea& wa = db::areas().area(nA);
  if (!wa.used()) return;
  wa.suspendNotifications();
  const std::uint32_t rec = wa.recNo();
  Row row(wa);
  for (wa.goTop(); !wa.eof(); wa.skip(1)) perRow(row);
  wa.goTo(rec);
  wa.resumeNotifications();
}

bool oneOf(const Text& kind, std::string_view kinds) {
  return kind.size() == 1 && kinds.find(kind.bytes()[0]) != std::string_view::npos;
}

}  // namespace

void zeichnen(BoxPainter& p, int nA, double from, double to) {
  const double nV = sv::dialogs::desktopScale();
  const double nBz = 25 * nV;
  double nBo = 505 * nV;
  double nS = 0, nZ = 0, nZeiF = 0, nZeiT = 0;
  // y of a row's box: entry-like rows count lines down from the top line (a value below 1 is
  // relative to the previous row), the others are scaled pixels.
  auto lineY = [&](double z, double& last, bool counted) {
    if (!counted) last = z * nV;
    else if (z < 1) last = last + nBz * z;
    else last = nBo + nBz - nBz * z;
    return last;
  };
  walk(nA, [&](Row& r) {
    const double pos = r.num("FIELD_POS");
    if (pos < from || pos > to) return;
    const Text kind = rt::rTrim(r.text("FIELD_TYPE"));
    if (oneOf(kind, "AWwg")) {
      nS = nZ = 0;
      nBo = r.num("HOT") * nV - 25 * nV;
    }
    const double yf = lineY(r.num("ZEIF"), nZeiF, oneOf(kind, "CNDLMPT"));
    const double spaf = r.num("SPAF");
    p.box(spaf * nV + nS, yf + nZ, (spaf + r.num("BRF")) * nV + nS, yf + r.num("HOF") * nV + nZ, 0);
    const double yt = lineY(r.num("ZEIT"), nZeiT, oneOf(kind, "CNDLP"));
    const double spat = r.num("SPAT");
    const int fill = kind == Text("P") ? 7 : oneOf(kind, "CNDLM") ? 15 : -2;
    p.box(spat * nV + nS, yt + nZ, (spat + r.num("BRT")) * nV + nS, yt + r.num("HOT") * nV + nZ, fill);
    // An area's own boxes lie at the old origin; the rows after it are placed inside it.
    if (oneOf(kind, "AW")) {
      nS = spat * nV;
      nZ = r.num("ZEIT") * nV;
    }
  });
}

void zeichnen2(BoxPainter& p, int nA) {
  constexpr double kCol = 2.5, kLine = 3.625;
  // The sheet engine's running line and column, when the caller has them.
  const bool callers = rt::lang::variableExists("nZei") && rt::lang::variableExists("nSpa");
  double nZei = callers ? rt::lang::getVariable("nZei").num() : 0;
  double nSpa = callers ? rt::lang::getVariable("nSpa").num() : 0;
  walk(nA, [&](Row& r) {
    const double zeile = r.num("ZEILE"), spalte = r.num("SPALTE");
    nZei = zeile < 1 ? nZei - zeile : zeile;
    nSpa = spalte < 1 ? nSpa - spalte : spalte;
    if (!rt::allTrim(r.text("TEXT")).empty()) {
      p.box(nSpa * kCol, nZei * kLine, nSpa * kCol + 10 * kCol, nZei * kLine + kLine, 2);
      nSpa += 11 * kCol;
    }
    p.box(nSpa * kCol, nZei * kLine, nSpa * kCol + 10 * kCol, nZei * kLine + kLine, 7);
  });
  if (callers) {
    rt::lang::setVariable("nZei", Value(nZei));
    rt::lang::setVariable("nSpa", Value(nSpa));
  }
}

void registerDrawing() {
  auto space = [](const Value& v) { return v.as<rt::ui::PresSpace>(); };
  rt::lang::registerFunction("Zeichnen", [space](rt::Args& a) {
    auto ps = space(a.count() > 0 ? a[0] : Value());
    if (!ps || a.count() < 2 || !a[1].isNumber()) return Value(true);
    PresSpacePainter p(*ps);
    zeichnen(p, static_cast<int>(a[1].num()), a.count() > 2 && a[2].isNumber() ? a[2].num() : 0,
             a.count() > 3 && a[3].isNumber() ? a[3].num() : 999);
    return Value(true);
  });
  rt::lang::registerFunction("Zeichnen2", [space](rt::Args& a) {
    auto ps = space(a.count() > 0 ? a[0] : Value());
    if (!ps || a.count() < 2 || !a[1].isNumber()) return Value(true);
    PresSpacePainter p(*ps);
    zeichnen2(p, static_cast<int>(a[1].num()));
    return Value(true);
  });
}

}  // namespace sv::descriptions
