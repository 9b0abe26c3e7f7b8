#pragma once
// Form management: the dialog "F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung"
// over the sheet directory (work area 17, alias "sd") and the printer codes (area 22) with the
// font list of the seven HP slots and, in some editions, the invoice-number spin; its buttons'
// functions (FormNeu, FormEntf, FVSatzEinfg, Inhalt); the description pick (FilesSuch /
// FormSuch); the settings editors (FVParam, FVParam2, HilfeTip) and the font slots (ZeichenSatz).
// Closing it rewrites the text sources of what the editor saved meanwhile.
#include <memory>

#include "dialogs/recordeditor.h"
#include "rt/value/value.h"

namespace rt::ui {
class ListBox;
}

namespace sv::descriptions {

inline constexpr int kFormArea = 17, kPrinterArea = 22, kPickArea = 26;

// FormFF: the form of form management over area VArea; follows moves like FilesFF.
class FormFF : public sv::dialogs::NamedForm<FormFF, sv::dialogs::AreaForm> {
 public:
  static constexpr const char* kClassName = "FormFF";
  FormFF() : NamedForm(rt::Text("0")) {}
  static void describe(rt::ClassInfo& c);  // LBox, RNrSpin
  void notify(int event, const rt::Value& mp1, const rt::Value& mp2) override;
  rt::Value LBox, RNrSpin;
};

bool FormularVerwaltung(const rt::Value& oDlg1);
bool FormNeu(const rt::Value& oDlg1);
bool FormEntf(const rt::Value& oDlg1);
// Puts the table into area 17 in place of the current one (its clients stay registered).
void Inhalt(const rt::Value& cInhalt);
// The description pick: answers the name of the table the caller's area holds afterwards.
rt::Text FilesSuch(const rt::Value& oDlg1, const rt::Value& cDatei);

// The settings editors on the runtime's record editor.
void FVParam(const rt::Value& oDlg1);
void FVParam2(const rt::Value& oDlg1);
void HilfeTip(const rt::Value& oDlg1);

// The font of slot nFNr (1-7) chosen in the font dialog, written to the HP and the Epson field
// of the current printer-code record; the list refilled with the HP slots.
void ZeichenSatz(const rt::Value& oDlg1, const rt::Value& oListBox, const rt::Value& aF1, const rt::Value& aF2,
                 const rt::Value& nFNr);
// Where a slot text begins the font dialog: "10.ARIAL FETT" gives {10, "ARIAL", bold}.
struct SlotPreset {
  double size = 0;
  rt::Text family;
  bool bold = false, italic = false;
  // The font text the dialog opens on ("10.ARIAL FETT"); empty for an empty slot.
  rt::Text font() const;
};
SlotPreset slotPreset(const rt::Text& slot);

// The list refilled with the HP slot texts of the printer-code record (fields aF1), item mark
// marked (none when 0).
void fillFontList(const std::shared_ptr<rt::ui::ListBox>& list, const rt::Value& aF1, int mark);

void registerFormManagement();

}  // namespace sv::descriptions
