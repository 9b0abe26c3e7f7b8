// Saving an invoice: the work table written back onto the order's lines, the articles' stock
// moved, the part totals stored; the invoice date of a part and the undo of an unconfirmed entry.
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "cases/articles.h"
#include "cases/caseguard.h"
#include "cases/suspension.h"
#include "dialogs/calls.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "rt/db/db.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::invoices {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

// A remembered record still holds a line of the order: a goto also lands on deleted records.
bool belongsTo(WorkArea& lines, double order) {
  const int nr = lines.fieldPos("auftrnr");
  return !lines.eof() && !lines.deleted() && nr && lines.fieldGet(nr).num() == order;
}

constexpr int kMaxLines = 99;

// The articles' turnover moves of the save below, in its order (a line kept goes back, then out
// as typed; a line no longer typed goes back), checked against the turnover's field before
// anything is written. Answers false when the save must not go on; restart gets the articles the
// user chose to begin anew.
bool turnoverFits(WorkArea& work, WorkArea& lines, double order, const std::vector<std::uint32_t>& remembered,
                  const Value& oDlg1, std::set<std::string>& restart) {
  sv::cases::TurnoverCheck check(sv::cases::Turnover::Primary);
  sv::cases::NotifySuspension quietWork(work.number());
  sv::cases::NotifySuspension quietLines(lines.number());
  const std::uint32_t workHere = work.recNo(), linesHere = lines.recNo();
  const int kennz = work.fieldPos("kennz");
  std::size_t n = 0;
  for (work.goTop(); !work.eof(); work.skip(1)) {
    if (!kennz || rt::empty(work.fieldGet(kennz))) continue;
    ++n;
    if (n <= remembered.size()) {
      lines.goTo(remembered[n - 1]);
      if (belongsTo(lines, order)) check.move(lines, sv::cases::LineMove::Back);
    }
    check.move(work, sv::cases::LineMove::Out);
  }
  for (std::size_t i = n; i < remembered.size(); ++i) {
    lines.goTo(remembered[i]);
    if (belongsTo(lines, order)) check.move(lines, sv::cases::LineMove::Back);
  }
  work.goTo(workHere);
  lines.goTo(linesHere);
  if (!check.confirm(oDlg1, "mit dieser Rechnung", "die Rechnung wird nicht gespeichert")) return false;
  restart = check.restart();
  return true;
}

}  // namespace

RechFF& RechFF::ArtikelMehr(const Value& oDlg1, int nA, double nM) {
  sv::cases::moveArticle(areaOf(nA), sv::cases::LineMove::Back, oDlg1, nM, sv::cases::Turnover::Primary);
  return *this;
}

RechFF& RechFF::ArtikelWeniger(const Value& oDlg1, int nA, double nM) {
  sv::cases::moveArticle(areaOf(nA), sv::cases::LineMove::Out, oDlg1, nM, sv::cases::Turnover::Primary);
  return *this;
}

bool RechFF::RechnungSpeichern(const Value& oDlg1, const Text& cDruck, const Value& a3) {
  WorkArea& work = areaOf(area());
  WorkArea& lines = areaOf(kLineArea);
  // A save that fails leaves the window as it was, its sums and the row under the cursor, so that
  // what is typed next goes into that row and the next F10 writes what the window shows.
  const std::array<std::int64_t, 6> sums{nSummeK, nSumme, nSumme0, nSumme1, nSumme2, nSumme3};
  const std::uint32_t here = work.used() ? work.recNo() : 0;
  const auto restore = [&] {
    nSummeK = sums[0], nSumme = sums[1], nSumme0 = sums[2], nSumme1 = sums[3], nSumme2 = sums[4], nSumme3 = sums[5];
    if (work.used()) work.goTo(here);
  };
  std::set<std::string> restart;
  if (movesStock(cDruck) && work.used() && lines.used()) {
    std::vector<std::uint32_t> remembered;
    if (a3.isArray())
      for (const Value& v : a3.arr())
        if (v.isNumber()) remembered.push_back(static_cast<std::uint32_t>(v.num()));
    const double order = rt::val(cAuf.isText() ? cAuf.text() : Text()).num();
    if (!turnoverFits(work, lines, order, remembered, oDlg1, restart)) return false;
  }
  const sv::cases::RestartTurnovers restarting(std::move(restart));
  try {
    const bool saved = sv::startup::RunSave(oDlg1, [&] {
      restarting.again();
      // The case first, under its lock until the save is written: deleted meanwhile, nothing goes.
      const sv::cases::CaseHold order(oDlg1);
      return order.alive() && saveInvoice(oDlg1, cDruck, a3);
    });
    if (!saved) restore();
    return saved;
  } catch (const rt::Error& e) {
    restore();
    // The user knows the order's lines, not the invoice's work table.
    if (work.used() && rt::db::workFileTarget(e.filename()) == work.table().path())
      rt::db::rethrowNaming(e, lines.table().path());
    throw;
  }
}

