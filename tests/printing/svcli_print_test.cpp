// svcli print on an installation made by the test: the PDF's words lie where the dump says, one
// request per order, and the exit codes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include <QImage>

#include "descriptions/textsources.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

// Runs the svcli print command as a child process on tables the test has written, and judges it by
// exit code, output, PDF and picture. Tests write their tables, close the open areas and then
// start the program, which reads everything from the files. PDFs are read back with pdftotext and
// pdftoppm and compared with the dumped drawing operations or with the preview's picture. The
// codes expected are 0 for success, 1 when nothing was printed because of a cancel or a missing or
// empty sheet, and 2 for arguments that cannot be served.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// Test paths only: no quoting beyond blanks is needed.
Outcome run(const std::string& args, const std::filesystem::path& errFile) {
  Outcome o;
  // The pipe carries stdout alone; stderr goes to a file so that dumps and messages can be checked
  // apart.
  std::FILE* p = ::popen((std::string(SV_SVCLI) + " " + args + " 2>" + errFile.string()).c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.out.append(buf, n);
  // pclose waits for the child to end, so the stderr file is complete when it is read below.
  const int status = ::pclose(p);
  // A child ended by a signal has no exit code; -1 matches none of the codes the tests expect.
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream e(errFile);
  o.err.assign(std::istreambuf_iterator<char>(e), {});
  return o;
}

// Coordinates are in points with y counted downwards from the top of the page, so yMax is the
// lower edge of the word's box.
struct Word {
  std::string text;
  double xMin, yMax;
};
std::vector<Word> pdfWords(const std::filesystem::path& pdf, const std::filesystem::path& scratch) {
  const std::string cmd = "pdftotext -bbox " + pdf.string() + " " + scratch.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(scratch);
  const std::string html((std::istreambuf_iterator<char>(in)), {});
  // Captures xMin, yMax and the text. The text is taken as it stands in the HTML, so a word with
  // an escaped character such as & would not compare equal to its plain form.
  static const std::regex re(R"re(<word xMin="([-0-9.]+)" yMin="[-0-9.]+" xMax="[-0-9.]+" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
  return out;
}

class SvcliPrintTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
    add(1, {{"auftrnr", Value(4712)}, {"name", Value("Beispiel")}});
    // The first page has a text, a field and a crossing text in font 5, with "%400" drawn as a
    // rule, not as text. The "S" row opens a second page, so each copy has two pages, which the
    // page counts below rely on.
    sheetTable("bl_t", {{.text = "Auftrag", .zeile = 3, .spalte = 5},
                        {.na = "f", .tfont = 0, .bereich = "1", .feld = "name", .ffont = 2, .zeile = 0, .spalte = 2},
                        {.text = "%400", .zeile = 4, .spalte = 5},
                        {.text = "Kreuzung", .tfont = 5, .zeile = 20.5, .spalte = 30},
                        {.seite = "S", .text = "Rückseite", .tfont = 3, .zeile = 2, .spalte = 60}});
    // A table without records, for the case that a sheet exists but describes nothing.
    sheetTable("bl_leer", {});
    // The child opens the same tables, so the test must let go of them first.
    rt::db::areas().closeAll();
  }
  std::string common() const { return "--data " + dir.string() + " "; }
  Outcome svcli(const std::string& args) { return run("print " + args, dir / "stderr.txt"); }
};

