// The runtime's built-in functions: those of the value layer, and the ones that need the
// language (Eval, Type), arrays and objects.
#include <algorithm>
#include <map>
#include <mutex>

#include "rt/lang/nodes.h"
#include "rt/sys/builtins.h"
#include "rt/value/functions.h"
#include "rt/value/limits.h"
#include "rt/value/operators.h"

namespace rt::lang {

namespace {

// Supplies the built-in functions that evaluate blocks, ask for types and members, and build,
// change and search arrays, and enters them in the function table beside those of the value layer
// and the system layer. A function takes its arguments from Args by position; the small helpers
// here check one argument and throw an Argument error that names the function and carries the
// arguments. Arrays are reached through their shared pointer, so a function that changes one
// changes the caller's own array, and only AClone makes a copy.
Array& arrayArg(Args& a, std::size_t i, const char* fn) {
  const Value& v = a[i];
  if (!v.isArray()) throw Error(ErrorCode::Argument, "Array expected", fn, a.values());
  return *v.arrayPtr();
}

// A 1-based position, count or size argument; NIL gives dflt. No array is longer than the limit,
// so a number beyond it (either way) is a mistake.
long posArg(Args& a, std::size_t i, long dflt, const char* fn) {
  const Value& v = a[i];
  if (v.isNil()) return dflt;
  if (!v.isNumber()) throw Error(ErrorCode::Argument, "Numeric argument expected", fn, a.values());
  auto n = limits::whole(v.num(), -limits::kMaxArray, limits::kMaxArray);
  if (!n) throw Error(ErrorCode::Argument, "Number out of range", fn, a.values());
  return *n;
}

void checkLength(Args& a, std::size_t n, const char* fn) {
  if (n > static_cast<std::size_t>(limits::kMaxArray)) throw Error(ErrorCode::Argument, "Array too long", fn, a.values());
}

// Elements start..start+count-1 of an array of n, clamped.
std::pair<std::size_t, std::size_t> span(Args& a, std::size_t startArg, std::size_t n, const char* fn) {
  // A start below 1 counts as 1. With n = 5, start 4 and count 10, end is min(5, 13) = 5 and the
  // result is {3, 5}: zero-based, the second bound excluded.
  long start = std::max(1L, posArg(a, startArg, 1, fn));
  long count = posArg(a, startArg + 1, static_cast<long>(n) - start + 1, fn);
  if (start > static_cast<long>(n) || count <= 0) return {0, 0};
  long end = std::min(static_cast<long>(n), start + count - 1);
  return {static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end)};
}

// Nested arrays are copied too; an array met again (shared or cyclic) is copied once and the copy
// shares the same way.
Value cloneDeep(const Value& v, std::map<const Array*, Value>& done) {
  if (!v.isArray()) return v;
  const Array* src = v.arrayPtr().get();
  if (auto it = done.find(src); it != done.end()) return it->second;
  Value copy = Value::array();
  // Entered before the elements are copied: an array that holds itself then finds its copy here
  // instead of recursing without end.
  done.emplace(src, copy);
  Array& dst = *copy.arrayPtr();
  dst.reserve(src->size());
  for (const Value& e : *src) dst.push_back(cloneDeep(e, done));
  return copy;
}

// Builds dimension dim and calls itself for the next one, so Array(2, 3) gives two elements, each
// with its own array of 3 and none shared.
Value makeArray(Args& a, std::size_t dim) {
  long n = posArg(a, dim, 0, "ARRAY");
  if (n < 0) throw Error(ErrorCode::Argument, "Array size below 0", "ARRAY", a.values());
  Array arr(static_cast<std::size_t>(n));
  if (dim + 1 < a.count())
    for (auto& e : arr) e = makeArray(a, dim + 1);
  return Value::array(std::move(arr));
}

// The arguments from i on, references kept (Eval passes @x on to the block).
Args restOf(Args& a, std::size_t i) {
  Args r;
  for (; i < a.count(); ++i) r.push(a[i], a.ref(i));
  return r;
}

// A block decides by its logical result. Otherwise values of different types never match, and
// op::equals only sees two of the same type.
bool scanMatches(const Value& e, const Value& x) {
  if (x.isBlock()) {
    Args one{e};
    return x.block()->call(one).logical();
  }
  if (e.type() != x.type()) return false;
  return op::equals(e, x);
}

Text nameArg(Args& a, std::size_t i, const char* fn) {
  const Value& v = a[i];
  if (!v.isText()) throw Error(ErrorCode::Argument, "Name expected", fn, a.values());
  return v.text();
}

void registerLangBuiltins(void (*add)(std::string_view, NativeFn)) {
  add("Eval", [](Args& a) -> Value {
    const Value& b = a[0];
    if (!b.isBlock()) throw Error(ErrorCode::Argument, "Code block expected", "EVAL", a.values());
    // The block itself is left out: in Eval(b, 10, 20) the block's first parameter receives 10.
    Args rest = restOf(a, 1);
    Value r = b.block()->call(rest);
    return r;
  });
  // The short-circuit forms are compiled; these serve calls by name (&("IIf")(...)).
  add("IIf", [](Args& a) -> Value {
    // Both a[1] and a[2] are already evaluated when this runs; only the choice is left.
    if (!a[0].isLogical()) throw Error(ErrorCode::Argument, "Logical value expected", "IIF", a.values());
    return a[0].logical() ? a[1] : a[2];
  });
  add("If", [](Args& a) -> Value {
    if (!a[0].isLogical()) throw Error(ErrorCode::Argument, "Logical value expected", "IF", a.values());
    return a[0].logical() ? a[1] : a[2];
  });
  add("Type", [](Args& a) -> Value { return Value(typeOf(nameArg(a, 0, "TYPE"))); });

  add("Array", [](Args& a) -> Value {
    if (a.count() == 0) throw Error(ErrorCode::Argument, "Size expected", "ARRAY");
    // All dimensions together: Array(100000, 100000) would be ten thousand million elements.
    double total = 1;
    // A size of 0 counts as 1 here, so that it cannot hide a large one beside it. The product is a
    // double because a long could overflow with several large sizes.
    for (std::size_t d = 0; d < a.count(); ++d) total *= static_cast<double>(std::max(1L, posArg(a, d, 0, "ARRAY")));
    if (total > limits::kMaxArray) throw Error(ErrorCode::Argument, "Array too long", "ARRAY", a.values());
    return makeArray(a, 0);
  });
  add("AAdd", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "AADD");
    // Checked before the push, so a refused AAdd leaves the array as it was.
    checkLength(a, arr.size() + 1, "AADD");
    arr.push_back(a[1]);
    return a[1];
  });
  add("ASize", [](Args& a) -> Value {
    // A missing or negative size empties the array; posArg already keeps the upper end within the
    // limit.
    long n = posArg(a, 1, 0, "ASIZE");
    arrayArg(a, 0, "ASIZE").resize(static_cast<std::size_t>(std::max(0L, n)));
    return a[0];
  });
  add("AIns", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "AINS");
    long n = posArg(a, 1, 0, "AINS");
    // The length stays the same: inserting at 2 in {1, 2, 3} gives {1, NIL, 2}, and the last
    // element is lost. A position outside the array, or none, changes nothing.
    if (n >= 1 && n <= static_cast<long>(arr.size())) {
      arr.insert(arr.begin() + (n - 1), Value());
      arr.pop_back();
    }
    return a[0];
  });
  add("ADel", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "ADEL");
    long n = posArg(a, 1, 0, "ADEL");
    // The counterpart of AIns, also with a fixed length: deleting 2 from {1, 2, 3} gives {1, 3,
    // NIL}.
    if (n >= 1 && n <= static_cast<long>(arr.size())) {
      arr.erase(arr.begin() + (n - 1));
      arr.push_back(Value());
    }
    return a[0];
  });
  add("AClone", [](Args& a) -> Value {
    std::map<const Array*, Value> done;
    return a[0].isArray() ? cloneDeep(a[0], done) : Value();
  });
  add("AFill", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "AFILL");
    auto [from, to] = span(a, 2, arr.size(), "AFILL");
    for (std::size_t i = from; i < to; ++i) arr[i] = a[1];
    return a[0];
  });
  add("AScan", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "ASCAN");
    auto [from, to] = span(a, 2, arr.size(), "ASCAN");
    // The size is asked again at each step because a block used as the search value may shrink the
    // array while it is scanned. The result is a 1-based position, 0 when nothing matches.
    for (std::size_t i = from; i < to && i < arr.size(); ++i)
      if (scanMatches(arr[i], a[1])) return Value(static_cast<int>(i + 1));
    return Value(0);
  });
  add("AEval", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "AEVAL");
    if (!a[1].isBlock()) throw Error(ErrorCode::Argument, "Code block expected", "AEVAL", a.values());
    auto [from, to] = span(a, 2, arr.size(), "AEVAL");
    for (std::size_t i = from; i < to && i < arr.size(); ++i) {
      // The block receives the element by value and its 1-based position.
      Args two{arr[i], Value(static_cast<int>(i + 1))};
      a[1].block()->call(two);
    }
    return a[0];
  });
  add("ATail", [](Args& a) -> Value {
    Array& arr = arrayArg(a, 0, "ATAIL");
    return arr.empty() ? Value() : arr.back();
  });

  add("IsMemberVar", [](Args& a) -> Value {
    // Without an object the answer is .F. and the name argument is not looked at, so a wrong name
    // raises no error then.
    const ObjectPtr& o = a[0].object();
    return Value(o && o->hasMember(nameArg(a, 1, "ISMEMBERVAR").toUtf8()));
  });
  add("IsMethod", [](Args& a) -> Value {
    const ObjectPtr& o = a[0].object();
    return Value(o && o->hasMethod(nameArg(a, 1, "ISMETHOD").toUtf8()));
  });
}

}  // namespace

// Concurrent callers wait in call_once until the table is filled. Should a registration throw, the
// next call starts it again.
void registerBuiltins() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Builtin& b : valueBuiltins()) detail::addFunctionRaw(b.name, b.fn);
    for (const Builtin& b : sys::sysBuiltins()) detail::addFunctionRaw(b.name, b.fn);
    registerLangBuiltins(&detail::addFunctionRaw);
  });
}

}  // namespace rt::lang
