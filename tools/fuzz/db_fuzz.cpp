// Fuzz target for the table and index readers: one file of a small, sound set (a DBF table with
// memos, its DBT, two NTX indexes, an SDF text table) is replaced by the input, then the set goes
// through what a program does with files another program wrote: dump every record and memo, check
// the indexes against the table, navigate (skips, seeks, positions, Locate), write (fields, memos,
// appends, deletes, pack) and read and write the text table. The runtime's error is the expected
// answer to damage; a crash, a sanitizer report, another exception, a hang or a write that changes
// another record's memo text is a finding.
//
// Input: byte 0 selects the file (0 table, 1 memo file, 2 and 3 the indexes, 4 the text table),
// the rest are its bytes. SORVANTA_FUZZ_WRITE_SEEDS=DIR writes the sound set as seeds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rt/db/db.h"
#include "rt/db/dbf.h"
#include "rt/db/ntx.h"
#include "rt/db/sdf.h"
#include "rt/lang/lang.h"
#include "rt/sys/settings.h"
#include "rt/value/error.h"

namespace {

namespace fs = std::filesystem;
using rt::Value;
using rt::db::WorkArea;

std::string gDir;
const char* const kFiles[] = {"people.dbf", "people.dbt", "xname.ntx", "xnr.ntx", "people.txt"};
std::vector<std::string> gSound;  // the sound bytes of each file

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void spill(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
std::string at(const char* name) { return gDir + "/" + name; }

void makeSoundSet() {
  using rt::db::FieldDesc;
  rt::db::createTable(at("people.dbf"), rt::db::Layout({{"NAME", 'C', 12, 0}, {"NR", 'N', 6, 0}, {"BETRAG", 'N', 9, 2},
                                                          {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTIZ", 'M', 10, 0}}));
  rt::db::useArea(false, "", at("people.dbf"), "", false);
  WorkArea& w = rt::db::areas().current();
  const char* names[] = {"Müller", "abel", "Öztürk", "Zander", "Weiß", "meier"};
  for (int i = 1; i <= 60; ++i) {
    w.append();
    w.fieldPut(1, Value(rt::Text::fromUtf8(std::string(names[i % 6]) + std::to_string(i % 17))));
    w.fieldPut(2, Value(i * 37 % 1000 - 300));
    w.fieldPut(3, Value(i * 1.25));
    w.fieldPut(4, Value(rt::db::dateFromYmd(2000 + i % 25, 1 + i % 12, 1 + i % 28)));
    w.fieldPut(5, Value(i % 3 == 0));
    if (i % 4 == 0) w.fieldPut(6, Value(rt::Text::fromBytes(std::string(static_cast<size_t>(i * 13 % 1500), 'a' + i % 26))));
    if (i % 10 == 0) w.deleteRecord();
  }
  w.createIndex(at("xname.ntx"), "NAME", rt::Text("Upper( name )"), {}, false);
  w.createIndex(at("xnr.ntx"), "", rt::Text("str(nr,6,0)+DToS(datum)"), {}, false);
  w.close();
  std::vector<std::string> rows;
  auto t = rt::db::DbfTable::open(at("people.dbf"), rt::db::OpenMode::ReadOnly);
  std::string rec;
  for (std::uint32_t r = 1; r <= 20 && t->read(r, rec); ++r) rows.push_back(rec);
  rt::db::Layout plain({{"NAME", 'C', 12, 0}, {"NR", 'N', 6, 0}, {"BETRAG", 'N', 9, 2}, {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}});
  t.reset();
  for (auto& r : rows) r.resize(static_cast<size_t>(plain.recordLength()));
  rt::db::SdfTable::write(at("people.txt"), plain, rows);
  for (const char* f : kFiles) gSound.push_back(slurp(at(f)));
}

template <class F>
void attempt(F f) {
  try {
    f();
  } catch (const rt::Error&) {
  }
}

void readEverything() {
  attempt([] {
    auto t = rt::db::DbfTable::open(at("people.dbf"), rt::db::OpenMode::ReadOnly);
    std::string rec;
    for (std::uint32_t r = 1; r <= t->count() && t->read(r, rec); ++r) {
      const auto& f = t->layout().fields();
      for (const auto& d : f) {
        std::string_view b = std::string_view(rec).substr(static_cast<size_t>(d.offset), static_cast<size_t>(d.len));
        if (d.type == 'M') attempt([&] { t->readMemo(b); });
        else rt::db::decodeField(d, b);
      }
    }
  });
  for (const char* ix : {"xname.ntx", "xnr.ntx"}) {
    attempt([&] {
      auto x = rt::db::NtxIndex::open(at(ix), rt::db::OpenMode::ReadOnly);
      x->check(60);
      x->forEach([](const rt::db::NtxEntry&) {});
    });
  }
}

void navigate() {
  attempt([] {
    rt::db::useArea(false, "", at("people.dbf"), "", true);
    WorkArea& w = rt::db::areas().current();
    attempt([&] { w.ordListAdd(at("xname.ntx")); });
    attempt([&] { w.ordListAdd(at("xnr.ntx")); });
    for (int order = 0; order <= w.ordCount(); ++order) {
      w.ordSetFocus(order);
      attempt([&] {
        w.goTop();
        for (int i = 0; i < 60 && !w.eof(); ++i) {
          for (int f = 1; f <= w.fieldCount(); ++f) w.fieldGet(f);
          w.skip();
        }
      });
      if (order > 0) {
        for (const Value& k : {Value("MÜ"), Value("ZZZ"), Value(""), Value(42), Value(rt::db::dateFromYmd(2010, 5, 5))}) {
          attempt([&] { w.seek(k); });
          attempt([&] { w.seek(k, true); });
        }
      }
      attempt([&] { w.skip(-7); });
      attempt([&] { w.goBottom(); });
      attempt([&] { w.goPosition(50); });
      attempt([&] { w.position(); });
      attempt([&] { w.locate([&w] { return Value(w.recNo() == 1000); }); });
    }
    w.close();
  });
}

// Each record's memo as read (none where the read failed), the block it starts at, and whether
// it ran to the end of the file (no end mark: where it ends is not known).
struct Memo {
  std::optional<std::string> text;
  std::uint64_t block = 0;
  bool toEnd = false;
};
std::vector<Memo> memos(WorkArea& w) {
  std::vector<Memo> out;
  const auto& fields = w.table().layout().fields();
  if (fields.size() != 6 || fields[5].type != 'M') return out;
  std::error_code ec;
  const std::uint64_t size = fs::file_size(at("people.dbt"), ec);
  std::string rec;
  for (std::uint32_t r = 1; r <= w.table().count() && w.table().read(r, rec); ++r) {
    Memo m;
    std::string_view b = std::string_view(rec).substr(static_cast<size_t>(fields[5].offset), static_cast<size_t>(fields[5].len));
    for (char c : b)
      if (c >= '0' && c <= '9') m.block = m.block * 10 + static_cast<std::uint64_t>(c - '0');
    attempt([&] { m.text = w.table().readMemo(b).bytes(); });
    m.toEnd = m.text && m.block * 512 + m.text->size() >= size;
    out.push_back(std::move(m));
  }
  return out;
}

void write(bool memoFileOnly) {
  attempt([memoFileOnly] {
    rt::db::useArea(false, "", at("people.dbf"), "", false);
    WorkArea& w = rt::db::areas().current();
    attempt([&] { w.ordListAdd(at("xname.ntx")); });
    attempt([&] { w.ordListAdd(at("xnr.ntx")); });
    const std::vector<Memo> before = memos(w);
    std::uint32_t rewritten = 0;
    attempt([&] {
      w.goTop();
      w.skip(3);
      rewritten = w.recNo();
      w.fieldPut(1, Value("Neu"));
      w.fieldPut(6, Value(rt::Text::fromBytes(std::string(700, 'm'))));
      w.commit();
    });
    attempt([&] {
      for (int i = 0; i < 5; ++i) {
        w.append();
        w.fieldPut(1, Value(rt::Text::fromBytes("A" + std::to_string(i))));
        w.fieldPut(6, Value(rt::Text::fromBytes(std::string(static_cast<size_t>(300 * i), 'n'))));
      }
      w.commit();
    });
    // Writes never land on another record's memo. Where the memo file lost an end mark, the
    // rewritten text had run on into the memos after it, or a memo runs on to the end of the file:
    // which record owns those blocks is then not known, so those are left out. (A reference into
    // a lost tail of a truncated file is not seen either: its read fails before.)
    if (memoFileOnly && !before.empty()) {
      const std::vector<Memo> after = memos(w);
      std::uint64_t from = 0, to = 0;
      if (rewritten >= 1 && rewritten <= before.size() && before[rewritten - 1].text) {
        from = before[rewritten - 1].block;
        to = from + (before[rewritten - 1].text->size() + 2 + 511) / 512;
      }
      for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (i + 1 == rewritten || !before[i].text || before[i].toEnd || (before[i].block >= from && before[i].block < to))
          continue;
        if (after[i].text != before[i].text) {
          std::fprintf(stderr, "record %zu lost its memo text to a write\n", i + 1);
          std::abort();
        }
      }
    }
    attempt([&] {
      w.goTop();
      w.deleteRecord();
      w.seek(Value("ABEL"));
    });
    attempt([&] { w.pack(); });
    attempt([&] { w.close(); });
  });
  rt::db::areas().closeAll();
}

void textTable() {
  attempt([] {
    rt::db::Layout plain({{"NAME", 'C', 12, 0}, {"NR", 'N', 6, 0}, {"BETRAG", 'N', 9, 2}, {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}});
    auto t = rt::db::SdfTable::open(at("people.txt"), rt::db::OpenMode::Exclusive, &plain);
    std::string rec;
    for (std::uint32_t r = 1; r <= t->count() && t->read(r, rec); ++r) {
      for (const auto& d : plain.fields())
        rt::db::decodeField(d, std::string_view(rec).substr(static_cast<size_t>(d.offset), static_cast<size_t>(d.len)));
    }
    t->append(plain.blankRecord());
    t->commit();
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
  std::string tmpl = base + "/dbfuzzXXXXXX";
  gDir = ::mkdtemp(tmpl.data());
  rt::sys::set(rt::sys::Setting::Default, Value(rt::Text::fromUtf8(gDir + "/")));
  rt::sys::set(rt::sys::Setting::Deleted, Value(true));
  rt::db::installLanguage();
  makeSoundSet();
  if (const char* seeds = std::getenv("SORVANTA_FUZZ_WRITE_SEEDS")) {
    for (size_t i = 0; i < gSound.size(); ++i) spill(std::string(seeds) + "/sound-" + kFiles[i], std::string(1, static_cast<char>(i)) + gSound[i]);
  }
  std::atexit([] { fs::remove_all(gDir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  rt::db::areas().closeAll();
  for (size_t i = 0; i < gSound.size(); ++i) spill(at(kFiles[i]), gSound[i]);
  const size_t which = data[0] % gSound.size();
  spill(at(kFiles[which]), std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  readEverything();
  navigate();
  write(which != 0);
  textTable();
  rt::db::areas().closeAll();
  return 0;
}
