#pragma once
// `ombrax --play FILE`: drives the running program from a script. Commands so far: `answer A`,
// the answer to the next box (Yes, No, Cancel, OK, Abbrechen, Beenden), queued in script order.
// Every box prints "@box <title> | <text> -> <answer>" on stdout; a box without an answer, or a bad
// line anywhere in the script, prints "play: line N: <why>" on stderr and ends the program with
// exit code 3.
#include <string>

namespace sv::app {

// Reads and checks the whole script, then answers the program's boxes from it. False (after the
// message on stderr) when the script cannot be read or has a bad line.
bool startPlay(const std::string& file);

}  // namespace sv::app
