// Printers, printer spaces and documents through the real path: PDF files read back with the
// poppler tools, recorded documents, windows grabbed as pictures, rtcli print as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "rt/print/displaylist.h"
#include "rt/print/printspace.h"
#include "rt/sys/clock.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"
#include "rt/value/error.h"

namespace rt::print::test {
namespace {

namespace fs = std::filesystem;
using rt::ui::Op;
using rt::ui::PointF;

// The tests print through the real classes and check the outcome from outside: PDF files are read
// back by command line tools, a Recorder collects documents in memory, and windows are grabbed as
// images. A document takes a fixed order of calls: bind the space, startDoc(), draw with newPage()
// between pages, then endDoc(), which gives the path written or nothing. The Printing fixture
// gives each test its own directory and scripted boxes, and resets the recorder and the services
// afterwards because they are shared by the whole process. Helpers such as run() and words() turn
// the output of child processes into comparable values.
struct Proc {
  int status = -1;
  std::string out, err;
};

// A program with its arguments, no shell between.
Proc run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The error text goes to a temporary file and not to a second pipe. With one pipe to empty, a
  // child that writes a lot to stderr cannot block while the parent is still reading stdout.
  char errName[] = "/tmp/printerrXXXXXX";
  const int errFd = mkstemp(errName);
  int out[2];
  if (errFd < 0 || pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(errFd, 2);
    close(out[0]);
    close(out[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // As long as the parent holds this write end, the read loop below never sees end of file.
  close(out[1]);
  Proc r;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // A program that could not be started gives 127, and one ended by a signal gives -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // The file is opened again by name because errFd shares its offset with the child's stderr.
  // After the child has written, that offset stands behind the text, while a new stream begins at
  // 0.
  std::ifstream e(errName);
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  close(errFd);
  fs::remove(errName);
  return r;
}

// Takes the value from the line that starts with the key and a colon, skipping the padding blanks.
// For "Pages" the search begins at index 6, just behind the colon, so "Pages:     3" gives "3". A
// key that is not found gives "?", which shows up readably in a failed comparison.
std::string pdfinfo(const fs::path& f, const std::string& key) {
  const Proc r = run({"pdfinfo", f.string()});
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key + ":")) return line.substr(line.find_first_not_of(' ', key.size() + 1));
  return "?";
}

// The words pdftotext finds with their boxes (points from the top-left corner).
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
// Picks the word elements out of the tool's markup with one expression: groups 1 to 4 are the box
// and group 5 is the text. Words from several pages end up in one list without a page number, so
// callers count occurrences instead.
std::vector<Word> words(const fs::path& f) {
  const Proc r = run({"pdftotext", "-bbox", f.string(), "-"});
  std::vector<Word> out;
  static const std::regex re(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return out;
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::ui::ensureApplication();
    // mkdtemp() writes the final name into this array, so it has to be a writable copy and not a
    // pointer to the literal.
    char tmpl[] = "/tmp/printXXXXXX";
    dir_ = mkdtemp(tmpl);
    rt::sys::setStartDirectory(dir_);
    setenv("SORVANTA_PDF_DIR", (dir_ / "pdf").c_str(), 1);
    // A box nobody answers fails the test instead of waiting.
    rt::ui::setBoxService(boxes_);
  }
  // This runs after a failed ASSERT as well, so a recorder or dialog service set in the middle of
  // a test does not reach the next one. The tests themselves can therefore leave without cleaning
  // these up.
  void TearDown() override {
    setRecorder(nullptr);
    rt::ui::setDialogService(nullptr);
    rt::ui::setBoxService(nullptr);
    unsetenv("SORVANTA_PDF_DIR");
    fs::remove_all(dir_);
  }
  // The error_code form makes a missing "pdf" directory an empty list instead of an exception,
  // which is what a test expecting no output needs. Directory order is unspecified, hence the
  // sort.
  std::vector<fs::path> pdfs() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ / "pdf", ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The texts of the boxes shown since the last call.
  std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    for (const auto& b : boxes_->asked) out.push_back(b.title.toUtf8() + " | " + b.text.toUtf8());
    // Emptying the list here makes the next call report new boxes alone, so a test can also call
    // this just to discard them.
    boxes_->asked.clear();
    return out;
  }
  fs::path dir_;
  // googletest builds a new fixture object for each test, so the list of boxes asked starts out
  // empty.
  std::shared_ptr<rt::ui::ScriptedBoxes> boxes_ = std::make_shared<rt::ui::ScriptedBoxes>();
};

// Coordinates are tenths of a millimetre from the bottom left corner, and orientation 2 swaps the
// sides of the sheet. The same three texts go onto each page, so the checks on the words can
// expect a fixed count per page.
TEST_F(Printing, APdfHasThePagesSizeOrientationFontsAndTextPositionsAskedFor) {
  struct Case {
    int orientation;
    int pages;
    const char* size;
  } cases[] = {{1, 1, "595 x 842 pts (A4)"}, {2, 3, "842 x 595 pts (A4)"}};
  struct Placed {
    PointF at;
    const char* font;
    const char* text;
  } placed[] = {{{150, 2000}, "12.COURIER NEW", "Muster"},
                {{1000, 1500.5}, " 10.ARIAL FETT", "Größe"},
                // high enough to be on a landscape page as well
                {{0, 30}, "12.TIMES NEW ROMAN FETT KURSIV", "Unten"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    auto p = std::make_shared<Printer>(Text("PDF"));
    p->setOrientation(c.orientation);
    const fs::path file = dir_ / ("o" + std::to_string(c.orientation) + ".pdf");
    p->setOutputFile(file);
    PrinterPresSpace ps(p);
    ps.bindDocument();
    p->startDoc(Text("Probe"));
    for (int page = 0; page < c.pages; ++page) {
      if (page > 0) p->newPage();
      for (const auto& t : placed) {
        // One of the font names starts with a blank, so this also checks that setFont() accepts
        // leading blanks.
        ASSERT_TRUE(ps.setFont(Text::fromUtf8(t.font)));
        ps.string(t.at, Text::fromUtf8(t.text));
      }
    }
    EXPECT_EQ(p->endDoc(), std::optional<fs::path>(file));
    EXPECT_EQ(pdfinfo(file, "Pages"), std::to_string(c.pages));
    EXPECT_EQ(pdfinfo(file, "Page size"), c.size);
    EXPECT_EQ(pdfinfo(file, "Title"), "Probe");
    const Proc fonts = run({"pdffonts", file.string()});
    // The fonts asked for by name are expected under these Liberation faces. Searching instead of
    // matching the whole line allows a subset prefix in front of the face name.
    for (const char* face : {"LiberationMono", "LiberationSans-Bold", "LiberationSerif-BoldItalic"}) {
      const std::regex embedded(std::string(face) + R"(\s.*\syes\s)");
      EXPECT_TRUE(std::regex_search(fonts.out, embedded)) << face << "\n" << fonts.out;
    }
    // Every text starts within 0.5 mm of its point; its baseline too (the box ends the font's
    // descent below it).
    const double pageHeightPt = (c.orientation == 1 ? 2970 : 2100) * 72 / 254.0;
    const auto found = words(file);
    // None of the placed texts contains a blank, so each one comes back as a single word: 3 on the
    // one portrait page, 9 on the three landscape pages.
    ASSERT_EQ(found.size(), static_cast<std::size_t>(3 * c.pages));
    for (const auto& t : placed) {
      SCOPED_TRACE(t.text);
      const double descentPt = rt::ui::measureText(Text::fromUtf8(t.font), Text::fromUtf8(t.text)).descent;
      ps.setFont(Text::fromUtf8(t.font));
      // Element 4 of the text box is used as the point where the text ends, so its x is the width
      // in tenths of a millimetre.
      const double width = ps.textBox(Text::fromUtf8(t.text))[4].x;
      int seen = 0;
      for (const Word& w : found) {
        if (w.text != t.text) continue;
        ++seen;
        // The factor 72 / 254 turns tenths of a millimetre into points, so x = 150 is expected
        // near 42.5. The tolerance is half a millimetre, about 1.4 points.
        EXPECT_NEAR(w.xMin, t.at.x * 72 / 254, 0.5 * 72 / 25.4);
        // The tool counts y downwards from the top while the space counts upwards from the bottom,
        // so the expected value is taken from the page height. In portrait, y = 2000 gives 841.9 -
        // 566.9 = 275.0 points.
        EXPECT_NEAR(w.yMax - descentPt, pageHeightPt - t.at.y * 72 / 254, 0.5 * 72 / 25.4);
        // And it ends where the space measured it.
        EXPECT_NEAR(w.xMax - w.xMin, width * 72 / 254, 0.5 * 72 / 25.4);
      }
      EXPECT_EQ(seen, c.pages);
    }
  }
}

TEST_F(Printing, ATextMeasuresAlikeOnPdfAndRecordingPrintersAndAWindow) {
  auto pdf = std::make_shared<Printer>(Text("PDF"));
  PrinterPresSpace onPdf(pdf);
  auto recorder = std::make_shared<Recorder>();
  setRecorder(recorder);
  PrinterPresSpace onRecording(std::make_shared<Printer>(Text("PDF")));
  onRecording.bindDocument();
  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{408, 630});
  PrinterPresSpace onWindow(pdf);
  // The viewport is far smaller than the page in its own units. The measurements below must still
  // equal those on paper exactly, because a layout computed in one space is drawn in another.
  onWindow.bindWindow(dlg->drawingArea(), {0, 0, 400, 600});
  for (const char* font : {"12.COURIER NEW", "10.ARIAL", "10.ARIAL FETT", "10.TIMES NEW ROMAN", "8.Arial kursiv"}) {
    SCOPED_TRACE(font);
    for (PrinterPresSpace* ps : {&onPdf, &onRecording, &onWindow}) ASSERT_TRUE(ps->setFont(Text(font)));
    const auto a = onPdf.textBox(Text("Bestattungen Ombra, Größe 42"));
    EXPECT_EQ(onRecording.textBox(Text("Bestattungen Ombra, Größe 42")), a);
    EXPECT_EQ(onWindow.textBox(Text("Bestattungen Ombra, Größe 42")), a);
  }
  onPdf.setFont(Text("12.COURIER NEW"));
  // A fixed value guards against all three spaces being wrong alike. Courier New advances 0.6 of
  // its size per character, so six characters at 12 points take 43.2 points, which is 152.4 tenths
  // of a millimetre.
  EXPECT_NEAR(onPdf.textBox(Text("Muster"))[4].x, 152.4, 0.05);
  dlg->destroy();
}

TEST_F(Printing, TheNationalFontTextsMeasureWhatTheFallbackSlotsDraw) {
  using rt::sys::nationMsg;
  // Each pair holds a spelled-out font and the text that nationMsg() supplies for the same slot.
  // The last one is joined from three messages and must still be read as one font.
  const std::pair<const char*, Text> fallback[] = {
      {"10.ARIAL", nationMsg(115)},
      {"10.ARIAL FETT", nationMsg(116)},
      {"10.TIMES NEW ROMAN", nationMsg(127)},
      {"10.TIMES NEW ROMAN FETT", nationMsg(128)},
      {"12.TIMES NEW ROMAN FETT KURSIV", nationMsg(129) + nationMsg(109) + nationMsg(108)},
  };
  // Two separate spaces are used, so a font left set in one cannot make the other measure
  // correctly by chance.
  PrinterPresSpace draws(std::make_shared<Printer>(Text("PDF"))), measures(std::make_shared<Printer>(Text("PDF")));
  for (const auto& [font, national] : fallback) {
    SCOPED_TRACE(font);
    ASSERT_TRUE(draws.setFont(Text(font)));
    ASSERT_TRUE(measures.setFont(national));
    EXPECT_EQ(measures.textBox(Text("Bestattungen Größe 1.234,56 €")), draws.textBox(Text("Bestattungen Größe 1.234,56 €")));
  }
}

TEST_F(Printing, ADocumentWithoutDrawingLeavesNoFileAndAMeasuringSpaceNeverWrites) {
  auto p = std::make_shared<Printer>(Text("PDF"));
  PrinterPresSpace measuring(p);
  p->startDoc(Text("Leer"));
  measuring.string({10, 10}, Text("nur gemessen"));  // not bound to the document
  p->newPage();
  // Starting a document and turning the page do not count as drawing, so endDoc() has no path to
  // return. No box answer is queued here, which means that a notice about a file would fail the
  // test too.
  EXPECT_EQ(p->endDoc(), std::nullopt);
  EXPECT_TRUE(pdfs().empty());
  // The same with a recorder: nothing arrives.
  auto recorder = std::make_shared<Recorder>();
  setRecorder(recorder);
  p->startDoc(Text("Leer"));
  p->endDoc();
  EXPECT_TRUE(recorder->documents.empty());
}

TEST_F(Printing, PdfFilesAreNamedAfterTheTitleAndNeverOverwritten) {
  // With the clock held still, the three equal titles get the same time stamp 20240307-090501, and
  // this forces the numbered names.
  rt::sys::ScopedClock clock(std::make_shared<rt::sys::FakeClock>(rt::sys::FakeClock::localTime(2024, 3, 7, 9, 5, 1)));
  auto p = std::make_shared<Printer>(Text("Nirgendwo-Drucker"));  // no such queue: a PDF
  EXPECT_FALSE(p->isQueue());
  EXPECT_EQ(p->deviceName(), Text("Nirgendwo-Drucker"));
  PrinterPresSpace ps(p);
  ps.bindDocument();
  std::vector<std::string> told;
  for (const char* title : {"Rechnung", "Rechnung", "Rechnung", "../../etc/Größe: a/b"}) {
    p->startDoc(Text::fromUtf8(title));
    ps.line({0, 0}, {100, 100});
    // The answer has to be queued before endDoc(), because that call shows the box saying where
    // the print went.
    boxes_->answer(rt::ui::mb::AnsOk);
    const auto written = p->endDoc();
    ASSERT_TRUE(written);
    told.push_back("Drucken | Gedruckt in die PDF-Datei:\n" + written->string());
  }
  std::vector<std::string> names;
  for (const auto& f : pdfs()) names.push_back(f.filename().string());
  // The order is that of the bytes: '-' sorts before '.', so the numbered names precede the plain
  // one, and '_' comes after the letter R. In the last title the slashes and the colon become '_'
  // and the leading dots are dropped.
  EXPECT_EQ(names, (std::vector<std::string>{"Rechnung-20240307-090501-2.pdf", "Rechnung-20240307-090501-3.pdf",
                                             "Rechnung-20240307-090501.pdf", "_.._etc_Größe_ a_b-20240307-090501.pdf"}));
  // If the title were used as a path, "../../etc" seen from the "pdf" directory would lead to this
  // place beside the test directory.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "etc"));
  EXPECT_EQ(boxTexts(), told);  // each print says where it went
}

// A chosen PDF file is replaced only when it was there at the choice, the user said Ja, and the
// name still holds that very file at the print; every other print goes to the next free name, and
// each says where it went. Several prints under one notice are told in one box.
TEST_F(Printing, AChosenPdfIsReplacedOnlyAsAgreed) {
  auto dialogs = std::make_shared<rt::ui::ScriptedDialogs>();
  rt::ui::setDialogService(dialogs);
  // A real PDF is reduced to the word "PDF" while other content is returned as it is, so one
  // string comparison tells whether a file was replaced or kept.
  const auto content = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    return s.starts_with("%PDF") ? std::string("PDF") : s;
  };
  const auto put = [](const fs::path& f, const char* text) { std::ofstream(f, std::ios::trunc) << text; };
  // Each print makes a new Printer from the bare path, so the agreement to replace a file cannot
  // be carried by the printer object. An endDoc() without a result becomes an empty path, which
  // matches none of the expected names.
  const auto print = [&](const fs::path& f) {
    auto p = std::make_shared<Printer>(Text::fromUtf8(f.string()));
    PrinterPresSpace ps(p);
    ps.bindDocument();
    p->startDoc(Text("Fall"));
    ps.line({0, 0}, {100, 100});
    return p->endDoc().value_or(fs::path());
  };
  const auto told = [](const fs::path& f) { return "Drucken | Gedruckt in die PDF-Datei:\n" + f.string(); };
  const auto numbered = [](const fs::path& f, int n) {
    return f.parent_path() / (f.stem().string() + "-" + std::to_string(n) + ".pdf");
  };
  const std::string asked = "In PDF-Datei drucken | Die Datei fall.pdf gibt es schon.\nSoll sie ersetzt werden?";
  struct Case {
    const char* name;
    const char* before;       // the file at the choice, nullptr: none
    int answer;               // to the question, 0: none asked
    const char* meanwhile;    // a file made under the name after the choice (new inode)
    const char* kept;         // what the name holds after the print
    int number;               // where the print went: 1 the name, else "-n"
  } cases[] = {
      {"new at the choice", nullptr, 0, nullptr, "PDF", 1},
      {"new at the choice, another file made before the print", nullptr, 0, "von anderem Arbeitsplatz",
       "von anderem Arbeitsplatz", 2},
      {"there and agreed", "alt", rt::ui::mb::AnsYes, nullptr, "PDF", 1},
      {"there and agreed, but another file under the name at the print", "alt", rt::ui::mb::AnsYes, "neu", "neu", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = dir_ / ("c" + std::to_string(&c - cases));
    fs::create_directories(dir);
    const fs::path f = dir / "fall.pdf";
    if (c.before) put(f, c.before);
    dialogs->answers = {f.string()};
    if (c.answer) boxes_->answer(c.answer);
    ASSERT_EQ(choosePrinter(), f.string());
    EXPECT_EQ(boxTexts(), c.answer ? std::vector<std::string>{asked} : std::vector<std::string>{});
    if (c.meanwhile) {
      // Removing the file first matters: truncating it would keep the same file under the name,
      // and the case needs a different one.
      fs::remove(f);
      put(f, c.meanwhile);
    }
    boxes_->answer(rt::ui::mb::AnsOk);
    const fs::path went = c.number == 1 ? f : numbered(f, c.number);
    EXPECT_EQ(print(f), went);
    EXPECT_EQ(content(f), c.kept);
    EXPECT_EQ(content(went), "PDF");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{told(went)});
    // The agreement held for one print: the next one replaces nothing.
    boxes_->answer(rt::ui::mb::AnsOk);
    // The name is now taken in each case, so the print moves on by one number: "-2" where the
    // first print got the name itself, "-3" where it already went to "-2".
    EXPECT_EQ(print(f), numbered(f, c.number + 1));
    EXPECT_EQ(content(f), c.kept);
    boxTexts();
  }

