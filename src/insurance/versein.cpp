// The policy dialog: the order's policies copied into its work table (area 12), the form of s_vv
// rows 1-299 beside the sum of the paid amounts, the dialog's loop with its save question, and the
// write-back into vv with the case's insurance sum and balance.
#include "insurance/versein.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "cases/caseguard.h"
#include "cases/loeschen.h"
#include "cases/orderkey.h"
#include "cases/suspension.h"
#include "controls/datalink.h"
#include "controls/recordlock.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/worktable.h"
#include "dialogs/recordeditor.h"
#include "insurance/insurance.h"
#include "insurance/versff.h"
#include "printing/sheetrows.h"
#include "rt/db/db.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"
#include "startup/texthelpers.h"

namespace sv::insurance {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::OZDialog;
namespace db = rt::db;
namespace ui = rt::ui;

namespace {

// The order's policies, named by the order.
const sv::dialogs::WorkTable kPolicyWork{nullptr, kPolicyWorkArea, {"vv"}};

constexpr double kSumLimit = 9999999.99;

Value var(const char* name) { return rt::lang::variableOrNil(name); }
double nVSum() { return var("nVSum").num(); }

// A field of the work area named by a currency variable (b_b_g, p_b_g ...); 0 when there is none.
int currencyField(db::WorkArea& wa, const char* variable) {
  const Text name = sv::dialogs::publicText(variable);
  return name.empty() ? 0 : wa.fieldPos(rt::allTrim(name).bytes());
}

Text trimmed(const Value& v) { return v.isText() ? rt::allTrim(v.text()) : Text(); }

// The field name an entry stands for: its cargo upper-cased; "&name" through the variable it names.
std::string fieldOf(const rt::ObjectPtr& o) {
  auto w = std::dynamic_pointer_cast<ui::Window>(o);
  if (!w || !w->cargo.isText()) return {};
  Text cargo = rt::allTrim(w->cargo.text());
  if (cargo.bytes().starts_with("&")) cargo = rt::allTrim(sv::dialogs::publicText(cargo.bytes().substr(1)));
  return rt::upper(cargo).bytes();
}

Text editText(const ui::WindowPtr& w) {
  auto sle = std::dynamic_pointer_cast<ui::Sle>(w);
  return sle && sle->editBuffer().isText() ? sle->editBuffer().text() : Text();
}

void sumMessage(const Value& oVEDA) {
  sv::startup::ModalFen(Value(Text("Die Summe der Zahlbeträge ; ist über 9.999.999 EUR! ; Korrigieren Sie die ; "
                                   "falschen Beträge! ; Weiter?")),
                        Value(Text("A C H T U N G !")), oVEDA);
}

// The case record's sums that a paid sum gives, as the save writes them: field and value.
std::vector<std::pair<int, double>> caseSums(db::WorkArea& best, double sum) {
  const auto get = [&](const char* variable) {
    const int pos = currencyField(best, variable);
    return pos > 0 ? best.fieldGet(pos).num() : 0.0;
  };
  const double factor = var("xfaktor").num();
  const bool dm = rt::allTrim(sv::dialogs::publicText("xdmeu")).bytes() == "D";
  const double twin = factor == 0 ? 0 : (dm ? sum / factor : sum * factor);
  std::vector<std::pair<int, double>> sums{{currencyField(best, "v_m"), sum},
                                           {currencyField(best, "t_l"), get("r_s") - sum}};
  if (!keepsTwins()) {
    sums.emplace_back(currencyField(best, "v_mh"), twin);
    sums.emplace_back(currencyField(best, "t_lh"), get("r_sh") - twin);
  }
  std::erase_if(sums, [](const auto& f) { return f.first <= 0; });
  return sums;
}

// Whether the case record's fields hold the sums of a paid sum. They are no wider than the paid
// amounts' sum allows in the primary currency, so in the other one (about twice as much in DM) and
// as the balance they may not: the save would end in a write error.
bool caseHolds(double sum) {
  db::WorkArea& best = db::areas().area(1);
  if (!best.used() || best.eof()) return true;
  for (const auto& [pos, v] : caseSums(best, sum))
    if (!db::numberFits(best.field(pos), v)) return false;
  return true;
}

std::int64_t cents(double v) { return std::llround(v * 100); }

// The largest (or, below, the smallest) paid sum the case holds, short of `sum`, which it does not.
// What the case holds is a range, and a sum of nothing lies in it.
double heldLimit(double held, double sum) {
  std::int64_t good = caseHolds(held) ? cents(held) : 0, bad = cents(sum);
  while (std::abs(bad - good) > 1) {
    const std::int64_t mid = good + (bad - good) / 2;
    (caseHolds(static_cast<double>(mid) / 100) ? good : bad) = mid;
  }
  return static_cast<double>(good) / 100;
}

Text limitText(double limit, bool above) {
  return Text(above ? "höchstens " : "mindestens ") +
         rt::allTrim(rt::transform(Value::number(limit, 16, 2), Text("9,999,999,999,999.99")));
}

// The paid amount entry's check: an amount the case's sums could not hold is refused with a word
// naming the largest one the row may take; the entry keeps its old value.
Value paidAmountCheck() {
  return Value(rt::makeBlock([](Args& a) {
    const auto entry = a.count() > 0 ? a[0].as<sv::controls::XbpGet>() : nullptr;
    db::WorkArea& work = db::areas().area(kPolicyWorkArea);
    const int pos = work.used() ? currencyField(work, "b_b_g") : 0;
    if (!entry || pos <= 0 || work.eof()) return Value(true);
    const Value typed = entry->engine && entry->engine->hasFocus() ? entry->engine->unTransform() : entry->value;
    if (!typed.isNumber()) return Value(true);
    const double held = paidSum(kPolicyWorkArea);
    const double others = static_cast<double>(cents(held) - cents(work.fieldGet(pos).num())) / 100;
    const double sum = static_cast<double>(cents(others) + cents(typed.num())) / 100;
    // Above the paid amounts' own limit the close names that one and keeps the amount for correction.
    if (caseHolds(sum) || sum > kSumLimit) return Value(true);
    const double limit = static_cast<double>(cents(heldLimit(held, sum)) - cents(others)) / 100;
    ui::msgBox(Text("Der Zahlbetrag passt nicht in die Summen des Auftrags: ") + limitText(limit, sum > held) + Text("."),
               Text("Zahl"));
    return Value(false);
  }));
}

// A paid sum the case cannot hold met at the save (the rows changed otherwise, or the invoice sum
// another workstation wrote meanwhile): nothing is written, the window stays.
void caseSumsMessage(const Value& oVEDA, double sum) {
  const double limit = heldLimit(0, sum);
  sv::startup::ModalFen(Value(Text("Die Summe der Zahlbeträge ; passt nicht in die Summen des Auftrags: ; ") +
                              limitText(limit, sum > limit) + Text("! ; Korrigieren Sie die ; falschen Beträge!")),
                        Value(Text("A C H T U N G !")), oVEDA);
}

// A row holding nothing: no insurer key, no name and no amount.
bool emptyRow(db::WorkArea& wa) {
  const bool blank = trimmed(wa.fieldGet(wa.fieldPos("verskz"))).empty() &&
                     trimmed(wa.fieldGet(wa.fieldPos("name1"))).empty();
  if (!blank) return false;
  for (const char* amount : {"b_b_g", "p_b_g"})
    if (const int pos = currencyField(wa, amount); pos > 0 && wa.fieldGet(pos).num() != 0) return false;
  return true;
}

void copyRecord(db::WorkArea& from, db::WorkArea& to) {
  for (int i = 1; i <= from.fieldCount(); ++i) to.fieldPut(i, from.fieldGet(i));
}

// The search fields' values of the row as they were when the focus came into their entries.
struct BeforeTyping {
  std::uint32_t rec = 0;
  Value value;
};
std::map<std::string, BeforeTyping> gBeforeTyping;

struct Session {
  Text cAuf;
  double nAuf = 0;
  std::vector<std::uint32_t> records;  // the order's vv records as copied, ascending
};

// Copies the order's policies into area 12 (open on the work table), at least 10 rows.
void copyPolicies(Session& s) {
  db::WorkArea& vv = db::areas().area(kVvArea);
  db::WorkArea& work = db::areas().area(kPolicyWorkArea);
  const int nr = vv.fieldPos("auftrnr");
  if (vv.used() && nr > 0)
    for (sv::cases::seekOrder(vv, Value(s.nAuf)); !vv.eof() && vv.fieldGet(nr).num() == s.nAuf; vv.skip(1)) {
      s.records.push_back(vv.recNo());
      work.append();
      copyRecord(vv, work);
    }
  std::sort(s.records.begin(), s.records.end());
  while (work.lastRec() < 10) work.append();
  work.commit();
}

// Writes the rows back into vv and the sums into the case record. The work table is only read:
// after a write that failed (a full disk) the window still holds every row as typed, the deleted
// ones too, and the next save writes them again. Answers the vv records written, row by row.
std::vector<std::uint32_t> save(const Session& s, const Value& oCB) {
  db::WorkArea& work = db::areas().area(kPolicyWorkArea);
  db::WorkArea& vv = db::areas().area(kVvArea);
  const double sum = paidSum(kPolicyWorkArea);

  const int bb = work.fieldPos("bb"), verskz = work.fieldPos("verskz");
  // The rows written: neither marked deleted ("*") nor empty, in their order.
  sv::cases::NotifySuspension quiet(kPolicyWorkArea);
  // The window's row is the current one again at the end, also when a write fails: what is typed
  // next goes into the row shown.
  struct BackToRow {
    db::WorkArea& wa;
    std::uint32_t rec;
    ~BackToRow() {
      try {
        wa.goTo(rec);
      } catch (const rt::Error&) {
      }
    }
  } back{work, work.recNo()};
  std::vector<std::uint32_t> rows;
  double numbered = 0;
  for (work.goTop(); !work.eof(); work.skip(1)) {
    if (!policyRow(work)) continue;
    rows.push_back(work.recNo());
    if (!rt::allTrim(work.fieldGet(verskz).text()).bytes().starts_with("----")) numbered += rt::val(work.fieldGet(bb).text()).num();
  }

  // The policies and the case's sums are one unit: a kill leaves the old rows or the new ones,
  // never a policy twice.
  db::SaveUnit unit("policen");
  for (int a : {kVvArea, 1}) unit.cover(a);
  std::size_t i = 0;
  std::vector<std::uint32_t> written;
  db::AreaGuard vvArea(kVvArea);  // Satzsp and Satzappend act on the selected area
  const int vvNr = vv.fieldPos("auftrnr"), vvBb = vv.fieldPos("bb");
  for (const std::uint32_t row : rows) {
    ++i;
    work.goTo(row);
    bool reuse = false;
    if (i <= s.records.size()) {
      vv.goTo(s.records[i - 1]);
      // Locked first: the test then holds until the write.
      Args lock{oCB};
      rt::lang::callFunction("Satzsp", lock);
      reuse = !vv.eof() && !vv.deleted() && vv.fieldGet(vvNr).num() == s.nAuf;
      if (!reuse) vv.unlock(vv.recNo());
    }
    if (!reuse) {
      Args none;
      rt::lang::callFunction("Satzappend", none);
    }
    copyRecord(work, vv);
    written.push_back(vv.recNo());
    vv.fieldPut(vvNr, Value(s.nAuf));
    if (rt::val(work.fieldGet(bb).text()).num() != static_cast<double>(i) && numbered == 0)
      // Past 99 the two places hold no number; "**" would read as the deleted mark.
      vv.fieldPut(vvBb, Value(i <= 99 ? rt::lTrim(rt::str(static_cast<double>(i), 2, 0)) : Text()));
    vv.commit();
    vv.unlock(vv.recNo());
  }

  for (std::size_t k = i; k < s.records.size(); ++k) {
    vv.goTo(s.records[k]);
    if (vv.eof() || vv.deleted() || vv.fieldGet(vvNr).num() != s.nAuf) continue;
    if (!vv.rlock(vv.recNo(), true)) continue;
    if (vv.fieldGet(vvNr).num() == s.nAuf) vv.deleteRecord();
    vv.commit();
    vv.unlock(vv.recNo());
  }

  db::WorkArea& best = db::areas().area(1);
  if (!best.used() || best.eof()) {
    unit.commit();
    return written;
  }
  db::areas().select(1);
  Args lock{oCB};
  rt::lang::callFunction("Satzsp", lock);
  for (const auto& [pos, v] : caseSums(best, sum)) best.fieldPut(pos, Value(v));
  best.commit();
  best.unlock(best.recNo());
  unit.commit();
  return written;
}

// The sum display: label and the shown-only entry oSle1 over nVSum.
std::shared_ptr<sv::controls::XbpGet> sumDisplay(const ui::WindowPtr& da, double nV) {
  const auto at = [nV](int v) { return static_cast<int>(v * nV); };
  sv::dialogs::searchLabel(da, {at(150), at(260)}, {at(100), at(20)},
                           Text("Bez-Summe/") + sv::dialogs::publicText("w_g") + Text(":"), 731);
  auto place = rt::lang::variableRef("nVSum");
  auto link = rt::makeBlock([place](Args& a) -> Value {
    if (a.count() > 0) {
      place->set(rt::val(a[0].isText() ? a[0].text() : Text()));
      return a[0];
    }
    return Value(rt::transform(place->get(), Text("9,999,999.99")));
  });
  auto entry = sv::dialogs::searchEntry(da, {at(250), at(260)}, {at(60), at(20)}, sv::controls::link::ownPlace(Value(Text())), 731, 12, Value(Text("nVSum")));
  entry->dataLink = Value(rt::BlockPtr(link));
  entry->editable = false;
  entry->setData();
  entry->disable();
  return entry;
}

}  // namespace

bool policyRow(db::WorkArea& work) {
  const Value bb = work.fieldGet(work.fieldPos("bb"));
  return !work.deleted() && !(bb.isText() && rt::lTrim(bb.text()).bytes().starts_with("*")) && !emptyRow(work);
}

bool keepsTwins() {
  const std::string e = rt::upper(rt::sys::editionName()).bytes();
  return !e.empty() && std::string("TORVANX.EXETESMIX.EXE").find(e) != std::string::npos;
}

Value takeValueBeforeTyping(const char* field, std::uint32_t rec) {
  const auto it = gBeforeTyping.find(rt::upper(Text(field)).bytes());
  const Value before = it != gBeforeTyping.end() && it->second.rec == rec ? it->second.value : Value();
  gBeforeTyping.clear();
  return before;
}

ui::WindowPtr policyEntry(const Value& oDlg1, const char* field) {
  auto da = oDlg1.as<ui::Window>();
  if (!da) return nullptr;
  const int pos = db::areas().area(kPolicyWorkArea).fieldPos(field);
  if (pos > 0)
    if (auto named = da->childFromName(Value(pos))) return named;
  if (auto dlg = sv::dialogs::callerDialog(oDlg1))
    for (const auto& c : dlg->editControls())
      if (fieldOf(c) == rt::upper(Text(field)).bytes()) return std::dynamic_pointer_cast<ui::Window>(c);
  return nullptr;
}

// ---------------------------------------------------------------- VersEingabe

void VersEingabe(const Value& cAufArg, const Value& oDlg1) {
  // Policies under no case would belong to no order.
  if (!caseOrTone()) return;
  const int areaBefore = db::areas().selected();
  Session s;
  s.cAuf = cAufArg.isText() ? cAufArg.text() : Text();
  s.nAuf = rt::val(s.cAuf).num();

  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oVEDA", "oEdit", "oSle1", "oSle0", "oSle", "cIK"}) privates.declare(name);
  privates.declare("nVSum", Value(0));
  const Text table = sv::cases::policyWorkTable(db::areas().area(1).used() ? db::areas().area(1).fieldGet(db::areas().area(1).fieldPos("auftrnr")) : Value(s.nAuf));
  privates.declare("cVerstemp", Value(table));
  for (const char* name : {"cVps1", "cVps2", "cVanl1", "cVanl2", "cVanl3", "cVanl4", "cVanl5", "cVanl6", "cVKanl1",
                           "cVKanl2", "cVKanl3", "cVKanl4", "cVKanl5", "cVKanl6"})
    privates.declare(name, Value(Text()));

  // The marker: created only when no workstation has one, and held exclusively until the end.
  db::WorkArea& vv = db::areas().area(kVvArea);
  bool claimed = false;
  if (vv.used()) {
    db::AreaGuard work(kPolicyWorkArea);
    claimed = sv::dialogs::claimWorkTable(
        {table, Text("Versicherung wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ")}, oDlg1,
        vv.table().layout(), kPolicyWork, table.bytes());
  }
  // Once more with the marker claimed, under the case's lock: a deletion elsewhere either met the
  // marker or is seen here, never neither.
  if (claimed && !sv::cases::caseAlive(oDlg1)) {
    sv::dialogs::dropWorkTable(kPolicyWorkArea);
    claimed = false;
  }
  if (!claimed) {
    db::areas().select(areaBefore);
    return;
  }
  db::WorkArea& work = db::areas().area(kPolicyWorkArea);
  const std::string standIn = work.table().path();
  db::copyStandsFor(standIn, vv.table().path());
  copyPolicies(s);
  const bool readOnly = sv::dialogs::holdWithSource(kPolicyWorkArea, {kVvArea, 1});
  rt::lang::setVariable("nVSum", Value(paidSum(kPolicyWorkArea)));
  work.goTop();

  db::WorkArea& best = db::areas().area(1);
  const auto caseText = [&](const char* f) {
    const int pos = best.used() ? best.fieldPos(f) : 0;
    return pos > 0 ? rt::rTrim(best.fieldGet(pos).text()) : Text();
  };
  sv::dialogs::RecordEditor::Spec spec;
  spec.title = Text("Versicherungsanschreiben zu Auftrag ") + s.cAuf + Text(" / Verstorbener: ") + caseText("name") +
               Text(", ") + caseText("vorname") + Text(" / Auftraggeber: ") + caseText("ansp_name") + Text(", ") +
               caseText("ansp_vname");
  spec.area = kPolicyWorkArea;
  spec.drawingVars = {"oCB", "oVEDA"};
  spec.desc = Text("s_vv");
  spec.makeForm = [](const sv::dialogs::FormArgs& fa) {
    auto form = VersFF::make(fa);
    rt::lang::setVariable("oEdit", Value(rt::ObjectPtr(form)));
    return form;
  };
  spec.firstEntry = Value(4);
  db::areas().select(kPolicyWorkArea);  // the dialog is a client of the work table
  bool discard = false;
  Value oVEDA;
  {
    sv::dialogs::RecordEditor editor(oDlg1, spec);
    oVEDA = Value(rt::ObjectPtr(editor.drawingArea));
    auto oSle1 = sumDisplay(editor.drawingArea, editor.nV);
    rt::lang::setVariable("oSle1", Value(rt::ObjectPtr(oSle1)));
    // The order and row number are shown, never typed.
    const auto& form = *editor.form;
    if (form.SingleZeile.isArray())
      for (std::size_t k = 0; k < 2 && k < form.SingleZeile.arr().size(); ++k)
        if (auto w = form.SingleZeile.arr()[k].as<ui::Window>()) w->disable();

    const std::string paidField = rt::upper(rt::allTrim(sv::dialogs::publicText("b_b_g"))).bytes();
    if (form.SingleZeile.isArray())
      for (const Value& v : form.SingleZeile.arr())
        if (auto entry = v.as<sv::controls::XbpGet>(); entry && fieldOf(entry) == paidField)
          entry->validate = paidAmountCheck();
    ui::WindowPtr focused;
    Text focusText;
    // "Changed": the edit text differs from the one the entry showed when it took the focus.
    // The search fields also remember what the row held: a key typed for the search is written
    // into the row before the search runs, and the row is judged and kept by what it held.
    // A row reached while the focus stays (New, a search) starts afresh as well.
    gBeforeTyping.clear();
    std::uint32_t focusRec = 0;
    editor.beforeEachEvent = [&] {
      const auto f = ui::appFocus();
      const std::uint32_t rec = work.used() ? work.recNo() : 0;
      if (f != focused || rec != focusRec) {
        focused = f;
        focusRec = rec;
        focusText = editText(f);
      }
      if (const std::string field = fieldOf(f); (field == "VERSKZ" || field == "NAME1") && !work.eof())
        if (const auto it = gBeforeTyping.find(field); it == gBeforeTyping.end() || it->second.rec != rec)
          gBeforeTyping[field] = {rec, work.fieldGet(work.fieldPos(field))};
    };
    const auto activate = [&](std::size_t n) {
      if (auto b = editor.button(n)) ui::postAppEvent(ui::ev::Activate, {}, {}, b);
    };
    // The sum is judged by the row as shown: the move writes the changed entries into the row and
    // sums the paid amounts again (the entry typed and not left was written by the editor).
    const auto writeShown = [&] {
      if (work.used() && !work.eof()) work.skip(0);
    };
    // A letter goes out only with the policies as stored: what the rows show is stored before
    // its copies print (the window stays). Printed and then left with "Nein", the insurer would
    // hold a letter with amounts the case lacks.
    const sv::printing::PaperGate gate([&] {
      if (readOnly) return true;
      writeShown();
      if (nVSum() > kSumLimit) {
        sumMessage(oVEDA);
        return false;
      }
      bool unheld = false;
      try {
        if (sv::startup::RunSave(oVEDA, [&] {
              const sv::cases::CaseHold order(oVEDA);
              if (!order.alive()) return false;
              if ((unheld = !caseHolds(nVSum()))) return false;
              s.records = save(s, oVEDA);
              return true;
            }))
          return true;
        if (unheld) caseSumsMessage(oVEDA, nVSum());
      } catch (const rt::Error& err) {
        sv::dialogs::tellNotStored(err, Text("Die Policen wurden nicht gespeichert; nichts wurde gedruckt"));
      }
      return false;
    });
    editor.run(
        Text("f1_VE.dbf"),
        [&](int key, const ui::AppEventRecord& e) {
          const bool moves = key == ui::key::Enter || key == ui::key::Tab || key == ui::key::Shift + ui::key::Tab ||
                             key == ui::key::Up || key == ui::key::Down;
          const std::string field = fieldOf(e.obj);
          const auto obj = std::dynamic_pointer_cast<ui::Window>(e.obj);
          const bool changed = obj && obj == focused && editText(obj).bytes() != focusText.bytes();
          if (moves && field == "VERSKZ") {
            if (changed) activate(8);
          } else if (moves && !field.empty() && field == paidField) {
            if (changed) work.skip(0);
          } else if (moves && field == "NAME1") {
            if (changed) activate(9);
          } else if (key == ui::key::Enter) {
            if (obj) ui::postAppEvent(ui::ev::Activate, {}, {}, obj);
          } else if (key == ui::key::alt('G')) {
            // The preview's window took the focus; the keyboard comes back to the row's entry.
            const auto focus = ui::appFocus();
            Args print{Value(Text("Bl_v")), Value(), oVEDA};
            rt::lang::callFunction("BlattDRG", print);
            sv::dialogs::restoreFocus(focus);
          } else if (key == ui::key::Esc) {
            const int answer =
                ui::confirmBox(editor.drawingArea, Text("Änderungen speichern?"), Text("Programm VERSICHERUNG beenden."),
                               ui::mb::YesNoCancel, ui::mb::IconQuestion);
            if (answer == ui::mb::AnsYes) {
              if (!editor.endTyping()) return false;
              writeShown();
              if (nVSum() > kSumLimit) {
                sumMessage(oVEDA);
                return false;
              }
              discard = false;
            } else if (answer == ui::mb::AnsNo) {
              discard = true;
            } else {
              return false;
            }
            editor.leave(!discard);
            return false;
          } else if (key == ui::key::F10) {
            // OK saves as the close does; over the limit nothing closes.
            writeShown();
            if (nVSum() > kSumLimit) sumMessage(oVEDA);
            else activate(6);
            return false;
          }
          return true;
        },
        [&] {
          if (discard || readOnly) return true;
          writeShown();
          if (nVSum() > kSumLimit) {
            sumMessage(oVEDA);
            return false;
          }
          // Written while the window still shows the rows: a write that failed (a full disk)
          // changed nothing, the window stays with what was typed and the next F10 writes it.
          const auto focus = ui::appFocus();
          bool unheld = false;
          try {
            // Refused while another workstation holds a record: the window stays with the rows.
            if (sv::startup::RunSave(oVEDA, [&] {
                  // The case first, under its lock until the save is written.
                  const sv::cases::CaseHold order(oVEDA);
                  if (!order.alive()) return false;
                  // Judged by the case as locked: its invoice sum may have changed meanwhile.
                  if ((unheld = !caseHolds(nVSum()))) return false;
                  s.records = save(s, oVEDA);
                  return true;
                }))
              return true;
            if (unheld) caseSumsMessage(oVEDA, nVSum());
            editor.dropPendingCloses();
            sv::dialogs::restoreFocus(focus);
            return false;
          } catch (const rt::Error& err) {
            sv::dialogs::tellNotStored(err, Text("Die Policen wurden nicht gespeichert"));
            editor.dropPendingCloses();
            sv::dialogs::restoreFocus(focus);
            return false;
          }
        });
  }
  gBeforeTyping.clear();
  db::areas().select(kPolicyWorkArea);

  sv::dialogs::dropWorkTable(kPolicyWorkArea);
  db::copyStandsFor(standIn, {});
  db::areas().select(areaBefore);
  // The case window shows the new sums at once.
  if (best.used()) best.skip(0);
}

// ---------------------------------------------------------------- VersNeu, VersEntf

bool VersNeu(const Value& oDlg1) {
  if (sv::controls::tellReadOnly(kPolicyWorkArea, true)) return true;
  const int selected = db::areas().selected();
  bool added = true;
  {
    sv::cases::NotifySuspension quiet(selected);
    db::WorkArea& work = db::areas().area(kPolicyWorkArea);
    if (!work.used()) return true;
    const std::uint32_t shown = work.recNo();
    const int nr = work.fieldPos("auftrnr");
    bool found = false;
    for (work.goTop(); !work.eof(); work.skip(1))
      if (work.fieldGet(nr).num() == 0 || (trimmed(work.fieldGet(work.fieldPos("verskz"))).empty() &&
                                            trimmed(work.fieldGet(work.fieldPos("name1"))).empty())) {
        found = true;
        break;
      }
    try {
      if (!found) work.append();
      db::WorkArea& best = db::areas().area(1);
      work.fieldPut(nr, best.used() ? best.fieldGet(best.fieldPos("auftrnr")) : Value(0));
      work.commit();
    } catch (const rt::Error& err) {
      // The row shown before stays the row shown: what is typed next goes where it went before.
      added = false;
      sv::dialogs::tellWriteFailed(err, Text("Die neue Zeile wurde nicht angelegt"));
      try {
        work.goTo(shown);
      } catch (const rt::Error&) {
        // Still refused: the next move writes it again.
      }
    }
  }
  db::areas().area(selected).skip(0);
  if (!added) return true;
  if (auto entry = policyEntry(oDlg1, "verskz"); entry && entry->isCreated() && !entry->isDestroyed()) {
    ui::setAppFocus(entry);
    rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(entry)));
  }
  return true;
}

