#pragma once
// The screen descriptions and dialogs are laid out for an 800 x 600 desktop; nV scales them.

namespace sv::dialogs {

// The largest factor at which an 800 x 600 layout fits a desktop of this size: on a desktop wider
// than 4:3 the height limits it, else the rows anchored at the top slide into the ones anchored at
// the bottom. 1 for an unknown size.
double designScale(double width, double height);
// designScale of the application's desktop.
double desktopScale();
// The public nV when it is a positive number, else desktopScale().
double screenScale();

}  // namespace sv::dialogs