  // Nein goes back to the chooser; the file stays, the print goes where chosen next.
  const fs::path f = dir_ / "fall.pdf", other = dir_ / "anders.pdf";
  put(f, "alt");
  // The first answer leads to the question about the existing file. After Nein the chooser asks
  // again and takes the second answer.
  dialogs->answers = {f.string(), other.string()};
  boxes_->answer(rt::ui::mb::AnsNo);
  EXPECT_EQ(choosePrinter(), other.string());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{asked});
  boxes_->answer(rt::ui::mb::AnsOk);
  // The refused file was never agreed to, so printing to it directly goes to the next free name.
  EXPECT_EQ(print(f), numbered(f, 2));
  EXPECT_EQ(content(f), "alt");
  boxTexts();

  // Under a notice, nothing is told until the outermost one tells every file in one box.
  {
    const PdfNotice outer;
    {
      const PdfNotice inner;
      print(other);
      // The outer notice is still alive, so this call shows nothing and the file stays in the
      // outer list. No answer is queued until just before outer.tell(), so a box shown earlier
      // would fail the test.
      inner.tell();
    }
    print(other);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(outer.files(), (std::vector<fs::path>{other, numbered(other, 2)}));
    boxes_->answer(rt::ui::mb::AnsOk);
    outer.tell();
  }
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Drucken | Gedruckt in die PDF-Dateien:\n" + other.string() + "\n" +
                                                 numbered(other, 2).string()});
}

