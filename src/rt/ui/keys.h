#pragma once
// The runtime's key codes. A key with a character carries its code page 850 byte (Backspace 8,
// Tab 9, Enter 13, Esc 27, Ctrl+letter 1..26); any other key carries Virtual plus its Windows
// virtual-key number. Shift, Alt and Ctrl add their bits.
#include <optional>
#include <string>
#include <string_view>

namespace rt::ui::key {

constexpr int Virtual = 65536;
constexpr int Shift = 131072;
constexpr int Alt = 262144;
constexpr int Ctrl = 524288;
constexpr int ModifierMask = Shift | Alt | Ctrl;

constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int Space = 32;

constexpr int PgUp = Virtual + 33;
constexpr int PgDn = Virtual + 34;
constexpr int End = Virtual + 35;
constexpr int Home = Virtual + 36;
constexpr int Left = Virtual + 37;
constexpr int Up = Virtual + 38;
constexpr int Right = Virtual + 39;
constexpr int Down = Virtual + 40;
constexpr int Insert = Virtual + 45;
constexpr int Delete = Virtual + 46;
constexpr int F1 = Virtual + 112;
constexpr int F2 = F1 + 1, F3 = F1 + 2, F4 = F1 + 3, F5 = F1 + 4, F6 = F1 + 5, F7 = F1 + 6,
              F8 = F1 + 7, F9 = F1 + 8, F10 = F1 + 9, F11 = F1 + 10, F12 = F1 + 11;

constexpr int ShiftTab = Shift + Tab;             // 131081
constexpr int AltF4 = Alt + F4;                   // 327795
constexpr int CtrlHome = Ctrl + Home;             // 589860
constexpr int CtrlEnd = Ctrl + End;
constexpr int CtrlBackspace = Ctrl + 127;         // 524415

// Ctrl+A .. Ctrl+Z are the control characters 1..26.
constexpr int ctrl(char letter) { return (letter >= 'a' ? letter - 'a' : letter - 'A') + 1; }
// Alt+letter or Alt+digit: Alt plus the virtual key (the upper-case letter or the digit).
constexpr int alt(char c) { return Alt + Virtual + (c >= 'a' && c <= 'z' ? c - 32 : c); }

// A readable name ("Shift+Tab", "Alt+F4", "a", "Ctrl+D", "Space") for logs, test messages and
// play scripts. Every key the keyboard gives has a name of its own.
std::string name(int code);
// The code of a name as name() writes it, modifier and key names in any case ("esc", "ALT+F8");
// a single character stands for itself ("a", "Ä"), a number of two or more digits for that code.
// nullopt for anything else (an unknown name, a character outside the code page).
std::optional<int> fromName(std::string_view name);

}  // namespace rt::ui::key
