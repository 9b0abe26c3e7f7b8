// The containers of a form (areas, frameless windows, tab pages) with their colours and
// pictures, and the menus of the hosting dialog.
#include <cmath>
#include <optional>

#include "controls/bitview.h"
#include "controls/mget.h"
#include "dialogs/formrows.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/menu.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::WindowPtr;

namespace {

// ---------------------------------------------------------------- colours

struct Colours {
  double fg = 1;
  std::optional<double> bg = -34;
  std::optional<int> bitmap;  // a resource bitmap in place of the background
};

const Colours kPlain{1, -34, std::nullopt};

bool colourSettingOff(const Text& farbeBG) { return !farbeBG.empty() && farbeBG.bytes()[0] == '0'; }

double valOf(const Text& t) { return rt::val(rt::allTrim(t)).num(); }

struct ColourText {
  Text text;
  long dot = 0;  // 1-based position of ".", 0 when none
  double v = 0;  // Val of the whole text
  explicit ColourText(const Text& zahlForm)
      : text(rt::allTrim(zahlForm)), dot(rt::at(Text("."), text)), v(valOf(text)) {}
  bool hasComma() const { return rt::at(Text(","), text) > 0; }
  double before() const { return valOf(rt::left(text, dot - 1)); }
  double twoAfter() const { return valOf(rt::subStr(text, dot + 1, 2)); }
};

// "r,g,b": three whole numbers 0-255, read as numbers and never run as a program text.
std::optional<long long> parseRgb(const Text& t) {
  const std::string& s = t.bytes();
  int parts[3];
  int n = 0;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t start = i;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 4) v = v * 10 + (s[i++] - '0');
    if (i == start || v > 255 || n == 3) return std::nullopt;
    parts[n++] = static_cast<int>(v);
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) break;
    if (s[i++] != ',') return std::nullopt;
  }
  if (n != 3) return std::nullopt;
  return rt::ui::color::rgb(parts[0], parts[1], parts[2]);
}

// The colours of a new container from ZAHL_FORM.
Colours areaColours(const Text& zahlForm, const Text& farbeBG, bool takesBitmap) {
  if (colourSettingOff(farbeBG)) return kPlain;
  const ColourText z(zahlForm);
  if (z.v >= 1000) {
    if (!takesBitmap) return kPlain;
    return {z.dot ? z.twoAfter() : 1, std::nullopt, static_cast<int>(z.v)};
  }
  if (z.hasComma()) {
    const auto rgb = parseRgb(z.dot ? rt::subStr(z.text, z.dot + 1) : z.text);
    if (!rgb) return kPlain;
    return {z.dot ? z.before() : 1, static_cast<double>(*rgb), std::nullopt};
  }
  if (z.v >= 1 && z.v <= 15 && z.dot) return {z.before(), z.twoAfter(), std::nullopt};
  return kPlain;
}

// The colours the first container row gives the form's base area.
Colours baseColours(const Text& zahlForm, const Text& farbeBG, bool menu, bool takesBitmap) {
  if (colourSettingOff(farbeBG)) return {1, menu ? 12.0 : -34.0, std::nullopt};
  const ColourText z(zahlForm);
  if (z.v >= 1000) {
    if (!takesBitmap) return kPlain;
    return {z.dot ? z.twoAfter() : 1, std::nullopt, static_cast<int>(z.v)};
  }
  if (z.v > 0 && z.v < 16) return {z.dot ? z.before() : 1, z.dot ? z.twoAfter() : -34, std::nullopt};
  return kPlain;
}

void applyColours(const WindowPtr& w, const Colours& c) {
  w->setColorFG(Value(c.fg));
  if (c.bg) w->setColorBG(Value(*c.bg));
  if (c.bitmap) {
    if (auto da = std::dynamic_pointer_cast<rt::ui::IWindow>(w)) {
      da->bitmap = Value(*c.bitmap);
      da->configure();
    }
  }
}

