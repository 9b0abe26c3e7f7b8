#include "controls/xbpgetn.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/mbrowse.h"
#include "controls/recordlock.h"
#include "rt/sys/settings.h"
#include "rt/ui/binding.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "controls/getmenu.h"
#include "rt/value/functions.h"
#include "rt/value/operators.h"

namespace sv::controls {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::Mark;
namespace key = rt::ui::key;

// ---------------------------------------------------------------- InvisibleGet

InvisibleGet::InvisibleGet(const Value&, const Value&, rt::BlockPtr block, Text name, Text picture,
                           const Value&, Value valid, Value when)
    : rt::Get(std::move(block), std::move(name), std::move(picture), std::move(valid),
              std::move(when)) {}

// ---------------------------------------------------------------- construction

XbpGet::XbpGet(rt::ui::WindowPtr parent, rt::ui::WindowPtr owner, rt::ui::Point pos,
               rt::ui::Size size, rt::ui::PresParams pp, bool visible)
    : Sle(std::move(parent), std::move(owner), pos, size, std::move(pp), visible) {
  tabStop = true;
  lIgnoreKillFocus = false;
}

std::shared_ptr<XbpGet> XbpGet::fromArgs(const Args& a) {
  return std::make_shared<XbpGet>(rt::ui::argWindow(a, 0), rt::ui::argWindow(a, 1),
                                  rt::ui::pointFrom(a[2]), rt::ui::sizeFrom(a[3]),
                                  rt::ui::presParamsFrom(a[4]), rt::ui::argBool(a, 5, true));
}

const rt::ClassInfo& XbpGet::staticClassInfo() {
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("XbpGet", &Sle::staticClassInfo());
    using G = XbpGet;
    auto self = [](G& g) { return Value(g.self()); };
    c->field<G>("original", &G::original)
        .field<G>("vorigerWert", &G::vorigerWert)
        .field<G>("value", &G::value)
        .field<G>("preBlock", &G::preBlock)
        .field<G>("postBlock", &G::postBlock)
        .field<G>("validate", &G::validate)
        .field<G>("oParent", &G::oParent)
        .property<G>("lIgnoreKillFocus", [](G& g) { return g.lIgnoreKillFocus; },
                     [](G& g, const Value& v) { g.lIgnoreKillFocus = v.logical(); })
        .property<G>("controller", [](G& g) { return Value(g.controller); },
                     [](G& g, const Value& v) { g.controller = v.object(); })
        .property<G>("picture", [](G& g) { return g.picture(); },
                     [](G& g, const Value& v) { g.setPicture(v); })
        .property<G>("changed", [](G& g) { return g.changed; },
                     [](G& g, const Value& v) { g.changed = v.logical(); });
    c->method<G>("create", [self](G& g, Args&) { g.create(); return self(g); });
    c->method<G>("setData", [self](G& g, Args& a) {
      a.count() >= 1 ? g.setData(a[0]) : g.setData();
      return self(g);
    });
    c->method<G>("getData", [](G& g, Args& a) {
      return g.getData(a.given(0) && a[0].isLogical() ? a[0].logical() : true);
    });
    c->method<G>("undo", [self](G& g, Args&) { g.undo(); return self(g); });
    c->method<G>("setEditBuffer", [self](G& g, Args& a) { g.setEditBuffer(a[0]); return self(g); });
    c->method<G>("clear", [](G& g, Args&) { return g.clear(); });
    c->method<G>("home", [self](G& g, Args&) { g.home(); return self(g); });
    c->method<G>("badDate", [](G& g, Args&) { return g.badEntry(); });
    c->method<G>("preValidate", [](G& g, Args&) { return g.preValidate(); });
    c->method<G>("postValidate", [](G& g, Args&) { return g.postValidate(); });
    c->method<G>("keyboard", [self](G& g, Args& a) {
      g.keyboard(static_cast<int>(a[0].num()));
      return self(g);
    });
    c->method<G>("cutMarked", [self](G& g, Args&) { g.cutMarked(); return self(g); });
    c->method<G>("pasteMarked", [](G& g, Args&) { return g.pasteMarked(); });
    c->method<G>("deleteMarked", [](G& g, Args&) { return g.deleteMarked(); });
    c->method<G>("itemSelected", [self](G& g, Args& a) {
      g.itemSelected(static_cast<int>(a[0].num()));
      return self(g);
    });
    return c;
  }();
  return *info;
}

