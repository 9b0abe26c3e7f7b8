// The settings editors: the settings table mwstdat, the printer-port record of drubef and the
// tool tips, each on the runtime's record editor inside form management.
#include "cases/terminshared.h"
#include "descriptions/formmgmt.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/recordeditor.h"
#include "rt/sys/process.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"
#include "startup/textprog.h"

namespace sv::descriptions {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

namespace {

constexpr int kSettingsArea = 23, kTipArea = 24;

// A table held elsewhere and not waited for leaves the area empty: the editor is not shown.
void open(const char* table) {
  sv::startup::DBaufmachenOderZurueck(Value(Text(table)), Value(), Value(Text("S")));
}

// The record editor over the selected area, a child of oDlg1's last child window, until the
// user closes it. The user's next input is left for whoever reads it. Answers what the user typed
// into the entry of field `userField` (see RecordEditor::typedByUser).
std::optional<Text> edit(const Value& oDlg1, const char* variable, int userField = 0) {
  auto w = oDlg1.as<ui::Window>();
  ui::WindowPtr parent = w;
  if (w && !w->childList().empty()) parent = w->childList().back();
  rt::lang::PrivateFrame privates;
  auto editor = std::make_shared<ui::RecordEditor>(parent);
  privates.declare(variable, Value(rt::ObjectPtr(editor)));
  editor->display();
  std::optional<Text> typed = editor->typedByUser(userField);
  editor->hide();
  editor->destroy();
  return typed;
}

// The tips opened shared in the selected area, also in local operation: the tool-tip thread holds
// them open the whole time. A refused open is said, never the retry question whose No would end
// the program from inside form management.
bool openTipsShared(const Value& oDlg1) {
  try {
    rt::lang::ErrorsToCaller quiet;
    if (db::useArea(false, "", "hilfetip", "", true)) return true;
  } catch (const rt::Error&) {
  }
  Args say{Value(Text::fromUtf8("hilfetip ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz).")),
           Value(), oDlg1};
  rt::lang::callFunction("ModalFen", say);
  return false;
}

// The settings table shows the text program letters go to, whatever a program text wrote there;
// answers what it shows. Nothing without the field.
std::optional<Text> showChosenTextProgram(db::WorkArea& settings) {
  const int pos = settings.fieldPos("textprog");
  if (pos <= 0 || settings.eof()) return std::nullopt;
  const Text chosen = sv::startup::chosenTextProgram();
  if (!settings.table().refusal() && rt::allTrim(settings.fieldGet(pos).text()).bytes() != chosen.bytes() &&
      settings.rlock(settings.recNo(), true)) {
    settings.fieldPut(pos, Value(chosen));
    settings.unlock(settings.recNo());
  }
  return chosen;
}

// What the user typed into the entry "textprog" becomes the text program, unless it is an
// interpreter, which would run a letter's lines as commands. Anything else that changed the field
// (keys or data a program text gave the entry, another program writing the record) chooses
// nothing: the choice stays and the table shows it.
void takeTypedTextProgram(db::WorkArea& settings, const Text& shown, const std::optional<Text>& entry,
                          const Value& oDlg1) {
  const int pos = settings.fieldPos("textprog");
  const Text typed = entry ? rt::allTrim(*entry) : shown;
  Text refusal;
  if (typed.bytes() == shown.bytes()) {
  } else if (const auto judged = typed.empty() ? rt::sys::ProgramJudgement::Usable : rt::sys::judgeProgram(typed.toUtf8());
             judged == rt::sys::ProgramJudgement::RunsFiles) {
    refusal = Text("Das Programm ; ") + typed + Text(" ; führt Dateien als Befehle aus ; und wird nicht als Textprogramm verwendet.");
  } else if (judged == rt::sys::ProgramJudgement::WithinReach) {
    refusal = Text("Das Programm ; ") + typed +
              Text(" ; liegt in einem Verzeichnis, in das Programmtexte schreiben können, ; und wird nicht als Textprogramm verwendet.");
  } else {
    try {
      sv::startup::chooseTextProgram(typed);
      return;
    } catch (const rt::Error& e) {
      refusal = Text("Das Textprogramm ; ") + typed + Text(" ; kann nicht gespeichert werden. ; ") + Text::fromUtf8(e.filename());
    }
  }
  if (!refusal.empty()) sv::startup::ModalFen(Value(refusal), Value(Text("Textprogramm")), oDlg1);
  settings.skip(0);
  // Settings that take no writes were told so by the editor: the choice above is kept all the same.
  if (settings.table().refusal() || settings.eof()) return;
  if (rt::allTrim(settings.fieldGet(pos).text()).bytes() != shown.bytes() && settings.rlock(settings.recNo(), true)) {
    settings.fieldPut(pos, Value(shown));
    settings.unlock(settings.recNo());
  }
}

void redraw(const Value& oDlg1) {
  if (auto w = oDlg1.as<ui::Window>(); w && w->isCreated() && !w->isDestroyed()) w->invalidateRect();
}

}  // namespace

void FVParam(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  const Value firm = rt::lang::variableOrNil("cFirma");
  if (db::areas().area(kSettingsArea).used()) return;
  db::areas().select(kSettingsArea);
  open("mwstdat");
  if (!db::areas().current().used()) {
    // Nothing was edited, so nothing is read again: the re-read's open would ask once more, and its
    // No would end the program from inside form management.
    db::areas().select(areaBefore);
    redraw(oDlg1);
    return;
  }
  {
    db::WorkArea& settings = db::areas().current();
    const std::optional<Text> shown = showChosenTextProgram(settings);
    const std::optional<Text> typed = edit(oDlg1, "appParam", settings.fieldPos("textprog"));
    if (shown) takeTypedTextProgram(settings, *shown, typed, oDlg1);
  }
  db::areas().area(kSettingsArea).close();
  db::areas().area(kPrinterArea).close();
  Args reread{Value(true)};
  rt::lang::callFunction("EUROV", reread);
  db::areas().select(kPrinterArea);
  open("drubef");
  if (db::areas().current().used()) db::areas().current().goBottom();
  db::areas().select(areaBefore);
  rt::lang::setVariable("cFirma", firm);
  redraw(oDlg1);
}

void FVParam2(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  db::WorkArea& codes = db::areas().area(kPrinterArea);
  if (!codes.used() || codes.recNo() == 1) return;
  db::areas().select(kPrinterArea);
  codes.goTop();
  edit(oDlg1, "appParam2");
  codes.goBottom();
  db::areas().select(areaBefore);
  redraw(oDlg1);
}

void HilfeTip(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  db::areas().select(kTipArea);
  db::WorkArea& tips = db::areas().current();
  if (openTipsShared(oDlg1)) {
    // The index is kept current while the tips are edited, in their stored order.
    tips.ordListAdd(db::indexPath("xHTip"));
    tips.ordSetFocus(0);
    tips.goTop();
    edit(oDlg1, "appParam2");
  }
  db::areas().area(kTipArea).close();
  db::areas().select(areaBefore);
  redraw(oDlg1);
}

}  // namespace sv::descriptions
