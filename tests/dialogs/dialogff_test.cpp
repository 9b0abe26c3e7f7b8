// The form build frame: the walk over a description, its geometry, containers, colours, pictures,
// menus and labels, and the report of skipped rows.
#include <QImage>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <QWidget>

#include "controls/bitview.h"
#include "dialogs/tooltip.h"
#include "formfixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/menu.h"

namespace sv::dialogs::test {
namespace {

using rt::ui::Point;
using rt::ui::Size;

// Texts in the order of `TextZeile`, which is the order the labels were built in, so comparing the
// list also checks the order of the walk.
std::vector<std::string> labelTexts(const DialogFF& f) {
  std::vector<std::string> out;
  for (const auto& w : windows(f.TextZeile)) out.push_back(std::static_pointer_cast<rt::ui::Static>(w)->text().toUtf8());
  return out;
}

// The y values count upwards from the bottom of the area: a label further down the form has the
// smaller number.
std::vector<int> labelYs(const DialogFF& f) {
  std::vector<int> out;
  for (const auto& w : windows(f.TextZeile)) out.push_back(w->currentPos().y);
  return out;
}

// Pictures go through scaling: a colour within a few steps counts.
bool near(QColor a, QColor b) {
  // Each channel is compared on its own: a difference of 3 passes, 4 fails. JPEG is lossy, so an
  // exact comparison would not hold for the .jpg pictures.
  return std::abs(a.red() - b.red()) < 4 && std::abs(a.green() - b.green()) < 4 && std::abs(a.blue() - b.blue()) < 4;
}
// Samples the point 50, 50 of what the widget paints, so the window must be larger than that in
// both directions; the areas tested with it are 100 by 100.
QColor pixelOf(const rt::ui::WindowPtr& w) { return QColor(w->widget()->grab().toImage().pixel(50, 50)); }

double fg(const rt::ui::WindowPtr& w) { return w->presParam(rt::ui::pp::Fg).num(); }
double bg(const rt::ui::WindowPtr& w) { return w->presParam(rt::ui::pp::Bg).num(); }

// ---------------------------------------------------------------- the walk

TEST_F(FormTest, RowsOutsideTheRangeBuildNothingAndTheFormIsStillAClient) {
  // 300 lies just past the end of the default range and 500 well past it, so neither row is built.
  // `BENr` is still 1 because the form's parent counts as area 1, and rows left out by the range
  // are not reported as skipped.
  auto f = build({{.type = "T", .pos = 300, .zeit = 1, .text = "Liste"}, {.type = "A", .pos = 500, .brt = 10, .hot = 10}});
  EXPECT_EQ(f->TZNr.num(), 0);
  EXPECT_EQ(f->BENr.num(), 1);
  EXPECT_EQ(f->StartFocus.text(), Text("5"));
  EXPECT_EQ(f->clientArea(), 1);
  const auto& clients = rt::db::areas().area(1).clients();
  EXPECT_NE(std::find(clients.begin(), clients.end(), f), clients.end());
  EXPECT_TRUE(reports.empty());
}

TEST_F(FormTest, RowsAreBuiltByLineNumberNegativeFirstEqualOnesInRecordOrder) {
  // The records are stored out of order on purpose. The default range starts at 1, yet -5 and -1
  // are built and come first, while 0 is left out; the two rows numbered 2 keep the order of their
  // records.
  auto f = build({{.type = "T", .pos = 5, .zeit = 1, .text = "fuenf"},
                  {.type = "T", .pos = 2, .zeit = 1, .text = "zwei-a"},
                  {.type = "T", .pos = -1, .zeit = 1, .text = "minus eins"},
                  {.type = "T", .pos = 0, .zeit = 1, .text = "null"},
                  {.type = "T", .pos = 2, .zeit = 1, .text = "zwei-b"},
                  {.type = "T", .pos = -5, .zeit = 1, .text = "minus fuenf"}});
  EXPECT_EQ(labelTexts(*f), (std::vector<std::string>{"minus fuenf", "minus eins", "zwei-a", "zwei-b", "fuenf"}));
  // Row 0 only when the range starts at 0 or below.
  auto g = build({{.type = "T", .pos = 0, .zeit = 1, .text = "null"}, {.type = "T", .pos = 1, .zeit = 1, .text = "eins"}}, 0, 10);
  EXPECT_EQ(labelTexts(*g), (std::vector<std::string>{"null", "eins"}));
}

TEST_F(FormTest, KindsAreExactLettersAnUnknownKindIsSaidAndABlankOneBuildsNothing) {
  // Lower-case "a" is not taken for "A", nor "G" for "g": both are reported and add no area, so
  // `BENr` stays at 1. The blank kind in row 3 is passed over without a report, and the walk still
  // reaches the label in row 5.
  auto f = build({{.type = "a", .pos = 1, .spat = 0, .zeit = 0, .brt = 100, .hot = 100},
                  {.type = "G", .pos = 2, .brt = 50, .hot = 50, .text = "Gruppe"},
                  {.type = " ", .pos = 3, .zeit = 1, .text = "leer"},
                  {.type = "t", .pos = 4, .text = "klein"},
                  {.type = "T", .pos = 5, .zeit = 1, .text = "Text"}});
  EXPECT_EQ(f->BENr.num(), 1);
  EXPECT_EQ(f->GBNr.num(), 0);
  EXPECT_EQ(labelTexts(*f), (std::vector<std::string>{"Text"}));
  // "t" is a kind (a submenu) and was reported for want of a menu bar; a kind no builder knows is
  // said too; only the blank row is empty.
  EXPECT_EQ(reports, (std::vector<std::string>{"s_t: Zeile 1 (a) übersprungen: Typ a ist unbekannt.",
                                               "s_t: Zeile 2 (G) übersprungen: Typ G ist unbekannt.",
                                               "s_t: Zeile 4 (t) übersprungen: Untermenü ohne Menüleiste (keine Zeile \"m\" davor)"}));
}

// A registered function that a description's program text calls while its row is built: it
// records the selected area's alias and the line number of the record it stands on.
std::vector<std::string> gSeen;

TEST_F(FormTest, EachRowIsBuiltWithTheDescriptionSelectedOnItsRecordAndTheOldAreaAfter) {
  // The function must return an array, here a caption and NIL, because a "u" row whose text yields
  // anything else is reported instead of becoming a menu item.
  rt::lang::registerFunction("SvSieht", [](rt::Args&) {
    auto& wa = rt::db::areas().current();
    std::string alias = wa.alias();
    // Lower-cased so that the expected strings do not depend on the case in which the alias is
    // kept.
    for (auto& ch : alias) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    gSeen.push_back(alias + ":" + std::to_string(int(wa.fieldGet(wa.fieldPos("FIELD_POS")).num())));
    return Value::array({Value("Punkt"), Value()});
  });
  // `gSeen` outlives a test, so entries of an earlier run in the same process have to go first.
  gSeen.clear();
  rt::db::createTable("kunden", rt::db::Layout({{"name", 'C', 10, 0}}));
  // Area 4 is selected before the build, so the check afterwards can tell a restored selection
  // from one that merely fell back to area 1.
  rt::db::areas().select(4);
  rt::db::useArea(false, "", "kunden", "kunden", true);
  // Row 7 is stored before row 3, but the function sees 3 first. It reads `FIELD_POS` from the
  // selected area, so "sv:3" proves both that the description is selected and that its record
  // pointer stands on the row being built.
  auto f = build({{.type = "m", .pos = 1}, {.type = "t", .pos = 2, .text = "Datei"},
                  {.type = "u", .pos = 7, .text = "SvSieht()"}, {.type = "u", .pos = 3, .text = "SvSieht()"}});
  EXPECT_EQ(gSeen, (std::vector<std::string>{"sv:3", "sv:7"}));
  EXPECT_EQ(rt::db::areas().selected(), 4);
  EXPECT_EQ(f->clientArea(), 4);
  const auto& clients = rt::db::areas().area(4).clients();
  EXPECT_NE(std::find(clients.begin(), clients.end(), f), clients.end());
  // The description is closed again.
  EXPECT_EQ(rt::db::areas().byAlias("sv"), 0);
}

// ---------------------------------------------------------------- geometry

TEST_F(FormTest, LabelLinesFollowTheRowNumbersAndTheRowHeight) {
  // Worked for the first case: row 1 lies at 365, row 3 two lines of 25 lower at 315, row 0 stays
  // on the line before it, and -1 goes one line down to 290. A fraction moves the other way: 0.5
  // after 315 gives 315 + 12.5. A relative row with no line before it counts from 0.
  struct Case {
    const char* what;
    std::vector<R> rows;
    std::vector<int> ys;
  } cases[] = {
      // An area of height 400 without a menu: the top line is 400 - 35.
      {"rows 1 and 3, then 0 and -1",
       {{.type = "T", .pos = 1, .zeit = 1}, {.type = "T", .pos = 2, .zeit = 3}, {.type = "T", .pos = 3, .zeit = 0},
        {.type = "T", .pos = 4, .zeit = -1}},
       {365, 315, 315, 290}},
      {"half a row higher, and the first relative row against 0",
       {{.type = "T", .pos = 1, .zeit = 0}, {.type = "T", .pos = 2, .zeit = 3}, {.type = "T", .pos = 3, .zeit = 0.5}},
       {0, 315, 328}},  // 327.5, rounded as a window takes it
      {"with a menu bar the top line is HOT + 2 below the top",
       {{.type = "m", .pos = 1}, {.type = "T", .pos = 2, .zeit = 1, .hot = 20}},
       {400 - 22 - 22}},  // the menu bar itself takes 22 pixels of the area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = build(c.rows);
    EXPECT_EQ(labelYs(*f), c.ys);
  }
}

TEST_F(FormTest, ContainerRowHeightHoldsUntilTheNextContainer) {
  // `HOF` 30 puts rows 1 and 2 of the first area 30 apart. The second area has `HOF` 0, which
  // brings back the form's row height of 25 instead of keeping the 30 of the area before.
  auto f = build({{.type = "A", .pos = 1, .hof = 30, .brt = 600, .hot = 400},
                  {.type = "T", .pos = 2, .zeit = 1},
                  {.type = "T", .pos = 3, .zeit = 2},
                  {.type = "A", .pos = 4, .hof = 0, .brt = 600, .hot = 400},
                  {.type = "T", .pos = 5, .zeit = 1},
                  {.type = "T", .pos = 6, .zeit = 2}});
  const auto y = labelYs(*f);
  EXPECT_EQ(y[0] - y[1], 30);
  EXPECT_EQ(y[2] - y[3], 25);
  // Labels lie on the current area: the second area.
  EXPECT_EQ(windows(f->TextZeile)[3]->parent(), f->area(3));
}

TEST_F(FormTest, ScaledGeometryTruncatesBoxesAndRoundsTheLineOnlyForTheWindow) {
  // `nV` is the scale factor for coordinates and sizes; the form reads it by name, so it must be
  // declared before the build.
  rt::lang::declarePublic("nV", Value(1.28));
  auto f = build({{.type = "A", .pos = 1, .spat = 10.4, .zeit = 20.3, .brt = 100.9, .hot = 50.5},
                  {.type = "T", .pos = 2, .spat = 7, .zeit = 1, .brt = 33, .hot = 10},
                  {.type = "T", .pos = 3, .zeit = 0.5}},
                 1, 299, 500);
  // The box is cut, not rounded: 100.9 * 1.28 = 129.152 gives 129 and 50.5 * 1.28 = 64.64 gives
  // 64. The labels then start from the cut height; from 64.64 the top line would be 19.84 and land
  // on 20.
  auto area = f->area(2);
  EXPECT_EQ(area->currentPos(), (Point{13, 25}));  // Int(13.312), Int(25.984)
  EXPECT_EQ(area->currentSize(), (Size{129, 64}));
  // Top line 64 - 35 * 1.28 = 19.2; row 1 at 19.2; half a row of 32 higher: 35.2.
  auto labels = windows(f->TextZeile);
  // Column and size of a label are cut like those of a box: 7 * 1.28 = 8.96 gives 8, 33 * 1.28 =
  // 42.24 gives 42 and 10 * 1.28 = 12.8 gives 12. The line is carried on as 19.2, and 16 is added
  // to that, not to 19.
  EXPECT_EQ(labels[0]->currentPos(), (Point{8, 19}));
  EXPECT_EQ(labels[0]->currentSize(), (Size{42, 12}));
  EXPECT_EQ(labels[1]->currentPos().y, 35);
  EXPECT_EQ(f->TZNr.num(), 2);
}

// ---------------------------------------------------------------- containers

TEST_F(FormTest, AreasWindowsAndPagesFindTheirParents) {
  // `DEC` above 0 names the parent area by number. Below 0 it counts back from the number the new
  // area will get: area 4 with -2 lies in 2, area 10 with -2 in 8. With 0 it is the latest area,
  // the same as -1. Kind "W" ignores its `DEC` of 3 and kind "A" takes none.
  auto f = build({{.type = "A", .pos = 1, .brt = 300, .hot = 300},                        // area 2
                  {.type = "A", .pos = 2, .brt = 200, .hot = 200},                        // area 3
                  {.type = "w", .pos = 3, .len = -2, .dec = -2, .brt = 50, .hot = 50},    // in 2 -> 4
                  {.type = "w", .pos = 4, .dec = 0, .brt = 40, .hot = 40},                // in 4 -> 5
                  {.type = "w", .pos = 5, .dec = -1, .brt = 30, .hot = 30},               // in 5 -> 6
                  {.type = "w", .pos = 6, .dec = 1, .brt = 20, .hot = 20},                // in 1 -> 7
                  {.type = "W", .pos = 7, .dec = 3, .brt = 20, .hot = 20},                // always in 1 -> 8
                  {.type = "g", .pos = 8, .name = "Seite 1   ", .dec = 3, .spaf = 5, .zeif = 60, .brt = 90,
                   .hot = 90, .tab = true, .text = "{|| NIL}"},                            // in 3 -> 9
                  {.type = "g", .pos = 9, .name = "Seite 2", .dec = -2, .brt = 90, .hot = 90, .text = "{|| 2}"}});
  ASSERT_EQ(f->BENr.num(), 10);
  ASSERT_TRUE(reports.empty()) << reports[0];
  // For a window row the form keeps the drawing area in its list and the dialog in that area's
  // cargo, so parents of windows are checked on the dialog. Areas and pages are in the list
  // themselves.
  const auto dialogOf = [&](int n) { return f->area(n)->cargo.as<rt::ui::Dialog>(); };
  EXPECT_EQ(f->area(2)->parent(), f->area(1));
  EXPECT_EQ(f->area(3)->parent(), f->area(1));  // areas lie on the form's parent
  EXPECT_EQ(dialogOf(4)->parent(), f->area(2));
  EXPECT_EQ(dialogOf(5)->parent(), f->area(4));
  EXPECT_EQ(dialogOf(6)->parent(), f->area(5));
  EXPECT_EQ(dialogOf(7)->parent(), f->area(1));
  EXPECT_EQ(dialogOf(8)->parent(), f->area(1));
  EXPECT_EQ(f->area(9)->parent(), f->area(3));
  EXPECT_EQ(f->area(10)->parent(), f->area(8));  // -2 from area 9

  // A frameless window: no title bar or buttons, border FIELD_LEN + 3, a transparent drawing area.
  auto w4 = dialogOf(4);
  // An embedded window is a part of the form, not one the user moves or closes. Area 4 has `LEN`
  // -2 and so border 1; area 5 leaves `LEN` at its default and gets 3.
  EXPECT_TRUE(w4->isEmbedded());
  EXPECT_FALSE(w4->titleBar || w4->minButton || w4->maxButton || w4->sysMenu);
  EXPECT_EQ(w4->borderStyle, 1);
  EXPECT_EQ(dialogOf(5)->borderStyle, 3);
  EXPECT_TRUE(f->area(4)->clipSiblings);
  // The drawing area's -255 is replaced by the colours of the row (1 / -34 here).
  EXPECT_EQ(bg(f->area(4)), -34);

  // Pages: caption and cargo without trailing blanks, offsets, minimized from TAB_STOP.
  auto p1 = std::static_pointer_cast<rt::ui::TabPage>(f->area(9));
  auto p2 = std::static_pointer_cast<rt::ui::TabPage>(f->area(10));
  EXPECT_EQ(p1->cargo.text(), Text("Seite 1"));
  EXPECT_EQ(p1->caption().text(), Text("Seite 1"));
  EXPECT_EQ(p1->preOffset, 5);
  EXPECT_EQ(p1->postOffset, 60);
  EXPECT_TRUE(p1->isMinimized());
  EXPECT_FALSE(p2->isMinimized());
  EXPECT_TRUE(p1->tabStop && p1->clipSiblings);
  // The text of a page is evaluated at the build and must yield a code block; that block is kept
  // in the slot `tabActivate` and is run here by hand.
  EXPECT_EQ(rt::evalBlock(p2->slot("tabActivate")).num(), 2);
}

TEST_F(FormTest, ContainersCarryTheirHelpNumbersFromBrf) {
  // The key is 0001 followed by the number padded to four digits, so 290 becomes 00010290. For a
  // label the number comes from `DEC`: its `BRF` of 99 is set to show that it is not used.
  auto f = build({{.type = "A", .pos = 1, .brf = 290, .brt = 100, .hot = 100},
                  {.type = "W", .pos = 2, .brf = 7, .brt = 100, .hot = 100},
                  {.type = "T", .pos = 3, .dec = 12, .brf = 99, .zeit = 1}});
  const auto key = [](const rt::ui::WindowPtr& w) { return w->helpLink.as<MagicHelpLabel>()->getID().toUtf8(); };
  EXPECT_EQ(key(f->area(2)), "00010290");
  EXPECT_EQ(key(f->area(3)), "00010007");
  EXPECT_EQ(key(windows(f->TextZeile)[0]), "00010012");
}

// ---------------------------------------------------------------- colours

TEST_F(FormTest, ContainerColoursFromZahlForm) {
  // In a single number the integer part is the foreground and the two decimals the background:
  // 4.07 gives 4 and 7. With three numbers the background is a colour whose red comes from those
  // decimals, so 2.10 gives foreground 2 and red 10; without decimals the whole number is the red
  // and the foreground stays 1. What cannot be read so gives 1 and -34.
  struct Case {
    const char* type;
    const char* zahl;
    double fg;
    std::optional<double> bg;  // nullopt: left alone
    int bitmap = 0;
  } cases[] = {
      {"A", "4.07", 4, 7},
      {"A", "4.07,0,0", 4, double(rt::ui::color::rgb(7, 0, 0))},
      {"A", "255,128,0", 1, double(rt::ui::color::rgb(255, 128, 0))},
      {"A", "2.10, 20 ,30", 2, double(rt::ui::color::rgb(10, 20, 30))},
      {"A", "300,0,0", 1, -34},          // no colour
      {"A", "1,2", 1, -34},              // two numbers
      {"A", "QOut(1),2,3", 1, -34},      // never run as a program text
      {"A", "5", 1, -34},
      {"A", "", 1, -34},
      {"A", "20.05", 1, -34},
      {"A", "1001.02", 1, -34},          // no bitmap on a static area
      {"W", "1001.02", 2, std::nullopt, 1001},
      {"W", "1001", 1, std::nullopt, 1001},
      {"g", "1001.02", 1, -34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.zahl);
    // The text is there for the page row, which would be skipped without a code block. All kinds
    // share it, so one build call serves the whole table.
    auto f = build({{.type = c.type, .pos = 1, .brt = 100, .hot = 100, .zahl = c.zahl, .text = "{|| NIL}"}});
    // A skipped row leaves no area 2, and the lines below would read past the list; the last
    // report is shown as the reason.
    ASSERT_EQ(f->BENr.num(), 2) << (reports.empty() ? "" : reports.back());
    auto area = f->area(2);
    EXPECT_EQ(fg(area), c.fg);
    // A window that takes a bitmap keeps its drawing area transparent, so a missing `bg` is
    // compared with `Transparent` and not passed over.
    EXPECT_EQ(bg(area), c.bg.value_or(double(rt::ui::color::Transparent)));
    if (c.bitmap) {
      EXPECT_EQ(std::static_pointer_cast<rt::ui::IWindow>(area)->bitmap.num(), c.bitmap);
    }
  }
}

TEST_F(FormTest, AnAreaShowsItsBackgroundAndItsLabelsTheForeground) {
  // "10.06" is foreground 10 on background 6. The label itself names no colours, and a row of wide
  // letters gives enough solid strokes to find the foreground in the picture.
  auto f = build({{.type = "A", .pos = 1, .brt = 200, .hot = 100, .zahl = "10.06"},
                  {.type = "T", .pos = 2, .spat = 0, .zeit = 1, .brt = 200, .hot = 40, .text = "WWWWWWWWWWWW"}});
  runPendingEvents();
  const QImage shot = f->area(2)->widget()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(255, 255, 0));  // background 6, yellow
  // The label's text is drawn in the area's foreground (10, dark red) on the area's background.
  bool darkRed = false;
  // One pixel of the exact colour is enough: the edges of letters may be blended with the
  // background, so neither a fixed position nor a count would be reliable.
  for (int x = 0; x < shot.width(); ++x)
    for (int y = 0; y < shot.height(); ++y) darkRed = darkRed || QColor(shot.pixel(x, y)) == QColor(128, 0, 0);
  EXPECT_TRUE(darkRed);
}

TEST_F(FormTest, TheFirstContainerAlsoColoursTheBaseArea) {
  // "3.05": foreground 3 and background 5 for the base area and the new area; a second container
  // leaves the base area alone.
  auto f = build({{.type = "A", .pos = 1, .brt = 10, .hot = 10, .zahl = "3.05"},
                  {.type = "A", .pos = 2, .brt = 10, .hot = 10, .zahl = "4.07"}});
  EXPECT_EQ(fg(f->area(1)), 3);
  EXPECT_EQ(bg(f->area(1)), 5);
  EXPECT_EQ(fg(f->area(2)), 3);
  EXPECT_EQ(bg(f->area(3)), 7);

  // Colours off: background 12 after a menu bar, else -34; every area 1 / -34.
  rt::lang::declarePublic("cFarbeBG", Value(Text("0")));
  auto g = build({{.type = "m", .pos = 1}, {.type = "A", .pos = 2, .brt = 10, .hot = 10, .zahl = "3.05"}});
  EXPECT_EQ(bg(g->area(1)), 12);
  EXPECT_EQ(fg(g->area(2)), 1);
  EXPECT_EQ(bg(g->area(2)), -34);
  auto h = build({{.type = "A", .pos = 1, .brt = 10, .hot = 10, .zahl = "3.05"}});
  EXPECT_EQ(bg(h->area(1)), -34);
  EXPECT_EQ(fg(h->area(1)), 1);

  // A bitmap number gives the base area (a drawing area) its bitmap and foreground.
  rt::lang::declarePublic("cFarbeBG", Value(Text("1")));
  // The same "1002.04" acts differently on the two areas: the base area shows bitmap 1002 with
  // foreground 4, while the static area built from the row takes neither and falls back to 1 and
  // -34.
  auto k = build({{.type = "A", .pos = 1, .brt = 10, .hot = 10, .zahl = "1002.04"}});
  EXPECT_EQ(std::static_pointer_cast<rt::ui::IWindow>(k->area(1))->bitmap.num(), 1002);
  EXPECT_EQ(fg(k->area(1)), 4);
  EXPECT_EQ(fg(k->area(2)), 1);
  EXPECT_EQ(bg(k->area(2)), -34);
}

// ---------------------------------------------------------------- pictures

void writePicture(const fs::path& file, QColor c) {
  // Creates the folder where needed, so callers can name a file below a directory that does not
  // exist yet.
  fs::create_directories(file.parent_path());
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(c);
  // ASSERT in a helper leaves only the helper: the test is marked as failed but its body goes on.
  ASSERT_TRUE(img.save(QString::fromStdString(file.string())));
}

TEST_F(FormTest, PicturesFollowThePrefix) {
  // One picture lies in the folder and the other in the start directory, so each prefix finds
  // exactly one of them. The file is written as blau.bmp and asked for as blau.BMP, so the case of
  // the ending must not matter.
  writePicture(dir / "bilder" / "rot.jpg", QColor(255, 0, 0));
  writePicture(dir / "blau.bmp", QColor(0, 0, 255));
  const std::vector<R> rows{{.type = "A", .pos = 1, .brt = 100, .hot = 100, .text = "rot.jpg"},
                            {.type = "A", .pos = 2, .spat = 200, .brt = 100, .hot = 100, .text = "blau.BMP"},
                            {.type = "A", .pos = 3, .spat = 400, .brt = 100, .hot = 100, .text = "rot.gif"}};
  // The prefix is put before the name in the row's text. A name ending in .jpg or .bmp gets a
  // viewer even if the file is not found, which then has mode 0; .gif gets none. A prefix
  // beginning with "0" turns pictures off, whatever follows it.
  struct Case {
    const char* fancy;
    std::vector<int> mode;  // per area: -1 no viewer, else the viewer's mode (0 nothing loaded, 1 bitmap)
  } cases[] = {
      {"bilder\\", {1, 0, -1}},  // the folder's rot.jpg; bilder\blau.BMP does not exist
      {"", {0, 1, -1}},           // the names alone, in the start directory
      {"0", {-1, -1, -1}},
      {"0bilder\\", {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fancy);
    auto f = build(rows, 1, 299, 400, Text(c.fancy));
    for (int i = 0; i < 3; ++i) {
      // The base area is number 1, so the area of row i, counted from 0, has the number i + 2.
      auto view = f->area(i + 2)->cargo.as<controls::BitView>();
      if (c.mode[i] < 0) {
        EXPECT_FALSE(view) << i;
        continue;
      }
      ASSERT_TRUE(view) << i;
      EXPECT_EQ(view->canvas(), f->area(i + 2));
      EXPECT_EQ(view->mode(), c.mode[i]) << i;
    }
  }
}

// Two areas with different pictures in one form: if they shared a viewer or its loaded picture,
// both would show the one loaded last.
TEST_F(FormTest, EachPictureAreaPaintsItsOwnPicture) {
  writePicture(dir / "rot.jpg", QColor(255, 0, 0));
  writePicture(dir / "blau.bmp", QColor(0, 0, 255));
  auto f = build({{.type = "A", .pos = 1, .brt = 100, .hot = 100, .text = "rot.jpg"},
                  {.type = "A", .pos = 2, .spat = 200, .brt = 100, .hot = 100, .text = "blau.bmp"}});
  // The windows paint from the event queue, so it has to be emptied before their pixels are read.
  runPendingEvents();
  EXPECT_TRUE(near(pixelOf(f->area(2)), QColor(255, 0, 0)));
  EXPECT_TRUE(near(pixelOf(f->area(3)), QColor(0, 0, 255)));
  // A repaint of one area draws that area's picture again.
  f->area(3)->handleEvent(rt::ui::ev::Paint, rt::ui::toValue(rt::ui::Rect{0, 0, 100, 100}), Value());
  rt::ui::processQtEvents();
  EXPECT_TRUE(near(pixelOf(f->area(3)), QColor(0, 0, 255)));
}

TEST_F(FormTest, APageWhoseTextNamesAPictureShowsItWithoutActivation) {
  writePicture(dir / "seite.jpg", QColor(0, 255, 0));
  // The name of a picture is not run as a program text, so the missing code block is no error here
  // and the row is not skipped. The viewer takes the page's cargo, where a page with a code block
  // keeps its name.
  auto f = build({{.type = "g", .pos = 1, .name = "Bild", .brt = 100, .hot = 100, .text = "seite.jpg"}});
  ASSERT_EQ(f->BENr.num(), 2);
  EXPECT_TRUE(f->area(2)->slot("tabActivate").isNil());
  auto view = f->area(2)->cargo.as<controls::BitView>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->mode(), 1);
}

// ---------------------------------------------------------------- menus

TEST_F(FormTest, MenuRowsBuildSubmenusWithItemsInRowOrder) {
  // A "u" row goes into the submenu opened by the "t" row before it, and a "t" row into the bar
  // made by "m". The text of "u" evaluates to an array of caption and code block; the text of "t"
  // is the caption itself and is not evaluated.
  auto f = build({{.type = "m", .pos = 1},
                  {.type = "t", .pos = 2, .text = "Datei"},
                  {.type = "u", .pos = 3, .text = "{\"~Neu\", {|| 1}}"},
                  {.type = "u", .pos = 4, .text = "{\"~Ende\", {|| 2}}"}});
  auto bar = f->MenuBar.as<rt::ui::MenuBar>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar, host->menuBar());
  ASSERT_EQ(bar->numItems(), 1);
  EXPECT_EQ(bar->itemCaption(1), Text("Datei"));
  ASSERT_EQ(f->SMNr.num(), 1);
  auto sub = f->SubMenu.arr()[0].as<rt::ui::Menu>();
  ASSERT_TRUE(sub);
  // The caption is kept twice, as the item in the bar and as the title of the submenu.
  EXPECT_EQ(sub->title, Text("Datei"));
  ASSERT_EQ(sub->numItems(), 2);
  EXPECT_EQ(sub->itemCaption(1), Text("~Neu"));
  EXPECT_EQ(sub->itemCaption(2), Text("~Ende"));
  EXPECT_EQ(rt::evalBlock(sub->getItem(2)->block).num(), 2);
}

