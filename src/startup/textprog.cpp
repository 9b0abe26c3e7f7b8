/*
 * Reads and stores the text program choice under one role key.
 */
#include "startup/textprog.h"

#include "rt/sys/process.h"

namespace sv::startup {

namespace {
constexpr const char* kRole = "textprog";
}

rt::Text chosenTextProgram() {
  // The default is only returned here, not stored.
  return rt::Text::fromUtf8(rt::sys::chosenProgram(kRole).value_or(kDefaultTextProgram));
}

void chooseTextProgram(const rt::Text& program) { rt::sys::setChosenProgram(kRole, program.toUtf8()); }

}  // namespace sv::startup