bool takesBitmap(const WindowPtr& w) { return std::dynamic_pointer_cast<rt::ui::IWindow>(w) != nullptr; }

bool namesPicture(const Text& text) {
  const std::string u = rt::upper(text).bytes();
  return u.find(".BMP") != std::string::npos || u.find(".JPG") != std::string::npos;
}

// ---------------------------------------------------------------- container steps

// The parent area of "w" and "g" rows from FIELD_DEC: 0 the current area, n > 0 area n, n < 0
// counting back from the current one.
WindowPtr parentArea(FormBuild& b) {
  const int current = static_cast<int>(b.form.BENr.num());
  const int dec = static_cast<int>(b.row.num(Col::FieldDec));
  return b.areaAt(dec < 0 ? current + dec + 1 : dec > 0 ? dec : current);
}

// Reads every column a container needs before anything is made, so a skipped row leaves nothing.
struct ContainerRow {
  Text zahlForm, text;
  Value help;
  explicit ContainerRow(FormBuild& b)
      : zahlForm(b.row.rawText(Col::ZahlForm)), text(b.row.text(Col::Text)), help(b.helpLink(Col::Brf)) {}
};

// Step 2: the first container of a form also colours its base area.
void colourBaseArea(FormBuild& b, const ContainerRow& r) {
  if (b.form.BENr.num() != 1) return;
  auto base = b.areaAt(1);
  applyColours(base, baseColours(r.zahlForm, b.farbeBG, b.form.MenuBar.isObject(), takesBitmap(base)));
}

// Steps 4 and 5: the new area's colours, then its picture.
void finishArea(FormBuild& b, const WindowPtr& area, const ContainerRow& r) {
  applyColours(area, areaColours(r.zahlForm, b.farbeBG, takesBitmap(area)));
  const Text fancy = b.form.Fancy.isText() ? b.form.Fancy.text() : Text();
  if (!namesPicture(r.text) || (!fancy.empty() && fancy.bytes()[0] == '0')) return;
  auto view = std::make_shared<controls::BitView>(area);
  area->cargo = Value(view);
  view->create();
  view->load(Value(rt::trim(fancy) + r.text));
  // Every repaint shows the area's own picture over the whole area.
  std::weak_ptr<rt::ui::Window> weakArea = area;
  std::weak_ptr<controls::BitView> weakView = view;
  area->setSlot("paint", Value(rt::makeBlock([weakArea, weakView](Args&) -> Value {
    auto a = weakArea.lock();
    auto v = weakView.lock();
    if (!a || !v) return {};
    const rt::ui::Size s = a->currentSize();
    v->display(rt::ui::RealRect{0, 0, double(s.w), double(s.h)});
    return {};
  })));
}

void addArea(FormBuild& b, const WindowPtr& area) { b.keep(b.form.BEArea, b.form.BENr, Value(area)); }

}  // namespace

void buildArea(FormBuild& b) {
  const ContainerRow r(b);
  colourBaseArea(b, r);
  // Areas lie on the form's parent, whatever area is current.
  const WindowPtr parent = b.args.parent ? b.args.parent : b.areaAt(1);
  auto area = std::make_shared<controls::MStatic>(parent, b.owner(), b.label.pos(), b.label.size(), b.aPPTxt, true,
                                                  Value(5));
  addArea(b, area);
  area->create();
  area->helpLink = r.help;
  finishArea(b, area, r);
}

