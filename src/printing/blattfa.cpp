/*
 * Turns parameter and sheet rows into labelled entries on three tab pages and tells the preview
 * object in Vorschau when an entry is left. init makes the pages, the empty lists and the keyboard
 * block; create then spreads each row over column lists, whose elements the entries edit, and
 * writes the sheet rows back to aBlatt padded, evaluated or wrapped for later evaluation. Vorschau
 * has to be set before create, as the sheet entries take it as their cargo there. Keys typed in a
 * control go through keyboardBlock to the dialog whose drawing area holds the pages.
 */
#include "printing/blattfa.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "controls/mget.h"
#include "dialogs/ozdialogv.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/binding.h"
#include "rt/ui/controls.h"
#include "rt/ui/events.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::printing {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;

namespace {

Text formFont(double nV) { return nV > 1.5 ? Text("12.Arial") : nV > 1 ? Text("10.Arial") : Text("8.Arial"); }

Value pair(int id, Value v) { return Value::array({Value(id), std::move(v)}); }
Value presentation(long long background, double nV) {
  return Value::array({pair(rt::ui::pp::Fg, Value(1)), pair(rt::ui::pp::Bg, Value(background)),
                       pair(rt::ui::pp::Font, Value(formFont(nV)))});
}

// A place as a program text gives it: the nearest pixel.
Point at(double x, double y) { return rt::ui::pointFrom(Value::array({Value(x), Value(y)})); }

// Only text can be filled: a number or a date counts as blank too, so create's tests for a filled
// text or feld pass such values by.
bool blank(const Value& v) { return !v.isText() || rt::allTrim(v.text()).empty(); }
Text rTrimmed(const Value& v) { return v.isText() ? rt::rTrim(v.text()) : Text(); }

// A value made text for an entry (numbers and dates as a program text shows them), padded to the
// entry width.
Value padded(const Value& v, int width) {
  // NIL, logicals, arrays and objects come back as they are, unpadded.
  Text t;
  if (v.isText()) t = v.text();
  else if (v.isNumber()) t = rt::str(v);
  else if (v.isDate()) t = rt::dToC(v.date());
  else return v;
  return Value(rt::padR(t, width));
}

void push(const Value& list, const Value& v) { list.arr().push_back(v); }
void bump(Value& counter) { counter = Value(counter.num() + 1); }

Value callByName(const char* name, Args a) { return rt::lang::callFunction(name, a); }

// A message nobody can take is dropped: NIL, a plain value or an object without the method answers
// NIL. The entries rely on it when no preview is set.
Value send(const Value& o, const char* method) {
  if (!o.isObject() || !o.object()->hasMethod(method)) return {};
  Args none;
  return o.object()->callMethod(method, none);
}

}  // namespace

// ---------------------------------------------------------------- INIT

BlattFA::Init BlattFA::Init::fromArgs(const Args& a) {
  // The positions are those of the by-name constructor call. a[4] and a[6] are not read here;
  // CREATE takes its line height from its own a[6].
  Init i;
  i.parent = rt::ui::argWindow(a, 0);
  i.owner = rt::ui::argWindow(a, 1);
  i.pos = rt::ui::pointFrom(a[2]);
  i.size = rt::ui::sizeFrom(a[3]);
  i.visible = rt::ui::argBool(a, 5, true);
  i.aBlattG = a[7];
  i.aParamG = a[8];
  return i;
}

// Construction and init are two steps because init hands out weak_from_this, which yields a usable
// pointer only once a shared_ptr owns the form.
std::shared_ptr<BlattFA> BlattFA::make(const Init& i) {
  auto f = std::make_shared<BlattFA>();
  f->init(i);
  return f;
}

int BlattFA::entryWidth() {
  // The edition name is looked for inside the program file name, not the other way round, so a
  // shortened form of that name gets 70 as well. An empty edition name gets 100.
  const Text edition = rt::upper(rt::sys::editionName());
  return !edition.empty() && rt::at(edition, Text("HULVEX.EXE")) > 0 ? 70 : 100;
}

