// VersSuch: the insurer of a policy row from the address book (area 5), by key at once or through
// the pick list of s_vv rows 300-399; the row replaced or a further one filled.
#include "insurance/verssuch.h"

#include <optional>
#include <string>

#include "cases/searchlist.h"
#include "common/names.h"
#include "dialogs/recordeditor.h"
#include "insurance/adressbuch.h"
#include "insurance/versein.h"
#include "insurance/versff.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"

namespace sv::insurance {

namespace {

enum class Kind { None, Name, Key };

Kind kindOf(const Value& cSuchFeld) {
  if (!cSuchFeld.isText()) return Kind::None;
  const std::string k = rt::upper(rt::allTrim(cSuchFeld.text())).bytes();
  if (k == "NAME1") return Kind::Name;
  if (k == "VERSKZ") return Kind::Key;
  return Kind::None;
}

Text fieldText(db::WorkArea& wa, const char* f) {
  const int pos = wa.fieldPos(f);
  return pos > 0 && wa.fieldGet(pos).isText() ? wa.fieldGet(pos).text() : Text();
}

// A key of a row holding an insurer: not blank and not beginning with "LEER" or "----".
bool insurerKey(const Text& key) {
  const std::string k = rt::allTrim(key).bytes();
  return !k.empty() && !k.starts_with("LEER") && !k.starts_with("----");
}

bool freeRow(db::WorkArea& work) {
  return work.fieldGet(work.fieldPos("auftrnr")).num() == 0 ||
         (rt::allTrim(fieldText(work, "verskz")).empty() && rt::allTrim(fieldText(work, "name1")).empty());
}

// The enclosure lines: the dialog's texts where given (blanks count), else the group's defaults.
Text enclosure(int n, bool groupK) {
  static const char* const kDefaults[2][6] = {
      {"1 Vollmacht", "1 Sterbeurkunde", "1 Vers.-Karte", "", "", ""},
      {"1 Vollmacht", "1 Sterbeurkunde", "1 Rechnung", "1 Krankenschein-Heft", "1 Kopie des Rentenbescheids", ""}};
  const std::string name = std::string(groupK ? "cVKanl" : "cVanl") + std::to_string(n);
  const Value v = rt::lang::variableOrNil(name);
  if (v.isText() && !v.text().empty()) return v.text();
  return Text(kDefaults[groupK ? 1 : 0][n - 1]);
}

void putIf(db::WorkArea& wa, const char* field, const Value& v) {
  if (const int pos = wa.fieldPos(field); pos > 0) wa.fieldPut(pos, v);
}

// Fills the current row of the work table from the current address.
void fill(db::WorkArea& work, db::WorkArea& vers) {
  db::WorkArea& best = db::areas().area(1);
  work.fieldPut(work.fieldPos("auftrnr"), best.used() ? best.fieldGet(best.fieldPos("auftrnr")) : Value(0));
  work.fieldPut(work.fieldPos("verskz"), vers.fieldGet(vers.fieldPos("verskz")));
  const std::uint32_t rec = work.recNo();
  work.fieldPut(work.fieldPos("bb"), Value(rec <= 99 ? rt::lTrim(rt::str(static_cast<double>(rec), 2, 0)) : Text()));
  const Text edition = rt::upper(rt::sys::editionName());
  if (work.fieldPos("kennzab") > 0) {
    putIf(work, "kennzab", Value(Text("B")));
  } else if (work.fieldPos("ausw2") > 0 && edition.bytes() == "FARNOX.EXE") {
    putIf(work, "ausw2", Value(Text("B")));
    putIf(work, "ausw1", vers.fieldGet(vers.fieldPos("gruppe")));
    putIf(work, "gruppe", vers.fieldGet(vers.fieldPos("gruppe")));
  } else {
    putIf(work, "ausw1", Value(Text("B")));
  }
  work.fieldPut(work.fieldPos("erf_datum"), Value(rt::today()));
  for (const char* f : {"name1", "name2", "strasse", "plz_ort"}) work.fieldPut(work.fieldPos(f), vers.fieldGet(vers.fieldPos(f)));
  if (work.fieldPos("gruppe") > 0) putIf(work, "gruppe", vers.fieldGet(vers.fieldPos("gruppe")));
  else putIf(work, "etgruppe", vers.fieldGet(vers.fieldPos("etgruppe")));
  for (int n : {1, 2}) {
    const Value t = rt::lang::variableOrNil(n == 1 ? "cVps1" : "cVps2");
    const Value v = t.isText() && !rt::allTrim(t.text()).empty() ? t : Value(Text());
    putIf(work, n == 1 ? "ueb1" : "ueb2", v);
    putIf(work, n == 1 ? "ps1" : "ps2", v);
  }
  // The group as the work table knows it: gruppe when it has the field, else etgruppe.
  const Value g = vers.fieldGet(vers.fieldPos(work.fieldPos("gruppe") > 0 ? "gruppe" : "etgruppe"));
  const bool groupK = g.isText() && rt::upper(g.text()).bytes().starts_with("K");
  for (int n = 1; n <= 6; ++n) putIf(work, ("anl" + std::to_string(n)).c_str(), Value(enclosure(n, groupK)));
  work.commit();
}

Text searchText(const Value& oDlg1, const char* field) {
  auto entry = std::dynamic_pointer_cast<ui::Sle>(policyEntry(oDlg1, field));
  return entry && entry->editBuffer().isText() ? entry->editBuffer().text() : Text();
}

}  // namespace

bool VersSuch(const Value& oDlg1, const Value& cSuchFeld) {
  const int areaBefore = db::areas().selected();
  // The keyboard comes back to the entry the search was started from, whatever the Enter or Tab
  // that started it moved the focus to.
  const Kind started = kindOf(cSuchFeld);
  const auto startEntry = started == Kind::None ? nullptr : policyEntry(oDlg1, started == Kind::Key ? "verskz" : "name1");
  const auto focusBefore = startEntry ? startEntry : ui::appFocus();
  std::optional<sv::cases::NotifySuspension> callerQuiet(std::in_place, areaBefore);
  std::optional<sv::cases::NotifySuspension> versQuiet(std::in_place, kVersArea);
  db::areas().select(kVersArea);
  db::WorkArea& vers = db::areas().area(kVersArea);
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");

  const auto restore = [&] {
    if (versQuiet) versQuiet->resume();
    db::areas().select(areaBefore);
    if (callerQuiet) callerQuiet->resume();
    db::areas().area(areaBefore).skip(0);
    sv::dialogs::restoreFocus(focusBefore);
  };
  const Kind kind = vers.used() ? kindOf(cSuchFeld) : Kind::None;
  if (kind == Kind::None) {
    restore();
    return false;
  }

  Text typed;
  bool direct = false;
  if (kind == Kind::Name) {
    Text wanted = rt::rTrim(searchText(oDlg1, "name1"));
    if (wanted.empty()) wanted = Text(" ");
    const std::string needle = wanted.bytes();
    const int n1 = vers.fieldPos("name1"), n2 = vers.fieldPos("name2");
    db::WorkArea* area = &vers;
    vers.setFilter(
        [area, needle, n1, n2] {
          const std::string hay = area->fieldGet(n1).text().bytes() + area->fieldGet(n2).text().bytes();
          return Value(hay.find(needle) != std::string::npos);
        },
        Text("Adressen mit dem gesuchten Namen"));
    if (!vers.bof()) vers.goTop();
  } else {
    typed = rt::rTrim(searchText(oDlg1, "verskz"));
    sv::cases::seekInFirstOrder(vers, Value(typed));
    direct = !vers.eof() && rt::upper(rt::allTrim(fieldText(vers, "verskz"))).bytes() == rt::upper(rt::allTrim(typed)).bytes();
  }

  bool cancelled = false;
  if (!direct) {
    sv::dialogs::PickDialog pick(oDlg1, Text("Versicherungsadresse suchen zu ") + rt::allTrim(typed));
    pick.build(Text("s_vv"), 300, 399, kVersArea, [](const sv::dialogs::FormArgs& fa) { return VersFF::make(fa); },
               25 * sv::dialogs::screenScale());
    const bool escaped = pick.run();
    versQuiet->resume();
    pick.close();
    vers.clearFilter();
    // A list that shows no address has nothing to take.
    cancelled = escaped || vers.eof();
  }
  versQuiet.reset();

  db::areas().select(kPolicyWorkArea);
  db::WorkArea& work = db::areas().area(kPolicyWorkArea);
  // The search text the user typed is in the row by now; what the row held before it decides
  // the question, and a row that stays keeps it.
  const char* typedField = kind == Kind::Key ? "verskz" : "name1";
  const Value before = work.used() ? takeValueBeforeTyping(typedField, work.recNo()) : Value();
  const auto keepRow = [&] {
    if (before.isNil()) return;
    work.fieldPut(work.fieldPos(typedField), before);
    work.commit();
  };
  const Text heldKey = kind == Kind::Key && before.isText() ? before.text() : fieldText(work, "verskz");
  if (!cancelled && work.used()) {
    if (insurerKey(heldKey)) {
      const int answer = ui::confirmBox(oDlg1.as<ui::Window>(), Text("ersetzen: <Ja> / anhängen: <Nein>"),
                                        Text("Versicherungseintrag ..."), ui::mb::YesNoCancel, ui::mb::IconWarning);
      if (answer != ui::mb::AnsYes) keepRow();
      if (answer == ui::mb::AnsNo) {
        bool found = false;
        for (work.goTop(); !work.eof(); work.skip(1))
          if (freeRow(work)) {
            found = true;
            break;
          }
        if (!found) {
          Args none;
          rt::lang::callFunction("Satzappend", none);
        }
      } else if (answer != ui::mb::AnsYes) {
        restore();
        return false;
      }
    }
    fill(work, vers);
  }
  restore();
  return true;
}

void registerVersSuch() {
  rt::lang::registerFunction("VersSuch", [](Args& a) { return Value(VersSuch(a[0], a[1])); });
}

}  // namespace sv::insurance
