// The one structure definition must make valid DBF tables and the maintenance list must cover
// every table and index file that start-up rebuilds.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "rt/value/text.h"
#include "startup/schema.h"

using namespace sv::startup;

namespace {

// The cast to unsigned char is required because tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Collects pointers, not copies, so the definitions must outlive the vector. A table returned by a
// new accessor has to be added here or the structure and key tests pass it by.
std::vector<const TableDef*> allTables() {
  std::vector<const TableDef*> t = {&settingsTable(), &printerTable(), &helpTipTable()};
  for (const auto& b : businessTables()) t.push_back(&b);
  return t;
}

}  // namespace

TEST(Schema, EveryTableIsAValidDbfStructure) {
  for (const TableDef* t : allTables()) {
    SCOPED_TRACE(t->file);
    std::set<std::string> names;
    int recordLength = 1;  // deletion flag
    // Each field adds its length to the record, on top of the one byte counted above.
    for (const auto& f : t->fields) {
      SCOPED_TRACE(f.name);
      std::string n = f.name;
      EXPECT_GE(n.size(), 1u);
      EXPECT_LE(n.size(), 10u) << "DBF field names have at most 10 characters";
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(n[0])));
      for (char c : n) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_');
      // Names are compared in lower case, so two that differ only in case count as duplicates.
      EXPECT_TRUE(names.insert(lower(n)).second) << "duplicate field";
      switch (f.type) {
        case 'C': EXPECT_TRUE(f.len >= 1 && f.len <= 254 && f.dec == 0); break;
        // Decimals take at most len - 2 places, which leaves room for the point and one digit
        // before it: length 10 allows 8 decimals, 9 fail. A length of 1 passes only with no
        // decimals.
        case 'N': EXPECT_TRUE(f.len >= 1 && f.len <= 19 && f.dec >= 0 && (f.dec == 0 || f.dec <= f.len - 2)); break;
        case 'D': EXPECT_EQ(f.len, 8); break;
        case 'L': EXPECT_EQ(f.len, 1); break;
        case 'M': EXPECT_EQ(f.len, 10); break;
        default: ADD_FAILURE() << "type " << f.type;
      }
      recordLength += f.len;
    }
    EXPECT_LT(recordLength, 4000);
  }
}

TEST(Schema, SettingsHoldEveryRequiredFieldWideEnough) {
  const TableDef& s = settingsTable();
  // Read without a presence test: a table lacking one is a faulty installation.
  for (const char* name : {"system", "schl_voll", "schl_halb", "faktor", "dmeu", "f10", "f11",
                           "pubauf", "f08", "f09", "netver", "datver"}) {
    const FieldDef* f = s.field(name);
    // ASSERT ends the test here, as the next line would follow a null pointer.
    ASSERT_NE(f, nullptr) << name;
    EXPECT_FALSE(f->optional) << name;
  }
  // Read character by character up to the fifth.
  EXPECT_GE(s.field("f08")->len, 5);
  EXPECT_GE(s.field("f09")->len, 5);
  EXPECT_EQ(s.field("pubauf")->len, 6);  // StrX(auftrnr, 6, 0)
  EXPECT_GE(s.field("faktor")->dec, 5);  // 1.95583 exactly
  EXPECT_EQ(s.field("nextre")->len, 5);
  // Optional fields still belong to the definition; only the flag differs.
  EXPECT_TRUE(s.field("stadt")->optional);
}

