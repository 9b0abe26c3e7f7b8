// Entering an invoice line in the line browse: the killers of its columns look the article up
// (directly, through the pick list, or stepping through the series), fill the line from it, take a
// typed amount into the sums and switch a line's price off and on.
#include <algorithm>

#include "cases/suspension.h"
#include "dialogs/calls.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"
#include "dialogs/scale.h"

namespace sv::invoices {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

Value fieldOf(WorkArea& wa, std::string_view name) {
  const int p = wa.fieldPos(name);
  return p ? wa.fieldGet(p) : Value();
}
void putField(WorkArea& wa, std::string_view name, const Value& v) {
  if (const int p = wa.fieldPos(name)) wa.fieldPut(p, v);
}
// The field a public variable names (b_g, v_p_s ...).
std::string nameIn(std::string_view var) {
  const Value v = rt::lang::variableOrNil(var);
  return v.isText() ? rt::trim(v.text()).toUtf8() : std::string();
}

Value member(const rt::ObjectPtr& o, const char* name) {
  return o && o->hasMember(name) ? o->getMember(name) : Value();
}

bool isEdition(const char* name) { return rt::upper(rt::sys::editionName()) == Text(name); }

double caseOrder() {
  WorkArea& cases = areaOf(kCaseArea);
  return cases.used() && !cases.eof() ? fieldOf(cases, "auftrnr").num() : 0;
}

bool onInvoiceScreen() {
  const Value cDatei = rt::lang::variableOrNil("cDatei");
  return cDatei.isText() && cDatei.text() == Text("s_rech");
}

// The article text search: the typed text is a value held here, never part of a program text.
void filterByText(WorkArea& art, const Text& typed) {
  const std::string needle = rt::upper(rt::trim(typed)).bytes();
  const int bez = art.fieldPos("bez");
  WorkArea* a = &art;
  art.setFilter([a, bez, needle] { return Value(bez && rt::upper(a->fieldGet(bez).text()).bytes().find(needle) != std::string::npos); },
                Text("Artikel mit dem gesuchten Text"));
}

}  // namespace

void RechFF::refreshLines() {
  if (BrowseFeld.isArray() && !BrowseFeld.arr().empty() && BrowseFeld.arr().front().isObject())
    sv::dialogs::send(BrowseFeld.arr().front().object(), "refreshAll");
}

RechFF& RechFF::RSuch(const Value& oDlg1, const Text& cProg, double nAnf, double nEnd, int nA, int nCol,
                      const rt::ObjectPtr& oXbp) {
  Value mp1, mp2;
  const bool keyboard = rt::ui::lastAppEvent(&mp1, &mp2) == rt::ui::ev::Keyboard;
  const int key = keyboard && mp1.isNumber() ? static_cast<int>(mp1.num()) : 0;
  const int marker = keyboard && key == rt::ui::key::Tab && mp2.isNumber() ? static_cast<int>(mp2.num()) : 0;
  if (key == rt::ui::key::F6) return *this;

  WorkArea& work = areaOf(area());
  WorkArea& art = areaOf(nA);
  bool cancel = false;
  {
    rt::db::AreaGuard onArticles(nA);
    sv::cases::NotifySuspension quiet(nA);
    const double nV = sv::dialogs::screenScale();
    const auto pick = [&](std::uint32_t back) {
      PickList p;
      p.oDlg1 = oDlg1;
      p.cProg = cProg;
      p.nAnf = nAnf;
      p.nEnd = nEnd;
      p.nA = nA;
      p.nRec = back;
      p.aPos = Value::array({Value(10 * nV), Value(30 * nV)});
      p.aSize = Value::array({Value(static_cast<double>(static_cast<int>(700 * nV))),
                              Value(static_cast<double>(static_cast<int>(250 * nV)))});
      p.aPP = Value::array({Value::array({Value(15), Value(rt::sys::nationMsg(nV <= 1 ? 110 : 111))})});
      return SUCH(p);
    };
    const auto restore = [&](const char* field) { putField(work, field, member(oXbp, "vorigerWert")); };
    // A number past the last article opens the list on the last article, not on the end.
    const auto seekNear = [&](const Value& key) {
      art.seek(key, true);
      if (art.eof()) art.goBottom();
    };

    if (nCol == 1) {
      const std::uint32_t back = art.recNo();
      if (marker == 5 || marker == 6) {
        WorkArea& series = areaOf(kSeriesArea);
        if (series.used()) {
          if (marker == 5 && !series.bof()) {
            series.skip(-1);
            if (series.bof()) series.goTop();
          }
          if (marker == 6 && !series.eof()) series.skip(1);
          seekNear(fieldOf(series, "art"));
        }
        if (pick(back)) {
          cancel = true;
          restore("zugr_z_st");
        }
      } else if (!art.seek(fieldOf(work, "zugr_z_st"), false)) {
        // A cell left by the mouse looks the article up as a key would.
        seekNear(fieldOf(work, "zugr_z_st"));
        if (pick(back)) {
          cancel = true;
          restore("zugr_z_st");
        }
      }
    } else if (nCol == 2) {
      const std::uint32_t back = art.recNo();
      if (marker == 4) {
        filterByText(art, fieldText(work, "bezeich"));
        art.goTop();
        if (pick(back)) {
          cancel = true;
          restore("bezeich");
        }
        art.clearFilter();
      } else {
        freeText(work);
        cancel = true;
      }
    }
  }
  if (!cancel) {
    rt::db::AreaGuard onWork(area());
    ZeileSpeichern();
  }
  refreshLines();
  work.skip(0);
  return *this;
}

