// svcli eval --home DIR [--edition NAME] [--printing] TEXT...: the program's start in the start
// directory DIR (MAIN, with every function registered as the program registers it) as the edition
// NAME, then, in place of the case window, the texts in order with work area 1 selected; each
// result on its own line as rtcli eval prints it. --printing declares a private xR around the
// texts, as BlattDruck does while a sheet prints (invoice numbers are drawn). The
// texts see a private oCB: the drawing area of a hidden OZDialog whose cargo is the dialog, so
// that entry functions have their caller. With a display the dialogs they open are shown; without
// one they run offscreen and message boxes go to stderr.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/sys/paths.h"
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

constexpr const char* kUsage = "usage: svcli eval --home DIR [--edition NAME] [--printing] TEXT...\n";

// Boxes on stderr, answered No, Cancel or OK: nothing is confirmed that nobody saw.
class StderrBoxes : public rt::ui::BoxService {
 public:
  int ask(const rt::ui::BoxRequest& r) override {
    std::fprintf(stderr, "%s: %s\n", r.title.toUtf8().c_str(), r.text.toUtf8().c_str());
    using namespace rt::ui::mb;
    if (r.kind == rt::ui::BoxRequest::Error) return ErrCancel;
    if (r.kind == rt::ui::BoxRequest::Alert) return static_cast<int>(r.captions.size());
    switch (r.buttons) {
      case YesNo: return AnsNo;
      case YesNoCancel:
      case OkCancel:
      case RetryCancel: return AnsCancel;
      case AbortRetryIgnore: return AnsAbort;
      default: return AnsOk;
    }
  }
};

struct Run {
  std::vector<Text> texts;
  bool printing = false;
  bool failed = false;
};

// What runs in place of the case window.
void evaluateTexts(Run& run) {
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  if (run.printing) privates.declare("xR");
  sv::dialogs::OZDialog::Init init;
  init.pos = rt::ui::Point{0, 0};
  init.size = rt::ui::Size{200, 100};
  init.visible = false;
  auto host = sv::dialogs::OZDialog::make(std::move(init));
  host->create();
  auto da = host->drawingArea();
  da->cargo = Value(rt::ObjectPtr(host));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));
  for (const Text& text : run.texts) {
    rt::db::areas().select(1);
    try {
      const std::string out = rt::lang::displayValue(rt::lang::evaluate(text));
      std::fwrite(out.data(), 1, out.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
      run.failed = true;
      break;
    }
  }
  host->destroy();
}

}  // namespace

int runInProgram(const char* tool, const std::string& home, const std::optional<Text>& edition,
                 const std::function<bool()>& inCaseWindow) {
  std::error_code ec;
  const fs::path dir = fs::absolute(home, ec);
  if (ec || !fs::is_directory(dir)) {
    std::fprintf(stderr, "svcli %s: no directory %s\n", tool, home.c_str());
    return 1;
  }
  const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  if (!display) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_LOGGING_RULES", "default.warning=false;qt.qpa.*=false", 0);
  }
  rt::ui::ensureApplication();
  if (!display) rt::ui::setBoxService(std::make_shared<StderrBoxes>());
  rt::sys::setStartDirectory(dir);
  if (edition) rt::sys::setEditionName(*edition);
  // The runtime's own settings, as MAIN finds them at a program start (MAIN makes its own).
  sv::app::registerAll();
  sv::startup::knowOwnTables();
  // An error ends the tool with its description rather than a dialog.
  rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
  bool failed = false;
  rt::lang::registerFunction("bestp", [&](rt::Args&) {
    rt::db::areas().select(1);
    failed = !inCaseWindow();
    return Value();
  });
  int code = 0;
  try {
    sv::startup::MAIN();
  } catch (const rt::sys::QuitRequest& q) {
    code = q.code;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
    code = 1;
  }
  rt::sys::runExitProcedures([&code](const rt::Error& e) {
    std::fprintf(stderr, "%s\n", rt::lang::describeError(e).c_str());
    code = 1;
  });
  return failed ? 1 : code;
}

bool takeEdition(const char* tool, const std::string& arg, std::optional<Text>& edition) {
  Text name;
  if (!Text::tryFromUtf8(arg, name) || name.empty()) {
    std::fprintf(stderr, "svcli %s: no edition name: %s\n", tool, arg.c_str());
    return false;
  }
  edition = rt::upper(name);
  return true;
}

int evalCommand(std::vector<std::string>& args) {
  std::string home;
  std::optional<Text> edition;
  Run run;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--home" && i + 1 < args.size() && home.empty()) {
      home = args[++i];
      continue;
    }
    if (args[i] == "--edition" && i + 1 < args.size() && !edition) {
      if (!takeEdition("eval", args[++i], edition)) return 2;
      continue;
    }
    if (args[i] == "--printing" && !run.printing) {
      run.printing = true;
      continue;
    }
    Text t;
    if (!Text::tryFromUtf8(args[i], t)) {
      std::fprintf(stderr, "svcli eval: character not in code page 850: %s\n", args[i].c_str());
      return 2;
    }
    run.texts.push_back(t);
  }
  if (home.empty() || run.texts.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return runInProgram("eval", home, edition, [&run] {
    evaluateTexts(run);
    return !run.failed;
  });
}

}  // namespace svcli
