#include "invoices/kontrolle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <cstdint>
#include <vector>

#include "cases/blocks.h"
#include "cases/orderkey.h"
#include "cases/scratch.h"
#include "common/names.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/calls.h"
#include "dialogs/endtyping.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/scale.h"
#include "dialogs/worktable.h"
#include "printing/blattdrg.h"
#include "printing/lineprint.h"
#include "printing/sheetrows.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/controls.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"
#include "startup/texthelpers.h"

namespace sv::invoices {

using rt::db::WorkArea;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
using sv::dialogs::OZDialog;

namespace {

// A private copy of an order's first policy, where the policy sheet reads the policy dialog's rows.
const sv::dialogs::WorkTable kPrintCopy{"VVDRUCK", 12, {"vv"}};

constexpr int kCases = 1, kPolicies = 2, kLines = 3;

Text textVariable(std::string_view name) {
  if (!rt::lang::variableExists(name)) return {};
  const Value v = rt::lang::getVariable(name);
  return v.isText() ? v.text() : Text();
}

double numberVariable(std::string_view name, double fallback) {
  if (!rt::lang::variableExists(name)) return fallback;
  const Value v = rt::lang::getVariable(name);
  return v.isNumber() ? v.num() : fallback;
}

Value fieldOf(WorkArea& wa, const Text& name) {
  const int pos = name.empty() ? 0 : wa.fieldPos(rt::trim(name).toUtf8());
  return pos > 0 ? wa.fieldGet(pos) : Value();
}
Value fieldOf(WorkArea& wa, const char* name) { return fieldOf(wa, Text(name)); }

// Amounts are stored with two decimals: summing whole cents keeps the sums exact.
std::int64_t cents(const Value& v) { return v.isNumber() ? std::llround(v.num() * 100) : 0; }

Text padded(const Text& label, long n) { return rt::padR(Value(label), n); }
// An amount in `width` characters; one that needs more gets them (never asterisks).
Text amount(double x, int width) {
  for (int w = width;; ++w) {
    Text t = rt::str(Value(x), w, 2);
    if (t.view().find('*') == std::string_view::npos || w >= 40) return t;
  }
}
// head, unit and the amount, ending where an amount of `width` characters ends: a wider one takes
// its room from the blanks at head's end, as far as they go (one stays).
Text withAmount(Text head, double x, int width, const Text& unit = {}) {
  const Text figure = amount(x, width);
  for (std::size_t more = figure.size() - static_cast<std::size_t>(width);
       more > 0 && head.size() > 1 && head.view().ends_with("  "); --more)
    head = rt::left(head, static_cast<long>(head.size()) - 1);
  return head + unit + figure;
}
Text date6(const Value& d) { return rt::left(rt::dToC(d.isDate() ? d.date() : rt::Date{}), 6); }

// The summary's lines, joined with CR LF.
class Lines {
 public:
  void add(const Text& line) {
    if (!first_) text_ += Text("\r\n");
    text_ += line;
    first_ = false;
  }
  const Text& text() const { return text_; }

