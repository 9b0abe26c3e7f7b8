#pragma once
// What the appointment functions share (termin.cpp, terminsuch.cpp, termineintrag.cpp).
#include <memory>
#include <string_view>

#include "dialogs/ozdialogv.h"
#include "rt/value/value.h"

namespace sv::cases::termin {

double publicNumber(std::string_view name, double fallback);
// nV, or the desktop's width / 800 when there is none.
double scale();
// A visible text variable; "" when there is none.
rt::Text textVariable(std::string_view name);
// The calling dialog: the cargo of the caller's drawing area (nullptr when it is none).
std::shared_ptr<sv::dialogs::OZDialog> callerDialog(const rt::Value& oDlg1);
rt::ui::WindowPtr callerOwner(const rt::Value& oDlg1);
void restoreFocus(const rt::ui::WindowPtr& w);
// Opens term (under the name given, which becomes the alias) shared in the selected work area with
// both index files, xterm (1) or xaufterm (2) controlling. The dialog keeps xaufterm current too, so
// that rows typed there are found at once by the generated appointments.
void openTerm(const rt::Text& table, int controlling, const rt::Text& notDone);

}  // namespace sv::cases::termin
