// sorvanta-setup DIR: creates a new installation in DIR, with the shipped description sources and
// the description tables rebuilt from them.
#include <cstdio>

#include "descriptions/textsources.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/error.h"
#include "startup/installation.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: sorvanta-setup VERZEICHNIS\n");
    return 2;
  }
  rt::lang::registerBuiltins();
  rt::db::installLanguage();
  const sv::startup::InstallResult r = sv::startup::createInstallation(argv[1], [](const std::filesystem::path&) {
    using namespace sv::descriptions;
    const RebuildResult rebuilt =
        rebuildDescriptions({std::string(shippedSource(Half::Screens)), std::string(shippedSource(Half::Sheets))});
    if (!rebuilt.ok)
      throw rt::Error(rt::ErrorCode::Create, "Beschreibungen: " + rebuilt.refusal.message().toUtf8());
  });
  std::fprintf(r.ok ? stdout : stderr, "%s\n", r.message.c_str());
  return r.ok ? 0 : 1;
}