TEST_F(Printing, PrintersByNameDefaultAndPaper) {
  const auto list = printers();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back().name, "PDF");
  EXPECT_EQ(list.back().paper, kA4);
  int defaults = 0;
  // Adding the flags counts the defaults: there must be exactly one, whatever queues the machine
  // has besides the PDF entry at the end.
  for (const auto& p : list) defaults += p.isDefault;
  EXPECT_EQ(defaults, 1);
  // An empty name stands for the default printer.
  Printer dflt{Text()};
  EXPECT_EQ(dflt.deviceName().toUtf8(), defaultPrinterName());
  Printer pdf{Text("PDF")};
  EXPECT_EQ(pdf.paper(), (Paper{2100, 2970, 0, 0, 2100, 2970}));
  // setOrientation() returns the value that held before the call, here the initial 1. The 2
  // returned for the invalid 7 further down is likewise the old value, which stays in force.
  EXPECT_EQ(pdf.setOrientation(2), 1);
  EXPECT_EQ(pdf.paper(), (Paper{2970, 2100, 0, 0, 2970, 2100}));
  EXPECT_EQ(pdf.setOrientation(7), 2);  // ignored
  EXPECT_EQ(pdf.orientation(), 2);
  // A space made now has the landscape page.
  EXPECT_EQ(PrinterPresSpace(std::make_shared<Printer>(Text("PDF"))).pageSize(), (rt::ui::SizeF{2100, 2970}));
  auto turned = std::make_shared<Printer>(Text("PDF"));
  turned->setOrientation(2);
  EXPECT_EQ(PrinterPresSpace(turned).pageSize(), (rt::ui::SizeF{2970, 2100}));
  // Margins turn with the sheet.
  EXPECT_EQ((Paper{2100, 2970, 50, 60, 2050, 2900}).turned(), (Paper{2970, 2100, 70, 50, 2910, 2050}));
}

