#include "rt/sys/settings.h"

#include <mutex>
#include <vector>

#include "rt/sys/paths.h"
#include "rt/value/error.h"

namespace rt::sys {
namespace {

enum class Kind { Logical, Number, Text };

struct Row {
  Setting id;
  const char* name;
  Kind kind;
  Value initial;
};

// Initial values are the runtime's at program start, before start-up makes its own settings.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {Setting::Decimals, "DECIMALS", Kind::Number, Value(2)},
      {Setting::DateFormat, "DATEFORMAT", Kind::Text, Value("dd.mm.yy")},
      {Setting::Epoch, "EPOCH", Kind::Number, Value(1900)},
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
      {Setting::Century, "CENTURY", Kind::Logical, Value(false)},
  };
  return r;
}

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
  Value& at(const Row& r) { return values[static_cast<std::size_t>(&r - rows().data())]; }
};
Table& table() {
  static Table t;
  return t;
}

std::size_t yearLetters(const std::string& f) {
  std::size_t n = 0;
  for (char c : f) n += (c == 'y' || c == 'Y');
  return n;
}

// The date format in effect: the year part widened or narrowed by the century setting.
Text effectiveFormat(const Text& format, bool century) {
  std::string f = format.bytes();
  std::size_t first = f.find_first_of("yY");
  if (first == std::string::npos) return format;
  std::size_t last = first;
  while (last < f.size() && (f[last] == 'y' || f[last] == 'Y')) ++last;
  f.replace(first, last - first, century ? "yyyy" : "yy");
  return Text::fromBytes(f);
}

bool isOnOff(const Text& t, bool& out) {
  std::string s;
  for (char c : t.bytes())
    if (c != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (s == "ON") return out = true, true;
  if (s == "OFF") return out = false, true;
  return false;
}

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
    case Kind::Number:
      if (!v.isNumber()) throw wrong();
      if (r.id == Setting::Decimals && v.num() < 0) throw wrong();
      return Value(v.num());
    case Kind::Text:
      if (!v.isText()) throw wrong();
      return v;
  }
  throw wrong();
}

Value apply(const Row& r, const Value& newValue) {
  Table& t = table();
  std::unique_lock lock(t.m);
  const Row& fmt = rowOf(Setting::DateFormat);
  const Row& cent = rowOf(Setting::Century);
  Value old = t.at(r);
  if (r.id == Setting::DateFormat) old = Value(effectiveFormat(t.at(fmt).text(), t.at(cent).logical()));
  if (newValue.isNil()) return old;

  Value v = checked(r, newValue);
  if (r.id == Setting::Default) {
    // The default directory is a data directory: files there may be touched from now on.
    // Registering first keeps the old setting when the directory cannot be used.
    lock.unlock();
    registerDataDirectory(v.text());
    lock.lock();
  }
  t.at(r) = v;
  if (r.id == Setting::DateFormat) t.at(cent) = Value(yearLetters(v.text().bytes()) >= 4);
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
  return apply(*r, newValue);
}

Value set(Setting s, const Value& newValue) { return apply(rowOf(s), newValue); }

Value set(std::string_view name, const Value& newValue) {
  auto s = settingByName(name);
  if (!s) throw Error(ErrorCode::Argument, "Unknown setting " + std::string(name), "Set");
  return apply(rowOf(*s), newValue);
}

Value setBuiltin(Args& args) {
  const Value& which = args[0];
  const Value& v = args.count() > 1 ? args[1] : Value{};
  if (which.isNumber()) return set(static_cast<int>(which.num()), v);
  if (which.isText()) return set(std::string_view(which.text().bytes()), v);
  throw Error(ErrorCode::Argument, "Setting number or name expected", "Set", {which});
}

namespace {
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

void resetSettings() {
  Table& t = table();
  std::lock_guard lock(t.m);
  t.reset();
}

}  // namespace rt::sys
