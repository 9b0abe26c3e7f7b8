#include "invoices/invoices.h"

#include "invoices/rechnungsnr.h"

namespace sv::invoices {

void registerFunctions() { registerRechnungsNr(); }

}  // namespace sv::invoices
