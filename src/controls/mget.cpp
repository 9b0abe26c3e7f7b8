/*
 * Builds the labels and entries of described dialogs and ties each entry to a variable, an array
 * element or a table field. The arguments are gathered in EntryArgs, labelled() makes the label
 * while the entry's base class is being initialised, and the constructor then sets the focus
 * blocks and the data link. MGet chooses its link by the type of the bound value and MGetX by the
 * type of the field, once, at construction. MGetX, MGetXR and MMle load their value at the end of
 * create(). MGet adds the work on leaving: a changed entry with a killer is stored, then the
 * killer runs and the dialog is read again.
 */
#include "controls/mget.h"

#include <string>

#include "controls/datalink.h"
#include "controls/recordlock.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/binding.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::controls {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::PresParams;
using rt::ui::WindowPtr;

namespace {

// NIL and other values that are not text count as blank, just like text made only of blanks.
bool blankText(const Value& v) { return !v.isText() || rt::trim(v.text()).empty(); }

PresParams staticPresParams(const Value& aPP, const Value& nType) {
  // An array from the caller is shared, not copied, while the default list is built anew on each
  // call, so a pair added to it reaches no other control.
  Value list = aPP.isArray()
                   ? aPP
                   : Value::array({Value::array({Value(rt::ui::pp::Fg), Value(1)}),
                                   Value::array({Value(rt::ui::pp::Bg), Value(0)})});
  // The caller's own list grows: one pair per group box made with it.
  if (nType.isNumber() && nType.num() == rt::ui::statictype::GroupBox)
    list.arr().push_back(Value::array({Value(rt::ui::pp::Font), Value("8.Arial kursiv")}));
  return rt::ui::presParamsFrom(list);
}

// The focus block of an entry: calls the highlighting function by name with the entry.
Value focusBlock(const char* function) {
  // The entry comes as the block's third argument and is all the function receives. Only the
  // pointer to the name is captured, so the name must outlive the block, as the string literals
  // passed here do.
  return Value(rt::makeBlock([function](Args& a) {
    Args call{a[2]};
    return rt::lang::callFunction(function, call);
  }));
}

// The label comes first, so it is the parent's child before the entry.
WindowPtr labelled(const EntryArgs& a) {
  if (!blankText(a.label)) {
    auto label = std::make_shared<MStatic>(a.parent, nullptr, a.labelPos, a.labelSize, a.labelPP,
                                           true, Value(rt::ui::statictype::Text), a.label);
    label->create();
  }
  // Answering the parent lets the call stand in the initialiser of the entry's base class, the
  // last point before the entry itself becomes a child.
  return a.parent;
}

void setFocusBlocks(rt::ui::Window& e) {
  e.setSlot("setInputFocus", focusBlock("HiliteSle"));
  e.setSlot("killInputFocus", focusBlock("DeHiliteSle"));
}

template <class Entry>
void setCommon(Entry& e, const EntryArgs& a) {
  e.clipSiblings = true;
  e.tabStop = a.tabStop;
  setFocusBlocks(e);
  e.group = 2;
  e.setBufferLength(a.length);
}

}  // namespace

