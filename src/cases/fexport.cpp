/*
 * Flattens one case into the table Fexport in area 9. The lists and names are checked before the
 * table is emptied, then its first record gets the case. The policies append further records,
 * after which the invoice lines walk the same records from the top and append only where the
 * policies were fewer. With 2 policies and 3 lines this gives 3 records, the third with the policy
 * fields left blank.
 */
#include "cases/fexport.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "cases/bestff.h"
#include "cases/neuerfall.h"
#include "cases/orderkey.h"
#include "rt/db/db.h"
#include "rt/sys/files.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "startup/ombra_mainx.h"
#include "startup/schema.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr int kExportArea = 9;
const char* const kOp = "FExport";

// The export field names of each group, in list order.
std::vector<std::vector<Value>> exportGroups() {
  std::vector<std::vector<Value>> groups;
  const auto& fields = sv::startup::exportTable().fields;
  // Runs on across the groups: were the first sizes 3 and 2, the second group would start at index
  // 3. The sizes together must not exceed the number of fields.
  std::size_t at = 0;
  for (int size : sv::startup::kExportGroupSizes) {
    std::vector<Value> g;
    for (int i = 0; i < size; ++i) g.push_back(Value(fields[at++].name));
    groups.push_back(std::move(g));
  }
  return groups;
}

// A source list with the export names it fills: as many as it has names.
struct Part {
  Value sources, targets;
  int area;
};

// A shorter list fills the first names of its group and leaves the rest unused; an empty one
// copies nothing.
Part partOf(const Value& list, const std::vector<Value>& group, int area, const char* what) {
  if (!list.isArray()) throw rt::Error(rt::ErrorCode::Argument, std::string(what) + ": array expected", kOp, {list});
  if (list.arr().size() > group.size())
    throw rt::Error(rt::ErrorCode::Argument,
                    std::string(what) + ": at most " + std::to_string(group.size()) + " names", kOp, {list});
  return {list, Value::array(rt::Array(group.begin(), group.begin() + static_cast<long>(list.arr().size()))), area};
}

// A Fexport found without one of the export names stops here, before zap.
void checkNames(const Part& p, WorkArea& exportArea) {
  WorkArea& from = rt::db::areas().area(p.area);
  const auto check = [](WorkArea& wa, const Value& name) {
    if (!wa.used()) throw rt::Error(rt::ErrorCode::Workarea, "no table in work area " + std::to_string(wa.number()), kOp);
    if (!name.isText() || wa.fieldPos(rt::allTrim(name.text()).toUtf8()) == 0)
      throw rt::Error(rt::ErrorCode::NoVariable, "field '" + (name.isText() ? name.text().toUtf8() : "?") + "' not in table",
                      kOp, {name}, wa.table().path());
  };
  for (const Value& n : p.sources.arr()) check(from, n);
  for (const Value& n : p.targets.arr()) check(exportArea, n);
}

// Writes into the current export record, so area 9 has to stand on the right one before the call.
void copyPart(const Part& p) { SwapInachE(p.sources, p.area, kExportArea, p.targets); }

// The end is tested first, since a blank record reads 0 and would match an order 0.
bool belongs(WorkArea& wa, int orderField, double order) {
  return !wa.eof() && wa.fieldGet(orderField).num() == order;
}

int orderFieldOf(WorkArea& wa) {
  const int pos = wa.fieldPos("auftrnr");
  if (pos == 0) throw rt::Error(rt::ErrorCode::NoVariable, "field 'auftrnr' not in table", kOp, {}, wa.table().path());
  return pos;
}

}  // namespace

void FExport(int nA1, const Value& aFelder1a, const Value& aFelder1b, int nA2, const Value& aFelder2, int nA3,
             const Value& aFelder3) {
  const auto groups = exportGroups();
  const Part caseA = partOf(aFelder1a, groups[0], nA1, "aFelder1a");
  const Part caseB = partOf(aFelder1b, groups[1], nA1, "aFelder1b");
  const Part policy = partOf(aFelder2, groups[2], nA2, "aFelder2");
  const Part line = partOf(aFelder3, groups[3], nA3, "aFelder3");
  auto& all = rt::db::areas();
  WorkArea& cases = all.area(nA1);
  WorkArea& policies = all.area(nA2);
  WorkArea& lines = all.area(nA3);
  for (WorkArea* wa : {&cases, &policies, &lines})
    if (!wa->used()) throw rt::Error(rt::ErrorCode::Workarea, "no table in work area " + std::to_string(wa->number()), kOp);
  const int caseNr = orderFieldOf(cases), policyNr = orderFieldOf(policies), lineNr = orderFieldOf(lines);
  const double order = cases.fieldGet(caseNr).num();

  // DBaufmachen gets no area number, so area 9 is selected here; the guard gives back the caller's
  // selection.
  rt::db::AreaGuard selection(kExportArea);
  WorkArea& out = all.area(kExportArea);
  // Part of every new installation; made again when someone removed it.
  // Looked for where it lives, the data directory: made anew at every export it would be refused
  // while another workstation reads it.
  const std::string table = rt::db::tablePath("Fexport");
  if (::access(table.c_str(), F_OK) != 0)
    rt::db::createTable(table, sv::startup::layoutOf(sv::startup::exportTable()));
  sv::startup::DBaufmachen(Value("Fexport"), Value(), Value("E"));
  if (!out.used()) return;
  try {
    for (const Part* p : {&caseA, &caseB, &policy, &line}) checkNames(*p, out);
    out.zap();
    // Makes sure of one record for a case without policies and lines.
    out.append();
    copyPart(caseA);
    copyPart(caseB);

    // The result can be ignored: belongs turns a miss into no rounds.
    seekOrder(policies, Value(order));
    while (belongs(policies, policyNr, order)) {
      // Meant for the appended records; in the first round it writes the same case values once
      // more.
      copyPart(caseA);
      copyPart(caseB);
      copyPart(policy);
      policies.skip(1);
      // Only when another policy follows, so no record without one is left at the end.
      if (belongs(policies, policyNr, order)) out.append();
    }

    out.goTop();
    seekOrder(lines, Value(order));
    while (belongs(lines, lineNr, order)) {
      copyPart(line);
      lines.skip(1);
      // Leaves before the export moves on; otherwise a record with the case alone could follow the
      // last line.
      if (!belongs(lines, lineNr, order)) break;
      out.skip(1);
      if (out.eof()) {
        out.append();
        copyPart(caseA);
        copyPart(caseB);
      }
    }
  } catch (...) {
    out.close();
    throw;
  }
  out.close();
}

void addFExportMethod(rt::ClassInfo& c) {
  c.method<BestFF>("FExport", [](BestFF& f, rt::Args& a) {
    FExport(static_cast<int>(a[0].num()), a[1], a[2], static_cast<int>(a[3].num()), a[4], static_cast<int>(a[5].num()),
            a[6]);
    return f.self();
  });
}

}  // namespace sv::cases
