/*
 * Keeps the runtime's settings and national texts, and gives both the C++ code and the program
 * texts one path for reading and changing them. A setting is looked up by number, name or enum
 * value in a fixed table of rows, then goes through one function that returns the old value,
 * checks the new one and stores it. Four settings live in the value layer instead, and calls for
 * them are passed on there. A nil new value means reading only. The lookup used decides how far a
 * path setting may reach: only the enum overload of set() can register a new data directory.
 */
#include "rt/sys/settings.h"

#include <cctype>
#include <mutex>
#include <vector>

#include "rt/sys/paths.h"
#include "rt/sys/textdevice.h"
#include "rt/value/error.h"
#include "rt/value/limits.h"
#include "rt/value/settings.h"

namespace rt::sys {
namespace {

// Decides which value types checked() accepts and converts to, so readers can call logical(),
// num() or text() on a stored value without testing it.
enum class Kind { Logical, Number, Text };

struct Row {
  Setting id;
  const char* name;
  Kind kind;
  Value initial;
};

// Initial values are the runtime's at program start, before start-up makes its own settings.
// Rows without one are kept by the value layer (rt::settings), which the value functions read.
const std::vector<Row>& rows() {
  // The order matters: Table keeps its values at the same indexes. A row with an empty Value()
  // needs its setting in forwarded() too, or reads would return nil.
  static const std::vector<Row> r = {
      {Setting::Decimals, "DECIMALS", Kind::Number, Value()},
      {Setting::DateFormat, "DATEFORMAT", Kind::Text, Value()},
      {Setting::Epoch, "EPOCH", Kind::Number, Value()},
      {Setting::Default, "DEFAULT", Kind::Text, Value("")},
      {Setting::Exclusive, "EXCLUSIVE", Kind::Logical, Value(true)},
      {Setting::SoftSeek, "SOFTSEEK", Kind::Logical, Value(false)},
      {Setting::Deleted, "DELETED", Kind::Logical, Value(false)},
      {Setting::Color, "COLOR", Kind::Text, Value("W/N,N/W,N,N,N/W")},
      {Setting::Cursor, "CURSOR", Kind::Number, Value(1)},
      {Setting::Console, "CONSOLE", Kind::Logical, Value(true)},
      {Setting::Device, "DEVICE", Kind::Text, Value("SCREEN")},
      {Setting::Printer, "PRINTER", Kind::Logical, Value(false)},
      {Setting::PrintFile, "PRINTFILE", Kind::Text, Value("")},
      {Setting::Margin, "MARGIN", Kind::Number, Value(0)},
      {Setting::Bell, "BELL", Kind::Logical, Value(false)},
      {Setting::Confirm, "CONFIRM", Kind::Logical, Value(false)},
      {Setting::Insert, "INSERT", Kind::Logical, Value(false)},
      {Setting::TextWindow, "TEXTWINDOW", Kind::Number, Value(1)},
      {Setting::Century, "CENTURY", Kind::Logical, Value()},
  };
  return r;
}

// Century is left out on purpose: it has a name and an enum value but cannot be reached by number,
// so set(int) refuses it as unknown.
const Row* findRow(int number) {
  for (const Row& r : rows())
    if (static_cast<int>(r.id) == number && r.id != Setting::Century) return &r;
  return nullptr;
}
const Row& rowOf(Setting s) {
  for (const Row& r : rows())
    if (r.id == s) return r;
  throw Error(ErrorCode::Argument, "Unknown setting", "Set", {Value(static_cast<int>(s))});
}

struct Table {
  std::mutex m;
  std::vector<Value> values;  // in the order of rows()
  Table() { reset(); }
  void reset() {
    values.clear();
    for (const Row& r : rows()) values.push_back(r.initial);
  }
  // The index is the row's distance from the start of rows(), so `r` must be a reference into that
  // vector; a copied Row would give a meaningless index. The DEFAULT row, fourth in the list,
  // gives values[3].
  Value& at(const Row& r) { return values[static_cast<std::size_t>(&r - rows().data())]; }
};
Table& table() {
  static Table t;
  return t;
}

// For these four the slot in Table stays nil and is never written; apply() reads and writes the
// value layer in its place.
bool forwarded(Setting s) {
  return s == Setting::DateFormat || s == Setting::Century || s == Setting::Epoch || s == Setting::Decimals;
}

Value readForwarded(Setting s) {
  switch (s) {
    case Setting::DateFormat: return Value(rt::settings::effectiveDateFormat());
    case Setting::Century: return Value(rt::settings::century());
    case Setting::Epoch: return Value(rt::settings::epoch());
    default: return Value(rt::settings::decimals());
  }
}

// Expects a value that checked() has already converted. The default branch stands for Decimals, so
// another setting added to forwarded() needs its own case here and in readForwarded().
void writeForwarded(Setting s, const Value& v) {
  switch (s) {
    case Setting::DateFormat: rt::settings::setDateFormat(v.text()); break;
    case Setting::Century: rt::settings::setCentury(v.logical()); break;
    case Setting::Epoch: rt::settings::setEpoch(static_cast<int>(v.num())); break;
    default: rt::settings::setDecimals(static_cast<int>(v.num())); break;
  }
}

// True for an empty text and for one of spaces only; a tab counts as content.
bool trimmedEmpty(const Text& t) { return t.bytes().find_first_not_of(' ') == std::string::npos; }

// Ignores case and every space, also inner ones, so " on " and "O N" both give true. `out` is left
// alone when the text is neither word.
bool isOnOff(const Text& t, bool& out) {
  std::string s;
  for (char c : t.bytes())
    if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s == "ON") return out = true, true;
  if (s == "OFF") return out = false, true;
  return false;
}

constexpr long kMaxNumberSetting = 999'999;

// The value in the setting's type, or an argument error that names the setting.
Value checked(const Row& r, const Value& v) {
  auto wrong = [&] {
    return Error(ErrorCode::Argument, std::string("Wrong value for setting ") + r.name, "Set",
                 {Value(static_cast<int>(r.id)), v});
  };
  switch (r.kind) {
    case Kind::Logical: {
      if (v.isLogical()) return v;
      bool on = false;
      if (v.isText() && isOnOff(v.text(), on)) return Value(on);
      throw wrong();
    }
    case Kind::Number: {
      if (!v.isNumber()) throw wrong();
      // Whole numbers: decimals as many as a number can show, an epoch within the calendar.
      const long lo = r.id == Setting::Decimals ? 0 : r.id == Setting::Epoch ? 1 : -kMaxNumberSetting;
      // An epoch of 0 is refused because its range is 1 to 9999, while a margin of -5 passes, as
      // other numbers may be negative down to -999999.
      const long hi = r.id == Setting::Decimals ? limits::kMaxDecimals : r.id == Setting::Epoch ? 9999 : kMaxNumberSetting;
      auto n = limits::whole(v.num(), lo, hi);
      if (!n) throw wrong();
      return Value(*n);
    }
    case Kind::Text:
      if (!v.isText()) throw wrong();
      return v;
  }
  throw wrong();
}

// Who sets: C++ code of the program chooses its data directories; a program text only moves
// within the directories already allowed.
enum class Origin { Program, Text };

// The old value is read before anything changes and returned even for a pure read. An exception
// from the check or from a path call leaves the stored value as it was, since storing comes last.
Value apply(const Row& r, const Value& newValue, Origin origin) {
  Table& t = table();
  std::unique_lock lock(t.m);
  Value old = forwarded(r.id) ? readForwarded(r.id) : t.at(r);
  if (newValue.isNil()) return old;

  Value v = checked(r, newValue);
  const bool names = r.id == Setting::Default || r.id == Setting::PrintFile;
  // The lock is dropped around the calls that work on paths and files: the mutex is not recursive,
  // so a callee that reads a setting would otherwise block itself. A blank path skips this step,
  // but a blank PRINTFILE still reaches printFileChanged() below.
  if (names && !trimmedEmpty(v.text())) {
    // Checking first keeps the old setting when the path cannot be used.
    lock.unlock();
    if (r.id == Setting::Default && origin == Origin::Program)
      registerDataDirectory(v.text());  // files there may be touched from now on
    else if (origin == Origin::Text)
      resolvePath(v.text(), Base::Start, "Set");
    lock.lock();
  }
  if (r.id == Setting::PrintFile) {
    // The printer file is opened (or closed) now; one that cannot be made keeps the old setting.
    lock.unlock();
    printFileChanged(v.text());
    lock.lock();
  }
  if (forwarded(r.id))
    writeForwarded(r.id, v);
  else
    t.at(r) = v;
  return old;
}

}  // namespace