TEST_F(SvcliPrintTest, ThePdfsWordsLieWhereTheDumpPutsThem) {
  const auto pdf = dir / "out.pdf";
  // One run writes the PDF and dumps the operations to stdout, so both describe the same output.
  const Outcome r = svcli(common() + "--sheet BL_T --order 4712 --pdf " + pdf.string() + " --dump-ops");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("Formular umdrehen!: fertig?"), std::string::npos) << "the question on stderr, answered Yes";
  EXPECT_NE(r.out.find("page 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("line "), std::string::npos) << "the rule";

  // Every text of the dump is a word of the PDF within 0.5 mm of its point.
  std::istringstream dump(r.out);
  std::string line;
  std::vector<rt::ui::Op> texts;
  while (std::getline(dump, line))
    if (auto op = rt::ui::parseOp(line); op && op->kind == rt::ui::Op::Kind::Text) texts.push_back(*op);
  // Auftrag, the name, Kreuzung and Rückseite; the rule appears as a line operation. Each is a
  // single word, as pdftotext splits at blanks and a longer text would match no word.
  ASSERT_EQ(texts.size(), 4u) << r.out;
  const auto words = pdfWords(pdf, dir / "words.html");
  // Points per millimetre, about 2.83, which makes the tolerance of half a millimetre about 1.4
  // points.
  const double mm = 72 / 25.4;
  for (const rt::ui::Op& t : texts) {
    SCOPED_TRACE(t.text.toUtf8());
    // The operation's point lies on the baseline, while the word's box reaches below it by the
    // font's descent.
    const double descent = rt::ui::measureText(t.font, t.text).descent;
    int seen = 0;
    for (const Word& w : words) {
      if (w.text != t.text.toUtf8()) continue;
      ++seen;
      // Dump units are tenths of a millimetre: an x of 125 is 12.5 mm or 35.4 points.
      EXPECT_NEAR(w.xMin, t.a.x * 72 / 254, 0.5 * mm);
      // The dump counts y upwards from the bottom of a page 2970 units high and the PDF downwards
      // from its top, hence the subtraction.
      EXPECT_NEAR(w.yMax - descent, (2970 - t.a.y) * 72 / 254, 0.5 * mm);
    }
    // Zero would mean that the word is missing or split, two that it was printed twice.
    EXPECT_EQ(seen, 1);
  }
  EXPECT_NE(r.out.find("\"Beispiel\""), std::string::npos) << "the case of --order";
}

TEST_F(SvcliPrintTest, OneRequestPerOrderAndTheExitCodes) {
  const auto pdf = dir / "fall.pdf";
  // The first order keeps the file name given; the second gets -2 before the extension, so it does
  // not overwrite the first. Without --dump-ops nothing goes to stdout.
  Outcome r = svcli(common() + "--sheet bl_t --order 4711 --order 4712 --pdf " + pdf.string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(std::filesystem::exists(dir / "fall-2.pdf"));
  EXPECT_TRUE(r.out.empty());

  r = svcli(common() + "--sheet bl_t --dump-ops");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"Muster\""), std::string::npos) << "the first case by order number";
  EXPECT_FALSE(std::filesystem::exists(dir / "pdf")) << "without a printer named it only records";

  EXPECT_EQ(svcli(common() + "--sheet bl_fehlt --dump-ops").code, 1);
  EXPECT_EQ(svcli(common() + "--sheet bl_leer --dump-ops").code, 1);
  r = svcli(common() + "--sheet bl_t --order 99 --dump-ops");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("unknown order 99"), std::string::npos) << r.err;
  // --pdf and --printer both name a destination, and giving the two together is refused.
  EXPECT_EQ(svcli(common() + "--sheet bl_t --pdf a.pdf --printer PDF").code, 2);
  EXPECT_EQ(svcli("--sheet bl_t").code, 2);
  EXPECT_EQ(svcli("--data " + (dir / "fehlt").string() + " --sheet bl_t").code, 2) << "no installation there";
}

