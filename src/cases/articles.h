#pragma once
// Stock and turnover of the article of an invoice line (art, work area 6), moved by one unit
// whatever the line's kind or quantity.
#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::cases {

enum class LineMove { Out, Back };

// Out: a line going out (stock - 1, quantity this year + 1, turnover + the line's betrag and
// betrageu); Back: the reverse. The turnover fields are moved only where art and the line have
// them. The article is locked with Satzsp(owner) and released; a line whose key is empty or not
// in art moves nothing. The selected work area stays as it was.
void moveArticle(rt::db::WorkArea& line, LineMove move, const rt::Value& owner);

}  // namespace sv::cases
