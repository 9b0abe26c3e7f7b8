// Spouse and client data: Ehe's prefill, the spouse dialog's keys, the copies behind their
// questions, the address lines; on a new installation with the case window's form.
#include "cases/ehe.h"
#include "casewindow.h"
#include "rt/ui/controls.h"
#include "startup/ombra_mainx.h"

namespace svtest {
namespace {

namespace key = rt::ui::key;
namespace mb = rt::ui::mb;

// Runs the spouse and client functions against one case in an open case window. A test puts the
// record into a known state with set(), queues user steps or box answers, calls Ehe or evaluates a
// call by name, and reads the stored fields back with text(). The lock counter shows whether a
// call tried to lock the record at all.
class EheTest : public CaseWindowTest {
 protected:
  // The order matters: s_best must be written before openWindow() builds the form from it, and the
  // case must be the current record by then. The probe comes last, so that locks counts nothing
  // from the setup.
  void SetUp() override {
    CaseWindowTest::SetUp();
    rt::lang::declarePublic("cRan", Value());
    // openWindow() builds only rows 1 to 499, so these rows from 500 on stay out of the case
    // window and serve the spouse dialog. The button's text is code that copies the stored
    // eh_vname into cRan, which lets a test see what the record held when the button ran.
    describe({{.type = "C", .pos = 500, .name = "eh_vname", .len = 30, .spaf = 10, .zeif = 10, .brf = 150, .hof = 20},
              {.type = "C", .pos = 501, .name = "eh_name", .len = 30, .spaf = 10, .zeif = 40, .brf = 150, .hof = 20},
              {.type = "D", .pos = 502, .name = "eh_gebd", .len = 10, .spaf = 10, .zeif = 70, .brf = 90, .hof = 20},
              {.type = "P", .pos = 510, .name = "Ehepartner", .spat = 200, .zeit = 10, .brt = 100, .hot = 25,
               .text = "cRan := 1->eh_vname"}});
    // No eh_ field is filled, so the case starts without a spouse.
    fall = add(1, {{"auftrnr", Value(123)}, {"anrede", Value("Herr")}, {"name", Value("Meier")},
                   {"vorname", Value("Otto")}, {"strasse", Value("Hauptstr 1")}, {"plz_ort", Value("45127 Essen")},
                   {"ansp_anr", Value("Frau")}, {"ansp_vname", Value("Anna")}, {"ansp_name", Value("Schulz")},
                   {"ansp_bez", Value("Tochter")}, {"ansp_str", Value("Ringweg 4")}, {"ansp_ort", Value("Bottrop")},
                   {"ansp_telp", Value("0201 1234")}});
    area(1).goTo(fall);
    openWindow();
    // The comparison adds 1 for "lock" and 0 for other attempts. Locks that set() takes directly
    // on the work area are not counted: the first prefill case expects 1 after two calls of set().
    sv::startup::setAttemptProbe([this](std::string_view what) { locks += what == "lock"; });
  }
  void TearDown() override {
    // The probe holds a pointer to this fixture, so it has to go before the fixture does.
    sv::startup::setAttemptProbe({});
    CaseWindowTest::TearDown();
  }
  // Writes to the current record of work area 1, which must be the case under test. The lock is
  // released again because the tests check afterwards that the called function left none. A failed
  // lock ends only this helper, not the calling test.
  void set(const Row& row) {
    rt::db::WorkArea& wa = area(1);
    ASSERT_TRUE(wa.rlock());
    for (const auto& [name, v] : row) wa.fieldPut(wa.fieldPos(name), v);
    wa.commit();
    wa.unlock();
  }
  // Trailing blanks are cut off, so an empty character field compares equal to "".
  std::string text(const char* field) { return rt::rTrim(get(1, field).text()).toUtf8(); }
  // Ehe returns only when its dialog's loop ends, so a script that closes the dialog must be
  // queued first.
  void ehe() {
    EXPECT_TRUE(sv::cases::Ehe(Value(rt::ObjectPtr(oBEDA)), Value(400), Value(300)));
    EXPECT_FALSE(area(1).isLocked(fall));
  }
  // The spouse dialog's window while its loop runs.
  static std::shared_ptr<sv::dialogs::OZDialog> spouseDialog() { return topDialog(); }
  static std::function<void()> closeButton() {
    // The dialog is looked up when the step runs, since it does not exist yet when the script is
    // put together.
    return [] { rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, spouseDialog()); };
  }
  // Typing into the entry that has the focus (the first spouse entry when the dialog opens).
  static std::function<void()> typeHere(const char* t) {
    // The text is copied into the step, which runs later. setData replaces the whole content of
    // the entry and leaves the record alone, so whether the text is stored depends on how the
    // dialog is left.
    return [s = std::string(t)] {
      if (auto e = std::dynamic_pointer_cast<rt::ui::Sle>(rt::ui::appFocus())) e->setData(Value(Text(s.c_str())));
      rt::ui::postAppEvent(rt::ui::ev::Null);
    };
  }