std::shared_ptr<rt::ui::Window> BlattFA::page(int n) const {
  // Element 0 of BEArea is the drawing area, so page 1 sits at index 1 and n needs no shift.
  // Before init, after destroy or out of range the answer is null.
  if (!BEArea.isArray() || n < 1 || static_cast<std::size_t>(n) >= BEArea.arr().size()) return nullptr;
  return BEArea.arr()[static_cast<std::size_t>(n)].as<rt::ui::Window>();
}

void BlattFA::init(const Init& i) {
  const double nV = sv::dialogs::screenScale();
  const Value aPPTxt = presentation(rt::ui::color::SysDialogBg, nV);
  // The drawing area goes in first and the pages follow, which fixes their places for page() and
  // tabActivateBlock; BENr counts along and ends at 4.
  BEArea = Value::array({rt::ui::windowValue(i.parent)});
  BENr = Value(1);
  struct Tab {
    const char* caption;
    int pre, post;
  };
  // The two offsets of each tab add up to 80 and the first one grows by 20, so the tabs are
  // equally wide and stand side by side. A tab with another sum would be wider or narrower than
  // the rest.
  for (const Tab& t : {Tab{"~Parameter", 0, 80}, Tab{"Da~ten-1", 20, 60}, Tab{"Para~meter-2", 40, 40}}) {
    auto p = std::make_shared<rt::ui::TabPage>(i.parent, i.owner, i.pos, i.size, rt::ui::presParamsFrom(aPPTxt),
                                               i.visible);
    p->clipSiblings = true;
    p->tabStop = true;
    p->setCaption(Value(t.caption));
    p->preOffset = t.pre;
    p->postOffset = t.post;
    p->create();
    p->maximize();
    p->minimize();
    // The offset 0 marks the first tab, the only page left open.
    if (t.pre == 0) p->maximize();
    push(BEArea, Value(p));
    bump(BENr);
  }
  for (int n = 1; n <= 3; ++n) page(n)->setSlot("tabActivate", tabActivateBlock());

  for (Value* list : {&GruppenBox, &TextZeile, &DruckKnopf, &SingleZeile, &editControls, &appendControls, &keyControls})
    *list = Value::array();
  GBNr = TZNr = DKNr = SZNr = Value(0);

  // The form has no key handler of its own: keys go to the dialog whose drawing area it fills.
  std::weak_ptr<Object> weak = weak_from_this();
  // The block holds the form weakly: the form keeps the controls and the controls keep this block,
  // so a strong pointer would close a circle and nothing would be freed. After destroy BEArea is
  // empty, and a late key reaches no dialog.
  keyboardBlock = Value(rt::makeBlock([weak](Args& a) -> Value {
    auto self = std::static_pointer_cast<BlattFA>(weak.lock());
    if (!self) return {};
    auto area = self->BEArea.arr().empty() ? nullptr : self->BEArea.arr()[0].as<rt::ui::Window>();
    auto dialog = area ? area->cargo.as<dialogs::OZDialog>() : nullptr;
    if (dialog) dialog->keyHandler(static_cast<int>(a[0].num()), a[2].isObject() ? a[2].object() : nullptr);
    return Value(self);
  }));

  // No copy is made: the form works on the very arrays it was given, so what create stores in
  // aBlatt is seen by the caller too. Anything but an array counts as a list without rows.
  aBlatt = i.aBlattG.isArray() ? i.aBlattG : Value::array();
  aParam = i.aParamG.isArray() ? i.aParamG : Value::array();
  aBlattZ = Value::array();
  for (auto& c : cols) c = Value::array();
  for (auto& c : colsP) c = Value::array();
}

