#pragma once
// The runtime's settings table (Set): one table for the whole process, read and written by
// number or by name. Set returns the old value and stores a new one when one is given.
// The table of numbers, names, types and initial values is in docs/runtime-map.md.
#include <optional>
#include <string_view>

#include "rt/value/value.h"

namespace rt::sys {

// The runtime's setting numbers. Century has no number of its own (it is reached by name).
enum class Setting : int {
  Decimals = 3,     // N: decimals of computed numbers
  DateFormat = 4,   // C: "dd.mm.yyyy"
  Epoch = 5,        // N: first year of the window for two-digit years
  Default = 7,      // C: default directory, where bare table names are opened and created
  Exclusive = 8,    // L: opens without an explicit mode are exclusive
  SoftSeek = 9,     // L: a failed seek stops on the next greater key
  Deleted = 11,     // L: records marked deleted are hidden
  Color = 15,       // C: text-mode colours
  Cursor = 16,      // N: text-mode cursor shape, 0 off
  Console = 17,     // L: text output goes to the screen
  Device = 20,      // C: "SCREEN" or "PRINTER"
  Printer = 23,     // L: text output also goes to the printer
  PrintFile = 24,   // C: printer file ("LPT1", a file name, or "")
  Margin = 25,      // N: left margin of printer output
  Bell = 26,        // L: a tone when an entry is filled or refused
  Confirm = 27,     // L: a filled entry waits for Enter
  Insert = 29,      // L: insert mode of all entry fields
  TextWindow = 43,  // N: set to 1 when a text window closes (see docs/runtime-map.md)
  Century = 1000,   // L: four-digit years (by name only)
};

// Set by number. No value (or NIL): only read. Throws rt::Error (Argument) for a number that is
// not in the table or a value of the wrong type; the setting then keeps its value.
// By number or name a setting is set as program texts set it: the default directory and the
// printer file must lie in the start directory, the drives root or a data directory (else the
// path error of resolvePath), so no program text can widen what files it reaches.
Value set(int number, const Value& newValue = {});
// Set by name, without regard to case ("EXCLUSIVE", "Deleted", "dateformat", "century" ...).
Value set(std::string_view name, const Value& newValue = {});
// The program's own C++ code: a default directory it names becomes a data directory
// (registerDataDirectory), as the command line's or a configured data set's.
Value set(Setting s, const Value& newValue = {});
// By the enumeration, with the rules of program texts.
Value setConfined(Setting s, const Value& newValue = {});
// The program-text form: Set(nNumberOrName [, xNewValue]).
Value setBuiltin(Args& args);

// Number of a setting name, or nullopt.
std::optional<Setting> settingByName(std::string_view name);

// Typed reads for the layers that consult a setting on every operation.
bool exclusive();
bool deletedHidden();
bool softSeek();
bool insertMode();
// Default directory as the program set it (code page 850, "" for the start directory).
Text defaultDirectory();

// The national-language items the program sets at start. Only the country item has a number in
// the runtime (6); nothing reads it back. The decimal and thousands signs are the value layer's
// (rt::settings, used by Transform and its inverse); the currency sign is code page 850 text.
enum class National { Country = 6, CurrencySign, DecimalSign, ThousandsSign };
// Returns the old value and stores the new one when given (a text; a sign is one character).
Value national(National item, const Value& newValue = {});

// The runtime's national message texts by number (NationMsg): 110 and 111 are the small and the
// large dialog font ("8.Arial", "10.Arial"); 122 the monospaced font of column-aligned texts
// ("9.Courier New"); 108 and 109 the style words " KURSIV" and " FETT" and
// 115, 116, 127, 128, 129 the fonts printing measures with ("10.ARIAL", "10.ARIAL FETT",
// "10.TIMES NEW ROMAN", "10.TIMES NEW ROMAN FETT", "12.TIMES NEW ROMAN"); an unknown number gives
// the empty text.
Text nationMsg(int number);

// Back to the initial values (tests, and a fresh start).
void resetSettings();

}  // namespace rt::sys
