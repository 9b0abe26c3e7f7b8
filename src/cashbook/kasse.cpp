// KasseO: the cash book window. One window of either book over the whole data directory (the work
// table kasstemp marks it as open), the book and its standard texts shared, the rows of a period
// edited in a browse whose cells take Enter as the move to the next cell, and the rows written
// back when the window is left with saving.
#include "cashbook/kasse.h"

#include <filesystem>
#include <optional>

#include "cashbook/kassff.h"
#include "common/names.h"
#include "controls/getcol.h"
#include "controls/recordlock.h"
#include "dialogs/recordeditor.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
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

using sv::dialogs::FormArgs;
using sv::dialogs::restoreFocus;
using sv::dialogs::screenScale;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

namespace {

// The window's rows run over a copy of the open book's fields.
const sv::dialogs::WorkTable kCashWork{"kasstemp", kWorkArea, {"kbbuch", "ogbuch"}};

constexpr const char* kDateKey = "str(year(datum),4)+str(month(datum),2)+str(day(datum),2)";

Text dataDirectory() {
  const Value v = rt::lang::variableOrNil("cDatver");
  return v.isText() ? rt::trim(v.text()) : Text();
}

// Opens table shared in the selected area with index as its only order. The index is written anew
// (a complete new file replacing the old one) while no other workstation has the table open, or
// when it is missing or damaged; otherwise another workstation's index stays as it is. An index that
// can be neither opened nor made is read through a private copy, the table then only read. False:
// another workstation holds the table alone for longer than it is waited for.
bool openWithIndex(const Text& table, const char* index, const char* keyText) {
  db::WorkArea& wa = db::areas().current();
  const std::string indexFile = db::indexPath(index);
  try {
    rt::lang::ErrorsToCaller quiet;
    if (db::useArea(false, "", table.bytes(), "", false)) wa.createIndex(indexFile, "", Text(keyText), {}, false);
  } catch (const rt::Error&) {
    // Held by another workstation or not there: the shared open below decides.
  }
  try {
    // Nothing of the table was written: a close that fails loses nothing.
    wa.close();
  } catch (const rt::Error&) {
  }
  // Another workstation rebuilding the indexes holds the table alone for that moment.
  if (!sv::startup::DBaufmachenAbwarten(Value(table), Value())) return false;
  try {
    rt::lang::ErrorsToCaller quiet;
    wa.ordListClear();
    wa.ordListAdd(indexFile);
    wa.ordSetFocus(1);
  } catch (const rt::Error&) {
    wa.ordListClear();
    try {
      rt::lang::ErrorsToCaller quiet;
      wa.createIndex(indexFile, "", Text(keyText), {}, false);
    } catch (const rt::Error& why) {
      // Another workstation holds the table (or the disk takes no index): the book is read by a
      // copy of its own index and takes no writes here, so the file left as it is misses nothing.
      wa.ordListClear();
      try {
        rt::lang::ErrorsToCaller quiet;
        wa.orderPrivately(indexFile, Text(keyText), why);
      } catch (const rt::Error&) {
        // Not even a copy: the book is shown in the order of its file, still only read.
        wa.ordListClear();
      }
      rt::ui::tellIndexNotBuilt(why, indexFile, wa.table().path());
    }
  }
  return true;
}

}  // namespace

bool openCashBook(bool main) {
  return openWithIndex(Text(main ? "kbbuch" : "ogbuch"), main ? "xkbbuch" : "xogbuch", kDateKey);
}

const Text& cashBookHeldText() {
  static const Text t = Text::fromUtf8("Das Kassenbuch ist z.Zt. an einem anderen Arbeitsplatz gesperrt.");
  return t;
}

void handKeysToColumns(const std::shared_ptr<ui::Browse>& browse) {
  if (!browse) return;
  std::weak_ptr<ui::Browse> weak = browse;
  browse->setSlot("keyboard", Value(rt::makeBlock([weak](Args& a) -> Value {
                    auto b = weak.lock();
                    if (!b || !a[0].isNumber()) return {};
                    if (auto col = std::dynamic_pointer_cast<sv::controls::XbpGetColumn>(b->getColumn(b->colPos())))
                      col->keyBoard(static_cast<int>(a[0].num()));
                    return {};
                  })));
}

