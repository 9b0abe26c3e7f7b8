// The order control driven by a scripted user over the shipped s_kont: entries read-only but the
// last, the keys in and outside the multi-line fields, what F10 and Esc write, the summary
// following record moves and the block moves, the policy sheet on the order's first policy.
#include <algorithm>
#include <map>
#include <functional>

#include "../printing/sheetfixture.h"
#include "../support/scripted_user.h"
#include "descriptions/textsources.h"
#include "dialogs/ozdialogv.h"
#include "invoices/kontrolle.h"
#include "startup/texthelpers.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using sv::dialogs::OZDialog;

// The control runs its own event loop inside run(), so a test first queues its steps with script()
// and collects what it sees in local variables; most checks wait until run() has returned.
class ControlTest : public SheetTest, public ScriptedUser {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    using sv::descriptions::Half;
    const auto r = sv::descriptions::rebuildDescriptions({std::string(sv::descriptions::shippedSource(Half::Screens)),
                                                          std::string(sv::descriptions::shippedSource(Half::Sheets))});
    ASSERT_TRUE(r.ok);
    sv::startup::EUROV();
    caller = OZDialog::make({.pos = ui::Point{5, 30}, .size = ui::Size{600, 400}});
    caller->create();
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    // The numbers form blocks by their first character once padded to six places: blank for 1233
    // to 1235, then 2, 3 and 5. No order begins with 4 or 9, which the block cases further down
    // rely on.
    for (int nr : {1233, 1234, 1235, 250000, 300001, 300500, 500000}) {
      const std::uint32_t rec = add(1, {{"auftrnr", Value(nr)}, {"name", Value(Text::fromUtf8("Fall " + std::to_string(nr)))}});
      records[nr] = rec;
      // The amount is the order number divided by 100, so 1234 gets 12.34 and no two orders share
      // a summary; comparing summaries therefore tells which order is shown.
      line(nr, nr / 100.0);
    }
    area(1).goTo(records[1234]);
  }
  // The script ends first, then the windows go, and the event queue is emptied after them, so that
  // nothing queued for a destroyed window is left for the next test.
  void TearDown() override {
    endScript();
    for (auto& w : ui::appDesktop()->childList()) w->destroy();
    ui::clearAppEvents();
    SheetTest::TearDown();
  }

  // The variable b_g names the amount field, so the row lands where the running installation keeps
  // its amounts. With kennz "1" and rn "0" the amount counts towards the main invoice.
  void line(int order, double amount) {
    add(3, {{"auftrnr", Value(order)}, {"kennz", Value("1")}, {"rn", Value("0")}, {text(var("b_g")), Value(amount)}});
  }
  bool run() { return sv::invoices::AuftrKontrolle(Value(Text("  1234")), Value(rt::ObjectPtr(caller->drawingArea()))); }

  // The dialog's parts while it runs.
  static std::shared_ptr<sv::dialogs::DialogFF> form() {
    return rt::lang::getVariable("oEdit").as<sv::dialogs::DialogFF>();
  }
  static std::shared_ptr<OZDialog> dialog() {
    return rt::lang::getVariable("oKODA").as<ui::Window>()->cargo.as<OZDialog>();
  }
  // Counts from 1: field 1 is the memo that is written to notiz, field 2 shows the summary.
  static std::shared_ptr<ui::Mle> field(int n) {
    return form()->MultiZeile.arr().at(static_cast<std::size_t>(n - 1)).as<ui::Mle>();
  }
  static std::string shown() { return field(2)->editBuffer().text().toUtf8(); }
  // The expected text comes from KontrRech itself, with the number padded to six places (1234
  // becomes "  1234"). It reflects the tables at the moment of the call, so tests that add rows
  // must choose when to call it.
  static std::string summaryOf(int order) {
    return rt::trim(sv::invoices::KontrRech(sv::startup::StrX(Value(order), 6, 0))).toUtf8();
  }
  static std::shared_ptr<ui::Sle> entry(const char* cargo) {
    return sv::dialogs::DialogFF::XbpObjekt(form()->SingleZeile, Value(cargo)).as<ui::Sle>();
  }
  double current() { return num(1, "auftrnr"); }

  std::shared_ptr<OZDialog> caller;
  std::map<int, std::uint32_t> records;
};

