// The series editor: a private copy of serie in work area 18 edited in the record-editor frame,
// the marker that keeps a second editor off, and the save that replaces serie only when the new
// table is complete.
#include "invoices/serie.h"

#include <unistd.h>

#include <filesystem>

#include "cases/scratch.h"
#include "common/names.h"
#include "controls/recordlock.h"
#include "dialogs/worktable.h"
#include "invoices/artikel.h"
#include "printing/lineprint.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/db/fileio.h"
#include "rt/db/saveunit.h"
#include "rt/lang/lang.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"

namespace sv::invoices {

using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;
namespace fs = std::filesystem;

namespace {

constexpr int kSerieTable = 8;

Text dataDirectory() {
  const Value v = rt::lang::variableOrNil("cDatver");
  return v.isText() ? rt::allTrim(v.text()) : Text();
}

std::string dataPath(const Text& name) {
  return rt::sys::resolvePath(dataDirectory() + name, rt::sys::Base::Start, "SerienEingabe").string();
}

// Holds the series marker open with its exclusive lock for the editor's life. It is made locked
// under a temporary name and linked to its own, which fails when one exists: no other workstation
// ever sees it unlocked.
class SeriesMarker {
 public:
  bool acquire(const Value& oDlg1) {
    return sv::dialogs::claimMarker(
        {Text(kSerieMarker), Text("Serie wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ")}, oDlg1,
        [this](const std::string& path) { return make(path); });
  }
  ~SeriesMarker() {
    if (!file_.isOpen()) return;
    std::error_code ec;
    fs::remove(path_, ec);
    file_.close();
  }

