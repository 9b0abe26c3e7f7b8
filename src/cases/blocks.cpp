/*
 * Moves the selected work area to the edges of a number block and collects the latest orders as
 * text lines. The block moves use soft seeks in order 1, while the list walks record numbers
 * backwards in natural order. Both rest on the order number as six-character text, whose first
 * character names the block. Scans that run under a NotifySuspension put the record pointer back
 * before it ends.
 */
#include "cases/blocks.h"

#include <cstdint>
#include <initializer_list>

#include "cases/suspension.h"
#include "rt/db/workarea.h"
#include "rt/value/functions.h"
#include "startup/texthelpers.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

constexpr std::size_t kListed = 30;
const Text kBlank6("      ");

WorkArea& current() { return rt::db::areas().current(); }

Text field(WorkArea& wa, const char* name) {
  const int pos = wa.fieldPos(name);
  return pos > 0 ? wa.fieldGet(pos).text() : Text();
}

// The first character of the current case's order-number text.
Text blockOfCurrent(WorkArea& wa) {
  const int pos = wa.fieldPos("auftrnr");
  return rt::left(sv::startup::StrX(pos > 0 ? wa.fieldGet(pos) : Value(0), 6, 0), 1);
}

// An empty part still gets its separator, so a missing first name shows as "Muster, , Weg 1".
Text joined(std::initializer_list<Text> parts) {
  Text out;
  bool first = true;
  for (const Text& p : parts) {
    if (!first) out += Text(", ");
    out += rt::trim(p);
    first = false;
  }
  return out;
}

}  // namespace

void blockStart(const Text& cAuf) {
  WorkArea& wa = current();
  const Text first = rt::left(cAuf, 1);
  const Text target = rt::val(first).num() != 0 ? first + Text("00000") : kBlank6;
  wa.ordSetFocus(1);
  wa.seek(Value(target), true);
}

void blockEnd(const Text& cAuf) {
  WorkArea& wa = current();
  const Text first = rt::left(cAuf, 1);
  wa.ordSetFocus(1);
  const std::uint32_t from = wa.recNo();
  std::uint32_t to;
  {
    NotifySuspension quiet(wa.number());
    wa.seek(Value(first + Text("99999")), true);
    if (wa.eof()) wa.goBottom();
    else if (blockOfCurrent(wa) != first) wa.skip(-1);
    to = wa.recNo();
    wa.goTo(from);
  }
  // The dialog writes its entries when told of the move: that must happen on the case they came
  // from, not on the case the seek reached.
  wa.goTo(to);
}

bool lastOrderLine(Text& line) {
  WorkArea& wa = current();
  const int nr = wa.fieldPos("auftrnr");
  // The number is already in line when false comes back, so callers may use line only on true.
  line = sv::startup::StrX(nr > 0 ? wa.fieldGet(nr) : Value(0), 6, 0) + Text(" - ");
  const Text name = field(wa, "name"), client = field(wa, "ansp_name");
  if (!rt::empty(Value(name))) {
    line += joined({name, field(wa, "vorname"), field(wa, "strasse")});
  } else if (!rt::empty(Value(client))) {
    line += joined({client, field(wa, "ansp_vname"), field(wa, "ansp_str")});
  } else if (wa.fieldPos("gkz") > 0) {
    line += field(wa, "gkz");
  } else if (wa.fieldPos("schladr") > 0) {
    line += field(wa, "schladr");
  } else {
    return false;
  }
  return true;
}

LastOrders lastOrders(const Text& cString, const Value& cargo, const Text& cTip) {
  WorkArea& wa = current();
  LastOrders out;
  const std::uint32_t remembered = wa.recNo();
  NotifySuspension quiet(wa.number());
  wa.ordSetFocus(0);
  wa.goBottom();
  const bool filtered = !rt::empty(Value(cString));
  // Padding puts "4711" into the blank block, as "  4711"; unpadded it would count as block 4.
  const Text block = rt::left(rt::padL(Value(cString), 6), 1);
  Text line;
  while (!wa.bof() && out.lines.size() <= kListed) {
    if (wa.eof()) break;  // an empty table
    if (!(filtered && blockOfCurrent(wa) != block) && lastOrderLine(line)) out.lines.push_back(line);
    wa.skip(-1);
  }
  const bool copy = cargo.isText() && rt::at(Text("Kopie"), cargo.text()) > 0;
  out.result = cString;
  // With "akzept" in cTip the proposal is the newest listed order plus one, 104711 giving 104712,
  // and six blanks otherwise. It follows the newest listed record, not the highest number. When
  // this condition fails, cString goes back unchanged.
  if ((rt::val(cString).num() > 0 || copy) && !out.lines.empty()) {
    out.result = rt::at(Text("akzept"), cTip) > 0
                     ? sv::startup::StrX(Value(rt::val(rt::left(out.lines.front(), 6)).num() + 1), 6, 0)
                     : kBlank6;
  }
  wa.ordSetFocus(1);
  wa.goTo(remembered);
  return out;
}

}  // namespace sv::cases
