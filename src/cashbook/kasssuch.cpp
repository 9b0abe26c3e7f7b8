// KassSuch: a value typed into a cell of the cash book is looked up among the standard texts; a
// known key fills the row at once, anything else opens the pick list at the nearest key or narrowed
// to the texts that contain the typed words.
#include "cashbook/kassff.h"
#include "cases/caseguard.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/events.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::cashbook {

using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

namespace {

Text member(const Value& o, const char* name) {
  if (!o.isObject() || !o.object()->hasMember(name)) return {};
  const Value v = o.object()->getMember(name);
  return v.isText() ? v.text() : Text();
}

// The runtime's "=" on texts: a begins with b.
bool beginsWith(const Text& a, const char* b) { return a.bytes().starts_with(b); }

}  // namespace

// The texts whose tx, upper-cased, contains word (upper-cased, trailing blanks removed). The typed
// word is held as a value: it is never part of a program text.
rt::db::Expr containsWord(db::WorkArea& wa, const Text& typed) {
  const std::string word = rt::upper(rt::trim(typed)).bytes();
  const int tx = wa.fieldPos("tx");
  return [&wa, word, tx]() -> Value {
    if (!tx) return Value(false);
    return Value(rt::upper(wa.fieldGet(tx).text()).bytes().find(word) != std::string::npos);
  };
}

KassFF& KassFF::KassSuch(const Value& oDlg1, const Value& cProg, const Value& nAnf, const Value& nEnd, const Value& nA,
                         const Value& oXbp) {
  InKiller killer(*this);
  const int before = db::areas().selected();
  const int area = nA.isNumber() ? static_cast<int>(nA.num()) : kTextArea;
  const double nV = sv::dialogs::screenScale();
  const Value pp =
      Value::array({Value::array({Value(ui::pp::Font), Value(rt::sys::nationMsg(nV <= 1 ? 110 : 111))})});
  db::WorkArea& texts = db::areas().area(area);
  db::WorkArea& work = db::areas().area(kWorkArea);
  if (!texts.used()) return *this;
  db::areas().select(area);
  texts.suspendNotifications();
  struct Restore {
    db::WorkArea& texts;
    int before;
    ~Restore() {
      texts.clearFilter();
      texts.resumeNotifications();
      db::areas().select(before);
    }
  } restore{texts, before};

  const Text cargo = rt::allTrim(member(oXbp, "cargo"));
  const Value typed = oXbp.isObject() && oXbp.object()->hasMember("value") ? oXbp.object()->getMember("value") : Value();
  const Value key = typed.isText() ? typed : Value(Text());
  // An order whose case is deleted (here or at another workstation) does not go into the row, also
  // when the pick list would be left with Esc: the booking would belong to no case.
  if (beginsWith(cargo, "auftrnr") && !work.eof() && !sv::cases::orderAlive(rt::val(key.text()).num(), oXbp)) {
    if (const int f = work.fieldPos("auftrnr")) work.fieldPut(f, Value(Text()));
    refreshBrowse();
    return *this;
  }
  // The typed order is stored as the batch stores its bookings' orders, so that both are one order
  // in the summary; the search among the texts takes it as typed.
  if (beginsWith(cargo, "auftrnr") && !work.eof())
    if (const int f = work.fieldPos("auftrnr")) work.fieldPut(f, orderForm(key));
  if (texts.seek(key, false) && !texts.eof()) {
    db::AreaGuard sel(kWorkArea);
    ZeileSpeichern(oXbp);
  } else {
    const int txnr = work.used() ? work.fieldPos("txnr") : 0;
    if (beginsWith(cargo, "txnr") || beginsWith(cargo, "auftrnr")) {
      texts.seek(key, true);
    } else if (beginsWith(cargo, "tx") && txnr && !work.eof() && rt::allTrim(work.fieldGet(txnr).text()).empty()) {
      texts.setFilter(containsWord(texts, key.text()), Text("Upper(tx) enthält den getippten Text"));
      if (!texts.bof()) texts.goTop();
    }
    sv::dialogs::DialogFF::PickList p;
    p.oDlg1 = oDlg1;
    p.cProg = cProg.isText() ? rt::allTrim(cProg.text()) : Text();
    p.nAnf = nAnf.isNumber() ? nAnf.num() : 0;
    p.nEnd = nEnd.isNumber() ? nEnd.num() : 0;
    p.nA = area;
    p.nRec = texts.recNo();
    p.aPos = Value::array({Value(10 * nV), Value(30 * nV)});
    p.aSize = Value::array({Value(static_cast<int>(700 * nV)), Value(static_cast<int>(250 * nV))});
    p.aPP = pp;
    const bool esc = SUCH(p);
    // A pick on the end of the table holds no text: the row stays as it was.
    if ((!esc || beginsWith(cargo, "tx")) && !texts.eof()) {
      db::AreaGuard sel(kWorkArea);
      ZeileSpeichern(oXbp);
    }
  }
  refreshBrowse();
  return *this;
}

}  // namespace sv::cashbook
