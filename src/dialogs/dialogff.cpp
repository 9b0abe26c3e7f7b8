/*
 * Builds dialog forms from the rows of a description table. FormBuild::run reads the rows in the
 * wanted position range, sorts them in memory and passes each through kRowKinds: computeBoxes
 * works out the place, then the kind's builder makes the controls. A row that cannot be built
 * throws RowSkip, is noted in the form's skipped_ list and leaves the rest of the walk running;
 * reportBuild tells of all of them once at the end. init readies the lists and the keyboard block
 * before create runs a build. FormBase adds refreshing its browses and holding entries while no
 * record stands behind them.
 */
#include "dialogs/dialogff.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "dialogs/formbuild.h"
#include "dialogs/formrows.h"
#include "dialogs/tooltip.h"
#include "rt/db/db.h"
#include "rt/db/workarea.h"
#include "rt/ui/controls.h"
#include "rt/lang/lang.h"
#include "rt/sys/errorlog.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/browse.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::dialogs {

using rt::Args;
using rt::Text;
using rt::Value;
using rt::ui::WindowPtr;

// ---------------------------------------------------------------- the kinds of rows

namespace {

// The columns of a row a kind reads, FIELD_TYPE and FIELD_POS aside (TAB_STOP, a logical, is
// never empty and left out; FNAME names the table).
using Reads = unsigned;
// Column i becomes bit i of the mask, so the column with enumerator 3 gives 1u << 3 = 8. With the
// 17 columns of kColumnNames the mask fits a 32-bit unsigned.
constexpr Reads bit(Col c) { return 1u << static_cast<unsigned>(c); }
constexpr Reads kLabelBox = bit(Col::Spat) | bit(Col::Zeit) | bit(Col::Brt) | bit(Col::Hot);
constexpr Reads kFieldBox = bit(Col::Spaf) | bit(Col::Zeif) | bit(Col::Brf) | bit(Col::Hof);
constexpr Reads kArea = kLabelBox | bit(Col::Hof) | bit(Col::Brf) | bit(Col::ZahlForm) | bit(Col::Text);
constexpr Reads kEntry = kLabelBox | kFieldBox | bit(Col::FieldName) | bit(Col::FieldLen) | bit(Col::ZahlForm) |
                         bit(Col::Text) | bit(Col::FieldDec);
constexpr Reads kButton = bit(Col::FieldName) | bit(Col::Text) | bit(Col::FieldDec);

// boxes picks the branch of computeBoxes that runs before build. reads takes no part in building
// and only answers rowKindReads, so a builder that starts to use another column needs that
// column's bit added in its table entry as well.
struct RowKind {
  char kind;
  Boxes boxes;
  RowBuilder build;
  Reads reads;
};

// What each kind of row makes, and what it reads of its row. A kind not listed builds nothing and
// is reported; a blank one is an empty row.
constexpr RowKind kRowKinds[] = {
    {'A', Boxes::Container, buildArea, kArea},
    {'W', Boxes::Container, buildWindow, kArea | bit(Col::FieldLen)},
    {'w', Boxes::Container, buildWindow, kArea | bit(Col::FieldLen) | bit(Col::FieldDec)},
    {'g', Boxes::Container, buildTabPage, kArea | bit(Col::FieldDec) | bit(Col::FieldName) | bit(Col::Spaf) | bit(Col::Zeif)},
    {'m', Boxes::None, buildMenuBar, 0},
    {'t', Boxes::None, buildSubMenu, bit(Col::Text)},
    {'u', Boxes::None, buildMenuItem, bit(Col::Text)},
    {'B', Boxes::Browse, buildBrowse, kLabelBox | bit(Col::Text)},
    {'S', Boxes::None, buildFieldColumn, bit(Col::FieldName) | bit(Col::FieldLen) | bit(Col::Text) | bit(Col::FieldDec) | bit(Col::Brf)},
    {'s', Boxes::None, buildEditColumn, bit(Col::FieldName) | bit(Col::FieldLen) | bit(Col::Text) | bit(Col::FieldDec)},
    {'T', Boxes::Label, buildLabel, kLabelBox | bit(Col::Text) | bit(Col::FieldDec)},
    {'P', Boxes::Label, buildButton, kLabelBox | kButton},
    {'p', Boxes::Window, buildButtonWindow, bit(Col::Spat) | bit(Col::Brt) | bit(Col::Hot) | bit(Col::FieldLen) | kButton},
    {'X', Boxes::Field, buildListBox, kFieldBox | bit(Col::Hot) | bit(Col::FieldName)},
    {'M', Boxes::LabelAndField, buildMemo, kEntry & ~bit(Col::ZahlForm)},
    {'C', Boxes::LabelAndField, buildEntry, kEntry},
    {'N', Boxes::LabelAndField, buildEntry, kEntry},
    {'D', Boxes::LabelAndField, buildEntry, kEntry},
    {'L', Boxes::LabelAndField, buildEntry, kEntry},
    {'c', Boxes::LabelAndField, buildEntry, kEntry},
    {'n', Boxes::LabelAndField, buildEntry, kEntry},
    {'d', Boxes::LabelAndField, buildEntry, kEntry},
    {'l', Boxes::LabelAndField, buildEntry, kEntry},
    {'k', Boxes::None, buildKiller, kButton},
    {'K', Boxes::None, buildColumnKiller, bit(Col::FieldName) | bit(Col::Text)},
    {'e', Boxes::None, buildEditable, bit(Col::FieldName) | bit(Col::FieldDec)},
    {'v', Boxes::None, buildStatement, bit(Col::Text)},
};

// Compares exactly one byte and minds its case, so "W" and "w" are different kinds. A blank or
// longer text finds nothing.
const RowKind* findKind(const Text& kind) {
  if (kind.size() != 1) return nullptr;
  for (const RowKind& k : kRowKinds)
    if (k.kind == kind.bytes()[0]) return &k;
  return nullptr;
}

// The runtime's Int(): towards zero.
int Int(double v) { return static_cast<int>(std::trunc(v)); }

std::mutex gReporterMutex;
BuildReporter gReporter;

// Each skipped row gets its own entry in the error log, while the user sees a single box with all
// lines joined by line breaks.
void defaultReport(const DialogFF&, const std::vector<SkippedRow>& skipped) {
  Text all;
  for (const SkippedRow& s : skipped) {
    if (!all.empty()) all += Text("\n");
    all += s.line;
    rt::sys::ErrorReport r;
    r.subsystem = "SORVANTA";
    r.description = s.line.toUtf8();
    r.operation = "DialogFF:CREATE";
    rt::sys::writeErrorLog(r);
  }
  rt::ui::msgBox(all, Text("Bildschirmbeschreibung"));
}

}  // namespace

