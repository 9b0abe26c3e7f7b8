/*
 * Gathers the subsystem's registrations: one call runs the six registrars in turn, each entering
 * its own part's names for program texts.
 */
#include "invoices/invoices.h"

#include "invoices/rechff.h"
#include "invoices/recheingabe.h"
#include "invoices/artikel.h"
#include "invoices/kontrolle.h"
#include "invoices/rechnungsnr.h"
#include "invoices/serie.h"

namespace sv::invoices {

void registerFunctions() {
  registerRechnungsNr();
  registerRechFF();
  registerRechEingabe();
  registerArtikel();
  registerSerie();
  registerKontrolle();
}

}  // namespace sv::invoices
