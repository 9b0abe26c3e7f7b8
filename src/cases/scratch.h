#pragma once
// The scratch directory of the running program: its private work files (copy buffers, the index
// of a field search), which no other workstation may see. Made on first use under the system's
// temporary directory ($TMPDIR, else /tmp), admitted by the path rules, and removed with its
// contents when the process ends by returning from main or by exit() (the error dialog's
// "Beenden"). A killed or crashed process leaves it behind; the next start removes it (its owner
// file is locked for the life of the process that made it).
#include <filesystem>

#include "rt/value/value.h"

namespace sv::cases {

// The directory as a program path ending in a separator, to join file names to. Throws rt::Error
// (ErrorCode::Create) when it cannot be made.
rt::Text scratchDirectory();
std::filesystem::path scratchPath();
// Removes it with its contents now; the next use makes a new one. Only the process that made it
// removes it (a forked child leaves its parent's alone).
void removeScratchDirectory();
// Removes the scratch directories of this user whose programs no longer run, with their contents.
void removeAbandonedScratchDirectories();

}  // namespace sv::cases
