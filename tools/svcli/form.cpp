// svcli form: builds a form from a screen description offscreen, as the case window builds its
// own, and prints what was built as JSON lines: the --run results, one line for the form, one line
// per window (the dialog's tree depth-first in creation order, its menus, the form's shown tip).
// --mwin builds the record edit window over s_best instead; --hover lets the tool-tip thread watch
// the mouse resting on a control, on the runtime's test clock, and dumps the tip it shows.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "controls/bitview.h"
#include "controls/getcol.h"
#include "controls/mget.h"
#include "controls/mpbutton.h"
#include "dialogs/dialogff.h"
#include "dialogs/mwin.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/tooltip.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/menu.h"
#include "rt/ui/thread.h"
#include "rt/value/functions.h"
#include "startup/startup.h"
#include "svcli.h"
#include "dialogs/scale.h"

namespace svcli {
namespace {

using rt::Text;
using rt::Value;
using rt::ui::Window;
using rt::ui::WindowPtr;

constexpr const char* kUsage =
    "usage: svcli form --data DIR --desc NAME [--from N] [--to M] [--desktop WxH] [--table T] [--area A]\n"
    "                  [--size WxH] [--farbebg C] [--fancy P] [--let NAME=TEXT]... [--run TEXT]... [--show S]\n"
    "                  [--keys K,K,...] [--answers N,N,...]\n"
    "                  [--hover CARGO [--rest S]]\n"
    "       svcli form --data DIR --mwin [--mwin-ok] --table T [--from N] [--to M] [--size WxH] [options above]\n"
    "                  (the record edit window over s_best; its controls in the private aCtl)\n";

// ---------------------------------------------------------------- JSON

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonNumber(double d) {
  if (d == static_cast<double>(static_cast<long long>(d))) return std::to_string(static_cast<long long>(d));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// A runtime value as JSON: an object as its class name, a block as "{||}".
std::string jsonValue(const Value& v) {
  switch (v.type()) {
    case rt::Type::Nil: return "null";
    case rt::Type::Logical: return v.logical() ? "true" : "false";
    case rt::Type::Numeric: return jsonNumber(v.num());
    case rt::Type::Character: return jsonString(v.text().toUtf8());
    case rt::Type::Date: return jsonString(rt::lang::displayValue(v));
    case rt::Type::Block: return jsonString("{||}");
    case rt::Type::Object: return jsonString(v.object()->className());
    case rt::Type::Array: {
      std::string s = "[";
      for (std::size_t i = 0; i < v.arr().size(); ++i) s += (i ? "," : "") + jsonValue(v.arr()[i]);
      return s + "]";
    }
  }
  return "null";
}

// A JSON object written key by key, in the order the keys are added.
class JsonObject {
 public:
  JsonObject& raw(const char* key, std::string json) {
    items_.emplace_back(key, std::move(json));
    return *this;
  }
  JsonObject& value(const char* key, const Value& v) { return raw(key, jsonValue(v)); }
  JsonObject& text(const char* key, const std::optional<Text>& t) {
    return raw(key, t ? jsonString(t->toUtf8()) : "null");
  }
  JsonObject& number(const char* key, std::optional<double> n) { return raw(key, n ? jsonNumber(*n) : "null"); }
  std::string str() const {
    std::string s = "{";
    for (std::size_t i = 0; i < items_.size(); ++i)
      s += (i ? "," : "") + jsonString(items_[i].first) + ":" + items_[i].second;
    return s + "}";
  }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// ---------------------------------------------------------------- the window dump

// One window of the dump; kind and text stand in for what the window cannot say itself (the
// form's tip: kind "tip", its text).
struct Node {
  WindowPtr window;
  std::optional<Text> kind;
  std::optional<Text> text;
};

struct Dump {
  const sv::dialogs::DialogFF* form;  // nullptr: the record edit window
  std::vector<Node> nodes;
  std::map<const Window*, int> ids;

  void add(Node n) {
    ids[n.window.get()] = static_cast<int>(nodes.size()) + 1;
    nodes.push_back(std::move(n));
  }
  // A window and its children, depth-first in creation order; menu bars are dumped apart.
  void tree(const WindowPtr& w, bool withMenus) {
    if (!withMenus && std::dynamic_pointer_cast<rt::ui::MenuBar>(w) && !std::dynamic_pointer_cast<rt::ui::Menu>(w)) return;
    add({w, {}, {}});
    for (const auto& c : w->childList()) tree(c, withMenus);
  }
  std::string idOf(const Value& v) const {
    auto w = v.as<Window>();
    auto it = w ? ids.find(w.get()) : ids.end();
    return it == ids.end() ? "null" : std::to_string(it->second);
  }
};

std::string colourJson(const Value& c) {
  if (!c.isNumber()) return "null";
  const auto n = static_cast<long long>(c.num());
  if (rt::ui::color::isRgb(n)) {
    rt::ui::color::Rgb rgb{};
    rt::ui::color::toRgb(n, rgb);
    return jsonString("rgb(" + std::to_string(rgb.r) + "," + std::to_string(rgb.g) + "," + std::to_string(rgb.b) + ")");
  }
  return jsonNumber(c.num());
}

// The font a window shows: its own, else the nearest parent's.
std::optional<Text> fontInEffect(const WindowPtr& w) {
  for (WindowPtr p = w; p && !std::dynamic_pointer_cast<rt::ui::Desktop>(p); p = p->parent()) {
    const Value f = p->presParam(rt::ui::pp::Font);
    if (f.isText()) return f.text();
  }
  return std::nullopt;
}

std::optional<Text> captionOf(const Window& w) {
  if (auto* d = dynamic_cast<const rt::ui::Dialog*>(&w)) return d->title();
  if (auto* m = dynamic_cast<const rt::ui::Menu*>(&w)) return m->title;
  if (auto* s = dynamic_cast<const rt::ui::Static*>(&w); s && s->caption().isText()) return s->caption().text();
  if (auto* b = dynamic_cast<const rt::ui::PushButton*>(&w); b && b->caption().isText()) return b->caption().text();
  if (auto* t = dynamic_cast<const rt::ui::TabPage*>(&w); t && t->caption().isText()) return t->caption().text();
  return std::nullopt;
}

// Every key of a node is written here, in this order.
std::string nodeLine(const Dump& d, const Node& n) {
  const Window& w = *n.window;
  JsonObject o;
  o.raw("id", std::to_string(d.ids.at(&w)));
  const WindowPtr parent = w.parent();
  o.raw("parent", !parent || std::dynamic_pointer_cast<rt::ui::Desktop>(parent) ? "0" : d.idOf(Value(parent)));
  o.text("class", Text::fromUtf8(w.className()));
  const auto origin = d.form ? d.form->rowOf(w) : std::nullopt;
  o.number("row", origin ? std::optional<double>(origin->pos) : std::nullopt);
  o.text("kind", n.kind ? n.kind : origin ? std::optional<Text>(origin->kind) : std::nullopt);
  std::optional<double> area;
  for (int i = 1; d.form && i <= d.form->areaCount(); ++i)
    if (d.form->area(i).get() == &w) area = i;
  o.number("area", area);
  o.value("cargo", w.cargo);
  o.value("name", w.name());
  const auto pos = w.currentPos();
  const auto size = w.currentSize();
  const auto dpos = w.desktopPos();
  o.raw("x", std::to_string(pos.x)).raw("y", std::to_string(pos.y));
  o.raw("w", std::to_string(size.w)).raw("h", std::to_string(size.h));
  o.raw("dx", std::to_string(dpos.x)).raw("dy", std::to_string(dpos.y));
  o.raw("fg", colourJson(w.presParam(rt::ui::pp::Fg)));
  o.raw("bg", colourJson(w.presParam(rt::ui::pp::Bg)));
  o.text("font", fontInEffect(n.window));
  auto help = w.helpLink.as<sv::dialogs::MagicHelpLabel>();
  o.text("help", help ? std::optional<Text>(help->getID()) : std::nullopt);
  o.text("text", n.text ? n.text : captionOf(w));
  o.raw("visible", w.isVisible() ? "true" : "false");
  o.raw("enabled", w.isEnabled() ? "true" : "false");
  // Keys of some kinds of windows only.
  if (auto* dlg = dynamic_cast<const rt::ui::Dialog*>(&w)) o.raw("border", std::to_string(dlg->borderStyle));
  if (auto* da = dynamic_cast<const rt::ui::IWindow*>(&w)) o.value("bitmap", da->bitmap);
  if (auto view = w.cargo.as<sv::controls::BitView>()) o.value("picture", view->file);
  if (auto* page = dynamic_cast<const rt::ui::TabPage*>(&w)) o.raw("minimized", page->isMinimized() ? "true" : "false");
  if (auto* bar = dynamic_cast<const rt::ui::MenuBar*>(&w)) {
    rt::Array items;
    for (int i = 1; i <= bar->numItems(); ++i) items.emplace_back(bar->itemCaption(i));
    o.value("items", Value::array(std::move(items)));
  }
  if (auto* sle = dynamic_cast<const rt::ui::Sle*>(&w)) {
    o.raw("editable", sle->editable ? "true" : "false");
    o.raw("length", std::to_string(sle->bufferLength));
    Value mask;
    if (auto* get = dynamic_cast<const sv::controls::XbpGet*>(&w)) mask = get->picture();
    else if (auto* plain = dynamic_cast<const sv::controls::MGet*>(&w)) mask = plain->picture;
    o.value("mask", rt::empty(mask) ? Value() : mask);
    Value killer;
    if (n.window->hasMember("killer")) killer = n.window->getMember("killer");
    // A step made of a row's text is shown as that text.
    if (killer.isBlock() && !killer.block()->source().empty()) killer = Value(killer.block()->source());
    o.value("killer", rt::empty(killer) ? Value() : killer);
  }
  if (auto* button = dynamic_cast<const sv::controls::MPButton*>(&w))
    o.value("program", button->program().empty() ? Value() : Value(button->program()));
  if (auto* browse = dynamic_cast<const rt::ui::Browse*>(&w)) {
    o.value("caption", Value(browse->caption));
    std::string cols = "[";
    for (int i = 1; i <= browse->colCount(); ++i) {
      const auto col = browse->getColumn(i);
      const auto edit = std::dynamic_pointer_cast<sv::controls::XbpGetColumn>(col);
      JsonObject c;
      c.value("heading", Value(col->heading));
      c.raw("width", std::to_string(col->widthChars ? col->widthChars : col->width));
      c.value("cargo", col->cargo);
      c.raw("colour", col->colorBlock.isBlock() ? "true" : "false");
      c.raw("killer", edit && edit->killer.isBlock() ? "true" : "false");
      cols += (i > 1 ? "," : "") + c.str();
    }
    o.raw("columns", cols + "]");
  }
  return o.str();
}

std::string formLine(const Dump& d, const sv::dialogs::FormArgs& a, rt::ui::Size desktop, double nV) {
  const auto& f = *d.form;
  JsonObject counts, lists;
  const std::pair<const char*, const Value*> countList[] = {
      {"BENr", &f.BENr}, {"SMNr", &f.SMNr}, {"BFNr", &f.BFNr}, {"GBNr", &f.GBNr}, {"LBNr", &f.LBNr},
      {"TZNr", &f.TZNr}, {"DKNr", &f.DKNr}, {"MZNr", &f.MZNr}, {"SZNr", &f.SZNr}};
  for (const auto& [name, v] : countList) counts.value(name, *v);
  const std::pair<const char*, const Value*> listList[] = {
      {"BEArea", &f.BEArea},         {"SubMenu", &f.SubMenu},         {"BrowseFeld", &f.BrowseFeld},
      {"GruppenBox", &f.GruppenBox}, {"ListBox", &f.ListBox},         {"TextZeile", &f.TextZeile},
      {"DruckKnopf", &f.DruckKnopf}, {"MultiZeile", &f.MultiZeile},   {"SingleZeile", &f.SingleZeile},
      {"editControls", &f.editControls}};
  for (const auto& [name, v] : listList) {
    std::string ids = "[";
    if (v->isArray())
      for (std::size_t i = 0; i < v->arr().size(); ++i) ids += (i ? "," : "") + d.idOf(v->arr()[i]);
    lists.raw(name, ids + "]");
  }
  JsonObject o;
  o.text("desc", a.desc);
  o.number("from", a.from).number("to", a.to);
  o.raw("desktop", "[" + std::to_string(desktop.w) + "," + std::to_string(desktop.h) + "]");
  o.number("nV", nV);
  o.value("startFocus", f.StartFocus);
  o.number("client", f.clientArea());
  o.raw("menuBar", d.idOf(f.MenuBar));
  o.raw("counts", counts.str());
  o.raw("lists", lists.str());
  return JsonObject().raw("form", o.str()).str();
}

// ---------------------------------------------------------------- arguments

struct Options {
  std::string data, desc, table, fancy, farbeBG = "1";
  double from = 1, to = 999;
  rt::ui::Size desktop{800, 600};
  std::optional<rt::ui::Size> size;
  int area = 1;
  std::vector<std::pair<std::string, std::string>> lets;
  std::vector<std::string> runs;
  double show = -1;
  std::vector<int> keys, answers;
  bool mwin = false, mwinOk = false;
  std::string hover;
  double rest = 1.2;
};

bool parseSize(const std::string& s, rt::ui::Size& out) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    std::size_t a = 0, b = 0;
    out.w = std::stoi(s.substr(0, x), &a);
    out.h = std::stoi(s.substr(x + 1), &b);
    return a == x && b == s.size() - x - 1 && out.w > 0 && out.h > 0;
  } catch (...) {
    return false;
  }
}

bool parseNumber(const std::string& s, double& out) {
  try {
    std::size_t n = 0;
    out = std::stod(s, &n);
    return n == s.size();
  } catch (...) {
    return false;
  }
}

// "27,589859": whole numbers separated by commas.
bool parseList(const std::string& s, std::vector<int>& out) {
  std::size_t at = 0;
  while (at <= s.size()) {
    const std::size_t comma = std::min(s.find(',', at), s.size());
    double n = 0;
    if (!parseNumber(s.substr(at, comma - at), n) || n != static_cast<int>(n)) return false;
    out.push_back(static_cast<int>(n));
    at = comma + 1;
  }
  return !out.empty();
}

// nullopt: a usage error (reported).
std::optional<Options> parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& k = args[i];
    if (k == "--mwin" || k == "--mwin-ok") {
      o.mwin = true;
      o.mwinOk = o.mwinOk || k == "--mwin-ok";
      continue;
    }
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "svcli form: %s needs a value\n", k.c_str());
      return std::nullopt;
    }
    const std::string& v = args[++i];
    bool ok = true;
    double n = 0;
    if (k == "--data") o.data = v;
    else if (k == "--desc") o.desc = v;
    else if (k == "--from") ok = parseNumber(v, o.from);
    else if (k == "--to") ok = parseNumber(v, o.to);
    else if (k == "--desktop") ok = parseSize(v, o.desktop);
    else if (k == "--table") o.table = v;
    else if (k == "--area") {
      ok = parseNumber(v, n) && n >= 1 && n == static_cast<int>(n);
      o.area = static_cast<int>(n);
    }
    else if (k == "--size") ok = parseSize(v, o.size.emplace());
    else if (k == "--farbebg") o.farbeBG = v;
    else if (k == "--fancy") o.fancy = v;
    else if (k == "--run") o.runs.push_back(v);
    else if (k == "--show") ok = parseNumber(v, o.show) && o.show >= 0;
    else if (k == "--keys") ok = parseList(v, o.keys);
    else if (k == "--answers") ok = parseList(v, o.answers);
    else if (k == "--hover") o.hover = v;
    else if (k == "--rest") ok = parseNumber(v, o.rest) && o.rest >= 0 && o.rest <= 3600;
    else if (k == "--let") {
      const auto eq = v.find('=');
      ok = eq != std::string::npos && eq > 0;
      if (ok) o.lets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else {
      std::fprintf(stderr, "svcli form: unknown option %s\n", k.c_str());
      return std::nullopt;
    }
    if (!ok) {
      std::fprintf(stderr, "svcli form: bad value for %s: %s\n", k.c_str(), v.c_str());
      return std::nullopt;
    }
  }
  if (o.data.empty() || (o.desc.empty() && !o.mwin)) {
    std::fprintf(stderr, "svcli form: --data and --desc are needed (--desc not with --mwin)\n");
    return std::nullopt;
  }
  return o;
}

