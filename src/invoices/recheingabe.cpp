// The invoice window: the privates of the entry, the work table, the dialog with the form RechFF,
// and the window's own loop. Its keys are one table (key, condition, action, consumed) read in
// order; the first matching row acts.
#include "invoices/recheingabe.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "cases/caseguard.h"
#include "cases/suspension.h"
#include "controls/getcol.h"
#include "controls/recordlock.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/endtyping.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/recordeditor.h"
#include "dialogs/worktable.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "invoices/worktable.h"
#include "printing/blattdrg.h"
#include "printing/sheetrows.h"
#include "rt/ui/presentation.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"

namespace sv::invoices {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::FormArgs;
using sv::dialogs::OZDialog;
namespace db = rt::db;
namespace ui = rt::ui;
namespace key = rt::ui::key;

namespace {
std::optional<double> cutLineOrder();

// The upper-cased program name occurs in the list of names written one after the other.
bool editionIn(std::string_view list) {
  const std::string name = rt::upper(rt::sys::editionName()).bytes();
  return !name.empty() && list.find(name) != std::string_view::npos;
}

bool variableTrue(std::string_view name) {
  const Value v = rt::lang::variableOrNil(name);
  return v.isLogical() && v.logical();
}

Text cargoOf(const rt::ObjectPtr& o) {
  if (!o || !o->hasMember("cargo")) return {};
  const Value c = o->getMember("cargo");
  return c.isText() ? c.text() : Text();
}

// One invoice or batch window while its loop runs.
struct InvoiceWindow {
  EntryMode mode;
  Text cDruck;
  double nV = 1;
  // A table the save writes takes no writes: nothing typed is taken, so nothing is saved.
  bool readOnly = false;
  std::shared_ptr<OZDialog> dialog;
  ui::WindowPtr drawingArea;
  std::shared_ptr<RechFF> form;
  std::shared_ptr<ui::Browse> browse;
  // The batch's rows as its commands last left them: a close that finds them otherwise drops
  // typed changes, which only the leave question may do.
  std::vector<std::vector<Value>> storedRows;

  // What the rows test about the event's target.
  struct Target {
    rt::ObjectPtr obj;
    ui::WindowPtr window;
    bool isBrowse = false;  // the line browse
    bool openCell = false;  // the edit field of a browse cell being edited
    Text cargo;
  };

  Target targetOf(const rt::ObjectPtr& o) const {
    Target t;
    t.obj = o;
    t.window = std::dynamic_pointer_cast<ui::Window>(o);
    t.isBrowse = t.window && t.window == browse;
    t.openCell = t.window && sv::controls::XbpGetColumn::ofEditField(t.window) != nullptr;
    t.cargo = cargoOf(o);
    return t;
  }
  int column() const { return browse ? browse->colPos() : 0; }
  bool cargoStarts(const Target& t, const char* prefix) const { return t.cargo.view().starts_with(prefix); }
  bool cargoCN(const Target& t) const { return cargoStarts(t, "c") || cargoStarts(t, "n"); }

  void post(const Target& t, int k, Value mp2 = {}) const { ui::postAppEvent(ui::ev::Keyboard, Value(k), mp2, t.obj); }
  void postClose() const { ui::postAppEvent(ui::ev::Close, {}, {}, dialog); }
  void focusBrowse() const {
    if (browse && browse->isCreated() && !browse->isDestroyed()) ui::setAppFocus(browse);
  }
  void refresh() const {
    if (browse) browse->refreshAll();
  }
  // A cell of the lines or an entry still being typed into ends as leaving it would (a cell's
  // killer takes the typed value into the line and the sums), so what is printed or saved is what
  // the window shows.
  bool endTyping() const { return sv::dialogs::endTyping(dialog); }

