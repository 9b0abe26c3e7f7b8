// The program's entry: the runtime's set-up, every function that program texts may name, then
// AppSys and MAIN under the error handler; the exit procedures (every work area committed and
// closed) run on every way out.
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ombrax.h"
#include "app/play.h"
#include "app/registry.h"
#include "cases/scratch.h"
#include "rt/lang/lang.h"
#include "rt/sys/errorlog.h"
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

// Without a display the GUI library ends the process with an abort; the user is told what is
// missing instead, and the log keeps it.
void displayMissing(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  const QByteArray said = qFormatLogMessage(type, context, msg).toLocal8Bit();
  std::fprintf(stderr, "%s\n", said.constData());
  if (type != QtFatalMsg) return;
  rt::sys::ErrorReport r;
  r.description = msg.toStdString();
  r.message = "Die Anzeige kann nicht geöffnet werden.";
  r.operation = "start";
  rt::sys::writeErrorLog(r);
  const char* display = std::getenv("DISPLAY");
  std::fprintf(stderr,
               "ombrax: Die Anzeige kann nicht geöffnet werden (DISPLAY=%s). Das Programm braucht eine "
               "grafische Sitzung; ohne eine: xvfb-run ombrax\n",
               display ? display : "");
  std::_Exit(1);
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
  const QtMessageHandler before = qInstallMessageHandler(displayMissing);
  rt::ui::ensureApplication();
  qInstallMessageHandler(before);

  registerAll();
  // What the work files of a killed run left in the temporary directory.
  sv::cases::removeAbandonedScratchDirectories();
  if (!rt::lang::functionExists("bestp")) rt::lang::registerFunction("bestp", caseWindowMissing);
  if (standIns) standIns();

  attachPlay();
  return finishPlay(sv::startup::runProgram());
}

}  // namespace sv::app
