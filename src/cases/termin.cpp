// The appointments dialog: the search row, the form of s_term rows 1-299 over work area 9, its own
// event loop, and the new and delete buttons' functions.
#include "cases/termin.h"

#include "cases/terminshared.h"
#include "common/names.h"
#include "controls/datalink.h"
#include "controls/mpbutton.h"
#include "controls/recordlock.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/tooltip.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
using sv::dialogs::OZDialog;

namespace termin {

double publicNumber(std::string_view name, double fallback) { return sv::dialogs::publicNumber(name, fallback); }

double scale() { return sv::dialogs::screenScale(); }

std::shared_ptr<OZDialog> callerDialog(const Value& oDlg1) { return sv::dialogs::callerDialog(oDlg1); }

ui::WindowPtr callerOwner(const Value& oDlg1) { return sv::dialogs::callerOwner(oDlg1); }

void restoreFocus(const ui::WindowPtr& w) { sv::dialogs::restoreFocus(w); }

Text textVariable(std::string_view name) { return sv::dialogs::publicText(name); }

void openTerm(const Text& table, int controlling, const Text& notDone) {
  // Another workstation's start packs and indexes it for a moment: waited out, then said.
  if (!sv::startup::DBaufmachenOderSagen(Value(table), Value(), Value(Text("S")), notDone)) return;
  db::WorkArea& wa = db::areas().current();
  if (!wa.used()) return;
  wa.ordListClear();
  wa.ordListAdd(db::indexPath("xterm"));
  wa.ordListAdd(db::indexPath("xaufterm"));
  wa.ordSetFocus(controlling);
}

}  // namespace termin

// ---------------------------------------------------------------- TerminFF

// ---------------------------------------------------------------- TerminEingabe

bool TerminEingabe(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oTEDA", "oSle0", "oSle"}) privates.declare(name);
  const auto cTx = sv::controls::link::ownPlace(Value(rt::padR(Value(Text()), 20)));
  const auto dDatum = sv::controls::link::ownPlace(Value(rt::Date{}));

  db::areas().select(kTermArea);
  termin::openTerm(Text("Term"), 1, Text::fromUtf8("Die Termine werden nicht geöffnet."));
  db::WorkArea& term = db::areas().area(kTermArea);
  if (!term.used()) {
    db::areas().select(areaBefore);
    return true;
  }
  term.goTop();
  rt::lang::setVariable("cArtLei", Value(Text()));

  sv::dialogs::RecordEditor::Spec spec;
  spec.title = Text::fromUtf8("Eingabe/Änderung von Terminen");
  spec.area = kTermArea;
  spec.drawingVars = {"oCB", "oTEDA"};
  spec.text = {"Text:", 490, 10, cTx};
  spec.number = {"Datum:", 491, 10, dDatum};
  spec.desc = Text("s_term");
  spec.storedAs = "termine";
  spec.makeForm = [](const FormArgs& fa) { return TerminFF::make(fa); };
  {
    sv::dialogs::RecordEditor editor(oDlg1, spec);
    editor.run(Text("f1_AE.dbf"), [&](int key, const ui::AppEventRecord& e) {
      // Enter in a search entry starts its search button; the entry then moves the focus on.
      if (key == ui::key::Enter) return editor.activateSearchButton(e);
      if (key == ui::key::Esc) editor.leave();
      return true;
    });
  }
  db::areas().area(kTermArea).close();
  db::areas().select(areaBefore);
  return true;
}

// ---------------------------------------------------------------- TerminNeu, TerminEntf

namespace {

// The entry of the appointments form that shows datum: the control the form engine named with the
// field's number, else the edit control bound to the field.
ui::WindowPtr dateEntry(const Value& oDlg1, int fieldPos) {
  auto w = oDlg1.as<ui::Window>();
  if (!w) return nullptr;
  if (auto parent = w->parent())
    if (auto named = parent->childFromName(Value(fieldPos))) return named;
  auto dlg = termin::callerDialog(oDlg1);
  if (!dlg) return nullptr;
  for (const auto& c : dlg->editControls()) {
    auto entry = std::dynamic_pointer_cast<ui::Window>(c);
    if (entry && entry->cargo.isText() && rt::upper(rt::allTrim(entry->cargo.text())).bytes() == "DATUM")
      return entry;
  }
  return nullptr;
}

}  // namespace

bool TerminNeu(const Value& oDlg1) {
  db::WorkArea& term = db::areas().area(kTermArea);
  if (!term.used() || !sv::dialogs::startNewRecord(kTermArea)) return true;
  if (auto entry = dateEntry(oDlg1, term.fieldPos("datum")); entry && entry->isCreated() && !entry->isDestroyed()) {
    ui::setAppFocus(entry);
    // The button gives the focus back to the last focused entry once this returns, before the
    // entry's own focus event has named it so.
    if (rt::lang::variableExists("oFocSle")) rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(entry)));
  }
  return true;
}

bool TerminEntf(const Value& oDlg1) {
  sv::dialogs::deleteShownRecord(oDlg1, kTermArea, -1);
  return true;
}

// ---------------------------------------------------------------- registration

void registerTermine() {
  TerminFF::registerByName();
  sv::dialogs::registerEditorFunctions({"Termin", TerminEingabe, TerminNeu, TerminEntf, TerminSuch});
  rt::lang::registerFunction("TerminEintrag", [](Args& a) {
    TerminEintrag(a, Layout::OrderFirst);
    return Value();
  });
  rt::lang::registerFunction("TerminEintragZ", [](Args& a) {
    TerminEintrag(a, Layout::TimeFirst);
    return Value();
  });
}

}  // namespace sv::cases