  std::vector<std::vector<Value>> batchRows() const {
    std::vector<std::vector<Value>> rows;
    db::WorkArea& work = areaOf(kWorkArea);
    if (!work.used()) return rows;
    // Nobody may hear of these moves: the form would read its entries anew over what is typed.
    work.suspendNotifications();
    struct Resume {
      db::WorkArea& w;
      ~Resume() { w.resumeNotifications(); }
    } resume{work};
    const std::uint32_t at = work.recNo();
    work.goTop();
    while (!work.eof()) {
      std::vector<Value> row{Value(work.deleted())};
      for (int f = 1; f <= work.fieldCount(); ++f) row.push_back(work.fieldGet(f));
      rows.push_back(std::move(row));
      work.skip(1);
    }
    work.goTo(at);
    return rows;
  }
  // Reading the rows moves through the work table, which writes a row still held: a write that
  // fails there keeps the former rows and counts as a change, so the question comes.
  void rowsStored() {
    try {
      storedRows = batchRows();
    } catch (const rt::Error&) {
    }
  }
  bool rowsChanged() const {
    std::vector<std::vector<Value>> now;
    try {
      now = batchRows();
    } catch (const rt::Error&) {
      return true;
    }
    if (now.size() != storedRows.size()) return true;
    for (std::size_t r = 0; r < now.size(); ++r) {
      if (now[r].size() != storedRows[r].size()) return true;
      for (std::size_t f = 0; f < now[r].size(); ++f)
        if (!now[r][f].exactlyEquals(storedRows[r][f])) return true;
    }
    return false;
  }

  // ---- the amount limit
  bool withinLimit() const {
    for (const std::int64_t s : {form->nSumme0, form->nSumme1, form->nSumme2, form->nSumme3, form->nSumme})
      if (s > kSumLimitCents) {
        sv::startup::ModalFen(Value(Text::fromUtf8("Die Beträge der Summen ; sind über 99.999 EUR! ; Korrigieren Sie die ; "
                                                   "falschen Preise! ; Weiter?")),
                              Value(Text("A C H T U N G !")), Value(rt::ObjectPtr(drawingArea)));
        return false;
      }
    return true;
  }

  // ---- rows 1-4: lines inserted, deleted, copied and pasted
  // A line inserted or deleted whose write fails leaves the lines as they were, with the word.
  void changeLines(const char* failed, const std::function<void()>& change) const {
    db::areas().select(kWorkArea);
    try {
      form->SummenNull();
      change();
    } catch (const rt::Error& err) {
      sv::dialogs::tellWriteFailed(err, Text(failed));
    }
    refresh();
    focusBrowse();
  }
  void insertLine() const {
    changeLines("Die neue Zeile wurde nicht eingefügt", [&] { form->Satzeinfg(false); });
  }
  void deleteLine() const {
    changeLines("Die Zeile wurde nicht entfernt", [&] {
      const Value line = form->Satzlese();
      form->Satzeinfg(true);
      form->aZeile = line;
    });
  }
  void pasteLine() const {
    changeLines("Die Zeile wurde nicht eingefügt", [&] {
      form->Satzeinfg(false);
      form->SatzSchreibe(form->aZeile);
      form->SummenNach(kWorkArea, true, nullptr, std::nullopt);
    });
  }
  void copyLine() const {
    db::areas().select(kWorkArea);
    form->aZeile = form->Satzlese();
  }

  // ---- row 10: Enter in the last column goes on to the first cell of the next line, adding a
  // line at the end of the table.
  void newLineStep() const {
    // The open cell's value is checked before the line is added and the cursor moves: refused, the
    // cell keeps the focus.
    if (sv::dialogs::refuseImpossibleDate(dialog)) {
      ui::dropPendingInput();
      return;
    }
    const auto added = sv::dialogs::addRowAfterLast(kWorkArea, [](db::WorkArea& work) {
      if (const int z = work.fieldPos("zeile")) work.fieldPut(z, Value(lineNumber(work.recNo())));
      work.commit();
      work.unlock();
    });
    if (added == sv::dialogs::RowAdd::Failed) {
      refresh();
      focusBrowse();
      return;
    }
    if (!browse) return;
    browse->refreshAll();
    browse->down();
    browse->firstCol();
    browse->refreshAll();
    ui::postAppEvent(ui::ev::Keyboard, Value(key::Enter), {}, browse);
  }