 private:
  Text text_;
  bool first_ = true;
};

void setCallerVariable(std::string_view name, double value) {
  if (rt::lang::variableExists(name)) rt::lang::setVariable(name, Value(value));
}

bool isNth(const rt::ObjectPtr& o, const Value& list, std::size_t n) {
  if (!list.isArray() || list.arr().size() < n || !o) return false;
  const Value& c = list.arr()[n - 1];
  return c.isObject() && c.object() == o;
}
bool isKeyOf(const ui::AppEventRecord& e, const Value& list, std::size_t n) { return isNth(e.obj, list, n); }

}  // namespace

// ---------------------------------------------------------------- KontrRech

Text KontrRech(const Text& cAuf) {
  db::AreaGuard remember(db::areas().selected());
  const double width = ui::appDesktop() ? ui::appDesktop()->clientSize().w : 800;
  const int nX = width / 800 <= 1 ? 10 : 0;
  const int W = 66 - nX;
  const double order = rt::val(cAuf).num();
  const Text edition = rt::upper(rt::sys::editionName());
  const bool durmix = edition.view().starts_with("DURMIX.EXE");
  const bool windrax = edition.view().starts_with("WINDRAX.EXE");
  const Text w_g = textVariable("w_g");

  std::int64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, aSum = 0, vSum = 0;
  // The edition that adds VAT to its parts 1 and 3 keeps those products as they come.
  double vat1 = 0, vat3 = 0;
  const double vat = 1 + numberVariable("zschl_voll", 0) / 100;

  db::areas().select(kLines);
  WorkArea& lines = db::areas().current();
  if (lines.used() && sv::cases::seekOrder(lines, Value(order))) {
    const Text amountField = textVariable("b_g");
    while (!lines.eof() && fieldOf(lines, "auftrnr").num() == order) {
      const Text rn = fieldOf(lines, "rn").text();
      const std::int64_t c = cents(fieldOf(lines, amountField));
      if (fieldOf(lines, "kennz").text() == Text("2") && rt::val(rn).num() < 4) aSum += c;
      if (durmix) {
        if (rn == Text("3")) vat3 += c / 100.0 * vat;
        else if (rn == Text("2")) s2 += c;
        else if (rn == Text("1") || rn == Text(" ")) vat1 += c / 100.0 * vat;
      } else if (rn == Text("3")) {
        s3 += c;
      } else if (rn == Text("2")) {
        s2 += c;
      } else if (rn == Text("1")) {
        s1 += c;
      } else if (rn == Text(" ") || rn == Text("0")) {
        s0 += c;
      }
      lines.skip();
    }
  }
  const double nSumme0 = s0 / 100.0, nSumme2 = s2 / 100.0;
  const double nSumme1 = durmix ? vat1 : s1 / 100.0, nSumme3 = durmix ? vat3 : s3 / 100.0;
  double nSumme = durmix ? vat1 + vat3 + (s0 + s2) / 100.0 : (s0 + s1 + s2 + s3) / 100.0;
  if (windrax) nSumme = (s0 + s3) / 100.0;
  const double nASum = aSum / 100.0;

  Lines out;
  const Text hyphens = rt::replicate(Text("-"), W) + Text(" ");
  const Text rule = rt::replicate(Text("-"), W);
  const Text total = withAmount(padded(Text("Summe der Rechnungen               "), 53 - nX), nSumme, 10, w_g);
  const Text bought = Text("(Davon aus Fremdleistungen ") + amount(nASum, 8) + Text(" ") + w_g + Text(")");
  const auto part = [&](const char* label, double x) { out.add(withAmount(padded(Text(label), 56 - nX), x, 10)); };
  if (durmix) {
    part("unsere Eigenleistungs-Rechnung ", nSumme1);
    part("unsere Fremdleistungs-Rechnung ", nSumme2);
    part("unsere Nachtrags-Rechnung ", nSumme3);
    out.add(hyphens);
    out.add(total);
  } else if (windrax) {
    part("unsere Bestattungs-Rechnung ", nSumme0);
    part("unsere Gemeinde-Rechnung  ", nSumme3);
    out.add(hyphens);
    out.add(total);
    out.add(bought);
  } else {
    part("unsere Rechnung ", nSumme0);
    part("unsere Nachtrags-Rechnung 1 ", nSumme1);
    part("unsere Nachtrags-Rechnung 2 ", nSumme2);
    part("unsere Nachtrags-Rechnung 3 ", nSumme3);
    out.add(hyphens);
    out.add(total);
    out.add(bought);
  }
  out.add(rt::space(W));

  out.add(padded(Text("Versicherungen:"), W));
  if (nX == 10) out.add(padded(Text("Name                          Erf-Dat  bez.am    bez-") + w_g, W));
  else
    out.add(padded(Text("Name                          Erf-Dat   Pol-") + w_g + Text("  bez.am    bez-") + w_g, W));
  out.add(rule);
  db::areas().select(kPolicies);
  WorkArea& policies = db::areas().current();
  if (policies.used() && sv::cases::seekOrder(policies, Value(order))) {
    const Text paidField = textVariable("b_b_g"), policyField = textVariable("p_b_g");
    while (!policies.eof() && fieldOf(policies, "auftrnr").num() == order) {
      const std::int64_t paid = cents(fieldOf(policies, paidField));
      vSum += paid;
      Text line = padded(fieldOf(policies, "name1").isText() ? fieldOf(policies, "name1").text() : Text(), 30) +
                  Text(" ") + date6(fieldOf(policies, "erf_datum"));
      if (nX == 0) line = withAmount(line, cents(fieldOf(policies, policyField)) / 100.0, 10);
      line = withAmount(line + Text("  ") + date6(fieldOf(policies, "bez_am")) + Text(" "), paid / 100.0, 10);
      out.add(padded(line, W));
      policies.skip();
    }
  }
  const double nVSum = vSum / 100.0;
  const double nGSum = nSumme - nVSum;
  out.add(hyphens);
  out.add(withAmount(padded(Text("Summe der Versicherungen/Zahlungen   "), 56 - nX), nVSum, 10));
  out.add(hyphens);
  out.add(withAmount(padded(Text("Total-Saldo dieses Auftrages         "), 53 - nX), nGSum, 10, w_g));

  setCallerVariable("nASum", nASum);
  setCallerVariable("nVSum", nVSum);
  setCallerVariable("nSumme", nSumme);
  setCallerVariable("nSumme0", nSumme0);
  setCallerVariable("nSumme1", nSumme1);
  setCallerVariable("nSumme2", nSumme2);
  return out.text();
}

// ---------------------------------------------------------------- KontrDruck

namespace {

constexpr int kFirstTextRow = 10, kLastRow = 61, kColumn = 8, kLineWidth = 79;

void say(int row, const Text& text) { sv::printing::Sage(Value(row), Value(kColumn), Value(text)); }

// Every line stays on the paper: what does not fit goes on in the next row.
std::vector<Text> fitted(const Text& text) { return sv::printing::fittedLines(text, kColumn, kLineWidth); }

// Answers the first row the text may take: two below the header, which long names make longer.
int printHeader() {
  WorkArea& c = db::areas().area(kCases);
  const auto t = [&c](const char* name) {
    const Value v = fieldOf(c, name);
    return v.isText() ? rt::trim(v.text()) : Text();
  };
  const Value died = fieldOf(c, "gestorben");
  int row = 2;
  const auto put = [&row](const Text& text) {
    for (const Text& piece : fitted(text)) say(row++, piece);
  };
  put(Text::fromUtf8("Kontrollübersicht für Auftrag ") + sv::startup::StrX(fieldOf(c, "auftrnr"), 6, 0));
  row = 4;
  put(Text("Verstorbener:    ") + t("vorname") + Text(" ") + t("name"));
  put(Text("Sterbe-Datum:    ") + rt::dToC(died.isDate() ? died.date() : rt::Date{}));
  put(Text("Ansprechpartner: ") + t("ansp_vname") + Text(" ") + t("ansp_name") + Text(", ") + t("ansp_bez"));
  put(Text("Telefon:         ") + t("ansp_telp"));
  return std::max(kFirstTextRow, row + 2);
}

}  // namespace

bool KontrDruck(const Text& cString) {
  // The header names the case as stored, also when another workstation changed it meanwhile.
  sv::printing::caseAsStored();
  sv::printing::Drucker_anW(Value(2));
  const int first = printHeader();
  int row = first;
  const auto next = [&row, first](const Text& piece) {
    if (row > kLastRow) {
      // A summary longer than a page goes on on the next one under the header again.
      sv::printing::NeueSeite();
      printHeader();
      row = first;
    }
    say(row++, piece);
  };
  const Text crlf("\r\n");
  Text rest = cString;
  for (;;) {
    const long at = rt::at(crlf, rest);
    const Text line = at > 0 ? rt::left(rest, at - 1) : rest;
    for (const Text& piece : fitted(line)) next(piece);
    if (at == 0) break;
    rest = rt::subStr(rest, at + 2);
  }
  sv::printing::Drucker_aus();
  return true;
}

// ---------------------------------------------------------------- KontFF

std::shared_ptr<KontFF> KontFF::make(const FormArgs& a) {
  auto f = std::make_shared<KontFF>();
  f->init(a);
  return f;
}

DialogFF& KontFF::create(const FormArgs& a) {
  // The build registers the form with the area selected when it starts.
  db::AreaGuard area(a.area);
  return DialogFF::create(a);
}

void KontFF::notify(int event, const Value& mp1, const Value&) {
  if (event != db::kDbNotification || !mp1.isNumber() || static_cast<int>(mp1.num()) != db::kAfterMove) return;
  WorkArea& cases = db::areas().area(kCases);
  if (!cases.used()) return;
  const Text summary = KontrRech(sv::startup::StrX(fieldOf(cases, "auftrnr"), 6, 0));
  if (rt::lang::variableExists("cKonto")) rt::lang::setVariable("cKonto", Value(summary));
  if (MultiZeile.isArray() && MultiZeile.arr().size() >= 2)
    if (auto field = MultiZeile.arr()[1].as<ui::Mle>(); field && field->isCreated() && !field->isDestroyed())
      field->setData();
}

KontFF& KontFF::ZumBlockAnfang(const Text& cAuf) {
  sv::cases::blockStart(cAuf);
  return *this;
}

KontFF& KontFF::ZumBlockEnde(const Text& cAuf) {
  sv::cases::blockEnd(cAuf);
  return *this;
}

const rt::ClassInfo& KontFF::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("KontFF", &DialogFF::staticClassInfo());
    using F = KontFF;
    c->method<F>("ZumBlockAnfang", [](F& f, Args& a) { return f.ZumBlockAnfang(a[0].text()).self(); });
    c->method<F>("ZumBlockEnde", [](F& f, Args& a) { return f.ZumBlockEnde(a[0].text()).self(); });
    return c;
  }();
  return *info;
}

