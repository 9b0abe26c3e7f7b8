#pragma once
// Work tables as in-use markers: a list being edited (an order's invoice or policies, the cash
// book ...) is copied into a work table in the data directory whose existence tells every other
// workstation that the list is taken.
#include <functional>

#include "rt/value/value.h"

namespace sv::dialogs {

// The in-use test of a work table (the file cDatver + name + ".dbf"): erased at once when no running
// program holds it open (one that ended abnormally left it); while it still exists, the message
// window (ModalFen) over oDlg1 with text and the title "A C H T U N G !"; Esc answers false,
// anything else tries the erase again and tests again. true once the file is gone.
bool waitForWorkTable(const rt::Text& name, const rt::Text& text, const rt::Value& oDlg1);

// Takes the work table as this workstation's marker: waits as waitForWorkTable does, then runs
// create, which makes the table only when no file of the name exists (rt::db::createAndUseExclusive)
// and answers false when one appeared meanwhile; that leads back to the message. false after Esc.
bool claimWorkTable(const rt::Text& name, const rt::Text& text, const rt::Value& oDlg1,
                    const std::function<bool()>& create);

// Gives the work table of the area up: closed and its file erased. Its rows are stored or given up
// by now, so whatever the close meets does not keep the file (and with it the list taken).
void dropWorkTable(int area);

}  // namespace sv::dialogs
