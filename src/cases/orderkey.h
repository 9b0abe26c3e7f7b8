#pragma once
// Order numbers as the indexes keyed "str(auftrnr,6,0)" hold them (xauftrnr, xvvauf, xaufauf):
// six characters, blank-padded, in every edition. StrX pads with zeros in one edition; its text is
// for showing and comparing, never for seeking.
#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::cases {

rt::Text orderKey(const rt::Value& orderNumber);
// Exact seek of the order's key in the controlling order of wa; answers whether it was found.
bool seekOrder(rt::db::WorkArea& wa, const rt::Value& orderNumber);

}  // namespace sv::cases
