/*
 * Passes each question on to rt::sys and keeps no copy here; the directory is turned into UTF-8.
 */
#include "rt/db/settings.h"

#include "rt/sys/settings.h"

namespace rt::db {

bool exclusiveDefault() { return rt::sys::exclusive(); }
bool deletedHidden() { return rt::sys::deletedHidden(); }
bool softSeekDefault() { return rt::sys::softSeek(); }
std::string defaultDirectory() { return rt::sys::defaultDirectory().toUtf8(); }

}  // namespace rt::db
