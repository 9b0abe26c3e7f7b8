#include "cases/cases.h"

#include "cases/navigation.h"
#include "cases/summen.h"

namespace sv::cases {

void registerFunctions() {
  registerNavigation();
  registerSummen();
}

}  // namespace sv::cases
