#pragma once
// The sums of all cases: every case record's insurance sum, invoice totals, invoice sum and
// balance recomputed from the policies (vv, work area 2) and the invoice lines (auftr, work area
// 3), with the case table (best, work area 1) held exclusively meanwhile.
namespace sv::cases {

// Needs the standard work areas 1 to 3. Shows nothing; when the case table cannot be had
// exclusively (another workstation runs), the user is told so and nothing is changed.
void SummenSetzen();

void registerSummen();

}  // namespace sv::cases
