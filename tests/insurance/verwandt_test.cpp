// The relationship wording: Verwum's word table over the deceased's salutation in area 1, and
// DerDes's phrase parts, as program texts call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../cases/casefixture.h"
#include "insurance/verwandt.h"
#include "rt/lang/lang.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

// Checks the German relationship phrases by calling Verwum and DerDes with a word for the
// relative, then reading the outcome from the return value, the runtime variables cDDD0 to cDDD6
// and, for DerDes, two arguments passed by reference. The fixture first puts the deceased's
// salutation into the table in area 1, because Verwum takes it from there and not as an argument.
// The seven variables outlive a call, so one call can see what an earlier one left; the last test
// is built on that.
std::string var(const char* name) { return rt::lang::getVariable(name).text().toUtf8(); }
// The fixed order lets an expected vector be compared index by index; index 0 is cDDD0, the same
// word Verwum returns.
std::vector<std::string> parts() {
  std::vector<std::string> out;
  for (const char* n : {"cDDD0", "cDDD1", "cDDD2", "cDDD3", "cDDD4", "cDDD5", "cDDD6"}) out.push_back(var(n));
  return out;
}

class VerwandtTest : public CaseTest {
 protected:
  // The current case with the deceased's salutation.
  void deceased(const char* anrede) {
    // One record serves a whole test: the first call appends it, later calls overwrite its
    // salutation under a record lock. The table therefore never holds a second case that could be
    // read by mistake.
    rt::db::WorkArea& best = area(1);
    best.goTop();
    if (best.eof()) {
      add(1, {{"auftrnr", Value(1)}, {"anrede", Value(Text::fromUtf8(anrede))}});
      return;
    }
    // A failed assertion leaves this helper but not the test that called it; the test then goes on
    // with the salutation of the round before.
    ASSERT_TRUE(best.rlock());
    best.fieldPut(best.fieldPos("anrede"), Value(Text::fromUtf8(anrede)));
    best.commit();
    best.unlock();
  }
  std::string eval(const std::string& source) {
    return rt::lang::run(rt::lang::compile(Text::fromUtf8(source))).text().toUtf8();
  }
};

struct VerwumCase {
  const char* word;
  const char* anrede;
  std::vector<std::string> parts;
};

