#include "cases/bestp.h"

#include <memory>
#include <optional>
#include <vector>

#include "cases/bestff.h"
#include "cases/navigation.h"
#include "cases/orderkey.h"
#include "cases/summen.h"
#include "cases/scratch.h"
#include "descriptions/textsources.h"
#include "dialogs/dbarea.h"
#include "dialogs/dialogff.h"
#include "controls/xbpgetcn.h"
#include "dialogs/endtyping.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/tooltip.h"
#include "dialogs/worktable.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/menu.h"
#include "rt/value/functions.h"
#include "rt/value/settings.h"
#include "startup/ombra_mainx.h"
#include "startup/startup.h"
#include "startup/texthelpers.h"
#include "dialogs/scale.h"

namespace sv::cases {

namespace {

using rt::Args;
using rt::Text;
using rt::Value;
namespace ui = rt::ui;
namespace key = rt::ui::key;

Value call(std::string_view name, std::vector<Value> args) {
  Args a(std::move(args));
  return rt::lang::callFunction(name, a);
}

// The confirmation boxes of the window's keys: Yes/No, warning icon, No the default.
bool confirmed(const Value& owner, const char* title) {
  return call("ConfirmBox", {owner, Value("Abbrechen mit <NEIN>"), Value(title), Value(ui::mb::YesNo),
                             Value(ui::mb::IconWarning), Value(2)})
             .num() == ui::mb::AnsYes;
}

// The window closeUnasked closed, until its loop takes that close.
std::weak_ptr<rt::Object> gUnasked;

// The data set a program text chose for the window's next build (cV); 0 or less: none.
double chosenDataSet() {
  return rt::val(rt::lang::getVariable("cV").text()).num();
}

bool fileInData(const Text& dataDir, const char* name) {
  return rt::sys::fileExists(dataDir + Text(name));
}

Text dataDirectory() {
  return rt::lang::variableExists("cDatver") ? rt::lang::getVariable("cDatver").text() : Text();
}

// The privates of the window, in the table's order.
void declarePrivates(rt::lang::PrivateFrame& p, double nV, int fields) {
  p.declare("cV", Value(" "));
  for (const char* n : {"cTN", "cTK", "cTS", "cTF"}) p.declare(n, Value(Text()));
  p.declare("nFontR", Value(rt::sys::nationMsg(nV <= 1 ? 110 : 111)));
  p.declare("nXmod", Value(static_cast<double>(static_cast<int>(350 * nV))));
  p.declare("nYmod", Value(static_cast<double>(static_cast<int>(250 * nV))));
  for (const char* n : {"cFeldC", "cFeldN", "cFeldD"}) p.declare(n, Value(Text()));
  p.declare("aFeld", Value::array(rt::Array(static_cast<std::size_t>(fields))));
  for (const char* n : {"cString", "cStringN", "cStringK", "cStringS", "cStringF"}) p.declare(n, Value(Text("      ")));
  p.declare("oCB");
  p.declare("oBEDA");
  p.declare("oFocSle", Value(ui::appFocus()));
  for (const char* n : {"cFont", "oFont", "oSleSuch"}) p.declare(n);
  p.declare("nVers", Value(1));
  p.declare("oBest");
  for (const char* n : {"aF1a", "aF1b", "aF2", "aF3"}) p.declare(n);
  p.declare("aAdrKl", Value::array({Value(Text()), Value(Text()), Value(Text()), Value(Text())}));
  p.declare("aAdrGr");
  p.declare("cVariable", Value("vorname"));
  for (const char* n : {"FAM", "STO1", "STO2", "STO3", "TO1", "TO2", "TO3", "TO4", "TD1", "TD2", "TD3", "TD4",
                        "TZ1", "TZ2", "TZ3", "TZ4", "EHGD", "EHSD", "EHGO", "EHSO", "EHHEI", "ANSPE", "FRIED",
                        "NACHO", "DUM1", "DUM2", "DUM3", "DUM4", "DUM5", "DUM6", "DUM7", "DUM8", "DUM9"})
    p.declare(n);
  // Kept from one print to the next (Alt+D), and the order-number text of the print.
  p.declare("nAnz", Value(1));
  p.declare("nt", Value(0));
  p.declare("cAuf", Value(Text()));
}

// Step 4: the description must be there, or be made from both text sources.
// A description that is no table any more (written over by another program) is kept as
// s_best.bup either way: "Ja" makes it anew on its own (from s_.toz, or the rows the program
// carries) and the text sources that cannot be read anew from their tables; "Nein" leaves it as
// it is, and this run's window is built from the rows the program carries.
bool descriptionReady(const Text& dataDir) {
  Text damaged;
  if (fileInData(dataDir, "s_best.dbf")) {
    try {
      rt::db::tableLayout("s_best");
      return true;
    } catch (const rt::Error& e) {
      if (e.code() != rt::ErrorCode::Corruption) return true;
      damaged = ui::errorSentence(e);
    }
  }
  if (!damaged.empty()) {
    const Text text = damaged + Text::fromUtf8("\nDie Datei bleibt als s_best.bup erhalten.\nAbbrechen mit <NEIN>");
    const bool yes = call("ConfirmBox", {Value(ui::appWindow()), Value(text), Value("Screen/Blatt-Dateien erzeugen?"),
                                         Value(ui::mb::YesNo), Value(ui::mb::IconWarning), Value(2)})
                         .num() == ui::mb::AnsYes;
    Text refused;
    if (yes) {
      const sv::descriptions::RebuildResult r = sv::descriptions::repairTable("s_best");
      if (r.ok) {
        for (const auto& left : sv::descriptions::repairSources()) refused += left.message() + Text(" ; ");
      } else {
        refused = r.refusal.message() + Text(" ; ");
      }
    } else {
      sv::descriptions::keepDamaged("s_best");
    }
    const auto readable = [&] {
      try {
        rt::db::tableLayout("s_best");
        return fileInData(dataDir, "s_best.dbf");
      } catch (const rt::Error&) {
        return false;
      }
    };
    if (!yes || !readable()) {
      const std::string standIn = (scratchPath() / "s_best.dbf").string();
      if (sv::descriptions::writeShippedTable("s_best", standIn)) {
        scratchDirectory();  // reachable by the window's open
        sv::dialogs::setDescriptionStandIn(Text("s_best"), standIn);
      }
    }
    if (!refused.empty())
      call("ModalFen", {Value(refused + Text("Das Fenster zeigt die mitgelieferte Beschreibung.")), Value("A C H T U N G !"),
                        Value(ui::appWindow())});
    return true;
  }
  if (fileInData(dataDir, "s_.toz") && fileInData(dataDir, "bl_.toz")) {
    if (!confirmed(Value(ui::appWindow()), "Screen/Blatt-Dateien erzeugen?")) return false;
    call("TXT_zu_DBF", {});
    return fileInData(dataDir, "s_best.dbf");
  }
  call("ModalFen", {Value("Bildschirmbeschreibung fehlt! ; (Dateiname: s_.toz oder s_best.dbf) ; Das Programm "
                          "wird abgebrochen! "),
                    Value("A C H T U N G !"), Value(ui::appWindow())});
  return false;
}

// Step 5: the order shown last (its value sought in the key's form), else the first.
void startRecord() {
  rt::db::areas().select(1);
  rt::db::WorkArea& w = rt::db::areas().current();
  if (!w.used()) return;
  const Value pub = rt::lang::variableExists("cPubAuf") ? rt::lang::getVariable("cPubAuf") : Value();
  if (pub.isText() && !rt::empty(pub)) {
    w.seek(Value(orderKey(rt::val(pub.text()))));
    if (w.eof()) w.goBottom();
  } else {
    w.goTop();
  }
}

Text shownValue(const Value& control) {
  if (!control.isObject()) return {};
  const rt::ObjectPtr o = control.object();
  Value v;
  if (o->hasMember("value")) {
    v = o->getMember("value");
  } else if (o->hasMethod("editBuffer")) {
    Args none;
    v = o->callMethod("editBuffer", none);
  }
  if (v.isNumber()) return rt::str(v);
  if (v.isDate()) return rt::dToC(v.date());
  if (v.isLogical()) return Text(v.logical() ? ".T." : ".F.");
  if (v.isText()) return v.text();
  return {};
}

// A number typed into an order-number entry that holds one replaces it, as the user means: the
// first character typed after the focus came, or after a button of the window acted, takes the
// place of the whole old text. A key that moves or edits first keeps the text for editing.
class NumberEntries {
 public:
  void attach(const BestFF& form) {
    for (const char* name : {"cStringN", "cStringK", "cStringS"}) {
      const int n = sv::dialogs::DialogFF::XbpNummer(form.editControls, Value(name));
      auto entry = n > 0 ? form.editControls.arr()[static_cast<std::size_t>(n - 1)].as<ui::Sle>() : nullptr;
      if (!entry) continue;
      auto armed = std::make_shared<int>(kOff);
      entries_.push_back(armed);
      const Value onFocus = entry->slot("setInputFocus"), onKey = entry->slot("keyboard");
      std::weak_ptr<ui::Sle> weak = entry;
      entry->setSlot("setInputFocus", Value(rt::makeBlock([onFocus, armed](Args& a) {
                       *armed = kFocused;
                       return rt::evalBlock(onFocus, a);
                     })));
      entry->setSlot("keyboard", Value(rt::makeBlock([onKey, armed, weak](Args& a) {
                       const int k = static_cast<int>(a[0].num());
                       // The focus block's own Home comes first; it keeps the entry armed.
                       if (*armed == kFocused && k == key::Home) {
                         *armed = kOn;
                       } else if (*armed != kOff) {
                         *armed = kOff;
                         auto e = weak.lock();
                         if (e && e->editable && k >= 32 && k <= 255 && k != 127 && !rt::allTrim(e->text()).empty())
                           e->setMarked({1, static_cast<int>(e->text().size()) + 1});
                       }
                       return rt::evalBlock(onKey, a);
                     })));
    }
  }
  // After a button acted, what the entries hold is its result, not the user's typing.
  void arm() {
    for (const auto& a : entries_)
      if (*a == kOff) *a = kOn;
  }

