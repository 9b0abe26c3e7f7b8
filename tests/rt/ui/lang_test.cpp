/*
 * Drives windows, events, errors and table browsing through program texts and checks the outcome
 * on the C++ objects. A value declared in a PrivateFrame is visible to the evaluated texts under
 * its name, and getVariable reads it back. Events are posted to the application queue and reach a
 * slot or handler once they are dispatched. The tests that use tables work in a temporary start
 * directory and close the work areas before deleting it.
 */
#include <QLineEdit>

#include "fixture.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/errors.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace rt::ui::test {
namespace {

class ProgramTexts : public UiTest {
 protected:
  // The override replaces the base version, so that one is called by hand; without it there would
  // be no clock, boxes or empty queue. installLanguage then lets the texts find names such as
  // XbpDialog and PostAppEvent.
  void SetUp() override {
    UiTest::SetUp();
    installLanguage();
  }
};

TEST_F(ProgramTexts, WindowsAreMadeAndUsedByName) {
  rt::lang::PrivateFrame frame;
  frame.declare("oDlg", rt::lang::evaluate(Text("XbpDialog():new(AppDesktop(), , {10, 10}, {300, 200}):create()")));
  auto dlg = rt::lang::getVariable("oDlg").as<Dialog>();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isCreated());
  // Made with new alone, so that bufferLength and cargo can be assigned before create runs; the
  // dialog above is created in the same chain.
  frame.declare("oSle", rt::lang::evaluate(Text("XbpSle():new(oDlg:drawingArea, , {5, 5}, {120, 22})")));
  rt::lang::evaluate(Text("oSle:bufferLength := 10"));
  rt::lang::evaluate(Text("oSle:cargo := \"Name\""));
  rt::lang::evaluate(Text("oSle:create()"));
  rt::lang::evaluate(Text("oSle:setData(\"Weber\")"));
  auto sle = rt::lang::getVariable("oSle").as<Sle>();
  ASSERT_TRUE(sle);
  EXPECT_EQ(sle->bufferLength, 10);
  EXPECT_EQ(sle->cargo.text(), Text("Name"));
  EXPECT_EQ(sle->text(), Text("Weber"));
  EXPECT_TRUE(rt::lang::evaluate(Text("oSle:isDerivedFrom(\"XbpSle\")")).logical());
  // Arrays of the language count from 1, so [2] is the y position.
  EXPECT_EQ(rt::lang::evaluate(Text("oSle:currentPos()[2]")).num(), 5);
  rt::lang::evaluate(Text("oSle:setPos({7, 8})"));
  EXPECT_EQ(sle->currentPos(), (Point{7, 8}));

  // A slot set from a program text runs when the loop dispatches; AppEvent gives back by reference.
  frame.declare("nKey", Value(0));
  // The slot writes to a variable of the frame, which is how the C++ side can see that it ran.
  rt::lang::evaluate(Text("oSle:keyboard := {|mp1, mp2, o| nKey := mp1}"));
  // 1048580 is the number of ev::Keyboard, and 65 is the code of 'A'.
  rt::lang::evaluate(Text("PostAppEvent(1048580, 65, NIL, oSle)"));
  // The names passed with @ below have to exist before AppEvent can write to them.
  frame.declare("mp1");
  frame.declare("mp2");
  frame.declare("oXbp");
  EXPECT_EQ(rt::lang::evaluate(Text("AppEvent(@mp1, @mp2, @oXbp)")).num(), ev::Keyboard);
  EXPECT_EQ(rt::lang::getVariable("mp1").num(), 65);
  EXPECT_EQ(rt::lang::getVariable("oXbp").object(), sle);
  // AppEvent just hands the event out. Handling it is this separate step, which runs the slot and
  // also types the 'A' into the entry.
  rt::lang::evaluate(Text("oXbp:handleEvent(1048580, mp1, mp2)"));
  EXPECT_EQ(rt::lang::getVariable("nKey").num(), 65);
  EXPECT_EQ(sle->text(), Text("AWeber"));  // setData leaves the cursor at the start
}

