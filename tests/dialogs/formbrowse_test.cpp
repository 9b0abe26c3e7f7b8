// Browses from description rows (B, S, s, K), the lookups by cargo, the registry of edit and key
// controls, and the teardown of a form.
#include <QImage>
#include <QWidget>

#include "controlfixture.h"
#include "controls/getcol.h"
#include "controls/mbrowse.h"
#include "dialogs/tooltip.h"
#include "rt/ui/qtbridge.h"
#include "rt/value/functions.h"

namespace sv::dialogs::test {
namespace {

using rt::ui::Point;
using rt::ui::Size;

// Takes the browse's number counted from one, as BFNr counts them, and subtracts one for the
// array. With at(), asking for a browse the form didn't build fails instead of reading past the
// end.
std::shared_ptr<controls::MBrowse> browse(const DialogFF& f, int i) {
  return f.BrowseFeld.arr().at(static_cast<std::size_t>(i - 1)).as<controls::MBrowse>();
}

// ---------------------------------------------------------------- browses

TEST_F(ControlFormTest, ABrowseAndItsColumns) {
  // nV scales the spat, brt and hot of the B row but not its zeit. With 1.5, spat 10 becomes 15
  // and 300 by 150 becomes 450 by 225, while zeit stays 120.
  struct Case {
    double nV;
    Point pos;
    Size size;
  } cases[] = {{1, {10, 120}, {300, 150}}, {1.5, {15, 120}, {450, 225}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nV);
    // Set before the build, because the browse gets its position and size while the form is built.
    rt::lang::declarePublic("nV", Value(c.nV));
    // The blanks after "Kunden" are deliberate: the caption is expected without them.
    auto f = build({{.type = "B", .pos = 1, .spat = 10, .zeit = 120, .brt = 300, .hot = 150, .text = "Kunden  "},
                    {.type = "S", .pos = 2, .name = "name", .len = 12, .brf = 41, .text = "Name"},
                    {.type = "S", .pos = 3, .name = "vorname", .len = 8, .brf = 42, .text = "Vorname"},
                    {.type = "s", .pos = 4, .name = "betrag", .len = 9, .dec = 2, .brf = 43, .text = "Betrag"}});
    ASSERT_EQ(f->BFNr.num(), 1);
    auto b = browse(*f, 1);
    EXPECT_EQ(b->currentPos(), c.pos);
    EXPECT_EQ(b->currentSize(), c.size);
    EXPECT_EQ(b->caption.toUtf8(), "Kunden");
    EXPECT_TRUE(b->hScroll);
    EXPECT_FALSE(b->softTrack);
    EXPECT_EQ(b->cargo.text().toUtf8(), " ");
    // The help link of the last S row; s rows set none.
    EXPECT_EQ(b->helpLink.as<MagicHelpLabel>()->getID().toUtf8(), "00010042");
    ASSERT_EQ(b->colCount(), 3);
    EXPECT_EQ(b->getColumn(1)->heading.toUtf8(), "Name");
    EXPECT_EQ(b->getColumn(2)->widthChars, 8);
    // The s row's marker coloured column 2, counted over the columns built so far.
    EXPECT_TRUE(b->getColumn(1)->colorBlock.isNil());
    // The dec of 2 in the betrag row picks column 2, although that row itself builds column 3.
    EXPECT_TRUE(b->getColumn(2)->colorBlock.isBlock());
    EXPECT_TRUE(b->getColumn(3)->colorBlock.isNil());
    // An editable column carries its row's name; the browse then moves a cell cursor.
    EXPECT_TRUE(b->getColumn(1)->cargo.isNil());
    // Column 3 comes from the s row. Columns 1 and 2 come from S rows and have no cargo, so a
    // lookup by name can't find them.
    EXPECT_EQ(b->getColumn(3)->cargo.text().toUtf8(), "betrag");
    EXPECT_TRUE(b->cellCursor);
    // Shown once built: the rows of the table from the current record on.
    EXPECT_EQ(rt::allTrim(b->cellText(1, 1)).toUtf8(), "Berg");
    EXPECT_EQ(rt::allTrim(b->cellText(2, 2)).toUtf8(), "Bernd");
    EXPECT_TRUE(reports.empty());
  }
}

// Whether the cell's text shows in the colour: smoothed glyphs blend it with the background, so
// a pixel counts when it is tinted like the colour (the default text is grey to black).
bool showsColour(const QImage& img, const rt::ui::Browse& b, int row, int col, QColor colour) {
  // The cell's rectangle counts upwards from the bottom edge, the image downwards from the top,
  // hence the subtraction from the height. In a browse 150 high, a cell from bottom 110 to top 130
  // covers the image rows 20 to 39.
  const rt::ui::Rect r = b.cellRect(row, col);
  const int h = b.currentSize().h;
  // Gives one bit for each channel that reaches the strongest value: 1 for red, 2 for green, 4 for
  // blue. (200, 0, 0) gives 1 and (200, 200, 0) gives 3, so a paler blend of a colour usually
  // keeps its number.
  const auto dominant = [](QColor c) {
    const int m = std::max({c.red(), c.green(), c.blue()});
    return (c.red() == m ? 1 : 0) | (c.green() == m ? 2 : 0) | (c.blue() == m ? 4 : 0);
  };
  for (int y = h - r.top; y < h - r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const QColor p(img.pixel(x, y));
      // The distance between the strongest and the weakest channel is 0 for any grey. Asking for
      // more than 40 drops greys and faint tints, whose strongest channel says nothing about the
      // text's colour.
      const int spread = std::max({p.red(), p.green(), p.blue()}) - std::min({p.red(), p.green(), p.blue()});
      if (spread > 40 && dominant(p) == dominant(colour)) return true;
    }
  return false;
}

// Both S rows carry a colour marker, dec 1 for the numbers in column 1 and dec 2 for the texts in
// column 2. The same marker must therefore colour one column by its sign and leave the other
// alone.
TEST_F(ControlFormTest, NumbersBelowZeroShowInColourThree) {
  auto f = build({{.type = "B", .pos = 1, .zeit = 100, .brt = 300, .hot = 150},
                  {.type = "S", .pos = 2, .name = "betrag", .len = 10, .dec = 1, .text = "Betrag"},
                  {.type = "S", .pos = 3, .name = "name", .len = 10, .dec = 2, .text = "Name"}});
  auto b = browse(*f, 1);
  // Row 2 is the only negative row whose colour is checked below, so the test stops here if the
  // table doesn't show -0,50 there.
  ASSERT_EQ(rt::allTrim(b->cellText(2, 1)).toUtf8(), "-0,50");
  // Painted once, before the loop. Every case looks at this one image, so nothing may scroll or
  // move the cursor in between.
  const QImage img = b->widget()->grab().toImage();
  const QColor three = *rt::ui::qtColor(3);
  struct Case {
    int row;
    const char* shown;
    bool coloured;
  } cases[] = {{1, "-5,00", true}, {2, "-0,50", true}, {3, "5,00", false}, {4, "0,00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(rt::allTrim(b->cellText(c.row, 1)).toUtf8(), c.shown);
    // Row 1 has the cursor's colours.
    if (c.row > 1) {
      // Zero belongs to the uncoloured side: 0,00 is expected without the colour, and -0,50 with
      // it although it lies close to zero.
      EXPECT_EQ(showsColour(img, *b, c.row, 1, three), c.coloured);
    }
    // Texts are no numbers, whatever they read.
    EXPECT_FALSE(showsColour(img, *b, c.row, 2, three));
  }
}

// The K rows follow the second B row, yet their blocks must land in the first browse. Its columns
// are name (1), menge (2), &cVariable (3) and menge again (4).
TEST_F(ControlFormTest, ColumnKillersGoToTheFirstBrowseByTheCargoAsWritten) {
  // The s rows name variables, so both must exist before the build. cVariable holds "betrag",
  // which makes &cVariable a column on that field while its cargo stays the unexpanded text.
  rt::lang::PrivateFrame frame;
  frame.declare("menge", Value(1));
  frame.declare("cVariable", Value(Text("betrag")));
  auto f = build({{.type = "B", .pos = 1, .zeit = 200, .brt = 300, .hot = 100},
                  {.type = "S", .pos = 2, .name = "name", .len = 10},
                  {.type = "s", .pos = 3, .name = "menge", .len = 5},
                  {.type = "s", .pos = 4, .name = "&cVariable", .len = 8},
                  {.type = "s", .pos = 5, .name = "menge", .len = 5},
                  {.type = "B", .pos = 6, .zeit = 50, .brt = 300, .hot = 100},
                  {.type = "s", .pos = 7, .name = "menge", .len = 5},
                  {.type = "K", .pos = 8, .name = "menge", .text = "{|oCol, oGet| 1}"},
                  {.type = "K", .pos = 9, .name = "&cVariable", .text = "{|oCol, oGet| 2}"},
                  {.type = "K", .pos = 10, .name = "betrag", .text = "Nie()"},
                  {.type = "K", .pos = 11, .name = "name", .text = "Nie()"}});
  auto first = browse(*f, 1), second = browse(*f, 2);
  // A column of another class yields a text instead of its killer. A text is neither a block nor
  // nil, so such a column fails the checks for a set killer as well as those for an empty one.
  const auto killer = [](const std::shared_ptr<controls::MBrowse>& b, int col) {
    auto c = std::dynamic_pointer_cast<controls::XbpGetColumn>(b->getColumn(col));
    return c ? c->killer : Value(Text("keine Spalte"));
  };
  // BrowseSpalte returns the number of the first matching column, counted from one, or 0. "name"
  // gives 0 because an S column has no cargo. "betrag" gives 0 because the cargo is "&cVariable"
  // and not what the variable holds.
  EXPECT_EQ(DialogFF::BrowseSpalte(Value(first), Value(Text("menge"))), 2);
  EXPECT_EQ(DialogFF::BrowseSpalte(Value(first), Value(Text("&cVariable"))), 3);
  EXPECT_EQ(DialogFF::BrowseSpalte(Value(first), Value(Text("name"))), 0);
  EXPECT_EQ(DialogFF::BrowseSpalte(Value(first), Value(Text("betrag"))), 0);
  // Asserted rather than expected, because the next line calls the block.
  ASSERT_TRUE(killer(first, 2).isBlock());
  EXPECT_EQ((*killer(first, 2).block())().num(), 1);
  ASSERT_TRUE(killer(first, 3).isBlock());
  EXPECT_EQ((*killer(first, 3).block())().num(), 2);
  EXPECT_TRUE(killer(first, 4).isNil());  // the first match only
  EXPECT_TRUE(killer(second, 1).isNil());
  EXPECT_TRUE(reports.empty());  // Nie() was never compiled
}

// A row that can't be used is reported and the build goes on with the next one. Rows 1 and 2 come
// before any B row, row 4 names no field, and row 5 asks for a column that doesn't exist.
TEST_F(ControlFormTest, BrowseRowsThatCannotBeBuiltAreReported) {
  auto f = build({{.type = "S", .pos = 1, .name = "name", .len = 10},
                  {.type = "K", .pos = 2, .name = "menge", .text = "{|| 1}"},
                  {.type = "B", .pos = 3, .zeit = 50, .brt = 300, .hot = 100},
                  {.type = "S", .pos = 4, .name = "keinfeld", .len = 10, .text = "Leer"},
                  {.type = "S", .pos = 5, .name = "name", .len = 10, .dec = 5},
                  {.type = "s", .pos = 6, .name = "nirgends", .len = 10, .dec = 1}});
  auto b = browse(*f, 1);
  // The empty column keeps the numbers of the later ones; the s row naming nothing adds none
  // but still colours.
  ASSERT_EQ(b->colCount(), 2);
  EXPECT_EQ(b->getColumn(1)->heading.toUtf8(), "Leer");
  EXPECT_TRUE(b->cellText(1, 1).empty());
  EXPECT_EQ(rt::allTrim(b->cellText(1, 2)).toUtf8(), "Berg");
  // The colour comes from row 6: its dec is 1, and it takes effect although the row adds no column
  // of its own.
  EXPECT_TRUE(b->getColumn(1)->colorBlock.isBlock());
  // Four reports for six rows: the B row is fine, and the s row that names nothing is passed over
  // silently. The count must hold before the texts are read by index.
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_NE(reports[0].find("Zeile 1 (S) übersprungen: keine Liste"), std::string::npos);
  EXPECT_NE(reports[1].find("Zeile 2 (K) übersprungen: keine Liste"), std::string::npos);
  EXPECT_NE(reports[2].find("Zeile 4 (S): \"keinfeld\" ist kein Feld"), std::string::npos);
  EXPECT_NE(reports[3].find("Zeile 5 (S): Farbmarke nennt Spalte 5, die Liste hat 2"), std::string::npos);
}

// ---------------------------------------------------------------- lookups

TEST_F(ControlFormTest, LookupsByCargo) {
  // The entry fields are made but never created as windows, since the lookups need nothing but the
  // cargo.
  auto sle = [](const Value& cargo) {
    auto s = rt::ui::make<rt::ui::Sle>();
    s->cargo = cargo;
    return Value(rt::ObjectPtr(s));
  };
  // "name" stands at 1 and 3, and 3 is expected: here the last match wins, whereas BrowseSpalte
  // takes the first. The comparison is exact, so "Name" and "name " find nothing.
  const Value entries = Value::array({sle(Value(Text("name"))), sle(Value(Text("ort"))), sle(Value(Text("name")))});
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"name", 3}, {"ort", 2}, {"Name", 0}, {"name ", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DialogFF::XbpNummer(entries, Value(Text(c.name))), c.index);
    const Value o = DialogFF::XbpObjekt(entries, Value(Text(c.name)));
    // XbpNummer counts from one and XbpObjekt returns the element itself, so number 3 must be the
    // object at index 2. Where the number is 0, the object is nil.
    if (c.index) EXPECT_EQ(o.object(), entries.arr()[static_cast<std::size_t>(c.index - 1)].object());
    else EXPECT_TRUE(o.isNil());
  }
  // Other elements never match and never fail.
  const Value mixed = Value::array({sle(Value(Text("a"))), sle(Value(5)), Value(Text("ort")), sle(Value(Text("ort")))});
  // The bare text "ort" at index 2 has no cargo and is passed over, leaving the field at index 3.
  EXPECT_EQ(DialogFF::XbpObjekt(mixed, Value(Text("ort"))).object(), mixed.arr()[3].object());
  // Only texts are matched: neither the text "5" nor the number 5 finds the field whose cargo is
  // the number 5. A nil list gives 0 like an empty one.
  EXPECT_TRUE(DialogFF::XbpObjekt(mixed, Value(Text("5"))).isNil());
  EXPECT_EQ(DialogFF::XbpNummer(mixed, Value(5)), 0);
  EXPECT_EQ(DialogFF::XbpNummer(Value(), Value(Text("a"))), 0);
}

// ---------------------------------------------------------------- registry and teardown

TEST_F(ControlFormTest, ControlsAreRegisteredOnceAndKeepTheBlockTheyGot) {
  auto f = build({{.type = "c", .pos = 1, .name = "name", .zeif = 1}});
  auto e = windows(f->SingleZeile)[0];
  const Value first = e->slot("keyboard");
  ASSERT_TRUE(first.isBlock());
  // Compares the blocks themselves, not what they do: the control must hold the very block the
  // form has.
  EXPECT_EQ(first.block(), f->keyboardBlock.block());
  // The build has already entered the field in all three lists, so registering it again must leave
  // each at one entry.
  f->addEditControl(e);
  f->addAppendControl(e);
  EXPECT_EQ(f->editControls.arr().size(), 1u);
  EXPECT_EQ(f->appendControls.arr().size(), 1u);
  EXPECT_EQ(f->keyControls.arr().size(), 1u);
  // A new block reaches the controls registered from now on only.
  f->keyboardBlock = Value(rt::makeBlock([](rt::Args&) { return Value(1); }));
  auto later = rt::ui::makeCreated<rt::ui::Sle>(f->area(1));
  f->addKeyControl(later);
  EXPECT_EQ(later->slot("keyboard").block(), f->keyboardBlock.block());
  EXPECT_EQ(e->slot("keyboard").block(), first.block());
  EXPECT_EQ(f->keyControls.arr().size(), 2u);
  // addKeyControl adds to keyControls alone, so the edit list keeps its single entry.
  EXPECT_EQ(f->editControls.arr().size(), 1u);
}

TEST_F(ControlFormTest, DestroyEmptiesTheControlListsAndLeavesTheClientList) {
  auto f = buildHosted({{.type = "c", .pos = 1, .name = "name", .zeif = 1},
                        {.type = "X", .pos = 2, .name = "liste", .zeif = 3, .brf = 100, .hof = 50},
                        {.type = "P", .pos = 3, .name = "OK", .zeit = 5, .brt = 60, .hot = 20},
                        {.type = "m", .pos = 4},
                        {.type = "t", .pos = 5, .text = "Datei"},
                        {.type = "B", .pos = 6, .zeit = 10, .brt = 200, .hot = 80},
                        {.type = "S", .pos = 7, .name = "name", .len = 10}});
  // Shown beforehand so that destroy has a tip to take away.
  f->paintTip(Value(Text("Hinweis")), Value::array({Value(20), Value(20)}));
  // A reference, so the search after destroy sees the list as it is then.
  const auto& clients = kunden().clients();
  ASSERT_NE(std::find(clients.begin(), clients.end(), f), clients.end());
  // Kept to show below that destroy puts another block in place of this one, not just a cleared
  // one.
  const Value block = f->keyboardBlock;
  evaluateWith("oForm", f, "oForm:destroy(1)");
  EXPECT_EQ(f->SZNr.num(), 0);
  EXPECT_TRUE(f->SingleZeile.arr().empty());
  EXPECT_EQ(f->BENr.num(), 0);
  EXPECT_EQ(f->BFNr.num(), 0);
  EXPECT_EQ(f->DKNr.num(), 0);
  EXPECT_TRUE(f->editControls.arr().empty() && f->keyControls.arr().empty());
  // List boxes and the menu outlive destroy, unlike the entry fields, areas, browses and buttons,
  // whose counters go back to 0.
  EXPECT_EQ(f->LBNr.num(), 1);
  EXPECT_EQ(f->ListBox.arr().size(), 1u);
  EXPECT_EQ(f->SMNr.num(), 1);
  EXPECT_TRUE(f->MenuBar.isObject());
  EXPECT_EQ(f->aFNr.num(), 5);
  EXPECT_EQ(f->StartFocus.text().toUtf8(), "5");
  EXPECT_TRUE(f->oTip.isNil() || !f->oTip.as<rt::ui::Window>()->isVisible());
  // The block left behind can still be called and answers 0, so a key reaching a control after the
  // teardown has something to run.
  EXPECT_EQ((*f->keyboardBlock.block())(rt::Args{Value(13), Value(), Value()}).num(), 0);
  EXPECT_NE(f->keyboardBlock.block(), block.block());
  EXPECT_FALSE(f->isClient());
  EXPECT_EQ(std::find(clients.begin(), clients.end(), f), clients.end());
  // The windows stay with their dialog.
  EXPECT_FALSE(dlg->isDestroyed());
  // Filled again by a second build, which registers it again.
  FormArgs a;
  a.parent = dlg->drawingArea();
  a.owner = dlg;
  a.desc = "s_t";
  a.from = 1;
  // Rows 1 and 2 alone, the c and the X row, so this build adds one entry field and one list box.
  a.to = 2;
  a.area = 1;
  // destroy set BENr to 0, so the dialog's drawing area is entered again as area 1 before create
  // looks for a window to build in.
  f->BEArea = Value::array({Value(rt::ObjectPtr(dlg->drawingArea()))});
  f->BENr = Value(1);
  f->create(a);
  EXPECT_EQ(f->SZNr.num(), 1);
  // The list box counter wasn't reset and goes on from 1 to 2, while the entry fields start again
  // at 1.
  EXPECT_EQ(f->LBNr.num(), 2);
  EXPECT_TRUE(f->isClient());
}

}  // namespace
}  // namespace sv::dialogs::test
