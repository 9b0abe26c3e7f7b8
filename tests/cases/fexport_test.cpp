// The case export into Fexport on a new installation: as many records as the longer list, the case
// part in each, values as text, a second run, a missing table, and an unknown field name.
#include "cases/fexport.h"

#include "orderfixture.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

// Fixture for the export. The field lists are public variables, order() stores a case with its
// policies and lines, run() starts FExport by program text as a button would, and exported() reads
// the result back from disk.
class FExportTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    openForm(false);
    rt::lang::declarePublic("aF1a", Value::array({Value("auftrnr"), Value("anrede"), Value("vorname"), Value("name"),
                                                  Value("geb_name"), Value("strasse"), Value("plz_ort"), Value("beruf"),
                                                  Value("konfess"), Value("staatsan"), Value("geb_datum"),
                                                  Value("geb_in"), Value("todesurs"), Value("gestorben")}));
    // Three names for the client's part, so the target fields behind the third, such as ASTRASSE,
    // must stay empty.
    rt::lang::declarePublic("aF1b", Value::array({Value("ansp_anr"), Value("ansp_vname"), Value("ansp_name")}));
    rt::lang::declarePublic("aF2", Value::array({Value("name1"), Value("name2"), Value("strasse"), Value("plz_ort"),
                                                 Value("verskz"), Value("pol_betreu"), Value("bez_betreu"),
                                                 Value("bez_am")}));
    rt::lang::declarePublic("aF3", Value::array({Value("zugr_z_st"), Value("bezeich"), Value("betrageu"),
                                                 Value("kennz"), Value("mwst_schl"), Value("rn")}));
  }
  // An order with p policies and l lines; the case on screen.
  void order(int p, int l) {
    // Orders 1233 and 1235 lie on either side of 1234. One gets a policy and the other a line
    // named "fremd", which would show up if the export ran past its own order at either end.
    add(1, {{"auftrnr", Value(1233)}});
    const std::uint32_t rec = add(1, {{"auftrnr", Value(1234)},
                                      {"name", Value("Amsel")},
                                      {"geb_datum", Value(rt::dateFromYmd(1930, 3, 5))},
                                      {"ansp_name", Value("Fink")}});
    add(2, {{"auftrnr", Value(1233)}, {"name1", Value("fremd")}});
    add(3, {{"auftrnr", Value(1235)}, {"bezeich", Value("fremd")}});
    for (int i = 1; i <= p; ++i)
      add(2, {{"auftrnr", Value(1234)}, {"name1", Value(Text("Versicherung ") + rt::str(Value(i), 1, 0))},
              {"pol_betreu", Value(1234.5 * i)}});
    // Stored from the last line to the first, so record order is the reverse of line order. Only
    // an export that follows the index gives "Zeile 1" first.
    for (int i = l; i >= 1; --i)
      add(3, {{"auftrnr", Value(1234)}, {"kennz", Value("1")}, {"zeile", Value(rt::str(Value(i), 2, 0))},
              {"bezeich", Value(Text("Zeile ") + rt::str(Value(i), 1, 0))}, {"betrageu", Value(100.0 * i)}});
    // The export takes the case the table stands on, so this comes after the records have been
    // added.
    area(1).goTo(rec);
  }
  void run() { rt::lang::evaluate(Text("oBest:FExport(1, aF1a, aF1b, 2, aF2, 3, aF3)")); }
  // The export's records, trimmed field by field.
  std::vector<std::map<std::string, std::string>> exported() {
    std::vector<std::map<std::string, std::string>> rows;
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (data() / "Fexport.dbf").string(), "fx", false);
    for (area(40).goTop(); !area(40).eof(); area(40).skip(1)) {
      // Only trailing blanks are taken off; leading ones stay and are compared, as in "  1234".
      std::map<std::string, std::string> r;
      for (int i = 1; i <= area(40).fieldCount(); ++i)
        r[area(40).fieldName(i)] = rt::trim(area(40).fieldGet(i).text()).toUtf8();
      rows.push_back(std::move(r));
    }
    area(40).close();
    return rows;
  }
};

