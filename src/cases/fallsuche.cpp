/*
 * Turns what the user typed into a move of the case table: a number goes through order 1 and
 * seekOrder, a text through order 2 to 5, picked by the kind's letter and blank, and then through
 * a list of hits. The result travels as text in the private variable cAuf, and a hit counts when
 * its number equals that of the current record. Both searches note the record number before they
 * seek and go back to it when nothing is found. A free field needs openFieldIndex first, because
 * orderOfKind takes order 5 for x5.
 */
#include "cases/fallsuche.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "cases/bestff.h"
#include "cases/listdialog.h"
#include "cases/navigation.h"
#include "cases/orderkey.h"
#include "cases/suchkeys.h"
#include "cases/suspension.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modaldialog.h"
#include "startup/texthelpers.h"
#include "dialogs/scale.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;
namespace ui = rt::ui;

namespace {

const Text kBlank6("      ");
// The position in this list is the order number: ordSetFocus(1) means xauftrnr, and orderOfKind
// counts on xname as 2, xanspnam as 3 and xstrasse as 4.
const char* const kCaseIndexes[] = {"xauftrnr", "xname", "xanspnam", "xstrasse"};

// Whatever area is selected at the moment of the call. Fallsuche uses it side by side with area 1,
// so the case table has to be selected when the search starts.
WorkArea& selected() { return rt::db::areas().current(); }

double variableNumber(std::string_view name, double fallback) {
  if (!rt::lang::variableExists(name)) return fallback;
  const Value v = rt::lang::getVariable(name);
  return v.isNumber() ? v.num() : fallback;
}

Text textOf(const Value& v) { return v.isText() ? v.text() : Text(); }

// The non-exact equality of texts: t begins with the literal.
bool startsWith(const Text& t, const char* literal) { return t.view().starts_with(literal); }

double caseNumber() {
  WorkArea& wa = selected();
  const int pos = wa.fieldPos("auftrnr");
  return pos > 0 && !wa.eof() ? wa.fieldGet(pos).num() : 0;
}

Text orderText(double n) { return sv::startup::StrX(Value(n), 6, 0); }

// The search's field: the name from an entry's cargo ("&name" is the variable that holds it);
// nullopt when the cargo names nothing.
std::optional<Text> fieldNameOf(const Value& cargo, bool indirection) {
  if (!cargo.isText()) return std::nullopt;
  Text name = cargo.text();
  // With cargo "&cFeld" and cFeld holding "ort" the answer is "ort"; without indirection the cargo
  // itself is the name, ampersand included.
  if (indirection && startsWith(name, "&")) {
    const Text var = rt::trim(rt::subStr(name, 2));
    if (var.empty() || !rt::lang::variableExists(var.view())) return std::nullopt;
    const Value v = rt::lang::getVariable(var.view());
    if (!v.isText()) return std::nullopt;
    name = v.text();
  }
  return name;
}

// x5 on the field, then the order list as the search keeps it: the case table's four orders and
// x5 as order 5. False when the index could not be made (the error handler has seen why).
bool openFieldIndex(const Text& field) {
  WorkArea& wa = rt::db::areas().area(1);
  try {
    const std::string x5 = createFieldSearchIndex(field);
    wa.ordListClear();
    for (const char* ix : kCaseIndexes) wa.ordListAdd(rt::db::indexPath(ix, wa.engine()));
    wa.ordListAdd(x5);
    return true;
  } catch (rt::Error& e) {
    if (!rt::lang::handleError(e)) throw;
    return false;
  }
}

// The order and the pick-list lines of a search kind (upper-cased, compared at its start).
struct KindOrder {
  // order is what ordSetFocus gets; first and last are the s_best rows for the list of Fallsuche,
  // while Suchen uses the order alone.
  int order;
  double first, last;
};
std::optional<KindOrder> orderOfKind(const Text& kind) {
  // The blank belongs to the kind: "v Meier" gives order 2, but "Vogel" gives nullopt.
  const Text k = rt::upper(kind);
  if (startsWith(k, "F ")) return KindOrder{5, 920, 929};
  if (startsWith(k, "V ")) return KindOrder{2, 900, 909};
  if (startsWith(k, "A ")) return KindOrder{3, 910, 919};
  if (startsWith(k, "S ")) return KindOrder{4, 900, 909};
  return std::nullopt;
}

// What every way out of Fallsuche does: notifications back (and cBegleit), the record re-read
// once, the focus back.
class SearchFrame {
 public:
  SearchFrame() : focus_(ui::appFocus()) {
    // Comes before the suspension, so this skip is not yet held back, while the moves of the
    // search are.
    selected().skip(0);
    quiet_.emplace(rt::db::areas().selected());
  }
  ~SearchFrame() {
    // Ended by hand: left to the member's own destruction it would last until after this body, and
    // the re-read below would be held back too.
    quiet_.reset();
    WorkArea& wa = selected();
    // The search only read (its frame wrote at the start), so this is a read again; one that fails
    // shows with the next move.
    try {
      if (wa.used()) wa.skip(0);
    } catch (...) {
    }
    // The shared pointer keeps the object, not the window, so the control may have been destroyed
    // while the search ran.
    if (focus_ && focus_->isCreated() && !focus_->isDestroyed()) ui::setAppFocus(focus_);
  }
  SearchFrame(const SearchFrame&) = delete;
  SearchFrame& operator=(const SearchFrame&) = delete;