TEST_F(ControlTest, OpensOnTheOrderWithItsSummaryAndOnlyTheLastEntryEditable) {
  std::vector<bool> editable;
  std::string title, summary, memoCargo;
  script({[&] {
            title = dialog()->title().toUtf8();
            for (const Value& e : form()->SingleZeile.arr()) editable.push_back(e.as<ui::Sle>()->editable);
            summary = shown();
            ui::setAppFocus(field(2));
          },
          pressing(key::Esc)});
  EXPECT_TRUE(run());
  EXPECT_EQ(title, "A U F T R A G S  -  K O N T R O L L E");
  ASSERT_EQ(editable.size(), 10u);
  // One editable entry in all, and the next check finds it at the end, so the other nine must be
  // read-only.
  EXPECT_EQ(std::count(editable.begin(), editable.end(), true), 1);
  EXPECT_TRUE(editable.back()) << "the telephone";
  EXPECT_EQ(summary, summaryOf(1234));
  EXPECT_NE(summary.find("     12.34"), std::string::npos);
  // What the control set up for itself has to be gone after it returns: its variable, its form
  // among area 1's clients, and any change of the selected area.
  EXPECT_FALSE(rt::lang::variableExists("cKonto"));
  for (const rt::ObjectPtr& o : area(1).clients())
    EXPECT_FALSE(std::dynamic_pointer_cast<sv::invoices::KontFF>(o)) << "the form left area 1's clients";
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

TEST_F(ControlTest, F10WritesTelephoneAndMemoEscAnsweredNoWritesNothing) {
  script({[] { ui::setAppFocus(entry("ansp_telp")); }, typing("0815"), [] { ui::setAppFocus(field(1)); },
          typing("Eiche"), pressing(key::F10)});
  run();
  EXPECT_EQ(rt::trim(get(1, "ansp_telp").text()).toUtf8(), "0815");
  EXPECT_NE(get(1, "notiz").text().toUtf8().find("Eiche"), std::string::npos);

  // The answer is queued before the second run. An empty answer list afterwards proves that the
  // question was put, so the missing "Buche" comes from the No and not from a dialog that closed
  // unasked.
  boxes->answer(rt::ui::mb::AnsNo);
  script({[] { ui::setAppFocus(field(1)); }, typing("Buche"), pressing(key::Esc)});
  run();
  EXPECT_TRUE(boxes->answers.empty()) << "Esc over the typing asks";
  EXPECT_EQ(get(1, "notiz").text().toUtf8().find("Buche"), std::string::npos);
}

TEST_F(ControlTest, AltGAndF1StayInAMultiLineFieldEscAndF10CloseFromThere) {
  int sheets = 0, notes = 0;
  rt::lang::registerFunction("BlattDRG", [&](rt::Args&) { return ++sheets, Value(); });
  rt::lang::registerFunction("Modaldialog", [&](rt::Args&) { return ++notes, Value(Text()); });
  // The order needs a policy here: without one Alt+G prints nothing anyway, and the zero count of
  // sheets would prove nothing about the multi-line fields.
  add(2, {{"auftrnr", Value(1234)}, {"name1", Value("Kasse")}});
  for (int n : {1, 2}) {
    script({[n] { ui::setAppFocus(field(n)); }, pressing(key::alt('G')), pressing(key::F1),
            pressing(n == 1 ? key::Esc : key::F10)});
    run();
  }
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(notes, 0);
  script({[] { ui::setAppFocus(entry("ansp_telp")); }, pressing(key::alt('G')), pressing(key::F1), pressing(key::Esc)});
  run();
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(notes, 1);
}

TEST_F(ControlTest, AltGPrintsThePolicySheetOnTheOrdersFirstPolicyAndSoundsWithoutOne) {
  Value printed;
  rt::lang::registerFunction("BlattDRG", [&](rt::Args& a) {
    printed = Value::array({a[0], Value(num(2, "auftrnr")), get(2, "name1")});
    return Value();
  });
  for (const char* name : {"Erste", "Zweite"}) add(2, {{"auftrnr", Value(1234)}, {"name1", Value(name)}});
  add(2, {{"auftrnr", Value(1235)}, {"name1", Value("Nachbar")}});
  script({[] { ui::setAppFocus(entry("ansp_telp")); }, pressing(key::alt('G')), pressing(key::Esc)});
  run();
  ASSERT_TRUE(printed.isArray());
  EXPECT_EQ(text(printed.arr()[0]), "Bl_v");
  EXPECT_EQ(printed.arr()[1].num(), 1234);
  EXPECT_EQ(rt::trim(printed.arr()[2].text()).toUtf8(), "Erste");

  printed = Value();
  // run() still passes "  1234", an order that has policies, so the nil result depends on area 1
  // standing on 1233.
  area(1).goTo(records[1233]);
  script({[] { ui::setAppFocus(entry("ansp_telp")); }, pressing(key::alt('G')), pressing(key::Esc)});
  run();
  EXPECT_TRUE(printed.isNil()) << "no policy: nothing printed";
}

TEST_F(ControlTest, MovesSeeksAndSkipsByZeroRefreshTheSummaryGoTopAndBottomDoNot) {
  std::vector<std::string> seen;
  std::string before1235, before1234;
  const auto look = [&] { seen.push_back(shown()); };
  script({[&] {
            // Both expected texts are taken before any move and before the extra row is added, so
            // before1234 holds the 12.34 state that the third and fourth looks must still show.
            before1235 = summaryOf(1235);
            before1234 = summaryOf(1234);
            area(1).seek(Value(Text("  1235")));
            look();
            area(1).skip(-1);
            look();
            area(1).goTop();
            look();
            area(1).goBottom();
            look();
            area(1).goTo(records[1234]);
            line(1234, 1000);  // as another workstation adds it
            // A skip by zero stays on the record but refreshes the summary, which brings in the
            // added 1000: 12.34 becomes 1012.34. The last expectation confirms that the text
            // really changed.
            area(1).skip(0);
            look();
          },
          pressing(key::Esc)});
  run();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], before1235);
  EXPECT_EQ(seen[1], before1234);
  EXPECT_EQ(seen[2], seen[1]) << "go top";
  EXPECT_EQ(seen[3], seen[1]) << "go bottom";
  EXPECT_EQ(seen[4], summaryOf(1234));
  EXPECT_NE(seen[4], seen[1]);
}