TEST_F(FExportTest, RecordsPoliciesAndLinesAsTheLongerListAsksAndValuesAsText) {
  struct Row {
    int p, l;
  };
  // The four rows give 2, 3, 3 and 1 records: more policies, more lines, more policies again with
  // a line beside them, and a case with neither, which still gets its one record.
  for (const Row r : {Row{2, 0}, Row{1, 3}, Row{3, 1}, Row{0, 0}}) {
    SCOPED_TRACE(std::to_string(r.p) + " policies, " + std::to_string(r.l) + " lines");
    // Each row needs a new installation, so the fixture is taken down and set up by hand. The
    // framework's own SetUp and TearDown enclose the whole loop.
    TearDown();
    SetUp();
    order(r.p, r.l);
    // An area that has no part in the export, to show that the selection is put back.
    rt::db::areas().select(6);
    run();
    EXPECT_EQ(rt::db::areas().selected(), 6);
    EXPECT_FALSE(area(9).used());
    const auto rows = exported();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::max({1, r.p, r.l})));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i + 1);
      auto row = rows[i];
      EXPECT_EQ(row["AUFTRNR"], "  1234");  // a whole number in its field's width
      EXPECT_EQ(row["VNAME"], "Amsel");
      EXPECT_EQ(row["VGEBDATUM"], "05.03.1930");
      EXPECT_EQ(row["VSTRBDATUM"], "  .  .");  // the empty date's text
      EXPECT_EQ(row["ANAME"], "Fink");
      EXPECT_EQ(row["ASTRASSE"], "");  // beyond its source list
      // Policies and lines fill the records independently. With 1 policy and 3 lines, records 2
      // and 3 have a line but empty policy fields, while the case's fields are repeated in each.
      const bool policy = static_cast<int>(i) < r.p, line = static_cast<int>(i) < r.l;
      EXPECT_EQ(row["FNAME1"], policy ? "Versicherung " + std::to_string(i + 1) : "");
      EXPECT_EQ(row["FPOLBETRAG"], policy ? (i == 0 ? "   1234.50" : i == 1 ? "   2469.00" : "   3703.50") : "");
      EXPECT_EQ(row["RARTBEZ"], line ? "Zeile " + std::to_string(i + 1) : "");  // in index order
      EXPECT_EQ(row["RMWSTPROZ"], "");
    }
  }
}

TEST_F(FExportTest, ASecondRunKeepsOnlyItsOwnRecords) {
  order(3, 2);
  run();
  // The new case is now the current one and has neither policies nor lines. The first run wrote
  // three records, so any left over would show in the count.
  add(1, {{"auftrnr", Value(77)}, {"name", Value("Zeisig")}});
  run();
  const auto rows = exported();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("VNAME"), "Zeisig");
}

TEST_F(FExportTest, AMissingTableIsCreatedWithItsFixedFields) {
  fs::remove(data() / "fexport.dbf");
  order(1, 1);
  run();
  const auto rows = exported();
  ASSERT_EQ(rows.size(), 1u);
  // The map is keyed by field name, so this counts 59 different names.
  EXPECT_EQ(rows[0].size(), 59u);
  EXPECT_EQ(rows[0].at("RARTBEZ"), "Zeile 1");
}

TEST_F(FExportTest, AnUnknownNameOrATooLongListLeavesTheTableAsItWas) {
  order(2, 2);
  run();
  // Taken after a good run, so there is content that a failed run could damage.
  const std::string before = fileBytes((data() / "fexport.dbf").string());
  std::vector<std::string> errors;
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    errors.push_back(e.what());
    return rt::lang::ErrorAction::Default;
  });
  rt::lang::evaluate(Text("oBest:FExport(1, aF1a, aF1b, 2, {'name1', 'gibtsnicht'}, 3, aF3)"));
  // Seven entries, one more than aF3 has.
  rt::lang::evaluate(Text("oBest:FExport(1, aF1a, aF1b, 2, aF2, 3, {1, 2, 3, 4, 5, 6, 7})"));
  // Taken off before the first ASSERT, which may leave the test: the handler refers to the local
  // list of errors.
  rt::lang::setErrorHandler(nullptr);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("gibtsnicht"), std::string::npos);
  // Compared byte by byte, so a table emptied or begun anew before the names were checked would be
  // noticed.
  EXPECT_EQ(fileBytes((data() / "fexport.dbf").string()), before);
  EXPECT_FALSE(area(9).used());
}

}  // namespace
}  // namespace svtest
