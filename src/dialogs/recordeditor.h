#pragma once
// The frame that the record editors share (appointments, articles, series, descriptions, the cash
// book ...): a modal dialog at (10, 30 nV) of 770 x 500 nV holding a search row with a text and a
// number entry on the left and the form of a description's rows 1-299 on the right, a focus
// controller without a loop of its own, and an event loop with F1 notes and F10; and the frame of
// their pick lists (a small modal dialog over one browse). Each editor adds what differs: Enter and
// Esc, what closing does.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/xbpgetcn.h"
#include "controls/xbpgetn.h"
#include "dialogs/dialogff.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/scale.h"
#include "rt/ui/presentation.h"
#include "rt/ui/events.h"

namespace sv::dialogs {

// A form that registers, at its build, with the work area it is made for (a.area is selected while
// it builds).
class AreaForm : public FormBase {
 public:
  using FormBase::FormBase;
  DialogFF& create(const FormArgs& a) override;
};

// A form of a record editor or pick list, a client of its work area: after a completed move (9)
// it refreshes its browses and keeps the row, unless a browse has the focus; its INIT takes Fancy
// from a picture variable (cTermBM ...).
class BrowseForm : public AreaForm {
 public:
  explicit BrowseForm(std::string pictureVariable) : pictureVariable_(std::move(pictureVariable)) {}
  DialogFF& init(const FormArgs& a) override;
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;

