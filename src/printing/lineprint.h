#pragma once
// The line-printing layer: lists, envelopes and the operating notes write text at a row and a
// column, page by page, on the screen, on the printer port (the runtime's text device) or on the
// configured printer through the sheets' text placement. The route is the public cLPT: "LPTA" is
// the printer, anything else the port. Its state lives in the public printing variables (cLPTSCR,
// aPrinterPS, aFont, aPaper, aPoSZ, lSeiteLeer, the offsets and pitches). docs/sheets.md.
#include <filesystem>
#include <optional>
#include <vector>

#include "rt/value/value.h"

namespace sv::printing {

// Switches printing on (nP 1: console-to-printer mode on both routes). On the printer route the
// document has that orientation (1 portrait, 2 landscape). Answers true.
bool Drucker_anW(const rt::Value& nP, int orientation = 1);
// As Drucker_anW; on the port route it first waits until the printer is ready, asking
// "Drucker ist nicht bereit"; "Abbrechen" sets funk to "!" and answers false.
bool Drucker_an(const rt::Value& nP);
// Writes a text, number or date at row and column: to the text device while cLPTSCR begins with
// "S" (or no print context is open), else through FdrG on the printer. Answers FdrG's pen offset
// on the printer, NIL otherwise.
rt::Value Sage(const rt::Value& nRow, const rt::Value& nCol, const rt::Value& cSay);
// Ends the current page when something is on it. Answers true.
bool NeueSeite();
// Switches printing off: the printer's document ends, or the port's last page is ejected; the
// screen is the output device again. Answers true.
bool Drucker_aus();
// The PDF file the last Drucker_aus wrote; nullopt when it printed elsewhere or nothing.
std::optional<std::filesystem::path> pdfOfLastPrint();
// The printer the user chooses; cancelled: the default printer's name.
rt::Text Druckerwahl();

// A text from column nCol as lines that stay on the paper: on the printer route as many characters
// of the line font as reach the printable area's right edge (at most `most`), on the port `most`;
// a full line is broken after its last blank or hyphen (a word longer than a line is cut), the
// blanks at the break dropped.
std::vector<rt::Text> fittedLines(const rt::Text& text, int nCol, std::size_t most);

// The operating notes on the printer as the text dialog's Alt+D prints them: the route set to
// "LPTA" for the print, each line of the text from row 6 at column 5 in "10.COURIER NEW", cut at
// 90 characters, pages as they fill. An error discards the document and gives the state back.
void printNotes(const rt::Text& text);

// The layer's functions by name.
void registerLinePrinting();

}  // namespace sv::printing