TEST_F(ProgramTexts, AClosedDialogIsFreedThoughItsMembersNameIt) {
  // Weak pointers watch the windows without keeping them alive, so expired() tells whether the
  // last owner has let go.
  std::weak_ptr<Window> dlg, sle;
  {
    rt::lang::PrivateFrame frame;
    frame.declare("oDlg", rt::lang::evaluate(Text("XbpDialog():new(AppDesktop(), , {10, 10}, {300, 200}):create()")));
    frame.declare("oSle", rt::lang::evaluate(Text("XbpSle():new(oDlg:drawingArea, , {5, 5}, {120, 22}):create()")));
    // These assignments make reference cycles: the entry's cargo is an array that holds the entry
    // itself and the dialog. Counted references in a cycle never fall to zero by themselves, so
    // destroying the dialog has to break it.
    rt::lang::evaluate(Text("oDlg:drawingArea:cargo := oDlg"));
    rt::lang::evaluate(Text("oSle:cargo := {oSle, oDlg}"));
    rt::lang::evaluate(Text("oSle:keyboard := {|mp1, mp2, o| o:cargo}"));
    rt::lang::evaluate(Text("oDlg:close := {|mp1, mp2, o| o:destroy()}"));
    dlg = rt::lang::getVariable("oDlg").as<Window>();
    sle = rt::lang::getVariable("oSle").as<Window>();
    rt::lang::evaluate(Text("PostAppEvent(1048632, NIL, NIL, oDlg)"));  // the close button
    drain();
    postAppEvent(ev::User);  // the last event read no longer names the dialog
    drain();
    // The variable oDlg still owns the dialog here: being destroyed and being freed are two
    // states, and the second comes when the frame ends.
    ASSERT_FALSE(dlg.expired());
    EXPECT_TRUE(dlg.lock()->isDestroyed());
  }
  EXPECT_TRUE(dlg.expired());
  EXPECT_TRUE(sle.expired()) << sle.use_count();
}

TEST_F(ProgramTexts, PositionsSizesAndNumbersBeyondTheirLimitsAreArgumentErrors) {
  // In double arithmetic 10 ** 400 is infinite, and infinity minus infinity is not a number, which
  // fails each comparison with a bound; a check for "too small or too large" would let it through.
  // 1000001 is an ordinary number that is still refused as a position.
  for (const char* text : {"XbpStatic():new(AppDesktop(), , {0, 0}, {10 ** 400, 10})",
                           "XbpStatic():new(AppDesktop(), , {1000001, 0}, {10, 10})",
                           "XbpDialog():new(AppDesktop(), , {0, 0}, {100, 100}):create():setPos({0, -(10 ** 400)})",
                           "XbpDialog():new(AppDesktop(), , {0, 0}, {100, 100}):create():setPos({0, 10 ** 400 - 10 ** 400})"}) {
    try {
      // While this object lives, an error of the language arrives as a C++ exception. It stands
      // inside the try block, so its effect has ended when the handler runs.
      rt::lang::ErrorsToCaller direct;
      rt::lang::evaluate(Text(text));
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), ErrorCode::Argument) << text << ": " << e.what();
    }
  }
  // A key code beyond every key is no key: the entry stays as it was.
  rt::lang::PrivateFrame frame;
  frame.declare("oSle", rt::lang::evaluate(Text("XbpSle():new(XbpDialog():new(, , {0, 0}, {200, 100}):create():drawingArea, , {5, 5}, {120, 22}):create()")));
  rt::lang::evaluate(Text("oSle:setData(\"Weber\")"));
  // C++ leaves the conversion of a floating-point value that does not fit an int undefined, so the
  // range matters before the conversion.
  rt::lang::evaluate(Text("PostAppEvent(1048580, 10 ** 400, NIL, oSle)"));
  dispatchAppEvent(appEvent());
  EXPECT_EQ(rt::lang::getVariable("oSle").as<Sle>()->text(), Text("Weber"));
}

TEST_F(ProgramTexts, BoxesAndErrorsInSlots) {
  // The answer is laid down before the call, because the box asks at once.
  boxes_->answer(6);
  EXPECT_EQ(rt::lang::evaluate(Text("ConfirmBox(, \"Weitermachen?\", \"Datensatz ist schon gesperrt\", 4, 32)")).num(), 6);
  // An error inside a slot goes to the error dialog; "Abbrechen" returns to the loop.
  auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{200, 100});
  // Adding a number and a string compiles; the error comes up when the slot runs.
  dlg->setSlot("close", Value(rt::lang::compileBlock(Text("{|| 1 + \"a\"}"))));
  boxes_->answer(mb::ErrCancel);
  // Two events wait. The dispatch below takes the first with its failing slot, and the second,
  // still there afterwards, shows that control came back to the loop with the queue intact.
  postAppEvent(ev::Close, {}, {}, dlg);
  postAppEvent(ev::User, {}, {}, nullptr);
  dispatchAppEvent(appEvent());
  EXPECT_EQ(boxes_->asked.back().kind, BoxRequest::Error);
  EXPECT_EQ(nextAppEvent(), ev::User);
}

}  // namespace
}  // namespace rt::ui::test

