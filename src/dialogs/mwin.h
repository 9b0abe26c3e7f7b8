#pragma once
// MWin: the record edit window, a small OZDialog over the current record of work area 1 that
// program texts of descriptions open by name. With a description name it lays out the rows of
// s_best whose line number lies in a range (group boxes, program buttons, memos and entries, in a
// reduced layout of its own) and hands the memos and entries to the caller; without one it shows
// only an OK button that writes the caller's array into the current record and closes the window.
//
// Everything is made in INIT: the window is created there, hidden, with work area 1 selected (it
// binds to the area selected when it is created), and its controls on its drawing area; CREATE
// places it and shows it.
#include <memory>
#include <optional>
#include <vector>

#include "dialogs/dialogff.h"
#include "dialogs/ozdialogv.h"

namespace sv::dialogs {

class MWin : public OZDialog {
 public:
  // The eleven arguments of new() and INIT.
  struct Args {
    rt::ui::WindowPtr parent, owner;   // oDlg1, oDlg2
    std::optional<rt::ui::Point> pos;  // aPos
    rt::ui::Size size;                 // ASize; its height places the rows
    rt::Value pp;                      // aPP: the group boxes' presentation ({id, value} pairs)
    rt::Text desc;                     // cDatei: not empty = rows of s_best; empty = the OK button
    double from = 1, to = 999;         // nStart, nEnd (FIELD_POS, inclusive)
    rt::Text title;
    rt::Value controls;                // aEditControls: an array shared with the caller
    static Args fromArgs(const rt::Args& a);
  };
  // MWin():new(...): INIT.
  static std::shared_ptr<MWin> make(const Args& a);
  explicit MWin(const Args& a);

  static const rt::ClassInfo& staticClassInfo();  // "MWin", from "OZDialog"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // CREATE: shows the window made in INIT (visible unless told otherwise).
  void create() override;

  // The rows skipped, worded as a form build reports them.
  const std::vector<SkippedRow>& skipped() const { return skipped_; }
  // The OK button of the OK mode (nullptr in rows mode).
  const std::shared_ptr<rt::ui::PushButton>& okButton() const { return ok_; }
  // OK's work: the record lock (Satzsp), the gather of the caller's array, the release of the
  // area's locks and the close event addressed to this window. A refused gather raises rt::Error
  // and writes nothing.
  void confirm();

 private:
  void init();
  void buildRows();
  void buildOk();

  Args args_;
  std::vector<SkippedRow> skipped_;
  std::shared_ptr<rt::ui::PushButton> ok_;
  bool showOnCreate_ = true;
};

// MWin():new(...) for program texts.
void registerRecordEditWindow();

}  // namespace sv::dialogs
