/*
 * Creates an installation on disk and undoes it when a step fails with an rt::Error.
 * createInstallation first refuses a directory that already holds one, then has withTable create,
 * fill, index and close one table after another, and finally writes the text files and runs the
 * caller's fillData. The default settings are kept as one list of names and values, which feeds
 * both the new settings tables and defaultSettingsRecord, the byte form for a given layout. The
 * work area selected before is selected again on success and after such a failure.
 */
#include "startup/installation.h"

#include <fstream>
#include <system_error>

#include "rt/db/db.h"
#include "rt/sys/files.h"
#include "rt/sys/paths.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"
#include "startup/schema.h"
#include "startup/textprog.h"

namespace sv::startup {

namespace fs = std::filesystem;

namespace {

using rt::Value;

// Opens a new table of dir exclusively in a fresh work area, runs fill, and closes it.
template <class Fill>
void withTable(const fs::path& dir, const TableDef& t, Fill fill) {
  const std::string file = (dir / t.file).string();
  rt::db::createTable(file, layoutOf(t));
  rt::db::useArea(true, "DBFNTX", file, {}, false);
  rt::db::WorkArea& w = rt::db::areas().current();
  try {
    // The records go in before the indexes are built, so each index is made once over the finished
    // contents.
    fill(w);
    for (const IndexDef& ix : t.indexes)
      w.createIndex((dir / ix.file).string() + ".ntx", ix.tag ? ix.tag : "", rt::Text(ix.key), {}, false);
    w.commit();
  } catch (...) {
    // The table is closed before the error travels on, so that the work area is free and no open
    // file is in the way when createInstallation deletes the directory.
    w.close();
    throw;
  }
  w.close();
}

// The field has to exist in the table: its position is passed on without a check.
void put(rt::db::WorkArea& w, const char* name, const Value& v) { w.fieldPut(w.fieldPos(name), v); }

void settingsRecord(rt::db::WorkArea& w) {
  w.append();
  for (const auto& [name, v] : defaultSettings()) put(w, name, v);
}

void printerRecords(rt::db::WorkArea& w) {
  // Slots 1 to 7 live in these fields, the same text for HP and Epson.
  const char* hp[] = {"hpnorm", "hp12p", "hp14p", "hpres1", "hpres2", "hpres3", "hpres4"};
  // Both lists run in slot order: hp[i] and ep[i] receive the same default slot, so an entry moved
  // in one has to move in the other.
  const char* ep[] = {"epnorm", "ep12p", "ep14p", "epres1", "epres2", "epres3", "epres4"};
  for (int r = 0; r < 2; ++r) {
    w.append();
    for (int i = 0; i < 7; ++i) {
      put(w, hp[i], Value(defaultFontSlots()[static_cast<std::size_t>(i)]));
      put(w, ep[i], Value(defaultFontSlots()[static_cast<std::size_t>(i)]));
    }
    // The offsets are the text EUROV later cuts into groups of three characters for the printer
    // variables.
    put(w, "hpres5", Value(kDefaultOffsets));
    put(w, "epres5", Value(kDefaultOffsets));
  }
}

// The folder the letters' file dialog opens in, with one text block to start from (UTF-8, as a
// text editor of the desktop saves it).
void writeTextBlocks(const fs::path& data) {
  const fs::path folder = data / "Textbausteine";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path sample = folder / "Unterlagen.txt";
  std::ofstream out(sample, std::ios::binary);
  out << "anbei erhalten Sie die Sterbeurkunde und die Versicherungsunterlagen des Verstorbenen.\n"
         "Wir bitten Sie, die Versicherungssumme nach Prüfung auf das unten genannte Konto zu "
         "überweisen.\n\nMit freundlichen Grüßen\n";
  // This one check covers the folder, the opening and the writing: if an earlier step failed, the
  // stream is already in a failed state and flush reports it too.
  if (!out.flush())
    throw rt::Error(rt::ErrorCode::Create, "Cannot create file", "sorvanta-setup", {}, sample.string());
}

// Other contents do not matter: an existing directory is accepted as long as it has neither a
// settings table nor a data directory.
bool holdsInstallation(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return false;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (rt::namesEqual(name, "mwstdat.dbf")) return true;
    // kDataDirectory ends in a slash, so one is added to the name before the comparison.
    if (e.is_directory() && rt::namesEqual(name + "/", kDataDirectory)) return true;
  }
  return false;
}

}  // namespace

