#include "invoices/rechnungsnr.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "controls/recordlock.h"
#include "dialogs/worktable.h"
#include "printing/sheetrows.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"

namespace sv::invoices {

namespace {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

const Text kBlanks("     ");
constexpr double kCounterMax = 99999;

// The number field of a kind, nullptr for any other text.
const char* kindField(const Value& cRArt) {
  if (!cRArt.isText()) return nullptr;
  const Text& t = cRArt.text();
  if (t == Text("0") || t == Text(" ")) return "rechnr";
  if (t == Text("1")) return "rechnrn";
  if (t == Text("2")) return "rechnrn2";
  if (t == Text("3")) return "rechnrn3";
  return nullptr;
}

double numericValue(const Value& v) {
  if (v.isNumber()) return v.num();
  if (v.isText()) return rt::val(v.text()).num();
  return 0;
}

bool occursIn(const Text& edition, const char* names) { return !edition.empty() && rt::at(edition, Text(names)) > 0; }

// The edition rules, in the order they are tested.
enum class Rule { ThreeDigitsYearMonth = 1, MonthSequence = 2, MonthSequence3 = 3, BranchMonthSequence = 4, Plain = 5 };

Rule ruleOf(const Text& edition) {
  if (edition == Text("KAVREX.EXE")) return Rule::ThreeDigitsYearMonth;
  if (occursIn(edition, "OMBRAX.EXEJESKOX.EXECORBEX.EXEQUILBX.EXENIVELX.EXE")) return Rule::MonthSequence;
  if (occursIn(edition, "ZOBRIX.EXE")) return Rule::MonthSequence3;
  if (occursIn(edition, "HULVEX.EXE")) return Rule::BranchMonthSequence;
  return Rule::Plain;
}

Text textVariable(const char* name) {
  if (!rt::lang::variableExists(name)) return {};
  const Value v = rt::lang::getVariable(name);
  return v.isText() ? v.text() : Text();
}

Text counterFile(const Text& edition) {
  if (occursIn(edition, "MARVIX.EXEKAVREX.EXEHULVEX.EXEJESKOX.EXEPELORX.EXE"))
    return textVariable("cDatver") + Text("mwstdat");
  if (occursIn(edition, "ZOBRIX.EXEFENTIX.EXE")) return textVariable("cNetver") + Text("mwstdat");
  return Text("mwstdat");
}

Text five(double n) { return rt::str(n, 5, 0); }

struct Today {
  int year, month;
  Text yearDigit() const { return Text::fromUtf8(std::to_string(year % 10)); }
  Text monthText() const { return rt::transform(Value(month), Text("@L0 99")); }
};

// The counter's state for the month rules: digits (from the left) that hold the month and the
// sequence, read from the five-digit text.
struct MonthCounter {
  int monthDigitsAt;  // 2 for rows 2 and 4 (YMMSS), 1 for row 3 (1M+10, SSS)
  int monthOffset;    // 0, or 10 for row 3
  int sequenceDigits;  // 2 or 3
  double monthsOf(double counter) const {
    return rt::val(rt::subStr(five(counter), monthDigitsAt, 2)).num() - monthOffset;
  }
  double sequenceOf(double counter) const { return rt::val(rt::right(five(counter), sequenceDigits)).num(); }
  double first(const Today& t) const {
    return monthOffset == 0 ? (t.year % 10) * 10000.0 + t.month * 100 + 1 : t.month * 1000.0 + 10001;
  }
  // After the month's last number the counter names the next month with the sequence 0: nothing
  // is left to draw until the month ends.
  bool exhausted(double counter, const Today& t) const {
    return monthsOf(counter) == t.month + 1 && sequenceOf(counter) == 0;
  }
  // The month reset, except over an exhausted month; a sequence of 0 in its own month starts at 1.
  std::optional<double> reset(double counter, const Today& t) const {
    if (exhausted(counter, t)) return std::nullopt;
    if (monthsOf(counter) != t.month || sequenceOf(counter) == 0) return first(t);
    return std::nullopt;
  }
};

std::optional<MonthCounter> monthCounter(Rule r) {
  switch (r) {
    case Rule::MonthSequence:
    case Rule::BranchMonthSequence: return MonthCounter{2, 0, 2};
    case Rule::MonthSequence3: return MonthCounter{1, 10, 3};
    default: return std::nullopt;
  }
}

Text buildNumber(Rule r, double n, const Today& t) {
  const Text f = five(n);
  switch (r) {
    case Rule::ThreeDigitsYearMonth: return rt::right(f, 3) + t.yearDigit() + t.monthText();
    case Rule::MonthSequence: return t.yearDigit() + t.monthText() + rt::right(f, 2);
    case Rule::MonthSequence3: return t.yearDigit() + t.monthText() + rt::right(f, 3);
    case Rule::BranchMonthSequence: return textVariable("cSystem") + t.yearDigit() + t.monthText() + rt::right(f, 2);
    case Rule::Plain: break;
  }
  return f;
}

// A record lock this call takes, tried for up to the given seconds on the runtime's clock; a lock
// the caller held already is neither taken nor released.
class HeldLock {
 public:
  HeldLock(WorkArea& wa, std::uint32_t rec) : wa_(wa), rec_(rec) {}
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool acquire(double seconds) {
    if (wa_.isLocked(rec_)) return true;
    auto clock = rt::sys::currentClock();
    const auto until = clock->monotonic() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(seconds));
    for (;;) {
      if (wa_.rlock(rec_, true)) {
        took_ = true;
        return true;
      }
      if (clock->monotonic() >= until) return false;
      rt::ui::pauseKeepingInput(0.1);  // the windows drawn, typed keys kept
    }
  }
  WorkArea& area() const { return wa_; }
  std::uint32_t record() const { return rec_; }
  // What was written is on disk before another workstation can lock the record.
  void release() {
    if (!took_ || !wa_.used()) return;
    wa_.commit();
    wa_.unlock(rec_);
    took_ = false;
  }

