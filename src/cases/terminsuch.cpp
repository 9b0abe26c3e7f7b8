// TerminSuch: the pick list of the appointments (s_term rows 300-399), filtered by the text entry
// of the appointments dialog or started at the date of its date entry.
#include "cases/termin.h"
#include "cases/searchlist.h"
#include "cases/terminshared.h"
#include "common/names.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/browse.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace sv::cases {

namespace {

enum class Kind { None, Text, Date };

Kind kindOf(const Value& cSuchFeld) {
  if (!cSuchFeld.isText()) return Kind::None;
  const std::string k = rt::upper(cSuchFeld.text()).bytes();
  if (k.starts_with("TX")) return Kind::Text;
  if (k.starts_with("DATUM")) return Kind::Date;
  return Kind::None;
}

// The value of a search entry of the appointments dialog, taken over through its getData.
Value entryValue(const char* variable) {
  if (!rt::lang::variableExists(variable)) return {};
  const Value entry = rt::lang::getVariable(variable);
  if (!entry.isObject() || !entry.object()->hasMethod("getData")) return {};
  Args none;
  return entry.object()->callMethod("getData", none);
}

// The filter of the text search: the typed text is a value held here, never a program text.
void setTextFilter(db::WorkArea& term, const Value& typed) {
  Text wanted = typed.isText() ? rt::rTrim(typed.text()) : Text();
  if (wanted.empty()) wanted = Text(" ");
  const std::string needle = rt::upper(wanted).bytes();
  const int tx = term.fieldPos("tx");
  const int tx2 = term.fieldPos("tx2");
  db::WorkArea* area = &term;
  term.setFilter(
      [area, needle, tx, tx2]() {
        Text seen = tx > 0 ? area->fieldGet(tx).text() : Text();
        seen = seen + (tx2 > 0 ? area->fieldGet(tx2).text() : Text(" "));
        return Value(rt::upper(seen).bytes().find(needle) != std::string::npos);
      },
      Text("Termine mit dem gesuchten Text"));
}

// The key of a date in the date order: "2004 9 8" for 8.9.2004.
Text dateKey(rt::Date d) {
  return rt::str(rt::year(d), 4, 0) + rt::str(rt::month(d), 2, 0) + rt::str(rt::day(d), 2, 0);
}

}  // namespace

bool TerminSuch(const Value& oDlg1, const Value& cSuchFeld) {
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  SearchListFrame frame(kTermArea);
  db::WorkArea& term = db::areas().area(kTermArea);

  const Kind kind = term.used() ? kindOf(cSuchFeld) : Kind::None;
  if (kind == Kind::None) return false;
  if (kind == Kind::Text) {
    setTextFilter(term, entryValue("oSle0"));
    if (!term.bof()) term.goTop();
  } else {
    const Value d = entryValue("oSle");
    seekInFirstOrder(term, Value(dateKey(d.isDate() ? d.date() : rt::Date{})));
  }

  sv::dialogs::PickDialog pick(oDlg1, Text("Termine suchen"));
  pick.build(Text("s_term"), 300, 399, kTermArea, [](const sv::dialogs::FormArgs& fa) { return TerminFF::make(fa); });
  const bool escaped = pick.run();
  pick.close();
  frame.finish(escaped);
  return true;
}

}  // namespace sv::cases
