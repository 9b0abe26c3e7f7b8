#pragma once
// OZDialog: the system's dialog window. It carries the accelerators of its captions and binds its
// edit controls to the current record of the work area selected when it was created: it writes
// changed entries before that area's record pointer moves and loads them after the move.
// OZTabPage: a tab page filled by a borderless child dialog. __SETFUNCTION: a function key that
// types a text.
#include <optional>
#include <vector>

#include "dialogs/scmanage.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"

namespace sv::dialogs {

class OZDialog : public rt::ui::Dialog, public SCManager {
 public:
  // The arguments of new(): a position not given makes the window 100 x 100, centred in its
  // parent; no parent means the application window (or the desktop when there is none).
  struct Init {
    rt::ui::WindowPtr parent, owner;
    std::optional<rt::ui::Point> pos;
    rt::ui::Size size;
    rt::ui::PresParams pp;
    bool visible = true;
  };
  explicit OZDialog(Init a);
  static std::shared_ptr<OZDialog> make(Init a) { return std::make_shared<OZDialog>(std::move(a)); }
  // new(oParent, oOwner, aPos, aSize, aPParam, lVisible) of program texts.
  static std::shared_ptr<OZDialog> fromArgs(const rt::Args& a);
  ~OZDialog() override;

  static const rt::ClassInfo& staticClassInfo();  // "OZDialog"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The font for a desktop width: "12.Arial" above 1200, "10.Arial" above 1000, "8.Arial" above
  // 750, else "7.Arial".
  static rt::Text fontForDesktopWidth(int width);

  // ---- life
  void create() override;
  // Reconfigures with the arguments given (position, size, presentation) and moves the client
  // registration when another work area is selected now.
  void configure(const rt::Args& a = {});
  void destroy() override;
  // A window only its own code takes down (the program's main window, under its loop): while kept,
  // destroy(), hide() or setParent() asked by anyone else (a program text) does nothing, so the
  // program never runs on without a window the user can see (a parent destroyed takes its children).
  void keep(bool on) { kept_ = on; }
  bool keptForUser() const override { return kept_ || rt::ui::Dialog::keptForUser(); }
  bool hide() override { return !kept_ && rt::ui::Dialog::hide(); }
  void setParent(const rt::ui::WindowPtr& p) override {
    if (!kept_) rt::ui::Dialog::setParent(p);
  }
  // The close of the dialog, whoever asks for it (the frame's close button, a loop's close event, a
  // program text): what is typed and not left in it ends first (endTyping), so no loop of its own
  // can drop it. Only a way out that discards (Esc answered "Nein") asks for the next close
  // without that. While the dialog's own loop runs, only that loop's close goes on (ownLoopRuns).
  void close() override;
  void dropTypingAtNextClose() { dropTyping_ = true; }

  // ---- control lists (each object at most once; by identity)
  OZDialog& addEditControl(const rt::ObjectPtr& o);
  OZDialog& addAppendControl(const rt::ObjectPtr& o);
  OZDialog& addKeyControl(const rt::ObjectPtr& o);
  const std::vector<rt::ObjectPtr>& editControls() const { return editControls_; }
  const std::vector<rt::ObjectPtr>& appendControls() const { return appendControls_; }
  const std::vector<rt::ObjectPtr>& keyControls() const { return keyControls_; }

  // ---- record binding
  // The database's call on a registered client: 8 writes, 9/10/11 read.
  OZDialog& notify(int event, const rt::Value& mp1, const rt::Value& mp2);
  void readData();
  bool validateAll();
  // False at end of file, when the record lock is refused and when the write failed (the error went
  // to the handler); lockRefused() tells end of file apart: the record was not written, callers stay.
  // A record found deleted is refused too (lockRefused()), and recordDeleted() says so: nothing
  // was written into it, the typing into it was dropped (the user told), and the entries bound to
  // no record were stored. A move away may go on; a write into the record may not.
  bool writeData();
  bool lockRefused() const { return lockRefused_; }
  bool recordDeleted() const { return recordDeleted_; }
  // The refusal was a failed write (told in a box), not another workstation's lock.
  bool writeFailed() const { return writeFailed_; }
  // After a write that took the record's lock (which read the record afresh): the entries nobody is
  // typing into show what the record holds now, so another workstation's sums do not stay hidden.
  // The entries that wrote, changed entries and the one with the focus keep what they show.
  void showStored(const std::vector<rt::ObjectPtr>& writers = {});
  bool isIndexUnique(int order, const rt::Value& key);