// A label with a computed value: a "t" row whose field is an "&" expression, through the real
// preview dialog (its update assigns the rows' variables) and straight to the printer.
TEST_F(SvcliPrintTest, ATextRowWithAComputedFieldShowsItsValueInPreviewAndPrint) {
  // 350.5 must come out with two decimals as 350.50, and 1234567.891 as 1234567.89. The latter
  // takes ten characters, more than the eight of an amount, so it covers the case where a fixed
  // width would not be enough.
  sheetTable("bl_sum", {{.text = "Summe:", .feld = "&350.5", .ffont = 1, .zeile = 5, .spalte = 5},
                        {.text = "Name:", .feld = "&1->name", .ffont = 1, .zeile = 6, .spalte = 5},
                        {.text = "Gross:", .feld = "&1234567.891", .ffont = 1, .zeile = 7, .spalte = 5}});
  for (const std::string how : {"--preview --keys 65657", ""}) {
    SCOPED_TRACE(how);
    const auto pdf = dir / "summe.pdf";
    // Both passes write the same file; without removing it the second could be satisfied by the
    // first one's PDF.
    std::filesystem::remove(pdf);
    const Outcome r = svcli(common() + "--sheet bl_sum " + how + " --dump-ops --pdf " + pdf.string());
    ASSERT_EQ(r.code, 0) << r.err;
    // A fault may be reported on stderr while the exit code is still 0, so the text is searched as
    // well.
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
    // The amount follows its label without the blanks of its eight characters.
    for (const char* value : {"\"350.50\"", "\"Muster\"", "\"1234567.89\""}) EXPECT_NE(r.out.find(value), std::string::npos) << value << r.out;
    EXPECT_EQ(r.out.find("*"), std::string::npos) << "no asterisks for an amount that needs more room";
    // The value follows its label without a gap, so pdftotext gives the two as one word. The blank
    // added after each word keeps separate words from looking joined.
    std::string words;
    for (const Word& w : pdfWords(pdf, dir / "words.html")) words += w.text + " ";
    for (const char* word : {"Summe:350.50", "Name:Muster", "Gross:1234567.89"})
      EXPECT_NE(words.find(word), std::string::npos) << word << " in " << words;
  }
  // The preview's page shows the same as the page printed.
  const auto png = dir / "summe.png";
  // Only the exit code and the messages are checked here; ThePreviewShowsTheInkWhereThePaperHasIt
  // compares the pixels.
  const Outcome grab = svcli(common() + "--sheet bl_sum --grab " + png.string());
  EXPECT_EQ(grab.code, 0) << grab.err;
  EXPECT_EQ(grab.err.find("Error"), std::string::npos) << grab.err;
}

// Counts the page headings of a dump, looking only at line starts so that the word page inside a
// line is not counted.
int pagesOf(const std::string& dump) {
  int n = 0;
  for (std::size_t at = dump.find("\npage "); at != std::string::npos; at = dump.find("\npage ", at + 1)) ++n;
  // A heading on the very first line has no line break before it and is added here: a dump with
  // "page 1" at its start and "page 2" later gives 1 + 1 = 2.
  return n + (dump.rfind("page ", 0) == 0);
}

