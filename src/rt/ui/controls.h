#pragma once
// Controls: statics, entries and buttons. Each keeps the runtime's members and methods; the Qt
// widget is made by create().
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

// ---------------------------------------------------------------- static ("XbpStatic")
namespace statictype {
constexpr int Text = 1, GroupBox = 2, Icon = 3, SysIcon = 4, FgndRect = 5, BgndRect = 6,
              HalftoneRect = 7, FgndFrame = 8, BgndFrame = 9, HalftoneFrame = 10, Bitmap = 11,
              RaisedBox = 12, RecessedBox = 13, RaisedRect = 14, RecessedRect = 15,
              RaisedLine = 16, RecessedLine = 17;
}
// Text alignment options: a horizontal value plus a vertical one (6 = right, centred vertically).
namespace textopt {
constexpr int Left = 0, Center = 1, Right = 2, Top = 0, VCenter = 4, Bottom = 8, WordBreak = 16;
}

// A static made on the desktop with option 8 (textopt::Bottom) is a tip window: it never takes
// the focus or activation, and the mouse passes through it.
class Static : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  int type = statictype::Text;
  int options = textopt::Left | textopt::Top;
  bool isTipWindow() const;
  // The kind the static is drawn as: its type, unless a derived class draws one type as another.
  virtual int paintType() const { return type; }

  // Caption: a text, or for a bitmap static a file name / bitmap object / resource number.
  const Value& caption() const { return caption_; }
  bool setCaption(const Value& c);
  Text text() const { return caption_.text(); }

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;
  void applyPresParams() override;

 private:
  void refresh();
  Value caption_;
};

// ---------------------------------------------------------------- data windows ("DataRef")
// Windows that show a value: the data link block reads it (called without argument) and stores it
// (called with the value).
class DataWindow : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Value dataLink;
  bool changed = false;

  // setData(): the value from the data link; setData(v): v. Answers whether it was shown.
  bool setData();
  virtual bool setData(const Value& v) = 0;
  // The value shown, also stored through the data link.
  Value getData();
  virtual Value editBuffer() const = 0;
  // Back to the value of the last setData.
  virtual bool undo();

 protected:
  Value lastSet_;
};

// ---------------------------------------------------------------- single-line entry ("XbpSle")
// Marks are {start, end}: 1-based positions, end excluded, start > end when marked leftwards;
// {n, n} is the cursor at n without a mark.
struct Mark {
  int start = 1, end = 1;
  friend bool operator==(Mark, Mark) = default;
};

namespace align {
constexpr int Left = 0, Right = 1, Center = 2;
}

class Sle : public DataWindow {
 public:
  using DataWindow::DataWindow;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Members: set before create (and applied when changed after).
  int bufferLength = 32;
  bool editable = true;
  bool autoTab = false;
  bool unreadable = false;  // password entry
  int alignment = align::Left;
  bool border = true;
  // Trailing blanks are padding, not content: a character typed into a full buffer takes the
  // place of the last blank instead of being refused.
  bool paddingGivesWay = false;
  void setEditable(bool on);
  void setBufferLength(int n);

  bool setData(const Value& v) override;
  using DataWindow::setData;
  Value editBuffer() const override;
  Text text() const { return editBuffer().text(); }

  Mark queryMarked() const;
  bool setMarked(Mark m);
  int firstChar() const { return firstChar_; }
  bool setFirstChar(int n);  // 1-based: the character shown first
  bool copyMarked();          // to the clipboard; false when nothing is marked
  bool cutMarked();
  bool pasteMarked();         // false when the clipboard holds no text
  bool delMarked();
  bool clear();

  // The entry's own handling of a key: runs the keyboard slot, then edits the text.
  void keyboard(int key) override;
  // Runs the slot; a field the focus has left shows no mark.
  void killInputFocus() override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;
  void applyPresParams() override;

 private:
  friend class SleWidgetAccess;
  Text pending_;  // the text before create
  Mark pendingMark_;
  int firstChar_ = 1;
};

// ---------------------------------------------------------------- push button ("XbpPushButton")
class PushButton : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  bool isDefault = false;
  bool pointerFocus = true;
  // "~" marks the shortcut letter ("~OK").
  const Value& caption() const { return caption_; }
  bool setCaption(const Value& c);

  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  virtual void activate();
  void keyboard(int key) override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  Value caption_;
};


// ---------------------------------------------------------------- multi-line entry ("XbpMLE")
// The edit buffer holds lines separated by CR LF, as memo fields do. Marks count one position per
// line break.
class Mle : public DataWindow {
 public:
  using DataWindow::DataWindow;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  bool wordWrap = true;
  bool ignoreTab = false;  // Tab moves on instead of going into the text
  bool horizScroll = true;
  bool vertScroll = true;
  bool editable = true;
  bool border = true;
  int bufferLength = 0;  // 0: no limit
  void setEditable(bool on);

  bool setData(const Value& v) override;
  using DataWindow::setData;
  Value editBuffer() const override;
  Mark queryMarked() const;
  bool setMarked(Mark m);
  bool copyMarked();
  bool cutMarked();
  bool pasteMarked();
  bool clear();
  void keyboard(int key) override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  Text pending_;
};