  // ---- focus and keys
  void setDisplayFocus() override;
  OZDialog& keyHandler(int key, const rt::ObjectPtr& control);

  int area() const { return area_; }
  bool appendMode() const { return appendMode_; }
  rt::Value keyboardBlock() const { return keyboardBlock_; }

  // Exported members of the runtime class.
  rt::Value newTitle;
  rt::Value contextMenu;
  rt::Value windowMenu;
  rt::Value currentControl;
  rt::Value seekOrder, seekExpr, seekFields, seekTitle;
  rt::Value cFont;
  rt::Value aData1 = rt::Value::array();
  rt::Value aData2 = rt::Value::array();

 private:
  OZDialog(Init prepared, int);
  void configureGeometry(const rt::Args& a);
  rt::Value defaultTitleBlock();
  void setAppendControls(bool enable);
  void attachKeyboardBlock();
  bool lockForWrite(std::uint32_t rec);

  bool appendMode_ = false;
  std::vector<rt::ObjectPtr> editControls_, appendControls_, keyControls_;
  rt::Value keyboardBlock_;
  int area_ = 0;
  bool lockRefused_ = false;
  bool recordDeleted_ = false;
  bool writeFailed_ = false;
  bool registered_ = false;
  bool dropTyping_ = false;
  bool kept_ = false;
  bool beforeMove_ = false;  // writeData runs for a move of the area
};

class OZTabPage : public rt::ui::TabPage {
 public:
  // Use make(): the child dialog needs the page as its parent.
  OZTabPage(rt::ui::WindowPtr parent, rt::ui::WindowPtr owner, rt::ui::Point pos, rt::ui::Size size,
            rt::ui::PresParams pp = {}, bool visible = true);
  static std::shared_ptr<OZTabPage> make(rt::ui::WindowPtr parent, rt::ui::WindowPtr owner,
                                         rt::ui::Point pos, rt::ui::Size size,
                                         rt::ui::PresParams pp = {}, bool visible = true);
  // new(oParent, oOwner, aPos, aSize, aPP, lVisible) of program texts.
  static std::shared_ptr<OZTabPage> fromArgs(const rt::Args& a);

  static const rt::ClassInfo& staticClassInfo();  // "OZTabPage"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The child dialog that fills the page (created by whoever fills the page) and its drawing area.
  const std::shared_ptr<rt::ui::Dialog>& fenster() const { return fenster_; }
  const std::shared_ptr<rt::ui::IWindow>& drawingArea() const { return drawingArea_; }

 private:
  void makeFenster();
  std::shared_ptr<rt::ui::Dialog> fenster_;
  std::shared_ptr<rt::ui::IWindow> drawingArea_;
  rt::ui::PresParams fensterPP_;
  bool fensterVisible_ = true;
};

// The runtime's number of function key Fn: 28 for F1, 1 - n for the others (F9 -8, F10 -9).
int functionKeyNumber(int n);
// Binds Fn so that pressing it types the text into the keyboard input; answers the previous
// binding (NIL when none).
rt::Value __SETFUNCTION(int n, const rt::Text& text);
// The binding of a key number (28, -1, ...), NIL when none.
rt::Value functionKeyBinding(int number);

// Makes OZDialog, OZTabPage, __SETFUNCTION and EnableRadioButton reachable from program texts.
void registerDialogClasses();

}  // namespace sv::dialogs