// Message and confirmation boxes answered from --answers in order. A box with no answer left ends
// svcli: the script did not foresee it.
class AnsweredBoxes : public rt::ui::BoxService {
 public:
  explicit AnsweredBoxes(const std::vector<int>& answers) : answers_(answers.begin(), answers.end()) {}
  int ask(const rt::ui::BoxRequest& r) override {
    if (answers_.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "svcli form: a box without an answer: %s: %s\n", r.title.toUtf8().c_str(),
                   r.text.toUtf8().c_str());
      rt::db::areas().closeAll();
      std::_Exit(1);
    }
    const int a = answers_.front();
    answers_.pop_front();
    return a;
  }

 private:
  std::deque<int> answers_;
};

Text textArg(const std::string& utf8) {
  Text t;
  if (!Text::tryFromUtf8(utf8, t))
    throw rt::Error(rt::ErrorCode::Argument, "Character not in code page 850", utf8);
  return t;
}

// The --run texts, each answered by one line; false when one failed.
bool runTexts(const Options& opt) {
  bool ok = true;
  for (const auto& text : opt.runs) {
    JsonObject o;
    o.raw("run", jsonString(text));
    rt::lang::ErrorsToCaller quiet;
    try {
      o.value("value", rt::lang::evaluate(textArg(text)));
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
      o.raw("value", jsonString("error"));
      ok = false;
    }
    std::printf("%s\n", o.str().c_str());
  }
  return ok;
}

