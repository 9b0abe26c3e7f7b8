#pragma once
// The ready-made controls that described dialogs are built from: MStatic (label, group box,
// area) and the bound entries MGet (plain entry over a variable), MGetX (picture-mask entry over
// field y of a work area), MGetXR (picture-mask entry over a reference) and MMle (memo over a
// field). Every entry can bring its own label and highlights itself on focus through HiliteSle
// and DeHiliteSle, called by name.
#include <memory>

#include "controls/xbpgetn.h"
#include "rt/ui/controls.h"

namespace sv::controls {

// MStatic:Init(oParent, oOwner, aPos, aSize, aPP, lVisible, nType, cText). aPP is an array of
// {id, value} pairs or NIL; a group box (type 2) appends {15, "8.Arial kursiv"} to the caller's
// own array.
class MStatic : public rt::ui::Static {
 public:
  MStatic(rt::ui::WindowPtr parent, rt::ui::WindowPtr owner, rt::ui::Point pos, rt::ui::Size size,
          const rt::Value& aPP = {}, bool visible = true, const rt::Value& nType = {},
          const rt::Value& cText = {});
  static std::shared_ptr<MStatic> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "MStatic"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  // Type 5, the area panel, is drawn in its background colour.
  int paintType() const override;
};

// The construction arguments the entries share, in the runtime's order:
// (oDlg1, oDlg2, aPos, aSize, aPP, lVisible, cVarR | y, nFa, lT, cPicture, cTEXT, aPosT, aSizeT,
// aPPTxt, nA). oDlg2 is taken and not used: the entries have no owner.
struct EntryArgs {
  rt::ui::WindowPtr parent;
  rt::ui::Point pos;
  rt::ui::Size size;
  rt::ui::PresParams pp;
  bool visible = true;
  rt::RefPtr var;     // cVarR (MGet, MGetXR): the bound place; link::ownPlace for a plain value
  int field = 0;      // y (MGetX, MMle)
  int length = 0;     // nFa
  bool tabStop = true;
  rt::Value picture;  // cPicture
  rt::Value label;    // cTEXT
  rt::ui::Point labelPos;
  rt::ui::Size labelSize;
  rt::Value labelPP;  // aPPTxt; MGetX with y 0 binds to aPPTxt[nA]
  rt::Value area;     // nA: number or alias
  // From a program text's arguments; index 6 is taken by reference when it was passed so.
  static EntryArgs fromArgs(const rt::Args& a, bool byReference);
};

// MGet: the plain single-line entry over a variable, field, member or array element. Its link
// follows the type of the bound value when it is made: a number goes through the picture, a date
// through DToC/CToD, a text or logical as it is; any other value leaves it unbound.
class MGet : public rt::ui::Sle {
 public:
  explicit MGet(const EntryArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "MGet"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  rt::Value picture;  // the constructor's picture ("" when none)
  rt::Value killer;   // program text run when the entry is left changed

  // Left after a change with a killer: the owner dialog writes every changed entry back
  // (writeData), the killer runs once (a text that yields a block has the block called) and the
  // dialog reloads (readData). Without an owner dialog only this entry's value is stored, under
  // the record lock. A refused lock runs nothing and keeps the typing. The entry is unchanged
  // afterwards, so a killInputFocus slot that acts on changed entries does not run the killer a
  // second time.
  void killInputFocus() override;

 private:
  // The entry's own value through its link, under the record lock; false when refused.
  bool storeOwnValue();
};

// MGetX: the picture-mask entry over field y of work area nA, or over aPPTxt[nA] when y is 0.
// A field of another type than C, N, D, L, or no table in nA, is refused with rt::Error naming
// the field.
class MGetX : public XbpGet {
 public:
  explicit MGetX(const EntryArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "MGetX"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void create() override;  // then shows the bound value
  rt::Value killer;

 private:
  struct Binding {
    rt::BlockPtr link;
    rt::Value picture;  // NIL: none
    rt::Value cargo;
  };
  // Checked before anything is made: refusing a description row leaves no label behind.
  static Binding bind(const EntryArgs& a);
  MGetX(const EntryArgs& a, Binding b);
};

// MGetXR: the picture-mask entry over a reference.
class MGetXR : public XbpGet {
 public:
  explicit MGetXR(const EntryArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "MGetXR"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void create() override;
  rt::Value killer;
};

// MMle: the memo over field y of work area nA, or over the place var when given (y 0). It is never
// a tab stop, keeps Tab out of its text, wraps words and stores a field only under the record
// lock (link::FieldMode::LockFirst).
class MMle : public rt::ui::Mle {
 public:
  explicit MMle(const EntryArgs& a);
  // INIT(oDlg1, oDlg2, aPos, aSize, aPP, lVisible, y, nFa, lT, cTEXT, aPosT, aSizeT, aPPTxt, nA)
  static std::shared_ptr<MMle> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "MMle"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void create() override;  // then shows the bound value
};

// The default picture of a numeric field by entry length (3, 5, 6, 8, 10); "" for others.
rt::Text defaultNumberPicture(int length);

// MStatic, MGet, MGetX, MGetXR (and MMle) for program texts: Name():new(...).
void registerEntryClasses();

}  // namespace sv::controls