TEST_F(Printing, ThePrinterChoiceOffersTheRegistryWithTheDefaultMarked) {
  auto dialogs = std::make_shared<rt::ui::ScriptedDialogs>();
  rt::ui::setDialogService(dialogs);
  // The three answers are used up in order by the three calls below: a known printer, a cancelled
  // dialog and a name that is not in the list.
  dialogs->answers = {std::string("PDF"), std::nullopt, std::string("Gibt es nicht")};
  EXPECT_EQ(choosePrinter(), std::optional<std::string>("PDF"));
  std::string offered = "printer: ";
  // Builds the offer the way the dialog receives it: names separated by commas, with a star in
  // front of the default. With PDF as the single and default entry this is "printer: *PDF".
  for (const auto& p : printers()) offered += (p.name == printers().front().name ? "" : ", ") + std::string(p.isDefault ? "*" : "") + p.name;
  EXPECT_EQ(dialogs->asked.back(), offered);
  EXPECT_EQ(choosePrinter(), std::nullopt);
  EXPECT_THROW(choosePrinter(), rt::Error);
}

TEST_F(Printing, AnAlertAnswersTheButtonsNumberAndZeroForEsc) {
  // This replaces the fixture's box service for the test, so the requests are found in the local
  // object and not through boxTexts().
  auto boxes = std::make_shared<rt::ui::ScriptedBoxes>();
  rt::ui::setBoxService(boxes);
  // Buttons count from 1, so 2 is "Abbrechen" and 1 is "Wiederholen", while 0 stands for leaving
  // the box with Esc.
  boxes->answer(2).answer(0).answer(1);
  const std::vector<Text> buttons{Text("Wiederholen"), Text("Abbrechen")};
  EXPECT_EQ(rt::ui::alertBox(Text("Drucker ist nicht bereit"), buttons), 2);
  EXPECT_EQ(rt::ui::alertBox(Text("Drucker ist nicht bereit"), buttons), 0);
  EXPECT_EQ(rt::ui::alertBox(Text("Drucker ist nicht bereit"), buttons), 1);
  ASSERT_EQ(boxes->asked.size(), 3u);
  EXPECT_EQ(boxes->asked[0].kind, rt::ui::BoxRequest::Alert);
  EXPECT_EQ(boxes->asked[0].captions, buttons);
  EXPECT_EQ(boxes->asked[0].text, Text("Drucker ist nicht bereit"));
}