  // ---- row 11: the leave question
  void leaveQuestion() const {
    int answer;
    if (mode.invoice) {
      answer = ui::confirmBox(drawingArea, Text::fromUtf8("Änderungen speichern?"), Text("Rechnung beenden."),
                              ui::mb::YesNoCancel, ui::mb::IconQuestion);
    } else {
      answer = ui::confirmBox(drawingArea, Text("Abbrechen mit ESC"), Text("Stapelverarbeitung beenden."),
                              ui::mb::OkCancel, ui::mb::IconQuestion);
      if (answer == ui::mb::AnsOk) answer = ui::mb::AnsNo;
    }
    rt::lang::setVariable("nFlucht", Value(answer));
    if (answer == ui::mb::AnsYes) {
      if (!withinLimit()) return;
      rt::lang::setVariable("lFlucht", Value(false));
      postClose();
    } else if (answer == ui::mb::AnsNo) {
      rt::lang::setVariable("lFlucht", Value(true));
      postClose();
    } else {
      focusBrowse();
    }
  }

  // ---- rows 13, 14: the sheet through the preview
  void print() const {
    // Lines that cannot be read would be missing from the invoice and its total.
    if (mode.invoice && sv::controls::tellTableReadOnly(kLineArea, "Die Rechnung wird nicht gedruckt.")) return;
    // The batch's list draws no number and writes nothing: it is printed, its gap said.
    if (!mode.invoice && cutLineOrder())
      sv::controls::tellTableReadOnly(kLineArea,
                                      "Eine unvollständige Zeile kann zu diesem Stapel gehören: Sie fehlt in der "
                                      "gedruckten Liste und in ihren Summen.");
    const Value nAnz = rt::lang::variableOrNil("nAnz");
    // A numbered invoice goes out only as the case holds it; the preview alone stores nothing.
    const sv::printing::PaperGate gate(mode.invoice ? std::function<bool()>([this] { return storeShown(); })
                                                    : std::function<bool()>());
    sv::printing::PrintCall call;
    call.cDatei = cDruck;
    call.oDlg1 = Value(rt::ObjectPtr(drawingArea));
    call.cLPTSCR_Loc = Value("P");
    call.cCP = Value("O");
    call.nAnzahl = nAnz;
    call.nt = rt::lang::variableRef("nt");
    const auto focus = ui::appFocus();
    const Value nGS = sv::printing::BlattDRG(call);
    rt::lang::setVariable("nGS", nGS);
    db::areas().select(kWorkArea);
    // The preview's dialog is gone: the window goes on where the key was pressed.
    if (focus && focus->isCreated() && !focus->isDestroyed() && focus->isVisible()) ui::setAppFocus(focus);
    else focusBrowse();
  }

  // The lines the window shows stored before they go to paper (the window stays): printed and
  // then left with "Nein", the invoice would be numbered with lines and a total the case lacks.
  bool storeShown() const {
    const db::AreaGuard onWork(kWorkArea);
    const Value a3 = rt::lang::variableOrNil("a3");
    if (form->linesStored(a3)) return true;
    if (readOnly) {
      sv::controls::tellTableReadOnly(kLineArea, "Die Rechnung wird nicht gedruckt.");
      return false;
    }
    if (!withinLimit()) return false;
    // The lines stay as they are: so do the sums the window shows.
    const std::array<std::int64_t, 6> sums{form->nSummeK, form->nSumme,  form->nSumme0,
                                           form->nSumme1, form->nSumme2, form->nSumme3};
    try {
      if (!form->RechnungSpeichern(Value(rt::ObjectPtr(drawingArea)), cDruck, a3)) return false;
    } catch (const rt::Error& e) {
      rt::ui::reportError(e);
      return false;
    }
    form->nSummeK = sums[0], form->nSumme = sums[1], form->nSumme0 = sums[2];
    form->nSumme1 = sums[3], form->nSumme2 = sums[4], form->nSumme3 = sums[5];
    form->SummenSet();
    rt::Array stored;
    for (const std::uint32_t r : form->savedLines) stored.push_back(Value(static_cast<double>(r)));
    rt::lang::setVariable("a3", Value::array(std::move(stored)));
    refresh();
    return true;
  }

  // ---- row 16: the operating notes
  void notes() const {
    const Value dir = rt::lang::variableOrNil("cDatver");
    Args a{Value((dir.isText() ? dir.text() : Text()) + Text("f1_r3.dbf")), Value(Text("Bedienungshinweise")),
           Value(rt::ObjectPtr(drawingArea)), Value(680 * nV), Value(460 * nV)};
    rt::lang::callFunction("Modaldialog", a);
  }