// ---------------------------------------------------------------- AuftrKontrolle

namespace {

ui::WindowPtr callerOwner(const Value& oDlg1) {
  if (!oDlg1.isObject() || !oDlg1.object()->hasMember("cargo")) return nullptr;
  return oDlg1.object()->getMember("cargo").as<ui::Window>();
}

// Alt+G: the policy sheet of the order shown, with the policy table on the order's first policy
// (the summary leaves it behind the order's rows). Without a policy: the tone. The sheet goes to
// paper only with the case as stored: storeShown stores what the window shows first (the window
// stays), so the paper, the table and the window say the same.
void printPolicies(const Value& oKODA, const std::function<bool()>& storeShown) {
  WorkArea& cases = db::areas().area(kCases);
  WorkArea& policies = db::areas().area(kPolicies);
  if (!cases.used() || cases.eof() || !policies.used() ||
      !sv::cases::seekOrder(policies, fieldOf(cases, "auftrnr"))) {
    ui::tone(1000);
    return;
  }
  // The policy sheet reads the policy dialog's rows (area 12). Here that area is free: a private
  // copy of the order's first policy stands there for the print.
  struct PrintCopy {
    std::string file;
    ~PrintCopy() {
      if (file.empty()) return;
      sv::dialogs::closeQuietly(kPrintCopy.area);
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
  } copy;
  if (!db::areas().area(kPrintCopy.area).used()) {
    db::AreaGuard sel(kPrintCopy.area);
    const std::string file = (sv::cases::scratchDirectory() + Text("vvdruck.dbf")).toUtf8();
    if (db::createAndUseExclusive(file, policies.table().layout(), kPrintCopy.alias)) {
      copy.file = file;
      WorkArea& to = db::areas().area(kPrintCopy.area);
      to.append();
      for (int i = 1; i <= policies.fieldCount(); ++i) to.fieldPut(i, policies.fieldGet(i));
      to.commit();
    }
  }
  const auto focusBefore = ui::appFocus();
  const sv::printing::PaperGate gate(storeShown);
  db::AreaGuard selected(kPolicies);
  Args a{Value("Bl_v"), Value(), oKODA};
  rt::lang::callFunction("BlattDRG", a);
  // The preview leaves no control of ours with the focus.
  if (focusBefore && focusBefore->isCreated() && !focusBefore->isDestroyed()) ui::setAppFocus(focusBefore);
}

}  // namespace

bool AuftrKontrolle(const Value& cAuf, const Value& oDlg1) {
  const auto focusBefore = ui::appFocus();
  const int areaBefore = db::areas().selected();
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oKODA", "oEdit", "nVSum", "oSle0", "oSle", "oSle1", "cIK"}) privates.declare(name);
  privates.declare("cKonto", Value(Text()));

  const double nV = sv::dialogs::screenScale();
  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = callerOwner(oDlg1);
  init.pos = ui::Point{10, static_cast<int>(30 * nV)};
  init.size = ui::Size{static_cast<int>(770 * nV), static_cast<int>(500 * nV)};
  auto dlg = OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text("A U F T R A G S  -  K O N T R O L L E"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  db::areas().select(kCases);
  dlg->create();  // a client of work area 1
  dlg->setInputFocusToSelf();
  auto da = dlg->drawingArea();
  // The dialog's face: the window below never shows in its empty parts.
  da->setColorBG(Value(static_cast<double>(rt::ui::color::SysDialogBg)));
  da->cargo = Value(rt::ObjectPtr(dlg));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));
  rt::lang::setVariable("oKODA", Value(rt::ObjectPtr(da)));

