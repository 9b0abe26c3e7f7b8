// rtcli print printers: a line each: name, "default" or "-", the six portrait paper figures (0.1 mm).
// rtcli print measure FONT TEXT: where the text ends, "x y" in 0.1 mm, one decimal.
// rtcli print replay [--printer NAME | --pdf FILE] [--landscape] [--dump-ops] OPSFILE: the pages of a
// display list (docs/printing.md) printed as one document; --dump-ops writes the document's text
// form to stdout instead of printing it.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "rt/print/displaylist.h"
#include "rt/print/printspace.h"
#include "rt/ui/events.h"
#include "rtcli.h"

namespace rtcli {

namespace {

// Lists printers, measures a text or prints a display list, with printCommand choosing by the
// first argument once Qt is up. Measuring and replaying both work through a PrinterPresSpace laid
// over a Printer; replay also brackets its pages with startDoc and endDoc. Bad arguments are
// thrown as rt::Error, which main turns into a message and exit status 1.
void out(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}

std::string oneDecimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  // A small negative such as -0.04 rounds to "-0.0"; the sign is dropped so that zero has one
  // spelling.
  return s == "-0.0" ? "0.0" : s;
}

// A character outside code page 850, such as the euro sign, rejects the whole argument instead of
// being replaced.
rt::Text utf8Arg(const std::string& s) {
  rt::Text t;
  if (!rt::Text::tryFromUtf8(s, t)) throw rt::Error(rt::ErrorCode::Argument, "Character not in code page 850", s);
  return t;
}

// A shell tool needs no display.
void startQt() {
  // Must come before the application is created, since Qt chooses its platform plugin then. A
  // value already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  rt::ui::ensureApplication();
}

int printers() {
  for (const rt::print::PrinterInfo& p : rt::print::printers()) {
    std::string line = p.name + (p.isDefault ? " default" : " -");
    for (double v : {p.paper.width, p.paper.height, p.paper.left, p.paper.bottom, p.paper.right, p.paper.top})
      line += " " + rt::ui::formatNumber(v);
    out(line);
  }
  return 0;
}

int measure(const std::vector<std::string>& args) {
  if (args.size() != 2) throw rt::Error(rt::ErrorCode::Argument, "usage: rtcli print measure FONT TEXT");
  rt::print::PrinterPresSpace ps(std::make_shared<rt::print::Printer>(rt::Text(rt::print::kPdf)));
  if (!ps.setFont(utf8Arg(args[0]))) throw rt::Error(rt::ErrorCode::Argument, "Not a font description", args[0]);
  const rt::ui::PointF end = ps.textBox(utf8Arg(args[1]))[4];
  out(oneDecimal(end.x) + " " + oneDecimal(end.y));
  return 0;
}

int replay(std::vector<std::string> args) {
  std::optional<std::string> printer, pdf;
  bool landscape = false, dump = false;
  std::string file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last without its value fails this test and ends in the usage error below.
    // The word after the option is taken as it stands, even if it begins with "--".
    if ((a == "--printer" || a == "--pdf") && i + 1 < args.size()) {
      (a == "--printer" ? printer : pdf) = args[++i];
    } else if (a == "--landscape") {
      landscape = true;
    } else if (a == "--dump-ops") {
      dump = true;
    } else if (file.empty() && !a.starts_with("--")) {
      file = a;
    } else {
      throw rt::Error(rt::ErrorCode::Argument,
                      "usage: rtcli print replay [--printer NAME | --pdf FILE] [--landscape] [--dump-ops] OPSFILE");
    }
  }
  if (file.empty() || (printer && pdf))
    throw rt::Error(rt::ErrorCode::Argument,
                    "usage: rtcli print replay [--printer NAME | --pdf FILE] [--landscape] [--dump-ops] OPSFILE");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw rt::Error(rt::ErrorCode::Open, "The display list cannot be read", "print replay", {}, file);
  const rt::print::DisplayList dl = rt::print::readDisplayList(in, file);

  auto p = std::make_shared<rt::print::Printer>(pdf ? rt::Text(rt::print::kPdf) : utf8Arg(printer.value_or("")));
  if (pdf) p->setOutputFile(*pdf);
  p->setOrientation(landscape ? 2 : 1);
  std::shared_ptr<rt::print::Recorder> recorder;
  if (dump) {
    recorder = std::make_shared<rt::print::Recorder>();
    // Installed before startDoc so that the recording covers the document from its beginning.
    rt::print::setRecorder(recorder);
  }
  rt::print::PrinterPresSpace ps(p);
  ps.bindDocument();
  p->startDoc(dl.title);
  for (std::size_t i = 0; i < dl.pages.size(); ++i) {
    // startDoc already provides the first page, so three pages need two newPage calls.
    if (i > 0) p->newPage();
    ps.play(dl.pages[i]);
  }
  p->endDoc();
  if (recorder) {
    // The local shared pointer keeps the recorded documents alive after the recorder is taken out.
    rt::print::setRecorder(nullptr);
    for (const rt::print::Document& d : recorder->documents) std::fputs(rt::print::dumpDocument(d).c_str(), stdout);
  }
  return 0;
}

}  // namespace

int printCommand(std::vector<std::string>& args) {
  if (args.empty()) throw rt::Error(rt::ErrorCode::Argument, "usage: rtcli print printers | measure | replay ...");
  const std::string sub = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  startQt();
  // Extra arguments after "printers" fall through to the usage error; measure and replay check
  // their own.
  if (sub == "printers" && rest.empty()) return printers();
  if (sub == "measure") return measure(rest);
  if (sub == "replay") return replay(rest);
  throw rt::Error(rt::ErrorCode::Argument, "usage: rtcli print printers | measure FONT TEXT | replay ...");
}

}  // namespace rtcli
