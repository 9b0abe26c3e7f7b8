#pragma once
// XbpGet: the single-line entry with a picture mask through which the dialogs take every typed
// value. A hidden get engine (InvisibleGet) edits the value under the picture; the entry shows the
// engine's buffer and its cursor as a mark; the value is written back through the data link under
// a record lock. Keys the field does not use go to its controller, which moves the focus and
// validates.
#include <memory>

#include "rt/ui/controls.h"
#include "rt/value/get.h"

namespace rt::ui {
class Menu;
}

namespace sv::controls {

class XbpGet;

// The owner dialog of a window: the first window up the parent chain, or its cargo, that can write
// back and reload its entries (writeData, readData by name); nullptr when none.
rt::ObjectPtr ownerDialog(const rt::ui::WindowPtr& from);

// The picture engine without a screen position: it never draws.
class InvisibleGet : public rt::Get {
 public:
  InvisibleGet(const rt::Value& row, const rt::Value& col, rt::BlockPtr block, rt::Text name,
               rt::Text picture, const rt::Value& color = {}, rt::Value valid = {},
               rt::Value when = {});
  InvisibleGet& display() { return *this; }
};

// What a field asks of the object that moves the focus between fields: the dialog's focus
// controller, or the browse column whose cell it edits. A controller may instead be any object
// with the methods preValidate, postValidate, keyboard and the member setHome by name.
class GetController {
 public:
  virtual ~GetController() = default;
  virtual bool preValidate(XbpGet& field) = 0;
  virtual bool postValidate(XbpGet& field) = 0;
  // True when the controller handled the key.
  virtual bool keyboard(int key) = 0;
  virtual bool setHome() const = 0;
  virtual void setSetHome(bool on) = 0;
};

class XbpGet : public rt::ui::Sle {
 public:
  XbpGet(rt::ui::WindowPtr parent = nullptr, rt::ui::WindowPtr owner = nullptr,
         rt::ui::Point pos = {}, rt::ui::Size size = {}, rt::ui::PresParams pp = {},
         bool visible = true);
  // new(oParent, oOwner, aPos, aSize, aPP, lVisible) of program texts.
  static std::shared_ptr<XbpGet> fromArgs(const rt::Args& a);
  static const rt::ClassInfo& staticClassInfo();  // "XbpGet"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::shared_ptr<XbpGet> selfGet() { return std::static_pointer_cast<XbpGet>(shared_from_this()); }

  // ---- members
  std::shared_ptr<InvisibleGet> engine;  // "Get": NIL until create
  rt::Value original;
  rt::Value vorigerWert;
  rt::Value value;
  bool lIgnoreKillFocus = false;
  rt::Value preBlock, postBlock;
  // The block the dialog's write-back evaluates with the entry: false undoes it instead.
  rt::Value validate;
  rt::ObjectPtr controller;
  rt::Value oParent;

  // The picture: reading answers it; a text assigned gives the engine the new picture and resets
  // it (edit text and bufferLength stay); anything else changes nothing.
  const rt::Value& picture() const { return picture_; }
  const rt::Value& setPicture(const rt::Value& p);

  // ---- life and data
  void create() override;
  bool setData(const rt::Value& v) override;  // SetData(xData)
  bool setData();                              // SetData(): from the data link
  rt::Value getData(bool setOriginal = true);
  // The last getData found its record taking no writes (deleted, or its table read-only): the
  // entry was undone and nothing may follow from the typing (a cell's killer).
  bool writeRefused() const { return writeRefused_; }
  // The last getData met the record held at another workstation and the user gave the write up:
  // the typing waits in the entry for the next way out.
  bool writeHeld() const { return writeHeld_; }
  bool undo() override;
  void setEditBuffer(const rt::Value& text);
  bool clear();
  void home();
  bool badEntry();
  // An impossible date or an unfinished number in the entry is refused with a word: true when it was (the cursor goes home).
  bool refuseBadEntry();
  // After a number refused as too wide: true once, the entry ready for the number typed anew.
  bool holdAfterWide();
  bool preValidate();
  bool postValidate();

  // ---- focus, keys, mouse
  void setInputFocus() override;
  void killInputFocus() override;
  void keyboard(int key) override;
  void lbUp(rt::ui::Point p) override;
  // Makes the entry its controller's current control, as a click into it does, so that Tab and
  // Enter move on from here; true when it was not the current one.
  bool becomeCurrent();
  void rbDown(rt::ui::Point p) override;
  void rbUp(rt::ui::Point p) override;

  // ---- marked text and the context menu
  void cutMarked();
  bool pasteMarked();
  bool deleteMarked();
  void itemSelected(int item);
  // The menu that all fields share, made on first use.
  static rt::ui::Menu& contextMenu();
  static void enableMenuItems(XbpGet& field);

  // The edit text follows the engine's buffer; the value follows the buffer.
  void synchronize();

 protected:
  void releaseReferences() override;

 private:
  bool insertMode() const;
  void markAtCursor();
  bool askController(int key);
  void typeChar(unsigned char c, rt::ui::Mark m, bool insertMode);
  bool controllerPreValidate();
  bool controllerPostValidate();
  rt::Text bufferShown() const;
  rt::Text shownByPicture(const rt::Value& v) const;

  rt::Value picture_;
  bool focusByRightClick_ = false;
  bool writeRefused_ = false;
  bool writeHeld_ = false;
};

}  // namespace sv::controls
