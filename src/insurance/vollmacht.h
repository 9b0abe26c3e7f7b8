#pragma once
// Vollmacht: the power of attorney printed onto stationery through the line-printing layer, the
// full form in one edition, the short form in every other.
namespace sv::insurance {

// One page; the selected area afterwards as before.
void Vollmacht();

void registerVollmacht();

}  // namespace sv::insurance
