// The pick lists of the article and series dialogs over one frame: the search text or number from
// the calling form's entry (or the dialog's search row, which wins), a filter holding the text as
// a value, the list dialog, and what each member does with the pick.
#include "invoices/suchlisten.h"

#include "dialogs/recordeditor.h"
#include "insurance/versff.h"
#include "invoices/artikel.h"
#include "invoices/serie.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"

namespace sv::invoices {

using rt::Args;
using rt::Text;
using rt::Value;
using sv::dialogs::FormArgs;
namespace db = rt::db;
namespace ui = rt::ui;

namespace suche {

namespace {

// Gives the entry's edit buffer, that is, the text as it stands in the control. A null window, a
// window that is no DataWindow and a buffer without text all give an empty Text, so callers need
// no checks of their own.
Text shownText(const ui::WindowPtr& w) {
  auto entry = std::dynamic_pointer_cast<ui::DataWindow>(w);
  if (!entry) return {};
  const Value v = entry->editBuffer();
  return v.isText() ? v.text() : Text();
}

// The caller passes the name in upper case, so the prefixes in a Spec must be written in upper
// case too or they never match.
bool startsWith(const Text& upperName, const char* prefix) { return upperName.bytes().starts_with(prefix); }

// Keeps the records whose field holds the text (as typed: the test is case-sensitive).
void setTextFilter(db::WorkArea& wa, const char* field, Text wanted) {
  // The outer blanks go before the search: "  rad " looks for "rad". An empty search becomes one
  // blank and so keeps only the records whose field contains a blank.
  wanted = rt::allTrim(wanted);
  if (wanted.empty()) wanted = Text(" ");
  const int pos = wa.fieldPos(field);
  db::WorkArea* area = &wa;
  const std::string needle = wanted.bytes();
  // The filter runs long after this function has returned, so it captures copies of the position
  // and the search text. With a field that does not exist, pos is 0 and every record is rejected.
  wa.setFilter(
      [area, pos, needle]() {
        const Value v = pos > 0 ? area->fieldGet(pos) : Value();
        return Value(v.isText() && v.text().bytes().find(needle) != std::string::npos);
      },
      Text("Datensätze mit dem gesuchten Text"));
}

}  // namespace

// Looks among the children of the given window first, then among those of its parent. A position
// of 0, as fieldPos gives for an unknown name, ends here and is never used as a child name.
Text entryText(const Value& oDlg1, int fieldPos) {
  auto w = oDlg1.as<ui::Window>();
  if (!w || fieldPos <= 0) return {};
  // The form names a field's entry with the field's number; it lies in a drawing area or page.
  if (auto named = w->childFromName(Value(fieldPos))) return shownText(named);
  if (auto parent = w->parent())
    if (auto named = parent->childFromName(Value(fieldPos))) return shownText(named);
  return {};
}

// The variable has to be visible by name at the time of the call; one that is missing or holds no
// object counts as an empty search entry.
Text searchEntryText(const char* variable) {
  const Value v = rt::lang::variableOrNil(variable);
  return v.isObject() ? shownText(v.as<ui::Window>()) : Text();
}

// Remembers the selected area and its record before run() selects another one. Record 0 stands for
// an area that was not in use.
PickRun::PickRun(const Spec& spec) : spec_(spec), areaBefore_(db::areas().selected()) {
  db::WorkArea& before = db::areas().area(areaBefore_);
  recBefore_ = before.used() ? before.recNo() : 0;
  before.suspendNotifications();
}

// Callers release early, before they refresh their area; the destructor calls this again, and
// released_ keeps the notifications from being resumed twice.
void PickRun::release() {
  if (released_) return;
  released_ = true;
  db::areas().select(areaBefore_);
  db::areas().area(areaBefore_).resumeNotifications();
}

PickRun::~PickRun() { release(); }

// Returns with the pick area still selected; the selection goes back in release(). The prefix of
// cSuchFeld decides the kind of search, and the list opens only when one matches.
Outcome PickRun::run(const Value& oDlg1, const Value& cSuchFeld) {
  Outcome out;
  db::areas().select(spec_.pickArea);
  db::WorkArea& pick = db::areas().area(spec_.pickArea);
  sv::dialogs::PickDialog dialog(oDlg1, spec_.title);
  pick.suspendNotifications();
  // Gives the notifications back and drops the filter on every way out, including the early
  // return. Being declared after the dialog, it is destroyed before it.
  struct Resume {
    db::WorkArea& wa;
    ~Resume() {
      wa.resumeNotifications();
      if (wa.used()) wa.clearFilter();
    }
  } resume{pick};

  // An argument that is not text leaves the name empty, which matches none of the prefixes. With
  // the prefixes "B1" and "ART", " art_lei " becomes "ART_LEI" and starts a number search.
  const Text name = cSuchFeld.isText() ? rt::upper(rt::allTrim(cSuchFeld.text())) : Text();
  if (pick.used() && startsWith(name, spec_.textName)) out.kind = Kind::Text;
  else if (pick.used() && startsWith(name, spec_.numberName)) out.kind = Kind::Number;
  if (out.kind == Kind::None) return out;

  db::WorkArea& caller = db::areas().area(spec_.callerArea);
  // The position comes from the caller's area, not from the pick area, because the form names its
  // entries by its own field numbers.
  const int fieldPos = caller.used() ? caller.fieldPos(rt::allTrim(cSuchFeld.text()).bytes()) : 0;
  if (out.kind == Kind::Text) {
    Text wanted = searchEntryText("oSle0");
    if (rt::allTrim(wanted).empty()) wanted = entryText(oDlg1, fieldPos);
    setTextFilter(pick, spec_.textField, wanted);
    if (!pick.bof()) pick.goTop();
  } else {
    Text key = rt::allTrim(searchEntryText("oSle"));
    if (key.empty()) key = rt::allTrim(entryText(oDlg1, fieldPos));
    spec_.seekNumber(key);
  }
  dialog.build(spec_.desc, spec_.from, spec_.to, spec_.pickArea, spec_.makeForm);
  out.escaped = dialog.run();
  // Read while the filter still holds; Resume clears it only once the function returns.
  out.atEnd = pick.eof();
  return out;
}

}  // namespace suche

// ---------------------------------------------------------------- ArtikelSuch

namespace {

// The order has to be in focus before the seek, since the key is looked up in the focused order.
void seekArticle(const Text& key) {
  db::WorkArea& art = db::areas().area(kArtArea);
  art.ordSetFocus(1);
  art.seek(Value(key), true);
}

// Common to ArtikelSuch and SerieSuch: both browse the articles, and differ in the field prefixes,
// the area that numbers the form's entries, the list description and the form.
suche::Spec articlePick(const char* textName, const char* numberName, int callerArea, const Text& desc,
                        std::function<std::shared_ptr<sv::dialogs::DialogFF>(const FormArgs&)> makeForm) {
  suche::Spec s;
  s.title = Text("Artikel suchen");
  s.pickArea = kArtArea;
  s.callerArea = callerArea;
  s.textName = textName;
  s.numberName = numberName;
  s.textField = "bez";
  s.desc = desc;
  s.from = 300;
  s.to = 399;
  s.makeForm = std::move(makeForm);
  s.seekNumber = seekArticle;
  return s;
}

}  // namespace

// The result says whether a list was shown, not whether something was picked: an escaped list
// still gives true. If the calling area is the article area itself, the pick has already moved its
// record and nothing needs copying.
bool ArtikelSuch(const Value& oDlg1, const Value& cSuchFeld) {
  const auto focusBefore = ui::appFocus();
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  suche::PickRun pick(articlePick("BEZ", "ART_LEI", kArtArea, Text("s_art"),
                                  [](const FormArgs& fa) { return ArtikelFF::make(fa); }));
  const suche::Outcome out = pick.run(oDlg1, cSuchFeld);
  // Must come before the skip(0) below, so that the refresh reaches the form with notifications on
  // again.
  pick.release();
  db::WorkArea& before = db::areas().area(pick.areaBefore());
  if (out.kind != suche::Kind::None && before.used()) {
    // A pick past the last article shows nothing: back to the article shown before.
    if (out.escaped || out.atEnd) before.goTo(pick.recordBefore());
    before.skip(0);
    before.ordSetFocus(1);
  } else if (before.used()) {
    before.skip(0);
  }
  sv::dialogs::restoreFocus(focusBefore);
  return out.kind != suche::Kind::None;
}

// ---------------------------------------------------------------- SerieSuch, ZeilenSuch

namespace {

// Tells whether a series line may be overwritten without asking. Blank numbers and those beginning
// with "LEER" or "----" are free; the test is case-sensitive, so "leer" counts as taken.
bool freeLine(const Value& art) {
  if (!art.isText()) return true;
  const Text t = rt::allTrim(art.text());
  return t.empty() || t.bytes().starts_with("LEER") || t.bytes().starts_with("----");
}

// Lets a variable name the price field to use; when it is missing, blank or not text, the fallback
// name holds.
Text fieldNameVariable(const char* name, const char* fallback) {
  const Value v = rt::lang::variableOrNil(name);
  return v.isText() && !rt::allTrim(v.text()).empty() ? rt::allTrim(v.text()) : Text(fallback);
}

bool isTorvanx() { return rt::sys::editionName().bytes() == "TORVANX.EXE"; }

// The picked article into the current line of the series copy.
void fillLine(db::WorkArea& copy, db::WorkArea& art) {
  // A target field the series copy lacks is skipped silently. A source field the article lacks
  // yields an empty Value, which is still written.
  const auto put = [&](const Text& field, const Value& v) {
    if (const int pos = copy.fieldPos(field.bytes()); pos > 0) copy.fieldPut(pos, v);
  };
  const auto get = [&](const Text& field) {
    const int pos = art.fieldPos(field.bytes());
    return pos > 0 ? art.fieldGet(pos) : Value();
  };
  put(Text("art"), get(Text("art_lei")));
  put(Text("b1"), get(Text("bez")));
  if (isTorvanx()) {
    put(Text("vk_pr"), get(Text("vk_preis1")));
  } else {
    put(fieldNameVariable("v_p", "vk_preu"), get(fieldNameVariable("v_p_s", "vk_preiseu")));
    put(fieldNameVariable("v_ph", "vk_pr"), get(fieldNameVariable("v_p_sh", "vk_preis")));
  }
  copy.commit();
}

}  // namespace

// Copies the picked article into a series line. A free current line is filled at once, a taken one
// only after the question, and at end of file a line is appended first. Only Cancel turns a shown
// list into false; escaping it still gives true.
bool SerieSuch(const Value& oDlg1, const Value& cSuchFeld) {
  const auto focusBefore = ui::appFocus();
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  suche::PickRun pick(articlePick("B1", "ART", kSerieArea, Text("s_serie"), [](const FormArgs& fa) {
    return sv::insurance::VersFF::make(fa);
  }));
  const suche::Outcome out = pick.run(oDlg1, cSuchFeld);
  bool answer = out.kind != suche::Kind::None;
  if (answer && !out.escaped && !out.atEnd) {
    db::WorkArea& copy = db::areas().area(kSerieArea);
    db::WorkArea& art = db::areas().area(kArtArea);
    // Satzappend gets no arguments, so the series area is selected before it can be called. The
    // article area keeps its record, from which fillLine reads.
    db::areas().select(kSerieArea);
    bool write = copy.used();
    if (write && !copy.eof() && !freeLine(copy.fieldGet(copy.fieldPos("art")))) {
      const int a = ui::confirmBox(oDlg1.as<ui::Window>(), Text("ersetzen: <Ja> / anhängen: <Nein>"),
                                   Text("Serieneintrag ..."), ui::mb::YesNoCancel, ui::mb::IconWarning,
                                   2);
      if (a == ui::mb::AnsNo) {
        // The first line without a number, else a new one.
        const int zeile = copy.fieldPos("zeile");
        copy.goTop();
        while (!copy.eof() && !rt::empty(copy.fieldGet(zeile))) copy.skip(1);
        if (copy.eof()) {
          Args none;
          rt::lang::callFunction("Satzappend", none);
        }
      } else if (a != ui::mb::AnsYes) {
        write = false;
        answer = false;
      }
    } else if (write && copy.eof()) {
      Args none;
      rt::lang::callFunction("Satzappend", none);
    }
    if (write) fillLine(copy, art);
  }
  pick.release();
  db::WorkArea& before = db::areas().area(pick.areaBefore());
  if (before.used()) before.skip(0);
  sv::dialogs::restoreFocus(focusBefore);
  return answer;
}

bool ZeilenSuch(const Value& oDlg1, const Value& cSuchFeld) {
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  suche::Spec s;
  s.title = Text("Zeilen suchen");
  s.pickArea = kSerieArea;
  s.callerArea = kSerieArea;
  s.textName = "B1";
  s.numberName = "ART";
  s.textField = "b1";
  s.desc = Text("s_serie");
  s.from = 400;
  s.to = 499;
  s.makeForm = [](const FormArgs& fa) { return SerieFF::make(fa); };
  // The copy's order is on the line number: the first line, in that order, whose article
  // number begins with the key.
  s.seekNumber = [](const Text& key) {
    db::WorkArea& copy = db::areas().area(kSerieArea);
    // Walks the lines one by one because the order in use is not on the article number. Key "12"
    // stops at "1205" but passes "0012"; an empty key stops at the first line whose number is
    // text; without a match the area ends at end of file.
    const int pos = copy.fieldPos("art");
    copy.goTop();
    while (!copy.eof()) {
      const Value v = copy.fieldGet(pos);
      if (v.isText() && rt::allTrim(v.text()).bytes().starts_with(key.bytes())) break;
      copy.skip(1);
    }
  };
  suche::PickRun pick(s);
  const suche::Outcome out = pick.run(oDlg1, cSuchFeld);
  pick.release();
  db::WorkArea& before = db::areas().area(pick.areaBefore());
  if (before.used()) {
    // Picking and calling may share the series area, so leaving the list without a pick has to put
    // the old record back.
    if (out.kind != suche::Kind::None && (out.escaped || out.atEnd)) before.goTo(pick.recordBefore());
    before.skip(0);
    if (out.kind != suche::Kind::None) before.ordSetFocus(1);
  }
  return out.kind != suche::Kind::None;
}

}  // namespace sv::invoices
