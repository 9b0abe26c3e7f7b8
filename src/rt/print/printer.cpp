#include "rt/print/printer.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "rt/sys/clock.h"
#include "rt/sys/paths.h"
#include "rt/ui/binding.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/paint_qt.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace rt::print {

using rt::ui::Segment;

Paper Paper::turned() const {
  // The sheet turned a quarter to the left: its top edge becomes the left edge.
  return {height, width, height - top, left, height - bottom, right};
}

bool Document::drawn() const {
  for (const Segment& p : pages)
    if (!p.empty()) return true;
  return false;
}

namespace {

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The paper of a queue from its page layout (millimetres, Qt's y downwards).
Paper paperOf(const QPageLayout& l) {
  const QRectF full = l.fullRect(QPageLayout::Millimeter), paint = l.paintRect(QPageLayout::Millimeter);
  const double h = full.height() * 10;
  return {full.width() * 10, h, paint.left() * 10, h - paint.bottom() * 10, paint.right() * 10, h - paint.top() * 10};
}

Paper queuePaper(const QPrinterInfo& info, int orientation) {
  QPrinter p(info, QPrinter::HighResolution);
  p.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  return paperOf(p.pageLayout());
}

std::mutex gRecorderMutex;
std::shared_ptr<Recorder> gRecorder;

// Draws the pages of a document on a paged device whose painter origin is the sheet's top-left
// corner, resolution dpi.
void paintDocument(QPainter& p, QPagedPaintDevice& device, const Document& d, double dpi, double sheetHeightPx) {
  const double s = dpi / 254;  // device pixels per 0.1 mm
  rt::ui::DeviceMap m;
  m.sx = m.sy = s;
  m.dx = d.paper.left * s;
  m.dy = d.paper.bottom * s;
  m.unitsPerPoint = kUnitsPerPoint;
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    if (i > 0) device.newPage();
    rt::ui::paintOps(p, d.pages[i], m, sheetHeightPx);
  }
}

std::string stamp() {
  const rt::sys::LocalDateTime t = rt::sys::localNow();
  const rt::Ymd d = rt::ymd(t.date);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", d.year, d.month, d.day, t.hour, t.minute, t.second);
  return buf;
}

std::mutex gWrittenMutex;
std::vector<std::filesystem::path> gWritten;

void logWritten(const std::filesystem::path& f) {
  std::fprintf(stderr, "PDF: %s\n", f.string().c_str());
  std::lock_guard lk(gWrittenMutex);
  gWritten.push_back(f);
}

// PDF files the user agreed to replace: a file that was there when it was chosen in the printer
// chooser, as it was then. Only that file is replaced, once; whatever else has the name by the
// time of the print (another desk's print, a file made or written meanwhile) is kept. The change
// time tells a new file that got a freed inode number from the old one.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec changed{};
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};
FileId idOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_ctim}; }
std::mutex gChosenMutex;
std::map<std::filesystem::path, FileId> gMayReplace;

std::filesystem::path normalPath(const std::filesystem::path& p) {
  std::error_code ec;
  const std::filesystem::path a = std::filesystem::absolute(p, ec);
  return (ec ? p : a).lexically_normal();
}

std::optional<FileId> fileId(const std::filesystem::path& f) {
  struct stat st{};
  if (::stat(f.c_str(), &st) != 0) return std::nullopt;
  return idOf(st);
}

std::optional<FileId> takeConsent(const std::filesystem::path& f) {
  std::lock_guard lk(gChosenMutex);
  const auto it = gMayReplace.find(normalPath(f));
  if (it == gMayReplace.end()) return std::nullopt;
  const FileId id = it->second;
  gMayReplace.erase(it);
  return id;
}

