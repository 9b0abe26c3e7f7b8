// Loading a print request: the request's variables, the printer codes, the parameter table and
// the sheet description into row lists, and what the end of the request gives back.
#include <memory>

#include "printing/sheetload.h"
#include "rt/value/functions.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

using sv::printing::SheetCall;
using sv::printing::SheetRequest;
namespace col = sv::printing::col;

// Writes small sheet and parameter tables, constructs a SheetRequest over them and checks the row
// lists, variables, areas and printer codes it leaves behind. The constructor does the loading, so
// a test writes its tables, sets its variables and moves area 1 to its record before it makes the
// request. Rows and request variables are checked while the request is alive. Where a test puts
// the request in a block of its own, the checks after the block look at what the end of the
// request undid and what it left. The parameterized fixtures below reuse the one order that SetUp
// adds.
class SheetLoadTest : public SheetTest {
 protected:
  // The fields are a number, a text, a date and a memo, one of each type that FieldRowTest reads
  // from area 1; the logical type needs a probe table of its own.
  void SetUp() override {
    SheetTest::SetUp();
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}, {"gestorben", Value(rt::cToD("05.03.2004"))},
            {"notiz", Value("eine Notiz")}});
  }
  // Only the sheet is named. Tests that need more fill the other members themselves: the second
  // reaches cLPTSCR, the third is the caller's number of copies and the fourth a reference to the
  // caller's nt.
  static SheetCall named(const char* sheet) { return SheetCall{Text(sheet), {}, {}, nullptr, {}}; }
};

TEST_F(SheetLoadTest, RowsInReadOrderWithoutDeletedOnesNamesInAnyCase) {
  // The deleted record stands between the two live ones, so a list of two rows in this order shows
  // both that it was skipped and that reading went on after it.
  sheetTable("bl_t", {{.seite = "1 ", .na = "t", .prompt = "Kopf", .text = "Hallo", .tfont = 2, .zeile = 5, .spalte = 10},
                      {.text = "weg", .deleted = true},
                      {.seite = "B", .text = "Zwei", .zeile = -1}});
  area(1).goTop();
  {
    // The table was written as bl_t.dbf; on a file system that tells case apart, BL_T opens it
    // only if the name is matched without regard to case.
    SheetRequest r(named("BL_T"));
    // Parameters come from a table named like the sheet with a p added, here bl_tp. None was
    // written, and that gives an empty list, not a fault.
    EXPECT_TRUE(rows(r.aParamG()).empty());
    const auto list = rows(r.aBlattG());
    ASSERT_EQ(list.size(), 2u);
    const Value& first = list[0];
    ASSERT_EQ(first.arr().size(), 10u);
    EXPECT_EQ(text(el(first, col::seite)), "1");
    EXPECT_EQ(text(el(first, col::prompt)), "Kopf");
    // Text keeps the blanks of its field, so "Hallo" comes back 100 characters long, while seite
    // is trimmed: "1 " arrives as "1".
    EXPECT_EQ(el(first, col::text).text().size(), 100u) << "text as stored";
    EXPECT_EQ(el(first, col::bereich).text().size(), 10u) << "bereich as stored";
    EXPECT_EQ(text(el(first, col::feld)), "");
    EXPECT_EQ(el(first, col::tfont).num(), 2);
    EXPECT_EQ(el(first, col::zeile).num(), 5);
    EXPECT_EQ(el(first, col::spalte).num(), 10);
    EXPECT_EQ(text(el(list[1], col::seite)), "B");
    EXPECT_EQ(el(list[1], col::zeile).num(), -1);
    // The sheet stays open in area 20 under its alias while the request runs.
    EXPECT_TRUE(area(20).used());
    EXPECT_EQ(text(var("nA")), area(20).alias());
    EXPECT_EQ(text(var("cAuf")), "  4711");
  }
  // The block has ended and the request with it: its area is closed and the selection is back on
  // area 1.
  EXPECT_FALSE(area(20).used());
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_FALSE(rt::lang::variableExists("cZeiMax")) << "the request's privates go with it";
}

// bereich says where the field is read and may be an area number, an alias or an expression; want
// is the row's text afterwards, blanks included.
struct FieldCase {
  const char* name;
  const char* bereich;
  const char* feld;
  std::string want;
};

