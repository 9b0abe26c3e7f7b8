/*
 * Moves stock, yearly quantity and turnover of the article a line names, and works out beforehand
 * whether the turnover fields can hold the result. A save passes its lines to TurnoverCheck::move,
 * then calls confirm, which may ask the user to begin a turnover anew. The keys from restart() go
 * into a RestartTurnovers object, which must live while moveArticle runs for the same lines. The
 * two halves meet in one shared set of article keys: RestartTurnovers fills it and moveArticle
 * takes a key out once it has zeroed that article.
 */
#include "cases/articles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A field the table lacks counts as 0, so a line without it moves no turnover.
double amount(WorkArea& wa, const char* name) {
  const int pos = wa.fieldPos(name);
  return pos ? wa.fieldGet(pos).num() : 0;
}

// Rounds after each addition, so binary fractions do not pile up over many moves; a field the
// table lacks is passed over.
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
  // One set for the whole process, keyed by the untrimmed key bytes; moveArticle must look keys up
  // in the same form.
  static std::set<std::string> keys;
  return keys;
}

// The turnover field moveArticle moves, or 0.
int turnoverField(WorkArea& art, Turnover turnover, const std::string& articleTurnover) {
  // For Both this gives the euro field alone; moveArticle zeroes "umsatz" itself.
  if (turnover == Turnover::Both) return art.fieldPos("umsatzeu");
  return articleTurnover.empty() ? 0 : art.fieldPos(articleTurnover);
}

// What a numeric field holds at most and at least (a place for the point and for the minus).
double highest(const rt::db::FieldDesc& f) {
  // Length 10 with 2 decimals gives 10^7 - 0.01 = 9999999.99; without decimals no place goes to
  // the point, so length 5 gives 99999.
  return std::pow(10.0, f.len - (f.dec ? f.dec + 1 : 0)) - std::pow(10.0, -f.dec);
}
// The minus takes one more digit: length 10 with 2 decimals gives -999999.99.
double lowest(const rt::db::FieldDesc& f) {
  return -(std::pow(10.0, f.len - 1 - (f.dec ? f.dec + 1 : 0)) - std::pow(10.0, -f.dec));
}

Text amountText(double v) { return rt::allTrim(rt::transform(Value(v), Text("@E 999,999,999,999.99"))); }

}  // namespace

// Only adds up in memory. The conditions for skipping a line mirror moveArticle's, so the forecast
// matches what is later written.
void TurnoverCheck::move(WorkArea& line, LineMove move) {
  const int keyPos = line.fieldPos("zugr_z_st");
  if (keyPos == 0) return;
  const Value key = line.fieldGet(keyPos);
  if (rt::allTrim(key.text()).empty()) return;
  // The turnover fields moveArticle moves, each with the line's amount that moves it.
  std::vector<std::pair<std::string, double>> moves;
  if (turnover_ == Turnover::Both) {
    moves = {{"umsatzeu", amount(line, "betrageu")}, {"umsatz", amount(line, "betrag")}};
  } else {
    const std::string lineAmount = named("b_g");
    moves = {{named("u_z"), lineAmount.empty() ? 0 : amount(line, lineAmount.c_str())}};
  }
  rt::db::AreaGuard g(kArticles);
  WorkArea& art = rt::db::areas().area(kArticles);
  if (!art.used()) return;
  for (const auto& [fieldName, amountOf] : moves) {
    const int field = fieldName.empty() ? 0 : art.fieldPos(fieldName);
    if (!field) continue;
    // Lines of the same article share one entry per turnover field, so their amounts add up.
    auto [it, added] = articles_.try_emplace({key.text().bytes(), fieldName});
    Running& r = it->second;
    if (added) {
      const std::uint32_t here = art.recNo();
      const bool found = art.seek(key, false);
      if (found) r.start = art.fieldGet(field).num();
      // The search moved the article table's record pointer; it goes back before the result is
      // judged.
      art.goTo(here);
      if (!found) {
        articles_.erase(it);
        return;
      }
      r.now = r.low = r.high = r.start;
    }
    // The extremes are kept because moveArticle writes each step. From 9999990.00, 20 out and 20
    // back ends where it began, yet high stays 10000010.00, too much for a field ending at
    // 9999999.99.
    r.now = rt::roundDecimal(r.now + (move == LineMove::Out ? amountOf : -amountOf), 2);
    r.low = std::min(r.low, r.now);
    r.high = std::max(r.high, r.now);
  }
}

