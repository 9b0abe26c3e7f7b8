// What ships: the compiled-in sources are data/default's bytes and come back unchanged through a
// rebuild and an export; a new installation from sorvanta-setup holds them with their tables; and
// svcli's rebuild and export as a maintainer uses them (output, refusals, exit codes).
#include <sys/wait.h>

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
  // Lines of the shipped screens: s_files has 3, s_term 20, s_best the rest (later issues add rows
  // to it).
  static std::size_t screenLines() {
    const std::string s = shipped("s_.toz");
    std::size_t n = 0;
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++n;
    return n;
  }
  static std::string bestLine() { return "s_best " + std::to_string(screenLines() - 36 - 36 - 23 - 20) + "\n"; }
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
  EXPECT_EQ(names(data + "s_dir.dbf"), (std::vector<std::string>{"s_best", "s_files", "s_form", "s_prnt", "s_term"}));
  EXPECT_EQ(names(data + "bl_dir.dbf"), (std::vector<std::string>{"bl_b", "bl_bp"})) << "the case sheet";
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
  EXPECT_EQ(r.out, bestLine() + "s_files 36\ns_form 23\ns_prnt 36\ns_term 20\nbl_b 61\nbl_bp 1\ns_dir 5\nbl_dir 2\n");
  EXPECT_EQ(read("s_.toz"), shipped("s_.toz"));
  r = run(svcli("rebuild " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, bestLine() + "s_files 36\ns_form 23\ns_prnt 36\ns_term 20\nbl_b 61\nbl_bp 1\n");

  r = run(svcli("export " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "s_.toz " + std::to_string(screenLines()) + "\nbl_.toz 62\n");
  EXPECT_EQ(r.err, "");
  directory("s_dir.dbf", {"s_best", "s_files", "s_form", "s_prnt", "s_term", "best"});
  r = run(svcli("export --screens " + dir));
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "s_.toz " + std::to_string(screenLines()) + "\n");
  EXPECT_EQ(r.err, "s_dir.dbf, Satz 6: \"best\" ist kein Name einer Bildschirmbeschreibung, übersprungen\n");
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