class FieldRowTest : public SheetLoadTest, public ::testing::WithParamInterface<FieldCase> {};

// Loading turns an "f" row into a plain "t" row: the field's value becomes the text, ffont 3 moves
// to tfont and leaves 0 behind, and bereich and feld are emptied. Whoever handles the loaded rows
// later therefore sees an ordinary text.
TEST_P(FieldRowTest, BecomesATextRowInItsFieldFont) {
  // A probe table with a logical field, open under its alias in area 12.
  {
    rt::db::AreaGuard g(12);
    const std::string path = (data() / "probe.dbf").string();
    rt::db::createTable(path, rt::db::layoutFromArray(Value::array({Value::array({Value("OK"), Value("L"), Value(1), Value(0)})})));
    // No alias is passed, yet the "logical" case finds the table as probe, the name of its file.
    rt::db::useArea(false, "", path, {}, false);
    area(12).append();
    area(12).fieldPut(1, Value(true));
  }
  const FieldCase& c = GetParam();
  // The second row is evaluated after the field row, so its Select() tells which area was selected
  // once the field had been read.
  sheetTable("bl_f", {{.na = "f", .tfont = 0, .bereich = c.bereich, .feld = c.feld, .ffont = 3, .zeile = 2, .spalte = 4},
                      {.na = "v", .bereich = "v", .feld = "Select()", .ffont = 1}});
  area(1).goTop();
  SheetRequest r(named("bl_f"));
  const auto list = rows(r.aBlattG());
  ASSERT_EQ(list.size(), 2u);
  const Value& row = list[0];
  EXPECT_EQ(text(el(row, col::na)), "t");
  EXPECT_EQ(text(el(row, col::text)), c.want);
  EXPECT_EQ(el(row, col::tfont).num(), 3);
  EXPECT_EQ(el(row, col::ffont).num(), 0);
  EXPECT_EQ(text(el(row, col::bereich)), "");
  EXPECT_EQ(text(el(row, col::feld)), "");
  EXPECT_EQ(el(row, col::zeile).num(), 2);
  // The field was read in its own area; the sheet's area is selected again afterwards.
  EXPECT_EQ(rt::allTrim(el(list[1], col::text).text()), Text("20"));
}

// Numbers and texts keep the field's width: 4711 is set right in six characters, and Muster gets
// 24 blanks to make 30. A memo or logical field gives its name as written in feld, not its
// content. "6-5" is evaluated to 1 and so reads the same area as the plain number.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldRowTest,
    ::testing::Values(FieldCase{"number", "1", "auftrnr", "  4711"},
                      FieldCase{"text", "1", "name", std::string("Muster") + std::string(24, ' ')},
                      FieldCase{"date", "1", "gestorben", "05.03.2004"},
                      FieldCase{"memo", "1", "notiz", "notiz"},
                      FieldCase{"logical", "probe", "ok", "ok"},
                      FieldCase{"areaByExpression", "6-5", "name", std::string("Muster") + std::string(24, ' ')}),
    [](const auto& i) { return std::string(i.param.name); });

// seite, bereich and feld go into the table; na, text, feldAfter and tfont are what the loaded row
// must hold.
struct ExprCase {
  const char* name;
  const char* seite;
  const char* bereich;
  const char* feld;
  const char* na, *text, *feldAfter;
  double tfont;
};

class ExpressionRowTest : public SheetLoadTest, public ::testing::WithParamInterface<ExprCase> {};

// The row starts with tfont 0 and ffont 4, so a tfont of 4 shows that it was turned into a text
// and a 0 that it was left as a "v" row.
TEST_P(ExpressionRowTest, IsResolvedAtLoad) {
  const ExprCase& c = GetParam();
  sheetTable("bl_v", {{.seite = c.seite, .na = "v", .text = "", .tfont = 0, .bereich = c.bereich, .feld = c.feld, .ffont = 4}});
  area(1).goTop();
  SheetRequest r(named("bl_v"));
  const auto list = rows(r.aBlattG());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(text(el(list[0], col::na)), c.na);
  // Only trailing blanks are cut, so the leading ones count: 1 + 1 must arrive as ten characters,
  // nine blanks and the 2.
  EXPECT_EQ(rt::trim(el(list[0], col::text).text()).toUtf8(), c.text);
  EXPECT_EQ(text(el(list[0], col::feld)), c.feldAfter);
  EXPECT_EQ(el(list[0], col::tfont).num(), c.tfont);
}

