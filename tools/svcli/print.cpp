// svcli print --data DIR (--sheet NAME [--order N]... [--param NAME=VALUE]... [--cancel]
//                          [--preview [--keys K,K,...]] | --notes FILE)
//             [--printer NAME | --pdf FILE] [--dump-ops] [--landscape]
// svcli print --data DIR --sheet NAME [--order N] [--param NAME=VALUE]... [--printer NAME] [--landscape]
//             --grab FILE.png [--page N] [--width W] [--zoom F]
// Prints as the program does, in an installation: DIR is its start directory; the start of the
// program is done there (data set, configuration, runtime settings, standard work areas) without
// maintenance and without a window. --sheet: one whole print request through BlattDRG per --order
// (without one: the first case in order-number order), its preview standing in as a batch: the
// parameters taken as the parameter form takes them, the sheet rendered once, then the copies;
// --cancel ends the preview without printing. --preview shows the real preview dialog instead (a
// display is needed; xvfb-run works) and prints, or not, as the user ends it: F10 prints, Esc does
// not; --keys types those key codes into it, one each time it waits, and its questions then take
// their default answer. --notes: a text file printed as the text dialog's
// Alt+D prints the operating notes. The next PDFs are named FILE-2.pdf, FILE-3.pdf ...;
// --dump-ops writes each document's ops to stdout, and with no printer or file named it only
// records. Messages and questions go to stderr, a question takes its default answer. Exit 0
// printed; 1 nothing printed (no sheet, no rows, no copies, cancelled); 2 bad option, no
// installation, unknown order, a runtime error. --grab prints nothing: the preview's page view for
// the first request, offscreen on an 800 x 600 desktop, width W (600), turned to page N (1) with
// ">" and zoomed to F (1), its page surface saved as FILE.png; the counter's caption on stdout.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include <algorithm>

#include "printing/blattdrg.h"
#include "grab.h"
#include "printing/lineprint.h"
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
    "usage: svcli print --data DIR (--sheet NAME [--order N]... [--param NAME=VALUE]... [--cancel] "
    "[--preview [--keys K,K,...]] | --notes FILE) [--printer NAME | --pdf FILE] [--dump-ops] [--landscape] "
    "[--grab FILE.png [--page N] [--width W] [--zoom F]]";

struct Options {
  std::string data, sheet, notes;
  std::vector<long> orders;
  std::vector<std::pair<std::string, std::string>> params;
  std::optional<std::string> printer, pdf;
  bool dump = false, landscape = false, cancel = false, preview = false;
  std::vector<int> keys;
  std::optional<GrabRequest> grab;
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
    } else if (a == "--param" && hasValue) {
      const std::string& p = args[++i];
      const std::size_t eq = p.find('=');
      if (eq == std::string::npos || eq == 0) throw Stop{2, kUsage};
      o.params.emplace_back(p.substr(0, eq), p.substr(eq + 1));
    } else if (a == "--notes" && hasValue) o.notes = args[++i];
    else if (a == "--dump-ops") o.dump = true;
    else if (a == "--landscape") o.landscape = true;
    else if (a == "--cancel") o.cancel = true;
    else if (a == "--preview") o.preview = true;
    else if (a == "--keys" && hasValue) {
      for (std::size_t at = 0; at <= args[i + 1].size();) {
        const std::string& list = args[i + 1];
        const std::size_t comma = std::min(list.find(',', at), list.size());
        char* end = nullptr;
        const std::string item = list.substr(at, comma - at);
        const long k = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || !end || *end || k <= 0) throw Stop{2, kUsage};
        o.keys.push_back(static_cast<int>(k));
        at = comma + 1;
      }
      ++i;
    } else if (a == "--grab" && hasValue) {
      if (!o.grab) o.grab.emplace();
      o.grab->file = args[++i];
    } else if ((a == "--page" || a == "--width" || a == "--zoom") && hasValue) {
      if (!o.grab) o.grab.emplace();
      char* end = nullptr;
      const std::string& v = args[++i];
      const double n = std::strtod(v.c_str(), &end);
      if (v.empty() || !end || *end) throw Stop{2, kUsage};
      if (a == "--zoom") o.grab->zoom = n;
      else if (n < 1 || n > 10000 || n != static_cast<int>(n)) throw Stop{2, kUsage};
      else (a == "--page" ? o.grab->page : o.grab->width) = static_cast<int>(n);
    } else throw Stop{2, kUsage};
  }
  const bool sheet = !o.sheet.empty(), notes = !o.notes.empty();
  if (o.data.empty() || sheet == notes || (o.printer && o.pdf)) throw Stop{2, kUsage};
  if (notes && (!o.orders.empty() || !o.params.empty() || o.cancel || o.preview)) throw Stop{2, kUsage};
  if ((o.preview && (o.cancel || !o.params.empty())) || (!o.keys.empty() && !o.preview)) throw Stop{2, kUsage};
  if (o.grab && (o.grab->file.empty() || notes || o.cancel || o.preview || o.dump || o.pdf || o.orders.size() > 1))
    throw Stop{2, kUsage};
  return o;
}

