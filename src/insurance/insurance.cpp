#include "insurance/insurance.h"

#include "insurance/adressbuch.h"
#include "insurance/brief.h"
#include "insurance/kuvert.h"
#include "insurance/versdruck.h"
#include "insurance/versein.h"
#include "insurance/versff.h"
#include "insurance/verssuch.h"
#include "insurance/verwandt.h"
#include "insurance/vollmacht.h"

namespace sv::insurance {

void registerFunctions() {
  registerVerwandt();
  registerAdressbuch();
  registerVersFF();
  registerVersEingabe();
  registerVersSuch();
  registerVersDruck();
  registerBrief();
  registerKuvert();
  registerVollmacht();
}

}  // namespace sv::insurance
