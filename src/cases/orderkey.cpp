/*
 * Formats an order number as right-aligned key text, 42 becoming four blanks and "42", and seeks
 * that text.
 */
#include "cases/orderkey.h"

#include "rt/value/functions.h"

namespace sv::cases {

rt::Text orderKey(const rt::Value& orderNumber) { return rt::str(orderNumber, 6, 0); }

bool seekOrder(rt::db::WorkArea& wa, const rt::Value& orderNumber) {
  return wa.seek(rt::Value(orderKey(orderNumber)), false);
}

}  // namespace sv::cases
