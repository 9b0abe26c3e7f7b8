// The record edit window: its rows, their places, its OK button and what OK writes.
#include "controls/mget.h"
#include "controls/mpbutton.h"
#include "dialogs/mwin.h"
#include "formfixture.h"
#include "lockholder.h"
#include "../support/held_boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/hilitesle.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::dialogs::test {
namespace {

using rt::ui::Point;
using rt::ui::Size;
namespace ev = rt::ui::ev;

// Each test starts with a new table "best" in work area 1 that holds two records, Berg and Adler,
// and stands on Adler, record 2. A test writes the rows with writeDescription("s_best", ...) and
// then calls open(). A non-empty mode text builds the window from those rows; an empty one gives a
// window with an OK button that writes the controls or plain values it was handed into the current
// record.
class MWinTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    rt::db::installLanguage();
    sv::startup::registerTableAccess();
    sv::startup::registerModalFen();
    sv::startup::registerHiliteFunctions();
    controls::registerButtonClasses();
    registerRecordEditWindow();
    // The lambda holds the address of this fixture object, so each SetUp registers the function
    // again for its own fixture and its own counter.
    rt::lang::registerFunction("Zaehle", [this](rt::Args&) {
      ++runs;
      return Value();
    });
    // The order of the fields matters: NAME is 1, ORT 2, NR 3, NOTIZ 4 and DATUM 5. The tests use
    // these numbers in fieldGet(), in the names of the entries and as the places in value arrays,
    // so a field inserted in the middle would shift them.
    rt::db::createTable("best", rt::db::Layout({{"NAME", 'C', 20, 0},
                                                 {"ORT", 'C', 20, 0},
                                                 {"NR", 'N', 6, 0},
                                                 {"NOTIZ", 'M', 10, 0},
                                                 {"DATUM", 'D', 8, 0}}));
    rt::db::areas().select(1);
    rt::db::useArea(false, "", "best", "", true);
    // Each record is unlocked once it is filled, because later tests expect an empty lockList() or
    // let another holder lock record 2.
    for (const char* name : {"Berg", "Adler"}) {
      wa().append();
      wa().fieldPut(1, Value(Text(name)));
      wa().fieldPut(3, Value(7));
      wa().unlock();
    }
    wa().goTo(2);
    // Opening a window from rows puts its drawing area into this variable, which the first test
    // reads back.
    privates.declare("oCB");
  }
  // Windows go before the base fixture is taken down. Some tests have already closed theirs, so
  // destroy() may reach a window for the second time here.
  void TearDown() override {
    for (auto& w : wins)
      if (w) w->destroy();
    FormTest::TearDown();
  }
  static rt::db::WorkArea& wa() { return rt::db::areas().area(1); }

  // The window fills the caller's array: the tests read the created entries from the same Value
  // they passed in as controls. The default argument is evaluated on each call, so windows opened
  // without an array do not share one. Tests pass "x" as mode and still get the rows of s_best, so
  // for them it only matters that the text is not empty.
  std::shared_ptr<MWin> open(const Text& mode, double from, double to, Size size = {500, 400},
                             Value controls = Value::array()) {
    MWin::Args a;
    a.pos = Point{50, 50};
    a.size = size;
    a.pp = Value::array();
    a.desc = mode;
    a.from = from;
    a.to = to;
    a.title = Text("Bearbeiten");
    a.controls = controls;
    auto w = MWin::make(a);
    w->create();
    wins.push_back(w);
    return w;
  }
  // The drawing area's children of a class, in creation order.
  template <class T>
  static std::vector<std::shared_ptr<T>> children(const std::shared_ptr<MWin>& w) {
    std::vector<std::shared_ptr<T>> out;
    // The cast accepts derived classes too, so asking for rt::ui::Window returns each child that
    // is a window of some kind.
    for (const auto& c : w->drawingArea()->childList())
      if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
    return out;
  }
  // The focus change is run before the keys are posted, so the entry already has the focus when
  // the first one arrives. The text is converted first and sent as one event per byte; unsigned
  // char keeps a byte above 127 from turning into a negative key code.
  void typeInto(const rt::ui::WindowPtr& entry, const std::string& text) {
    rt::ui::setAppFocus(entry);
    runPendingEvents();
    const Text typed = Text::fromUtf8(text);
    for (unsigned char c : typed.bytes()) rt::ui::postAppEvent(ev::Keyboard, Value(c), {}, entry);
    runPendingEvents();
  }
  // Variables declared here live as long as the fixture and are visible to program texts run with
  // evaluate().
  rt::lang::PrivateFrame privates;
  // Holds the windows so that TearDown can destroy them, including those that a failed assertion
  // left open.
  std::vector<std::shared_ptr<MWin>> wins;
  int runs = 0;
};