// ---------------------------------------------------------------- skipped rows

TEST_F(FormTest, BadRowsAreSkippedReportedAndTheBuildGoesOn) {
  // `line` is only the beginning of the expected report, since a text that does not compile is
  // followed by details of the error. In the second case the new area would be number 2, so a
  // `DEC` of -3 leads to area -1.
  struct Case {
    const char* what;
    std::vector<R> rows;
    std::string line;
  } cases[] = {
      {"w naming no area", {{.type = "w", .pos = 4, .dec = 7, .brt = 10, .hot = 10}},
       "s_t: Zeile 4 (w) übersprungen: Bereich 7 gibt es nicht"},
      {"g counting back too far", {{.type = "g", .pos = 4, .dec = -3, .text = "{|| 1}"}},
       "s_t: Zeile 4 (g) übersprungen: Bereich -1 gibt es nicht"},
      {"t before m", {{.type = "t", .pos = 4, .text = "Datei"}},
       "s_t: Zeile 4 (t) übersprungen: Untermenü ohne Menüleiste (keine Zeile \"m\" davor)"},
      {"u before t", {{.type = "m", .pos = 3}, {.type = "u", .pos = 4, .text = "{\"x\", NIL}"}},
       "s_t: Zeile 4 (u) übersprungen: Menüpunkt ohne Untermenü (keine Zeile \"t\" davor)"},
      {"g text that does not compile", {{.type = "g", .pos = 4, .text = "{|| 1"}},
       "s_t: Zeile 4 (g) übersprungen: Programmtext übersetzt nicht: "},
      {"g text that fails", {{.type = "g", .pos = 4, .text = "Gibtsnicht()"}},
       "s_t: Zeile 4 (g) übersprungen: Programmtext scheitert: Die Funktion Gibtsnicht gibt es nicht."},
      {"g text without a block", {{.type = "g", .pos = 4, .text = "1 + 1"}},
       "s_t: Zeile 4 (g) übersprungen: Programmtext liefert keinen Codeblock"},
      {"u text that does not compile",
       {{.type = "m", .pos = 1}, {.type = "t", .pos = 2, .text = "D"}, {.type = "u", .pos = 4, .text = "{\"x\","}},
       "s_t: Zeile 4 (u) übersprungen: Programmtext übersetzt nicht: "},
      {"u text without an array",
       {{.type = "m", .pos = 1}, {.type = "t", .pos = 2, .text = "D"}, {.type = "u", .pos = 4, .text = "\"Neu\""}},
       "s_t: Zeile 4 (u) übersprungen: Programmtext liefert keinen Menüpunkt (kein Array)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reports pile up over several builds, so each case starts with an empty list; otherwise the
    // count of exactly one would fail from the second case on.
    reports.clear();
    auto rows = c.rows;
    // A good row after the bad one: its label is the proof that the walk went on.
    rows.push_back({.type = "T", .pos = 9, .zeit = 1, .text = "danach"});
    auto f = build(rows);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].substr(0, c.line.size()), c.line);
    EXPECT_EQ(labelTexts(*f), (std::vector<std::string>{"danach"}));
    // A skipped container leaves no area behind.
    EXPECT_EQ(f->BENr.num(), 1);
  }
}

