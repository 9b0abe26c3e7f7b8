#pragma once
// Help links and form tips. MagicHelpLabel is the help link of a control: its help number joined
// with the language number shared by all links is the key of the control's text in the help-tip
// table (xHTip: "StrZero(lang_id,4,0)+StrZero(help_id,4,0)"). A form tip is a small framed notice
// that a form places on the desktop itself, in the tool tips' colours; it takes no focus.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "dialogs/tipdecision.h"
#include "rt/ui/controls.h"
#include "rt/ui/helplabel.h"
#include "rt/ui/thread.h"

namespace sv::dialogs {

class MagicHelpLabel : public rt::ui::HelpLabel {
 public:
  explicit MagicHelpLabel(const rt::Value& nID = {});
  static std::shared_ptr<MagicHelpLabel> make(const rt::Value& nID) {
    return std::make_shared<MagicHelpLabel>(nID);
  }
  static const rt::ClassInfo& staticClassInfo();  // "MagicHelpLabel", from "XbpHelpLabel"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The eight-character key: language and help number, four digits each ("00010290").
  rt::Text getID() const;
  std::optional<rt::Text> tipKey() const override { return getID(); }
  const rt::Value& helpNumber() const { return nID_; }

  // The class variable nLangID, shared by every link and every thread (the tip thread reads it).
  static int language() { return nLangID_.load(); }
  static void setLanguage(int id) { nLangID_.store(id); }

 private:
  rt::Value nID_;
  static std::atomic<int> nLangID_;
};

// The form tip of PaintTip: the text (NIL: "*******") at the position {x, y} given for an
// 800-pixel desktop; the caller's array is scaled by nV in place. A tip still painted in oTip
// goes first. Answers the new tip window (a desktop static, cargo .T.).
std::shared_ptr<rt::ui::Static> paintFormTip(const rt::Value& oTip, const rt::Value& cTip, const rt::Value& aTipPos,
                                             double nV);
// KillTip: destroys a tip that is still painted and empties its cargo; anything else is left.
void killFormTip(const rt::Value& oTip);
// The form tips that show now, oldest first, with their texts (what a play script's dump lists).
// On the GUI thread.
std::vector<std::pair<std::shared_ptr<rt::ui::Static>, rt::Text>> shownFormTips();

// PaintTheTip: a tip window on the desktop for a text, its lower left corner at `at` and kept on
// a desktop 800 · nV wide, sized to the text in its default font and painted in the tool tips'
// colours. On the GUI thread.
std::shared_ptr<rt::ui::Static> paintTheTip(const rt::Text& text, rt::ui::Point at, double nV);

// calcAbsolutePosition: a position relative to a window, on the desktop (every parent's place
// added, dialogs' frames counted).
rt::ui::Point calcAbsolutePosition(rt::ui::Point pos, const rt::ui::Window& w);

// MagicHelp: the tool-tip thread. Every 0.1 s on the runtime's clock it takes the snapshot that the
// GUI thread published of its last event and lets a TipDecision (tipdecision.h) show or hide the
// tip; texts come from HilfeTip, opened shared and read-only with xHTip in the thread's own work
// areas. The thread touches no window: tip windows are made, painted and destroyed on the GUI
// thread through queued calls, which are no application events.
class MagicHelp : public rt::ui::Thread {
 public:
  MagicHelp();  // init: on the GUI thread, whose events are watched
  ~MagicHelp() override;
  static std::shared_ptr<MagicHelp> make() { return std::make_shared<MagicHelp>(); }
  static const rt::ClassInfo& staticClassInfo();  // "MagicHelp", from "Thread"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Asks for the end and waits for it; on the GUI thread the tip goes with it at once (a tip
  // asked for and not yet made never shows).
  void stop();

  const int producerID;        // the thread id of the GUI thread
  double nTipSensitivity = 1;  // the rest in seconds, read when the thread starts

  // What the last pass left (lTipIsShown, nLastTipTime, aLastMotionPos); safe from any thread.
  bool tipShown() const;
  std::optional<double> lastTipTime() const;
  std::optional<rt::ui::Point> lastMotionPos() const;
  // The tip window shown now (GUI thread only; nullptr when none or the tip is 0 x 0).
  std::shared_ptr<rt::ui::Static> tipWindow() const;
  // Its text (GUI thread only).
  std::optional<rt::Text> tipText() const;
  // The thread's HilfeTip work area while it runs (0 otherwise).
  int tipArea() const { return tipArea_.load(); }

 protected:
  void atStart() override;
  void execute() override;
  void atEnd() override;

 private:
  struct Tips;
  class Surface;
  void noteState();

  std::shared_ptr<Tips> tips_;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<TipDecision> decision_;
  std::atomic<int> tipArea_{0};
  mutable std::mutex stateMutex_;
  bool shown_ = false;
  std::optional<double> lastTipTime_;
  std::optional<rt::ui::Point> lastMotionPos_;
};

// MagicHelpLabel():new(nID) with its class methods, MagicHelp():new() and calcAbsolutePosition.
void registerTooltipClasses();

}  // namespace sv::dialogs
