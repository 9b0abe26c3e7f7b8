// The appointments dialog: the search row, the form of s_term rows 1-299 over work area 9, its own
// event loop, and the new and delete buttons' functions.
#include "cases/termin.h"

#include "cases/terminshared.h"
#include "controls/datalink.h"
#include "controls/mpbutton.h"
#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/tooltip.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace sv::cases {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
using sv::dialogs::OZDialog;
namespace db = rt::db;
namespace ui = rt::ui;

namespace termin {

double publicNumber(std::string_view name, double fallback) {
  if (!rt::lang::variableExists(name)) return fallback;
  const Value v = rt::lang::getVariable(name);
  return v.isNumber() ? v.num() : fallback;
}

double scale() { return publicNumber("nV", ui::appDesktop()->clientSize().w / 800.0); }

std::shared_ptr<OZDialog> callerDialog(const Value& oDlg1) {
  if (!oDlg1.isObject() || !oDlg1.object()->hasMember("cargo")) return nullptr;
  return oDlg1.object()->getMember("cargo").as<OZDialog>();
}

ui::WindowPtr callerOwner(const Value& oDlg1) {
  if (!oDlg1.isObject() || !oDlg1.object()->hasMember("cargo")) return nullptr;
  return oDlg1.object()->getMember("cargo").as<ui::Window>();
}

void restoreFocus(const ui::WindowPtr& w) {
  if (w && w->isCreated() && !w->isDestroyed()) ui::setAppFocus(w);
}

Text textVariable(std::string_view name) {
  if (!rt::lang::variableExists(name)) return {};
  const Value v = rt::lang::getVariable(name);
  return v.isText() ? v.text() : Text();
}

void openTerm(const Text& table, int controlling) {
  Args open{Value(table), Value(), Value(Text("S"))};
  rt::lang::callFunction("DBaufmachen", open);
  db::WorkArea& wa = db::areas().current();
  if (!wa.used()) return;
  wa.ordListClear();
  wa.ordListAdd(db::indexPath("xterm"));
  wa.ordListAdd(db::indexPath("xaufterm"));
  wa.ordSetFocus(controlling);
}

}  // namespace termin

// ---------------------------------------------------------------- TerminFF

std::shared_ptr<TerminFF> TerminFF::make(const FormArgs& a) {
  auto f = std::make_shared<TerminFF>();
  f->init(a);
  return f;
}

DialogFF& TerminFF::init(const FormArgs& a) {
  FormBase::init(a);  // BEArea {oParent}, BENr 1, VArea nA
  Fancy = rt::lang::variableExists("cTermBM") ? rt::lang::getVariable("cTermBM") : Value(Text());
  return *this;
}

DialogFF& TerminFF::create(const FormArgs& a) {
  // The build registers the form with the area selected when it starts.
  db::AreaGuard area(a.area);
  return DialogFF::create(a);
}

void TerminFF::notify(int event, const Value& mp1, const Value&) {
  if (followsMove(event, mp1)) refreshBrowses();
}

const rt::ClassInfo& TerminFF::staticClassInfo() {
  static rt::ClassInfo* info = new rt::ClassInfo("TerminFF", &DialogFF::staticClassInfo());
  return *info;
}

// ---------------------------------------------------------------- TerminEingabe

namespace {

// A label of the search row.
void searchLabel(const ui::WindowPtr& parent, ui::Point pos, ui::Size size, const char* caption, int help) {
  auto label = std::make_shared<ui::Static>(parent, nullptr, pos, size);
  label->setCaption(Value(Text(caption)));
  label->clipSiblings = true;
  label->options = ui::textopt::Right | ui::textopt::VCenter;
  label->helpLink = Value(sv::dialogs::MagicHelpLabel::make(Value(help)));
  label->create();
}

Value focusBlock(const char* function) {
  return Value(rt::makeBlock([function](Args& a) {
    Args call{a[2]};
    return rt::lang::callFunction(function, call);
  }));
}

// A search entry of the search row, bound to a value of TerminEingabe's own.
std::shared_ptr<sv::controls::XbpGet> searchEntry(const ui::WindowPtr& parent, ui::Point pos, ui::Size size,
                                                  const rt::RefPtr& place, int help) {
  const ui::PresParams pp{{ui::pp::Bg, Value(-47)}};
  auto entry = std::make_shared<sv::controls::XbpGet>(parent, nullptr, pos, size, pp);
  entry->clipSiblings = true;
  entry->setBufferLength(10);
  entry->setSlot("setInputFocus", focusBlock("HiliteSle"));
  entry->setSlot("killInputFocus", focusBlock("DeHiliteSle"));
  entry->group = 2;
  entry->dataLink = Value(sv::controls::link::reference(place));
  entry->helpLink = Value(sv::dialogs::MagicHelpLabel::make(Value(help)));
  entry->create();
  return entry;
}

// The button at a place of the form's DruckKnopf list; nullptr when the form has fewer.
ui::WindowPtr button(const DialogFF& form, std::size_t n) {
  if (!form.DruckKnopf.isArray() || form.DruckKnopf.arr().size() < n) return nullptr;
  return form.DruckKnopf.arr()[n - 1].as<ui::Window>();
}

}  // namespace

