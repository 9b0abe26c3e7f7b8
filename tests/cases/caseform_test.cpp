// What the case form keeps: the case table's structure and names, a case's values (memo included)
// and the sort-order notice for every order.
#include "cases/caseform.h"
#include "casefixture.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

using sv::cases::sortNotice;

// Adds nothing to CaseTest, so each test starts on a new installation with work area 1 selected
// and no rows of an earlier test.
class CaseFormStateTest : public CaseTest {};

TEST_F(CaseFormStateTest, StructureNamesAndValuesOfACase) {
  const std::uint32_t rec = add(1, {{"auftrnr", Value(4711)}, {"name", Value("Amsel")}});
  area(1).goTo(rec);
  // add() has already released its lock, so the memo needs a record lock of its own before it is
  // written.
  ASSERT_TRUE(area(1).rlock());
  area(1).fieldPut(area(1).fieldPos("notiz"), Value(Text::fromUtf8("Sarg Eiche;\r\nÜberführung")));
  area(1).commit();
  area(1).unlock();

  rt::db::areas().select(2);  // the structure is work area 1's whatever is selected
  const Value structure = sv::cases::caseStructure();
  const Value names = sv::cases::fieldNames(structure);
  ASSERT_EQ(structure.arr().size(), static_cast<std::size_t>(area(1).fieldCount()));
  // Each structure entry is an array of its own: name at 0, type at 1, length at 2.
  EXPECT_EQ(structure.arr()[0].arr()[0].text(), Text("AUFTRNR"));
  EXPECT_EQ(structure.arr()[0].arr()[1].text(), Text("N"));
  EXPECT_EQ(structure.arr()[0].arr()[2].num(), 6);
  EXPECT_EQ(names.arr().size(), structure.arr().size());
  rt::db::areas().select(1);

  const Value values = sv::cases::fieldValues(names);
  // Field positions count from 1 and the array from 0, so the first field, AUFTRNR, is found at
  // index 0.
  const auto at = [&](const char* field) { return values.arr()[static_cast<std::size_t>(area(1).fieldPos(field) - 1)]; };
  EXPECT_EQ(at("auftrnr").num(), 4711);
  EXPECT_EQ(rt::trim(at("name").text()), Text("Amsel"));
  EXPECT_EQ(at("notiz").text(), Text::fromUtf8("Sarg Eiche;\r\nÜberführung"));
  // A name the table lacks reads as NIL.
  const Value odd = sv::cases::fieldValues(Value::array({Value("NAME"), Value("GIBTSNICHT")}));
  EXPECT_TRUE(odd.arr()[1].isNil());
}

TEST_F(CaseFormStateTest, TheSortNoticeForEveryOrder) {
  area(1).createIndex((data() / "x5.ntx").string(), "", Text("Upper( plz_ort )"), {}, false);
  area(1).createIndex((data() / "xextra.ntx").string(), "", Text("Upper( geb_name )"), {}, false);
  // Four orders come with the installation, so x5 becomes order 5 and xextra order 6.
  ASSERT_EQ(area(1).ordCount(), 6);
  struct Notice {
    int order;
    Value fifth;
    std::string shown;  // between the accents
  };
  // The fifth name shows only under order 5: text loses its trailing blanks, 12 is right-aligned
  // to ten places, and a date follows the dd.mm.yyyy format set in start(). Order 0 reads like
  // order 1, and order 6 shows its index file's name.
  const Notice notices[] = {
      {0, Value("vorname"), "Auftragsnummer"},
      {1, Value("vorname"), "Auftragsnummer"},
      {2, Value("vorname"), "Verstorbenen-Namen"},
      {3, Value("vorname"), "Ansprechpartner-Namen"},
      {4, Value("vorname"), "Verstorbenen-Straße"},
      {5, Value("plz_ort   "), "plz_ort"},
      {5, Value(12), "        12"},
      {5, Value(rt::db::dateFromYmd(2003, 2, 1)), "01.02.2003"},
      {6, Value("vorname"), "xextra"},
  };
  for (const Notice& n : notices) {
    SCOPED_TRACE(n.shown);
    // sortNotice is given no order number, so the focus must be set before the call.
    area(1).ordSetFocus(n.order);
    const Text got = sortNotice(sv::cases::sortNames(n.fifth));
    EXPECT_EQ(got, Text("Sortiert nach ") + Text::fromBytes("\xEF") + Text::fromUtf8(n.shown) +
                       Text::fromBytes("\xEF") + Text("."));
  }
}

}  // namespace
}  // namespace svtest
