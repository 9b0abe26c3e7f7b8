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

// DBaufmachen(table, index or NIL, mode); answers whether the table is open afterwards (a failed
// open went to the error handler, and the user chose to go on).
bool open(const rt::Text& table, const rt::Value& index, const char* mode);
// The same, for a step that cannot go on without the table: after a failed open the step is
// abandoned with an error that counts as reported, so the caller ends in order without showing a
// second one.
void openRequired(const rt::Text& table, const rt::Value& index, const char* mode);
// One exclusive open, without waiting and without the retry question: false while another
// process has the table open. Other failures go to the error handler and abandon the step as
// openRequired does.
bool openIfFree(const rt::Text& table);
void lockRecord();    // Satzsperren()
void unlockRecord();  // Satzentsperren()

// Creates an index file of the current area over all records (not unique). A key that cannot be
// computed raises one error that names the index file, not one per record or per part.
void buildIndex(const char* file, const char* tag, const char* key);

// Text form of a program text's `begins with` (the runtime's = over the length of the literal).
bool beginsWith(const rt::Value& v, std::string_view literal);

}  // namespace sv::startup::access