TEST_F(SvcliPrintTest, ThePreviewDialogPrintsOrNotAsItIsEnded) {
  // With this table the dialog has a copies entry, which the key 50 then overwrites.
  sheetTable("bl_tp", {{.seite = "P", .prompt = "Anzahl Drucke:", .text = "1", .feld = "cAnz", .zeile = 1}});
  const auto pdf = dir / "vorschau.pdf";
  // The copies entry has the focus at the start: "2" over the "1", Tab, F10.
  Outcome r = svcli(common() + "--sheet bl_t --preview --keys 50,9,65657 --dump-ops --pdf " + pdf.string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(pagesOf(r.out), 4) << "F10 printed two copies of two pages\n" << r.out;
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // Removed so that the check after Esc sees only what the second run wrote.
  std::filesystem::remove(pdf);
  r = svcli(common() + "--sheet bl_t --preview --keys 27 --pdf " + pdf.string());
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "Esc prints nothing";
  EXPECT_EQ(svcli(common() + "--sheet bl_t --preview --cancel").code, 2);
  EXPECT_EQ(svcli(common() + "--sheet bl_t --keys 27").code, 2) << "keys only for the preview";
}

TEST_F(SvcliPrintTest, ParametersCancelAndTheNotes) {
  sheetTable("bl_tp", {{.prompt = "Anzahl Drucke:", .text = "1", .feld = "cAnz"}});
  // --param replaces the "1" of the table, giving two copies of the two-page sheet. The name has
  // to be one of the sheet's parameters; an unknown one is refused with code 2.
  Outcome r = svcli(common() + "--sheet bl_t --param cAnz=2 --dump-ops");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(pagesOf(r.out), 4) << "two copies of two pages\n" << r.out;
  r = svcli(common() + "--sheet bl_t --param cUnbekannt=2 --dump-ops");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cUnbekannt"), std::string::npos) << r.err;

  const auto pdf = dir / "nie.pdf";
  // A cancel ends with 1, the same code as Esc in the preview, and leaves no file.
  r = svcli(common() + "--sheet bl_t --cancel --pdf " + pdf.string());
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  r = svcli(common() + "--sheet bl_fehlt --dump-ops");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("A C H T U N G !: Blattbeschreibung fehlt! (Dateiname: bl_fehlt.dbf)"), std::string::npos) << r.err;

  const auto notes = dir / "f1.dbf";
  // Plain text in spite of the extension: --notes prints the file's lines and does not open it as
  // a table. Binary mode keeps the line ends exactly as written.
  std::ofstream(notes, std::ios::binary) << "Erste Zeile\r\nZweite Zeile";
  const auto notesPdf = dir / "notes.pdf";
  r = svcli(common() + "--notes " + notes.string() + " --pdf " + notesPdf.string() + " --dump-ops");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("text 125 2718 \"10.COURIER NEW\" \"Erste Zeile\""), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(notesPdf));
  EXPECT_EQ(svcli(common() + "--notes " + notes.string() + " --sheet bl_t").code, 2);
}

