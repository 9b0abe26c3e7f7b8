#include "dialogs/recordeditor.h"

#include <cmath>
#include <utility>

#include "common/names.h"
#include "controls/datalink.h"
#include "controls/recordlock.h"
#include "dialogs/endtyping.h"
#include "dialogs/tooltip.h"
#include "rt/db/db.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/errors.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

void registerFormClass(const char* name, std::shared_ptr<DialogFF> (*make)(const FormArgs&)) {
  rt::lang::registerClass(
      name, [make](Args& a) -> rt::ObjectPtr { return make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
}

void registerEditorFunctions(const EditorFunctions& f) {
  const std::string name = f.name;
  rt::lang::registerFunction(name + "Eingabe", [e = f.eingabe](Args& a) { return Value(e(a[0])); });
  rt::lang::registerFunction(name + "Neu", [n = f.neu](Args& a) { return Value(n(a[0])); });
  rt::lang::registerFunction(name + "Entf", [d = f.entf](Args& a) { return Value(d(a[0])); });
  rt::lang::registerFunction(name + "Such", [s = f.such](Args& a) { return Value(s(a[0], a[1])); });
}

double publicNumber(std::string_view name, double fallback) {
  if (!rt::lang::variableExists(name)) return fallback;
  const Value v = rt::lang::getVariable(name);
  return v.isNumber() ? v.num() : fallback;
}

Text publicText(std::string_view name) {
  if (!rt::lang::variableExists(name)) return {};
  const Value v = rt::lang::getVariable(name);
  return v.isText() ? v.text() : Text();
}

ui::WindowPtr callerOwner(const Value& oDlg1) {
  if (!oDlg1.isObject() || !oDlg1.object()->hasMember("cargo")) return nullptr;
  return oDlg1.object()->getMember("cargo").as<ui::Window>();
}

std::shared_ptr<OZDialog> callerDialog(const Value& oDlg1) {
  if (!oDlg1.isObject() || !oDlg1.object()->hasMember("cargo")) return nullptr;
  return oDlg1.object()->getMember("cargo").as<OZDialog>();
}

namespace {

// The focus given to an entry by the program: the controller moves on from there as well, or a
// Tab would go on from the entry it saw last (the search row, after a search).
void focusEntry(const ui::WindowPtr& w) {
  ui::setAppFocus(w);
  if (auto get = std::dynamic_pointer_cast<sv::controls::XbpGet>(w)) get->becomeCurrent();
}

}  // namespace

void restoreFocus(const ui::WindowPtr& w) {
  if (w && w->isCreated() && !w->isDestroyed()) focusEntry(w);
}

bool startNewRecord(int area) {
  db::AreaGuard guard(area);
  db::WorkArea& wa = db::areas().current();
  if (!wa.used() || sv::controls::tellReadOnly(db::areas().selected(), true)) return false;
  try {
    wa.beginNew();
  } catch (const rt::Error& e) {
    // The record shown before, typed into, could not be written: it stays shown with the typing.
    ui::confirmBox(ui::appFocus(), Text("Der Datensatz wurde nicht gespeichert: ") + ui::errorText(e) +
                                       Text(" Das Eingegebene bleibt im Fenster."),
                   Text("A C H T U N G !"), ui::mb::Ok, ui::mb::IconWarning);
    return false;
  }
  return true;
}

bool deleteShownRecord(const Value& oDlg1, int area, int thenSkip) {
  const int answer = ui::confirmBox(oDlg1.as<ui::Window>(), Text::fromUtf8("Soll der Datensatz gelöscht werden?"),
                                    Text::fromUtf8("Datensatz löschen"), ui::mb::YesNo, ui::mb::IconQuestion);
  if (answer != ui::mb::AnsYes) return false;
  db::AreaGuard guard(area);
  db::WorkArea& wa = db::areas().current();
  if (!wa.used() || wa.eof()) return false;
  if (wa.isNew()) {
    // Never stored: it only goes; the first record is shown.
    wa.deleteRecord();
    wa.goTop();
    return true;
  }
  if (sv::controls::tellReadOnly(db::areas().selected(), true)) return false;
  const std::uint32_t rec = wa.recNo();
  const bool heldBefore = wa.isLocked(rec);
  Args lock{rt::lang::variableOrNil("oCB")};
  rt::lang::callFunction("Satzsp", lock);
  wa.deleteRecord();
  wa.commit();
  if (!heldBefore) wa.unlock(rec);
  wa.skip(thenSkip);
  // Standing on the deleted record, the entries would still show it and take typing that no
  // write can store: the next record is shown, or the last one when it was the last.
  if (!wa.eof() && wa.deleted() && rt::sys::deletedHidden()) {
    wa.skip(1);
    if (wa.eof()) wa.goBottom();
  }
  return true;
}

void focusFieldEntry(const Value& oDlg1, int fieldPos) {
  auto w = oDlg1.as<ui::Window>();
  if (!w || fieldPos <= 0) return;
  // The form builds its entries into the drawing area; the window holding it is searched too.
  ui::WindowPtr entry = w->childFromName(Value(fieldPos));
  if (!entry && w->parent()) entry = w->parent()->childFromName(Value(fieldPos));
  if (!entry || !entry->isCreated() || entry->isDestroyed()) return;
  focusEntry(entry);
  // The button that ran us gives the focus back to the last focused entry: this one.
  if (rt::lang::variableExists("oFocSle")) rt::lang::setVariable("oFocSle", Value(rt::ObjectPtr(entry)));
}

// ---------------------------------------------------------------- BrowseForm

DialogFF& BrowseForm::init(const FormArgs& a) {
  FormBase::init(a);  // BEArea {oParent}, BENr 1, VArea nA
  Fancy = rt::lang::variableExists(pictureVariable_) ? rt::lang::getVariable(pictureVariable_) : Value(Text());
  return *this;
}

DialogFF& AreaForm::create(const FormArgs& a) {
  // The build registers the form with the area selected when it starts.
  db::AreaGuard area(a.area);
  return DialogFF::create(a);
}

void BrowseForm::notify(int event, const Value& mp1, const Value&) {
  if (event != db::kDbNotification || !mp1.isNumber()) return;
  const int code = static_cast<int>(mp1.num());
  if (code != db::kAfterMove && code != db::kAfterTop && code != db::kAfterBottom) return;
  holdEntriesWithoutRecord();
  // After the moves to the first and last row too: the list shows what the entries show.
  if (followsMove(event, Value(db::kAfterMove))) refreshBrowses();
}

// ---------------------------------------------------------------- RecordEditor

namespace {

Value focusBlock(const char* function) {
  return Value(rt::makeBlock([function](Args& a) {
    Args call{a[2]};
    return rt::lang::callFunction(function, call);
  }));
}

ui::WindowPtr formButton(const DialogFF& form, std::size_t n) {
  if (n == 0 || !form.DruckKnopf.isArray() || form.DruckKnopf.arr().size() < n) return nullptr;
  return form.DruckKnopf.arr()[n - 1].as<ui::Window>();
}

}  // namespace

void searchLabel(const ui::WindowPtr& parent, ui::Point pos, ui::Size size, const Text& caption, int help) {
  auto label = std::make_shared<ui::Static>(parent, nullptr, pos, size);
  label->setCaption(Value(caption));
  label->clipSiblings = true;
  label->options = ui::textopt::Right | ui::textopt::VCenter;
  label->helpLink = Value(MagicHelpLabel::make(Value(help)));
  label->create();
}

std::shared_ptr<sv::controls::XbpGet> searchEntry(const ui::WindowPtr& parent, ui::Point pos, ui::Size size,
                                                  const rt::RefPtr& place, int help, int bufferLength,
                                                  const Value& cargo) {
  const ui::PresParams pp{{ui::pp::Bg, Value(-47)}};
  auto entry = std::make_shared<sv::controls::XbpGet>(parent, nullptr, pos, size, pp);
  entry->clipSiblings = true;
  entry->setBufferLength(bufferLength);
  entry->setSlot("setInputFocus", focusBlock("HiliteSle"));
  entry->setSlot("killInputFocus", focusBlock("DeHiliteSle"));
  entry->group = 2;
  entry->cargo = cargo;
  entry->dataLink = Value(sv::controls::link::reference(place));
  entry->helpLink = Value(MagicHelpLabel::make(Value(help)));
  entry->create();
  return entry;
}

RecordEditor::RecordEditor(const Value& oDlg1, const Spec& spec) : focusBefore_(ui::appFocus()) {
  nV = screenScale();
  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = callerOwner(oDlg1);
  init.pos = ui::Point{10, static_cast<int>(30 * nV)};
  init.size = ui::Size{static_cast<int>(770 * nV), static_cast<int>(500 * nV) + spec.extraHeight};
  dialog = OZDialog::make(std::move(init));
  dialog->taskList = true;
  dialog->setTitle(spec.title);
  dialog->maxButton = false;
  dialog->borderStyle = 10;
  // Modal from the first map: made modal once shown, the window manager may never map it.
  dialog->setModalState(ui::modal::Application);
  dialog->create();  // a client of the selected area
  drawingArea = dialog->drawingArea();
  if (!spec.areaFont.empty()) drawingArea->setFontCompoundName(spec.areaFont);
  dialog->setInputFocusToSelf();

  drawingArea->setColorBG(Value(static_cast<double>(spec.background)));
  drawingArea->cargo = Value(rt::ObjectPtr(dialog));
  for (const char* name : spec.drawingVars) rt::lang::setVariable(name, Value(rt::ObjectPtr(drawingArea)));
  rt::lang::setVariable("nSBy", Value(45));
  rt::lang::setVariable("nSEy", Value(45));

  const int y = static_cast<int>(255 * nV);
  const auto at = [this](int v) { return static_cast<int>(v * nV); };
  // The usual columns: labels 50 wide at 5 and 150, entries 80 wide at 60 and 210.
  const auto row = [&](const SearchEntry& s, int labelX, int entryX, const char* variable) {
    searchLabel(drawingArea, {at(s.labelX ? s.labelX : labelX), y}, {at(s.labelWidth ? s.labelWidth : 50), at(25)},
                Text::fromUtf8(s.label), s.help);
    auto entry = searchEntry(drawingArea, {at(s.entryX ? s.entryX : entryX), y},
                             {at(s.entryWidth ? s.entryWidth : 80), at(25)}, s.place, s.help, s.bufferLength, s.cargo);
    rt::lang::setVariable(variable, Value(rt::ObjectPtr(entry)));
    dialog->addEditControl(entry);
    return entry;
  };
  if (spec.text.label) oSle0 = row(spec.text, 5, 60, "oSle0");
  if (spec.number.label) oSle = row(spec.number, 150, 210, "oSle");

  FormArgs fa;
  fa.parent = drawingArea;
  fa.owner = dialog;
  if (!spec.wholeArea) {
    fa.pos = Value::array({Value(330 * nV), Value(0)});
    fa.size = Value::array({Value(440 * nV), Value(475 * nV)});
  }
  fa.nBz = publicNumber("nBz", 25 * nV);
  fa.desc = spec.desc;
  fa.from = 1;
  fa.to = 299;
  fa.area = spec.area;
  form = spec.makeForm(fa);
  if (!spec.formFont.empty()) fa.pp = Value::array({Value::array({Value(ui::pp::Font), Value(spec.formFont)})});
  form->create(fa);
  // The form's build sets the area's font from its own: the area keeps the one asked for.
  if (!spec.areaFont.empty()) drawingArea->setFontCompoundName(spec.areaFont);
  entryController_ = spec.entryController;
  firstEntry_ = spec.firstEntry;
  holdEntries_ = spec.holdEntriesWithoutRecord;
  anyWindowCloseEnds_ = spec.anyWindowCloseEnds;
  storedAs_ = spec.storedAs;
  area_ = spec.area;
  if (spec.uniqueOrder > 0 && db::areas().area(area_).used()) db::areas().area(area_).setUniqueOrder(spec.uniqueOrder);
  if (spec.focusBack) focusBefore_ = *spec.focusBack;
}

bool RecordEditor::storeInPlace() const {
  if (!storedAs_) return true;
  db::WorkArea& wa = db::areas().area(area_);
  if (!wa.used()) return true;
  // A new record that fails to be stored is new again with its typing (the save puts the area
  // back on the number it had held back for it, which no record bears).
  const bool wasNew = wa.isNew();
  const db::WorkArea::NewRecord typed = wa.newRecord();
  try {
    if (refused_ && wa.table().refusal()) throw *wa.table().refusal();
    db::SaveUnit unit(storedAs_);
    unit.cover(area_);
    wa.commit();
    unit.commit();
    return true;
  } catch (const rt::Error& e) {
    if (wasNew && !wa.isNew()) wa.beginNew(typed);
    const Text word = Text("Der Datensatz wurde nicht gespeichert: ") + ui::errorText(e);
    if (e.code() == rt::ErrorCode::Corruption) {
      // A damaged table takes no writes until the next start: trying again never helps, so the
      // user may leave without the typing (the user's choice, never made for them).
      if (ui::confirmBox(drawingArea, word + Text::fromUtf8(" Das Fenster ohne Speichern schließen?"),
                         Text("A C H T U N G !"), ui::mb::YesNo, ui::mb::IconWarning) != ui::mb::AnsYes) {
        refused_ = true;
        return false;
      }
      if (wa.isNew()) wa.takeNew();
      else wa.releaseUnwritten();
      return true;
    }
    ui::confirmBox(drawingArea, word + Text(" Das Eingegebene bleibt im Fenster."), Text("A C H T U N G !"),
                   ui::mb::Ok, ui::mb::IconWarning);
    return false;
  }
}

void RecordEditor::run(const Text& notesFile, const KeyHook& onKey, const CloseHook& onClose,
                       const std::function<void()>& onStart) {
  if (form->editControls.isArray())
    for (const Value& c : form->editControls.arr())
      if (c.isObject()) dialog->addEditControl(c.object());
  // On an empty table the rows wait for "Neu".
  if (auto* f = dynamic_cast<FormBase*>(form.get()); f && holdEntries_) f->holdEntriesWithoutRecord();
  dialog->setModalState(ui::modal::Application);
  if (entryController_) {
    controller_ = std::make_shared<sv::controls::XbpGetController>(dialog);
    controller_->create();
    controller_->read(firstEntry_, Value(false));
  }
  dialog->initShortCuts(dialog);
  if (onStart) onStart();
  dialog->invalidateRect();

  ui::OwnLoop loop(dialog);
  for (;;) {
    if (beforeEachEvent) beforeEachEvent();
    const ui::AppEventRecord e = loop.next();
    if (anyWindowCloseEnds_ && e.event == ui::ev::Close && std::dynamic_pointer_cast<ui::Window>(e.obj)) {
      if (!discard_ && !endTyping()) continue;
      if (!discard_ && !storeInPlace()) continue;
      if (!discard_ && onClose && !onClose()) continue;
      break;
    }
    bool pass = true;
    // F10 saves and the Alt keys print what the window shows, and a button acts on it: a hook that
    // judges the rows sees the typing in them.
    if (!sv::dialogs::endTypingBefore(e, dialog)) continue;
    if (e.event == ui::ev::Keyboard && e.mp1.isNumber()) {
      const int key = static_cast<int>(e.mp1.num());
      leaving_ = false;
      if (pass && onKey) pass = onKey(key, e);
      if (std::exchange(leaving_, false)) pass = false;
      if (pass && key == ui::key::F1) {
        Args notes{Value(publicText("cDatver") + notesFile), Value(Text("Bedienungshinweise")),
                   Value(rt::ObjectPtr(drawingArea)), Value(680 * nV), Value(460 * nV)};
        rt::lang::callFunction("Modaldialog", notes);
      } else if (pass && key == ui::key::F10) {
        rt::lang::setVariable("lEinfg", Value(false));
        ui::postAppEvent(ui::ev::Close, {}, {}, dialog);
      }
    }
    const bool closing = e.event == ui::ev::Close &&
                         (anyWindowCloseEnds_ || !e.obj || e.obj == dialog || e.obj == drawingArea);
    if (pass && closing && !discard_ && !endTyping()) pass = false;
    if (pass && closing && !discard_ && !storeInPlace()) pass = false;
    if (pass && closing && onClose && !onClose()) pass = false;
    if (closing && !pass) discard_ = false;
    if (pass && closing && discard_) dialog->dropTypingAtNextClose();
    if (pass) loop.dispatch(e);
    if (pass && closing) break;
  }
}

void RecordEditor::leave(bool save) {
  leaving_ = true;
  discard_ = !save;
  ui::postAppEvent(ui::ev::Close, {}, {}, dialog);
}

bool RecordEditor::endTyping() const { return sv::dialogs::endTyping(dialog); }

void RecordEditor::dropPendingCloses() const {
  dialog->dropHeldClose();
  for (rt::ObjectPtr obj; ui::nextAppEvent(nullptr, nullptr, &obj) == ui::ev::Close &&
                          (!obj || obj == dialog || obj == drawingArea);
       obj = nullptr)
    ui::appEvent();
}

ui::WindowPtr RecordEditor::button(std::size_t n) const { return formButton(*form, n); }

bool RecordEditor::activateSearchButton(const ui::AppEventRecord& e) const {
  ui::WindowPtr target;
  if (e.obj && oSle0 && e.obj == oSle0) target = formButton(*form, 9);
  else if (e.obj && oSle && e.obj == oSle) target = formButton(*form, 8);
  if (!target) return true;
  // What the entry holds is refused before the search runs on it ("24.12." has no year): the
  // word once, the typing kept for correction, and neither the search nor the Enter's move.
  if (sv::dialogs::refuseImpossibleDate(dialog)) return false;
  ui::postAppEvent(ui::ev::Activate, {}, {}, target);
  return true;
}

void RecordEditor::close() {
  if (closed_) return;
  closed_ = true;
  if (db::WorkArea* wa = db::areas().find(area_); wa && wa->used()) wa->setUniqueOrder(0);
  dialog->setModalState(ui::modal::None);
  if (controller_ && !controller_->isDestroyed()) controller_->destroy();
  form->destroy();  // leaves its client list
  dialog->destroy();
  restoreFocus(focusBefore_);
}

RecordEditor::~RecordEditor() { close(); }

// ---------------------------------------------------------------- PickDialog

IncompleteListWord::IncompleteListWord(int area) : area_(area) {
  if (db::WorkArea* wa = db::areas().find(area_)) wa->forgetPassedOver();
}

void IncompleteListWord::look() {
  if (told_) return;
  db::WorkArea* wa = db::areas().find(area_);
  if (!wa || !wa->used() || !wa->passedOver() || !wa->table().damage()) return;
  told_ = true;
  rt::ui::tellListIncomplete(*wa->table().damage());
}

PickDialog::PickDialog(const Value& oDlg1, const Text& title) {
  const double nV = screenScale();
  OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = callerOwner(oDlg1);
  init.pos = ui::Point{static_cast<int>(std::lround(10 * nV)), static_cast<int>(std::lround(30 * nV))};
  init.size = ui::Size{static_cast<int>(330 * nV), static_cast<int>(250 * nV)};
  dialog = OZDialog::make(std::move(init));
  dialog->taskList = true;
  dialog->setTitle(title);
  dialog->maxButton = false;
  dialog->borderStyle = 10;
  dialog->setModalState(ui::modal::Application);  // modal from the first map, as above
  dialog->create();
  drawingArea = dialog->drawingArea();
  drawingArea->setColorBG(Value(13));
  drawingArea->cargo = Value(rt::ObjectPtr(dialog));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(drawingArea)));
}

