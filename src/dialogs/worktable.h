#pragma once
// In-use markers: a window that edits a list every workstation shares (an order's invoice or
// policies, the cash book, the series, a description) holds a file in the data directory whose
// existence tells every other workstation that the list is taken. Every marker is claimed here.
#include <functional>
#include <string>
#include <vector>

#include "controls/recordlock.h"
#include "rt/db/record.h"
#include "rt/db/workarea.h"
#include "rt/value/value.h"

namespace sv::dialogs {

struct Marker {
  rt::Text name;                            // the file cDatver + name + ".dbf"
  rt::Text inUse;                           // the window's own message while another program holds it
  rt::Text title = rt::Text("A C H T U N G !");  // empty: the message window's own
  // true: the message asks "Nochmal versuchen?" and comes again until the marker is free or the
  // user answers Esc; false: the message once.
  bool askAgain = true;
};

// The in-use test of a marker: erased at once when no running program holds it open (one that
// ended abnormally left it); while it still exists, the message window (ModalFen) over oDlg1 with
// m.inUse; Esc answers false, anything else tries the erase again and tests again. true once the
// file is gone. Takes nothing: the deletion of an order waits for the order's markers this way.
bool waitForWorkTable(const Marker& m, const rt::Value& oDlg1);

// The in-use test alone, without a message: true when no running program holds the marker (one
// left behind is erased).
bool markerFree(const Marker& m);

// Claims the marker for this window. make(path) creates the marker file only when none exists and
// opens nothing else: a lost race comes back to the message. The window opens its other tables
// only after the claim, so a workstation that loses meets the marker and nothing of the winner's
// opening (an index rebuilt under an exclusive open would meet it with the retry question of the
// table access, whose No ends the program). false after Esc, or after the one message.
bool claimMarker(const Marker& m, const rt::Value& oDlg1, const std::function<bool(const std::string& path)>& make);

// A work table a window makes for its rows, declared where it is made (a constant beside the code
// that claims or creates it): the descriptions' save check reads the declarations to know what a
// row running over such a table can read, so a new work table is known as soon as it is made.
struct WorkTable {
  WorkTable(const char* alias, int area, std::vector<const char*> layoutOf, std::vector<const char*> added = {});
  WorkTable(const WorkTable&) = delete;
  WorkTable& operator=(const WorkTable&) = delete;
  const char* alias;                  // nullptr: named per order, reached by its area
  int area;                           // the work area it is opened in
  std::vector<const char*> layoutOf;  // the tables of the data whose fields it has; none: not known
  std::vector<const char*> added;     // fields it has besides
};
// Every work table declared, in the order of declaration.
const std::vector<const WorkTable*>& workTables();

// claimMarker with the marker as the window's work table: made with layout, opened exclusively in
// its area under alias (the declared alias, else the file's name when empty); the area is selected
// when claimed.
bool claimWorkTable(const Marker& m, const rt::Value& oDlg1, const rt::db::Layout& layout, const WorkTable& table,
                    const std::string& alias = {});

// The work table of workArea is a copy of rows that the window's save writes into the tables of
// sourceAreas (the rows' own table, and every table the save writes besides): when one of them
// takes no writes (damaged, or held by an unfinished save) typing into the window is refused at
// once with that table's own word, not by the window's save after the user has typed. Answers
// whether one refuses (the window then has nothing to save). Ends with dropWorkTable.
bool holdWithSource(int workArea, std::vector<int> sourceAreas);

// As holdWithSource for a copy of a table read and closed before the window opens (the series, a
// description): the refusal it had when it was read (sv::controls::refusalAsRead) holds for the
// copy in workArea. Ends with dropWorkTable or releaseHold.
bool holdAsRead(int workArea, std::optional<sv::controls::ReadRefusal> refusal);
void releaseHold(int workArea);

// Gives the work table of the area up: closed and its file erased. Its rows are stored or given up
// by now, so whatever the close meets does not keep the file (and with it the list taken).
void dropWorkTable(int area);

// A write a window makes besides its save (a row added, its work table filled) failed: logged and
// said in a box of its own, never the error dialog, with the word that what was typed stays in the
// window (typingStays false: a window that did not open). what: "Die neue Zeile wurde nicht angelegt".
void tellWriteFailed(const rt::Error& e, const rt::Text& what, bool typingStays = true);
// The same box and log entry with the whole text given.
void tellWriteFailedIn(const rt::Error& e, const rt::Text& text);
// A window's save that failed and left the user's tables as they were: logged and said in a box
// naming the table and the reason, never the error dialog; the window stays with what was typed.
// what: "Die Serie wurde nicht gespeichert".
void tellNotStored(const rt::Error& e, const rt::Text& what);

enum class RowAdd { Added, NotLast, Failed };

// Enter in the last row a window shows: a blank row is appended after it (fill puts what a new row
// starts with) and the area stays on its row. Rows marked deleted are not shown and do not count,
// so the next line goes into a new row whatever a failed save left marked. Past the end (an empty
// table) the area goes to the new row. NotLast when the row has another after it or the append was
// refused. Failed: the write failed and was told (tellWriteFailed); the rows are as before, the
// area on its row.
RowAdd addRowAfterLast(int area, const std::function<void(rt::db::WorkArea&)>& fill = {});

// Runs change, which puts the rows of the work table anew (emptied and appended: a row inserted or
// deleted). A write that fails puts the rows back as they were (those not marked deleted: restart,
// then each appended and handed to restore) and is thrown on; the area is on its row again.
void changeRows(rt::db::WorkArea& work, const std::function<void()>& change, const std::function<void()>& restart,
                const std::function<void(const rt::Value& row)>& restore);

// Closes the table of the area on a way out that must not throw (a destructor): a close that fails
// is logged and said once (only logged while another error is on its way to the user); the area
// lets go of its file either way.
void closeQuietly(int area) noexcept;

}  // namespace sv::dialogs