void buildWindow(FormBuild& b) {
  const WindowPtr parent = b.kind == Text("w") ? parentArea(b) : b.areaAt(1);
  const int border = static_cast<int>(b.row.num(Col::FieldLen)) + 3;
  const ContainerRow r(b);
  colourBaseArea(b, r);
  auto dlg = std::make_shared<rt::ui::Dialog>(parent, parent, b.label.pos(), b.label.size(),
                                              rt::ui::presParamsFrom(b.aPPTxt), true);
  dlg->minButton = dlg->maxButton = dlg->sysMenu = dlg->titleBar = false;
  dlg->borderStyle = border;
  dlg->create();
  auto da = dlg->drawingArea();
  addArea(b, da);
  da->cargo = Value(dlg);
  da->helpLink = r.help;
  da->clipSiblings = true;
  da->setColorBG(Value(static_cast<double>(rt::ui::color::Transparent)));
  finishArea(b, da, r);
}

void buildTabPage(FormBuild& b) {
  const WindowPtr parent = parentArea(b);
  const ContainerRow r(b);
  const Text caption = b.row.text(Col::FieldName);
  const bool minimized = b.row.logical(Col::TabStop);
  const double pre = b.row.num(Col::Spaf), post = b.row.num(Col::Zeif);
  // The activation block comes first, so a text that yields none leaves no page behind. A text
  // that names a picture is the page's picture and no program.
  Value activate;
  if (!namesPicture(r.text)) {
    activate = b.evaluate(r.text);
    if (!activate.isBlock()) FormBuild::skip(Text("Programmtext liefert keinen Codeblock"));
  }
  colourBaseArea(b, r);
  auto page = std::make_shared<rt::ui::TabPage>(parent, parent, b.label.pos(), b.label.size(),
                                                rt::ui::presParamsFrom(b.aPPTxt), b.args.visible);
  addArea(b, page);
  page->setCaption(Value(caption));
  page->clipSiblings = true;
  page->tabStop = true;
  page->preOffset = static_cast<int>(pre);
  page->postOffset = static_cast<int>(post);
  page->create();
  page->helpLink = r.help;
  page->setMinimizedOnCreate(minimized);
  if (minimized) page->minimize();
  else page->maximize();
  if (activate.isBlock()) page->setSlot("tabActivate", activate);
  page->cargo = Value(caption);
  finishArea(b, page, r);
}

// ---------------------------------------------------------------- menus

void buildMenuBar(FormBuild& b) {
  auto dlg = b.areaAt(1)->cargo.as<rt::ui::Dialog>();
  if (!dlg) FormBuild::skip(Text("Bereich 1 gehört zu keinem Dialog"));
  b.form.MenuBar = Value(dlg->menuBar());
}

void buildSubMenu(FormBuild& b) {
  auto bar = b.form.MenuBar.as<rt::ui::MenuBar>();
  if (!bar) FormBuild::skip(Text("Untermenü ohne Menüleiste (keine Zeile \"m\" davor)"));
  const Text title = b.row.text(Col::Text);
  auto sub = std::make_shared<rt::ui::Menu>(bar);
  sub->create();
  sub->title = title;
  b.keep(b.form.SubMenu, b.form.SMNr, Value(sub));
  bar->addItem(Value(sub), Value());
}

void buildMenuItem(FormBuild& b) {
  const int n = static_cast<int>(b.form.SMNr.num());
  std::shared_ptr<rt::ui::Menu> sub;
  if (n >= 1 && b.form.SubMenu.isArray() && n <= static_cast<int>(b.form.SubMenu.arr().size()))
    sub = b.form.SubMenu.arr()[static_cast<std::size_t>(n - 1)].as<rt::ui::Menu>();
  if (!sub) FormBuild::skip(Text("Menüpunkt ohne Untermenü (keine Zeile \"t\" davor)"));
  const Value item = b.evaluate(b.row.text(Col::Text));
  if (!item.isArray()) FormBuild::skip(Text("Programmtext liefert keinen Menüpunkt (kein Array)"));
  rt::ui::MenuBar::Item it = rt::ui::MenuBar::itemFrom(item);
  // A choice whose block fails names the row, and the window goes on.
  if (it.block.isBlock()) it.block = b.step(it.block);
  sub->addItem(it);
}

}  // namespace sv::dialogs
