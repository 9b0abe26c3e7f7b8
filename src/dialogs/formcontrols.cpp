// The controls that description rows build in the form's current area: buttons, list boxes, memos
// and entries, and the rows that act on an entry built before (killer, editable flag) or run a
// statement during the build.
#include "controls/datalink.h"
#include "controls/mget.h"
#include "controls/mpbutton.h"
#include "dialogs/calls.h"
#include "dialogs/formrows.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::WindowPtr;

namespace {

// ---------------------------------------------------------------- names and bindings

bool startsWithAmp(const Text& t) { return !t.empty() && t.bytes()[0] == '&'; }

// What an entry row binds to, and the number it is named with.
struct Binding {
  rt::RefPtr ref;
  int name = 0;
};

// A field of nA, a member of the form (reached through the object in oEdit), a visible private
// or public; nothing otherwise.
std::optional<Binding> bindEntry(FormBuild& b, const Text& name) {
  const int nA = b.args.area;
  if (const int y = fieldOf(nA, name)) return Binding{rt::lang::fieldRef(nA, name.view()), y};
  const auto nextName = [&b] {
    const int n = static_cast<int>(b.form.aFNr.num()) + 1;
    b.form.aFNr = Value(n);
    return n;
  };
  if (!name.empty() && b.form.hasMember(name.view())) {
    rt::ObjectPtr target = b.form.self();
    if (rt::lang::variableExists("oEdit")) {
      const Value edit = rt::lang::getVariable("oEdit");
      if (edit.isObject() && edit.object()->hasMember(name.view())) target = edit.object();
    }
    rt::RefPtr ref = rt::lang::memberRef(target, name.view());
    return Binding{std::move(ref), nextName()};
  }
  if (!name.empty() && rt::lang::variableExists(name.view())) {
    rt::RefPtr ref = rt::lang::variableRef(name.view());
    return Binding{std::move(ref), nextName()};
  }
  return std::nullopt;
}

// An entry bound to nothing: its name is no field, member or variable where the dialog is built.
// Said with the row, as the user could not otherwise learn why the entry is missing.
[[noreturn]] void skipUnbound(const Text& name) {
  if (name.empty()) FormBuild::skip(Text("kein Feldname"));
  FormBuild::skip(Text("Das Feld ") + rt::upper(name) + Text(" gibt es nicht."));
}

// The record array buttons hand to their programs: the visible aData1, else one of their own.
rt::RefPtr dataOfButtons() {
  if (rt::lang::variableExists("aData1")) return rt::lang::variableRef("aData1");
  return controls::link::ownPlace(Value::array());
}

// The entry of SingleZeile a k or e row names; the row is skipped when none was built before it.
rt::ObjectPtr namedEntry(FormBuild& b) {
  const Text name = b.row.text(Col::FieldName);
  const int y = DialogFF::XbpNummer(b.form.SingleZeile, Value(name));
  if (y == 0) FormBuild::skip(Text("Das Eingabefeld ") + name + Text(" gibt es nicht."));
  return b.form.SingleZeile.arr()[static_cast<std::size_t>(y - 1)].object();
}

// ---------------------------------------------------------------- the killer of a k row

// The focus-loss handler of an entry with a killer. The record is stored through the dialog
// hosting the form (area 1's cargo), which the program's killers expect to act on; oCB may name
// another window by then. An entry whose own class already stored and ran its killer (MGet) is
// unchanged here, so each change runs the killer once.
Value killerHandler(const std::weak_ptr<rt::Object>& hostDialog) {
  return Value(rt::makeBlock([hostDialog](Args& a) -> Value {
    const rt::ObjectPtr entry = a[2].isObject() ? a[2].object() : nullptr;
    if (!entry) return {};
    if (rt::lang::functionExists("DeHiliteSle")) {
      Args de{a[2]};
      rt::lang::callFunction("DeHiliteSle", de);
    }
    if (!entry->isAlive() || !askLogical(entry, "changed")) return {};
    const rt::ObjectPtr dlg = hostDialog.lock();
    const bool hosted = dlg && dlg->isAlive() && dlg->hasMethod("writeData");
    if (hosted) {
      send(dlg, "writeData");
      if (askLogical(dlg, "lockRefused")) return {};
    }
    // Not (yet) one of the dialog's edit controls: the entry stores its own value.
    if (askLogical(entry, "changed")) send(entry, "getData");
    if (askLogical(entry, "changed")) return {};  // the lock was refused: the typing stays
    const Value killer = entry->getMember("killer");
    const Value k = killer.isText() ? rt::lang::evaluate(killer.text()) : killer;
    if (k.isBlock()) (*k.block())();
    if (hosted && dlg->isAlive()) send(dlg, "readData");
    return {};
  }));
}

}  // namespace

