#pragma once
// The part of the invoice entry around its window: the mode chosen by the sheet name, the price
// list, the work table taken as the order's in-use marker and filled, and its teardown. Callable
// without a window.
#include <vector>

#include "rt/db/record.h"
#include "rt/ui/window.h"
#include "rt/value/value.h"

namespace sv::invoices {

// What the sheet name chooses (compared upper-cased, by prefix).
struct EntryMode {
  bool invoice = true;  // false: batch
  rt::Text cDatei;      // screen description: "s_rech" or "s_stap"
  rt::Text title;       // "Rechnung" or "Stapelverarbeitung"
  int nRS = 2;          // series column
  rt::Text cArt;        // form kind: "g" for "BL_GR", else "k"
  int lastColumn = 5;   // last entry column of the line browse
};
EntryMode entryMode(const rt::Text& cDruck);

// The price list of the current case: v_p_s and v_p_sh name the article prices that line entry
// copies; price group "R" of the case's address (vers by the case's gkz) takes the second list.
// Nothing changes when the case table has no gkz. They stay set after the entry.
void choosePriceList();

// One entry's work table, from the in-use test to the teardown. Constructed first thing in the
// entry: it remembers the selected work area and the focused window. The destructor is the
// teardown on every way out (errors included): area 13 closed, the focus back, the file erased,
// the series (area 8) closed, the remembered area selected.
class InvoiceWork {
 public:
  InvoiceWork();
  ~InvoiceWork();
  InvoiceWork(const InvoiceWork&) = delete;
  InvoiceWork& operator=(const InvoiceWork&) = delete;

  // In-use test, series, the order's lines (or a model's, or a batch table), blank rows to 50;
  // area 13 selected on return. false after Esc at the in-use message: nothing is left open.
  bool open(const rt::Text& cAuf, const rt::Value& oDlg1, const EntryMode& mode);

  const rt::Text& name() const { return name_; }  // cAuf3temp: "r_" + the case's number
  // The auftr records of the copied lines, ascending; empty after a model and in batch mode.
  const std::vector<double>& a3() const { return a3_; }
  int fieldCount() const;

 private:
  bool fillInvoice(const rt::Text& cAuf, const rt::Value& oDlg1);
  bool makeBatchTable(const rt::Value& oDlg1);
  bool claim(const rt::Value& oDlg1, const rt::db::Layout& layout);
  void addBlankRows(bool invoice);

  int areaBefore_;
  rt::ui::WindowPtr focusBefore_;
  rt::Text name_;
  std::vector<double> a3_;
  bool seriesOpened_ = false;
  bool created_ = false;
};

}  // namespace sv::invoices