MGetX::Binding MGetX::bind(const EntryArgs& a) {
  Binding b;
  if (a.field == 0) {
    // With field 0, nA is no work area but an index from 1 into aPPTxt: 3 links to the third
    // element, which is arr()[2] for the cargo. An alias text gives index 0 and is refused.
    const int index = a.area.isNumber() ? static_cast<int>(a.area.num()) : 0;
    if (!a.labelPP.isArray() || index < 1 || index > static_cast<int>(a.labelPP.arr().size()))
      throw rt::Error(rt::ErrorCode::Argument,
                      "MGetX ohne Feld: kein Element " + a.area.debugString() + " im Feld der Werte",
                      "MGetX");
    b.link = link::element(a.labelPP.arrayPtr(), static_cast<std::size_t>(index));
    b.cargo = a.labelPP.arr()[static_cast<std::size_t>(index - 1)];
    return b;
  }
  const int n = link::areaOf(a.area);
  if (n <= 0 || !rt::db::areas().area(n).used())
    throw rt::Error(rt::ErrorCode::Workarea,
                    "MGetX: Feld " + std::to_string(a.field) + " ohne geöffneten Arbeitsbereich (" +
                        a.area.debugString() + ")",
                    "MGetX");
  std::string name;
  char type = 0;
  {
    // The guard ends with this block, before the switch, because case 'C' reads the description's
    // row from the area that was selected when bind was called.
    rt::db::AreaGuard guard(n);
    rt::db::WorkArea& wa = rt::db::areas().current();
    if (a.field < 1 || a.field > wa.fieldCount())
      throw rt::Error(rt::ErrorCode::Argument,
                      "MGetX: Arbeitsbereich " + wa.alias() + " hat kein Feld " + std::to_string(a.field),
                      "MGetX");
    name = wa.fieldName(a.field);
    type = wa.field(a.field).type;
  }
  // The trimmed text only decides whether a picture was given; the mask itself is used untrimmed.
  // Only numeric and date fields take one.
  const Text pic = a.picture.isText() ? rt::trim(a.picture.text()) : Text();
  switch (type) {
    case 'C': {
      // Rows of kind "U" store upper case; the builder keeps the description selected.
      rt::db::WorkArea& desc = rt::db::areas().current();
      // Only the first letter of FIELD_TYPE counts. The tests run from left to right, so the field
      // is read only when a table is open and has it; otherwise the text is stored as typed.
      const bool upperRow = desc.used() && desc.fieldPos("FIELD_TYPE") > 0 &&
                            rt::left(desc.fieldGet(desc.fieldPos("FIELD_TYPE")).text(), 1) == Text("U");
      b.link = link::field(a.area, a.field, upperRow ? link::FieldMode::Upper : link::FieldMode::Plain);
      break;
    }
    case 'L':
      b.link = link::field(a.area, a.field);
      break;
    case 'N': {
      b.link = link::field(a.area, a.field);
      // Length 8 without a picture gives "99,999.99". Length 7 has no default, so picture stays
      // NIL and the constructor sets no mask.
      const Text p = pic.empty() ? defaultNumberPicture(a.length) : a.picture.text();
      if (!p.empty()) b.picture = Value(p);
      break;
    }
    case 'D':
      b.link = link::field(a.area, a.field);
      b.picture = Value(pic.empty() ? Text("DD.MM.YYYY") : a.picture.text());
      break;
    default:
      throw rt::Error(rt::ErrorCode::Argument,
                      "MGetX: Feld " + name + " (Typ " + std::string(1, type) +
                          ") kann nicht in einem Eingabefeld bearbeitet werden",
                      "MGetX");
  }
  b.cargo = Value(Text::fromUtf8(name));
  return b;
}

// The length is matched exactly, so 7 or 9 find nothing. It is not the width of the picture: 8
// gives one of nine characters and 10 one of twelve.
Text defaultNumberPicture(int length) {
  switch (length) {
    case 3: return "999";
    case 5: return "99.99 Uhr";
    case 6: return "999999";
    case 8: return "99,999.99";
    case 10: return "9,999,999.99";
    default: return {};
  }
}

// ---------------------------------------------------------------- MStatic

