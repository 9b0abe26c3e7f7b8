// The standard texts of the cash book: the working copy "se8<n>" in work area 18, the dialog over
// it, its commands and search, and the save that replaces the book's text table only once the new
// table is complete.
#include "cashbook/kasstext.h"

#include <filesystem>

#include "cashbook/kassff.h"
#include "controls/getcol.h"
#include "controls/recordlock.h"
#include "dialogs/recordeditor.h"
#include "dialogs/worktable.h"
#include "printing/lineprint.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::cashbook {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
namespace db = rt::db;
namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

namespace {

std::function<void()>& replaceProbe() {
  static std::function<void()> probe;
  return probe;
}

Text dataDirectory() {
  const Value v = rt::lang::variableOrNil("cDatver");
  return v.isText() ? rt::trim(v.text()) : Text();
}

Text memberText(const Value& o, const char* name) {
  if (!o.isObject() || !o.object()->hasMember(name)) return {};
  const Value v = o.object()->getMember(name);
  return v.isText() ? v.text() : Text();
}

// Copies the visible records of from (natural order) into the empty table of to, fields by name.
void copyRecords(db::WorkArea& from, db::WorkArea& to) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= from.fieldCount(); ++i)
    if (const int d = to.fieldPos(from.fieldName(i))) pairs.emplace_back(i, d);
  const int order = from.ordSetFocus(0);
  from.suspendNotifications();
  for (from.goTop(); !from.eof(); from.skip(1)) {
    if (from.deleted()) continue;
    to.append();
    for (auto [s, d] : pairs) to.fieldPut(d, from.fieldGet(s));
  }
  to.commit();
  from.ordSetFocus(order);
  from.resumeNotifications();
}

// The book's text table after the dialog: the packed copy written under a temporary name, then put
// in place of the table, whose index is written anew; the table stays open exclusive in area 8.
// False when another workstation keeps the table longer than it is waited for (said; the copy
// stays).
bool saveTexts(const Text& table, const char* index) {
  db::WorkArea& copy = db::areas().area(kCopyArea);
  db::WorkArea& texts = db::areas().area(kTextArea);
  try {
    db::AreaGuard sel(kCopyArea);
    // A row "Neu" added and nothing was typed into is no text.
    const int fTxnr = copy.fieldPos("txnr"), fTx = copy.fieldPos("tx");
    const int order = copy.ordSetFocus(0);
    for (copy.goTop(); !copy.eof(); copy.skip(1))
      if (fTxnr && fTx && rt::allTrim(copy.fieldGet(fTxnr).text()).empty() &&
          rt::allTrim(copy.fieldGet(fTx).text()).empty())
        copy.deleteRecord();
    copy.ordSetFocus(order);
    copy.goTop();
    copy.pack();
  } catch (const rt::Error& e) {
    // The working copy is this save's own: the user knows the table it is written for.
    db::rethrowNaming(e, db::tablePath(table.bytes()));
  }
  // Replaced or changed by another program since the copy was made, the save would write over that
  // program's file: refused, the typing stays.
  const std::string path = texts.table().path();
  const db::FileIdentity opened = db::beforeReplacing(texts);
  // Nobody else may have the table open while it is replaced: held alone from here until the new
  // one has its name. Another workstation's cash book that has it open a moment is waited for.
  db::areas().select(kTextArea);
  auto backShared = [&] {
    db::useArea(false, "", table.bytes(), "", true);
    if (texts.used()) texts.ordListAdd(db::indexPath(index));
    db::areas().select(kCopyArea);
  };
  try {
    texts.close();
  } catch (const rt::Error&) {
    // Closed all the same: the book keeps its texts open for the next try.
    if (!texts.used()) backShared();
    throw;
  }
  bool had = false;
  for (double left = sv::startup::kOtherDeskHold; !had && left > 0; left -= 0.1) {
    try {
      rt::lang::ErrorsToCaller quiet;
      had = db::useArea(false, "", table.bytes(), "", false);
    } catch (const rt::Error&) {
      backShared();
      throw;
    }
    if (!had) rt::ui::pauseKeepingInput(0.1);
  }
  if (had) {
    try {
      db::stillTheFile(opened, path);
    } catch (const rt::Error&) {
      texts.close();
      backShared();
      throw;
    }
  }
  if (!had) {
    backShared();
    ui::msgBox(Text::fromUtf8("Die Tabelle " + table.bytes() +
                              ".dbf ist an einem anderen Arbeitsplatz geöffnet (Kasse): die Standardtexte wurden "
                              "noch nicht gespeichert.\nBitte dort die Kasse schließen und noch einmal speichern."),
               Text("Tabelle in Gebrauch"));
    return false;
  }
  // The table and its index are replaced as one: a kill leaves the old pair or the new one.
  try {
    db::SaveUnit unit("kbtext");
    unit.replaceTable(
        db::tablePath(table.bytes()),
        [&](const std::string& fresh) {
          db::AreaGuard sel(kCopyArea);
          const int order = copy.ordSetFocus(0);
          db::copyTo(copy, fresh);
          copy.ordSetFocus(order);
        },
        db::SaveUnit::IndexBuild{db::indexPath(index), Text("txnr")});
    if (replaceProbe()) replaceProbe()();
    unit.commit();
  } catch (...) {
    texts.close();
    db::useArea(false, "", table.bytes(), "", false);
    if (texts.used()) texts.ordListAdd(db::indexPath(index));
    db::areas().select(kCopyArea);
    throw;
  }
  texts.close();
  db::useArea(false, "", table.bytes(), "", false);
  texts.ordListAdd(db::indexPath(index));
  db::areas().select(kCopyArea);
  return true;
}

}  // namespace

