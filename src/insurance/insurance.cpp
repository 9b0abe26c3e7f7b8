#include "insurance/insurance.h"

#include "insurance/adressbuch.h"
#include "insurance/versdruck.h"
#include "insurance/versein.h"
#include "insurance/versff.h"
#include "insurance/verssuch.h"
#include "insurance/verwandt.h"

namespace sv::insurance {

void registerFunctions() {
  registerVerwandt();
  registerAdressbuch();
  registerVersFF();
  registerVersEingabe();
  registerVersSuch();
  registerVersDruck();
}

}  // namespace sv::insurance
