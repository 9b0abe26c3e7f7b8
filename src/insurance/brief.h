#pragma once
// AdressBrief: the letter about the current case to one address, written into a file of its own in
// "briefe/" of the start directory through the text device and opened in the text program the
// user chose in the settings dialog.
#include <string>
#include <vector>

#include "rt/value/value.h"

namespace sv::insurance {

// The letter to name1..plz_ort about the case in work area 1, with a text block the user picks;
// then the text program on it. Answers true.
bool AdressBrief(const rt::Value& oDlg1, const rt::Value& name1, const rt::Value& name2, const rt::Value& strasse,
                 const rt::Value& plz_ort);

// The lines of a UTF-8 text wrapped at width characters as the runtime's memo lines are (a blank
// at the edge stays on its line, a word goes to the next line at its last blank, tabs every 4),
// lines broken by CR LF or LF alone; the lines keep their trailing blanks.
std::vector<std::string> wrapUtf8(const std::string& text, std::size_t width);

void registerBrief();

}  // namespace sv::insurance