void setTextReplaceProbe(std::function<void()> probe) { replaceProbe() = std::move(probe); }

// ---------------------------------------------------------------- KassTextFF

std::shared_ptr<KassTextFF> KassTextFF::make(const FormArgs& a) {
  auto f = std::make_shared<KassTextFF>();
  f->init(a);
  return f;
}

DialogFF& KassTextFF::init(const FormArgs& a) {
  FormBase::init(a);
  Fancy = rt::lang::variableOrNil("cSerieBM");
  return *this;
}

DialogFF& KassTextFF::create(const FormArgs& a) {
  db::AreaGuard area(a.area);
  return DialogFF::create(a);
}

void KassTextFF::notify(int event, const Value& mp1, const Value&) {
  if (event != db::kDbNotification || !mp1.isNumber() || static_cast<int>(mp1.num()) != db::kAfterMove) return;
  if (auto focus = ui::appFocus(); focus && focus->isDerivedFrom("XbpBrowse")) return;
  if (!BrowseFeld.isArray() || BrowseFeld.arr().empty() || !VArea.isNumber()) return;
  db::WorkArea& wa = db::areas().area(static_cast<int>(VArea.num()));
  if (!wa.used()) return;
  wa.suspendNotifications();
  const std::uint32_t rec = wa.recNo();
  for (const Value& b : BrowseFeld.arr())
    if (auto browse = b.as<ui::Browse>(); browse && browse->isCreated() && !browse->isDestroyed()) browse->refreshAll();
  wa.goTo(rec);
  wa.resetNotifications();
}

