#pragma once
// The ready-made record editor over the selected work area: a dialog with one entry per field of
// the current record, buttons to move through the table (first, previous, next, last) and to
// close. Changed entries are written to the record (locked first, unlocked after) before the
// pointer moves and when the editor closes. display() runs its own loop until the editor's close
// event, Esc or F10.
#include <optional>
#include <vector>

#include "rt/ui/events.h"

#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"

namespace rt::ui {

class RecordEditor : public Dialog {
 public:
  RecordEditor(WindowPtr parent = nullptr, Point pos = {}, Size size = {});
  static const ClassInfo& staticClassInfo();  // "AppEdit"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  void create() override;
  // Shows the editor (application-modal) and reads events until it is closed.
  void display();
  // Writes changed entries to the current record; false when the record stayed locked by another
  // workstation for some seconds. A write that fails throws; the entries keep what was typed.
  bool writeBack();
  // writeBack, and when it did not store, the word why (the entries keep what was typed). leaving:
  // the user is closing the editor; over a damaged table the word asks whether to close unsaved.
  bool stored(bool leaving = false);
  // Shows the current record.
  void readRecord();
  // Moves the record pointer (after writing back): "top", "prev", "next", "bottom".
  void moveRecord(int how);
  const std::vector<std::shared_ptr<Sle>>& entries() const { return entries_; }
  // What the user typed into the entry of field `pos` (1-based) since the editor first showed a
  // record: nullopt when the entry was changed by nothing, or by anything but keys typed into it
  // (keys a program posted, a program setting its data, anything a program text run while a typed
  // key was handled wrote, a record read again that shows another text there), as the editor saw
  // between its events.
  std::optional<Text> typedByUser(int pos) const;

  static constexpr int Top = 1, Prev = 2, Next = 3, Bottom = 4;

 private:
  std::vector<std::shared_ptr<Sle>> entries_;
  Value area_;  // the work area it edits: the one selected when it was created
  std::vector<char> types_;
  std::vector<int> lengths_;
  struct Origin {
    Text seen;
    bool byUser = false, byOther = false;
  };
  std::vector<Origin> origins_;  // per entry, since the first readRecord
  int columns_ = 1, rows_ = 1;    // how the entries stand: rows_ of them in each column
  int columnW_ = 504;
  void fitToFields(int count);
  void noteChanges(const AppEventRecord* typedKey, bool programTextRan = false);
};

}  // namespace rt::ui
