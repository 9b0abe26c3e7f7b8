#pragma once
// The print entry of sheets: BlattDRG loads a sheet, shows it in the preview and prints its
// copies (BlattDruck); ISumme and cISumme add up the amounts typed into i11..i30 / ci11..ci30.
// docs/sheets.md.
#include <functional>
#include <utility>
#include <vector>

#include "rt/value/value.h"

namespace sv::printing {

// The most copies one print makes, as the preview's spin button offers them: a count typed into
// the parameter form beyond it would keep the program printing for hours.
inline constexpr int kMostCopies = 5;

// Work area 1 read again when another workstation stored a change of its case since it was read
// and no typing waits in it unwritten: a print then lays out the case as stored, and the windows
// over it show the same.
void caseAsStored();

// What a preview gets. Ending without printing empties aBlattG, the only signal back.
struct PreviewCall {
  rt::Value aBlattG, oDlg1, cCP, aSchrift, aParamG;
  int nOrientierung = 1;
};
using Preview = std::function<void(const PreviewCall&)>;

// What the batch preview does besides rendering (the tools' options): parameter entries taken
// as the parameter form takes them (name of the row's variable, value), and the end without
// printing.
struct BatchScript {
  std::vector<std::pair<rt::Text, rt::Text>> params;
  bool cancel = false;
};

// The preview that stands in while no BPreview is registered, and that the tools use: the
// parameters taken, then the sheet rendered once as the preview renders it while pages are drawn
// (lVor), so that aSeitZ and nLetzteZeile are as after a preview. The rows stay unless the script
// cancels. A parameter that no row takes is an error (rt::Error, Argument).
void batchPreview(const PreviewCall& p, const BatchScript& script = {});

// The parameter rows the preview works from: aParamG, or, when it is empty, a new list of the
// one copies row ("Anzahl Drucke:" for cAnz, "1").
rt::Value previewParameters(const rt::Value& aParamG);

struct PrintCall {
  rt::Text cDatei;
  rt::Value oDlg1, cLPTSCR_Loc, cCP;
  rt::Value nAnzahl;        // the caller's default copies; NIL: none
  rt::RefPtr nt;            // receives the invoice part; may be null
  rt::Value nOrientierung;  // 2 stays 2, anything else is 1
};

// Settles the printer of the next sheet: a configured printer that is not there, and with
// `dialogPreview` (the preview dialog, which prints where cDruckerName says) no printer set at all,
// is chosen by the user first. False when the user cancelled: nothing is printed, no preview opens.
bool sheetPrinterChosen(const rt::Value& owner, bool dialogPreview);

// Prints a sheet for the current case: loading, preview (the one given, else BPreview by name,
// else the batch preview), then the copies. Answers nGS, or NIL when the preview ended without
// printing, the sheet has no rows or is missing ("Blattbeschreibung fehlt!"). Every way out, an
// error too, gives the caller's area, record, filter, cKomma, notifications and output state back
// and discards a started document.
rt::Value BlattDRG(const PrintCall& call, const Preview& preview = {});

// The copies of a loaded sheet in one document titled `title`, on cDruckerName: cAnz copies (the
// caller's nAnzahl when cAnz is empty), the letterhead cBriefKopf under each, the copy stamp on
// the last while xKopie exists, the page-count text on each copy's last page. xR and xD exist
// while it prints. Closes work area 20 and answers nGS.
rt::Value BlattDruck(const rt::Value& aBlatt, const rt::Value& cCP, const rt::Value& aSchrift, int nOrientierung,
                     const rt::Value& nAnzahl, const rt::Text& title);

// Str(sum, 8, 2) of Val(i11) .. Val(i30), the sum left in nISum; cISumme over ci11 .. ci30.
rt::Value ISumme();
rt::Value cISumme();

// BlattDRG, ISumme and cISumme by name.
void registerPrintEntry();

}  // namespace sv::printing
