#pragma once
// Stock and turnover of the article of an invoice line (art, work area 6), moved by a count of
// units (one unless a caller says otherwise) whatever the line's kind or quantity.
#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::cases {

enum class LineMove { Out, Back };
// Which turnover moves: both currencies (betrag into umsatz, betrageu into umsatzeu), or only the
// primary one (the line's field b_g names into the article's field u_z names).
enum class Turnover { Both, Primary };

// Out: a line going out (stock - count, quantity this year + count, turnover + the line's
// amount); Back: the reverse. The turnover fields are moved only where art and the line have
// them. The article is locked with Satzsp(owner) and released; a line whose key is empty or not
// in art moves nothing. The selected work area stays as it was.
void moveArticle(rt::db::WorkArea& line, LineMove move, const rt::Value& owner, double count = 1,
                 Turnover turnover = Turnover::Both);

}  // namespace sv::cases
