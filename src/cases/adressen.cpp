#include "cases/adressen.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cases/listdialog.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"
#include "rt/value/operators.h"
#include "startup/ombra_mainx.h"
#include "dialogs/scale.h"

namespace sv::cases {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;
namespace ui = rt::ui;

namespace {

constexpr int kStreetArea = 10;

struct Town {
  const char* test;   // contained in the upper-cased town text
  const char* name;   // written into the result
  const char* table;  // street table and its index, in the data directory
  const char* index;
};
constexpr Town kTowns[] = {
    {"ESSEN", "Essen", "Essen", "xessen"},
    {"DIN", "Dinslaken", "Din", "xdin"},
    {"KREFELD", "Krefeld", "Krefeld", "xkrefeld"},
};

bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The street word "Straße"/"straße" as the tables keep it: "Str"/"str".
Text shortened(Text street) {
  for (const char* word : {"Straße", "straße"}) {
    const long at = rt::at(Text::fromUtf8(word), street);
    if (at > 0) street = rt::left(street, at + 2);
  }
  return street;
}

// The postcode row of a house number among the rows of one street, from the found row on.
Text postcodeOf(WorkArea& wa, const Text& street, const Text& house) {
  const int fStreet = wa.fieldPos("strasse"), fKind = wa.fieldPos("kennz"), fNr = wa.fieldPos("nr"),
            fPlz = wa.fieldPos("plz");
  if (fStreet == 0 || fKind == 0 || fNr == 0 || fPlz == 0)
    throw rt::Error(rt::ErrorCode::Argument, "street table without strasse, kennz, nr and plz", "Plz", {},
                    wa.table().path());
  const Text kind = wa.fieldGet(fKind).text();
  if (kind == Text("0")) return wa.fieldGet(fPlz).text();
  const double number = rt::val(house).num();
  // Rows of kind "1" hold even numbers, "2" odd ones.
  const Text wanted = static_cast<long long>(number) % 2 == 0 ? Text("1") : Text("2");
  for (;;) {
    const Text nr = wa.fieldGet(fNr).text();
    const double first = rt::val(rt::subStr(nr, 1, 4)).num();
    double last = rt::val(rt::subStr(nr, 9, 4)).num();
    if (last == 0) last = 999;
    if (wa.fieldGet(fKind).text() == wanted && first <= number && number <= last) return wa.fieldGet(fPlz).text();
    wa.skip(1);
    if (wa.eof() || rt::left(wa.fieldGet(fStreet).text(), static_cast<long>(street.size())) != street) return Text();
  }
}

}  // namespace

Text Plz(const Text& xstr, const Text& xort) {
  rt::db::AreaGuard back(rt::db::areas().selected());
  const Text town = rt::upper(xort);
  const Town* found = nullptr;
  for (const Town& t : kTowns)
    if (rt::at(Text(t.test), town) > 0) {
      found = &t;
      break;
    }
  if (!found) return rt::rTrim(xort);
  // A town without its table (regional data an installation may lack) is left as typed.
  if (!exists(rt::db::tablePath(found->table, {}, "Plz")) || !exists(rt::db::indexPath(found->index, {}, "Plz")))
    return rt::rTrim(xort);
  const Text name = rt::left(Text(found->name), 24);
  // Only "DIN" matched (Dingden, say): no postcode found leaves the user's town as it was.
  const bool guessed = rt::at(Text("DINSLAKEN"), town) == 0 && Text(found->test) == Text("DIN");
  const Text unknown = guessed ? rt::rTrim(xort) : Text("????? ") + name;

  rt::db::areas().select(kStreetArea);
  sv::startup::DBaufmachen(Value(found->table), Value(found->index), Value("S"));
  WorkArea& wa = rt::db::areas().current();
  if (!wa.used()) return unknown;

  const Text text = rt::rTrim(xstr);
  std::size_t digit = 0;
  for (std::size_t i = 0; i < text.size() && digit == 0; ++i)
    if (text.at(i) >= '1' && text.at(i) <= '9') digit = i + 1;
  if (digit == 0) return unknown;
  const Text house = rt::rTrim(rt::subStr(text, static_cast<long>(digit), 5));
  const Text street = shortened(rt::rTrim(rt::left(text, static_cast<long>(digit) - 1)));
  if (!wa.seek(Value(street), false) || wa.eof()) return unknown;
  const Text plz = postcodeOf(wa, street, house);
  return plz.empty() ? unknown : rt::rTrim(plz + Text(" ") + name);
}

// ------------------------------------------------------------------------------------ KVWAdressen

namespace {

constexpr int kAddressBook = 5;

struct AddressColumn {
  std::vector<const char*> fields;  // the first the table has
  int width;
  const char* heading;
};
const AddressColumn kAddressColumns[] = {
    {{"verskz"}, 5, "Kennz"},
    {{"name1"}, 15, "Name1"},
    {{"name2"}, 15, "Name2"},
    {{"strasse"}, 15, "Straße"},
    {{"plz_ort"}, 15, "PLZ  Ort"},
    {{"tel"}, 10, "Telefon"},
    {{"brname", "abrname", "anschr1"}, 20, "Name in der Aufstellung"},
    {{"gruppe", "etgruppe"}, 2, "Gruppe"},
};

// The entry of a field of the case table among the caller's windows: its numeric name is the
// field's position in the case table.
std::shared_ptr<ui::DataWindow> entryOf(const ui::WindowPtr& w, int pos) {
  if (!w) return nullptr;
  for (const auto& child : w->childList()) {
    if (child->name().isNumber() && child->name().num() == pos)
      if (auto e = std::dynamic_pointer_cast<ui::DataWindow>(child)) return e;
    if (auto e = entryOf(child, pos)) return e;
  }
  return nullptr;
}

// Writes a field of work area nA by name; shows the value in the caller's entry of that field
// (by its position in the case table) when the caller has one.
void putShown(int nA, const Text& name, const Value& v, const Value& oDlg1) {
  WorkArea& wa = rt::db::areas().area(nA);
  wa.fieldPut(wa.fieldPos(rt::trim(name).toUtf8()), v);
  const int casePos = rt::db::areas().area(1).fieldPos(rt::trim(name).toUtf8());
  if (casePos > 0)
    if (auto e = entryOf(oDlg1.as<ui::Window>(), casePos)) e->setData(v);
}

Value addressField(const char* name) {
  WorkArea& wa = rt::db::areas().area(kAddressBook);
  const int pos = wa.fieldPos(name);
  return pos > 0 ? wa.fieldGet(pos) : Value(Text());
}

// The address book in a modal browse from the key on; false when the user left it with Esc.
bool chooseAddress(const Text& key, const Value& oDlg1) {
  rt::db::areas().select(kAddressBook);
  WorkArea& wa = rt::db::areas().current();
  wa.seek(Value(key), true);

  const double nV = sv::dialogs::screenScale();
  sv::dialogs::OZDialog::Init init;
  init.parent = ui::appDesktop();
  if (oDlg1.isObject() && oDlg1.object()->hasMember("cargo"))
    init.owner = oDlg1.object()->getMember("cargo").as<ui::Window>();
  init.pos = ui::Point{10, 10};
  init.size = ui::Size{static_cast<int>(770 * nV), static_cast<int>(500 * nV)};
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text("Adressen suchen:"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  dlg->create();
  auto da = dlg->drawingArea();
  da->setColorBG(Value(2));
  da->cargo = Value(rt::ObjectPtr(dlg));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));

