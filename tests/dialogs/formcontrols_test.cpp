// Controls from description rows: entries and their bindings, names and start focus, the rows
// that act on entries (killer, editable flag), statements, buttons, list boxes and memos.
#include <fstream>
#include <iterator>

#include "controlfixture.h"
#include "controls/getcol.h"
#include "controls/mget.h"
#include "controls/mpbutton.h"
#include "controls/xbpgetcn.h"
#include "dialogs/tooltip.h"
#include "rt/sys/errorlog.h"
#include "rt/ui/controls.h"

namespace sv::dialogs::test {
namespace {

using rt::ui::Point;
using rt::ui::Size;
using rt::ui::WindowPtr;

// Takes the 1-based number a test counts entries with; .at() throws when fewer entries were built
// than the test asks for, instead of reading past the list.
WindowPtr entry(const DialogFF& f, int i) { return windows(f.SingleZeile).at(static_cast<std::size_t>(i - 1)); }
// Gives "-" when the window's help link is nil or no MagicHelpLabel, so a comparison then fails
// with a readable text rather than through a null pointer.
std::string helpId(const WindowPtr& w) {
  auto h = w->helpLink.as<MagicHelpLabel>();
  return h ? h->getID().toUtf8() : "-";
}

// A form class with a member of its own, as the entry functions that bind entries to members have.
class SearchForm : public FormBase {
 public:
  // The description is built once, on the first call, and never freed, so references to it stay
  // valid for the whole run. It names DialogFF's description as its parent and registers cSuch
  // under its name, which is what lets a description row reach the member by text.
  static const rt::ClassInfo& staticClassInfo() {
    static rt::ClassInfo* info = [] {
      auto* c = new rt::ClassInfo("SearchForm", &DialogFF::staticClassInfo());
      c->field<SearchForm>("cSuch", &SearchForm::cSuch);
      return c;
    }();
    return *info;
  }
  // Without this override an object of this class would answer with the description of its base,
  // where cSuch is not registered.
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  Value cSuch = Value(Text("im Formular"));
};

// A function that descriptions call: counts its calls and keeps what the file held then.
struct Calls {
  // Global because the registered function outlives a single form; each case of the killer test
  // resets it before building.
  int count = 0;
  std::vector<std::string> seen;
};
Calls gCalls;

// ---------------------------------------------------------------- binding

TEST_F(ControlFormTest, EntriesBindToAFieldAMemberAVariableOrNothing) {
  // The variables have to exist before a form is built, as rows 4 and 5 find theirs by name. oEdit
  // is declared empty here and gets its value anew in each case.
  rt::lang::PrivateFrame frame;
  frame.declare("cPrivat", Value(Text("privat")));
  frame.declare("oEdit");
  rt::lang::declarePublic("cOeff", Value(Text("oeffentlich")));
  auto other = std::make_shared<SearchForm>();
  other->cSuch = Value(Text("aus oEdit"));
  struct Case {
    const char* what;
    Value oEdit;
    std::vector<std::string> shown;
    // Expected control numbers: a field keeps its own (name is 1), while member and variables
    // continue after the table's five fields with 6, 7 and 8. The unknown row 2 uses up no number,
    // otherwise these would be 7, 8 and 9.
    std::vector<int> names;
  } cases[] = {
      {"oEdit holds another form", Value(rt::ObjectPtr(other)), {"Berg", "aus oEdit", "privat", "oeffentlich"}, {1, 6, 7, 8}},
      {"oEdit holds nothing: the form's own member", Value(), {"Berg", "im Formular", "privat", "oeffentlich"}, {1, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::lang::setVariable("oEdit", c.oEdit);
    // Both cases share the fixture's list, and the comparison below expects exactly one line in
    // it.
    reports.clear();
    // The form is made and initialised here, not by the build, so that it is a SearchForm with a
    // cSuch of its own. Its "im Formular" must show only in the case where oEdit holds nothing.
    auto form = std::make_shared<SearchForm>();
    FormArgs a;
    a.area = 1;
    form->init(a);
    // The names after the bound ones: a row naming nothing leaves neither an entry nor a number.
    auto f = buildHosted({{.type = "c", .pos = 1, .name = "name", .len = 10, .zeif = 1, .brf = 100, .hof = 20},
                          {.type = "c", .pos = 2, .name = "gibtsnicht", .zeif = 2, .brf = 100, .hof = 20},
                          {.type = "c", .pos = 3, .name = "cSuch", .zeif = 3, .brf = 100, .hof = 20},
                          {.type = "C", .pos = 4, .name = "cPrivat", .zeif = 4, .brf = 100, .hof = 20},
                          {.type = "c", .pos = 5, .name = "cOeff", .zeif = 5, .brf = 100, .hof = 20}},
                         1, 299, form);
    // Stops the test here on a wrong count, since the loop below would index entries that do not
    // exist; the first reported row is printed as a hint.
    ASSERT_EQ(f->SZNr.num(), 4) << (reports.empty() ? "" : reports[0]);
    EXPECT_EQ(f->aFNr.num(), 8);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(textOf(entry(*f, i)), c.shown[static_cast<std::size_t>(i - 1)]);
      EXPECT_EQ(entry(*f, i)->name().num(), c.names[static_cast<std::size_t>(i - 1)]);
    }
    EXPECT_EQ(f->editControls.arr().size(), 4u);
    // The row naming nothing is skipped and said, the rest is built.
    EXPECT_EQ(reports, (std::vector<std::string>{"s_t: Zeile 2 (c) übersprungen: Das Feld GIBTSNICHT gibt es nicht."}));

    // Stored through the same bindings by the hosting dialog.
    const char* typed[] = {"Neu", "Suche", "P2", "O2"};
    for (int i = 1; i <= 4; ++i) {
      auto e = std::static_pointer_cast<rt::ui::Sle>(entry(*f, i));
      // No keys are sent in this test: the text is put into the edit buffer directly and the entry
      // marked as changed by hand, as typing would leave it.
      e->setData(Value(Text(typed[i - 1])));
      e->changed = true;
    }
    ASSERT_TRUE(dlg->writeData());
    EXPECT_EQ(onDisk("name"), "Neu");
    // The store must reach the same object the text was read from: the other form's member when
    // oEdit holds one, else the form's own.
    const Value member = c.oEdit.isObject() ? other->cSuch : form->cSuch;
    // Trimmed before comparing, so blanks that fill the entry's buffer up to its length do not
    // matter.
    EXPECT_EQ(rt::trim(member.text()).toUtf8(), "Suche");
    EXPECT_EQ(rt::trim(rt::lang::getVariable("cPrivat").text()).toUtf8(), "P2");
    EXPECT_EQ(rt::trim(rt::lang::getVariable("cOeff").text()).toUtf8(), "O2");
    // Puts record, member and variables back to their first values, because the next case expects
    // the same four texts again. The field is written under a record lock, and the commit comes
    // before the lock is released.
    kunden().rlock();
    kunden().fieldPut(1, Value(Text("Berg")));
    kunden().commit();
    kunden().unlock();
    other->cSuch = Value(Text("aus oEdit"));
    rt::lang::setVariable("cPrivat", Value(Text("privat")));
    rt::lang::setVariable("cOeff", Value(Text("oeffentlich")));
    host->destroy();
  }
}

TEST_F(ControlFormTest, EntriesOfVariablesAreNumberedOnFromTheFieldCount) {
  std::vector<rt::db::FieldDesc> fields;
  // Forty fields f1 to f40, so that numbers of variables start well away from those of the default
  // table.
  for (int i = 1; i <= 40; ++i) fields.push_back({"f" + std::to_string(i), 'C', 4, 0});
  rt::db::createTable("breit", rt::db::Layout(fields));
  // FormTest::build hands the currently selected work area to the form, so the wide table must be
  // opened in a selected area before building. Writing the description table selects the old area
  // again afterwards.
  rt::db::areas().select(2);
  rt::db::useArea(false, "", "breit", "breit", true);
  rt::lang::PrivateFrame frame;
  frame.declare("cEins", Value(Text("1")));
  frame.declare("cZwei", Value(Text("2")));
  auto f = build({{.type = "c", .pos = 1, .name = "cEins", .zeif = 1, .brf = 50, .hof = 20},
                  {.type = "c", .pos = 2, .name = "f7", .zeif = 2, .brf = 50, .hof = 20},
                  {.type = "c", .pos = 3, .name = "cZwei", .zeif = 3, .brf = 50, .hof = 20}});
  ASSERT_EQ(f->SZNr.num(), 3);
  // The first variable gets 40 + 1 = 41. The field f7 between the two keeps its number 7 and does
  // not advance the count, so cZwei follows with 42, which is also what aFNr ends on.
  EXPECT_EQ(entry(*f, 1)->name().num(), 41);
  EXPECT_EQ(entry(*f, 2)->name().num(), 7);
  EXPECT_EQ(entry(*f, 3)->name().num(), 42);
  EXPECT_EQ(f->aFNr.num(), 42);
  // The drawing area finds an entry of a field by the field's number.
  EXPECT_EQ(f->area(1)->childFromName(Value(7)), entry(*f, 2));
}

TEST_F(ControlFormTest, AnAmpersandNameBindsToTheFieldItsVariableNamesAndKeepsItsCargo) {
  rt::lang::PrivateFrame frame;
  // The row names the variable, the variable names the field: cVariable gives "vorname", which is
  // field 2 and holds "Anna".
  frame.declare("cVariable", Value(Text("vorname")));
  auto f = build({{.type = "C", .pos = 1, .name = "&cVariable", .len = 10, .zeif = 1, .brf = 100, .hof = 20}});
  ASSERT_EQ(f->SZNr.num(), 1);
  EXPECT_EQ(textOf(entry(*f, 1)), "Anna");
  EXPECT_EQ(entry(*f, 1)->name().num(), 2);
  // The cargo keeps the name as the row wrote it, ampersand included, not the field name it led
  // to.
  EXPECT_EQ(entry(*f, 1)->cargo.text().toUtf8(), "&cVariable");
}

TEST_F(ControlFormTest, StartFocusPicturesLabelsAndHelp) {
  struct Case {
    const char* what;
    std::vector<R> rows;
    // StartFocus is a text: marker "F3" gives "3", and a later "F7" replaces it with "7". Without
    // a marker from a built entry it stays "5".
    const char* startFocus;
  } cases[] = {
      {"the last marker wins",
       {{.type = "C", .pos = 1, .name = "name", .zeif = 1, .zahl = "F3"},
        {.type = "C", .pos = 2, .name = "vorname", .zeif = 2, .zahl = "F7"}},
       "7"},
      {"no marker", {{.type = "C", .pos = 1, .name = "name", .zeif = 1}}, "5"},
      {"an entry that is not built sets nothing", {{.type = "C", .pos = 1, .name = "keinfeld", .zeif = 1, .zahl = "F2"}}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The build rewrites the table s_t from the case's rows, so nothing of the previous case's
    // description is left.
    EXPECT_EQ(build(c.rows)->StartFocus.text().toUtf8(), c.startFocus);
  }
  // A C row takes no picture, even its marker; an N row takes ZAHL_FORM as picture.
  auto f = build({{.type = "C", .pos = 1, .name = "name", .len = 10, .dec = 812, .zeif = 1, .brf = 100, .hof = 20,
                   .spat = 10, .zeit = 1, .brt = 80, .hot = 20, .tab = true, .zahl = "F3", .text = "Name"},
                  {.type = "N", .pos = 2, .name = "betrag", .len = 8, .zeif = 2, .brf = 100, .hof = 20, .zahl = "99999.99"}});
  auto name = std::dynamic_pointer_cast<controls::MGetXR>(entry(*f, 1));
  auto betrag = std::dynamic_pointer_cast<controls::MGetXR>(entry(*f, 2));
  ASSERT_TRUE(name && betrag);
  EXPECT_TRUE(rt::empty(name->picture()));
  EXPECT_EQ(betrag->picture().text().toUtf8(), "99999.99");
  // The value is shown with a decimal comma though the picture is written with a point; the blanks
  // that fill up the picture are cut off first.
  EXPECT_EQ(rt::allTrim(betrag->text()).toUtf8(), "-5,00");
  EXPECT_EQ(f->StartFocus.text().toUtf8(), "3");
  // The last four digits are the row's field_dec, 812 filled up to 0812.
  EXPECT_EQ(helpId(name), "00010812");
  EXPECT_TRUE(name->tabStop);
  EXPECT_FALSE(betrag->tabStop);
  EXPECT_EQ(name->bufferLength, 10);
  EXPECT_EQ(name->presParam(rt::ui::pp::Bg).num(), -47);
  // The label of the row, built by the entry in the label box.
  auto label = std::dynamic_pointer_cast<rt::ui::Static>(f->area(1)->childList().front());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text().toUtf8(), "Name");
  // Positions count upwards from the bottom edge: in a drawing area 400 high, row 1 lies at 400 -
  // 35 = 365. Label and entry both name row 1 and so share that height.
  EXPECT_EQ(label->currentPos(), (Point{10, 365}));
  EXPECT_EQ(name->currentPos(), (Point{0, 365}));
  EXPECT_EQ(name->cargo.text().toUtf8(), "name");
}

// ---------------------------------------------------------------- k, e and v rows

TEST_F(ControlFormTest, KillerAndEditableRowsChangeTheLastEarlierEntryOfTheirName) {
  // Shared with the registered function, which holds its own reference and may stay registered
  // after this test's locals are gone.
  auto counted = std::make_shared<int>(0);
  rt::lang::registerFunction("Zaehle", [counted](rt::Args&) { return Value(++*counted); });
  // Two entries carry the same name, so rows 4 and 5 must pick the later one, row 3. Row 1 comes
  // before there is an entry, row 6 names one never built, and row 7 differs from "name" in its
  // capital letter.
  auto f = build({{.type = "k", .pos = 1, .name = "name", .text = "Vorher()"},
                  {.type = "c", .pos = 2, .name = "name", .zeif = 1},
                  {.type = "C", .pos = 3, .name = "name", .dec = 5, .zeif = 2},
                  {.type = "k", .pos = 4, .name = "name", .dec = 77, .text = "Zaehle()  "},
                  {.type = "e", .pos = 5, .name = "name", .dec = 78, .tab = false},
                  {.type = "e", .pos = 6, .name = "vorname", .tab = false},
                  {.type = "k", .pos = 7, .name = "Name", .text = "Gross()"}});
  auto first = std::dynamic_pointer_cast<controls::MGet>(entry(*f, 1));
  auto second = std::dynamic_pointer_cast<controls::MGetXR>(entry(*f, 2));
  ASSERT_TRUE(first && second);
  // The first entry of the same name is left untouched by the k and e rows.
  EXPECT_TRUE(rt::empty(first->killer));
  EXPECT_TRUE(first->editable);
  ASSERT_TRUE(second->killer.isBlock());
  // The first call returns 1, which also proves that building the form did not run the killer. The
  // blanks behind "Zaehle()" in the row do no harm.
  EXPECT_EQ((*second->killer.block())().num(), 1);
  EXPECT_EQ(*counted, 1);
  EXPECT_FALSE(second->editable);
  EXPECT_EQ(helpId(second), "00010078");  // made anew by each row
  // A row naming no entry built before it (none yet, none of that name, another case) is said.
  EXPECT_EQ(reports, (std::vector<std::string>{"s_t: Zeile 1 (k) übersprungen: Das Eingabefeld name gibt es nicht.",
                                               "s_t: Zeile 6 (e) übersprungen: Das Eingabefeld vorname gibt es nicht.",
                                               "s_t: Zeile 7 (k) übersprungen: Das Eingabefeld Name gibt es nicht."}));
}

// A write failing as an entry is left is the user's matter: the box names the entry by its label
// and the failure; the description row and its program text go to the error log. Other faults of
// the step still name the row and its text (the description's users write them).
TEST_F(ControlFormTest, ALeaveStepsWriteFaultNamesTheEntryByItsLabel) {
  // Stands in for a store that fails: the file name given to the error is what the user's message
  // shows later.
  rt::lang::registerFunction("Schreibt", [](rt::Args&) -> Value {
    throw rt::Error(rt::ErrorCode::Write, "Write error", "DbCommit", {}, "kunden.dbf");
  });
  // The positions start at 2 on purpose: messages name a row by its field_pos, so the fourth row
  // here is "Zeile 5". The colon of the label "Name:" is missing from the message.
  auto f = build({{.type = "C", .pos = 2, .name = "name", .zeif = 1, .text = "Name:"},
                  {.type = "k", .pos = 3, .name = "name", .text = "Schreibt()"},
                  {.type = "C", .pos = 4, .name = "vorname", .zeif = 2, .text = "Vorname"},
                  {.type = "k", .pos = 5, .name = "vorname", .text = "1/0"}});
  const std::string said[] = {
      "Die Eingabe in \"Name\" konnte nicht geschrieben werden: Die Tabelle kunden.dbf kann nicht geschrieben werden.",
      "Beschreibung s_t, Zeile 5 (k): Eine Zahl wurde durch null geteilt. Programmtext: 1/0."};
  for (int i = 0; i < 2; ++i) {
    auto e = std::dynamic_pointer_cast<controls::MGetXR>(entry(*f, i + 1));
    ASSERT_TRUE(e && e->killer.isBlock());
    // Each round expects exactly one box, so the list is emptied first; the answer must be queued
    // before the killer runs, because the box is asked during that call.
    boxes->asked.clear();
    boxes->answer(rt::ui::mb::AnsOk);
    (*e->killer.block())();
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_EQ(boxes->asked[0].title, Text("Hinweis"));
    EXPECT_EQ(boxes->asked[0].text.toUtf8(), said[i]);
  }
  std::ifstream log(rt::sys::errorLogPath());
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  // Searched for rather than compared, as the log may hold more than this entry. The program text
  // that the box left out must appear here.
  EXPECT_NE(logged.find("Beschreibung s_t, Zeile 3 (k) Programmtext: Schreibt()"), std::string::npos) << logged;
}

TEST_F(ControlFormTest, TheControllerPassesOverAnEntryMadeNotEditable) {
  // vorname is a tab stop by its own row, so it is the e row at the end that takes it out of the
  // controller's path.
  auto f = buildHosted({{.type = "C", .pos = 1, .name = "name", .zeif = 1, .brf = 100, .hof = 20, .tab = true},
                        {.type = "C", .pos = 2, .name = "vorname", .zeif = 2, .brf = 100, .hof = 20, .tab = true},
                        {.type = "N", .pos = 3, .name = "betrag", .zeif = 3, .brf = 100, .hof = 20, .tab = true, .zahl = "9999.99"},
                        {.type = "e", .pos = 4, .name = "vorname", .tab = false}});
  auto ctl = std::make_shared<controls::XbpGetController>(dlg);
  ctl->create();
  ctl->read(Value(1), Value(false));
  // The focus change goes through the event queue; without running it the assertion below would
  // look too early.
  runPendingEvents();
  ASSERT_EQ(rt::ui::appFocus(), entry(*f, 1));
  rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(rt::ui::key::Enter), {}, entry(*f, 1));
  runPendingEvents();
  // Enter on entry 1 would normally lead to entry 2; landing on 3 shows that the entry made not
  // editable was passed over.
  EXPECT_EQ(rt::ui::appFocus(), entry(*f, 3));
  ctl->destroy();
}

// Global so that the registered function, which captures nothing, can add to it; emptied before
// the form is built.
std::vector<double> gAtStatement;

TEST_F(ControlFormTest, AStatementRunsOnceAtItsPlaceInTheWalk) {
  rt::lang::PrivateFrame frame;
  frame.declare("oForm");
  rt::lang::registerFunction("Mitschreiben", [](rt::Args&) {
    // Reads the number of entries built so far from the form while it is still under construction,
    // which is how the call's place in the walk becomes visible.
    gAtStatement.push_back(rt::lang::getVariable("oForm").object()->getMember("SZNr").num());
    return Value();
  });
  gAtStatement.clear();
  FormArgs a;
  a.area = 1;
  // Made before the build and stored in oForm, since the statements run during the build and need
  // to find the form by then.
  auto form = DialogFF::make(a);
  rt::lang::setVariable("oForm", Value(rt::ObjectPtr(form)));
  buildHosted({{.type = "c", .pos = 1, .name = "name", .zeif = 1},
               {.type = "v", .pos = 2, .text = "&Mitschreiben()"},
               {.type = "c", .pos = 3, .name = "vorname", .zeif = 2},
               {.type = "v", .pos = 4, .text = "Mitschreiben()"}},
              1, 299, form);
  // One value per v row: 1 after the first entry, 2 after the second. A statement run twice, or
  // put off to the end, would give a different list. The leading "&" makes no difference.
  EXPECT_EQ(gAtStatement, (std::vector<double>{1, 2}));
}

// ---------------------------------------------------------------- the killer at work

TEST_F(ControlFormTest, AKillerRunsOnceAfterTheStoreAndTheDialogShowsTheRecordAgain) {
  rt::lang::registerFunction("Gezaehlt", [this](rt::Args&) {
    ++gCalls.count;
    // Reads the stored record at the moment of the call, so the typed text can be found here only
    // if the store came before the killer.
    gCalls.seen.push_back(onDisk("name"));
    // What the killer changes is shown afterwards.
    kunden().rlock();
    kunden().fieldPut(2, Value(Text("vom Killer")));
    kunden().commit();
    kunden().unlock();
    return Value();
  });
  struct Case {
    const char* what;
    const char* kind;
    bool change;
    // When set, oCB names a window of an unrelated dialog. The outcome must be the same, so the
    // store and the new display may not depend on that variable.
    bool repointOCB;
    int runs;
    const char* typed;  // the picture entry overwrites, the plain one inserts
  } cases[] = {
      {"picture entry, changed", "C", true, false, 1, "Nrg"},
      {"plain entry, changed", "c", true, false, 1, "Nerg"},
      {"picture entry, oCB names another window", "C", true, true, 1, "Nrg"},
      {"plain entry, oCB names another window", "c", true, true, 1, "Nerg"},
      {"picture entry, unchanged", "C", false, false, 0, ""},
      {"plain entry, unchanged", "c", false, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gCalls = {};
    rt::lang::PrivateFrame frame;
    frame.declare("oCB");
    auto f = buildHosted({{.type = c.kind, .pos = 1, .name = "name", .len = 10, .zeif = 1, .brf = 100, .hof = 20, .tab = true},
                          {.type = "C", .pos = 2, .name = "vorname", .len = 10, .zeif = 2, .brf = 100, .hof = 20, .tab = true},
                          {.type = "k", .pos = 3, .name = "name", .text = "Gezaehlt()"}});
    auto other = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{0, 0}, Size{100, 100});
    // other is created in each case, so the two settings differ in nothing but where oCB points.
    rt::lang::setVariable("oCB", Value(rt::ObjectPtr(c.repointOCB ? other->drawingArea() : dlg->drawingArea())));
    auto name = entry(*f, 1);
    rt::ui::setAppFocus(name);
    runPendingEvents();
    ASSERT_EQ(rt::ui::appFocus(), name);
    if (c.change) {
      // On "Berg", Home goes to the first character and Delete leaves "erg". The picture entry
      // then writes N over the e, giving "Nrg"; the plain entry inserts it, giving "Nerg".
      for (int k : {rt::ui::key::Home, rt::ui::key::Delete, int('N')}) rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(k), {}, name);
      runPendingEvents();
    }
    // Moving the focus to the second entry is what leaves the first one and so sets off store and
    // killer.
    rt::ui::setAppFocus(entry(*f, 2));
    runPendingEvents();
    EXPECT_EQ(gCalls.count, c.runs);
    if (c.change) {
      EXPECT_EQ(gCalls.seen, (std::vector<std::string>{c.typed}));
      // The killer wrote this into the table, not into the entry, so seeing it here means the
      // dialog read the record again.
      EXPECT_EQ(textOf(entry(*f, 2)), "vom Killer");
    }
    // Left without the highlight in either case.
    EXPECT_EQ(name->presParam(rt::ui::pp::Bg).num(), rt::ui::color::Background);
    // Leaving it again without typing runs nothing more.
    rt::ui::setAppFocus(name);
    runPendingEvents();
    rt::ui::setAppFocus(entry(*f, 2));
    runPendingEvents();
    // The count is the total for the case: a changed entry must lose its changed state with the
    // first store, or the second leaving would run the killer again.
    EXPECT_EQ(gCalls.count, c.runs);
    // Later cases start from "Berg" and "Anna" again; both fields are put back, as the typing
    // changed the first and the killer the second.
    kunden().rlock();
    kunden().fieldPut(1, Value(Text("Berg")));
    kunden().fieldPut(2, Value(Text("Anna")));
    kunden().commit();
    kunden().unlock();
    other->destroy();
    host->destroy();
  }
}

// ---------------------------------------------------------------- buttons, list boxes, memos

std::vector<std::string> gPressed;

TEST_F(ControlFormTest, ButtonsListBoxesAndMemos) {
  // The argument tells the buttons apart: "P" or "p" is recorded in the order of the calls.
  rt::lang::registerFunction("Gedrueckt", [](rt::Args& a) {
    gPressed.push_back(a[0].text().toUtf8());
    return Value();
  });
  gPressed.clear();
  auto f = buildHosted({{.type = "P", .pos = 1, .name = "Suchen  ", .dec = 31, .spat = 10, .zeit = 2, .brt = 80, .hot = 24,
                         .tab = true, .text = "Gedrueckt('P')"},
                        {.type = "T", .pos = 2, .zeit = 3, .text = "davor"},
                        {.type = "p", .pos = 3, .name = "Los", .len = 1, .dec = 32, .spat = 300, .zeit = 9, .brt = 60, .hot = 30,
                         .text = "Gedrueckt('p')"},
                        {.type = "T", .pos = 4, .zeit = 4, .text = "danach"},
                        {.type = "X", .pos = 5, .name = "liste ", .dec = 33, .spaf = 20, .zeif = 5, .brf = 200, .hof = 80,
                         .text = "nicht gelesen"},
                        {.type = "M", .pos = 6, .name = "notiz", .len = 200, .dec = 34, .spaf = 20, .zeif = 9, .brf = 300,
                         .hof = 60, .tab = true, .text = "Notiz"},
                        {.type = "M", .pos = 7, .name = "keinfeld", .zeif = 12, .brf = 300, .hof = 60}});
  // P and p buttons share one list and one count, though the p button sits in a window of its own.
  ASSERT_EQ(f->DKNr.num(), 2);
  auto p = std::dynamic_pointer_cast<controls::MPButton>(windows(f->DruckKnopf)[0]);
  auto pw = std::dynamic_pointer_cast<controls::MPButton>(windows(f->DruckKnopf)[1]);
  ASSERT_TRUE(p && pw);
  // The blanks behind the name in the row are gone from both cargo and caption.
  EXPECT_EQ(p->cargo.text().toUtf8(), "Suchen");
  EXPECT_EQ(p->caption().text().toUtf8(), "Suchen");
  EXPECT_TRUE(p->tabStop);
  EXPECT_EQ(helpId(p), "00010031");
  // The dialog's drawing area is 430 high: row 1 lies on 430 - 35.
  EXPECT_EQ(p->currentPos(), (Point{10, 395 - 25}));  // the label line of row 2
  // The p button fills a frameless window of its own on area 1, near the dialog's top.
  auto win = std::dynamic_pointer_cast<rt::ui::Dialog>(pw->parent()->parent());
  ASSERT_TRUE(win);
  EXPECT_EQ(win->parent(), f->area(1));
  // With steps of 25 per row, row 9 would lie at 395 - 200 = 195, so the height of a p button does
  // not follow its row; the left edge is still the row's 300.
  EXPECT_EQ(win->currentPos(), (Point{300, 460 - 60}));
  EXPECT_EQ(win->currentSize(), (Size{60, 30}));
  EXPECT_FALSE(win->titleBar);
  EXPECT_EQ(win->borderStyle, 4);
  EXPECT_EQ(pw->currentPos(), (Point{0, 0}));
  EXPECT_EQ(pw->currentSize(), (Size{60, 30}));
  EXPECT_EQ(pw->cargo.text().toUtf8(), "Los");
  EXPECT_EQ(helpId(pw), "00010032");
  // ... and moves no later row: "danach" is on row 4 as if the p row were not there.
  EXPECT_EQ(windows(f->TextZeile)[1]->currentPos().y, 395 - 75);
  for (const auto& b : {p, pw}) rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, b);
  runPendingEvents();
  EXPECT_EQ(gPressed, (std::vector<std::string>{"P", "p"}));

