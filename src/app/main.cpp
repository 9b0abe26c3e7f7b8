// The program's entry: the runtime's set-up, every function that program texts may name, then
// AppSys and MAIN under the error handler; the exit procedures (every work area committed and
// closed) run on every way out.
#include <cstdio>
#include <string>

#include "app/play.h"
#include "app/registry.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "startup/startup.h"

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
  std::fprintf(stderr, "Aufruf: ombrax [--play SKRIPT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rt::sys::startProgram(argc, argv);
  std::string play;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--play" && i + 1 < argc && play.empty()) play = argv[++i];
    else return usage();
  }
  if (!play.empty() && !sv::app::startPlay(play)) return 3;
  rt::ui::ensureApplication();

  sv::app::registerAll();
  if (!rt::lang::functionExists("bestp")) rt::lang::registerFunction("bestp", caseWindowMissing);

  return sv::startup::runProgram();
}