TEST_F(VerwandtTest, VerwumFillsAllSevenPartsFromTheFirstMatchingRow) {
  const std::vector<std::string> none{"Verstorbenen", "", "", "", "", "", ""};
  // Enkelin contains Enkel, so the order of the rows counts: for Herr, Enkelin must give "seine"
  // and "r", while the Enkel row would give "sein" and "es". Compounds use the row of their base
  // word, so Großmutter with Herrn expects exactly what Mutter with Herr does. A salutation with a
  // leading blank finds no row.
  const VerwumCase cases[] = {
      {"Ehefrau", "Herr", {"Ehemann", "sein", "er", "ihr", "Ihr", "es", "es"}},
      {"Ehemann", "Frau", {"Ehefrau", "ihr", "es", "es", "Ihre", "r", ""}},
      {"Mutter", "Herr", {"Sohn", "seine", "r", "", "ihr", "es", "es"}},
      {"Mutter", "Frau", {"Tochter", "ihre", "r", "", "ihre", "r", ""}},
      {"Mutter", "Kind", {"Kind", "seine", "r", "", "ihr", "es", "es"}},
      {"Vater", "Herr", {"Sohn", "sein", "es", "s", "sein", "es", "es"}},
      {"Vater", "Frau", {"Tochter", "ihr", "es", "s", "seine", "r", ""}},
      {"Vater", "Kind", {"Kind", "sein", "es", "s", "sein", "es", "es"}},
      {"Tochter", "Herr", {"Vater", "seine", "r", "", "ihr", "es", "s"}},
      {"Tochter", "Frau", {"Mutter", "ihre", "r", "", "ihre", "r", ""}},
      {"Sohn", "Herr", {"Vater", "sein", "es", "es", "sein", "es", "s"}},
      {"Sohn", "Frau", {"Mutter", "ihr", "es", "es", "seine", "r", ""}},
      {"Schwester", "Herr", {"Bruder", "seine", "r", "", "ihr", "es", "s"}},
      {"Schwester", "Frau", {"Schwester", "ihre", "r", "", "ihre", "r", ""}},
      {"Bruder", "Herr", {"Bruder", "sein", "es", "s", "sein", "es", "s"}},
      {"Bruder", "Frau", {"Schwester", "ihr", "es", "s", "seine", "r", ""}},
      {"Enkelin", "Herr", {"Großvater", "seine", "r", "", "ihr", "es", "s"}},
      {"Enkelin", "Frau", {"Großmutter", "ihre", "r", "", "ihre", "r", ""}},
      {"Enkel", "Herr", {"Großvater", "sein", "es", "s", "sein", "es", "s"}},
      {"Enkel", "Frau", {"Großmutter", "ihr", "es", "s", "sein", "er", ""}},
      {"Nichte", "Herr", {"Onkel", "seine", "r", "", "ihr", "es", "s"}},
      {"Nichte", "Frau", {"Tante", "ihre", "r", "", "ihre", "r", ""}},
      {"Neffe", "Herr", {"Onkel", "sein", "es", "n", "sein", "es", "s"}},
      {"Neffe", "Frau", {"Tante", "ihr", "es", "n", "sein", "er", ""}},
      {"Tante", "Herr", {"Neffe", "seine", "r", "", "ihr", "es", "n"}},
      {"Tante", "Frau", {"Nichte", "ihre", "r", "", "ihre", "r", ""}},
      {"Onkel", "Herr", {"Neffe", "sein", "es", "s", "sein", "es", "n"}},
      {"Onkel", "Frau", {"Nichte", "ihr", "es", "s", "seine", "r", ""}},
      {"Schwägerin", "Herr", {"Schwager", "seine", "r", "", "ihr", "es", "s"}},
      {"Schwägerin", "Frau", {"Schwägerin", "ihre", "r", "", "ihre", "r", ""}},
      {"Schwager", "Herr", {"Schwager", "sein", "es", "s", "sein", "es", "s"}},
      {"Schwager", "Frau", {"Schwägerin", "ihr", "es", "s", "seine", "r", ""}},
      // upper-cased before the test, compounds, the salutation as a prefix
      {"mutter", "frau", {"Tochter", "ihre", "r", "", "ihre", "r", ""}},
      {"SCHWÄGERIN", "FRAU", {"Schwägerin", "ihre", "r", "", "ihre", "r", ""}},
      {"schwägerin", "Herr", {"Schwager", "seine", "r", "", "ihr", "es", "s"}},
      {"Großmutter", "Herrn", {"Sohn", "seine", "r", "", "ihr", "es", "es"}},
      {"Stiefvater", "Frau", {"Tochter", "ihr", "es", "s", "seine", "r", ""}},
      {"Schwiegermutter", "Herr", {"Sohn", "seine", "r", "", "ihr", "es", "es"}},
      {"Lebensgefährtin", "Herr", none},
      // no row
      {"Mutter", "Familie", none},
      {"Mutter", " Herr", none},
      {"", "Herr", none},
      {"Freund", "Herr", none},
  };
  for (const auto& c : cases) {
    deceased(c.anrede);
    rt::db::areas().select(3);  // Verwum reads 1->anrede whatever area is selected
    EXPECT_EQ(sv::insurance::Verwum(Value(Text::fromUtf8(c.word))).toUtf8(), c.parts[0]) << c.word << "/" << c.anrede;
    // The seven parts are compared even where no row fits. Lebensgefährtin follows
    // Schwiegermutter, which left "Sohn", "seine", "r" and so on, so its six blanks show that a
    // miss clears the old parts.
    EXPECT_EQ(parts(), c.parts) << c.word << "/" << c.anrede;
    rt::db::areas().select(1);
  }
}

TEST_F(VerwandtTest, VerwumWithoutACaseMatchesOnlyTheSpouseRows) {
  // Area 1 at its end: the salutation is blank.
  EXPECT_EQ(eval("Verwum('Vater')"), "Verstorbenen");
  EXPECT_EQ(eval("Verwum('Ehefrau')"), "Ehemann");
  // With the table closed there is no anrede field to read at all, which must give the same
  // outcome as an empty table.
  rt::db::areas().area(1).close();
  EXPECT_EQ(eval("Verwum('Ehemann')"), "Ehefrau");
  EXPECT_EQ(eval("Verwum('Sohn')"), "Verstorbenen");
  // In the table above the Ehemann row sets this part to "Ihre", so a blank here shows that the
  // miss for Sohn has reset it.
  EXPECT_EQ(var("cDDD4"), "");
}