Value BlattFA::tabActivateBlock() {
  std::weak_ptr<Object> weak = weak_from_this();
  return Value(rt::makeBlock([weak](Args& a) -> Value {
    auto self = std::static_pointer_cast<BlattFA>(weak.lock());
    auto o = a[2].as<rt::ui::TabPage>();
    if (!self || !o) return {};
    // n counts from 1 with the drawing area as 1, so the pages are 2, 3 and 4. Activating the
    // middle page finds it at k = 2, gives n = 3 and minimizes 2 and 4. A page not in the list
    // minimizes none but is still opened.
    int n = 0;
    for (std::size_t k = 0; k < self->BEArea.arr().size(); ++k)
      if (self->BEArea.arr()[k].isObject() && self->BEArea.arr()[k].object() == o) n = static_cast<int>(k) + 1;
    const auto minimize = [&](int k) {
      if (auto p = self->BEArea.arr().size() >= static_cast<std::size_t>(k) && k > 0
                       ? self->BEArea.arr()[static_cast<std::size_t>(k - 1)].as<rt::ui::TabPage>()
                       : nullptr)
        p->minimize();
    };
    if (n == 2) minimize(3), minimize(4);
    else if (n == 3) minimize(2), minimize(4);
    else if (n == 4) minimize(2), minimize(3);
    o->maximize();
    // Labels take no focus: the first control that does.
    rt::ui::WindowPtr target = o;
    // A page without any tab stop keeps the focus itself.
    for (const auto& c : o->childList())
      if (c->tabStop) {
        target = c;
        break;
      }
    rt::ui::setAppFocus(target);
    return {};
  }));
}

// ---------------------------------------------------------------- the entries' blocks

Value BlattFA::sheetKillBlock() {
  // getData comes before UPDATE, so that the entry has taken over the typed text when the preview
  // is told. The preview is the entry's cargo, set in create, and it is told each time the focus
  // leaves, changed or not.
  return Value(rt::makeBlock([](Args& a) -> Value {
    callByName("DeHiliteSle", Args{a[2]});
    const Value entry = a[2];
    send(entry, "getData");
    if (!entry.isObject()) return {};
    send(entry.object()->getMember("cargo"), "UPDATE");
    return {};
  }));
}

Value BlattFA::focusBlock() {
  return Value(rt::makeBlock([](Args& a) -> Value {
    callByName("HiliteSle", Args{a[2]});
    scrollIntoView(a[2].as<rt::ui::Window>());
    return {};
  }));
}

// Brings a control into the body of its tab page by moving all the page's children by the same
// distance, which keeps their spacing. Positions count from the bottom: on a page 400 high with
// tabs of 30 the top limit is 368, and a control at y -28 gives dy 30 and ends at 2. Controls
// outside a tab page are left alone.
void scrollIntoView(const WindowPtr& control) {
  if (!control) return;
  auto p = std::dynamic_pointer_cast<rt::ui::TabPage>(control->parent());
  if (!p) return;
  const int top = p->currentSize().h - p->effectiveTabHeight() - 2;
  const Point c = control->currentPos();
  const int h = control->currentSize().h;
  int dy = 0;
  if (c.y + h > top) dy = top - (c.y + h);
  else if (c.y < 2) dy = 2 - c.y;
  // A control already within the limits still goes through the pass when its visibleOnCreate is
  // false, because the pass is what shows it.
  if (dy == 0 && control->visibleOnCreate()) return;
  for (const WindowPtr& child : p->childList()) {
    const Point q = child->currentPos();
    child->setPos({q.x, q.y + dy});
    // A control scrolled up past the body would cover the tabs.
    if (q.y + dy + child->currentSize().h > top) child->hide();
    else child->show();
  }
}

// Walks the children in list order and remembers the last tab stop passed. The first tab stop has
// none before it and gets null; there is no wrap to the end of the page.
WindowPtr previousControl(const WindowPtr& control) {
  auto p = control ? std::dynamic_pointer_cast<rt::ui::TabPage>(control->parent()) : nullptr;
  if (!p) return nullptr;
  WindowPtr before;
  for (const WindowPtr& child : p->childList()) {
    if (child == control) return before;
    if (child->tabStop) before = child;
  }
  return nullptr;
}

// ---------------------------------------------------------------- CREATE

