// svcli rows DATADIR TABLE: a screen or sheet description table as tab-separated text.
// svcli rows --append | --replace DATADIR TABLE < FILE: writes rows given in that form (a header
// of column names, then one line per row); prints "<table> <rows>" and, when the table was added
// to its directory, "<directory> +<table>".
#include <cstdio>
#include <iostream>
#include <iterator>

#include "descriptions/rowtext.h"
#include "svcli.h"

namespace svcli {

int rowsCommand(std::vector<std::string>& args) {
  using namespace sv::descriptions;
  int mode = 0;  // 0 print, 1 append, 2 replace
  std::vector<std::string> rest;
  for (const auto& a : args) {
    if (a == "--append" && mode == 0) mode = 1;
    else if (a == "--replace" && mode == 0) mode = 2;
    else rest.push_back(a);
  }
  if (rest.size() != 2 || rest[0].starts_with("--") || rest[1].starts_with("--")) {
    std::fprintf(stderr, "usage: svcli rows [--append | --replace] DATADIR TABLE\n");
    return 2;
  }
  startSession(rest[0]);
  try {
    if (mode == 0) {
      const std::string text = tableAsText(rest[1]);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const LoadedRows r = loadTableText(rest[1], in, mode == 2);
    std::printf("%s %ld\n", rest[1].c_str(), r.rows);
    if (!r.listedIn.empty()) std::printf("%s +%s\n", r.listedIn.c_str(), rest[1].c_str());
    return 0;
  } catch (const Refusal& r) {
    std::fprintf(stderr, "%s\n", r.message().toUtf8().c_str());
    return 1;
  }
}

}  // namespace svcli