TEST_F(MWinTest, RowsInRangeOnlyInKeyOrderOneRowHeightApartFromTheTop) {
  // Ordered by the text Str(FIELD_POS,3,0): " -5" falls between "  3" and " 12".
  writeDescription("s_best", {
      {.type = "", .pos = 12, .name = "NR", .len = 6, .spaf = 120, .zeif = 5, .brf = 60, .hof = 22, .spat = 10, .zeit = 5, .brt = 100, .hot = 22, .text = "Nummer"},
      {.type = "", .pos = 3, .name = "ORT", .len = 20, .spaf = 120, .zeif = 3, .brf = 150, .hof = 22, .spat = 10, .zeit = 3, .brt = 100, .hot = 22, .text = "Ort"},
      {.type = "", .pos = 1, .name = "NAME", .len = 20, .spaf = 120, .zeif = 1, .brf = 150, .hof = 22, .spat = 10, .zeit = 1, .brt = 100, .hot = 22, .text = "Name"},
      {.type = "", .pos = -5, .name = "DATUM", .len = 10, .spaf = 120, .zeif = 4, .brf = 90, .hof = 22, .spat = 10, .zeit = 4, .brt = 100, .hot = 22, .text = "Datum"},
      {.type = "M", .pos = 2, .name = "NOTIZ", .spaf = 120, .zeif = 2, .brf = 200, .hof = 22, .spat = 10, .zeit = 2, .brt = 100, .hot = 22, .text = "Notiz"},
      {.type = "", .pos = 13, .name = "NAME", .zeif = 6, .text = "zu weit"},
      {.type = "", .pos = -6, .name = "NAME", .zeif = 7, .text = "zu weit"},
  });
  rt::db::areas().select(1);
  Value controls = Value::array();
  auto w = open(Text("x"), -5, 12, {500, 400}, controls);
  EXPECT_TRUE(reports.empty());

  // Pairs of field number and y. Positions 1, 2, 3, -5 and 12 sort as "  1", "  2", "  3", " -5",
  // " 12", because a blank comes before the minus sign and that before a digit. The first row sits
  // at 350 and each next one 25 lower, down to 350 - 4 * 25 = 250. Positions 13 and -6 fall
  // outside the range -5 to 12 and leave no gap.
  const std::vector<std::pair<double, int>> expected = {{1, 350}, {4, 325}, {2, 300}, {5, 275}, {3, 250}};
  ASSERT_EQ(controls.arr().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    auto c = controls.arr()[i].as<rt::ui::Window>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name().num(), expected[i].first);  // named by its field's position in area 1
    EXPECT_EQ(c->currentPos(), (Point{120, expected[i].second}));
    EXPECT_EQ(c->parent(), w->drawingArea());
  }
  EXPECT_TRUE(controls.arr()[1].as<controls::MMle>());
  // The labels share their rows' lines; no OK button of the window's own.
  std::vector<std::pair<std::string, int>> labels;
  for (const auto& s : children<rt::ui::Static>(w)) labels.emplace_back(s->text().toUtf8(), s->currentPos().y);
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, int>>{
                        {"Name", 350}, {"Notiz", 325}, {"Ort", 300}, {"Datum", 275}, {"Nummer", 250}}));
  EXPECT_TRUE(children<rt::ui::PushButton>(w).empty());
  // The entries show the record; the window is the caller's drawing area now, area 1 selected.
  EXPECT_EQ(rt::trim(controls.arr()[0].as<rt::ui::Sle>()->editBuffer().text()), Text("Adler"));
  EXPECT_EQ(rt::lang::getVariable("oCB").as<rt::ui::Window>(), w->drawingArea());
  EXPECT_EQ(rt::db::areas().selected(), 1);
  // The area used for the description must be closed again once the rows are built.
  EXPECT_EQ(rt::db::areas().byAlias("sb"), 0);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->title(), Text("Bearbeiten"));
  EXPECT_FALSE(w->minButton);
  EXPECT_FALSE(w->maxButton);
  // No index file may stay in the working directory. Both spellings are checked because they are
  // different files where the file system tells upper from lower case.
  EXPECT_FALSE(std::filesystem::exists(dir / "xFldPos.ntx"));
  EXPECT_FALSE(std::filesystem::exists(dir / "xfldpos.ntx"));
}