// A new file of the name, else of the next free number ("x.pdf", "x-2.pdf", "x-3.pdf" ...), made
// exclusively: two workstations never write into one file. A file of this run that the user has
// since removed replaces nothing, so its name is free again. The directory is not made.
std::filesystem::path writeFresh(const Document& d, const std::filesystem::path& base) {
  for (int n = 1;; ++n) {
    std::filesystem::path f = base;
    if (n > 1) f.replace_filename(base.stem().string() + "-" + std::to_string(n) + base.extension().string());
    std::error_code ec;
    if (std::filesystem::exists(f, ec)) continue;
    try {
      writePdf(d, f);
      return f;
    } catch (const Error&) {
      if (!std::filesystem::exists(f, ec) || n > 100000) throw;  // taken meanwhile: try the next name
    }
  }
}

// Replaces the file the user agreed to replace, if the name still holds that very file; else the
// print goes to the next free name. The lock keeps two desks that both agreed from replacing the
// same file one after the other: the second finds the first one's print under the name.
std::filesystem::path writeReplacing(const Document& d, const std::filesystem::path& f, const FileId& agreed) {
  struct Fd {
    int fd;
    ~Fd() {
      if (fd >= 0) ::close(fd);
    }
  } held{::open(f.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK)};  // for writing where it can: a network drive's lock needs it
  if (held.fd < 0) held.fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st{};
  if (held.fd >= 0 && ::fstat(held.fd, &st) == 0 && idOf(st) == agreed &&
      ::flock(held.fd, LOCK_EX | LOCK_NB) == 0 && fileId(f) == agreed && ::unlink(f.c_str()) == 0) {
    try {
      writePdf(d, f);
      return f;
    } catch (const Error&) {
      std::error_code ec;
      if (!std::filesystem::exists(f, ec)) throw;  // taken meanwhile: the next free name
    }
  }
  return writeFresh(d, f);
}

std::atomic<int> gNoticesOpen{0};

void tellWritten(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  std::string text = files.size() == 1 ? "Gedruckt in die PDF-Datei:" : "Gedruckt in die PDF-Dateien:";
  for (const auto& f : files) text += "\n" + f.string();
  rt::ui::msgBox(Text::fromUtf8(text), Text("Drucken"));
}

}  // namespace

std::vector<PrinterInfo> printers() {
  rt::ui::ensureApplication();
  std::vector<PrinterInfo> out;
  const std::string dflt = defaultPrinterName();
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    const std::string name = info.printerName().toStdString();
    if (name == kPdf) continue;  // "PDF" always means the file
    out.push_back({name, name == dflt, queuePaper(info, 1)});
  }
  out.push_back({kPdf, dflt == kPdf, kA4});
  return out;
}

std::string defaultPrinterName() {
  rt::ui::ensureApplication();
  const QPrinterInfo d = QPrinterInfo::defaultPrinter();
  if (d.isNull() || d.printerName().isEmpty()) return kPdf;
  return d.printerName().toStdString();
}

bool printerKnown(const std::string& name) {
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  if (n.empty() || n == kPdf || rt::ui::isPdfPath(n)) return true;
  rt::ui::ensureApplication();
  return !QPrinterInfo::printerInfo(q(n)).isNull();
}

std::optional<std::string> choosePrinter(const std::shared_ptr<rt::ui::Window>& owner, const Text& why) {
  rt::ui::PrinterRequest r;
  r.text = why;
  for (const PrinterInfo& p : printers()) r.printers.push_back(Text::fromUtf8(p.name));
  r.defaultPrinter = Text::fromUtf8(defaultPrinterName());
  r.owner = owner;
  for (;;) {
    auto chosen = rt::ui::dialogService().choosePrinter(r);
    if (!chosen || !rt::ui::isPdfPath(*chosen)) return chosen;
    const std::filesystem::path f = normalPath(*chosen);
    const std::optional<FileId> there = fileId(f);
    if (there) {
      // Asked here, where the answer is kept: the file that is there now, and no other, may go.
      const Text ask = Text("Die Datei ") + Text::fromUtf8(f.filename().string()) + Text(" gibt es schon.\nSoll sie ersetzt werden?");
      if (rt::ui::confirmBox(owner, ask, Text("In PDF-Datei drucken"), rt::ui::mb::YesNo, rt::ui::mb::IconQuestion, 2) !=
          rt::ui::mb::AnsYes)
        continue;  // back to the choice, as the file dialog does
    }
    std::lock_guard lk(gChosenMutex);
    if (there) gMayReplace[f] = *there;
    else gMayReplace.erase(f);
    return chosen;
  }
}

