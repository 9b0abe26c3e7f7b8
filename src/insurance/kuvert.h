#pragma once
// Envelopes through the line-printing layer: AdressKuvert at the position the data directory's
// settings give, KuvertKlein and KuvertGross at fixed rows, one page each.
#include "rt/value/value.h"

namespace sv::insurance {

// The four lines at f14's row and column of the data directory's mwstdat; with printer type "HP"
// framed by the orientation commands on the port, in landscape on the printer. Answers true.
bool AdressKuvert(const rt::Value& name1, const rt::Value& name2, const rt::Value& strasse,
                  const rt::Value& plz_ort);
// name1, name2, strasse, plz_ort (a field of the selected area, else a visible variable) at
// column 45 from row 13 (small) or 21 (large).
void KuvertKlein();
void KuvertGross();

void registerKuvert();

}  // namespace sv::insurance
