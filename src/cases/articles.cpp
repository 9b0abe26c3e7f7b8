#include "cases/articles.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/window.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::cases {

using rt::Text;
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

// The articles whose turnover the running save begins anew, by their key's bytes.
std::set<std::string>& restarting() {
  static std::set<std::string> keys;
  return keys;
}

// The turnover field moveArticle moves, or 0.
int turnoverField(WorkArea& art, Turnover turnover, const std::string& articleTurnover) {
  if (turnover == Turnover::Both) return art.fieldPos("umsatzeu");
  return articleTurnover.empty() ? 0 : art.fieldPos(articleTurnover);
}

// What a numeric field holds at most and at least (a place for the point and for the minus).
double highest(const rt::db::FieldDesc& f) {
  return std::pow(10.0, f.len - (f.dec ? f.dec + 1 : 0)) - std::pow(10.0, -f.dec);
}
double lowest(const rt::db::FieldDesc& f) {
  return -(std::pow(10.0, f.len - 1 - (f.dec ? f.dec + 1 : 0)) - std::pow(10.0, -f.dec));
}

Text amountText(double v) { return rt::allTrim(rt::transform(Value(v), Text("@E 999,999,999,999.99"))); }

}  // namespace

void TurnoverCheck::move(WorkArea& line, LineMove move) {
  const int keyPos = line.fieldPos("zugr_z_st");
  if (keyPos == 0) return;
  const Value key = line.fieldGet(keyPos);
  if (rt::allTrim(key.text()).empty()) return;
  const std::string lineAmount = named("b_g");
  const double amountOf =
      turnover_ == Turnover::Both ? amount(line, "betrageu") : (lineAmount.empty() ? 0 : amount(line, lineAmount.c_str()));
  auto [it, added] = articles_.try_emplace(key.text().bytes());
  Running& r = it->second;
  if (added) {
    rt::db::AreaGuard g(kArticles);
    WorkArea& art = rt::db::areas().area(kArticles);
    const int field = art.used() ? turnoverField(art, turnover_, named("u_z")) : 0;
    const std::uint32_t here = art.used() ? art.recNo() : 0;
    if (field && art.seek(key, false)) r.start = art.fieldGet(field).num();
    else articles_.erase(it);
    if (art.used()) art.goTo(here);
    if (!field || articles_.find(key.text().bytes()) == articles_.end()) return;
    r.now = r.low = r.high = r.start;
  }
  r.now = rt::roundDecimal(r.now + (move == LineMove::Out ? amountOf : -amountOf), 2);
  r.low = std::min(r.low, r.now);
  r.high = std::max(r.high, r.now);
}

bool TurnoverCheck::confirm(const Value& owner, const char* with, const char* notDone) {
  rt::db::AreaGuard g(kArticles);
  WorkArea& art = rt::db::areas().area(kArticles);
  if (!art.used()) return true;
  const int field = turnoverField(art, turnover_, named("u_z"));
  if (!field) return true;
  const rt::db::FieldDesc& f = art.field(field);
  const double top = highest(f), bottom = lowest(f);
  const std::uint32_t here = art.recNo();
  for (auto& [key, r] : articles_) {
    if (r.restart || (r.high <= top && r.low >= bottom)) continue;
    // Begun anew at 0,00, the moves of this save alone must fit.
    const double high = r.high - r.start, low = r.low - r.start;
    Text name;
    if (art.seek(Value(Text::fromBytes(key)), false))
      if (const int b = art.fieldPos("bez")) name = rt::allTrim(art.fieldGet(b).text());
    art.goTo(here);
    const double reached = r.high > top ? r.high : r.low;
    std::string text = "Der Umsatz von Artikel " + rt::allTrim(Text::fromBytes(key)).toUtf8() +
                       (name.empty() ? std::string() : " \"" + name.toUtf8() + "\"") + " steht bei " +
                       amountText(r.start).toUtf8() + " und käme " + with + " auf " + amountText(reached).toUtf8() +
                       "; das Feld fasst " + (r.high > top ? "höchstens " + amountText(top).toUtf8()
                                                            : "mindestens " + amountText(bottom).toUtf8()) + ".";
    if (high > top || low < bottom) {
      std::string refused = notDone;
      if (!refused.empty()) refused[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refused[0])));
      rt::ui::msgBox(Text::fromUtf8(text + " " + refused + "; bitte die Beträge prüfen."), Text("Umsatz"));
      return false;
    }
    text += std::string("\nSoll der Umsatz des Artikels ") + with + " bei 0,00 neu beginnen? Bei Nein: " + notDone + ".";
    const auto window = owner.as<rt::ui::Window>();
    if (rt::ui::confirmBox(window ? window : rt::ui::appWindow(), Text::fromUtf8(text), Text("Umsatz"), rt::ui::mb::YesNo,
                           rt::ui::mb::IconQuestion) != rt::ui::mb::AnsYes)
      return false;
    r.restart = true;
  }
  return true;
}

std::set<std::string> TurnoverCheck::restart() const {
  std::set<std::string> keys;
  for (const auto& [key, r] : articles_)
    if (r.restart) keys.insert(key);
  return keys;
}

RestartTurnovers::RestartTurnovers(std::set<std::string> keys) : keys_(std::move(keys)) { restarting() = keys_; }
RestartTurnovers::~RestartTurnovers() { restarting().clear(); }
void RestartTurnovers::again() const { restarting() = keys_; }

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
    // Begun anew at the user's word: once, before this save's first move of the article.
    if (const auto r = restarting().find(key.text().bytes()); r != restarting().end()) {
      if (const int field = turnoverField(art, turnover, articleTurnover))
        art.fieldPut(field, Value(0.0));
      if (turnover == Turnover::Both)
        if (const int dm = art.fieldPos("umsatz")) art.fieldPut(dm, Value(0.0));
      restarting().erase(r);
    }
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
