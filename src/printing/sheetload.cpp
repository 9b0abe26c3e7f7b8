#include "printing/sheetload.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "printing/sheetrows.h"
#include "rt/db/db.h"
#include "rt/db/paths.h"
#include "rt/db/workarea.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;
using rt::lang::getVariable;
using rt::lang::setVariable;
using rt::lang::variableExists;

Value call(std::string_view name, std::vector<Value> args) {
  rt::Args a(std::move(args));
  return rt::lang::callFunction(name, a);
}

Value variableOr(std::string_view name, Value dflt) { return variableExists(name) ? getVariable(name) : dflt; }

Value trimmed(const Value& v) { return v.isText() ? Value(rt::trim(v.text())) : v; }

// Field of the sheet's area by name; a missing one is a fault of the table (NIL after it).
Value fieldOf(rt::db::WorkArea& w, const char* name) {
  const int pos = w.fieldPos(name);
  if (pos > 0) return w.fieldGet(pos);
  fault(rt::ErrorCode::NoVariable, "Field does not exist", name);
  return Value();
}

// The ten columns of a sheet or parameter table, found by name once per table, any widths.
class Columns {
 public:
  explicit Columns(rt::db::WorkArea& w) : w_(w) {
    static constexpr const char* kNames[kRowSize] = {"seite",   "na",   "prompt", "text",  "tfont",
                                                     "bereich", "feld", "ffont",  "zeile", "spalte"};
    for (std::size_t i = 0; i < kRowSize; ++i) {
      pos_[i] = w.fieldPos(kNames[i]);
      if (pos_[i] == 0) fault(rt::ErrorCode::NoVariable, "Field does not exist", kNames[i]);
    }
  }
  Value operator()(int column) { return pos_[column - 1] ? w_.fieldGet(pos_[column - 1]) : Value(); }

 private:
  rt::db::WorkArea& w_;
  std::array<int, kRowSize> pos_{};
};

// Reads a record as a row would hold it before any rule: seite, na, prompt, feld trimmed; text
// and bereich as stored; the numbers as they are.
struct Record {
  Value seite, na, prompt, text, tfont, bereich, feld, ffont, zeile, spalte;
  explicit Record(Columns& c)
      : seite(trimmed(c(col::seite))), na(trimmed(c(col::na))), prompt(trimmed(c(col::prompt))),
        text(c(col::text)), tfont(c(col::tfont)), bereich(c(col::bereich)), feld(trimmed(c(col::feld))),
        ffont(c(col::ffont)), zeile(c(col::zeile)), spalte(c(col::spalte)) {}
  Value row() const { return makeRow(seite, na, prompt, text, tfont, bereich, feld, ffont, zeile, spalte); }
};

// Each visible record of a table from the top, in natural order.
// An error names the table and the row (its place among the visible records).
template <class Fn>
void eachRecord(rt::db::WorkArea& w, const Text& table, Fn fn) {
  const SheetPlace sheet(table);
  Columns columns(w);
  int n = 0;
  for (w.goTop(); !w.eof(); w.skip()) {
    if (w.deleted()) continue;
    Record r(columns);
    const RowPlace place(++n, r.seite, r.na);
    setVariable("nZei", r.zeile);
    setVariable("nSpa", r.spalte);
    fn(r);
  }
}

void push(const Value& list, Value row) { list.arrayPtr()->push_back(std::move(row)); }

// The value of an "f" row's field, read in its area; memo: the field is a memo (its value is
// kept, but the row shows the field's name as for any type that is no text, number or date).
Value fieldValue(const Value& bereich, const Text& feld, bool& memo) {
  memo = false;
  const int area = areaFor(bereich);
  if (area <= 0) {
    fault(rt::ErrorCode::Alias, "Alias does not exist", "f", {bereich});
    return Value();
  }
  rt::db::AreaGuard guard(area);
  memo = rt::lang::fieldAccess()->fieldType(area, rt::allTrim(feld).toUtf8()) == 'M';
  return evaluateText(feld);
}

// A value as the loader writes it into a row's text: texts as they are, numbers through Str,
// dates through DToC; nullopt for any other type.
std::optional<Value> asRowText(const Value& v) {
  if (v.isText()) return v;
  if (v.isNumber()) return Value(rt::str(v));
  if (v.isDate()) return Value(rt::dToC(v.date()));
  return std::nullopt;
}

void open(const Text& table) {
  rt::db::areas().select(kSheetArea);
  call("DBaufmachen", {Value(table), Value(), Value("S")});
}

}  // namespace

int areaFor(const Value& bereich) {
  rt::lang::FieldAccess* fa = rt::lang::fieldAccess();
  if (!fa) return 0;
  const Text b = rt::allTrim(bereich.text());
  if (isName(b)) {
    if (const int n = fa->areaOf(Value(b))) return n;
  }
  return fa->areaOf(evaluateText(b));
}

bool sheetTableExists(const Text& name) {
  return rt::db::fileExists(rt::db::resolveFile(name.toUtf8(), ".dbf", "DBaufmachen"));
}

