// Plz over fixture street tables of a new installation: the postcode of a street and house number,
// the question marks when none fits, the town left alone where there is no table.
#include "cases/adressen.h"
#include "casefixture.h"
#include "streets.h"
#include "rt/value/functions.h"
#include "startup/schema.h"

namespace svtest {
namespace {

class PlzTest : public CaseTest {
 protected:
  void SetUp() override {
    CaseTest::SetUp();
    street("Essen", "xessen",
           {{"Hauptstr", "1", "   2      40", "45127"},
            {"Hauptstr", "2", "   1      39", "45128"},
            {"Kettwiger Str", "0", "", "45130"},
            {"Lindenallee", "1", "  10", "45131"},
            {"Lindenallee", "2", "   1 bis   9", "45132"}});
    street("Din", "xdin", {{"Bahnhofstr", "0", "", "46535"}, {"Hiesfelder Str", "2", "   1     199", "46537"}});
  }
  void street(const char* file, const char* index, const std::vector<StreetRow>& rows) {
    makeStreetTable(data(), file, index, rows);
  }
};

TEST_F(PlzTest, PostcodeOfStreetAndHouseNumber) {
  struct Case {
    const char *street, *town, *result;
  } cases[] = {
      {"Hauptstr 7", "45127 Essen", "45128 Essen"},               // odd row
      {"Hauptstr 8  ", "Essen", "45127 Essen"},                   // even row
      {"Hauptstr 41", "45127 Essen", "????? Essen"},              // past the street's rows
      {"Hauptstr", "essen", "????? Essen"},                       // no house number
      {"Hauptstr 0", "Essen", "????? Essen"},                     // "0" starts no number
      {"Lindenallee 12a", "Essen", "45131 Essen"},                // only a first number: up to 999
      {"Lindenallee 3", "Essen", "45132 Essen"},
      {"Kettwiger Straße 112", "Essen-Rüttenscheid", "45130 Essen"},  // whole street, "Straße" shortened
      {"Zechenweg 4", "Essen", "????? Essen"},                    // street not in the table
      {"Hiesfelder Straße 9", "46537 Dinslaken-Hiesfeld", "46537 Dinslaken"},
      {"Bahnhofstr 3", "Dingden", "46535 Dinslaken"},             // "DIN": the Dinslaken table
      {"Feldweg 3", "46499 Dingden  ", "46499 Dingden"},          // not found there: kept as typed
      {"Feldweg 3", "Dinslaken", "????? Dinslaken"},
      {"Hauptstr 7", "Bottrop   ", "Bottrop"},                    // a town without a table
      {"Hauptstr 7", "47798 Krefeld ", "47798 Krefeld"},          // its table file is missing
  };
  area(1).goTop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.street + std::string(" / ") + c.town);
    rt::db::areas().select(3);
    EXPECT_EQ(sv::cases::Plz(Text::fromUtf8(c.street), Text::fromUtf8(c.town)).toUtf8(), c.result);
    EXPECT_EQ(rt::db::areas().selected(), 3);
  }
  EXPECT_TRUE(boxes->asked.empty());
  EXPECT_EQ(area(10).alias(), "DIN");
}

TEST_F(PlzTest, AProgramTextStoresThePostcodeIntoTheTown) {
  rt::db::WorkArea& wa = area(1);
  add(1, {{"auftrnr", Value(1)}, {"strasse", Value("Hauptstr 12")}, {"plz_ort", Value("Essen")}});
  wa.goTop();
  ASSERT_TRUE(wa.rlock());
  rt::lang::evaluate(Text("1->plz_ort := Plz(1->strasse, 1->plz_ort)"));
  wa.unlock();
  EXPECT_EQ(rt::trim(get(1, "plz_ort").text()).toUtf8(), "45127 Essen");
}

}  // namespace
}  // namespace svtest
