#include "dialogs/mwin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/mget.h"
#include "controls/mpbutton.h"
#include "dialogs/dialogff.h"
#include "dialogs/formbuild.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::dialogs {

using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
namespace db = rt::db;

namespace {

// The runtime's Int(): towards zero.
int Int(double v) { return static_cast<int>(std::trunc(v)); }

// Placed as a program text places a window: the nearest pixel, halves away from zero.
Point at(double x, double y) { return rt::ui::pointFrom(Value::array({Value(x), Value(y)})); }

// Assigns a variable only when a caller declared it: the window creates none.
void setIfDeclared(const std::string& name, const Value& v) {
  if (rt::lang::variableExists(name)) rt::lang::setVariable(name, v);
}

OZDialog::Init baseInit(const MWin::Args& a) {
  OZDialog::Init i;
  i.parent = a.parent;
  i.owner = a.owner;
  i.pos = a.pos;
  i.size = a.size;
  i.visible = false;  // shown by CREATE
  return i;
}

}  // namespace

// ---------------------------------------------------------------- arguments

MWin::Args MWin::Args::fromArgs(const rt::Args& a) {
  Args m;
  m.parent = rt::ui::argWindow(a, 0);
  m.owner = rt::ui::argWindow(a, 1);
  if (a[2].isArray()) m.pos = rt::ui::pointFrom(a[2]);
  m.size = rt::ui::sizeFrom(a[3]);
  m.pp = a[4];
  m.desc = a[6].isText() ? a[6].text() : Text();
  m.from = a[7].num();
  m.to = a[8].num();
  m.title = a[9].isText() ? a[9].text() : Text();
  m.controls = a[10].isArray() ? a[10] : Value::array();
  return m;
}

// ---------------------------------------------------------------- INIT

MWin::MWin(const Args& a) : OZDialog(baseInit(a)), args_(a) {
  if (!args_.controls.isArray()) args_.controls = Value::array();
  setTitle(args_.title);
  taskList = true;
  minButton = false;
  maxButton = false;
}

std::shared_ptr<MWin> MWin::make(const Args& a) {
  auto w = std::make_shared<MWin>(a);
  w->init();
  return w;
}

void MWin::init() {
  const int selected = db::areas().selected();
  // Made now, with the caller's area selected: the window binds to it, as the base dialog does.
  OZDialog::create();
  auto da = drawingArea();
  setIfDeclared("oCB", Value(da));
  try {
    if (!rt::trim(args_.desc).empty())
      buildRows();
    else
      buildOk();
  } catch (...) {
    db::areas().select(selected);
    throw;
  }
  db::areas().select(selected);
  if (!skipped_.empty()) reportSkippedRows(skipped_);
}

