// Database benchmark: the start-up maintenance (pack and re-index) of a synthetic case table of
// 100,000 records of about 1 KB with four indexes and 1,000,000 order lines with one index, side
// by side with the same rows in SQLite (DELETE + VACUUM + CREATE INDEX) and a plain copy of the
// files (the disk's bound); then 100,000 random seeks on the order-number index.
//   bench_db [DIR] [--small]     (DIR defaults to a new directory under /tmp)
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"

namespace {

using Clock = std::chrono::steady_clock;
// Seconds of wall time since t. The clock is monotonic, so a change of the system time during a
// run can't bend a result.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
// CPU time of the process: on a loaded machine the wall times swing, this much less.
double cpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  // The clock adds up the time of all threads of the process, so work spread over threads can give
  // more CPU seconds than wall seconds.
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// main() picks from this list with rng() % 24 and from kStreets with rng() % 10; a list that gets
// shorter needs the smaller number there, or the pick reads past its end.
const char* kSurnames[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker",
                           "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf",
                           "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann"};
const char* kStreets[] = {"Hauptstraße", "Bahnhofstraße", "Gartenweg", "Lindenallee", "Kirchplatz", "Am Markt",
                          "Schulstraße", "Bergstraße", "Mühlenweg", "Birkenweg"};

struct Spec {
  std::string name;
  rt::db::Layout layout;
  long rows;
};

// Cuts or fills with blanks to exactly n bytes: pad("Koch", 6) gives "Koch" and two blanks. It
// counts bytes, so text with umlauts goes through rt::cp first; a UTF-8 "ü" would take two places
// and could be cut in half.
std::string pad(const std::string& s, size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}
// The result has to be exactly w characters wide: the fields of a record are simply strung
// together, and writeTable aborts on a record of the wrong length.
std::string num(double v, int w, int d) { return rt::db::formatNumber(v, w, d); }

// Writes the table's bytes in one go (setup, not measured): every 20th record marked deleted.
void writeTable(const std::string& path, const rt::db::Layout& layout, long rows,
                const std::function<std::string(long)>& makeRecord) {
  // Lets the runtime write a valid header for an empty table, which is then read back, given the
  // real record count and written again in front of the records.
  rt::db::DbfTable::create(path, layout);
  std::string head;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // 32 bytes of file header, 32 for each field and one end byte: 897 for the 27 fields of best,
    // 353 for the 10 of auftr.
    head.resize(static_cast<size_t>(32 + 32 * layout.count() + 1));
    if (std::fread(head.data(), 1, head.size(), f) != head.size()) std::abort();
    std::fclose(f);
  }
  // The record count lies in bytes 4 to 7, lowest byte first: 100,000 is 0x186A0 and becomes A0 86
  // 01 00.
  for (int i = 0; i < 4; ++i) head[4 + static_cast<size_t>(i)] = static_cast<char>(rows >> (8 * i));
  // Opening for writing empties the file, so the header must already be in head.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(head.data(), 1, head.size(), f);
  std::string buf;
  for (long r = 1; r <= rows; ++r) {
    std::string rec = makeRecord(r);
    // The length includes the flag byte in front of the fields. A record one byte off would shift
    // all records after it, hence the abort.
    if (static_cast<int>(rec.size()) != layout.recordLength()) std::abort();
    // The first byte is the delete flag, '*' for deleted and a blank otherwise. 100,000 cases give
    // 5,000 deleted ones.
    if (r % 20 == 0) rec[0] = '*';
    buf += rec;
    // Written in pieces of a little over 8 MiB, about 8,414 case records of 997 bytes, so that
    // memory use doesn't grow with the table.
    if (buf.size() > (8u << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), f);
      buf.clear();
    }
  }
  // The end-of-file mark of a DBF file, after the last record.
  buf += '\x1A';
  std::fwrite(buf.data(), 1, buf.size(), f);
  std::fclose(f);
}

// Copies in blocks of 1 MiB and syncs the target before closing it; without the sync the measured
// time could end while the data is still in the system's cache.
void copyFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY), out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buf(1 << 20);
  ssize_t n;
  while ((n = ::read(in, buf.data(), buf.size())) > 0)
    if (::write(out, buf.data(), static_cast<size_t>(n)) != n) std::abort();
  ::fsync(out);
  ::close(in);
  ::close(out);
}