void reportBuild(const DialogFF& form, const std::vector<SkippedRow>& skipped) {
  BuildReporter r;
  {
    // The reporter is copied under the lock and called after it is released, so a reporter may
    // itself call setBuildReporter without locking the mutex twice.
    std::lock_guard lock(gReporterMutex);
    r = gReporter;
  }
  if (r) r(form, skipped);
  else defaultReport(form, skipped);
}

namespace {

// A public number, or the fallback when the program has not declared it.
double publicNumber(std::string_view name, double fallback) {
  if (!rt::lang::variableExists(name)) return fallback;
  const Value v = rt::lang::getVariable(name);
  // A declared variable that holds something other than a number gives the fallback too.
  return v.isNumber() ? v.num() : fallback;
}

Value newList() { return Value::array(); }

}  // namespace

bool knownRowKind(const Text& kind) { return findKind(kind) != nullptr; }

namespace {
std::mutex gStandInMutex;
std::map<std::string, std::string> gStandIns;  // upper-case name -> file
}  // namespace

std::string descriptionFile(const Text& name) {
  std::lock_guard lock(gStandInMutex);
  const auto it = gStandIns.find(rt::upper(rt::trim(name)).toUtf8());
  return it == gStandIns.end() ? name.toUtf8() : it->second;
}

void setDescriptionStandIn(const Text& name, const std::string& path) {
  std::lock_guard lock(gStandInMutex);
  gStandIns[rt::upper(rt::trim(name)).toUtf8()] = path;
}

// Tells whether a kind of row makes use of a column, from the masks in kRowKinds. Kind "T" with
// "text" is raised to "TEXT", whose bit is set, and gives true; kind "k" with "SPAT" gives false,
// as kButton lacks that bit. An unknown kind gives false for every column.
bool rowKindReads(const Text& kind, std::string_view column) {
  const RowKind* k = findKind(kind);
  if (!k) return false;
  std::string name(column);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::size_t i = 0; i < static_cast<std::size_t>(Col::Count); ++i) {
    const Col c = static_cast<Col>(i);
    if (name != columnName(c)) continue;
    // These four have no bits in the masks and answer true for every known kind: the walk itself
    // reads the type and position, and the other two are left out of the masks on purpose.
    return c == Col::FieldType || c == Col::FieldPos || c == Col::TabStop || c == Col::FName || (k->reads & bit(c)) != 0;
  }
  // A name outside the known columns answers true, so it is not mistaken for a column that the
  // kind ignores.
  return true;
}

// Hands back the previous reporter so the caller can set it again afterwards. An empty one brings
// defaultReport back into use.
BuildReporter setBuildReporter(BuildReporter r) {
  std::lock_guard lock(gReporterMutex);
  BuildReporter old = std::move(gReporter);
  gReporter = std::move(r);
  return old;
}

void reportSkippedRows(const std::vector<SkippedRow>& skipped) {
  if (skipped.empty()) return;
  // The reporter signature wants a form, so an empty one stands in. It lives only for this call,
  // and a reporter must not keep a reference to it.
  const DialogFF none;
  reportBuild(none, skipped);
}

// ---------------------------------------------------------------- arguments

