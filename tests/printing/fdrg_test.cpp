// Text placement: where FdrG draws a text or a rule, and where it leaves the position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/fdrg.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/ui/events.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"

namespace {

using rt::Text;
using rt::Value;
using sv::printing::FdrG;
using sv::printing::PrintContext;

// Tenths of a millimetre in one point: an inch holds 254 of the one and 72 of the other, so a
// Courier character 7.2 points wide takes 25.4 units.
constexpr double kUnits = 254.0 / 72;

struct Case {
  const char* name;
  const char* text;
  double column, line;
  int font;
  bool ownSlots;
  // These replace values declared in SetUp. An offset of 15 shifts the drawn text but not the
  // position: counted in, 167.4 / 25 would round to 7 instead of the expected 6.
  std::vector<std::pair<const char*, Value>> vars;  // set before the call
  std::vector<std::string> ops;                    // what is drawn
  // Positions given in device units come back as columns and lines: 300 / 25 + 6 = 18, and (2970 -
  // 1000) / 42 = 46.9 is cut to 46.
  double columnAfter, lineAfter;
};

// googletest finds this through the namespace of Case, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FdrGTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    rt::lang::resetVariables();
    rt::lang::registerBuiltins();
    // Pitch and offset exist as a text and as a number. The text form counts unless it is empty,
    // so a case that wants the number has to blank the text as well.
    const std::pair<const char*, Value> publics[] = {{"cPpZ", Value("042")}, {"nPpZ", Value(42)},
                                                     {"cPpS", Value("025")}, {"nPpS", Value(25)},
                                                     {"cPoffX", Value("0")}, {"nPoffX", Value(0)},
                                                     {"cPoffY", Value("0")}, {"nPoffY", Value(0)}};
    for (const auto& [n, v] : publics) rt::lang::declarePublic(n, v);
  }
};

TEST_P(FdrGTest, DrawsAndMoves) {
  const Case& c = GetParam();
  for (const auto& [n, v] : c.vars) rt::lang::setVariable(n, v);
  auto drawing = std::make_shared<rt::ui::RecordingPresSpace>(rt::ui::SizeF{2100, 2970}, kUnits);
  const Value measuring = sv::printing::PrinterPS(Value("PDF"));
  PrintContext ctx = sv::printing::makeContext(Value(drawing), measuring);
  ctx.moveTo(c.column, c.line);
  // An empty Value makes FdrG take its fallback slots, where 1 is "12.COURIER NEW" and 3 is
  // "10.ARIAL FETT"; with the list given here, slot 2 is the bold Courier.
  const Value slots = c.ownSlots ? Value::array({Value("10.ARIAL"), Value("12.COURIER NEW FETT")}) : Value();
  FdrG(ctx, Text::fromUtf8(c.text), c.font, slots);

  std::vector<std::string> ops;
  for (const rt::ui::Op& op : drawing->ops()) ops.push_back(rt::ui::formatOp(op));
  EXPECT_EQ(ops, c.ops);
  EXPECT_EQ(ctx.column(), c.columnAfter);
  EXPECT_EQ(ctx.line(), c.lineAfter);
}

