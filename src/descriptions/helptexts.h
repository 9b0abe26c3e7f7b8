#pragma once
// The help texts a new installation ships with besides the descriptions: the tool tips of the
// shipped descriptions (HilfeTip rows) and the case window's operating notes (f1.dbf), both from
// data/default (UTF-8 there, code page 850 with CR LF in the data directory).
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sv::descriptions {

// {help id, text} of data/default/hilfetip.txt, in file order; comments and blank lines skipped.
std::vector<std::pair<int, std::string>> shippedHelpTips();
// The operating notes as shipped, {name, text}: data/default/<name>.txt (UTF-8, LF) for every
// f1*.txt there, by name.
const std::vector<std::pair<std::string_view, std::string_view>>& shippedNotes();
// data/default/f1.txt as shipped (the case window's notes).
std::string_view shippedOperatingNotes();

// Into the data directory of a new installation: appends the tips to HilfeTip (language 1) and
// writes each shipped notes file (<name>.dbf, code page 850, CR LF). Throws rt::Error when one
// cannot be written.
void shipHelpTexts(const std::string& dataDir);

// What sorvanta-setup puts into the data directory of a new installation (the default directory
// while it runs): the description tables rebuilt from the shipped sources, the tips, the notes.
void fillNewInstallation(const std::filesystem::path& dataDir);

}  // namespace sv::descriptions