FormArgs FormArgs::fromArgs(const Args& a) {
  FormArgs f;
  f.parent = a[0].as<rt::ui::Window>();
  f.owner = a[1].isObject() ? a[1].object() : nullptr;
  f.pos = a[2];
  f.size = a[3];
  f.pp = a[4];
  // Only a logical .F. hides the form; a value of another type counts as visible. The line height
  // below is taken from the argument, then from the public number nBz, then as 25.
  f.visible = a[5].isLogical() ? a[5].logical() : true;
  f.nBz = a[6].isNumber() ? a[6].num() : publicNumber("nBz", 25);
  f.desc = a[7].text();
  f.from = a[8].num();
  f.to = a[9].num();
  f.area = static_cast<int>(a[10].num());
  return f;
}

// ---------------------------------------------------------------- the form

DialogFF::DialogFF() {
  emptyLists();
  aFeld = newList();
  aFNr = Value(0);
}

// Every list an array of its own (program texts append to them one by one).
void DialogFF::emptyLists() {
  for (Value* list : {&SubMenu, &BEArea, &BrowseFeld, &GruppenBox, &ListBox, &TextZeile, &DruckKnopf, &MultiZeile,
                      &SingleZeile, &editControls, &appendControls, &keyControls})
    *list = newList();
  // Each count mirrors the length of its list, as FormBuild::keep maintains it, so the two have to
  // be emptied together.
  for (Value* count : {&SMNr, &BENr, &BFNr, &GBNr, &LBNr, &TZNr, &DKNr, &MZNr, &SZNr}) *count = Value(0);
  Fancy = Value(Text());
}

// init runs after make_shared and not in the constructor because it takes weak_from_this(), which
// stays empty until a shared_ptr owns the form.
std::shared_ptr<DialogFF> DialogFF::make(const FormArgs& a) {
  auto f = std::make_shared<DialogFF>();
  f->init(a);
  return f;
}

DialogFF& DialogFF::init(const FormArgs& a) {
  emptyLists();
  // The keyboard block of key controls: the key goes to the dialog held in area 1's cargo, looked
  // up when the key comes, so a rebuilt or destroyed dialog is never reached through a stale copy.
  std::weak_ptr<rt::Object> weak = weak_from_this();
  keyboardBlock = Value(rt::makeBlock([weak](Args& k) -> Value {
    // The form holds this block in its own keyboardBlock member; a strong pointer in the block
    // would make a cycle and the form would never be freed.
    auto self = std::dynamic_pointer_cast<DialogFF>(weak.lock());
    if (!self) return {};
    auto area1 = self->area(1);
    if (!area1 || !area1->cargo.isObject()) return {};
    rt::ObjectPtr dlg = area1->cargo.object();
    if (!dlg->isAlive() || !dlg->hasMethod("keyHandler")) return {};
    // keyHandler gets the first and third parameter of the keyboard block; the second is dropped.
    Args call{k[0], k[2]};
    return dlg->callMethod("keyHandler", call);
  }));
  int fields = 0;
  // aFeld gets one slot per field of the table in the form's area. An area without a table gives
  // no slots and a count of 0.
  if (auto* wa = rt::db::areas().find(a.area); wa && wa->used()) fields = wa->fieldCount();
  aFNr = Value(fields);
  aFeld = Value::array(rt::Array(static_cast<std::size_t>(fields)));
  return *this;
}

DialogFF& DialogFF::create(const FormArgs& a) {
  // A form whose areas are already filled, as FormBase::init does, keeps them. Otherwise the
  // parent becomes area 1; without a parent slot 1 still exists but holds an empty Value.
  if (areaCount() == 0) {
    BEArea = Value::array({a.parent ? Value(rt::ObjectPtr(a.parent)) : Value()});
    BENr = Value(1);
  }
  FormBuild build(*this, a);
  build.run();
  return *this;
}

void DialogFF::notify(int, const Value&, const Value&) {}

DialogFF& DialogFF::paintTip(const Value& cTip, const Value& aTipPos) {
  const double nV = screenScale();
  auto tip = paintFormTip(oTip, cTip, aTipPos, nV);
  oTip = Value(tip);
  // A tip that is not a text is remembered as seven asterisks, whatever was painted.
  tipText_ = cTip.isText() ? cTip.text() : Text("*******");
  return *this;
}

DialogFF& DialogFF::killTip() {
  killFormTip(oTip);
  return *this;
}

// Areas count from 1, as program texts count them: n = 1 reads element 0. Zero, a negative number
// or one past the end gives a null pointer instead of an index fault.
WindowPtr DialogFF::area(int n) const {
  if (!BEArea.isArray() || n < 1 || n > static_cast<int>(BEArea.arr().size())) return nullptr;
  return BEArea.arr()[static_cast<std::size_t>(n - 1)].as<rt::ui::Window>();
}

int DialogFF::areaCount() const { return BEArea.isArray() ? static_cast<int>(BEArea.arr().size()) : 0; }

