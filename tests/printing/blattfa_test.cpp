// The sheet parameter form over a started installation (desktop 800 x 600, nV 1, rows 20 high):
// where each row's label and entry go, what editControls holds for rows without an entry, what the
// rows become, the tab pages, and what leaving an entry asks of the page view (a stand-in here
// that only counts: the page view's own work is tested with the preview dialog).
#include <memory>
#include <string>
#include <vector>

#include "controls/mget.h"
#include "printing/blattfa.h"
#include "printing/blattdrg.h"
#include "printing/preview.h"
#include "printing/xbppreview.h"
#include "rt/sys/program.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/ui/presentation.h"
#include "rt/value/functions.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

using sv::printing::BlattFA;
using sv::printing::makeRow;
using rt::ui::Point;
using rt::ui::Size;

// Program texts reach the page view by method name; this one counts what the form asks.
class CountingView : public rt::Object {
 public:
  // The form reaches these only through the two names registered in info(). Nothing resets them,
  // so a test that moves the focus several times compares running totals.
  int parUpdates = 0, updates = 0;
  static const rt::ClassInfo& info() {
    // The record is built on the first call and kept, so each instance answers with the same class
    // info and the two names are registered once.
    static const rt::ClassInfo c = [] {
      rt::ClassInfo i("CountingView", &rt::Object::staticClassInfo());
      i.method<CountingView>("ParUpdate", [](CountingView& v, rt::Args&) { ++v.parUpdates; });
      i.method<CountingView>("UPDATE", [](CountingView& v, rt::Args&) { ++v.updates; });
      return i;
    }();
    return c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
};

struct R {
  std::string seite, na = "t", prompt, text, bereich, feld;
  double zeile = 0;
};
// Builds the ten values of a row in the order makeRow takes them. Three of them, the fifth, eighth
// and tenth, stay at 1 because the cases here do not vary them.
Value row(const R& r) {
  return makeRow(Value(Text::fromUtf8(r.seite)), Value(Text::fromUtf8(r.na)), Value(Text::fromUtf8(r.prompt)),
                 Value(Text::fromUtf8(r.text)), Value(1), Value(Text::fromUtf8(r.bereich)),
                 Value(Text::fromUtf8(r.feld)), Value(1), Value(r.zeile), Value(1));
}
// The rows keep the order of the vector, and that order decides both the index in editControls and
// which row counts as the first.
Value list(const std::vector<R>& rs) {
  rt::Array a;
  for (const R& r : rs) a.push_back(row(r));
  return Value::array(std::move(a));
}

// SetUp makes only the dialog; the form waits for build(), because its rows differ from test to
// test and it lays them out while it is created.
class BlattFATest : public SheetTest {
 protected:
  std::shared_ptr<rt::ui::Dialog> dlg;
  std::shared_ptr<CountingView> view = std::make_shared<CountingView>();
  std::shared_ptr<BlattFA> form;
  // These are the caller's own lists. They are kept beside the form so that a test can see what
  // the form did to them.
  Value aBlatt, aParam;
  // Positions count from the bottom edge, so the expected numbers in the tests start from this
  // height and get smaller further down the page.
  static constexpr int kPageH = 500;

  void SetUp() override {
    SheetTest::SetUp();
    // A runtime error while a row is evaluated comes out as an exception and is not left to the
    // handler of an installation.
    rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{0, 0}, Size{820, 580});
  }
  // The windows go first, then the Qt events their end has caused, then the application events
  // still queued. In another order an event for a destroyed window could stay in the queue and
  // reach the next test. The error handler stays in force until that is done.
  void TearDown() override {
    dlg->destroy();
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::lang::setErrorHandler(nullptr);
    SheetTest::TearDown();
  }