TEST_F(MWinTest, GroupBoxesAndButtonsAtScaledPlacesCaptionFontOnlyOnNarrowDesktops) {
  writeDescription("s_best", {
      {.type = "S", .pos = 1, .spat = 10, .zeit = 300, .brt = 200, .hot = 80, .text = "Gruppe"},
      {.type = "P", .pos = 2, .name = "Los", .dec = 3, .spat = 20, .zeit = 20, .brt = 60, .hot = 24, .text = "Zaehle()"},
      {.type = "s", .pos = 3, .name = "NAME", .len = 20, .zeif = 1, .brf = 100, .hof = 22, .text = "klein s: ein Eingabefeld"},
  });
  struct Case {
    double nV;
    Point box, button;
    Size boxSize, buttonSize;
    const char* font;
  };
  // The factor nV scales places and sizes, and fractions are cut off, not rounded: with 1.28 the x
  // of 10 becomes 12.8 and then 12, the width 60 becomes 76.8 and then 76, the height 24 becomes
  // 30.72 and then 30.
  for (const Case& c : {Case{1, {10, 300}, {20, 20}, {200, 80}, {60, 24}, "6.Arial"},
                        Case{1.28, {12, 384}, {25, 25}, {256, 102}, {76, 30}, "8.Arial kursiv"}}) {
    SCOPED_TRACE(c.nV);
    rt::lang::setVariable("nV", Value(c.nV));
    rt::lang::PrivateFrame frame;
    // The number in the variable's name comes from the row's dec of 3, not from its position 2.
    // The frame ends with each pass, so the check after the loop finds no such variable.
    frame.declare("oXbp3");
    Value controls = Value::array();
    auto w = open(Text("x"), 1, 3, {500, 400}, controls);
    auto boxes = children<controls::MStatic>(w);
    std::shared_ptr<controls::MStatic> box;
    // The box is found by its text, since the drawing area may hold other children of the same
    // class.
    for (const auto& b : boxes)
      if (b->text() == Text("Gruppe")) box = b;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->type, rt::ui::statictype::GroupBox);
    EXPECT_EQ(box->currentPos(), c.box);
    EXPECT_EQ(box->currentSize(), c.boxSize);
    EXPECT_EQ(box->presParam(rt::ui::pp::Font).text(), Text(c.font));

    auto button = rt::lang::getVariable("oXbp3").as<controls::MPButton>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->caption().text(), Text("Los"));
    EXPECT_EQ(button->currentPos(), c.button);
    EXPECT_EQ(button->currentSize(), c.buttonSize);
    // A "P" row's program runs with the window as its dialog, which keeps its own edits.
    const int before = runs;
    rt::ui::postAppEvent(ev::Activate, {}, {}, button);
    runPendingEvents();
    EXPECT_EQ(runs, before + 1);
    EXPECT_TRUE(w->isVisible());
    // Any other kind is an entry.
    EXPECT_EQ(controls.arr().size(), 1u);
    w->destroy();
  }
  // Without a declared variable the button is kept nowhere.
  open(Text("x"), 1, 3);
  EXPECT_FALSE(rt::lang::variableExists("oXbp3"));
}

// The caller dialog stands open beside the window to show that the Close reaches only the window
// whose button was pressed.
TEST_F(MWinTest, AnOkRowClosesOnlyTheRecordEditWindow) {
  writeDescription("s_best", {{.type = "P", .pos = 1, .name = "OK", .dec = 1, .spat = 20, .zeit = 20, .brt = 60, .hot = 24}});
  auto caller = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{0, 0}, Size{300, 200});
  auto w = open(Text("x"), 1, 1);
  auto ok = children<controls::MPButton>(w);
  ASSERT_EQ(ok.size(), 1u);
  rt::ui::postAppEvent(ev::Activate, {}, {}, ok[0]);
  // Events are taken one at a time here. Handling Activate only queues a Close, and fetching that
  // record by hand lets the test check its target before it is carried out.
  rt::ui::dispatchAppEvent(rt::ui::appEvent());
  const rt::ui::AppEventRecord close = rt::ui::appEvent();
  EXPECT_EQ(close.event, ev::Close);
  EXPECT_EQ(close.obj, rt::ObjectPtr(w));
  rt::ui::dispatchAppEvent(close);
  EXPECT_TRUE(w->isDestroyed());
  EXPECT_FALSE(caller->isDestroyed());
  caller->destroy();
}

