// The form's record commands and pick list as program texts use them: NEU, ENTF against another
// workstation, SUCH driven by a scripted user, TabMax over tab pages.
#include "../startup/peer.h"
#include "../support/held_boxes.h"
#include "controlfixture.h"
#include "controls/mbrowse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"

namespace sv::dialogs::test {
namespace {

using rt::ui::Point;
using rt::ui::Size;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

// A client of a work area that counts the reads it would do (after-move notifications).
class Reader : public rt::Object {
 public:
  // Built on the first call and shared by all readers. It adds notify to what rt::Object offers,
  // so that the method can be found by its name at run time.
  static const rt::ClassInfo& info() {
    static const rt::ClassInfo c = [] {
      rt::ClassInfo i("Reader", &rt::Object::staticClassInfo());
      // Counts the codes 9, 10 and 11 and ignores the rest, so a notification of another kind
      // doesn't disturb the expected number of reads.
      i.method<Reader>("notify", [](Reader& r, rt::Args& a) {
        const int code = static_cast<int>(a[1].num());
        if (code == 9 || code == 10 || code == 11) ++r.reads;
      });
      return i;
    }();
    return c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
  // Public so that a test can set it back to 0 between two calls.
  int reads = 0;
};

// Runs SUCH from a real dialog over kunden. SUCH doesn't return until its list is closed, so a
// test first queues the user's steps with script() and then calls such(), which works them off
// while the list is open.
class PickListTest : public ControlFormTest {
 protected:
  void SetUp() override {
    ControlFormTest::SetUp();
    // The default range 900 to 909 takes in the browse and its two columns. Row 1 lies before it,
    // and row 910 gives a range that describes no browse. Both programs get the same rows, so any
    // difference between them comes from the program's name.
    const std::vector<R> rows = {{.type = "T", .pos = 1, .zeit = 1, .text = "anderes"},
                                 {.type = "B", .pos = 900, .spat = 5, .zeit = 5, .brt = 300, .hot = 200},
                                 {.type = "S", .pos = 901, .name = "name", .len = 10, .text = "Name"},
                                 {.type = "S", .pos = 902, .name = "vorname", .len = 10, .text = "Vorname"},
                                 {.type = "T", .pos = 910, .zeit = 1, .text = "ohne Liste"}};
    writeDescription("s_such", rows);
    writeDescription("s_rech", rows);
    // The caller: a dialog over kunden, standing on record 1.
    caller = OZDialog::make({.pos = Point{100, 100}, .size = Size{500, 400}});
    caller->create();
    // Links the drawing area back to its dialog, since SUCH is handed the drawing area. pickList()
    // follows the same link from the list's own drawing area.
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    host = caller;
    FormArgs a;
    a.area = 1;
    form = DialogFF::make(a);
    kunden().goTop();
  }
  void TearDown() override {
    // Runs after every test, including those that never registered the reader, and before the base
    // class clears up.
    rt::db::areas().area(1).deregisterClient(reader);
    ControlFormTest::TearDown();
  }
  // oBest:SUCH(oCB, cProg, 900, 909, 1, nRec, aPos, aSize) as the case search sends it.
  bool such(const char* prog, double nRec, Value aPos = {}, Value aSize = {}, double from = 900, double to = 909) {
    // Returns what SUCH returns: true when the user cancelled. nRec is the record to go back to in
    // that case.
    DialogFF::PickList p;
    p.oDlg1 = Value(rt::ObjectPtr(caller->drawingArea()));
    p.cProg = prog;
    p.nAnf = from;
    p.nEnd = to;
    p.nA = 1;
    p.nRec = nRec;
    p.aPos = aPos;
    p.aSize = aSize;
    return form->SUCH(p);
  }
  // The pick list open now.
  static std::shared_ptr<OZDialog> pickList() {
    // While the list is open, oCB names its drawing area, so this is meant to be called from a
    // scripted step. Once SUCH has returned, oCB is gone or names the caller's area again.
    auto da = rt::lang::getVariable("oCB").as<rt::ui::Window>();
    return da ? da->cargo.as<OZDialog>() : nullptr;
  }
  // The articles: area 8 a work table of lines (art), area 6 the articles (art_lei, indexed).
  void makeArticles() {
    rt::db::createTable("zeilen", rt::db::Layout({{"art", 'C', 5, 0}}));
    rt::db::createTable("artikel", rt::db::Layout({{"art_lei", 'C', 5, 0}}));
    // A table is opened in the area selected at that moment, so select must come before useArea.
    rt::db::areas().select(8);
    rt::db::useArea(false, "", "zeilen", "zeilen", false);
    for (const char* a : {"a1", "a2", "a3"}) {
      rt::db::areas().current().append();
      rt::db::areas().current().fieldPut(1, Value(Text(a)));
    }
    rt::db::areas().select(6);
    rt::db::useArea(false, "", "artikel", "artikel", false);
    // Stored out of order on purpose: by record a3 comes first, by the index on art_lei a1 does. A
    // test that expects a1 or a2 thus depends on the index being used.
    for (const char* a : {"a3", "a1", "a2"}) {
      rt::db::areas().current().append();
      rt::db::areas().current().fieldPut(1, Value(Text(a)));
    }
    rt::db::areas().current().createIndex(rt::db::indexPath("xart"), "", Text("art_lei"), {}, false);
    rt::db::areas().area(8).goBottom();
    rt::db::areas().area(6).goTop();
    rt::db::areas().select(1);
  }

