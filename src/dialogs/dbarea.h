#pragma once
// What the dialog needs of the work areas, in one place.
#include <cstdint>

#include "rt/value/value.h"

namespace sv::dialogs::area {

int selected();
void select(int area);
bool eof();
std::uint32_t recNo();
bool holdsLock(std::uint32_t recno);  // this workstation holds it (or the file lock)
bool lockRecord(std::uint32_t recno);
void unlockRecord(std::uint32_t recno);
void commit();
// Database clients and notifications of the selected area.
void registerClient(const rt::ObjectPtr& client);
void deregisterClient(const rt::ObjectPtr& client);
void suspendNotifications();
void resumeNotifications();
// Orders and moves of the selected area.
int orderNumber();
void setOrder(int order);
bool seek(const rt::Value& key);
// Whether the current record's key in the controlling order matches the value as a seek
// matches it (a text over its own length).
bool currentKeyMatches(const rt::Value& sought);
void skip(long n);
void goTo(std::uint32_t recno);

}  // namespace sv::dialogs::area