bool TerminEingabe(const Value& oDlg1) {
  const auto focusBefore = ui::appFocus();
  const int areaBefore = db::areas().selected();
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oTEDA", "oSle0", "oSle"}) privates.declare(name);
  const auto cTx = sv::controls::link::ownPlace(Value(rt::padR(Value(Text()), 20)));
  const auto dDatum = sv::controls::link::ownPlace(Value(rt::Date{}));

  db::areas().select(kTermArea);
  termin::openTerm(Text("Term"), 1);
  db::WorkArea& term = db::areas().area(kTermArea);
  if (!term.used()) {
    db::areas().select(areaBefore);
    termin::restoreFocus(focusBefore);
    return true;
  }
  term.goTop();

  const double nV = termin::scale();
  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = termin::callerOwner(oDlg1);
  init.pos = ui::Point{10, static_cast<int>(30 * nV)};
  init.size = ui::Size{static_cast<int>(770 * nV), static_cast<int>(500 * nV)};
  auto dlg = OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text::fromUtf8("Eingabe/Änderung von Terminen"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  dlg->create();  // a client of work area 9, which is selected
  dlg->setInputFocusToSelf();

  auto da = dlg->drawingArea();
  da->setColorBG(Value(-255));
  da->cargo = Value(rt::ObjectPtr(dlg));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));
  rt::lang::setVariable("oTEDA", Value(rt::ObjectPtr(da)));
  rt::lang::setVariable("nSBy", Value(45));
  rt::lang::setVariable("nSEy", Value(45));
  rt::lang::setVariable("cArtLei", Value(Text()));

  const int y = static_cast<int>(255 * nV);
  const ui::Size labelSize{static_cast<int>(50 * nV), static_cast<int>(25 * nV)};
  const ui::Size entrySize{static_cast<int>(80 * nV), static_cast<int>(25 * nV)};
  searchLabel(da, {static_cast<int>(5 * nV), y}, labelSize, "Text:", 490);
  auto oSle0 = searchEntry(da, {static_cast<int>(60 * nV), y}, entrySize, cTx, 490);
  rt::lang::setVariable("oSle0", Value(rt::ObjectPtr(oSle0)));
  dlg->addEditControl(oSle0);
  searchLabel(da, {static_cast<int>(150 * nV), y}, labelSize, "Datum:", 491);
  auto oSle = searchEntry(da, {static_cast<int>(210 * nV), y}, entrySize, dDatum, 491);
  rt::lang::setVariable("oSle", Value(rt::ObjectPtr(oSle)));
  dlg->addEditControl(oSle);

  FormArgs fa;
  fa.parent = da;
  fa.owner = dlg;
  fa.pos = Value::array({Value(330 * nV), Value(0)});
  fa.size = Value::array({Value(440 * nV), Value(475 * nV)});
  fa.nBz = termin::publicNumber("nBz", 25 * nV);
  fa.desc = Text("s_term");
  fa.from = 1;
  fa.to = 299;
  fa.area = kTermArea;
  auto form = TerminFF::make(fa);
  form->create(fa);
  if (form->editControls.isArray())
    for (const Value& c : form->editControls.arr())
      if (c.isObject()) dlg->addEditControl(c.object());

  dlg->setModalState(ui::modal::Application);
  auto controller = std::make_shared<sv::controls::XbpGetController>(dlg);
  controller->create();
  controller->read(Value(), Value(false));
  dlg->initShortCuts(dlg);
  dlg->invalidateRect();

  for (;;) {
    const ui::AppEventRecord e = ui::appEvent();
    if (e.event == ui::ev::Keyboard && e.mp1.isNumber()) {
      const int key = static_cast<int>(e.mp1.num());
      if (key == ui::key::Enter) {
        // Enter in a search entry starts its search button; the entry then moves the focus on.
        ui::WindowPtr target;
        if (e.obj && e.obj == oSle0) target = button(*form, 9);
        else if (e.obj && e.obj == oSle) target = button(*form, 8);
        if (target) ui::postAppEvent(ui::ev::Activate, {}, {}, target);
      } else if (key == ui::key::Esc) {
        ui::postAppEvent(ui::ev::Close);
      } else if (key == ui::key::F1) {
        Args notes{Value(termin::textVariable("cDatver") + Text("f1_AE.dbf")), Value(Text("Bedienungshinweise")),
                   Value(rt::ObjectPtr(da)), Value(680 * nV), Value(460 * nV)};
        rt::lang::callFunction("Modaldialog", notes);
      } else if (key == ui::key::F10) {
        rt::lang::setVariable("lEinfg", Value(false));
        ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
      }
    }
    ui::dispatchAppEvent(e);
    if (e.event == ui::ev::Close && (!e.obj || e.obj == dlg || e.obj == da)) break;
  }

  dlg->setModalState(ui::modal::None);
  if (!controller->isDestroyed()) controller->destroy();
  form->destroy();  // leaves the client list of area 9
  dlg->destroy();
  termin::restoreFocus(focusBefore);
  db::areas().area(kTermArea).close();
  db::areas().select(areaBefore);
  return true;
}

