// svcli draw: a description table drawn as the editor's schematic, one line per box on stdout
// ("x1 y1 x2 y2 fill"), and with --png the schematic as the editor shows it (a page of 770 x 530
// in 308 x 200 pixels).
#include <cstdio>
#include <string>
#include <vector>

#include "descriptions/drawing.h"
#include "rt/db/db.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/presspace.h"
#include "svcli.h"

namespace svcli {
namespace {

constexpr const char* kUsage =
    "usage: svcli draw --data DIR --desc NAME [--from N] [--to M] [--sheet] [--desktop WxH] [--png FILE]\n";

// The defaults stand for every option left out; only data and desc have no usable default, and
// parse refuses to go on without them.
struct Options {
  std::string data, desc, png;
  double from = 0, to = 999;
  bool sheet = false;
  int width = 800, height = 600;
};

// Fills o from left to right, so a repeated option keeps its last value. On false, o may be partly
// filled and must not be used.
bool parse(std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& k = args[i];
    if (k == "--sheet") {
      o.sheet = true;
      continue;
    }
    // Every option but --sheet takes the next argument as its value, even one that starts with
    // dashes.
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    try {
      if (k == "--data") o.data = v;
      else if (k == "--desc") o.desc = v;
      else if (k == "--from") o.from = std::stod(v);
      else if (k == "--to") o.to = std::stod(v);
      else if (k == "--png") o.png = v;
      else if (k == "--desktop") {
        const std::size_t x = v.find('x');
        if (x == std::string::npos) return false;
        // "1024x768" has its x at index 4 and gives 1024 and 768. An empty side, as in "x600",
        // makes stoi throw, which ends as a usage error below.
        o.width = std::stoi(v.substr(0, x));
        o.height = std::stoi(v.substr(x + 1));
        if (o.width <= 0 || o.height <= 0) return false;
      } else return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  return !o.data.empty() && !o.desc.empty();
}

// Both passes of drawCommand come through here, so the printed boxes and the picture get the same
// choice and limits. With --sheet, from and to have no effect.
void draw(sv::descriptions::BoxPainter& p, const Options& o, int area) {
  if (o.sheet) sv::descriptions::zeichnen2(p, area);
  else sv::descriptions::zeichnen(p, area, o.from, o.to);
}

}  // namespace

int drawCommand(std::vector<std::string>& args) {
  Options o;
  if (!parse(args, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  startSession(o.data);
  rt::ui::ensureApplicationOrExit("svcli draw");
  rt::ui::setDesktopSize(o.width, o.height);
  rt::db::AreaGuard area(rt::db::areas().lowestFree());
  if (!rt::db::useArea(false, "", o.desc, "sd", true, true)) {
    std::fprintf(stderr, "svcli draw: %s is in use elsewhere\n", o.desc.c_str());
    return 1;
  }
  // Taken once after the table is opened, so the second pass does not depend on which area is
  // selected by then.
  const int nA = rt::db::areas().selected();
  sv::descriptions::RecordingPainter rec;
  draw(rec, o, nA);
  // Printed before the picture is tried: a failed --png still leaves the boxes on stdout, with
  // exit code 1.
  for (const auto& b : rec.boxes)
    std::printf("%.2f %.2f %.2f %.2f %d\n", b.x1, b.y1, b.x2, b.y2, b.fill);
  if (!o.png.empty()) {
    auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{10, 30}, rt::ui::Size{340, 240});
    auto pane = rt::ui::makeCreated<rt::ui::Static>(dlg->drawingArea(), nullptr, rt::ui::Point{0, 0},
                                                    rt::ui::Size{308, 200});
    auto ps = std::make_shared<rt::ui::PresSpace>(rt::ui::SizeF{770, 530}, 1.0);
    ps->bind(rt::ui::windowDevice(pane));
    // Page units shrink by 308/770 = 0.4 across and 200/530, about 0.38, in height; x 385 lands on
    // pixel 154.
    ps->setViewport({0, 0, 308, 200});
    sv::descriptions::PresSpacePainter painter(*ps);
    draw(painter, o, nA);
    rt::ui::processQtEvents();
    const bool saved = rt::ui::saveWindowImage(pane, o.png);
    // The dialog goes before the result is looked at, so a failed save also cleans up.
    dlg->destroy();
    rt::ui::processQtEvents();
    if (!saved) {
      std::fprintf(stderr, "svcli draw: cannot write %s\n", o.png.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace svcli