MStatic::MStatic(WindowPtr parent, WindowPtr owner, rt::ui::Point pos, rt::ui::Size size,
                 const Value& aPP, bool visible, const Value& nType, const Value& cText)
    : Static(std::move(parent), std::move(owner), pos, size, staticPresParams(aPP, nType), visible) {
  const int kind = nType.isNumber() ? static_cast<int>(nType.num()) : rt::ui::statictype::Text;
  type = kind;
  if (!cText.isNil()) setCaption(cText);
  // A "D" at the start of cColor selects the dark scheme. Labels then take the background of their
  // parent, or 0 when there is none, and foreground 7, which replaces the colours from aPP.
  if (kind == rt::ui::statictype::Text && rt::lang::variableExists("cColor")) {
    const Value scheme = rt::lang::getVariable("cColor");
    if (scheme.isText() && rt::left(scheme.text(), 1) == Text("D")) {
      // The parameter parent was moved into the base class and is empty by now, so the window is
      // asked for its parent.
      WindowPtr p = this->parent();
      const Value bg = p ? p->presParam(rt::ui::pp::Bg) : Value();
      setColorBG(bg.isNil() ? Value(0) : bg);
      setColorFG(Value(7));
    }
  }
  clipSiblings = false;
  options = kind == rt::ui::statictype::Text ? (rt::ui::textopt::Right | rt::ui::textopt::VCenter)
                                             : rt::ui::textopt::Center;
}

std::shared_ptr<MStatic> MStatic::fromArgs(const Args& a) {
  return std::make_shared<MStatic>(rt::ui::argWindow(a, 0), rt::ui::argWindow(a, 1),
                                   rt::ui::pointFrom(a[2]), rt::ui::sizeFrom(a[3]), a[4],
                                   rt::ui::argBool(a, 5, true), a[6], a[7]);
}

// Type 5 is the area panel of described forms: it shows its background colour, and its foreground
// is the colour of the labels on it (they take the panel's colours; the dark scheme gives them the
// panel's background). Drawn in its foreground colour it would hide its labels.
int MStatic::paintType() const {
  return type == rt::ui::statictype::FgndRect ? rt::ui::statictype::BgndRect : type;
}

const rt::ClassInfo& MStatic::staticClassInfo() {
  static rt::ClassInfo* info = new rt::ClassInfo("MStatic", &Static::staticClassInfo());
  return *info;
}

// ---------------------------------------------------------------- entries

EntryArgs EntryArgs::fromArgs(const Args& a, bool byReference) {
  EntryArgs e;
  e.parent = rt::ui::argWindow(a, 0);
  e.pos = rt::ui::pointFrom(a[2]);
  e.size = rt::ui::sizeFrom(a[3]);
  e.pp = rt::ui::presParamsFrom(a[4]);
  e.visible = rt::ui::argBool(a, 5, true);
  // Just one of the two is filled: var for the entries bound by reference, field for those bound
  // to a table field. A plain value at index 6 gets a place of its own, so var is set then too.
  if (byReference)
    e.var = a.isRef(6) ? a.ref(6) : link::ownPlace(a[6]);
  else
    e.field = rt::ui::argInt(a, 6);
  e.length = rt::ui::argInt(a, 7);
  // A program text that leaves this out gets no tab stop, although the struct itself starts with
  // true.
  e.tabStop = rt::ui::argBool(a, 8, false);
  e.picture = a[9];
  e.label = a[10];
  e.labelPos = rt::ui::pointFrom(a[11]);
  e.labelSize = rt::ui::sizeFrom(a[12]);
  e.labelPP = a[13];
  e.area = a[14];
  return e;
}

MGet::MGet(const EntryArgs& a) : Sle(labelled(a), nullptr, a.pos, a.size, a.pp) {
  setCommon(*this, a);
  // The bound variables are often blanks of the buffer's width ("Neue Nr."): typing goes over them.
  paddingGivesWay = true;
  // Holds a text even when no picture was given, so picture.text() is valid for the number link
  // below.
  picture = Value(a.picture.isText() ? a.picture.text() : Text());
  if (!a.var) return;
  // The type is looked at only here. A variable that is NIL now leaves the entry unbound, even if
  // it receives a text later.
  const Value bound = a.var->get();
  if (bound.isText())
    dataLink = Value(link::text(a.var));
  else if (bound.isLogical())
    dataLink = Value(link::reference(a.var));
  else if (bound.isNumber())
    dataLink = Value(link::number(a.var, picture.text()));
  else if (bound.isDate())
    dataLink = Value(link::date(a.var));
}