 private:
  static constexpr int kOff = 0, kOn = 1, kFocused = 2;
  std::vector<std::shared_ptr<int>> entries_;
};

// Steps 17-22 and the tear-down, once, however the pass ends (a quit from inside the loop too).
class Pass {
 public:
  Pass() : help_(sv::dialogs::MagicHelp::make()) {}
  ~Pass() { tearDown(); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  std::shared_ptr<sv::dialogs::MagicHelp>& help() { return help_; }
  std::shared_ptr<sv::dialogs::OZDialog> dlg;
  std::shared_ptr<BestFF> form;
  std::shared_ptr<sv::controls::XbpGetController> controller;
  NumberEntries numbers;

  void tearDown() {
    if (help_) help_->stop();
    help_.reset();
    if (form) form->destroy();
    if (dlg) {
      dlg->setModalState(ui::modal::None);
      dlg->keep(false);
      dlg->destroy();
    }
    form.reset();
    dlg.reset();
    controller.reset();
  }

 private:
  std::shared_ptr<sv::dialogs::MagicHelp> help_;
};

// The entry that the form binds to a field, by its numeric window name (the field's position).
std::shared_ptr<ui::Window> entryOfField(const BestFF& form, int pos) {
  if (!form.editControls.isArray()) return nullptr;
  for (const Value& c : form.editControls.arr())
    if (auto w = c.as<ui::Window>(); w && w->name().isNumber() && static_cast<int>(w->name().num()) == pos) return w;
  return nullptr;
}

// Steps 16.3/16.4: a line of the last-orders list into the number search.
void takeListLine(const BestFF& form, const ui::AppEventRecord& e, bool selected) {
  auto list = std::dynamic_pointer_cast<ui::ListBox>(e.obj);
  if (!list || !form.ListBox.isArray()) return;
  bool ours = false;
  for (const Value& l : form.ListBox.arr()) ours = ours || l.object() == e.obj;
  if (!ours) return;
  const std::vector<int> marked = list->marked();
  if (marked.empty()) return;
  const Text item = list->getItem(marked.front());
  const long dash = rt::at(Text("-"), item);
  Text number = dash > 0 ? rt::left(item, dash - 1) : item;
  if (selected) number = rt::lTrim(number);
  const int n = sv::dialogs::DialogFF::XbpNummer(form.SingleZeile, Value("cStringS"));
  if (n == 0) return;
  const Value entry = form.SingleZeile.arr()[static_cast<std::size_t>(n - 1)];
  if (!entry.isObject()) return;
  Args text{Value(number)};
  entry.object()->callMethod("setData", text);
  Value shown = Value(number);
  if (auto w = entry.as<ui::Window>(); w && w->hasMethod("editBuffer")) {
    Args none;
    shown = w->callMethod("editBuffer", none);
  }
  rt::lang::setVariable("cStringS", Value(selected ? rt::lTrim(shown.text()) : shown.text()));
  if (auto w = entry.as<ui::Window>()) ui::setAppFocus(w);
  if (!selected) return;
  const int b = sv::dialogs::DialogFF::XbpNummer(form.DruckKnopf, Value("suche Nr."));
  if (b > 0)
    ui::postAppEvent(ui::ev::Activate, {}, {}, form.DruckKnopf.arr()[static_cast<std::size_t>(b - 1)].object());
}

void focusBack() {
  const Value o = rt::lang::getVariable("oFocSle");
  if (auto w = o.as<ui::Window>(); w && w->isCreated() && !w->isDestroyed()) ui::setAppFocus(w);
}

// Alt+F7 / Alt+F8: the four invoice numbers of the shown case, under its lock.
void invoiceNumbers(const Value& oBEDA, bool fill) {
  rt::db::areas().select(1);
  rt::db::WorkArea& w = rt::db::areas().current();
  if (!w.used() || w.eof()) return;
  sv::startup::Satzsp(oBEDA);
  const char* names[] = {"rechnr", "rechnrn", "rechnrn2", "rechnrn3"};
  for (int i = 0; i < 4; ++i) {
    const int pos = w.fieldPos(names[i]);
    if (pos == 0) continue;
    if (!fill) w.fieldPut(pos, Value(Text()));
    else if (rt::empty(w.fieldGet(pos))) w.fieldPut(pos, Value(rt::lTrim(rt::str(Value(i + 1)))));
  }
  w.commit();
  w.unlock();
}

// An invoice program text of Alt+X/Alt+Y, run as a button runs one; only when its function is
// there, since none of the system's is.
void runInvoiceText(sv::dialogs::OZDialog& dlg, const char* function, const char* text) {
  if (!rt::lang::functionExists(function)) return;
  dlg.writeData();
  rt::lang::evaluate(Text(text));
  dlg.readData();
}

// The event loop of one pass (step 16); answers when the window closes.
void runLoop(Pass& pass) {
  auto& dlg = *pass.dlg;
  BestFF& form = *pass.form;
  const Value oBEDA = rt::lang::getVariable("oBEDA");
  for (;;) {
    dlg.loopTakesNext();
    const ui::AppEventRecord e = ui::appEvent();
    // An impossible date stays in its entry for correction: no way out, no button, no command key
    // acts on the window meanwhile (the window's writes would drop it).
    const bool own = !e.obj || e.obj == pass.dlg || e.obj == dlg.drawingArea();
    const bool wayOut =
        (e.event == ui::ev::Close && own) ||
        (e.event == ui::ev::Activate && std::dynamic_pointer_cast<ui::PushButton>(e.obj)) ||
        (e.event == ui::ev::Keyboard && e.mp1.isNumber() &&
         (static_cast<int>(e.mp1.num()) == key::Esc || sv::dialogs::commandKey(static_cast<int>(e.mp1.num()))));
    // Else the typing ends as leaving the entry ends it (its check, its age), before the way out acts.
    // The entry's write waits while another workstation holds the case, with no way to give up;
    // the way out's own write refuses that with a word and keeps the typing (the print its notice).
    // So the typing ends first only under the case's lock, taken as that write takes it.
    bool endFirst = wayOut;
    std::optional<rt::db::ScopedLock> caseLock;
    if (wayOut && sv::dialogs::typedArea(pass.dlg) == dlg.area()) {
      rt::db::AreaGuard guard(dlg.area());
      const std::uint32_t rec = sv::dialogs::area::recNo();
      if (!sv::dialogs::area::eof() && !sv::dialogs::area::holdsLock(rec)) {
        rt::db::WorkArea& wa = rt::db::areas().current();
        if (!sv::dialogs::area::lockRecord(rec))
          endFirst = false;
        else if (wa.deleted())
          wa.releaseUnwritten(rec);  // the entry's own lock tells of the deletion and writes nothing
        else
          caseLock.emplace(wa, rec);
      }
    }
    if (endFirst && !sv::dialogs::endTyping(pass.dlg)) continue;
    // What leaving the entry wrote is stored as its own lock would store it. Not stored, the way
    // out does not act: the window stays with the typing, and the next way out writes it again.
    if (caseLock) {
      try {
        caseLock->unlock();
      } catch (rt::Error& err) {
        sv::dialogs::tellWriteFailedIn(
            err, ui::errorText(err) + Text::fromUtf8(" Die Eingaben wurden nicht gespeichert; sie bleiben im Fenster."));
        continue;
      }
    }
    if (e.event == ui::ev::Close) {
      // A close for another window is no exit request: it goes to that window.
      if (!own) {
        ui::dispatchAppEvent(e);
        continue;
      }
      // Ending the program is the user's answer alone: no posted or sent close skips the question
      // for what it carries or for who posted it. Only the program's own close and the data set
      // switch close without it; after the switch the window is built again and the program goes on.
      if (!gUnasked.expired() && gUnasked.lock() == pass.dlg) {
        gUnasked.reset();
      } else if (chosenDataSet() > 0) {
        // The window is built again from what is stored: typing that could not be stored (its box
        // says it stays in the window) keeps the window until it is.
        if (!dlg.writeData() && dlg.lockRefused() && !dlg.recordDeleted()) continue;
      } else if (sv::startup::AppQuit(Value(pass.dlg)) != ui::mb::AnsYes) {
        continue;
      }
      // The dialog is destroyed after its entries are written (steps 17-21), not by the close.
      return;
    }
    if (e.event == ui::ev::ItemSelected || e.event == ui::ev::ItemMarked) {
      takeListLine(form, e, e.event == ui::ev::ItemSelected);
    } else if (e.event == ui::ev::Keyboard) {
      const int k = static_cast<int>(e.mp1.num());
      if (k == key::Enter) form.killTip();
      if (k == key::Esc || k == key::F10) {
        const int answer = sv::startup::AppQuit(Value(pass.dlg));
        if (answer == ui::mb::AnsCancel || answer == ui::mb::AnsNo) continue;
      } else if (k == key::alt('D') || k == key::ctrl('D')) {
        // The sheet shows what the entries show: what was typed is stored first. When another
        // workstation's lock refuses that, the stored case differs from the screen: no sheet.
        const Text refused("Datensatz gesperrt: nicht gedruckt.");
        if (!dlg.writeData() && dlg.lockRefused()) {
          form.paintTip(Value(refused), Value::array({Value(20), Value(550)}));
          focusBack();
          ui::dispatchAppEvent(e);
          continue;
        }
        // The case is stored now: an earlier refusal no longer holds.
        if (form.tipText() == refused) form.killTip();
        rt::db::areas().select(1);
        rt::lang::setVariable("cAuf", Value(sv::startup::StrX(rt::lang::evaluate(Text("1->auftrnr")), 6, 0)));
        if (rt::lang::functionExists("BlattDRG")) {
          Args a{Value("Bl_b"), Value(), oBEDA, Value(), Value(), Value("P"), Value("O")};
          a.push(rt::lang::getVariable("nAnz"), rt::lang::variableRef("nAnz"));
          a.push(rt::lang::getVariable("nt"), rt::lang::variableRef("nt"));
          // A print that fails ends alone; the window and its entries stay.
          rt::lang::guarded([&] { return rt::lang::callFunction("BlattDRG", a); });
          // Stored before the print, so nothing typed is lost: the entries show the case as the
          // print read it last (another workstation may have changed it under the preview).
          dlg.readData();
        } else {
          ui::tone(1000);
        }
        focusBack();
      } else if (k == key::Alt + key::F11) {
        if (confirmed(oBEDA, "Screen/Blatt-Dateien erzeugen?")) call("TXT_zu_DBF", {});
      } else if (k == key::Alt + key::F12) {
        if (confirmed(oBEDA, "Summen in Best-Datei erzeugen?")) SummenSetzen();
      } else if (k == key::Alt + key::F7 || k == key::Alt + key::F8) {
        const bool fill = k == key::Alt + key::F8;
        if (confirmed(oBEDA, fill ? "Rechnungsnummern 1234-setzen?" : "Rechnungsnummern löschen?")) {
          invoiceNumbers(oBEDA, fill);
          // The entries show what was stored, not what they held before.
          dlg.readData();
        }
      } else if (k == key::F1) {
        const double nV = sv::dialogs::screenScale();
        call("Modaldialog", {Value(dataDirectory() + Text("f1.dbf")), Value("Bedienungshinweise"), oBEDA,
                             Value(600 * nV), Value(480 * nV)});
        focusBack();
      } else if (k == key::alt('X')) {
        runInvoiceText(dlg, "Rech3Eingabe", "Rech3Eingabe(StrX(1->auftrnr,6,0),oBEDA,nFontR,[bl_Ur])");
      } else if (k == key::alt('Y') && rt::left(rt::upper(rt::sys::editionName()), 11) == Text("TORVANX.EXE")) {
        runInvoiceText(dlg, "Rech3EingabeH", "Rech3EingabeH(StrX(1->auftrnr,6,0),oBEDA,nFontR,[bl_Uhr])");
      } else if (k == key::alt('Z')) {
        ui::clipboard::setText(clipboardText(form.editControls));
      }
    }
    ui::dispatchAppEvent(e);
    if (e.event == ui::ev::Activate) pass.numbers.arm();
  }
}

// Steps 17-22: what the window leaves when it closes.
void leave(Pass& pass) {
  pass.dlg->writeData();
  BestGeaendert();
  rt::db::areas().select(1);
  rt::db::WorkArea& w = rt::db::areas().current();
  const Value order = w.used() && w.fieldPos("auftrnr") > 0 ? w.fieldGet(w.fieldPos("auftrnr")) : Value(0);
  const Text shown = sv::startup::StrX(order, 6, 0);
  sv::dialogs::__SETFUNCTION(9, shown);
  rt::lang::setVariable("cPubAuf", Value(shown));
  {
    rt::db::AreaGuard settings(20);
    // The case shown last is only a note for the next start: held elsewhere, it may go unnoted.
    const Text unnoted = Text::fromUtf8("die zuletzt gezeigte Auftrag-Nr. wird nicht vermerkt.");
    sv::startup::DBaufmachenOderLassen(Value("mwstdat"), Value(), Value("S"), unnoted);
    rt::db::WorkArea& m = rt::db::areas().current();
    if (m.used()) {
      if (sv::startup::SatzspOderLassen(Value(pass.dlg), unnoted)) {
        if (const int pos = m.fieldPos("pubauf"); pos > 0) m.fieldPut(pos, Value(shown));
        m.commit();
      }
      m.close();
    }
  }
  rt::db::areas().select(1);
  pass.tearDown();
  if (w.used()) {
    w.skip(0);
    w.unlock();
  }
}

}  // namespace

Text clipboardText(const Value& editControls) {
  Text out;
  if (!editControls.isArray()) return out;
  for (const Value& c : editControls.arr()) out += Text("\r\n") + shownValue(c);
  return out;
}

void bestp(const Text& title) {
  const ui::Size desktop = ui::appDesktop()->clientSize();
  const double nV = sv::dialogs::screenScale();
  const auto s = [nV](double k) { return static_cast<int>(k * nV); };

  rt::lang::PrivateFrame privates;
  for (const char* n : {"cVerst1", "cVerst2", "cVerst3"}) privates.declare(n, Value(Text()));
  privates.declare("nXehe", Value(static_cast<double>(s(350))));
  privates.declare("nYehe", Value(static_cast<double>(s(350))));
  const std::shared_ptr<ui::Window> focusBefore = ui::appFocus();
  rt::db::areas().select(1);
  const int fields = rt::db::areas().current().used() ? rt::db::areas().current().fieldCount() : 0;
  declarePrivates(privates, nV, fields);
  rt::lang::declarePublic("cBegleit", Value::array(rt::Array(25, Value(0))));
  if (!rt::lang::variableExists("oBestMaske")) rt::lang::declarePublic("oBestMaske");
  Text windowTitle = title;

  while (rt::lang::getVariable("cV").text() == Text(" ")) {
    if (!descriptionReady(dataDirectory())) return;
    startRecord();
    {
      const std::string alias = rt::db::areas().current().used() ? rt::db::areas().current().alias() : "";
      rt::lang::setVariable("cV", Value(rt::left(rt::upper(Text::fromUtf8(alias)), 5) == Text("VBEST") ? "V" : "B"));
    }
    Pass pass;

    sv::dialogs::OZDialog::Init init;
    init.parent = ui::appDesktop();
    init.owner = ui::appWindow();
    init.pos = ui::Point{s(5), s(30)};
    init.size = ui::Size{desktop.w - s(10), desktop.h - s(30)};
    init.visible = false;
    pass.dlg = sv::dialogs::OZDialog::make(std::move(init));
    pass.dlg->taskList = true;
    pass.dlg->setTitle(windowTitle);
    pass.dlg->create();
    // Only the window's loop closes it, on a close posted to it (where only the user's answer ends
    // the program); the pass takes it down. A close handed to the window itself (a program text
    // sending the event or calling its close, another window's loop passing one on) or a program
    // text's destroy would destroy it under the loop: while kept, they do nothing.
    pass.dlg->keep(true);
    ui::setAppFocus(pass.dlg);
    rt::lang::setVariable("oBestMaske", Value(pass.dlg));
    auto da = pass.dlg->drawingArea();
    da->cargo = Value(pass.dlg);
    da->setColorBG(Value(static_cast<double>(ui::color::Transparent)));
    rt::lang::setVariable("oCB", Value(da));
    rt::lang::setVariable("oBEDA", Value(da));

    sv::dialogs::FormArgs fa;
    fa.parent = da;
    fa.owner = pass.dlg;
    fa.pos = Value::array({Value(0), Value(0)});
    fa.size = Value::array({Value(desktop.w - s(10)), Value(desktop.h - s(30) - s(30))});
    fa.nBz = rt::lang::variableExists("nBz") ? rt::lang::getVariable("nBz").num() : 25 * nV;
    fa.desc = Text("s_best");
    fa.from = 1;
    fa.to = 499;
    fa.area = 1;
    pass.form = BestFF::make(fa);
    rt::lang::setVariable("oBest", Value(pass.form));
    pass.form->create(fa);

    for (const Value& c : pass.form->editControls.arr()) pass.dlg->addEditControl(c.object());
    const int orderPos = rt::db::areas().area(1).used() ? rt::db::areas().area(1).fieldPos("auftrnr") : 0;
    if (auto entry = entryOfField(*pass.form, orderPos)) entry->disable();
    pass.dlg->setModalState(ui::modal::Application);
    pass.dlg->aData1 = SatzGetBest();

    // Without a case the user starts with an order number for "Neu".
    pass.form->showRecordState();
    double startFocus = rt::val(pass.form->StartFocus.isText() ? pass.form->StartFocus.text() : Text("5")).num();
    if (rt::db::areas().area(1).eof())
      if (const int n = sv::dialogs::DialogFF::XbpNummer(pass.form->editControls, Value("cStringN"))) startFocus = n;
    pass.controller = std::make_shared<sv::controls::XbpGetController>(pass.dlg);
    pass.controller->create();
    pass.controller->read(Value(startFocus), Value(false));
    // The notice that the build painted lies on the desktop under the window shown since.
    if (auto tip = pass.form->oTip.as<ui::Window>(); tip && tip->isCreated()) tip->toFront();
    pass.dlg->initShortCuts(pass.dlg);
    // After the short cuts, which set the entries' key blocks.
    pass.numbers.attach(*pass.form);
    pass.help()->start();

    runLoop(pass);
    leave(pass);

    const double chosen = chosenDataSet();
    if (chosen > 0) {
      const Text cV = rt::lang::getVariable("cV").text();
      if (rt::at(Text("KAVREX.EXE"), rt::upper(rt::sys::editionName())) > 0) {
        const auto firm = [](const char* name) {
          return rt::lang::variableExists(name) ? rt::lang::getVariable(name) : Value(Text());
        };
        if (cV == Text("1") && firm("cFirma").isText() && rt::at(Text("Kavre"), firm("cFirma").text()) > 0)
          windowTitle = Text("Sorvanta  -  ") + firm("cFirma").text();
        else if (cV == Text("2") && firm("cFirma2").isText() && rt::at(Text("Tier"), firm("cFirma2").text()) > 0)
          windowTitle = Text("Sorvanta  -  ") + firm("cFirma2").text();
      }
      sv::startup::DatVerUm(Value(chosen));
      rt::lang::setVariable("cV", Value(" "));
    }
  }

  if (focusBefore && focusBefore->isCreated() && !focusBefore->isDestroyed()) ui::setAppFocus(focusBefore);
  const bool century = rt::sys::set(rt::sys::Setting::Century).logical();
  rt::sys::set(rt::sys::Setting::DateFormat, Value(century ? "dd.mm.yyyy" : "dd.mm.yy"));
  if (rt::db::areas().current().used()) rt::db::areas().current().ordSetFocus(1);
}

void closeUnasked() {
  const Value v = rt::lang::variableExists("oBestMaske") ? rt::lang::getVariable("oBestMaske") : Value();
  const auto dlg = v.as<sv::dialogs::OZDialog>();
  if (!dlg || dlg->isDestroyed()) return;
  gUnasked = dlg;
  ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
}

void registerBestp() {
  rt::lang::registerFunction("bestp", [](Args& a) {
    bestp(a[0].isText() ? a[0].text() : Text());
    return Value();
  });
}

}  // namespace sv::cases