// Boxes on stderr, answered with their default button.
class StderrBoxes : public rt::ui::BoxService {
 public:
  int ask(const rt::ui::BoxRequest& r) override {
    std::fprintf(stderr, "%s: %s\n", r.title.toUtf8().c_str(), r.text.toUtf8().c_str());
    using namespace rt::ui::mb;
    if (r.kind == rt::ui::BoxRequest::Error) return ErrCancel;
    // An alert is given up (its last button), never asked again and again.
    if (r.kind == rt::ui::BoxRequest::Alert) return static_cast<int>(r.captions.size());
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
  // The preview dialog is shown on the display; everything else needs none.
  if (!o.preview && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  rt::ui::ensureApplicationOrExit("svcli print");
  if (!o.preview || !o.keys.empty()) rt::ui::setBoxService(std::make_shared<StderrBoxes>());
  rt::sys::setStartDirectory(dir);
  startSession();
  // Runtime errors end the tool; they are not to be ignored half-way through a sheet.
  rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
  sv::startup::DatVerUm();
  sv::startup::DecPublic();
  sv::startup::DATEI("1111111");
  rt::db::areas().select(1);
  if (o.printer && !rt::print::printerKnown(*o.printer))
    throw Stop{2, "svcli print: Drucker " + *o.printer + " nicht gefunden"};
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

// The documents a request ended, sent where the options say: dumped, written to the PDF named,
// printed on the printer named, or, with neither named and nothing dumped, on the configured one.
void emit(const Options& o, const std::vector<rt::print::Document>& documents, std::size_t n) {
  for (const rt::print::Document& d : documents) {
    if (o.dump) std::fputs(rt::print::dumpDocument(d).c_str(), stdout);
    if (o.pdf) {
      std::error_code ec;
      fs::remove(pdfName(*o.pdf, n), ec);
      rt::print::writePdf(d, pdfName(*o.pdf, n));
    } else if (o.printer || !o.dump) {
      auto again = std::make_shared<rt::print::Printer>(rt::lang::getVariable("cDruckerName").text());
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
}

// Runs one print with the documents caught, then sends them on. False when nothing was printed.
template <class Fn>
bool caught(const Options& o, std::size_t n, Fn print) {
  auto recorder = std::make_shared<rt::print::Recorder>();
  rt::print::setRecorder(recorder);
  try {
    print();
  } catch (...) {
    rt::print::setRecorder(nullptr);
    throw;
  }
  rt::print::setRecorder(nullptr);
  emit(o, recorder->documents, n);
  return !recorder->documents.empty();
}

// One print request of the sheet for the current case.
bool printSheet(const Options& o, std::size_t n) {
  sv::printing::BatchScript script;
  for (const auto& [name, value] : o.params) script.params.emplace_back(cp850(name), cp850(value));
  script.cancel = o.cancel;
  const sv::printing::PrintCall call{cp850(o.sheet), Value(), Value(), Value("O"), Value(), nullptr,
                                     Value(o.landscape ? 2 : 1)};
  if (o.preview) return caught(o, n, [&] { sv::printing::BlattDRG(call); });
  return caught(o, n, [&] {
    sv::printing::BlattDRG(call, [&](const sv::printing::PreviewCall& p) { sv::printing::batchPreview(p, script); });
  });
}

// The page view of one request, grabbed; the request then ends without printing.
void grabSheet(const Options& o) {
  sv::printing::BatchScript script;
  for (const auto& [name, value] : o.params) script.params.emplace_back(cp850(name), cp850(value));
  const sv::printing::PrintCall call{cp850(o.sheet), Value(), Value(), Value("O"), Value(), nullptr,
                                     Value(o.landscape ? 2 : 1)};
  std::string caption;
  sv::printing::BlattDRG(call, [&](const sv::printing::PreviewCall& p) {
    sv::printing::batchPreview(p, script);
    caption = grabPreview(p, *o.grab);
  });
  if (caption.empty()) throw Stop{1, "svcli print: nothing to grab of " + o.sheet};
  std::printf("%s\n", caption.c_str());
}

bool printNotes(const Options& o) {
  std::ifstream in(o.notes, std::ios::binary);
  if (!in) throw Stop{2, "svcli print: cannot read " + o.notes};
  const Text text = Text::fromBytes(std::string(std::istreambuf_iterator<char>(in), {}));
  return caught(o, 1, [&] { sv::printing::printNotes(text); });
}

}  // namespace

int printCommand(std::vector<std::string>& args) {
  try {
    const Options o = parse(args);
    start(o);
    if (!o.notes.empty()) return printNotes(o) ? 0 : 1;
    if (o.grab) {
      toCase(o.orders.empty() ? std::nullopt : std::optional<long>(o.orders[0]));
      grabSheet(o);
      return 0;
    }
    // --keys: each typed into the window with the focus when the preview waits for input.
    std::deque<int> keys(o.keys.begin(), o.keys.end());
    if (!keys.empty())
      rt::ui::setTypist([&keys] {
        if (keys.empty()) return false;
        rt::ui::postAppEvent(rt::ui::ev::Keyboard, Value(keys.front()), {}, rt::ui::appFocus());
        keys.pop_front();
        return true;
      });
    std::vector<std::optional<long>> requests(o.orders.begin(), o.orders.end());
    if (requests.empty()) requests.push_back(std::nullopt);
    bool printed = false;
    for (std::size_t i = 0; i < requests.size(); ++i) {
      toCase(requests[i]);
      if (printSheet(o, i + 1)) printed = true;
      else std::fprintf(stderr, "svcli print: nothing printed of %s\n", o.sheet.c_str());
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
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}

}  // namespace svcli