// ---------------------------------------------------------------- TerminNeu, TerminEntf

namespace {

// The entry of the appointments form that shows datum: the control the form engine named with the
// field's number, else the edit control bound to the field.
ui::WindowPtr dateEntry(const Value& oDlg1, int fieldPos) {
  auto w = oDlg1.as<ui::Window>();
  if (!w) return nullptr;
  if (auto parent = w->parent())
    if (auto named = parent->childFromName(Value(fieldPos))) return named;
  auto dlg = termin::callerDialog(oDlg1);
  if (!dlg) return nullptr;
  for (const auto& c : dlg->editControls()) {
    auto entry = std::dynamic_pointer_cast<ui::Window>(c);
    if (entry && entry->cargo.isText() && rt::upper(rt::allTrim(entry->cargo.text())).bytes() == "DATUM")
      return entry;
  }
  return nullptr;
}

}  // namespace

bool TerminNeu(const Value& oDlg1) {
  db::AreaGuard area(kTermArea);
  db::WorkArea& term = db::areas().current();
  if (!term.used()) return true;
  if (!term.append() && !term.append()) {
    // The user would otherwise type over an existing appointment as if it were the new one.
    Args say{Value(Text("Neuer Termin kann z.Zt. nicht angelegt werden!"))};
    rt::lang::callFunction("ModalFen", say);
    return true;
  }
  term.goTop();
  term.skip(0);
  if (auto entry = dateEntry(oDlg1, term.fieldPos("datum")); entry && entry->isCreated() && !entry->isDestroyed())
    ui::setAppFocus(entry);
  return true;
}

bool TerminEntf(const Value& oDlg1) {
  const int answer = ui::confirmBox(oDlg1.as<ui::Window>(), Text::fromUtf8("Soll der Datensatz gelöscht werden?"),
                                    Text::fromUtf8("Datensatz löschen"), ui::mb::YesNo, ui::mb::IconQuestion);
  if (answer != ui::mb::AnsYes) return true;
  db::AreaGuard area(kTermArea);
  db::WorkArea& term = db::areas().current();
  if (!term.used() || term.eof()) return true;
  Args lock{rt::lang::variableExists("oCB") ? rt::lang::getVariable("oCB") : Value()};
  rt::lang::callFunction("Satzsp", lock);
  term.deleteRecord();
  term.commit();
  term.skip(-1);
  return true;
}

// ---------------------------------------------------------------- registration

void registerTermine() {
  rt::lang::registerClass(
      "TerminFF", [](Args& a) -> rt::ObjectPtr { return TerminFF::make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
  rt::lang::registerFunction("TerminEingabe", [](Args& a) { return Value(TerminEingabe(a[0])); });
  rt::lang::registerFunction("TerminNeu", [](Args& a) { return Value(TerminNeu(a[0])); });
  rt::lang::registerFunction("TerminEntf", [](Args& a) { return Value(TerminEntf(a[0])); });
  rt::lang::registerFunction("TerminSuch", [](Args& a) { return Value(TerminSuch(a[0], a[1])); });
  rt::lang::registerFunction("TerminEintrag", [](Args& a) {
    TerminEintrag(a, Layout::OrderFirst);
    return Value();
  });
  rt::lang::registerFunction("TerminEintragZ", [](Args& a) {
    TerminEintrag(a, Layout::TimeFirst);
    return Value();
  });
}

}  // namespace sv::cases
