// Fuzz target: one input is one program text, compiled and run with every built-in function. A
// syntax or runtime error is the expected answer to a bad text; a crash, a sanitizer report, an
// exception other than the runtime's error, a hang or a huge allocation is a finding.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/value/settings.h"

namespace {
std::string gScratch;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Files the texts write stay in a scratch start directory; waits take no time.
  std::string tmpl = (std::filesystem::temp_directory_path() / "sorvanta-fuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  gScratch = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(gScratch, ec);
  });
  rt::sys::setStartDirectory(tmpl);
  rt::sys::setDrivesRoot(tmpl);
  rt::sys::setClock(std::make_shared<rt::sys::FakeClock>());
  rt::lang::registerBuiltins();
  rt::lang::setCompileCacheLimit(64);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rt::Text text = rt::Text::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
  {
    rt::lang::ErrorsToCaller direct;
    rt::lang::PrivateFrame frame;
    try {
      rt::lang::evaluate(text);
    } catch (const rt::Error&) {
    }
  }
  // Settings and variables a text changed do not reach the next one.
  rt::lang::resetVariables();
  rt::sys::resetSettings();
  rt::sys::clearDataDirectories();
  return 0;
}