Text boundName(FormBuild& b, const Text& written) {
  if (!startsWithAmp(written)) return written;
  const Value v = b.evaluate(rt::subStr(written, 2));
  if (!v.isText()) FormBuild::skip(Text("\"") + written + Text("\" liefert keinen Namen"));
  return rt::trim(v.text());
}

int fieldOf(int nA, const Text& name) {
  rt::db::WorkArea* wa = rt::db::areas().find(nA);
  if (!wa || !wa->used() || name.empty()) return 0;
  return wa->fieldPos(name.view());
}

// ---------------------------------------------------------------- buttons

namespace {

// A program text that does not translate is named with its row when the dialog is built, as a
// "v" row's is: pressed, the button could only say that some text is faulty.
void checkProgram(FormBuild& b, const Text& program) {
  if (rt::trim(program).empty()) return;
  try {
    rt::lang::ErrorsToCaller quiet;
    (void)rt::lang::compile(program);
  } catch (const rt::Error& e) {
    b.note(Text("Programmtext übersetzt nicht: ") + programFault(e));
  }
}

controls::MPButton::Init buttonInit(FormBuild& b, WindowPtr parent) {
  controls::MPButton::Init i;
  i.parent = std::move(parent);
  i.dialog = b.args.owner;
  i.pos = b.label.pos();
  i.size = b.label.size();
  i.program = b.row.text(Col::Text);
  checkProgram(b, i.program);
  // A press whose text fails names the row, and the window goes on.
  i.runner = b.step(Value(rt::makeBlock([](rt::Args& a) { return Value(controls::PButtProg(a[0].text())); })), i.program);
  i.caption = b.row.text(Col::FieldName);
  i.tabStop = b.row.logical(Col::TabStop);
  i.data = dataOfButtons();
  return i;
}

void keepButton(FormBuild& b, const std::shared_ptr<controls::MPButton>& button, const Value& help,
                const Text& caption) {
  b.keep(b.form.DruckKnopf, b.form.DKNr, Value(button));
  button->create();
  button->helpLink = help;
  button->cargo = Value(caption);
}

}  // namespace

void buildButton(FormBuild& b) {
  auto area = b.currentArea();
  auto init = buttonInit(b, area);
  const Value help = b.helpLink(Col::FieldDec);
  keepButton(b, std::make_shared<controls::MPButton>(init), help, init.caption);
}

void buildButtonWindow(FormBuild& b) {
  auto area1 = b.areaAt(1);
  auto init = buttonInit(b, nullptr);
  const Value help = b.helpLink(Col::FieldDec);
  const int border = static_cast<int>(b.row.num(Col::FieldLen)) + 3;
  auto win = std::make_shared<rt::ui::Dialog>(area1, area1->cargo.as<rt::ui::Window>(), b.label.pos(), b.label.size(),
                                              rt::ui::presParamsFrom(b.aPPTxt), true);
  win->minButton = win->maxButton = win->sysMenu = win->titleBar = false;
  win->borderStyle = border;
  win->create();
  init.parent = win->drawingArea();
  init.pos = {0, 0};
  keepButton(b, std::make_shared<controls::MPButton>(init), help, init.caption);
}

// ---------------------------------------------------------------- list box and memo

void buildListBox(FormBuild& b) {
  auto area = b.currentArea();
  const Text cargo = b.row.text(Col::FieldName);
  auto box = std::make_shared<rt::ui::ListBox>(area, b.owner(), b.field.pos(), b.field.size(),
                                               rt::ui::presParamsFrom(b.aPPSle));
  b.keep(b.form.ListBox, b.form.LBNr, Value(box));
  box->create();
  box->cargo = Value(cargo);
}

namespace {

controls::EntryArgs entryArgs(FormBuild& b, const WindowPtr& area) {
  controls::EntryArgs e;
  e.parent = area;
  e.pos = b.field.pos();
  e.size = b.field.size();
  e.pp = rt::ui::presParamsFrom(b.aPPSle);
  e.length = static_cast<int>(b.row.num(Col::FieldLen));
  e.tabStop = b.row.logical(Col::TabStop);
  e.label = Value(b.row.text(Col::Text));
  b.labels[rt::upper(rt::allTrim(b.row.text(Col::FieldName))).toUtf8()] = b.row.text(Col::Text);
  e.labelPos = b.label.pos();
  e.labelSize = b.label.size();
  e.labelPP = b.aPPTxt;
  e.area = Value(b.args.area);
  return e;
}

}  // namespace

