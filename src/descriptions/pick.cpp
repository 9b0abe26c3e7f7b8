// The description pick (FilesSuch, FormSuch): the table the caller names, when s_dir lists it and
// its file exists, else the one the user picks from s_dir in "Dateien suchen"; opened in the
// caller's work area under the alias "sd" with the line-number order dFldPos.
#include <filesystem>
#include <optional>

#include "cases/listdialog.h"
#include "cases/suspension.h"
#include "cases/terminshared.h"
#include "descriptions/drawing.h"
#include "descriptions/editor.h"
#include "descriptions/files.h"
#include "descriptions/formmgmt.h"
#include "descriptions/sourceformat.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/ui/browse.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "dialogs/scale.h"

namespace sv::descriptions {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;
namespace fs = std::filesystem;

namespace {

Text utf8(const char* s) { return Text::fromUtf8(s); }

void say(const Value& oDlg1, const Text& text) {
  Args a{Value(text), Value(), oDlg1};
  rt::lang::callFunction("ModalFen", a);
}

// The directory's name column: NAME, or FIELD_NAME when the directory has one.
int nameField(db::WorkArea& dir) {
  const int f = dir.fieldPos("FIELD_NAME");
  return f ? f : dir.fieldPos("NAME");
}

Text nameAt(db::WorkArea& dir) {
  const int f = nameField(dir);
  if (!f || dir.eof()) return {};
  const Value v = dir.fieldGet(f);
  return v.isText() ? rt::rTrim(v.text()) : Text();
}

// Opens the screen description in the selected area ("sd", the default mode) with dFldPos on the
// line number; false (said why) when it cannot, the area keeping its table.
bool openPicked(const Value& oDlg1, const Text& name) {
  if (!isTableName(Half::Screens, rt::rTrim(name).bytes())) {
    say(oDlg1, Text("\"") + rt::rTrim(name) + utf8("\" ist kein Name einer Bildschirmbeschreibung."));
    return false;
  }
  const fs::path file = findFile(dataDirectory(), rt::rTrim(name).bytes() + ".dbf");
  if (file.empty()) {
    say(oDlg1, rt::rTrim(name) + utf8(" gibt es nicht."));
    return false;
  }
  db::WorkArea& wa = db::areas().current();
  const bool same = wa.used() && fs::path(wa.table().path()) == file;
  if (!same) {
    db::AreaGuard spare(db::areas().lowestFree());
    bool ok = false;
    try {
      rt::lang::ErrorsToCaller quiet;
      ok = db::useArea(false, "", file.string(), "pickprobe") && db::areas().current().fieldPos("field_pos");
    } catch (const rt::Error&) {
    }
    db::areas().current().close();
    if (!ok) {
      say(oDlg1, rt::rTrim(name) + utf8(" ist z.Zt. in Benutzung oder keine Bildschirmbeschreibung."));
      return false;
    }
  }
  const std::vector<rt::ObjectPtr> clients = wa.clients();
  try {
    rt::lang::ErrorsToCaller quiet;
    if (!db::useArea(false, "", file.string(), descriptionAlias(db::areas().selected()))) return false;
    wa.createIndex(db::indexPath("dFldPos"), "", Text("Str(field_pos,3,0)"), {}, false);
  } catch (const rt::Error& e) {
    say(oDlg1, rt::rTrim(name) + utf8(": ") + rt::ui::errorText(e));
  }
  for (const auto& c : clients) wa.registerClient(c);
  return wa.used();
}

// The directory of one pick: the work area of this program that holds it already (form management
// keeps its directory exclusive in area 17 while the editor runs), else opened shared in area 26.
// area is 0 (said why) when it cannot be read; a refused open is a message, never a retry question.
class PickDirectory {
 public:
  PickDirectory(const Value& oDlg1, const char* table) {
    const fs::path file = findFile(dataDirectory(), std::string(table) + ".dbf");
    if (file.empty()) {
      say(oDlg1, Text(table) + utf8(" gibt es nicht."));
      return;
    }
    for (int n = 1; n <= db::WorkAreas::kMaxArea; ++n) {
      db::WorkArea* a = db::areas().find(n);
      if (a && a->used() && fs::path(a->table().path()) == file) {
        area = n;
        recBefore_ = a->recNo();
        return;
      }
    }
    db::AreaGuard guard(kPickArea);
    try {
      rt::lang::ErrorsToCaller quiet;
      if (db::useArea(false, "", file.string(), "", true)) {
        area = kPickArea;
        opened_ = true;
        return;
      }
    } catch (const rt::Error&) {
    }
    say(oDlg1, Text(table) + utf8(" ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz)."));
  }
  PickDirectory(const PickDirectory&) = delete;
  PickDirectory& operator=(const PickDirectory&) = delete;
  ~PickDirectory() {
    if (!area) return;
    db::WorkArea& dir = db::areas().area(area);
    if (opened_) {
      dir.close();
    } else if (dir.used()) {
      dir.goTo(recBefore_);
      dir.skip(0);
    }
  }
  db::WorkArea& table() const { return db::areas().area(area); }
  int area = 0;

