#pragma once
// DialogFF: the form object. It builds the containers and controls of one form inside a drawing
// area from the rows of a screen description whose line number (FIELD_POS) lies in a range, keeps
// what it built in lists by kind that program texts read by name (oBest:BEArea, oBest:SZNr ...),
// and registers itself as a database client of the work area selected when its build started.
//
// The build walks the description opened shared and read-only in a new work area under the alias
// "sv"; rows are ordered in memory by FIELD_POS (equal values by record number) and each is built
// with "sv" selected and standing on it. What a row makes is looked up by its kind in the frame's
// table of row kinds (dialogff.cpp, kRowKinds): the frame computes the row's boxes as the kind asks
// and hands them to the kind's builder. A row that cannot be built is skipped and reported; after
// the walk the report lists every skipped row (buildReporter).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/ui/window.h"
#include "rt/value/object.h"

namespace sv::dialogs {

// The eleven arguments of new() and CREATE: (oParent, oOwner, aPos, aSize, aPP, lVisible, nBz,
// cFF, nAnf, nEnd, nA).
struct FormArgs {
  rt::ui::WindowPtr parent;  // area 1: a drawing area whose cargo is the hosting dialog
  rt::ObjectPtr owner;       // owner of the controls: the dialog or its drawing area
  rt::Value pos, size;       // taken and not used by the build
  rt::Value pp;              // presentation parameters of browses
  bool visible = true;       // visibility of tab pages
  double nBz = 25;           // standard row height
  rt::Text desc;             // "s_best": the description table's name without extension
  double from = 1, to = 999; // the line range
  int area = 0;              // the work area of the form's table
  static FormArgs fromArgs(const rt::Args& a);
};

class DialogFF;

// One skipped row (or the whole description), as the report and the error log word it.
struct SkippedRow {
  rt::Text line;     // "<name>: Zeile <FIELD_POS> (<kind>) übersprungen: <reason>"
  bool wholeDescription = false;  // the description could not be read at all
};
// Receives the lines of one build's report (never called for a build without skips). The default
// shows one box titled "Bildschirmbeschreibung" and writes each line to the error log.
using BuildReporter = std::function<void(const DialogFF& form, const std::vector<SkippedRow>& skipped)>;
// Answers the previous reporter; nullptr restores the default.
BuildReporter setBuildReporter(BuildReporter r);
// Reports the rows that a builder other than a form skipped (the record edit window); the
// reporter is handed an empty form.
void reportSkippedRows(const std::vector<SkippedRow>& skipped);
// Whether the form build knows a row kind ("C", "B", "v" ...).
bool knownRowKind(const rt::Text& kind);
// The file a screen description is read from: its name, or for the rest of this run the table a
// stand-in was set for (the start's fallback while the description itself cannot be read).
std::string descriptionFile(const rt::Text& name);
void setDescriptionStandIn(const rt::Text& name, const std::string& path);
// Whether a known row kind reads that column of its row (by name, any case): what a column it
// does not read holds does nothing. True for FIELD_TYPE, FIELD_POS, TAB_STOP and columns the build
// does not know (FNAME names the table); false for every column of an unknown kind.
bool rowKindReads(const rt::Text& kind, std::string_view column);

class DialogFF : public rt::Object {
 public:
  DialogFF();
  // DialogFF():new(...): a plain form, INIT run with the arguments.
  static std::shared_ptr<DialogFF> make(const FormArgs& a);
  static const rt::ClassInfo& staticClassInfo();  // "DialogFF"
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // INIT: empty lists, zero counts, the keyboard block, Fancy "", aFNr the field count of nA.
  virtual DialogFF& init(const FormArgs& a);
  // CREATE: the build walk. A form without area 1 takes oParent as area 1.
  virtual DialogFF& create(const FormArgs& a);
  // The database's call on the form; the form classes act on it, the plain form ignores it.
  virtual void notify(int event, const rt::Value& mp1, const rt::Value& mp2);

  // PaintTip(cTip, aTipPos) and KillTip() (the notice on the desktop, oTip).
  DialogFF& paintTip(const rt::Value& cTip, const rt::Value& aTipPos);
  DialogFF& killTip();
  // The text of the tip painted last (while one shows).
  const rt::Text& tipText() const { return tipText_; }

  // ---- the control registry (formregistry.cpp). Membership is by identity; a control keeps the
  // keyboard block it got when it was registered.
  DialogFF& addEditControl(const rt::ObjectPtr& o);
  DialogFF& addAppendControl(const rt::ObjectPtr& o);
  DialogFF& addKeyControl(const rt::ObjectPtr& o);
  // The index (1-based) of the last element of aObj whose cargo is exactly the text cVarName; 0
  // when none. A cargo that is not a text never matches.
  static int XbpNummer(const rt::Value& aObj, const rt::Value& cVarName);
  // That element itself; NIL when none.
  static rt::Value XbpObjekt(const rt::Value& aObj, const rt::Value& cVarName);
  // The number of the first column of the browse oBrow whose cargo is exactly cVarName; 0 when none.
  static int BrowseSpalte(const rt::Value& oBrow, const rt::Value& cVarName);
  // Empties the lists of areas and controls (ListBox, SubMenu and the rest stay), neutralises the
  // keyboard block, removes the tip and leaves the client list of the area CREATE registered the
  // form with. No window is destroyed: the hosting dialog owns them.
  DialogFF& destroy();