  FormArgs fa;
  fa.parent = da;
  fa.owner = dlg;
  fa.pos = Value::array({Value(0), Value(0)});
  fa.size = Value::array({Value(770 * nV), Value(475 * nV)});
  fa.nBz = numberVariable("nBz", 25 * nV);
  fa.desc = Text("s_kont");
  fa.from = 1;
  fa.to = 299;
  fa.area = kCases;
  auto form = KontFF::make(fa);
  rt::lang::setVariable("oEdit", Value(rt::ObjectPtr(form)));

  std::shared_ptr<sv::controls::XbpGetController> controller;
  // Every way out, an error too: the form leaves area 1's clients, the windows go, focus and
  // area come back.
  struct TearDown {
    std::shared_ptr<KontFF>& form;
    std::shared_ptr<OZDialog>& dlg;
    std::shared_ptr<sv::controls::XbpGetController>& controller;
    ui::WindowPtr focus;
    int area;
    ~TearDown() {
      dlg->setModalState(ui::modal::None);
      if (controller && !controller->isDestroyed()) controller->destroy();
      form->destroy();
      dlg->destroy();
      if (focus && focus->isCreated() && !focus->isDestroyed()) ui::setAppFocus(focus);
      db::areas().select(area);
    }
  } tearDown{form, dlg, controller, focusBefore, areaBefore};