 private:
  std::shared_ptr<ui::Window> focus_;
  std::optional<NotifySuspension> quiet_;
};

}  // namespace

Text Fallsuche(BestFF& form, const Value& cSuchArt, const Value& cKreis) {
  rt::lang::PrivateFrame privates;
  privates.declare("cAuf", Value(rt::empty(cKreis) || !cKreis.isText() ? kBlank6 : cKreis.text()));
  const auto setAuf = [](const Text& t) { rt::lang::setVariable("cAuf", Value(t)); };
  Text kind = textOf(cSuchArt);
  // Without a kind the number entry is read. With one, digits are text: "12" under "s " is sought
  // in the street order.
  const bool numberEntry = rt::empty(Value(kind));
  const char* entryName = numberEntry ? "cStringS" : "cStringF";

  WorkArea& wa = selected();
  // Undoes the moves made while x5 is built; the search itself goes back to remembered, taken
  // later.
  const std::uint32_t before = wa.recNo();
  SearchFrame frame;
  const Text notFound("Auftrag nicht gefunden.");

  Text prompt("Auftrag-Nr. eingeben:");
  if (startsWith(kind, "v ")) prompt = Text("Verstorbenen-Namen eingeben:");
  else if (startsWith(kind, "a ")) prompt = Text("Ansprechpartner-Namen eingeben:");
  else if (startsWith(kind, "s ")) prompt = Text::fromUtf8("Verstorbenen-Straße eingeben:");
  else if (startsWith(kind, "f ")) {
    const Value last = form.oFocLFSle;
    const auto name = last.isObject() && last.object()->hasMember("cargo")
                          ? fieldNameOf(last.object()->getMember("cargo"), true)
                          : std::nullopt;
    if (!name) return notFound;
    rt::lang::setVariable("cVariable", Value(*name));
    // Field names are matched without regard to case, as the table matches them: the entries
    // of the shipped rows are named "name", "ansp_name" and "strasse".
    const Text field = rt::upper(rt::allTrim(*name));
    // These three fields already have orders 2 to 4, so the kind is rewritten and no index is
    // built. A name "Ansp_Name " becomes ANSP_NAME here and is searched as "a ".
    if (field == Text("NAME")) {
      kind = Text("v ");
      prompt = Text("Verstorbenen-Namen eingeben:");
    } else if (field == Text("ANSP_NAME")) {
      kind = Text("a ");
      prompt = Text("Ansprechpartner-Namen eingeben:");
    } else if (field == Text("STRASSE")) {
      kind = Text("s ");
      prompt = Text::fromUtf8("Verstorbenen-Straße eingeben:");
    } else {
      // The name goes into an index key: only a field of the case table that can key one.
      if (!searchableField(*name) || !openFieldIndex(*name)) return notFound;
      prompt = rt::rTrim(*name) + Text(" eingeben:");
      if (form.aIndex.isArray() && form.aIndex.arr().size() >= 5) form.aIndex.arr()[4] = Value(*name);
      wa.goTo(before);
    }
  }

  // The search text; without its entry the search goes on as with an empty one.
  Text text;
  if (auto entry = sv::dialogs::DialogFF::XbpObjekt(form.SingleZeile, Value(entryName)).as<ui::DataWindow>())
    text = textOf(entry->getData());
  if (rt::empty(Value(text))) return prompt;
  const double value = rt::val(text).num();
  // 999999 is the largest number that fits the six places of orderText; 1000000 is turned away
  // here.
  if (value > 999999) return Text("Zu lang! Neue Auftrag-Nr. :");
  const bool byNumber = value > 0 && numberEntry;
  text = byNumber ? orderText(value) : rt::rTrim(text);
  const std::uint32_t remembered = wa.recNo();

  if (byNumber) {
    wa.ordSetFocus(1);
    wa.skip(0);
    setAuf(rt::padL(Value(text), 6));
    if (!seekOrder(wa, Value(value))) {
      // A case its table cannot give (cut by another program, told then) is no case missing.
      const bool unreadable = wa.seekUnreadable() != 0;
      wa.goTo(remembered);
      const Text message(unreadable ? Text::fromUtf8("Auftrag kann nicht angezeigt werden: die Tabelle ist beschädigt.")
                                    : Text("Auftrag nicht vorhanden."));
      form.Letzte30(form.thisTab, rt::lang::getVariable("cAuf"), Value(message),
                    Value::array({Value(20), Value(550)}));
      return message;
    }
  } else {
    const auto by = orderOfKind(kind);
    // A name typed into the number entry ends here: "Meier" has the value 0 and the kind is empty,
    // so by is nullopt. Order 5 is refused while only four orders are open.
    if (!by || by->order > wa.ordCount()) {
      wa.ordSetFocus(1);
      wa.goTo(remembered);
      return notFound;
    }
    wa.ordSetFocus(by->order);
    wa.skip(0);
    // A soft seek: without an exact key it stops at the next higher one, so the list opens at the
    // nearest name, and the end of the table is reached only past the last key.
    wa.seek(Value(rt::upper(text)), true);

    const double nV = variableNumber("nV", 1);
    sv::dialogs::DialogFF::PickList p;
    p.oDlg1 = rt::lang::variableExists("oBEDA") ? rt::lang::getVariable("oBEDA") : Value(form.area(1));
    p.cProg = Text("s_best");
    p.nAnf = by->first;
    p.nEnd = by->last;
    p.nA = 1;
    p.nRec = rt::db::areas().area(1).recNo();
    p.aPos = Value::array({Value(10 * nV), Value(30 * nV)});
    p.aSize = Value::array({Value(425 * nV), Value(175 * nV)});
    p.aPP = Value::array();
    const bool cancelled = form.SUCH(p);
    // After a choice the number is read from the record area 1 stands on. Cancelling empties cAuf,
    // so the test below goes back to remembered and answers notFound.
    setAuf(cancelled ? Text() : orderText(rt::db::areas().area(1).fieldGet(rt::db::areas().area(1).fieldPos("auftrnr")).num()));
  }

  const Text cAuf = textOf(rt::lang::getVariable("cAuf"));
  // An empty answer, and the end of the table (a blank record reads 0), are no case found.
  if (rt::empty(Value(cAuf)) || wa.eof()) {
    wa.goTo(remembered);
    return notFound;
  }
  if (rt::val(cAuf).num() == caseNumber()) return Text("Auftrag gefunden.");
  wa.goTo(remembered);
  return Text("Andere Auftrag-Nr. :");
}

