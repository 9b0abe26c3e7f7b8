#pragma once
// RechFF: the form of the invoice window and of the batch window over the work table (area 13).
// Beside the controls of its description it holds the order, the field list of auftr, a copied
// row, the invoice part for new lines and the running sums; program texts and the entries of its
// description reach every member and method by name (entries through the private oEdit).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dialogs/dialogff.h"
#include "rt/db/workarea.h"

namespace sv::invoices {

class RechFF : public sv::dialogs::FormBase {
 public:
  RechFF() = default;
  static std::shared_ptr<RechFF> make(const sv::dialogs::FormArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "RechFF", derived from DialogFF
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The order of the case in area 1, the fields of auftr (area 3), Fancy := cLeistBM.
  sv::dialogs::DialogFF& init(const sv::dialogs::FormArgs& a) override;
  // The build, then the form is a client of work area nA.
  sv::dialogs::DialogFF& create(const sv::dialogs::FormArgs& a) override;
  // The browse follows the work table itself.
  void notify(int, const rt::Value&, const rt::Value&) override {}

  // ---- fields between auftr and the work table (defaults aRechFelder, 3, 13; an empty aFelder2:
  // the same names). SwapIn copies into nA1 from nA2, SwapOut the other way; only a lock the
  // method took itself is released.
  RechFF& SwapIn(const rt::Value& aFelder, const rt::Value& nA1, const rt::Value& nA2, const rt::Value& aFelder2);
  RechFF& SwapOut(const rt::Value& aFelder, const rt::Value& nA1, const rt::Value& nA2, const rt::Value& aFelder2);

  // ---- rows of the current work area
  // Rebuilds the table with a blank row inserted before the current one (del false) or the
  // current one removed; zeile renumbered, rows added to the sums, which the caller zeroed.
  RechFF& Satzeinfg(bool del);
  rt::Value Satzlese();
  // A row image into the current record; an image shorter than the fields writes nothing.
  RechFF& SatzSchreibe(const rt::Value& aValue);

  // ---- sums (summen.cpp), in cents
  RechFF& SummenStart();
  RechFF& SummenNull();
  // nWert in cents, nullopt: the line's amount. oXbp: the entry being changed (nullptr: none).
  RechFF& SummenVor(int nA, const rt::ObjectPtr& oXbp, std::optional<std::int64_t> nWert);
  // recompute false: s was 0 (the grand total is left, the result is NIL).
  RechFF& SummenNach(int nA, bool recompute, const rt::ObjectPtr& oXbp, std::optional<std::int64_t> nWert);
  RechFF& SummenSet();
  // The four part totals into the case record of area nA1 under its lock.
  RechFF& RechBetr(const std::array<std::int64_t, 4>& aN, int nA1, const rt::Value& oDlg1);

  // ---- line entry (zeileneingabe.cpp): the killers of the line browse's columns
  // The article of the line: column 1 by its number (exact, else the pick list from the next one;
  // Tab with marker 5/6 steps the series first), column 2 by its text (Tab with marker 4: the pick
  // list of articles holding it) or as a free-text line. Esc in the list restores the cell.
  RechFF& RSuch(const rt::Value& oDlg1, const rt::Text& cProg, double nAnf, double nEnd, int nA, int nCol,
                const rt::ObjectPtr& oXbp);
  // The current row of the work table from the article current in area 6.
  RechFF& ZeileSpeichern();
  // A typed amount into the line and the sums (the cell's cargo names the field, "&var" through
  // the variable's value).
  RechFF& Preis(const rt::ObjectPtr& oXbp);
  // A part typed into the line's "Teil" cell moves the line between the sums; a part no invoice
  // prints (above 3, or past the edition's parts) is refused with the tone and the line keeps its own.
  RechFF& Teil(const rt::ObjectPtr& oXbp);
  // The price switch: " nN0#" not charged, "<" remember the price, "j" charge it again.
  RechFF& Preisaktivieren(const rt::ObjectPtr& oXbp);

  // ---- saving and stock (speichern.cpp)
  // The work table back onto the order's lines in auftr (record numbers a3 reused while they still
  // belong to the order), stock moved unless cDruck is "BL_VR", part totals into the case, all as
  // one save unit. false (nothing written, the message shown) when more than 99 rows hold a line;
  // a failed write throws, naming auftr, with nothing of the save written.
  bool RechnungSpeichern(const rt::Value& oDlg1, const rt::Text& cDruck, const rt::Value& a3);
  // The filled rows of the work table are the order's lines at a3 as they stand in auftr, one for
  // one and field for field (the order number and line number aside, which the save writes).
  bool linesStored(const rt::Value& a3);
  // The lines the last stored save wrote, in the window's order: the a3 of the invoice from then on.
  std::vector<std::uint32_t> savedLines;
  // One line of area nA comes back to stock (Mehr) or goes out (Weniger) by nM units; only the
  // primary turnover moves.
  RechFF& ArtikelMehr(const rt::Value& oDlg1, int nA, double nM);
  RechFF& ArtikelWeniger(const rt::Value& oDlg1, int nA, double nM);
  // The date printed for invoice part nt, from the ttmm of the work table's row (the part's
  // first row of the order for a supplementary invoice).
  rt::Date RDatum(const rt::Value& cTtmm);
  // After a keyboard event other than F4 the event's entry shows its previous value again.
  RechFF& RechFolge();

  // ---- the batch window (stapel.cpp)
  // Fill the batch table: the lines of order cAuf chosen by cArt ("k" cash advances, "g" grouped
  // charges by neu, else an article-number range of 1000), padded to 50 rows; or the lines of
  // article cArt of order cAuf, or of the cases of the 60 days before dDatum. The record numbers
  // of the collected lines are appended to a3.
  RechFF& AUFTRzuSTAP(const rt::Value& a3);
  RechFF& ARTzuSTAP(const rt::Value& a3);
  // Every row with an order into auftr, the orders' sums and the stock; NIL after Esc at the
  // network warning.
  rt::Value STAPzuAUFTR(const rt::Value& oDlg1);
  // Cash advances into kbbuch: one booking per open row, or one for their sum (its text, or 1 when
  // sszk is set).
  RechFF& STAPzuKASSE(const rt::Value& oDlg1, const rt::Value& dDatum);
  rt::Value STAPsummezuKASSE(const rt::Value& oDlg1, const rt::Value& dDatum);

  // The batch table has the cash column.
  bool isBatchTable() const;

  rt::Value cAuf, cArt, aRechFelder, aMwSt, aZeile, cNt, nSummeV;
  std::int64_t nSumme0 = 0, nSumme1 = 0, nSumme2 = 0, nSumme3 = 0, nSumme = 0, nSummeK = 0;

 private:
  bool saveInvoice(const rt::Value& oDlg1, const rt::Text& cDruck, const rt::Value& a3);
  int area() const;
  RechFF& swap(bool in, const rt::Value& aFelder, const rt::Value& nA1, const rt::Value& nA2, const rt::Value& aFelder2);
  // Adds sign * amount to the sums whose condition the current line of nA meets; which changed.
  std::array<bool, 4> count(int nA, int sign, std::int64_t amount);
  std::array<bool, 4> left_{};  // the sums the last SummenVor took a line out of
  void freeText(rt::db::WorkArea& work);
  void refreshLines();
  // nSummeK afresh: kass_betr of the rows not yet booked (empty gebucht). The record moves.
  void recountCash();
  // Batch: the current line of auftr into a new row (and its second-text row); the table on its
  // first row, the sums counted and the browse redrawn after a fill or booking; a booked row and
  // its source line marked.
  void collectLine(const rt::Value& a3, bool byOrder, bool twoLines);
  void afterFill();
  // afterFill after a stored booking: what it meets cannot make the booking a failure.
  void afterBooking(const rt::Value& oDlg1);
  bool isTwoLineMode() const;
  void markBooked(rt::db::WorkArea& batch, const rt::Value& oDlg1);
  // Writes the marks of unsettledMarks_ into the batch rows.
  void settleMarks(rt::db::WorkArea& batch);
  // The order each collected line belonged to, by its record number: a line deleted or given to
  // another order since is not integrated.
  std::unordered_map<std::uint32_t, double> collected_;
  // Batch rows whose mark still names the number the integration's unit gave their new line, not the
  // one it got (another workstation appended meanwhile): put right before anything reads the marks.
  std::map<std::uint32_t, std::uint32_t> unsettledMarks_;
  // The entry of SingleZeile named after the member re-reads it; none: nothing is shown.
  void show(const char* member);
};

// RechFF as a class for program texts.
void registerRechFF();

}  // namespace sv::invoices