// Finds the description row that made a window. run() notes the next window serial before each
// row, so marks_ is in ascending order and the last mark not above the window's serial is its row.
// With marks 10 (row A), 14 (row B) and 20 (end), serial 15 gives row B, 9 gives nothing as it
// precedes the build, and 25 falls on the end mark, which carries no row. Of two equal marks the
// later one wins, since the earlier row made no window.
std::optional<DialogFF::RowOrigin> DialogFF::rowOf(const rt::ui::Window& w) const {
  auto it = std::upper_bound(marks_.begin(), marks_.end(), w.serial(),
                             [](std::uint64_t s, const RowMark& m) { return s < m.firstSerial; });
  if (it == marks_.begin()) return std::nullopt;
  return std::prev(it)->origin;
}

const rt::ClassInfo& DialogFF::staticClassInfo() {
  // Built once, on first use, and kept for the whole run. Program texts reach members and methods
  // by the names given here, so a member they need must be entered. The methods return self, which
  // lets calls be chained.
  static rt::ClassInfo* info = [] {
    auto* c = new rt::ClassInfo("DialogFF", &rt::Object::staticClassInfo());
    using F = DialogFF;
    for (auto [name, member] : std::initializer_list<std::pair<const char*, Value F::*>>{
             {"appendMode", &F::appendMode},   {"appendControls", &F::appendControls},
             {"keyControls", &F::keyControls}, {"keyboardBlock", &F::keyboardBlock},
             {"editControls", &F::editControls}, {"MenuBar", &F::MenuBar},
             {"SubMenu", &F::SubMenu},         {"SMNr", &F::SMNr},
             {"BEArea", &F::BEArea},           {"BENr", &F::BENr},
             {"BrowseFeld", &F::BrowseFeld},   {"BFNr", &F::BFNr},
             {"GruppenBox", &F::GruppenBox},   {"GBNr", &F::GBNr},
             {"ListBox", &F::ListBox},         {"LBNr", &F::LBNr},
             {"TextZeile", &F::TextZeile},     {"TZNr", &F::TZNr},
             {"DruckKnopf", &F::DruckKnopf},   {"DKNr", &F::DKNr},
             {"MultiZeile", &F::MultiZeile},   {"MZNr", &F::MZNr},
             {"SingleZeile", &F::SingleZeile}, {"SZNr", &F::SZNr},
             {"Fancy", &F::Fancy},             {"StartFocus", &F::StartFocus},
             {"aFeld", &F::aFeld},             {"aFNr", &F::aFNr},
             {"VArea", &F::VArea},             {"oTip", &F::oTip},
             {"oFocLFSle", &F::oFocLFSle},     {"thisTab", &F::thisTab}})
      c->field<F>(name, member);
    c->method<F>("INIT", [](F& f, Args& a) { return f.init(FormArgs::fromArgs(a)).self(); });
    c->method<F>("CREATE", [](F& f, Args& a) { return f.create(FormArgs::fromArgs(a)).self(); });
    c->method<F>("notify", [](F& f, Args& a) {
      f.notify(static_cast<int>(a[0].num()), a[1], a[2]);
      return f.self();
    });
    c->method<F>("PaintTip", [](F& f, Args& a) { return f.paintTip(a[0], a[1]).self(); });
    c->method<F>("KillTip", [](F& f, Args&) { return f.killTip().self(); });
    addFormMethods(*c);
    return c;
  }();
  return *info;
}

DialogFF& FormBase::init(const FormArgs& a) {
  // The base init has to come first: it empties BEArea, BENr and Fancy, which are set anew below
  // and would otherwise be lost.
  DialogFF::init(a);
  BEArea = Value::array({a.parent ? Value(rt::ObjectPtr(a.parent)) : Value()});
  BENr = Value(1);
  VArea = Value(a.area);
  Fancy = Value(fancy_);
  return *this;
}

// True only for a finished pointer move that the form's lists should follow. While a browse has
// the focus the answer is false, so moving about in a list does not set off a refresh of the
// lists. Without browses or a numeric VArea there is nothing to refresh, and refreshBrowses may
// rely on VArea being a number after a true answer.
bool FormBase::followsMove(int event, const Value& mp1) const {
  if (event != rt::db::kDbNotification || !mp1.isNumber() || static_cast<int>(mp1.num()) != rt::db::kAfterMove)
    return false;
  if (auto focus = rt::ui::appFocus(); focus && focus->isDerivedFrom("XbpBrowse")) return false;
  return BrowseFeld.isArray() && !BrowseFeld.arr().empty() && VArea.isNumber();
}

void FormBase::refreshBrowses() {
  rt::db::WorkArea& wa = rt::db::areas().area(static_cast<int>(VArea.num()));
  if (!wa.used()) return;
  // The browses move the pointer over the rows they show: nobody may hear of those moves.
  wa.suspendNotifications();
  // Noted before the browses run, because refreshing them moves the pointer. It is used at the end
  // only when no new record was pending.
  const std::uint32_t rec = wa.recNo();
  // A new record not yet stored is taken aside for the walk and comes back as it was: the walk
  // must neither store it half typed nor lose it.
  const bool wasNew = wa.isNew();
  const rt::db::WorkArea::NewRecord typed = wa.takeNew();
  if (wasNew) wa.goTop();  // the list shows the stored rows from the first
  for (const Value& b : BrowseFeld.arr())
    if (auto browse = b.as<rt::ui::Browse>(); browse && browse->isCreated() && !browse->isDestroyed())
      browse->refreshAll();
  // Both ways back happen while notifications are still suspended, so clients do not hear of the
  // return either.
  if (wasNew) wa.beginNew(typed);
  else wa.goTo(rec);
  wa.resumeNotifications();
}