BlattFA& BlattFA::create(const WindowPtr& owner, double nBz) {
  // The frame keeps cB, cF and xF private to this call, so setting them while fields are evaluated
  // leaves variables of the same names outside untouched.
  rt::lang::PrivateFrame frame;
  for (const char* n : {"cB", "cF", "xF"}) frame.declare(n);
  const double nV = sv::dialogs::screenScale();
  // nBo doubles as a mark: while nZeiF still equals it, no sheet row has been given a line.
  const double nBo = rt::ui::appDesktop()->currentSize().h - 60 * nV;
  double nZeiF = nBo;
  const double nH = nBz;
  const rt::ui::PresParams aPPSle = rt::ui::presParamsFrom(presentation(rt::ui::color::SysEntryBg, nV));
  const Value aPPTxt = presentation(rt::ui::color::SysDialogBg, nV);
  const int nFA = entryWidth();
  std::weak_ptr<Object> weak = weak_from_this();
  // The prompt column is as wide as the longest prompt (every prompt shown whole), at least a
  // fifth of the page and at most so wide that the entries keep more than half of it.
  int promptWidth = 0;
  for (const Value* rows : {&aParam, &aBlatt})
    if (rows->isArray())
      for (const Value& r : rows->arr())
        promptWidth = std::max(promptWidth, rt::ui::textWidth(formFont(nV), rTrimmed(element(r, col::prompt))));
  promptWidth += static_cast<int>(std::lround(8 * nV));
  // On a page 600 wide a longest prompt of 100 is raised to 120 and one of 400 cut to 270; the
  // entry then gets 588 less the column, 468 or 318.
  const auto promptColumn = [promptWidth](const Size& s) { return std::clamp(double(promptWidth), s.w * 0.2, s.w * 0.45); };

  // One line: label and entry place from the clamped line z on the page. Rows that share a line
  // of the sheet (a label, a date and a place side by side) get a form line each, one below the
  // other: no entry may lie under another, or the focus would go where nobody sees it.
  std::map<const rt::ui::Window*, std::vector<double>> taken;
  const auto place = [&](const WindowPtr& page, double z) -> std::pair<Point, Point> {
    const Size s = page->currentSize();
    // Below 1, z is a step from the last line in line heights; from 1 on it is a line counted from
    // the top of the page. With nH 20 and a page 400 high, z 1 gives 350 and a following -1 gives
    // 330.
    nZeiF = z < 1 ? nZeiF + nH * z : s.h - nH - 1.5 * nH * z;
    std::vector<double>& lines = taken[page.get()];
    // Each move down may run into another taken line, so the search repeats until a whole pass
    // moves nothing. With 350 and 330 taken, a second row for 350 goes to 320, is still too near
    // 330, and settles at 290.
    for (bool moved = true; moved;) {
      moved = false;
      for (double y : lines)
        if (std::fabs(y - nZeiF) < nH) {
          nZeiF -= 1.5 * nH;
          moved = true;
        }
    }
    lines.push_back(nZeiF);
    return {at(0, nZeiF), at(promptColumn(s), nZeiF)};
  };
  const auto label = [&](const WindowPtr& page, const WindowPtr& labelOwner, Point pos, const Value& prompt) {
    const Size s = page->currentSize();
    auto l = std::make_shared<controls::MStatic>(page, labelOwner, pos, Size{static_cast<int>(std::lround(promptColumn(s))),
                                                                             static_cast<int>(nH)},
                                                 aPPTxt, true, Value(rt::ui::statictype::Text), Value(rTrimmed(prompt)));
    l->create();
    push(TextZeile, Value(l));
    bump(TZNr);
  };
  const auto entry = [&](const WindowPtr& page, Point pos, const Value& column, std::size_t i) {
    const Size s = page->currentSize();
    controls::EntryArgs e;
    e.parent = page;
    e.pos = pos;
    e.size = Size{static_cast<int>(std::lround(s.w * 0.98 - promptColumn(s))), static_cast<int>(nH)};
    e.pp = aPPSle;
    // The entry edits element i, counted from 1, of the column list and not of the row, so later
    // typing lands in the column lists.
    e.var = rt::lang::elementRef(column.arrayPtr(), i);
    e.length = nFA;
    e.tabStop = true;
    auto x = std::make_shared<controls::MGetXR>(e);
    x->setSlot("setInputFocus", focusBlock());
    push(SingleZeile, Value(x));
    bump(SZNr);
    return x;
  };

  // ---- parameter rows
  const std::size_t nParam = aParam.arr().size();
  // Each row adds one value to every column list, so position j - 1 belongs to row j in all of
  // them. This needs the lists empty at the start, as init leaves them.
  for (std::size_t j = 1; j <= nParam; ++j) {
    aBlattZ = aParam.arr()[j - 1];
    for (int c = 1; c <= 10; ++c) push(colP(c), element(aBlattZ, c));
    const double zeile = number(colP(col::zeile).arr()[j - 1]);
    const double z = j == 1 ? (zeile > 2 ? 2 : zeile < 1 ? 1 : zeile) : (zeile < -1 || zeile == 0 ? -1 : zeile);
    const Value seite = colP(col::seite).arr()[j - 1];
    // Only "P" rows with a positive zeile reach the first page; all other parameters go to the
    // third. Both pages share the running line nZeiF.
    const bool first = seite.isText() && rt::upper(seite.text()) == Text("P") && zeile > 0;
    const WindowPtr p = page(first ? 1 : 3);
    const auto [labelPos, entryPos] = place(p, z);
    label(p, nullptr, labelPos, colP(col::prompt).arr()[j - 1]);
    colP(col::text).arr()[j - 1] = padded(colP(col::text).arr()[j - 1], nFA);
    auto x = entry(p, entryPos, colP(col::text), j);
    if (first) x->cargo = Value(rTrimmed(colP(col::feld).arr()[j - 1]));
    x->clipSiblings = false;
    // Vorschau is read when the focus leaves, not when the entry is made, and an unchanged entry
    // sends nothing. ParUpdate goes out ahead of UPDATE.
    x->setSlot("killInputFocus", Value(rt::makeBlock([weak](Args& a) -> Value {
                 callByName("DeHiliteSle", Args{a[2]});
                 auto self = std::static_pointer_cast<BlattFA>(weak.lock());
                 auto e = a[2].as<rt::ui::DataWindow>();
                 if (!self || !e || !e->changed) return {};
                 const Value view = self->Vorschau;
                 send(view, "ParUpdate");
                 send(view, "UPDATE");
                 return {};
               })));
    x->create();
    addEditControl(Value(x));
  }
  // Marks where the parameters end in editControls. Each sheet row below adds its one element,
  // entry or plain value, so row i is found at LeditC + i.
  LeditC = Value(static_cast<double>(editControls.arr().size()));
  nZeiF = nBo;

  // ---- sheet rows
  const std::size_t nRows = aBlatt.arr().size();
  for (std::size_t i = 1; i <= nRows; ++i) {
    aBlattZ = aBlatt.arr()[i - 1];
    for (int c = 1; c <= 10; ++c) push(col(c), element(aBlattZ, c));
    const auto cell = [&](int c) -> Value& { return col(c).arr()[i - 1]; };
    const double zeile = number(cell(col::zeile));
    const double z = i > 1 && nZeiF != nBo ? (zeile < -1 || zeile == 0 ? -1 : zeile) : (zeile > 1 ? 1 : zeile);
    const Value seite = cell(col::seite), na = cell(col::na);
    const Text upperSeite = seite.isText() ? rt::upper(seite.text()) : Text();
    const WindowPtr p = page(2);
    const auto labelled = [&] {
      const auto [labelPos, entryPos] = place(p, z);
      label(p, owner, labelPos, cell(col::prompt));
      return entryPos;
    };
    const auto edit = [&](Point pos, int column) {
      auto x = entry(p, pos, col(column), i);
      x->cargo = Vorschau;
      x->clipSiblings = false;
      x->setSlot("killInputFocus", sheetKillBlock());
      x->create();
      addEditControl(Value(x));
    };

    // These rows get neither label nor entry, but their feld still goes into editControls to keep
    // the count per row.
    if (upperSeite == Text("R") || upperSeite == Text("V") || upperSeite == Text("K") || same(seite, "2")) {
      addEditControl(cell(col::feld));
    } else if (begins(na, "t")) {
      const Point pos = labelled();
      cell(col::text) = padded(cell(col::text), nFA);
      edit(pos, col::text);
    } else if (begins(na, "f")) {
      const Point pos = labelled();
      cell(col::feld) = padded(cell(col::feld), nFA);
      edit(pos, col::feld);
    } else if (begins(na, "v")) {
      const Point pos = labelled();
      const Value cF = cell(col::feld);
      rt::lang::setVariable("cF", cF);
      const Value xF = cF.isText() ? evaluateText(cF.text()) : Value();
      rt::lang::setVariable("xF", xF);
      // An expression without a value now gets its label but no entry. Its text is wrapped, "Name
      // " becoming "&(Name)", so that it is evaluated at layout instead.
      if (xF.isNil()) {
        cell(col::feld) = Value(Text("&(") + rTrimmed(cF) + Text(")"));
        addEditControl(cell(col::feld));
      } else {
        // A result that cannot be shown as text, such as a logical, leaves the expression's own
        // text in the entry.
        if (xF.isText() || xF.isNumber() || xF.isDate()) cell(col::feld) = padded(xF, nFA);
        else cell(col::feld) = padded(cF, nFA);
        edit(pos, col::feld);
      }
    } else if (!blank(cell(col::text))) {
      addEditControl(cell(col::text));
    } else if (!blank(cell(col::feld))) {
      const Value cF = cell(col::feld);
      const Value bereich = cell(col::bereich);
      // A bereich of "v" puts evaluation off to the layout by the same wrapping, here without
      // trimming the field.
      if (bereich.isText() && rt::allTrim(bereich.text()) == Text("v")) {
        cell(col::feld) = Value(Text("&(") + cF.text() + Text(")"));
      } else if (!begins(cF, "&")) {
        // An "&" field belongs to the layout: it is evaluated as each page is laid out.
        rt::lang::setVariable("cB", bereich);
        rt::lang::setVariable("cF", cF);
        // A blank bereich means the area selected now. When areaFor finds none, the field is
        // evaluated without switching.
        const int area = blank(bereich) ? rt::db::areas().selected() : areaFor(bereich);
        if (area > 0) {
          rt::db::AreaGuard guard(area);
          cell(col::feld) = evaluateText(cF.text());
        } else {
          cell(col::feld) = evaluateText(cF.text());
        }
      }
      addEditControl(cell(col::feld));
    } else {
      addEditControl(cell(col::feld));
    }
    // The row is replaced by a new array of ten elements, so aBlatt now holds the padded,
    // evaluated or wrapped values, while the old row array keeps its own.
    rt::Array row;
    for (int c = 1; c <= 10; ++c) row.push_back(col(c).arr()[i - 1]);
    aBlatt.arr()[i - 1] = Value::array(std::move(row));
  }
  return *this;
}

