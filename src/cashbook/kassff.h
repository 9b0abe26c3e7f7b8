#pragma once
// KassFF: the form of the cash book window over the work table `kasstemp` (work area 19). Besides
// the controls of its screen description it keeps the period shown, the five sums, the receipt
// counter and the record numbers of the bookings loaded from the cash table (work area 9), and it
// carries the methods that the program texts of `s_kass` call through the private `oEdit`.
#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dialogff.h"
#include "rt/db/workarea.h"
#include "rt/ui/browse.h"
#include "rt/value/value.h"

namespace sv::cashbook {

inline constexpr int kTextArea = 8;   // the standard texts of the open book
inline constexpr int kBookArea = 9;   // the cash table
inline constexpr int kSortArea = 18;  // the text summary kbsort
inline constexpr int kWorkArea = 19;  // the work table kasstemp

class KassFF : public sv::dialogs::FormBase {
 public:
  KassFF() = default;
  static std::shared_ptr<KassFF> make(const sv::dialogs::FormArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "KassFF", derived from DialogFF
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  sv::dialogs::DialogFF& init(const sv::dialogs::FormArgs& a) override;
  // The build over work area nA, then the form is a client of nA.
  sv::dialogs::DialogFF& create(const sv::dialogs::FormArgs& a) override;
  // The work table's notifications change nothing.
  void notify(int, const rt::Value&, const rt::Value&) override {}

  // ---- rows (kassff.cpp)
  // Field lists default to aKassFelder, areas to 9 (cash table) and 19 (work table); an empty
  // second list copies by equal names. SwapIn writes the cash record under its lock.
  KassFF& SwapIn(const rt::Value& aFelder = {}, const rt::Value& nA1 = {}, const rt::Value& nA2 = {},
                 const rt::Value& aFelder2 = {});
  KassFF& SwapOut(const rt::Value& aFelder = {}, const rt::Value& nA1 = {}, const rt::Value& nA2 = {},
                  const rt::Value& aFelder2 = {});
  // Completes the current row from the current standard text (work area 8); oXbp is the cell's
  // edit field, its cargo the column's field name.
  KassFF& ZeileSpeichern(const rt::Value& oXbp);
  // Inserts a blank row before the current row, or removes it (lDel); the sums are recounted.
  KassFF& Satzeinfg(bool lDel = false);
  // The values of every field of the selected area's current record.
  static rt::Value SatzLese();

  // Looks the value typed into a cell (oXbp) up in the texts of area nA and fills the row, at once
  // for a known key, else from the pick list of cProg's lines nAnf..nEnd (kasssuch.cpp).
  KassFF& KassSuch(const rt::Value& oDlg1, const rt::Value& cProg, const rt::Value& nAnf, const rt::Value& nEnd,
                   const rt::Value& nA, const rt::Value& oXbp);
  // With a receipt cell: a tone per other dated row with its number; without: renumbering, ten a
  // day or clearing by the text of the field "nBelnr", each confirmed (belegnr.cpp).
  void Belegnr(const rt::Value& oXbp = {});
  // The period's sums by "txnr" or "auftrnr" into kbsort, open in area 18 (sorttx.cpp).
  void SortTx(const rt::Value& xi);

  // ---- periods (period.cpp)
  KassFF& BuchLesen(const rt::Value& dVon = {}, const rt::Value& dBis = {}, const rt::Value& nA = {});
  KassFF& BuchSchreiben(const rt::Value& nA = {});
  // The last write-back was refused by the user (a booking held elsewhere, Abbrechen): nothing
  // written, the rows kept; the window stays on its period.
  bool kept() const { return kept_; }
  // The last write-back stored the rows and no load has followed it.
  bool wroteBack() const { return wroteBack_; }
  // T, W, M or A in any case; another letter sounds a tone and changes nothing.
  void ZeitFenster(const rt::Value& kind);
  static rt::Date WochAnf(rt::Date d);
  static rt::Date MonAnf(rt::Date d);
  KassFF& DatBack();
  KassFF& DatVor();
  KassFF& DatumSetzen(const rt::Value& oXbp);

  // ---- sums (summen.cpp)
  void SummenNull();
  KassFF& SummenVor(int nA);
  // s 0: the members only; anything else (NIL too) also shows them.
  KassFF& SummenNach(int nA, const rt::Value& s = {});
  void SummenSet();
  void Summen(const rt::Value& oXbp);
  KassFF& TestMinus();
  // Why the period's sums cannot be saved (an income or expense wider than its sum field), or
  // empty. The carry-over and the closing balance come from other periods and are not tested.
  rt::Text sumProblem() const;

  // ---- before a write-back (period.cpp)
  // The position of the first row that holds a text or an amount but no date, 0 when none.
  int undatedRow() const;
  // A cell still being edited ends as leaving it would (its killer takes the typed value into the
  // row and the sums), so what is written is what the window shows.
  void endOpenCell();
  // Whether the rows may be written back (an open cell ended first); if not, says why and puts the
  // cursor where to mend it.
  bool readyToWrite();
  // Puts the browse on row n (its position in the work table) and opens the cell of column col.
  void editCell(int n, int col);
  // Whether the cursor may leave the current row: a row with a text or an amount but no date is
  // refused with a tone, its date cell opened.
  bool mayLeaveRow();

  // ---- members, in declaration order (a9 is a property over loaded_)
  rt::Value cAuf, aKassFelder, cTwm, nBelnr, dDatum1, dDatum2, nSumme0, nSumme1, nSumme2, nSumme3, nSumme;

  // Record numbers of the cash table that the rows were loaded from, in load order.
  std::vector<std::uint32_t> a9;
  // A load happened since the last write-back.
  bool loaded = false;

  // The entry of SingleZeile whose cargo is name, or nullptr.
  rt::ObjectPtr entry(const char* name) const;
  // Shows the member through the entry of that cargo (setData without a value).
  void showMember(const char* name) const;
  // All rows; inside a cell's killer only the current one (the column redraws its row itself, and
  // a full refresh there would highlight, and so open, a cell while the column is leaving one).
  void refreshBrowse() const;
  // Marks the methods a column's killer runs (DatumSetzen, KassSuch, Belegnr with a cell).
  struct InKiller {
    const KassFF& f;
    explicit InKiller(const KassFF& form) : f(form) { ++f.killers_; }
    ~InKiller() { --f.killers_; }
  };

 private:
  mutable int killers_ = 0;
  bool placing_ = false;  // editCell moves the cursor: the rows it passes are not being left
  bool kept_ = false;
  bool stepKept_ = false;  // DatBack/DatVor kept the rows: the ZeitFenster of the same press stays
  bool wroteBack_ = false;  // the rows were stored since the last load: the next load follows a save
  void balance();
  // After a load that failed: the window empty of the period, see period.cpp.
  void nothingLoaded(rt::db::WorkArea& work);
};

// Income and expense fields of the primary currency (the names in e_n and a_g).
struct AmountFields {
  rt::Text income, expense;
  static AmountFields primary();
  // Their twins (e_nh, a_gh): the other currency.
  static AmountFields other();
};
// A sum kept to the cent, so that comparisons with 99999.99 are exact.
double cents(double v);
// An order number in the cash table's form, right-aligned as StrX(n,6,0) gives it (the batch's
// bookings): "4711  ", typed into a cell or stored so by an earlier version, and "  4711" are one
// order. A text that is no whole number of up to six digits stays as it is.
rt::Value orderForm(const rt::Value& auftrnr);

// Every key of the browse goes to its current column, which opens and edits the cells.
void handKeysToColumns(const std::shared_ptr<rt::ui::Browse>& browse);
// A filter over the texts of wa whose tx, upper-cased, contains typed (trimmed, upper-cased); the
// typed text is held as a value.
rt::db::Expr containsWord(rt::db::WorkArea& wa, const rt::Text& typed);

// KassFF for program texts (class and methods).
void registerKassFF();

}  // namespace sv::cashbook
