#pragma once
// A new installation: the start directory's settings naming data set 1, and the data directory
// with its settings, the empty business tables with their indexes, the help tips, the printer
// codes and empty operating notes.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rt/db/record.h"
#include "rt/value/value.h"

namespace sv::startup {

// The data directory of a new installation, relative to its start directory.
inline constexpr const char* kDataDirectory = "daten/";

struct InstallResult {
  bool ok = false;
  std::string message;  // UTF-8: what was made, or why nothing was
};

// The settings record of a new installation, field by field (names as in the settings table).
const std::vector<std::pair<const char*, rt::Value>>& defaultSettings();
// That record in the bytes of layout l (fields it lacks left out, a field of another width or type
// in an older table left blank).
std::string defaultSettingsRecord(const rt::db::Layout& l);

// Creates the installation in dir (created when missing). Refuses, touching nothing, when dir
// already holds an installation (its settings table or its data directory). fillData, when given,
// runs last with the new data directory (the default directory meanwhile); an rt::Error from it
// abandons the installation like any other failure.
InstallResult createInstallation(const std::filesystem::path& dir,
                                 const std::function<void(const std::filesystem::path&)>& fillData = {});

}  // namespace sv::startup