 private:
  bool make(const std::string& path) {
    const std::string tmp = db::tempNameBeside(path);
    db::File f;
    f.create(tmp, true);
    const bool locked = f.tryLock(db::kShareByte, 1, true);
    const bool linked = locked && ::link(tmp.c_str(), path.c_str()) == 0;
    std::error_code ec;
    fs::remove(tmp, ec);
    if (!linked) return false;
    f.renamed(path);
    file_ = std::move(f);
    path_ = path;
    return true;
  }
  db::File file_;
  std::string path_;
};

// The copy's names: "se8" and "se8X" with the ten-second period of the day, or the next free
// number when a file of that name is there.
std::pair<Text, Text> copyNames(const fs::path& dir) {
  long n = static_cast<long>(rt::seconds() / 10);
  for (;; ++n) {
    const Text table = Text("se8") + rt::lTrim(rt::str(static_cast<double>(n), 10, 0));
    const Text index = Text("se8X") + rt::lTrim(rt::str(static_cast<double>(n), 10, 0));
    if (!fs::exists(dir / (table.bytes() + ".dbf")) && !fs::exists(dir / (index.bytes() + ".ntx")))
      return {table, index};
  }
}

// Replaces serie with the copy's visible lines in record order and rebuilds xserie. serie must
// be held exclusively while the new file is made; false (nothing changed) when it cannot be.
bool saveSeries(db::WorkArea& copy, const db::FileIdentity& copied) {
  const int previous = db::areas().selected();
  struct Back {
    int area;
    ~Back() { db::areas().select(area); }
  } back{previous};
  db::areas().select(kSerieTable);
  db::areas().current().close();
  for (;;) {
    if (db::useArea(false, "", db::tablePath(dataPath(Text("serie"))), "serie", false)) {
      // Another program's file put under the name since the editor copied serie: never written over.
      try {
        db::stillTheFile(copied, db::areas().current().table().path());
      } catch (const rt::Error&) {
        db::areas().current().close();
        throw;
      }
      break;
    }
    const int a = ui::confirmBox(nullptr, Text("Die Serie ist an einem anderen Arbeitsplatz geöffnet. Nochmal versuchen? Nein: die Serie wird nicht gespeichert und bleibt im Fenster."),
                                 Text("SERIE für RECHNUNG beenden."), ui::mb::YesNo, ui::mb::IconWarning);
    if (a != ui::mb::AnsYes) return false;
  }
  db::WorkArea& serie = db::areas().area(kSerieTable);
  // serie and xserie are written anew beside the old pair and replaced as one (docs/db.md).
  db::SaveUnit unit("serie");
  // Also when the write fails: serie is not kept exclusive, and the editor shows the line it
  // showed before, in its order, with what was typed.
  // The copy is only read meanwhile: the editor's entries, stored into it before, are not written
  // back again at each of its moves (a write failing there would name the copy, not serie).
  copy.suspendNotifications();
  struct Restore {
    db::WorkArea& copy;
    db::WorkArea& serie;
    int order;
    std::uint32_t recno;
    ~Restore() {
      // An error may be on its way out: a close that fails as well must not end the program.
      try {
        serie.close();
      } catch (const rt::Error&) {
      }
      copy.resumeNotifications();
      copy.ordSetFocus(order);
      copy.goTo(recno);
    }
  } restore{copy, serie, copy.ordSetFocus(0), copy.recNo()};
  copy.goTop();
  unit.replaceTable(
      serie.table().path(), [&](const std::string& fresh) { db::copyTo(copy, fresh); },
      db::SaveUnit::IndexBuild{db::indexPath(dataPath(Text("xserie"))), Text("str(zeile,2,0)")});
  unit.commit();
  sv::startup::AfterSave(Value(), "Die Serie ist gespeichert.", "konnte ihre alte Tabelle nicht geschlossen werden",
                         [&] { serie.close(); });
  return true;
}

}  // namespace

bool SerienEingabe(const Value& oDlg1) {
  const int areaBefore = db::areas().selected();
  const auto focusBefore = ui::appFocus();
  SeriesMarker marker;
  if (!marker.acquire(oDlg1)) {
    sv::dialogs::restoreFocus(focusBefore);
    return true;
  }

  rt::lang::PrivateFrame privates;
  privates.declare("bezZ1", Value(Text("bez")));
  privates.declare("bezZ2", Value(Text("bez2")));
  privates.declare("bZ1", Value(Text("b1")));
  privates.declare("bZ2", Value(Text("b2")));
  for (const char* name : {"oCB", "oASDA", "oSle0", "oSle", "cSertemp", "cXsertemp"}) privates.declare(name);
  const fs::path scratch(sv::cases::scratchDirectory().toUtf8());  // made and admitted on first use
  const auto [table, index] = copyNames(scratch);
  rt::lang::setVariable("cSertemp", Value(table));
  rt::lang::setVariable("cXsertemp", Value(index));
  const std::string copyFile = (scratch / (table.bytes() + ".dbf")).string();
  const std::string indexFile = (scratch / (index.bytes() + ".ntx")).string();

  // The copy: every visible line of serie in xserie's order.
  db::areas().select(kSerieArea);
  sv::startup::DBaufmachenOderSagen(Value(Text("serie")), Value(Text("xserie")), Value(Text("S")),
                                    Text::fromUtf8("Die Artikel-Serien werden nicht geöffnet."));
  db::WorkArea& area = db::areas().area(kSerieArea);
  if (!area.used()) {
    db::areas().select(areaBefore);
    return true;
  }
  area.goTop();
  db::copyTo(area, copyFile);
  // A series that takes no writes (damaged, held by an unfinished save) is shown, not edited.
  const bool readOnly = sv::dialogs::holdAsRead(kSerieArea, sv::controls::refusalAsRead(area.table()));
  db::FileIdentity copied = readOnly ? db::FileIdentity{} : db::beforeReplacing(area);
  area.close();
  struct Files {
    std::string table, index, standIn;
    ~Files() {
      // The copy goes either way: a close that fails must not end the program.
      sv::dialogs::releaseHold(kSerieArea);
      sv::dialogs::closeQuietly(kSerieArea);
      if (!standIn.empty()) db::copyStandsFor(standIn, {});
      std::error_code ec;
      fs::remove(table, ec);
      fs::remove(index, ec);
    }
  } files{copyFile, indexFile};
  db::useArea(false, "", copyFile, table.bytes(), false);
  files.standIn = area.table().path();
  db::copyStandsFor(files.standIn, db::tablePath(dataPath(Text("serie"))));
  area.createIndex(indexFile, "", Text("zeile"), {}, false, "SerienEingabe");
  area.goTop();

  const auto spec = articleEditorSpec(Text::fromUtf8("Eingabe/Änderung von Artikel-Serien"), kSerieArea, "oASDA",
                                      Text("s_serie"), [](const FormArgs& fa) { return SerieFF::make(fa); });
  bool lFlucht = false;
  {
    sv::dialogs::RecordEditor editor(oDlg1, spec);
    editor.run(
        Text("f1_AS.dbf"),
        [&](int key, const ui::AppEventRecord& e) {
          if (key == ui::key::Enter) {
            if (e.obj) ui::postAppEvent(ui::ev::Activate, {}, {}, std::dynamic_pointer_cast<ui::Window>(e.obj));
            return true;
          }
          if (key != ui::key::Esc) return true;
          const int a = ui::confirmBox(editor.drawingArea, Text("Änderungen speichern?"),
                                       Text("SERIE für RECHNUNG beenden."), ui::mb::YesNoCancel, ui::mb::IconQuestion);
          if (a != ui::mb::AnsYes && a != ui::mb::AnsNo) return false;
          lFlucht = a == ui::mb::AnsNo;
          editor.leave(!lFlucht);
          return false;
        },
        [&] {
          if (lFlucht || readOnly) return true;
          db::areas().select(kSerieArea);
          try {
            // The new line goes into the copy first: a write that fails there fails the save, told
            // by serie's name, and the line stays with its typing for the next F10.
            area.commit();
            if (saveSeries(area, copied)) return true;
          } catch (const rt::Error& e) {
            if (e.code() == rt::ErrorCode::Corruption) {
              // Another program's serie in place of the one copied: said, never written over.
              ui::msgBox(Text::fromUtf8("Die Serie wurde nicht gespeichert: ") + ui::errorText(e) +
                             Text::fromUtf8(" Das Eingegebene bleibt im Fenster."),
                         Text("A C H T U N G !"));
              db::areas().select(kSerieArea);
              return false;
            }
            // serie was not replaced: the editor stays with what was typed, the next Esc saves
            // again. The message names serie, not the new table written beside it. A save that
            // failed once its journal was written is completed at the next open of serie: done
            // now, the file it leaves under the name is this editor's own, not another program's.
            try {
              const std::string path = db::tablePath(dataPath(Text("serie")));
              db::meetUnfinishedSaves(path);
              copied = db::identityOf(path);
            } catch (const rt::Error&) {
            }
            try {
              db::rethrowNaming(e, db::tablePath(dataPath(Text("serie"))));
            } catch (const rt::Error& named) {
              sv::dialogs::tellNotStored(named, Text("Die Serie wurde nicht gespeichert"));
            }
          }
          db::areas().select(kSerieArea);
          return false;
        });
  }
  db::areas().select(areaBefore);
  return true;
}

bool SerieNeu(const Value& oDlg1) {
  // The line joins the copy only when typed into and left: an untouched "Neu" saves no blank line.
  if (!sv::dialogs::startNewRecord(kSerieArea)) return true;
  db::WorkArea& copy = db::areas().area(kSerieArea);
  sv::dialogs::focusFieldEntry(oDlg1, copy.fieldPos("zeile"));
  return true;
}

bool SerieEntf(const Value& oDlg1) {
  sv::dialogs::deleteShownRecord(oDlg1, kSerieArea, 0);
  return true;
}

bool SerieDruck(const Value&) {
  db::AreaGuard guard(kSerieArea);
  db::WorkArea& copy = db::areas().current();
  if (!copy.used()) return true;
  rt::lang::setVariable("nP", Value(2));
  if (!sv::printing::Drucker_anW(Value(2))) return true;
  const auto say = [](int row, int col, const Value& v) { sv::printing::Sage(Value(row), Value(col), v); };
  const auto field = [&](const char* variable, const char* fallback) {
    const Value name = rt::lang::variableOrNil(variable);
    const int pos = copy.fieldPos(name.isText() ? rt::allTrim(name.text()).bytes() : std::string(fallback));
    return pos > 0 ? copy.fieldGet(pos) : Value(Text());
  };
  const bool twoLines = rt::lang::variableOrNil("nBezZeil").isNumber() && rt::lang::getVariable("nBezZeil").num() == 2;
  const Value wg = rt::lang::variableOrNil("w_g");
  const auto heading = [&] {
    say(2, 8, Value(Text("Liste der Serien-Leistungen:")));
    say(4, 8, Value(Text("Nr  Art/Lstg Leistung                                  VK-Preis/") +
                    (wg.isText() ? wg.text() : Text())));
  };
  copy.goTop();
  heading();
  int nZei = 6;
  while (!copy.eof()) {
    // Both rows of a line stay on one page; past row 61 a new page with the heading again.
    if (nZei + (twoLines ? 1 : 0) > 61) {
      sv::printing::NeueSeite();
      heading();
      nZei = 6;
    }
    say(nZei, 6, copy.fieldGet(copy.fieldPos("zeile")));
    say(nZei, 10, copy.fieldGet(copy.fieldPos("art")));
    say(nZei, 18, field("bZ1", "b1"));
    if (twoLines) {
      ++nZei;
      say(nZei, 18, field("bZ2", "b2"));
    }
    say(nZei, 65, field("v_p", "vk_preu"));
    copy.skip(1);
    ++nZei;
  }
  sv::printing::NeueSeite();
  sv::printing::Drucker_aus();
  copy.goTop();
  copy.skip(0);
  return true;
}

void registerSerie() {
  SerieFF::registerByName();
  rt::lang::registerFunction("SerienEingabe", [](Args& a) { return Value(SerienEingabe(a[0])); });
  rt::lang::registerFunction("SerieNeu", [](Args& a) { return Value(SerieNeu(a[0])); });
  rt::lang::registerFunction("SerieEntf", [](Args& a) { return Value(SerieEntf(a[0])); });
  rt::lang::registerFunction("SerieDruck", [](Args& a) { return Value(SerieDruck(a[0])); });
  rt::lang::registerFunction("SerieSuch", [](Args& a) { return Value(SerieSuch(a[0], a[1])); });
  rt::lang::registerFunction("ZeilenSuch", [](Args& a) { return Value(ZeilenSuch(a[0], a[1])); });
}

}  // namespace sv::invoices
