#include "insurance/insurance.h"

namespace sv::insurance {

void registerFunctions() {}

}  // namespace sv::insurance