// ------------------------------------------------------------------------------------------ Suchen

void Suchen(const Value& oDlg1, const Value& nXsize, const Value& nYsize, const Value& cSuchArt, const Value& cKreis) {
  rt::lang::PrivateFrame privates;
  privates.declare("cAuf", Value(rt::empty(cKreis) || !cKreis.isText() ? kBlank6 : cKreis.text()));
  const auto setAuf = [](const Text& t) { rt::lang::setVariable("cAuf", Value(t)); };
  const auto cAuf = [] { return textOf(rt::lang::getVariable("cAuf")); };
  const Text kind = textOf(cSuchArt);
  // Taken before the input dialog can move the focus: the field search needs this control's cargo.
  const auto focus = ui::appFocus();
  const Text focusCargo = focus ? textOf(focus->cargo) : Text();
  WorkArea& wa = selected();
  selected().skip(0);

  // Each return below goes through here. The mask gets the data of the record current at this
  // moment, which is why goTo(remembered) stands before the call.
  const auto finish = [&] {
    if (rt::lang::variableExists("oBestMaske")) {
      const Value mask = rt::lang::getVariable("oBestMaske");
      if (mask.isObject() && mask.object()->hasMember("aData1")) mask.object()->setMember("aData1", SatzGetBest());
    }
    if (wa.used()) wa.skip(0);
    if (focus && focus->isCreated() && !focus->isDestroyed()) ui::setAppFocus(focus);
  };

  Text prompt = Text::fromUtf8("Auftrags-Nr. (oder ´v ´+Verstorbener/´a ´+Auftraggeber):");
  if (startsWith(kind, "v ")) prompt = Text("Verstorbenen-Namen unten eingeben:");
  else if (startsWith(kind, "a ")) prompt = Text("Ansprechpartner-Namen unten eingeben:");
  else if (startsWith(kind, "s ")) prompt = Text::fromUtf8("Verstorbenen-Straße unten eingeben:");
  else if (startsWith(kind, "f ")) {
    // The focused control's cargo is the field; anything else ends the search at once.
    const auto name = focus ? fieldNameOf(focus->cargo, false) : std::nullopt;
    const std::uint32_t here = wa.recNo();
    if (!name || !searchableField(*name) || !openFieldIndex(*name)) return finish();
    wa.goTo(here);
    rt::lang::setVariable("cVariable", Value(*name));
    prompt = rt::rTrim(*name) + Text(" unten eingeben:");
  }

  const int width = static_cast<int>(nXsize.num()), height = static_cast<int>(nYsize.num());
  // One round per answer: an order number without a case, or a record that does not match cAuf,
  // asks again; the other outcomes return.
  for (;;) {
    Text text = rt::rTrim(sv::startup::Modaldialog(cAuf(), prompt, oDlg1, width, height));
    double value = rt::val(text).num();
    // A number wins over a name kind: "42" under "v " stays an order number. Under "f " the text
    // is kept as typed, since it may be a value of the field.
    if (value > 0 && !startsWith(rt::upper(kind), "F")) text = orderText(value);
    // Makes sure there is a first character to test. Without a kind an empty answer becomes "!!!",
    // has no value, and its head "!!" names no order, so the search ends.
    if (text.size() < 3) text = rt::padR(Value(text), 3, '!');
    if (!text.empty()) {
      const bool blankSecond = rt::subStr(text, 2, 1) == Text(" ");
      // Codes above 64 start at the letter A. Such a text, one with a dot (as in a date) or one
      // typed for an ORT field is searched under the given kind, which also replaces a typed one:
      // "a Meier" under "v " becomes "v Meier".
      if (!rt::empty(Value(kind)) &&
          (text.at(0) > 64 || rt::at(Text("."), text) > 0 || rt::at(Text("ORT"), focusCargo) > 0)) {
        text = kind + (blankSecond ? rt::left(rt::subStr(text, 3), 25) : text);
      } else if (text.at(0) > 64 && !blankSecond) {
        // Without a given kind a plain name means the deceased: "Meier" becomes "v Meier", while
        // "a Meier" keeps its own kind.
        text = Text("v ") + text;
      }
    }
    value = rt::val(text).num();
    const std::uint32_t remembered = wa.recNo();
    const Text head = rt::upper(rt::left(text, 2));
    if (value > 0 && head != Text("F ")) {
      wa.ordSetFocus(1);
      wa.skip(0);
      setAuf(rt::padL(Value(text), 6));
      if (!seekOrder(wa, Value(value))) {
        wa.goTo(remembered);
        setAuf(kBlank6);
        continue;
      }
    } else {
      const auto by = orderOfKind(head);
      if (!by || by->order > wa.ordCount()) {
        wa.ordSetFocus(1);
        wa.goTo(remembered);
        return finish();
      }
      wa.ordSetFocus(by->order);
      wa.skip(0);
      // BestSuch leaves the area on the chosen case and gives its number; after Esc the empty text
      // takes the way back to remembered.
      setAuf(BestSuch(text, oDlg1));
    }
    if (rt::empty(Value(cAuf())) || wa.eof()) {
      wa.goTo(remembered);
      return finish();
    }
    if (rt::val(cAuf()).num() == caseNumber()) return finish();
    setAuf(kBlank6);
    prompt = Text("Andere Auftrag-Nr. :");
  }
}