  std::uint32_t fall = 0;
  // Lock attempts since the test last set this to zero.
  int locks = 0;
};

// The prefill depends on eh_name being empty. It then takes surname and address from the deceased
// and clears the old birth name and birth date. The first name comes from the client only if the
// relationship is exactly "Ehemann" or the like: "ehefrau" in lower case leaves it empty, as
// "Sohn" does.
TEST_F(EheTest, EheFillsAnEmptySpouseFromTheDeceased) {
  struct Case {
    const char* what;
    Row before;
    const char* vname;  // eh_vname afterwards
    const char* spouse; // eh_name afterwards
  } cases[] = {
      {"client is the husband", {{"ansp_bez", Value("Ehemann")}}, "Anna", "Meier"},
      {"client is the son", {{"ansp_bez", Value("Sohn")}}, "", "Meier"},
      {"lower-case ehefrau", {{"ansp_bez", Value("ehefrau")}}, "", "Meier"},
      {"spouse already named", {{"ansp_bez", Value("Ehefrau")}, {"eh_name", Value("Kurz")}, {"eh_vname", Value("Eva")}},
       "Eva", "Kurz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set({{"eh_name", Value(Text())}, {"eh_vname", Value("alt")}, {"eh_gebn", Value("Gross")},
         {"eh_gebd", Value(date(1940, 1, 2))}, {"eh_str", Value(Text())}, {"eh_ort", Value(Text())}});
    set(c.before);
    std::string title;
    // The title can be read only while the loop runs. Leaving by the close button writes no
    // entries back, so the fields checked below hold what Ehe itself stored.
    script({[&] {
      title = spouseDialog()->title().toUtf8();
      closeButton()();
    }});
    ehe();
    EXPECT_EQ(title, "Ehe-Partner :");
    EXPECT_EQ(text("eh_vname"), c.vname);
    EXPECT_EQ(text("eh_name"), c.spouse);
    // Only the last case names eh_name, so only there is the prefill expected to stay away:
    // "Gross" and the date remain, the address stays empty and no lock is tried.
    const bool prefilled = c.before.count("eh_name") == 0;
    EXPECT_EQ(text("eh_gebn"), prefilled ? "" : "Gross");
    EXPECT_EQ(get(1, "eh_gebd").date().empty(), prefilled);
    EXPECT_EQ(text("eh_str"), prefilled ? "Hauptstr 1" : "");
    EXPECT_EQ(text("eh_ort"), prefilled ? "45127 Essen" : "");
    EXPECT_EQ(locks, prefilled ? 1 : 0);
    // The next case counts from zero again.
    locks = 0;
  }
}

