#pragma once
// BestFF: the case form. A form over the case table (work area 1) that keeps the table's
// structure and field names, snapshots of the current case before and after every move, and the
// display names of the sort orders; every notification repaints its notice of the current sort
// order. Its methods carry the case commands that buttons and program texts start by name.
#include <memory>

#include "dialogs/dialogff.h"

namespace sv::cases {

class BestFF : public sv::dialogs::FormBase {
 public:
  BestFF() = default;
  // BestFF():new(...): INIT run with the eleven arguments.
  static std::shared_ptr<BestFF> make(const sv::dialogs::FormArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "BestFF", derived from DialogFF
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  sv::dialogs::DialogFF& init(const sv::dialogs::FormArgs& a) override;
  // 8: aData2 from the case being left; 9, 10, 11: aData1 from the case reached; every call: the
  // sort notice at {20, 550}.
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;
  // The notice and the entries for the case shown: the sort notice over a case; without one (an
  // empty table) the entries of the case take no typing and the notice asks for an order number.
  void showRecordState();

  // The number blocks (order-number text cAuf, its first character names the block).
  BestFF& ZumBlockAnfang(const rt::Text& cAuf);
  BestFF& ZumBlockEnde(const rt::Text& cAuf);
  // Fills the list box of oDlg1 (or the form's first) with the last orders, shows the notice cTip at
  // aTipPos, and answers the proposed order number or cString.
  rt::Value Letzte30(const rt::Value& oDlg1, const rt::Value& cString, const rt::Value& cTip,
                     const rt::Value& aTipPos);

  // In declaration order (VArea is DialogFF's, set to nA).
  rt::Value aStructure, aFelder, aData1, aData2, aIndex;

 private:
  void paintSortNotice();
};

// BestFF():new(...) and BestFF():INITCLASS() for program texts.
void registerBestFF();

}  // namespace sv::cases
