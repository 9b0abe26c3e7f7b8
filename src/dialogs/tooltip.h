#pragma once
// Help links and form tips. MagicHelpLabel is the help link of a control: its help number joined
// with the language number shared by all links is the key of the control's text in the help-tip
// table (xHTip: "StrZero(lang_id,4,0)+StrZero(help_id,4,0)"). A form tip is a small framed notice
// that a form places on the desktop itself, in the tool tips' colours; it takes no focus.
#include <atomic>
#include <memory>

#include "rt/ui/controls.h"
#include "rt/ui/helplabel.h"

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

// MagicHelpLabel():new(nID), its class methods initClass and setLanguage.
void registerTooltipClasses();

}  // namespace sv::dialogs