// Makes the entries of the form's area read-only while that area stands on no usable record (no
// table, end of file or a deleted record), and gives them back once there is one. Answers true
// when typing is possible or no valid area is set, and false while the entries are held.
bool FormBase::holdEntriesWithoutRecord() {
  const int n = VArea.isNumber() ? static_cast<int>(VArea.num()) : 0;
  if (n <= 0 || n > rt::db::WorkAreas::kMaxArea) return true;
  rt::db::WorkArea& wa = rt::db::areas().area(n);
  // held_ keeps weak pointers, so an entry destroyed in the meantime is passed over. Clearing the
  // list afterwards keeps a later call from making entries editable that were set read-only for
  // other reasons since.
  if (wa.used() && !wa.eof() && !wa.deleted()) {
    for (const auto& held : held_)
      if (auto w = held.lock(); w && !w->isDestroyed()) w->setMember("editable", Value(true));
    held_.clear();
    return true;
  }
  if (!editControls.isArray()) return false;
  for (const Value& c : editControls.arr()) {
    auto w = c.as<rt::ui::DataWindow>();
    if (!w || w->isDestroyed() || !w->dataLink.isBlock() || w->dataLink.block()->recordArea() != n) continue;
    // An entry that is already read-only is not put into held_. So one that was never editable
    // does not become so on release, and a second call in the same state adds nothing twice.
    if (!w->hasMember("editable") || !w->getMember("editable").logical()) continue;
    w->setMember("editable", Value(false));
    held_.push_back(w);
  }
  return false;
}

void registerFormClasses() {
  // An object created by name from program texts goes through make(), so its init has already run
  // when the text receives it.
  rt::lang::registerClass(
      "DialogFF", [](Args& a) -> rt::ObjectPtr { return DialogFF::make(FormArgs::fromArgs(a)); },
      {{"INITCLASS", [](const rt::ObjectPtr& cls, Args&) { return Value(cls); }}});
  registerTooltipClasses();
}

// ---------------------------------------------------------------- the description row

namespace {
// columnName and the column lookup in run() index this list by the value of Col, so the order must
// follow the enumeration. The assertion below checks only the number of names, not their order.
constexpr const char* kColumnNames[] = {"FIELD_NAME", "FIELD_TYPE", "FIELD_LEN", "FIELD_DEC", "FIELD_POS",
                                        "SPAF",       "ZEIF",       "BRF",       "HOF",       "SPAT",
                                        "ZEIT",       "BRT",        "HOT",       "TAB_STOP",  "ZAHL_FORM",
                                        "TEXT",       "FNAME"};
static_assert(std::size(kColumnNames) == static_cast<std::size_t>(Col::Count));
}  // namespace

const char* columnName(Col c) { return kColumnNames[static_cast<std::size_t>(c)]; }

const Value& DescRow::get(Col c) const {
  const auto i = static_cast<std::size_t>(c);
  // A column missing from the table costs only the rows that read it: the skip ends the current
  // row with a message naming the column, and the rows after it are still built.
  if (!present[i]) FormBuild::skip(Text("Spalte ") + Text(columnName(c)) + Text(" fehlt"));
  return values[i];
}

double DescRow::num(Col c) const { return get(c).num(); }
Text DescRow::text(Col c) const { return rt::trim(get(c).text()); }
// Keeps trailing blanks, which buildRow needs to tell a stored "A" from "A ".
Text DescRow::rawText(Col c) const { return get(c).text(); }
bool DescRow::logical(Col c) const { return get(c).logical(); }

rt::ui::Point BuildBox::pos() const {
  return rt::ui::pointFrom(Value::array({Value(x), Value(y)}));
}

// ---------------------------------------------------------------- the walk

Text programFault(const rt::Error& e) {
  if (e.code() == rt::ErrorCode::Syntax && e.column > 0)
    return Text::fromUtf8("Fehler an Stelle " + std::to_string(e.column) + ": " + e.operation());
  return rt::ui::errorText(e);
}

FormBuild::FormBuild(DialogFF& f, const FormArgs& a) : form(f), args(a) {}

// Does not return: the exception ends the current row and run() turns the reason into a
// skipped-row line. What the row has already made stays in the form.
void FormBuild::skip(const Text& reason) { throw RowSkip{reason}; }

// Records a remark on the current row but lets its building go on, unlike skip(), which ends the
// row.
void FormBuild::note(const Text& reason) {
  form.skipped_.push_back({args.desc + Text(": Zeile ") + rt::lTrim(rt::str(Value(rowPos))) + Text(" (") + kind +
                               Text("): ") + reason,
                           false});
}