  // The view has to be in Vorschau before create(), so that it is in place for the entries: one of
  // them is later found with the view as its cargo. The 20 is the row height. A second call in the
  // same test replaces both lists and the form, while the dialog stays.
  void build(const std::vector<R>& params, const std::vector<R>& sheet) {
    aParam = list(params);
    aBlatt = list(sheet);
    form = BlattFA::make({dlg->drawingArea(), dlg, Point{400, 0}, Size{400, kPageH}, true, aBlatt, aParam});
    form->Vorschau = Value(view);
    form->create(dlg, 20);
  }
  // i counts from 1 as in the program texts, while at() counts from 0 and throws beyond the end.
  // An element that holds a plain value gives a null pointer, and where() takes that as the sign
  // of a placeholder.
  std::shared_ptr<rt::ui::Window> control(std::size_t i) {
    return form->editControls.arr().at(i - 1).as<rt::ui::Window>();
  }
  // Page (1..3) and bottom edge of the control at position i of editControls.
  std::pair<int, int> where(std::size_t i) {
    // Page 0 stands for a placeholder and cannot be mistaken for a real page, as those start at 1.
    auto c = control(i);
    if (!c) return {0, 0};
    // The page is found by comparing the parent window. A control that sits on none of the three
    // answers -1, which matches no expected page.
    for (int p = 1; p <= 3; ++p)
      if (c->parent() == form->page(p)) return {p, c->currentPos().y};
    return {-1, c->currentPos().y};
  }
  // Handling one event can queue further ones, so the loop goes on until the queue is empty, with
  // Qt's own events processed after each dispatch. The limit of 1000 rounds ends a test in which
  // events keep causing new ones.
  void drain() {
    rt::ui::processQtEvents();
    for (int n = 0; n < 1000 && rt::ui::pendingAppEvents() > 0; ++n) {
      rt::ui::dispatchAppEvent(rt::ui::appEvent());
      rt::ui::processQtEvents();
    }
  }
  // Leaving the old entry and entering the new one are worked off before this returns, so the
  // view's counters can be read straight after the call.
  void focus(const std::shared_ptr<rt::ui::Window>& w) {
    rt::ui::setAppFocus(w);
    drain();
  }
  // The bytes are those of the runtime's own text encoding, not of UTF-8, so a character beyond
  // ASCII goes out as the code a keyboard event carries. The unsigned type keeps such codes
  // positive. Each key goes to the window that has the focus at that moment, and is worked off
  // before the next is sent.
  void type(const std::string& s) {
    const Text t = Text::fromUtf8(s);
    for (unsigned char c : t.bytes()) {
      rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(static_cast<int>(c)), {}, rt::ui::appFocus());
      drain();
    }
  }
  static int line(int n) { return kPageH - 20 - 30 * n; }
};

TEST_F(BlattFATest, TheThreePagesWithTheFirstInFront) {
  build({}, {});
  // The dialog's drawing area is element 0 and the three tab pages follow, so page(p) and the
  // index in BEArea agree.
  ASSERT_EQ(form->BEArea.arr().size(), 4u);
  EXPECT_EQ(form->BENr.num(), 4);
  EXPECT_EQ(form->BEArea.arr()[0].object(), rt::ObjectPtr(dlg->drawingArea()));
  const char* captions[] = {"~Parameter", "Da~ten-1", "Para~meter-2"};
  // Each pair adds up to 80, so the tabs are equally wide, and each starts 20 further along than
  // the one before: 0, 20, 40.
  const int offsets[][2] = {{0, 80}, {20, 60}, {40, 40}};
  for (int p = 1; p <= 3; ++p) {
    auto t = std::dynamic_pointer_cast<rt::ui::TabPage>(form->page(p));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption().text(), Text(captions[p - 1]));
    EXPECT_EQ(t->preOffset, offsets[p - 1][0]);
    EXPECT_EQ(t->postOffset, offsets[p - 1][1]);
    EXPECT_EQ(t->isMinimized(), p != 1) << captions[p - 1];
  }
  EXPECT_EQ(form->LeditC.num(), 0) << "no parameter rows";

  // Activating a page brings it to the front alone and focuses its first control.
  build({{.seite = "P", .prompt = "Eins", .text = "1", .feld = "cEins", .zeile = 1}},
        {{.prompt = "Zeile", .text = "Text", .zeile = 1}});
  // The activation is posted to the page itself, as a click on its tab would be. Only page 2 may
  // then be in front, which the loop checks for all three pages.
  rt::ui::postAppEvent(rt::ui::ev::TabActivate, {}, {}, form->page(2));
  drain();
  for (int p = 1; p <= 3; ++p)
    EXPECT_EQ(std::dynamic_pointer_cast<rt::ui::TabPage>(form->page(p))->isMinimized(), p != 2);
  EXPECT_EQ(rt::ui::appFocus(), form->page(2)->childList().at(1)) << "the entry, not its label";
  rt::ui::postAppEvent(rt::ui::ev::TabActivate, {}, {}, form->page(3));
  drain();
  EXPECT_EQ(rt::ui::appFocus(), form->page(3)) << "a page without controls takes the focus itself";
}

