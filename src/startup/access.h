#pragma once
// What the start-up code needs of the work areas and of the table-access functions, in one place.
// The retry-rule functions (DBaufmachen, Satzsperren, Satzentsperren, Satzsp) are reached through
// the function registry, as program texts reach them.
#include <string_view>
#include <vector>

#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::startup::access {

rt::db::WorkArea& current();
int selected();
void select(int area);
void closeArea();
void closeAll();

// Fields of the selected area by name; hasField is false when no table is open there.
bool hasField(std::string_view name);
// Throws rt::Error (NoVariable-like: the runtime's error for a missing field) when it is absent.
rt::Value field(std::string_view name);
void putField(std::string_view name, const rt::Value& v);

// A registered function by name; throws rt::Error (NoFunction) when it is not registered.
rt::Value call(std::string_view name, std::vector<rt::Value> args = {});

// DBaufmachen(table, index or NIL, mode)
void open(const rt::Text& table, const rt::Value& index, const char* mode);
void lockRecord();    // Satzsperren()
void unlockRecord();  // Satzentsperren()

// Text form of a program text's `begins with` (the runtime's = over the length of the literal).
bool beginsWith(const rt::Value& v, std::string_view literal);

}  // namespace sv::startup::access
