// svcli print of an invoice-like sheet whose report runs over a page end: the interim sum ends
// the first page and the carry-over opens the second, as pdftotext reads the PDF.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "sheetfixture.h"

namespace svtest {
namespace {

// Stores one order with eight items and a print sheet, lets the svcli program print them to a PDF
// in a process of its own, and compares the text of the first two pages. shell runs both svcli and
// pdftotext and fails the test on a nonzero exit status; pageLines makes trimmed lines out of one
// page. The order of calls matters: rows and sheet are written and the tables closed before svcli
// starts, and pdftotext reads what svcli has left.
std::string shell(const std::string& command) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

// The lines of a page of the PDF that hold any text, without their leading blanks.
std::vector<std::string> pageLines(const std::filesystem::path& pdf, int page) {
  const std::string n = std::to_string(page);
  std::istringstream text(shell("pdftotext -layout -f " + n + " -l " + n + " " + pdf.string() + " -"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    // pdftotext ends a page with a form feed, which getline hands over as a line of its own.
    // Skipping it like a blank keeps first.back() the last printed line.
    const auto first = line.find_first_not_of(" \f");
    if (first != std::string::npos) lines.push_back(line.substr(first));
  }
  return lines;
}

class SvcliReportTest : public SheetTest {};

// The items cost 100 to 800. An interim sum of 1500 is 100 + 200 + 300 + 400 + 500, so the page
// must end after the fifth item.
TEST_F(SvcliReportTest, TheInterimSumEndsThePageAndTheCarryOverOpensTheNext) {
  add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
  for (int i = 1; i <= 8; ++i)
    add(3, {{"auftrnr", Value(4711)}, {"kennz", Value("1")}, {"zeile", Value(Text::fromUtf8("0" + std::to_string(i)))},
            {"rn", Value("0")}, {"bezeich", Value(Text::fromUtf8("Leistung " + std::to_string(i)))},
            {"betrag", Value(100.0 * i)}, {"mwst_schl", Value("1")}});
  sheetTable("bl_rech", {{.text = "Rechnung", .tfont = 3, .zeile = 5, .spalte = 5},
                         // The line's first column ends pages.
                         {.seite = "r", .na = "1", .tfont = 0, .bereich = "3", .feld = "bezeich", .ffont = 1, .zeile = -1, .spalte = 5},
                         {.seite = "R", .na = "1", .tfont = 0, .bereich = "3", .feld = "betrag", .ffont = 1, .spalte = 50},
                         {.seite = "2", .na = "Z", .tfont = 0, .zeile = 3, .spalte = 5},
                         {.seite = "2", .text = "Rechnung (Fortsetzung)", .tfont = 3, .zeile = 0, .spalte = 5},
                         {.text = "Summe", .tfont = 3, .feld = "&nS1", .ffont = 1, .zeile = -2, .spalte = 5}});
  sheetTable("bl_rechp", {{.seite = "P", .prompt = "Letzte Zeile:", .text = "10", .feld = "cZeiMax"},
                          {.text = "40", .feld = "cZwiSpalte"}});
  // svcli opens the same tables from another process, so this one lets go of them first.
  rt::db::areas().closeAll();

  const auto pdf = dir / "rechnung.pdf";
  shell(std::string(SV_SVCLI) + " print --data " + dir.string() + " --sheet bl_rech --order 4711 --pdf " +
        pdf.string() + " 2>/dev/null");
  const auto first = pageLines(pdf, 1), second = pageLines(pdf, 2);
  ASSERT_FALSE(first.empty());
  ASSERT_GE(second.size(), 2u);
  const auto is = [](const std::string& line, const char* label) {
    // The blank before the amount makes it match as a whole: a line ending in 11500.00 fails.
    return line.starts_with(label) && line.ends_with(" 1500.00");
  };
  EXPECT_TRUE(is(first.back(), "Zwischensumme")) << first.back();
  EXPECT_EQ(second[0], "Rechnung (Fortsetzung)");
  EXPECT_TRUE(is(second[1], "Übertrag")) << second[1];
}

}  // namespace
}  // namespace svtest