// ---------------------------------------------------------------- check, radio, 3-state
// The selected event (ev::Selected, mp1 the new state) is posted when the user changes the state;
// the "selected" slot runs when it is dispatched. A posted activate event (ev::Activate) acts as
// such a change to the state shown (the accelerators set the state and post it).
class CheckBox : public DataWindow {
 public:
  using DataWindow::DataWindow;
  static const ClassInfo& staticClassInfo();  // "XbpCheckBox"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  bool setCaption(const Value& c);
  const Value& caption() const { return caption_; }
  bool setData(const Value& v) override;  // logical
  using DataWindow::setData;
  Value editBuffer() const override;
  bool selection() const { return editBuffer().logical(); }
  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  virtual void selected(const Value& state);
  void keyboard(int key) override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;
  Value caption_;
  Value pendingState_;
};

class RadioButton : public CheckBox {
 public:
  using CheckBox::CheckBox;
  static const ClassInfo& staticClassInfo();  // "XbpRadioButton"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
};

// States 0 unchecked, 1 checked, 2 undetermined.
class ThreeState : public CheckBox {
 public:
  using CheckBox::CheckBox;
  static const ClassInfo& staticClassInfo();  // "Xbp3State"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  bool setData(const Value& v) override;  // number 0..2
  using DataWindow::setData;
  Value editBuffer() const override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
};

// ---------------------------------------------------------------- list box ("XbpListBox")
// Items are 1-based. Marking an item posts the item-marked event, a double click or Enter the
// item-selected event. getData answers the marked items' numbers.
class ListBox : public DataWindow {
 public:
  using DataWindow::DataWindow;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  bool multiSelection = false;
  bool horizScroll = false;

  int addItem(const Text& t);  // answers the new count
  bool insItem(int pos, const Text& t);
  bool delItem(int pos);
  bool setItem(int pos, const Text& t);
  Text getItem(int pos) const;
  int numItems() const;
  bool clear();
  std::vector<int> marked() const;
  bool setMarked(const std::vector<int>& items);
  int topItem() const;
  bool setTopItem(int pos);

  bool setData(const Value& v) override;  // array of item numbers (or one number)
  using DataWindow::setData;
  Value editBuffer() const override;
  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  virtual void itemMarked();
  virtual void itemSelected();

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  std::vector<Text> pendingItems_;
  std::vector<int> pendingMarks_;
};

// ---------------------------------------------------------------- spin button ("XbpSpinButton")
class SpinButton : public DataWindow {
 public:
  using DataWindow::DataWindow;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  bool padWithZeros = false;
  bool fastSpin = false;
  bool setNumLimits(int lo, int hi);
  int minimum() const { return lo_; }
  int maximum() const { return hi_; }
  bool setData(const Value& v) override;  // number, held within the limits
  using DataWindow::setData;
  Value editBuffer() const override;
  bool spinUp(int steps = 1);
  bool spinDown(int steps = 1);
  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  virtual void endSpin();
  void keyboard(int key) override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  int lo_ = 0, hi_ = 100, pending_ = 0;
  bool userSpin_ = false;
};

// ---------------------------------------------------------------- scroll bar ("XbpScrollBar")
namespace sb {
constexpr int Horizontal = 1, Vertical = 2;
// Commands (mp1[2] of the scroll event).
constexpr int PrevPos = 1, NextPos = 2, PrevPage = 3, NextPage = 4, SliderTrack = 5, EndTrack = 6,
              EndScroll = 7;
}  // namespace sb

class ScrollBar : public DataWindow {
 public:
  using DataWindow::DataWindow;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  int type = sb::Vertical;
  bool autoTrack = true;
  bool setRange(int lo, int hi);
  int rangeMin() const { return lo_; }
  int rangeMax() const { return hi_; }
  bool setScrollBoxSize(int n);
  int scrollBoxSize() const { return box_; }
  bool setData(const Value& v) override;  // position
  using DataWindow::setData;
  Value editBuffer() const override;
  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  // mp1 is {position, command}; mp2 is what the poster gave (.T.: a fine step), handed on to the
  // slot. The bar's own arrows and page clicks report where they would go and leave the bar
  // where it is: the slot places it (setData).
  virtual void scroll(const Value& mp1, const Value& mp2 = {});

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;

 private:
  int lo_ = 0, hi_ = 100, box_ = 10, pos_ = 0;
};

// ---------------------------------------------------------------- tab page ("XbpTabPage")
// Every page covers the whole area; its tab sits along the top edge between preOffset and
// 100 - postOffset percent of the width. A minimized page shows only its tab: its controls are
// hidden with its body, so they are not visible, take no focus and get no typing. Clicking a tab
// posts the tab-activation event; what activation does (maximize one page, minimize the others)
// is the business of the tabActivate slot, as in the runtime.
class TabPage : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  int preOffset = 0;   // percent
  int postOffset = 80; // percent
  int tabHeight = 0;   // 0: from the font
  bool setCaption(const Value& c);
  const Value& caption() const { return caption_; }
  bool minimize();
  bool maximize();
  bool isMinimized() const { return minimized_; }
  bool setMinimizedOnCreate(bool on) {
    minimized_ = on;
    return true;
  }
  int effectiveTabHeight() const;
  void handleEvent(int event, const Value& mp1, const Value& mp2) override;
  virtual void tabActivate();

 QWidget* childHost() const override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void afterCreate() override;
  void applyGeometry() override;

 private:
  friend class TabPageWidget;
  void updateMask();
  Value caption_;
  bool minimized_ = false;
};

}  // namespace rt::ui
