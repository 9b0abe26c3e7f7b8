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

class Static : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  int type = statictype::Text;
  int options = textopt::Left | textopt::Top;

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


}  // namespace rt::ui
