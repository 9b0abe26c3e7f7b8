/*
 * Checks statics and entry controls, from the data links under them up to a whole dialog. The
 * first tests call the links directly, the next build controls over variables, array elements and
 * table fields, and the later ones drive entries by typed keys and focus changes. A round trip is
 * usually setData, which shows the bound value or a given one, followed by getData, which stores
 * it back. The entry function fills in common arguments that the tests then adjust. Two derived
 * fixtures add a counted killer function, one over a public variable and one over a record in area
 * 3.
 */
#include "controls/mget.h"

#include <gtest/gtest.h>

#include "controls/datalink.h"
#include "dialogs/ozdialogv.h"
#include "fixture.h"
#include "rt/ui/keys.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::controls::test {
namespace {

namespace link = sv::controls::link;

// A link is one block for both directions: called without arguments it reads, called with one
// argument it stores. NIL passed as the argument still counts as a store.
Value call(const rt::BlockPtr& b) { return (*b)(); }
Value store(const rt::BlockPtr& b, const Value& v) { return (*b)(Args{v}); }

// ---------------------------------------------------------------- data links

TEST_F(Controls, ReferenceNumberAndDateLinksShowAndStoreThroughTheirForm) {
  auto place = link::ownPlace(Value(1234.5));
  // The picture is written with program signs, comma for groups and point for decimals, while the
  // shown text has them the other way round: 1234.5 becomes 1.234,50.
  auto num = link::number(place, "9,999.99");
  EXPECT_EQ(call(num).text(), Text("1.234,50"));
  store(num, Value("2.000,75"));
  EXPECT_DOUBLE_EQ(place->get().num(), 2000.75);  // Val would have read 2
  // Text that is no number stores 0 and does not keep the 2000.75 from before.
  store(num, Value("abc"));
  EXPECT_DOUBLE_EQ(place->get().num(), 0);
  store(num, Value(7));  // a number passes unconverted
  EXPECT_DOUBLE_EQ(place->get().num(), 7);

  // The empty picture reads back what it shows.
  auto plain = link::number(link::ownPlace(Value(12.5)), "");
  const Value shown = call(plain);
  // The second place starts at 0, so the check cannot pass on a value that was never stored.
  auto back = link::ownPlace(Value(0));
  store(link::number(back, ""), shown);
  EXPECT_DOUBLE_EQ(back->get().num(), 12.5) << shown.text().toUtf8();

  auto day = link::ownPlace(Value(rt::dateFromYmd(2004, 3, 5)));
  auto dl = link::date(day);
  EXPECT_EQ(call(dl).text(), Text("05.03.2004"));
  store(dl, Value("06.03.2004"));
  EXPECT_EQ(day->get().date(), rt::dateFromYmd(2004, 3, 6));
  store(dl, Value("kein Datum"));
  // An unreadable date is stored as an empty date, so the variable keeps its type instead of
  // turning into NIL or text.
  EXPECT_TRUE(day->get().isDate() && day->get().date().empty());

  auto ref = link::reference(link::ownPlace(Value(true)));
  store(ref, Value(false));
  EXPECT_TRUE(call(ref).exactlyEquals(Value(false)));
  store(ref, Value());  // NIL is a store as well
  EXPECT_TRUE(call(ref).isNil());
}

TEST_F(Controls, FieldLinksResolveInTheirAreaAndLeaveTheSelectedOne) {
  // Area 5 has no table, so a link that used the selected area instead of its own would find no
  // record.
  rt::db::areas().select(5);
  // The area may be given by number or by alias; the alias is matched without regard to case and
  // trailing blanks.
  for (const Value& nA : {Value(2), Value("kunden"), Value("KUNDEN ")}) {
    auto f = link::field(nA, 1);
    EXPECT_EQ(call(f).text(), Text("Berg      "));
    EXPECT_EQ(f->recordArea(), 2);
    EXPECT_EQ(rt::db::areas().selected(), 5);
  }
  // The table is open shared, so the test locks the record itself before it stores through these
  // links.
  ASSERT_TRUE(wa().rlock());
  store(link::field(Value(2), 1), Value("meier"));
  EXPECT_EQ(wa().fieldGet(1).text(), Text("meier     "));
  store(link::field(Value(2), 1, link::FieldMode::Upper), Value("meier"));
  EXPECT_EQ(wa().fieldGet(1).text(), Text("MEIER     "));
  // The Upper mode changes texts; a number goes through it as it is.
  store(link::field(Value(2), 2, link::FieldMode::Upper), Value(17.25));
  EXPECT_DOUBLE_EQ(wa().fieldGet(2).num(), 17.25);
  wa().unlock();
  EXPECT_EQ(rt::db::areas().selected(), 5);

  // Resolved anew on every call: the link follows the area's record pointer.
  auto f = link::field(Value(2), 1);
  wa().goTo(1);
  EXPECT_EQ(call(f).text(), Text("Abel      "));

  // An area without a table reads NIL and refuses a store.
  auto none = link::field(Value(9), 1);
  EXPECT_TRUE(call(none).isNil());
  EXPECT_THROW(store(none, Value("x")), rt::Error);
}

TEST_F(Controls, MemoLinkStoresOnlyUnderTheRecordLock) {
  // LockFirst makes the link ask Satzsp for the record lock before it writes, and satzsp counts
  // those requests.
  auto memo = link::field(Value(2), 6, link::FieldMode::LockFirst);
  store(memo, Value("Erste Zeile\r\nzweite"));
  EXPECT_EQ(satzsp, 1);
  EXPECT_EQ(wa().fieldGet(6).text(), Text("Erste Zeile\r\nzweite"));
  EXPECT_TRUE(wa().lockList().empty());  // the lock it took is released

  // A lock held already stays and is not asked for again.
  ASSERT_TRUE(wa().rlock());
  // The count stays at 1 because the lock is found in place, and the list still holds it
  // afterwards: the link gives back a lock it took itself, not one of the caller's.
  store(memo, Value("neu"));
  EXPECT_EQ(satzsp, 1);
  EXPECT_EQ(wa().lockList().size(), 1u);
  wa().unlock();

  // Without the lock nothing is written.
  satzspGrants = false;
  // A refused store answers with the value still in the field, "neu", not with the text it was
  // given.
  EXPECT_EQ(store(memo, Value("verloren")).text(), Text("neu"));
  EXPECT_EQ(wa().fieldGet(6).text(), Text("neu"));
}

TEST_F(Controls, ElementLinkReadsAndStoresTheArrayElement) {
  Value arr = Value::array({Value("a"), Value("b")});
  // The link shares the array with arr, so the store is visible there. Elements count from 1 in
  // the link and from 0 in arr(), which makes element 2 the same as arr()[1].
  auto e = link::element(arr.arrayPtr(), 2);
  EXPECT_EQ(call(e).text(), Text("b"));
  store(e, Value("c"));
  EXPECT_EQ(arr.arr()[1].text(), Text("c"));
}

// ---------------------------------------------------------------- MStatic

TEST_F(Controls, StaticKindsSetOptionsAndGroupBoxesGrowTheCallersList) {
  auto label = std::make_shared<MStatic>(area, nullptr, Point{5, 5}, Size{80, 20});
  EXPECT_EQ(label->type, 1);
  EXPECT_EQ(label->options, 6);
  EXPECT_FALSE(label->clipSiblings);
  EXPECT_TRUE(label->presParam(rt::ui::pp::Fg).exactlyEquals(Value(1)));
  EXPECT_TRUE(label->presParam(rt::ui::pp::Bg).exactlyEquals(Value(0)));

  // The list starts with one pair and each of the two boxes adds its font pair to the same array,
  // so it ends with three pairs. The last one, at index 2, comes from the second box.
  Value list = Value::array({Value::array({Value(2), Value(4)})});
  auto box1 = std::make_shared<MStatic>(area, nullptr, Point{}, Size{100, 50}, list, true, Value(2), Value("Daten"));
  auto box2 = std::make_shared<MStatic>(area, nullptr, Point{}, Size{100, 50}, list, true, Value(2), Value("Mehr"));
  EXPECT_EQ(list.arr().size(), 3u);
  EXPECT_EQ(list.arr()[2].arr()[1].text(), Text("8.Arial kursiv"));
  EXPECT_EQ(box1->options, 1);
  EXPECT_TRUE(box2->presParam(rt::ui::pp::Font).exactlyEquals(Value("8.Arial kursiv")));

  auto rect = std::make_shared<MStatic>(area, nullptr, Point{}, Size{100, 50}, Value(), true, Value(5));
  EXPECT_EQ(rect->type, 5);
  EXPECT_EQ(rect->options, 1);
  // A type 5 static gets no font entry, unlike the group boxes above.
  EXPECT_TRUE(rect->presParam(rt::ui::pp::Font).isNil());
}

TEST_F(Controls, ColourSchemeDChangesTextStaticsOnly) {
  rt::lang::declarePublic("cColor", Value("D"));
  // The label is expected to take its background from the area, so the area gets a colour that
  // differs from the usual 0.
  area->setColorBG(Value(15));
  auto label = std::make_shared<MStatic>(area, nullptr, Point{}, Size{80, 20}, Value(), true, Value(), Value("Name"));
  auto box = std::make_shared<MStatic>(area, nullptr, Point{}, Size{80, 20}, Value(), true, Value(2));
  EXPECT_TRUE(label->presParam(rt::ui::pp::Fg).exactlyEquals(Value(7)));
  EXPECT_TRUE(label->presParam(rt::ui::pp::Bg).exactlyEquals(Value(15)));
  EXPECT_TRUE(box->presParam(rt::ui::pp::Fg).exactlyEquals(Value(1)));
  EXPECT_TRUE(box->presParam(rt::ui::pp::Bg).exactlyEquals(Value(0)));
  // With another scheme letter a text static is back at foreground 1, so it is the letter D that
  // matters and not the mere presence of cColor.
  rt::lang::declarePublic("cColor", Value("W"));
  auto plain = std::make_shared<MStatic>(area, nullptr, Point{}, Size{80, 20});
  EXPECT_TRUE(plain->presParam(rt::ui::pp::Fg).exactlyEquals(Value(1)));
}

// ---------------------------------------------------------------- entries

EntryArgs entry(const rt::ui::WindowPtr& parent) {
  // field, area, var, picture and label are left at their defaults; each test sets those that its
  // kind of binding needs.
  EntryArgs a;
  a.parent = parent;
  a.pos = {120, 200};
  a.size = {150, 22};
  a.length = 10;
  a.labelPos = {10, 200};
  a.labelSize = {100, 22};
  return a;
}

// Entries and their labels are children of the same window, so the cast sorts out the statics, in
// the order of the child list.
std::vector<std::shared_ptr<MStatic>> labels(const rt::ui::WindowPtr& w) {
  std::vector<std::shared_ptr<MStatic>> out;
  for (auto& c : w->childList())
    if (auto s = std::dynamic_pointer_cast<MStatic>(c)) out.push_back(s);
  return out;
}

TEST_F(Controls, LabelsOnlyForTextThatIsNotBlank) {
  // NIL, the empty text and a text of blanks all count as no label.
  for (const Value& text : {Value(), Value(""), Value("    ")}) {
    auto a = entry(area);
    a.label = text;
    a.var = link::ownPlace(Value("x"));
    std::make_shared<MGet>(a);
  }
  EXPECT_TRUE(labels(area).empty());
  auto a = entry(area);
  a.label = Value("Name:");
  a.var = link::ownPlace(Value("x"));
  auto e = std::make_shared<MGet>(a);
  auto l = labels(area);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(l[0]->isCreated());
  EXPECT_EQ(l[0]->type, 1);
  EXPECT_EQ(l[0]->options, 6);
  EXPECT_EQ(l[0]->text(), Text("Name:"));
  EXPECT_EQ(l[0]->currentPos(), (Point{10, 200}));
  // The label belongs to the area as its parent but has no owner of its own.
  EXPECT_TRUE(l[0]->owner() == nullptr);
  EXPECT_LT(l[0]->serial(), e->serial());  // the label is made first
}

TEST_F(Controls, EntriesHighlightThroughTheFocusFunctions) {
  auto a = entry(area);
  a.var = link::ownPlace(Value("Text"));
  a.tabStop = true;
  auto e = std::make_shared<MGet>(a);
  e->create();
  e->setData();
  EXPECT_TRUE(e->clipSiblings);
  EXPECT_TRUE(e->tabStop);
  EXPECT_EQ(e->group, 2);
  EXPECT_EQ(e->bufferLength, 10);
  // The slots are run directly and no focus event takes part, so one entry in each list means that
  // each slot called its function once, with the entry as first argument.
  e->runSlot("setInputFocus");
  e->runSlot("killInputFocus");
  ASSERT_EQ(hilited.size(), 1u);
  ASSERT_EQ(dehilited.size(), 1u);
  EXPECT_EQ(hilited[0], e);
  EXPECT_EQ(dehilited[0], e);
}

TEST_F(Controls, MGetLinksByTheBoundValuesType) {
  Value num(1234.5), day(rt::dateFromYmd(2004, 3, 5)), yes(true), nothing;
  // typed is given to setData as text, as if from the keyboard, and stored is what the variable
  // must hold after getData: 2.345,60 has to arrive as the number 2345.6.
  struct Case {
    Value* var;
    const char* picture;
    const char* shown;
    const char* typed;
    Value stored;
  } cases[] = {
      {&num, "9,999.99", "1.234,50", "2.345,60", Value(2345.6)},
      {&day, nullptr, "05.03.2004", "24.12.2010", Value(rt::dateFromYmd(2010, 12, 24))},
  };
  for (auto& c : cases) {
    // A frame per case declares x anew with the type under test, which must happen before the
    // entry is made, as the constructor chooses the link by the value it finds.
    rt::lang::PrivateFrame frame;
    frame.declare("x", *c.var);
    auto a = entry(area);
    a.var = rt::lang::variableRef("x");
    if (c.picture) a.picture = Value(c.picture);
    auto e = std::make_shared<MGet>(a);
    e->create();
    e->setData();
    EXPECT_EQ(e->text(), Text(c.shown));
    e->setData(Value(c.typed));
    e->getData();
    // For numbers an equal amount is enough, so a difference that exactlyEquals might see beyond
    // the amount does not fail the case.
    EXPECT_TRUE(rt::lang::getVariable("x").exactlyEquals(c.stored) ||
                (c.stored.isNumber() && rt::lang::getVariable("x").num() == c.stored.num()))
        << c.typed;
  }
  // A picture NIL is the empty text; a logical passes unconverted; NIL leaves it unbound.
  auto a = entry(area);
  a.var = link::ownPlace(yes);
  auto l = std::make_shared<MGet>(a);
  // The date case above has no picture either; here the NIL picture is checked to have become an
  // empty text.
  EXPECT_TRUE(l->picture.exactlyEquals(Value("")));
  EXPECT_TRUE(rt::evalBlock(l->dataLink).exactlyEquals(Value(true)));
  a.var = link::ownPlace(nothing);
  EXPECT_TRUE(std::make_shared<MGet>(a)->dataLink.isNil());
}

TEST_F(Controls, MGetNumberRoundTripWithTheNationalSigns) {
  auto place = link::ownPlace(Value(1234.5));
  auto a = entry(area);
  a.var = place;
  a.picture = Value("9,999.99");
  auto e = std::make_shared<MGet>(a);
  e->create();
  e->setData();
  EXPECT_EQ(e->text(), Text("1.234,50"));
  e->getData();  // tabbing through does not change the value
  EXPECT_DOUBLE_EQ(place->get().num(), 1234.5);
  // The text now takes the parsing path. The point groups thousands and the comma marks the
  // decimals, so reading the point as a decimal sign would give 1.234 instead of 1234.5.
  e->setData(Value("1.234,50"));
  e->getData();
  EXPECT_DOUBLE_EQ(place->get().num(), 1234.5);
}

TEST_F(Controls, MGetXPicturesByFieldTypeAndLength) {
  rt::db::areas().select(1);
  // The picture follows the field's type and, for numbers, the length. Lengths 3 and 6 give as
  // many nines. Lengths 8 and 10 give two decimals, where digits and decimal point fill the length
  // and the commas come on top: 99,999.99 has seven digits and a point, which makes 8. ZEIT gets
  // its clock picture at length 5 but not at 4, and a blank picture counts as none given.
  struct Case {
    int field, length;
    Value picture;
    Value expected;  // NIL: no picture
  } cases[] = {
      {3, 5, Value(""), Value("99.99 Uhr")},
      {3, 4, Value(""), Value()},
      {2, 3, Value(), Value("999")},
      {2, 6, Value(), Value("999999")},
      {2, 8, Value(), Value("99,999.99")},
      {2, 10, Value(), Value("9,999,999.99")},
      {2, 5, Value("999"), Value("999")},
      {4, 10, Value("  "), Value("DD.MM.YYYY")},
      {4, 10, Value("@D"), Value("@D")},
      {1, 10, Value("!!!"), Value()},  // a text field takes no picture of its own
      {5, 1, Value(), Value()},
  };
  for (const auto& c : cases) {
    auto a = entry(area);
    a.field = c.field;
    a.length = c.length;
    a.picture = c.picture;
    a.area = Value(2);
    auto e = std::make_shared<MGetX>(a);
    EXPECT_TRUE(e->picture().exactlyEquals(c.expected))
        << "field " << c.field << " nFa " << c.length << ": " << e->picture().debugString();
    // cargo carries the name of the bound field, read from the table and not from the arguments.
    EXPECT_EQ(e->cargo.text(), Text::fromUtf8(wa().fieldName(c.field)));
  }
}

TEST_F(Controls, MGetXShowsOnCreateAndStoresUpperCaseOnURows) {
  // The description row being built is the selected work area's current record.
  rt::db::createTable("s_test", rt::db::Layout({{"FIELD_TYPE", 'C', 1, 0}}));
  rt::db::areas().select(3);
  rt::db::useArea(false, "", "s_test", "", false);
  wa(3).append();
  wa(3).fieldPut(1, Value("U"));
  auto a = entry(area);
  a.field = 1;
  a.area = Value("kunden");
  auto name = std::make_shared<MGetX>(a);
  a.field = 2;
  a.length = 10;
  auto amount = std::make_shared<MGetX>(a);
  // The row changes to C after name was built and before plain is built. name still stores in
  // upper case later, so the row type is taken at construction and not at the time of the store.
  wa(3).fieldPut(1, Value("C"));
  a.field = 1;
  auto plain = std::make_shared<MGetX>(a);
  name->create();
  amount->create();
  plain->create();
  EXPECT_EQ(name->text(), Text("Berg      "));
  // The text is as wide as the picture for length 10, 9,999,999.99, which has 12 characters;
  // 1.234,50 fills 8 of them and four blanks stand in front.
  EXPECT_EQ(amount->text(), Text("    1.234,50"));

  // Area 1 is selected now, so the stores below reach area 2 through the entries' own binding, and
  // the selection must be the same afterwards.
  rt::db::areas().select(1);
  name->setData(Value("Müller"));
  name->getData();
  EXPECT_EQ(wa().fieldGet(1).text(), Text("MÜLLER    "));
  plain->setData(Value("Müller"));
  plain->getData();
  EXPECT_EQ(wa().fieldGet(1).text(), Text("Müller    "));
  amount->setData(Value(99.5));
  amount->getData();
  EXPECT_DOUBLE_EQ(wa().fieldGet(2).num(), 99.5);
  EXPECT_EQ(satzsp, 3);  // each store under the record lock of area 2
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

TEST_F(Controls, MGetXWithoutFieldIsBoundToTheArrayElement) {
  Value texts = Value::array({Value("eins"), Value("zwei")});
  auto a = entry(area);
  // With field 0 the arguments change their roles: labelPP carries the array and area the number
  // of the element, counted from 1, so 2 means "zwei".
  a.field = 0;
  a.labelPP = texts;
  a.area = Value(2);
  auto e = std::make_shared<MGetX>(a);
  EXPECT_EQ(e->cargo.text(), Text("zwei"));
  e->create();
  EXPECT_EQ(rt::trim(e->text()), Text("zwei"));
  e->setData(Value("drei"));
  e->getData();
  EXPECT_EQ(texts.arr()[1].text(), Text("drei"));
  EXPECT_EQ(e->cargo.text(), Text("zwei"));  // taken at construction
  // An array element has no record, so no lock is asked for.
  EXPECT_EQ(satzsp, 0);
}

TEST_F(Controls, MGetXRefusesFieldsItCannotEditAndMakesNoLabel) {
  // Four reasons to refuse: a memo field, an area without a table, no area at all, and a field
  // number beyond the table's six. The message gives the field's name where the table knows it and
  // "Feld" with the number otherwise.
  struct Case {
    int field;
    Value area;
    const char* named;
  } cases[] = {{6, Value(2), "NOTIZ"}, {1, Value(7), "Feld 1"}, {1, Value(), "Feld 1"},
               {12, Value(2), "Feld 12"}};
  for (const auto& c : cases) {
    auto a = entry(area);
    a.field = c.field;
    a.area = c.area;
    a.label = Value("Notiz:");
    try {
      std::make_shared<MGetX>(a);
      ADD_FAILURE() << "accepted field " << c.field;
    } catch (const rt::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  // A label text was given in every case, so an empty child list shows that the refusal comes
  // before the label is made.
  EXPECT_TRUE(area->childList().empty());
}

TEST_F(Controls, MGetXRBindsByReferenceWithItsPictureWhenGiven) {
  Value params = Value::array({Value(5.0), Value("x")});
  auto a = entry(area);
  // The reference points into the array itself and counts from 1, so the store through the entry
  // turns up in arr()[0].
  a.var = rt::lang::elementRef(params.arrayPtr(), 1);
  // A picture of blanks counts as none and reads back as NIL.
  a.picture = Value(" ");
  auto e = std::make_shared<MGetXR>(a);
  EXPECT_TRUE(e->picture().isNil());
  e->create();
  e->setData(Value(6.5));
  e->getData();
  EXPECT_DOUBLE_EQ(params.arr()[0].num(), 6.5);
  a.picture = Value("99.9");
  EXPECT_TRUE(std::make_shared<MGetXR>(a)->picture().exactlyEquals(Value("99.9")));
}

TEST_F(Controls, MMleShowsTheMemoAndStoresItUnderTheLock) {
  // This lock is taken directly and not through Satzsp, so it does not count in satzsp; it is
  // released so that the entry has to ask for its own.
  ASSERT_TRUE(wa().rlock());
  wa().fieldPut(6, Value("Zeile 1\r\nZeile 2"));
  wa().unlock();
  rt::db::areas().select(1);
  auto a = entry(area);
  a.field = 6;
  a.area = Value(2);
  a.tabStop = true;
  a.length = 3;
  a.label = Value("Notiz:");
  auto m = std::make_shared<MMle>(a);
  // The arguments ask for a tab stop and the memo entry turns it down, together with ignoring the
  // tab key.
  EXPECT_FALSE(m->tabStop);
  EXPECT_TRUE(m->ignoreTab);
  EXPECT_TRUE(m->wordWrap);
  EXPECT_FALSE(m->horizScroll);
  EXPECT_EQ(m->group, 3);
  EXPECT_EQ(m->bufferLength, 0);  // no limit from nFa
  EXPECT_EQ(m->cargo.text(), Text("NOTIZ"));
  EXPECT_EQ(labels(area).size(), 1u);
  m->create();
  EXPECT_EQ(m->editBuffer().text(), Text("Zeile 1\r\nZeile 2"));
  // The text is far longer than the length of 3 in the arguments and must be stored whole.
  m->setData(Value("Neuer Text, der länger ist als drei Zeichen"));
  m->getData();
  EXPECT_EQ(satzsp, 1);
  EXPECT_EQ(wa().fieldGet(6).text(), Text("Neuer Text, der länger ist als drei Zeichen"));
  EXPECT_TRUE(wa().lockList().empty());
  m->runSlot("setInputFocus");
  EXPECT_EQ(hilited.back(), m);
}

// The bound variable's trailing blanks are padding: typed keys go over them, and what is stored
// keeps the variable's width.
TEST_F(Controls, MGetTypingGoesOverThePaddingOfTheBoundText) {
  namespace k = rt::ui::key;
  // In "Meier     " the End key puts the caret behind the last letter, so "in" goes over two
  // blanks of the padding and the result is filled up to 10 again. In the third case the entry
  // takes 7 characters while the variable has 6: the longer text is stored whole, not cut to the
  // old width.
  struct Case {
    const char* bound;
    int length;
    std::vector<int> moves;  // before typing
    const char* typed;
    const char* shown;
    const char* stored;
  } cases[] = {
      {"      ", 6, {}, "4711", "4711", "4711  "},                 // "Neue Nr." and "Kopie nach"
      {"      ", 6, {k::End}, "4711", "4711", "4711  "},           // clicked behind the blanks
      {"      ", 7, {}, "1234567", "1234567", "1234567"},          // "Suche Nr.": one more than the variable
      {"Meier     ", 10, {k::End}, "in", "Meierin", "Meierin   "},  // typing in the padding appends
      {"Meier     ", 10, {k::Right, k::Right}, "x", "Mexier", "Mexier    "},
      {"ab    ", 10, {}, "x", "xab", "xab    "},                      // room left: a plain insert
      {"      ", 6, {}, "47 11", "47 11", "47 11 "},                 // a typed blank is content
      {"ABCDEFGHIJ", 10, {k::End}, "x", "ABCDEFGHIJ", "ABCDEFGHIJ"},    // no padding: refused
  };
  for (const auto& c : cases) {
    rt::lang::PrivateFrame frame;
    frame.declare("x", Value(c.bound));
    auto a = entry(area);
    a.var = rt::lang::variableRef("x");
    a.length = c.length;
    auto e = std::make_shared<MGet>(a);
    e->create();
    e->setData();
    focus(e);
    type(c.moves);
    type(chars(c.typed));
    // What is shown is compared without trailing blanks, while the stored text below is compared
    // with them, since its width is part of the rule.
    EXPECT_EQ(rt::rTrim(e->text()), Text(c.shown)) << c.bound << " + " << c.typed;
    e->getData();
    EXPECT_EQ(rt::lang::getVariable("x").text(), Text(c.stored)) << c.bound << " + " << c.typed;
  }
}

// ---------------------------------------------------------------- the killer

class Killer : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    rt::lang::declarePublic("cName", Value("alt"));
    // Notes what cName holds while the killer runs; the new text there means that the write-back
    // came first.
    rt::lang::registerFunction("Zaehle", [this](Args&) {
      ++runs;
      seen.push_back(rt::lang::getVariable("cName").text());
      return Value();
    });
  }
  std::shared_ptr<MGet> entryWithKiller(const Value& killer) {
    auto a = entry(area);
    a.var = rt::lang::variableRef("cName");
    auto e = std::make_shared<MGet>(a);
    e->killer = killer;
    e->create();
    e->setData();
    return e;
  }
  // changed is set by hand because the text comes through setData and not from keys. The slot
  // method is then called directly, without the event queue.
  void leaveChanged(const std::shared_ptr<MGet>& e, const char* typed) {
    e->setData(Value(typed));
    e->changed = true;
    e->killInputFocus();
  }
  int runs = 0;
  std::vector<Text> seen;
};

TEST_F(Killer, RunsOncePerChangeAfterTheValueWasWrittenBack) {
  // The killer may be an expression or the text of a block; both must lead to one run.
  for (const char* text : {"Zaehle()", "{|| Zaehle()}"}) {
    runs = 0;
    seen.clear();
    auto e = entryWithKiller(Value(text));
    leaveChanged(e, "neu");
    EXPECT_EQ(runs, 1) << text;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Text("neu"));
    // The mark is cleared by the first leaving, which is why the second one below finds nothing to
    // do.
    EXPECT_FALSE(e->changed);
    EXPECT_EQ(dehilited.back(), e);  // the focus slot still runs
    e->killInputFocus();  // left again without a change
    EXPECT_EQ(runs, 1) << text;
  }
}

TEST_F(Killer, AReplacedSlotActingOnChangedEntriesDoesNotRunItAgain) {
  auto e = entryWithKiller(Value("Zaehle()"));
  // As the dialog engine's killer rows replace the slot: run the killer when changed.
  e->setSlot("killInputFocus", Value(rt::makeBlock([](Args& a) {
    // The slot gets the entry as its third argument. It must find changed already cleared by the
    // entry's own run of the killer; otherwise the count would reach 2.
    if (a[2].object()->getMember("changed").logical()) rt::lang::evaluate(Text("Zaehle()"));
    return Value();
  })));
  leaveChanged(e, "neu");
  EXPECT_EQ(runs, 1);
}

// A real dialog over a record: two plain entries, a memo and an entry with a killer, each typed
// into through the event queue. Leaving the killer's entry writes the whole dialog back.
class KillerDialog : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    rt::db::createTable("auftrag", rt::db::Layout({{"A", 'C', 10, 0},
                                                    {"B", 'C', 10, 0},
                                                    {"K", 'C', 10, 0},
                                                    {"NOTIZ", 'M', 10, 0}}));
    rt::db::areas().select(3);
    rt::db::useArea(false, "", "auftrag", "", true);
    wa(3).append();
    // The record is left unlocked, so the dialog has to get the lock itself when it writes back.
    wa(3).unlock();
    rt::lang::registerFunction("Zaehle", [this](Args&) {
      ++runs;
      // Reads the fields of area 3 at the moment the killer runs, not the texts on the screen, so
      // the test can tell whether the record was stored before.
      seen = rt::trim(wa(3).fieldGet(1).text()).toUtf8() + "/" + rt::trim(wa(3).fieldGet(2).text()).toUtf8();
      return Value();
    });
    // Made while area 3 is selected: the dialog is bound to it.
    d = sv::dialogs::OZDialog::make({.pos = Point{100, 50}, .size = Size{500, 400}});
    d->create();
    // Puts the dialog within reach of the entries, which are given nothing but the drawing area as
    // their parent.
    d->drawingArea()->cargo = Value(rt::ObjectPtr(d));
    a = entry("A", 300);
    b = entry("B", 270);
    EntryArgs m = fixtureEntry(240);
    m.size = {200, 60};
    m.field = 4;
    m.area = Value(3);
    memo = std::make_shared<MMle>(m);
    memo->create();
    d->addEditControl(memo);
    k = entry("K", 150);
    k->killer = Value("Zaehle()");
    // From here on area 1 is selected, so reads and writes must find area 3 through the binding of
    // each entry and of the dialog.
    rt::db::areas().select(1);
  }
  EntryArgs fixtureEntry(int y) {
    EntryArgs e;
    e.parent = d->drawingArea();
    e.pos = {120, y};
    e.size = {150, 22};
    e.length = 10;
    e.tabStop = true;
    return e;
  }
  std::shared_ptr<MGet> entry(const char* field, int y) {
    EntryArgs e = fixtureEntry(y);
    // The entry is a plain MGet over a reference to the field. Its part in the common write-back
    // and reload comes from addEditControl.
    e.var = rt::lang::fieldRef(3, field);
    auto g = std::make_shared<MGet>(e);
    g->create();
    g->setData();
    d->addEditControl(g);
    return g;
  }
  // Into the entry as a user would: click in, mark the whole text, type over it.
  void typeInto(const WindowPtr& w, const std::string& text) {
    focus(w);
    type({rt::ui::key::Home, rt::ui::key::Shift + rt::ui::key::End});
    type(chars(text));
  }
  // The record as another open of the file reads it.
  std::vector<std::string> onDisk() {
    // Area 9 opens the file a second time under its own alias, so it shows what was really written
    // and not what is held in area 3. It is closed and area 1 selected again before the test goes
    // on.
    rt::db::areas().select(9);
    rt::db::useArea(false, "", "auftrag", "nochmal", true);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goTo(1);
    std::vector<std::string> out;
    for (int i = 1; i <= 4; ++i) out.push_back(rt::trim(w.fieldGet(i).text()).toUtf8());
    w.close();
    rt::db::areas().select(1);
    return out;
  }
  std::shared_ptr<sv::dialogs::OZDialog> d;
  std::shared_ptr<MGet> a, b, k;
  std::shared_ptr<MMle> memo;
  int runs = 0;
  std::string seen;
};

