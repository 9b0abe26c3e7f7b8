/*
 * Builds the field search's index on one field of work area 1 and fills the last-orders list
 * boxes. A field name is resolved to position and type, the type picks a key text with a matching
 * block, and createFieldSearchIndex hands both to the engine.
 */
#include "cases/suchkeys.h"

#include "cases/scratch.h"
#include "rt/db/db.h"
#include "rt/ui/controls.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::cases {

using rt::Text;
using rt::Value;

namespace {

constexpr int kCases = 1;

// The field's position in work area 1 and its type letter; 0 when it is none.
int positionOf(const Text& field, char& type) {
  rt::db::WorkArea* wa = rt::db::areas().find(kCases);
  if (!wa || !wa->used()) return 0;
  const int pos = wa->fieldPos(rt::trim(field).toUtf8());
  // On the early return above type keeps the caller's 0, which no type test accepts.
  type = pos > 0 ? wa->field(pos).type : 0;
  return pos;
}

Value fieldOfCase(int pos) { return rt::db::areas().area(kCases).fieldGet(pos); }

}  // namespace

bool searchableField(const Text& field) {
  char type = 0;
  return positionOf(field, type) > 0 && (type == 'C' || type == 'N' || type == 'D');
}

FieldSearchKey fieldSearchKey(const Text& field) {
  char type = 0;
  const int pos = positionOf(field, type);
  if (pos == 0 || !(type == 'C' || type == 'N' || type == 'D'))
    throw rt::Error(rt::ErrorCode::Argument, "no text, number or date field of the case table", "Fallsuche",
                    {Value(field)});
  const Text name = rt::trim(field);
  const Text ref = Text("1->") + name;
  switch (type) {
    case 'D':
      // Text and block must give equal keys: 15 March 2011 is "2011 315" in both. A blank sorts
      // below the digits, so month 9 precedes month 10.
      return {Text("Str(Year(") + ref + Text("),4,0)+Str(Month(") + ref + Text("),2,0)+  Str(day(") + ref +
                  Text("),2,0)"),
              [pos] {
                // Only the position is captured; the value is read from whichever record is
                // current when the block runs.
                const rt::Date d = fieldOfCase(pos).date();
                return Value(rt::str(rt::year(d), 4, 0) + rt::str(rt::month(d), 2, 0) + rt::str(rt::day(d), 2, 0));
              }};
    case 'N':
      return {Text("Str(") + ref + Text(")"), [pos] { return Value(rt::str(fieldOfCase(pos))); }};
    default:
      return {Text("Upper(") + ref + Text(")"), [pos] { return Value(rt::upper(fieldOfCase(pos).text())); }};
  }
}

std::string createFieldSearchIndex(const Text& field) {
  // Comes first so that an unsuitable field throws before the scratch directory or an index is
  // touched.
  FieldSearchKey key = fieldSearchKey(field);
  rt::db::WorkArea& wa = rt::db::areas().area(kCases);
  const std::string path = rt::db::indexPath((scratchDirectory() + Text("x5")).toUtf8(), wa.engine(), "DbCreateIndex");
  wa.createIndex(path, "", key.text, std::move(key.block), false);
  return path;
}

bool isListBox(const rt::ObjectPtr& o) { return o && o->isDerivedFrom("XbpListBox"); }

void addLastOrderItem(const Value& listBoxes, int n, const Text& item) {
  // n counts from 1; with three boxes, 0 and 4 are ignored without an error.
  if (!listBoxes.isArray() || n < 1 || static_cast<std::size_t>(n) > listBoxes.arr().size()) return;
  if (auto box = listBoxes.arr()[static_cast<std::size_t>(n - 1)].as<rt::ui::ListBox>()) box->addItem(item);
}

}  // namespace sv::cases