namespace {
// A row's step keeps the row's text as its source, so tools show what the row says.
class RowStep final : public rt::Block {
 public:
  RowStep(rt::NativeBlock::Fn f, Text source) : f_(std::move(f)), source_(std::move(source)) {}
  Value call(rt::Args& a) override { return f_(a); }
  Text source() const override { return source_; }

 private:
  rt::NativeBlock::Fn f_;
  Text source_;
};
}  // namespace

// Wraps a row's program as a block that a control runs later, so a fault in it ends in a message
// naming the row instead of reaching the control. place, shown and named are worked out now and
// captured by value, because row, rowPos and kind already belong to another row when the block is
// called.
Value FormBuild::step(const Value& program, const Text& source, std::shared_ptr<const bool> plainWhile,
                      const Text& field) const {
  const std::string place = "Beschreibung " + rt::allTrim(args.desc).toUtf8() + ", Zeile " +
                            rt::lTrim(rt::str(Value(rowPos))).toUtf8() + " (" + kind.toUtf8() + ")";
  Text shown = !source.empty()       ? rt::allTrim(source)
               : program.isText()    ? rt::allTrim(program.text())
               : program.isBlock()   ? program.block()->source()
                                     : Text();
  // A leave step's file fault (a work table that cannot be written) is told here with the row and
  // the window stays; a button's or menu item's keeps its own handling, as before they were steps.
  const bool leaveStep = kind == Text("k") || kind == Text("K");
  const Text named = rt::allTrim(field).empty() ? rt::allTrim(row.text(Col::FieldName)) : rt::allTrim(field);
  return Value(rt::BlockPtr(std::make_shared<RowStep>([program, place, shown, leaveStep, plainWhile, named](rt::Args& a) -> Value {
    // While the shared flag is true the block is called bare, with none of the fault handling
    // below. The flag is read at each call, so its owner can switch it after the step was made;
    // program must be a block whenever it is true.
    if (plainWhile && *plainWhile) return program.block()->call(a);
    // A text that leaves the window's table past its end (a copy, a sort, an order it adds) would
    // leave the window on the empty record: the user's next typing would be lost.
    rt::db::ShownRecords records;
    try {
      // Only what the row's own text meets: a window or a question of a function it calls keeps
      // its own handling.
      std::optional<rt::lang::OwnErrorsToCaller> own;
      std::optional<rt::lang::ErrorsToCaller> all;
      if (leaveStep) all.emplace();
      else own.emplace();
      // A text is evaluated afresh at each call. When the result is a block, that block is run
      // with the step's arguments, so the texts "5" and "{|| 5}" both give 5.
      const Value k = program.isText() ? rt::lang::evaluate(program.text()) : program;
      return k.isBlock() ? rt::evalBlock(k, a) : k;
    } catch (rt::Error& e) {
      // An error already marked as handled goes on upwards and gets no second message here.
      if (e.handled) throw;
      records.back();
      if (leaveStep && (e.code() == rt::ErrorCode::Write || e.code() == rt::ErrorCode::Create)) {
        // A write that failed as an entry was left is the user's matter, not the description's:
        // the box names the entry and the failure; the row and its program text go to the log.
        rt::sys::ErrorReport r = rt::sys::reportOf(e);
        r.message = rt::ui::errorText(e).toUtf8() + " " + place + " Programmtext: " + shown.toUtf8();
        rt::sys::writeErrorLog(r);
        rt::ui::msgBox(Text::fromUtf8("Die Eingabe in \"") + named + Text::fromUtf8("\" konnte nicht geschrieben werden: ") +
                           rt::ui::errorText(e),
                       Text("Hinweis"));
        return {};
      }
      rt::ui::msgBox(Text::fromUtf8(place + ": " + rt::ui::errorText(e).toUtf8() +
                                    (shown.empty() ? std::string() : " Programmtext: " + shown.toUtf8() + ".")),
                     Text("Hinweis"));
    }
    return {};
  }, shown)));
}

WindowPtr FormBuild::areaAt(int n) const {
  if (auto w = form.area(n)) return w;
  skip(Text("Bereich ") + rt::lTrim(rt::str(Value(n))) + Text(" gibt es nicht"));
}

WindowPtr FormBuild::currentArea() const { return areaAt(static_cast<int>(form.BENr.num())); }

WindowPtr FormBuild::owner() const { return std::dynamic_pointer_cast<rt::ui::Window>(args.owner); }

// Adds a control to one of the form's lists and sets the count to the new length, which is also
// the 1-based number of the item just added. A member that no longer holds an array starts again
// as an empty one.
void FormBuild::keep(Value& list, Value& count, const Value& item) {
  if (!list.isArray()) list = Value::array();
  list.arr().push_back(item);
  count = Value(static_cast<int>(list.arr().size()));
}

Value FormBuild::helpLink(Col c) const { return Value(MagicHelpLabel::make(Value(row.num(c)))); }