namespace {

bool listed(const Value& list, const rt::ObjectPtr& o) {
  if (!list.isArray()) return false;
  for (const auto& v : list.arr())
    if (v.isObject() && v.object() == o) return true;
  return false;
}

}  // namespace

bool MGet::storeOwnValue() {
  // -1 stands for an entry without a link block. A negative area skips the lock check below, and 0
  // means the selected area.
  const int area = dataLink.isBlock() ? dataLink.block()->recordArea() : -1;
  RecordLock lock(area);
  if (lock.refused()) return false;
  // When tables are shared, the current record must really be locked before it is written;
  // otherwise the method answers false and the typing stays in the entry.
  if (area >= 0 && !rt::sys::exclusive()) {
    rt::db::AreaGuard guard(area > 0 ? area : rt::db::areas().selected());
    rt::db::WorkArea& wa = rt::db::areas().current();
    if (wa.used() && !wa.isLocked(wa.recNo())) return false;
  }
  // The write happens here, so it has to stand between taking the lock and releasing it.
  getData();
  lock.release();
  return true;
}

void MGet::killInputFocus() {
  // The killer may close the dialog and with it this entry. The extra reference keeps the object
  // alive until the method ends, so isDestroyed() can still be asked.
  auto keep = selfWindow();
  if (changed && !rt::empty(killer)) {
    // The whole dialog is written back, so what was typed into its other entries is stored
    // before the killer runs and the reload shows the record again.
    rt::ObjectPtr dlg = ownerDialog(parent());
    bool stored = true;
    if (dlg) {
      Args none;
      dlg->callMethod("writeData", none);
      // A dialog without a lockRefused member counts as having stored its values.
      stored = !(dlg->hasMember("lockRefused") && dlg->getMember("lockRefused").logical());
      // writeData is not relied on for an entry missing from editControls, so such an entry stores
      // its own value.
      if (stored && dlg->hasMember("editControls") && !listed(dlg->getMember("editControls"), self()))
        stored = storeOwnValue();
    } else {
      stored = storeOwnValue();
    }
    if (stored && !isDestroyed()) {
      // Cleared before the killer runs: if the killer moves the focus and this method is entered
      // again, the killer does not start a second time. After a refused lock the flag is not
      // cleared here, so the next leaving can try again.
      changed = false;
      // A text such as "Foo()" does its work while it is evaluated; "{|| Foo()}" only yields a
      // block, which the next line calls. A killer that already is a block is called directly.
      const Value k = killer.isText() ? rt::lang::evaluate(killer.text()) : killer;
      if (k.isBlock()) (*k.block())();
      // Values the killer changed are shown.
      if (dlg && dlg->isAlive()) {
        Args none;
        dlg->callMethod("readData", none);
      }
    }
  }
  if (!isDestroyed()) Sle::killInputFocus();
}

const rt::ClassInfo& MGet::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("MGet", &Sle::staticClassInfo());
    c->field<MGet>("picture", &MGet::picture).field<MGet>("killer", &MGet::killer);
    return c;
  }();
  return *info;
}

// bind runs while the arguments of the other constructor are evaluated, so its error leaves before
// labelled() has created a label.
MGetX::MGetX(const EntryArgs& a) : MGetX(a, bind(a)) {}

MGetX::MGetX(const EntryArgs& a, Binding b) : XbpGet(labelled(a), nullptr, a.pos, a.size, a.pp) {
  setCommon(*this, a);
  if (b.picture.isText()) setPicture(b.picture);
  dataLink = Value(b.link);
  cargo = b.cargo;
}

void MGetX::create() {
  // A second call must not reach setData, which would load the bound value over what has been
  // typed.
  if (isCreated()) return;
  XbpGet::create();
  setData();
}

const rt::ClassInfo& MGetX::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("MGetX", &XbpGet::staticClassInfo());
    c->field<MGetX>("killer", &MGetX::killer);
    return c;
  }();
  return *info;
}