KassTextFF& KassTextFF::KassTextSuch(const Value& oDlg1, const Value& cProg, const Value& nAnf, const Value& nEnd,
                                     const Value& nA) {
  const int before = db::areas().selected();
  const auto focusBefore = ui::appFocus();
  db::WorkArea& prev = db::areas().current();
  const std::uint32_t prevRec = prev.used() ? prev.recNo() : 0;
  const Value search = rt::lang::variableOrNil("oFocSle");
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  const int area = nA.isNumber() ? static_cast<int>(nA.num()) : kCopyArea;
  db::WorkArea& wa = db::areas().area(area);
  if (!wa.used()) return *this;
  prev.suspendNotifications();
  db::areas().select(area);

  sv::dialogs::PickDialog pick(oDlg1, Text("Kassentexte suchen"));
  wa.suspendNotifications();

  // The entry that last had the focus decides: its text is held as a value, never compiled.
  const Text cargo = rt::allTrim(memberText(search, "cargo"));
  Value typed;
  if (search.isObject() && search.object()->isAlive() && search.object()->hasMethod("getData")) {
    Args none;
    typed = search.object()->callMethod("getData", none);
  }
  const Text value = typed.isText() ? rt::trim(typed.text()) : Text();
  if (cargo.bytes().starts_with("cTxnr")) {
    wa.seek(Value(value), true);
  } else if (cargo.bytes().starts_with("cTx")) {
    wa.setFilter(containsWord(wa, value), Text("Upper(tx) enthält den gesuchten Text"));
    if (!wa.bof()) wa.goTop();
  }

  pick.build(cProg.isText() ? rt::allTrim(cProg.text()) : Text(), nAnf.isNumber() ? nAnf.num() : 0,
             nEnd.isNumber() ? nEnd.num() : 0, area,
             [](const FormArgs& fa) -> std::shared_ptr<DialogFF> { return KassTextFF::make(fa); });
  if (pick.form->BrowseFeld.isArray() && !pick.form->BrowseFeld.arr().empty())
    if (auto browse = pick.form->BrowseFeld.arr()[0].as<ui::Browse>()) browse->forceStable();
  const bool cancelled = pick.run();  // the pick form is gone: no later notification of the area reaches it
  wa.resetNotifications();
  pick.close();
  wa.clearFilter();
  db::areas().select(before);
  prev.resetNotifications();
  if (cancelled && prev.used() && prevRec) prev.goTo(prevRec);
  if (prev.used()) {
    prev.skip(0);
    if (prev.ordCount() > 0) prev.ordSetFocus(1);
  }
  sv::dialogs::restoreFocus(focusBefore);
  return *this;
}

const rt::ClassInfo& KassTextFF::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("KassTextFF", &DialogFF::staticClassInfo());
    using F = KassTextFF;
    c->method<F>("KassTextSuch",
                 [](F& f, Args& a) { return Value(f.KassTextSuch(a[0], a[1], a[2], a[3], a[4]).self()); });
    return c;
  }();
  return *info;
}

// ---------------------------------------------------------------- the dialog

