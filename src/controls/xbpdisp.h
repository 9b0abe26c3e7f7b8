#pragma once
// Display fields for dialogs run by the focus controller, which knows them by their members: a
// display field (a single-line entry filed as a display, never focused or written back by the
// controller), a static display text, and a multi-line entry that holds its controller.
#include <memory>

#include "rt/ui/controls.h"

namespace sv::controls {

class XbpDispData : public rt::ui::Sle {
 public:
  using Sle::Sle;
  // new(oParent, oOwner, aPos, aSize, aPP, lVisible) of program texts.
  static std::shared_ptr<XbpDispData> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "XbpDispData"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  void create() override;

  rt::Value dispData;  // the empty text after create; the controller while one serves the dialog
  rt::Value cDispBlock;
  rt::Value bDispBlock;

 protected:
  void releaseReferences() override {
    Sle::releaseReferences();
    if (dispData.isObject()) dispData = rt::Value(rt::Text());
  }
};

class XbpDispStatic : public rt::ui::Static {
 public:
  // Takes no presentation list and no visibility: the default presentation, shown.
  XbpDispStatic(rt::ui::WindowPtr parent = nullptr, rt::ui::WindowPtr owner = nullptr,
                rt::ui::Point pos = {}, rt::ui::Size size = {});
  static std::shared_ptr<XbpDispStatic> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "XbpDispStatic"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  rt::Value staticData;
  rt::Value cDispBlock;
  rt::Value bDispBlock;

 protected:
  void releaseReferences() override {
    Static::releaseReferences();
    if (staticData.isObject()) staticData = rt::Value();
  }
};

// The multi-line entry that holds the controller of its dialog.
class tqrXbpMle : public rt::ui::Mle {
 public:
  // Takes no presentation list and no visibility: the default presentation, shown.
  tqrXbpMle(rt::ui::WindowPtr parent = nullptr, rt::ui::WindowPtr owner = nullptr,
            rt::ui::Point pos = {}, rt::ui::Size size = {});
  static std::shared_ptr<tqrXbpMle> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "tqrXbpMle"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  rt::ObjectPtr controller;
  rt::Value lIgnoreKillFocus;

 protected:
  void releaseReferences() override {
    Mle::releaseReferences();
    controller = nullptr;
  }
};

// Registers XbpDispData, XbpDispStatic and tqrXbpMle by name.
void registerDisplayClasses();

}  // namespace sv::controls
