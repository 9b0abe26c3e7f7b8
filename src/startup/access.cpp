#include "startup/access.h"

#include "rt/lang/lang.h"
#include "rt/value/error.h"

namespace sv::startup::access {

rt::db::WorkArea& current() { return rt::db::areas().current(); }
int selected() { return rt::db::areas().selected(); }
void select(int area) { rt::db::areas().select(area); }
void closeArea() { current().close(); }
void closeAll() { rt::db::areas().closeAll(); }

bool hasField(std::string_view name) {
  rt::db::WorkArea& a = current();
  return a.used() && a.fieldPos(name) > 0;
}

rt::Value field(std::string_view name) {
  rt::db::WorkArea& a = current();
  const int pos = a.used() ? a.fieldPos(name) : 0;
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "Field does not exist", std::string(name),
                    {}, a.used() ? a.alias() : std::string());
  return a.fieldGet(pos);
}

void putField(std::string_view name, const rt::Value& v) {
  rt::db::WorkArea& a = current();
  const int pos = a.used() ? a.fieldPos(name) : 0;
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "Field does not exist", std::string(name),
                    {}, a.used() ? a.alias() : std::string());
  a.fieldPut(pos, v);
}

rt::Value call(std::string_view name, std::vector<rt::Value> args) {
  rt::Args a(std::move(args));
  return rt::lang::callFunction(name, a);
}

void open(const rt::Text& table, const rt::Value& index, const char* mode) {
  call("DBaufmachen", {rt::Value(table), index, rt::Value(mode)});
}
void lockRecord() { call("Satzsperren"); }
void unlockRecord() { call("Satzentsperren"); }

bool beginsWith(const rt::Value& v, std::string_view literal) {
  return v.isText() && v.text().view().starts_with(literal);
}

}  // namespace sv::startup::access
