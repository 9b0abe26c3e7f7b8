#pragma once
// FlexStatic: the selection frame with which the user moves and resizes one control of a window
// with the mouse. The frame is an outline 3 pixels larger than the control on every side and
// holds the control while it is shown; dragging the control moves both, dragging the border
// resizes from that edge or corner. SelectPart frames a control, ClearFlex removes every frame
// of a window.
#include <memory>
#include <optional>

#include "rt/ui/controls.h"

namespace sv::controls {

// Grip numbers run clockwise from the bottom-left corner.
namespace grip {
constexpr int None = 0, BottomLeft = 1, Left = 2, TopLeft = 3, Top = 4, TopRight = 5, Right = 6,
              BottomRight = 7, Bottom = 8;
}

struct GripHit {
  int sizetype = grip::None;   // grip::None when the point is on no grip
  int pointer = 1;             // system pointer number to show
};
// The grip under a frame-relative point of a frame of the given size (border zone 3 pixels).
GripHit gripAt(rt::ui::Point p, rt::ui::Size frame);

// A frame is never made smaller than this, so the control inside keeps at least 1 x 1.
constexpr int kMinFrameSide = 7;

struct FlexGeometry {
  rt::ui::Point pos;
  rt::ui::Size size;
  rt::ui::Point mPos;  // the press point afterwards
};
// One step of a border drag: the frame at pos/size pressed at mPos with the grip sizetype, the
// mouse now at aPos (both frame-relative when pressed and now).
FlexGeometry resizeStep(int sizetype, rt::ui::Point pos, rt::ui::Size size, rt::ui::Point mPos,
                        rt::ui::Point aPos);

class FlexStatic : public rt::ui::Static {
 public:
  FlexStatic();
  // FlexStatic():new(oChild, lSelectGroup): constructs and runs Init.
  static std::shared_ptr<FlexStatic> make(const rt::ui::WindowPtr& child, bool selectGroup = false);
  static const rt::ClassInfo& staticClassInfo();  // "FlexStatic"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Without a control it tells the user and leaves the frame empty (create() then does nothing).
  void init(const rt::ui::WindowPtr& child, bool selectGroup);
  // Shows the frame around the control and takes the control inside.
  void create() override;
  // Gives the control back to the window it came from, where the frame showed it.
  void destroy() override;

  // Mouse handlers. onChild: the event came from the control (position relative to it), not
  // from the frame's border.
  void flexLbDown(rt::ui::Point p, bool onChild);
  void flexLbUp(rt::ui::Point p);
  void flexMotion(rt::ui::Point p, bool onChild);

  // The runtime's handlers for events on the frame itself.
  void lbDown(rt::ui::Point p) override { flexLbDown(p, false); }
  void lbUp(rt::ui::Point p) override { flexLbUp(p); }
  void motion(rt::ui::Point p) override { flexMotion(p, false); }

  rt::ui::WindowPtr child() const { return child_; }
  rt::ui::WindowPtr parentWindow() const { return parentWin_.lock(); }
  void setChild(rt::ui::WindowPtr c) { child_ = std::move(c); }
  void setParentWindow(const rt::ui::WindowPtr& w) { parentWin_ = w; }
  bool dragging() const { return lbIsDown_; }
  int sizetype() const { return sizetype_; }

 private:
  rt::ui::WindowPtr child_;
  std::weak_ptr<rt::ui::Window> parentWin_;
  bool lbIsDown_ = false;
  rt::ui::Point mPos_;
  int sizetype_ = grip::None;
};

// Frames among the direct children of w (FlexStatic or derived), collected before any is
// destroyed so that none is passed over.
void destroyFrames(const rt::ui::WindowPtr& w);
// SelectPart(o): frames the control, removing the other frames beside it.
void SelectPart(const rt::ui::WindowPtr& control);
// ClearFlex(oDlg): removes every frame of the window.
void ClearFlex(const rt::ui::WindowPtr& window);

// Makes SelectPart, ClearFlex and the class FlexStatic known to program texts.
void registerFlexStatic();

}  // namespace sv::controls