TEST_F(Printing, ADocumentsTextFormRoundTripsThroughAPrinter) {
  // The text covers quotes inside a title, characters outside ASCII and a page without content.
  // Page 2 must survive the round trip, or the following page would get the wrong number.
  const std::string dump =
      "document \"Rechnung \\\"1\\\"\"\n"
      "page 1\n"
      "text 150 2760 \"12.COURIER NEW\" \"Größe €\"\n"
      "line 150 2680 1950 2680\n"
      "box 150 400 1950 2600 1\n"
      "bitmap 800 800 200 100 \"#1035\"\n"
      "page 2\n"
      "page 3\n"
      "text 0 0 \"8.Arial\" \"Ende\"\n";
  std::istringstream in(dump);
  const DisplayList dl = readDisplayList(in);
  EXPECT_EQ(dl.title, Text("Rechnung \"1\""));
  ASSERT_EQ(dl.pages.size(), 3u);
  auto recorder = std::make_shared<Recorder>();
  setRecorder(recorder);
  auto p = std::make_shared<Printer>(Text("PDF"));
  PrinterPresSpace ps(p);
  ps.bindDocument();
  p->startDoc(dl.title);
  for (std::size_t i = 0; i < dl.pages.size(); ++i) {
    // startDoc() already provides the first page, so a newPage() before index 0 would put an empty
    // page in front.
    if (i) p->newPage();
    ps.play(dl.pages[i]);
  }
  p->endDoc();
  ASSERT_EQ(recorder->documents.size(), 1u);
  EXPECT_EQ(dumpDocument(recorder->documents[0]), dump);
  EXPECT_TRUE(pdfs().empty());  // recorded, not written

  // The three inputs fail for different reasons: a page number that is not a number, a title
  // without quotes and an unknown command.
  for (const char* bad : {"page x\n", "document Titel\n", "page 1\nkreis 1 2\n"}) {
    std::istringstream b(bad);
    EXPECT_THROW(readDisplayList(b), rt::Error) << bad;
  }
}