struct PlaceCase {
  const char* name;
  std::vector<R> params, sheet;
  // Per element of editControls: page (0: a placeholder) and line (0: not checked).
  std::vector<std::pair<int, int>> expected;
};
// The test framework prints a parameter through this function, so a failure shows the name of the
// case and not the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
class Placement : public BlattFATest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, RowsGoWhereTheLineRuleAndKindPutThem) {
  const PlaceCase& c = GetParam();
  build(c.params, c.sheet);
  // This has to stop the test on a mismatch, because the loop below uses the same index for both
  // lists.
  ASSERT_EQ(form->editControls.arr().size(), c.expected.size());
  // LeditC counts the parameter rows alone, on whichever page they are. It is therefore also the
  // offset at which the sheet rows begin in editControls.
  EXPECT_EQ(form->LeditC.num(), static_cast<double>(c.params.size()));
  for (std::size_t i = 1; i <= c.expected.size(); ++i) {
    SCOPED_TRACE(i);
    // i starts at 1 to suit where(), hence the i - 1 wherever expected is read.
    const auto [page, y] = where(i);
    EXPECT_EQ(page, c.expected[i - 1].first);
    if (c.expected[i - 1].first) {
      EXPECT_EQ(y, c.expected[i - 1].second);
    }
  }
}