  ASSERT_EQ(f->LBNr.num(), 1);
  auto box = std::dynamic_pointer_cast<rt::ui::ListBox>(windows(f->ListBox)[0]);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->cargo.text().toUtf8(), "liste");
  // The row's 33 is not turned into a help link for a list box, unlike for buttons and memos.
  EXPECT_TRUE(box->helpLink.isNil());
  EXPECT_EQ(box->numItems(), 0);
  // Row 5 is four steps of 25 below row 1: 395 - 100 = 295.
  EXPECT_EQ(box->currentPos(), (Point{20, 395 - 100}));
  EXPECT_EQ(box->currentSize(), (Size{200, 80}));

  // The second M row names no field, so it neither counts here nor appears among the edit
  // controls.
  ASSERT_EQ(f->MZNr.num(), 1);
  auto memo = std::dynamic_pointer_cast<controls::MMle>(windows(f->MultiZeile)[0]);
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->editBuffer().text().toUtf8(), "Notiz Berg");
  EXPECT_EQ(memo->name().num(), 5);
  // In capitals, whereas an entry keeps the name as the row writes it.
  EXPECT_EQ(memo->cargo.text().toUtf8(), "NOTIZ");
  // The row asks for a tab stop, but the memo does not become one.
  EXPECT_FALSE(memo->tabStop);
  EXPECT_EQ(helpId(memo), "00010034");
  // Buttons and list boxes are not among the edit controls; the memo is the one control here bound
  // to a field.
  ASSERT_EQ(f->editControls.arr().size(), 1u);
  EXPECT_EQ(f->editControls.arr()[0].object(), memo);
  // Exactly one report: the text in the list box row, which is not used, is passed over without a
  // message.
  EXPECT_EQ(reports, (std::vector<std::string>{"s_t: Zeile 7 (M) übersprungen: Das Feld KEINFELD gibt es nicht."}));
}

}  // namespace
}  // namespace sv::dialogs::test
