#include "startup/access.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "rt/db/db.h"
#include "rt/db/ntx.h"
#include "rt/lang/lang.h"
#include "rt/ui/errors.h"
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

namespace {
// The table's file names which of the two settings tables (start or data directory) lacks it.
int fieldPosOrFail(rt::db::WorkArea& a, std::string_view name) {
  const int pos = a.used() ? a.fieldPos(name) : 0;
  if (pos == 0)
    throw rt::Error(rt::ErrorCode::NoVariable, "Field does not exist", std::string(name),
                    a.used() ? std::vector<rt::Value>{rt::Value(rt::Text::fromUtf8(a.alias()))}
                             : std::vector<rt::Value>{},
                    a.used() ? a.table().path() : std::string());
  return pos;
}
}  // namespace

rt::Value field(std::string_view name) {
  rt::db::WorkArea& a = current();
  return a.fieldGet(fieldPosOrFail(a, name));
}

void putField(std::string_view name, const rt::Value& v) {
  rt::db::WorkArea& a = current();
  a.fieldPut(fieldPosOrFail(a, name), v);
}

rt::Value call(std::string_view name, std::vector<rt::Value> args) {
  rt::Args a(std::move(args));
  return rt::lang::callFunction(name, a);
}

bool open(const rt::Text& table, const rt::Value& index, const char* mode) {
  call("DBaufmachen", {rt::Value(table), index, rt::Value(mode)});
  return current().used();
}

namespace {
// The user has seen the open's own error; this one only carries the abandoned step outwards.
[[noreturn]] void abandon(const rt::Text& table) {
  rt::Error e(rt::ErrorCode::Open, "step abandoned: the table is not open", "DBaufmachen", {rt::Value(table)});
  e.handled = true;
  e.reported = true;
  throw e;
}
}  // namespace

void openRequired(const rt::Text& table, const rt::Value& index, const char* mode) {
  if (open(table, index, mode)) return;
  abandon(table);
}

bool openIfFree(const rt::Text& table) {
  try {
    return rt::db::useArea(false, {}, table.toUtf8(), {}, false) && !rt::db::areas().netErr;
  } catch (rt::Error& e) {
    if (!rt::lang::handleError(e)) throw;
  }
  abandon(table);
}
void lockRecord() { call("Satzsperren"); }
void unlockRecord() { call("Satzentsperren"); }

namespace {
// A file at an index's path is built over only when it is an index; one that is no index is set
// aside under a name beside it (kept for whoever wants it), and the user is told either way.
void judgeBeforeBuild(const std::string& path) {
  const rt::db::IndexFileState state = rt::db::NtxIndex::judgeFile(path);
  if (state.kind != rt::db::IndexFileState::Damaged && state.kind != rt::db::IndexFileState::Foreign) return;
  const std::string aside =
      state.kind == rt::db::IndexFileState::Foreign ? rt::db::NtxIndex::setAside(path, "DbCreateIndex") : std::string();
  std::vector<rt::Value> clause;
  if (!state.clause.empty()) clause.push_back(rt::Value(rt::Text::fromUtf8(state.clause)));
  rt::ui::tellIndexRebuilt(rt::Error(rt::ErrorCode::Corruption, state.what, "DbCreateIndex", std::move(clause), path),
                           current().table().path(), aside);
}
}  // namespace

void buildIndex(const char* file, const char* tag, const char* key) {
  const std::string path = rt::db::indexPath(file);
  judgeBeforeBuild(path);
  try {
    rt::lang::ErrorsToCaller direct;
    current().createIndex(path, tag ? tag : "", rt::Text(key), {}, false);
  } catch (const rt::Error& e) {
    if (!e.filename().empty()) throw;
    rt::Error named(rt::ErrorCode::Create, std::string("index cannot be built: ") + e.what(), "DbCreateIndex",
                    {rt::Value(rt::Text(key))}, path);
    named.osCode = e.osCode;
    throw named;
  }
}

bool beginsWith(const rt::Value& v, std::string_view literal) {
  return v.isText() && v.text().view().starts_with(literal);
}

}  // namespace sv::startup::access