// --show: the dialog stays up while a loop passes its events on (paints draw the pictures).
void showFor(double seconds) {
  if (seconds < 0) return;
  const auto clock = rt::sys::currentClock();
  const auto end = clock->monotonic() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::duration<double>(seconds));
  while (clock->monotonic() < end) {
    const rt::ui::AppEventRecord e = rt::ui::appEvent(0.1);
    if (e.event != rt::ui::ev::None) rt::ui::dispatchAppEvent(e);
  }
}

// --hover: the tool-tip thread on the test clock while the mouse rests at the centre of the first
// window of the dump with that cargo; the tip it shows joins the dump. The thread stops when this
// goes, after the dump is written.
class Hover {
 public:
  // False (reported) when no window has the cargo or the thread cannot start.
  bool run(const Options& opt, Dump& d) {
    const Text cargo = textArg(opt.hover);
    WindowPtr target;
    for (const Node& n : d.nodes)
      if (!target && n.window->cargo.isText() && rt::trim(n.window->cargo.text()) == cargo) target = n.window;
    if (!target) {
      std::fprintf(stderr, "svcli form: no window has the cargo %s\n", opt.hover.c_str());
      return false;
    }
    {
      // The help-tip index as every start builds it, in an area of its own.
      const int keep = rt::db::areas().selected();
      rt::db::areas().select(rt::db::areas().lowestFree());
      sv::startup::rebuildHelpTipIndex();
      rt::db::areas().select(keep);
    }
    clock_ = std::make_shared<rt::sys::FakeClock>();
    scoped_.emplace(clock_);
    clock_->holdAt(std::chrono::nanoseconds(0));
    help_ = sv::dialogs::MagicHelp::make();
    help_->start();
    const rt::ui::Size size = target->currentSize();
    rt::ui::sendMouseMotion(target, {size.w / 2, size.h / 2});
    while (rt::ui::pendingAppEvents() > 0) rt::ui::dispatchAppEvent(rt::ui::appEvent());
    // The thread's passes run on the test clock until the rest is over, and no further.
    clock_->holdAt(std::chrono::nanoseconds(std::llround(opt.rest * 1e9)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!clock_->held() && help_->active() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!clock_->held()) {
      std::fprintf(stderr, "svcli form: the tool-tip thread did not run (HilfeTip and its index?)\n");
      return false;
    }
    rt::ui::processQtEvents();
    if (auto tip = help_->tipWindow()) d.add({tip, Text("tooltip"), help_->tipText()});
    return true;
  }
  // The runtime's own clock again; the thread goes on with it (the tip stays while the mouse
  // rests), so that --show shows the tip.
  void letGo() {
    scoped_.reset();
    if (clock_) clock_->holdAt(std::nullopt);
  }
  ~Hover() {
    letGo();
    if (help_) help_->stop();
  }

 private:
  std::shared_ptr<rt::sys::FakeClock> clock_;
  std::optional<rt::sys::ScopedClock> scoped_;
  std::shared_ptr<sv::dialogs::MagicHelp> help_;
};

// --mwin: the record edit window over rows --from..--to of s_best (--mwin-ok: its OK mode) over the
// table of area 1, its controls in the private aCtl, dumped like the form's dialog.
int recordEditWindow(const Options& opt, double nV) {
  if (!rt::lang::variableExists("aCtl")) {
    std::fprintf(stderr, "svcli form: internal: aCtl\n");
    return 1;
  }
  Value controls = rt::lang::getVariable("aCtl");
  if (!controls.isArray()) controls = Value::array();
  rt::lang::setVariable("aCtl", controls);
  sv::dialogs::MWin::Args a;
  a.pos = rt::ui::Point{static_cast<int>(50 * nV), static_cast<int>(50 * nV)};
  a.size = opt.size ? *opt.size : rt::ui::Size{500, 400};
  a.pp = Value::array();
  a.desc = opt.mwinOk ? Text() : Text("s_best");
  a.from = opt.from;
  a.to = opt.to;
  a.title = Text("svcli form --mwin");
  a.controls = controls;
  bool failed = false;
  sv::dialogs::setBuildReporter([&failed](const sv::dialogs::DialogFF&, const std::vector<sv::dialogs::SkippedRow>& rows) {
    for (const auto& r : rows) std::fprintf(stderr, "%s\n", r.line.toUtf8().c_str());
    failed = true;
  });
  std::shared_ptr<sv::dialogs::MWin> win;
  try {
    win = sv::dialogs::MWin::make(a);
  } catch (const rt::Error& e) {
    sv::dialogs::setBuildReporter(nullptr);
    std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
    return 1;
  }
  sv::dialogs::setBuildReporter(nullptr);
  win->create();
  failed = !runTexts(opt) || failed;

  rt::ui::processQtEvents();
  Dump d{nullptr, {}, {}};
  d.tree(win, false);
  Hover hover;
  if (!opt.hover.empty() && !hover.run(opt, d)) failed = true;
  JsonObject o;
  o.text("mode", Text(opt.mwinOk ? "ok" : "rows"));
  o.number("from", opt.from).number("to", opt.to);
  o.raw("size", "[" + std::to_string(a.size.w) + "," + std::to_string(a.size.h) + "]");
  o.number("nV", nV);
  std::string ids = "[";
  for (std::size_t i = 0; i < controls.arr().size(); ++i) ids += (i ? "," : "") + d.idOf(controls.arr()[i]);
  o.raw("controls", ids + "]");
  std::printf("%s\n", JsonObject().raw("mwin", o.str()).str().c_str());
  for (const Node& n : d.nodes) std::printf("%s\n", nodeLine(d, n).c_str());
  std::fflush(stdout);
  hover.letGo();
  showFor(opt.show);
  win->destroy();
  return failed ? 3 : 0;
}

}  // namespace