// ---------------------------------------------------------------------------------------- BestSuch

namespace {

// The width counts in units of kWidthUnit characters, rounded: 12 units are 19.2 and become 19, 4
// units are 6.4 and become 6.
struct ListColumn {
  const char* field;
  const char* heading;
  int width;
};
constexpr ListColumn kDeceasedColumns[] = {
    {"auftrnr", "Auftrag", 4},    {"gestorben", "Sterbe-Datum", 6}, {"name", "Name (Verstorbener)", 12},
    {"vorname", "Vorname", 10},   {"strasse", "Straße", 12},        {"plz_ort", "Ort", 12},
    {"geb_datum", "geb. am", 6}};
// The order number and both dates are the same fields as above. The widths again add up to 62
// units, so both lists come out equally wide.
constexpr ListColumn kClientColumns[] = {
    {"auftrnr", "Auftrag", 4},       {"gestorben", "Sterbe-Datum", 6}, {"ansp_name", "Name (Auftraggeber)", 12},
    {"ansp_vname", "Vorname", 10},   {"ansp_str", "Straße", 12},       {"ansp_ort", "Ort", 12},
    {"geb_datum", "geb. am", 6}};
// The list's width units in average characters: the widths above fill the browse at 800 pixels.
constexpr double kWidthUnit = 1.6;

}  // namespace

