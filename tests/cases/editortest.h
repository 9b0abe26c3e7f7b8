#pragma once
// The record editors' tests (appointments, articles, series): a new installation with the shipped
// descriptions, a calling dialog whose entry holds the focus as the case window's would, and a
// scripted user; every window gone afterwards.
#include <optional>

#include "../dialogs/scripteduser.h"
#include "casefixture.h"
#include "descriptions/textsources.h"

namespace svtest {

class EditorTest : public CaseTest, public DialogUser {
 public:
  void SetUp() override {
    CaseTest::SetUp();
    using sv::descriptions::Half;
    const auto r = sv::descriptions::rebuildDescriptions({std::string(sv::descriptions::shippedSource(Half::Screens)),
                                                          std::string(sv::descriptions::shippedSource(Half::Sheets))});
    ASSERT_TRUE(r.ok);
    caller = sv::dialogs::OZDialog::make({.pos = rt::ui::Point{5, 30}, .size = rt::ui::Size{600, 400}});
    caller->create();
    caller->drawingArea()->cargo = Value(rt::ObjectPtr(caller));
    callerEntry = std::make_shared<rt::ui::Sle>(caller->drawingArea(), nullptr, rt::ui::Point{10, 10}, rt::ui::Size{100, 24});
    callerEntry->create();
    rt::ui::setAppFocus(callerEntry);
    // The case window's private: a button gives the focus back to the entry it names.
    frame.emplace();
    frame->declare("oFocSle", Value(rt::ObjectPtr(callerEntry)));
    rt::ui::processQtEvents();
    rt::db::areas().select(1);
  }
  void TearDown() override {
    endScript();
    for (auto& w : rt::ui::appDesktop()->childList()) w->destroy();
    rt::ui::clearAppEvents();
    frame.reset();
    CaseTest::TearDown();
  }
  // The calling dialog's drawing area, as an editor's oDlg1.
  Value callerArea() const { return Value(rt::ObjectPtr(caller->drawingArea())); }

  std::shared_ptr<sv::dialogs::OZDialog> caller;
  std::shared_ptr<rt::ui::Sle> callerEntry;
  std::optional<rt::lang::PrivateFrame> frame;
};

}  // namespace svtest