void MWin::buildRows() {
  const double nV = screenScale();
  const double nBo = args_.size.h - 50;
  const double nBz = Int(25 * nV);
  // The mode's name is no table: the rows always come from the case window's description.
  const Text name("s_best");
  auto da = drawingArea();
  const rt::ui::PresParams entryPP{{rt::ui::pp::Bg, Value(static_cast<double>(rt::ui::color::SysEntryBg))}};

  const int sb = [&] {
    try {
      if (db::useArea(true, "", descriptionFile(name), "sb", true, true)) return db::areas().selected();
      skipped_.push_back({name + Text(": Bildschirmbeschreibung kann nicht geöffnet werden (gesperrt)"), true});
    } catch (const rt::Error& e) {
      skipped_.push_back({name + Text(": Bildschirmbeschreibung kann nicht geöffnet werden: ") +
                              rt::ui::errorText(e),
                          true});
    }
    return 0;
  }();
  if (!sb) return;
  struct CloseDescription {
    int area;
    ~CloseDescription() {
      if (db::WorkArea* wa = db::areas().find(area); wa && wa->used()) wa->close();
    }
  } closeDescription{sb};

  // The rows in range, in the order of the key text Str(FIELD_POS,3,0), equal keys by record
  // number; ordered in memory, so no index file is shared between workstations.
  db::WorkArea& wa = db::areas().area(sb);
  std::array<int, static_cast<std::size_t>(Col::Count)> colPos{};
  for (std::size_t i = 0; i < colPos.size(); ++i) colPos[i] = wa.fieldPos(columnName(static_cast<Col>(i)));
  const int posCol = colPos[static_cast<std::size_t>(Col::FieldPos)];
  const int typeCol = colPos[static_cast<std::size_t>(Col::FieldType)];
  if (!posCol || !typeCol) {
    skipped_.push_back({name + Text(": Spalte ") + Text(posCol ? "FIELD_TYPE" : "FIELD_POS") + Text(" fehlt"), true});
    return;
  }
  struct Row {
    std::string key;
    double pos;
    std::uint32_t recno;
  };
  std::vector<Row> rows;
  for (wa.goTop(); !wa.eof(); wa.skip(1)) {
    const double pos = wa.fieldGet(posCol).num();
    if (pos < args_.from || pos > args_.to) continue;
    rows.push_back({rt::str(Value(pos), 3, 0).bytes(), pos, wa.recNo()});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });

  DescRow row;
  for (const Row& r : rows) {
    db::areas().select(sb);
    if (!wa.used()) break;
    Text kind;
    try {
      wa.goTo(r.recno);
      row.recno = r.recno;
      for (std::size_t i = 0; i < colPos.size(); ++i) {
        row.present[i] = colPos[i] != 0;
        row.values[i] = colPos[i] ? wa.fieldGet(colPos[i]) : Value();
      }
      // Kinds are compared as stored, case and all.
      kind = row.rawText(Col::FieldType);
      const auto scaled = [&](Col c) { return Int(row.num(c) * nV); };
      if (kind == Text("S") || kind == Text("P")) {
        const Point pos{scaled(Col::Spat), scaled(Col::Zeit)};
        const Size size{scaled(Col::Brt), scaled(Col::Hot)};
        if (kind == Text("S")) {
          auto box = std::make_shared<controls::MStatic>(da, da, pos, size, args_.pp, true, Value(2),
                                                         Value(row.text(Col::Text)));
          box->create();
          if (nV <= 1) box->setFontCompoundName(Text("6.Arial"));
        } else {
          controls::MPButton::Init b;
          b.parent = da;
          // The window owns its buttons: its edit list is empty, so the write-back and reload
          // around a program change nothing, and OK closes this window alone.
          b.dialog = self();
          b.closeTarget = selfWindow();
          b.pos = pos;
          b.size = size;
          b.program = row.text(Col::Text);
          b.caption = row.text(Col::FieldName);
          auto button = std::make_shared<controls::MPButton>(b);
          setIfDeclared("oXbp" + rt::lTrim(rt::str(Value(row.num(Col::FieldDec)))).toUtf8(), Value(button));
          button->create();
        }
        continue;
      }
      // A memo or an entry over a field of work area 1, one row height per line from the top.
      Text field = row.text(Col::FieldName);
      if (kind != Text("M") && rt::left(field, 1) == Text("&")) {
        const Value v = rt::lang::evaluate(rt::subStr(field, 2));
        field = v.isText() ? rt::trim(v.text()) : Text();
      }
      db::WorkArea* one = db::areas().find(1);
      const int y = one && one->used() ? one->fieldPos(field.toUtf8()) : 0;
      if (y == 0 && rt::trim(field).empty()) FormBuild::skip(Text("kein Feldname"));
      if (y == 0) FormBuild::skip(Text("Feld ") + field + Text(" gibt es in Arbeitsbereich 1 nicht"));
      controls::EntryArgs e;
      e.parent = da;
      e.pos = at(scaled(Col::Spaf), nBo + nBz - row.num(Col::Zeif) * nBz);
      e.size = {scaled(Col::Brf), scaled(Col::Hof)};
      e.pp = entryPP;
      e.field = y;
      e.label = Value(row.text(Col::Text));
      e.labelPos = at(scaled(Col::Spat), nBo + nBz - row.num(Col::Zeit) * nBz);
      e.labelSize = {scaled(Col::Brt), scaled(Col::Hot)};
      e.area = Value(1);
      std::shared_ptr<rt::ui::Window> control;
      if (kind == Text("M")) {
        control = std::make_shared<controls::MMle>(e);
      } else {
        e.length = static_cast<int>(row.num(Col::FieldLen));
        e.tabStop = row.logical(Col::TabStop);
        e.picture = Value(row.text(Col::ZahlForm));
        // Made with the description standing on this row: a "U" row stores upper case.
        control = std::make_shared<controls::MGetX>(e);
      }
      control->create();
      control->setName(Value(y));
      args_.controls.arr().push_back(Value(control));
    } catch (const RowSkip& s) {
      skipped_.push_back({name + Text(": Zeile ") + rt::lTrim(rt::str(Value(r.pos))) + Text(" (") + rt::trim(kind) +
                              Text(") übersprungen: ") + s.reason,
                          false});
    } catch (const rt::Error& e) {
      skipped_.push_back({name + Text(": Zeile ") + rt::lTrim(rt::str(Value(r.pos))) + Text(" (") + rt::trim(kind) +
                              Text(") übersprungen: ") + rt::ui::errorText(e),
                          false});
    }
  }
}