// A button's program text is only run when pressed: one that does not translate is named with its
// row when the dialog is built, and the button is still there.
TEST_F(FormTest, AButtonWhoseProgramTextDoesNotTranslateIsNamedAtTheBuild) {
  // The first text lacks its closing bracket. It is 14 characters long, so the parser gives up at
  // position 15, just behind the end.
  auto f = build({{.type = "P", .pos = 4, .name = "~Kaputt", .brt = 60, .hot = 20, .text = "ArtikelNeu(oCB"},
                  {.type = "P", .pos = 5, .name = "~Gut", .brt = 60, .hot = 20, .text = "ArtikelNeu(oCB)"}});
  ASSERT_EQ(reports.size(), 1u);
  // In German: where the text breaks off, not the parser's own words.
  EXPECT_EQ(reports[0], "s_t: Zeile 4 (P): Programmtext übersetzt nicht: Fehler an Stelle 15: ArtikelNeu(oCB");
  // Both buttons count. The report says "Zeile 4 (P):" without "übersprungen", because the row was
  // built all the same.
  EXPECT_EQ(f->DKNr.num(), 2);
}

// A button pressed or a menu item chosen whose text fails only when it runs is told naming the
// description and the row, in place of the error dialog; the window goes on.
TEST_F(FormTest, AButtonOrMenuItemFailingWhenItRunsIsToldByRow) {
  int handled = 0;
  // Stands in for the general error handling and counts the errors that get that far; the test
  // expects none, since the form deals with them itself.
  rt::lang::setErrorHandler([&](const rt::Error&) {
    ++handled;
    return rt::lang::ErrorAction::Default;
  });
  // Both texts compile and fail only when run: the division sits inside the code block, and an
  // unknown function is not noticed before it is called. The build therefore has nothing to report
  // about them.
  auto f = build({{.type = "m", .pos = 1},
                  {.type = "t", .pos = 2, .text = "Datei"},
                  {.type = "u", .pos = 3, .text = "{\"~Teilen\", {|| 1/0}}"},
                  {.type = "P", .pos = 4, .name = "~Teilen", .brt = 60, .hot = 20, .text = "Gibtsnicht()"}});
  auto sub = f->SubMenu.arr()[0].as<rt::ui::Menu>();
  ASSERT_TRUE(sub);
  auto button = f->DruckKnopf.arr()[0].as<rt::ui::Window>();
  ASSERT_TRUE(button);
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string told;
  } cases[] = {
      {"menu item", [&] { sub->itemSelected(1); },
       "Beschreibung s_t, Zeile 3 (u): Eine Zahl wurde durch null geteilt. Programmtext: {|| 1/0}."},
      {"button", [&] { button->runSlot("activate", Value(), Value()); },
       "Beschreibung s_t, Zeile 4 (P): Die Funktion Gibtsnicht gibt es nicht. Programmtext: Gibtsnicht()."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes->asked.clear();
    // The answer has to be ready before the action runs, because the box asks for it while the
    // action is still going on.
    boxes->answer(rt::ui::mb::AnsOk);
    c.run();
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_EQ(boxes->asked[0].title, Text("Hinweis"));
    EXPECT_EQ(boxes->asked[0].text.toUtf8(), c.told);
  }
  EXPECT_EQ(handled, 0) << "the error dialog came";
  // The handler refers to the local `handled`, so it must be removed before that variable goes out
  // of scope.
  rt::lang::setErrorHandler(nullptr);
}

