// The session every svcli subcommand runs in.
#include <filesystem>

#include "app/registry.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/startup.h"
#include "svcli.h"

namespace svcli {

// Applies the settings and sets up the engines, then makes dataDir the default directory, and
// registers the program's functions last, so a rejected directory throws before registration.
void startSession(const std::string& dataDir) {
  using rt::sys::Setting;
  using rt::sys::set;
  set(Setting::DateFormat, rt::Value("dd.mm.yyyy"));
  set(Setting::Century, rt::Value(true));
  set(Setting::Epoch, rt::Value(rt::year(rt::today()) - 98));
  set(Setting::Deleted, rt::Value(true));
  set(Setting::Exclusive, rt::Value(false));
  sv::startup::setUpEngines();
  if (!dataDir.empty()) {
    std::error_code ec;
    // With ec passed, a path that cannot be examined counts as no directory instead of throwing a
    // filesystem_error.
    if (!std::filesystem::is_directory(dataDir, ec))
      throw rt::Error(rt::ErrorCode::Open, "Data directory does not exist", dataDir);
    std::string dir = dataDir;
    // "data" becomes "data/"; back() is valid because dataDir is not empty here.
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    rt::Text t;
    if (!rt::Text::tryFromUtf8(dir, t)) throw rt::Error(rt::ErrorCode::Argument, "Character not in code page 850", dir);
    set(Setting::Default, rt::Value(t));
  }
  sv::app::registerAll();
}

}  // namespace svcli