// A row is resolved only with bereich "v" and without "V" in seite. NIL and logical results have
// no text of their own, so the expression's source is shown, for NIL wrapped as &(NIL). An
// assignment leaves what stood before the := in feld, blank included. A leading # keeps the row a
// "v" row and is itself removed.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionRowTest,
    ::testing::Values(
        ExprCase{"text", "", "v", "\"ab\" + \"c\"", "t", "abc", "", 4},
        ExprCase{"number", "", "v", "1 + 1", "t", "         2", "", 4},
        ExprCase{"date", "", "v", "CToD(\"01.02.2003\")", "t", "01.02.2003", "", 4},
        ExprCase{"nilKeepsTheExpression", "", "v", "NIL", "t", "&(NIL)", "", 4},
        ExprCase{"logicalGivesTheExpression", "", "v", ".T.", "t", ".T.", "", 4},
        ExprCase{"assignmentKeepsTheName", "", "v", "cX := \"neu\"", "t", "neu", "cX ", 4},
        ExprCase{"hashStaysAnEntry", "", "v", "#nGS", "v", "", "nGS", 0},
        ExprCase{"reportColumnUntouched", "V", "v", "nGS", "v", "", "nGS", 0},
        ExprCase{"otherAreaUntouched", "", "1", "nGS", "v", "", "nGS", 0}),
    [](const auto& i) { return std::string(i.param.name); });

// The case above checks the row's text; this one checks the side effect, that the assignment was
// really carried out during loading.
TEST_F(SheetLoadTest, AnAssignmentRowSetsItsVariable) {
  sheetTable("bl_v", {{.na = "v", .bereich = "v", .feld = "cX := \"neu\"", .ffont = 1}});
  area(1).goTop();
  SheetRequest r(named("bl_v"));
  EXPECT_EQ(text(var("cX")), "neu");
}

// Parameters named with a leading c are also read as numbers into a twin: "3" in cAnz gives nAnz
// 3, and "050" in cPpZ gives nPpZ 50 while the text stays "050". A text starting with & is
// evaluated, so Date() puts a date into both the row and the variable. The last row names no
// variable but still counts among the seven.
TEST_F(SheetLoadTest, ParameterRowsSetTheRequestsVariables) {
  sheetTable("bl_p", {{.text = "Rumpf"}});
  sheetTable("bl_pp", {{.seite = "P", .prompt = "Anzahl Drucke:", .text = "3", .feld = "cAnz", .zeile = 1},
                       {.text = "&Date()   ", .feld = "dHeute"},
                       {.text = "050", .feld = "cPpZ"},
                       {.text = "Kopf", .feld = "cBriefKopf"},
                       {.text = "2", .feld = "cNt"},
                       {.text = ",", .feld = "cKomma"},
                       {.text = "ohne Ziel"}});
  rt::lang::PrivateFrame caller;
  caller.declare("nt", Value(0));
  // The reference points into the caller's frame, so the value written during the request can
  // still be read there after the request has ended.
  auto nt = rt::lang::variableRef("nt");
  area(1).goTop();
  {
    // The caller asks for 5 copies, but the table's "3" goes first, as nAnz shows below.
    SheetRequest r(SheetCall{Text("Bl_P"), {}, Value(5), nt, {}});
    const auto params = rows(r.aParamG());
    ASSERT_EQ(params.size(), 7u);
    EXPECT_EQ(text(el(params[0], col::prompt)), "Anzahl Drucke:");
    EXPECT_EQ(el(params[3], col::text).text().size(), 100u) << "the row keeps its text as stored";
    EXPECT_EQ(text(var("cBriefKopf")), "Kopf") << "the variable gets it without trailing blanks";
    ASSERT_TRUE(el(params[1], col::text).isDate());
    EXPECT_EQ(el(params[1], col::text).date(), rt::today());
    EXPECT_EQ(var("dHeute").date(), rt::today());
    EXPECT_EQ(var("nAnz").num(), 3);
    EXPECT_EQ(var("nPpZ").num(), 50);
    EXPECT_EQ(var("nt").num(), 2);
    EXPECT_EQ(text(var("cKomma")), ",");
    EXPECT_EQ(rows(r.aBlattG()).size(), 1u);
  }
  EXPECT_EQ(nt->get().num(), 2) << "the caller's variable receives the invoice part";
  EXPECT_EQ(text(var("cKomma")), ".") << "restored at the end";
  EXPECT_EQ(text(var("cPpZ")), "050") << "a public text form persists";
  EXPECT_EQ(var("nPpZ").num(), 50);
  EXPECT_FALSE(rt::lang::variableExists("dHeute"));
}

