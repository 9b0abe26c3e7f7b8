// svcli export [--screens | --sheets] DATADIR: writes "s_.toz" and "bl_.toz" (or only one) from
// the tables their directories list. Prints "<source> <lines>" per source written; directory
// rows that name no description table are reported on stderr.
#include <cstdio>

#include "descriptions/textsources.h"
#include "svcli.h"

namespace svcli {

int exportCommand(std::vector<std::string>& args) {
  bool screens = true, sheets = true;
  std::vector<std::string> rest;
  int chosen = 0;
  for (const auto& a : args) {
    if (a == "--screens") sheets = false, ++chosen;
    else if (a == "--sheets") screens = false, ++chosen;
    else rest.push_back(a);
  }
  if (chosen > 1 || rest.size() != 1 || rest[0].starts_with("--")) {
    std::fprintf(stderr, "usage: svcli export [--screens | --sheets] DATADIR\n");
    return 2;
  }
  startSession(rest[0]);
  const sv::descriptions::ExportResult r = sv::descriptions::exportTextSources(screens, sheets);
  for (const auto& w : r.warnings) std::fprintf(stderr, "%s\n", w.toUtf8().c_str());
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", r.refusal.message().toUtf8().c_str());
    return 1;
  }
  for (const auto& s : r.sources) std::printf("%s %ld\n", s.name.c_str(), s.rows);
  return 0;
}

}  // namespace svcli