void PickDialog::build(const Text& desc, double from, double to, int area,
                       const std::function<std::shared_ptr<DialogFF>(const FormArgs&)>& makeForm, double nBz) {
  const double nV = screenScale();
  FormArgs fa;
  fa.parent = drawingArea;
  fa.owner = dialog;
  fa.pos = Value::array({Value(330 * nV), Value(0)});
  fa.size = Value::array({Value(440 * nV), Value(475 * nV)});
  fa.nBz = nBz > 0 ? nBz : publicNumber("nBz", 25 * nV);
  fa.desc = desc;
  fa.from = from;
  fa.to = to;
  fa.area = area;
  incomplete_.emplace(area);
  form = makeForm(fa);
  form->create(fa);
}

bool PickDialog::run() {
  dialog->setModalState(ui::modal::Application);
  dialog->show();
  auto browse = form && form->BrowseFeld.isArray() && !form->BrowseFeld.arr().empty()
                    ? form->BrowseFeld.arr().front().as<ui::Browse>()
                    : nullptr;
  if (browse) ui::setAppFocus(browse);
  if (incomplete_) incomplete_->look();

  bool escaped = false;
  for (;;) {
    const ui::AppEventRecord e = ui::appEvent();
    if (e.event == ui::ev::BrowseItemSelected) ui::postAppEvent(ui::ev::Close, {}, {}, dialog);
    if (e.event == ui::ev::Keyboard && e.mp1.isNumber()) {
      const int key = static_cast<int>(e.mp1.num());
      if (key == ui::key::Enter || key == ui::key::F10) {
        ui::postAppEvent(ui::ev::Close, {}, {}, dialog);
      } else if (key == ui::key::Esc) {
        escaped = true;
        ui::postAppEvent(ui::ev::Close, {}, {}, dialog);
      }
    }
    ui::dispatchAppEvent(e);
    if (e.event == ui::ev::Close && (!e.obj || e.obj == dialog || e.obj == drawingArea)) break;
    if (incomplete_) incomplete_->look();
  }
  // The list's form goes before its dialog: no client is left with browses that are gone.
  if (form) form->destroy();
  return escaped;
}

void PickDialog::close() {
  if (closed_) return;
  closed_ = true;
  dialog->setModalState(ui::modal::None);
  if (form) form->destroy();
  dialog->destroy();
}

PickDialog::~PickDialog() { close(); }

}  // namespace sv::dialogs
