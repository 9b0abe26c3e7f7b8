// SortTx: the period's income and expense summed by text number or by order number into kbsort
// (work area 18, alias "kbsort"), one row per run of equal keys in key order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cashbook/kassff.h"
#include "dialogs/worktable.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"

namespace sv::cashbook {

using rt::Text;
using rt::Value;
namespace db = rt::db;

namespace {

// The sums by text or order, printed by the summary sheet: the book's fields.
const sv::dialogs::WorkTable kSorted{"kbsort", kSortArea, {"kbbuch", "ogbuch"}};
constexpr int kSumWidth = 16;
}  // namespace

void KassFF::SortTx(const Value& xi) {
  // Only the two key fields: the name never reaches a program text.
  const Text key = xi.isText() ? rt::lower(rt::allTrim(xi.text())) : Text();
  if (key != Text("txnr") && key != Text("auftrnr")) return;
  const int before = db::areas().selected();
  db::WorkArea& prev = db::areas().current();
  const std::uint32_t prevRec = prev.used() ? prev.recNo() : 0;
  db::WorkArea& work = db::areas().area(kWorkArea);
  if (!work.used()) return;
  db::areas().select(kWorkArea);
  work.suspendNotifications();
  struct Restore {
    db::WorkArea& work;
    std::uint32_t workRec;
    int before;
    db::WorkArea& prev;
    std::uint32_t prevRec;
    ~Restore() {
      work.goTo(workRec);
      work.resumeNotifications();
      db::areas().select(before);
      if (prev.used() && prevRec) prev.goTo(prevRec);
    }
  } restore{work, work.recNo(), before, prev, prevRec};

  const bool byOrder = key == Text("auftrnr");
  const int wKey = work.fieldPos(key.view()), wAuf = work.fieldPos("auftrnr"), wTxnr = work.fieldPos("txnr"),
            wTx = work.fieldPos("tx");
  auto get = [&](int pos) { return pos ? work.fieldGet(pos) : Value(Text()); };
  // The rows in key order, equal keys in record order. Orders are compared in the table's form, so
  // a booking stored left-aligned by an earlier version joins the batch's bookings of its order.
  auto keyOf = [&] {
    const Value v = get(wKey);
    return (byOrder ? orderForm(v) : v).text().bytes();
  };
  std::vector<std::pair<std::string, std::uint32_t>> rows;
  for (work.goTop(); !work.eof(); work.skip(1)) rows.emplace_back(keyOf(), work.recNo());
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // The last call's table may still be open in area 18.
  db::WorkArea& sorted = db::areas().area(kSorted.area);
  sorted.close();
  const AmountFields f = AmountFields::primary();
  // The book's amount columns as wide as a period's sums can grow (a booking's own field is not).
  std::vector<db::FieldDesc> fields = work.table().layout().fields();
  for (db::FieldDesc& d : fields)
    if (d.type == 'N' && (rt::upper(Text::fromUtf8(d.name)) == rt::upper(f.income) ||
                          rt::upper(Text::fromUtf8(d.name)) == rt::upper(f.expense)))
      d.len = kSumWidth;
  db::createTable(kSorted.alias, db::Layout(std::move(fields)), {}, "DbCopyStruct");
  {
    db::AreaGuard sel(kSorted.area);
    db::useArea(false, "", kSorted.alias, kSorted.alias, false);
  }
  if (!sorted.used()) return;

  const int wIn = f.income.empty() ? 0 : work.fieldPos(f.income.view());
  const int wOut = f.expense.empty() ? 0 : work.fieldPos(f.expense.view());
  const int sIn = f.income.empty() ? 0 : sorted.fieldPos(f.income.view());
  const int sOut = f.expense.empty() ? 0 : sorted.fieldPos(f.expense.view());
  const int sAuf = sorted.fieldPos("auftrnr"), sTxnr = sorted.fieldPos("txnr"), sTx = sorted.fieldPos("tx");

  double income = 0, expense = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    work.goTo(rows[i].second);
    income = cents(income + (wIn ? work.fieldGet(wIn).num() : 0));
    expense = cents(expense + (wOut ? work.fieldGet(wOut).num() : 0));
    // The end of the rows closes the last run, whatever its key.
    if (i + 1 == rows.size() || rows[i + 1].first != rows[i].first) {
      sorted.append();
      if (sIn) sorted.fieldPut(sIn, Value(income));
      if (sOut) sorted.fieldPut(sOut, Value(expense));
      if (sAuf) sorted.fieldPut(sAuf, orderForm(get(wAuf)));
      if (sTxnr) sorted.fieldPut(sTxnr, get(wTxnr));
      if (sTx) sorted.fieldPut(sTx, get(wTx));
      income = expense = 0;
    }
  }
  sorted.commit();
}

}  // namespace sv::cashbook
