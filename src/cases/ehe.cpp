#include "cases/ehe.h"

#include <initializer_list>
#include <utility>

#include "cases/bestff.h"
#include "cases/caseguard.h"
#include "controls/recordlock.h"
#include "controls/xbpgetcn.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/presentation.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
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

WorkArea& cases() { return rt::db::areas().area(1); }

// A case the spouse's fields can be written to: none on an empty table, past the last, or once
// deleted (the next pack would take what was written with it).
bool caseCurrent() {
  WorkArea& wa = cases();
  return wa.used() && !wa.eof() && !wa.deleted();
}

Value field(const char* name) {
  WorkArea& wa = cases();
  const int pos = wa.fieldPos(name);
  return pos > 0 ? wa.fieldGet(pos) : Value(Text());
}

void put(const char* name, const Value& v) {
  WorkArea& wa = cases();
  const int pos = wa.fieldPos(name);
  if (pos == 0) throw rt::Error(rt::ErrorCode::NoVariable, std::string("field '") + name + "' not in table", "Ehe");
  wa.fieldPut(pos, v);
}

// The runtime's "=": begins with the literal, case counts.
bool is(const char* name, const char* literal) { return rt::op::equals(field(name), Value(literal)); }

void lock(const Value& owner) { sv::startup::Satzsp(owner); }

// Releases the lock of the current record of the selected area.
void unlockCurrent() {
  WorkArea& wa = rt::db::areas().current();
  if (wa.used()) wa.unlock(wa.recNo());
}

// The spouse becomes the client.
void clientFromSpouse() {
  if (is("anrede", "Herr")) {
    put("ansp_anr", Value("Frau"));
    put("ansp_bez", Value("Ehefrau"));
  } else if (is("anrede", "Frau")) {
    put("ansp_anr", Value("Herr"));
    put("ansp_bez", Value("Ehemann"));
  }
  put("ansp_name", field("name"));
  put("ansp_vname", field("eh_vname"));
  put("ansp_str", field("strasse"));
  put("ansp_ort", field("plz_ort"));
}

int ask(const Value& owner, const char* text, const char* title, int buttons) {
  return ui::confirmBox(owner.as<ui::Window>(), Text(text), Text::fromUtf8(title), buttons, ui::mb::IconQuestion);
}

Value firstArea(BestFF& form) { return Value(rt::ObjectPtr(form.area(1))); }

// Whether a button of the spouse dialog may write into the case: there is one, and read afresh
// under its lock it is not deleted (here, or at another workstation while the dialog was open);
// a deleted one is named to the user each time.
bool caseToWrite(const Value& owner) {
  WorkArea& wa = cases();
  return wa.used() && !wa.eof() && caseAlive(owner);
}

}  // namespace

bool Ehe(const Value& oDlg1, const Value& nXsize, const Value& nYsize) {
  WorkArea& wa = rt::db::areas().current();
  wa.skip(0);
  if (caseCurrent() && rt::empty(field("eh_name"))) {
    lock(oDlg1);
    put("eh_name", field("name"));
    put("eh_vname", is("ansp_bez", "Ehe") ? field("ansp_vname") : Value(Text()));
    put("eh_gebn", Value(Text()));
    put("eh_str", field("strasse"));
    put("eh_ort", field("plz_ort"));
    put("eh_gebd", Value(rt::Date{}));
    unlockCurrent();
  }
  Ehedialog(oDlg1, Value("Ehe-Partner :"), nXsize, nYsize);
  return true;
}

