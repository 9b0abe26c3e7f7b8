// The order-lines report: the columns for every line of the current order, a running sum, and at
// a page end the interim sum, the continuation header and the carry-over.
#include <algorithm>
#include <optional>

#include "cases/orderkey.h"
#include "printing/layout.h"
#include "printing/reportcolumns.h"
#include "printing/reports.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/sys/textdevice.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;
using rt::lang::setVariable;
using namespace reports;

Value zeros(std::size_t n) { return Value::array(rt::Array(n, Value(0))); }

class OrderLines {
 public:
  explicit OrderLines(const Report& r) : r_(r), c_(r.c) {}

  double run() {
    setVariable("aS", zeros(5));
    setVariable("lFremd", Value(false));
    setVariable("nMSum", Value(0));
    const Value cAuf = evaluateText("StrX(1->auftrnr, 6, 0)");
    setVariable("cAuf", cAuf);
    const double order = number(cAuf);

    rt::lang::PrivateFrame frame;
    frame.declare("cB");
    frame.declare("cFd");
    ReportArea area(r_.cArea);
    rt::db::WorkArea* w = area.area();
    if (!w) return 0;
    // Below 10 an area holds many orders in order-number order; from 10 it is a work copy of
    // this order's lines, read whole: its blank rows (order 0) may stand between the lines.
    const bool copy = number(Value(r_.cArea)) >= 10;
    if (copy) w->goTop();
    else sv::cases::seekOrder(*w, Value(order));

    const bool lines = same(Value(r_.cRAV), "R");
    nt_ = number(r_.nt);
    picture_ = amountsByPicture();
    const bool hp = beginsUpper(variableOrNil("cDrucker"), "HP");
    while (!w->eof()) {
      if (number(recordField(*w, "auftrnr")) != order) {
        if (!copy) break;
        w->skip();
        continue;
      }
      if (!lines || selected(*w)) {
        if (!hp) rt::sys::setPrc(rt::sys::pRow() + 1, 0);
        // A line is never torn: one that would end past the last line starts the next page.
        if (recordPastLastLine()) overflow();
        for (const Value& column : r_.aRep.arr()) printColumn(column);
      }
      w->skip();
    }
    return sum_;
  }

 private:
  // Notes a bought-in line of the part printed (every part with a negative one), as the own
  // lines' heading is judged, then keeps the lines of the kind and part printed, and adds the VAT
  // contained in full-rate lines.
  bool selected(rt::db::WorkArea& w) {
    const Value kennz = recordField(w, "kennz");
    const double rn = number(recordField(w, "rn"));
    if ((same(kennz, "2") && (nt_ < 0 || rn == nt_)) || (same(kennz, "3") && rn == nt_)) setVariable("lFremd", Value(true));
    if (!same(kennz, r_.cNa.view()) || (nt_ >= 0 && rn != nt_)) return false;
    if (same(recordField(w, "mwst_schl"), "3")) {
      const double rate = number(variableOrNil("zschl_voll"));
      const double amount = number(recordField(w, rt::trim(variableOrNil("b_g").text()).toUtf8().c_str()));
      setVariable("nMSum", Value(number(variableOrNil("nMSum")) + amount / (100 + rate) * rate));
    }
    return true;
  }

  // The lowest line the record's columns take, from where the report stands, lies past
  // Val(cZeiMax).
  bool recordPastLastLine() const {
    const double last = number(variableOrNil("cZeiMax"));
    if (last <= 0) return false;
    double line = c_.line(), lowest = line;
    for (const Value& column : r_.aRep.arr()) {
      const double zeile = number(element(column, col::zeile));
      line = zeile < 1 ? line - zeile : zeile;
      lowest = std::max(lowest, line);
    }
    return lowest > last;
  }

  void printColumn(const Value& column) {
    const Value value = columnValue(column);
    place(c_, column, value);
    printValue(c_, value, slotOf(column, col::ffont), r_.aSchrift, picture_);
    if (value.isNumber() && element(column, col::feld).text().view().find("aS[") == std::string_view::npos) sum_ += value.num();
  }

  // Interim sum below the page's last line, then on a new page the continuation header and the
  // carry-over below it: the label from the sum column in the labels' face, the figure where the
  // line amounts stand and as they are printed; the line then follows the carry-over.
  void overflow() {
    const double column = c_.column();
    const Value z = variableOrNil("cZwiSpalte");
    const double sumColumn = rt::empty(z) ? 50 : number(z);
    const Value* amounts = amountColumn();
    const auto sumLine = [&](const char* label) {
      c_.moveTo(sumColumn, c_.line() + 2);
      if (!amounts) {
        const Text line = Text::fromUtf8(label) + Text(" ");
        printAmount(c_, line + amountText(sum_), 1, r_.aSchrift, line.size() + 8);
        return;
      }
      FdrG(c_, Text::fromUtf8(label), kLabelSlot, r_.aSchrift);
      place(c_, *amounts, Value(sum_));
      const int slot = slotOf(*amounts, col::ffont);
      if (slot > 0) printAmount(c_, rt::trim(amount(Value(sum_), picture_)), slot, r_.aSchrift, amountWidth(picture_));
    };
    sumLine("Zwischensumme");
    Kopf2(c_, r_.aSchrift, r_.aBlatt, r_.pages);
    sumLine("Übertrag");
    c_.moveTo(column, c_.line() + 1);
  }

  // The column of the line amounts: the last one on the line's own line whose value is a number.
  const Value* amountColumn() const {
    const Value* found = nullptr;
    for (const Value& column : r_.aRep.arr())
      if (number(element(column, col::zeile)) == 0 && columnValue(column).isNumber()) found = &column;
    return found;
  }

  static constexpr int kLabelSlot = 2;  // the face of the sheets' sum labels

  const Report& r_;
  const PrintContext& c_;
  double nt_ = 0;
  bool picture_ = false;
  double sum_ = 0;
};

}  // namespace

bool orderHasLines(const Text& cArea, const Value& cNa, const Value& nt) {
  // An area the report cannot read either: the rows print as they always did.
  const int n = areaFor(Value(cArea));
  if (rt::db::WorkArea* open = n > 0 ? rt::db::areas().find(n) : nullptr; !open || !open->used()) return true;
  const double order = number(evaluateText("StrX(1->auftrnr, 6, 0)"));
  ReportArea area(cArea);
  rt::db::WorkArea* w = area.area();
  if (!w) return false;
  const bool copy = number(Value(cArea)) >= 10;
  if (copy) w->goTop();
  else sv::cases::seekOrder(*w, Value(order));
  const double part = number(nt);
  for (; !w->eof(); w->skip()) {
    if (number(recordField(*w, "auftrnr")) != order) {
      if (copy) continue;
      break;
    }
    if (same(recordField(*w, "kennz"), cNa.isText() ? cNa.text().view() : std::string_view()) &&
        (part < 0 || number(recordField(*w, "rn")) == part))
      return true;
  }
  return false;
}

double RepDruck1G(const Report& r) {
  if (!r.aRep.isArray()) return 0;
  return OrderLines(r).run();
}

}  // namespace sv::printing
