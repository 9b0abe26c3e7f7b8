#pragma once
// The text-mode window over the current dialog, and centring a window on its parent. Both are
// called by name from program texts.
#include "rt/ui/window.h"

namespace sv::startup {

// Where the text window stands on a desktop of w x h and how large its cells are: 80 columns
// span the whole width, 25 rows 25/28 of the height, centred vertically.
struct DosWinGeometry {
  double x, y;                    // lower-left corner on the desktop
  double fontWidth, fontHeight;   // one cell
};
DosWinGeometry dosWinGeometry(double w, double h);

// RunDosWin(oOwner, cProc, aWinSize, aWinPos, cTitle, optP1..optP5): runs the text-mode
// procedure cProc with procArgs (as many as were given) in a modal 25 x 80 window, then puts back
// focus, application window, selected work area, its record and its notifications, also when the
// procedure fails (the error then goes on to the caller). aWinSize and aWinPos are not used.
void RunDosWin(const rt::Value& owner, const rt::Text& proc, const rt::Text& title, rt::Args& procArgs);

// ScreenCenter(oXbp, lSet): the position {x, y} that centres the window on its parent, not
// rounded (negative when the window is the larger); lSet moves it there.
rt::Value ScreenCenter(const rt::ui::WindowPtr& w, bool set);

// Makes RunDosWin and ScreenCenter known to program texts.
void registerRunDosWin();

}  // namespace sv::startup