// Ends the program on an error, so that no time is reported for a statement that failed.
void sql(sqlite3* db, const std::string& s) {
  char* err = nullptr;
  if (sqlite3_exec(db, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  bool small = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--small") == 0) small = true;
    else dir = argv[i];
  }
  if (dir.empty()) {
    char tmpl[] = "/tmp/benchdbXXXXXX";
    dir = ::mkdtemp(tmpl);
  }
  std::filesystem::create_directories(dir);
  const long nBest = small ? 10000 : 100000, nLines = small ? 100000 : 1000000;

  // The tables are opened by bare name further down, so the data directory has to be set before
  // the first of them is opened.
  rt::sys::set(rt::sys::Setting::Default, rt::Value(rt::Text::fromUtf8(dir + "/")));
  rt::sys::set(rt::sys::Setting::Deleted, rt::Value(true));
  rt::db::installLanguage();

  // ---- synthetic data
  std::vector<rt::db::FieldDesc> bf = {{"AUFTRNR", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"ANSP_NAME", 'C', 40, 0},
                                       {"STRASSE", 'C', 40, 0}, {"ORT", 'C', 40, 0}, {"STERBEDAT", 'D', 8, 0},
                                       {"R_BETRAG", 'N', 12, 2}, {"R_BETREU", 'N', 12, 2}};
  // These 19 fields of 42 bytes add 798 bytes and bring a case record to 997 bytes with its flag.
  for (int i = 1; i <= 19; ++i) bf.push_back({"TEXT" + std::to_string(i), 'C', 42, 0});
  rt::db::Layout best(bf);
  rt::db::Layout auftr({{"AUFTRNR", 'N', 6, 0}, {"KENNZ", 'C', 1, 0}, {"ZEILE", 'C', 2, 0}, {"RN", 'C', 1, 0},
                        {"ZUGR_Z_ST", 'C', 6, 0}, {"BEZEICH", 'C', 40, 0}, {"BETRAG", 'N', 10, 2},
                        {"BETRAGEU", 'N', 10, 2}, {"MWST_SCHL", 'C', 1, 0}, {"TTMM", 'C', 4, 0}});
  // The fixed seed gives the same build the same rows and the same seeks on each run. Another call
  // of rng in between changes all data drawn after it.
  std::mt19937 rng(42);
  // 24 names times 1,000 numbers make 24,000 different values, so 100,000 records hold many equal
  // keys in the two name indexes.
  auto surname = [&] { return rt::cp(kSurnames[rng() % 24]) + " " + std::to_string(rng() % 1000); };
  // Holds each number from 1 to nBest once. A seek for a number in that range can therefore miss
  // only where the pack has removed the record.
  std::vector<long> order(static_cast<size_t>(nBest));
  for (long i = 0; i < nBest; ++i) order[static_cast<size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), rng);  // order numbers not in record order
  auto t0 = Clock::now();
  // The pieces must follow the field order of the layout above, after a blank for the delete flag.
  // The date is year, month and day without separators, 20040301 to 20040309.
  writeTable(dir + "/best.dbf", best, nBest, [&](long r) {
    std::string rec = " " + num(static_cast<double>(order[static_cast<size_t>(r - 1)]), 6, 0) + pad(surname(), 40) +
                      pad(surname(), 40) + pad(rt::cp(kStreets[rng() % 10]) + " " + std::to_string(rng() % 200), 40) +
                      pad("Velmingen", 40) + "2004030" + std::to_string(1 + rng() % 9) + num((rng() % 1000000) / 100.0, 12, 2) +
                      num((rng() % 1000000) / 100.0, 12, 2);
    for (int i = 0; i < 19; ++i) rec += pad("Freitext " + std::to_string(rng()), 42);
    return rec;
  });
  writeTable(dir + "/auftr.dbf", auftr, nLines, [&](long r) {
    // Ten lines an order: records 1 to 10 belong to order 1, record 11 starts order 2. As nLines
    // is ten times nBest, the last order number is nBest.
    long a = 1 + (r - 1) / 10;
    return " " + num(static_cast<double>(a), 6, 0) + (rng() % 2 ? "1" : "2") + num(static_cast<double>(1 + (r - 1) % 10), 2, 0) + " " +
           pad(std::to_string(rng() % 999999), 6) + pad("Leistung " + std::to_string(rng()), 40) +
           num((rng() % 100000) / 100.0, 10, 2) + num((rng() % 100000) / 100.0, 10, 2) + "3" + "0103";
  });
  std::printf("data: %ld case records of %d bytes, %ld order lines of %d bytes (every 20th deleted), %.1f s to write\n",
              nBest, best.recordLength(), nLines, auftr.recordLength(), since(t0));

  // The same rows in SQLite (setup).
  std::string dbPath = dir + "/bench.sqlite";
  // A database left in a given DIR by an earlier run would make CREATE TABLE fail.
  std::filesystem::remove(dbPath);
  sqlite3* db = nullptr;
  sqlite3_open(dbPath.c_str(), &db);
  {
    std::string cols = "deleted INTEGER";
    for (auto& f : best.fields()) cols += ", " + f.name + (f.type == 'N' ? " REAL" : " TEXT");
    sql(db, "CREATE TABLE best(" + cols + ")");
    cols = "deleted INTEGER";
    for (auto& f : auftr.fields()) cols += ", " + f.name + (f.type == 'N' ? " REAL" : " TEXT");
    sql(db, "CREATE TABLE auftr(" + cols + ")");
    for (auto* name : {"best", "auftr"}) {
      rt::db::useArea(false, "", name, "", false);
      rt::db::WorkArea& wa = rt::db::areas().current();
      const rt::db::Layout& l = wa.table().layout();
      std::string q = std::string("INSERT INTO ") + name + " VALUES(?";
      // One placeholder for each field besides the first one for the delete flag: 28 for best.
      for (int i = 0; i < l.count(); ++i) q += ",?";
      sqlite3_stmt* st;
      sqlite3_prepare_v2(db, (q + ")").c_str(), -1, &st, nullptr);
      // One transaction around all rows; otherwise SQLite would commit each INSERT on its own,
      // which is far slower.
      sql(db, "BEGIN");
      std::string rec;
      // Reads by record number and takes the deleted records along with their flag, since the
      // DELETE measured later needs them.
      for (std::uint32_t r = 1; r <= wa.table().count(); ++r) {
        wa.table().read(r, rec);
        sqlite3_bind_int(st, 1, rec[0] == '*');
        for (int i = 0; i < l.count(); ++i) {
          const auto& f = l.at(i);
          std::string v = rec.substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.len));
          // SQLite counts parameters from 1 and the flag has the first, so field 0 goes to
          // parameter 2. Text is bound as a copy because v is gone before the statement runs.
          if (f.type == 'N') sqlite3_bind_double(st, i + 2, std::atof(v.c_str()));
          else sqlite3_bind_text(st, i + 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        // A statement has to be reset before it can take new values and run again.
        sqlite3_reset(st);
      }
      sql(db, "COMMIT");
      sqlite3_finalize(st);
      wa.close();
    }
  }
  sqlite3_close(db);

  // ---- plain copy of the files: the disk's bound
  t0 = Clock::now();
  double c0 = cpuNow();
  // Copied before the pack, so the deleted records count in the copy's time too.
  copyFile(dir + "/best.dbf", dir + "/copy_best.dbf");
  copyFile(dir + "/auftr.dbf", dir + "/copy_auftr.dbf");
  double tCopy = since(t0), cCopy = cpuNow() - c0;

  // ---- pack and re-index, as the start-up maintenance does it (program texts for the keys)
  auto ev = [](const char* s) { rt::lang::evaluate(rt::Text::fromUtf8(s)); };
  // t0 and c0 run on until the last index is built, for the total; t1 to t3 time the single steps
  // within it. Opening a table counts as part of its pack.
  t0 = Clock::now();
  c0 = cpuNow();
  ev("DbUseArea(.F., , 'best', , .F.)");
  ev("DbPack()");
  double tPackBest = since(t0);
  auto t1 = Clock::now();
  // The key is the number set right in six places, such as two blanks and 1234. The seeks below
  // must build theirs the same way.
  ev("DbCreateIndex('xauftrnr', 'str(auftrnr,6,0)')");
  ev("DbCreateIndex('xname', 'Upper( name )')");
  ev("DbCreateIndex('xanspnam', 'Upper( ansp_name )')");
  ev("DbCreateIndex('xstrasse', 'Upper( strasse )')");
  double tIndexBest = since(t1);
  auto t2 = Clock::now();
  ev("DbUseArea(.F., , 'auftr', , .F.)");
  ev("DbPack()");
  double tPackLines = since(t2);
  auto t3 = Clock::now();
  ev("DbCreateIndex('xaufauf', 'str(auftrnr,6,0) + kennz + zeile')");
  double tIndexLines = since(t3);
  double tOurs = since(t0), cOurs = cpuNow() - c0;
  ev("DbCloseArea()");

  // ---- SQLite: the same work
  sqlite3_open(dbPath.c_str(), &db);
  t0 = Clock::now();
  c0 = cpuNow();
  sql(db, "DELETE FROM best WHERE deleted = 1");
  sql(db, "DELETE FROM auftr WHERE deleted = 1");
  // Gives back the space of the deleted rows, as the pack does, and comes before the indexes so
  // that it needn't rewrite them.
  sql(db, "VACUUM");
  sql(db, "CREATE INDEX xauftrnr ON best(auftrnr)");
  sql(db, "CREATE INDEX xname ON best(upper(name))");
  sql(db, "CREATE INDEX xanspnam ON best(upper(ansp_name))");
  sql(db, "CREATE INDEX xstrasse ON best(upper(strasse))");
  sql(db, "CREATE INDEX xaufauf ON auftr(auftrnr, kennz, zeile)");
  double tSqlite = since(t0), cSqlite = cpuNow() - c0;
  sqlite3_close(db);

  // ---- random seeks on the order-number index, in shared and in exclusive use
  double tSeek[2], cSeek[2];
  long found = 0;
  // Pass 0 opens the table shared and pass 1 exclusively; the last argument of DbUseArea is the
  // shared flag.
  for (int excl = 0; excl < 2; ++excl) {
    ev(excl ? "DbUseArea(.F., , 'best', , .F.)" : "DbUseArea(.F., , 'best', , .T.)");
    ev("OrdListAdd('xauftrnr')");
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::uniform_int_distribution<long> pick(1, nBest);
    found = 0;
    t0 = Clock::now();
    c0 = cpuNow();
    for (int i = 0; i < 100000; ++i) {
      char key[16];
      // Matches str(auftrnr,6,0): 42 becomes four blanks and "42". Without the blanks the key
      // would not match the index.
      std::snprintf(key, sizeof key, "%6ld", pick(rng));
      found += wa.seek(rt::Value(key));
    }
    tSeek[excl] = since(t0);
    cSeek[excl] = cpuNow() - c0;
    ev("DbCloseArea()");
  }

  std::printf("                                        wall s    CPU s\n");
  std::printf("plain copy of the two tables:          %7.3f  %7.3f\n", tCopy, cCopy);
  // The single steps have no CPU time because cpuNow is read only around the whole work.
  std::printf("ours: pack + 4 indexes (cases)         %7.3f           (pack %.3f, index %.3f)\n", tPackBest + tIndexBest, tPackBest, tIndexBest);
  std::printf("ours: pack + 1 index (order lines)     %7.3f           (pack %.3f, index %.3f)\n", tPackLines + tIndexLines, tPackLines, tIndexLines);
  std::printf("ours: total                            %7.3f  %7.3f\n", tOurs, cOurs);
  std::printf("SQLite: DELETE + VACUUM + 5 indexes    %7.3f  %7.3f\n", tSqlite, cSqlite);
  // Below 1 means less time than SQLite; the goal of 0.5 is half of it.
  std::printf("ratio ours / SQLite                    %7.2f  %7.2f   (goal <= 0.5)\n", tOurs / tSqlite, cOurs / cSqlite);
  std::printf("ratio ours / plain copy                %7.2f            (goal <= 3; wall)\n", tOurs / tCopy);
  std::printf("100,000 random seeks, shared use       %7.3f  %7.3f   (goal < 0.5 s; %ld found)\n", tSeek[0], cSeek[0], found);
  std::printf("100,000 random seeks, exclusive use    %7.3f  %7.3f\n", tSeek[1], cSeek[1]);
  // The tables, copies and indexes stay on disk after the run, also in a directory made under
  // /tmp.
  std::printf("files in %s\n", dir.c_str());
  return 0;
}