 private:
  bool opened_ = false;
  std::uint32_t recBefore_ = 0;
};

// Searches the directory from its first entry with the runtime's "=": the entry's name begins
// with the wanted name (trailing blanks removed). Leaves the directory on the entry found.
bool searchDirectory(db::WorkArea& dir, const Text& wanted) {
  const Text w = rt::rTrim(wanted);
  for (dir.goTop(); !dir.eof(); dir.skip(1)) {
    const Text n = nameAt(dir);
    if (n.size() >= w.size() && rt::left(n, static_cast<long>(w.size())) == w) return true;
  }
  return false;
}

// The pick list "Dateien suchen" over the directory's area, on the entry found or past the last
// one. True when an entry was picked; the directory then stands on it.
bool runPickList(const Value& oDlg1, int dirArea, bool found) {
  db::WorkArea& dir = db::areas().area(dirArea);
  const double s = sv::dialogs::desktopScale();
  rt::lang::PrivateFrame privates;
  privates.declare("oCB");
  sv::dialogs::OZDialog::Init init;
  init.parent = ui::appDesktop();
  init.owner = sv::cases::termin::callerOwner(oDlg1);
  init.pos = ui::Point{static_cast<int>(10 * s), static_cast<int>(30 * s)};
  init.size = ui::Size{static_cast<int>(330 * s), static_cast<int>(250 * s)};
  auto dlg = sv::dialogs::OZDialog::make(std::move(init));
  dlg->taskList = true;
  dlg->setTitle(Text("Dateien suchen"));
  dlg->maxButton = false;
  dlg->borderStyle = 10;
  dlg->create();
  auto da = dlg->drawingArea();
  da->setColorBG(Value(static_cast<double>(paletteColour(13))));
  da->cargo = Value(rt::ObjectPtr(dlg));
  rt::lang::setVariable("oCB", Value(rt::ObjectPtr(da)));
  sv::dialogs::FormArgs fa;
  fa.parent = da;
  fa.owner = dlg;
  fa.pos = Value::array({Value(330 * s), Value(0)});
  fa.size = Value::array({Value(440 * s), Value(475 * s)});
  fa.nBz = sv::cases::termin::publicNumber("nBz", 25 * s);
  fa.desc = Text("s_files");
  fa.from = 300;
  fa.to = 399;
  fa.area = dirArea;
  auto form = FilesFF::make(fa);
  form->create(fa);
  std::shared_ptr<ui::Browse> browse;
  if (form->BrowseFeld.isArray() && !form->BrowseFeld.arr().empty()) browse = form->BrowseFeld.arr()[0].as<ui::Browse>();
  bool picked = false;
  if (browse) {
    if (!found) dir.goBottom(), dir.skip(1);
    browse->refreshAll();
    picked = sv::cases::runListDialog(dlg, browse);
  } else {
    dlg->destroy();
  }
  form->destroy();
  return picked && !dir.eof();
}

}  // namespace

std::optional<Text> pickFromDirectory(const Value& oDlg1, const char* directory, const Text& startAt) {
  const auto focusBefore = ui::appFocus();
  const int areaBefore = db::areas().selected();
  std::optional<Text> chosen;
  {
    PickDirectory dir(oDlg1, directory);
    if (dir.area) {
      const bool found = !rt::rTrim(startAt).empty() && searchDirectory(dir.table(), startAt);
      if (runPickList(oDlg1, dir.area, found)) chosen = nameAt(dir.table());
    }
  }
  db::areas().select(areaBefore);
  sv::cases::termin::restoreFocus(focusBefore);
  return chosen;
}

Text FilesSuch(const Value& oDlg1, const Value& cDateiIn) {
  const Text given = cDateiIn.isText() ? cDateiIn.text() : Text();
  // In the editor the pick goes into its work copy, from the directory of the editor's kind.
  if (auto inEditor = pickIntoEditor(oDlg1)) return *inEditor;
  const int callerArea = db::areas().selected();
  const auto focusBefore = ui::appFocus();
  db::WorkArea& caller = db::areas().current();
  const std::uint32_t recBefore = caller.used() ? caller.recNo() : 0;
  auto held = std::make_unique<sv::cases::NotifySuspension>(callerArea);
  auto done = [&](const Text& result) {
    held.reset();
    db::areas().select(callerArea);
    db::WorkArea& wa = db::areas().current();
    if (wa.used()) wa.skip(0);
    sv::cases::termin::restoreFocus(focusBefore);
    return result;
  };

  Text chosen;
  bool picked = false;
  {
    PickDirectory dir(oDlg1, "s_dir");
    if (!dir.area) return done(given);
    const bool found = searchDirectory(dir.table(), given);
    // The direct way: the file of exactly the given name (blanks and all) and a listed entry.
    if (found && !findFile(dataDirectory(), given.bytes() + ".dbf").empty()) {
      chosen = given;
    } else {
      picked = runPickList(oDlg1, dir.area, found);
      if (picked) chosen = nameAt(dir.table());
    }
  }
  db::areas().select(callerArea);
  if (chosen.empty()) {
    if (caller.used() && recBefore) caller.goTo(recBefore);
    return done(given);
  }
  if (!openPicked(oDlg1, chosen)) {
    if (caller.used() && recBefore) caller.goTo(recBefore);
    return done(given);
  }
  db::WorkArea& wa = db::areas().current();
  if (!picked) {
    wa.goBottom();
  } else if (wa.ordCount() > 0) {
    wa.ordSetFocus(1);
  }
  return done(chosen);
}

}  // namespace sv::descriptions