// "Muster" in a 12-point Courier ends 152.4 units after its start (six characters of 7.2 points).
INSTANTIATE_TEST_SUITE_P(
    Placement, FdrGTest,
    ::testing::Values(
        Case{"fractionalLineIsCutAfterwards", "Muster", 0, 2.5, 1, false, {},
             {"text 0 2865 \"12.COURIER NEW\" \"Muster\""}, 6, 2},
        Case{"widthOf3Point4ColumnsGoes3", "Muster", 1, 2, 1, false, {{"cPpS", Value("44.82")}},
             {"text 44 2886 \"12.COURIER NEW\" \"Muster\""}, 4, 2},
        Case{"widthOf3Point6ColumnsGoes4", "Muster", 1, 2, 1, false, {{"cPpS", Value("42.333")}},
             {"text 42 2886 \"12.COURIER NEW\" \"Muster\""}, 5, 2},
        Case{"ruleHalfALineAboveStaysAtItsStart", "%250", 5, 3, 1, false, {},
             {"line 125 2865 375 2865"}, 5, 3},
        Case{"underline1mmBelow", "_100", 5, 3, 1, false, {}, {"line 125 2834 225 2834"}, 5, 3},
        Case{"verticalRuleFromOneLineAbove", "|200", 5, 3, 1, false, {}, {"line 137.5 2886 137.5 2686"}, 5, 3},
        Case{"deviceUnitsFrom80", "Muster", 300, 1000, 1, false, {},
             {"text 300 1000 \"12.COURIER NEW\" \"Muster\""}, 18, 46},
        Case{"fallbackSlot3", "Muster", 0, 1, 3, false, {}, {"text 0 2928 \"10.ARIAL FETT\" \"Muster\""}, 5, 1},
        Case{"ownSlots", "Muster", 0, 1, 2, true, {}, {"text 0 2928 \"12.COURIER NEW FETT\" \"Muster\""}, 6, 1},
        Case{"offsetTextFormWins", "Muster", 0, 1, 1, false, {{"cPoffX", Value("15")}, {"nPoffX", Value(99)}},
             {"text 15 2928 \"12.COURIER NEW\" \"Muster\""}, 6, 1},
        Case{"emptyTextFormTakesTheNumber", "Muster", 0, 1, 1, false, {{"cPpZ", Value("")}, {"nPpZ", Value(50)}},
             {"text 0 2920 \"12.COURIER NEW\" \"Muster\""}, 6, 1},
        Case{"pitchZeroCountsAs42", "Muster", 0, 2, 1, false, {{"cPpZ", Value("")}, {"nPpZ", Value(0)}},
             {"text 0 2886 \"12.COURIER NEW\" \"Muster\""}, 6, 2}),
    [](const auto& i) { return std::string(i.param.name); });

// Uses the parameterized fixture for its SetUp only; GetParam must not be called in a TEST_F.
TEST_F(FdrGTest, MeasuresWithTheFallbackFacesAndRewritesTheOffset) {
  auto drawing = std::make_shared<rt::ui::RecordingPresSpace>(rt::ui::SizeF{2100, 2970}, kUnits);
  PrintContext ctx = sv::printing::makeContext(Value(drawing), sv::printing::PrinterPS(Value("PDF")));
  rt::lang::setVariable("cPoffX", Value("15"));
  ctx.moveTo(0, 1);
  const Value pen = FdrG(ctx, Text("Muster"), 3, Value::array());
  EXPECT_EQ(sv::printing::element(ctx.aFont, 1).text(), Text("10.ARIAL FETT"));
  EXPECT_EQ(sv::printing::element(ctx.aFont, 2).text(), rt::sys::nationMsg(116));
  // The width returned is that of the measuring face in the second element of aFont, not that of
  // the Arial the text is drawn in.
  EXPECT_NEAR(sv::printing::element(pen, 1).num(), rt::ui::measureText(rt::sys::nationMsg(116), "Muster").width * kUnits,
              1e-9);
  EXPECT_EQ(rt::lang::getVariable("nPoffX").num(), 15);
  EXPECT_EQ(ctx.paper(6), 2970);
}

// Slot 8 lies outside the fallback list and slot 2 outside a list of one. Both must throw before
// anything is drawn, which the empty recording proves.
TEST_F(FdrGTest, AFontSlotOutsideTheListIsADescriptionFault) {
  auto drawing = std::make_shared<rt::ui::RecordingPresSpace>(rt::ui::SizeF{2100, 2970}, kUnits);
  PrintContext ctx = sv::printing::makeContext(Value(drawing), sv::printing::PrinterPS(Value("PDF")));
  EXPECT_THROW(FdrG(ctx, Text("x"), 8, Value()), rt::Error);
  EXPECT_THROW(FdrG(ctx, Text("x"), 2, Value::array({Value("10.ARIAL")})), rt::Error);
  EXPECT_TRUE(drawing->ops().empty());
}

}  // namespace
