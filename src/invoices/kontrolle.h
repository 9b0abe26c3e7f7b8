#pragma once
// The order control: a modal dialog over the case table (work area 1) built from s_kont rows
// 1-299, showing the case and its control summary (KontrRech): the order's invoices, insurance
// payments and balance as column-aligned text, following every record move. KontrDruck prints a
// summary under the case header through the line-printing layer.
#include <memory>

#include "dialogs/dialogff.h"

namespace sv::invoices {

// KontFF: the order control's form. A client of its work area; after a move (9) it builds the
// summary of the case reached into cKonto and shows it in the second multi-line field.
class KontFF : public sv::dialogs::FormBase {
 public:
  KontFF() : FormBase(rt::Text("0")) {}
  static std::shared_ptr<KontFF> make(const sv::dialogs::FormArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "KontFF", derived from DialogFF
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  sv::dialogs::DialogFF& create(const sv::dialogs::FormArgs& a) override;
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;

  // To the first or last order of cAuf's number block (its first character), one move each.
  KontFF& ZumBlockAnfang(const rt::Text& cAuf);
  KontFF& ZumBlockEnde(const rt::Text& cAuf);
};

// The control summary of order cAuf (six-character order-number text): lines ending CR LF, the
// last without. Assigns nASum, nVSum, nSumme, nSumme0..nSumme2 to the caller's variables of those
// names where visible; the selected area comes back, areas 3 and 2 stand after the order's rows.
rt::Text KontrRech(const rt::Text& cAuf);
// Prints cString under the case header of work area 1 (rows 2-7, column 8) from row 10, lines cut
// at 79 characters, a new page with the header again past row 61. Answers true.
bool KontrDruck(const rt::Text& cString);
// The order control for cAuf over the caller's drawing area oDlg1; answers true when closed.
bool AuftrKontrolle(const rt::Value& cAuf, const rt::Value& oDlg1);

// KontFF, KontrRech, KontrDruck and AuftrKontrolle for program texts.
void registerKontrolle();

}  // namespace sv::invoices