  std::shared_ptr<OZDialog> caller;
  std::shared_ptr<DialogFF> form;
  std::shared_ptr<Reader> reader = std::make_shared<Reader>();
};

TEST_F(PickListTest, KeysEndTheListOnTheRowShownOrBackOnTheGivenRecordAfterEsc) {
  // Each case starts on record 1 and gives 3 as the record to return to. One Down and then Enter,
  // a selected item or the close button ends on record 2, not cancelled. Esc alone makes SUCH
  // return true.
  struct Case {
    const char* what;
    std::vector<std::function<void()>> steps;
    bool cancelled;
    std::uint32_t record;
  } cases[] = {
      {"Esc", {pressing(key::Down), pressing(key::Down), pressing(key::Esc)}, true, 3},
      {"Enter", {pressing(key::Down), pressing(key::Enter)}, false, 2},
      {"F10", {pressing(key::Down), pressing(key::Down), pressing(key::F10)}, false, 3},
      {"item selected",
       {pressing(key::Down), [] { rt::ui::postAppEvent(ev::BrowseItemSelected, {}, {}, rt::ui::appFocus()); }},
       false,
       2},
      {"the close button", {pressing(key::Down), [] { rt::ui::postAppEvent(ev::Close, {}, {}, pickList()); }}, false, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left the table on another record.
    kunden().goTop();
    script(c.steps);
    EXPECT_EQ(such("s_such", 3), c.cancelled);
    EXPECT_EQ(kunden().recNo(), c.record);
    EXPECT_EQ(rt::db::areas().selected(), 1);
    // An empty list of steps shows that the pick list stayed open until the last one and didn't
    // end early.
    EXPECT_TRUE(steps.empty());
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(PickListTest, TheListIsAModalDialogOfItsCallerWithTheBrowseOfTheRange) {
  // Without aPos and aSize the list's place and size follow nV and are rounded: with 1.28,
  // position 10, 30 becomes 12.8, 38.4 and so 13, 38, and 330 by 250 becomes 422 by 320. Given
  // values are rounded but not scaled: 200.4, 100.6 becomes 200, 101.
  struct Case {
    double nV;
    Value aPos, aSize;
    Point pos;
    Size size;
  } cases[] = {
      {1, {}, {}, {10, 30}, {330, 250}},
      {1.28, {}, {}, {13, 38}, {422, 320}},
      {1, Value::array({Value(200.4), Value(100.6)}), Value::array({Value(400), Value(300)}), {200, 101}, {400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nV);
    rt::lang::declarePublic("nV", Value(c.nV));
    std::shared_ptr<OZDialog> seen;
    std::vector<std::string> shown;
    auto oldFocus = rt::ui::setAppFocus(caller->drawingArea());
    // Lets the focus change settle before it is read, since the comparison at the end needs the
    // focus the caller really has when SUCH starts.
    runPendingEvents();
    auto focus = rt::ui::appFocus();
    // A copy, not a reference: it has to keep the clients from before the call for the comparison
    // afterwards.
    const auto clientsBefore = kunden().clients();
    // The first step reads the open list, because its cells are wanted while the window still
    // exists. The second step closes it, without which such() would not return.
    script({[&] {
              seen = pickList();
              auto b = std::dynamic_pointer_cast<rt::ui::Browse>(rt::ui::appFocus());
              if (b) shown = {rt::trim(b->cellText(1, 1)).toUtf8(), rt::trim(b->cellText(1, 2)).toUtf8(), rt::trim(b->cellText(2, 1)).toUtf8()};
            },
            pressing(key::Esc)});
    such("s_such", 1, c.aPos, c.aSize);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->currentPos(), c.pos);
    EXPECT_EQ(seen->currentSize(), c.size);
    EXPECT_EQ(seen->title().toUtf8(), "Bitte auswählen (<ESC> = nichts auswählen) :");
    EXPECT_EQ(seen->owner(), caller);
    EXPECT_EQ(seen->drawingArea()->presParam(rt::ui::pp::Bg).num(), 13);
    EXPECT_FALSE(seen->maxButton);
    // seen still holds the dialog object after its window is gone, which is why position, title
    // and owner can be checked after the call.
    EXPECT_TRUE(seen->isDestroyed());
    // shown stays empty if the focus was not on a browse, so this also proves that the list gives
    // its browse the focus. Berg before Ahrens is the order of the records, not of the alphabet.
    EXPECT_EQ(shown, (std::vector<std::string>{"Berg", "Anna", "Ahrens"}));
    // The caller's focus and oCB come back.
    EXPECT_EQ(rt::ui::appFocus(), focus);
    EXPECT_FALSE(rt::lang::variableExists("oCB"));
    // The list's form follows no record and keeps nothing alive.
    EXPECT_EQ(kunden().clients(), clientsBefore);
    (void)oldFocus;
  }
}

TEST_F(PickListTest, TheCallerReadsOnceAtTheEndAndItsOwnSuspensionStays) {
  // The reader stands for the calling form. Two Downs and Enter move the record several times, but
  // the work area's notifications are held back until the list ends and then arrive as one.
  kunden().registerClient(reader);
  script({pressing(key::Down), pressing(key::Down), pressing(key::Enter)});
  EXPECT_FALSE(such("s_such", 1));
  EXPECT_EQ(reader->reads, 1);
  EXPECT_EQ(kunden().suspendCount(), 0);

  kunden().goTop();
  reader->reads = 0;
  // Now the caller has suspended notifications itself. SUCH may take back only its own suspension,
  // so the count is 1 again afterwards and the reader hears nothing, although Esc moved the table
  // to record 4.
  kunden().suspendNotifications();
  script({pressing(key::Down), pressing(key::Esc)});
  EXPECT_TRUE(such("s_such", 4));
  EXPECT_EQ(kunden().recNo(), 4u);
  EXPECT_EQ(reader->reads, 0);
  EXPECT_EQ(kunden().suspendCount(), 1);
  // Undoes the suspension made above.
  kunden().resumeNotifications();
}

TEST_F(PickListTest, TheFirstEventAfterShowingIsNotHandled) {
  // Waiting before the list opens: F10 would end it on the first row.
  rt::ui::postAppEvent(ev::Keyboard, Value(key::F10), {}, caller->drawingArea());
  // If the waiting F10 were handled, the list would end on record 1 and these steps would be left
  // over. Ending on record 2 shows that it was dropped.
  script({pressing(key::Down), pressing(key::Enter)});
  EXPECT_FALSE(such("s_such", 1));
  EXPECT_EQ(kunden().recNo(), 2u);
}

TEST_F(PickListTest, F5AndF6StepThroughTheArticlesOnlyWhereTheyApply) {
  // F5 goes one line back, from 3 to 2, and looks up its article, a2. F6 goes one line on, from 3
  // to 4. In s_rech, however written, these keys need Ctrl; in s_such plain F5 does it and Ctrl+F5
  // changes nothing.
  struct Case {
    const char* prog;
    int key;
    bool articles;
    std::uint32_t lineRecord;  // area 8 afterwards (it starts on 3)
    const char* article;       // area 6's art_lei afterwards
  } cases[] = {
      {"s_rech", key::Ctrl + key::F5, true, 2, "a2"},
      {"S_Rech", key::Ctrl + key::F5, true, 2, "a2"},
      {"s_such", key::Ctrl + key::F5, true, 3, "a1"},  // only passed on
      {"s_such", key::F5, true, 2, "a2"},
      {"s_rech", key::Ctrl + key::F6, true, 4, ""},    // from the last line past the end: nothing found
      {"s_such", key::F5, false, 0, ""},              // without the tables the key only goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prog) + " " + std::to_string(c.key));
    // Made anew for each case, so that one case's steps don't shift the start of the next.
    if (c.articles) makeArticles();
    script({pressing(c.key), pressing(key::Esc)});
    EXPECT_TRUE(such(c.prog, 1));
    if (c.articles) {
      EXPECT_EQ(rt::db::areas().area(8).recNo(), c.lineRecord);
      auto& six = rt::db::areas().area(6);
      EXPECT_EQ(rt::trim(six.fieldGet(1).text()).toUtf8(), c.article);
      // Closed after the fields have been read. This also leaves areas 6 and 8 empty for the last
      // case, which presses the key without the tables.
      rt::db::areas().area(8).close();
      six.close();
    }
    // The step works in areas 6 and 8 and must select the caller's area again.
    EXPECT_EQ(rt::db::areas().selected(), 1);
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(PickListTest, ARangeWithoutABrowseIsReportedAndCountsAsCancelled) {
  // Neither record 1 nor the given record 3, so that standing on 3 afterwards can only come from
  // SUCH.
  kunden().goTo(2);
  // No steps are scripted, as no list opens. The result is the same as after Esc, and the
  // suspension checked below is lifted on this path too.
  EXPECT_TRUE(such("s_such", 3, {}, {}, 910, 919));
  EXPECT_EQ(kunden().recNo(), 3u);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "s_such: Zeilen 910 bis 919: keine Liste (Zeile \"B\") beschrieben");
  EXPECT_EQ(kunden().suspendCount(), 0);
}

TEST_F(PickListTest, ProgramTextsSendSuch) {
  script({pressing(key::Down), pressing(key::Enter)});
  rt::lang::PrivateFrame frame;
  // Program texts find oCB as a variable. SUCH hides it behind its own oCB while the list is open,
  // and the last check sees that this one comes back.
  frame.declare("oCB", Value(rt::ObjectPtr(caller->drawingArea())));
  // Enter ends the list, so the result is false and the given record 4 plays no part.
  EXPECT_EQ(evaluateWith("oBest", form, "oBest:SUCH(oCB, 's_such', 900, 909, 1, 4)").logical(), false);
  EXPECT_EQ(kunden().recNo(), 2u);
  // The caller's oCB is visible again.
  EXPECT_EQ(rt::lang::getVariable("oCB").object(), caller->drawingArea());
}

// ---------------------------------------------------------------- NEU and ENTF

class RecordCommandsTest : public ControlFormTest {
 protected:
  void SetUp() override {
    ControlFormTest::SetUp();
    rt::db::createTable("t", rt::db::Layout({{"NR", 'N', 4, 0}}));
    rt::db::areas().select(3);
    // Another alias than the other workstation's (a forked process starts with our areas).
    rt::db::useArea(false, "", "t", "tt", true);
    for (int i = 1; i <= 4; ++i) {
      // Each new record is written and then unlocked, so that no lock of ours is left to get in
      // the way of the other workstation.
      t().append();
      t().fieldPut(1, Value(i));
      t().unlock();
    }
    // Written out before another process reads the table.
    t().commit();
    t().goTo(2);
    FormArgs a;
    a.area = 3;
    form = DialogFF::make(a);
    owner = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{0, 0}, Size{200, 200});
    // Leaves area 1 selected while the commands are sent for area 3, so they have to go by the
    // number they are given.
    rt::db::areas().select(1);
  }
  void TearDown() override {
    owner->destroy();
    ControlFormTest::TearDown();
  }
  // Reaches the table by its number, whichever area is selected.
  rt::db::WorkArea& t() { return rt::db::areas().area(3); }
  // oBest:ENTF(oCB, 3) from a button of the dialog over t.
  Value entf() {
    // oCB exists only for this one call; the frame removes it on return.
    rt::lang::PrivateFrame frame;
    frame.declare("oCB", Value(rt::ObjectPtr(owner->drawingArea())));
    return evaluateWith("oBest", form, "oBest:ENTF(oCB, 3)");
  }
  std::shared_ptr<DialogFF> form;
  std::shared_ptr<rt::ui::Dialog> owner;
};

TEST_F(RecordCommandsTest, EntfWaitsForTheOtherWorkstationThenDeletesAndLetsGo) {
  // Another process that takes one-letter orders and answers K when it has carried them out. Here
  // it takes the lock on record 2 before ENTF is sent.
  sv::startup::Peer other;
  ASSERT_EQ(other.ask('s'), 'K');
  ASSERT_EQ(other.ask('l', 2), 'K');
  // Answers the question about deleting. The notice about the held record is dealt with separately
  // by the service installed below.
  boxes->answer(rt::ui::mb::AnsYes);
  // Held past the quiet wait: the question names the record; the other side lets go, Retry.
  auto held = std::make_shared<svtest::HeldThenLetGo>(boxes, [&] { other.ask('u'); });
  const auto before = rt::ui::setBoxService(held);
  entf();
  // Put back before the first assertion, which could leave the test early with the other service
  // still installed.
  rt::ui::setBoxService(before);
  ASSERT_EQ(held->held.size(), 1u);
  // Compares the first 36 characters only, which name the record and the table; the rest of the
  // message is left open.
  EXPECT_EQ(held->held[0].substr(0, 36), "Datensatz 2 der Tabelle t.dbf ist an");
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Soll der Datensatz gelöscht werden?");
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Datensatz löschen");
  EXPECT_EQ(boxes->asked[0].buttons, rt::ui::mb::YesNo);
  EXPECT_EQ(boxes->asked[0].owner, owner->drawingArea());
  // Goes back to record 2, so the checks don't depend on where ENTF leaves the table.
  t().goTo(2);
  EXPECT_TRUE(t().deleted());
  EXPECT_FALSE(t().isLocked(2));
  // The other workstation can lock the record only if ENTF has released its own lock.
  EXPECT_EQ(other.ask('l', 2), 'K');  // let go
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

TEST_F(RecordCommandsTest, EntfAnsweredNoChangesNothingAndAnOwnLockStays) {
  boxes->answer(rt::ui::mb::AnsNo);
  entf();
  EXPECT_FALSE(t().deleted());
  EXPECT_FALSE(t().isLocked(2));

  // A lock held before the call belongs to the caller. ENTF deletes under it and leaves it in
  // place, whereas it releases a lock it took itself.
  ASSERT_TRUE(t().rlock());
  boxes->answer(rt::ui::mb::AnsYes);
  entf();
  t().goTo(2);
  EXPECT_TRUE(t().deleted());
  EXPECT_TRUE(t().isLocked(2));
}

// NEU shows a new record that takes no lock, not even while another workstation holds the table;
// left untouched it is nothing.
TEST_F(RecordCommandsTest, NeuShowsANewRecordWrittenOnlyWhenStored) {
  // NIL takes the place of the window, since NEU has nothing to ask. The new record isn't counted
  // yet: lastRec stays 4 until something is stored.
  evaluateWith("oBest", form, "oBest:NEU(NIL, 3)");
  EXPECT_TRUE(t().isNew());
  EXPECT_EQ(t().lastRec(), 4u);
  EXPECT_TRUE(boxes->asked.empty());
  // Moving to another record drops the untouched new one, so the table still has four.
  t().goTo(3);
  EXPECT_EQ(t().lastRec(), 4u);

  sv::startup::Peer other;
  ASSERT_EQ(other.ask('s'), 'K');
  // The other workstation now holds the whole table. NEU must neither wait nor ask, as nothing is
  // written yet.
  ASSERT_EQ(other.ask('f'), 'K');
  evaluateWith("oBest", form, "oBest:NEU(NIL, 3)");
  EXPECT_TRUE(t().isNew());
  EXPECT_TRUE(boxes->asked.empty());
  t().goTo(3);
  EXPECT_EQ(t().lastRec(), 4u);
}

// ---------------------------------------------------------------- TabMax

TEST_F(ControlFormTest, TabMaxBringsOnePageToTheFrontAndMinimisesTheOthersNamed) {
  const std::vector<R> rows = {{.type = "g", .pos = 1, .name = "Eins", .brt = 300, .hot = 200, .text = "{|| NIL}"},
                               {.type = "g", .pos = 2, .name = "Zwei", .dec = 1, .brt = 300, .hot = 200, .text = "{|| NIL}"},
                               {.type = "g", .pos = 3, .name = "Drei", .dec = 1, .brt = 300, .hot = 200, .text = "{|| NIL}"},
                               {.type = "g", .pos = 4, .name = "Vier", .dec = 1, .brt = 300, .hot = 200, .text = "{|| NIL}"}};
  // Starts at area 2, because area 1 is the form's own drawing area and the cast holds for tab
  // pages only. The four pages are areas 2 to 5, in the order of the rows.
  const auto minimized = [](const DialogFF& f) {
    std::vector<bool> m;
    for (int i = 2; i <= f.areaCount(); ++i) m.push_back(std::static_pointer_cast<rt::ui::TabPage>(f.area(i))->isMinimized());
    return m;
  };
  // The numbers are offsets from the area o, here area 1. The last one names the page to bring to
  // the front, those before it the pages to minimise: {2, 3, 1} minimises areas 3 and 4 and shows
  // area 2.
  struct Case {
    const char* tabs;
    std::vector<bool> minimized;
    int front;
  } cases[] = {
      {"{2, 3, 1}", {false, true, true, false}, 2},
      {"{1}", {false, false, false, false}, 2},
      {"{9, 1}", {false, false, false, false}, 2},  // an offset leaving BEArea is passed over
      {"{-1, 2}", {false, false, false, false}, 3},  // area 1 is no tab page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tabs);
    // A new form for each case, so that no page is still minimised from the one before.
    auto f = build(rows);
    const Value o = f->BEArea.arr()[0];
    rt::lang::PrivateFrame frame;
    frame.declare("o", o);
    evaluateWith("oForm", f, (std::string("oForm:TabMax(o, ") + c.tabs + ")").c_str());
    EXPECT_EQ(minimized(*f), c.minimized);
    EXPECT_EQ(f->thisTab.object(), f->area(c.front));
  }
  // An o that is no area of the form does nothing.
  auto f = build(rows);
  // The host dialog isn't in BEArea, so there is nothing to count the offsets from: no page is
  // minimised and thisTab stays nil.
  f->TabMax(Value(rt::ObjectPtr(host)), Value::array({Value(2), Value(1)}));
  EXPECT_TRUE(f->thisTab.isNil());
  EXPECT_EQ(minimized(*f), (std::vector<bool>{false, false, false, false}));
}

}  // namespace
}  // namespace sv::dialogs::test
