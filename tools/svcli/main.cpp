// svcli COMMAND ...: see kCommands.
#include <cstdio>
#include <cstring>
#include <exception>

#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "svcli.h"

namespace svcli {
namespace {

// Runs the subcommand named by the first argument with the arguments after it and returns its
// result as the exit code. The usage text is printed from the same table, so a new row is both
// callable and listed. A row with a null run is listed only.
const Command kCommands[] = {
    {"help", "help", nullptr},
    {"rebuild", "rebuild [--shipped] DATADIR", &rebuildCommand},
    {"export", "export [--screens | --sheets] DATADIR", &exportCommand},
    {"rows", "rows [--append | --replace] DATADIR TABLE", &rowsCommand},
    {"form", "form --data DIR --desc NAME [--from N] [--to M] [--desktop WxH] [--table T] [--area A] [--size WxH] [--farbebg C] [--fancy P] [--let NAME=TEXT]... [--run TEXT]... [--show S] [--keys K,K,...] [--answers N,N,...] [--hover CARGO [--rest S]] | form --data DIR --mwin [--mwin-ok] --table T ...", &formCommand},
    {"print",
     "print --data DIR (--sheet NAME [--order N]... [--param NAME=VALUE]... [--cancel] [--preview [--keys K,K,...]] "
     "| --notes FILE) "
     "[--printer NAME | --pdf FILE] [--dump-ops] [--landscape]",
     &printCommand},
    {"eval", "eval --home DIR [--edition NAME] [--printing] TEXT...", &evalCommand},
    {"draw", "draw --data DIR --desc NAME [--from N] [--to M] [--sheet] [--desktop WxH] [--png FILE]", &drawCommand},
    {"control", "control --home DIR --order N [--desktop WxH] [--pdf FILE]", &controlCommand},
};

int usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  svcli %s\n", c.usage);
  return 2;
}

}  // namespace
}  // namespace svcli

int main(int argc, char** argv) {
  using namespace svcli;
  rt::sys::startProgram(argc, argv);
  if (argc < 2) return usage();
  for (const Command& c : kCommands) {
    // The null check lets "svcli help" run through the loop like an unknown name, so it too prints
    // the usage and exits with 2.
    if (std::strcmp(argv[1], c.name) != 0 || !c.run) continue;
    // Program and subcommand names are dropped: "svcli rows DIR T" passes {"DIR", "T"}.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
      return c.run(args);
    } catch (const rt::Error& e) {
      // Reached only by errors the subcommand lets escape; printCommand catches rt::Error itself
      // and returns 2 instead of 1.
      std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
      return 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "svcli: %s\n", e.what());
      return 1;
    }
  }
  return usage();
}