// The first row's feld is an assignment, not a name, and its text opens with a quote followed by a
// second statement. Were the text pasted into source and compiled, cHack would exist afterwards.
TEST_F(SheetLoadTest, AFieldThatIsNoNameIsAFaultAndNeverCompiled) {
  sheetTable("bl_q", {{.text = "x"}});
  sheetTable("bl_qp", {{.text = "\"; cHack := 1", .feld = "cAnz := 9"}, {.text = "4", .feld = "cAnz"}});
  std::vector<std::string> faults;
  // Default lets loading go on after the fault, so the second row is still handled and sets nAnz
  // to 4.
  rt::lang::setErrorHandler([&](const rt::Error& e) {
    faults.push_back(e.description());
    return rt::lang::ErrorAction::Default;
  });
  area(1).goTop();
  {
    SheetRequest r(named("bl_q"));
    EXPECT_EQ(rows(r.aParamG()).size(), 2u) << "the row enters its list all the same";
    EXPECT_EQ(var("nAnz").num(), 4);
    EXPECT_FALSE(rt::lang::variableExists("cHack"));
  }
  // The handler holds a reference to faults and would swallow the next fault too; it has to go
  // before the part that expects a throw.
  rt::lang::setErrorHandler(nullptr);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "Not a variable name");

  // Without a handler the fault ends the request, and the caller's state comes back.
  area(3).suspendNotifications();
  // Area 3 is selected with one suspension already held. The request adds its own while it loads,
  // so a count of 1 afterwards means that it took back exactly its own. As the constructor throws,
  // there is no finished request whose destructor could do this.
  rt::db::areas().select(3);
  EXPECT_THROW(SheetRequest r(named("bl_q")), rt::Error);
  EXPECT_EQ(rt::db::areas().selected(), 3);
  EXPECT_FALSE(area(20).used());
  EXPECT_EQ(area(3).suspendCount(), 1);
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  area(3).resumeNotifications();
}

// nAnzahl is the count the caller passes, and an empty Value means that none was given.
struct CopiesCase {
  const char* name;
  const char* cAnz;  // nullptr: no parameter table
  Value nAnzahl;
  double want;
};

class CopiesTest : public SheetLoadTest, public ::testing::WithParamInterface<CopiesCase> {};

