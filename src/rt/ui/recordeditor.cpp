#include "rt/ui/recordeditor.h"

#include <chrono>
#include <thread>

#include "rt/lang/inspect.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace rt::ui {

namespace {
Value call(const char* name, Args a = {}) { return rt::lang::callFunction(name, a); }

// The editor's own work area selected while it reads or writes: focus changes in other windows
// may select theirs meanwhile.
class InArea {
 public:
  explicit InArea(const Value& area) : before_(call("Select")) {
    if (area.isNumber()) call("DbSelectArea", Args{area});
  }
  ~InArea() { call("DbSelectArea", Args{before_}); }

 private:
  Value before_;
};

Text shown(const Value& v) {
  if (v.isLogical()) return Text(v.logical() ? "T" : "F");
  if (v.isText()) return rTrim(v.text());  // the blanks of the field would fill the entry
  return allTrim(transform(v, Text()));
}

Value parsed(const Text& t, char type) {
  switch (type) {
    case 'N': return val(t);
    case 'D': return call("CToD", Args{Value(t)});
    case 'L': {
      const Text u = upper(allTrim(t));
      return Value(u == Text("T") || u == Text("J") || u == Text("Y") || u == Text(".T."));
    }
    default: return Value(t);
  }
}
}  // namespace

const ClassInfo& RecordEditor::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("AppEdit", &Dialog::staticClassInfo());
    using R = RecordEditor;
    c->method<R>("display", [](R& r, Args&) { r.display(); return r.self(); });
    return c;
  }();
  return *info;
}

RecordEditor::RecordEditor(WindowPtr parent, Point pos, Size size)
    : Dialog(nullptr, std::move(parent), pos, size.w > 0 ? size : Size{520, 420}) {
  setTitle(Text("Datensatz bearbeiten"));
  maxButton = false;
}

namespace {
constexpr int kRowH = 26, kColumnW = 504, kAboveButtons = 42, kTopMargin = 10;
}  // namespace

void RecordEditor::fitToFields(int count) {
  // Every field gets a row where the user sees it: the editor grows to hold them all, as far as
  // the desktop reaches, and sets them side by side in columns beyond that. An entry below the
  // buttons or the frame would take typing nobody sees.
  const Size desk = appDesktop()->currentSize();
  const Size outer = currentSize(), client = clientSize();
  const int frameW = outer.w - client.w, frameH = outer.h - client.h;
  const int fit = std::max(1, (desk.h - frameH - kAboveButtons - kTopMargin) / kRowH);
  columns_ = std::max(1, (count + fit - 1) / fit);
  rows_ = std::max(1, (count + columns_ - 1) / columns_);
  // Columns that the desktop cannot hold side by side get narrower entries.
  columnW_ = std::min(kColumnW, std::max(kColumnW / 2, (desk.w - frameW) / columns_));
  const Size want{std::max(client.w, columns_ * columnW_) + frameW,
                  std::max(client.h, kAboveButtons + kTopMargin + rows_ * kRowH) + frameH};
  if (want.w == outer.w && want.h == outer.h) return;
  const Size size{std::min(want.w, std::max(outer.w, desk.w)), std::min(want.h, std::max(outer.h, desk.h))};
  // Grown upwards from its lower edge: moved down as far as it would leave the desktop at the top.
  Point pos = currentPos();
  const Point onDesk = desktopPos();
  pos.y -= std::min(onDesk.y, std::max(0, onDesk.y + size.h - desk.h));
  pos.x -= std::min(onDesk.x, std::max(0, onDesk.x + size.w - desk.w));
  setPosAndSize(pos, size);
}