bool VersEntf(const Value& oDlg1) {
  if (sv::controls::tellReadOnly(kPolicyWorkArea, true)) return false;
  if (ui::confirmBox(oDlg1.as<ui::Window>(), Text("Soll der Vers-Eintrag gelöscht werden?"),
                     Text("Versicherung löschen"), ui::mb::YesNo, ui::mb::IconQuestion) != ui::mb::AnsYes)
    return false;
  db::WorkArea& work = db::areas().area(kPolicyWorkArea);
  if (!work.used() || work.eof()) return true;
  const int paid = currencyField(work, "b_b_g");
  if (paid > 0) rt::lang::setVariable("nVSum", Value(nVSum() - work.fieldGet(paid).num()));
  work.fieldPut(work.fieldPos("erf_datum"), Value(rt::today()));
  work.fieldPut(work.fieldPos("verskz"), Value(Text("----")));
  work.fieldPut(work.fieldPos("bb"), Value(Text("*")));
  for (const char* f : {"name1", "name2", "strasse", "plz_ort"}) work.fieldPut(work.fieldPos(f), Value(Text("***gelöscht***")));
  std::vector<const char*> amounts{"b_b_g", "p_b_g"};
  if (!keepsTwins()) amounts.insert(amounts.end(), {"b_b_gh", "p_b_gh"});
  for (const char* a : amounts)
    if (const int pos = currencyField(work, a); pos > 0) work.fieldPut(pos, Value(0));
  work.commit();
  showSum();
  work.skip(0);
  return true;
}

void registerVersEingabe() {
  rt::lang::registerFunction("VersEingabe", [](Args& a) {
    VersEingabe(a[0], a[1]);
    return Value();
  });
  rt::lang::registerFunction("VersNeu", [](Args& a) { return Value(VersNeu(a[0])); });
  rt::lang::registerFunction("VersEntf", [](Args& a) { return Value(VersEntf(a[0])); });
}

}  // namespace sv::insurance
