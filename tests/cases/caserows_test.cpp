// The shipped rows of s_best that start the search, the spouse and client functions and the
// lookups, on a new installation: pressed as a user presses them, in a case window built from the
// shipped description.
#include "casewindow.h"
#include "descriptions/textsources.h"
#include "rt/ui/controls.h"
#include "streets.h"

namespace svtest {
namespace {

namespace key = rt::ui::key;
namespace mb = rt::ui::mb;

class CaseRowsTest : public CaseWindowTest {
 protected:
  void SetUp() override {
    CaseWindowTest::SetUp();
    meier = add(1, {{"auftrnr", Value(123)}, {"anrede", Value("Herr")}, {"name", Value("Meier")},
                    {"strasse", Value("Hauptstr 1")}, {"plz_ort", Value("Essen")}, {"ansp_name", Value("Schulz")},
                    {"ansp_vname", Value("Anna")}, {"ansp_bez", Value("Ehefrau")}});
    other = add(1, {{"auftrnr", Value(200)}, {"name", Value("Zander")}});
    add(5, {{"verskz", Value("AOK01")}, {"name1", Value("AOK")}});
    // The shipped descriptions, as sorvanta-setup writes them.
    const auto made = sv::descriptions::rebuildDescriptions(
        {std::string(sv::descriptions::shippedSource(sv::descriptions::Half::Screens)), std::nullopt});
    ASSERT_TRUE(made.ok);
    // The case window's build-time rows name IndexOrd, which the case window's issue registers.
    if (!rt::lang::functionExists("IndexOrd"))
      rt::lang::registerFunction("IndexOrd", [](rt::Args&) { return Value(rt::db::areas().current().ordNumber()); });
    area(1).goTo(other);
    openWindow();
    sv::dialogs::test::runPendingEvents();
  }
  // The button of the case window (or of the dialog on top) with this caption, pressed.
  void press(const char* caption, const rt::ui::WindowPtr& in = nullptr) {
    auto b = find(in ? in : rt::ui::WindowPtr(oBEDA), caption);
    ASSERT_TRUE(b) << caption;
    rt::ui::postAppEvent(rt::ui::ev::Activate, {}, {}, b);
    sv::dialogs::test::runPendingEvents();
  }
  static rt::ui::WindowPtr find(const rt::ui::WindowPtr& w, const char* caption) {
    for (const auto& c : w->childList()) {
      if (auto b = std::dynamic_pointer_cast<rt::ui::PushButton>(c))
        if (b->caption().isText() && b->caption().text().toUtf8() == caption) return b;
      if (auto found = find(c, caption)) return found;
    }
    return nullptr;
  }
  std::string text(const char* field) { return rt::rTrim(get(1, field).text()).toUtf8(); }
  std::uint32_t meier = 0, other = 0;
};

TEST_F(CaseRowsTest, TheSearchButtonsRunTheSearchAndShowItsMessage) {
  type("cStringS", "123");
  press("suche Nr.");
  EXPECT_EQ(area(1).recNo(), meier);
  EXPECT_EQ(form->tipText().toUtf8(), "Auftrag gefunden.");

  type("cStringF", "zan");
  script({pressing(key::Enter)});
  press("Verstorbene");
  EXPECT_EQ(area(1).recNo(), other);
  EXPECT_EQ(area(1).ordNumber(), 2);
  EXPECT_EQ(form->tipText().toUtf8(), "Auftrag gefunden.");
  EXPECT_TRUE(steps.empty());
}

TEST_F(CaseRowsTest, LeavingAChangedStreetFillsInThePostcode) {
  makeStreetTable(data(), "Essen", "xessen", {{"Hauptstr", "2", "   1      39", "45128"}});
  area(1).goTo(meier);
  sv::dialogs::test::runPendingEvents();
  auto street = entry("strasse");
  ASSERT_TRUE(street);
  focus("strasse");
  for (const char c : std::string("Hauptstr 7")) rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(int(c)), {}, street);
  sv::dialogs::test::runPendingEvents();
  focus("name");  // leaving the entry runs its killer
  EXPECT_EQ(text("strasse"), "Hauptstr 7");
  EXPECT_EQ(text("plz_ort"), "45128 Essen");
  EXPECT_EQ(rt::rTrim(entry("plz_ort")->text()).toUtf8(), "45128 Essen");
  EXPECT_TRUE(area(1).lockList().empty());
}

TEST_F(CaseRowsTest, TheSpouseDialogFromTheCaseWindowAndItsButtons) {
  area(1).goTo(meier);
  sv::dialogs::test::runPendingEvents();
  std::string vname, title;
  boxes->answer(mb::AnsNo);  // "Ehepartner füllen": from the deceased
  script({[&] {
            auto dlg = topDialog();
            title = dlg->title().toUtf8();
            if (auto e = std::dynamic_pointer_cast<rt::ui::Sle>(rt::ui::appFocus())) vname = e->text().toUtf8();
            press("Ehepartner füllen", dlg->drawingArea());
          },
          pressing(key::Esc)});
  press("Ehe-~Partner ...");
  EXPECT_EQ(title, "Ehe-Partner :");
  EXPECT_EQ(text("eh_name"), "Meier");
  EXPECT_EQ(text("eh_vname"), "Anna");  // the prefill: the client is the wife
  EXPECT_EQ(text("eh_anr"), "Frau");     // the button's No: the spouse of a Herr
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Ehepartner ändern");
  EXPECT_TRUE(steps.empty());

  // The client from the spouse, behind its question.
  boxes->answer(mb::AnsYes);
  press("Auftragg. = Ehep.");
  EXPECT_EQ(text("ansp_vname"), "Anna");
  EXPECT_EQ(text("ansp_name"), "Meier");
  EXPECT_EQ(rt::rTrim(entry("ansp_name")->text()).toUtf8(), "Meier");
}

TEST_F(CaseRowsTest, TheAddressBookButtonWritesTheKeyIntoGkz) {
  area(1).goTo(meier);
  script({pressing(key::Enter)});
  press("Adressen ~wählen");
  EXPECT_EQ(text("gkz"), "AOK01");
  EXPECT_EQ(rt::rTrim(entry("gkz")->text()).toUtf8(), "AOK01");
  EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace svtest