void buildMemo(FormBuild& b) {
  auto area = b.currentArea();
  const Text written = b.row.text(Col::FieldName);
  controls::EntryArgs e = entryArgs(b, area);
  int name = e.field = fieldOf(b.args.area, written);
  if (e.field == 0) {
    // A text the opener keeps (a member of the form or a variable), as entries bind to them.
    const Text bound = boundName(b, written);
    const auto binding = bindEntry(b, bound);
    if (!binding) skipUnbound(bound);
    e.var = binding->ref;
    name = binding->name;
  }
  const Value help = b.helpLink(Col::FieldDec);
  auto memo = std::make_shared<controls::MMle>(e);
  b.keep(b.form.MultiZeile, b.form.MZNr, Value(memo));
  memo->create();
  memo->helpLink = help;
  memo->setName(Value(name));
  if (e.field == 0) memo->cargo = Value(written);
  b.form.addEditControl(memo);
}

// ---------------------------------------------------------------- entries

void buildEntry(FormBuild& b) {
  auto area = b.currentArea();
  const Text written = b.row.text(Col::FieldName);
  const Text zahlForm = b.row.rawText(Col::ZahlForm);
  const bool picture = b.kind != Text("C") && b.kind != Text("c");
  const bool validating = rt::upper(b.kind) == b.kind;
  controls::EntryArgs e = entryArgs(b, area);
  if (picture) e.picture = Value(rt::trim(zahlForm));
  const Value help = b.helpLink(Col::FieldDec);
  const Text name = boundName(b, written);
  const auto binding = bindEntry(b, name);
  if (!binding) skipUnbound(name);
  e.var = binding->ref;

  std::shared_ptr<rt::ui::Sle> entry;
  if (validating) entry = std::make_shared<controls::MGetXR>(e);
  else entry = std::make_shared<controls::MGet>(e);
  b.keep(b.form.SingleZeile, b.form.SZNr, Value(entry));
  entry->create();
  if (auto get = std::dynamic_pointer_cast<controls::XbpGet>(entry)) get->setData();
  else entry->setData();
  entry->helpLink = help;
  entry->setName(Value(binding->name));
  entry->cargo = Value(written);
  b.form.addEditControl(entry);
  if (rt::left(zahlForm, 1) == Text("F")) b.form.StartFocus = Value(rt::subStr(zahlForm, 2, 1));
}

void buildKiller(FormBuild& b) {
  const rt::ObjectPtr entry = namedEntry(b);
  const Value help = b.helpLink(Col::FieldDec);
  auto w = std::dynamic_pointer_cast<rt::ui::Window>(entry);
  if (!w) return;
  const Value host = b.areaAt(1)->cargo;
  std::weak_ptr<rt::Object> hostDialog;
  if (host.isObject()) hostDialog = host.object();
  const Text program = b.row.text(Col::Text);
  const auto label = b.labels.find(rt::upper(rt::allTrim(b.row.text(Col::FieldName))).toUtf8());
  // A label reads "Name:"; the box names the entry without the colon.
  Text field = label == b.labels.end() ? Text() : rt::allTrim(label->second);
  while (!field.empty() && field.view().back() == ':') field = rt::allTrim(rt::left(field, static_cast<long>(field.size()) - 1));
  w->setMember("killer", rt::trim(program).empty() ? Value(program) : b.step(Value(program), {}, nullptr, field));
  w->setSlot("killInputFocus", killerHandler(hostDialog));
  w->helpLink = help;
}

void buildEditable(FormBuild& b) {
  const rt::ObjectPtr entry = namedEntry(b);
  const Value help = b.helpLink(Col::FieldDec);
  entry->setMember("editable", Value(b.row.logical(Col::TabStop)));
  if (auto w = std::dynamic_pointer_cast<rt::ui::Window>(entry)) w->helpLink = help;
}

void buildStatement(FormBuild& b) {
  Text statement = b.row.text(Col::Text);
  if (startsWithAmp(statement)) statement = rt::subStr(statement, 2);
  // A block the statement hands to a control runs when the user acts: its faults are told naming
  // the row, as a button's are. Inside the statement its blocks run plainly (a fault there leaves
  // the row out, as any of the statement's).
  const auto running = std::make_shared<bool>(true);
  struct Ended {
    std::shared_ptr<bool> running;
    ~Ended() { *running = false; }
  } ended{running};
  const rt::lang::WrapMadeBlocks named([&b, running](rt::BlockPtr made) {
    return b.step(Value(made), Text(), running).block();
  });
  b.evaluate(statement);
}

}  // namespace sv::dialogs