std::optional<Setting> settingByName(std::string_view name) {
  for (const Row& r : rows())
    if (namesEqual(r.name, name)) return r.id;
  return std::nullopt;
}

Value set(int number, const Value& newValue) {
  const Row* r = findRow(number);
  if (!r) throw Error(ErrorCode::Argument, "Unknown setting number", "Set", {Value(number)});
  return apply(*r, newValue, Origin::Text);
}

// The enum overload acts as the program itself, so a DEFAULT given here widens the allowed
// directories; setConfined() takes the same enum but keeps to the limits for program texts.
Value set(Setting s, const Value& newValue) { return apply(rowOf(s), newValue, Origin::Program); }
Value setConfined(Setting s, const Value& newValue) { return apply(rowOf(s), newValue, Origin::Text); }

Value set(std::string_view name, const Value& newValue) {
  auto s = settingByName(name);
  if (!s) throw Error(ErrorCode::Argument, "Unknown setting " + std::string(name), "Set");
  return apply(rowOf(*s), newValue, Origin::Text);
}

Value setBuiltin(Args& args) {
  const Value& which = args[0];
  // A missing second argument becomes nil, which makes the call a read.
  const Value& v = args.count() > 1 ? args[1] : Value{};
  if (which.isNumber()) {
    // The range check comes before the narrowing to int. Century's own number passes it and is
    // then refused by findRow().
    auto n = limits::whole(which.num(), 0, static_cast<long>(Setting::Century));
    if (!n) throw Error(ErrorCode::Argument, "Unknown setting number", "Set", {which});
    return set(static_cast<int>(*n), v);
  }
  if (which.isText()) return set(std::string_view(which.text().bytes()), v);
  throw Error(ErrorCode::Argument, "Setting number or name expected", "Set", {which});
}

