#pragma once
// bestp: the case window, the program's main window and its event loop. It declares the privates
// that the case form, its program texts and every entry function share, builds the main dialog
// with the case form over work area 1 (rows 1-499 of s_best), runs the loop with the window's own
// keys until the window closes, stores the order shown, and builds the window again after a
// program text chose another data set.
#include "rt/value/value.h"

namespace sv::cases {

// bestp(cTitel). Returns when the window closed without a data-set switch, or when the screen
// description is missing (or its rebuild declined). Yes at the exit question ends the program
// from inside (rt::sys::quit(0)); the tool-tip thread is stopped and the window torn down on
// every way out.
void bestp(const rt::Text& title);

// The program's own close of the case window: bestp returns without the exit question. Only this
// code can make it; every close a program text posts or sends asks.
void closeUnasked();

// The text Alt+Z puts on the clipboard: CR LF before each value of the form's edit controls, in
// list order (numbers as Str gives them, dates in the date format, logicals ".T."/".F.").
rt::Text clipboardText(const rt::Value& editControls);

void registerBestp();

}  // namespace sv::cases
