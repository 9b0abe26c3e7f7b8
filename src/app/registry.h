#pragma once
// Every function and class that program texts may name, registered once. The program and the
// system's command-line tool (svcli) call this, so both see the same names.
namespace sv::app {

void registerAll();

}  // namespace sv::app