// The number in the cAnz text decides unless it is 0; then the caller's count is taken, and
// without one the result stays 0. With no table the text has its default, which gives 1 even
// though the caller passed 5.
TEST_P(CopiesTest, CopiesFromTheTextElseTheCallers) {
  const CopiesCase& c = GetParam();
  sheetTable("bl_c", {{.text = "x"}});
  if (c.cAnz) sheetTable("bl_cp", {{.text = c.cAnz, .feld = "cAnz"}});
  area(1).goTop();
  SheetRequest r(SheetCall{Text("bl_c"), {}, c.nAnzahl, nullptr, {}});
  EXPECT_EQ(var("nAnz").num(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Copies, CopiesTest,
                         ::testing::Values(CopiesCase{"defaultTextWins", nullptr, Value(5), 1},
                                           CopiesCase{"textGiven", "2", Value(5), 2},
                                           CopiesCase{"zeroTakesTheCallers", "0", Value(3), 3},
                                           CopiesCase{"zeroWithoutCaller", "0", Value(), 0}),
                         [](const auto& i) { return std::string(i.param.name); });

struct CodesCase {
  const char* name;
  const char* cDrucker;
  const char* slot1;
  double poffY, poffX, ppZ, ppS;
};

class PrinterCodesTest : public SheetLoadTest, public ::testing::WithParamInterface<CodesCase> {};

TEST_P(PrinterCodesTest, TheSetByThePrinterTypeSlotsTrimmed) {
  const CodesCase& c = GetParam();
  // hpres5 holds four numbers of three characters each: " 12", "015", " 40" and " 30" become
  // nPoffY 12, nPoffX 15, nPpZ 40 and nPpS 30. The blank before 12.COURIER NEW must survive, as
  // only trailing blanks are cut from a slot.
  printerCodes({{"hpnorm", " 12.COURIER NEW   "}, {"hp12p", "10.ARIAL"}, {"hpres4", "12.TIMES NEW ROMAN FETT KURSIV"},
                {"hpres5", " 12015 40 30"}, {"epnorm", "9.EPSON"}, {"epres5", ""}});
  rt::lang::setVariable("cDrucker", Value(c.cDrucker));
  // Text forms of 0 keep the codes' offsets; empty pitches fall to the default texts.
  rt::lang::setVariable("cPoffX", Value("0"));
  rt::lang::setVariable("cPoffY", Value(""));
  rt::lang::setVariable("cPpZ", Value(""));
  rt::lang::setVariable("cPpS", Value("0"));
  sheetTable("bl_c", {{.text = "x"}});
  area(1).goTop();
  SheetRequest r(named("bl_c"));
  const auto slots = rows(r.aSchrift());
  // There are seven slots for either set; the first is the norm code and the last comes from
  // hpres4, which is why only the hp case looks at it.
  ASSERT_EQ(slots.size(), 7u);
  EXPECT_EQ(text(slots[0]), c.slot1);
  EXPECT_EQ(text(var("cDRnorm")), c.slot1);
  EXPECT_EQ(var("nPoffY").num(), c.poffY);
  EXPECT_EQ(var("nPoffX").num(), c.poffX);
  EXPECT_EQ(var("nPpZ").num(), c.ppZ);
  EXPECT_EQ(var("nPpS").num(), c.ppS);
  if (std::string(c.cDrucker) == "hp") {
    EXPECT_EQ(text(slots[6]), "12.TIMES NEW ROMAN FETT KURSIV");
  }
}

// "hp" is recognised in lower case, and a type that is neither, such as "XY", gets the ep codes.
// Their epres5 is empty, so offsets and pitches are all 0.
INSTANTIATE_TEST_SUITE_P(Codes, PrinterCodesTest,
                         ::testing::Values(CodesCase{"hpLowerCase", "hp", " 12.COURIER NEW", 12, 15, 40, 30},
                                           CodesCase{"epson", "EP", "9.EPSON", 0, 0, 0, 0},
                                           CodesCase{"anythingElseIsEpson", "XY", "9.EPSON", 0, 0, 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(SheetLoadTest, TheCallersVariablesAndStateAroundTheRequest) {
  sheetTable("bl_c", {{.text = "x"}});
  rt::lang::PrivateFrame caller;
  caller.declare("nGS", Value(99));
  rt::lang::setVariable("cLPTSCR", Value("S"));
  rt::db::areas().select(3);
  {
    // The request starts with area 3 selected. It suspends that area's notifications once and
    // works in area 20, and both must be undone at its end.
    SheetRequest r(SheetCall{Text("bl_c"), Value("B"), {}, nullptr, Value(7)});
    EXPECT_EQ(var("nGS").num(), 0) << "a visible nGS receives the value";
    EXPECT_EQ(text(var("i11")), "0");
    EXPECT_EQ(text(var("ci30")), "0");
    EXPECT_EQ(text(var("cLPTSCR")), "B");
    EXPECT_EQ(area(3).suspendCount(), 1);
    EXPECT_EQ(r.orientation(), 1);
    EXPECT_EQ(rt::db::areas().selected(), 20);
  }
  // nGS belongs to the caller's frame and outlives the request, whereas i11 was made by the
  // request and goes with it.
  EXPECT_TRUE(rt::lang::variableExists("nGS"));
  EXPECT_FALSE(rt::lang::variableExists("i11"));
  EXPECT_EQ(area(3).suspendCount(), 0);
  EXPECT_EQ(text(var("cLPTSCR")), "S");
  EXPECT_EQ(rt::db::areas().selected(), 3);
}

}  // namespace
}  // namespace svtest
