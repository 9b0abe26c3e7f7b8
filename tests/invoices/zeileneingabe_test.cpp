// Entering invoice lines: the article looked up from a typed number or text (directly, through
// the pick list, stepping through the series), the line filled from it, typed amounts and the
// price switch, each kept in the sums.
#include "../support/scripted_user.h"
#include "controls/xbpgetn.h"
#include "invoicefixture.h"
#include "rt/sys/program.h"

namespace svtest {
namespace {

using sv::invoices::kWorkArea;

class ZeileTest : public InvoiceTest, public ScriptedUser {
 public:
  struct Sums {
    std::int64_t s0, s1, s2, s3, s;
    bool operator==(const Sums&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const Sums& s) {
      return o << s.s0 << "/" << s.s1 << "/" << s.s2 << "/" << s.s3 << "/" << s.s;
    }
  };

 protected:
  ZeileTest() : ScriptedUser({.ranOut = closeEvent, .leftover = Leftover::Expect}) {}

  void SetUp() override {
    InvoiceTest::SetUp();
    struct Article {
      const char *key, *bez, *bez2, *ausg, *konto;
      double euro, dm;
    };
    for (const Article& a : {Article{"100", "Sarg Eiche", "", "1", "8400", 500, 978},
                             {"200", "Urne [Kupfer] \"alt\"", "mit Gravur", "2", "1000", 80, 156},
                             {"300", "Blumen", "", "2", "g1", 30.5, 60},
                             {"400", "Kranz", "", "1", "G1", 40, 80}})
      add(6, {{"art_lei", Value(a.key)}, {"bez", Value(a.bez)}, {"bez2", Value(a.bez2)}, {"ausg", Value(a.ausg)},
              {"konto", Value(a.konto)}, {"mwst_schl", Value("3")}, {"vk_preiseu", Value(a.euro)},
              {"vk_preis", Value(a.dm)}, {"vk_preis1", Value(1.0)}});
    addCase(300);
    boxes->answer(rt::ui::mb::AnsNo);
    ASSERT_TRUE(openWork());
    for (auto [z, art] : {std::pair{1, "100"}, {2, "300"}}) add(8, {{"zeile", Value(z)}, {"art", Value(art)}});
    rt::db::areas().select(kWorkArea);
    buildForm();
    rech->SummenStart();
    cell = std::make_shared<sv::controls::XbpGet>(oBEDA, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{80, 20});
  }
  // A cell of column field on row r was left: its value typed, the event the killer sees.
  void leave(std::uint32_t r, const char* field, const Value& typed, const Value& before, int event = rt::ui::ev::Keyboard,
             int key = rt::ui::key::Tab, Value marker = {}) {
    w13().goTo(r);
    setCell(field, typed);
    cell->cargo = Value(field);
    cell->value = typed;
    cell->vorigerWert = before;
    rt::ui::clearAppEvents();
    rt::ui::postAppEvent(event, Value(key), marker, cell);
    rt::ui::appEvent();
  }
  void rsuch(int col) {
    rt::db::areas().select(kWorkArea);
    rech->RSuch(Value(oBEDA), Text("s_pick"), 300, 399, 6, col, cell);
  }
  // The pick list's answer, given when it waits: Enter on the row it opened at (recording its
  // first cell) or Esc. Its first event is not handled.
  void inThePickList(int key, std::vector<std::string>& at) {
    script({[] { rt::ui::postAppEvent(rt::ui::ev::Null, {}, {}, rt::ui::appFocus()); },
            [key, &at, this] {
              at.push_back(rt::trim(get(6, "art_lei").text()).toUtf8());
              press(key);
            }});
  }
  void TearDown() override {
    endScript();
    InvoiceTest::TearDown();
  }
  std::string line(std::uint32_t r) {
    return rt::trim(cell13(r, "zugr_z_st")).toUtf8() + "|" + rt::trim(cell13(r, "bezeich")).toUtf8() + "|" +
           cell13(r, "kennz").toUtf8() + "|" + cell13(r, "neu").toUtf8() + "|" + cell13(r, "rn").toUtf8() + "|" +
           rt::str(InvoiceTest::cell(r, "betrageu"), 6, 2).toUtf8() + "|" + rt::str(InvoiceTest::cell(r, "betrag"), 6, 2).toUtf8();
  }
  Text cell13(std::uint32_t r, const char* f) { return InvoiceTest::cell(r, f).text(); }
  Sums sums() const { return {rech->nSumme0, rech->nSumme1, rech->nSumme2, rech->nSumme3, rech->nSumme}; }
  Sums fresh() {
    const auto kept = sums();
    const auto here = w13().recNo();
    rech->SummenStart();
    const auto f = sums();
    rech->nSumme0 = kept.s0, rech->nSumme1 = kept.s1, rech->nSumme2 = kept.s2, rech->nSumme3 = kept.s3, rech->nSumme = kept.s;
    w13().goTo(here);
    return f;
  }
  void pickListRows() {
    sv::dialogs::test::writeDescription((data() / "s_pick").string(),
                                        {{.type = "B", .pos = 300, .spaf = 5, .zeif = 5, .brf = 300, .hof = 200},
                                         {.type = "C", .pos = 301, .name = "art_lei", .len = 6, .brf = 60},
                                         {.type = "C", .pos = 302, .name = "bez", .len = 45, .brf = 200}});
  }
  std::shared_ptr<sv::controls::XbpGet> cell;
};

TEST_F(ZeileTest, AnExactNumberFillsTheLineWithoutAList) {
  leave(1, "zugr_z_st", Value("100   "), Value("      "));
  rsuch(1);
  EXPECT_EQ(line(1), "100|Sarg Eiche|1|  | |500.00|978.00");
  EXPECT_EQ(InvoiceTest::cell(1, "auftrnr").num(), 300);
  EXPECT_EQ(InvoiceTest::cell(1, "preis").num(), 500);
  EXPECT_EQ(rech->nSumme0, 50000);
  EXPECT_EQ(shown("nSumme"), Text("500,00"));
  EXPECT_EQ(sums(), fresh());
}

TEST_F(ZeileTest, AnUnknownNumberOpensTheListAtTheNextArticleAndEscRestores) {
  pickListRows();
  std::vector<std::string> at;
  inThePickList(rt::ui::key::Esc, at);
  leave(1, "zugr_z_st", Value("150   "), Value("      "));
  rsuch(1);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], "200");
  EXPECT_EQ(line(1), "|| |  | |  0.00|  0.00");
  // Enter takes the article the list stands on.
  inThePickList(rt::ui::key::Enter, at);
  leave(2, "zugr_z_st", Value("150   "), Value("      "));
  rsuch(1);
  EXPECT_EQ(line(2), "200|Urne [Kupfer] \"alt\"|2|ka| | 80.00|156.00");
  EXPECT_EQ(sums(), fresh());
}

