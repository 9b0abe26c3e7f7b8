#pragma once
// The runtime functions of rt/sys in the calling form of program texts, for the function registry:
// Set, Directory, File, FExists, MemoRead, MemoWrit, CurDir, Sleep, ThreadID, and the text device's
// DevPos, DevOut, SetPRC, PRow, PCol, Eject, IsPrinter.
#include <span>

#include "rt/value/functions.h"

namespace rt::sys {

std::span<const Builtin> sysBuiltins();

}  // namespace rt::sys
