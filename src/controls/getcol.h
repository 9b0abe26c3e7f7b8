#pragma once
// XbpGetColumn: a browse column whose cells are edited in place. One edit field (an XbpGet, made
// on the first edit and reused) is laid over the cell being edited; the column is its controller,
// so the keys the field does not use move the browse's cell cursor. A changed cell is written
// back when it loses the highlight, before the browse moves its work area away from the record.
// Only one column of the whole program edits at a time.
#include <memory>
#include <optional>

#include "controls/xbpgetn.h"
#include "rt/ui/browse.h"

namespace sv::controls {

class XbpGetColumn : public rt::ui::Column, public GetController {
 public:
  // init(oParent, oOwner, aPos, aSize, aPP, lVisible): a browse given as parent is the browser.
  explicit XbpGetColumn(rt::ui::WindowPtr parent = nullptr, rt::ui::WindowPtr owner = nullptr,
                        rt::ui::Point pos = {}, rt::ui::Size size = {}, rt::ui::PresParams pp = {},
                        bool visible = true);
  static std::shared_ptr<XbpGetColumn> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "XbpGetColumn"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::shared_ptr<XbpGetColumn> selfColumn() {
    return std::static_pointer_cast<XbpGetColumn>(shared_from_this());
  }

  // ---- members
  // Copied into the edit field when it is made (NIL: the field's own).
  rt::Value bufferLength, editable, postBlock;
  // The edit field's focus-loss handler instead of asking the column to validate.
  rt::Value killInputFocusSLE;
  // Run with the edit field after a changed cell was written back.
  rt::Value killer;
  std::weak_ptr<rt::ui::Window> OldFocus;

  rt::ui::WindowPtr parent() const { return parent_.lock(); }
  std::shared_ptr<rt::ui::Browse> browser() const { return browser_.lock(); }
  void setBrowser(const std::shared_ptr<rt::ui::Browse>& b) { browser_ = b; }
  bool active() const { return active_; }
  // The cell's edit field; nullptr until the column first edits.
  const std::shared_ptr<XbpGet>& editField() const { return xbpGet_; }

  // The column that edits now, or nullptr.
  static std::shared_ptr<XbpGetColumn> activeColumn();
  // The column whose edit field w is (the invoice and cash-book loops tell an open cell by it).
  static std::shared_ptr<XbpGetColumn> ofEditField(const rt::ui::WindowPtr& w);

  // ---- life. create answers false when no browse holds the column (the error was raised
  // through the error handler).
  bool create(rt::ui::WindowPtr parent = nullptr);
  void destroy();
  void resize(rt::ui::Size oldSize, rt::ui::Size newSize);

  // ---- editing
  // The browse tells the column that its cell in display row `row` gains or loses the highlight.
  void hiliteRow(int row, bool on);
  // Left mouse button pressed at p (browse coordinates) in the column's cells.
  void lbDown(rt::ui::Point p);
  // Starts editing the cell of display row `row` (0: the browse's rowPos); a firstKey > 0 starts
  // with an empty field into which that key is typed.
  void read(int row = 0, int firstKey = 0);
  // Answers true when the key was used (a navigation step or the close event).
  bool keyBoard(int key);
  // Ends editing without writing back.
  void killRead();
  // Ends editing as leaving the cell would: a change is written back and its killer runs.
  void endEdit();

  // ---- controller of the edit field
  bool preValidate(XbpGet&) override { return true; }
  bool postValidate(XbpGet&) override { return true; }
  bool keyboard(int key) override { return keyBoard(key); }
  bool setHome() const override { return setHome_; }
  void setSetHome(bool on) override;

 private:
  void createXbp();
  void setPosAndSize(int row);
  int columnIndex() const;
  // The record the edit stands on: the link's work area and its record number.
  std::pair<int, std::uint32_t> currentRecord() const;
  // Writes a changed cell of display row `row`, runs the killer and redisplays the row.
  void writeChanged(int row);
  void baseHilite(int row, bool on);
  void focusBrowser();

  std::weak_ptr<rt::ui::Window> parent_;
  std::weak_ptr<rt::ui::Browse> browser_;
  std::shared_ptr<XbpGet> xbpGet_;
  bool setHome_ = true;
  bool markPending_ = false;  // the caret goes before the first character once the field homed
  bool active_ = false;
  int editRow_ = 0;
  std::pair<int, std::uint32_t> editRecord_{-1, 0};
  // The record whose cell of this column another column's killer has just filled (an article
  // taken from a pick): that text opens marked, so what the user types replaces it.
  std::optional<std::pair<int, std::uint32_t>> filledRecord_;
  rt::ui::Mark pendingMark_{1, 1};
};

}  // namespace sv::controls
