// The article dialog: the search row, the form of s_art rows 1-299 over work area 6 with the
// uniqueness test on the article number, its event loop, and the new and delete buttons.
#include "invoices/artikel.h"

#include "common/names.h"
#include "controls/datalink.h"
#include "controls/xbpgetn.h"
#include "invoices/suchlisten.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace sv::invoices {

using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;

namespace {

// The number entry's test, as post-validation and as validation: no other article may have the
// number typed (an empty number passes).
Value uniquenessTest(const std::weak_ptr<sv::dialogs::OZDialog>& dialog) {
  return Value(rt::makeBlock([dialog](Args& a) {
    // The block holds the dialog only weakly, so it does not keep it alive; when the dialog is
    // gone, or the first argument is no entry, the test passes.
    auto dlg = dialog.lock();
    auto entry = a[0].as<ui::DataWindow>();
    if (!dlg || !entry) return Value(true);
    const Value buffer = entry->editBuffer();
    const Text typed = buffer.isText() ? rt::rTrim(buffer.text()) : Text();
    // The number is compared at its full width of 6: a typed "12 " is trimmed, then padded to "12"
    // and four blanks before order 1 is asked.
    return Value(dlg->isIndexUnique(1, Value(rt::padR(Value(typed), 6))));
  }));
}

}  // namespace

sv::dialogs::RecordEditor::Spec articleEditorSpec(
    const Text& title, int area, const char* drawingVar, const Text& desc,
    std::function<std::shared_ptr<DialogFF>(const FormArgs&)> makeForm) {
  sv::dialogs::RecordEditor::Spec spec;
  spec.title = title;
  spec.area = area;
  spec.drawingVars = {"oCB", drawingVar};
  spec.desc = desc;
  spec.makeForm = std::move(makeForm);
  // The starting blanks of each search entry match its length, 10 for the text and 6 for the
  // number.
  spec.text = {"Bezeichn.:", 390, 10, sv::controls::link::ownPlace(Value(rt::padR(Value(Text()), 10))),
               Value(Text("cArtBez"))};
  spec.number = {"Art-Nr:", 391, 6, sv::controls::link::ownPlace(Value(rt::padR(Value(Text()), 6))),
                 Value(Text("cArtLei"))};
  return spec;
}

// Builds the spec, hangs the uniqueness test on the form's first entry, then stays in the editor's
// event loop until the dialog is left.
bool ArtikelEingabe(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  // Declared outside the editor's block, so these variables outlive the editor that works with
  // them.
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oALDA", "oSle0", "oSle"}) privates.declare(name);
  db::areas().select(kArtArea);

  auto spec = articleEditorSpec(Text::fromUtf8("Eingabe/Änderung von Artikeln/Leistungen"), kArtArea, "oALDA",
                                Text("s_art"), [](const FormArgs& fa) { return ArtikelFF::make(fa); });
  spec.storedAs = "artikel";
  spec.uniqueOrder = 1;
  {
    // The inner block ends the editor before the caller's area is selected again.
    sv::dialogs::RecordEditor editor(oDlg1, spec);
    if (editor.form->SingleZeile.isArray() && !editor.form->SingleZeile.arr().empty())
      if (auto first = editor.form->SingleZeile.arr().front().as<sv::controls::XbpGet>()) {
        // Set after the editor has built its form, since the entry and the dialog the test needs
        // exist only then.
        first->postBlock = uniquenessTest(editor.dialog);
        first->validate = uniquenessTest(editor.dialog);
      }
    if (db::areas().area(kArtArea).used()) db::areas().area(kArtArea).ordSetFocus(1);
    // Enter hands back the search button's answer; Esc leaves the editor and, like other keys,
    // answers true.
    editor.run(Text("f1_AL.dbf"), [&](int key, const ui::AppEventRecord& e) {
      if (key == ui::key::Enter) return editor.activateSearchButton(e);
      if (key == ui::key::Esc) editor.leave();
      return true;
    });
  }
  db::areas().select(areaBefore);
  return true;
}

bool ArtikelNeu(const Value& oDlg1) {
  // Without a new record the focus stays where it is; the answer is true either way.
  if (!sv::dialogs::startNewRecord(kArtArea)) return true;
  db::WorkArea& art = db::areas().area(kArtArea);
  sv::dialogs::focusFieldEntry(oDlg1, art.fieldPos("art_lei"));
  return true;
}

bool ArtikelEntf(const Value& oDlg1) {
  sv::dialogs::deleteShownRecord(oDlg1, kArtArea, -1);
  return true;
}

void registerArtikel() {
  // The form class goes in under its name as well, beside the four functions.
  ArtikelFF::registerByName();
  sv::dialogs::registerEditorFunctions({"Artikel", ArtikelEingabe, ArtikelNeu, ArtikelEntf, ArtikelSuch});
}

}  // namespace sv::invoices
