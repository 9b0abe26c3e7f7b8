// sorvanta-setup DIR: creates a new installation in DIR, with the shipped description sources, the
// description tables rebuilt from them, the tool tips and the operating notes.
#include <cstdio>

#include "descriptions/helptexts.h"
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
  const sv::startup::InstallResult r =
      sv::startup::createInstallation(argv[1], [](const std::filesystem::path& data) {
        sv::descriptions::fillNewInstallation(data);
      });
  std::fprintf(r.ok ? stdout : stderr, "%s\n", r.message.c_str());
  return r.ok ? 0 : 1;
}
