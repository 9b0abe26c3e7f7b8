// The case search from the case window: Fallsuche as a table of kind and text against message,
// case and order, the pick list answered by a scripted user, the field search through x5; Suchen
// with scripted answers and BestSuch's list.
#include "cases/fallsuche.h"
#include "cases/suchkeys.h"
#include "casewindow.h"
#include "rt/ui/browse.h"
#include "startup/texthelpers.h"

namespace svtest {
namespace {

namespace key = rt::ui::key;

// Fixture with four cases whose number, name, client and street sort differently, so the record a
// search ends on tells which order it used. Tests go through search(), which types the text, sets
// the focus, runs Fallsuche and checks that nothing is left behind; noteThen() and script() play
// the user in the pick list.
class FallsucheTest : public CaseWindowTest {
 protected:
  void SetUp() override {
    CaseWindowTest::SetUp();
    // In number order the cases run meier 123, becker 124, mueller 200, zander 201000; by name
    // becker, meier, mueller, zander; by client becker, mueller, meier, zander. By street zander
    // comes first, its street being empty.
    meier = add(1, {{"auftrnr", Value(123)}, {"name", Value("Meier")}, {"vorname", Value("Anna")},
                    {"strasse", Value("Hauptstr 1")}, {"plz_ort", Value("45127 Essen")},
                    {"gestorben", Value(date(2004, 3, 5))}, {"ansp_name", Value("Schulz")}});
    mueller = add(1, {{"auftrnr", Value(200)}, {"name", Value(Text::fromUtf8("Müller"))}, {"vorname", Value("Bernd")},
                      {"strasse", Value("Ringweg 4")}, {"gestorben", Value(date(2004, 9, 8))},
                      {"ansp_name", Value("Meister")}});
    becker = add(1, {{"auftrnr", Value(124)}, {"name", Value("Becker")}, {"vorname", Value("Carl")},
                     {"strasse", Value("Am Markt 2")}, {"gestorben", Value(date(2003, 12, 31))},
                     {"ansp_name", Value("Albers")}});
    zander = add(1, {{"auftrnr", Value(201000)}, {"name", Value("Zander")}, {"vorname", Value("Dora")},
                     {"gestorben", Value(date(2005, 1, 1))}, {"ansp_name", Value("Zorn")}});
    describe();
    // Order 1 and mueller are the common starting point. A search that finds nothing must come
    // back to mueller, so the tests recognise a failed search by this record.
    area(1).ordSetFocus(1);
    area(1).goTo(mueller);
    openWindow();
  }

  // What a search leaves in the case table, next to the message it returned. Record and order are
  // separate because a list left with Esc puts the record back but keeps the new order.
  struct Outcome {
    Text message;
    std::uint32_t record;
    int order;
  };
  // Fallsuche as the button runs it, from the given entry with the focus.
  Outcome search(const char* kind, const char* text, const char* focused = "cStringF") {
    // Without a kind the text belongs in cStringS, the number entry; with a kind it belongs in
    // cStringF. Typed into the other one, the search would not see it.
    type(*kind ? "cStringF" : "cStringS", text);
    focus(focused);
    // Taken after focus(), so that the comparison below is with the entry the search started from.
    const auto before = rt::ui::appFocus();
    const Text message = sv::cases::Fallsuche(*form, Value(Text(kind)), Value());
    // These checks run for each search made here, found or not: the cBegleit flag is back at 0, no
    // suspension of the table is left over, cAuf is gone, and focus and selected area are as
    // before.
    EXPECT_EQ(rt::lang::getVariable("cBegleit").arr()[0].num(), 0);
    EXPECT_EQ(area(1).suspendCount(), 0);
    EXPECT_FALSE(rt::lang::variableExists("cAuf"));
    EXPECT_EQ(rt::ui::appFocus(), before);
    EXPECT_EQ(rt::db::areas().selected(), 1);
    return {message, area(1).recNo(), area(1).ordNumber()};
  }
  // A step that notes the case the pick list stands on, then a key.
  std::function<void()> noteThen(int k) {
    // The record is read when the step runs, with the list open, not when the script is put
    // together. The key comes afterwards, because it may move or close the list.
    return [this, k] {
      listedAt = area(1).recNo();
      press(k);
    };
  }


