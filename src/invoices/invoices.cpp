#include "invoices/invoices.h"

#include "invoices/rechff.h"
#include "invoices/rechnungsnr.h"

namespace sv::invoices {

void registerFunctions() {
  registerRechnungsNr();
  registerRechFF();
}

}  // namespace sv::invoices