void KasseO(const Value& /*cAuf*/, const Value& oDlg1, const Value& nFontR, const Value& cDruck) {
  const Text book = cDruck.isText() ? rt::upper(rt::allTrim(cDruck.text())) : Text();
  const bool main = book == Text("BL_KAS");
  if (!main && book != Text("BL_KOG")) {
    sv::startup::ModalFen(Value(Text("Unbekanntes Kassenbuch: ") + (cDruck.isText() ? cDruck.text() : Text())),
                          Value(Text("A C H T U N G !")), oDlg1);
    return;
  }
  const int areaBefore = db::areas().selected();
  const auto focusBefore = ui::appFocus();
  const double nV = screenScale();
  const Text font = rt::sys::nationMsg(nV <= 1 ? 110 : 111);

  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  privates.declare("oKADA");
  privates.declare("oEdit");
  privates.declare("cKasstemp", Value(Text(kCashWork.alias)));
  privates.declare("cDruck", Value(book));

  // The marker kasstemp, a work table of the book's fields, is claimed before either book or its
  // texts is opened: their opening rebuilds the indexes under an exclusive open, which a second
  // workstation claiming at the same moment must never meet. Without the book (its fields not
  // readable) no marker is made, and the book's open below says why.
  const Text bookName(main ? "kbbuch" : "ogbuch");
  std::optional<db::Layout> layout;
  try {
    rt::lang::ErrorsToCaller quiet;
    layout = db::tableLayout(bookName.bytes());
  } catch (const rt::Error&) {
  }
  const sv::dialogs::Marker marker{Text(kCashWork.alias),
                                   Text("Kasse wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ")};
  const auto back = [&] {
    db::areas().select(areaBefore);
    restoreFocus(focusBefore);
  };
  const Text notOpened = Text::fromUtf8("Das Kassenbuch wurde nicht geöffnet");
  try {
    if (layout && !sv::dialogs::claimWorkTable(marker, oDlg1, *layout, kCashWork)) return back();
  } catch (const rt::Error& err) {
    sv::dialogs::closeQuietly(kWorkArea);
    sv::dialogs::tellWriteFailed(err, notOpened, false);
    return back();
  }
  // However the window ends (an error on its way out included), the marker and the work table are
  // given back: "Kasse" opens again in this program.
  struct GiveBack {
    int areaBefore;
    ui::WindowPtr focus;
    bool done = false;
    ~GiveBack() {
      if (done) return;
      sv::dialogs::closeQuietly(kTextArea);
      sv::dialogs::closeQuietly(kBookArea);
      sv::dialogs::dropWorkTable(kWorkArea);
      db::areas().select(areaBefore);
      restoreFocus(focus);
    }
  } giveBack{areaBefore, focusBefore};
  db::areas().select(kTextArea);
  const bool texts = openWithIndex(Text(main ? "kbtext" : "ogtext"), main ? "xkbtext" : "xogtext", "txnr");
  db::areas().select(kBookArea);
  const bool opened = texts && openCashBook(main);
  // Only another workstation's hold is "held": a table that failed to open was told already.
  const bool held = !opened && sv::startup::lastOpenHeld();
  if (!layout || !opened || !db::areas().area(kBookArea).used()) {
    db::areas().area(kTextArea).close();
    db::areas().area(kBookArea).close();
    if (layout) {
      db::areas().area(kWorkArea).close();
      db::eraseFile(db::tablePath(dataDirectory().bytes() + kCashWork.alias));
    }
    if (held)
      sv::startup::ModalFen(Value(cashBookHeldText() + Text(" ; Bitte gleich noch einmal versuchen.")),
                            Value(Text("A C H T U N G !")), oDlg1);
    giveBack.done = true;
    return back();
  }
  db::areas().select(kWorkArea);
  const bool readOnly = sv::dialogs::holdWithSource(kWorkArea, {kBookArea});
  db::WorkArea& work = db::areas().area(kWorkArea);
  try {
    work.goBottom();
    while (work.recNo() < 20 && work.lastRec() < 20) sv::startup::Satzappend();
    work.goTop();
  } catch (const rt::Error& err) {
    sv::dialogs::tellWriteFailed(err, notOpened, false);
    return;
  }

  sv::dialogs::RecordEditor::Spec spec;
  spec.title = Text("K a s s e n b u c h");
  spec.extraHeight = nV < 1.2 ? 12 : 0;
  // The dialog's face, not see-through: the frame paints nothing, so the case window below
  // would show in the empty parts of the window.
  spec.background = ui::color::SysDialogBg;
  spec.area = kWorkArea;  // the dialog is a client of work area 19
  spec.drawingVars = {"oCB", "oKADA"};
  spec.desc = Text("s_kass");
  spec.makeForm = [](const FormArgs& fa) -> std::shared_ptr<sv::dialogs::DialogFF> {
    auto form = KassFF::make(fa);
    rt::lang::setVariable("oEdit", Value(rt::ObjectPtr(form)));
    return form;
  };
  spec.holdEntriesWithoutRecord = false;
  spec.focusBack = focusBefore;
  spec.wholeArea = true;
  spec.areaFont = nFontR.isText() ? nFontR.text() : font;
  spec.formFont = font;
  // The browse takes the keys: no controller reads the entries.
  spec.entryController = false;
  sv::dialogs::RecordEditor editor(oDlg1, spec);
  auto form = std::static_pointer_cast<KassFF>(editor.form);
  const auto& dlg = editor.dialog;
  std::shared_ptr<ui::Browse> browse;
  if (form->BrowseFeld.isArray() && !form->BrowseFeld.arr().empty()) browse = form->BrowseFeld.arr()[0].as<ui::Browse>();
  handKeysToColumns(browse);
  if (browse) {
    std::weak_ptr<KassFF> weakForm = form;
    browse->rowLeave = [weakForm] {
      auto f = weakForm.lock();
      return !f || f->mayLeaveRow();
    };
  }

  bool lFlucht = false;
  const auto onKey = [&](int k, const ui::AppEventRecord& e) {
    const bool fromBrowse = browse && e.obj && e.obj == browse;
    const bool rowKey = k == key::Ctrl + key::Insert || k == key::alt('E') || k == key::Ctrl + key::Delete;
    if (rowKey && fromBrowse && sv::controls::tellReadOnly(kWorkArea, true)) {
      // A booking neither inserted nor deleted in a book that takes no writes.
    } else if (rowKey && fromBrowse) {
      const bool del = k == key::Ctrl + key::Delete;
      try {
        form->SummenNull();
        form->Satzeinfg(del);
      } catch (const rt::Error& err) {
        sv::dialogs::tellWriteFailed(err, Text(del ? "Die Zeile wurde nicht entfernt" : "Die neue Zeile wurde nicht eingefügt"));
      }
      browse->refreshAll();
      ui::setAppFocus(browse);
    } else if (k == key::Enter && browse && !fromBrowse) {
      ui::postAppEvent(ev::Keyboard, Value(browse->colPos() < browse->colCount() ? key::Tab : 10), Value(), e.obj);
      return false;
    } else if (k == 10 && browse) {
      if (sv::dialogs::addRowAfterLast(kWorkArea) == sv::dialogs::RowAdd::Failed) {
        browse->refreshAll();
        ui::setAppFocus(browse);
        return true;
      }
      browse->refreshAll();
      // A row without its date keeps the cursor in its date cell.
      if (!browse->down() && browse->held()) return true;
      browse->firstCol();
      browse->refreshAll();
      ui::postAppEvent(ev::Keyboard, Value(key::Enter), Value(), browse);
    } else if (k == key::Esc && !(e.obj && e.obj->isDerivedFrom("XbpGet"))) {
      const int answer = ui::confirmBox(editor.drawingArea, Text::fromUtf8("Änderungen speichern?"),
                                        Text("Programm KASSE beenden."), ui::mb::YesNoCancel, ui::mb::IconQuestion);
      if (answer == ui::mb::AnsYes || answer == ui::mb::AnsNo) {
        lFlucht = answer == ui::mb::AnsNo;
        ui::postAppEvent(ev::Close, Value(), Value(), dlg);
      } else if (browse) {
        ui::setAppFocus(browse);
      }
    } else if (k == key::F10) {
      lFlucht = false;
    }
    return true;
  };
  const auto onClose = [&] {
    if (!lFlucht && !readOnly && !form->readyToWrite()) return false;
    // A write-back that failed (a full disk) wrote nothing: the window stays with the rows for
    // the next F10.
    if (!lFlucht && !readOnly) try {
        // Refused while a booking is held elsewhere (Abbrechen): the rows stay too.
        if (form->BuchSchreiben().kept()) {
          if (browse) ui::setAppFocus(browse);
          return false;
        }
      } catch (const rt::Error& err) {
        rt::ui::reportError(err);
        if (browse) ui::setAppFocus(browse);
        return false;
      }
    form->destroy();
    return true;
  };
  const auto onStart = [&] {
    const rt::Date first = KassFF::MonAnf(rt::today());
    try {
      form->BuchLesen(Value(first), Value(rt::Date{KassFF::MonAnf(rt::Date{first.jd + 35}).jd - 1}));
    } catch (const rt::Error& err) {
      // Nothing typed yet: the window goes, with the word why.
      sv::dialogs::tellWriteFailed(err, notOpened, false);
      lFlucht = true;
      ui::postAppEvent(ev::Close, Value(), Value(), dlg);
      return;
    }
    if (browse) ui::setAppFocus(browse);
  };
  editor.run(Text("f1_ka.dbf"), onKey, onClose, onStart);
  editor.close();
  giveBack.done = true;
  sv::dialogs::dropWorkTable(kWorkArea);
  const auto closeTables = [] {
    db::areas().area(kTextArea).close();
    db::areas().area(kBookArea).close();
  };
  if (form->wroteBack())
    sv::startup::AfterSave(Value(), "Die Buchungen sind gespeichert.", "konnte das Kassenbuch nicht geschlossen werden",
                           closeTables);
  else
    closeTables();
  db::areas().select(areaBefore);
}

}  // namespace sv::cashbook