  // ---- rows 18, 19: the previous or next line of the series into the current line
  void seriesLine(const Target& t, bool next) const {
    db::WorkArea& work = areaOf(kWorkArea);
    sv::cases::NotifySuspension quiet(db::areas().selected());
    t.obj->setMember("value", Value(Text()));
    db::WorkArea& serie = areaOf(kSeriesArea);
    if (serie.used()) {
      if (next && !serie.eof()) serie.skip(1);
      if (!next && !serie.bof()) serie.skip(-1);
    }
    const auto field = [&](const char* name) {
      const int p = serie.used() ? serie.fieldPos(name) : 0;
      return p ? serie.fieldGet(p) : Value(Text());
    };
    db::areas().select(kWorkArea);
    if (const int b = work.fieldPos("bezeich")) work.fieldPut(b, field("b1"));
    if (editionIn("PELORX.EXE")) {
      const Text bg = rt::trim(rt::lang::variableOrNil("b_g").isText() ? rt::lang::variableOrNil("b_g").text() : Text());
      const Text vp = rt::trim(rt::lang::variableOrNil("v_p").isText() ? rt::lang::variableOrNil("v_p").text() : Text());
      if (const int p = work.fieldPos(bg.view()); p && serie.used() && serie.fieldPos(vp.view()))
        work.fieldPut(p, serie.fieldGet(serie.fieldPos(vp.view())));
    }
    work.commit();
    refresh();
    const Value art = field("art");
    t.obj->setMember("vorigerWert", t.obj->getMember("value"));
    if (auto g = std::dynamic_pointer_cast<sv::controls::XbpGet>(t.obj)) g->setData(art);
    else t.obj->setMember("value", art);
    t.obj->setMember("original", t.obj->getMember("vorigerWert"));
    // The cell counts as typed into, so that leaving it takes the article as F6's pick does: its
    // killer fills the line (text, price) and the save moves the stock.
    if (auto g = std::dynamic_pointer_cast<sv::controls::XbpGet>(t.obj))
      g->changed = !g->value.exactlyEquals(g->original);
  }

