// Belegnr: receipt numbers of the period's rows. With a cell's edit field it sounds a tone for every
// other dated row that already carries the typed number; without one it renumbers from the number
// in the field "nBelnr", numbers by day ("a": ten numbers a day) or clears ("-"), each confirmed.
#include <cctype>
#include <optional>

#include "cashbook/kassff.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"

namespace sv::cashbook {

using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

namespace {

// The leading number of a text: "5a" is 5, "-5" is -5, "a" and "" are 0.
long leadingNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool minus = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) minus = s[i++] == '-';
  long n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && n < 100000000) n = n * 10 + (s[i++] - '0');
  return minus ? -n : n;
}

// Day number of a date in its own year times ten, plus one: 1 for 1 January, 311 for 1 February.
long dayBase(rt::Date d) { return (d.jd - rt::dateFromYmd(rt::year(d), 1, 1).jd) * 10L + 1; }

bool confirmed(const Text& text, const Text& title) {
  const Value owner = rt::lang::variableOrNil("oKADA");
  return ui::confirmBox(owner.as<ui::Window>(), text, title, ui::mb::YesNo, ui::mb::IconQuestion) == ui::mb::AnsYes;
}

}  // namespace

void KassFF::Belegnr(const Value& oXbp) {
  std::optional<InKiller> killer;
  if (oXbp.isObject()) killer.emplace(*this);
  const int before = db::areas().selected();
  db::areas().select(kWorkArea);
  db::WorkArea& work = db::areas().current();
  if (!work.used()) {
    db::areas().select(before);
    return;
  }
  work.suspendNotifications();
  const std::uint32_t current = work.recNo();
  const int fDatum = work.fieldPos("datum"), fBeleg = work.fieldPos("beleg");
  // The rows acted on: from the first up to the first without a date.
  std::vector<std::uint32_t> dated;
  for (work.goTop(); !work.eof() && fDatum && !work.fieldGet(fDatum).date().empty(); work.skip(1))
    dated.push_back(work.recNo());
  auto beleg = [&](std::uint32_t r) {
    work.goTo(r);
    return fBeleg ? work.fieldGet(fBeleg).num() : 0.0;
  };

  if (oXbp.isObject()) {
    const Value typed = oXbp.object()->hasMember("value") ? oXbp.object()->getMember("value") : Value();
    const double n = typed.isNumber() ? typed.num() : static_cast<double>(leadingNumber(typed.isText() ? typed.text().bytes() : ""));
    for (std::uint32_t r : dated)
      if (r != current && beleg(r) == n) ui::tone(500, 1);
  } else if (fBeleg) {
    // The field's own read stores its text into nBelnr.
    if (auto e = entry("nBelnr"); e && e->isAlive() && e->hasMethod("getData")) {
      rt::Args none;
      e->callMethod("getData", none);
    }
    const std::string text = nBelnr.isText() ? nBelnr.text().bytes()
                             : nBelnr.isNumber() ? rt::str(nBelnr, 10, 0).bytes()
                                                 : std::string();
    const long start = leadingNumber(text);
    std::vector<double> numbers;
    Text question, title;
    if (start > 0) {
      long counter = start;
      for (std::uint32_t r : dated) {
        if (beleg(r) < 0) numbers.push_back(static_cast<double>(counter - 1));
        else numbers.push_back(static_cast<double>(counter++));
      }
      question = Text("Sollen die Belegnummern neu durchnummeriert werden?");
      title = Text::fromUtf8("Belegnummern ändern");
    } else if (text.find('a') != std::string::npos) {
      long counter = dDatum1.isDate() && !dDatum1.date().empty() ? dayBase(dDatum1.date()) : 1;
      for (std::uint32_t r : dated) {
        work.goTo(r);
        const long n = std::max(counter, dayBase(work.fieldGet(fDatum).date()));
        numbers.push_back(static_cast<double>(n));
        counter = n + 1;
      }
      question = Text("Sollen alle Belegnummern auf 10/Tag gesetzt werden?");
      title = Text("Belegnummern 10/Tag-Automatik");
    } else if (text.find('-') != std::string::npos) {
      numbers.assign(dated.size(), 0.0);
      question = Text::fromUtf8("Sollen alle Belegnummern in dieser Anzeige gelöscht werden?");
      title = Text::fromUtf8("Belegnummern löschen");
    }
    bool tooHigh = false;
    for (double n : numbers) tooHigh = tooHigh || n > 9999;
    if (tooHigh) {
      // beleg holds four digits: a larger number would be cut on disk.
      sv::startup::ModalFen(Value(Text::fromUtf8("Belegnummern über 9999 sind nicht möglich!")),
                            Value(Text("A C H T U N G !")), rt::lang::variableOrNil("oKADA"));
    } else if (!question.empty() && confirmed(question, title)) {
      for (std::size_t i = 0; i < dated.size(); ++i) {
        work.goTo(dated[i]);
        work.fieldPut(fBeleg, Value(numbers[i]));
      }
      work.commit();
      if (start > 0 || text.find('a') != std::string::npos) nBelnr = Value(dated.empty() ? 0.0 : numbers[0]);
      else nBelnr = Value(0);
    }
  }
  work.goTo(current);
  work.resumeNotifications();
  db::areas().select(before);
  refreshBrowse();
  // The button gives the focus back to the last focused entry once its text has run; the
  // renumbering is done from the rows, so they are named here and the keys go on in them.
  if (!oXbp.isObject() && rt::lang::variableExists("oFocSle") && BrowseFeld.isArray() && !BrowseFeld.arr().empty())
    if (auto rows = BrowseFeld.arr()[0].as<ui::Browse>(); rows && rows->isCreated() && !rows->isDestroyed())
      rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(rows)));
}

}  // namespace sv::cashbook
