#pragma once
// The description editor: one screen or sheet description copied into the work table s_temp
// (work area 16), edited in a dialog built from the editor's own description (s_files for
// screens, with the layout schematic; s_prnt for sheets), and written back over the table on F10
// or the close button. The buttons' functions: FilesNeu, FilesEntf, FESatzEinfg; the shared
// insert/remove rebuild serves form management's FVSatzEinfg as well.
#include <memory>
#include <optional>
#include <vector>

#include "dialogs/recordeditor.h"
#include "rt/lang/lang.h"
#include "rt/value/value.h"

namespace sv::descriptions {

// The editor's work area and the form management's.
inline constexpr int kEditArea = 16;

// FilesFF: the form of the editor and of the description pick, bound to work area VArea; after a
// completed move it refreshes its browses (not while a browse has the focus) and the schematic.
class FilesFF : public sv::dialogs::NamedForm<FilesFF, sv::dialogs::AreaForm> {
 public:
  static constexpr const char* kClassName = "FilesFF";
  FilesFF() : NamedForm(rt::Text("0")) {}
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;
  // The window repainted after every followed move (the schematic); none by default.
  std::weak_ptr<rt::ui::Window> followingArea;
};

// Names the private frame of a description-management window (form management, the editor) while
// it runs. The editor's save checks the names of entry rows against the variables seen outside
// the outermost such frame: those of the windows described, not the editor's own.
class ManagementFrame {
 public:
  explicit ManagementFrame(const rt::lang::PrivateFrame& frame);
  ~ManagementFrame();
  ManagementFrame(const ManagementFrame&) = delete;
  ManagementFrame& operator=(const ManagementFrame&) = delete;

 private:
  bool outermost_;
};

// FilesEingabe(oDlg1, cDat, cForm): answers when the editor is closed.
void FilesEingabe(const rt::Value& oDlg1, const rt::Value& cDat, const rt::Value& cForm);
// "Suchen" inside a running editor (the selected area is its work area): the user picks a
// description of the editor's kind, is asked about unsaved changes, and the pick is loaded into
// the work copy, so F10 and Esc keep their meaning. Answers the name now in the editor; nullopt
// when no editor runs on the selected area.
std::optional<rt::Text> pickIntoEditor(const rt::Value& oDlg1);
// The pick list "Dateien suchen" over the directory (s_dir or bl_dir), on the entry startAt
// begins, else past the last one: the picked name without trailing blanks; nullopt when cancelled
// or the directory cannot be read (said why).
std::optional<rt::Text> pickFromDirectory(const rt::Value& oDlg1, const char* directory, const rt::Text& startAt);
bool FilesNeu(const rt::Value& oDlg1);
bool FilesEntf(const rt::Value& oDlg1);
// A blank row before the current row of the selected work area (remove: the current row dropped),
// by rewriting the table; an inserted row gets the line number before the row it precedes.
bool insertOrRemoveRow(bool remove);
// The alias "sd" of a description table in a work area, or "sd" with the area's number when
// another area holds that alias (form management keeps its table as "sd" while the editor runs).
std::string descriptionAlias(int area);
// The current record of the selected work area, field by field.
std::vector<rt::Value> currentRecord();
// Gives the focus to the entry named by a field's position: among the children of oDlg1's
// parent, then of oDlg1, then the edit controls of oDlg1's dialog.
void focusNamedEntry(const rt::Value& oDlg1, int number);
// The editors' "Löschen" (deleteShownRecord) on the area's current row. Answers true.
bool deleteCurrentRow(const rt::Value& oDlg1, int area);

// All of the above for program texts (FilesFF as a class, FESatzEinfg, FESatzLese).
void registerEditor();

}  // namespace sv::descriptions