bool KassenTextEingabe(const Value& oDlg1, const Value& cDruck) {
  const Text book = cDruck.isText() ? rt::upper(rt::allTrim(cDruck.text())) : Text();
  const bool main = book == Text("BL_KAS");
  if (!main && book != Text("BL_KOG")) {
    sv::startup::ModalFen(Value(Text("Unbekanntes Kassenbuch: ") + (cDruck.isText() ? cDruck.text() : Text())),
                          Value(Text("A C H T U N G !")), oDlg1);
    return true;
  }
  db::WorkArea& texts = db::areas().area(kTextArea);
  if (!texts.used()) return true;
  const int areaBefore = db::areas().selected();
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oKTDA", "oEdit", "bZ2", "oSle0", "oSle"}) privates.declare(name);
  privates.declare("cTxNr", Value(Text()));
  privates.declare("cTx", Value(Text()));
  privates.declare("bezZ1", Value(Text("bez")));
  privates.declare("bezZ2", Value(Text("bez2")));
  privates.declare("bZ1", Value(Text("1=1")));

  // The working copy: a name no other workstation holds, taken atomically.
  const Text dir = dataDirectory();
  long n = static_cast<long>(rt::seconds() / 10);
  db::areas().select(kCopyArea);
  const db::Layout layout = texts.table().layout();
  Text suffix;
  for (;; ++n) {
    suffix = Text::fromUtf8(std::to_string(n));
    if (db::createAndUseExclusive((dir + Text("se8") + suffix).bytes(), layout, "se8")) break;
  }
  const Text cSertemp = Text("se8") + suffix, cXsertemp = Text("se8X") + suffix;
  privates.declare("cSertemp", Value(cSertemp));
  privates.declare("cXsertemp", Value(cXsertemp));
  db::WorkArea& copy = db::areas().area(kCopyArea);
  db::copyStandsFor(copy.table().path(), texts.table().path());
  copyRecords(texts, copy);
  // Texts that take no writes (damaged, held by an unfinished save) are shown, not edited.
  const bool readOnly = sv::dialogs::holdWithSource(kCopyArea, {kTextArea});
  copy.createIndex(db::indexPath((dir + cXsertemp).bytes()), "", Text("txnr"), {}, false);
  copy.goTop();

  sv::dialogs::RecordEditor::Spec spec;
  spec.title = Text::fromUtf8("Eingabe/Änderung von Standardtexten für die Kasse");
  spec.area = kCopyArea;
  spec.drawingVars = {"oCB", "oKTDA"};
  spec.desc = Text("s_kast");
  spec.makeForm = [](const FormArgs& fa) -> std::shared_ptr<DialogFF> {
    auto form = KassTextFF::make(fa);
    rt::lang::setVariable("oEdit", Value(rt::ObjectPtr(form)));
    return form;
  };
  spec.firstEntry = Value(1);
  // The form's notify does not release held entries: "Neu" on an emptied list must stay typeable.
  spec.holdEntriesWithoutRecord = false;
  sv::dialogs::RecordEditor editor(oDlg1, spec);
  const Value oKTDA{rt::ObjectPtr(editor.drawingArea)};
  if (editor.form->BrowseFeld.isArray())
    for (const Value& b : editor.form->BrowseFeld.arr()) handKeysToColumns(b.as<ui::Browse>());

  bool lFlucht = false;
  const auto onKey = [&](int k, const ui::AppEventRecord&) {
    if (k != key::Esc) return true;
    const int answer = ui::confirmBox(editor.drawingArea, Text::fromUtf8("Änderungen speichern?"),
                                      Text::fromUtf8("Standardtexte für Kasse beenden."), ui::mb::YesNoCancel,
                                      ui::mb::IconQuestion);
    if (answer != ui::mb::AnsYes && answer != ui::mb::AnsNo) return false;
    lFlucht = answer == ui::mb::AnsNo;
    editor.leave(!lFlucht);
    return true;
  };
  const auto onClose = [&] {
    if (lFlucht || readOnly) return true;
    // The dialog stays while the table cannot be replaced: its texts are only in the copy.
    try {
      return saveTexts(Text(main ? "kbtext" : "ogtext"), main ? "xkbtext" : "xogtext");
    } catch (const rt::Error& err) {
      sv::startup::ModalFen(Value(Text("Die Standardtexte wurden nicht gespeichert: ; ") + ui::errorText(err)),
                            Value(Text("A C H T U N G !")), oKTDA);
      return false;
    }
  };
  editor.run(Text("f1_AS.dbf"), onKey, onClose);
  editor.close();
  const std::string standIn = copy.used() ? copy.table().path() : std::string();
  sv::dialogs::dropWorkTable(kCopyArea);
  if (!standIn.empty()) db::copyStandsFor(standIn, {});
  db::eraseFile(db::indexPath((dir + cXsertemp).bytes()));
  db::areas().select(areaBefore);
  return true;
}

// ---------------------------------------------------------------- the commands