// A row that cannot be built costs only itself: it is reported with its number and kind, and the
// rows after it still appear. Row 1 names an unknown field and row 4 names none, so rows 2 and 3
// remain as the two controls.
TEST_F(MWinTest, RowsWhoseFieldIsNotInAreaOneAreSkippedAndReported) {
  writeDescription("s_best", {
      {.type = "", .pos = 1, .name = "GIBTESNICHT", .zeif = 1, .text = "Fehlt"},
      {.type = "M", .pos = 2, .name = "NAME", .zeif = 2, .text = "Memo über Text"},
      {.type = "", .pos = 3, .name = "NAME", .len = 20, .zeif = 3, .brf = 100, .hof = 22, .text = "Name"},
      {.type = "T", .pos = 4, .zeif = 4, .text = "ohne Feld"},
  });
  Value controls = Value::array();
  open(Text("x"), 1, 4, {500, 400}, controls);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "s_best: Zeile 1 () übersprungen: Feld GIBTESNICHT gibt es in Arbeitsbereich 1 nicht");
  EXPECT_EQ(reports[1], "s_best: Zeile 4 (T) übersprungen: kein Feldname");
  EXPECT_EQ(controls.arr().size(), 2u);  // a memo may show a text field
}

TEST_F(MWinTest, OkModeButtonSitsCentredAtTheBottom) {
  auto w = open(Text(), 1, 999, {400, 300});
  ASSERT_TRUE(w->okButton());
  // The button is 72 wide in a window of 400, so x is (400 - 72) / 2 = 164.
  EXPECT_EQ(w->okButton()->currentPos(), (Point{164, 20}));
  EXPECT_EQ(w->okButton()->currentSize(), (Size{72, 24}));
  EXPECT_EQ(w->okButton()->caption().text(), Text("OK"));
  EXPECT_TRUE(w->okButton()->tabStop);
  EXPECT_EQ(children<rt::ui::Window>(w).size(), 1u);
  EXPECT_EQ(rt::db::areas().byAlias("sb"), 0);  // no description opened
}

TEST_F(MWinTest, OkWaitsForTheLockThenWritesUpperCaseTheVariablesFieldAndValuesAndClosesItself) {
  writeDescription("s_best", {
      {.type = "U", .pos = 1, .name = "&cFeld", .len = 20, .spaf = 120, .zeif = 1, .brf = 150, .hof = 22, .text = "Ort"},
      {.type = "U", .pos = 2, .name = "NR", .len = 6, .spaf = 120, .zeif = 2, .brf = 60, .hof = 22, .text = "Nr"},
      {.type = "", .pos = 3, .name = "NAME", .len = 20, .spaf = 120, .zeif = 3, .brf = 150, .hof = 22, .text = "Name"},
  });
  privates.declare("cFeld", Value(Text("ORT")));
  Value controls = Value::array();
  // The first window supplies the entries and the second, opened below over the same array,
  // supplies the OK button. Both must be alive when OK is pressed, since the typed text is still
  // only in the entries.
  auto rows = open(Text("x"), 1, 3, {500, 400}, controls);
  ASSERT_EQ(controls.arr().size(), 3u);
  EXPECT_EQ(controls.arr()[0].as<rt::ui::Window>()->name().num(), 2);  // ORT, through cFeld
  typeInto(controls.arr()[0].as<rt::ui::Window>(), "velmingen");
  typeInto(controls.arr()[2].as<rt::ui::Window>(), "kranich");

  // OK mode over the same controls, while another workstation holds the record past the quiet
  // wait: the question names it; the other side lets go, Retry writes.
  auto okWin = open(Text(), 1, 999, {400, 300}, controls);
  {
    // The other side locks record 2, the one the work area stands on, so OK cannot get its lock at
    // first. The box service releases that lock when the question appears, and exactly one
    // question is expected.
    LockHolder other((dir / "best.dbf").string(), 2);
    ASSERT_TRUE(other.locked());
    auto held = std::make_shared<svtest::HeldThenLetGo>(std::make_shared<rt::ui::ScriptedBoxes>(),
                                                        [&] { other.release(); });
    const auto before = rt::ui::setBoxService(held);
    rt::ui::postAppEvent(ev::Activate, {}, {}, okWin->okButton());
    rt::ui::dispatchAppEvent(rt::ui::appEvent());
    rt::ui::setBoxService(before);
    EXPECT_EQ(held->held.size(), 1u);
  }
  EXPECT_EQ(wa().fieldGet(2).text(), Text("VELMINGEN           "));  // "U" on a text field
  EXPECT_EQ(wa().fieldGet(1).text(), Text("kranich             "));  // a plain row keeps the case
  EXPECT_EQ(wa().fieldGet(3).num(), 7);                               // "U" leaves a number alone
  EXPECT_TRUE(wa().lockList().empty());
  // The record is already written and unlocked at this point; the window's own Close is still
  // queued and takes effect only now.
  runPendingEvents();
  EXPECT_TRUE(okWin->isDestroyed());
  EXPECT_FALSE(rows->isDestroyed());

  // A value array goes field by field; NIL leaves a field alone.
  Value values = Value::array({Value(), Value(Text("Hafen")), Value(12)});
  auto valuesWin = open(Text(), 1, 999, {400, 300}, values);
  rt::ui::postAppEvent(ev::Activate, {}, {}, valuesWin->okButton());
  runPendingEvents();
  EXPECT_EQ(rt::trim(wa().fieldGet(1).text()), Text("kranich"));
  EXPECT_EQ(rt::trim(wa().fieldGet(2).text()), Text("Hafen"));
  EXPECT_EQ(wa().fieldGet(3).num(), 12);
  EXPECT_TRUE(valuesWin->isDestroyed());
  EXPECT_EQ(rt::db::areas().selected(), 1);

  // Program texts reach the gather by name.
  EXPECT_TRUE(rt::lang::evaluate("RLock()").logical());
  rt::lang::evaluate("RecordGather({'Zoo', NIL, 3})");
  EXPECT_EQ(rt::trim(wa().fieldGet(1).text()), Text("Zoo"));
  EXPECT_EQ(wa().fieldGet(3).num(), 3);
  {
    rt::lang::ErrorsToCaller quiet;
    // The text is the sixth value, but the table has five fields, so this must raise an error and
    // not be dropped silently. The five empty places before it count as NIL.
    EXPECT_THROW(rt::lang::evaluate("RecordGather({, , , , , 'sechs'})"), rt::Error);
  }
  wa().unlock();
}