void MWin::buildOk() {
  auto da = drawingArea();
  ok_ = std::make_shared<rt::ui::PushButton>(da, nullptr, Point{args_.size.w / 2 - 36, 20}, Size{72, 24});
  ok_->setCaption(Value(Text("OK")));
  ok_->tabStop = true;
  ok_->group = 2;
  std::weak_ptr<Object> weak = weak_from_this();
  ok_->setSlot("activate", Value(rt::makeBlock([weak](rt::Args&) -> Value {
                 if (auto self = std::static_pointer_cast<MWin>(weak.lock()); self && self->isAlive()) self->confirm();
                 return {};
               })));
  ok_->create();
}

// ---------------------------------------------------------------- OK and CREATE

void MWin::confirm() {
  db::WorkArea& wa = db::areas().current();
  rt::Args lockArgs{Value(drawingArea())};
  rt::lang::callFunction("Satzsp", lockArgs);
  try {
    // The locks go on every way out; after a failed write without writing again.
    db::ScopedLock lock(wa, std::nullopt, wa.used());
    db::gatherRecord(wa, args_.controls.arr());
    lock.unlock();
  } catch (rt::Error& e) {
    // The window stays open with what was typed.
    if (!rt::lang::handleError(e)) throw;
    return;
  }
  rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, self());
}

void MWin::create() {
  OZDialog::create();
  if (showOnCreate_) show();
}

const rt::ClassInfo& MWin::staticClassInfo() {
  static const rt::ClassInfo info = [] {
    rt::ClassInfo c("MWin", &OZDialog::staticClassInfo());
    // CREATE(oDlg1, oDlg2, aPos, ASize, aPP, lVisible): the window made in INIT, placed and shown.
    c.method<MWin>("create", [](MWin& w, rt::Args& a) {
      if (a[2].isArray()) w.setPos(rt::ui::pointFrom(a[2]));
      if (a[3].isArray()) w.setSize(rt::ui::sizeFrom(a[3]));
      for (const auto& [id, v] : rt::ui::presParamsFrom(a[4])) w.setPresParam(id, v);
      w.showOnCreate_ = rt::ui::argBool(a, 5, true);
      w.create();
      return Value(w.self());
    });
    return c;
  }();
  return info;
}

void registerRecordEditWindow() {
  rt::lang::registerClass("MWin", [](rt::Args& a) -> rt::ObjectPtr { return MWin::make(MWin::Args::fromArgs(a)); });
}

}  // namespace sv::dialogs