// ---------------------------------------------------------------- lists

BlattFA& BlattFA::addEditControl(const Value& o) {
  // Objects are listed once and get the key handler; plain values are added every time, equal ones
  // included, because their position stands for a row.
  auto& list = editControls.arr();
  if (o.isObject()) {
    for (const Value& v : list)
      if (v.isObject() && v.object() == o.object()) return *this;
    list.push_back(o);
    addKeyControl(o);
  } else {
    list.push_back(o);
  }
  return *this;
}

BlattFA& BlattFA::addAppendControl(const Value& o) {
  auto& list = appendControls.arr();
  if (o.isObject())
    for (const Value& v : list)
      if (v.isObject() && v.object() == o.object()) return *this;
  list.push_back(o);
  addKeyControl(o);
  return *this;
}

// The control takes the block keyboardBlock holds at this moment; replacing keyboardBlock later
// does not reach controls already listed.
BlattFA& BlattFA::addKeyControl(const Value& o) {
  if (!o.isObject()) return *this;
  auto& list = keyControls.arr();
  for (const Value& v : list)
    if (v.isObject() && v.object() == o.object()) return *this;
  list.push_back(o);
  if (auto w = o.as<rt::ui::Window>()) w->setSlot("keyboard", keyboardBlock);
  return *this;
}

