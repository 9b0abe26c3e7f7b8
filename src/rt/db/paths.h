#pragma once
// File names of tables and indexes: "\" or "/" separators, a default extension, the default
// directory for bare names, and case-insensitive matching inside the directory.
#include <string>

namespace rt::db {

// The file that name refers to: separators unified, ext added when the name has none, a bare name
// placed in the default directory, the last component matched case-insensitively against the
// directory's entries (an exact match wins). When nothing matches, the constructed path (for
// creating the file).
// op names the operation in errors (a path outside the allowed roots).
std::string resolveFile(const std::string& name, const char* ext, const char* op = "DbUseArea");
bool fileExists(const std::string& path);
// Base name without directory and extension ("C:\data\Best.DBF" -> "Best").
std::string baseName(const std::string& path);
// The same path with another extension (".dbt"), matched case-insensitively to an existing file.
std::string siblingWithExt(const std::string& path, const char* ext);

}  // namespace rt::db