#include <filesystem>

#include "rt/db/db.h"
#include "rt/sys/paths.h"
#include "rt/ui/browse.h"
#include "rt/ui/recordeditor.h"

namespace rt::ui::test {
namespace {

TEST_F(ProgramTexts, ApplicationBrowseOverTheSelectedWorkArea) {
  // The process number keeps parallel runs out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("rt_ui_appbrowse_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The start directory is shared by the whole process, so the old one is kept and put back at the
  // end.
  const auto oldStart = rt::sys::startDirectory();
  rt::sys::setStartDirectory(dir);
  rt::db::installLanguage();
  rt::lang::evaluate(Text("DbCreate(\"faelle\", {{\"NAME\", \"C\", 12, 0}})"));
  rt::lang::evaluate(Text("DbUseArea(.T., , \"faelle\")"));
  for (const char* n : {"Abel", "Bauer", "Claus", "Dreher", "Ernst", "Fuchs", "Graf"}) {
    rt::lang::evaluate(Text("DbAppend()"));
    // A frame for each pass: the name reaches the text as a variable and needs no quoting.
    rt::lang::PrivateFrame f;
    f.declare("cName", Value(n));
    rt::lang::evaluate(Text("FieldPut(1, cName)"));
  }
  rt::lang::evaluate(Text("DbGoTop()"));
  {
    auto dlg = makeCreated<Dialog>(nullptr, nullptr, Point{0, 0}, Size{400, 300});
    rt::lang::PrivateFrame frame;
    frame.declare("oDA", Value(ObjectPtr(dlg->drawingArea())));
    auto b = rt::lang::evaluate(Text("AppBrowseNew(oDA, {0, 0}, {300, 100})")).as<AppBrowse>();
    ASSERT_TRUE(b);
    // A height of 100 would hold five rows of 20; three of them are left for records, and the
    // steps below count on that.
    b->rowHeight = 20;
    b->addField(Text("NAME"), Text("Name"), 12);
    b->create();
    b->forceStable();
    ASSERT_EQ(b->rowCount(), 3);
    EXPECT_EQ(allTrim(b->cellText(3, 1)), Text("Claus"));
    // A page is three rows: from record 1 to 4, then three single steps to 7, the last of the
    // seven appended. The next step has to fail.
    b->pageDown();
    b->down();
    b->down();
    b->down();
    EXPECT_EQ(rt::lang::evaluate(Text("RecNo()")).num(), 7);
    EXPECT_FALSE(b->down());
    EXPECT_TRUE(b->hitBottom());
    EXPECT_EQ(rt::lang::evaluate(Text("RecNo()")).num(), 7);  // not left on the end-of-file record
    b->handleEvent(ev::Keyboard, Value(key::Enter), {});
    EXPECT_EQ(nextAppEvent(), ev::ItemSelected);  // what the system's search loop waits for
    clearAppEvents();
    dlg->destroy();
  }
  {
    // The record editor: keys queued before its loop runs edit the first record, PgDn writes
    // it back and moves on, Esc ends the loop and writes the second record.
    rt::lang::evaluate(Text("DbGoTop()"));
    auto ed = std::make_shared<RecordEditor>(nullptr, Point{20, 20});
    ed->create();
    auto name = ed->entries().at(0);
    EXPECT_EQ(allTrim(name->text()), Text("Abel"));
    // End, Backspace and '!' turn "Abel" into "Abe!".
    for (int k : {int(key::End), int(key::Backspace), int('!')}) postAppEvent(ev::Keyboard, Value(k), {}, name);
    postAppEvent(ev::Keyboard, Value(key::PgDn), {}, name);
    // The same entry object now shows the second record, where Home and 'Z' turn "Bauer" into
    // "ZBauer".
    for (int k : {int(key::Home), int('Z')}) postAppEvent(ev::Keyboard, Value(k), {}, name);
    postAppEvent(ev::Keyboard, Value(key::Esc), {}, name);
    // Runs the editor's loop until Esc. The keys have to be queued before this call, because the
    // test gets control back only when the loop ends.
    ed->display();
    ed->destroy();
    EXPECT_EQ(rt::lang::evaluate(Text("RecNo()")).num(), 2);
    EXPECT_EQ(allTrim(rt::lang::evaluate(Text("FieldGet(1)")).text()), Text("ZBauer"));
    rt::lang::evaluate(Text("DbGoTop()"));
    EXPECT_EQ(allTrim(rt::lang::evaluate(Text("FieldGet(1)")).text()), Text("Abe!"));
  }
  // Closed before the directory goes, since some systems refuse to delete open files.
  rt::lang::evaluate(Text("DbCloseAll()"));
  rt::sys::setStartDirectory(oldStart);
  std::filesystem::remove_all(dir);
}

// A table with more fields than one column of the editor holds on the desktop (the settings have
// 25 on a 1024 x 768 screen): every entry stands inside the editor, above its buttons, beside no
// other, and the editor stays on the desktop; typing reaches the last field.
TEST_F(ProgramTexts, TheRecordEditorShowsEveryField) {
  const auto dir = std::filesystem::temp_directory_path() / ("rt_ui_appedit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto oldStart = rt::sys::startDirectory();
  rt::sys::setStartDirectory(dir);
  rt::db::installLanguage();
  Text fields;
  // Gives {"F1", "C", 40, 0} up to {"F30", "C", 40, 0}; lTrim removes the blanks that str puts
  // before a number.
  for (int i = 1; i <= 30; ++i)
    fields = fields + (i > 1 ? Text(", ") : Text()) + Text("{\"F") + rt::lTrim(rt::str(Value(i))) + Text("\", \"C\", 40, 0}");
  rt::lang::evaluate(Text("DbCreate(\"viele\", {") + fields + Text("})"));
  rt::lang::evaluate(Text("DbUseArea(.T., , \"viele\")"));
  rt::lang::evaluate(Text("DbAppend()"));
  for (const Size desk : {Size{1024, 768}, Size{800, 600}}) {
    // Changes a shared setting; SetUp returns it to 800 x 600 for the next test.
    setDesktopSize(desk.w, desk.h);
    auto ed = std::make_shared<RecordEditor>(nullptr, Point{20, 20});
    ed->create();
    ASSERT_EQ(ed->entries().size(), 30u);
    const Point at = ed->desktopPos();
    const Size outer = ed->currentSize(), inside = ed->drawingArea()->currentSize();
    EXPECT_GE(at.x, 0);
    EXPECT_GE(at.y, 0);
    EXPECT_LE(at.x + outer.w, desk.w);
    EXPECT_LE(at.y + outer.h, desk.h);
    std::vector<std::pair<Point, Size>> seen;
    for (const auto& e : ed->entries()) {
      const Point p = e->currentPos();
      const Size s = e->currentSize();
      EXPECT_GE(p.x, 0);
      // Positions count from the bottom edge, so a y of 34 or more keeps an entry above the strip
      // with the buttons.
      EXPECT_GE(p.y, 34) << "behind the buttons";
      EXPECT_LE(p.x + s.w, inside.w);
      EXPECT_LE(p.y + s.h, inside.h);
      // Two rectangles overlap when their ranges overlap in both x and y. The comparisons are
      // strict, so entries may touch: one ending at 25 and one starting at 25 pass. Looking at
      // earlier entries alone tests each pair once.
      for (const auto& [q, t] : seen)
        EXPECT_FALSE(p.x < q.x + t.w && q.x < p.x + s.w && p.y < q.y + t.h && q.y < p.y + s.h) << "entries overlap";
      seen.push_back({p, s});
    }
    // Typing is tried on the larger desktop. Esc ends the loop and writes the record, so FieldGet
    // reads the letter from the table and not from the entry.
    if (desk.w == 1024) {
      auto last = ed->entries().back();
      for (int k : {int('Z'), int(key::Esc)}) postAppEvent(ev::Keyboard, Value(k), {}, last);
      ed->display();
      EXPECT_EQ(allTrim(rt::lang::evaluate(Text("FieldGet(30)")).text()), Text("Z"));
    }
    ed->destroy();
  }
  rt::lang::evaluate(Text("DbCloseAll()"));
  rt::sys::setStartDirectory(oldStart);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt::ui::test