// The first two values would fit their fields; the third is a text for the numeric NR. NAME must
// still read Adler afterwards, which shows that the types are checked for the whole array before
// the first field is written.
TEST_F(MWinTest, AValueOfTheWrongTypeIsRefusedBeforeAnythingIsWritten) {
  Value values = Value::array({Value(Text("Neu")), Value(Text("Ort")), Value(Text("zwölf"))});
  auto w = open(Text(), 1, 999, {400, 300}, values);
  try {
    // Called directly and not through the button, so that the error arrives in this try block.
    w->confirm();
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_NE(rt::lang::describeError(e).find("NR"), std::string::npos) << rt::lang::describeError(e);
  }
  EXPECT_EQ(rt::trim(wa().fieldGet(1).text()), Text("Adler"));
  EXPECT_TRUE(wa().lockList().empty());
  EXPECT_FALSE(w->isDestroyed());
  // Nothing is queued, so the refused window gets no Close and stays open for a correction.
  EXPECT_EQ(rt::ui::pendingAppEvents(), 0u);
}

TEST_F(MWinTest, ProgramTextsOpenTheWindowByName) {
  writeDescription("s_best", {{.type = "", .pos = 4, .name = "NAME", .len = 20, .zeif = 1, .brf = 100, .hof = 22, .text = "Name"}});
  privates.declare("aCtl", Value::array());
  // After the two omitted arguments come place, size, an empty array, a logical, the mode text,
  // the range, the title and the array for the controls. The range 4 to 4 still yields one row, as
  // both ends belong to it.
  const Value w = rt::lang::evaluate(
      "MWin():new(, , {10, 10}, {300, 200}, {}, .T., 'best', 4, 4, 'Titel', aCtl):create(, , , , , .T.)");
  auto win = w.as<MWin>();
  ASSERT_TRUE(win);
  // This window was not made by open(), so it has to be added by hand for TearDown to destroy it.
  wins.push_back(win);
  EXPECT_TRUE(win->isVisible());
  EXPECT_EQ(win->title(), Text("Titel"));
  EXPECT_EQ(rt::lang::getVariable("aCtl").arr().size(), 1u);
  EXPECT_EQ(win->currentPos(), (Point{10, 10}));
  EXPECT_TRUE(rt::lang::evaluate("aCtl[1]:isDerivedFrom('XbpGet')").logical());
}

}  // namespace
}  // namespace sv::dialogs::test