TEST_F(EheTest, TheSpouseDialogWritesOnItsKeysButNotOnTheCloseButton) {
  struct Case {
    const char* what;
    std::function<void()> leave;
    const char* written;  // eh_vname afterwards
  } cases[] = {
      {"Esc", pressing(key::Esc), "Karla"},
      {"F10", pressing(key::F10), "Karla"},
      {"PgDn", pressing(key::PgDn), "Karla"},
      {"close button", closeButton(), "Anna"},
  };
  // eh_name is filled before each call, because an empty one would start the prefill and replace
  // "Anna" before the dialog opens.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set({{"eh_vname", Value("Anna")}, {"eh_name", Value("Meier")}});
    script({typeHere("Karla"), c.leave});
    ehe();
    EXPECT_EQ(text("eh_vname"), c.written);
    EXPECT_EQ(text("eh_name"), "Meier");
    // The dialog has to hand back the work area that was selected before it.
    EXPECT_EQ(rt::db::areas().selected(), 1);
  }
}

TEST_F(EheTest, EnterOnAButtonWritesThenTheButtonActsThenTheDialogCloses) {
  set({{"eh_vname", Value("Anna")}, {"eh_name", Value("Meier")}});
  // No step closes the dialog, so ehe() returns only because Enter on the button ends the loop.
  script({typeHere("Karla"), [] {
            std::shared_ptr<rt::ui::Window> button;
            for (const auto& w : topDialog()->drawingArea()->childList())
              if (w->isDerivedFrom("XbpPushButton")) button = w;
            ASSERT_TRUE(button);
            rt::ui::setAppFocus(button);
            rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(key::Enter), {}, button);
          }});
  ehe();
  EXPECT_EQ(text("eh_vname"), "Karla");
  // The button's code reads the field, not the entry. "Karla" here proves that the entries were
  // written first; the other order would have given "Anna".
  EXPECT_EQ(rt::trim(rt::lang::getVariable("cRan").text()).toUtf8(), "Karla");
}

TEST_F(EheTest, TenSpouseDialogsLeaveNothingBehind) {
  area(1).skip(0);
  // Pending events are run before the counts are taken, so that leftovers of the setup do not blur
  // the comparison.
  sv::dialogs::test::runPendingEvents();
  const std::size_t clients = area(1).clients().size();
  const auto notices = [] {
    int n = 0;
    // Destroyed windows that are still in the child list do not count.
    for (const auto& w : rt::ui::appDesktop()->childList()) n += w->isDerivedFrom("XbpStatic") && !w->isDestroyed();
    return n;
  };
  const int before = notices();
  // With ten rounds, one client or window left behind per dialog would show as ten too many. Only
  // the first round meets an empty eh_name and is prefilled; the later ones find "Meier".
  for (int i = 0; i < 10; ++i) {
    script({pressing(key::Esc)});
    ehe();
    sv::dialogs::test::runPendingEvents();
  }
  EXPECT_EQ(area(1).clients().size(), clients);
  EXPECT_EQ(notices(), before);
  int dialogs = 0;
  for (const auto& w : rt::ui::appDesktop()->childList()) dialogs += w->isDerivedFrom("XbpDialog") && !w->isDestroyed();
  EXPECT_EQ(dialogs, 1);  // the case window only
}