 private:
  std::string pictureVariable_;
};

// Registers a form class for program texts by name (new, CREATE, INITCLASS).
void registerFormClass(const char* name, std::shared_ptr<DialogFF> (*make)(const FormArgs&));

// A form class known by name, F::kClassName (derived from DialogFF), on Base: what each such class
// would otherwise write again: its make (INIT after the build), its class information (with the
// members F::describe adds, where it has one) and its registration.
template <class F, class Base>
class NamedForm : public Base {
 public:
  using Base::Base;
  static std::shared_ptr<F> make(const FormArgs& a) {
    auto f = std::make_shared<F>();
    f->init(a);
    return f;
  }
  static const rt::ClassInfo& staticClassInfo() {
    static rt::ClassInfo* info = [] {
      auto* c = new rt::ClassInfo(F::kClassName, &DialogFF::staticClassInfo());
      if constexpr (requires { F::describe(*c); }) F::describe(*c);
      return c;
    }();
    return *info;
  }
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  static void registerByName() {
    registerFormClass(F::kClassName, [](const FormArgs& a) -> std::shared_ptr<DialogFF> { return make(a); });
  }
};

// The record editors' and pick lists' forms.
template <class F>
class NamedBrowseForm : public NamedForm<F, BrowseForm> {
 public:
  explicit NamedBrowseForm(std::string pictureVariable) : NamedForm<F, BrowseForm>(std::move(pictureVariable)) {}
};

// What program texts call a record editor by: <name>Eingabe(oDlg1) and its buttons' <name>Neu(oDlg1),
// <name>Entf(oDlg1) and <name>Such(oDlg1, cSuchFeld), each answering a logical.
struct EditorFunctions {
  const char* name;
  bool (*eingabe)(const rt::Value& oDlg1);
  bool (*neu)(const rt::Value& oDlg1);
  bool (*entf)(const rt::Value& oDlg1);
  bool (*such)(const rt::Value& oDlg1, const rt::Value& cSuchFeld);
};
void registerEditorFunctions(const EditorFunctions& f);

// A number variable when it is visible and a number, else the fallback.
double publicNumber(std::string_view name, double fallback);
// A visible text variable; "" when there is none or it holds no text.
rt::Text publicText(std::string_view name);
// The calling dialog (the cargo of the caller's drawing area) as the new dialog's owner.
rt::ui::WindowPtr callerOwner(const rt::Value& oDlg1);
std::shared_ptr<OZDialog> callerDialog(const rt::Value& oDlg1);
void restoreFocus(const rt::ui::WindowPtr& w);
// "Neu": the area stands on a new record that is written only whole, when the user stores it
// (WorkArea::beginNew; over a work copy, when its line is left); nothing typed, it is nothing. The
// record shown before is written first; when that fails it stays with its typing, told. Answers
// whether the new record is shown.
bool startNewRecord(int area);
// The editors' "Löschen": asks "Soll der Datensatz gelöscht werden?" over oDlg1, then marks the
// area's current record deleted under its lock (Satzsp, which reports over oCB) and lets go of a
// lock this call took, so other workstations are not kept off a record nobody sees; then skips by
// thenSkip there, and off the deleted record when deleted records are hidden. Answers whether it
// deleted (No, an unused area or end of file: nothing).
bool deleteShownRecord(const rt::Value& oDlg1, int area, int thenSkip);
// Gives the focus to the entry a form named with the field's number: a child of oDlg1's parent.
void focusFieldEntry(const rt::Value& oDlg1, int fieldPos);

// A right-aligned label of an editor's own row, with the help id.
void searchLabel(const rt::ui::WindowPtr& parent, rt::ui::Point pos, rt::ui::Size size, const rt::Text& caption,
                 int help);
// An entry of an editor's own row bound to place, highlighted while it has the focus (HiliteSle,
// DeHiliteSle), with the help id and the cargo that names it to scripts.
std::shared_ptr<sv::controls::XbpGet> searchEntry(const rt::ui::WindowPtr& parent, rt::ui::Point pos,
                                                  rt::ui::Size size, const rt::RefPtr& place, int help,
                                                  int bufferLength, const rt::Value& cargo = {});

class RecordEditor {
 public:
  struct SearchEntry {
    const char* label = nullptr;  // none: the editor has no search row, the strip stays free
    int help = 0;
    int bufferLength = 10;
    rt::RefPtr place;  // the value the entry edits
    rt::Value cargo = {};
    // Where label and entry stand, x and width in units of nV; 0: the editor's usual column.
    int labelX = 0, labelWidth = 0, entryX = 0, entryWidth = 0;
  };
  struct Spec {
    rt::Text title;
    // The drawing area's colour: the dialog's face, so that nothing of the window below shows in
    // its empty parts.
    long long background = rt::ui::color::SysDialogBg;
    int area = 0;                         // selected for the dialog's life; the dialog binds to it
    std::vector<const char*> drawingVars; // privates set to the drawing area ("oCB", "oTEDA" ...)
    SearchEntry text, number;             // oSle0 and oSle
    rt::Text desc;                        // the description of the form (rows 1-299)
    std::function<std::shared_ptr<DialogFF>(const FormArgs&)> makeForm;
    rt::Value firstEntry;                 // where the controller's read starts (NIL: the first)
    // Whether the entries wait for a record on an empty table (the form must then release them
    // after a move, as BrowseForm does).
    bool holdEntriesWithoutRecord = true;
    // A close of any window ends the loop, once onClose allows it, and is not passed on (form
    // management).
    bool anyWindowCloseEnds = false;
    // Where the focus goes back at the close; unset: where it was when the editor was built.
    std::optional<rt::ui::WindowPtr> focusBack;
    // The form over the whole drawing area instead of beside the search row (the cash book).
    bool wholeArea = false;
    // The fonts of the drawing area and of the form; "": the ones they inherit.
    rt::Text areaFont, formFont;
    // Height added to the dialog's, in pixels (room for a browse's last row).
    int extraHeight = 0;
    // Whether a controller reads the entries (none where a browse takes the keys).
    bool entryController = true;
    // An editor of the table's own records (no work copy): the name of its save. A close that
    // keeps the typing (F10, Esc answered Yes, the close button) first stores the shown record
    // through a save unit, whole or not at all; one that fails says so and the window stays.
    const char* storedAs = nullptr;
    // The order (1-based) whose key a new record must not share with another (the article's
    // number); judged once more when it is stored. 0: none.
    int uniqueOrder = 0;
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
  // The loop until a close of the dialog has been handled. Every key goes to onKey first; unless
  // it dropped the key, F1 then shows notesFile (in cDatver) and F10 clears lEinfg and closes.
  // onStart runs once the dialog is modal, before the first event. What is typed and not left
  // ends (endTyping) before F10 reaches onKey, before a button of the dialog acts and before
  // onClose, unless leave(false) asked for the close.
  void run(const rt::Text& notesFile, const KeyHook& onKey, const CloseHook& onClose = {},
           const std::function<void()>& onStart = {});
  // Ends the dialog from onKey: its close is posted and the key goes no further (an Esc passed on
  // would undo the entry's typing). save false drops what is typed and not left (Esc answered
  // "Nein"); else it is written before onClose runs.
  void leave(bool save = true);
  // Ends what is being typed in the dialog (sv::dialogs::endTyping): for a hook that judges the
  // rows before its way out acts.
  // False when an impossible date holds the entry (refused with a word): the way out must not act.
  bool endTyping() const;
  // Enter in oSle0 activates the form's ninth button and in oSle its eighth. False when the
  // entry's typing is refused (with its word): the key goes no further.
  bool activateSearchButton(const rt::ui::AppEventRecord& e) const;
  // Modeless, the controller and form gone (the form leaves its client list), the dialog
  // destroyed, the focus back. Once.
  void close();
  // Drops the closes of this dialog still waiting (the entries' controller closes on an Esc that
  // was passed on, and one held for the loop, too), so that none ends the caller's next loop.
  void dropPendingCloses() const;
  // The n-th push button (1-based) of the form; nullptr when it has fewer.
  rt::ui::WindowPtr button(std::size_t n) const;