bool isName(const Text& t) {
  if (t.empty()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = t.at(i);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

namespace {
// The requests that run on this thread, innermost last.
thread_local std::vector<SheetRequest*> tRequests;
}  // namespace

SheetRequest::SheetRequest(const SheetCall& c) : callerNt_(c.nt) {
  auto& areas = rt::db::areas();
  oldArea_ = areas.selected();
  cKommaOld_ = variableOr("cKomma", Value());
  if (rt::db::WorkArea* w = areas.find(oldArea_); w && w->used()) {
    callerTable_ = true;
    oldRecNo_ = w->recNo();
    oldFilter_ = w->filterExpr();
    oldFilterText_ = w->filterText();
  }
  try {
    declarePrivates(c);
    orientation_ = number(c.nOrientierung) == 2 ? 2 : 1;
    const Value state = c.cLPTSCR_Loc;
    setVariable("cLPTSCR", rt::empty(state) ? Value("P") : state);
    areas.area(oldArea_).suspendNotifications();
    suspended_ = true;
    readPrinterCodes();
    readParameters(c.cDatei);
    takeParameterValues(c);
    readDescription(c.cDatei);
    tRequests.push_back(this);
  } catch (...) {
    end();
    throw;
  }
}

SheetRequest::~SheetRequest() { end(); }

void SheetRequest::declarePrivates(const SheetCall& c) {
  const auto zero = [] { return Value(0); };
  for (const char* n : {"cB", "cF", "nZei", "nSpa"}) frame_.declare(n);
  frame_.declare("nMSum", zero());
  frame_.declare("nF", variableOr("xFaktor", Value()));
  for (const char* n : {"nGSA", "nGSAh", "nMSumh"}) frame_.declare(n, zero());
  frame_.declare("aS", Value::array({zero(), zero(), zero(), zero(), zero()}));
  frame_.declare("cX", Value("i"));
  frame_.declare("nISum", zero());
  frame_.declare("cISum", Value("0"));
  frame_.declare("nAnz", Value(1));
  frame_.declare("cNt", Value("0"));
  frame_.declare("cAnz", Value("1"));
  frame_.declare("cMwstjn", Value("n"));
  frame_.declare("cHgwjn", Value("n"));
  frame_.declare("cZweiseitjn", Value("a"));
  frame_.declare("cEigen", Value("n"));
  frame_.declare("lFremd", Value(false));
  frame_.declare("nLetzteZeile", zero());
  frame_.declare("cAuf", evaluateText("StrX(1->auftrnr, 6, 0)"));
  frame_.declare("cZeiMax", Value("65"));
  frame_.declare("cZwiSpalte", Value("50"));
  frame_.declare("nA");
  frame_.declare("cBriefKopf", Value("n"));
  frame_.declare("cZwiSaldo", Value("n"));
  frame_.declare("cZwi", Value("Im Rechnungsbetrag ist die gesetzliche Mehrwertsteuer"));
  frame_.declare("aSeitZ", Value::array());
  // The caller's invoice part, by name for the reports; the caller's own variable hears of it too.
  frame_.declare("nt", c.nt ? c.nt->get() : Value());

  for (const char* n : {"nGS", "nS1", "nS2", "nS3", "nS4", "nS5", "nGSN", "nGRSA", "nGRS", "nSv", "nGSh", "nS1h",
                        "nS2h", "nS3h", "nS4h", "nS5h", "nGSNh", "nGRSAh", "nGRSh", "nSvh"})
    setVariable(n, zero());
  for (const char* prefix : {"i", "ci"})
    for (int n = 11; n <= 30; ++n) setVariable(std::string(prefix) + std::to_string(n), Value("0"));
}

void SheetRequest::readPrinterCodes() {
  // Without printer codes the fallback slots print.
  if (!sheetTableExists("Drubef")) return;
  open("Drubef");
  rt::db::WorkArea& w = rt::db::areas().area(kSheetArea);
  if (!w.used()) return;
  w.goBottom();
  const bool hp = beginsUpper(variableOr("cDrucker", Value("")), "HP");
  static constexpr const char* kHp[] = {"hpnorm", "hp12p", "hp14p", "hpres1", "hpres2", "hpres3", "hpres4"};
  static constexpr const char* kEp[] = {"epnorm", "ep12p", "ep14p", "epres1", "epres2", "epres3", "epres4"};
  for (const char* name : hp ? kHp : kEp) push(aSchrift_, Value(rt::trim(fieldOf(w, name).text())));
  const Text groups = fieldOf(w, hp ? "hpres5" : "epres5").text();
  const char* vars[] = {"nPoffY", "nPoffX", "nPpZ", "nPpS"};
  for (int n = 1; n <= 4; ++n) setVariable(vars[n - 1], rt::val(rt::subStr(groups, 3 * n - 2, 3)));
  w.close();
  setVariable("cDRnorm", aSchrift_.arr().empty() ? Value("") : aSchrift_.arr()[0]);
}

void SheetRequest::readParameters(const Text& cDatei) {
  const Text name = cDatei + "p";
  if (!sheetTableExists(name)) return;
  open(name);
  rt::db::WorkArea& w = rt::db::areas().area(kSheetArea);
  if (!w.used()) return;
  eachRecord(w, name, [&](Record& r) {
    if (begins(r.text, "&")) r.text = evaluateText(rt::trim(rt::subStr(r.text.text(), 2, 69)));
    const Text& target = r.feld.text();
    if (!target.empty()) {
      // The text is data: it goes into the variable as a value, never into a program text.
      // An "&" field names no variable (the layout evaluates it); anything else is a fault.
      if (isName(target))
        setVariable(target.toUtf8(), r.text.isText() ? Value(rt::trim(r.text.text())) : r.text);
      else if (!begins(r.feld, "&"))
        fault(rt::ErrorCode::Argument, "Not a variable name", name.toUtf8(), {r.feld});
    }
    push(aParamG_, r.row());
  });
}

void takeInvoicePart() {
  const Value cNt = variableOr("cNt", Value());
  const Value nt(number(cNt.isText() ? Value(rt::allTrim(cNt.text())) : cNt));
  setVariable("nt", nt);
  if (!tRequests.empty() && tRequests.back()->callerNt_) tRequests.back()->callerNt_->set(nt);
}

void SheetRequest::takeParameterValues(const SheetCall& c) {
  const Value nt(number(variableOr("cNt", Value())));
  setVariable("nt", nt);
  if (c.nt) c.nt->set(nt);

  const double copies = number(variableOr("cAnz", Value()));
  setVariable("nAnz", copies != 0 ? Value(copies) : c.nAnzahl.isNumber() ? c.nAnzahl : Value(0));

  const std::pair<const char*, const char*> forms[] = {
      {"cPoffX", "nPoffX"}, {"cPoffY", "nPoffY"}, {"cPpS", "nPpS"}, {"cPpZ", "nPpZ"}};
  for (const auto& [text, num] : forms) {
    const double v = number(variableOr(text, Value()));
    if (v != 0) setVariable(num, Value(v));
    else if (!variableExists(num)) setVariable(num, Value(0));
  }
}

void SheetRequest::readDescription(const Text& cDatei) {
  open(cDatei);
  rt::db::WorkArea& w = rt::db::areas().area(kSheetArea);
  if (!w.used()) return;
  setVariable("nA", Value(Text::fromBytes(w.alias())));
  eachRecord(w, cDatei, [&](Record& r) {
    if (begins(r.na, "t")) {
      // a text row as it is
    } else if (begins(r.na, "f")) {
      setVariable("cB", r.bereich);
      setVariable("cF", r.feld);
      bool memo = false;
      const Value xF = fieldValue(r.bereich, r.feld.text(), memo);
      setVariable("xF", xF);
      if (!memo)
        if (auto t = asRowText(xF)) r.feld = *t;
      r.na = Value("t");
      r.text = r.feld;
      r.tfont = r.ffont;
      r.ffont = Value(0);
      r.bereich = Value("");
      r.feld = Value("");
    } else if (begins(r.na, "v") && begins(r.bereich, "v") && !beginsUpper(r.seite, "V")) {
      if (begins(r.feld, "#")) {
        r.feld = Value(rt::subStr(r.feld.text(), 2));
      } else {
        const Text cF = r.feld.text();
        setVariable("cF", r.feld);
        const Value xF = evaluateText(cF);
        setVariable("xF", xF);
        if (xF.isNil())
          r.feld = Value(Text("&(") + cF + Text(")"));
        else if (auto t = asRowText(xF))
          r.feld = *t;
        r.na = Value("t");
        r.text = r.feld;
        r.tfont = r.ffont;
        r.ffont = Value(0);
        r.bereich = Value("");
        const long assign = rt::at(Text(":="), cF);
        r.feld = Value(assign > 0 ? rt::left(cF, assign - 1) : Text(""));
      }
    }
    push(aBlattG_, r.row());
  });
}

void SheetRequest::end() noexcept {
  if (ended_) return;
  ended_ = true;
  std::erase(tRequests, this);
  auto& areas = rt::db::areas();
  // Each step on its own: one that fails keeps none of the others from giving the state back.
  const auto attempt = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  attempt([&] {
    if (rt::db::WorkArea* w = areas.find(kSheetArea); w && w->used()) w->close();
  });
  attempt([&] { areas.select(oldArea_); });
  attempt([&] {
    rt::db::WorkArea* w = areas.find(oldArea_);
    if (!callerTable_ || !w || !w->used()) return;
    // Still suspended: the caller's dialog is not told of the way back.
    if (w->filterText() != oldFilterText_) {
      if (oldFilter_) w->setFilter(oldFilter_, oldFilterText_);
      else w->clearFilter();
    }
    if (w->recNo() != oldRecNo_) w->goTo(oldRecNo_);
  });
  attempt([&] {
    if (!cKommaOld_.isNil()) setVariable("cKomma", cKommaOld_);
  });
  attempt([&] {
    if (suspended_) areas.area(oldArea_).resumeNotifications();
  });
  attempt([&] {
    if (variableExists("cLPTSCR")) setVariable("cLPTSCR", Value("S"));
  });
}

}  // namespace sv::printing
