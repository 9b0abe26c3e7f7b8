// svcli rebuild [--shipped] DATADIR: the description tables (and missing directories) from the
// text sources of DATADIR; with --shipped from the sources the program ships, which are written
// into DATADIR as well. Prints "<table> <rows>" per table written, then "<directory> <rows>" per
// directory created.
#include <cstdio>

#include "descriptions/textsources.h"
#include "svcli.h"

namespace svcli {

int rebuildCommand(std::vector<std::string>& args) {
  using namespace sv::descriptions;
  bool shipped = false;
  std::vector<std::string> rest;
  for (const auto& a : args) {
    if (a == "--shipped") shipped = true;
    else rest.push_back(a);
  }
  if (rest.size() != 1 || rest[0].starts_with("--")) {
    std::fprintf(stderr, "usage: svcli rebuild [--shipped] DATADIR\n");
    return 2;
  }
  startSession(rest[0]);
  RebuildInput in;
  if (shipped) {
    in.screens = std::string(shippedSource(Half::Screens));
    in.sheets = std::string(shippedSource(Half::Sheets));
  }
  const RebuildResult r = rebuildDescriptions(in);
  if (!r.ok) {
    std::fprintf(stderr, "%s\n", r.refusal.message().toUtf8().c_str());
    return 1;
  }
  for (const auto& t : r.tables) std::printf("%s %ld\n", t.name.c_str(), t.rows);
  for (const auto& d : r.directories) std::printf("%s %ld\n", d.name.c_str(), d.rows);
  return 0;
}

}  // namespace svcli
