/*
 * Checks how HiliteSle and DeHiliteSle treat an entry field: its colours, the Home key placed in
 * the event queue, and the notes of the entry in the variable oFocSle and the form's member
 * oFocLFSle. A real dialog with one entry is built for each test, while Fields and Form stand in
 * for the work area and the case form. Key and focus events wait in a queue, so a test calls drain
 * before it looks at their effect.
 */
#include "startup/hilitesle.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace sv::startup {
namespace {

using rt::Args;
using rt::Value;
using rt::ui::Point;
using rt::ui::Size;

// The selected work area, as far as HiliteSle asks: which names are fields.
class Fields final : public rt::lang::FieldAccess {
 public:
  int selectedArea() override { return 1; }
  void selectArea(int) override {}
  int areaOf(const Value&) override { return 1; }
  // Answers for area 0 only, although selectedArea reports 1, so a lookup that passes the area
  // number finds no field.
  bool hasField(int area, std::string_view name) override {
    return area == 0 && (rt::namesEqual(name, "betrag") || rt::namesEqual(name, "name1"));
  }
  bool getField(int, std::string_view, Value&) override { return false; }
  void putField(int, std::string_view, const Value&) override {}
  char fieldType(int, std::string_view) override { return 0; }
};

// The case form: only its member oFocLFSle matters here.
class Form final : public rt::Object {
 public:
  static const rt::ClassInfo& info() {
    // Made once on first use and not freed, so the reference handed out stays valid until the
    // program ends.
    static rt::ClassInfo* c = [] {
      auto* i = new rt::ClassInfo("DialogFF", &rt::Object::staticClassInfo());
      // Registering the member under its name lets code that knows just an rt::Object reach it.
      i->field<Form>("oFocLFSle", &Form::oFocLFSle);
      return i;
    }();
    return *c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
  Value oFocLFSle;
};

class Hilite : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::sys::setClock(std::make_shared<rt::sys::FakeClock>());
    rt::ui::clearAppEvents();
    // Kept for TearDown, because fields_ dies with the fixture and the runtime must not hold a
    // pointer to it afterwards.
    previous_ = rt::lang::fieldAccess();
    rt::lang::setFieldAccess(&fields_);
    registerHiliteFunctions();
    dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, Point{10, 10}, Size{300, 200});
    entry = rt::ui::make<rt::ui::Sle>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{150, 24});
    entry->create();
    entry->setData(Value("Hausmann"));
  }
  void TearDown() override {
    rt::lang::setFieldAccess(previous_);
    dlg->destroy();
    // Handles what destroying the dialog left behind, before the queue is cleared for the next
    // test.
    rt::ui::processQtEvents();
    rt::ui::clearAppEvents();
    rt::sys::setClock(nullptr);
  }
  void drain() {
    // Qt's events go first, since they can add to the application queue; the loop also takes
    // events that a dispatch adds.
    rt::ui::processQtEvents();
    while (rt::ui::pendingAppEvents() > 0) rt::ui::dispatchAppEvent(rt::ui::appEvent());
  }

  Fields fields_;
  rt::lang::FieldAccess* previous_ = nullptr;
  std::shared_ptr<rt::ui::Dialog> dlg;
  std::shared_ptr<rt::ui::Sle> entry;
};

TEST_F(Hilite, ColoursAndTheCursorAtTheStart) {
  rt::ui::setAppFocus(entry);
  // Empties the queue of focus events, so that the next event found is the one HiliteSle posts.
  drain();
  // Puts the cursor behind the eight characters of "Hausmann", so that a move to the start can be
  // seen.
  entry->setMarked({9, 9});
  rt::lang::PrivateFrame frame;
  frame.declare("oE", Value(entry));
  rt::lang::evaluate(rt::Text("HiliteSle(oE)"));
  EXPECT_EQ(entry->presParam(rt::ui::pp::Fg).num(), 1);
  EXPECT_EQ(entry->presParam(rt::ui::pp::Bg).num(), 7);
  Value mp1, mp2;
  rt::ObjectPtr to;
  // This looks at the event without removing it; the drain below delivers it and moves the mark
  // from 9 to 1.
  ASSERT_EQ(rt::ui::nextAppEvent(&mp1, &mp2, &to), rt::ui::ev::Keyboard);
  EXPECT_EQ(mp1.num(), rt::ui::key::Home);
  EXPECT_EQ(to, entry);
  drain();
  EXPECT_EQ(entry->queryMarked(), (rt::ui::Mark{1, 1}));

  rt::lang::evaluate(rt::Text("DeHiliteSle(oE)"));
  EXPECT_EQ(entry->presParam(rt::ui::pp::Fg).num(), 1);
  EXPECT_EQ(entry->presParam(rt::ui::pp::Bg).num(), 0);
  EXPECT_EQ(rt::ui::pendingAppEvents(), 0u);
}

TEST_F(Hilite, RecordsTheFocusedEntryAndTheLastFieldEntry) {
  auto form = std::make_shared<Form>();
  auto earlier = rt::ui::makeCreated<rt::ui::Sle>(dlg->drawingArea(), nullptr, Point{10, 50}, Size{150, 24});
  struct Case {
    Value cargo;
    bool recorded;
  } cases[] = {
      {Value("betrag"), true},      {Value("name1     "), true},  // a description's padded name
      {Value("&b_g"), true},        {Value("&b_x"), false},       // a variable holding a field name
      {Value("ort"), false},        {Value(""), false},
      {Value(12), false},           {Value(), false},
  };
  // A name counts after its padding is dropped, and a leading & means the variable that holds the
  // name: "&b_g" leads to "betrag", a field, but "&b_x" to "bemerkung", which is none. Numbers and
  // nil are passed over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cargo.debugString());
    rt::lang::PrivateFrame frame;
    frame.declare("oFocSle", Value());
    frame.declare("oBest", Value(form));
    frame.declare("b_g", Value("betrag"));
    frame.declare("b_x", Value("bemerkung"));
    // Set anew in each round, so an entry that is not recorded shows as the earlier one left in
    // place.
    form->oFocLFSle = Value(earlier);
    entry->cargo = c.cargo;
    rt::ui::setAppFocus(entry);
    HiliteSle(entry);
    // The focused entry is noted whatever its cargo holds.
    EXPECT_EQ(rt::lang::getVariable("oFocSle").object(), entry);
    EXPECT_EQ(form->oFocLFSle.object(), c.recorded ? rt::ObjectPtr(entry) : rt::ObjectPtr(earlier));
    drain();
  }
}

TEST_F(Hilite, WithoutTheCaseWindowsVariablesOnlyTheColoursChange) {
  // The cargo names a real field, so just the missing variables can keep the entry from being
  // recorded.
  entry->cargo = Value("betrag");
  rt::ui::setAppFocus(entry);
  HiliteSle(entry);
  EXPECT_FALSE(rt::lang::variableExists("oFocSle"));
  EXPECT_EQ(entry->presParam(rt::ui::pp::Bg).num(), 7);
}

}  // namespace
}  // namespace sv::startup
