// The address-book dialog: the search row, the form of s_vers rows 1-299 over work area 5, its own
// event loop, the key check of the key entry, and the new, delete and search buttons' functions.
#include "insurance/adressbuch.h"

#include <string>

#include "cases/searchlist.h"
#include "common/names.h"
#include "controls/datalink.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace sv::insurance {

using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
using sv::dialogs::OZDialog;

namespace {

// The key as the index holds it: trimmed, padded to the field's five characters.
Value keyOf(const Value& edit) {
  const Text t = edit.isText() ? rt::allTrim(edit.text()) : Text();
  return Value(rt::padR(Value(t), 5));
}

// Whether no other visible address has the key in the entry's edit text (a blank key always
// passes). Asked with work area 5 selected, as the dialog's check runs on the selected area.
bool keyUnique(const std::shared_ptr<OZDialog>& dlg, const Value& edit) {
  if (!dlg) return true;
  db::AreaGuard area(kVersArea);
  return dlg->isIndexUnique(1, keyOf(edit));
}

// The key entry's link: a write checks the key again while the record is locked (the entry locks it
// for the write), so a key another workstation wrote after the first check is refused as well.
class CheckedKeyLink final : public rt::Block {
 public:
  CheckedKeyLink(rt::BlockPtr inner, std::weak_ptr<OZDialog> dlg) : inner_(std::move(inner)), dlg_(std::move(dlg)) {}
  Value call(Args& a) override {
    if (a.count() == 0) return (*inner_)();
    if (!keyUnique(dlg_.lock(), a[0])) return (*inner_)();  // the stored key stays
    return inner_->call(a);
  }
  int recordArea() const override { return inner_->recordArea(); }

 private:
  rt::BlockPtr inner_;
  std::weak_ptr<OZDialog> dlg_;
};

// The entry of the form bound to verskz: the child of the drawing area named with the field's
// number, else the form's first single-line entry.
ui::WindowPtr keyEntry(const Value& oDlg1) {
  auto da = oDlg1.as<ui::Window>();
  if (!da) return nullptr;
  const int pos = db::areas().area(kVersArea).fieldPos("verskz");
  if (pos > 0)
    if (auto named = da->childFromName(Value(pos))) return named;
  return nullptr;
}

// The edit text of an entry, as the user sees it.
Value editText(const ui::WindowPtr& w) {
  auto sle = std::dynamic_pointer_cast<ui::Sle>(w);
  return sle ? sle->editBuffer() : Value();
}

}  // namespace

// ---------------------------------------------------------------- AdressEingabe

bool AdressEingabe(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  db::areas().select(kVersArea);
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oAEDA", "oSle0", "oSle"}) privates.declare(name);
  const auto cName = sv::controls::link::ownPlace(Value(rt::padR(Value(Text()), 10)));
  const auto cKz = sv::controls::link::ownPlace(Value(rt::padR(Value(Text()), 5)));

  sv::dialogs::RecordEditor::Spec spec;
  spec.title = Text::fromUtf8("Eingabe/Änderung von Versicherungs-Adressen");
  spec.area = kVersArea;
  spec.drawingVars = {"oCB", "oAEDA"};
  spec.text = {"Suche Name:", 290, 10, cName, Value(Text("cAdrName")), 5, 70, 80, 80};
  spec.number = {"Suche Kennz.:", 291, 5, cKz, Value(Text("cAdrKz")), 160, 80, 240, 70};
  spec.desc = Text("s_vers");
  spec.makeForm = [](const FormArgs& fa) { return AdressFF::make(fa); };
  spec.storedAs = "adressen";
  spec.uniqueOrder = 1;
  {
    sv::dialogs::RecordEditor editor(oDlg1, spec);
    // The key check, on leaving the key entry and for validateAll; and once more at the write.
    const auto& form = *editor.form;
    if (form.SingleZeile.isArray() && !form.SingleZeile.arr().empty())
      if (auto key = form.SingleZeile.arr().front().as<sv::controls::XbpGet>()) {
        std::weak_ptr<OZDialog> weak = editor.dialog;
        const Value check(rt::makeBlock([weak](Args& a) {
          auto entry = a[0].as<ui::Window>();
          return Value(keyUnique(weak.lock(), editText(entry)));
        }));
        key->postBlock = check;
        key->validate = check;
        if (key->dataLink.isBlock())
          key->dataLink = Value(rt::BlockPtr(std::make_shared<CheckedKeyLink>(key->dataLink.block(), weak)));
      }
    editor.run(Text("f1_AE.dbf"), [&](int key, const ui::AppEventRecord& e) {
      // Enter in a search entry starts its search button; the entry then moves the focus on.
      if (key == ui::key::Enter) return editor.activateSearchButton(e);
      if (key == ui::key::Esc) editor.leave();
      return true;
    });
  }
  db::areas().select(areaBefore);
  return true;
}

