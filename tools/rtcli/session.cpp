// The session every rtcli subcommand runs in: the runtime as the program sets it up at start.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/errors.h"
#include "rt/value/functions.h"
#include "rtcli.h"

namespace rtcli {

namespace {

// Each library that offers functions to program texts registers them here.
void (*const kRegistrations[])() = {
    &rt::lang::registerBuiltins,
    &rt::db::installLanguage,
};

rt::Text programText(const std::string& utf8) {
  rt::Text t;
  if (!rt::Text::tryFromUtf8(utf8, t)) throw rt::Error(rt::ErrorCode::Argument, "Character not in code page 850", utf8);
  return t;
}

}  // namespace

SessionOptions takeSessionOptions(std::vector<std::string>& args) {
  SessionOptions o;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    std::optional<std::string>* target = a == "--data" ? &o.dataDir : a == "--edition" ? &o.edition : nullptr;
    if (!target) break;
    if (i + 1 >= args.size()) throw rt::Error(rt::ErrorCode::Argument, a + " needs a value");
    *target = args[++i];
  }
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
  return o;
}

void startSession(const SessionOptions& options) {
  using rt::sys::Setting;
  using rt::sys::set;
  set(Setting::DateFormat, rt::Value("dd.mm.yyyy"));
  set(Setting::Century, rt::Value(true));
  set(Setting::Epoch, rt::Value(rt::year(rt::today()) - 98));
  set(Setting::Deleted, rt::Value(true));
  set(Setting::Exclusive, rt::Value(false));
  if (options.edition) rt::sys::setEditionName(programText(*options.edition));
  if (options.dataDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*options.dataDir, ec))
      throw rt::Error(rt::ErrorCode::Open, "Data directory does not exist", *options.dataDir);
    std::string dir = *options.dataDir;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    set(Setting::Default, rt::Value(programText(dir)));
  }
  for (auto reg : kRegistrations) reg();
  // Said, never mended: the tool reads and leaves a damaged table as it is.
  rt::db::setDamagedTableHandler([](const rt::Error& e, bool) -> std::optional<bool> {
    std::fprintf(stderr, "rtcli: %s\n", e.what());
    return false;
  });
  // A journal completed without a missing file, or set aside as one that can never be completed,
  // is said on stderr; the command goes on.
  rt::db::setUnfinishedSaveReporter(
      [](const rt::Error& e) { std::fprintf(stderr, "rtcli: %s\n", rt::ui::errorText(e).toUtf8().c_str()); });
}

std::string display(const rt::Value& v) { return rt::lang::displayValue(v); }

std::string describe(const rt::Error& e) { return rt::lang::describeError(e); }

}  // namespace rtcli