PdfNotice::PdfNotice() : mark_(pdfFilesWritten().size()), outer_(gNoticesOpen++ == 0) {}

PdfNotice::~PdfNotice() { --gNoticesOpen; }

std::vector<std::filesystem::path> PdfNotice::files() const {
  auto all = pdfFilesWritten();
  all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(mark_, all.size())));
  return all;
}

void PdfNotice::tell() const {
  if (outer_) tellWritten(files());
}

std::shared_ptr<Recorder> setRecorder(std::shared_ptr<Recorder> r) {
  std::lock_guard lk(gRecorderMutex);
  auto old = gRecorder;
  gRecorder = std::move(r);
  return old;
}

// ---------------------------------------------------------------- printers

Printer::Printer(const Text& name) {
  rt::ui::ensureApplication();
  std::string n = name.toUtf8();
  while (!n.empty() && n.back() == ' ') n.pop_back();
  if (n.empty()) n = defaultPrinterName();
  name_ = Text::fromUtf8(n);
  portrait_ = kA4;
  if (rt::ui::isPdfPath(n)) {
    outputFile_ = n;
    chosenFile_ = true;
  } else if (n != kPdf) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(q(n));
    if (!info.isNull()) {
      queue_ = true;
      portrait_ = queuePaper(info, 1);
    }
  }
}

Printer::~Printer() = default;

int Printer::setOrientation(int o) {
  const int old = orientation_;
  if (o == 1 || o == 2) orientation_ = o;
  return old;
}

Paper Printer::paper() const {
  if (orientation_ == 1) return portrait_;
  if (queue_) return queuePaper(QPrinterInfo::printerInfo(q(name_.toUtf8())), 2);
  return portrait_.turned();
}

void Printer::startDoc(const Text& title) {
  doc_.emplace();
  doc_->title = title;
  doc_->printer = name_.toUtf8();
  doc_->orientation = orientation_;
  doc_->paper = paper();
  doc_->pages.emplace_back();
}

void Printer::newPage() {
  if (doc_) doc_->pages.emplace_back();
}

Segment* Printer::currentPage() { return doc_ ? &doc_->pages.back() : nullptr; }

std::optional<std::filesystem::path> Printer::endDoc() {
  if (!doc_) return std::nullopt;
  Document d = std::move(*doc_);
  doc_.reset();
  if (!d.drawn()) return std::nullopt;  // zero copies: no file, no job
  // A page begun by a last page break and never drawn on is no sheet of paper.
  while (d.pages.back().empty()) d.pages.pop_back();
  {
    std::lock_guard lk(gRecorderMutex);
    if (gRecorder) {
      gRecorder->documents.push_back(std::move(d));
      return std::nullopt;
    }
  }
  if (queue_) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(q(name_.toUtf8()));
    // A queue removed since the printer was chosen would silently go to Qt's default.
    if (info.isNull())
      throw Error(ErrorCode::Write, "The printer is no longer installed", "Printer:endDoc", {}, name_.toUtf8());
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageOrientation(d.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString(d.title.toUtf8()));
    QPainter p;
    if (!p.begin(&printer))
      throw Error(ErrorCode::Write, "The print job could not be started", "Printer:endDoc", {}, name_.toUtf8());
    paintDocument(p, printer, d, printer.resolution(), printer.paperRect(QPrinter::DevicePixel).height());
    if (!p.end()) throw Error(ErrorCode::Write, "The print job could not be sent", "Printer:endDoc", {}, name_.toUtf8());
    return std::nullopt;
  }
  if (!outputFile_.empty() && !chosenFile_) {
    std::error_code ec;
    std::filesystem::remove(outputFile_, ec);  // a file a tool names is written anew
    writePdf(d, outputFile_);
    return outputFile_;
  }
  std::filesystem::path written;
  if (!outputFile_.empty()) {
    // The file the user chose: replaced only when it was there at the choice and the user agreed,
    // else the print goes to the next free name.
    const std::optional<FileId> agreed = takeConsent(outputFile_);
    written = agreed ? writeReplacing(d, outputFile_, *agreed) : writeFresh(d, outputFile_);
  } else {
    // The program's own folder for prints is made when missing.
    const std::filesystem::path base = pdfFileFor(d.title);
    std::error_code ec;
    std::filesystem::create_directories(base.parent_path(), ec);
    written = writeFresh(d, base);
  }
  // The user is told where the print went, at once unless a caller tells of several together.
  if (gNoticesOpen == 0) tellWritten({written});
  return written;
}