TEST_F(Printing, APageReplayedInAWindowScalesItsTextsAndKeepsTheirLineEnds) {
  // A text underlined up to where it ends on paper, then shown at two viewports.
  auto p = std::make_shared<Printer>(Text("PDF"));
  // The page is recorded once and then played into both viewports, so differences between the two
  // pictures come from the scaling alone.
  rt::ui::RecordingPresSpace page(p->paper().printable(), kUnitsPerPoint);
  page.setFont(Text("24.ARIAL"));
  page.string({200, 2000}, Text("Bestattungen"));
  const double end = 200 + page.textBox(Text("Bestattungen"))[4].x;
  page.line({200, 1950}, {end, 1950});
  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{0, 0}, rt::ui::Size{608, 880});
  auto area = dlg->drawingArea();
  PrinterPresSpace view(p);
  // The first viewport fits the page into 600 x 850 pixels. The second is twice as large and
  // starts left of and below the window, so just the upper right part of the page is visible.
  for (rt::ui::RealRect vp : {rt::ui::RealRect{0, 0, 600, 850}, rt::ui::RealRect{-300, -850, 900, 850}}) {
    SCOPED_TRACE(vp.right);
    view.bindWindow(area, vp);
    view.erase();
    view.play(page.ops());
    const QImage img = area->widget()->grab().toImage();
    const double sx = (vp.right - vp.left) / 2100, sy = (vp.top - vp.bottom) / 2970;
    // Image rows count from the top and the viewport from the bottom, so the baseline row is the
    // height less the scaled y. For the first viewport, 2000 units lie about 572 pixels above the
    // bottom.
    const int h = img.height();
    // The rightmost ink of the text, in the rows above its baseline.
    const int baseRow = static_cast<int>(h - (vp.bottom + 2000 * sy));
    // If no dark pixel is found this stays -1, which is far below the lower bound checked at the
    // end.
    int right = -1;
    // The scan stops at the baseline because the drawn line lies 50 units below it and would
    // otherwise count as ink of the text.
    for (int y = std::max(0, baseRow - static_cast<int>(60 * sy)); y < baseRow; ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) right = std::max(right, x);
    // The text's ink ends where the paper has it, less the last letter's side bearing (under a
    // tenth of the font's size).
    const double lineEnd = vp.left + end * sx, em = 24 * kUnitsPerPoint * sy;
    EXPECT_LE(right, lineEnd + 1);
    EXPECT_GE(right, lineEnd - 0.1 * em - 1.5);
  }
  dlg->destroy();
}