// role is the return value; verwandt2 and ihr are what the two by-reference arguments hold after
// the call.
struct DerDesCase {
  const char* word;
  const char* anrede;
  const char *role, *verwandt2, *ihr;
};

TEST_F(VerwandtTest, DerDesGivesTheRoleAndBothReferences) {
  // Where the deceased's word is found, the second reference reads like Verwum's first part with
  // the seventh appended: Tante with Herr has "Neffe" and "n", giving "Neffen". Tochter with Kind
  // keeps its role although Verwum has no row for it, whereas Bruder gets "von:" although Verwum
  // has one.
  const DerDesCase cases[] = {
      {"Ehefrau  ", "Herr", "der Ehefrau", "Ehemannes", "Ihres"},
      {"Ehemann", "Frau", "des Ehemannes", "Ehefrau", "Ihrer"},
      {"Mutter", "Herr", "der Mutter", "Sohnes", "Ihres"},
      {"Mutter", "Frau", "von:", "Verstorbenen", "Ihr."},
      {"Vater", "Herr", "des Vaters", "Sohnes", "Ihres"},
      {"Tochter", "Herr", "der Tochter", "Vaters", "Ihres"},
      {"Sohn", "Frau", "des Sohnes", "Mutter", "Ihres"},
      {"Enkelin", "Frau", "der Enkelin", "Großmutter", "Ihres"},
      {"Enkel", "Herr", "des Enkels", "Großvaters", "Ihres"},
      {"Nichte", "Herr", "der Nichte", "Onkels", "Ihres"},
      {"Neffe", "Frau", "des Neffen", "Tante", "Ihres"},
      {"Tante", "Herr", "der Tante", "Neffen", "Ihres"},
      {"Onkel", "Frau", "des Onkels", "Nichte", "Ihres"},
      {"Tochter", "Kind", "der Tochter", "Verstorbenen", "Ihres"},
      {"Bruder", "Herr", "von:", "Verstorbenen", "Ihr."},
      {"", "Herr", "von:", "Verstorbenen", "Ihr."},
  };
  for (const auto& c : cases) {
    deceased(c.anrede);
    rt::lang::PrivateFrame frame;
    // Both start as "x", a value no case expects, so an argument that DerDes leaves alone fails
    // the comparison.
    frame.declare("v2", Value(Text("x")));
    frame.declare("ihr", Value(Text("x")));
    rt::lang::setVariable("cWort", Value(Text::fromUtf8(c.word)));
    EXPECT_EQ(eval("DerDes(cWort, @v2, @ihr)"), c.role) << c.word;
    EXPECT_EQ(var("v2"), c.verwandt2) << c.word;
    EXPECT_EQ(var("ihr"), c.ihr) << c.word;
  }
}

TEST_F(VerwandtTest, DerDesWithoutARowLeavesTheSevenPartsButTheMotherTestSetsThem) {
  deceased("Frau");
  sv::insurance::Verwum(Value(Text("Vater")));
  const std::vector<std::string> tochter{"Tochter", "ihr", "es", "s", "seine", "r", ""};
  // The checks below mean something only if these known parts are in place first, hence an
  // assertion that ends the test.
  ASSERT_EQ(parts(), tochter);
  // Bruder has a Verwum row for Frau that would put "Schwester" into the first part, and Freund
  // would reset it to "Verstorbenen". Unchanged parts therefore show that Verwum was not run.
  for (const char* word : {"Bruder", "Freund", ""}) {
    EXPECT_EQ(sv::insurance::DerDes(Value(Text(word))).role.toUtf8(), "von:") << word;
    EXPECT_EQ(parts(), tochter) << word;
  }
  // "Mutter" asks Verwum for its test even when it ends in row 13.
  EXPECT_EQ(sv::insurance::DerDes(Value(Text("Mutter"))).role.toUtf8(), "von:");
  EXPECT_EQ(parts(), (std::vector<std::string>{"Tochter", "ihre", "r", "", "ihre", "r", ""}));
}

}  // namespace
}  // namespace svtest
