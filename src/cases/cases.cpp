#include "cases/cases.h"

#include "cases/adressen.h"
#include "cases/bestff.h"
#include "cases/bestp.h"
#include "cases/caseguard.h"
#include "cases/ehe.h"
#include "cases/fallsuche.h"
#include "cases/loeschen.h"
#include "cases/navigation.h"
#include "cases/neuerfall.h"
#include "cases/summen.h"
#include "rt/lang/lang.h"

namespace sv::cases {

void registerFunctions() {
  registerNavigation();
  registerSummen();
  registerBestFF();
  registerAdressen();
  registerFallsuche();
  registerEhe();
  registerNeuerFall();
  registerLoeschen();
  registerCaseGuard();
  registerBestp();
  // The work of the search and of new orders is done by the case form's methods of these names;
  // the functions only answer.
  rt::lang::registerFunction("Fallsuche", [](rt::Args&) { return rt::Value(true); });
  rt::lang::registerFunction("NeuerFall", [](rt::Args&) { return rt::Value(true); });
}

}  // namespace sv::cases