TEST_F(FormTest, AMissingColumnSkipsTheRowsThatReadIt) {
  // The last argument lists columns to leave out of the table. Kinds "A" and "T" need `SPAT` and
  // are skipped one by one, each with its own report.
  writeDescription("s_t", {{.type = "A", .pos = 1, .brt = 10, .hot = 10}, {.type = "T", .pos = 2, .zeit = 1, .text = "x"},
                           {.type = "m", .pos = 3}},
                   {"spat"});
  auto f = buildExisting("s_t");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "s_t: Zeile 1 (A) übersprungen: Spalte SPAT fehlt");
  EXPECT_EQ(reports[1], "s_t: Zeile 2 (T) übersprungen: Spalte SPAT fehlt");
  EXPECT_TRUE(f->MenuBar.isObject());  // the menu row reads no coordinates

  // Without FIELD_POS nothing can be ordered: the whole description is reported once.
  reports.clear();
  writeDescription("s_u", {{.type = "T", .pos = 2, .zeit = 1}}, {"field_pos"});
  auto g = buildExisting("s_u");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "s_u: Spalte FIELD_POS fehlt");
  EXPECT_EQ(g->TZNr.num(), 0);
}

TEST_F(FormTest, ADescriptionThatCannotBeOpenedLeavesAnEmptyFormThatIsAClient) {
  auto f = buildExisting("s_fehlt");
  ASSERT_EQ(reports.size(), 1u);
  // Searching from position 0 for a match at 0 tests the beginning of the text; what follows is
  // the reason the open failed and is not fixed here.
  EXPECT_EQ(reports[0].rfind("s_fehlt: Bildschirmbeschreibung kann nicht geöffnet werden", 0), 0u) << reports[0];
  // The form keeps the failure as well as reporting it, as one entry marked as concerning the
  // whole description and not a single row.
  ASSERT_EQ(f->skipped().size(), 1u);
  EXPECT_TRUE(f->skipped()[0].wholeDescription);
  EXPECT_EQ(f->StartFocus.text(), Text("5"));
  EXPECT_EQ(f->clientArea(), 1);
  EXPECT_EQ(rt::db::areas().selected(), 1);
}

