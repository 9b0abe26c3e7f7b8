/*
 * Turns the case table's layout and records into plain arrays and words the sort-order text. The
 * result of caseStructure, read from work area 1, has the shape fieldNames takes, and those names
 * fit fieldValues. fieldValues and sortNotice work on whichever area is selected, so the caller
 * must select the right one first.
 */
#include "cases/caseform.h"

#include "rt/db/db.h"
#include "rt/db/paths.h"
#include "rt/value/functions.h"

namespace sv::cases {

using rt::Text;
using rt::Value;

Value caseStructure() {
  rt::db::WorkArea* wa = rt::db::areas().find(1);
  if (!wa || !wa->used()) return Value::array();
  return rt::db::layoutToArray(wa->table().layout());
}

// An entry without a name becomes NIL instead of being skipped, so positions still match the
// structure.
Value fieldNames(const Value& structure) {
  rt::Array names;
  if (structure.isArray())
    for (const Value& f : structure.arr()) names.push_back(f.isArray() && !f.arr().empty() ? f.arr()[0] : Value());
  return Value::array(std::move(names));
}

Value fieldValues(const Value& names) {
  rt::db::WorkArea& wa = rt::db::areas().current();
  rt::Array values;
  if (names.isArray())
    for (const Value& n : names.arr()) {
      const int pos = wa.used() ? wa.fieldPos(n.text().toUtf8()) : 0;
      values.push_back(pos > 0 ? wa.fieldGet(pos) : Value());
    }
  return Value::array(std::move(values));
}

Value sortNames(const Value& fifth) {
  return Value::array({Value("Auftragsnummer"), Value("Verstorbenen-Namen"), Value("Ansprechpartner-Namen"),
                       Value("Verstorbenen-Straße"), fifth});
}

Text sortNotice(const Value& aIndex) {
  rt::db::WorkArea& wa = rt::db::areas().current();
  const int order = wa.used() ? wa.ordNumber() : 0;
  // Natural order 0 borrows the first name; order 3 reads index 2.
  const std::size_t n = order == 0 ? 1 : static_cast<std::size_t>(order);
  Text name;
  if (aIndex.isArray() && n <= aIndex.arr().size()) {
    const Value& v = aIndex.arr()[n - 1];
    // sortNames passes its fifth name through unconverted, so a date or number can arrive here.
    if (v.isDate()) name = rt::dToC(v.date());
    else if (v.isNumber()) name = rt::str(v);
    else name = v.text();
  } else if (order > 0) {
    name = Text::fromUtf8(rt::db::baseName(wa.order(order).path));
  }
  const Text accent = Text::fromBytes("\xEF");
  return Text("Sortiert nach ") + accent + rt::rTrim(name) + accent + Text(".");
}

}  // namespace sv::cases
