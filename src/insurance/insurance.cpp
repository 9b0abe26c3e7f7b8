#include "insurance/insurance.h"

#include "insurance/versff.h"

namespace sv::insurance {

void registerFunctions() { registerVersFF(); }

}  // namespace sv::insurance