 private:
  WorkArea& wa_;
  std::uint32_t rec_;
  bool took_ = false;
};

// The counter's table in a free work area, opened shared whatever the exclusive setting says
// (every workstation draws from it), closed on every way out.
class CounterArea {
 public:
  explicit CounterArea(const Text& file) : number_(rt::db::areas().lowestFree()) {
    rt::db::AreaGuard here(number_);
    const Value exclusive = rt::sys::set(rt::sys::Setting::Exclusive, Value(false));
    try {
      sv::startup::DBaufmachen(Value(file), Value(), Value("S"));
    } catch (...) {
      rt::sys::set(rt::sys::Setting::Exclusive, exclusive);
      throw;
    }
    rt::sys::set(rt::sys::Setting::Exclusive, exclusive);
  }
  ~CounterArea() { sv::dialogs::closeQuietly(number_); }
  CounterArea(const CounterArea&) = delete;
  CounterArea& operator=(const CounterArea&) = delete;
  WorkArea& area() { return rt::db::areas().area(number_); }

 private:
  int number_;
};

// The held record's shared question; printing, Abbrechen sends nothing.
bool askAgain(const HeldLock& held, bool printing) {
  const char* const cancel = printing ? "es wird keine Rechnungsnummer vergeben und nichts gedruckt."
                                      : "es wird keine Rechnungsnummer vergeben.";
  return sv::startup::askHeldRecord(Value(), held.record(), held.area().table().path(), Text::fromUtf8(cancel));
}

// No invoice leaves the program without its number: a print under way ends with nothing sent.
Text noNumber() {
  sv::printing::abandonPrint();
  return kBlanks;
}

bool filled(const Value& v) { return v.isText() && !rt::allTrim(v.text()).empty(); }

// The number drawn for a print that never went out: the case keeps none and the counter steps
// back, so that the next print draws it again. Only while the counter still stands right after it
// (no other workstation drew since) and the case still holds it; otherwise the case keeps it for
// its next print. The case is emptied first: a crash in between loses the number, never gives
// it twice.
void giveBack(const Text& file, double drawn, std::uint32_t rec, int fieldPos, const Text& number) {
  const rt::db::AreaGuard selected(rt::db::areas().selected());
  WorkArea* cases = rt::db::areas().find(1);
  if (!cases || !cases->used()) return;
  CounterArea counter(file);
  WorkArea& c = counter.area();
  if (!c.used()) return;
  c.goTop();
  const int nextre = c.fieldPos("nextre");
  if (c.eof() || nextre == 0) return;
  HeldLock caseLock(*cases, rec);
  HeldLock counterLock(c, c.recNo());
  if (!caseLock.acquire(sv::startup::kRecordHold) || !counterLock.acquire(sv::startup::kRecordHold)) return;
  if (cases->recNo() != rec || c.fieldGet(nextre).num() != drawn + 1) return;
  const Value stored = cases->fieldGet(fieldPos);
  if (!stored.isText() || rt::allTrim(stored.text()) != rt::allTrim(number)) return;
  cases->fieldPut(fieldPos, Value(Text()));
  cases->commit();
  c.fieldPut(nextre, Value(drawn));
  c.commit();
}

Text lookup(const char* field) {
  if (!field) return kBlanks;
  WorkArea* cases = rt::db::areas().find(1);
  if (!cases || !cases->used() || cases->eof()) return kBlanks;
  const int pos = cases->fieldPos(field);
  if (pos == 0) return kBlanks;
  const Value stored = cases->fieldGet(pos);
  return filled(stored) ? stored.text() : kBlanks;
}

Text counterMode(const char* field, double value) {
  WorkArea* cases = rt::db::areas().find(1);
  const int fieldPos = field && cases && cases->used() && !cases->eof() ? cases->fieldPos(field) : 0;
  if (field && fieldPos == 0) return kBlanks;  // no case record to number
  const Text edition = rt::upper(rt::sys::editionName());

  CounterArea counter(counterFile(edition));
  WorkArea& c = counter.area();
  if (!c.used()) return kBlanks;
  c.goTop();
  const int nextre = c.fieldPos("nextre");
  if (c.eof() || nextre == 0) return kBlanks;

  // Over a table left read-only no number is drawn: nothing could keep it, and a print that went
  // out with it would be numbered twice.
  if (field && !filled(cases->fieldGet(fieldPos)))
    for (const int a : {cases->number(), c.number()})
      if (sv::controls::tellTableReadOnly(a, "Die Rechnung wird nicht gedruckt.")) return noNumber();

  std::optional<HeldLock> caseLock;
  if (field) caseLock.emplace(*cases, cases->recNo());
  HeldLock counterLock(c, c.recNo());
  for (double wait = sv::startup::kRecordHold;; wait = 1) {
    const HeldLock* held = caseLock && !caseLock->acquire(wait) ? &*caseLock
                           : !counterLock.acquire(wait)         ? &counterLock
                                                                : nullptr;
    if (!held) break;
    counterLock.release();
    if (caseLock) caseLock->release();
    if (!askAgain(*held, field != nullptr)) return field ? noNumber() : kBlanks;
  }
  // Both records are read afresh under their locks: another workstation may have drawn or
  // numbered this invoice meanwhile.

  double next = c.fieldGet(nextre).num();
  if (value > 10000 && value <= kCounterMax && !counterRefusal(value) && !c.table().refusal()) {
    next = static_cast<double>(static_cast<long>(value));
    c.fieldPut(nextre, Value(next));
  }
  const auto ymd = rt::ymd(rt::today());
  const Today today{ymd.year, ymd.month};
  const Rule rule = ruleOf(edition);
  const std::optional<MonthCounter> monthly = monthCounter(rule);
  if (monthly) {
    if (const auto reset = monthly->reset(next, today)) {
      next = *reset;
      // Only read over a table that takes no writes (nothing is drawn from it): shown, not kept.
      if (!c.table().refusal()) c.fieldPut(nextre, Value(next));
    }
  }

  // Read after the month's reset: the first reading of a month (on a new installation, the very
  // first) answers the number the next invoice gets, not the counter as it stood before.
  Text result = value > 9998 ? five(next) : kBlanks;
  if (field) {
    const Value stored = cases->fieldGet(fieldPos);
    if (filled(stored)) {
      result = stored.text();
    } else if (monthly ? monthly->exhausted(next, today) : next + 1 > kCounterMax) {
      counterLock.release();
      caseLock->release();
      rt::ui::msgBox(Text::fromUtf8(monthly ? "Alle Rechnungsnummern dieses Monats sind vergeben!"
                                            : "Alle Rechnungsnummern sind vergeben!"),
                     Text("A C H T U N G !"));
      return noNumber();
    } else {
      // The counter is on disk before the number is written: a crash in between loses a number,
      // never gives one twice.
      c.fieldPut(nextre, Value(next + 1));
      c.commit();
      result = buildNumber(rule, next, today);
      cases->fieldPut(fieldPos, Value(result));
      cases->commit();
      sv::printing::whenNotSent([file = counterFile(edition), next, rec = cases->recNo(), fieldPos, result] {
        giveBack(file, next, rec, fieldPos, result);
      });
    }
  }
  return result;
}

}  // namespace

std::optional<Text> counterRefusal(double value) {
  const std::optional<MonthCounter> monthly = monthCounter(ruleOf(rt::upper(rt::sys::editionName())));
  if (!monthly) return std::nullopt;
  const auto ymd = rt::ymd(rt::today());
  const Today today{ymd.year, ymd.month};
  if (!monthly->reset(value, today)) return std::nullopt;
  const double first = monthly->first(today);
  const double last = first + std::pow(10.0, monthly->sequenceDigits) - 2;
  return Text::fromUtf8("Rechnungsnummern dieses Monats: ") + rt::allTrim(five(first)) + Text(" bis ") +
         rt::allTrim(five(last)) + Text(".");
}

Text RechnungsNr(const Value& cRArt) {
  const char* field = kindField(cRArt);
  const double value = numericValue(cRArt);
  if (!rt::lang::variableExists("xR") && value <= 9998) return lookup(field);
  rt::db::AreaGuard selected(rt::db::areas().selected());
  return counterMode(field, value);
}

void registerRechnungsNr() {
  rt::lang::registerFunction("RechnungsNr", [](rt::Args& a) { return Value(RechnungsNr(a[0])); });
}

}  // namespace sv::invoices