TEST_F(FormTest, TheReportIsOneBoxTitledBildschirmbeschreibung) {
  // Without a reporter of its own the build shows a message box; an answer must be waiting before
  // it comes up.
  setBuildReporter(nullptr);
  boxes->answer(rt::ui::mb::AnsOk);
  build({{.type = "t", .pos = 4, .text = "Datei"}, {.type = "w", .pos = 6, .dec = 9}});
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].title, Text("Bildschirmbeschreibung"));
  const std::string text = boxes->asked[0].text.toUtf8();
  EXPECT_NE(text.find("s_t: Zeile 4 (t) übersprungen"), std::string::npos);
  // The line break before the second row shows that both rows share one box, each on a line of its
  // own.
  EXPECT_NE(text.find("\ns_t: Zeile 6 (w) übersprungen: Bereich 9 gibt es nicht"), std::string::npos);
}

// ---------------------------------------------------------------- the object by name

TEST_F(FormTest, ProgramTextsBuildAndReadAForm) {
  writeDescription("s_t", {{.type = "A", .pos = 1, .brt = 100, .hot = 100}, {.type = "T", .pos = 2, .zeit = 1, .text = "Hallo"}});
  auto da = makeHost();
  rt::lang::PrivateFrame frame;
  // The dialog is reached as `oDa:cargo`, so these two privates are all the program texts need.
  frame.declare("oDa", Value(da));
  frame.declare("oF");
  EXPECT_TRUE(rt::lang::evaluate("DialogFF():INITCLASS() == DialogFF()").logical());
  // `new` takes the same arguments as `CREATE` but builds nothing: the list of areas is still
  // empty. Only `CREATE` walks the description, after which the base area and the "A" row make
  // two.
  rt::lang::evaluate("oF := DialogFF():new(oDa, oDa:cargo, {0, 0}, {10, 10}, NIL, .T., 25, 's_t', 1, 299, 1)");
  EXPECT_EQ(rt::lang::evaluate("Len(oF:BEArea)").num(), 0);
  EXPECT_EQ(rt::lang::evaluate("oF:Fancy").text(), Text(""));
  rt::lang::evaluate("oF:CREATE(oDa, oDa:cargo, {0, 0}, {10, 10}, NIL, .T., 25, 's_t', 1, 299, 1)");
  EXPECT_EQ(rt::lang::evaluate("oF:BENr").num(), 2);
  EXPECT_TRUE(rt::lang::evaluate("oF:BEArea[1] == oDa").logical());
  EXPECT_EQ(rt::lang::evaluate("oF:TextZeile[1]:caption").text(), Text("Hallo"));
  EXPECT_EQ(rt::lang::evaluate("oF:StartFocus").text(), Text("5"));
}