// Runs a row's text at once, during the build, where step() defers it. Compiling and running are
// tried separately so that the message can say which of them failed; either failure skips the row.
Value FormBuild::evaluate(const Text& source) const {
  rt::lang::ErrorsToCaller quiet;
  rt::lang::CodePtr code;
  try {
    code = rt::lang::compile(source);
  } catch (const rt::Error& e) {
    skip(Text("Programmtext übersetzt nicht: ") + programFault(e));
  }
  try {
    return rt::lang::run(code);
  } catch (const rt::Error& e) {
    skip(Text("Programmtext scheitert: ") + programFault(e));
  }
}

void FormBuild::computeBoxes(Boxes b) {
  switch (b) {
    case Boxes::None: return;
    case Boxes::Container:
      // A container sets the line height for the rows that follow it: at scale 1.5 a Hof of 30
      // gives 45. A Hof of 0 goes back to the form's own line height, which is not scaled here.
      nBz = row.num(Col::Hof) != 0 ? row.num(Col::Hof) * nV : nBzStd;
      label = {Int(row.num(Col::Spat) * nV), double(Int(row.num(Col::Zeit) * nV)), Int(row.num(Col::Brt) * nV),
               Int(row.num(Col::Hot) * nV)};
      return;
    case Boxes::Label:
    case Boxes::Field:
    case Boxes::LabelAndField: {
      const double f = form.MenuBar.isObject() ? row.num(Col::Hot) + 2 : 35;
      nBo = currentArea()->currentSize().h - f * nV;
      if (b != Boxes::Field) {
        const double zeit = row.num(Col::Zeit);
        nZeiT = zeit < 1 ? nZeiT + nBz * zeit : nBo + nBz - nBz * zeit;
        label = {Int(row.num(Col::Spat) * nV), nZeiT, Int(row.num(Col::Brt) * nV), Int(row.num(Col::Hot) * nV)};
      }
      if (b != Boxes::Label) {
        // Fields follow the same rule with a running line of their own, so a relative Zeif counts
        // from the last field and not from the last label.
        const double zeif = row.num(Col::Zeif);
        nZeiF = zeif < 1 ? nZeiF + nBz * zeif : nBo + nBz - nBz * zeif;
        field = {Int(row.num(Col::Spaf) * nV), nZeiF, Int(row.num(Col::Brf) * nV), Int(row.num(Col::Hof) * nV)};
      }
      return;
    }
    case Boxes::Window: {
      auto area1 = areaAt(1);
      auto dlg = area1->cargo.as<rt::ui::Window>();
      if (!dlg) skip(Text("Bereich 1 gehört zu keinem Dialog"));
      nBo = dlg->currentSize().h - 60;
      label = {Int(row.num(Col::Spat) * nV), nBo, Int(row.num(Col::Brt) * nV), Int(row.num(Col::Hot) * nV)};
      return;
    }
    case Boxes::Browse:
      // Zeit is only cut to a whole number here and not scaled, unlike in a container: at scale
      // 1.5 a Zeit of 4 stays 4.
      label = {Int(row.num(Col::Spat) * nV), double(Int(row.num(Col::Zeit))), Int(row.num(Col::Brt) * nV),
               Int(row.num(Col::Hot) * nV)};
      return;
  }
}

void FormBuild::buildRow() {
  // The container test takes the kind as stored: only a one-character "A", "W", "w" or "g" is a
  // container; the other kinds are compared without trailing blanks. A blank kind builds nothing.
  const Text raw = row.rawText(Col::FieldType);
  const RowKind* k = findKind(kind);
  // An unknown kind is reported, while a blank one passes silently. A container letter stored with
  // trailing blanks, such as "A ", is a known kind but also builds nothing and gives no message.
  if (!k && !kind.empty()) skip(Text("Typ ") + kind + Text(" ist unbekannt."));
  if (!k || (k->boxes == Boxes::Container && raw.size() != 1)) return;
  computeBoxes(k->boxes);
  k->build(*this);
}