  std::shared_ptr<OZDialog> dialog;
  rt::ui::WindowPtr drawingArea;
  std::shared_ptr<DialogFF> form;
  std::shared_ptr<sv::controls::XbpGet> oSle0, oSle;  // nullptr without a search row
  double nV = 1;
  // Called before each event is fetched (an editor that watches the focus, say).
  std::function<void()> beforeEachEvent;

 private:
  std::shared_ptr<sv::controls::XbpGetController> controller_;
  rt::ui::WindowPtr focusBefore_;
  rt::Value firstEntry_;
  bool holdEntries_ = true;
  bool anyWindowCloseEnds_ = false;
  bool entryController_ = true;
  // The shown record stored (Spec::storedAs); false, told, when it was not.
  bool storeInPlace() const;
  const char* storedAs_ = nullptr;
  int area_ = 0;
  bool closed_ = false;
  bool leaving_ = false;  // leave() was called by the key hook now running
  bool discard_ = false;  // the close asked for by leave(false)
  // A store a damaged table refused and the user stayed: the typing is in the window, no longer in
  // the record, and a later close asks again while the table refuses.
  mutable bool refused_ = false;
};

// A pick list over a table told damaged whose rows pass over records the table cannot give says
// once that it is incomplete. Made before the list's rows are first read; look() after they were
// filled or moved.
class IncompleteListWord {
 public:
  explicit IncompleteListWord(int area);
  void look();

 private:
  int area_;
  bool told_ = false;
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
  // nBz: the row height; 0 takes the public nBz.
  void build(const rt::Text& desc, double from, double to, int area,
             const std::function<std::shared_ptr<DialogFF>(const FormArgs&)>& makeForm, double nBz = 0);
  // True when the list was left with Esc. The form is destroyed when it ends, the dialog not.
  bool run();
  // Modeless and destroyed (the form first). Once.
  void close();

  std::shared_ptr<OZDialog> dialog;
  rt::ui::WindowPtr drawingArea;
  std::shared_ptr<DialogFF> form;

 private:
  bool closed_ = false;
  std::optional<IncompleteListWord> incomplete_;
};

}  // namespace sv::dialogs
