#include "cases/articles.h"

#include <string>
#include <string_view>

#include "rt/lang/lang.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kArticles = 6;

double amount(WorkArea& wa, const char* name) {
  const int pos = wa.fieldPos(name);
  return pos ? wa.fieldGet(pos).num() : 0;
}

void add(WorkArea& wa, std::string_view name, double delta) {
  if (const int pos = wa.fieldPos(name)) wa.fieldPut(pos, Value(rt::roundDecimal(wa.fieldGet(pos).num() + delta, 2)));
}

// The field name a public variable holds (b_g, u_z); empty when it holds none.
std::string named(std::string_view var) {
  const Value v = rt::lang::variableOrNil(var);
  return v.isText() ? rt::trim(v.text()).toUtf8() : std::string();
}

}  // namespace

void moveArticle(WorkArea& line, LineMove move, const Value& owner, double count, Turnover turnover) {
  const int keyPos = line.fieldPos("zugr_z_st");
  if (keyPos == 0) return;
  const Value key = line.fieldGet(keyPos);
  if (rt::allTrim(key.text()).empty()) return;
  const std::string lineAmount = named("b_g"), articleTurnover = named("u_z");
  const double betrag = amount(line, "betrag"), betrageu = amount(line, "betrageu");
  const double primary = lineAmount.empty() ? 0 : amount(line, lineAmount.c_str());
  rt::db::AreaGuard g(kArticles);
  WorkArea& art = rt::db::areas().area(kArticles);
  if (!art.used() || !art.seek(key, false)) return;
  sv::startup::Satzsp(owner);
  const double out = move == LineMove::Out ? 1 : -1;
  try {
    add(art, "bestand", -out * count);
    add(art, "mgjahr", out * count);
    if (turnover == Turnover::Both) {
      add(art, "umsatz", out * betrag);
      add(art, "umsatzeu", out * betrageu);
    } else if (!articleTurnover.empty()) {
      add(art, articleTurnover, out * primary);
    }
    art.commit();
  } catch (...) {
    art.unlock(art.recNo());
    throw;
  }
  art.unlock(art.recNo());
}

}  // namespace sv::cases
