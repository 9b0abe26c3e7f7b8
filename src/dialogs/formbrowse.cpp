// Browses over the form's work area and their columns, built from consecutive description rows:
// one "B", then its "S" and "s" columns in order, then any "K" killers for the first browse.
#include "controls/getcol.h"
#include "controls/mbrowse.h"
#include "dialogs/formrows.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;

namespace {

std::shared_ptr<controls::MBrowse> browseAt(const DialogFF& form, int n) {
  if (!form.BrowseFeld.isArray() || n < 1 || n > static_cast<int>(form.BrowseFeld.arr().size())) return nullptr;
  return form.BrowseFeld.arr()[static_cast<std::size_t>(n - 1)].as<controls::MBrowse>();
}

// The browse that S and s rows extend: the last one built.
std::shared_ptr<controls::MBrowse> lastBrowse(FormBuild& b) {
  auto browse = browseAt(b.form, static_cast<int>(b.form.BFNr.num()));
  if (!browse) FormBuild::skip(Text("keine Liste (Zeile \"B\") davor"));
  return browse;
}

// Numbers below 0 in colour 3; every other value keeps the browse's colours.
Value negativeColours() {
  return Value(rt::makeBlock([](Args& a) -> Value {
    if (a[0].isNumber() && a[0].num() < 0) return Value::array({Value(3), Value()});
    return {};
  }));
}

// FIELD_DEC > 0 colours that column (counted over the browse's columns so far) and shows the
// browse; < 0 only shows it.
void colourAndShow(FormBuild& b, controls::MBrowse& browse) {
  const int dec = static_cast<int>(b.row.num(Col::FieldDec));
  if (dec > 0) {
    if (auto col = browse.getColumn(dec))
      col->colorBlock = negativeColours();
    else
      b.note(Text("Farbmarke nennt Spalte ") + rt::lTrim(rt::str(Value(dec))) + Text(", die Liste hat ") +
             rt::lTrim(rt::str(Value(browse.colCount()))));
  }
  // The rows are read once the walk is over (finishBrowses), with every column there.
  if (dec != 0) browse.show();
}

}  // namespace

void buildBrowse(FormBuild& b) {
  auto area = b.currentArea();
  const Text caption = b.row.text(Col::Text);
  auto browse = std::make_shared<controls::MBrowse>(area, b.owner(), b.label.pos(), b.label.size(),
                                                    rt::ui::presParamsFrom(b.args.pp), true, b.args.area);
  b.keep(b.form.BrowseFeld, b.form.BFNr, Value(browse));
  browse->caption = caption;
  browse->hScroll = true;
  browse->create();
  browse->softTrack = false;
}

void buildFieldColumn(FormBuild& b) {
  auto browse = lastBrowse(b);
  const Text name = boundName(b, b.row.text(Col::FieldName));
  const int width = static_cast<int>(b.row.num(Col::FieldLen));
  const Text heading = b.row.text(Col::Text);
  const Value help = b.helpLink(Col::Brf);
  const int y = fieldOf(b.args.area, name);
  controls::MBrowse::addColumns(browse, Value(), y, width, heading, b.args.area);
  // The empty column stays, so that the later columns keep their numbers.
  if (y == 0)
    b.note(Text("\"") + name + Text("\" ist kein Feld von Arbeitsbereich ") + rt::lTrim(rt::str(Value(b.args.area))) +
           Text(": die Spalte bleibt leer"));
  colourAndShow(b, *browse);
  browse->cargo = Value(Text(" "));
  browse->helpLink = help;
}

void buildEditColumn(FormBuild& b) {
  auto browse = lastBrowse(b);
  const Text name = boundName(b, b.row.text(Col::FieldName));
  const int width = static_cast<int>(b.row.num(Col::FieldLen));
  const Text heading = b.row.text(Col::Text);
  rt::RefPtr ref;
  if (fieldOf(b.args.area, name)) ref = rt::lang::fieldRef(b.args.area, name.view());
  else if (!name.empty() && rt::lang::variableExists(name.view())) ref = rt::lang::variableRef(name.view());
  if (ref) controls::MBrowse::addGetColumns(browse, Value(), ref, width, heading, b.args.area);
  colourAndShow(b, *browse);
  browse->cargo = Value(Text(" "));
}

void buildColumnKiller(FormBuild& b) {
  auto first = browseAt(b.form, 1);
  if (!first) FormBuild::skip(Text("keine Liste (Zeile \"B\") davor"));
  const int y = DialogFF::BrowseSpalte(Value(first), Value(b.row.text(Col::FieldName)));
  if (y == 0) return;
  const Value killer = b.evaluate(b.row.text(Col::Text));
  if (auto col = std::dynamic_pointer_cast<controls::XbpGetColumn>(first->getColumn(y)))
    col->killer = killer.isBlock() ? b.step(killer, {}, nullptr, col->heading) : killer;
}

void finishBrowses(FormBuild& b) {
  const int n = b.form.BrowseFeld.isArray() ? static_cast<int>(b.form.BrowseFeld.arr().size()) : 0;
  for (int i = 1; i <= n; ++i)
    if (auto browse = browseAt(b.form, i); browse && browse->isCreated() && !browse->isDestroyed())
      browse->forceStable();
}

}  // namespace sv::dialogs
