// The registration list: a library that offers functions or classes to program texts adds its
// registration call here.
#include "app/registry.h"

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "cases/cases.h"
#include "cases/termin.h"
#include "cashbook/cashbook.h"
#include "dialogs/endtyping.h"
#include "controls/bitview.h"
#include "controls/flexstatic.h"
#include "controls/mget.h"
#include "controls/mpbutton.h"
#include "controls/xbpdisp.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetspin.h"
#include "descriptions/management.h"
#include "descriptions/textsources.h"
#include "dialogs/dialogff.h"
#include "dialogs/mwin.h"
#include "dialogs/ozdialogv.h"
#include "insurance/insurance.h"
#include "invoices/invoices.h"
#include "printing/printing.h"
#include "startup/hilitesle.h"
#include "startup/modaldialog.h"
#include "startup/startup.h"

namespace sv::app {

// Calls the registration of each library in turn: the language builtins first, then the database
// and window runtimes, then the application's own libraries from startup to cashbook. Nothing is
// returned or remembered here; each library hands its names over itself, the way registerAdressen
// passes "Plz" and "KVWAdressen" to rt::lang::registerFunction. A new library therefore needs both
// its include above and a call in this body.
void registerAll() {
  rt::lang::registerBuiltins();
  rt::db::installLanguage();
  rt::ui::installLanguage();
  sv::startup::registerFunctions();
  sv::startup::registerHiliteFunctions();
  sv::startup::registerModaldialog();
  sv::controls::registerControllerClasses();
  sv::controls::registerDisplayClasses();
  sv::controls::registerSpinbuttonClass();
  sv::controls::registerEntryClasses();
  sv::controls::registerButtonClasses();
  sv::controls::registerBitView();
  sv::controls::registerFlexStatic();
  sv::dialogs::registerDialogClasses();
  sv::dialogs::guardBrowseClicks();
  sv::dialogs::registerFormClasses();
  sv::dialogs::registerRecordEditWindow();
  // Several libraries name their entry point registerFunctions, so only the namespace tells these
  // calls apart; keep it written out when adding or moving one.
  sv::cases::registerFunctions();
  sv::cases::registerTermine();
  sv::descriptions::registerFunctions();
  sv::descriptions::registerManagement();
  sv::printing::registerFunctions();
  sv::invoices::registerFunctions();
  sv::insurance::registerFunctions();
  sv::cashbook::registerFunctions();
}

}  // namespace sv::app