void RechFF::freeText(WorkArea& work) {
  SummenVor(work.number(), nullptr, std::nullopt);
  Text kind = fieldText(work, "kennz");
  double order = fieldOf(work, "auftrnr").num();
  const double article = rt::val(fieldText(work, "zugr_z_st")).num();
  if (article == 0 && order == 0) {
    // The line continues the one above it; the first line (or one under a row without an order)
    // belongs to the case as an own service, so that saving keeps it.
    const std::uint32_t here = work.recNo();
    bool taken = false;
    if (here > 1) {
      work.skip(-1);
      if (!work.bof() && fieldOf(work, "auftrnr").num() != 0) {
        kind = fieldText(work, "kennz");
        order = fieldOf(work, "auftrnr").num();
        taken = true;
      }
      work.goTo(here);
    }
    if (!taken) {
      kind = Text("1");
      order = caseOrder();
    }
  } else if (article >= 1 && article <= 3) {
    kind = rt::str(article, 1, 0);
  } else if (article == 0 && rt::trim(kind).empty()) {
    kind = Text("1");
  }
  putField(work, "auftrnr", Value(order));
  putField(work, "kennz", Value(kind));
  SummenNach(work.number(), true, nullptr, std::nullopt);
}

RechFF& RechFF::ZeileSpeichern() {
  WorkArea& work = areaOf(area());
  WorkArea& art = areaOf(kArticleArea);
  sv::cases::NotifySuspension quiet(work.number());
  const bool hulvex = isEdition("HULVEX.EXE");
  const std::string amountField = nameIn("b_g"), twinField = nameIn("b_gh");
  const Value price = fieldOf(art, nameIn("v_p_s")), twinPrice = fieldOf(art, nameIn("v_p_sh"));
  const auto storeAmounts = [&] {
    putField(work, amountField, Value(price.num()));
    putField(work, twinField, Value(twinPrice.num()));
  };
  const Value nBezZeil = rt::lang::variableOrNil("nBezZeil");
  const bool twoLines = nBezZeil.isNumber() && nBezZeil.num() == 2;
  const bool secondText = twoLines && !rt::trim(fieldText(art, "bez2")).empty();

  SummenVor(work.number(), nullptr, std::nullopt);
  const double order = caseOrder();
  putField(work, "auftrnr", Value(order));
  putField(work, "zeile", Value(lineNumber(work.recNo())));
  // An article without a kind would leave a line the save takes for an empty row and drops: it
  // counts as an own service, as a free text line does.
  const Text kind = fieldText(art, "ausg");
  putField(work, "kennz", Value(rt::trim(kind).empty() ? Text("1") : kind));
  putField(work, "mwst_schl", fieldOf(art, "mwst_schl"));
  putField(work, "zugr_z_st", fieldOf(art, "art_lei"));
  const Text konto = fieldText(art, "konto");
  Text neu("  ");
  if (konto.view().starts_with("1000")) neu = Text("ka");
  else if (konto.view().starts_with("g")) neu = rt::subStr(konto, 1, 2);
  putField(work, "neu", Value(neu));
  putField(work, "bezeich", fieldOf(art, "bez"));
  if (!hulvex) {
    putField(work, amountField, Value(price.num()));
    if (isEdition("TORVANX.EXE")) {
      putField(work, "menge", Value(1));
      putField(work, "ges_preis", Value(price.num()));
    }
    putField(work, twinField, Value(twinPrice.num()));
    putField(work, "preis", Value(price.num()));
  } else if (twoLines && !secondText) {
    storeAmounts();
  }
  const Text nt = cNt.isText() ? rt::upper(rt::trim(cNt.text())) : Text();
  if (nt == Text("R")) putField(work, "rn", Value(" "));
  else if (rt::val(nt).num() > 0) putField(work, "rn", cNt);
  SummenNach(work.number(), true, nullptr, std::nullopt);

  if (secondText) {
    const Text kind = fieldText(work, "kennz");
    cNt = Value(fieldText(work, "rn"));
    work.skip(1);
    if (work.eof()) {
      sv::startup::Satzappend();
      work.unlock();
    } else if (!rt::trim(fieldText(work, "bezeich")).empty()) {
      SummenNull();
      Satzeinfg(false);
    }
    SummenVor(work.number(), nullptr, std::nullopt);
    putField(work, "bezeich", fieldOf(art, "bez2"));
    putField(work, "auftrnr", Value(order));
    putField(work, "kennz", Value(kind));
    putField(work, "rn", cNt);
    putField(work, "zeile", Value(lineNumber(work.recNo())));
    if (hulvex) storeAmounts();
    SummenNach(work.number(), true, nullptr, std::nullopt);
    work.skip(-1);
  }
  work.commit();
  return *this;
}