TEST_F(KillerDialog, LeavingTheKillersEntryStoresWhatWasTypedInEveryEntry) {
  typeInto(a, "Anna");
  typeInto(b, "Bernd");
  focus(memo);
  type(chars("Notiz"));
  typeInto(k, "Kurt");
  focus(a);  // leaves the killer's entry
  // The values stand in field order, so the killer's own entry K comes third and the memo last,
  // whatever the order of typing was.
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"Anna", "Bernd", "Kurt", "Notiz"}));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(seen, "Anna/Bernd");  // the killer saw the stored record
  // The reload shows the record; nothing is left to write.
  EXPECT_EQ(rt::trim(a->editBuffer().text()).toUtf8(), "Anna");
  EXPECT_EQ(memo->editBuffer().text().toUtf8(), "Notiz");
  for (const auto& e : d->editControls()) EXPECT_FALSE(e->getMember("changed").logical());
  focus(k);
  focus(b);  // left again without a change
  EXPECT_EQ(runs, 1);
}

TEST_F(KillerDialog, ARefusedLockRunsNoKillerAndKeepsTheTyping) {
  typeInto(a, "Anna");
  typeInto(k, "Kurt");
  // Another workstation holds the record.
  rt::db::areas().select(9);
  rt::db::useArea(false, "", "auftrag", "andere", true);
  // Locks record 1, the one the dialog shows, through the second open, so the dialog's own attempt
  // fails.
  ASSERT_TRUE(rt::db::areas().current().rlock(1u, true));
  rt::db::areas().select(1);
  // The refusal brings up a message box, whose answer must be waiting before the focus change sets
  // the write-back off.
  boxes->answer(rt::ui::mb::AnsOk);
  focus(a);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(rt::trim(a->editBuffer().text()).toUtf8(), "Anna");
  EXPECT_EQ(rt::trim(k->editBuffer().text()).toUtf8(), "Kurt");
  // The mark stays, since nothing was stored and the typing still has to be written later.
  EXPECT_TRUE(k->changed);
  EXPECT_TRUE(d->lockRefused());
}

