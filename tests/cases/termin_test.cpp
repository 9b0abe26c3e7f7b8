// The appointments on a new installation: the dialog driven by a scripted user (keys, buttons, the
// browse), its form's refresh, new and delete rows against another workstation, the search, and
// the appointments written from a case's dates.
#include <deque>
#include <map>
#include <functional>

#include "../dialogs/lockholder.h"
#include "../support/held_boxes.h"
#include "editortest.h"
#include "cases/termin.h"
#include "cases/terminshared.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

using rt::ui::Point;
using rt::ui::Size;
namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using sv::dialogs::OZDialog;

struct TermRow {
  std::string datum, tx, tx2, kennz;
  bool operator==(const TermRow&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TermRow& r) {
  return o << "{" << r.datum << "|" << r.tx << "|" << r.tx2 << "|" << r.kennz << "}";
}

class TermTest : public EditorTest {
 public:
  // ---- the table, as another workstation sees it
  std::uint32_t addTerm(const char* datum, const char* tx, const char* tx2 = "", const char* kennz = "") {
    rt::db::AreaGuard guard(60);
    rt::db::useArea(true, "", "term", "termfix", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    // With both index files, as every writer of the table keeps them.
    wa.ordListAdd(rt::db::indexPath("xterm"));
    wa.ordListAdd(rt::db::indexPath("xaufterm"));
    wa.append();
    wa.fieldPut(wa.fieldPos("datum"), Value(rt::cToD(Text(datum))));
    wa.fieldPut(wa.fieldPos("tx"), Value(Text::fromUtf8(tx)));
    wa.fieldPut(wa.fieldPos("tx2"), Value(Text::fromUtf8(tx2)));
    wa.fieldPut(wa.fieldPos("kennz"), Value(Text(kennz)));
    const std::uint32_t rec = wa.recNo();
    wa.close();
    return rec;
  }
  // The rows not deleted, in record order.
  std::vector<TermRow> rows() {
    rt::db::AreaGuard guard(61);
    rt::db::useArea(true, "", "term", "termlook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::vector<TermRow> out;
    for (wa.goTop(); !wa.eof(); wa.skip(1))
      out.push_back({rt::dToC(wa.fieldGet(wa.fieldPos("datum")).date()).toUtf8(), trimmed(wa.fieldGet(wa.fieldPos("tx")).text()),
                     trimmed(wa.fieldGet(wa.fieldPos("tx2")).text()), trimmed(wa.fieldGet(wa.fieldPos("kennz")).text())});
    wa.close();
    return out;
  }
  std::string termFile() const { return (data() / "term.dbf").string(); }

  bool eingabe() { return sv::cases::TerminEingabe(callerArea()); }
};

// ---------------------------------------------------------------- the dialog

TEST_F(TermTest, TheBrowseShowsTheDateOrderWithBlankPaddedKeysAndTheEmptyDateFirst) {
  addTerm("15.10.2004", "Oktober");
  addTerm("08.09.2004", "September");
  addTerm("31.12.2003", "Dezember");
  addTerm("", "ohne Datum");
  std::vector<std::string> shown, dates;
  script({[&] {
            shown = column(browse(), 2, 4);
            dates = column(browse(), 1, 4);
          },
          pressing(key::Esc)});
  EXPECT_TRUE(eingabe());
  EXPECT_EQ(shown, (std::vector<std::string>{"ohne Datum", "Dezember", "September", "Oktober"}));
  EXPECT_EQ(dates[2], "08.09.2004");
}

TEST_F(TermTest, TheDialogsGeometryAndSearchRowAtDesktopWidths800And1024) {
  struct Case {
    int width, height;
    Point pos;
    Size size;
    int y;            // the search row
    Point text, date;  // the two entries
    Size entry;
  } cases[] = {
      {800, 600, {10, 30}, {770, 500}, 255, {60, 255}, {210, 255}, {80, 25}},
      {1024, 768, {10, 38}, {985, 640}, 326, {76, 326}, {268, 326}, {102, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ui::setDesktopSize(c.width, c.height);
    const double nV = c.width / 800.0;
    rt::lang::declarePublic("nV", Value(nV));
    rt::lang::declarePublic("nBz", Value(25 * nV));
    std::shared_ptr<OZDialog> seen;
    std::vector<rt::ObjectPtr> edits;
    std::vector<std::string> captions, labels;
    std::vector<std::string> overlapping;
    int modal = 0;
    script({[&] {
              seen = dialog();
              modal = seen->modalState();
              edits = seen->editControls();
              for (const auto& b : below<ui::PushButton>(da())) captions.push_back(b->caption().text().toUtf8());
              // Nothing of the form lies on the search row (its two labels and entries).
              const int right = c.date.x + c.entry.w, top = c.y + c.entry.h;
              std::vector<ui::WindowPtr> all;
              collect(da(), all);
              for (const auto& w : all) {
                if (w->parent() != da() || w == edits[0] || w == edits[1]) continue;
                const Point p = w->currentPos();
                const Size s = w->currentSize();
                const bool searchLabel = std::dynamic_pointer_cast<ui::Static>(w) && p.y == c.y && p.x < c.date.x;
                if (searchLabel) {
                  labels.push_back(trimmed(std::static_pointer_cast<ui::Static>(w)->caption().text()));
                  continue;
                }
                if (p.x < right && p.x + s.w > 0 && p.y < top && p.y + s.h > c.y)
                  overlapping.push_back(w->classInfo().name());
              }
            },
            pressing(key::Esc)});
    eingabe();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->currentPos(), c.pos);
    EXPECT_EQ(seen->currentSize(), c.size);
    EXPECT_EQ(seen->title().toUtf8(), "Eingabe/Änderung von Terminen");
    EXPECT_EQ(seen->owner(), caller);
    EXPECT_FALSE(seen->maxButton);
    EXPECT_EQ(modal, ui::modal::Application);
    EXPECT_TRUE(seen->isDestroyed());
    // The search entries come before the form's entries, in the form's order.
    ASSERT_EQ(edits.size(), 6u);
    auto text = std::dynamic_pointer_cast<ui::Sle>(edits[0]);
    auto date = std::dynamic_pointer_cast<ui::Sle>(edits[1]);
    ASSERT_TRUE(text && date);
    EXPECT_EQ(text->currentPos(), c.text);
    EXPECT_EQ(date->currentPos(), c.date);
    EXPECT_EQ(text->currentSize(), c.entry);
    EXPECT_EQ(date->presParam(ui::pp::Bg).num(), -47);  // never focused
    std::vector<std::string> cargos;
    for (std::size_t i = 2; i < edits.size(); ++i)
      cargos.push_back(trimmed(std::dynamic_pointer_cast<ui::Window>(edits[i])->cargo.text()));
    EXPECT_EQ(cargos, (std::vector<std::string>{"datum", "tx", "tx2", "kennz"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Text:", "Datum:"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"~Neu", "~Löschen", "~Anfang", "~Zurück", "~Vor", "~Heute", "~OK",
                                                  "Suche ~Datum", "Suche ~Text"}));
    EXPECT_TRUE(overlapping.empty()) << overlapping.front();
  }
}

TEST_F(TermTest, KeysEndTheDialogOrStartWhatTheirPlaceSays) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  struct Case {
    const char* what;
    std::vector<std::function<void()>> steps;
    bool lEinfg;
    std::string opened;  // a window that was seen open
  } cases[] = {
      {"Esc", {pressing(key::Esc)}, true, ""},
      {"F10", {pressing(key::F10)}, false, ""},
      {"the close button", {[] { ui::postAppEvent(ev::Close, {}, {}, dialog()); }}, true, ""},
      {"F1", {pressing(key::F1), pressing(key::Esc), pressing(key::Esc)}, true, "Bedienungshinweise"},
      {"Enter in the text entry", {pressing(key::Enter), pressing(key::Esc), pressing(key::Esc)}, true, "Termine suchen"},
      {"Enter in the date entry",
       {[] { ui::setAppFocus(rt::lang::getVariable("oSle").as<ui::Window>()); }, pressing(key::Enter),
        pressing(key::Esc), pressing(key::Esc)},
       true,
       "Termine suchen"},
      {"Enter in the form's date entry: only the focus moves",
       {[] { ui::setAppFocus(formEntry("datum")); }, pressing(key::Enter), pressing(key::Esc)},
       true,
       ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    rt::lang::PrivateFrame frame;
    frame.declare("lEinfg", Value(true));
    std::string opened;
    std::vector<std::function<void()>> s;
    // Before each step: note the windows of the named kinds that are open.
    for (auto& step : c.steps)
      s.push_back([&opened, step] {
        for (const char* title : {"Bedienungshinweise", "Termine suchen"})
          if (window(title)) opened = title;
        step();
      });
    script(s);
    EXPECT_TRUE(eingabe());
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(rt::lang::getVariable("lEinfg").logical(), c.lEinfg);
    EXPECT_FALSE(area(9).used());
    EXPECT_EQ(rt::db::areas().selected(), 1);
    EXPECT_EQ(ui::appFocus(), callerEntry);
    EXPECT_FALSE(window("Eingabe/"));
    EXPECT_TRUE(steps.empty());
  }
}

TEST_F(TermTest, AChangedTextIsWrittenWhenTheBrowseMovesOn) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  std::string typed;
  script({[] { ui::setAppFocus(formEntry("tx")); }, [] { type("Neu"); },
          [&] {
            typed = trimmed(std::dynamic_pointer_cast<ui::Sle>(formEntry("tx"))->editBuffer().text());
            ui::setAppFocus(browse());
          },
          pressing(key::Down), pressing(key::Esc)});
  eingabe();
  EXPECT_NE(typed.find("Neu"), std::string::npos);
  EXPECT_EQ(rows()[0].tx, typed);
  EXPECT_EQ(rows()[1].tx, "Zweiter");
}

// The form's refresh, over a table another workstation changes.
TEST_F(TermTest, TheFormRefreshesItsBrowsesAfterMovesNotWhileOneHasTheFocusAndKeepsTheRow) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  addTerm("03.02.2005", "Dritter");
  rt::db::areas().select(9);
  sv::cases::termin::openTerm(Text("term"), 1, Text());
  auto host = OZDialog::make({.pos = Point{10, 10}, .size = Size{770, 500}});
  host->create();
  auto hostArea = host->drawingArea();
  hostArea->cargo = Value(rt::ObjectPtr(host));
  sv::dialogs::FormArgs fa;
  fa.parent = hostArea;
  fa.owner = host;
  fa.nBz = 25;
  fa.desc = "s_term";
  fa.from = 1;
  fa.to = 299;
  fa.area = 9;
  auto form = sv::cases::TerminFF::make(fa);
  form->create(fa);
  auto b = form->BrowseFeld.arr().front().as<ui::Browse>();
  EXPECT_EQ(form->clientArea(), 9);
  struct Case {
    int code;
    bool browseFocused;
    const char* shown;
  } cases[] = {{8, false, "Erster"},  {10, false, "Anders"}, {11, false, "Anders"},
               {9, true, "Erster"},   {9, false, "Anders"},  {11, true, "Erster"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The browse moves itself only while it has the focus (otherwise the form would refresh it
    // in the middle of its own move).
    ui::setAppFocus(b);
    ui::processQtEvents();
    area(9).goTop();
    b->refreshAll();
    b->forceStable();
    b->down();  // the browse's cursor and the area on the second row
    b->forceStable();
    {
      rt::db::AreaGuard other(62);
      rt::db::useArea(true, "", "term", "anderer", true);
      rt::db::areas().current().rlock();
      rt::db::areas().current().fieldPut(2, Value(Text("Anders")));
      rt::db::areas().current().close();
    }
    ui::setAppFocus(c.browseFocused ? ui::WindowPtr(b) : ui::WindowPtr(callerEntry));
    ui::processQtEvents();
    form->notify(rt::db::kDbNotification, Value(c.code), Value());
    b->forceStable();
    EXPECT_EQ(trimmed(b->cellText(1, 2)), c.shown);
    EXPECT_EQ(area(9).recNo(), 2u);
    EXPECT_EQ(area(9).suspendCount(), 0);
    // Back to the first text for the next case.
    rt::db::AreaGuard other(62);
    rt::db::useArea(true, "", "term", "anderer", true);
    rt::db::areas().current().rlock();
    rt::db::areas().current().fieldPut(2, Value(Text("Erster")));
    rt::db::areas().current().close();
  }
  form->destroy();
  EXPECT_FALSE(form->isClient());
  host->destroy();
}

// "Neu" shows a blank row with the focus on its date; it is written only when stored, whole: left
// untouched it is nothing.
TEST_F(TermTest, NeuShowsABlankRowWithTheFocusOnItsDateWrittenOnlyWhenStored) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  std::vector<std::string> shown;
  bool dateFocused = false;
  std::string date = "x";
  script({clicking("~Neu"),
          [&] {
            shown = column(browse(), 2, 2);
            dateFocused = ui::appFocus() == formEntry("datum");
            date = trimmed(std::dynamic_pointer_cast<ui::Sle>(formEntry("datum"))->editBuffer().text());
          },
          pressing(key::Esc)});
  eingabe();
  EXPECT_EQ(shown, (std::vector<std::string>{"Erster", "Zweiter"}));
  EXPECT_TRUE(dateFocused);
  EXPECT_EQ(date, "  .  .");
  EXPECT_EQ(rows().size(), 2u);

  script({clicking("~Neu"), [] { type("15032024"); }, pressing(key::Tab), [] { type("Dritter"); },
          [&] { EXPECT_EQ(rows().size(), 2u) << "typing wrote the new row"; }, pressing(key::Esc)});
  eingabe();
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(rows()[2].tx, "Dritter");
}

// A new installation: the rows take no typing before "Neu"; after it the keys go to the new
// row's date (also when the button gives the focus back to the case window's last entry), the
// row is stored, and the list shows it after the move to the first row.
TEST_F(TermTest, OnAnEmptyTableTheRowsWaitForNeuWhoseDateTakesTheTyping) {
  rt::lang::declarePublic("oFocSle", Value(rt::ObjectPtr(callerEntry)));
  std::string before;
  std::vector<std::string> listed;
  script({[] { ui::setAppFocus(formEntry("tx")); }, [] { type("verloren"); },
          [&] { before = trimmed(std::dynamic_pointer_cast<ui::Sle>(formEntry("tx"))->editBuffer().text()); },
          clicking("~Neu"), [] { type("15032024"); }, pressing(key::Tab), [] { type("Besprechung Meier"); },
          clicking("~Vor"), clicking("~Anfang"), [&] { listed = column(browse(), 2, 1); }, pressing(key::Esc)});
  eingabe();
  EXPECT_EQ(before, "");
  EXPECT_EQ(rows(), (std::vector<TermRow>{{"15.03.2024", "Besprechung Meier", "", ""}}));
  EXPECT_EQ(listed, (std::vector<std::string>{"Besprechung Meier"}));
}

// "Neu" takes no lock: another workstation's append does not keep it from showing the new row.
TEST_F(TermTest, NeuTakesNoLock) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  sv::dialogs::test::LockHolder other(termFile(), 0);  // the append byte
  ASSERT_TRUE(other.locked());
  bool isNew = false;
  script({clicking("~Vor"), clicking("~Neu"), [&] { isNew = area(9).isNew(); }, pressing(key::Esc)});
  eingabe();
  EXPECT_TRUE(isNew);
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(TermTest, LoeschenAsksDeletesAndStandsOnThePreviousRowWaitingForAnotherWorkstationsLock) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  addTerm("03.02.2005", "Dritter");
  std::uint32_t current = 0;
  // No: nothing changes.
  boxes->answer(ui::mb::AnsNo);
  script({clicking("~Vor"), clicking("~Löschen"), [&] { current = area(9).recNo(); }, pressing(key::Esc)});
  eingabe();
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(current, 2u);
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Soll der Datensatz gelöscht werden?");
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Datensatz löschen");

  // Yes, while another workstation holds the row past the quiet wait: the question naming it;
  // the other side lets go, Retry.
  auto other = std::make_unique<sv::dialogs::test::LockHolder>(termFile(), 2);
  ASSERT_TRUE(other->locked());
  boxes->answer(ui::mb::AnsYes);
  auto held = std::make_shared<HeldThenLetGo>(boxes, [&] { other.reset(); });
  const auto before = ui::setBoxService(held);
  std::vector<std::string> shown;
  script({clicking("~Vor"), clicking("~Löschen"),
          [&] {
            current = area(9).recNo();
            shown = column(browse(), 2, 2);
          },
          pressing(key::Esc)});
  eingabe();
  ui::setBoxService(before);
  ASSERT_EQ(held->held.size(), 1u);
  EXPECT_EQ(held->held[0].substr(0, 27), "Datensatz 2 der Tabelle ter");
  EXPECT_EQ(current, 1u);
  EXPECT_EQ(shown, (std::vector<std::string>{"Erster", "Dritter"}));
  EXPECT_EQ(rows(), (std::vector<TermRow>{{"01.02.2005", "Erster", "", ""}, {"03.02.2005", "Dritter", "", ""}}));
}

// ---------------------------------------------------------------- the search

TEST_F(TermTest, TheSearchKindsFiltersAndDates) {
  // A text that fills tx, so that the seam between tx and tx2 can be crossed.
  const std::string full = std::string(105, 'x') + "Schul";
  addTerm("08.09.2004", "Beerdigung Meier", "Friedhof Nord", "E");
  addTerm("15.10.2004", "Kirche St. Anna", "", "E");
  addTerm("31.12.2003", full.c_str(), "ze", "U");
  addTerm("20.01.2005", "Besprechung", "", "");
  const std::vector<std::string> all = {"31.12.2003", "08.09.2004", "15.10.2004", "20.01.2005"};
  struct Case {
    const char* what;
    const char* kind;
    const char* typed;  // into the text entry, or the date entry (digits)
    bool answer;
    std::vector<std::string> listed;  // the pick list's rows (text search)
    std::string current;              // where the dialog stands afterwards ("" at the end)
  } cases[] = {
      {"a kind in lower case", "tx", "meier", true, {"08.09.2004"}, "08.09.2004"},
      {"further letters", "TXT", "ANNA", true, {"15.10.2004"}, "15.10.2004"},
      {"in tx2", "TX", "nord", true, {"08.09.2004"}, "08.09.2004"},
      {"across the seam", "TX", "schulze", true, {"31.12.2003"}, "31.12.2003"},
      {"an empty entry finds every text with a blank", "TX", "", true, all, "31.12.2003"},
      {"by date", "Datum", "08092004", true, {}, "08.09.2004"},
      {"a date between two", "DATUMX", "09092004", true, {}, "15.10.2004"},
      {"an empty date starts at the first", "datum", "", true, {}, "31.12.2003"},
      {"a date after the last", "Datum", "01012010", true, {}, ""},
      {"T", "T", "", false, {}, "08.09.2004"},
      {"empty", "", "", false, {}, "08.09.2004"},
      {"Ort", "Ort", "", false, {}, "08.09.2004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Value answer;
    std::vector<std::string> listed;
    std::string current;
    bool filterGone = false;
    const bool byDate = rt::upper(Text(c.kind)).bytes().starts_with("DATUM");
    std::vector<std::function<void()>> s = {
        clicking("~Vor"),  // the dialog stands on the second row in date order
        [&] { ui::setAppFocus(rt::lang::getVariable(byDate ? "oSle" : "oSle0").as<ui::Window>()); },
        [&] { type(c.typed); },
        [&] { answer = rt::lang::evaluate(Text("TerminSuch(oCB, \"") + Text(c.kind) + Text("\")")); }};
    if (c.answer)
      s.push_back([&] {
        auto list = window("Termine suchen");
        ASSERT_TRUE(list);
        if (!byDate)
          for (std::string t : column(below<ui::Browse>(list).front(), 1, 5))
            if (!t.empty()) listed.push_back(t);
        press(key::Enter);
      });
    s.push_back([&] {
      current = area(9).eof() ? "" : rt::dToC(area(9).fieldGet(area(9).fieldPos("datum")).date()).toUtf8();
      filterGone = area(9).filterText().empty();
      press(key::Esc);
    });
    script(s);
    eingabe();
    EXPECT_EQ(answer.logical(), c.answer);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(current, c.current);
    EXPECT_TRUE(filterGone);
  }
}

TEST_F(TermTest, EscInTheSearchGoesBackToTheRowBeforeEnterKeepsThePickedOne) {
  addTerm("01.02.2005", "Erster");
  addTerm("02.02.2005", "Zweiter");
  addTerm("03.02.2005", "Dritter");
  for (const int leave : {key::Esc, key::Enter, key::F10}) {
    SCOPED_TRACE(leave);
    std::string current;
    int clients = 0;
    script({clicking("~Vor"), clicking("Suche ~Datum"),
            [&] {
              clients = static_cast<int>(area(9).clients().size());
              press(key::Down);
            },
            pressing(key::Down), pressing(leave),
            [&] {
              current = trimmed(area(9).fieldGet(area(9).fieldPos("tx")).text());
              // The pick list and its form have left the area's clients.
              clients -= static_cast<int>(area(9).clients().size());
            },
            pressing(key::Esc)});
    eingabe();
    EXPECT_EQ(current, leave == key::Esc ? "Zweiter" : "Dritter");
    EXPECT_EQ(clients, 2);
  }
}

// ---------------------------------------------------------------- appointments from a case's dates

class EintragTest : public TermTest {
 public:
  // The burial, requiem and urn fields; the twelve names in the order of the calls.
  static constexpr const char* kNames =
      "'b_ort','beerd_dat','b_uhr','m_ort','m_dat','m_uhr','u1ort','u1dat','u1uhr','u2ort','u2dat','u2uhr'";
  void SetUp() override {
    TermTest::SetUp();
    add(1, {{"auftrnr", Value(4711)},
            {"name", Value(Text::fromUtf8("Müller"))},
            {"best_art", Value("e")},
            {"b_ort", Value("Friedhof Nord")},
            {"beerd_dat", Value(rt::cToD(Text("17.12.2026")))},
            {"b_uhr", Value(14.3)}});
    area(1).goTop();
  }
  void set(const char* field, const Value& v) {
    rt::db::WorkArea& best = area(1);
    best.rlock();
    best.fieldPut(best.fieldPos(field), v);
    best.commit();
    best.unlock();
  }
  void call(const char* function, const char* cAuf = "StrX(auftrnr,6,0)", const char* names = kNames) {
    rt::lang::PrivateFrame frame;
    frame.declare("oCB", Value(rt::ObjectPtr(caller->drawingArea())));
    rt::lang::evaluate(Text(function) + Text("(") + Text(cAuf) + Text(", oCB, ") + Text(names) + Text(")"));
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& r : rows()) out.push_back(r.datum + " " + r.tx + " " + r.kennz);
    return out;
  }
};

TEST_F(EintragTest, OrderNumberFirstWritesEachEventOnceAndRewritesItOnTheNextCall) {
  call("TerminEintrag");
  EXPECT_EQ(texts(), (std::vector<std::string>{"17.12.2026   4711 Müller-Beerdigung, Friedhof Nord, 14.30 Uhr E"}));
  set("b_ort", Value("Friedhof Süd"));
  set("b_uhr", Value(0));
  set("m_dat", Value(rt::cToD(Text("16.12.2026"))));
  set("m_ort", Value("St. Anna"));
  set("m_uhr", Value(10));
  call("TerminEintrag");
  EXPECT_EQ(texts(), (std::vector<std::string>{"17.12.2026   4711 Müller-Beerdigung, Friedhof Süd, Uhrzeit FEHLT ! E",
                                               "16.12.2026   4711 Müller-Seelenamt, St. Anna, 10.00 Uhr E"}));
  // The area and the notifications of the caller are as before; area 9 is closed.
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_EQ(area(1).suspendCount(), 0);
  EXPECT_FALSE(area(9).used());
}

TEST_F(EintragTest, TimeFirstFindsTheOrdersEventWhateverTheTimeAndNeverAnotherOrders) {
  // Another order's appointment at the same time comes first in the time index.
  addTerm("17.12.2026", "14.30 Uhr,   4700 Adam-Beerdigung, Friedhof West", "", "E");
  call("TerminEintragZ");
  set("b_uhr", Value(0));
  call("TerminEintragZ");
  set("b_uhr", Value(14.3));
  set("b_ort", Value("Kirche St. Anna"));  // a place holding the requiem's search word
  set("m_dat", Value(rt::cToD(Text("16.12.2026"))));
  set("m_ort", Value("St. Anna"));
  call("TerminEintragZ");
  call("TerminEintragZ");
  EXPECT_EQ(texts(), (std::vector<std::string>{"17.12.2026 14.30 Uhr,   4700 Adam-Beerdigung, Friedhof West E",
                                               "17.12.2026 14.30 Uhr,   4711 Müller-Beerdigung, Kirche St. Anna E",
                                               "16.12.2026 ????? Uhr,   4711 Müller-Kirche, St. Anna E"}));
}

TEST_F(EintragTest, MarksUrnsTypedRowsAndOrderNumbers) {
  struct Case {
    const char* what;
    std::function<void(EintragTest&)> prepare;
    const char* function;
    const char* cAuf;
    const char* names;
    std::vector<std::string> expected;
  } cases[] = {
      {"olumb in an urn place marks every event C",
       [](EintragTest& t) {
         t.set("u1ort", Value("Columbarium"));
         t.set("u1dat", Value(rt::cToD(Text("20.12.2026"))));
       },
       "TerminEintrag", "StrX(auftrnr,6,0)", kNames,
       {"17.12.2026   4711 Müller-Beerdigung, Friedhof Nord, 14.30 Uhr C",
        "20.12.2026   4711 Müller-Urne1, Columbarium, Uhrzeit FEHLT ! C"}},
      {"OLUMB in capitals does not",
       [](EintragTest& t) { t.set("u2ort", Value("COLUMBARIUM")); },
       "TerminEintrag", "StrX(auftrnr,6,0)", kNames,
       {"17.12.2026   4711 Müller-Beerdigung, Friedhof Nord, 14.30 Uhr E"}},
      {"the second urn named like the first is skipped",
       [](EintragTest& t) {
         t.set("u1dat", Value(rt::cToD(Text("20.12.2026"))));
         t.set("u2dat", Value(rt::cToD(Text("21.12.2026"))));
       },
       "TerminEintragZ", "StrX(auftrnr,6,0)",
       "'b_ort','beerd_dat','b_uhr','m_ort','m_dat','m_uhr','u1ort','u1dat','u1uhr','u2ort','u1dat','u2uhr'",
       {"17.12.2026 14.30 Uhr,   4711 Müller-Beerdigung, Friedhof Nord E", "20.12.2026 ????? Uhr,   4711 Müller-Urne, E"}},
      {"a row typed in the dialog with the search word is taken over",
       [](EintragTest& t) { t.addTerm("01.01.2026", "  4711 Beerdigung noch offen"); },
       "TerminEintrag", "StrX(auftrnr,6,0)", kNames,
       {"17.12.2026   4711 Müller-Beerdigung, Friedhof Nord, 14.30 Uhr E"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(*this);
    call(c.function, c.cAuf, c.names);
    EXPECT_EQ(texts(), c.expected);
    // Back to the case of SetUp and an empty table.
    for (const char* f : {"u1ort", "u2ort"}) set(f, Value(Text()));
    for (const char* f : {"u1dat", "u2dat"}) set(f, Value(rt::Date{}));
    rt::db::AreaGuard g(63);
    rt::db::useArea(true, "", "term", "leeren", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    for (wa.goTop(); !wa.eof(); wa.skip(1)) {
      wa.rlock();
      wa.deleteRecord();
    }
    wa.close();
  }
  // A five-character order text never matches the order number's place: appended anew each call.
  call("TerminEintrag", "'47110'");
  call("TerminEintrag", "'47110'");
  EXPECT_EQ(rows().size(), 2u);
}

// The case window's two buttons run their program texts as a button runs them: on the case, area 1.
TEST_F(EintragTest, TheCaseWindowsButtonsWriteTheCasesAppointments) {
  set("u1ort", Value("Urnenhain"));
  set("u1dat", Value(rt::cToD(Text("05.01.2027"))));
  set("u1uhr", Value(11.15));
  std::map<int, Text> programs;
  {
    rt::db::AreaGuard g(64);
    rt::db::useArea(true, "", "s_best", "sb", true);
    rt::db::WorkArea& sb = rt::db::areas().current();
    for (sb.goTop(); !sb.eof(); sb.skip(1)) {
      const int pos = static_cast<int>(sb.fieldGet(sb.fieldPos("field_pos")).num());
      if (pos == 150 || pos == 151 || pos == 380) programs[pos] = rt::rTrim(sb.fieldGet(sb.fieldPos("text")).text());
    }
    sb.close();
  }
  ASSERT_EQ(programs.size(), 3u);
  EXPECT_EQ(programs[380].toUtf8(), "TerminEingabe(oCB)");
  rt::lang::PrivateFrame frame;
  frame.declare("oCB", Value(rt::ObjectPtr(caller->drawingArea())));
  rt::lang::evaluate(programs[150]);
  rt::lang::evaluate(programs[151]);
  EXPECT_EQ(texts(), (std::vector<std::string>{"17.12.2026   4711 Müller-Beerdigung, Friedhof Nord, 14.30 Uhr E",
                                               "05.01.2027   4711 Müller-Urne1, Urnenhain, 11.15 Uhr E",
                                               "17.12.2026 14.30 Uhr,   4711 Müller-Beerdigung, Friedhof Nord E",
                                               "05.01.2027 11.15 Uhr,   4711 Müller-Urne, Urnenhain E"}));
}

TEST_F(EintragTest, AFieldNameThatIsNoFieldOfTheCaseTableWritesNothing) {
  const char* names = "'b_ort','beerd_dat','b_uhr','m_ort','m_dat','m_uhr','u1ort','u1dat','u1uhr','u2ort','u2dat','urne2_uhr'";
  for (const char* f : {"TerminEintrag", "TerminEintragZ"}) {
    SCOPED_TRACE(f);
    boxes->asked.clear();
    boxes->answer(ui::mb::ErrCancel);
    try {
      call(f, "StrX(auftrnr,6,0)", names);
    } catch (const rt::Error&) {
      // The handler's answer ends the program text.
    }
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_NE(boxes->asked[0].text.toUtf8().find("URNE2_UHR"), std::string::npos) << boxes->asked[0].text.toUtf8();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(area(9).used());
    EXPECT_EQ(area(1).suspendCount(), 0);
    EXPECT_EQ(rt::db::areas().selected(), 1);
  }
}

}  // namespace
}  // namespace svtest