// Empties the lists in place and makes no call to the windows themselves. aBlatt and aParam are
// the arrays given to init, so their other holders find them empty as well, and BlattDRG takes an
// empty aBlattG as the end without printing.
BlattFA& BlattFA::destroy() {
  for (Value* list : {&BEArea, &GruppenBox, &TextZeile, &DruckKnopf, &SingleZeile, &editControls, &appendControls,
                      &keyControls, &aBlatt, &aParam, &aBlattZ})
    if (list->isArray()) list->arr().clear();
  for (auto& c : cols)
    if (c.isArray()) c.arr().clear();
  BENr = GBNr = TZNr = DKNr = SZNr = Value(0);
  keyboardBlock = Value(rt::makeBlock([](Args&) { return Value(0); }));
  return *this;
}

// ---------------------------------------------------------------- by name

const rt::ClassInfo& BlattFA::staticClassInfo() {
  // Built once, at the first call, and shared by all forms. The names are what program texts use
  // to reach the members.
  static const rt::ClassInfo info = [] {
    rt::ClassInfo c("BlattFA", &rt::Object::staticClassInfo());
    using F = BlattFA;
    for (auto [name, member] : std::initializer_list<std::pair<const char*, Value F::*>>{
             {"appendMode", &F::appendMode},     {"appendControls", &F::appendControls},
             {"keyControls", &F::keyControls},   {"keyboardBlock", &F::keyboardBlock},
             {"editControls", &F::editControls}, {"LeditC", &F::LeditC},
             {"BEArea", &F::BEArea},             {"BENr", &F::BENr},
             {"GruppenBox", &F::GruppenBox},     {"GBNr", &F::GBNr},
             {"TextZeile", &F::TextZeile},       {"TZNr", &F::TZNr},
             {"DruckKnopf", &F::DruckKnopf},     {"DKNr", &F::DKNr},
             {"SingleZeile", &F::SingleZeile},   {"SZNr", &F::SZNr},
             {"aBlatt", &F::aBlatt},             {"aBlattZ", &F::aBlattZ},
             {"aParam", &F::aParam},             {"Vorschau", &F::Vorschau}})
      c.field<F>(name, member);
    static const char* const names[10] = {"aSeite", "aNa",   "aPrompt", "aText", "aTFont",
                                          "aBereich", "aFeld", "aFFont",  "aZei",  "aSpa"};
    // The order of the names is binding: name k reads and sets cols[k], and the same name with a
    // "P" at its end the parameter list colsP[k].
    for (std::size_t k = 0; k < 10; ++k) {
      c.property<F>(names[k], [k](F& f) { return f.cols[k]; }, [k](F& f, const Value& v) { f.cols[k] = v; });
      c.property<F>(std::string(names[k]) + "P", [k](F& f) { return f.colsP[k]; },
                    [k](F& f, const Value& v) { f.colsP[k] = v; });
    }
    c.method<F>("CREATE", [](F& f, Args& a) {
      // Without a number in a[6] a line is 20 high.
      f.create(rt::ui::argWindow(a, 1), a[6].isNumber() ? a[6].num() : 20);
      return Value(f.self());
    });
    c.method<F>("destroy", [](F& f, Args&) { return Value(f.destroy().self()); });
    c.method<F>("addEditControl", [](F& f, Args& a) { return Value(f.addEditControl(a[0]).self()); });
    c.method<F>("addAppendControl", [](F& f, Args& a) { return Value(f.addAppendControl(a[0]).self()); });
    c.method<F>("addKeyControl", [](F& f, Args& a) { return Value(f.addKeyControl(a[0]).self()); });
    return c;
  }();
  return info;
}

// The class by name gives a form after init only: pages but no entries until CREATE is called.
void registerSheetForm() {
  rt::lang::registerClass("BlattFA", [](Args& a) -> rt::ObjectPtr { return BlattFA::make(BlattFA::Init::fromArgs(a)); });
}

}  // namespace sv::printing
