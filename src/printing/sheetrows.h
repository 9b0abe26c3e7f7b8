#pragma once
// Sheet rows: the in-memory form of one record of a sheet description or parameter table. A row is
// an array of exactly ten values, shared by reference: the parameter form writes edited values
// back into it and the layout writes the standard font into it, and everyone holding the row list
// sees the change. docs/sheets.md.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value/error.h"
#include "rt/value/value.h"

namespace sv::printing {

// Element numbers of a sheet row, 1-based as program texts index it.
namespace col {
constexpr int seite = 1, na = 2, prompt = 3, text = 4, tfont = 5, bereich = 6, feld = 7, ffont = 8,
              zeile = 9, spalte = 10;
}  // namespace col
constexpr std::size_t kRowSize = 10;

// A new row of the ten values, in column order.
rt::Value makeRow(rt::Value seite, rt::Value na, rt::Value prompt, rt::Value text, rt::Value tfont,
                  rt::Value bereich, rt::Value feld, rt::Value ffont, rt::Value zeile, rt::Value spalte);

// Element n (1-based) of a row; NIL when the row is shorter or no array.
const rt::Value& element(const rt::Value& row, int n);
void setElement(const rt::Value& row, int n, const rt::Value& v);

// The runtime's text equalities on description columns: `begins` is "=" (the left text begins
// with the right one; every text begins with ""), `same` is "==". A value that is no text
// passes neither.
bool begins(const rt::Value& v, std::string_view right);
bool same(const rt::Value& v, std::string_view right);
// "=" after Upper of the left side.
bool beginsUpper(const rt::Value& v, std::string_view right);

// A program text of a description, evaluated; an error goes to the runtime's error handler, and
// when the handler goes on the value is NIL (but see AbandonOnError).
rt::Value evaluateText(const rt::Text& source);
// A notice about what a print shows, named after the sheet and row being worked on: once a print
// for each row and kind, however many values of a report meet it.
void tellOnce(const rt::Text& sentence, const std::string& kind);
// A runtime error of the sheet engine for the handler; true when it chose to go on.
bool fault(rt::ErrorCode code, const std::string& what, const std::string& operation, std::vector<rt::Value> args = {});
// An error of the sheet engine caught by the caller, for the handler: named after the sheet and row
// being worked on; true when the handler chose to go on (but see AbandonOnError).
bool goOn(rt::Error& e, const rt::Text& source = {});

// Where the sheet engine is at, so that an error names the sheet and the row a user has to repair:
// "Blatt Bl_b, Zeile 12 der Beschreibung (P t): <program text>". Each scope restores the place
// it found.
class SheetPlace {
 public:
  explicit SheetPlace(const rt::Text& sheet);
  ~SheetPlace();
  SheetPlace(const SheetPlace&) = delete;
  SheetPlace& operator=(const SheetPlace&) = delete;

 private:
  rt::Text old_;
};
class RowPlace {
 public:
  // n: the row's place in the description, from 1.
  RowPlace(int n, const rt::Value& seite, const rt::Value& na);
  ~RowPlace();
  RowPlace(const RowPlace&) = delete;
  RowPlace& operator=(const RowPlace&) = delete;

 private:
  int oldN_;
  rt::Text oldKind_;
};

// Thrown when the user abandons an error ("Abbrechen") while a print cannot go on without the
// failing row: the whole print ends and nothing goes out. It is no rt::Error, so no level hands
// it to the handler again.
struct PrintAbandoned {};
// While one lives (loading a sheet, printing its copies), goOn throws PrintAbandoned where the
// handler chose to go on.
class AbandonOnError {
 public:
  AbandonOnError();
  ~AbandonOnError();
  AbandonOnError(const AbandonOnError&) = delete;
  AbandonOnError& operator=(const AbandonOnError&) = delete;
};

// Inside a print (while an AbandonOnError lives) ends it with nothing sent; elsewhere does nothing.
// For a sheet function that has told the user why the sheet must not go out.
void abandonPrint();

// The caller's say before a sheet goes to paper (the copies, or the preview's own print keys):
// while one lives, its check runs once per print, and a false prints nothing. The invoice stores
// what the window shows there, so that what is printed is what the case holds.
class PaperGate {
 public:
  explicit PaperGate(std::function<bool()> check);
  ~PaperGate();
  PaperGate(const PaperGate&) = delete;
  PaperGate& operator=(const PaperGate&) = delete;
};
// True when no gate lives or the innermost one lets the print go.
bool paperAllowed();

// What a sheet function wrote for a print under way (the invoice number it drew) and must take
// back when the print's document never goes out. While a PrintOutcome lives, `whenNotSent` keeps
// the step; `sent` drops the steps, `notSent` (and the destructor, unless sent) runs them, the
// last first. Outside a PrintOutcome, whenNotSent does nothing.
class PrintOutcome {
 public:
  PrintOutcome();
  ~PrintOutcome();
  PrintOutcome(const PrintOutcome&) = delete;
  PrintOutcome& operator=(const PrintOutcome&) = delete;
  void sent();
  void notSent() noexcept;

 private:
  std::size_t mark_;
  bool settled_ = false;
};
void whenNotSent(std::function<void()> undo);

// A number from a value that is a number or a number's text (Val); anything else is 0.
double number(const rt::Value& v);

}  // namespace sv::printing