// This is 540, the bottom edge of a first sheet row with zeile 0. It comes from the desktop's
// height of 600 and not from the page, so it lies above a page that is 500 high.
const int nBo = 600 - 60;
INSTANTIATE_TEST_SUITE_P(
    Rows, Placement,
    ::testing::Values(
        PlaceCase{"lowerCaseSeiteOnTheFirstPage", {{.seite = "p", .feld = "cA", .zeile = 3}}, {}, {{1, 500 - 20 - 60}}},
        PlaceCase{"zeileZeroOnTheThirdPage", {{.seite = "P", .feld = "cA", .zeile = 0}}, {}, {{3, 500 - 20 - 30}}},
        PlaceCase{"firstParameterClamped",
                  {{.seite = "P", .zeile = 7}, {.seite = "P", .zeile = 0}, {.seite = "P", .zeile = -3}},
                  {},
                  {{1, 500 - 20 - 60}, {3, 500 - 20 - 60 - 20}, {3, 500 - 20 - 60 - 40}}},
        PlaceCase{"firstParameterNegative", {{.seite = "P", .zeile = -3}}, {}, {{3, 500 - 20 - 30}}},
        PlaceCase{"parameterPagesShareOneLineSequence",
                  {{.seite = "P", .zeile = 1}, {.seite = "X", .zeile = -1}, {.seite = "P", .zeile = 3}},
                  {},
                  {{1, 450}, {3, 430}, {1, 500 - 20 - 90}}},
        PlaceCase{"firstSheetRowOnLineOne", {}, {{.zeile = 5}, {.zeile = -1}, {.zeile = 4}}, {{2, 450}, {2, 430}, {2, 500 - 20 - 120}}},
        PlaceCase{"sheetRowZeroAtNBoAndTheNextIsFirstAgain",
                  {},
                  {{.zeile = 0}, {.zeile = 5}, {.zeile = 0}},
                  {{2, nBo}, {2, 450}, {2, 430}}},
        PlaceCase{"reportAndBackRowsArePlaceholders",
                  {{.seite = "P", .zeile = 1}},
                  {{.seite = "r", .na = "t"}, {.seite = "V", .na = "t"}, {.seite = "k"}, {.seite = "2"}, {.zeile = 3}},
                  {{1, 450}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {2, 450}}},
        // A label, a date and a place printed side by side: a form line each, and what comes
        // after moves down with them.
        PlaceCase{"rowsSharingALineGetALineEach",
                  {},
                  {{.zeile = 1}, {.zeile = 2}, {.zeile = 2}, {.zeile = 2}, {.zeile = 3}, {.zeile = -1}},
                  {{2, 450}, {2, 420}, {2, 390}, {2, 360}, {2, 330}, {2, 310}}},
        PlaceCase{"rowsOfOtherKindsArePlaceholders",
                  {},
                  {{.na = "Z", .text = "Zwischen"}, {.na = "1", .feld = "&nSeitNr"}, {.na = ""}, {.na = "T", .zeile = 2}},
                  {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BlattFATest, EntriesBindTheirColumnAndRowsAreRebuiltInTheCallersList) {
  add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
  // Area 1 has to stand on the record just added, because the row with bereich "1" reads its name
  // field while the form is built.
  area(1).goBottom();
  // nGS is a private of this frame. It has to exist before build(), as the third sheet row takes
  // its value during creation, and it disappears with the frame at the end of the test.
  rt::lang::PrivateFrame sheet;
  sheet.declare("nGS", Value(12.5));
  build({{.seite = "P", .prompt = "Anzahl:  ", .text = "2", .feld = "cAnz", .zeile = 1},
         {.seite = "x", .prompt = "Rand", .text = "5", .feld = "cRand", .zeile = 1}},
        {{.na = "t", .prompt = "Titel", .text = "Rechnung"},
         {.na = "f", .prompt = "Feld", .feld = "name"},
         {.na = "v", .prompt = "Summe", .feld = "nGS"},
         {.na = "v", .prompt = "Nichts", .feld = "NIL"},
         {.na = "v", .prompt = "Tag", .feld = "CToD('24.12.2026')"},
         {.na = "x", .bereich = "1", .feld = "name"},
         {.na = "x", .bereich = "v", .feld = "nGS*2"},
         {.na = "x", .feld = "&nSeitNr"},
         {.na = "x", .text = "nur Text"}});
  // The comparison includes the trailing blanks, so it also proves that the entries are filled up
  // to 100 characters.
  const auto p100 = [](const char* s) { return rt::padR(Text::fromUtf8(s), 100); };
  // Parameter entries: bound to aTextP, padded, the variable's name as cargo on the first page only.
  EXPECT_EQ(form->colP(sv::printing::col::text).arr()[0].text(), p100("2"));
  // Control 1 comes from the row with seite P and carries its variable's name. Control 2, from the
  // row with seite x, has no cargo although it names cRand.
  EXPECT_EQ(control(1)->cargo.text(), Text("cAnz"));
  EXPECT_TRUE(control(2)->cargo.isNil());
  EXPECT_EQ(std::dynamic_pointer_cast<rt::ui::Sle>(control(1))->text(), p100("2"));
  EXPECT_EQ(std::dynamic_pointer_cast<rt::ui::Static>(form->TextZeile.arr()[0].as<rt::ui::Window>())->text(),
            Text("Anzahl:"));
  // Two parameter entries and the sheet rows 1, 2, 3 and 5. Row 4 has no value to show and the
  // four "x" rows get no entry.
  EXPECT_EQ(form->SZNr.num(), 2 + 4);
  EXPECT_EQ(form->TZNr.num(), 2 + 5) << "the expression without value keeps its label";

  // Both helpers read the caller's list and not the form's columns, so they show what the caller
  // finds after creation. i counts the sheet rows from 1.
  const auto fe = [&](std::size_t i) { return el(aBlatt.arr()[i - 1], sv::printing::col::feld); };
  const auto tx = [&](std::size_t i) { return el(aBlatt.arr()[i - 1], sv::printing::col::text); };
  EXPECT_EQ(tx(1).text(), p100("Rechnung"));
  EXPECT_EQ(fe(2).text(), p100("name")) << "a field row not loaded keeps its field name";
  EXPECT_EQ(fe(3).text().size(), 100u);
  EXPECT_EQ(rt::allTrim(fe(3).text()), rt::allTrim(rt::str(Value(12.5)))) << "a number as Str shows it";
  EXPECT_EQ(fe(4).text(), Text("&(NIL)"));
  // The index is two parameter rows plus sheet row 4, less one for counting from 0. The element is
  // a plain value where an entry would otherwise be.
  EXPECT_FALSE(form->editControls.arr()[2 + 4 - 1].isObject());
  EXPECT_EQ(fe(5).text(), p100("24.12.2026"));
  // The result is padded to the 30 characters of the field and not to 100: no entry was made for
  // this "x" row, so nothing widened it.
  EXPECT_EQ(fe(6).text(), rt::padR(Text("Muster"), 30)) << "resolved in its area, as the field gives it";
  EXPECT_EQ(fe(7).text(), Text("&(nGS*2)"));
  EXPECT_EQ(fe(8).text(), Text("&nSeitNr")) << "left for the layout";
  EXPECT_EQ(form->editControls.arr()[2 + 9 - 1].text(), Text("nur Text"));
  // The entries sit on the sheet rows' columns; the sheet rows are new arrays in the caller's list.
  EXPECT_EQ(form->editControls.arr()[2 + 3 - 1].object()->getMember("cargo").object(), rt::ObjectPtr(view));
  // A rebuilt row has to keep the ten values that makeRow gives, since other code reads its
  // columns by position.
  for (const Value& r : aBlatt.arr()) EXPECT_EQ(r.arr().size(), 10u);
  // The pointers are compared and not the contents: the form works in the caller's array, so the
  // new rows show on both sides without being copied back.
  EXPECT_EQ(form->aBlatt.arrayPtr(), aBlatt.arrayPtr());
}

// Every prompt is shown whole: the prompt column is as wide as the longest prompt, and each entry
// starts right of its label and ends inside its page.
TEST_F(BlattFATest, LongPromptsAreShownWhole) {
  // The longest prompt is a sheet row's and the others are much shorter, so a column cut to a
  // fixed or average width would fail here.
  build({{.seite = "P", .prompt = "Anzahl Drucke:", .text = "1", .feld = "cAnz", .zeile = 1}},
        {{.na = "t", .prompt = "Staatsangehörigkeit", .text = "deutsch", .zeile = 1},
         {.na = "t", .prompt = "Beisetzung Uhrzeit", .text = "14.00 Uhr", .zeile = -1},
         {.na = "t", .prompt = "Ort", .text = "Velmingen", .zeile = -1}});
  // Each of the four rows has both a label and an entry, so index i means the same row in
  // TextZeile and in editControls. With a placeholder among them the two lists would drift apart.
  ASSERT_EQ(form->TextZeile.arr().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    auto label = std::dynamic_pointer_cast<rt::ui::Static>(form->TextZeile.arr()[i].as<rt::ui::Window>());
    ASSERT_TRUE(label);
    SCOPED_TRACE(label->text().toUtf8());
    // The width is measured in the font named here, so the check follows the real text metrics and
    // needs no fixed pixel number.
    EXPECT_GE(label->currentSize().w, rt::ui::textWidth(Text("8.Arial"), label->text()));
    auto entry = std::dynamic_pointer_cast<rt::ui::Window>(form->editControls.arr()[i].object());
    ASSERT_TRUE(entry);
    EXPECT_GE(entry->currentPos().x, label->currentPos().x + label->currentSize().w);
    EXPECT_LE(entry->currentPos().x + entry->currentSize().w, entry->parent()->currentSize().w);
  }
}

TEST_F(BlattFATest, TheEditionHulvexHasSeventyCharacterEntries) {
  // The name has to be set before build(), because the entries take their width while the form is
  // created.
  rt::sys::setEditionName(Text("HULVEX.EXE"));
  build({{.seite = "P", .text = "1", .feld = "cAnz", .zeile = 1}}, {{.text = std::string(90, 'x')}});
  EXPECT_EQ(BlattFA::entryWidth(), 70);
  // Both directions are covered: the "1" is filled up to 70 characters, and the 90 letters of the
  // sheet row are cut to 70.
  EXPECT_EQ(form->colP(sv::printing::col::text).arr()[0].text().size(), 70u);
  EXPECT_EQ(el(aBlatt.arr()[0], sv::printing::col::text).text(), Text::fromUtf8(std::string(70, 'x')));
  EXPECT_EQ(std::dynamic_pointer_cast<rt::ui::Sle>(control(1))->bufferLength, 70);
}

TEST_F(BlattFATest, LeavingAnEntryAsksThePageView) {
  build({{.seite = "P", .text = "1", .feld = "cAnz", .zeile = 1}},
        {{.text = "Alt", .zeile = 1}, {.text = "Zwei", .zeile = -1}});
  // An unchanged parameter entry redraws nothing.
  focus(control(1));
  // Control 1 is the parameter entry; 2 and 3 belong to the two sheet rows. Each focus() call
  // leaves one entry, and the leaving is what may call the view.
  focus(control(2));
  EXPECT_EQ(view->parUpdates, 0);
  EXPECT_EQ(view->updates, 0);
  // A sheet-row entry always lays out again, changed or not, and takes its value into the column.
  focus(control(3));
  EXPECT_EQ(view->updates, 1);
  focus(control(1));
  EXPECT_EQ(view->updates, 2);
  EXPECT_EQ(view->parUpdates, 0);
  // Changed, a parameter entry takes the parameters over and lays out again.
  type("3");
  // Leaving the changed entry calls ParUpdate once and UPDATE once, which takes the totals to 1
  // and 3.
  focus(control(2));
  EXPECT_EQ(view->parUpdates, 1);
  EXPECT_EQ(view->updates, 3);
  // Control 2 is left on the way, which already makes the fourth update. Leaving control 3 after
  // typing makes the fifth.
  focus(control(3));
  type("Neu");
  focus(control(1));
  EXPECT_EQ(view->updates, 5);
  // The three typed letters replace the first three of "Zwei" and the last one stays, which gives
  // "Neui" followed by the padding. arr()[1] is the second sheet row, so control 3.
  EXPECT_EQ(form->col(sv::printing::col::text).arr()[1].text().toUtf8().substr(0, 5), "Neui ") << "typed over";
}

TEST_F(BlattFATest, AnEntryBelowThePageScrollsIntoView) {
  std::vector<R> sheet;
  for (int n = 0; n < 30; ++n) sheet.push_back({.text = "Zeile " + std::to_string(n), .zeile = n ? -1.0 : 1.0});
  build({}, sheet);
  // The form starts with page 1 in front and page 2 minimized, so page 2 is brought forward before
  // one of its entries takes the focus.
  rt::ui::postAppEvent(rt::ui::ev::TabActivate, {}, {}, form->page(2));
  drain();
  auto last = control(30);
  // The first row is at 450 and each of the other 29 goes 20 lower, so the last is at 450 - 580 =
  // -130.
  EXPECT_LT(last->currentPos().y, 0) << "the rule puts it below the page";
  focus(last);
  EXPECT_GE(last->currentPos().y, 0);
  // The entry is 20 high, so y + 20 is its upper edge. With the check before it, this shows that
  // the whole entry is inside the page.
  EXPECT_LE(last->currentPos().y + 20, kPageH);
  EXPECT_FALSE(control(1)->isVisible()) << "scrolled up over the tabs: hidden";
  // Going back up: the control before comes back first.
  EXPECT_EQ(sv::printing::previousControl(control(2)), control(1));
  sv::printing::scrollIntoView(control(1));
  EXPECT_TRUE(control(1)->isVisible());
  // The upper edge has to end 2 below the tab strip. Aligning with the top of the page instead
  // would put the entry over the tabs, where it is hidden.
  EXPECT_EQ(control(1)->currentPos().y + 20,
            kPageH - std::dynamic_pointer_cast<rt::ui::TabPage>(form->page(2))->effectiveTabHeight() - 2);
}

TEST_F(BlattFATest, ByNameFromAProgramTextAndDestroyEmptiesTheCallersRows) {
  // The texts given to evaluate() see these privates by name. They have to be declared in this
  // order, as the last one is made from the others.
  rt::lang::PrivateFrame f;
  f.declare("oDa", Value(dlg->drawingArea()));
  f.declare("aB", list({{.text = "A", .zeile = 1}, {.seite = "R"}}));
  f.declare("aP", list({{.seite = "P", .text = "1", .feld = "cAnz", .zeile = 1}}));
  // The rows are handed to new; CREATE afterwards repeats the window arguments and the row height
  // without them.
  f.declare("o", rt::lang::evaluate("BlattFA():new(oDa, oDa, {400, 0}, {400, 500}, , , 20, aB, aP)"));
  rt::lang::evaluate("o:CREATE(oDa, oDa, {400, 0}, {400, 500}, , , 20)");
  // One parameter row and two sheet rows. The report row counts although it is only a placeholder.
  EXPECT_EQ(rt::lang::evaluate("Len(o:editControls)").num(), 3);
  EXPECT_EQ(rt::lang::evaluate("o:LeditC").num(), 1);
  EXPECT_EQ(rt::lang::evaluate("o:editControls[3]").text(), Text("")) << "the report row's feld";
  EXPECT_EQ(text(rt::lang::evaluate("AllTrim(o:aTextP[1]) + o:aSeite[2]")), "1R");
  rt::lang::evaluate("o:destroy()");
  // Each term is a length or a count and cannot be negative, so a sum of 0 means that all five are
  // 0. aB and aP are the caller's own variables, so they have been emptied through the shared
  // arrays.
  EXPECT_EQ(rt::lang::evaluate("Len(aB) + Len(aP) + Len(o:editControls) + Len(o:aText) + o:BENr").num(), 0);
  EXPECT_EQ(rt::lang::evaluate("Len(o:aTextP)").num(), 1) << "the parameter columns stay";
  // The block can still be evaluated after destroy() and answers 0 for the key.
  EXPECT_EQ(rt::lang::evaluate("Eval(o:keyboardBlock, 13, , oDa)").num(), 0);
}

// The page view's update over a loaded request: what ParUpdate and UPDATE make of the entries.
class UpdateTest : public BlattFATest {
 protected:
  std::shared_ptr<sv::printing::XbpPreview> pv;
  std::unique_ptr<sv::printing::SheetRequest> request;
  // Counts the runs of the draw block. Creation may already have laid out, so tests compare with a
  // value taken before their own call.
  int laidOut = 0;

  void SetUp() override {
    BlattFATest::SetUp();
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
    area(1).goTop();
  }
  void TearDown() override {
    // The request is given up while the dialog and the installation behind it still exist; the
    // base class takes those down next.
    request.reset();
    BlattFATest::TearDown();
  }
  // The request of sheet bl_u, its page view and form as the preview dialog builds them.
  void open(const std::vector<SheetRec>& params, const std::vector<SheetRec>& sheet) {
    // Both tables have to exist before the request is made, which is given only the name bl_u. The
    // parameter table has the same name with a p added.
    sheetTable("bl_u", sheet);
    sheetTable("bl_up", params);
    request = std::make_unique<sv::printing::SheetRequest>(sv::printing::SheetCall{Text("bl_u"), {}, {}, nullptr, {}});
    aParam = sv::printing::previewParameters(request->aParamG());
    aBlatt = request->aBlattG();
    // The lists, fonts and draw block are set before create(), so the view has them from the
    // start.
    pv = sv::printing::XbpPreview::make(dlg->drawingArea(), dlg, Point{0, 0}, Size{380, 500}, {}, true, 1);
    pv->aBlatt = aBlatt;
    pv->aParam = aParam;
    pv->cCP = Value("O");
    pv->aSchrift = request->aSchrift();
    // The block counts and then does the real layout, so pages and segments are genuine. It holds
    // this, so the view must not draw once the fixture is gone.
    pv->drawBlock = Value(rt::makeBlock([this](rt::Args& a) -> Value {
      ++laidOut;
      return sv::printing::Vorschau_Ausgabe(a[0], a[3], a[4], a[5], a[6], a[7]);
    }));
    pv->create();
    form = BlattFA::make({dlg->drawingArea(), dlg, Point{400, 0}, Size{400, kPageH}, true, aBlatt, aParam});
    form->Vorschau = Value(pv);
    form->create(dlg, 20);
    // View and form refer to each other, so this half of the link can only be made once the form
    // exists. The lists are then taken from the form, so that ParUpdate and UPDATE work on the
    // rows its entries are bound to.
    pv->oParameter = Value(form);
    pv->aBlatt = form->aBlatt;
    pv->aParam = form->aParam;
  }
  // Fills the entry without moving the focus, so no update is started by the leaving of an entry;
  // the test calls ParUpdate or UPDATE itself.
  void enter(std::size_t i, const char* text) {
    std::dynamic_pointer_cast<rt::ui::Sle>(control(i))->setData(Value(Text::fromUtf8(text)));
  }
  // row counts from 1. Text comes back without its padding, so a test can name the bare word, and
  // another kind of value in the form the runtime displays it.
  std::string column(const Value& list, std::size_t row, int col) {
    const Value v = el(list.arr().at(row - 1), col);
    return v.isText() ? rt::trim(v.text()).toUtf8() : rt::lang::displayValue(v);
  }
};

TEST_F(UpdateTest, ParUpdateTakesTheParameterEntriesAsTheirKindSays) {
  rt::lang::PrivateFrame dialog;
  // ParUpdate finds the spin button through the private oSpin. The limits 0 to 5 have to include
  // the 3 entered below.
  auto spin = std::make_shared<rt::ui::SpinButton>(dlg->drawingArea(), dlg, Point{0, 0}, Size{30, 20});
  spin->create();
  spin->setNumLimits(0, 5);
  dialog.declare("oSpin", Value(spin));
  open({{.seite = "P", .prompt = "Anzahl", .text = "1", .feld = "cAnz", .zeile = 1},
        {.seite = "P", .prompt = "Ohne", .text = "alt", .zeile = -1},
        {.seite = "P", .na = "T", .prompt = "Gross", .text = "alt", .feld = "cGross", .zeile = -1},
        {.seite = "v", .na = "x", .prompt = "Fest", .text = "alt", .feld = "cFest", .zeile = -1},
        {.seite = "P", .prompt = "Teil", .text = "0", .feld = "cNt", .zeile = -1}},
       {{.text = "Blatt", .zeile = 1}});
  // Holding the old row keeps its array alive, so the new row cannot get the same address and the
  // pointer comparison below means something.
  const Value rowBefore = aParam.arr()[1];
  enter(1, "3  ");
  enter(2, "neu");
  enter(3, "neu");
  enter(4, "neu");
  enter(5, " 2 ");
  pv->ParUpdate();
  EXPECT_EQ(text(var("cAnz")), "3") << "without trailing blanks";
  EXPECT_EQ(spin->editBuffer().num(), 3);
  EXPECT_EQ(var("nAnz").num(), 3);
  EXPECT_EQ(column(aParam, 2, sv::printing::col::text), "neu") << "a text row without variable: only its text";
  EXPECT_NE(aParam.arr()[1].arrayPtr(), rowBefore.arrayPtr()) << "rebuilt as a new row";
  // Only a lower-case "t" sends the entry to the text column. With "T" it goes to the feld column,
  // where it replaces the variable's name.
  EXPECT_EQ(column(aParam, 3, sv::printing::col::feld), "neu") << "the kind test is exact: \"T\" is no text row";
  EXPECT_EQ(text(var("cGross")), "alt") << "and assigns no variable";
  EXPECT_EQ(column(aParam, 4, sv::printing::col::feld), "cFest") << "a \"v\" row keeps its variable column";
  // The entry holds " 2 " with blanks on both sides, and nt still becomes the number 2.
  EXPECT_EQ(var("nt").num(), 2) << "the invoice part follows cNt";
  EXPECT_EQ(pv->aParam.arrayPtr(), form->aParam.arrayPtr());
}

TEST_F(UpdateTest, UpdateRebuildsTheRowsLaysOutAgainAndKeepsThePageShown) {
  open({}, {{.prompt = "Kopf", .text = "Erste", .feld = "cKopf", .zeile = 3, .spalte = 5},
            {.seite = "B", .text = "Zweite", .zeile = 3, .spalte = 5},
            {.seite = "R", .na = "1", .bereich = "3"}});
  // The row with seite B starts a second page; the report row adds none.
  ASSERT_EQ(pv->numPages(), 2);
  EXPECT_EQ(pv->pageNo(), 1);
  const int before = laidOut;
  // The parameter table is empty, and the form then has one default row for the copies. That row
  // is control 1, so the first sheet row is control 2.
  enter(2, "Geändert");
  pv->UPDATE();
  EXPECT_EQ(laidOut, before + 1);
  EXPECT_EQ(pv->pageNo(), 1) << "the view stays on the page shown";
  EXPECT_EQ(column(aBlatt, 1, sv::printing::col::text), "Geändert");
  EXPECT_EQ(text(var("cKopf")), "Geändert") << "a text row's variable gets its text";
  for (const Value& id : pv->segmentsP.arr()) EXPECT_TRUE(id.isNil()) << "the print pages are recorded anew";

  // Without page drawing the rows are still taken, but nothing is laid out or drawn.
  rt::lang::setVariable("lVor", Value(false));
  enter(2, "Dritte");
  pv->UPDATE();
  EXPECT_EQ(laidOut, before + 1);
  EXPECT_EQ(column(aBlatt, 1, sv::printing::col::text), "Dritte");
}

TEST_F(UpdateTest, WithoutSheetEntriesUpdateStillLaysOut) {
  // A row with seite 2 becomes a placeholder, so the sheet has no entry that UPDATE could take
  // over.
  open({}, {{.seite = "2", .text = "Rückseite"}});
  const int before = laidOut;
  pv->UPDATE();
  EXPECT_EQ(laidOut, before + 1);
}

}  // namespace
}  // namespace svtest
