#pragma once
// `ombrax --play FILE`: drives the running program from a script (docs/play.md). The whole script
// is read and checked before the program starts; each command then runs when the program waits
// for input without a time limit and nothing is queued, in nested loops too. The keys, clicks and
// closes it makes are the events the runtime posts for a user's. A box without an answer, a
// command that cannot be done, or a line the program never reached prints
// "play: line N: <why>" on stderr and ends the program with exit code 3.
#include <string>

namespace sv::app {

// Reads and checks the whole script and answers the program's boxes from it. False (after the
// message on stderr) when the script cannot be read or has a bad line. A beat file, when named,
// is rewritten each time the program waits for the user (docs/play.md).
bool startPlay(const std::string& file, const std::string& beatFile = {});
// Once the application exists: the script's commands start to run where the program waits.
void attachPlay();
// At the program's end with its exit code: 3 (and the message) when lines were left unplayed
// or the play failed, else the code.
int finishPlay(int code);

}  // namespace sv::app