std::vector<std::filesystem::path> pdfFilesWritten() {
  std::lock_guard lk(gWrittenMutex);
  return gWritten;
}

std::filesystem::path pdfFileFor(const Text& title) {
  std::filesystem::path dir;
  if (const char* env = std::getenv("SORVANTA_PDF_DIR"); env && *env) dir = env;
  else dir = rt::sys::startDirectory() / "pdf";
  std::string name;
  for (unsigned char c : title.toUtf8()) {
    const bool safe = c >= 0x80 || std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' || c == '(' ||
                      c == ')' || c == ',' || c == '+';
    name += safe ? static_cast<char>(c) : '_';
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '.')) name.erase(name.begin());
  if (name.size() > 100) name.resize(100);
  if (name.empty()) name = "Dokument";
  return dir / (name + "-" + stamp() + ".pdf");
}

void writePdf(const Document& d, const std::filesystem::path& file) {
  rt::ui::ensureApplication();
  // Drawn into memory first, so that a file that cannot be made or written is known by its errno.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter w(&buffer);
    w.setResolution(1200);
    w.setCreator(QStringLiteral("Sorvanta"));
    w.setTitle(QString::fromStdString(d.title.toUtf8()));
    const bool landscape = d.paper.width > d.paper.height;
    const QPageSize size(QSizeF(landscape ? d.paper.height / 10 : d.paper.width / 10,
                                landscape ? d.paper.width / 10 : d.paper.height / 10),
                         QPageSize::Millimeter);
    w.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&w)) throw Error(ErrorCode::Write, "The PDF could not be drawn", "Printer:endDoc", {}, file.string());
    paintDocument(p, w, d, w.resolution(), w.height());
    p.end();
  }
  std::error_code ec;
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw osError(ErrorCode::Create, "The PDF file could not be created", errno, "Printer:endDoc", file.string());
  int err = 0;
  for (qsizetype done = 0; done < bytes.size() && !err;) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (n > 0) done += n;
    else if (n < 0 && errno != EINTR) err = errno;
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (err) {
    // No half file left behind to be taken for the print.
    std::filesystem::remove(file, ec);
    throw osError(ErrorCode::Write, "The PDF file could not be written", err, "Printer:endDoc", file.string());
  }
  logWritten(file);
}

const ClassInfo& Printer::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpPrinter", &Object::staticClassInfo());
    using P = Printer;
    c->getter<P>("devName", [](P& p) { return p.deviceName(); });
    c->method<P>("setOrientation", [](P& p, Args& a) { return p.setOrientation(rt::ui::argInt(a, 0)); });
    c->method<P>("paperSize", [](P& p, Args&) {
      const Paper x = p.paper();
      return Value::array({Value(x.width), Value(x.height), Value(x.left), Value(x.bottom), Value(x.right), Value(x.top)});
    });
    c->method<P>("list", [](P&, Args&) {
      Array a;
      for (const PrinterInfo& i : printers()) a.push_back(Value(Text::fromUtf8(i.name)));
      return Value::array(std::move(a));
    });
    c->method<P>("startDoc", [](P& p, Args& a) { p.startDoc(a[0].isText() ? a[0].text() : Text()); return true; });
    c->method<P>("newPage", [](P& p, Args&) { p.newPage(); return true; });
    c->method<P>("endDoc", [](P& p, Args&) { p.endDoc(); return true; });
    return c;
  }();
  return *info;
}

}  // namespace rt::print
