#include "cases/articles.h"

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

void add(WorkArea& wa, const char* name, double delta) {
  if (const int pos = wa.fieldPos(name)) wa.fieldPut(pos, Value(rt::roundDecimal(wa.fieldGet(pos).num() + delta, 2)));
}

}  // namespace

void moveArticle(WorkArea& line, LineMove move, const Value& owner) {
  const int keyPos = line.fieldPos("zugr_z_st");
  if (keyPos == 0) return;
  const Value key = line.fieldGet(keyPos);
  if (rt::allTrim(key.text()).empty()) return;
  const double betrag = amount(line, "betrag"), betrageu = amount(line, "betrageu");
  rt::db::AreaGuard g(kArticles);
  WorkArea& art = rt::db::areas().area(kArticles);
  if (!art.used() || !art.seek(key, false)) return;
  sv::startup::Satzsp(owner);
  const double out = move == LineMove::Out ? 1 : -1;
  try {
    add(art, "bestand", -out);
    add(art, "mgjahr", out);
    add(art, "umsatz", out * betrag);
    add(art, "umsatzeu", out * betrageu);
    art.commit();
  } catch (...) {
    art.unlock(art.recNo());
    throw;
  }
  art.unlock(art.recNo());
}

}  // namespace sv::cases