MGetXR::MGetXR(const EntryArgs& a) : XbpGet(labelled(a), nullptr, a.pos, a.size, a.pp) {
  setCommon(*this, a);
  if (!blankText(a.picture)) setPicture(a.picture);
  // Without a reference the entry gets a place of its own that starts as NIL, so its link has
  // something to read and write.
  dataLink = Value(link::reference(a.var ? a.var : link::ownPlace(Value())));
}

void MGetXR::create() {
  if (isCreated()) return;
  XbpGet::create();
  setData();
}

const rt::ClassInfo& MGetXR::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("MGetXR", &XbpGet::staticClassInfo());
    c->field<MGetXR>("killer", &MGetXR::killer);
    return c;
  }();
  return *info;
}

MMle::MMle(const EntryArgs& a) : Mle(labelled(a), nullptr, a.pos, a.size, a.pp) {
  // A given place wins over the field. Only the field link needs the record lock, as the place is
  // written directly through its reference.
  dataLink = a.var ? Value(link::reference(a.var)) : Value(link::field(a.area, a.field, link::FieldMode::LockFirst));
  clipSiblings = true;
  ignoreTab = true;
  tabStop = false;
  setFocusBlocks(*this);
  wordWrap = true;
  horizScroll = false;
  group = 3;
  const int n = link::areaOf(a.area);
  std::string name;
  // The name stays empty when no field number was given, as for a memo bound to a place. The guard
  // restores the selected area at the end of this block.
  if (n > 0 && a.field > 0) {
    rt::db::AreaGuard guard(n);
    name = rt::db::areas().current().fieldName(a.field);
  }
  cargo = Value(Text::fromUtf8(name));
}

std::shared_ptr<MMle> MMle::fromArgs(const Args& a) {
  EntryArgs e;
  e.parent = rt::ui::argWindow(a, 0);
  e.pos = rt::ui::pointFrom(a[2]);
  e.size = rt::ui::sizeFrom(a[3]);
  e.pp = rt::ui::presParamsFrom(a[4]);
  e.field = rt::ui::argInt(a, 6);
  // This list has no picture, so from the label on each index is one lower than in
  // EntryArgs::fromArgs: the label is at 9 instead of 10 and nA at 13 instead of 14.
  e.label = a[9];
  e.labelPos = rt::ui::pointFrom(a[10]);
  e.labelSize = rt::ui::sizeFrom(a[11]);
  e.labelPP = a[12];
  e.area = a[13];
  return std::make_shared<MMle>(e);
}

void MMle::create() {
  if (isCreated()) return;
  Mle::create();
  setData();
}

const rt::ClassInfo& MMle::staticClassInfo() {
  static rt::ClassInfo* info = new rt::ClassInfo("MMle", &Mle::staticClassInfo());
  return *info;
}

// Makes the classes known by name, so it has to run before a program text creates one of them. The
// flag given to EntryArgs::fromArgs must fit the class: true reads argument 6 as a reference,
// false as a field number. MMle has its own argument order and goes through its own fromArgs.
void registerEntryClasses() {
  rt::lang::registerClass("MMle", [](Args& a) -> rt::ObjectPtr { return MMle::fromArgs(a); });
  rt::lang::registerClass("MStatic", [](Args& a) -> rt::ObjectPtr { return MStatic::fromArgs(a); });
  rt::lang::registerClass("MGet", [](Args& a) -> rt::ObjectPtr {
    return std::make_shared<MGet>(EntryArgs::fromArgs(a, true));
  });
  rt::lang::registerClass("MGetX", [](Args& a) -> rt::ObjectPtr {
    return std::make_shared<MGetX>(EntryArgs::fromArgs(a, false));
  });
  rt::lang::registerClass("MGetXR", [](Args& a) -> rt::ObjectPtr {
    return std::make_shared<MGetXR>(EntryArgs::fromArgs(a, true));
  });
}

}  // namespace sv::controls
