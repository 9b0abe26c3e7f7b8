#include "dialogs/worktable.h"

#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/value/functions.h"

namespace sv::dialogs {

using rt::Text;
using rt::Value;

namespace {

Text dataDirectory() {
  return rt::lang::variableExists("cDatver") ? rt::trim(rt::lang::getVariable("cDatver").text()) : Text();
}

// The message window lives in the start-up layer above this one: reached by name.
bool retryWanted(const Text& text, const Value& oDlg1) {
  rt::Args a{Value(text), Value("A C H T U N G !"), oDlg1};
  return !(rt::lang::callFunction("ModalFen", a).text() == Text("ESC"));
}

}  // namespace

bool waitForWorkTable(const Text& name, const Text& text, const Value& oDlg1) {
  const Text file = dataDirectory() + name + Text(".dbf");
  const auto erase = [&] { rt::db::eraseFile(rt::sys::resolvePath(file, rt::sys::Base::Start, "FErase").string()); };
  // A marker nobody holds open was left by a program that ended without closing its window (killed,
  // a power cut): it goes without a question. One that a running program holds cannot be erased.
  erase();
  while (rt::sys::fileExists(file)) {
    if (!retryWanted(text, oDlg1)) return false;
    erase();
  }
  return true;
}

bool claimWorkTable(const Text& name, const Text& text, const Value& oDlg1, const std::function<bool()>& create) {
  for (;;) {
    if (!waitForWorkTable(name, text, oDlg1)) return false;
    if (create()) return true;
  }
}

void dropWorkTable(int area) {
  rt::db::WorkArea& work = rt::db::areas().area(area);
  if (!work.used()) return;
  const std::string file = work.table().path();
  try {
    work.close();
  } catch (const rt::Error&) {
  }
  rt::db::eraseFile(file);
}

}  // namespace sv::dialogs