bool Ehedialog(const Value& oDlg1, const Value& cTitle, const Value& nXsize, const Value& nYsize) {
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  privates.declare("oXbp1");
  const double nV = sv::dialogs::screenScale();
  const int w = static_cast<int>(nXsize.num()), h = static_cast<int>(nYsize.num());
  auto caller = oDlg1.as<ui::Window>();
  const ui::Size around = caller ? caller->currentSize() : ui::appDesktop()->clientSize();

  sv::dialogs::OZDialog::Init init;
  init.parent = ui::appDesktop();
  if (caller) init.owner = caller->cargo.as<ui::Window>();
  init.pos = ui::Point{(around.w - w) / 2, (around.h - h + 20) / 2};
  init.size = ui::Size{w, h};
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->setTitle(cTitle.isText() ? cTitle.text() : Text());
  dlg->taskList = true;
  dlg->minButton = false;
  dlg->maxButton = false;
  dlg->create();
  bool closed = false;
  dlg->setSlot("close", Value(rt::makeBlock([&closed](rt::Args&) {
                 closed = true;
                 return Value();
               })));
  auto da = dlg->drawingArea();
  da->cargo = Value(rt::ObjectPtr(dlg));
  // The dialog's face: the window below never shows in its empty parts.
  da->setColorBG(Value(static_cast<double>(rt::ui::color::SysDialogBg)));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));

  sv::dialogs::FormArgs a;
  a.parent = da;
  a.owner = dlg;
  a.pos = Value::array({Value(0), Value(0)});
  a.size = Value::array({Value(w), Value(h - 35 * nV)});
  a.nBz = 25 * nV;
  a.desc = Text("s_best");
  a.from = 500;
  a.to = 999;
  a.area = 1;
  auto form = BestFF::make(a);
  const std::uint32_t shown = cases().used() ? cases().recNo() : 0;
  form->create(a);
  // Its lists settle on a row they can show, another case when the one on screen is deleted: the
  // dialog stays on the case it was opened over.
  if (cases().used() && cases().recNo() != shown) cases().goTo(shown);
  // Without a current case the entries take no typing, as the case window's.
  form->holdEntriesWithoutRecord();
  for (const Value& c : form->editControls.arr()) dlg->addEditControl(c.object());

  dlg->setModalState(ui::modal::Application);
  auto controller = std::make_shared<sv::controls::XbpGetController>(dlg);
  controller->create();
  controller->read(Value(), Value(false));
  dlg->invalidateRect();

  // Every entry of the dialog into the case record, under its lock.
  const auto writeAll = [&] {
    if (!caseCurrent()) return;
    lock(Value(rt::ObjectPtr(da)));
    // Taking the lock read the case afresh: deleted at another workstation meanwhile, it takes
    // nothing. What was typed is dropped with one word, and the dialog closes all the same.
    if (!caseCurrent()) {
      WorkArea& wa = cases();
      const std::uint32_t rec = wa.recNo();
      wa.releaseUnwritten(rec);
      bool typed = false;
      for (const rt::ObjectPtr& o : dlg->editControls())
        if (o->hasMember("changed") && o->getMember("changed").logical()) {
          typed = true;
          rt::Args none;
          o->callMethod("undo", none);
        }
      if (typed) sv::controls::tellDeleted(1, rec);
      return;
    }
    // Each entry stores through its own class (a date entry reads its picture); one that fails goes
    // to the error handler and the others are written all the same.
    for (const rt::ObjectPtr& o : dlg->editControls())
      if (o->hasMethod("getData"))
        rt::lang::guarded([&o] {
          rt::Args none;
          return o->callMethod("getData", none);
        });
    WorkArea& wa = rt::db::areas().current();
    if (wa.used()) wa.commit();
    unlockCurrent();
  };
  ui::OwnLoop loop(dlg);
  for (;;) {
    const ui::AppEventRecord e = loop.next();
    if (e.event == ui::ev::Keyboard) {
      const int k = static_cast<int>(e.mp1.num());
      const bool onButton = k == ui::key::Enter && e.obj && e.obj->isDerivedFrom("XbpPushButton");
      if (onButton || k == ui::key::Esc || k == ui::key::F10 || k == ui::key::PgDn) {
        writeAll();
        // Enter on a button presses it (our buttons take only Space themselves); it acts on the
        // activate, so the close comes after that.
        if (onButton) ui::postAppEvent(ui::ev::Activate, {}, {}, e.obj);
        ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
      }
    }
    loop.dispatch(e);
    if (e.event == ui::ev::Close && (!e.obj || e.obj == dlg)) break;
  }
  controller->destroy();
  dlg->setModalState(ui::modal::None);
  // Neither the spouse form nor its dialog may stay among the case table's clients.
  form->destroy();
  cases().deregisterClient(form);
  cases().deregisterClient(dlg);
  dlg->destroy();
  return true;
}