TEST_F(ZeileTest, TheSeriesMarkersStepTheSeriesButNotPastItsEnds) {
  pickListRows();
  std::vector<std::string> at;
  area(8).goTop();
  inThePickList(rt::ui::key::Esc, at);
  leave(1, "zugr_z_st", Value("@"), Value("      "), rt::ui::ev::Keyboard, rt::ui::key::Tab, Value(5));
  rsuch(1);
  EXPECT_EQ(area(8).recNo(), 1u);  // stays on the first line
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], "100");
  area(8).goBottom();
  inThePickList(rt::ui::key::Esc, at);
  leave(1, "zugr_z_st", Value("@"), Value("      "), rt::ui::ev::Keyboard, rt::ui::key::Tab, Value(6));
  rsuch(1);
  EXPECT_TRUE(area(8).eof());
  EXPECT_EQ(at[1], "100");  // past the end: the first article
  // F6 itself does nothing.
  leave(1, "zugr_z_st", Value("100"), Value("      "), rt::ui::ev::Keyboard, rt::ui::key::F6);
  rsuch(1);
  EXPECT_EQ(at.size(), 2u);
  EXPECT_EQ(line(1), "100|| |  | |  0.00|  0.00");
}

TEST_F(ZeileTest, TheTextSearchFiltersByTheTypedTextAsData) {
  pickListRows();
  std::vector<std::string> at;
  inThePickList(rt::ui::key::Enter, at);
  leave(1, "bezeich", Value("[kupfer] \"ALT"), Value(""), rt::ui::ev::Keyboard, rt::ui::key::Tab, Value(4));
  rsuch(2);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], "200");
  EXPECT_EQ(line(1).substr(0, 4), "200|");
  EXPECT_TRUE(area(6).filterText().empty());
  // A text no article holds: the list is empty; Esc restores the text typed before.
  inThePickList(rt::ui::key::Esc, at);
  leave(2, "bezeich", Value("') + Quit() + ('"), Value("vorher"), rt::ui::ev::Keyboard, rt::ui::key::Tab, Value(4));
  rsuch(2);
  EXPECT_EQ(rt::trim(cell13(2, "bezeich")), Text("vorher"));
  EXPECT_TRUE(area(6).filterText().empty());
}

