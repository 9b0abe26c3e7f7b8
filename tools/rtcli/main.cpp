// rtcli COMMAND ...: see kCommands.
#include <cstdio>
#include <cstring>
#include <exception>

#include "rt/sys/program.h"
#include "rtcli.h"

namespace rtcli {
namespace {

// Picks the subcommand named by the first argument from one table, which also supplies the usage
// lines, and hands it the remaining arguments. Its return value becomes the exit status. A caught
// exception ends as a message on stderr with status 1, a missing or unknown name as the usage with
// status 2.
const Command kCommands[] = {
    {"eval", "eval [--data DIR] [--edition NAME] TEXT...", &evalCommand},
    {"dump", "dump [--data DIR] TABLE", &dumpCommand},
    {"ntx", "ntx [--data DIR] [--check] [--table TABLE] FILE", &ntxCommand},
    {"print", "print printers | measure FONT TEXT | replay [--printer NAME | --pdf FILE] [--landscape] [--dump-ops] OPSFILE",
     &printCommand},
};

int usage() {
  std::fprintf(stderr, "usage:\n");
  for (const Command& c : kCommands) std::fprintf(stderr, "  rtcli %s\n", c.usage);
  return 2;
}

}  // namespace
}  // namespace rtcli

int main(int argc, char** argv) {
  using namespace rtcli;
  rt::sys::startProgram(argc, argv);
  if (argc < 2) return usage();
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    // argc is at least 2 here, so the range is valid; it is empty when only the name was given.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
      return c.run(args);
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "%s\n", describe(e).c_str());
      return 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "rtcli: %s\n", e.what());
      return 1;
    }
  }
  return usage();
}