 public:  // the cases' tables point at these
  // Public, because a test is a class derived from the fixture, and C++ does not let it form
  // &FallsucheTest::meier on a protected member.
  std::uint32_t meier = 0, mueller = 0, becker = 0, zander = 0;
  std::uint32_t listedAt = 0;
};

// Each row starts from mueller in order 1. "Mf" shows the soft search: it sorts after Meier and
// before Müller, so the list opens at Müller and Enter takes that case. For the street, "am" opens
// at becker's "Am Markt 2" and Down moves to meier's "Hauptstr 1".
TEST_F(FallsucheTest, KindAndTextGiveMessageCaseAndOrder) {
  struct Case {
    const char* what;
    const char* kind;
    const char* text;
    std::vector<int> keys;  // the pick list's answer; none: no list
    const char* message;
    std::uint32_t FallsucheTest::*record;
    int order;
    // Where the list has to stand when it opens; null in the rows that expect no list.
    std::uint32_t FallsucheTest::*listed = nullptr;
  } cases[] = {
      {"number", "", "123", {}, "Auftrag gefunden.", &FallsucheTest::meier, 1},
      {"seven digits", "", "1234567", {}, "Zu lang! Neue Auftrag-Nr. :", &FallsucheTest::mueller, 1},
      {"seven digits by name", "v ", "1234567", {}, "Zu lang! Neue Auftrag-Nr. :", &FallsucheTest::mueller, 1},
      {"letters, no kind", "", "abc", {}, "Auftrag nicht gefunden.", &FallsucheTest::mueller, 1},
      {"empty number entry", "", "", {}, "Auftrag-Nr. eingeben:", &FallsucheTest::mueller, 1},
      {"empty name entry", "v ", "  ", {}, "Verstorbenen-Namen eingeben:", &FallsucheTest::mueller, 1},
      {"unknown kind", "x ", "Meier", {}, "Auftrag nicht gefunden.", &FallsucheTest::mueller, 1},
      {"name, Enter", "v ", "mei", {key::Enter}, "Auftrag gefunden.", &FallsucheTest::meier, 2, &FallsucheTest::meier},
      {"name, Esc", "v ", "mei", {key::Esc}, "Auftrag nicht gefunden.", &FallsucheTest::mueller, 2,
       &FallsucheTest::meier},
      {"name nobody has", "v ", "Mf", {key::Enter}, "Auftrag gefunden.", &FallsucheTest::mueller, 2,
       &FallsucheTest::mueller},
      {"client", "a ", "meis", {key::Enter}, "Auftrag gefunden.", &FallsucheTest::mueller, 3, &FallsucheTest::mueller},
      {"street, picked one down", "s ", "am", {key::Down, key::Enter}, "Auftrag gefunden.", &FallsucheTest::meier, 4,
       &FallsucheTest::becker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row before may have left another order and another record, and both count in the
    // expectations.
    area(1).ordSetFocus(1);
    area(1).goTo(mueller);
    // Cleared, so that a record noted in an earlier row cannot pass for this one.
    listedAt = 0;
    std::vector<std::function<void()>> s;
    // Only the first step notes the record, that is, the place where the list opened. With Down
    // and Enter a second note would overwrite becker with meier.
    for (std::size_t i = 0; i < c.keys.size(); ++i) s.push_back(i == 0 ? noteThen(c.keys[i]) : pressing(c.keys[i]));
    script(s);
    const Outcome o = search(c.kind, c.text);
    EXPECT_EQ(o.message.toUtf8(), c.message);
    EXPECT_EQ(o.record, this->*c.record);
    EXPECT_EQ(o.order, c.order);
    if (c.listed) {
      EXPECT_EQ(listedAt, this->*c.listed);
    }
    // A key left over means that a list expected here did not open or closed too early.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(boxes->asked.empty());
  }
}

// 250000 has six digits, so it is not refused as too long, but no case has it. Record and order
// stay as they were, and the list box offers what is near it.
TEST_F(FallsucheTest, ANumberNotInTheTableListsTheLastOrdersOfItsBlock) {
  const Outcome o = search("", "250000");
  EXPECT_EQ(o.message.toUtf8(), "Auftrag nicht vorhanden.");
  EXPECT_EQ(o.record, mueller);
  EXPECT_EQ(o.order, 1);
  auto box = form->ListBox.arr()[0].as<rt::ui::ListBox>();
  // Mueller's 200 begins with a 2 as well and is still not listed.
  ASSERT_EQ(box->numItems(), 1);  // block "2": only 201000
  EXPECT_EQ(box->getItem(1).toUtf8().substr(0, 9), "201000 - ");
}

TEST_F(FallsucheTest, ATextAfterTheLastKeyOpensTheListAtTheEnd) {
  script({[this] {
    listedAt = area(1).recNo();
    // No name follows "zzz", so the list may stand at the end of the file or on the last name;
    // either is accepted.
    EXPECT_TRUE(area(1).eof() || area(1).recNo() == zander);
    press(key::Esc);
  }});
  const Outcome o = search("v ", "zzz");
  EXPECT_EQ(o.message.toUtf8(), "Auftrag nicht gefunden.");
  EXPECT_EQ(o.record, mueller);
}

// The parts run on one window and build on each other. The fifth element of aIndex tells which
// field x5 was last built for, and order 5 tells that it is in use.
TEST_F(FallsucheTest, FieldSearch) {
  // On the name entry: the name search, no index.
  script({noteThen(key::Enter)});
  Outcome o = search("f ", "bec", "name");
  EXPECT_EQ(o.message.toUtf8(), "Auftrag gefunden.");
  EXPECT_EQ(o.record, becker);
  EXPECT_EQ(o.order, 2);
  // Still four orders, and the fifth element names the field it had before: no x5 was built for a
  // field that has an order of its own.
  EXPECT_EQ(area(1).ordCount(), 4);
  EXPECT_EQ(form->aIndex.arr()[4].text().toUtf8(), "vorname");

  // On a date field: x5 keyed by year, month and day; a year opens at that year's first case.
  area(1).goTo(mueller);
  script({noteThen(key::Enter)});
  // "2004" sorts after becker's key for 31.12.2003 and before "2004 3 5", so the list opens at
  // meier, the earlier of the two cases of 2004.
  o = search("f ", "2004", "gestorben");
  EXPECT_EQ(listedAt, meier);
  EXPECT_EQ(o.message.toUtf8(), "Auftrag gefunden.");
  EXPECT_EQ(o.record, meier);
  EXPECT_EQ(o.order, 5);
  EXPECT_EQ(form->aIndex.arr()[4].text().toUtf8(), "gestorben");
  EXPECT_EQ(rt::lang::getVariable("cVariable").text().toUtf8(), "gestorben");
  EXPECT_EQ(form->tipText().toUtf8(), "Sortiert nach \xC2\xB4gestorben\xC2\xB4.");
  EXPECT_FALSE(std::filesystem::exists(data() / "x5.ntx"));
  area(1).goTo(mueller);
  script({noteThen(key::Esc)});
  // Month and day take two places each, filled with a blank: 8.9.2004 is "2004 9 8". The search
  // starts on mueller too, so only listedAt, which last held meier, shows that the list opened
  // there.
  o = search("f ", "2004 9 8", "gestorben");
  EXPECT_EQ(listedAt, mueller);
  EXPECT_EQ(o.message.toUtf8(), "Auftrag nicht gefunden.");
  // Stepping follows the field's order: 5.3.2004, then 8.9.2004.
  area(1).goTo(meier);
  // In number order the case after meier would be becker with 124.
  area(1).skip(1);
  EXPECT_EQ(area(1).recNo(), mueller);

  // On a numeric field the text is sought as typed.
  script({noteThen(key::Enter)});
  // The three blanks are part of the key: the number is held right-aligned in six places.
  o = search("f ", "   124", "auftrnr");
  EXPECT_EQ(listedAt, becker);
  EXPECT_EQ(o.record, becker);
  EXPECT_EQ(form->aIndex.arr()[4].text().toUtf8(), "auftrnr");

  // Through "&": the variable names the field.
  script({noteThen(key::Enter)});
  // cFeld holds vorname here. "da" sorts after Carl and before Dora, so the list opens at zander.
  o = search("f ", "da", "&cFeld");
  EXPECT_EQ(o.record, zander);
  EXPECT_EQ(form->aIndex.arr()[4].text().toUtf8(), "vorname");

  // The client's and the street's entries, and a name given through "&", in any letter case, are
  // the client, street and name searches in their own orders.
  struct Named {
    const char* cargo;
    // Null where the cargo is itself the field's name; otherwise the value cFeld gets before the
    // search, which reads the variable when it runs.
    const char* field;
    const char* text;
    int order;
    std::uint32_t FallsucheTest::*record;
  } named[] = {{"ansp_name", nullptr, "alb", 3, &FallsucheTest::becker},
               {"&cFeld", "STRASSE", "ring", 4, &FallsucheTest::mueller},
               {"&cFeld", "Name", "zan", 2, &FallsucheTest::zander}};
  for (const Named& n : named) {
    SCOPED_TRACE(n.cargo);
    if (n.field) rt::lang::setVariable("cFeld", Value(n.field));
    area(1).goTo(mueller);
    script({noteThen(key::Enter)});
    o = search("f ", n.text, n.cargo);
    EXPECT_EQ(o.message.toUtf8(), "Auftrag gefunden.");
    EXPECT_EQ(o.record, this->*n.record);
    EXPECT_EQ(o.order, n.order);
  }
}

// No script is set, because no list may open. Four orders afterwards show that x5 was not built on
// the way to the refusal.
TEST_F(FallsucheTest, AFieldSearchWithoutAFieldFindsNothingAndBuildsNothing) {
  // As HiliteSle would have recorded an entry with that cargo.
  const auto lastEntry = [this](const char* cargo) {
    // The entry belongs to no input of the window; of its properties only the cargo matters to
    // these rows.
    auto e = rt::ui::make<rt::ui::Sle>(oBEDA, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{10, 10});
    e->cargo = Value(cargo);
    form->oFocLFSle = Value(rt::ObjectPtr(e));
  };
  struct Case {
    const char* what;
    std::function<void()> prepare;
  } cases[] = {
      {"a variable's entry", [&] { lastEntry("cStringS"); }},
      {"a memo", [&] { lastEntry("notiz"); }},
      {"a name that is no field", [&] {
         // This would give a value if it were evaluated, but it is not the name of a field, and
         // the search must refuse it.
         rt::lang::setVariable("cFeld", Value("1->name"));
         lastEntry("&cFeld");
       }},
      {"a variable that does not exist", [&] { lastEntry("&cNirgends"); }},
      {"no entry had the focus", [this] { form->oFocLFSle = Value(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    area(1).goTo(mueller);
    // Meier is a name in the table, so "nicht gefunden" can only come from the missing field, not
    // from the text.
    type("cStringF", "Meier");
    // After type(), so that the entry recorded here is the last one set when the search starts.
    c.prepare();
    const rt::ui::WindowPtr focused = rt::ui::appFocus();
    // Called directly, not through search(), which would move the focus and so could replace the
    // recorded entry.
    const Text message = sv::cases::Fallsuche(*form, Value("f "), Value());
    EXPECT_EQ(message.toUtf8(), "Auftrag nicht gefunden.");
    EXPECT_EQ(area(1).recNo(), mueller);
    EXPECT_EQ(area(1).ordCount(), 4);
    EXPECT_EQ(rt::lang::getVariable("cBegleit").arr()[0].num(), 0);
    EXPECT_EQ(area(1).suspendCount(), 0);
    EXPECT_EQ(rt::ui::appFocus(), focused);
  }
}

TEST_F(FallsucheTest, ProgramTextsStartItAndSeeCAuf) {
  type("cStringS", "124");
  // The message goes straight from Fallsuche into PaintTip, as in a button's program text; without
  // a kind the number comes from cStringS.
  const Value v = rt::lang::evaluate(Text("oBest:PaintTip(oBest:Fallsuche(), {435,235})"));
  EXPECT_TRUE(v.isObject());
  EXPECT_EQ(form->tipText().toUtf8(), "Auftrag gefunden.");
  EXPECT_EQ(area(1).recNo(), becker);

  // The pick list's rows run while the search does: cAuf is the caller's cKreis then.
  type("cStringF", "Mei");
  script({pressing(key::Enter)});
  // cSeen is filled while the list is open and must hold the second argument, blanks included.
  // Afterwards cAuf must not exist, since it lives only as long as the search.
  EXPECT_EQ(rt::lang::evaluate(Text("oBest:Fallsuche('v ', '  4711')")).text().toUtf8(), "Auftrag gefunden.");
  EXPECT_EQ(rt::lang::getVariable("cSeen").text().toUtf8(), "  4711");
  EXPECT_FALSE(rt::lang::variableExists("cAuf"));
}

// ---------------------------------------------------------------------------------- Suchen

class SuchenTest : public FallsucheTest {
 protected:
  // One answer typed into Modaldialog's entry (Enter), or Esc.
  static std::function<void()> answer(const char* text) {
    // The text is copied into the step, which runs later. If no entry has the focus, nothing is
    // typed and Enter goes to whatever has it.
    return [t = std::string(text)] {
      if (auto sle = std::dynamic_pointer_cast<rt::ui::Sle>(rt::ui::appFocus())) sle->setData(Value(Text(t.c_str())));
      press(key::Enter);
    };
  }
  void suchen(const char* kind) {
    // aData1 is a private variable of this frame: Suchen finds it as it would its caller's, and it
    // ends with the helper.
    rt::lang::PrivateFrame f;
    f.declare("aData1", Value::array());
    sv::cases::Suchen(Value(rt::ObjectPtr(oBEDA)), Value(300), Value(250), Value(Text(kind)), Value());
  }
  std::string title() const {
    auto dlg = topDialog();
    return dlg ? dlg->title().toUtf8() : std::string();
  }
};

// The steps of a row answer in turn the entry and, if a list opens, the list. "12" finds nothing
// and the entry comes back, so that row needs a second answer to end. A name without a kind letter
// searches the deceased; "a " before it searches the clients.
TEST_F(SuchenTest, AnswersUntilACaseIsFoundOrTheUserGivesUp) {
  struct Case {
    const char* what;
    const char* kind;
    std::vector<std::function<void()>> script;
    std::uint32_t FallsucheTest::*record;
    int order;
  } cases[] = {
      {"an empty answer ends", "", {answer("")}, &FallsucheTest::mueller, 1},
      {"Esc ends", "", {pressing(key::Esc)}, &FallsucheTest::mueller, 1},
      {"12 is a number, not found: asked again", "", {answer("12"), answer("")}, &FallsucheTest::mueller, 1},
      {"123 found", "", {answer("123")}, &FallsucheTest::meier, 1},
      {"Meier: the deceased", "", {answer("Meier"), pressing(key::Enter)}, &FallsucheTest::meier, 2},
      {"a Meier: the client", "", {answer("a Meis"), pressing(key::Enter)}, &FallsucheTest::mueller, 3},
      {"the list left with Esc", "", {answer("Meier"), pressing(key::Esc)}, &FallsucheTest::mueller, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    area(1).ordSetFocus(1);
    area(1).goTo(mueller);
    focus("name");
    script(c.script);
    suchen(c.kind);
    EXPECT_EQ(area(1).recNo(), this->*c.record);
    EXPECT_EQ(area(1).ordNumber(), c.order);
    // Empty only if the question and the list came as often as the row has answers for them.
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(rt::ui::appFocus(), entry("name"));
  }
}

TEST_F(SuchenTest, TheListsColumnsFollowTheKind) {
  std::vector<std::string> headings;
  std::string shownTitle;
  // Runs while the list has the focus, since title and columns can be read only then; Enter closes
  // it afterwards.
  const auto look = [&] {
    shownTitle = title();
    headings.clear();
    if (auto b = std::dynamic_pointer_cast<rt::ui::Browse>(rt::ui::appFocus()))
      for (int i = 1; i <= b->colCount(); ++i) headings.push_back(b->getColumn(i)->heading.toUtf8());
    press(key::Enter);
  };
  focus("name");
  script({answer("Meier"), look});
  suchen("");
  // "Meier" was typed without a kind; the title shows the "v " that was put before it.
  EXPECT_EQ(shownTitle, "Bestattungsfall suchen zu  >v Meier<");
  EXPECT_EQ(headings, (std::vector<std::string>{"Auftrag", "Sterbe-Datum", "Name (Verstorbener)", "Vorname",
                                                "Straße", "Ort", "geb. am"}));
  script({answer("a Meis"), look});
  suchen("");
  EXPECT_EQ(headings[2], "Name (Auftraggeber)");
  EXPECT_EQ(headings[4], "Straße");
  EXPECT_EQ(area(1).recNo(), mueller);
}

TEST_F(SuchenTest, BestSuchTurnsADateIntoTheDateKey) {
  // BestSuch is called here without Fallsuche, so the test itself has to build x5 on the date of
  // death and make it the current order.
  ASSERT_NO_THROW(sv::cases::createFieldSearchIndex(Text("gestorben")));
  area(1).ordSetFocus(5);
  struct Case {
    const char* search;
    int answer;
    // The number of the chosen case as text in six places; empty when the list was left with Esc.
    const char* chosen;
  } cases[] = {
      {"f 08.09.2004", key::Enter, "   200"},  // the date's key, "2004 9 8"
      {"f 2004", key::F10, "   123"},          // as typed: the year's first case
      {"f 31.12.2003", key::Enter, "   124"},
      {"f 2004", key::Esc, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    script({pressing(c.answer)});
    // "08.09.2004" has to become "2004 9 8" to reach mueller's 200. "2004" alone is no full date
    // and is sought as it stands, which gives meier's 123.
    EXPECT_EQ(sv::cases::BestSuch(Text(c.search), Value(rt::ObjectPtr(oBEDA))).toUtf8(), c.chosen);
    EXPECT_TRUE(steps.empty());
  }
}

}  // namespace
}  // namespace svtest