const Value& XbpGet::setPicture(const Value& p) {
  if (!p.isText()) return picture_;
  picture_ = p;
  if (engine) {
    engine->setPicture(p.text());
    engine->reset();
  }
  return picture_;
}

void XbpGet::create() {
  if (isCreated()) return;
  value = rt::evalBlock(dataLink);
  vorigerWert = value;
  original = value;
  // The engine reaches the value only through this block.
  auto weak = std::weak_ptr<XbpGet>(selfGet());
  rt::BlockPtr block = rt::makeBlock([weak](Args& a) -> Value {
    auto self = weak.lock();
    if (!self) return Value{};
    if (a.count() == 0 || a[0].isNil()) return self->value;
    self->value = a[0];
    return self->value;
  });
  engine = std::make_shared<InvisibleGet>(Value{}, Value{}, block, Text(""),
                                          picture_.isText() ? picture_.text() : Text());
  // The field takes as many characters as the picture's formatting of the first value has.
  engine->setFocus();
  bufferLength = static_cast<int>(engine->buffer() ? engine->buffer()->size() : 0);
  engine->killFocus();
  engine->reset();
  Sle::create();
}

void XbpGet::releaseReferences() {
  Sle::releaseReferences();
  controller = nullptr;
  preBlock = postBlock = validate = Value();
}

