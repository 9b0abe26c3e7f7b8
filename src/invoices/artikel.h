#pragma once
// The articles and services (table art in work area 6): the article dialog ArtikelEingabe with its
// form class ArtikelFF, the new and delete buttons' functions and the article search ArtikelSuch.
// Buttons of the description s_art start them by name.
#include <memory>

#include "dialogs/recordeditor.h"

namespace sv::invoices {

inline constexpr int kArtArea = 6;

// Fancy := cLeistBM; a client of work area nA.
class ArtikelFF : public sv::dialogs::NamedBrowseForm<ArtikelFF> {
 public:
  static constexpr const char* kClassName = "ArtikelFF";
  ArtikelFF() : NamedBrowseForm("cLeistBM") {}
};

// The article dialog over the caller's drawing area; answers .T. when it is closed.
bool ArtikelEingabe(const rt::Value& oDlg1);
// A blank article with the focus on its number; a refused append says so and changes nothing.
bool ArtikelNeu(const rt::Value& oDlg1);
// Asks, then deletes the current article and shows the one before.
bool ArtikelEntf(const rt::Value& oDlg1);
// The article pick by text ("BEZ...") or number ("ART_LEI..."); false for any other field.
bool ArtikelSuch(const rt::Value& oDlg1, const rt::Value& cSuchFeld);

// The frame of the article and series dialogs: the title, the area, the drawing area's variables
// "oCB" and drawingVar, the description desc with forms made by makeForm, and the search row
// "Bezeichn.:" (oSle0, cargo cArtBez) and "Art-Nr:" (oSle, cargo cArtLei), each with its own value.
sv::dialogs::RecordEditor::Spec articleEditorSpec(
    const rt::Text& title, int area, const char* drawingVar, const rt::Text& desc,
    std::function<std::shared_ptr<sv::dialogs::DialogFF>(const sv::dialogs::FormArgs&)> makeForm);

void registerArtikel();

}  // namespace sv::invoices