Value Ansprech(const Value& oDlg1) {
  WorkArea& wa = rt::db::areas().current();
  wa.skip(0);
  if (!caseToWrite(oDlg1)) return Value(false);
  // Without a spouse there is nothing to copy: the client would become the deceased's surname
  // with an empty first name.
  if (rt::empty(field("eh_name")) && rt::empty(field("eh_vname"))) return Value(false);
  if (!rt::empty(field("ansp_bez")) &&
      ask(oDlg1, "Ist Ansprechpartner = Ehepartner?", "Ansprechpartner ändern", ui::mb::YesNo) != ui::mb::AnsYes)
    return Value(false);
  lock(oDlg1);
  clientFromSpouse();
  wa.skip(0);
  unlockCurrent();
  return Value();
}

void AnsprechPartner(BestFF& form) {
  const Value owner = firstArea(form);
  if (!caseToWrite(owner)) return;
  if (ask(owner, "Ist Ansprechpartner = Ehepartner?", "Ansprechpartner ändern", ui::mb::YesNoCancel) !=
      ui::mb::AnsYes)
    return;
  lock(owner);
  clientFromSpouse();
  unlockCurrent();
}

void EhePartner(BestFF& form) {
  const Value owner = firstArea(form);
  if (!caseToWrite(owner)) return;
  const int answer = ask(owner, "Ist Ehepartner = Ansprechpartner?", "Ehepartner ändern", ui::mb::YesNoCancel);
  lock(owner);
  if (answer == ui::mb::AnsYes) {
    for (const auto& [to, from] : {std::pair{"eh_telp", "ansp_telp"}, {"eh_anr", "ansp_anr"}, {"eh_name", "ansp_name"},
                                   {"eh_vname", "ansp_vname"}, {"eh_str", "ansp_str"}, {"eh_ort", "ansp_ort"}})
      put(to, field(from));
  } else if (answer == ui::mb::AnsNo) {
    if (is("anrede", "Herr")) put("eh_anr", Value("Frau"));
    else if (is("anrede", "Frau")) put("eh_anr", Value("Herr"));
    put("eh_name", field("name"));
    put("eh_str", field("strasse"));
    put("eh_ort", field("plz_ort"));
  }
  unlockCurrent();
}

Value Anschrift(const Value& nA) {
  const double n = nA.isNumber() ? nA.num() : 0;
  if (n == 5 || n == 12) {
    rt::db::WorkArea* wa = rt::db::areas().find(static_cast<int>(n));
    rt::Array lines;
    for (const char* f : {"name1", "name2", "strasse", "plz_ort"}) {
      const int pos = wa && wa->used() ? wa->fieldPos(f) : 0;
      lines.push_back(pos > 0 ? wa->fieldGet(pos) : Value(Text()));
    }
    return Value::array(std::move(lines));
  }
  return Value::array({field("ansp_anr"), Value(rt::rTrim(field("ansp_vname").text()) + Text(" ") + field("ansp_name").text()),
                       field("ansp_str"), field("ansp_ort")});
}

void addSpouseMethods(rt::ClassInfo& c) {
  c.method<BestFF>("AnsprechPartner", [](BestFF& f, rt::Args&) {
    AnsprechPartner(f);
    return f.self();
  });
  c.method<BestFF>("EhePartner", [](BestFF& f, rt::Args&) {
    EhePartner(f);
    return f.self();
  });
  c.method<BestFF>("Anschrift", [](BestFF&, rt::Args& a) { return Anschrift(a[0]); });
}

void registerEhe() {
  using rt::lang::registerFunction;
  registerFunction("Ehe", [](rt::Args& a) { return Value(Ehe(a[0], a[1], a[2])); });
  registerFunction("Ehedialog", [](rt::Args& a) { return Value(Ehedialog(a[0], a[1], a[2], a[3])); });
  registerFunction("Ansprech", [](rt::Args& a) { return Ansprech(a[0]); });
}

}  // namespace sv::cases
