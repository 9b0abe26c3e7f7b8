#pragma once
// The insurers' address book: the table `vers` in work area 5 with its entry dialog (AdressEingabe
// and its form class AdressFF), the new, delete and search buttons' functions. Buttons of screen
// descriptions start them by name.
#include <memory>

#include "dialogs/recordeditor.h"

namespace sv::insurance {

inline constexpr int kVersArea = 5;

// AdressFF: the form of the address book and of its pick list (Fancy := cAdrBM).
class AdressFF : public sv::dialogs::NamedBrowseForm<AdressFF> {
 public:
  static constexpr const char* kClassName = "AdressFF";
  AdressFF() : NamedBrowseForm("cAdrBM") {}
};

// The address-book dialog over the caller's drawing area oDlg1; answers when it is closed.
bool AdressEingabe(const rt::Value& oDlg1);
// A blank address on top of the key order with the focus on its key.
bool AdressNeu(const rt::Value& oDlg1);
// Asks, then deletes the current address.
bool AdressEntf(const rt::Value& oDlg1);
// The pick list by name ("NAME1...") or by key ("VERSKZ..."); false for any other kind.
bool AdressSuch(const rt::Value& oDlg1, const rt::Value& cSuchFeld);

void registerAdressbuch();

}  // namespace sv::insurance
