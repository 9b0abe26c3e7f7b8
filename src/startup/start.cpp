// Program start and exit, the entry stubs and the registration of this subsystem's functions.

#include <filesystem>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/lang/lang.h"
#include "rt/sys/clock.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/ui/boxes.h"
#include "rt/ui/errors.h"
#include "rt/value/functions.h"
#include "rt/value/settings.h"
#include "startup/access.h"
#include "startup/installation.h"
#include "startup/ombra_mainx.h"
#include "startup/rundoswin.h"
#include "startup/schema.h"
#include "startup/startup.h"
#include "startup/texthelpers.h"

namespace sv::startup {

namespace {

using rt::Value;

constexpr const char* kFirm = "Bestattungen Ombra  -  Velmingen";
constexpr const char* kTitle = "Sorvanta  -  Bestattungen Ombra  -  Velmingen";

void runtimeSettings() {
  using rt::sys::Setting;
  rt::sys::set(Setting::Bell, Value(false));
  rt::sys::set(Setting::Confirm, Value(false));
  rt::sys::set(Setting::Deleted, Value(true));
  rt::sys::set(Setting::Exclusive, Value(!access::beginsWith(rt::lang::getVariable("cLon"), "N")));
  rt::sys::set(Setting::Epoch, Value(rt::year(rt::sys::localNow().date) - 98));
  rt::sys::set(Setting::DateFormat, Value("dd.mm.yyyy"));
  rt::sys::set(Setting::Century, Value(true));
}

bool gExitRegistered = false;

// Every open work area is committed and closed at the end, however the program ends. A table
// that cannot be written goes to the error handler and keeps the others from nothing.
void exitProcedure() {
  gExitRegistered = false;
  for (int n = 1; n <= rt::db::WorkAreas::kMaxArea; ++n) {
    rt::db::WorkArea* a = rt::db::areas().find(n);
    if (!a || !a->used()) continue;
    try {
      a->close();  // commits first
    } catch (rt::Error& e) {
      try {
        rt::lang::handleError(e);
      } catch (const rt::sys::QuitRequest&) {
        // The program is ending already.
      }
    }
  }
  rt::db::areas().closeAll();
}

Value arg(rt::Args& a, std::size_t i) { return a[i]; }

}  // namespace

void setUpEngines() {
  if (rt::db::engineCount() >= 6) return;
  rt::db::buildEngine("SDFNTX", "SDFDBE", "NTXDBE");
  rt::db::setDefaultEngine("SDFNTX");
  rt::db::setEngineExtension("SDFNTX", true, "TOZ");
  rt::db::setEngineExtension("SDFNTX", false, "XOZ");
  rt::db::setDefaultEngine("DBFNTX");
  rt::db::setEngineExtension("DBFNTX", false, "NTX");
}

void AppSys() {}

void knowOwnTables() {
  // A table of ours emptied or cut inside its header is asked about like any damaged one.
  rt::db::setKnownLayouts([](const std::string& path) -> std::optional<rt::db::Layout> {
    const TableDef* t = findTable(std::filesystem::path(path).stem().string());
    if (!t) return std::nullopt;
    return layoutOf(*t);
  });
  // The settings are one record nothing goes on without: found without it, the user is asked
  // before the installation's is written in.
  rt::db::setSoleRecords([](const std::string& path, const rt::db::Layout& l) -> std::optional<rt::db::SoleRecord> {
    if (!rt::namesEqual(std::filesystem::path(path).filename().string(), "mwstdat.dbf")) return std::nullopt;
    // After Nein the program reads in place of the missing record what it read from the table
    // before in this run, else the installation's record (settingsRecordNeeded).
    return rt::db::SoleRecord{
        defaultSettingsRecord(l), "den Einstellungen einer neuen Installation",
        settingsReadBefore(path, static_cast<std::size_t>(l.recordLength()))
            ? "bis dahin arbeitet das Programm mit den Einstellungen, die es zuletzt aus ihr gelesen hat"
            : "bis dahin arbeitet das Programm mit den Einstellungen einer neuen Installation, also auch im "
              "Einzelplatzbetrieb"};
  });
}

int runProgram() {
  bool ending = false;
  knowOwnTables();
  rt::ui::setShutdown([&ending](int code) {
    if (!ending) rt::sys::quit(code);
  });
  int code = 0;
  // An error that escapes goes to the error handler once (log, then dialog); whatever the user
  // answers, the program then ends in order.
  auto failed = [&code](rt::Error& e) {
    code = 1;
    try {
      if (!e.handled) rt::lang::handleError(e);
      rt::ui::reportError(e);
    } catch (const rt::sys::QuitRequest& q) {
      if (q.code != 0) code = q.code;
    } catch (...) {
      // A failing dialog must not keep the program from ending in order.
    }
  };
  try {
    AppSys();
    MAIN();
  } catch (const rt::sys::QuitRequest& q) {
    code = q.code;
  } catch (rt::Error& e) {
    failed(e);
  } catch (const std::exception& x) {
    rt::Error e(rt::ErrorCode::Generic, x.what());
    failed(e);
  } catch (...) {
    rt::Error e(rt::ErrorCode::Generic, "unknown exception");
    failed(e);
  }
  ending = true;
  const int reportedBefore = rt::ui::reportedErrorCount();
  rt::sys::runExitProcedures([&code](const rt::Error& e) {
    try {
      rt::ui::reportError(e);
    } catch (const rt::sys::QuitRequest& q) {
      if (q.code != 0) code = q.code;
    } catch (...) {
    }
  });
  if (code == 0 && rt::ui::reportedErrorCount() > reportedBefore) code = 1;
  rt::ui::setShutdown(nullptr);
  // A new installation made after the run writes its settings' record unasked.
  rt::db::setSoleRecords(nullptr);
  return code;
}

void MAIN() {
  if (!gExitRegistered) {
    rt::sys::addExitProcedure(exitProcedure);
    gExitRegistered = true;
  }
  setUpEngines();
  // An index found damaged while the program runs is built anew with the key it is made with here,
  // also when its header is lost.
  for (const MaintainedTable& t : maintainedTables())
    for (const IndexDef& ix : t.indexes) rt::db::knowIndexKey(ix.file, rt::Text(ix.key), ix.tag ? ix.tag : "");
  for (const IndexDef& ix : helpTipTable().indexes)
    rt::db::knowIndexKey(ix.file, rt::Text(ix.key), ix.tag ? ix.tag : "");
  {
    // Desks switched on at the same moment: one start's pack is waited out by the other; a start
    // right after a crash finds the dead program's locks gone a moment later.
    const QuietWait starting(5.0);
    DatVerUm();
    DecPublic();
    // In network operation another workstation may be rebuilding a shared table's indexes.
    const QuietWait shared(access::beginsWith(rt::lang::variableOrNil("cLon"), "N") ? kOtherDeskHold : 5.0);
    RecoverSaves();
    maintainAtStart([] {
      INEUx();
      rebuildHelpTipIndex();
    });
    runtimeSettings();
    DATEI("1111111");
  }
  access::select(1);
  access::call("bestp", {Value(kTitle)});
}

// The program can do without tool tips: after a failed open or index build that the user has
// seen, the start goes on.
void rebuildHelpTipIndex() {
  const IndexDef& ix = helpTipTable().indexes.front();
  // In network operation the tips of a running workstation stay as they are (as the maintenance
  // leaves the tables that another workstation holds).
  if (access::beginsWith(rt::lang::variableOrNil("cLon"), "N")) {
    if (!access::openIfFree("HilfeTip")) return;
  } else if (!access::open("HilfeTip", Value(), "S")) {
    return;
  }
  try {
    access::buildIndex(ix.file, ix.tag, ix.key);
  } catch (rt::Error& e) {
    access::closeArea();
    if (!rt::lang::handleError(e)) throw;
    return;
  }
  access::closeArea();
}

void DecPublic() {
  rt::lang::declarePublic("NurWindows");
  rt::lang::declarePublic("upfehl", Value(0));
  rt::lang::declarePublic("vnetz");
  rt::lang::declarePublic("schalt", Value(" "));
  rt::lang::declarePublic("vara", Value(".F."));
  EUROV();
  rt::lang::setVariable("cFirma", Value(kFirm));
}

int AppQuit(const Value& oDlg) {
  const Value owner = rt::lang::variableOrNil("oCB");
  const int answer = static_cast<int>(
      access::call("ConfirmBox", {owner, Value("Bestätigen mit J?"), Value("Programm sofort beenden."),
                                  Value(3), Value(32)})
          .num());
  bool heldElsewhere = false;
  bool failed = false;
  if (oDlg.isObject()) {
    rt::Args none;
    const rt::ObjectPtr dlg = oDlg.object();
    const Value written = dlg->callMethod("writeData", none);
    const auto said = [&dlg](const char* what) { return dlg->hasMember(what) && dlg->getMember(what).logical(); };
    heldElsewhere = written.isLogical() && !written.logical() && said("lockRefused") && !said("recordDeleted");
    failed = heldElsewhere && said("writeFailed");
  }
  if (answer != 6) return answer;
  // The typing could not be stored while another workstation holds the record: ending now would
  // drop it, which only the user may choose.
  if (heldElsewhere &&
      rt::ui::confirmBox(rt::ui::appWindow(),
                         rt::Text::fromUtf8(std::string(failed ? "Die Eingaben sind nicht gespeichert: sie konnten nicht "
                                                                 "geschrieben werden."
                                                               : "Die Eingaben sind nicht gespeichert: der Datensatz ist "
                                                                 "an einem anderen Arbeitsplatz gesperrt.") +
                                            "\nTrotzdem beenden? Die Eingaben gehen dann verloren. Nein: zurück zum "
                                            "Fenster, die Eingaben bleiben."),
                         rt::Text::fromUtf8("Programm beenden"), rt::ui::mb::YesNo,
                         rt::ui::mb::IconQuestion) != rt::ui::mb::AnsYes)
    return rt::ui::mb::AnsNo;

  access::select(1);
  const Value order = access::hasField("auftrnr") ? access::field("auftrnr") : Value(0);
  const rt::Text pubAuf = StrX(order, 6, 0);
  rt::lang::setVariable("cPubAuf", Value(pubAuf));
  access::select(20);
  DBaufmachenOderLassen(Value("mwstdat"), Value(), Value("E"),
                        rt::Text::fromUtf8("die zuletzt gezeigte Auftrag-Nr. wird nicht vermerkt, das Programm endet."));
  if (!access::current().used()) {
    // Held elsewhere and left so by the user: the program ends without the note.
  } else if (access::current().table().refusal()) {
    // Left damaged at the start: the last case is not noted, the program ends all the same.
  } else if (access::hasField("pubauf")) {
    access::putField("pubauf", Value(pubAuf));
  }
  access::closeAll();
  rt::sys::quit(0);
}

void DatumDifferenz(rt::Date earlier, rt::Date later, const rt::Text& cDiff) {
  // "1->alter": the field of the area before the arrow; without one, of the selected area.
  const long arrow = rt::at(rt::Text("->"), cDiff);
  int area = access::selected();
  rt::Text name = rt::allTrim(cDiff);
  if (arrow > 0) {
    const rt::Text alias = rt::allTrim(rt::left(cDiff, arrow - 1));
    const Value which = rt::isDigit(alias) ? rt::val(alias) : Value(alias);
    area = rt::lang::fieldAccess() ? rt::lang::fieldAccess()->areaOf(which) : static_cast<int>(which.num());
    name = rt::allTrim(rt::subStr(cDiff, arrow + 2));
  }
  if (area <= 0) throw rt::Error(rt::ErrorCode::Alias, "Alias does not exist", "DatumDifferenz", {Value(cDiff)});

  const Value owner = rt::lang::variableOrNil("oCB");
  rt::db::AreaGuard guard(area);
  // A birth after the death, or an age the field cannot hold, is no age: the pair is named and the
  // age is cleared (a negative age, or a file error for a too wide one, would be written; the age
  // of the dates before would contradict the new ones).
  int age = calendarAge(earlier, later);
  const int pos = access::current().fieldPos(name.toUtf8());
  const int width = pos > 0 ? access::current().field(pos).len : 0;
  const rt::Text pair = rt::dToC(earlier) + rt::Text(" und Sterbedatum ") + rt::dToC(later);
  if (!earlier.empty() && !later.empty() && earlier.jd > later.jd) {
    rt::ui::msgBox(rt::Text("Das Geburtsdatum ") + rt::dToC(earlier) + rt::Text(" liegt nach dem Sterbedatum ") +
                       rt::dToC(later) + rt::Text(". Das Alter bleibt leer."),
                   rt::Text("Alter"));
    age = 0;
  } else if (width > 0 && rt::str(static_cast<double>(age), width, 0).bytes().find('*') != std::string::npos) {
    rt::ui::msgBox(rt::Text("Geburtsdatum ") + pair + rt::Text(" ergeben ") + rt::allTrim(rt::str(Value(age))) +
                       rt::Text(" Jahre: zu viele für das Feld Alter. Das Alter bleibt leer."),
                   rt::Text("Alter"));
    age = 0;
  }
  access::call("Satzsp", {owner});
  access::putField(name.toUtf8(), Value(age));
  if (owner.isObject()) {
    rt::Args byName{Value(pos)};
    const Value entry = owner.object()->hasMethod("childFromName")
                            ? owner.object()->callMethod("childFromName", byName)
                            : Value();
    if (entry.isObject()) {
      rt::Args none;
      entry.object()->callMethod("setData", none);
    }
  }
  rt::db::WorkArea& w = access::current();
  w.unlock(w.recNo());
}


namespace {

Value stubRecord(rt::Args&) {
  rt::db::WorkArea& cur = access::current();
  const int fields = cur.used() ? cur.fieldCount() : 0;
  rt::Array out(static_cast<std::size_t>(fields));
  if (fields > 0) {
    rt::db::WorkArea& first = rt::db::areas().area(1);
    if (first.used() && first.fieldPos("auftrnr") > 0) out[0] = first.fieldGet(first.fieldPos("auftrnr"));
  }
  return Value::array(std::move(out));
}

}  // namespace

void registerFunctions() {
  using rt::lang::registerFunction;
  registerTableAccess();
  registerRunDosWin();
  registerFunction("AppSys", [](rt::Args&) { AppSys(); return Value(); });
  registerFunction("MAIN", [](rt::Args&) { MAIN(); return Value(); });
  registerFunction("DecPublic", [](rt::Args&) { DecPublic(); return Value(); });
  registerFunction("EUROV", [](rt::Args& a) { EUROV(arg(a, 0)); return Value(); });
  registerFunction("DatVerUm", [](rt::Args& a) { DatVerUm(arg(a, 0)); return Value(); });
  registerFunction("DATEI", [](rt::Args& a) { DATEI(a[0].text()); return Value(); });
  registerFunction("DateiWechsel", [](rt::Args& a) {
    DateiWechsel(static_cast<int>(a[0].num()), a[1].text(), {a[2], a[3], a[4], a[5]});
    return Value();
  });
  registerFunction("INEUx", [](rt::Args&) { INEUx(); return Value(); });
  registerFunction("AppQuit", [](rt::Args& a) { return Value(AppQuit(a[0])); });
  registerFunction("SatzGet", stubRecord);
  registerFunction("SatzDiff", stubRecord);
  for (const char* stub : {"SatzPut", "Trckng", "QZCZUS", "QZCZUSV", "QZCZUSA", "QZCZUSVV"})
    registerFunction(stub, [](rt::Args&) { return Value(true); });
  registerFunction("StrX", [](rt::Args& a) {
    return Value(StrX(a[0], static_cast<int>(a[1].num()), static_cast<int>(a[2].num())));
  });
  registerFunction("MMzuMonat", [](rt::Args& a) { return Value(MMzuMonat(a[0].date())); });
  registerFunction("ORTohnePLZ", [](rt::Args& a) { return Value(ORTohnePLZ(a[0].text())); });
  registerFunction("BUCHST", [](rt::Args& a) { return Value(BUCHST(a[0].text())); });
  registerFunction("DatumDifferenz", [](rt::Args& a) {
    DatumDifferenz(a[0].date(), a[1].date(), a[2].text());
    return Value();
  });
}

}  // namespace sv::startup