  form->create(fa);
  const long single = form->SZNr.isNumber() ? static_cast<long>(form->SZNr.num()) : 0;
  for (long i = 1; i < single; ++i)
    if (auto entry = form->SingleZeile.arr()[static_cast<std::size_t>(i - 1)].as<ui::Sle>()) entry->setEditable(false);
  if (form->editControls.isArray())
    for (const Value& c : form->editControls.arr())
      if (c.isObject()) dlg->addEditControl(c.object());

  if (form->MultiZeile.isArray() && form->MultiZeile.arr().size() >= 2) {
    if (auto summary = form->MultiZeile.arr()[1].as<ui::Mle>()) {
      summary->setFontCompoundName(rt::sys::nationMsg(122));
      summary->dataLink = Value(rt::makeBlock([](Args& a) -> Value {
        if (a.count() > 0) {
          rt::lang::setVariable("cKonto", a[0]);
          return a[0];
        }
        return Value(rt::trim(textVariable("cKonto")));
      }));
      summary->setData(rt::lang::getVariable("cKonto"));
    }
  }
  rt::lang::setVariable("cKonto", Value(KontrRech(cAuf.isText() ? cAuf.text() : Text())));

  dlg->setModalState(ui::modal::Application);
  controller = std::make_shared<sv::controls::XbpGetController>(dlg);
  controller->create();
  controller->read(Value(), Value(false));
  dlg->initShortCuts(dlg);
  dlg->invalidateRect();

