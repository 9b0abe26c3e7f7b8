/*
 * Prints one sheet for each policy row of an order and copies the insurer of the current policy
 * row into the address book. Both functions work on tables that are already open: the policy work
 * table supplies the rows, and area kVersArea receives the address. Sheet printing, appending and
 * locking are called by name through the runtime, so those functions must be registered before
 * use.
 */
#include "insurance/versdruck.h"

#include "insurance/adressbuch.h"
#include "insurance/insurance.h"
#include "insurance/versein.h"
#include "insurance/versff.h"
#include "printing/blattdrg.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/print/printer.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

// Answers true on every path, so the result does not tell whether a sheet was printed.
bool VERSDRUCKA(const Value& cAuf, const Value& oDlg1, const Value& cBlDatei) {
  const Text alias = sv::dialogs::publicText("cVerstemp");
  const int byAlias = alias.empty() ? 0 : db::areas().byAlias(rt::allTrim(alias).bytes());
  db::WorkArea& work = db::areas().area(byAlias > 0 ? byAlias : kPolicyWorkArea);
  const int selected = db::areas().selected();
  if (!work.used()) return true;
  const std::uint32_t rec = work.recNo();
  const Value sheet = cBlDatei.isText() && !rt::allTrim(cBlDatei.text()).empty() ? cBlDatei : Value(Text("bl_v"));
  const double nAuf = cAuf.isText() ? rt::val(cAuf.text()).num() : cAuf.num();
  const int nr = work.fieldPos("auftrnr");
  // One choice for all the sheets: a cancelled chooser prints none.
  if (!sv::printing::sheetPrinterChosen(oDlg1, rt::lang::functionExists("BPreview"))) return true;
  const rt::print::PdfNotice notice;  // one box for all the letters
  // Every policy of the order, also one typed below blank rows (a row typed without "Neu" has
  // no order yet).
  for (work.goTop(); !work.eof(); work.skip(1)) {
    const double order = work.fieldGet(nr).num();
    // With nAuf 123, rows numbered 123 or 0 go on to policyRow and a row numbered 124 is skipped;
    // policyRow then drops deleted, "*"-marked and empty rows.
    if ((order != nAuf && order != 0) || !policyRow(work)) continue;
    Args print{sheet, Value(), oDlg1};
    rt::lang::callFunction("BlattDRG", print);
  }
  // The loop ends at eof, so the row shown before is found again by its record number.
  work.goTo(rec);
  db::areas().select(selected);
  notice.tell();
  return true;
}

void AdrVvZuVers(const Value& oDlg1) {
  db::WorkArea& work = db::areas().area(kPolicyWorkArea);
  db::WorkArea& vers = db::areas().area(kVersArea);
  if (!work.used() || !vers.used()) return;
  const Value key = work.fieldGet(work.fieldPos("verskz"));
  if (!key.isText() || rt::allTrim(key.text()).empty()) {
    ui::msgBox(Text("Vers.-Kennz. ist leer!"));
    return;
  }
  // Satzappend and Satzsp act on the selected area, so the address book must be selected before
  // either runs.
  db::AreaGuard area(kVersArea);
  if (!vers.seek(key, false)) {
    Args none;
    rt::lang::callFunction("Satzappend", none);
  } else {
    if (ui::confirmBox(oDlg1.as<ui::Window>(), Text("Abbrechen mit <NEIN>"), Text("Vers.-Kennz. existiert! Ändern?"),
                       ui::mb::YesNo, ui::mb::IconWarning, 2) != ui::mb::AnsYes)
      return;
    // Locked only after the user agreed, so the record is not held while the question waits.
    Args lock{oDlg1};
    rt::lang::callFunction("Satzsp", lock);
  }
  // A record the append could not make is not written over.
  if (!vers.eof())
    for (const char* f : {"verskz", "name1", "name2", "strasse", "plz_ort"})
      vers.fieldPut(vers.fieldPos(f), work.fieldGet(work.fieldPos(f)));
  vers.commit();
  vers.unlock();
}

void registerVersDruck() {
  rt::lang::registerFunction("VERSDRUCKA", [](Args& a) { return Value(VERSDRUCKA(a[0], a[1], a[2])); });
  rt::lang::registerFunction("AdrVvZuVers", [](Args& a) {
    AdrVvZuVers(a[0]);
    return Value();
  });
}

}  // namespace sv::insurance
