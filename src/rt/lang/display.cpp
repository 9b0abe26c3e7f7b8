// Values and errors as the command-line tools print them (UTF-8).
#include <algorithm>

#include "rt/lang/lang.h"
#include "rt/value/functions.h"

namespace rt::lang {

namespace {
// Turns runtime values and errors into one-line texts. displayValue starts show with an empty list
// of open arrays, and show passes that list down as it calls itself for the elements, which is how
// it notices a cycle. describeError works apart from them and leaves out the parts an error does
// not carry.
std::string show(const rt::Value& v, std::vector<const rt::Array*>& open);
}

std::string displayValue(const rt::Value& v) {
  std::vector<const rt::Array*> open;
  return show(v, open);
}

namespace {
// open: the arrays being shown, so that an array holding itself shows as {...}.
std::string show(const rt::Value& v, std::vector<const rt::Array*>& open) {
  switch (v.type()) {
    case rt::Type::Nil: return "NIL";
    case rt::Type::Character: return v.text().toUtf8();
    case rt::Type::Numeric: return rt::lTrim(rt::str(v)).toUtf8();
    case rt::Type::Date: return rt::dToC(v.date()).toUtf8();
    case rt::Type::Logical: return v.logical() ? ".T." : ".F.";
    case rt::Type::Array: {
      const rt::Array& a = *v.arrayPtr();
      if (std::find(open.begin(), open.end(), &a) != open.end()) return "{...}";
      open.push_back(&a);
      std::string s = "{";
      for (std::size_t i = 0; i < a.size(); ++i) s += (i ? ", " : "") + show(a[i], open);
      // Only arrays on the way down to this one count as open. One that stands twice side by side
      // is therefore shown in full both times.
      open.pop_back();
      return s + "}";
    }
    case rt::Type::Block: {
      rt::Text src = v.block()->source();
      return src.empty() ? "{||...}" : src.toUtf8();
    }
    case rt::Type::Object: return v.object()->className();
  }
  return "?";
}
}  // namespace

std::string describeError(const rt::Error& e) {
  std::string s = "Error " + e.subsystem + "/" + std::to_string(static_cast<int>(e.code())) + ": " + e.description();
  if (!e.operation().empty()) s += ": " + e.operation();
  // The column is added only for syntax errors, and only when it is above 0.
  if (e.code() == rt::ErrorCode::Syntax && e.column > 0) s += " (column " + std::to_string(e.column) + ")";
  if (!e.filename().empty()) s += " (" + e.filename() + ")";
  return s;
}

}  // namespace rt::lang
