#pragma once
// VersFF: the form class of the policy dialog (over the policy work table, area 12) and of two
// pick lists (the insurer pick over area 5, the series editor's article pick over area 6). It
// refreshes its browses after a move; over area 12 it also sums the paid amounts into nVSum.
#include <memory>

#include "dialogs/recordeditor.h"

namespace sv::insurance {

inline constexpr int kPolicyWorkArea = 12;
// The policies themselves (vv), as the start opens them.
inline constexpr int kVvArea = 2;

class VersFF : public sv::dialogs::NamedBrowseForm<VersFF> {
 public:
  static constexpr const char* kClassName = "VersFF";
  VersFF() : NamedBrowseForm("cVersBM") {}

  // The browses' refresh, counted in cBegleit; over area 12 also nVSum := the sum of the field
  // b_b_g names over every row, shown in oSle1.
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;
};

// The sum of the paid amounts (the field b_b_g names) over every row of area, to the cent.
double paidSum(int area);
// Shows Str(nVSum, 10, 2) in the policy dialog's sum entry oSle1, when there is one.
void showSum();

// VersFF for program texts.
void registerVersFF();

}  // namespace sv::insurance