RechFF& RechFF::Preis(const rt::ObjectPtr& oXbp) {
  WorkArea& work = areaOf(area());
  Text field = member(oXbp, "cargo").isText() ? rt::trim(member(oXbp, "cargo").text()) : Text();
  // "&b_g": the field is the one the variable names (its value, never compiled).
  if (field.view().starts_with("&")) field = Text::fromUtf8(nameIn(field.view().substr(1)));
  sv::cases::NotifySuspension quiet(work.number());
  const Value before = member(oXbp, "vorigerWert"), now = member(oXbp, "value");
  SummenVor(work.number(), oXbp, before.isNumber() ? std::optional(toCents(before.num())) : std::nullopt);
  // An amount typed into a row without a line makes it one, so that saving keeps it.
  if (onInvoiceScreen() && rt::trim(fieldText(work, "kennz")).empty() && now.isNumber() && now.num() != 0) {
    putField(work, "auftrnr", Value(caseOrder()));
    putField(work, "kennz", Value("1"));
  }
  if (now.isNumber()) putField(work, field.view(), now);
  work.commit();
  refreshLines();
  SummenNach(work.number(), true, oXbp, now.isNumber() ? std::optional(toCents(now.num())) : std::nullopt);
  return *this;
}

RechFF& RechFF::Teil(const rt::ObjectPtr& oXbp) {
  WorkArea& work = areaOf(area());
  sv::cases::NotifySuspension quiet(work.number());
  const Value before = member(oXbp, "vorigerWert");
  const Value old(before.isText() ? before.text() : Text(" "));
  Text typed = rt::trim(fieldText(work, "rn"));
  // "R" names the main invoice, as in the part entry below the lines.
  if (rt::upper(typed) == Text("R")) typed = Text();
  // The parts an invoice prints and numbers (0-3; fewer where the edition has fewer).
  const int parts = std::min(partLimit(), 4);
  const bool known = typed.empty() || (typed.size() == 1 && typed.view()[0] >= '0' && typed.view()[0] < '0' + parts);
  // The line leaves the sums with its former part and comes back with the new one.
  putField(work, "rn", old);
  if (known) {
    SummenVor(work.number(), nullptr, std::nullopt);
    putField(work, "rn", Value(typed.empty() ? Text(" ") : typed));
  } else {
    rt::ui::tone(1000);
  }
  work.commit();
  refreshLines();
  if (known) SummenNach(work.number(), true, nullptr, std::nullopt);
  return *this;
}

RechFF& RechFF::Preisaktivieren(const rt::ObjectPtr& oXbp) {
  WorkArea& work = areaOf(area());
  sv::cases::NotifySuspension quiet(work.number());
  SummenVor(work.number(), nullptr, std::nullopt);
  const Value v = member(oXbp, "value");
  Text sw = v.isText() ? v.text() : Text(" ");
  if (sw.empty()) sw = Text(" ");
  const std::string amountField = nameIn("b_g");
  if (rt::at(sw, Text(" nN0#")) > 0) putField(work, amountField, Value(0));
  else if (rt::at(sw, Text("<")) > 0) putField(work, "preis", fieldOf(work, amountField));
  else if (rt::at(sw, Text("j")) > 0) putField(work, amountField, Value(fieldOf(work, "preis").num()));
  work.commit();
  refreshLines();
  SummenNach(work.number(), true, nullptr, std::nullopt);
  return *this;
}

}  // namespace sv::invoices