void RecordEditor::create() {
  if (isCreated()) return;
  area_ = call("Select");
  const int count = int(call("FCount").num());
  fitToFields(count);
  Dialog::create();
  auto da = drawingArea();
  const int h = da->currentSize().h;
  for (int i = 1; i <= count; ++i) {
    const Text name = call("FieldName", Args{Value(i)}).text();
    const char type = call("FieldType", Args{Value(i)}).text().empty() ? 'C' : char(call("FieldType", Args{Value(i)}).text().at(0));
    const int len = int(call("FieldLen", Args{Value(i)}).num());
    const int column = (i - 1) / rows_, row = (i - 1) % rows_ + 1;
    const int x = column * columnW_, y = h - kTopMargin - row * kRowH;
    auto label = make<Static>(da, nullptr, Point{x + 8, y}, Size{120, 22});
    label->options = textopt::Right | textopt::VCenter;
    label->setCaption(Value(name));
    label->create();
    auto e = make<Sle>(da, nullptr, Point{x + 136, y}, Size{std::min({360, columnW_ - 144, 8 * std::max(4, len) + 10}), 22});
    e->bufferLength = type == 'M' ? 65000 : std::max(1, type == 'D' ? 10 : len);
    e->tabStop = true;
    e->cargo = Value(name);  // named after its field, for play scripts and dump
    e->create();
    entries_.push_back(e);
    types_.push_back(type);
    lengths_.push_back(len);
  }
  const char* captions[] = {"|<", "<", ">", ">|", "Schließen"};
  for (int i = 0; i < 5; ++i) {
    auto b = make<PushButton>(da, nullptr, Point{8 + i * 70, 8}, Size{i == 4 ? 90 : 62, 26});
    b->setCaption(Value(captions[i]));
    b->cargo = Value(captions[i]);  // named by its caption, for play scripts
    b->create();
    const int how = i + 1;
    std::weak_ptr<Window> self = selfWindow();
    b->setSlot("activate", Value(makeBlock([self, how](Args&) -> Value {
      auto ed = std::static_pointer_cast<RecordEditor>(self.lock());
      if (!ed) return {};
      if (how == 5) postAppEvent(ev::Close, {}, {}, ed);
      else ed->moveRecord(how);
      return {};
    })));
  }
  readRecord();
}

void RecordEditor::readRecord() {
  InArea in(area_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Value v = call("FieldGet", Args{Value(int(i) + 1)});
    entries_[i]->setData(Value(shown(v)));
  }
  // Read again (a page key, a move button), the record shows what the table holds now, which a
  // program text may have written meanwhile: never the user's typing, and what was known of each
  // entry stays.
  if (origins_.size() == entries_.size()) {
    noteChanges(nullptr);
    return;
  }
  origins_.assign(entries_.size(), Origin{});
  for (std::size_t i = 0; i < entries_.size(); ++i) origins_[i].seen = entries_[i]->text();
}

namespace {
// Undo, redo and paste put back text chosen before the key: a program text's keys sit in the
// entry's history, and it may have filled the clipboard. Never the user's own typing.
bool bringsEarlierText(const AppEventRecord& e) {
  if (!e.mp1.isNumber()) return false;
  const int k = int(e.mp1.num());
  const int base = k & ~key::ModifierMask;
  return base == 26 || base == 25 || base == 22 || (base == key::Insert && (k & key::Shift));
}
}  // namespace

void RecordEditor::noteChanges(const AppEventRecord* typedKey, bool programTextRan) {
  for (std::size_t i = 0; i < entries_.size() && i < origins_.size(); ++i) {
    const Text now = entries_[i]->text();
    if (now.bytes() == origins_[i].seen.bytes()) continue;
    // A program text run inside the user's key (a callback, a handler) may have written anything,
    // and a function key types the text it was given: only what the runtime's own handling of a
    // key the user typed did counts.
    const bool user = typedKey && !programTextRan && typedKey->typed && !typedKey->fromKeyText && typedKey->event == ev::Keyboard &&
                      !bringsEarlierText(*typedKey) && typedKey->obj == entries_[i];
    (user ? origins_[i].byUser : origins_[i].byOther) = true;
    origins_[i].seen = now;
  }
}

