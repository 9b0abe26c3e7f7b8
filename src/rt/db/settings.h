#pragma once
// The runtime settings that the database layer consults on every operation.
#include <string>

namespace rt::db {

bool exclusiveDefault();   // Set 8: opens without an explicit mode are exclusive
bool deletedHidden();      // records marked deleted are hidden
bool softSeekDefault();    // a failed seek stops on the next greater key
std::string defaultDirectory();  // where bare table names are opened and created (UTF-8)

}  // namespace rt::db
