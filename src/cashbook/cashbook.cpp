/*
 * Puts the cash book's form, texts and window within reach of program texts by name.
 */
#include "cashbook/cashbook.h"

#include "cashbook/kasse.h"
#include "cashbook/kassff.h"
#include "cashbook/kasstext.h"
#include "rt/lang/lang.h"

namespace sv::cashbook {

void registerFunctions() {
  registerKassFF();
  registerKassText();
  rt::lang::registerFunction("KasseO", [](rt::Args& a) {
    KasseO(a[0], a[1], a[2], a[3]);
    // KasseO has no result, so the caller gets an empty value.
    return rt::Value();
  });
}

}  // namespace sv::cashbook