  // ---- record commands and the pick list (formcommands.cpp), for program texts.
  // Appends a blank record to work area nA and shows the first record; a refused append says so.
  DialogFF& NEU(int nA);
  // Asks, then deletes the current record of nA under its lock.
  DialogFF& ENTF(const rt::Value& oDlg1, int nA);
  struct PickList {
    rt::Value oDlg1;   // the calling dialog's drawing area (its cargo owns the list)
    rt::Text cProg;    // the description
    double nAnf = 0, nEnd = 0;
    int nA = 0;
    double nRec = 0;   // the record to go back to on Esc
    rt::Value aPos, aSize, aPP;
    static PickList fromArgs(const rt::Args& a);
  };
  // The modal pick list; true when the user left it with Esc.
  bool SUCH(const PickList& p);
  // Brings the page at the last offset of aTab (counted from o in BEArea) to the front and
  // minimises the pages at the other offsets.
  DialogFF& TabMax(const rt::Value& o, const rt::Value& aTab);

  // ---- the variables, as program texts see them (lists are arrays shared with them)
  rt::Value appendMode, appendControls, keyControls, keyboardBlock, editControls;
  rt::Value MenuBar, SubMenu, SMNr, BEArea, BENr, BrowseFeld, BFNr, GruppenBox, GBNr, ListBox, LBNr,
      TextZeile, TZNr, DruckKnopf, DKNr, MultiZeile, MZNr, SingleZeile, SZNr;
  rt::Value Fancy, StartFocus, aFeld, aFNr, VArea, oTip, oFocLFSle, thisTab;

  // ---- what a build left, for tools and tests
  const rt::Text& description() const { return desc_; }
  const std::vector<SkippedRow>& skipped() const { return skipped_; }
  // Whether the last build could open its description.
  bool descriptionOpened() const { return opened_; }
  // The work area CREATE registered the form with (0 before CREATE).
  int clientArea() const { return clientArea_; }
  // Whether the form is in that area's client list (CREATE puts it there, destroy takes it out).
  bool isClient() const { return registered_; }
  // Takes the form out of that client list (a form class that follows no record pointer).
  void leaveClientList();
  // The row whose build made a window: FIELD_POS and kind; nullopt for windows made outside a
  // row (before or after the walk, or by another form).
  struct RowOrigin {
    double pos;
    rt::Text kind;
  };
  std::optional<RowOrigin> rowOf(const rt::ui::Window& w) const;
  // Area n (1-based) of BEArea as a window; nullptr when there is none.
  rt::ui::WindowPtr area(int n) const;
  int areaCount() const;

 private:
  friend class FormBuild;
  void emptyLists();
  rt::Text desc_;
  std::vector<SkippedRow> skipped_;
  int clientArea_ = 0;
  bool opened_ = false;
  bool registered_ = false;
  struct RowMark {
    std::uint64_t firstSerial;
    std::optional<RowOrigin> origin;
  };
  std::vector<RowMark> marks_;
  rt::Text tipText_;
};

// The C++ base of the form classes (BestFF, TerminFF, ...): their INIT runs DialogFF's, then makes
// oParent area 1 and sets VArea to nA and Fancy to the class's picture prefix. notify is theirs.
class FormBase : public DialogFF {
 public:
  explicit FormBase(rt::Text fancy = {}) : fancy_(std::move(fancy)) {}
  DialogFF& init(const FormArgs& a) override;

  // While work area VArea stands on no record (an empty table, past the last, or a deleted one that
  // the next pack removes), the edit controls bound to its record take no typing: what was typed
  // there would be lost. The ones made read-only so take typing again once a record is current.
  // Answers whether one is.
  bool holdEntriesWithoutRecord();

 protected:
  // Whether a notification is a completed move (9) that the form's browses follow: the form has a
  // browse and none of them has the focus.
  bool followsMove(int event, const rt::Value& mp1) const;
  // Every browse re-reads its rows; area VArea keeps its record and hears nothing of the moves.
  void refreshBrowses();

 private:
  rt::Text fancy_;
  std::vector<std::weak_ptr<rt::ui::Window>> held_;
};

// DialogFF():new(...), DialogFF():INITCLASS() and the form's methods for program texts; the
// help links (MagicHelpLabel).
void registerFormClasses();

}  // namespace sv::dialogs
