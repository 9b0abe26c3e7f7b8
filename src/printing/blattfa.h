#pragma once
// BlattFA: the sheet parameter form of the preview dialog. It lays three tab pages on the drawing
// area it is given ("~Parameter", "Da~ten-1", "Para~meter-2") and puts a label and an entry on
// them for every parameter row and for every text, field and expression row of the sheet. Each
// entry is bound to an element of the form's column arrays; leaving one has the page view
// (Vorschau) take the values back and lay the sheet out again. The form keeps the caller's two row
// lists themselves: rows it rebuilds replace the caller's rows. docs/sheets.md.
#include <array>
#include <memory>

#include "rt/ui/window.h"
#include "rt/value/object.h"
#include "rt/value/value.h"

namespace sv::printing {

class BlattFA : public rt::Object {
 public:
  // new(oParent, oOwner, aPos, aSize, aPP, lVisible, nBz, aBlattG, aParamG): INIT.
  struct Init {
    rt::ui::WindowPtr parent, owner;
    rt::ui::Point pos;
    rt::ui::Size size;
    bool visible = true;
    rt::Value aBlattG, aParamG;
    static Init fromArgs(const rt::Args& a);
  };
  static std::shared_ptr<BlattFA> make(const Init& i);
  BlattFA() = default;

  static const rt::ClassInfo& staticClassInfo();  // "BlattFA"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // CREATE(oParent, oOwner, aPos, aSize, aPP, lVisible, nBz): the labels and entries. Only the
  // owner (of the sheet rows' labels) and the row height are used.
  BlattFA& create(const rt::ui::WindowPtr& owner, double nBz);
  // Empties the lists (the caller's row lists too); destroys no control.
  BlattFA& destroy();
  BlattFA& addEditControl(const rt::Value& o);
  BlattFA& addAppendControl(const rt::Value& o);
  BlattFA& addKeyControl(const rt::Value& o);

  // Tab page 1..3 ("~Parameter", "Da~ten-1", "Para~meter-2"); nullptr before INIT made them.
  std::shared_ptr<rt::ui::Window> page(int n) const;
  // The width of the entries: 70 in the edition HULVEX.EXE, else 100.
  static int entryWidth();

  // ---- instance variables, as program texts and the page view reach them by name
  rt::Value appendMode;
  rt::Value appendControls = rt::Value::array();
  rt::Value keyControls = rt::Value::array();
  rt::Value keyboardBlock;
  rt::Value editControls = rt::Value::array();
  rt::Value LeditC = rt::Value(0);
  rt::Value BEArea = rt::Value::array();
  rt::Value BENr = rt::Value(0);
  rt::Value GruppenBox = rt::Value::array(), GBNr = rt::Value(0);
  rt::Value TextZeile = rt::Value::array(), TZNr = rt::Value(0);
  rt::Value DruckKnopf = rt::Value::array(), DKNr = rt::Value(0);
  rt::Value SingleZeile = rt::Value::array(), SZNr = rt::Value(0);
  rt::Value aBlatt = rt::Value::array();
  rt::Value aBlattZ = rt::Value::array();
  rt::Value aParam = rt::Value::array();
  // The ten columns of the sheet rows (aSeite .. aSpa) and of the parameter rows (aSeiteP ..
  // aSpaP), in row order; column c of row i is cols[c - 1][i].
  std::array<rt::Value, 10> cols, colsP;
  rt::Value Vorschau;

  // Column arrays by their 1-based column number.
  const rt::Value& col(int c) const { return cols[static_cast<std::size_t>(c - 1)]; }
  const rt::Value& colP(int c) const { return colsP[static_cast<std::size_t>(c - 1)]; }

 private:
  void init(const Init& i);
  rt::Value tabActivateBlock();
  rt::Value sheetKillBlock();
  rt::Value focusBlock();
};

// The tab page's children move so that the control is seen whole inside the page's body; those
// that would then lie over the tabs are hidden until they come back.
void scrollIntoView(const rt::ui::WindowPtr& control);
// The control before this one on its tab page that takes the focus; nullptr when none.
rt::ui::WindowPtr previousControl(const rt::ui::WindowPtr& control);

// BlattFA():new(...) for program texts.
void registerSheetForm();

}  // namespace sv::printing
