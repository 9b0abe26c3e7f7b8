#include "printing/sheetrows.h"

#include "rt/lang/lang.h"
#include "rt/value/functions.h"

namespace sv::printing {

using rt::Value;

Value makeRow(Value seite, Value na, Value prompt, Value text, Value tfont, Value bereich, Value feld, Value ffont,
              Value zeile, Value spalte) {
  rt::Array a;
  a.reserve(kRowSize);
  for (Value* v : {&seite, &na, &prompt, &text, &tfont, &bereich, &feld, &ffont, &zeile, &spalte})
    a.push_back(std::move(*v));
  return Value::array(std::move(a));
}

const Value& element(const Value& row, int n) {
  static const Value nil;
  if (!row.isArray() || n < 1) return nil;
  const rt::Array& a = *row.arrayPtr();
  return static_cast<std::size_t>(n) <= a.size() ? a[static_cast<std::size_t>(n) - 1] : nil;
}

void setElement(const Value& row, int n, const Value& v) {
  if (!row.isArray() || n < 1) return;
  rt::Array& a = *row.arrayPtr();
  if (static_cast<std::size_t>(n) <= a.size()) a[static_cast<std::size_t>(n) - 1] = v;
}

bool begins(const Value& v, std::string_view right) { return v.isText() && v.text().view().starts_with(right); }

bool same(const Value& v, std::string_view right) { return v.isText() && v.text().view() == right; }

bool beginsUpper(const Value& v, std::string_view right) {
  return v.isText() && rt::upper(v.text()).view().starts_with(right);
}

Value evaluateText(const rt::Text& source) {
  try {
    return rt::lang::evaluate(source);
  } catch (rt::Error& e) {
    if (rt::lang::handleError(e)) return Value();
    throw;
  }
}

bool fault(rt::ErrorCode code, const std::string& what, const std::string& operation, std::vector<Value> args) {
  rt::Error e(code, what, operation, std::move(args));
  if (rt::lang::handleError(e)) return true;
  throw e;
}

double number(const Value& v) {
  if (v.isNumber()) return v.num();
  if (v.isText()) return rt::val(v.text()).num();
  return 0;
}

}  // namespace sv::printing