namespace {
// Only for settings kept in Table; a forwarded one would come back nil.
Value read(Setting s) {
  Table& t = table();
  std::lock_guard lock(t.m);
  return t.at(rowOf(s));
}
}  // namespace

bool exclusive() { return read(Setting::Exclusive).logical(); }
bool deletedHidden() { return read(Setting::Deleted).logical(); }
bool softSeek() { return read(Setting::SoftSeek).logical(); }
bool insertMode() { return read(Setting::Insert).logical(); }
Text defaultDirectory() { return read(Setting::Default).text(); }

namespace {
struct NationalTexts {
  std::mutex m;
  Text country;
  Text currency = Text::fromBytes("\xD5");  // the euro sign
};
NationalTexts& nationalTexts() {
  static NationalTexts n;
  return n;
}
}  // namespace

// Signs must be exactly one byte long, while the country may be any text, even empty. Any item
// other than the country and the two number signs uses the currency slot.
Value national(National item, const Value& newValue) {
  bool isSign = item != National::Country;
  if (!newValue.isNil() && (!newValue.isText() || (isSign && newValue.text().size() != 1)))
    throw Error(ErrorCode::Argument, isSign ? "One character expected" : "Text expected", "SetLocale",
                {Value(static_cast<int>(item)), newValue});
  // Stays 0 for a read or an empty text; it is used only for a new number sign, which the check
  // above has limited to one character.
  char sign = newValue.isText() && !newValue.text().empty() ? newValue.text().bytes()[0] : 0;
  if (item == National::DecimalSign || item == National::ThousandsSign) {
    bool dec = item == National::DecimalSign;
    Value old = Value::bytes(std::string(1, dec ? rt::settings::decimalSign() : rt::settings::thousandsSign()));
    if (!newValue.isNil()) dec ? rt::settings::setDecimalSign(sign) : rt::settings::setThousandsSign(sign);
    return old;
  }
  NationalTexts& n = nationalTexts();
  std::lock_guard lock(n.m);
  Text& slot = item == National::Country ? n.country : n.currency;
  Value old(slot);
  if (!newValue.isNil()) slot = newValue.text();
  return old;
}

// Unlisted numbers give an empty text. The style words begin with a space so they can be appended
// to a font: 115 followed by 109 reads "10.ARIAL FETT", the same as 116.
Text nationMsg(int number) {
  switch (number) {
    // The fonts printing measures with where a sheet names no font slots.
    case 108: return Text(" KURSIV");
    case 109: return Text(" FETT");
    case 110: return Text("8.Arial");
    case 111: return Text("10.Arial");
    case 122: return Text("9.Courier New");
    case 115: return Text("10.ARIAL");
    case 116: return Text("10.ARIAL FETT");
    case 127: return Text("10.TIMES NEW ROMAN");
    case 128: return Text("10.TIMES NEW ROMAN FETT");
    case 129: return Text("12.TIMES NEW ROMAN");
    default: return Text();
  }
}

// Each lock is held only for its own part, and the printer file is closed before the table lock is
// taken, as in apply(). The value layer is reset under the table lock, so no apply() can write a
// forwarded setting between the two resets.
void resetSettings() {
  {
    NationalTexts& n = nationalTexts();
    std::lock_guard lock(n.m);
    n.country = Text();
    n.currency = Text::fromBytes("\xD5");
  }
  printFileChanged(Text());  // the printer file the settings named is closed
  Table& t = table();
  std::lock_guard lock(t.m);
  t.reset();
  rt::settings::resetToDefaults();
}

}  // namespace rt::sys