bool KassTextNeu(const Value& oDlg1) {
  if (sv::controls::tellReadOnly(kCopyArea, true)) return true;
  db::AreaGuard sel(kCopyArea);
  db::WorkArea& copy = db::areas().current();
  if (!copy.used()) return true;
  // A cell still open keeps what was typed into its own text; closed, the Enter below opens the
  // new row's first cell instead of moving the cursor on from the old one into another text.
  const Value edit = rt::lang::variableOrNil("oEdit");
  const auto form = edit.as<DialogFF>();
  std::shared_ptr<ui::Browse> browse;
  if (form && form->BrowseFeld.isArray() && !form->BrowseFeld.arr().empty())
    browse = form->BrowseFeld.arr()[0].as<ui::Browse>();
  if (auto col = sv::controls::XbpGetColumn::activeColumn(); col && browse && col->browser() == browse) {
    col->hiliteRow(browse->rowPos(), false);
    col->killRead();
  }
  try {
    copy.append();
  } catch (const rt::Error& err) {
    // The row typed before stays the row shown: the next typing goes where it went before.
    sv::dialogs::tellWriteFailed(err, Text("Die neue Zeile wurde nicht angelegt"));
    if (browse && !browse->isDestroyed()) {
      browse->refreshAll();
      ui::setAppFocus(browse);
    }
    return true;
  }
  copy.goTop();
  copy.skip(0);
  // The entry named after txnr when the form has one; else the new row's first cell.
  const int pos = copy.fieldPos("txnr");
  auto w = oDlg1.as<ui::Window>();
  ui::WindowPtr named;
  if (w && w->parent()) named = w->parent()->childFromName(Value(pos));
  if (!named && w) named = w->childFromName(Value(pos));
  // The button gives the focus back to the last focused entry once this returns: name it.
  const auto focus = [](const ui::WindowPtr& target) {
    ui::setAppFocus(target);
    if (rt::lang::variableExists("oFocSle")) rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(target)));
  };
  if (named) {
    focus(named);
    return true;
  }
  if (browse && !browse->isDestroyed()) {
    browse->refreshAll();
    browse->goTop();
    browse->firstCol();
    focus(browse);
    ui::postAppEvent(ev::Keyboard, Value(key::Enter), {}, browse);
  }
  return true;
}

bool KassTextEntf(const Value& oDlg1) {
  const Value edit = rt::lang::variableOrNil("oEdit");
  if (auto form = edit.as<DialogFF>()) form->ENTF(oDlg1, kCopyArea);
  return true;
}

bool KassTextDruck(const Value&) {
  db::AreaGuard sel(kCopyArea);
  db::WorkArea& copy = db::areas().current();
  if (!copy.used()) return true;
  const AmountFields f = AmountFields::primary();
  const int fTxnr = copy.fieldPos("txnr"), fTx = copy.fieldPos("tx");
  const int fIn = f.income.empty() ? 0 : copy.fieldPos(f.income.view());
  const int fOut = f.expense.empty() ? 0 : copy.fieldPos(f.expense.view());
  auto say = [](int row, int col, const Value& v) { sv::printing::Sage(Value(row), Value(col), v); };
  auto heading = [&] {
    say(2, 8, Value(Text::fromUtf8("Liste der Standardtexte für die Kasse:")));
    say(4, 8, Value(Text("Tx-Nr.  Text                                  Einn.  Ausg.")));
  };
  sv::printing::Drucker_anW(Value(2));
  copy.goTop();
  heading();
  int row = 6;
  for (; !copy.eof(); copy.skip(1)) {
    if (row > 61) {
      // A page holds rows 6 to 61; the next one starts with its heading.
      sv::printing::NeueSeite();
      heading();
      row = 6;
    }
    say(row, 6, fTxnr ? copy.fieldGet(fTxnr) : Value(Text()));
    say(row, 10, fTx ? copy.fieldGet(fTx) : Value(Text()));
    say(row, 50, fIn ? copy.fieldGet(fIn) : Value(Text()));
    say(row, 60, fOut ? copy.fieldGet(fOut) : Value(Text()));
    ++row;
  }
  sv::printing::NeueSeite();
  sv::printing::Drucker_aus();
  copy.goTop();
  copy.skip(0);
  return true;
}

void registerKassText() {
  sv::dialogs::registerFormClass("KassTextFF",
                                 [](const FormArgs& a) -> std::shared_ptr<DialogFF> { return KassTextFF::make(a); });
  rt::lang::registerFunction("KassenTextEingabe", [](Args& a) { return Value(KassenTextEingabe(a[0], a[1])); });
  rt::lang::registerFunction("KassTextNeu", [](Args& a) { return Value(KassTextNeu(a[0])); });
  rt::lang::registerFunction("KassTextEntf", [](Args& a) { return Value(KassTextEntf(a[0])); });
  rt::lang::registerFunction("KassTextDruck", [](Args& a) { return Value(KassTextDruck(a[0])); });
}

}  // namespace sv::cashbook
