#pragma once
// Files of the data directory as the description tools find and write them: names matched without
// regard to case, new files in lower case, tables written whole from record bytes.
#include <filesystem>
#include <string>
#include <vector>

#include "rt/db/record.h"

namespace sv::descriptions {

// The data directory: the runtime's default directory, as a host path.
std::filesystem::path dataDirectory();
// The file of dir named name without regard to case (an exact match first); empty when none.
std::filesystem::path findFile(const std::filesystem::path& dir, const std::string& name);
// The file a name is written to: the existing one under its own name, else the name in lower case.
std::filesystem::path targetFile(const std::filesystem::path& dir, const std::string& name);
// A new table (replacing any file of that name) holding the records, bytes as they are (deletion
// flag first).
void writeTable(const std::string& path, const rt::db::Layout& layout, const std::vector<std::string>& records);
// The layout of the directories s_dir and bl_dir.
rt::db::Layout directoryLayout();

}  // namespace sv::descriptions
