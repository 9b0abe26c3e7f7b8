#pragma once
// The frame that the record editors share (appointments, articles, series): a modal dialog at
// (10, 30 nV) of 770 x 500 nV holding a search row with a text and a number entry on the left and
// the form of a description's rows 1-299 on the right, a focus controller without a loop of its
// own, and an event loop with F1 notes and F10; and the frame of their pick lists (a small modal
// dialog over one browse). Each editor adds what differs: Enter and Esc, what closing does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/dialogff.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/events.h"

namespace sv::dialogs {

// A form of a record editor or pick list, a client of its work area: after a completed move (9)
// it refreshes its browses and keeps the row, unless a browse has the focus; its INIT takes Fancy
// from a picture variable (cTermBM ...).
class BrowseForm : public FormBase {
 public:
  explicit BrowseForm(std::string pictureVariable) : pictureVariable_(std::move(pictureVariable)) {}
  DialogFF& init(const FormArgs& a) override;
  DialogFF& create(const FormArgs& a) override;
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;

 private:
  std::string pictureVariable_;
};

// A number variable when it is visible and a number, else the fallback.
double publicNumber(std::string_view name, double fallback);
// nV, or the desktop's width / 800 when there is none.
double screenScale();
// The calling dialog (the cargo of the caller's drawing area) as the new dialog's owner.
rt::ui::WindowPtr callerOwner(const rt::Value& oDlg1);
void restoreFocus(const rt::ui::WindowPtr& w);
// Appends a blank record to the area and shows its first record (a blank key sorts first); a
// refused append says so and leaves the record where it was. Answers whether it appended.
bool appendBlankRecord(int area);
// Gives the focus to the entry a form named with the field's number: a child of oDlg1's parent.
void focusFieldEntry(const rt::Value& oDlg1, int fieldPos);

class RecordEditor {
 public:
  struct SearchEntry {
    const char* label;
    int help;
    int bufferLength;
    rt::RefPtr place;  // the value the entry edits
  };
  struct Spec {
    rt::Text title;
    int area = 0;                         // selected for the dialog's life; the dialog binds to it
    std::vector<const char*> drawingVars; // privates set to the drawing area ("oCB", "oTEDA" ...)
    SearchEntry text, number;             // oSle0 and oSle
    rt::Text desc;                        // the description of the form (rows 1-299)
    std::function<std::shared_ptr<DialogFF>(const FormArgs&)> makeForm;
  };
  // Builds everything, the controller's read included. The caller has declared the privates
  // (drawingVars, "oSle0", "oSle") and selected and opened spec.area.
  RecordEditor(const rt::Value& oDlg1, const Spec& spec);
  RecordEditor(const RecordEditor&) = delete;
  RecordEditor& operator=(const RecordEditor&) = delete;
  // Tears down whatever close() has not.
  ~RecordEditor();

  // What a key does before the event goes on; false drops the event.
  using KeyHook = std::function<bool(int key, const rt::ui::AppEventRecord& e)>;
  // Asked when a close of the dialog arrives; false keeps the dialog open (the close is dropped).
  using CloseHook = std::function<bool()>;
  // The loop until a close of the dialog has been handled. F1 shows notesFile (in cDatver) and
  // F10 clears lEinfg and closes; every other key goes to onKey first.
  void run(const rt::Text& notesFile, const KeyHook& onKey, const CloseHook& onClose = {});
  // Enter in oSle0 activates the form's ninth button and in oSle its eighth.
  void activateSearchButton(const rt::ui::AppEventRecord& e) const;
  // Modeless, the controller and form gone (the form leaves its client list), the dialog
  // destroyed, the focus back. Once.
  void close();

  std::shared_ptr<OZDialog> dialog;
  rt::ui::WindowPtr drawingArea;
  std::shared_ptr<DialogFF> form;
  std::shared_ptr<sv::controls::XbpGet> oSle0, oSle;
  double nV = 1;

 private:
  std::shared_ptr<sv::controls::XbpGetController> controller_;
  rt::ui::WindowPtr focusBefore_;
  bool closed_ = false;
};

// A pick list: a modal dialog at (10, 30 nV) of 330 x 250 nV over one browse built from a range of
// a description. run() loops until a pick (Enter, F10, a row selected, the close button) or Esc.
class PickDialog {
 public:
  PickDialog(const rt::Value& oDlg1, const rt::Text& title);
  PickDialog(const PickDialog&) = delete;
  PickDialog& operator=(const PickDialog&) = delete;
  ~PickDialog();
  // The form of rows from..to of desc over area, made by makeForm.
  void build(const rt::Text& desc, double from, double to, int area,
             const std::function<std::shared_ptr<DialogFF>(const FormArgs&)>& makeForm);
  // True when the list was left with Esc. The form is destroyed when it ends, the dialog not.
  bool run();
  // Modeless and destroyed (the form first). Once.
  void close();

  std::shared_ptr<OZDialog> dialog;
  rt::ui::WindowPtr drawingArea;
  std::shared_ptr<DialogFF> form;

 private:
  bool closed_ = false;
};

}  // namespace sv::dialogs
