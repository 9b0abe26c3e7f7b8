#pragma once
// Printers by name: the system's print queues (CUPS) and, always, "PDF". A name is a queue when one
// has it; "" is the default (the CUPS default, else "PDF"); a path ending in ".pdf" prints to that
// file; any other name prints to a PDF file.
// A document is drawn page by page as display lists (rt::ui::Segment) and goes out when it ends:
// a PDF file, a print job, or, while a recorder is installed (tests, tools), the recorder. A
// document on which nothing was drawn writes no file and sends no job. docs/printing.md.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rt/ui/presspace.h"
#include "rt/value/object.h"

namespace rt::print {

// Units of every printer space: 0.1 mm, so many to a point of a font.
constexpr double kUnitsPerPoint = 254.0 / 72;
inline const char* const kPdf = "PDF";

// The paper in 0.1 mm: the sheet, and the printable area measured from its lower-left corner.
struct Paper {
  double width = 0, height = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
  rt::ui::SizeF printable() const { return {right - left, top - bottom}; }
  // The same paper turned a quarter (landscape from portrait).
  Paper turned() const;
  friend bool operator==(const Paper&, const Paper&) = default;
};
// "PDF": A4 without margins.
constexpr Paper kA4{2100, 2970, 0, 0, 2100, 2970};

struct PrinterInfo {
  std::string name;  // UTF-8
  bool isDefault = false;
  Paper paper;       // portrait
};
// The installed printers: every print queue, then "PDF".
std::vector<PrinterInfo> printers();
// The CUPS default, else "PDF".
std::string defaultPrinterName();
// Asks the user for a printer among printers(), the default marked, or a PDF file to print to;
// nullopt when cancelled. `why` is said above the list. A PDF file that is there already is asked
// about ("Die Datei … gibt es schon. Soll sie ersetzt werden?"): Nein goes back to the choice, Ja
// lets the next document printed to it replace that very file, no later one and no other file
// found under the name by then.
std::optional<std::string> choosePrinter(const std::shared_ptr<rt::ui::Window>& owner = nullptr, const Text& why = {});
// Every PDF file this process has written, oldest first (the count is a mark: the files after it
// are where the prints since then went).
std::vector<std::filesystem::path> pdfFilesWritten();

// The user is told where each print to a PDF file went ("Gedruckt in die PDF-Datei:" and the
// path, title "Drucken"): at the end of the document, or, while a notice is open, by the outermost
// notice's tell() in one box naming every file written since it opened (several letters of one
// press). Files a tool names (setOutputFile) are not told.
class PdfNotice {
 public:
  PdfNotice();
  ~PdfNotice();
  PdfNotice(const PdfNotice&) = delete;
  PdfNotice& operator=(const PdfNotice&) = delete;
  // The PDF files written since it opened.
  std::vector<std::filesystem::path> files() const;
  // The box, when files were written and no notice around this one tells them.
  void tell() const;

 private:
  std::size_t mark_;
  bool outer_;
};
// A name a document can go to: "" (the default), "PDF", a path ending in ".pdf" or a print queue.
bool printerKnown(const std::string& name);

// One ended document.
struct Document {
  Text title;
  std::string printer;  // the device name
  int orientation = 1;
  Paper paper;          // as the orientation has it
  std::vector<rt::ui::Segment> pages;
  bool drawn() const;   // something on some page
};

// Tests and tools: every document ended while one is installed is kept here and goes nowhere else.
struct Recorder {
  std::vector<Document> documents;
};
// nullptr: documents go to their printers again. Answers the previous recorder.
std::shared_ptr<Recorder> setRecorder(std::shared_ptr<Recorder> r);

class Printer : public Object {
 public:
  // A printer by name, as above. The name is kept as given ("" becomes the default's name).
  explicit Printer(const Text& name = {});
  ~Printer() override;
  static const ClassInfo& staticClassInfo();  // "XbpPrinter"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  const Text& deviceName() const { return name_; }
  bool isQueue() const { return queue_; }
  // 1 portrait, 2 landscape; anything else is ignored. Answers the previous one.
  int setOrientation(int o);
  int orientation() const { return orientation_; }
  // The paper as the orientation has it (landscape: width and height swapped).
  Paper paper() const;

  // The file a PDF printer writes when a tool names it (written anew). A printer named by a path
  // ending in ".pdf" (the user's choice) creates that file when the name is free, or replaces the
  // file the user agreed to replace in the chooser (choosePrinter) if the name still holds it;
  // else "<name>-2.pdf", "-3" ..., created exclusively. Without either,
  // SORVANTA_PDF_DIR (default "pdf/" in the start directory) / "<title>-<YYYYMMDD-HHMMSS>.pdf",
  // "-2", "-3" when taken. No file of this run and no existing file is replaced otherwise, and a
  // directory the user named is never made.
  void setOutputFile(std::filesystem::path p) {
    outputFile_ = std::move(p);
    chosenFile_ = false;
  }

  // ---- documents
  void startDoc(const Text& title = {});
  void newPage();
  // Ends the document and sends it out (nothing when nothing was drawn). Throws rt::Error when the
  // file or the job fails. Answers the PDF written, if any.
  std::optional<std::filesystem::path> endDoc();
  // Drops the document being drawn: nothing goes out (an abandoned print).
  void abortDoc() { doc_.reset(); }
  bool inDocument() const { return doc_.has_value(); }
  // The page being drawn; nullptr outside a document.
  rt::ui::Segment* currentPage();
  // The document being drawn (tests).
  const Document* document() const { return doc_ ? &*doc_ : nullptr; }

 private:
  Text name_;
  bool queue_ = false;
  int orientation_ = 1;
  Paper portrait_;
  std::filesystem::path outputFile_;
  bool chosenFile_ = false;  // outputFile_ is the user's, not a tool's
  std::optional<Document> doc_;
};

// Writes a document to a PDF file, which must not exist yet (created exclusively). Throws
// rt::Error (Create) when it cannot be made.
void writePdf(const Document& d, const std::filesystem::path& file);
// The file name a PDF printer uses for a title: unsafe characters of the title become "_".
std::filesystem::path pdfFileFor(const Text& title);

}  // namespace rt::print
