// The program's entry: the runtime's set-up, every function that program texts may name, then
// AppSys and MAIN; the exit procedures (every work area committed and closed) run on every way out.
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "app/registry.h"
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

}  // namespace

int main(int argc, char** argv) {
  rt::sys::startProgram(argc, argv);
  rt::ui::ensureApplication();

  sv::app::registerAll();
  if (!rt::lang::functionExists("bestp")) rt::lang::registerFunction("bestp", caseWindowMissing);

  int code = 0;
  try {
    sv::startup::AppSys();
    sv::startup::MAIN();
  } catch (const rt::sys::QuitRequest& q) {
    code = q.code;
  }
  rt::sys::runExitProcedures();
  return code;
}
