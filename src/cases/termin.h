#pragma once
// The appointments: the table `term` in work area 9 with its entry dialog (TerminEingabe and its
// form class TerminFF), the new and delete buttons' functions (TerminNeu, TerminEntf), the search
// (TerminSuch) and the appointments written from an order's dates (TerminEintrag, TerminEintragZ).
// Buttons of screen descriptions start them all by name.
#include <memory>

#include "dialogs/recordeditor.h"

namespace sv::cases {

// The work area the appointments dialog and the generated appointments use.
inline constexpr int kTermArea = 9;

// TerminFF: the form of the appointments dialog and of its pick list over work area VArea. After a
// move (9), and after the moves to the first and last row (11, 10), it refreshes its browses and
// keeps the row, not while a browse has the focus; without a row its entries take no typing.
// Fancy := cTermBM; the form is a client of work area nA.
class TerminFF : public sv::dialogs::NamedBrowseForm<TerminFF> {
 public:
  static constexpr const char* kClassName = "TerminFF";
  TerminFF() : NamedBrowseForm("cTermBM") {}
};

// The appointments dialog over the caller's drawing area oDlg1; answers when it is closed.
bool TerminEingabe(const rt::Value& oDlg1);
// A blank row on top of the date order with the focus on its date.
bool TerminNeu(const rt::Value& oDlg1);
// Asks, then deletes the current row of work area 9.
bool TerminEntf(const rt::Value& oDlg1);
// The search by the text entry ("TX...") or the date entry ("DATUM..."); false for any other kind.
bool TerminSuch(const rt::Value& oDlg1, const rt::Value& cSuchFeld);

// TerminEintrag / TerminEintragZ(cAuf, oDlg1, cBO, cBD, cBZ, cMO, cMD, cMZ, cU1O, cU1D, cU1Z, cU2O,
// cU2D, cU2Z): the order's burial, requiem and urn dates as appointments, the order number first or
// the time first.
enum class Layout { OrderFirst, TimeFirst };
void TerminEintrag(const rt::Args& a, Layout layout);

// Everything above for program texts (TerminFF as a class).
void registerTermine();

}  // namespace sv::cases
