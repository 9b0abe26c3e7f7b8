/*
 * Builds and reads sheet rows and keeps, per thread, the state that a print's error reports and
 * undo steps depend on. SheetPlace and RowPlace record the sheet and row being worked on; goOn,
 * evaluateText and tellOnce build their messages from that record and use tSeen to say each one
 * once. Counters and stacks hold the live AbandonOnError, PaperGate and PrintOutcome scopes, so
 * these objects must end in the reverse order of their creation.
 */
#include "printing/sheetrows.h"

#include <set>
#include <string>

#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/value/functions.h"

namespace sv::printing {

using rt::Value;

Value makeRow(Value seite, Value na, Value prompt, Value text, Value tfont, Value bereich, Value feld, Value ffont,
              Value zeile, Value spalte) {
  rt::Array a;
  a.reserve(kRowSize);
  // This order must match the numbers in col, because the other functions find a value only by its
  // position.
  for (Value* v : {&seite, &na, &prompt, &text, &tfont, &bereich, &feld, &ffont, &zeile, &spalte})
    a.push_back(std::move(*v));
  return Value::array(std::move(a));
}

// The result refers into the shared array or to one static NIL, so copy it before anything
// replaces that element or resizes the array.
const Value& element(const Value& row, int n) {
  static const Value nil;
  if (!row.isArray() || n < 1) return nil;
  const rt::Array& a = *row.arrayPtr();
  return static_cast<std::size_t>(n) <= a.size() ? a[static_cast<std::size_t>(n) - 1] : nil;
}

// The row is const but its array is shared, so every holder sees the change. A position outside
// the array is ignored; the row never grows.
void setElement(const Value& row, int n, const Value& v) {
  if (!row.isArray() || n < 1) return;
  rt::Array& a = *row.arrayPtr();
  if (static_cast<std::size_t>(n) <= a.size()) a[static_cast<std::size_t>(n) - 1] = v;
}

bool begins(const Value& v, std::string_view right) { return v.isText() && v.text().view().starts_with(right); }

bool same(const Value& v, std::string_view right) { return v.isText() && v.text().view() == right; }

// Only the left side is uppercased, so right must be given in capitals.
bool beginsUpper(const Value& v, std::string_view right) {
  return v.isText() && rt::upper(v.text()).view().starts_with(right);
}

namespace {
thread_local rt::Text tSheet;
thread_local int tRow = 0;
thread_local rt::Text tKind;
thread_local int tAbandon = 0;
// The places whose error the user has seen during this print: the preview lays the sheet out again
// and again, and says each once.
thread_local std::set<std::string> tSeen;

// Joins the trimmed texts with one blank: " P " and "t" give "P t", an empty seite gives just "t".
rt::Text kindOf(const Value& seite, const Value& na) {
  rt::Text k = seite.isText() ? rt::allTrim(seite.text()) : rt::Text();
  if (na.isText() && !rt::allTrim(na.text()).empty()) k += (k.empty() ? rt::Text() : rt::Text(" ")) + rt::allTrim(na.text());
  return k;
}
}  // namespace

SheetPlace::SheetPlace(const rt::Text& sheet) : old_(tSheet) {
  // An empty old_ marks the outermost scope. Only that one clears tSeen, so a table loaded inside
  // a print doesn't make old messages appear again.
  if (old_.empty()) tSeen.clear();
  tSheet = rt::allTrim(sheet);
}
SheetPlace::~SheetPlace() {
  tSheet = old_;
  if (old_.empty()) tSeen.clear();
}

RowPlace::RowPlace(int n, const Value& seite, const Value& na) : oldN_(tRow), oldKind_(tKind) {
  tRow = n;
  tKind = kindOf(seite, na);
}
RowPlace::~RowPlace() {
  tRow = oldN_;
  tKind = oldKind_;
}

AbandonOnError::AbandonOnError() { ++tAbandon; }
AbandonOnError::~AbandonOnError() { --tAbandon; }

void abandonPrint() {
  if (tAbandon > 0) throw PrintAbandoned{};
}

namespace {
thread_local std::vector<std::function<bool()>> tGates;
}  // namespace

PaperGate::PaperGate(std::function<bool()> check) { tGates.push_back(std::move(check)); }
PaperGate::~PaperGate() { tGates.pop_back(); }

// Only the innermost gate is asked, and one holding an empty function lets the print go.
bool paperAllowed() { return tGates.empty() || !tGates.back() || tGates.back()(); }

namespace {
thread_local int tOutcomes = 0;
thread_local std::vector<std::function<void()>> tUndo;
}  // namespace

// Steps below mark_ belong to an enclosing outcome. With two already kept, mark_ is 2, and sent or
// notSent here touches only the third and later ones.
PrintOutcome::PrintOutcome() : mark_(tUndo.size()) { ++tOutcomes; }
PrintOutcome::~PrintOutcome() {
  if (!settled_) notSent();
  --tOutcomes;
}
void PrintOutcome::sent() {
  tUndo.resize(mark_);
  settled_ = true;
}
void PrintOutcome::notSent() noexcept {
  settled_ = true;
  while (tUndo.size() > mark_) {
    const std::function<void()> undo = std::move(tUndo.back());
    // Taken off the stack before it runs, so a step that throws is not run again and the remaining
    // ones still get their turn.
    tUndo.pop_back();
    try {
      undo();
    } catch (...) {
    }
  }
}

void whenNotSent(std::function<void()> undo) {
  if (tOutcomes > 0) tUndo.push_back(std::move(undo));
}

// Names the place unless the error already carries one, then asks the handler. False means the
// caller must rethrow.
bool goOn(rt::Error& e, const rt::Text& source) {
  if (e.where.empty() && !tSheet.empty()) {
    std::string where = "Blatt " + tSheet.toUtf8();
    if (tRow > 0) {
      where += ", Zeile " + std::to_string(tRow) + " der Beschreibung";
      if (!tKind.empty()) where += " (" + tKind.toUtf8() + ")";
    }
    if (!source.empty()) where += ": " + rt::allTrim(source).toUtf8();
    e.where = where;
  }
  // Once said, a row that fails again in the preview prints nothing without a word.
  const std::string seen = e.where.empty() ? std::string() : e.where + "|" + e.what();
  // The silent way out is closed while an AbandonOnError lives, since there a repeated error must
  // still reach the handler and end the print.
  if (tAbandon == 0 && !seen.empty() && tSeen.contains(seen) && !e.handled) return true;
  if (!rt::lang::handleError(e)) return false;
  if (!seen.empty()) tSeen.insert(seen);
  if (tAbandon > 0) throw PrintAbandoned{};
  return true;
}

Value evaluateText(const rt::Text& source) {
  try {
    // An error inside comes here, where the text is known: the handler hears of it once, named
    // after the sheet and row, and the row's value is NIL.
    const rt::lang::ErrorsToCaller toHere;
    return rt::lang::evaluate(source);
  } catch (rt::Error& e) {
    // What only the run can know (a division by zero, a name that is nothing) is the row's own:
    // the user hears which row, once a print, and the sheet goes out with its other rows.
    if (!e.handled && !tSheet.empty() && tRow > 0) {
      std::string where = "Beschreibung " + tSheet.toUtf8() + ", Zeile " + std::to_string(tRow);
      if (!tKind.empty()) where += " (" + tKind.toUtf8() + ")";
      const std::string sentence = rt::ui::errorText(e).toUtf8();
      // The key includes the sentence, so a different error in the same row is still shown.
      if (tSeen.insert(where + "|" + sentence).second)
        rt::ui::msgBox(rt::Text::fromUtf8(where + ": " + sentence + " Programmtext: " + rt::allTrim(source).toUtf8() +
                                          ". Die Zeile bleibt leer."),
                       rt::Text("Hinweis"));
      return Value();
    }
    if (goOn(e, source)) return Value();
    throw;
  }
}

void tellOnce(const rt::Text& sentence, const std::string& kind) {
  std::string where;
  if (!tSheet.empty()) {
    where = "Beschreibung " + tSheet.toUtf8();
    if (tRow > 0) where += ", Zeile " + std::to_string(tRow);
    if (!tKind.empty()) where += " (" + tKind.toUtf8() + ")";
    where += ": ";
  }
  // The key uses kind, not the sentence, so texts that differ only in their values count as one
  // notice.
  if (tSeen.insert(where + "|" + kind).second)
    rt::ui::msgBox(rt::Text::fromUtf8(where) + sentence, rt::Text("Hinweis"));
}

bool fault(rt::ErrorCode code, const std::string& what, const std::string& operation, std::vector<Value> args) {
  rt::Error e(code, what, operation, std::move(args));
  if (goOn(e)) return true;
  // Thrown after goOn has filled in the place, so outer levels keep this sheet and row.
  throw e;
}

double number(const Value& v) {
  if (v.isNumber()) return v.num();
  if (v.isText()) return rt::val(v.text()).num();
  return 0;
}

}  // namespace sv::printing
