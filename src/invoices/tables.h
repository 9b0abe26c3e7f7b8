#pragma once
// Facts about the order lines and the invoice work table that several invoice functions share,
// one function each.
#include <cstdint>
#include <string_view>

#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::invoices {

// The order lines, the articles, the series and the invoice work table in their work areas.
inline constexpr int kCaseArea = 1, kLineArea = 3, kAddressArea = 5, kArticleArea = 6, kSeriesArea = 8,
                     kWorkArea = 13;
// The fields the batch's work table has besides those of the order lines: what a line pays into
// the cash book, and the line's record in auftr (ten digits: five would stop at 99999).
struct AddedField {
  const char* name;
  int len, dec;
};
inline constexpr AddedField kBatchFields[] = {{"KASS_BETR", 8, 2}, {"ORIG_SATZ", 10, 0}};
// Blank rows fill the work table up to this many rows.
inline constexpr int kMinRows = 50;

// The work table of order n: "r_" and the number as six digits with leading zeros.
rt::Text workTableName(const rt::Value& n);
// The parts below this count in the supplementary sum: 5 in the editions that know part "4"
// (FENTIX.EXE, OMBRAX.EXE), else 4.
int partLimit();
// A line's invoice part: the number its rn reads as (" ", "0" and any non-digit are part 0).
int invoicePart(const rt::Text& rn);
// A line's kind (1 own service, 2 bought-in) likewise from kennz.
int lineKind(const rt::Text& kennz);
// The first text field of a line: the field in front of BEZEICH2 (0 when the table has none).
int firstTextField(const rt::db::WorkArea& wa);
// Work area n, and a character field of its current record by name ("" without that field).
rt::db::WorkArea& areaOf(int n);
rt::Text fieldText(rt::db::WorkArea& wa, std::string_view name);
// Whether saving an invoice printed on sheet cDruck moves the articles' stock (all but "BL_VR").
bool movesStock(const rt::Text& cDruck);
// A line number as zeile holds it: Str(n,2,0), right-aligned in two characters.
rt::Text lineNumber(double n);

// Money is counted in whole cents: an amount rounded half away from zero on its decimal value
// (2.675 gives 268), so that sums moved line by line always equal a fresh count.
std::int64_t toCents(double amount);
inline double fromCents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }
// The field named by the public variable var (b_g, v_p_s ...) in wa; 0 when wa has none.
int namedField(const rt::db::WorkArea& wa, std::string_view var);
// A line's primary amount (the field b_g names) in cents; 0 without that field.
std::int64_t lineAmount(rt::db::WorkArea& wa);

}  // namespace sv::invoices
