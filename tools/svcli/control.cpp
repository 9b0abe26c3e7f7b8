// svcli control --home DIR --order N [--desktop WxH] [--pdf FILE]: the program's start as svcli
// eval makes it (the desktop of that size when given), then the order control's summary of order
// N on stdout, one line per line of the summary; with --pdf it is printed under the case header
// into FILE instead, as "Übersicht drucken" prints it. Exit 1 when the order is missing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cases/orderkey.h"
#include "invoices/kontrolle.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/texthelpers.h"
#include "svcli.h"

namespace svcli {

namespace {
constexpr const char* kUsage = "usage: svcli control --home DIR --order N [--desktop WxH] [--pdf FILE]\n";

bool parseSize(const std::string& s, int& w, int& h) {
  return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}
}  // namespace

int controlCommand(std::vector<std::string>& args) {
  std::string home, order, pdf;
  int width = 0, height = 0;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& a = args[i];
    if (a == "--home") home = args[i + 1];
    else if (a == "--order") order = args[i + 1];
    else if (a == "--pdf") pdf = args[i + 1];
    else if (a == "--desktop" && parseSize(args[i + 1], width, height)) continue;
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  char* end = nullptr;
  const long number = order.empty() ? -1 : std::strtol(order.c_str(), &end, 10);
  if (args.size() % 2 != 0 || home.empty() || number < 0 || *end != '\0') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  rt::Text pdfPath;
  if (!pdf.empty() && !rt::Text::tryFromUtf8(pdf, pdfPath)) {
    std::fprintf(stderr, "svcli control: character not in code page 850: %s\n", pdf.c_str());
    return 2;
  }
  if (width > 0) {
    rt::ui::ensureApplication();
    rt::ui::setDesktopSize(width, height);
  }
  return runInProgram("control", home, std::nullopt, [&] {
    rt::db::WorkArea& cases = rt::db::areas().current();
    if (!cases.used() || !sv::cases::seekOrder(cases, rt::Value(static_cast<double>(number)))) {
      std::fprintf(stderr, "svcli control: Auftrag %ld gibt es nicht\n", number);
      return false;
    }
    const rt::Text summary = sv::invoices::KontrRech(sv::startup::StrX(rt::Value(static_cast<double>(number)), 6, 0));
    if (!pdf.empty()) {
      rt::lang::setVariable("cLPT", rt::Value("LPTA"));
      rt::lang::setVariable("cDruckerName", rt::Value(pdfPath));
      sv::invoices::KontrDruck(summary);
      return true;
    }
    const std::string out = rt::strTran(summary, rt::Text("\r\n"), rt::Text("\n")).toUtf8() + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return true;
  });
}

}  // namespace svcli