std::optional<Text> RecordEditor::typedByUser(int pos) const {
  const std::size_t i = std::size_t(pos - 1);
  if (pos < 1 || i >= entries_.size() || i >= origins_.size()) return std::nullopt;
  if (!origins_[i].byUser || origins_[i].byOther) return std::nullopt;
  return entries_[i]->text();
}

bool RecordEditor::writeBack() {
  InArea in(area_);
  bool any = false;
  for (const auto& e : entries_) any = any || e->changed;
  if (!any) return true;
  // Another workstation writing the record holds its lock a moment: waited for without a word.
  bool locked = call("RLock").logical();
  for (int i = 0; i < 50 && !locked; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    locked = call("RLock").logical();
  }
  if (!locked) return false;
  try {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i]->changed) call("FieldPut", Args{Value(int(i) + 1), parsed(entries_[i]->text(), types_[i])});
    call("DbCommit");
  } catch (...) {
    try {
      call("DbUnlock");
    } catch (...) {
    }
    throw;
  }
  for (const auto& e : entries_) e->changed = false;
  call("DbUnlock");
  return true;
}

bool RecordEditor::stored(bool leaving) {
  Text word;
  try {
    if (writeBack()) return true;
    word = Text::fromUtf8("Der Datensatz ist an einem anderen Arbeitsplatz gesperrt. Die Eingaben sind nicht "
                          "gespeichert; bitte gleich noch einmal versuchen.");
  } catch (const Error& e) {
    word = Text::fromUtf8("Die Eingaben sind nicht gespeichert: ") + errorText(e);
    if (leaving && e.code() == ErrorCode::Corruption) {
      // A damaged table takes no writes until the next start: trying again never helps, so the
      // user may leave without them (a choice of the user's, never made for them).
      const int answer = confirmBox(selfWindow(), word + Text::fromUtf8("\nDas Fenster ohne Speichern schließen?"),
                                    Text("A C H T U N G !"), mb::YesNo, mb::IconWarning);
      if (answer == mb::AnsYes) return true;
      if (!entries_.empty()) setAppFocus(entries_.front());
      return false;
    }
  }
  confirmBox(selfWindow(), word, Text("A C H T U N G !"), mb::Ok, mb::IconWarning);
  if (!entries_.empty()) setAppFocus(entries_.front());
  return false;
}

void RecordEditor::moveRecord(int how) {
  if (!stored()) return;
  InArea in(area_);
  switch (how) {
    case Top: call("DbGoTop"); break;
    case Bottom: call("DbGoBottom"); break;
    case Prev: call("DbSkip", Args{Value(-1)}); break;
    case Next:
      call("DbSkip", Args{Value(1)});
      if (call("Eof").logical()) call("DbGoBottom");
      break;
    default: break;
  }
  readRecord();
}

void RecordEditor::display() {
  create();
  setModalState(modal::Application);
  show();
  if (!entries_.empty()) setAppFocus(entries_.front());
  OwnLoop loop(std::dynamic_pointer_cast<Window>(self()));
  for (;;) {
    AppEventRecord e = loop.next();
    bool end = e.event == ev::Close && e.obj == self();
    if (!end && e.event == ev::Keyboard) {
      const int k = int(e.mp1.num());
      // F10 ends it as Esc and the close do, writing what the entries show.
      end = k == key::Esc || k == key::F10;
      if (k == key::PgDn || k == key::PgUp) {
        noteChanges(nullptr);
        moveRecord(k == key::PgDn ? Next : Prev);
        continue;
      }
    }
    if (end) {
      noteChanges(nullptr);
      // Not stored: the editor stays with what was typed.
      if (stored(true)) break;
      continue;
    }
    noteChanges(nullptr);  // changed between events: not by the user's keys
    const std::uint64_t runsBefore = rt::lang::programTextRuns();
    loop.dispatch(e);
    noteChanges(&e, rt::lang::programTextRuns() != runsBefore);
  }
  setModalState(modal::None);
}

}  // namespace rt::ui