TEST_F(ZeileTest, AMouseExitLooksTheArticleUpAsAKeyWould) {
  area(6).goTop();  // another article current
  leave(1, "zugr_z_st", Value("300"), Value(""), rt::ui::ev::LbDown, 0);
  rsuch(1);
  EXPECT_EQ(line(1), "300|Blumen|2|g1| | 30.50| 60.00");
}

TEST_F(ZeileTest, FreeTextLinesGetAKindAndAnOrder) {
  // Row 1 under no row: the case's order, an own service.
  leave(1, "bezeich", Value("Trauerfeier"), Value(""));
  rsuch(2);
  EXPECT_EQ(InvoiceTest::cell(1, "auftrnr").num(), 300);
  EXPECT_EQ(cell13(1, "kennz"), Text("1"));
  // Under a bought-in line: its kind and order.
  w13().goTo(3);
  setCell("auftrnr", Value(300));
  setCell("kennz", Value("2"));
  leave(4, "bezeich", Value("Fortsetzung"), Value(""));
  rsuch(2);
  EXPECT_EQ(cell13(4, "kennz"), Text("2"));
  EXPECT_EQ(InvoiceTest::cell(4, "auftrnr").num(), 300);
  // Article number 2 with an order: kind 2, no amount; a non-numeric one keeps the kind.
  w13().goTo(6);
  setCell("zugr_z_st", Value("2"));
  setCell("auftrnr", Value(300));
  leave(6, "bezeich", Value("Fremdleistung"), Value(""));
  rsuch(2);
  EXPECT_EQ(cell13(6, "kennz"), Text("2"));
  w13().goTo(7);
  setCell("zugr_z_st", Value("ABC"));
  setCell("auftrnr", Value(300));
  setCell("kennz", Value("2"));
  leave(7, "bezeich", Value("Text"), Value(""));
  rsuch(2);
  EXPECT_EQ(cell13(7, "kennz"), Text("2"));
  EXPECT_EQ(InvoiceTest::cell(7, "betrageu").num(), 0);
}

TEST_F(ZeileTest, ThePartOfNewLinesAndTheCashMark) {
  struct Case {
    const char *cNt, *article, *rnBefore, *rn, *neu;
  };
  const Case cases[] = {{"R", "100", "2", " ", "  "}, {"2", "200", " ", "2", "ka"}, {"0", "300", "3", "3", "g1"},
                        {"0", "400", " ", " ", "  "}};
  std::uint32_t r = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.article);
    rech->cNt = Value(c.cNt);
    w13().goTo(r);
    setCell("rn", Value(c.rnBefore));
    leave(r, "zugr_z_st", Value(c.article), Value(""));
    rsuch(1);
    EXPECT_EQ(cell13(r, "rn"), Text(c.rn));
    EXPECT_EQ(cell13(r, "neu"), Text(c.neu));
    EXPECT_EQ(sums(), fresh());
    ++r;
  }
}

TEST_F(ZeileTest, ASecondTextGoesIntoTheNextRowEmptyInsertedOrAppended) {
  rt::lang::setVariable("nBezZeil", Value(2));
  // The next row empty: used as it is.
  leave(1, "zugr_z_st", Value("200"), Value(""));
  rsuch(1);
  EXPECT_EQ(w13().recNo(), 1u);  // back on the article's line
  EXPECT_EQ(rt::trim(cell13(2, "bezeich")), Text("mit Gravur"));
  EXPECT_EQ(cell13(2, "kennz"), Text("2"));
  EXPECT_EQ(InvoiceTest::cell(2, "betrageu").num(), 0);
  // The next row holds a text: a blank row is inserted before it.
  w13().goTo(6);
  setCell("bezeich", Value("bleibt"));
  setCell("kennz", Value("1"));
  setCell("betrageu", Value(3.0));
  rech->SummenStart();
  leave(5, "zugr_z_st", Value("200"), Value(""));
  rsuch(1);
  EXPECT_EQ(rt::trim(cell13(6, "bezeich")), Text("mit Gravur"));
  EXPECT_EQ(rt::trim(cell13(7, "bezeich")), Text("bleibt"));
  EXPECT_EQ(sums(), fresh());
  // At the end of the table a row is appended.
  const std::uint32_t last = w13().lastRec();
  leave(last, "zugr_z_st", Value("200"), Value(""));
  rsuch(1);
  EXPECT_EQ(w13().lastRec(), last + 1);
  EXPECT_EQ(rt::trim(cell13(last + 1, "bezeich")), Text("mit Gravur"));
  EXPECT_EQ(sums(), fresh());
}

