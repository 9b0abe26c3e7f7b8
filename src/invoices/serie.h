#pragma once
// The article series editor: SerienEingabe edits a private copy of the table serie in work area 18
// and on saving replaces serie with it; the new, delete and print buttons' functions; the form
// class SerieFF; the series pick lists SerieSuch and ZeilenSuch. Buttons of s_serie start them.
#include <memory>

#include "dialogs/recordeditor.h"

namespace sv::invoices {

inline constexpr int kSerieArea = 18;
// The file that marks the series as being edited, in the data directory (erased at start with
// the other "Se8*.*" files).
inline constexpr const char* kSerieMarker = "se8lock";

// Fancy := cSerieBM; a client of work area nA.
class SerieFF : public sv::dialogs::NamedBrowseForm<SerieFF> {
 public:
  static constexpr const char* kClassName = "SerieFF";
  SerieFF() : NamedBrowseForm("cSerieBM") {}
};

// The series dialog over the caller's drawing area; answers .T.
bool SerienEingabe(const rt::Value& oDlg1);
// A blank line with the focus on its line number.
bool SerieNeu(const rt::Value& oDlg1);
// Asks, then marks the current line deleted (gone from serie only when the copy is saved).
bool SerieEntf(const rt::Value& oDlg1);
// The list of the copy's lines through the line printer.
bool SerieDruck(const rt::Value& oDlg1);
// The article pick for the current line ("B1..." by text, "ART..." by number).
bool SerieSuch(const rt::Value& oDlg1, const rt::Value& cSuchFeld);
// The line pick of the copy ("B1..." by text, "ART..." by article number).
bool ZeilenSuch(const rt::Value& oDlg1, const rt::Value& cSuchFeld);

void registerSerie();

}  // namespace sv::invoices
