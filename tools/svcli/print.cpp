// svcli print --data DIR --sheet NAME [--order N]... [--printer NAME | --pdf FILE] [--dump-ops] [--landscape]
// Prints a sheet for cases of an installation as the program's preview renders it: DIR is the
// installation's start directory; the start of the program is done there (data set, configuration,
// runtime settings, standard work areas) without maintenance and without a window. Each --order
// is one request (without one: the first case in order-number order); the next PDFs are named
// FILE-2.pdf, FILE-3.pdf ... --dump-ops writes each document's ops to stdout; with no printer or
// file named it only records. Messages and questions go to stderr, a question takes its default
// answer. Exit 0 printed; 1 nothing printed (no sheet, no rows); 2 bad option, no installation,
// unknown order, a runtime error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "printing/preview.h"
#include "printing/sheetload.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/print/displaylist.h"
#include "rt/print/printspace.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/startup.h"
#include "svcli.h"

namespace svcli {

namespace {

namespace fs = std::filesystem;
using rt::Text;
using rt::Value;

constexpr const char* kUsage =
    "usage: svcli print --data DIR --sheet NAME [--order N]... [--printer NAME | --pdf FILE] [--dump-ops] [--landscape]";

struct Options {
  std::string data, sheet;
  std::vector<long> orders;
  std::optional<std::string> printer, pdf;
  bool dump = false, landscape = false;
};

// A fault the tool reports with its own exit code.
struct Stop {
  int code;
  std::string message;
};

Text cp850(const std::string& utf8) {
  Text t;
  if (!Text::tryFromUtf8(utf8, t)) throw Stop{2, "svcli print: not in code page 850: " + utf8};
  return t;
}

Options parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--data" && hasValue) o.data = args[++i];
    else if (a == "--sheet" && hasValue) o.sheet = args[++i];
    else if (a == "--printer" && hasValue) o.printer = args[++i];
    else if (a == "--pdf" && hasValue) o.pdf = args[++i];
    else if (a == "--order" && hasValue) {
      char* end = nullptr;
      const long n = std::strtol(args[++i].c_str(), &end, 10);
      if (!end || *end || args[i].empty()) throw Stop{2, kUsage};
      o.orders.push_back(n);
    } else if (a == "--dump-ops") o.dump = true;
    else if (a == "--landscape") o.landscape = true;
    else throw Stop{2, kUsage};
  }
  if (o.data.empty() || o.sheet.empty() || (o.printer && o.pdf)) throw Stop{2, kUsage};
  return o;
}

// Boxes on stderr, answered with their default button.
class StderrBoxes : public rt::ui::BoxService {
 public:
  int ask(const rt::ui::BoxRequest& r) override {
    std::fprintf(stderr, "%s: %s\n", r.title.toUtf8().c_str(), r.text.toUtf8().c_str());
    using namespace rt::ui::mb;
    if (r.kind == rt::ui::BoxRequest::Error) return ErrCancel;
    const int b = r.defaultButton;
    switch (r.buttons) {
      case YesNo: return b == 2 ? AnsNo : AnsYes;
      case YesNoCancel: return b == 3 ? AnsCancel : b == 2 ? AnsNo : AnsYes;
      case OkCancel: return b == 2 ? AnsCancel : AnsOk;
      case RetryCancel: return b == 2 ? AnsCancel : AnsRetry;
      case AbortRetryIgnore: return b == 3 ? AnsIgnore : b == 2 ? AnsRetry : AnsAbort;
      default: return AnsOk;
    }
  }
};

// The program's start in DIR, up to the case window.
void start(const Options& o) {
  std::error_code ec;
  const fs::path dir = fs::absolute(o.data, ec);
  if (ec || !fs::is_directory(dir)) throw Stop{2, "svcli print: no installation in " + o.data};
  bool settings = false;
  for (const auto& e : fs::directory_iterator(dir, ec))
    settings = settings || rt::lower(Text::fromBytes(e.path().filename().string())) == Text("mwstdat.dbf");
  if (!settings) throw Stop{2, "svcli print: no installation in " + o.data + " (no mwstdat.dbf)"};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  rt::ui::ensureApplication();
  rt::ui::setBoxService(std::make_shared<StderrBoxes>());
  rt::sys::setStartDirectory(dir);
  startSession();
  // Runtime errors end the tool; they are not to be ignored half-way through a sheet.
  rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  sv::startup::DATEI("1111111");
  rt::db::areas().select(1);
  if (o.printer) rt::lang::setVariable("cDruckerName", Value(cp850(*o.printer)));
  if (o.pdf) rt::lang::setVariable("cDruckerName", Value(rt::print::kPdf));
}

