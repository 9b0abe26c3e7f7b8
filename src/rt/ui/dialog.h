#pragma once
// The dialog window (a frame with title, border and buttons) and its drawing area, the window in
// which the dialog's controls lie. The frame's close button posts the close event; what closing
// does is the business of the loop that reads it (the default close does nothing more).
#include "rt/ui/window.h"

namespace rt::ui {

class MenuBar;

// The drawing area of a dialog, and the inner window class of the runtime ("XbpIWindow").
// Its `bitmap` member names a resource bitmap shown as the area's background once the area is
// configured: resource n is the file bitmaps/n.bmp (else .png, else .jpg) of the start directory,
// tiled from the top-left corner. A missing file changes nothing.
class IWindow : public Window {
 public:
  using Window::Window;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  Value bitmap;  // resource number, NIL for none
  // Applies the members (the background bitmap); answers whether a bitmap shows.
  bool configure();
  bool showsBitmap() const { return hasBitmap_; }

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void applyPresParams() override;
  void afterCreate() override;

 private:
  void applyBitmap();
  bool hasBitmap_ = false;
};

namespace modal {
constexpr int None = 1;         // modeless
constexpr int Application = 2;  // the other windows take no input
constexpr int System = 3;
}  // namespace modal

namespace frame {
constexpr int Normal = 1, Minimized = 2, Maximized = 3;
}

namespace border {
constexpr int None = 1, Thin = 2, Sizeable = 3, Fixed = 4, Dialog = 5;
}

// Sizes of the frame drawn around the drawing area, so that a dialog's size (what the system
// gives and reads) includes its frame as in the runtime. Tests rely on the defaults.
struct FrameMetrics {
  int border = 4;   // left, right and bottom
  int title = 26;   // title bar, above the drawing area
  int menu = 22;    // the menu bar, when there is one
};
FrameMetrics& frameMetrics();

// A dialog whose parent is the desktop is a top-level window framed by the window manager; any
// other parent makes it a child window inside that parent, with its frame (and title bar, when it
// has one) drawn by us in the same metrics.
class Dialog : public Window {
 public:
  Dialog(WindowPtr parent = nullptr, WindowPtr owner = nullptr, Point pos = {}, Size size = {},
         PresParams pp = {}, bool visible = true);
  ~Dialog() override;
  static const ClassInfo& staticClassInfo();  // "XbpDialog"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Members (set before create; title also after).
  bool taskList = true;
  bool minButton = true;
  bool maxButton = true;
  bool sysMenu = true;
  bool titleBar = true;
  int borderStyle = border::Sizeable;

  void create() override;
  void destroy() override;

  const std::shared_ptr<IWindow>& drawingArea();
  Text title() const { return title_; }
  void setTitle(const Text& t);

  // Answers the previous state.
  int setModalState(int state);
  int modalState() const { return modal_; }
  int setFrameState(int state);
  int frameState() const;
  std::shared_ptr<MenuBar> menuBar();  // made on first use
  bool hasMenuBar() const { return menuBar_ != nullptr; }

  Size clientSize() const override;
  Point clientOffset() const override;
  void applyGeometry() override;
  QWidget* childHost() const override;
  // A child window of another window (after create).
  bool isEmbedded() const { return embedded_; }
  // Draws its own title bar and border: embedded, or top-level where no window manager frames it.
  bool drawsOwnFrame() const { return ownFrame_; }

 protected:
  QWidget* createWidget(QWidget* qtParent) override;
  void childrenChanged() override;

 private:
  friend class MenuBar;
  void setMenuWidget(QWidget* w);
  friend class DialogWidget;
  int menuHeight() const;
  int borderWidth() const;
  int titleHeight() const;
  Text title_;
  int modal_ = modal::None;
  int frameState_ = frame::Normal;
  std::shared_ptr<IWindow> drawingArea_;
  std::shared_ptr<MenuBar> menuBar_;
  QWidget* client_ = nullptr;
  QWidget* menuWidget_ = nullptr;
  bool syncing_ = false;
  bool embedded_ = false;
  bool ownFrame_ = false;
};

// Whether a window manager frames top-level windows on this display (asked when a dialog is made).
bool windowManagerRuns();
// Tests replace the question; an empty function restores it.
void setWindowManagerProbe(std::function<bool()> probe);
// A dialog of the toolkit's own (a box; the file, font and printer dialogs) where no window
// manager frames it: it draws the title bar and border that our dialogs draw there, in the same
// metrics, its content inside them. Nothing where a manager runs. Called before it shows.
void frameToolkitDialog(QWidget* dialog);

// The dialog made modal last that still is (created and modal); nullptr when there is none.
std::shared_ptr<Dialog> lastModalDialog();

}  // namespace rt::ui
