// The filtered report: the columns for every record of an area that passes a condition, a sum per
// column, interim rows at every new date text and the continuation header at a page end.
#include <string_view>

#include "printing/reportcolumns.h"
#include "printing/reports.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;
using rt::lang::setVariable;
using namespace reports;

Value failed(rt::Error& e) {
  if (rt::lang::handleError(e)) return Value();
  throw e;
}

// The condition compiled once; empty lets every record pass. A condition that fails lets the
// record go when the error handler goes on.
rt::db::Expr filterOf(const Text& condition) {
  if (condition.empty()) return [] { return Value(true); };
  rt::lang::CodePtr code;
  try {
    code = rt::lang::compile(condition);
  } catch (rt::Error& e) {
    failed(e);
    return [] { return Value(); };
  }
  return [code] {
    try {
      return rt::lang::run(code);
    } catch (rt::Error& e) {
      return failed(e);
    }
  };
}

bool graphic(const Value& feld) { return begins(feld, "|") || begins(feld, "%") || begins(feld, "_"); }

// A rule command: its character and the rest, or with "&" second the text that the rest yields.
Value graphicValue(const Text& feld) {
  const Text kind = rt::left(feld, 1);
  if (feld.size() < 2 || feld.at(1) != '&') return Value(feld);
  const Value rest = evaluateText(rt::subStr(feld, 3));
  if (rest.isText()) return Value(kind + rest.text());
  fault(rt::ErrorCode::Argument, "Text expected", "report column", {Value(feld), rest});
  return Value(kind);
}

bool contains(const Text& haystack, const Text& needle) { return haystack.view().find(needle.view()) != std::string_view::npos; }

class Filtered {
 public:
  explicit Filtered(const Report& r) : r_(r), c_(r.c) {}

  Value run(const Value& cBedingung) {
    setVariable("nMSum", Value(0));
    Value sums = variableOrNil("aSum");
    if (!sums.isArray()) {
      sums = Value::array();
      setVariable("aSum", sums);
    }
    // In place: the caller keeps this array as "aS" + na, and an earlier report's list with it.
    sums_ = sums.arrayPtr();
    sums_->assign(r_.aRep.arr().size(), Value(0));
    setVariable("cAuf", evaluateText("StrX(1->auftrnr, 6, 0)"));

    const Text condition = cBedingung.isText() ? rt::allTrim(cBedingung.text()) : Text();
    rt::lang::PrivateFrame frame;
    frame.declare("cB");
    frame.declare("cFd");
    frame.declare("cFilter", Value(condition));
    ReportArea area(r_.cArea);
    rt::db::WorkArea* w = area.area();
    if (!w) return sums;
    area.keepFilter();
    w->setFilter(filterOf(condition), condition);
    w->goTop();

    dated_ = w->fieldPos("datum") > 0;
    interim_ = beginsUpper(variableOrNil("cZwiSaldo"), "J");
    picture_ = amountsByPicture();
    while (!w->eof()) {
      for (std::size_t k = 0; k < r_.aRep.arr().size(); ++k) printColumn(*w, k);
      w->skip();
    }
    return sums;
  }

 private:
  void printColumn(rt::db::WorkArea& w, std::size_t k) {
    const Value column = r_.aRep.arr()[k];
    const Value& feld = element(column, col::feld);
    const Value value = graphic(feld) ? graphicValue(feld.text()) : columnValue(column);
    place(c_, column, value);
    if (dated_) {
      if (k == 0 && interim_) {
        const Value datum = recordField(w, "datum");
        const Text shown = (datum.isDate() ? rt::dToC(datum.date()) : datum.isText() ? datum.text() : Text()) + "XX.XX.";
        if (!contains(shown, heute_)) downBelow([&] { Zwischen(c_, r_.aSchrift, r_.aBlatt, r_.pages); });
      }
      if (contains(feld.isText() ? feld.text() : Text(), "DtoC") && value.isText()) heute_ = value.text();
    }
    if (pastLastLine(c_, column)) downBelow([&] { Kopf2(c_, r_.aSchrift, r_.aBlatt, r_.pages); });
    printValue(c_, value, slotOf(column, col::ffont), r_.aSchrift, picture_);

    if (k >= sums_->size()) return;  // a column's expression shortened the list
    Value& sum = (*sums_)[k];
    if (value.isDate()) sum = Value("D");
    else if (value.isNumber() || (value.isText() && number(value) != 0)) sum = Value(number(sum) + number(value));
  }

  // Rows printed between a column's placing and its value, which then prints two lines below
  // where they left off, at its own column.
  template <class Rows>
  void downBelow(Rows rows) {
    const double column = c_.column();
    rows();
    c_.moveTo(column, c_.line() + 2);
  }

  const Report& r_;
  const PrintContext& c_;
  rt::ArrayPtr sums_;
  Text heute_ = "XX.XX.";
  bool dated_ = false, interim_ = false, picture_ = false;
};

}  // namespace

Value RepDruck2G(const Report& r, const Value& cBedingung) {
  if (!r.aRep.isArray()) return Value::array();
  return Filtered(r).run(cBedingung);
}

}  // namespace sv::printing
