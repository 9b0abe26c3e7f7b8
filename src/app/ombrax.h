#pragma once
// The program `ombrax` as main() runs it: the runtime's set-up, every function that program texts
// may name, then AppSys and MAIN under the error handler, with a play script when one is given.
#include <functional>

namespace sv::app {

// Answers the exit code. standIns runs once everything is registered, before the start: a test
// host puts its own functions there (a stand-in for one the program names).
int runOmbrax(int argc, char** argv, const std::function<void()>& standIns = {});

}  // namespace sv::app