TEST_F(ZeileTest, EditionsPriceTheLineTheirWay) {
  rt::lang::setVariable("nBezZeil", Value(2));
  rt::sys::setEditionName(Text("TORVANX.EXE"));
  rt::lang::setVariable("v_p_s", Value("vk_preis1"));
  leave(1, "zugr_z_st", Value("100"), Value(""));
  rsuch(1);
  EXPECT_EQ(InvoiceTest::cell(1, "betrageu").num(), 1);
  EXPECT_EQ(InvoiceTest::cell(1, "menge").num(), 1);
  EXPECT_EQ(InvoiceTest::cell(1, "ges_preis").num(), 1);
  rt::lang::setVariable("v_p_s", Value("vk_preiseu"));
  rt::sys::setEditionName(Text("HULVEX.EXE"));
  // With a second text the amount goes onto the second line, and the sums shown are current.
  leave(3, "zugr_z_st", Value("200"), Value(""));
  rsuch(1);
  EXPECT_EQ(InvoiceTest::cell(3, "betrageu").num(), 0);
  EXPECT_EQ(InvoiceTest::cell(4, "betrageu").num(), 80);
  EXPECT_EQ(sums(), fresh());
  leave(6, "zugr_z_st", Value("300"), Value(""));
  rsuch(1);
  EXPECT_EQ(InvoiceTest::cell(6, "betrageu").num(), 30.5);
  EXPECT_EQ(sums(), fresh());
}

TEST_F(ZeileTest, TypedAmountsAndThePriceSwitch) {
  leave(1, "zugr_z_st", Value("100"), Value(""));
  rsuch(1);
  // "&b_g": the field the variable names.
  leave(1, "betrageu", Value(450.0), Value(500.0));
  cell->cargo = Value("&b_g");
  rech->Preis(cell);
  EXPECT_EQ(InvoiceTest::cell(1, "betrageu").num(), 450);
  EXPECT_EQ(rech->nSumme0, 45000);
  // An amount in a row without a line makes it an own service of the case.
  leave(2, "betrageu", Value(12.0), Value(0.0));
  cell->cargo = Value("&b_g");
  rech->Preis(cell);
  EXPECT_EQ(cell13(2, "kennz"), Text("1"));
  EXPECT_EQ(InvoiceTest::cell(2, "auftrnr").num(), 300);
  EXPECT_EQ(sums(), fresh());
  // The switch on row 1: off, back from preis (500 as priced); "<" remembers the amount.
  struct Case {
    const char* value;
    double amount, preis;
  };
  for (const Case& c : {Case{"N", 0, 500}, {"j", 500, 500}, {"<", 500, 500}, {"0", 0, 500}, {"x", 0, 500}}) {
    SCOPED_TRACE(c.value);
    leave(1, "prakt", Value(c.value), Value(" "));
    rech->Preisaktivieren(cell);
    EXPECT_EQ(InvoiceTest::cell(1, "betrageu").num(), c.amount);
    EXPECT_EQ(InvoiceTest::cell(1, "preis").num(), c.preis);
    EXPECT_EQ(sums(), fresh());
  }
}

// A part typed into the "Teil" cell: the sums follow at once; "R" is the main invoice; a part no
// invoice prints is refused and the line keeps the one it had.
TEST_F(ZeileTest, TheTeilCellMovesTheLineBetweenTheSums) {
  leave(1, "zugr_z_st", Value("100"), Value(""));
  rsuch(1);
  struct Case {
    const char *typed, *kept;
  };
  for (const Case& c : {Case{"2", "2"}, {"R", " "}, {"3", "3"}, {"7", "3"}, {"x", "3"}, {"", " "}}) {
    SCOPED_TRACE(c.typed);
    leave(1, "rn", Value(c.typed), Value(cell13(1, "rn")));
    rech->Teil(cell);
    EXPECT_EQ(cell13(1, "rn"), Text(c.kept));
    EXPECT_EQ(sums(), fresh());
  }
  EXPECT_EQ(rech->nSumme0, 50000);
}

}  // namespace
}  // namespace svtest