TEST(Schema, PrinterTableKeepsTheFieldOrderTheFontEditorAddresses) {
  const auto& f = printerTable().fields;
  ASSERT_EQ(f.size(), 16u);
  const char* byNumber[] = {"hp12p", "hp14p", "hpnorm", "ep12p", "ep14p", "epnorm", "hpres1",
                            "hpres2", "hpres3", "hpres4"};
  // Positions count from 0: the ten names take 0 to 9 and epres1 to epres4 take 11 to 14.
  // Positions 10 and 15 are covered only by the count and the type check.
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(f[i].name, byNumber[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(f[11 + i].name), "epres" + std::to_string(i + 1));
  for (const auto& x : f) EXPECT_EQ(x.type, 'C');
  EXPECT_GE(printerTable().field("hpres5")->len, 24);
  // Each default has to fit the width of hpnorm, or it could not be stored there whole.
  for (const char* slot : defaultFontSlots())
    EXPECT_LE(std::string(slot).size(), static_cast<std::size_t>(printerTable().field("hpnorm")->len));
  EXPECT_EQ(defaultFontSlots().size(), 7u);
}

// The totals are fixed numbers, so adding a table, an archive or an index file to the maintenance
// list means changing them here too.
TEST(Schema, MaintenanceCoversEightTablesFifteenArchivesAndThirtySixIndexFiles) {
  int required = 0, archives = 0, indexFiles = 0;
  std::set<std::string> files;
  for (const auto& m : maintainedTables()) {
    (m.onlyWhenPresent ? archives : required)++;
    for (const auto& i : m.indexes) {
      ++indexFiles;
      EXPECT_LE(std::string(i.file).size(), 8u) << i.file;
      // One set serves the whole list, archives included, so no two entries can rebuild the same
      // index file.
      EXPECT_TRUE(files.insert(lower(i.file)).second) << "index file twice: " << i.file;
    }
    // Archives are not looked up among the definitions. For the others only the number of indexes
    // is compared, not their names or keys.
    if (!m.onlyWhenPresent) {
      const TableDef* t = findTable(m.table);
      ASSERT_NE(t, nullptr) << m.table;
      EXPECT_EQ(t->indexes.size(), m.indexes.size());
    }
  }
  EXPECT_EQ(required, 8);
  EXPECT_EQ(archives, 15);
  EXPECT_EQ(indexFiles, 36);
}

TEST(Schema, IndexKeysNameFieldsOfTheirTable) {
  // Every lower-case word of a key that is not a function must be a field of the table.
  const std::set<std::string> functions = {"str", "upper", "year", "month", "day", "substr", "strzero"};
  std::set<std::string> indexNames;
  std::vector<const TableDef*> tables = allTables();
  for (const TableDef* t : tables) {
    for (const auto& ix : t->indexes) {
      SCOPED_TRACE(ix.key);
      EXPECT_TRUE(indexNames.insert(lower(ix.file)).second) << "index file twice: " << ix.file;
      std::string key = ix.key;
      // Splits the key into words: in "str(nr, 6)" it finds str, a function, and nr, which must be
      // a field, while brackets, blanks and digits are stepped over. Letters inside a quoted text
      // would be read as words as well.
      for (std::size_t i = 0; i < key.size();) {
        if (std::isalpha(static_cast<unsigned char>(key[i]))) {
          std::size_t j = i;
          while (j < key.size() && (std::isalnum(static_cast<unsigned char>(key[j])) || key[j] == '_')) ++j;
          std::string word = lower(key.substr(i, j - i));
          if (!functions.count(word)) {
            EXPECT_NE(t->field(word), nullptr) << word;
          }
          // Continues behind the whole word, so its remaining letters are not tested as words of
          // their own.
          i = j;
        } else {
          ++i;
        }
      }
    }
  }
}

TEST(Schema, StandardAreasOpenIndexFilesTheirTablesCarry) {
  for (const auto& a : standardAreas()) {
    const TableDef* t = findTable(a.table);
    ASSERT_NE(t, nullptr);
    // Equal counts are asserted first because the loop below indexes both lists with the same i.
    // Order and exact spelling must agree too.
    ASSERT_EQ(a.indexes.size(), t->indexes.size());
    for (std::size_t i = 0; i < a.indexes.size(); ++i) EXPECT_STREQ(a.indexes[i], t->indexes[i].file);
  }
  // Comparing pointers shows that both spellings lead to the same definition, not to an equal
  // copy.
  EXPECT_EQ(findTable("BEST"), findTable("best"));
  EXPECT_EQ(findTable("nosuch"), nullptr);
}