// The case sheet a new installation ships, printed for its one case.
class DefaultSheetTest : public SvcliPrintTest {
 protected:
  void SetUp() override {
    SvcliPrintTest::SetUp();
    // The base SetUp ends by closing all areas, so the installation is started again before the
    // descriptions are rebuilt and the case is added.
    start();
    using sv::descriptions::Half;
    const auto r = sv::descriptions::rebuildDescriptions({std::string(sv::descriptions::shippedSource(Half::Screens)),
                                                          std::string(sv::descriptions::shippedSource(Half::Sheets))});
    ASSERT_TRUE(r.ok);
    // The base fixture's orders 4711 and 4712 are there too. 1001 is the lowest number, so a run
    // without --order prints this case. The time 14.3 is expected on the sheet as "14.30 Uhr".
    add(1, {{"auftrnr", Value(1001)},
            {"vorname", Value("Hildegard")},
            {"name", Value(Text::fromUtf8("Müller"))},
            {"geb_datum", Value(rt::cToD(Text("03.05.1938")))},
            {"geb_in", Value("Hagenfeld")},
            {"ansp_vname", Value("Peter")},
            {"b_ort", Value("Friedhof Velmingen")},
            {"beerd_dat", Value(rt::cToD(Text("17.12.2026")))},
            {"b_uhr", Value(14.3)}});
  }
  // Writes the memo of the top record of area 1, which has to be the case the sheet prints. The
  // record is locked before it is changed and committed before the lock is released. At the end
  // all areas are closed for the child process, so a test that calls this again must call start()
  // first.
  void note(const std::string& text) {
    rt::db::WorkArea& best = area(1);
    best.goTop();
    best.rlock();
    best.fieldPut(best.fieldPos("notiz"), Value(Text::fromUtf8(text)));
    best.commit();
    best.unlock();
    rt::db::areas().closeAll();
  }
  // -layout keeps the words of a line together as they stand on the page, and each page ends with
  // a form feed, which the tests count to get the number of pages.
  std::string pdfText(const std::filesystem::path& pdf) {
    const auto txt = dir / "out.txt";
    EXPECT_EQ(std::system(("pdftotext -layout " + pdf.string() + " " + txt.string()).c_str()), 0);
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(DefaultSheetTest, TheCaseSheetOnOnePageAndALongNoteOverMore) {
  note("Blumenschmuck: weiße Rosen.");
  const auto pdf = dir / "fall.pdf";
  Outcome r = svcli(common() + "--sheet Bl_b --pdf " + pdf.string());
  ASSERT_EQ(r.code, 0) << r.err;
  std::string t = pdfText(pdf);
  EXPECT_EQ(std::count(t.begin(), t.end(), '\f'), 1) << t;
  for (const char* expected : {"Bestattungen Ombra", "1001", "Hildegard", "Müller", "am 03.05.1938", "in Hagenfeld",
                               "Peter", "Friedhof Velmingen", "17.12.2026", "14.30 Uhr", "weiße Rosen", "Seiten: 1"})
    EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;

  std::string memo;
  // 120 lines cannot fit on the one page that the short note needed, so the sheet has to continue
  // the memo.
  for (int i = 1; i <= 120; ++i) memo += "Notizzeile " + std::to_string(i) + "\r\n";
  start();
  note(memo);
  r = svcli(common() + "--sheet Bl_b --pdf " + pdf.string());
  ASSERT_EQ(r.code, 0) << r.err;
  t = pdfText(pdf);
  const auto n = std::count(t.begin(), t.end(), '\f');
  EXPECT_GT(n, 1);
  const auto lineOf = [&t](int i) {
    const std::string s = "Notizzeile " + std::to_string(i);
    for (std::size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + 1))
      if (at + s.size() < t.size() && !std::isdigit(static_cast<unsigned char>(t[at + s.size()]))) return true;
    return false;
  };
  for (int i = 1; i <= 120; ++i) EXPECT_TRUE(lineOf(i)) << i;
  // The total is known only once the whole memo is laid out, yet the first page must show it too:
  // with n pages "Seiten: n" has to occur n times.
  std::size_t counts = 0;
  for (std::size_t at = t.find("Seiten: " + std::to_string(n)); at != std::string::npos;
       at = t.find("Seiten: " + std::to_string(n), at + 1))
    ++counts;
  EXPECT_EQ(counts, static_cast<std::size_t>(n)) << "the page count on every page";
}

// Ink of a picture: the pixels darker than the grey given, away from the edges where the screen
// draws the page frame that paper has not.
std::vector<std::vector<bool>> inkOf(const QImage& img, int grey) {
  // Indexed by row, then column. The three outermost pixels on each side stay false, so the frame
  // counts neither as stray ink nor as a match.
  std::vector<std::vector<bool>> ink(img.height(), std::vector<bool>(img.width(), false));
  for (int y = 3; y < img.height() - 3; ++y)
    for (int x = 3; x < img.width() - 3; ++x) ink[y][x] = qGray(img.pixel(x, y)) < grey;
  return ink;
}
// Ink of a that has no ink of b within two pixels, and how much ink a has. The ink sought in b is
// fainter, so that a stroke's edge smoothed a shade lighter on one device still counts.
std::pair<int, int> strayInk(const std::vector<std::vector<bool>>& a, const std::vector<std::vector<bool>>& b) {
  int stray = 0, all = 0;
  // The bounds come from a alone and are used for b as well, so both pictures must have the same
  // size; the caller asserts that first. An empty picture gives a width of 0 and the result {0,
  // 0}.
  const int h = static_cast<int>(a.size()), w = h ? static_cast<int>(a[0].size()) : 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!a[y][x]) continue;
      ++all;
      bool near = false;
      // Searches the 5 by 5 square around the pixel, and !near in both conditions stops at the
      // first hit.
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) {
          const int yy = y + dy, xx = x + dx;
          // The range checks stand first so that b is not read outside its rows at the picture's
          // edges.
          near = yy >= 0 && yy < h && xx >= 0 && xx < w && b[yy][xx];
        }
      stray += !near;
    }
  return {stray, all};
}