// Expects the kind letter, one blank and the text, and the matching order already in control: the
// letter here picks the columns and the date form, not the order.
Text BestSuch(const Text& cSuch, const Value& oDlg1) {
  WorkArea& wa = selected();
  wa.goTop();
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  const double nV = sv::dialogs::screenScale();

  sv::dialogs::OZDialog::Init init;
  init.parent = ui::appDesktop();
  if (oDlg1.isObject() && oDlg1.object()->hasMember("cargo"))
    init.owner = oDlg1.object()->getMember("cargo").as<ui::Window>();
  init.pos = ui::Point{10, 10};
  init.size = ui::Size{static_cast<int>(740 * nV), static_cast<int>(460 * nV)};
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text("Bestattungsfall suchen zu  >") + cSuch + Text("<"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  dlg->create();
  auto da = dlg->drawingArea();
  da->setColorBG(Value(13));
  da->cargo = Value(rt::ObjectPtr(dlg));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));

  const Text letter = rt::upper(rt::left(cSuch, 1));
  Text key = rt::upper(rt::subStr(cSuch, 3, 25));
  // A date becomes year, month, day, so that text order is date order: "24.12.2020" gives
  // "20201224".
  if (letter == Text("F") && rt::at(Text("."), key) > 0 && key.size() == 10) {
    const rt::Date d = rt::cToD(key);
    key = rt::str(rt::year(d), 4, 0) + rt::str(rt::month(d), 2, 0) + rt::str(rt::day(d), 2, 0);
  }
  wa.seek(Value(key), true);

  const ui::Size area = da->clientSize();
  auto browse = std::make_shared<ui::AppBrowse>(da, nullptr, ui::Point{0, 0},
                                                ui::Size{static_cast<int>(area.w * 0.95), area.h});
  if (rt::lang::variableExists("cFont") && rt::lang::getVariable("cFont").isText())
    browse->setFontCompoundName(rt::lang::getVariable("cFont").text());
  // Its rows on the entry background: without, the dialog's colour shows through the whole list.
  browse->setColorBG(Value(static_cast<double>(ui::color::SysEntryBg)));
  browse->create();
  for (const ListColumn& c : letter == Text("A") ? std::span<const ListColumn>(kClientColumns)
                                                 : std::span<const ListColumn>(kDeceasedColumns))
    browse->addField(Text(c.field), Text::fromUtf8(c.heading), static_cast<int>(std::lround(c.width * kWidthUnit)));

  // The browse moves the selected area itself, so the current record is still the choice after the
  // dialog is destroyed.
  return runListDialog(dlg, browse) ? orderText(caseNumber()) : Text();
}

// ------------------------------------------------------------------------------------ registration

void addSearchMethods(rt::ClassInfo& c) {
  c.method<BestFF>("Fallsuche", [](BestFF& f, rt::Args& a) { return Value(Fallsuche(f, a[0], a[1])); });
}

void registerFallsuche() {
  // The indexes follow the parameters of the program text: a[1] is aData1, which the C++ function
  // does not take.
  rt::lang::registerFunction("Suchen", [](rt::Args& a) {
    Suchen(a[0], a[2], a[3], a[4], a[5]);
    return Value();
  });
  rt::lang::registerFunction("BestSuch", [](rt::Args& a) { return Value(BestSuch(a[0].text(), a[2])); });
}

}  // namespace sv::cases