// Stands in for the hosting dialog: counts what its keyHandler got.
class KeyDialog : public rt::Object {
 public:
  // The class description is made on the first call and kept for the life of the process, as every
  // object of the class refers to it.
  static const rt::ClassInfo& info() {
    static rt::ClassInfo* c = [] {
      auto* i = new rt::ClassInfo("KeyDialog", &rt::Object::staticClassInfo());
      // The block of the form calls `keyHandler` by name, so the string must match exactly. The
      // first argument is the key, the second the control it came from.
      i->method<KeyDialog>("keyHandler", [](KeyDialog& d, rt::Args& a) {
        d.keys.push_back(int(a[0].num()));
        d.controls.push_back(a[1]);
        return d.self();
      });
      return i;
    }();
    return *c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
  // Lets the test declare the dialog dead while the object itself still exists and can be asked
  // what it received.
  bool isAlive() const override { return alive; }
  std::vector<int> keys;
  std::vector<Value> controls;
  bool alive = true;
};

TEST_F(FormTest, KeyboardBlockReachesTheDialogOfAreaOneWhenItRuns) {
  auto da = makeHost();
  FormArgs a;
  a.parent = da;
  auto f = DialogFF::make(a);
  // The block takes three values, the key first and the control last; the middle one is NIL here
  // and is not checked.
  const auto press = [&](int key) { rt::evalBlock(f->keyboardBlock, rt::Args{Value(key), Value(), Value("ctl")}); };
  press(13);  // no area 1 yet: nothing happens
  // The form was only made, not created, so area 1 is entered by hand.
  f->BEArea = Value::array({Value(da)});
  auto first = std::make_shared<KeyDialog>();
  auto second = std::make_shared<KeyDialog>();
  da->cargo = Value(first);
  press(65);
  // The dialog is looked up when the key comes, not when the block was made.
  da->cargo = Value(second);
  press(66);
  // A dialog that reports itself as no longer alive gets no key, so 67 must be missing from its
  // list; 68, sent when the area has no dialog at all, must pass without an error.
  second->alive = false;
  press(67);
  da->cargo = Value();
  press(68);
  EXPECT_EQ(first->keys, (std::vector<int>{65}));
  EXPECT_EQ(second->keys, (std::vector<int>{66}));
  EXPECT_EQ(second->controls[0].text(), Text("ctl"));
}

}  // namespace
}  // namespace sv::dialogs::test