  // ---- the close: saving when it may, then the form goes
  bool acceptClose() const {
    if (!variableTrue("lFlucht") && !readOnly) {
      if (!withinLimit()) return false;
      if (mode.invoice) {
        db::areas().select(kWorkArea);
        // A save refused (too many lines) keeps the window and its lines, as the limit does. So
        // does one that failed (a full disk): nothing of it was written, the next F10 tries again.
        try {
          if (!form->RechnungSpeichern(Value(rt::ObjectPtr(drawingArea)), cDruck, rt::lang::variableOrNil("a3")))
            return false;
        } catch (const rt::Error& e) {
          rt::ui::reportError(e);
          return false;
        }
      }
    }
    form->DialogFF::destroy();
    return true;
  }
};

using W = InvoiceWindow;
using T = InvoiceWindow::Target;

struct KeyRow {
  std::function<bool(const W&, int)> key;
  std::function<bool(const W&, const T&)> when;
  std::function<void(const W&, const T&, int)> act;
  bool consumed;
  // The action writes the lines: refused, with the word, while they are read-only.
  bool writes = false;
};

bool seriesStepKey(int k, int plain) {
  return editionIn("FENTIX.EXEPELORX.EXE") ? k == plain : k == key::Ctrl + plain;
}

const std::vector<KeyRow>& keyRows() {
  static const std::vector<KeyRow> rows = {
      // 1
      {[](const W&, int k) { return k == key::Ctrl + key::Insert || k == key::alt('E'); },
       [](const W&, const T& t) { return t.isBrowse; }, [](const W& w, const T&, int) { w.insertLine(); }, false, true},
      // 2
      {[](const W&, int k) { return k == key::Ctrl + key::Delete; }, [](const W&, const T& t) { return t.isBrowse; },
       [](const W& w, const T&, int) { w.deleteLine(); }, false, true},
      // 3
      {[](const W&, int k) { return k == key::Alt + key::Insert; }, [](const W&, const T& t) { return t.isBrowse; },
       [](const W& w, const T&, int) { w.pasteLine(); }, false, true},
      // 4
      {[](const W&, int k) { return k == key::Alt + key::Delete; }, [](const W&, const T& t) { return t.isBrowse; },
       [](const W& w, const T&, int) { w.copyLine(); }, false},
      // 5: the invoice-part entry keeps its former value on Enter; F4 keeps what was typed.
      {[](const W&, int k) { return k == key::F4 || k == key::Enter; },
       [](const W& w, const T& t) { return w.cargoStarts(t, "cNt"); },
       [](const W& w, const T& t, int k) {
         if (k == key::Enter)
           if (auto g = std::dynamic_pointer_cast<sv::controls::XbpGet>(t.obj)) g->setData(g->original);
         w.post(t, key::Tab);
       },
       true},
      // 6
      {[](const W&, int k) { return k == key::F4; }, [](const W&, const T& t) { return !t.isBrowse; },
       [](const W& w, const T& t, int) { w.post(t, key::Tab, Value(4)); }, true},
      // 7, 8: the pick list on the previous or next series line
      {[](const W&, int k) { return k == key::F5; },
       [](const W& w, const T& t) { return t.openCell && w.column() == w.mode.nRS && !editionIn("FENTIX.EXEPELORX.EXE"); },
       [](const W& w, const T& t, int) {
         w.post(t, '@');
         w.post(t, key::Tab, Value(5));
       },
       true},
      {[](const W&, int k) { return k == key::F6; },
       [](const W& w, const T& t) { return t.openCell && w.column() == w.mode.nRS && !editionIn("FENTIX.EXEPELORX.EXE"); },
       [](const W& w, const T& t, int) {
         w.post(t, '@');
         w.post(t, key::Tab, Value(6));
       },
       true},
      // 9
      {[](const W&, int k) { return k == key::Enter; }, [](const W&, const T& t) { return t.openCell; },
       [](const W& w, const T& t, int) { w.post(t, w.column() < w.mode.lastColumn ? key::Tab : 10); }, true},
      // 10
      {[](const W&, int k) { return k == 10; }, [](const W&, const T&) { return true; },
       [](const W& w, const T&, int) { w.newLineStep(); }, false},
      // 11
      {[](const W&, int k) { return k == key::Esc; },
       [](const W& w, const T& t) {
         return (t.obj && t.obj->isDerivedFrom("XbpBrowse")) || w.cargoCN(t) ||
                (t.obj && t.obj->isDerivedFrom("XbpPushButton"));
       },
       [](const W& w, const T&, int) { w.leaveQuestion(); }, true},
      // 12: Esc elsewhere does nothing, but an open cell undoes itself and a drawing area gets it.
      {[](const W&, int k) { return k == key::Esc; },
       [](const W&, const T& t) { return !t.openCell && !(t.obj && t.obj->isDerivedFrom("XbpIWindow")); },
       [](const W&, const T&, int) {}, true},
      // 13, 14
      {[](const W&, int k) { return k == key::alt('D') || k == key::ctrl('D') || k == key::alt('G'); },
       [](const W&, const T&) { return true; }, [](const W& w, const T&, int) { w.print(); }, false},
      // 15: "j" charges the price again, and the cursor goes down.
      {[](const W&, int k) { return k == key::F2; },
       [](const W& w, const T& t) {
         return w.column() == 4 && t.obj && t.obj->isDerivedFrom("XbpGet") && !w.cargoCN(t);
       },
       [](const W& w, const T& t, int) {
         w.post(t, 'j');
         w.post(t, key::Down);
       },
       true},
      // 16
      {[](const W&, int k) { return k == key::F1; }, [](const W&, const T&) { return true; },
       [](const W& w, const T&, int) { w.notes(); }, false},
      // 17 (its consumption depends on the check: see the loop)
      {[](const W&, int k) { return k == key::F10; }, [](const W&, const T&) { return true; },
       [](const W& w, const T&, int) {
         rt::lang::setVariable("lFlucht", Value(false));
         w.postClose();
       },
       false},
      // 18, 19
      {[](const W&, int k) { return seriesStepKey(k, key::F5); },
       [](const W& w, const T& t) { return t.obj && t.obj->hasMember("value") && w.column() == w.mode.nRS; },
       [](const W& w, const T& t, int) { w.seriesLine(t, false); }, false, true},
      {[](const W&, int k) { return seriesStepKey(k, key::F6); },
       [](const W& w, const T& t) { return t.obj && t.obj->hasMember("value") && w.column() == w.mode.nRS; },
       [](const W& w, const T& t, int) { w.seriesLine(t, true); }, false, true},
  };
  return rows;
}

// Every key the browse gets goes to the column at its cursor first: Enter or a character opens
// the cell, the cell's keys move it on.
Value browseKeys(const std::weak_ptr<ui::Browse>& weak) {
  return Value(rt::makeBlock([weak](Args& a) -> Value {
    auto b = weak.lock();
    if (!b || !a[0].isNumber()) return {};
    if (auto col = std::dynamic_pointer_cast<sv::controls::XbpGetColumn>(b->getColumn(b->colPos()))) {
      const int k = static_cast<int>(a[0].num());
      const bool opens = !col->active() && (k == key::Enter || (k >= 32 && k <= 255));
      // The browse's own Enter (an item selected) would follow the opened cell.
      if (col->keyBoard(k) || opens) ui::consumeKey();
    }
    return {};
  }));
}

// Besides the keys that act on what every window shows (F10, the Alt letters), the line keys and
// the printing Ctrl+D act on the lines.
bool endsTyping(int k) {
  return sv::dialogs::commandKey(k) || k == key::Ctrl + key::Insert || k == key::Ctrl + key::Delete ||
         k == key::Alt + key::Insert || k == key::Alt + key::Delete || k == key::ctrl('D');
}

void runLoop(InvoiceWindow& w) {
  ui::OwnLoop loop(w.dialog);
  for (;;) {
    ui::AppEventRecord e = loop.next();
    if (e.event == ui::ev::Close && (!e.obj || e.obj == w.dialog || e.obj == w.drawingArea)) {
      const bool discard = variableTrue("lFlucht");
      if (!discard && !w.endTyping()) continue;
      // The batch stores its rows only through its commands: F10 or the window's close over
      // changed rows asks as Esc does.
      if (!discard && !w.mode.invoice && !w.readOnly && w.rowsChanged()) {
        w.leaveQuestion();
        continue;
      }
      if (!w.acceptClose()) continue;  // the close never reaches the dialog
      if (discard) w.dialog->dropTypingAtNextClose();
      loop.dispatch(e);
      return;
    }
    bool pass = true;
    if (e.event == ui::ev::Keyboard && e.mp1.isNumber()) {
      const int k = static_cast<int>(e.mp1.num());
      T target = w.targetOf(e.obj);
      // These keys act on what the lines hold: a cell being edited ends first, and the line keys
      // then act on the browse's row.
      if (endsTyping(k)) {
        const bool inCell = target.openCell;
        if (!w.endTyping()) continue;
        if (inCell && w.browse) {
          e.obj = w.browse;
          target = w.targetOf(w.browse);
        }
      }
      for (const KeyRow& row : keyRows()) {
        if (!row.key(w, k) || !row.when(w, target)) continue;
        if (row.writes && sv::controls::tellReadOnly(kWorkArea, true)) {
          pass = false;
        } else if (k == key::F10) {
          pass = w.withinLimit();
          if (pass) row.act(w, target, k);
        } else {
          row.act(w, target, k);
          pass = !row.consumed;
        }
        break;
      }
    }
    // A button ("Aufträge übernehmen", the cash bookings) acts on what the window shows.
    if (e.event == ui::ev::Activate && !sv::dialogs::endTypingBefore(e, w.dialog)) continue;
    if (pass) loop.dispatch(e);
    // A batch command's button (clicked, or activated by its key) has stored the rows; a press
    // alone has not.
    if (pass && e.event == ui::ev::Activate && !w.mode.invoice && std::dynamic_pointer_cast<ui::PushButton>(e.obj))
      w.rowsStored();
  }
}

// A line cut short in a damaged lines table is not shown: nullopt when none is cut, else the
// order it carries (0 when the cut took its order number: it may be any order's).
std::optional<double> cutLineOrder() {
  db::WorkArea& lines = areaOf(kLineArea);
  if (!lines.used()) return std::nullopt;
  const std::string cut = lines.table().cutRecordBytes();
  const int pos = lines.fieldPos("auftrnr");
  if (cut.empty() || pos == 0) return std::nullopt;
  const db::FieldDesc& f = lines.field(pos);
  const std::size_t from = static_cast<std::size_t>(f.offset), len = static_cast<std::size_t>(f.len);
  if (cut.size() < from + len) return 0.0;
  return rt::val(Text::fromBytes(cut.substr(from, len))).num();
}

// Said at the opening, so that the window's total is not taken for the order's (the batch's
// rows may come from several orders: any cut line may be one of them).
void tellCutLine(bool invoice, double order) {
  const auto cut = cutLineOrder();
  if (!cut) return;
  if (invoice) {
    if (*cut != 0 && *cut != order) return;
    sv::controls::tellTableReadOnly(
        kLineArea, "Eine unvollständige Zeile gehört zu diesem Auftrag: Sie fehlt in der Rechnung und in ihrer Summe.");
    return;
  }
  sv::controls::tellTableReadOnly(kLineArea,
                                  "Eine unvollständige Zeile kann zu diesem Stapel gehören: Sie fehlt in der Liste und "
                                  "in ihren Summen.");
}

}  // namespace

void RechEingabe(const Value& cAuf, const Value& oDlg1, const Value& nFontR, const Value& cDruckV) {
  const Text cDruck = cDruckV.isText() ? cDruckV.text() : Text();
  const EntryMode mode = entryMode(cDruck);
  rt::lang::PrivateFrame privates;
  privates.declare("cDatei", Value(mode.cDatei));
  privates.declare("lFlucht", Value(false));
  privates.declare("nFlucht");
  privates.declare("cTab", Value("RET"));
  privates.declare("oCB");
  privates.declare("oRSDA");
  privates.declare("oFocusF", oDlg1.isObject() && oDlg1.object()->hasMember("cargo") ? oDlg1.object()->getMember("cargo")
                                                                                      : Value());
  privates.declare("oEdit");
  privates.declare("nAnz", Value(1));
  privates.declare("nt", Value(0));
  privates.declare("nRechnr", Value(0));
  privates.declare("nGS", Value(0));
  privates.declare("nZeile", Value(0));
  privates.declare("a3", Value::array());
  privates.declare("nSum", Value(0));
  privates.declare("aMwSt", Value::array({Value(0), Value(6), Value(7), Value(16), Value(21)}));
  // The batch commands' date and cash text.
  privates.declare("dDatum", Value(rt::today()));
  privates.declare("sszk", Value(Text()));
  for (const char* name : {"cAuf3temp", "aData1", "aData2", "aDataD", "n", "oCtrl"}) privates.declare(name);

  InvoiceWindow w;
  w.mode = mode;
  w.cDruck = cDruck;
  w.nV = sv::dialogs::screenScale();
  const Value pp = Value::array({Value::array({Value(15), Value(rt::sys::nationMsg(w.nV <= 1 ? 110 : 111))})});

  // No invoice for a case deleted here or at another workstation.
  if (mode.invoice && !sv::cases::caseAlive(oDlg1)) return;
  InvoiceWork work;  // its destructor is the teardown of the work table on every way out
  choosePriceList();
  if (!work.open(cAuf.isText() ? cAuf.text() : rt::str(cAuf, 6, 0), oDlg1, mode)) return;
  // Once more with the marker claimed, under the case's lock: a deletion elsewhere either met the
  // marker or is seen here, never neither.
  if (mode.invoice && !sv::cases::caseAlive(oDlg1)) return;
  // The save writes the lines, the case's sums and, unless the sheet leaves it, the stock; every
  // command of the batch writes the lines (the bookings mark them).
  std::vector<int> written{kLineArea};
  if (mode.invoice) written.push_back(kCaseArea);
  if (mode.invoice && movesStock(cDruck)) written.push_back(kArticleArea);
  w.readOnly = sv::dialogs::holdWithSource(kWorkArea, std::move(written));
  tellCutLine(mode.invoice, rt::val(cAuf.isText() ? cAuf.text() : rt::str(cAuf, 6, 0)).num());
  rt::lang::setVariable("cAuf3temp", Value(work.name()));
  rt::Array a3;
  for (const double r : work.a3()) a3.push_back(Value(r));
  rt::lang::setVariable("a3", Value::array(std::move(a3)));
  const int fields = work.fieldCount();
  for (const char* name : {"aData1", "aData2", "aDataD"})
    rt::lang::setVariable(name, Value::array(rt::Array(static_cast<std::size_t>(fields))));
  rt::lang::setVariable("n", Value(0));

  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = sv::dialogs::callerOwner(oDlg1);
  init.pos = ui::Point{10, static_cast<int>(30 * w.nV)};
  init.size = ui::Size{static_cast<int>(770 * w.nV), static_cast<int>(500 * w.nV)};
  w.dialog = OZDialog::make(std::move(init));
  w.dialog->taskList = true;
  w.dialog->maxButton = false;
  w.dialog->borderStyle = 10;
  w.dialog->setTitle(mode.title);
  db::areas().select(kWorkArea);
  w.dialog->create();  // a client of the work table
  struct Teardown {
    InvoiceWindow& w;
    std::shared_ptr<sv::controls::XbpGetController> controller;
    ~Teardown() {
      if (controller && !controller->isDestroyed()) controller->destroy();
      if (w.form) w.form->DialogFF::destroy();
      w.dialog->setModalState(ui::modal::None);
      w.dialog->destroy();
    }
  } teardown{w, nullptr};

  w.drawingArea = w.dialog->drawingArea();
  if (nFontR.isText()) w.drawingArea->setFontCompoundName(nFontR.text());
  w.dialog->setInputFocusToSelf();
  // The dialog's face: the window below never shows in its empty parts.
  w.drawingArea->setColorBG(Value(static_cast<double>(rt::ui::color::SysDialogBg)));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(w.drawingArea)));
  rt::lang::setVariable("oRSDA", Value(rt::ObjectPtr(w.drawingArea)));
  w.drawingArea->cargo = Value(rt::ObjectPtr(w.dialog));

  FormArgs fa;
  fa.parent = w.drawingArea;
  fa.owner = w.dialog;
  fa.nBz = sv::dialogs::publicNumber("nBz", 25 * w.nV);
  fa.desc = mode.cDatei;
  fa.from = 1;
  fa.to = 299;
  fa.area = kWorkArea;
  w.form = RechFF::make(fa);
  rt::lang::setVariable("oEdit", Value(rt::ObjectPtr(w.form)));
  w.form->cArt = Value(mode.cArt);
  fa.pp = pp;
  w.form->create(fa);
  db::areas().select(kWorkArea);

  if (w.form->editControls.isArray())
    for (const Value& c : w.form->editControls.arr())
      if (c.isObject()) w.dialog->addEditControl(c.object());
  if (w.form->BrowseFeld.isArray() && !w.form->BrowseFeld.arr().empty())
    w.browse = w.form->BrowseFeld.arr().front().as<ui::Browse>();
  if (w.browse) w.browse->setSlot("keyboard", browseKeys(w.browse));

  // The batch fill belongs to the batch commands; until they are there the batch table stays empty.
  if (!mode.invoice && w.form->hasMethod("AUFTRzuSTAP")) {
    Args fill{rt::lang::variableOrNil("a3")};
    w.form->callMethod("AUFTRzuSTAP", fill);
    db::areas().select(kWorkArea);
    w.refresh();
    w.rowsStored();
  }

  if (nFontR.isText()) w.drawingArea->setFontCompoundName(nFontR.text());
  w.dialog->setModalState(ui::modal::Application);
  w.dialog->show();
  teardown.controller = std::make_shared<sv::controls::XbpGetController>(w.dialog);
  teardown.controller->create();
  teardown.controller->read(Value(), Value(false));
  rt::lang::setVariable("oCtrl", Value(rt::ObjectPtr(teardown.controller)));
  w.dialog->initShortCuts(w.dialog);
  db::areas().select(kWorkArea);
  w.form->SummenStart();
  w.dialog->invalidateRect();
  if (w.browse) {
    ui::postAppEvent(ui::ev::ItemMarked, Value::array({Value(50), Value(50)}), {}, w.browse);
    // The controller's start focus arrives through the queue: the browse takes it over after, so
    // that typing starts a line at once.
    while (ui::pendingAppEvents() > 0) ui::dispatchAppEvent(ui::appEvent());
    w.focusBrowse();
  }

  runLoop(w);
}

void registerRechEingabe() {
  rt::lang::registerFunction("RechEingabe", [](Args& a) {
    RechEingabe(a[0], a[1], a[2], a[3]);
    return Value();
  });
}

}  // namespace sv::invoices