bool RechFF::linesStored(const Value& a3) {
  WorkArea& work = areaOf(area());
  WorkArea& lines = areaOf(kLineArea);
  if (!work.used() || !lines.used()) return true;
  std::vector<std::uint32_t> remembered;
  if (a3.isArray())
    for (const Value& v : a3.arr())
      if (v.isNumber()) remembered.push_back(static_cast<std::uint32_t>(v.num()));
  const double order = rt::val(cAuf.isText() ? cAuf.text() : Text()).num();
  sv::cases::NotifySuspension quietWork(work.number());
  sv::cases::NotifySuspension quietLines(lines.number());
  const std::uint32_t workHere = work.recNo(), linesHere = lines.recNo();
  const int kennz = work.fieldPos("kennz");
  bool same = true;
  std::size_t n = 0;
  for (work.goTop(); same && !work.eof(); work.skip(1)) {
    if (!kennz || rt::empty(work.fieldGet(kennz))) continue;
    if (++n > remembered.size()) {
      same = false;
      break;
    }
    lines.goTo(remembered[n - 1]);
    if (!belongsTo(lines, order)) {
      same = false;
      break;
    }
    for (int f = 1; same && f <= work.fieldCount(); ++f) {
      std::string name = work.fieldName(f);
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (name == "AUFTRNR" || name == "ZEILE") continue;
      if (const int p = lines.fieldPos(name)) same = work.fieldGet(f).exactlyEquals(lines.fieldGet(p));
    }
  }
  for (std::size_t i = n; same && i < remembered.size(); ++i) {
    lines.goTo(remembered[i]);
    same = !belongsTo(lines, order);
  }
  work.goTo(workHere);
  lines.goTo(linesHere);
  return same;
}

bool RechFF::saveInvoice(const Value& oDlg1, const Text& cDruck, const Value& a3) {
  WorkArea& work = areaOf(area());
  WorkArea& lines = areaOf(kLineArea);
  const double order = rt::val(cAuf.isText() ? cAuf.text() : Text()).num();
  const bool moveStock = movesStock(cDruck);
  std::vector<std::uint32_t> remembered;
  if (a3.isArray())
    for (const Value& v : a3.arr())
      if (v.isNumber()) remembered.push_back(static_cast<std::uint32_t>(v.num()));

  sv::cases::NotifySuspension quiet(work.number());
  const int kennz = work.fieldPos("kennz"), nr = work.fieldPos("auftrnr");
  // zeile has two characters: a 100th line would get "**" and break the order of the lines.
  long filled = 0;
  for (work.goTop(); !work.eof(); work.skip(1))
    if (kennz && !rt::empty(work.fieldGet(kennz))) ++filled;
  if (filled > kMaxLines) {
    sv::startup::ModalFen(Value(Text::fromUtf8("Höchstens 99 Rechnungszeilen je Auftrag! ; Bitte Zeilen zusammenfassen.")),
                          Value(), oDlg1);
    return false;
  }

  // The lines, their articles' stock and the case's sums are one unit: a kill or a full disk
  // leaves the old invoice or the new one (docs/db.md). The work table writes at once.
  rt::db::SaveUnit unit("rechnung");
  for (int a : {kLineArea, kCaseArea, kArticleArea}) unit.cover(a);

  // The empty rows go only once the invoice is saved: a failed save keeps the window's rows.
  const auto filledRow = [&] { return kennz && !rt::empty(work.fieldGet(kennz)); };
  std::array<std::int64_t, 4> parts{};
  std::vector<std::uint32_t> written;
  std::size_t n = 0;
  const int z = work.fieldPos("zeile");
  for (work.goTop(); !work.eof(); work.skip(1)) {
    if (!filledRow()) continue;
    if (nr) work.fieldPut(nr, Value(order));
    ++n;
    {
      rt::db::AreaGuard onLines(kLineArea);
      bool reuse = false;
      if (n <= remembered.size()) {
        lines.goTo(remembered[n - 1]);
        reuse = belongsTo(lines, order);
        if (reuse && moveStock) ArtikelMehr(oDlg1, kLineArea, 1);
      }
      if (reuse) sv::startup::Satzsp(oDlg1);
      else sv::startup::Satzappend();
      if (z) work.fieldPut(z, Value(lineNumber(static_cast<double>(n))));
      const std::uint32_t rec = lines.recNo();
      written.push_back(rec);
      SwapIn(Value(), Value(kLineArea), Value(work.number()), Value());
      lines.unlock(rec);
      if (moveStock) ArtikelWeniger(oDlg1, kLineArea, 1);
    }
    const int part = invoicePart(fieldText(work, "rn"));
    if (part >= 0 && part <= 3) parts[part] += lineAmount(work);
  }
  work.commit();
  RechBetr(parts, kCaseArea, oDlg1);

  rt::db::areas().select(kLineArea);
  for (std::size_t i = n; i < remembered.size(); ++i) {
    lines.goTo(remembered[i]);
    if (!belongsTo(lines, order)) continue;
    // The line leaves the invoice: its article comes back before the line goes.
    if (moveStock) ArtikelMehr(oDlg1, kLineArea, 1);
    const std::uint32_t rec = lines.recNo();
    sv::startup::Satzsp(oDlg1);
    lines.deleteRecord();
    lines.commit();
    lines.unlock(rec);
  }
  unit.commit();
  savedLines = std::move(written);
  SummenNull();
  nSumme0 = parts[0], nSumme1 = parts[1], nSumme2 = parts[2], nSumme3 = parts[3];
  // The invoice is stored: the window closes as after any save, whatever the tidy-up meets.
  sv::startup::AfterSave(oDlg1, "Die Rechnung ist gespeichert.", "konnte ihre Arbeitstabelle nicht aufgeräumt werden", [&] {
    for (work.goTop(); !work.eof(); work.skip(1))
      if (!filledRow()) work.deleteRecord();
    work.commit();
    work.pack();
    work.goTop();
  });
  return true;
}