rt::ObjectPtr ownerDialog(const rt::ui::WindowPtr& from) {
  for (rt::ui::WindowPtr w = from; w; w = w->parent()) {
    if (w->hasMethod("writeData") && w->hasMethod("readData")) return w;
    if (auto c = w->cargo.object(); c && c->hasMethod("writeData") && c->hasMethod("readData")) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- data

Text XbpGet::shownByPicture(const Value& v) const {
  Text p = engine && !engine->picture().empty() ? engine->picture() : Text();
  return rt::transform(v, p);
}

bool XbpGet::setData(const Value& v) {
  value = v;
  original = value;
  changed = false;
  writeHeld_ = false;
  setEditBuffer(Value(shownByPicture(value)));
  if (engine && engine->hasFocus()) {
    engine->updateBuffer();
    markAtCursor();
  }
  return true;
}

bool XbpGet::setData() { return setData(rt::evalBlock(dataLink)); }

Value XbpGet::getData(bool setOriginal) {
  if (engine && engine->hasFocus()) {
    engine->assign();
    engine->setPos(queryMarked().start);
  }
  // The link's own record is locked for the write in shared use; a lock held already stays.
  int area = dataLink.isBlock() ? dataLink.block()->recordArea() : -1;
  RecordLock lock(area);
  writeRefused_ = lock.refused();
  writeHeld_ = lock.held();
  // Held at another workstation: nothing is stored, the typing stays for the next try.
  if (writeHeld_) return value;
  if (writeRefused_) {
    // Not stored: the entry shows again what the record holds, as the user was told.
    undo();
    return value;
  }
  value = rt::evalBlock(dataLink, Args{value});
  const bool readAfresh = lock.taken();
  lock.release();
  if (setOriginal) {
    original = value;
    changed = false;
  }
  // Taking the lock read the whole record afresh: the dialog shows what another workstation stored
  // in it meanwhile (the sums a save there wrote), not what it read when the record was shown.
  if (readAfresh)
    if (rt::ObjectPtr dlg = ownerDialog(parent()); dlg && dlg->hasMethod("showStored")) {
      Args a{Value(self())};
      dlg->callMethod("showStored", a);
    }
  // A list of the same rows beside the entries shows the row as written.
  if (area >= 0) showWrittenRow(std::dynamic_pointer_cast<rt::ui::Window>(ownerDialog(parent())), area);
  return value;
}

bool XbpGet::undo() {
  value = original;
  changed = false;
  writeHeld_ = false;
  if (engine && engine->hasFocus()) {
    engine->reset();
    setEditBuffer(Value(engine->buffer() ? *engine->buffer() : Text()));
  } else {
    setEditBuffer(Value(shownByPicture(value)));
  }
  return true;
}

void XbpGet::setEditBuffer(const Value& text) {
  if (!text.isNil()) Sle::setData(text);
}

bool XbpGet::clear() {
  if (engine) engine->setClear(true);
  Sle::clear();
  return true;
}

void XbpGet::home() {
  if (!engine) return;
  // After a number refused as too wide the entry shows its value as on entry and takes the
  // number typed again as on entry: the first key replaces it.
  const bool clearFlag = engine->clear() || (engine->type() == 'N' && engine->wideRefused());
  if (engine->hasFocus()) engine->home();
  else engine->setPos(1);
  engine->setClear(clearFlag);
  setFirstChar(engine->pos());
  markAtCursor();
}

bool XbpGet::badEntry() {
  if (!engine) return false;
  if (engine->type() == 'N') return engine->hasFocus() && (engine->openGroup() || engine->notANumber());
  if (engine->type() != 'D') return false;
  if (engine->hasFocus()) {
    if (engine->badDate()) return true;
    Text shown = engine->buffer() ? *engine->buffer() : Text();
    return !rt::op::equals(Value(shown), editBuffer());
  }
  return !value.exactlyEquals(original) && rt::empty(value);
}

// ---------------------------------------------------------------- validation and focus

bool XbpGet::preValidate() {
  return preBlock.isBlock() ? rt::evalBlock(preBlock, Args{Value(self())}).logical() : true;
}

namespace {
// Why a date typed is none: a part left out ("12.12." has no year), else it does not exist.
Text missingDateParts(const Text& shown) {
  static const char* const names[] = {"der Tag", "der Monat", "das Jahr"};
  std::vector<std::string> missing;
  std::size_t part = 0, digits = 0;
  for (char c : shown.bytes() + ".") {
    if (c == '.' || c == '/' || c == '-') {
      if (!digits && part < 3) missing.push_back(names[part]);
      ++part;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    }
  }
  if (part != 3 || missing.empty()) return Text(" gibt es nicht.");
  std::string said = missing[0];
  for (std::size_t i = 1; i < missing.size(); ++i) said += (i + 1 == missing.size() ? " und " : ", ") + missing[i];
  return Text::fromUtf8(" ist unvollständig: es fehl" + std::string(missing.size() > 1 ? "en " : "t ") + said + ".");
}
}  // namespace

bool XbpGet::refuseBadEntry() {
  if (!badEntry()) return false;
  if (engine->type() == 'N') {
    // The buffer shows only the digits before the thousands sign (or before the key that could
    // not be read): storing them would change the number without a word. The entry shows the
    // value it had again.
    if (engine->notANumber())
      rt::ui::msgBox(Text("Die Eingabe ") + engine->runText() +
                         Text(" ist keine Zahl: das Komma trennt die Nachkommastellen, der Punkt die "
                              "Tausender. Bitte die Zahl neu eingeben."),
                     Text("Zahl"));
    else
      rt::ui::msgBox(Text("Die Zahl ") + engine->openGroupText() +
                         Text(" ist unvollständig: nach dem Tausenderpunkt folgen drei Ziffern."),
                     Text("Zahl"));
    engine->dropTyping();
    engine->setClear(true);  // the number typed again replaces the value, as on entry
    synchronize();
    home();
    return true;
  }
  const Text shown = rt::allTrim(editBuffer().isText() ? editBuffer().text() : Text());
  rt::ui::msgBox(Text("Das Datum ") + shown + missingDateParts(shown) + Text(" Bitte berichtigen."), Text("Datum"));
  home();
  return true;
}

bool XbpGet::holdAfterWide() {
  if (!engine || engine->type() != 'N' || !engine->wideRefused()) return false;
  engine->forgetWideRun();
  synchronize();
  home();
  return true;
}

bool XbpGet::postValidate() {
  // An impossible date is refused and stays for correction; it is never taken as the empty date.
  if (refuseBadEntry()) return false;
  // An unchanged field writes nothing: what another workstation saved meanwhile stays. A value
  // the entry's validation refuses is not written either (the dialog's write-back tests it too).
  if (!value.exactlyEquals(original)) {
    if (validate.isBlock() && !rt::evalBlock(validate, Args{Value(self())}).logical()) {
      home();
      return false;
    }
    getData(false);
  }
  if (!postBlock.isBlock()) return true;
  bool ok = rt::evalBlock(postBlock, Args{Value(self())}).logical();
  if (!ok) home();
  return ok;
}


bool XbpGet::controllerPreValidate() {
  if (!controller) return true;
  if (auto* c = dynamic_cast<GetController*>(controller.get())) return c->preValidate(*this);
  Args a{Value(self())};
  return controller->callMethod("preValidate", a).logical();
}

bool XbpGet::controllerPostValidate() {
  if (!controller) return true;
  if (auto* c = dynamic_cast<GetController*>(controller.get())) return c->postValidate(*this);
  Args a{Value(self())};
  return controller->callMethod("postValidate", a).logical();
}

bool XbpGet::askController(int k) {
  if (!controller) return false;
  if (auto* c = dynamic_cast<GetController*>(controller.get())) return c->keyboard(k);
  Args a{Value(k)};
  return controller->callMethod("keyboard", a).logical();
}

namespace {
bool controllerSetHome(const rt::ObjectPtr& c) {
  if (!c) return false;
  if (auto* g = dynamic_cast<GetController*>(c.get())) return g->setHome();
  return c->hasMember("setHome") && c->getMember("setHome").logical();
}
void clearControllerSetHome(const rt::ObjectPtr& c) {
  if (!c) return;
  if (auto* g = dynamic_cast<GetController*>(c.get())) g->setSetHome(false);
  else if (c->hasMember("setHome")) c->setMember("setHome", Value(false));
}
}  // namespace

void XbpGet::setInputFocus() {
  if (!engine) {
    Sle::setInputFocus();
    return;
  }
  if (controllerPreValidate()) {
    engine->setFocus();
    Sle::setInputFocus();
    engine->setBuffer(editBuffer().text());
    if (controllerSetHome(controller)) {
      home();
      clearControllerSetHome(controller);
    } else {
      // Where the mouse click put the caret.
      engine->setPos(queryMarked().start);
    }
  } else if (!engine->hasFocus()) {
    engine->setFocus();
  }
  changed = !value.exactlyEquals(original);
}

void XbpGet::killInputFocus() {
  if (!engine) {
    Sle::killInputFocus();
    return;
  }
  bool verdict = lIgnoreKillFocus ? true : controllerPostValidate();
  // Where no controller refused it (there is none, or the entry is none of its own: a browse
  // cell's edit field), an impossible date or what is no number still stays for correction: never
  // taken as the empty date or as the digits before the sign that made it no number.
  if (verdict && !lIgnoreKillFocus && refuseBadEntry()) {
    verdict = false;
    rt::ui::setAppFocus(std::dynamic_pointer_cast<rt::ui::Window>(self()));
    // The click or key that left it is cancelled with all it began: on a real display a button's
    // press and its activation are queued behind the focus change and would run over the refusal.
    rt::ui::dropPendingInput();
  }
  if (verdict) {
    if (!lIgnoreKillFocus && engine->hasFocus() && engine->type() == 'N') {
      // A number is tidied: aligned at its decimal position, without trailing blanks.
      bool keep = changed;
      engine->toDecPos();
      setEditBuffer(Value(rt::trim(*engine->buffer())));
      changed = keep;
    }
    if (engine->hasFocus()) engine->killFocus();
    Sle::killInputFocus();
  } else {
    home();
    setMarked({1, static_cast<int>(editBuffer().text().size()) + 1});
  }
}

// ---------------------------------------------------------------- keys

bool XbpGet::insertMode() const { return rt::sys::insertMode(); }

void XbpGet::markAtCursor() {
  if (!engine) return;
  int p = engine->pos();
  setMarked(insertMode() ? Mark{p, p} : Mark{p, p + 1});
}

Text XbpGet::bufferShown() const {
  if (!engine || !engine->buffer()) return Text();
  return engine->type() == 'N' ? rt::trim(*engine->buffer()) : *engine->buffer();
}

void XbpGet::synchronize() {
  if (!engine) return;
  Text shown = editBuffer().text();
  if (engine->buffer() && shown == *engine->buffer()) return;
  if (!engine->buffer()) engine->setBuffer(shown);
  setEditBuffer(Value(bufferShown()));
  engine->assign();
  changed = !value.exactlyEquals(original);
}

void XbpGet::keyboard(int k) {
  if (!engine) {
    Sle::keyboard(k);
    return;
  }
  const Mark m = queryMarked();
  int start = m.start, end = m.end;
  bool cursorMark = true, handled = true;
  rt::Get& g = *engine;
  if (!g.hasFocus()) {
    askController(k);
    return;
  }
  const bool ins = insertMode();
  const int len = bufferLength;
  switch (k) {
    case key::Esc:
      if (g.pos() == 1) {
        askController(k);
        return;
      }
      undo();
      break;
    case key::Shift + key::Right: {
      end = std::min(end + 1, len + 1);
      if (!ins && start == end) {
        start -= 1;
        end = std::min(end + 1, len + 1);
      }
      setMarked({start, end});
      g.setPos(end < start ? end : end - 1);
      cursorMark = false;
      break;
    }
    case key::Shift + key::Left: {
      end = std::max(end - 1, 1);
      if (!ins && start == end) {
        start += 1;
        end = std::max(end - 1, 1);
      }
      setMarked({start, end});
      g.setPos(end < start ? end : end - 1);
      cursorMark = false;
      break;
    }
    case key::Shift + key::End:
      if (g.type() == 'N') {
        g.toDecPos();
      }
      g.end();
      end = len + 1;
      g.setPos(len);
      setMarked({start, end});
      cursorMark = false;
      break;
    case key::Shift + key::Home:
      if (end - start == 1) start = end;
      home();
      end = g.pos();
      setMarked({start, end});
      cursorMark = false;
      break;
    case 21:  // Ctrl+U
      undo();
      break;
    case key::Ctrl + key::Left:
      setMarked({g.pos(), g.pos()});
      replayKey(k);  // the entry's own word move
      g.setPos(queryMarked().end);
      break;
    case key::Ctrl + key::Right:
      replayKey(k);
      g.setPos(queryMarked().end);
      break;
    case key::Left:
      if (end > start) g.setPos(std::min(g.pos(), start));
      g.left();
      break;
    case key::Right:
      if (start > end) g.setPos(std::max(g.pos(), start - 1));
      g.right();
      if (g.typeOut() && g.type() != 'L') g.setPos(g.pos() + 1);
      break;
    case key::Home:
      home();
      break;
    case key::End:
      if (g.type() == 'N') g.toDecPos();
      g.end();
      setFirstChar(g.buffer() ? static_cast<int>(g.buffer()->size()) : 1);
      if (g.type() == 'N') {
        if (ins) g.setPos(g.pos() + 1);
      } else if (g.buffer() && g.pos() <= static_cast<int>(g.buffer()->bytes().size()) &&
                 g.buffer()->bytes()[g.pos() - 1] != ' ') {
        // What is typed after End goes on after the text, in either mode; a field without room
        // after its text keeps the cursor on the last character for overstrike.
        const int last = g.pos();
        g.right();
        if (g.typeOut()) {
          g.end();
          if (ins) g.setPos(last + 1);
        }
      }
      break;
    case key::Insert:
      rt::sys::set(rt::sys::Setting::Insert, Value(!ins));
      break;
    case key::Ctrl + key::Insert:
      copyMarked();
      cursorMark = false;
      break;
    default:
      if (!editable) {
        handled = askController(k);
        break;
      }
      switch (k) {
        case key::Shift + key::Insert: pasteMarked(); break;
        case key::Backspace: g.backSpace(); break;
        case key::Delete:
          if (ins && start == end) setMarked({start, start + 1});
          deleteMarked();
          break;
        case key::Shift + key::Delete: cutMarked(); break;
        case 20: g.delWordRight(); break;  // Ctrl+T
        case 25: g.delEnd(); break;        // Ctrl+Y
        case key::CtrlBackspace: g.delWordLeft(); break;
        default:
          if (k >= 32 && k <= 255) {
            typeChar(static_cast<unsigned char>(k), {start, end}, ins);
          } else {
            handled = askController(k);
          }
      }
  }
  synchronize();
  if (cursorMark) markAtCursor();
  if (!handled) Sle::keyboard(k);
}


void XbpGet::typeChar(unsigned char c, Mark m, bool ins) {
  rt::Get& g = *engine;
  const int marked = std::abs(m.end - m.start);
  if (g.type() == 'N' && (c == '.' || c == ',')) {
    g.insert(c);  // the engine reads the sign with the digits around it
  } else if (ins) {
    if (marked) deleteMarked();
    g.insert(c);
  } else if (marked > 1) {
    deleteMarked();
    g.insert(c);
  } else {
    g.overstrike(c);
  }
  // An entry that cannot take the character says so: a digit past the whole places, a letter
  // past the end of a text (a row kind "XY" typed into its one place) would otherwise be lost
  // without a sign.
  if (g.tooWide()) {
    // The entry shows the value it had again; the user learns why the typing did not count.
    rt::ui::msgBox(Text("Die Zahl passt nicht in das Feld: ") + g.bound(g.runNegative()) + Text("."), Text("Zahl"));
  } else if (g.rejected()) {
    rt::ui::tone(1000);
  }
  if (g.typeOut() && g.type() != 'L') g.setPos(g.pos() + 1);
}

// ---------------------------------------------------------------- marked text

bool XbpGet::deleteMarked() {
  const Mark m = queryMarked();
  const int n = std::abs(m.end - m.start);
  if (n == 0) return false;
  if (n == 1) {
    engine->del();
  } else {
    engine->setPos(std::max(m.start, m.end));
    for (int i = 0; i < n; ++i) engine->backSpace();
  }
  return true;
}

void XbpGet::cutMarked() {
  copyMarked();
  deleteMarked();
}

bool XbpGet::pasteMarked() {
  const Mark m = queryMarked();
  // Control characters and characters the code page lacks are left out (the latter with a tone);
  // the rest is typed as far as the picture takes it.
  bool refused = false;
  std::optional<Text> clip = clipboardText(&refused);
  std::string chars;
  if (clip)
    for (char c : clip->bytes())
      if (static_cast<unsigned char>(c) >= 32) chars += c;
  if (refused || chars.empty()) rt::ui::tone(1000);
  if (chars.empty()) return false;
  deleteMarked();
  engine->setPos(std::min(m.start, m.end));
  const int marked = std::abs(m.end - m.start);
  const int n = marked <= 1 ? static_cast<int>(chars.size())
                            : std::min(static_cast<int>(chars.size()), marked);
  for (int i = 0; i < n; ++i) engine->insert(static_cast<unsigned char>(chars[i]));
  if (insertMode() && std::max(m.start, m.end) + n > bufferLength) engine->setPos(bufferLength + 1);
  return true;
}

// ---------------------------------------------------------------- mouse

bool XbpGet::becomeCurrent() {
  if (!controller || !controller->hasMember("aControls")) return false;
  const Value list = controller->getMember("aControls");
  if (!list.isArray()) return false;
  const rt::Array& a = list.arr();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].object().get() != this) continue;
    const int n = static_cast<int>(i) + 1;
    if (n == static_cast<int>(controller->getMember("nCurrent").num())) return false;
    controller->setMember("thisXbp", Value(self()));
    controller->setMember("lastXbp", Value(self()));
    controller->setMember("nCurrent", Value(n));
    return true;
  }
  return false;
}

