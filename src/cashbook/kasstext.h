#pragma once
// The standard texts of the open cash book, edited on a working copy in work area 18 in their own
// dialog (KassenTextEingabe with its form KassTextFF, the commands KassTextNeu, KassTextEntf,
// KassTextDruck and the search KassTextSuch) and written back over kbtext / ogtext on saving.
#include <functional>
#include <memory>

#include "dialogs/dialogff.h"

namespace sv::cashbook {

inline constexpr int kCopyArea = 18;

class KassTextFF : public sv::dialogs::FormBase {
 public:
  KassTextFF() = default;
  static std::shared_ptr<KassTextFF> make(const sv::dialogs::FormArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "KassTextFF", derived from DialogFF
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Fancy := cSerieBM.
  sv::dialogs::DialogFF& init(const sv::dialogs::FormArgs& a) override;
  sv::dialogs::DialogFF& create(const sv::dialogs::FormArgs& a) override;
  // After a move (9), while no browse has the focus: the browses re-read, the row stays.
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;
  // The pick list over nA, by the number or the text typed into the entry that last had the focus
  // (oFocSle); the text chosen becomes the current row, Esc keeps the row.
  KassTextFF& KassTextSuch(const rt::Value& oDlg1, const rt::Value& cProg, const rt::Value& nAnf,
                           const rt::Value& nEnd, const rt::Value& nA);
};

// The dialog over the caller's drawing area oDlg1 for the book cDruck ("BL_KAS" or "BL_KOG", any
// case), while work area 8 holds that book's texts. Answers true.
bool KassenTextEingabe(const rt::Value& oDlg1, const rt::Value& cDruck);
bool KassTextNeu(const rt::Value& oDlg1);
bool KassTextEntf(const rt::Value& oDlg1);
bool KassTextDruck(const rt::Value& oDlg1);

// Tests: runs between writing the new text table and putting it in place of the old one; an
// exception thrown there leaves the old table as it was.
void setTextReplaceProbe(std::function<void()> probe);

void registerKassText();

}  // namespace sv::cashbook
