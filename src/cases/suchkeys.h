#pragma once
// The keys of the case search's field index x5 and the two blocks of the last-orders list.
//
// x5 is keyed on one field of the case table (work area 1), by the kind of the field's values:
// a date as year (4), month (2) and day (2), right-aligned and blank-padded ("2004 9 8"); a
// number as Str() at the field's width; a text upper-cased. The key text kept in the index file
// names the field itself ("Upper(1->plz_ort)"), so the engine rebuilds the same keys when x5 is
// opened again. x5 is the running program's own file (its scratch directory): a search on one
// workstation neither rebuilds nor locks another's.
#include <string>

#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::cases {

struct FieldSearchKey {
  rt::Text text;       // what the index file keeps
  rt::db::Expr block;  // the same key, computed from the field of work area 1
};

// Whether a field of work area 1 can key the field search: a text, number or date field.
bool searchableField(const rt::Text& field);
// The key for that field. Throws rt::Error (Argument) for a name that is no such field.
FieldSearchKey fieldSearchKey(const rt::Text& field);
// Builds x5 over every record of work area 1 on the field's key, in the scratch directory, and
// answers its file for the order list. Leaves x5 controlling, the record pointer at the top of it
// (no notification). Throws rt::Error as fieldSearchKey, or when the index cannot be written.
std::string createFieldSearchIndex(const rt::Text& field);

// The list-box test of the last-orders list: a list box of the runtime or one derived from it.
bool isListBox(const rt::ObjectPtr& o);
// The add-item block: the text as the next item of element n (1-based) of the form's ListBox.
void addLastOrderItem(const rt::Value& listBoxes, int n, const rt::Text& item);

}  // namespace sv::cases