void XbpGet::lbUp(rt::ui::Point p) {
  if (!engine) {
    Sle::lbUp(p);
    return;
  }
  if (engine->type() == 'L') {
    Sle::lbUp(p);
    home();
    return;
  }
  if (becomeCurrent()) home();
  Mark m = queryMarked();
  if (engine->type() == 'C' && m.start == m.end) {
    // A click into the blanks after the text means "after the text": typing from the click's
    // column would run past the field's end and lose the letters that do not fit.
    const std::string& b = editBuffer().isText() ? editBuffer().text().bytes() : std::string();
    int content = int(b.size());
    while (content > 0 && b[std::size_t(content - 1)] == ' ') --content;
    if (m.start > content + 1) {
      m = {content + 1, content + 1};
      setMarked(m);
    }
  }
  engine->setPos(m.start);
  if (m.start == m.end && !insertMode()) setMarked({m.start, m.start + 1});
  Sle::lbUp(p);
}

void XbpGet::rbDown(rt::ui::Point p) {
  if (!hasInputFocus()) {
    // This click only gives the focus; its release opens no menu.
    focusByRightClick_ = true;
    rt::ui::setAppFocus(selfWindow());
    return;
  }
  // A press on the focused field: its release opens the menu, whatever became of the release
  // of the press that focused it.
  focusByRightClick_ = false;
  Sle::rbDown(p);
}

void XbpGet::itemSelected(int item) {
  switch (item) {
    case 1:
      // An impossible date or number has said so in its own box already.
      if (const bool bad = badEntry(); !postValidate()) {
        if (!bad) rt::ui::msgBox(Text::fromUtf8("Die Eingabe wird nicht angenommen. Bitte berichtigen."));
        rt::ui::setAppFocus(selfWindow());
      }
      break;
    case 2: undo(); break;
    case 4: cutMarked(); break;
    case 5: copyMarked(); break;
    case 6: pasteMarked(); break;
    case 7: deleteMarked(); break;
    case 9: setMarked({1, static_cast<int>(editBuffer().text().size()) + 1}); break;
    default: break;
  }
  synchronize();
}

}  // namespace sv::controls