// A copy answers NIL, a refusal false. The question comes only if a relationship is already
// entered, and a first name alone is enough to count as a spouse. eh_name and the spouse's address
// are empty in all cases, so "Meier", "Hauptstr 1" and "45127 Essen" come from the deceased. With
// "Firma" the name is copied, but form of address and relationship end as they began.
TEST_F(EheTest, AnsprechMakesTheSpouseTheClient) {
  struct Case {
    const char* what;
    Row before;
    std::vector<int> answers;
    Value result;
    const char *anr, *bez, *vname;
  } cases[] = {
      {"no relationship: no question", {{"ansp_bez", Value(Text())}}, {}, Value(), "Frau", "Ehefrau", "Eva"},
      {"no spouse: nothing to copy", {{"ansp_bez", Value(Text())}, {"eh_name", Value(Text())}, {"eh_vname", Value(Text())}},
       {}, Value(false), "Frau", "", "Anna"},
      {"No", {}, {mb::AnsNo}, Value(false), "Frau", "Tochter", "Anna"},
      {"Yes", {}, {mb::AnsYes}, Value(), "Frau", "Ehefrau", "Eva"},
      {"deceased a woman", {{"anrede", Value("Frau")}}, {mb::AnsYes}, Value(), "Herr", "Ehemann", "Eva"},
      {"Firma", {{"anrede", Value("Firma")}}, {mb::AnsYes}, Value(), "Frau", "Tochter", "Eva"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set({{"anrede", Value("Herr")}, {"ansp_anr", Value("Frau")}, {"ansp_bez", Value("Tochter")},
         {"ansp_vname", Value("Anna")}, {"ansp_name", Value("Schulz")}, {"eh_vname", Value("Eva")},
         {"ansp_str", Value("Ringweg 4")}, {"ansp_ort", Value("Bottrop")}});
    set(c.before);
    for (int a : c.answers) boxes->answer(a);
    // The box service keeps earlier questions, so the list is emptied to count those of this call
    // alone.
    boxes->asked.clear();
    const Value r = rt::lang::evaluate(Text("Ansprech(oCB, 10, 20)"));
    EXPECT_EQ(r.isNil(), c.result.isNil());
    if (c.result.isLogical()) {
      EXPECT_FALSE(r.logical());
    }
    // Each case queues exactly as many answers as it expects questions, so this also proves that
    // none was asked where none is listed.
    ASSERT_EQ(boxes->asked.size(), c.answers.size());
    if (!c.answers.empty()) {
      EXPECT_EQ(boxes->asked[0].text.toUtf8(), "Ist Ansprechpartner = Ehepartner?");
      EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Ansprechpartner ändern");
      EXPECT_EQ(boxes->asked[0].buttons, mb::YesNo);
    }
    // An expected false stands for "nothing copied"; the telephone number stays the same either
    // way.
    const bool copied = !c.result.isLogical();
    EXPECT_EQ(text("ansp_anr"), c.anr);
    EXPECT_EQ(text("ansp_bez"), c.bez);
    EXPECT_EQ(text("ansp_vname"), c.vname);
    EXPECT_EQ(text("ansp_name"), copied ? "Meier" : "Schulz");
    EXPECT_EQ(text("ansp_str"), copied ? "Hauptstr 1" : "Ringweg 4");
    EXPECT_EQ(text("ansp_ort"), copied ? "45127 Essen" : "Bottrop");
    EXPECT_EQ(text("ansp_telp"), "0201 1234");
    EXPECT_FALSE(area(1).isLocked(fall));
  }
}

// For AnsprechPartner, Yes copies the spouse to the client, with the surname of the deceased:
// "Meier" although eh_name is "Kurz". For EhePartner, Yes takes the client's data, No the surname
// and address of the deceased while keeping the first name "Eva", and Cancel changes nothing. The
// lock counts differ too: EhePartner tries one lock even on Cancel, AnsprechPartner only on Yes.
TEST_F(EheTest, ThePartnerMethodsAskYesNoCancel) {
  struct Case {
    const char* call;
    int answer;
    std::vector<std::pair<const char*, const char*>> expect;
    int locks;
  } cases[] = {
      {"oBest:AnsprechPartner()", mb::AnsYes, {{"ansp_name", "Meier"}, {"ansp_vname", "Eva"}, {"ansp_anr", "Frau"}}, 1},
      {"oBest:AnsprechPartner()", mb::AnsNo, {{"ansp_name", "Schulz"}, {"ansp_vname", "Anna"}}, 0},
      {"oBest:AnsprechPartner()", mb::AnsCancel, {{"ansp_name", "Schulz"}}, 0},
      {"oBest:EhePartner()", mb::AnsYes,
       {{"eh_name", "Schulz"}, {"eh_vname", "Anna"}, {"eh_anr", "Frau"}, {"eh_telp", "0201 1234"}, {"eh_str", "Ringweg 4"},
        {"eh_ort", "Bottrop"}},
       1},
      {"oBest:EhePartner()", mb::AnsNo,
       {{"eh_name", "Meier"}, {"eh_vname", "Eva"}, {"eh_anr", "Frau"}, {"eh_telp", ""}, {"eh_str", "Hauptstr 1"},
        {"eh_ort", "45127 Essen"}},
       1},
      {"oBest:EhePartner()", mb::AnsCancel, {{"eh_name", "Kurz"}, {"eh_anr", "Herr"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.answer));
    set({{"ansp_name", Value("Schulz")}, {"ansp_vname", Value("Anna")}, {"eh_vname", Value("Eva")},
         {"ansp_str", Value("Ringweg 4")}, {"ansp_ort", Value("Bottrop")}, {"ansp_anr", Value("Frau")},
         {"eh_name", Value("Kurz")}, {"eh_anr", Value("Herr")}, {"eh_telp", Value(Text())}, {"eh_str", Value(Text())},
         {"eh_ort", Value(Text())}});
    boxes->answer(c.answer);
    boxes->asked.clear();
    locks = 0;
    // Both methods answer the form itself, whatever the user chose.
    EXPECT_EQ(rt::lang::evaluate(Text(c.call)).object(), form);
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_EQ(boxes->asked[0].buttons, mb::YesNoCancel);
    EXPECT_EQ(boxes->asked[0].owner, form->area(1));
    for (const auto& [f, v] : c.expect) EXPECT_EQ(text(f), v) << f;
    EXPECT_EQ(locks, c.locks);
    EXPECT_FALSE(area(1).isLocked(fall));
  }
  // The list was emptied in each round, so this is the title of the last case, an EhePartner call.
  EXPECT_EQ(boxes->asked[0].title.toUtf8(), "Ehepartner ändern");
}

TEST_F(EheTest, AnschriftGivesFourLines) {
  add(5, {{"verskz", Value("AOK01")}, {"name1", Value("AOK")}, {"name2", Value("Rheinland")},
          {"strasse", Value("Postfach 1")}, {"plz_ort", Value("45001 Essen")}});
  // Anschrift(5) reads the current row of work area 5, so the table is put on its row first.
  area(5).goTop();
  const auto lines = [](const char* call) {
    std::vector<std::string> out;
    const Value got = rt::lang::evaluate(Text(call));
    for (const Value& v : got.arr()) out.push_back(v.text().toUtf8());
    return out;
  };
  // Lines keep the padding of their fields: "AOK" and 32 blanks make 35 characters, as do
  // "Rheinland" and 26.
  EXPECT_EQ(lines("oBest:Anschrift(5)"),
            (std::vector<std::string>{"AOK" + std::string(32, ' '), "Rheinland" + std::string(26, ' '),
                                      "Postfach 1" + std::string(25, ' '), "45001 Essen" + std::string(24, ' ')}));
  // The policy copy of the insurance dialog in area 12.
  rt::db::createTable((data() / "vkopie").string(), rt::db::Layout({{"name1", 'C', 10, 0}, {"name2", 'C', 10, 0},
                                                                    {"strasse", 'C', 10, 0}, {"plz_ort", 'C', 10, 0}}));
  {
    // The guard makes 12 the selected work area, which is where useArea opens the table.
    rt::db::AreaGuard g(12);
    rt::db::useArea(false, "", (data() / "vkopie").string(), "", false);
    area(12).append();
    area(12).fieldPut(1, Value("Allianz"));
    area(12).fieldPut(4, Value("Berlin"));
  }
  // The width follows the table that is read: the fields here have 10 characters, so "Allianz"
  // gets three blanks instead of 28.
  EXPECT_EQ(lines("oBest:Anschrift(12)")[0], "Allianz   ");
  EXPECT_EQ(lines("oBest:Anschrift(12)")[3], "Berlin    ");
  // With 7 the lines come from the client fields of the case, and first name and surname share one
  // line padded to 35. The call without an argument gives the same name line.
  const auto client = lines("oBest:Anschrift(7)");
  ASSERT_EQ(client.size(), 4u);
  EXPECT_EQ(client[0], "Frau      ");
  EXPECT_EQ(client[1], "Anna Schulz" + std::string(24, ' '));  // the surname as stored
  EXPECT_EQ(client[2], "Ringweg 4" + std::string(26, ' '));
  EXPECT_EQ(lines("oBest:Anschrift()")[1], client[1]);
}

}  // namespace
}  // namespace svtest