TEST_F(DefaultSheetTest, ThePreviewShowsTheInkWhereThePaperHasIt) {
  note("Erste Zeile der Notiz");
  const auto pdf = dir / "fall.pdf";
  // The PDF is printed once and scaled to each screen width below, so both widths are held against
  // the same paper.
  ASSERT_EQ(svcli(common() + "--sheet bl_b --pdf " + pdf.string()).code, 0);
  for (const int width : {600, 420}) {
    SCOPED_TRACE(width);
    const auto png = dir / "grab.png";
    const Outcome r = svcli(common() + "--sheet bl_b --grab " + png.string() + " --width " + std::to_string(width));
    ASSERT_EQ(r.code, 0) << r.err;
    // The page shown and the number of pages.
    EXPECT_EQ(r.out, "1/1\n");
    const QImage screen(QString::fromStdString(png.string()));
    ASSERT_FALSE(screen.isNull());
    // 16 and 8 pixels go to the surroundings, so a width of 600 leaves 576 and one of 420 leaves
    // 396.
    EXPECT_EQ(screen.width(), width - 16 - 8) << "the surface inside the view's frame";
    const auto paperPng = dir / "paper";
    // Scaling to the screen picture's exact width and height lets pixels be compared by position.
    // -singlefile names the result paper.png without a page number.
    const std::string cmd = "pdftoppm -singlefile -png -f 1 -l 1 -scale-to-x " + std::to_string(screen.width()) +
                            " -scale-to-y " + std::to_string(screen.height()) + " " + pdf.string() + " " +
                            paperPng.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const QImage paper(QString::fromStdString(paperPng.string() + ".png"));
    ASSERT_EQ(paper.size(), screen.size());
    // Ink darker than 128 is looked for among everything darker than 224 in the other picture.
    // Both directions are needed: this one finds ink that only the screen has, the next one finds
    // what the screen leaves out.
    const auto [strayScreen, inkScreen] = strayInk(inkOf(screen, 128), inkOf(paper, 224));
    const auto [strayPaper, inkPaper] = strayInk(inkOf(paper, 128), inkOf(screen, 224));
    // Two blank pictures would have no stray ink either; this makes sure that there was something
    // to compare.
    EXPECT_GT(inkScreen, 2000) << "the sheet's texts are on the screen";
    EXPECT_EQ(strayScreen, 0) << "of " << inkScreen;
    EXPECT_EQ(strayPaper, 0) << "of " << inkPaper;
  }
  // Nothing printed by a grab.
  EXPECT_FALSE(std::filesystem::exists(dir / "pdf"));
}

TEST_F(SvcliPrintTest, TheGrabTurnsToThePageAndRefusesWhatItCannotDo) {
  const auto png = dir / "seite.png";
  // The sheet's second page exists through its "S" row. The zoom enlarges the page within the
  // view, and the picture keeps the width of the surface, 300 - 24 = 276.
  Outcome r = svcli(common() + "--sheet bl_t --order 4712 --grab " + png.string() + " --page 2 --zoom 1.5 --width 300");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2/2\n");
  const QImage shown(QString::fromStdString(png.string()));
  EXPECT_EQ(shown.width(), 300 - 24);
  // A page beyond the end is no error: asking for 7 of 2 shows the last page. Page 0 is refused
  // below.
  r = svcli(common() + "--sheet bl_t --grab " + png.string() + " --page 7");
  EXPECT_EQ(r.out, "2/2\n") << "\">\" stops at the last page";
  // A missing file name, values out of range or not numeric, options that contradict a grab, and
  // --page without a grab must each end with code 2.
  for (const std::string bad : {"--grab", "--grab x.png --page 0", "--grab x.png --width w", "--grab x.png --cancel",
                                "--grab x.png --pdf y.pdf", "--page 2"})
    EXPECT_EQ(svcli(common() + "--sheet bl_t " + bad).code, 2) << bad;
  rt::db::areas().closeAll();
}

}  // namespace
}  // namespace svtest
