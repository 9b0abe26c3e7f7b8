// Index builds: keys of the common forms are made from the record bytes and sorted as fixed-width
// byte strings; the files are byte for byte those the evaluator and a comparison sort give, and
// those of earlier versions of the engine (whose files other workstations already hold).
#include <random>

#include "fixture.h"
#include "rt/db/keyplan.h"
#include "rt/db/ntx.h"
#include "rt/lang/lang.h"

namespace rt::db::test {
namespace {

// FNV-1a over a file's bytes, the statistics bytes of the header (548..563, written since) taken
// as zero.
std::uint64_t fingerprint(std::string bytes) {
  if (bytes.size() >= 564) std::fill(bytes.begin() + 548, bytes.begin() + 564, '\0');
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

class KeyBuildTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    installLanguage();
  }
  // 2,000 order lines with what other programs leave in fields besides what ours write: numbers
  // with leading zeros or blank, negative numbers, dates that are no dates, umlauts in any case.
  void makeTable() {
    createTable("lines", Layout({{"AUFTRNR", 'N', 6, 0}, {"KENNZ", 'C', 1, 0}, {"ZEILE", 'C', 2, 0},
                                 {"NAME", 'C', 20, 0}, {"DATUM", 'D', 8, 0}, {"BETRAG", 'N', 9, 2}}));
    useArea(false, "", "lines", "", false);
    std::mt19937 rng(20240229);
    const char* names[] = {"Müller", "müller", "Öztürk", "abel", "Ärmel", "Zander", "Weiß", "éclair", "MEIER", ""};
    for (int i = 0; i < 2000; ++i) {
      wa().append();
      put("AUFTRNR", Value(static_cast<int>(rng() % 900) - 50));
      put("KENNZ", Value(Text::fromBytes(std::string(1, static_cast<char>('1' + rng() % 3)))));
      put("ZEILE", Value(Text::fromBytes(std::to_string(rng() % 40))));
      // Drawn one by one: the order of a call's arguments differs between compilers. This is the
      // order the fingerprints were taken in.
      const std::string suffix = std::to_string(rng() % 7);
      put("NAME", Value(Text::fromUtf8(std::string(names[rng() % 10]) + suffix)));
      if (rng() % 5) {
        const int day = 1 + static_cast<int>(rng() % 28);
        const int month = 1 + static_cast<int>(rng() % 12);
        put("DATUM", Value(dateFromYmd(1990 + static_cast<int>(rng() % 40), month, day)));
      }
      put("BETRAG", Value(static_cast<double>(rng() % 100000) / 100));
      if (i % 97 == 0) wa().deleteRecord();
    }
    wa().close();
    // Field bytes as other programs may leave them.
    std::string f = readFile("lines.dbf");
    const size_t header = 32 + 32 * 6 + 1, len = 1 + 6 + 1 + 2 + 20 + 8 + 9;
    auto field = [&](int rec, size_t off, const std::string& bytes) {
      f.replace(header + static_cast<size_t>(rec) * len + off, bytes.size(), bytes);
    };
    for (int r = 0; r < 2000; r += 37) field(r, 1, "000042");
    for (int r = 5; r < 2000; r += 41) field(r, 1, "      ");
    for (int r = 9; r < 2000; r += 43) field(r, 1, "  12ab");
    for (int r = 11; r < 2000; r += 47) field(r, 1 + 6 + 1 + 2 + 20, "20230231");
    for (int r = 13; r < 2000; r += 53) field(r, 1 + 6 + 1 + 2 + 20, "2023 1 5");
    writeFile("lines.dbf", f);
  }
};

struct KeyCase {
  const char* file;
  const char* key;
  std::uint64_t earlier;  // fingerprint of the file the engine wrote before keys were made from bytes
};
const KeyCase kKeys[] = {
    {"xaufauf", "str(auftrnr,6,0) + kennz + zeile", 0x32867cfdb290d56dull},
    {"xname", "Upper( name )", 0x0719fae0ab12ca0full},
    {"xdat", "DToS(datum)", 0x7fa7f9c3b125fdd8ull},
    {"xzero", "StrZero(auftrnr,8,0)+Lower(name)", 0xc362a57c2d6694b6ull},
    {"xpart", "SubStr(name,3,5)+Left(zeile,1)+DToS(datum)", 0x857bfa15a1831304ull},
    {"xnum", "betrag", 0x0b703789797f0f05ull},
};

TEST_F(KeyBuildTest, BytesShortcutAndRadixSortWriteTheFilesOfTheEvaluator) {
  makeTable();
  useArea(false, "", "lines", "", false);
  for (const KeyCase& k : kKeys) {
    const std::string fast = std::string(k.file) + ".ntx", slow = std::string(k.file) + "_e.ntx";
    wa().createIndex(path(fast), "", Text(k.key), {}, false);
    rt::lang::CodePtr code = rt::lang::compileKey(Text(k.key));
    wa().createIndex(path(slow), "", Text(k.key), [code] { return rt::lang::run(code); }, false);
    EXPECT_EQ(readFile(fast), readFile(slow)) << k.key;
    EXPECT_EQ(fingerprint(readFile(fast)), k.earlier) << k.key;
    EXPECT_EQ(KeyPlan::fromText(k.key, wa().table().layout()) != nullptr, std::string(k.file) != "xnum") << k.key;
  }
  // A pack rebuilds the open indexes the same way.
  wa().close();
  useArea(false, "", "lines", "", false);
  for (const KeyCase& k : kKeys) wa().ordListAdd(path(std::string(k.file) + ".ntx"));
  wa().pack();
  EXPECT_EQ(wa().lastRec(), 2000u - 21u);
  std::vector<std::string> packed;
  for (const KeyCase& k : kKeys) packed.push_back(readFile(std::string(k.file) + ".ntx"));
  wa().ordListClear();
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    wa().createIndex(path(std::string(kKeys[i].file) + ".ntx"), "", Text(kKeys[i].key), {}, false);
    EXPECT_EQ(readFile(std::string(kKeys[i].file) + ".ntx"), packed[i]) << kKeys[i].key;
  }
}

}  // namespace
}  // namespace rt::db::test
