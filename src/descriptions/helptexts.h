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
// data/default/f1.txt as shipped (UTF-8, LF).
std::string_view shippedOperatingNotes();

// Into the data directory of a new installation: appends the tips to HilfeTip (language 1) and
// writes the operating notes (f1.dbf, f1_AE.dbf, f1_FV.dbf). Throws rt::Error when either cannot be written.
void shipHelpTexts(const std::string& dataDir);

// What sorvanta-setup puts into the data directory of a new installation (the default directory
// while it runs): the description tables rebuilt from the shipped sources, the tips, the notes.
void fillNewInstallation(const std::filesystem::path& dataDir);

}  // namespace sv::descriptions