// ---------------------------------------------------------------- AdressNeu, AdressEntf

bool AdressNeu(const Value& oDlg1) {
  db::WorkArea& vers = db::areas().area(kVersArea);
  if (!vers.used() || !sv::dialogs::startNewRecord(kVersArea)) return true;
  sv::dialogs::focusFieldEntry(oDlg1, vers.fieldPos("verskz"));
  return true;
}

bool AdressEntf(const Value& oDlg1) {
  sv::dialogs::deleteShownRecord(oDlg1, kVersArea, -1);
  return true;
}

// ---------------------------------------------------------------- AdressSuch

namespace {

enum class Kind { None, Name, Key };

Kind kindOf(const Value& cSuchFeld) {
  if (!cSuchFeld.isText()) return Kind::None;
  const std::string k = rt::upper(cSuchFeld.text()).bytes();
  if (k.starts_with("NAME1")) return Kind::Name;
  if (k.starts_with("VERSKZ")) return Kind::Key;
  return Kind::None;
}

Value variableEditText(const char* variable) {
  return editText(rt::lang::variableOrNil(variable).as<ui::Window>());
}

// The filter of the name search: the typed text is a value held here, never a program text.
void setNameFilter(db::WorkArea& vers, const Value& typed) {
  Text wanted = typed.isText() ? rt::allTrim(typed.text()) : Text();
  if (wanted.empty()) wanted = Text(" ");
  const std::string needle = wanted.bytes();
  const int name1 = vers.fieldPos("name1");
  db::WorkArea* area = &vers;
  vers.setFilter(
      [area, needle, name1]() {
        const Value v = name1 > 0 ? area->fieldGet(name1) : Value();
        return Value(v.isText() && v.text().bytes().find(needle) != std::string::npos);
      },
      Text("Adressen mit dem gesuchten Namen"));
}

}  // namespace

bool AdressSuch(const Value& oDlg1, const Value& cSuchFeld) {
  sv::cases::SearchListFrame frame(kVersArea);
  db::WorkArea& vers = db::areas().area(kVersArea);

  const Kind kind = vers.used() ? kindOf(cSuchFeld) : Kind::None;
  if (kind == Kind::None) return false;
  if (kind == Kind::Name) {
    setNameFilter(vers, variableEditText("oSle0"));
    if (!vers.bof()) vers.goTop();
  } else {
    Value typed = variableEditText("oSle");
    if (!typed.isText() || rt::allTrim(typed.text()).empty()) typed = editText(keyEntry(oDlg1));
    sv::cases::seekInFirstOrder(vers, Value(typed.isText() ? rt::allTrim(typed.text()) : Text()));
  }

  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  {
    sv::dialogs::PickDialog pick(oDlg1, Text("Versicherungsadresse suchen"));
    pick.build(Text("s_vers"), 300, 399, kVersArea, [](const FormArgs& fa) { return AdressFF::make(fa); });
    const bool escaped = pick.run();
    pick.close();
    // A list that shows no address has nothing to take.
    frame.finish(escaped || !vers.used() || vers.eof());
  }
  return true;
}

void registerAdressbuch() {
  AdressFF::registerByName();
  sv::dialogs::registerEditorFunctions({"Adress", AdressEingabe, AdressNeu, AdressEntf, AdressSuch});
}

}  // namespace sv::insurance
