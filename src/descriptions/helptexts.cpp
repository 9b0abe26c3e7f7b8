/*
 * Unpacks the help texts built into the program into a data directory. fillNewInstallation runs
 * the steps in order: the description tables are rebuilt first, then shipHelpTexts appends the
 * parsed tips to hilfetip.dbf and writes the notes beside it. The tips need an existing
 * hilfetip.dbf, since the table is only opened here. A failing step throws, and what earlier steps
 * wrote stays on disk.
 */
#include "descriptions/helptexts.h"

#include "descriptions/textsources.h"
#include "rt/db/db.h"
#include "rt/sys/files.h"
#include "rt/value/error.h"
#include "rt/value/text.h"

namespace sv::descriptions {

extern const std::string_view kShippedHelpTips;

std::vector<std::pair<int, std::string>> shippedHelpTips() {
  std::vector<std::pair<int, std::string>> out;
  std::string_view rest = kShippedHelpTips;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack its newline; npos + 1 would wrap to 0 and read the same line forever.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    // Cut at the first tab only: "12", tab, "Text" gives {12, "Text"}, and later tabs stay in the
    // text. A line with a tab but no leading number makes std::stoi throw.
    out.emplace_back(std::stoi(std::string(line.substr(0, tab))), std::string(line.substr(tab + 1)));
  }
  return out;
}

std::string_view shippedOperatingNotes() {
  for (const auto& [name, text] : shippedNotes())
    if (name == "f1") return text;
  return {};
}

void shipHelpTexts(const std::string& dataDir) {
  {
    rt::db::AreaGuard guard(rt::db::areas().lowestFree());
    if (!rt::db::useArea(false, "", dataDir + "/hilfetip.dbf", "", false))
      throw rt::Error(rt::ErrorCode::Open, "HilfeTip kann nicht geöffnet werden", "shipHelpTexts");
    rt::db::WorkArea& w = rt::db::areas().current();
    const int lang = w.fieldPos("lang_id"), id = w.fieldPos("help_id"), hint = w.fieldPos("hint");
    for (const auto& [number, text] : shippedHelpTips()) {
      w.append();
      w.fieldPut(lang, rt::Value(1));
      w.fieldPut(id, rt::Value(number));
      w.fieldPut(hint, rt::Value(rt::Text::fromUtf8(text)));
    }
    w.commit();
    w.close();
  }
  for (const auto& [name, text] : shippedNotes()) {
    std::string notes;
    for (char c : text) {
      if (c == '\n') notes += '\r';
      notes += c;
    }
    rt::sys::writeTextFile(rt::Text::fromUtf8(dataDir + "/" + std::string(name) + ".dbf"), rt::Text::fromUtf8(notes));
  }
}

void fillNewInstallation(const std::filesystem::path& dataDir) {
  const RebuildResult rebuilt =
      rebuildDescriptions({std::string(shippedSource(Half::Screens)), std::string(shippedSource(Half::Sheets))});
  if (!rebuilt.ok) throw rt::Error(rt::ErrorCode::Create, "Beschreibungen: " + rebuilt.refusal.message().toUtf8());
  shipHelpTexts(dataDir.string());
}

}  // namespace sv::descriptions