bool TurnoverCheck::confirm(const Value& owner, const char* with, const char* notDone) {
  rt::db::AreaGuard g(kArticles);
  WorkArea& art = rt::db::areas().area(kArticles);
  if (!art.used()) return true;
  const std::uint32_t here = art.recNo();
  // Asked by the turnover the articles window shows first; the DM turnover, where it moves too, after.
  std::vector<std::pair<const std::pair<std::string, std::string>, Running>*> order;
  for (auto& e : articles_) order.push_back(&e);
  std::stable_partition(order.begin(), order.end(), [](const auto* e) { return e->first.second != "umsatz"; });
  for (auto* e : order) {
    const auto& [key, fieldName] = e->first;
    Running& r = e->second;
    const int field = art.fieldPos(fieldName);
    if (!field) continue;
    const rt::db::FieldDesc& f = art.field(field);
    const double top = highest(f), bottom = lowest(f);
    // A yes covers all turnover fields of the article, so its second currency is not asked about
    // again.
    if (r.restart || (r.high <= top && r.low >= bottom)) continue;
    Text name;
    if (art.seek(Value(Text::fromBytes(key)), false))
      if (const int b = art.fieldPos("bez")) name = rt::allTrim(art.fieldGet(b).text());
    art.goTo(here);
    const double reached = r.high > top ? r.high : r.low;
    // Both currencies move: the second one is named by its own.
    const char* in = turnover_ == Turnover::Both && fieldName == "umsatz" ? " in DM" : "";
    std::string text = std::string("Der Umsatz") + in + " von Artikel " + rt::allTrim(Text::fromBytes(key)).toUtf8() +
                       (name.empty() ? std::string() : " \"" + name.toUtf8() + "\"") + " steht bei " +
                       amountText(r.start).toUtf8() + " und käme " + with + " auf " + amountText(reached).toUtf8() +
                       "; das Feld fasst " + (r.high > top ? "höchstens " + amountText(top).toUtf8()
                                                            : "mindestens " + amountText(bottom).toUtf8()) + ".";
    // Begun anew at 0,00 (every turnover field of the article), the moves of this save alone must fit.
    bool fitsAnew = true;
    // Taking start away gives the extremes counted from zero: start 9999990.00 and high
    // 10000010.00 leave 20.00, which fits.
    for (const auto& [other, o] : articles_) {
      if (other.first != key) continue;
      const int of = art.fieldPos(other.second);
      if (!of) continue;
      const rt::db::FieldDesc& od = art.field(of);
      if (o.high - o.start > highest(od) || o.low - o.start < lowest(od)) fitsAnew = false;
    }
    // Starting at zero would not help here, so the user gets a message instead of a question and
    // the save is refused.
    if (!fitsAnew) {
      std::string refused = notDone;
      if (!refused.empty()) refused[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refused[0])));
      rt::ui::msgBox(Text::fromUtf8(text + " " + refused + "; bitte die Beträge prüfen."), Text("Umsatz"));
      return false;
    }
    text += std::string("\nSoll der Umsatz des Artikels ") + with + " bei 0,00 neu beginnen? Bei Nein: " + notDone + ".";
    const auto window = owner.as<rt::ui::Window>();
    // Anything but Yes, closing the box included, refuses the save.
    if (rt::ui::confirmBox(window ? window : rt::ui::appWindow(), Text::fromUtf8(text), Text("Umsatz"), rt::ui::mb::YesNo,
                           rt::ui::mb::IconQuestion) != rt::ui::mb::AnsYes)
      return false;
    for (auto& [other, o] : articles_)
      if (other.first == key) o.restart = true;
  }
  return true;
}

std::set<std::string> TurnoverCheck::restart() const {
  std::set<std::string> keys;
  for (const auto& [which, r] : articles_)
    if (r.restart) keys.insert(which.first);
  return keys;
}

// Replaces the shared set rather than adding to it, and the destructor empties it, so two of these
// objects must not overlap.
RestartTurnovers::RestartTurnovers(std::set<std::string> keys) : keys_(std::move(keys)) { restarting() = keys_; }
RestartTurnovers::~RestartTurnovers() { restarting().clear(); }
// moveArticle has removed the keys it used; the full list in keys_ brings them back.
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
  // The lock is for the record just found, so the area must be selected and the seek done first.
  sv::startup::Satzsp(owner);
  // Out with count 1 takes 1 from "bestand" and adds 1 to "mgjahr"; Back reverses both. count does
  // not scale the turnover.
  const double out = move == LineMove::Out ? 1 : -1;
  try {
    // Begun anew at the user's word: once, before this save's first move of the article.
    if (const auto r = restarting().find(key.text().bytes()); r != restarting().end()) {
      if (const int field = turnoverField(art, turnover, articleTurnover))
        art.fieldPut(field, Value(0.0));
      if (turnover == Turnover::Both)
        if (const int dm = art.fieldPos("umsatz")) art.fieldPut(dm, Value(0.0));
      // Without this, the article's next line in the same save would zero the turnover again and
      // lose the first line's amount.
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
    // A failed write must not leave the article locked; the error still reaches the caller.
    art.unlock(art.recNo());
    throw;
  }
  art.unlock(art.recNo());
}

}  // namespace sv::cases
