// The program's entry: the runtime's set-up, every function that program texts may name, then
// AppSys and MAIN under the error handler; the exit procedures (every work area committed and
// closed) run on every way out.
#include <cstdio>
#include <string>

#include "app/ombrax.h"
#include "app/play.h"
#include "app/registry.h"
#include "cases/scratch.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "startup/startup.h"

namespace sv::app {

namespace {

// Until the case window exists, the start sequence ends here and says so.
rt::Value caseWindowMissing(rt::Args&) {
  const rt::Text text = "Das Fallfenster ist noch nicht gebaut. ; Das Programm wird beendet. ";
  const rt::Text title = "H I N W E I S";
  if (rt::lang::functionExists("ModalFen")) {
    rt::Args a{rt::Value(text), rt::Value(title)};
    rt::lang::callFunction("ModalFen", a);
  } else {
    rt::ui::msgBox(rt::Text("Das Fallfenster ist noch nicht gebaut. Das Programm wird beendet."), title);
  }
  return {};
}

int usage() {
  std::fprintf(stderr, "Aufruf: ombrax [--play SKRIPT [--beat DATEI]]\n");
  return 2;
}

}  // namespace

int runOmbrax(int argc, char** argv, const std::function<void()>& standIns) {
  rt::sys::startProgram(argc, argv);
  std::string play, beat;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--play" && i + 1 < argc && play.empty()) play = argv[++i];
    else if (a == "--beat" && i + 1 < argc && beat.empty()) beat = argv[++i];
    else return usage();
  }
  if (!beat.empty() && play.empty()) return usage();
  if (!play.empty() && !startPlay(play, beat)) return 3;
  rt::ui::ensureApplicationOrExit("ombrax");

  registerAll();
  // What the work files of a killed run left in the temporary directory.
  sv::cases::removeAbandonedScratchDirectories();
  if (!rt::lang::functionExists("bestp")) rt::lang::registerFunction("bestp", caseWindowMissing);
  if (standIns) standIns();

  attachPlay();
  return finishPlay(sv::startup::runProgram());
}

}  // namespace sv::app
