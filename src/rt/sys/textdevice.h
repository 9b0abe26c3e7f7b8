#pragma once
// The runtime's text-mode output device: DevPos and DevOut write at a row and column of the
// screen or of the printer. Where output goes follows the settings:
//  - Device (20) "PRINTER": the printer only;
//  - otherwise the screen while Console (17) is on, and the printer too while Printer (23) is on.
// The screen is the text window when the application window is one (the GUI layer plugs it in
// with setScreenWriter), else a hidden 25 x 80 screen kept in memory. The printer is a byte
// stream: PrintFile (24) "LPT1" ("LPT1:", "PRN", and the default) is the port target
// $SORVANTA_LPT1 (a device node or a file; default "lpt1.prn" in the start directory), opened to
// append; another name is that file, made anew when it is set; "" closes it. Nothing goes through
// a shell. docs/printing.md.
#include <filesystem>
#include <functional>
#include <span>

#include "rt/value/functions.h"
#include "rt/value/value.h"

namespace rt::sys {

// The hidden screen: 25 rows of 80 columns, counted from 0.
class HiddenScreen {
 public:
  static constexpr int kRows = 25, kCols = 80;
  // Writes at row, col; what passes the right edge is cut off.
  void write(int row, int col, const Text& t);
  Text line(int row) const;  // 80 characters
  void clear();

 private:
  std::string rows_[kRows] = {};
};
HiddenScreen& hiddenScreen();

// The GUI layer's screen: writes at row, col and answers true, or answers false when no text window
// is the application window (the hidden screen then takes the output). nullptr: none.
using ScreenWriter = std::function<bool(int row, int col, const Text& text)>;
void setScreenWriter(ScreenWriter w);

// ---- the device (the runtime's functions of the same names)
// Moves to row, col: on the screen the cursor; on the printer by bytes: a later row writes
// (row - PRow) x CR LF, an earlier row a form feed then row x CR LF; a column left of PCol writes
// CR; then blanks up to the column.
void devPos(int row, int col);
// Writes a value at the position: text as its code page 850 bytes, numbers as Str, dates as DToC,
// logicals "T"/"F", NIL as "NIL".
void devOut(const Value& v);
// Sets the printer position without writing.
void setPrc(int row, int col);
int pRow();
int pCol();
// A form feed; the printer position becomes 0, 0.
void eject();
// True when the printer target opens for writing.
bool isPrinter();
// Throws rt::Error (Write) when the printer target cannot be written.

// The port target that "LPT1" names.
std::filesystem::path portTarget();
// Set(24): changes the printer file (called by the settings table before it stores the value;
// throws rt::Error (Create) when a named file cannot be made).
void printFileChanged(const Text& name);

// DevPos, DevOut, SetPRC, PRow, PCol, Eject, IsPrinter for program texts.
std::span<const Builtin> deviceBuiltins();

// Tests: closes the printer file, positions 0, 0, the hidden screen blank.
void resetTextDevice();

}  // namespace rt::sys
