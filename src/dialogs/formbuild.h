#pragma once
// Inside the dialog engine: what the form build hands a row kind's builder. A builder reads the
// current description row, places what it makes with the boxes the frame computed for the kind,
// keeps it in the form's lists, and skips the row with a reason (RowSkip) when it cannot be built.
// A new kind is one line in the frame's table (kRowKinds, dialogff.cpp) naming its boxes and its
// builder.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dialogs/dialogff.h"
#include "rt/ui/geometry.h"
#include "rt/value/error.h"

namespace sv::dialogs {

// The columns of a screen description.
enum class Col {
  FieldName, FieldType, FieldLen, FieldDec, FieldPos, Spaf, Zeif, Brf, Hof, Spat, Zeit, Brt, Hot,
  TabStop, ZahlForm, Text, FName, Count
};
const char* columnName(Col c);

// Why a row is not built; the text follows "übersprungen: " in the report.
struct RowSkip {
  rt::Text reason;
};

// Why a row's program text failed, in the user's words: where a text does not translate ("Fehler
// an Stelle 15: ArtikelNeu(oCB"), else the runtime's German sentence.
rt::Text programFault(const rt::Error& e);

// The current row, its columns read by name from the description's record. Reading a column
// that the table lacks skips the row ("Spalte X fehlt").
class DescRow {
 public:
  double num(Col c) const;
  rt::Text text(Col c) const;     // trailing blanks removed
  rt::Text rawText(Col c) const;  // as stored
  bool logical(Col c) const;
  std::uint32_t recno = 0;
  std::array<rt::Value, static_cast<std::size_t>(Col::Count)> values;
  std::array<bool, static_cast<std::size_t>(Col::Count)> present{};

 private:
  const rt::Value& get(Col c) const;
};

// Where the frame takes a kind's boxes from before its builder runs.
enum class Boxes {
  None,           // no geometry (S s k K e v m t u)
  Container,      // A W w g: row height and the container box in `label`
  Label,          // T P: the label line
  Field,          // X: the field line
  LabelAndField,  // M and the entries
  Window,         // p: a small window near the top of area 1
  Browse,         // B: x and size scaled, y as written
};

// A box of the build: x, width and height whole pixels, y kept as computed (a control's line may
// lie between pixels; the window gets it rounded, halves away from zero).
struct BuildBox {
  int x = 0;
  double y = 0;
  int w = 0, h = 0;
  rt::ui::Point pos() const;
  rt::ui::Size size() const { return {w, h}; }
};

class FormBuild {
 public:
  FormBuild(DialogFF& form, const FormArgs& args);
  void run();

  DialogFF& form;
  const FormArgs& args;
  DescRow row;
  rt::Text kind;  // the row's kind, trimmed

  // ---- geometry state (Part of the frame; kept across rows)
  double nV = 1;
  double nBzStd = 25, nBz = 25;   // standard and current row height
  double nBo = 0;                 // top line of the current row
  double nZeiT = 0, nZeiF = 0;    // y of the last label box and field box
  BuildBox label, field;          // aPosT/aSizeT and aPosF/aSizeF of the current row
  rt::Value aPPTxt, aPPSle;       // presentation of labels/containers and of entries
  rt::Text farbeBG;               // the public cFarbeBG

  // The current area BEArea[BENr]; RowSkip when it is no window.
  rt::ui::WindowPtr currentArea() const;
  // Area n; RowSkip naming the number when it does not exist.
  rt::ui::WindowPtr areaAt(int n) const;
  rt::ui::WindowPtr owner() const;
  // Appends to one of the form's lists and counts it.
  void keep(rt::Value& list, rt::Value& count, const rt::Value& item);
  // A help link with the row's number from that column.
  rt::Value helpLink(Col c) const;
  // Compiles and runs a program text of the description; RowSkip when it does not compile or fails.
  rt::Value evaluate(const rt::Text& source) const;
  [[noreturn]] static void skip(const rt::Text& reason);
  // Reports something about the current row that was built all the same.
  void note(const rt::Text& reason);
  // A step of the current row (its program text, or a block) as a leave step, a button or a menu
  // item runs it: what only the run can know fails the step alone, told naming the row and its
  // program text (source; else the text or the block's own). While *plainWhile holds, the step
  // runs the program as it is (a block a statement makes runs inside the statement so).
  // A leave step names its entry or column (field, as the user reads it) when a write fails.
  rt::Value step(const rt::Value& program, const rt::Text& source = {},
                 std::shared_ptr<const bool> plainWhile = nullptr, const rt::Text& field = {}) const;
  double rowPos = 0;  // FIELD_POS of the current row
  // The labels of the entries built so far, by upper-cased FIELD_NAME.
  std::map<std::string, rt::Text> labels;

 private:
  void computeBoxes(Boxes b);
  void buildRow();
};

using RowBuilder = void (*)(FormBuild&);

// The name a row binds to: the trimmed FIELD_NAME as written, or for "&expr" the text the
// expression yields (the row is skipped when it yields none).
rt::Text boundName(FormBuild& b, const rt::Text& written);
// The position of a field of work area nA; 0 when nA has no table or no such field.
int fieldOf(int nA, const rt::Text& name);

// Hands a build's report lines to the reporter (setBuildReporter).
void reportBuild(const DialogFF& form, const std::vector<SkippedRow>& skipped);
// The form's methods of the control registry, the record commands and the pick list.
void addFormMethods(rt::ClassInfo& c);

}  // namespace sv::dialogs
