#include "cashbook/cashbook.h"

namespace sv::cashbook {

void registerFunctions() {}

}  // namespace sv::cashbook