int formCommand(std::vector<std::string>& args) {
  const auto parsed = parse(args);
  if (!parsed) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const Options& opt = *parsed;
  if (opt.show < 0) {
    // Offscreen, and without the platform's notices on stderr, which carries the build's report.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*=false", 0);
  }
  startSession(opt.data);
  rt::ui::ensureApplication();
  rt::ui::setDesktopSize(opt.desktop.w, opt.desktop.h);
  rt::ui::setBoxService(std::make_shared<AnsweredBoxes>(opt.answers));

  const double nV = sv::dialogs::designScale(opt.desktop.w, opt.desktop.h);
  const auto s = [nV](double k) { return static_cast<int>(k * nV); };
  rt::lang::declarePublic("nV", Value(nV));
  rt::lang::declarePublic("nBz", Value(25 * nV));
  rt::lang::declarePublic("cFarbeBG", Value(textArg(opt.farbeBG)));
  rt::lang::PrivateFrame privates;
  for (const char* name : {"oCB", "oEdit", "oBest"}) privates.declare(name);
  privates.declare("aData1", Value::array());
  privates.declare("aCtl", Value::array());
  privates.declare("nFontR", Value(rt::sys::nationMsg(nV <= 1 ? 110 : 111)));
  for (const auto& [name, text] : opt.lets) {
    rt::lang::ErrorsToCaller quiet;
    try {
      privates.declare(name, rt::lang::evaluate(textArg(text)));
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "svcli form: --let %s: %s\n", name.c_str(), rt::lang::describeError(e).c_str());
      return 1;
    }
  }

  rt::db::areas().select(opt.area);
  if (!opt.table.empty() && !rt::db::useArea(false, "", opt.table, "", true)) {
    std::fprintf(stderr, "svcli form: table %s is locked by another workstation\n", opt.table.c_str());
    return 1;
  }
  if (opt.mwin) {
    const int rc = recordEditWindow(opt, nV);
    rt::db::areas().closeAll();
    rt::ui::processQtEvents();
    return rc;
  }

  // The case window's main dialog and its form.
  const rt::ui::Size desktop = opt.desktop;
  sv::dialogs::OZDialog::Init init;
  init.parent = rt::ui::appDesktop();
  init.pos = rt::ui::Point{s(5), s(30)};
  init.size = opt.size ? *opt.size : rt::ui::Size{desktop.w - s(10), desktop.h - s(30)};
  init.visible = false;
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->setTitle(Text("svcli form ") + textArg(opt.desc));
  dlg->create();
  auto da = dlg->drawingArea();
  da->cargo = Value(dlg);
  da->setColorBG(Value(static_cast<double>(rt::ui::color::Transparent)));
  rt::lang::setVariable("oCB", Value(da));

  sv::dialogs::FormArgs fa;
  fa.parent = da;
  fa.owner = dlg;
  fa.pos = Value::array({Value(0), Value(0)});
  fa.size = Value::array({Value(desktop.w - s(10)), Value(desktop.h - s(30) - s(30))});
  fa.nBz = 25 * nV;
  fa.desc = textArg(opt.desc);
  fa.from = opt.from;
  fa.to = opt.to;
  fa.area = opt.area;
  auto form = sv::dialogs::DialogFF::make(fa);
  form->Fancy = Value(textArg(opt.fancy));
  rt::lang::setVariable("oBest", Value(form));
  bool failed = false;
  sv::dialogs::setBuildReporter([&failed](const sv::dialogs::DialogFF&, const std::vector<sv::dialogs::SkippedRow>& rows) {
    for (const auto& r : rows) std::fprintf(stderr, "%s\n", r.line.toUtf8().c_str());
    failed = true;
  });
  form->create(fa);
  sv::dialogs::setBuildReporter(nullptr);
  if (!form->descriptionOpened()) {
    rt::db::areas().area(form->clientArea()).deregisterClient(form);
    dlg->destroy();
    return 1;
  }
  // The opener's order: the form's edit controls become the dialog's.
  for (const Value& c : form->editControls.arr()) dlg->addEditControl(c.object());
  dlg->show();

  // --keys: typed one by one, each to the window with the focus when a loop waits with nothing
  // else to do (a pick list a --run opens reads them).
  std::deque<int> keys(opt.keys.begin(), opt.keys.end());
  rt::ui::setTypist([&keys] {
    if (keys.empty()) {
      // A loop waits for a key the script did not foresee: end as a box without an answer does.
      std::fflush(stdout);
      std::fprintf(stderr, "svcli form: a loop waits for a key and none is left\n");
      rt::db::areas().closeAll();
      std::_Exit(1);
    }
    rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(keys.front()), {}, rt::ui::appFocus());
    keys.pop_front();
    return true;
  });

  if (!runTexts(opt)) failed = true;

  // Keys no loop took are typed into the form before it is dumped.
  for (int guard = 0; guard < 100000; ++guard) {
    rt::ui::processQtEvents();
    if (keys.empty() && rt::ui::pendingAppEvents() == 0) break;
    rt::ui::dispatchAppEvent(rt::ui::appEvent());
  }
  rt::ui::processQtEvents();
  Dump d{form.get(), {}, {}};
  d.tree(dlg, false);
  if (auto bar = dlg->hasMenuBar() ? dlg->menuBar() : nullptr) d.tree(bar, true);
  if (auto tip = form->oTip.as<rt::ui::Static>(); tip && tip->isCreated() && !rt::empty(tip->cargo))
    d.add({tip, Text("tip"), form->tipText()});
  Hover hover;
  if (!opt.hover.empty() && !hover.run(opt, d)) failed = true;
  std::printf("%s\n", formLine(d, fa, desktop, nV).c_str());
  for (const Node& n : d.nodes) std::printf("%s\n", nodeLine(d, n).c_str());
  std::fflush(stdout);

  hover.letGo();
  showFor(opt.show);
  // Windows go before the application does: the form leaves its client list, the dialog and the
  // tip are destroyed, the work areas closed.
  rt::ui::setTypist({});
  form->destroy();
  dlg->destroy();
  rt::db::areas().closeAll();
  rt::ui::processQtEvents();
  return failed ? 3 : 0;
}

}  // namespace svcli