// Built at the first call and kept for the life of the program, so the reference stays valid. A
// name added here must exist in the settings table, because settingsRecord writes each entry
// unconditionally.
const std::vector<std::pair<const char*, Value>>& defaultSettings() {
  static const std::vector<std::pair<const char*, Value>> record{
      {"system", Value("1")},
      {"netver", Value(kDataDirectory)},
      {"datver", Value(kDataDirectory)},
      // Data sets not configured yet stay in data set 1 when a program text switches to them.
      {"netver2", Value(kDataDirectory)},
      {"netver3", Value(kDataDirectory)},
      {"netver4", Value(kDataDirectory)},
      {"schl_voll", Value(19)},
      {"schl_halb", Value(7)},
      {"faktor", Value(1.95583)},
      {"dmeu", Value("E")},
      {"loc_or_net", Value("L")},
      {"f10", Value("LPTA")},
      {"f11", Value("HP")},
      {"drucker", Value("")},
      {"textprog", Value(sv::startup::kDefaultTextProgram)},
      {"comcom", Value("/bin/sh")},
      {"pubauf", Value("")},
      {"firma1", Value("Bestattungen Ombra")},
      {"firma2", Value("Velmingen")},
      {"stadt", Value("Velmingen")},
      {"f08", Value("00000")},
      {"f09", Value("W1111")},
      {"nextre", Value(1)},
      {"f12", Value("00000")},
      {"f14", Value("12,10")},
  };
  return record;
}

// Starts from a blank record and encodes each value at its field's offset, so fields without a
// default stay blank.
std::string defaultSettingsRecord(const rt::db::Layout& l) {
  std::string rec = l.blankRecord();
  for (const auto& [name, v] : defaultSettings()) {
    const int i = l.find(name);
    if (i < 0) continue;
    try {
      rt::db::encodeField(l.at(i), v, rec.data() + l.at(i).offset);
    } catch (const rt::Error&) {
      // Left blank.
    }
  }
  return rec;
}

// Reports failures as a result with ok false; an exception other than rt::Error passes through to
// the caller without the clean-up below.
InstallResult createInstallation(const fs::path& dirIn, const std::function<void(const fs::path&)>& fillData) {
  std::error_code ec;
  const fs::path dir = fs::absolute(dirIn, ec).lexically_normal();
  if (ec) return {false, "Verzeichnis nicht lesbar: " + dirIn.string()};
  if (holdsInstallation(dir))
    return {false, "In " + dir.string() + " gibt es schon eine Installation; nichts wurde verändert."};
  // parent_path takes off the trailing slash: "daten/" becomes "daten".
  const fs::path data = dir / fs::path(kDataDirectory).parent_path();
  // Asked before anything is created, because the clean-up may remove the start directory only if
  // it was made here.
  const bool dirWasThere = fs::exists(dir, ec);
  fs::create_directories(data, ec);
  if (ec) return {false, "Verzeichnis kann nicht angelegt werden: " + data.string() + " (" + ec.message() + ")"};

  rt::sys::registerDataDirectory(rt::Text::fromUtf8(dir.string()));
  rt::sys::registerDataDirectory(rt::Text::fromUtf8(data.string()));
  const int previousArea = rt::db::areas().selected();
  try {
    // The same record goes into both settings tables: the one in the start directory names the
    // data directory, the other lies in it.
    withTable(dir, settingsTable(), settingsRecord);
    withTable(data, settingsTable(), settingsRecord);
    for (const TableDef& t : businessTables())
      withTable(data, t, [&t](rt::db::WorkArea& w) {
        // Both cash books ship the standard text the batch transfer of invoices books under.
        if (std::string_view(t.file) != "kbtext" && std::string_view(t.file) != "ogtext") return;
        w.append();
        put(w, "txnr", Value("10"));
        put(w, "tx", Value("Barvorlage"));
      });
    withTable(data, helpTipTable(), [](rt::db::WorkArea&) {});
    withTable(data, exportTable(), [](rt::db::WorkArea&) {});
    withTable(data, printerTable(), printerRecords);
    writeTextBlocks(data);
    for (const char* notes : operatingNotesFiles())
      rt::sys::writeTextFile(rt::Text::fromUtf8((data / notes).string()), rt::Text());
    if (fillData) {
      const rt::Value before =
          rt::sys::set(rt::sys::Setting::Default, rt::Value(rt::Text::fromUtf8(data.string() + "/")));
      // The default directory is put back on both ways out; the error then goes on to the outer
      // handler, which removes the installation.
      try {
        fillData(data);
      } catch (...) {
        rt::sys::set(rt::sys::Setting::Default, before);
        throw;
      }
      rt::sys::set(rt::sys::Setting::Default, before);
    }
  } catch (const rt::Error& e) {
    rt::db::areas().select(previousArea);
    // Nothing of a half-made installation stays: it would be refused as existing next time.
    fs::remove_all(data, ec);
    // holdsInstallation has ruled out that this table or the data directory existed before, so
    // what is deleted here was made by this call.
    fs::remove(dir / "mwstdat.dbf", ec);
    // remove takes away a directory only when it is empty, and a failure lands in ec, so the
    // message still reports the original error.
    if (!dirWasThere) fs::remove(dir, ec);
    return {false, std::string("Installation abgebrochen: ") + e.what()};
  }
  rt::db::areas().select(previousArea);
  return {true, "Neue Installation in " + dir.string() + " (Daten in " + data.string() + ")"};
}

}  // namespace sv::startup
