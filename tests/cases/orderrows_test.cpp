// The shipped rows of s_best for new, copied and deleted orders and the export, pressed as a user
// presses them in a case window built from the shipped description of a new installation.
#include "casewindow.h"
#include "descriptions/textsources.h"
#include "rt/ui/controls.h"

namespace svtest {
namespace {

// Drives the push buttons of a case window by caption and checks the tip text, work area 1 and the
// export table after them. The fixture stores one case with one policy, rebuilds the screen
// descriptions, then opens the window, which needs all of these in place. onScreen keeps that
// case's record number, so the test can return to it after a button has moved work area 1 to
// another record.
class OrderRowsTest : public CaseWindowTest {
 protected:
  void SetUp() override {
    CaseWindowTest::SetUp();
    onScreen = add(1, {{"auftrnr", Value(1234)}, {"name", Value("Amsel")}, {"ansp_name", Value("Fink")}});
    add(2, {{"auftrnr", Value(1234)}, {"name1", Value("Versicherung")}, {"pol_betreu", Value(1234.5)}});
    const auto made = sv::descriptions::rebuildDescriptions(
        {std::string(sv::descriptions::shippedSource(sv::descriptions::Half::Screens)), std::nullopt});
    ASSERT_TRUE(made.ok);
    if (!rt::lang::functionExists("IndexOrd"))
      rt::lang::registerFunction("IndexOrd", [](rt::Args&) { return Value(rt::db::areas().current().ordNumber()); });
    // The case window declares the export's lists; its build-time rows fill them.
    for (const char* list : {"aF1a", "aF1b", "aF2", "aF3"}) rt::lang::declarePublic(list, Value());
    for (const char* number : {"cStringN", "cStringK"}) rt::lang::declarePublic(number, Value(rt::space(6)));
    area(1).goTo(onScreen);
    openWindow();
    sv::dialogs::test::runPendingEvents();
  }
  void press(const char* caption) {
    // The caption must match exactly, with its "~" where it has one. A failed assertion leaves
    // only this helper, and the test goes on.
    auto b = find(oBEDA, caption);
    ASSERT_TRUE(b) << caption;
    rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, b);
    sv::dialogs::test::runPendingEvents();
  }
  // Depth first: a child is tested before its own children, and the first match in child order
  // wins; null when nothing matches.
  static rt::ui::WindowPtr find(const rt::ui::WindowPtr& w, const char* caption) {
    for (const auto& c : w->childList()) {
      if (auto b = std::dynamic_pointer_cast<rt::ui::PushButton>(c))
        if (b->caption().isText() && b->caption().text().toUtf8() == caption) return b;
      if (auto found = find(c, caption)) return found;
    }
    return nullptr;
  }
  std::uint32_t onScreen = 0;
};

TEST_F(OrderRowsTest, NewCopyExportAndDeleteFromTheirButtons) {
  const auto size = [](const char* list) { return rt::lang::getVariable(list).arr().size(); };
  EXPECT_EQ(size("aF1a"), 17u);
  EXPECT_EQ(size("aF1b"), 16u);
  EXPECT_EQ(size("aF2"), 19u);
  EXPECT_EQ(size("aF3"), 6u);

  type("cStringN", "4711");
  press("Neu");
  // The number is padded to six places, so "4711" shows two blanks after the separating one.
  EXPECT_EQ(form->tipText().toUtf8(), "Neue Auftrag-Nr.:   4711 angelegt.");
  EXPECT_EQ(num(1, "auftrnr"), 4711);

  // Neu left the area on 4711; without this the empty new case would be the one copied.
  area(1).goTo(onScreen);
  type("cStringK", "4712");
  press("Kop~ieren");
  EXPECT_EQ(form->tipText().toUtf8(), "Auf neue Auftrag-Nr.:   4712 kopiert.");
  EXPECT_EQ(num(1, "auftrnr"), 4712);

  area(1).goTo(onScreen);
  press("Exp~ort");
  rt::db::AreaGuard g(40);
  rt::db::useArea(false, "", (data() / "Fexport.dbf").string(), "fx", false);
  ASSERT_EQ(area(40).lastRec(), 1u);
  const auto field = [&](const char* f) { return rt::trim(area(40).fieldGet(area(40).fieldPos(f)).text()).toUtf8(); };
  EXPECT_EQ(field("VNAME"), "Amsel");
  EXPECT_EQ(field("ANAME"), "Fink");
  EXPECT_EQ(field("FNAME1"), "Versicherung");
  // The trim takes trailing blanks only: 1234.5 arrives as ten characters with two decimals.
  EXPECT_EQ(field("FPOLBETRAG"), "   1234.50");
  area(40).close();

  // Set before the press, because the question comes up while press is still running the events.
  boxes->answer(rt::ui::mb::AnsYes);
  rt::db::areas().select(1);
  area(1).goTo(onScreen);
  press("~Löschen");
  // A deleted record is only marked, so its number still reaches it.
  area(1).goTo(onScreen);
  EXPECT_TRUE(area(1).deleted());
}

}  // namespace
}  // namespace svtest