// Area 1 on the case (order 1: the order number); without a number on the first case.
void toCase(std::optional<long> order) {
  rt::db::WorkArea& best = rt::db::areas().area(1);
  best.ordSetFocus(1);
  if (!order) {
    best.goTop();
    return;
  }
  if (!best.seek(Value(rt::str(static_cast<double>(*order), 6, 0)), false))
    throw Stop{2, "svcli print: unknown order " + std::to_string(*order)};
}

std::string pdfName(const std::string& file, std::size_t n) {
  if (n == 1) return file;
  const fs::path p(file);
  return (p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + ".pdf")).string();
}

// One request: the sheet loaded, rendered as the preview does, its pages printed as one document.
// False when the sheet has no rows.
bool printOne(const Options& o, std::size_t n) {
  sv::printing::SheetRequest request(
      sv::printing::SheetCall{cp850(o.sheet), {}, {}, nullptr, Value(o.landscape ? 2 : 1)});
  if (request.aBlattG().arr().empty()) return false;

  const Value name = rt::lang::getVariable("cDruckerName");
  auto printer = std::make_shared<rt::print::Printer>(name.text());
  printer->setOrientation(request.orientation());
  if (o.pdf) printer->setOutputFile(pdfName(*o.pdf, n));
  auto space = std::make_shared<rt::print::PrinterPresSpace>(printer);
  const Value segments = sv::printing::Vorschau_Ausgabe(Value(space), Value::array(), request.aBlattG(), Value("O"),
                                                        request.aSchrift(), Value(request.orientation()));

  std::shared_ptr<rt::print::Recorder> recorder;
  if (o.dump) {
    recorder = std::make_shared<rt::print::Recorder>();
    rt::print::setRecorder(recorder);
  }
  space->bindDocument();
  printer->startDoc(cp850(o.sheet));
  for (std::size_t i = 0; i < segments.arr().size(); ++i) {
    if (i > 0) printer->newPage();
    space->segmentDraw(static_cast<int>(segments.arr()[i].num()));
  }
  printer->endDoc();
  if (!recorder) return true;

  rt::print::setRecorder(nullptr);
  for (const rt::print::Document& d : recorder->documents) {
    std::fputs(rt::print::dumpDocument(d).c_str(), stdout);
    // Named, the document also goes where it was meant to.
    if (o.pdf) {
      fs::remove(pdfName(*o.pdf, n));
      rt::print::writePdf(d, pdfName(*o.pdf, n));
    } else if (o.printer) {
      auto again = std::make_shared<rt::print::Printer>(name.text());
      again->setOrientation(d.orientation);
      rt::print::PrinterPresSpace replay(again);
      replay.bindDocument();
      again->startDoc(d.title);
      for (std::size_t i = 0; i < d.pages.size(); ++i) {
        if (i > 0) again->newPage();
        replay.play(d.pages[i]);
      }
      again->endDoc();
    }
  }
  return true;
}

}  // namespace

int printCommand(std::vector<std::string>& args) {
  try {
    const Options o = parse(args);
    start(o);
    if (!sv::printing::sheetTableExists(cp850(o.sheet))) {
      std::fprintf(stderr, "svcli print: no sheet %s\n", o.sheet.c_str());
      return 1;
    }
    std::vector<std::optional<long>> requests(o.orders.begin(), o.orders.end());
    if (requests.empty()) requests.push_back(std::nullopt);
    bool printed = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      toCase(requests[i]);
      if (printOne(o, i + 1)) printed = true;
      else std::fprintf(stderr, "svcli print: the sheet %s has no rows\n", o.sheet.c_str());
    }
    return printed ? 0 : 1;
  } catch (const Stop& s) {
    std::fprintf(stderr, "%s\n", s.message.c_str());
    return s.code;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
    return 2;
  } catch (const rt::sys::QuitRequest&) {
    return 2;
  }
}

}  // namespace svcli
