#include "rt/db/settings.h"

namespace rt::db {

// Placeholder values until the runtime settings table is linked in.
bool exclusiveDefault() { return false; }
bool deletedHidden() { return false; }
bool softSeekDefault() { return false; }
std::string defaultDirectory() { return {}; }

}  // namespace rt::db
