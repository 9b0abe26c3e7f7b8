#pragma once
// The input and text dialog. Below a width of 600 x nV it asks for an order number: an entry line
// under a list of orders (the range from the given number on when the width is 333 x nV, else
// the last 30 orders); from 600 x nV on it shows a text file in a memo that Alt+W saves and Alt+D
// prints (through the line-printing layer, which installs the print).
#include <functional>

#include "rt/value/value.h"

namespace sv::startup {

// Modaldialog(cString, cTitle, oDlg1, nXsize, nYsize): the chosen or typed order number (""
// after Esc in the entry line), or the memo's text; trailing blanks removed.
rt::Text Modaldialog(const rt::Text& cString, const rt::Text& cTitle, const rt::Value& oDlg1,
                     int nXsize, int nYsize);
// F1(cDatei, cTitle, oDlg1, nXsize, nYsize): the operating notes; answers NIL.
void F1(const rt::Text& cDatei, const rt::Text& cTitle, const rt::Value& oDlg1, int nXsize, int nYsize);

// What Alt+D does with the memo's text; without one Alt+D prints nothing.
void setNotesPrinter(std::function<void(const rt::Text&)> print);

// Modaldialog and F1 for program texts.
void registerModaldialog();

}  // namespace sv::startup