struct BlockCase {
  const char* name;
  const char* text;  // the program text run through oEdit
  int order;         // the order reached
};
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
class BlockTest : public ControlTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockTest, EndsOnTheOrderWithItsSummary) {
  const BlockCase& c = GetParam();
  std::string summary;
  script({[&] {
            // The text is evaluated as program code while the control runs, because oEdit has to
            // be a live variable for the method call to find the form.
            rt::lang::evaluate(Text(c.text));
            summary = shown();
          },
          pressing(key::Esc)});
  run();
  EXPECT_EQ(current(), c.order);
  EXPECT_EQ(summary, summaryOf(c.order));
}

// Start means the lowest order with the same first character, end the highest: '300500' leads to
// 300001, '  1233' to 1235. For an empty block the start falls to the next order above ('400000'
// to 500000) and the end to the last one below (300500, or 500000 for '900000').
INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockTest,
    ::testing::Values(BlockCase{"start3", "oEdit:ZumBlockAnfang('300500')", 300001},
                      BlockCase{"end3", "oEdit:ZumBlockEnde('300001')", 300500},
                      BlockCase{"startBlank", "oEdit:ZumBlockAnfang('  1235')", 1233},
                      BlockCase{"endBlank", "oEdit:ZumBlockEnde('  1233')", 1235},
                      BlockCase{"startEmptyBlock", "oEdit:ZumBlockAnfang('400000')", 500000},
                      BlockCase{"endEmptyBlock", "oEdit:ZumBlockEnde('400000')", 300500},
                      BlockCase{"endAtTheEnd", "oEdit:ZumBlockEnde('900000')", 500000}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace svtest
