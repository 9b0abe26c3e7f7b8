#pragma once
// The relationship wording of printed texts: what the deceased was to the client (Verwum) and the
// genitive phrase parts built on it (DerDes).
#include "rt/value/value.h"

namespace sv::insurance {

// What the deceased (1->anrede) was to a client who is cVerwandt to them; fills the publics cDDD0
// .. cDDD6 and answers cDDD0.
rt::Text Verwum(const rt::Value& cVerwandt);

struct DerDesResult {
  rt::Text role;       // the client's role in the genitive ("der Ehefrau", "von:")
  rt::Text verwandt2;  // the deceased's relationship word in the genitive
  rt::Text ihr;        // "Ihres", "Ihrer" or "Ihr."
};
DerDesResult DerDes(const rt::Value& cVerwandt);

void registerVerwandt();

}  // namespace sv::insurance
