#include "invoices/invoices.h"

namespace sv::invoices {

void registerFunctions() {}

}  // namespace sv::invoices