void FormBuild::run() {
  namespace db = rt::db;
  form.desc_ = args.desc;
  form.skipped_.clear();
  form.opened_ = false;
  nV = screenScale();
  farbeBG = rt::lang::variableExists("cFarbeBG") ? rt::lang::getVariable("cFarbeBG").text() : Text("1");
  // The font follows the screen scale: up to 1 gives 8 point, above 1 up to and including 1.5
  // gives 10, and anything larger gives 12.
  aPPTxt = Value::array({Value::array({Value(15), Value(Text(nV > 1.5 ? "12.Arial" : nV > 1 ? "10.Arial" : "8.Arial"))})});
  aPPSle = Value::array({Value::array({Value(2), Value(1)}), Value::array({Value(4), Value(-47)})});
  nBzStd = nBz = args.nBz;
  nZeiT = nZeiF = 0;

  const int oldArea = db::areas().selected();
  rt::lang::PrivateFrame privates;
  privates.declare("bT");  // the killer blocks of "k" rows

  const Text name = args.desc;
  // Notes a fault of the whole description without throwing. The rows then stay empty, but the
  // form still goes through the closing steps below and the report.
  auto skipWhole = [&](const Text& reason) {
    form.skipped_.push_back({name + Text(": ") + reason, true});
  };

  // Open the description shared and read-only; each build reads the whole table once and orders
  // its rows in memory, so no index file is shared between builds or workstations.
  int sv = 0;
  std::vector<std::pair<double, std::uint32_t>> rows;
  std::array<int, static_cast<std::size_t>(Col::Count)> colPos{};
  try {
    if (!db::useArea(true, "", descriptionFile(name), "sv", true, true)) {
      skipWhole(Text("Bildschirmbeschreibung kann nicht geöffnet werden (gesperrt)"));
    } else {
      sv = db::areas().selected();
      form.opened_ = true;
    }
  } catch (const rt::Error& e) {
    skipWhole(Text("Bildschirmbeschreibung kann nicht geöffnet werden: ") +
              rt::ui::errorText(e));
  }
  if (sv) {
    db::WorkArea& wa = db::areas().area(sv);
    // fieldPos gives 0 for a column the table lacks. Only FIELD_POS and FIELD_TYPE are needed to
    // walk at all; other missing columns matter when a row reads them.
    for (std::size_t i = 0; i < colPos.size(); ++i) colPos[i] = wa.fieldPos(kColumnNames[i]);
    const int posCol = colPos[static_cast<std::size_t>(Col::FieldPos)];
    const int typeCol = colPos[static_cast<std::size_t>(Col::FieldType)];
    if (!posCol || !typeCol) {
      skipWhole(Text("Spalte ") + Text(posCol ? "FIELD_TYPE" : "FIELD_POS") + Text(" fehlt"));
    } else {
      try {
        for (wa.goTop(); !wa.eof(); wa.skip(1)) {
          const double pos = wa.fieldGet(posCol).num();
          // Rows with a negative position belong to every range: for 10 to 20, position 15 and -3
          // are taken and 25 is not. After sorting, the negative ones are built first.
          if ((pos < args.from || pos > args.to) && !(pos < 0)) continue;
          rows.emplace_back(pos, wa.recNo());
        }
      } catch (const rt::Error& e) {
        skipWhole(Text("Bildschirmbeschreibung nicht lesbar: ") + rt::ui::errorText(e));
        // A read that fails midway drops the rows gathered so far, so no half description is
        // built.
        rows.clear();
      }
      // The stable sort keeps rows with equal positions in table order, which matters because
      // relative lines and the current area depend on the row before.
      std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
  }

  for (const auto& [pos, recno] : rows) {
    // A row's program may have selected another area, so the description is selected again before
    // each row.
    db::areas().select(sv);
    db::WorkArea& wa = db::areas().area(sv);
    if (!wa.used()) break;  // a row's program closed the description
    // Cleared first, so that a failure while reading this row is not reported with the kind of the
    // row before.
    kind = Text();
    try {
      wa.goTo(recno);
      row.recno = recno;
      // The row is copied out whole before building, so builders and program texts can move
      // between areas without changing what row gives.
      for (std::size_t i = 0; i < colPos.size(); ++i) {
        row.present[i] = colPos[i] != 0;
        row.values[i] = colPos[i] ? wa.fieldGet(colPos[i]) : Value();
      }
      rowPos = pos;
      kind = rt::trim(row.rawText(Col::FieldType));
      // The mark has to be set before the row is built: windows get their serials from here on,
      // and rowOf relies on it.
      form.marks_.push_back({rt::ui::Window::nextSerial(), DialogFF::RowOrigin{pos, kind}});
      buildRow();
    } catch (const RowSkip& s) {
      form.skipped_.push_back({name + Text(": Zeile ") + rt::lTrim(rt::str(Value(pos))) + Text(" (") + kind +
                                   Text(") übersprungen: ") + s.reason,
                               false});
    } catch (const rt::Error& e) {
      form.skipped_.push_back({name + Text(": Zeile ") + rt::lTrim(rt::str(Value(pos))) + Text(" (") + kind +
                                   Text(") übersprungen: ") + programFault(e),
                               false});
    }
  }
  // The end mark keeps windows made after the build from being counted to the last row.
  form.marks_.push_back({rt::ui::Window::nextSerial(), std::nullopt});

  if (sv) {
    // Looked up with find() and checked again, because a row's program may already have closed the
    // description.
    if (db::WorkArea* wa = db::areas().find(sv); wa && wa->used()) wa->close();
  }
  if (rt::empty(form.StartFocus)) form.StartFocus = Value(Text("5"));
  db::areas().select(oldArea);
  finishBrowses(*this);
  // The form becomes a client only now, so it hears none of the pointer moves that the build made
  // in this area.
  db::areas().area(oldArea).registerClient(form.self());
  form.clientArea_ = oldArea;
  form.registered_ = true;
  if (!form.skipped_.empty()) reportBuild(form, form.skipped_);
}

}  // namespace sv::dialogs
