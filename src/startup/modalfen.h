#pragma once
// The message window: a few lines of text (separated by ";") in a small modal window with an OK
// button. Answers how it was closed: "ESC" for Esc, "!" for Enter or F10, otherwise the part of
// the text that was not shown ("" when every line was).
#include "rt/value/value.h"

namespace sv::startup {

// Defaults: cString "Datensatz <record number> ist z.Zt. gesperrt!", cTitle "A C H T U N G !",
// oDlg1 the desktop, 300 x 300 pixels.
rt::Text ModalFen(const rt::Value& cString = {}, const rt::Value& cTitle = {}, const rt::Value& oDlg1 = {},
                  const rt::Value& nXsize = {}, const rt::Value& nYsize = {});

// Registers ModalFen for program texts.
void registerModalFen();

}  // namespace sv::startup
