#pragma once
// Number blocks and the list of the last orders, over the case table in the selected work area.
// A number block is the set of orders whose order-number text (StrX(auftrnr,6,0)) begins with
// the same character: "1" to "9" from 100000 up, the leading blank below 100000 ("0" in the
// edition that pads with zeros).
#include <vector>

#include "rt/value/value.h"

namespace sv::cases {

// To the lowest order of the block that cAuf's first character names (a blank, "0" or no digit:
// the first order of the table), or the next higher one when the block is empty. Order 1 becomes
// controlling.
void blockStart(const rt::Text& cAuf);
// To the highest order of the block, or the highest below it when the block is empty; when no
// order lies at or above the block's end, the last order. Order 1 becomes controlling. The
// clients see one move, made from the record being left.
void blockEnd(const rt::Text& cAuf);

// The last orders: lines for the cases with the highest record numbers, newest first, at most 31,
// only those of cString's block when cString is not empty; and the number the list proposes.
struct LastOrders {
  std::vector<rt::Text> lines;
  rt::Text result;
};
// Moves nothing that the clients see; leaves order 1 controlling. cargo is the window's cargo
// (a text containing "Kopie" asks for a proposal like an order number above 0 does).
LastOrders lastOrders(const rt::Text& cString, const rt::Value& cargo, const rt::Text& cTip);
// One line of the list for the current case; false when the case gives none.
bool lastOrderLine(rt::Text& line);

}  // namespace sv::cases