rt::Date RechFF::RDatum(const Value& cTtmm) {
  WorkArea& work = areaOf(area());
  WorkArea& cases = areaOf(kCaseArea);
  const int bd = cases.used() ? cases.fieldPos("beerd_dat") : 0;
  const rt::Date funeral = bd && !cases.eof() ? cases.fieldGet(bd).date() : rt::Date{};
  const Value ntVar = rt::lang::variableOrNil("nt");
  const int nt = ntVar.isNumber() ? static_cast<int>(ntVar.num()) : 0;
  if (rt::empty(cTtmm)) return nt == 0 && !funeral.empty() ? funeral : rt::today();

  sv::cases::NotifySuspension quiet(work.number());
  const std::uint32_t here = work.recNo();
  if (nt != 0) {
    const int nr = work.fieldPos("auftrnr");
    const double order = nr ? work.fieldGet(nr).num() : 0;
    bool found = false;
    for (; !work.eof() && nr && work.fieldGet(nr).num() == order; work.skip(1))
      if (invoicePart(fieldText(work, "rn")) == nt) {
        found = true;
        break;
      }
    if (!found) work.goTo(here);
  }
  const Text ttmm = fieldText(work, "ttmm");
  const int day = static_cast<int>(rt::val(rt::subStr(ttmm, 1, 2)).num());
  const int month = static_cast<int>(rt::val(rt::subStr(ttmm, 3, 2)).num());
  int year = rt::year(funeral);
  if (funeral.empty()) {
    const rt::Date now = rt::today();
    year = rt::month(now) >= month ? rt::year(now) : rt::year(now) - 1;
  }
  const rt::Date result = day > 0 && month > 0 ? rt::dateFromYmd(year, month, day) : rt::Date{};
  work.goTo(here);
  return result;
}

RechFF& RechFF::RechFolge() {
  Value mp1, mp2;
  rt::ObjectPtr oXbp;
  const int event = rt::ui::lastAppEvent(&mp1, &mp2, &oXbp);
  if (event == rt::ui::ev::Keyboard && !(mp1.isNumber() && mp1.num() == rt::ui::key::F4) && oXbp &&
      oXbp->hasMember("vorigerWert"))
    sv::dialogs::send(oXbp, "setData", {oXbp->getMember("vorigerWert")});
  return *this;
}

}  // namespace sv::invoices