  const Value oKODA{rt::ObjectPtr(da)};
  // What an entry shows, as its data link takes it.
  const auto shownIn = [](const std::shared_ptr<ui::DataWindow>& entry) {
    const auto get = std::dynamic_pointer_cast<sv::controls::XbpGet>(entry);
    return get ? get->value : entry->editBuffer();
  };
  // The entries typed into and not stored (the summary is the window's own text, never stored):
  // still being typed, or left into the case's record and not written yet. In network operation
  // leaving an entry stores it.
  const auto typedInto = [&] {
    const bool unwritten = db::areas().area(kCases).used() && db::areas().area(kCases).hasUnwritten();
    std::vector<std::shared_ptr<ui::DataWindow>> typed;
    for (const rt::ObjectPtr& c : dlg->editControls()) {
      auto entry = std::dynamic_pointer_cast<ui::DataWindow>(c);
      if (!entry || !entry->isCreated() || entry->isDestroyed() || !entry->changed || isNth(c, form->MultiZeile, 2))
        continue;
      if (unwritten || !entry->dataLink.isBlock() || !rt::evalBlock(entry->dataLink).exactlyEquals(shownIn(entry)))
        typed.push_back(entry);
    }
    return typed;
  };
  // F10 and Esc answered "Ja": what the window shows is stored; typing a write could not store
  // (said why) keeps the window.
  const auto store = [&] {
    if (!dlg->writeData() && dlg->lockRefused() && !dlg->recordDeleted()) return false;
    for (const auto& entry : typedInto()) entry->changed = false;
    return true;
  };
  // Esc answered "Nein": the typing goes, also what leaving an entry put into the case's record
  // and no save has written, so that no later write of the case stores it.
  const auto drop = [&] {
    const bool unwritten = db::areas().area(kCases).used() && db::areas().area(kCases).hasUnwritten();
    for (const auto& entry : typedInto()) {
      entry->undo();
      const Value before = shownIn(entry);
      if (unwritten && entry->dataLink.isBlock() && !rt::evalBlock(entry->dataLink).exactlyEquals(before)) {
        Args put{before};
        rt::evalBlock(entry->dataLink, put);
      }
    }
    dlg->dropTypingAtNextClose();
  };
  // Every way out of a window with typing asks, as the other windows ask; whoever sent the close
  // (the close button, a program text), the answer is the user's.
  const auto mayLeave = [&] {
    if (typedInto().empty()) return true;
    const int answer = ui::confirmBox(da, Text::fromUtf8("Änderungen speichern?"), Text("Auftragskontrolle beenden."),
                                      ui::mb::YesNoCancel, ui::mb::IconQuestion);
    if (answer == ui::mb::AnsYes) return store();
    if (answer != ui::mb::AnsNo) return false;
    drop();
    return true;
  };
  bool leaving = false;  // the close posted once the question was answered or F10 stored
  ui::OwnLoop loop(dlg);
  for (;;) {
    const ui::AppEventRecord e = loop.next();
    const bool closing = e.event == ui::ev::Close && (!e.obj || e.obj == dlg || e.obj == da);
    if (closing && !std::exchange(leaving, false) && !mayLeave()) continue;
    // The keys that print or store, and the buttons, act on what the window shows.
    if (!sv::dialogs::endTypingBefore(e, dlg)) continue;
    if (e.event == ui::ev::Keyboard && e.mp1.isNumber()) {
      const int key = static_cast<int>(e.mp1.num());
      const bool inField = isKeyOf(e, form->MultiZeile, 1) || isKeyOf(e, form->MultiZeile, 2);
      if (inField && key != ui::key::Esc && key != ui::key::F10) {
        loop.dispatch(e);
        continue;
      }
      if (key == ui::key::alt('G')) {
        printPolicies(oKODA, store);
      } else if (key == ui::key::Esc) {
        if (mayLeave()) {
          leaving = true;
          ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
        }
        continue;
      } else if (key == ui::key::F10) {
        if (store()) {
          leaving = true;
          ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
        }
      } else if (key == ui::key::F1) {
        Args notes{Value(textVariable("cDatver") + Text("f1_AK.dbf")), Value(Text("Bedienungshinweise")), oKODA,
                   Value(680 * nV), Value(460 * nV)};
        rt::lang::callFunction("Modaldialog", notes);
      }
    }
    loop.dispatch(e);
    if (closing) break;
  }
  return true;
}

// ---------------------------------------------------------------- registration

void registerKontrolle() {
  rt::lang::registerClass(
      "KontFF", [](Args& a) -> rt::ObjectPtr { return KontFF::make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
  rt::lang::registerFunction("KontrRech", [](Args& a) { return Value(KontrRech(a[0].isText() ? a[0].text() : Text())); });
  rt::lang::registerFunction("KontrDruck", [](Args& a) { return Value(KontrDruck(a[0].isText() ? a[0].text() : Text())); });
  rt::lang::registerFunction("AuftrKontrolle", [](Args& a) { return Value(AuftrKontrolle(a[0], a[1])); });
}

}  // namespace sv::invoices