  auto browse = std::make_shared<ui::AppBrowse>(da, nullptr, ui::Point{0, 0}, da->clientSize());
  if (rt::lang::variableExists("cFont") && rt::lang::getVariable("cFont").isText())
    browse->setFontCompoundName(rt::lang::getVariable("cFont").text());
  // Its rows on the entry background: without, the dialog's colour shows through the whole list.
  browse->setColorBG(Value(static_cast<double>(ui::color::SysEntryBg)));
  browse->create();
  for (const AddressColumn& c : kAddressColumns)
    for (const char* f : c.fields)
      if (wa.fieldPos(f) > 0) {
        // At least as wide as its heading: "Gruppe" holds two characters.
        const Text heading = Text::fromUtf8(c.heading);
        browse->addField(Text(f), heading, std::max(c.width, static_cast<int>(heading.size())));
        break;
      }

  return runListDialog(dlg, browse);
}

void chooseAndWrite(int caller, WorkArea& target, const Value& cVerskz, const Value& oDlg1, const Value& cFAdr0,
                    const Value& cFAdr1, const Value& cFAdr2, const Value& cFAdr3) {
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");

  // Every target must be a field of the caller's table before anything is shown or written.
  const Value names[] = {cFAdr0, cFAdr1, cFAdr2, cFAdr3};
  for (const Value& n : names) {
    const Text name = n.isText() ? rt::trim(n.text()) : Text();
    if (!target.used() || name.empty() || target.fieldPos(name.toUtf8()) == 0) {
      rt::Error e(rt::ErrorCode::NoVariable,
                  "'" + name.toUtf8() + "' is no field of the selected work area", "KVWAdressen", {n});
      if (!rt::lang::handleError(e)) throw e;
      return;
    }
  }
  const Text key = cVerskz.isText() ? cVerskz.text() : Text();
  const auto write = [&](const Value& name, const Value& v) { putShown(caller, name.text(), v, oDlg1); };
  const auto deceased = [](const char* f) { return rt::db::areas().area(1).fieldGet(rt::db::areas().area(1).fieldPos(f)); };

  if (rt::upper(rt::rTrim(key)) == Text("W")) {
    sv::startup::Satzsp(oDlg1);
    write(cFAdr0, Value(rt::upper(key)));
    write(cFAdr1, Value("zu Hause"));
    write(cFAdr2, deceased("strasse"));
    write(cFAdr3, deceased("plz_ort"));
    return;
  }
  const bool chosen = chooseAddress(key, oDlg1);
  rt::db::areas().select(caller);
  if (!chosen) return;

  if (rt::op::equals(cFAdr0, Value("gkz"))) {
    sv::startup::Satzsp(oDlg1);
    for (const Value& n : names) write(n, addressField("verskz"));
  } else if (rt::op::equals(cFAdr1, Value("preisgr"))) {
    sv::startup::Satzsp(oDlg1);
    write(cFAdr0, addressField("verskz"));
    write(cFAdr1, addressField("preisgr"));
    write(cFAdr2, addressField("abschlag"));
    write(cFAdr3, addressField("zahlbed"));
    const int answer = ui::confirmBox(oDlg1.as<ui::Window>(), Text("Verst: <Ja> / Auftraggeber: <Nein>"),
                                      Text("Verstorbenen-Adresse ändern ?(ESC=keine) ..."), ui::mb::YesNoCancel,
                                      ui::mb::IconWarning, 2);
    if (answer == ui::mb::AnsYes || answer == ui::mb::AnsNo) {
      // The case's own lock when the caller is another table. Left there (Abbrechen), nothing is
      // written: the caller's record is given back unwritten on the way out.
      const bool own = caller != 1;
      WorkArea& best = rt::db::areas().area(1);
      if (own) {
        rt::db::AreaGuard g(1);
        sv::startup::Satzsp(oDlg1);
      }
      const auto toCase = [&](const char* f, const Value& v) { putShown(1, Text(f), v, oDlg1); };
      try {
        // The case and the caller's record are one save: neither is stored without the other.
        rt::db::SaveUnit unit("adressen");
        unit.cover(caller);
        unit.cover(1);
        if (answer == ui::mb::AnsYes) {
          toCase("anrede", Value(Text()));
          toCase("vorname", addressField("name1"));
          toCase("name", addressField("name2"));
          toCase("geb_name", Value(Text()));
          toCase("strasse", addressField("strasse"));
          toCase("plz_ort", addressField("plz_ort"));
        } else {
          toCase("ansp_anr", Value(Text()));
          toCase("ansp_vname", addressField("name1"));
          toCase("ansp_name", addressField("name2"));
          toCase("ansp_bez", Value(Text()));
          toCase("ansp_str", addressField("strasse"));
          toCase("ansp_ort", addressField("plz_ort"));
          toCase("ansp_bankv", addressField("bankv"));
          toCase("ansp_kto", addressField("kto"));
          toCase("ansp_blz", addressField("blz"));
          toCase("ansp_ktoi", addressField("anschr1"));
        }
        best.skip(0);
        target.skip(0);
        unit.commit();
      } catch (...) {
        if (own) best.releaseUnwritten(best.recNo());
        throw;
      }
      if (own) best.unlock(best.recNo());
    }
  } else {
    sv::startup::Satzsp(oDlg1);
    write(cFAdr0, addressField("verskz"));
    write(cFAdr1, addressField("name1"));
    write(cFAdr2, addressField("strasse"));
    write(cFAdr3, addressField("plz_ort"));
  }
}

}  // namespace

void KVWAdressen(const Value& cVerskz, const Value& oDlg1, const Value& cFAdr0, const Value& cFAdr1,
                 const Value& cFAdr2, const Value& cFAdr3) {
  const int caller = rt::db::areas().selected();
  WorkArea& target = rt::db::areas().current();
  // On every way out: the caller's area, its record re-read and its lock released; after a failure
  // without writing again.
  try {
    chooseAndWrite(caller, target, cVerskz, oDlg1, cFAdr0, cFAdr1, cFAdr2, cFAdr3);
  } catch (...) {
    rt::db::areas().select(caller);
    if (target.used()) target.releaseUnwritten(target.recNo());
    throw;
  }
  rt::db::areas().select(caller);
  if (target.used()) {
    target.skip(0);
    target.unlock(target.recNo());
  }
}

void registerAdressen() {
  rt::lang::registerFunction("Plz", [](rt::Args& a) { return Value(Plz(a[0].text(), a[1].text())); });
  rt::lang::registerFunction("KVWAdressen", [](rt::Args& a) {
    KVWAdressen(a[0], a[1], a[2], a[3], a[4], a[5]);
    return Value();
  });
}

}  // namespace sv::cases
