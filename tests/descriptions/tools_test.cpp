// What ships: the compiled-in sources are data/default's bytes and come back unchanged through a
// rebuild and an export; a new installation from sorvanta-setup holds them with their tables; and
// svcli's rebuild and export as a maintainer uses them (output, refusals, exit codes).
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "descriptions/textsources.h"
#include "fixture.h"

namespace sv::descriptions::test {
namespace {

struct Outcome {
  int rc = -1;
  std::string out, err;
};

std::string slurp(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ToolsTest : public SourcesTest {
 protected:
  Outcome run(const std::string& args) {
    const std::string errFile = path("stderr.txt");
    Outcome r;
    std::FILE* p = ::popen((args + " 2>" + errFile).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = slurp(errFile);
    fs::remove(errFile);
    return r;
  }
  std::string svcli(const std::string& args) { return std::string(SV_SVCLI) + " " + args; }
  static std::string shipped(const char* file) { return slurp(std::string(SV_SHIPPED_DIR) + "/" + file); }
  // The tables a shipped source names (its last column, FNAME), in the order they first appear,
  // with their row counts, and the number of runs of rows (one directory row each): later issues
  // add descriptions, so the expectations come from the source itself.
  struct Tables {
    std::vector<std::pair<std::string, int>> rows;
    int runs = 0;
    std::size_t lines = 0;
  };
  static Tables tablesOf(const char* file) {
    const std::string s = shipped(file);
    Tables t;
    std::string last;
    for (std::size_t from = 0, at; (at = s.find("\r\n", from)) != std::string::npos; from = at + 2) {
      const std::string line = s.substr(from, at - from);
      const std::string name(trimRight(line.substr(line.size() >= 8 ? line.size() - 8 : 0)));
      ++t.lines;
      if (name != last) ++t.runs;
      last = name;
      auto it = std::find_if(t.rows.begin(), t.rows.end(), [&](const auto& r) { return r.first == name; });
      if (it == t.rows.end()) t.rows.emplace_back(name, 1);
      else ++it->second;
    }
    return t;
  }
  // What a rebuild prints for both sources: "<table> <rows>" per table.
  static std::string rebuilt() {
    std::string out;
    for (const char* file : {"s_.toz", "bl_.toz"})
      for (const auto& [name, n] : tablesOf(file).rows) out += name + " " + std::to_string(n) + "\n";
    return out;
  }
  static std::size_t screenLines() { return tablesOf("s_.toz").lines; }
  std::vector<std::string> names(const std::string& directoryFile) {
    std::vector<std::string> out;
    for (const auto& rec : records(directoryFile)) out.push_back(std::string(trimRight(rec.substr(0, 8))));
    return out;
  }
};

TEST_F(ToolsTest, TheShippedSourcesComeBackUnchanged) {
  EXPECT_EQ(shippedSource(Half::Screens), shipped("s_.toz"));
  EXPECT_EQ(shippedSource(Half::Sheets), shipped("bl_.toz"));
  const RebuildResult r =
      rebuildDescriptions({std::string(shippedSource(Half::Screens)), std::string(shippedSource(Half::Sheets))});
  ASSERT_TRUE(r.ok) << r.refusal.message().toUtf8();
  EXPECT_EQ(read("s_.toz"), shipped("s_.toz"));
  // An export rewrites both from the tables: the shipped files are in the export's own form.
  fs::remove(path("s_.toz"));
  fs::remove(path("bl_.toz"));
  const ExportResult e = exportTextSources(true, true);
  ASSERT_TRUE(e.ok) << e.refusal.message().toUtf8();
  EXPECT_EQ(read("s_.toz"), shipped("s_.toz"));
  EXPECT_EQ(read("bl_.toz"), shipped("bl_.toz"));
}

TEST_F(ToolsTest, ANewInstallationHasItsDescriptions) {
  const Outcome r = run(std::string(SV_SETUP) + " " + dir + "/neu");
  ASSERT_EQ(r.rc, 0) << r.err;
  const std::string data = "neu/daten/";
  EXPECT_EQ(read(data + "s_.toz"), shipped("s_.toz"));
  EXPECT_EQ(read(data + "bl_.toz"), shipped("bl_.toz"));
  std::vector<std::string> screens, sheets;
  for (const auto& [name, n] : tablesOf("s_.toz").rows) screens.push_back(name);
  for (const auto& [name, n] : tablesOf("bl_.toz").rows) sheets.push_back(name);
  EXPECT_EQ(names(data + "s_dir.dbf"), screens);
  EXPECT_EQ(names(data + "bl_dir.dbf"), sheets);
  for (const char* expected : {"s_best", "s_files", "s_term"})
    EXPECT_NE(std::find(screens.begin(), screens.end(), expected), screens.end()) << expected;
  EXPECT_NE(std::find(sheets.begin(), sheets.end(), "bl_b"), sheets.end()) << "the case sheet";
  std::vector<std::string> rows = records(data + "s_files.dbf");
  ASSERT_EQ(rows.size(), 36u) << "the editor's screen (1-299) and the pick list (300-399)";
  rows.erase(rows.begin(), rows.begin() + 33);
  // The pick list of description files: a browse with the name and the description.
  const rt::db::Layout l = builtinLayout(Half::Screens);
  auto col = [&](const std::string& rec, const char* name) {
    const auto& f = l.at(l.find(name));
    return std::string(trimRight(rec.substr(static_cast<std::size_t>(f.offset - 1), static_cast<std::size_t>(f.len))));
  };
  EXPECT_EQ(col(rows[0], "FIELD_TYPE") + col(rows[1], "FIELD_TYPE") + col(rows[2], "FIELD_TYPE"), "BSS");
  EXPECT_EQ(col(rows[1], "FIELD_NAME") + "/" + col(rows[1], "TEXT"), "NAME/Name");
  EXPECT_EQ(col(rows[2], "FIELD_NAME") + "/" + col(rows[2], "TEXT"), "BESCHREIB/Beschreibung");
  for (const auto& rec : rows) {
    const int pos = std::stoi(col(rec, "FIELD_POS"));
    EXPECT_TRUE(pos >= 300 && pos <= 399) << pos;
  }
}

TEST_F(ToolsTest, SvcliRebuildsAndExports) {
  Outcome r = run(svcli("rebuild --shipped " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, rebuilt() + "s_dir " + std::to_string(tablesOf("s_.toz").runs) + "\nbl_dir " +
                       std::to_string(tablesOf("bl_.toz").runs) + "\n");
  EXPECT_EQ(read("s_.toz"), shipped("s_.toz"));
  r = run(svcli("rebuild " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, rebuilt());

  r = run(svcli("export " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "s_.toz " + std::to_string(screenLines()) + "\nbl_.toz " + std::to_string(tablesOf("bl_.toz").lines) + "\n");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> listed;
  for (const auto& [name, n] : tablesOf("s_.toz").rows) listed.push_back(name);
  listed.push_back("best");
  directory("s_dir.dbf", listed);
  r = run(svcli("export --screens " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "s_.toz " + std::to_string(screenLines()) + "\n");
  EXPECT_EQ(r.err, "s_dir.dbf, Satz " + std::to_string(listed.size()) +
                       ": \"best\" ist kein Name einer Bildschirmbeschreibung, übersprungen\n");
  EXPECT_EQ(read("s_.toz"), shipped("s_.toz"));

  // A refused source: the reason with its line, exit 1, nothing changed.
  write("s_.toz", shipped("s_.toz") + std::string(250, 'x') + "\r\n");
  const auto before = snapshot();
  r = run(svcli("rebuild " + dir));
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "s_.toz, Zeile " + std::to_string(screenLines() + 1) +
                       ": länger als das Format (250 statt höchstens 245 Zeichen)\n");
  EXPECT_EQ(snapshot(), before);

  for (const char* usage : {"rebuild", "rebuild --shipped", "export --screens --sheets " , "export a b"}) {
    SCOPED_TRACE(usage);
    r = run(svcli(usage));
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("usage"), std::string::npos);
  }
  r = run(svcli("rebuild " + dir + "/fehlt"));
  EXPECT_EQ(r.rc, 1);
}

}  // namespace
}  // namespace sv::descriptions::test