TEST_F(Killer, NoChangeOrNoKillerRunsOnlyTheSlot) {
  auto e = entryWithKiller(Value("Zaehle()"));
  e->killInputFocus();
  // A killer of blanks counts as none.
  auto f = entryWithKiller(Value("  "));
  leaveChanged(f, "neu");
  EXPECT_EQ(runs, 0);
  // One call for each of the two entries: the focus slot runs whether or not a killer does.
  EXPECT_EQ(dehilited.size(), 2u);
  // Without a killer the value waits for the dialog's write-back.
  EXPECT_EQ(rt::lang::getVariable("cName").text(), Text("alt"));
}

// ---------------------------------------------------------------- program texts

TEST_F(Controls, ProgramTextsMakeTheEntriesByName) {
  // Must come first, as the program texts below find the classes by these registered names.
  registerEntryClasses();
  rt::lang::declarePublic("oArea", Value(rt::ObjectPtr(area)));
  rt::lang::declarePublic("nBetrag", Value(12.5));
  // The arguments go by position and the gaps are left out ones. The @ passes the variable itself,
  // without which the entry could show 12.5 but not store into it.
  Value e = rt::lang::evaluate(
      "MGet():new(oArea, , {100, 10}, {80, 20}, , , @nBetrag, 8, .T., '99.99', 'Betrag:', {10, 10}, {80, 20})");
  auto m = e.as<MGet>();
  ASSERT_TRUE(m);
  EXPECT_EQ(rt::evalBlock(m->dataLink).text(), Text("12,50"));
  (*m->dataLink.block())(Args{Value("13,75")});
  EXPECT_DOUBLE_EQ(rt::lang::getVariable("nBetrag").num(), 13.75);
  EXPECT_EQ(labels(area).size(), 1u);
  // This entry has no label text; its last argument is the work area, and field 1 there is NAME.
  Value x = rt::lang::evaluate("MGetX():new(oArea, , {100, 40}, {80, 20}, , , 1, 10, .T., , , , , , 2)");
  EXPECT_EQ(x.as<MGetX>()->cargo.text(), Text("NAME"));
  EXPECT_TRUE(rt::lang::evaluate("MStatic():new(oArea, , {1, 1}, {5, 5}, , , 2, 'Box')").as<MStatic>());
  Value memo = rt::lang::evaluate("MMle():new(oArea, , {1, 60}, {200, 80}, , , 6, 0, .T., 'Notiz', {1, 1}, {5, 5}, , 'kunden')");
  ASSERT_TRUE(memo.as<MMle>());
  EXPECT_EQ(memo.as<MMle>()->cargo.text(), Text("NOTIZ"));
  // The program text passes .T. for the tab stop, and the memo entry drops it here as well.
  EXPECT_FALSE(memo.as<MMle>()->tabStop);
}

}  // namespace
}  // namespace sv::controls::test