TEST_F(Printing, RtcliPrintsListsMeasuresAndReplays) {
  const Proc list = run({RTCLI_PATH, "print", "printers"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(std::regex_search(list.out, std::regex("(^|\n)PDF (default|-) 2100 2970 0 0 2100 2970\n$"))) << list.out;

  const Proc m = run({RTCLI_PATH, "print", "measure", "12.COURIER NEW", "Muster"});
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.out, "152.4 0.0\n");
  // A font name without a size in front is refused with status 1.
  EXPECT_EQ(run({RTCLI_PATH, "print", "measure", "Courier", "x"}).status, 1);

  // The second page's box has the size of an A4 sheet in landscape, matching the option given to
  // the PDF replay below.
  const std::string dump = "document \"Liste\"\npage 1\ntext 100 2800 \"10.ARIAL\" \"Zeile 1\"\nline 100 2790 900 2790\n"
                           "page 2\nbox 0 0 2970 2100 1\n";
  const fs::path ops = dir_ / "liste.ops";
  std::ofstream(ops) << dump;
  const Proc d = run({RTCLI_PATH, "print", "replay", "--dump-ops", ops.string()});
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.out, dump);

  const fs::path pdf = dir_ / "liste.pdf";
  const Proc r = run({RTCLI_PATH, "print", "replay", "--landscape", "--pdf", pdf.string(), ops.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(pdf.string()), std::string::npos);  // the path written is logged
  EXPECT_EQ(pdfinfo(pdf, "Pages"), "2");
  EXPECT_EQ(pdfinfo(pdf, "Page size"), "842 x 595 pts (A4)");

  std::ofstream(dir_ / "kaputt.ops") << "page 1\nkreis 1 2 3\n";
  const Proc bad = run({RTCLI_PATH, "print", "replay", "--dump-ops", (dir_ / "kaputt.ops").string()});
  EXPECT_EQ(bad.status, 1);
  // The unknown command stands on the second line of the file, and the message has to name that
  // line.
  EXPECT_NE(bad.err.find("line 2"), std::string::npos) << bad.err;
}

TEST_F(Printing, ProgramTextsReachThePortThroughRtcli) {
  const fs::path port = dir_ / "lpt1";
  // The child inherits the environment at the fork, so the variable must be set before run(). It
  // is removed straight after, ahead of the checks, because TearDown() does not know it.
  setenv("SORVANTA_LPT1", port.c_str(), 1);
  const Proc r = run({RTCLI_PATH, "eval", "IsPrinter()", "Set(20, 'PRINTER')", "DevPos(2, 3)", "DevOut('Größe')",
                      "PCol()", "Eject()", "PRow()"});
  unsetenv("SORVANTA_LPT1");
  EXPECT_EQ(r.status, 0) << r.err;
  // Set() answers the old device, SCREEN. Printing five characters from column 3 leaves the column
  // at 8, and Eject() puts the row back to 0.
  EXPECT_EQ(r.out, ".T.\nSCREEN\nNIL\nNIL\n8\nNIL\n0\n");
  std::ifstream in(port, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Row 2 is reached by two line ends and column 3 by three blanks, and the form feed comes from
  // Eject(). The literal is split because the letter e would otherwise be read as another digit of
  // the hex escape.
  EXPECT_EQ(bytes, "\r\n\r\n   Gr\x94\xe1" "e\f");  // code page 850 on the wire
}

}  // namespace
}  // namespace rt::print::test
