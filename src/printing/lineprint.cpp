/*
 * Puts text on a printer document or on the text device, with public variables as the only link
 * between the calls. Switching on opens the document or redirects the device; the output calls
 * then read cLPT, cLPTSCR and aPrinterPS afresh each time to choose their way; switching off ends
 * the document or ejects the port's page. The flag lSeiteLeer ties them together: output clears
 * it, and a page change or a switch sets it again. printNotes runs the whole cycle by itself and
 * restores the route afterwards.
 */
#include "printing/lineprint.h"

#include <algorithm>
#include <string>

#include "printing/fdrg.h"
#include "printing/layout.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/print/printer.h"
#include "rt/print/printspace.h"
#include "rt/sys/program.h"
#include "rt/sys/settings.h"
#include "rt/sys/textdevice.h"
#include "rt/ui/boxes.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;
using rt::lang::getVariable;
using rt::lang::setVariable;
using rt::lang::variableExists;
using rt::sys::Setting;

constexpr const char* kLineFont = "12.COURIER NEW";

using rt::lang::variableOrNil;

// Read anew at every call, so cLPT has to stay the same between switching on and off, or the two
// ends of a print take different routes.
bool printerRoute() { return begins(variableOrNil("cLPT"), "LPTA"); }

// The print context of the layer, as its public variables hold it; open while aPrinterPS holds a
// presentation space.
bool contextOpen() { return element(variableOrNil("aPrinterPS"), 1).as<rt::ui::PresSpace>() != nullptr; }
// Built from the variables at each call, so a position stored in aPoSZ just before is the one the
// context carries.
PrintContext publicContext() { return {variableOrNil("aPrinterPS"), variableOrNil("aFont"), variableOrNil("aPaper"), variableOrNil("aPoSZ")}; }

// Text is turned into a number first; 7 and "7" both give "  7", always padded on the left.
Text threeWide(const Value& v) { return rt::str(v.isNumber() ? v : Value(number(v)), 3, 0); }

// Console-to-printer mode: printer output on, console output off; the port writes.
void consoleToPrinter() {
  // The row and column counters restart, so positions of an earlier print do not count for the new
  // page.
  rt::sys::setPrc(0, 0);
  rt::sys::set(Setting::Printer, Value(true));
  rt::sys::set(Setting::Console, Value(false));
}

// Mode 1 wins over the route: even with cLPT at "LPTA" it opens no document and leaves aPrinterPS
// alone.
void switchOn(const Value& nP, int orientation = 1) {
  const bool modeOne = nP.isNumber() && nP.num() == 1;
  if (modeOne) {
    consoleToPrinter();
  } else if (printerRoute()) {
    // "P" makes Sage leave the text device. The four texts below replace the sheets' offsets and
    // pitches for this print, until Drucker_aus puts the sheets' values back.
    setVariable("cLPTSCR", Value("P"));
    setVariable("cPoffY", Value(threeWide(variableOrNil("nLPTy"))));
    setVariable("cPoffX", Value(threeWide(variableOrNil("nLPTx"))));
    setVariable("cPpZ", Value(threeWide(variableOrNil("nLpZ"))));
    setVariable("cPpS", Value(threeWide(variableOrNil("nLpS"))));
    const Value name = variableOrNil("cDruckerName");
    // Two spaces on the same printer and orientation: the first draws, the second measures. Their
    // order in aPrinterPS matters, because contextOpen, NeueSeite and Drucker_aus all take element
    // 1 as the drawing one.
    const Value drawing = PrinterPS(name, Value(orientation)), measuring = PrinterPS(name, Value(orientation));
    setVariable("aPrinterPS", Value::array({drawing, measuring}));
    setVariable("aPaper", paperOf(measuring));
    setVariable("aFont", Value::array({Value(kLineFont), Value(kLineFont)}));
    auto ps = drawing.as<rt::print::PrinterPresSpace>();
    ps->bindDocument();
    ps->printer()->startDoc(Text("Liste"));
  } else {
    rt::sys::setPrc(0, 0);
    rt::sys::set(Setting::Device, Value("PRINTER"));
    rt::sys::set(Setting::PrintFile, Value("LPT1"));
  }
  // A fresh page counts as blank, so NeueSeite called right after switching on ejects nothing.
  setVariable("lSeiteLeer", Value(true));
}

// The value as the printer route writes it: texts as they are, numbers through Str, dates
// through DToC, logicals "T"/"F".
Text sayText(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return rt::str(v);
  if (v.isDate()) return rt::dToC(v.date());
  if (v.isLogical()) return v.logical() ? Text("T") : Text("F");
  // NIL and other kinds of value become an empty text instead of an error.
  return {};
}

// The layer's document dropped without going out, and the layer off.
void abandon() noexcept {
  // Called from a destructor that may run while an error is already on its way; a second exception
  // leaving it would end the program, so errors here are swallowed.
  try {
    const Value spaces = variableOrNil("aPrinterPS");
    for (int i = 1; i <= 2; ++i) DestroyDevice(element(spaces, i));
    setVariable("aPrinterPS", Value::array());
    rt::sys::set(Setting::Device, Value("SCREEN"));
    setVariable("cLPTSCR", Value("S"));
    setVariable("lSeiteLeer", Value(true));
  } catch (...) {
  }
}

}  // namespace

bool Drucker_anW(const Value& nP, int orientation) {
  switchOn(nP, orientation);
  return true;
}

bool Drucker_an(const Value& nP) {
  // Mode 1 writes to the port even on the printer route, so the port's readiness counts there too.
  const bool port = !printerRoute() || (nP.isNumber() && nP.num() == 1);
  if (port) {
    // The port is asked for once more after every answer but "Abbrechen" (Esc too).
    while (!rt::sys::isPrinter()) {
      if (rt::ui::alertBox(Text("Drucker ist nicht bereit"), {Text("Wiederholen"), Text("Abbrechen")}) == 2) {
        // Nothing has been switched on yet at this point, so the caller has nothing to switch off.
        setVariable("funk", Value("!"));
        return false;
      }
    }
  }
  switchOn(nP);
  return true;
}

Value Sage(const Value& nRow, const Value& nCol, const Value& cSay) {
  Value result;
  // A status line during a sheet print has no context of the layer: it goes to the device.
  if (begins(variableOrNil("cLPTSCR"), "S") || !contextOpen()) {
    rt::sys::devPos(static_cast<int>(number(nRow)), static_cast<int>(number(nCol)));
    rt::sys::devOut(cSay);
  } else {
    // Column first, then row, the reverse of the parameters: Sage(6, 5, x) stores {5, 6}. It has
    // to be stored before publicContext reads it.
    const Value pos = Value::array({Value(number(nCol)), Value(number(nRow))});
    setVariable("aPoSZ", pos);
    const PrintContext c = publicContext();
    // Only trailing blanks go; leading ones stay, so padded figures keep their alignment.
    result = FdrG(c, rt::rTrim(sayText(cSay)), 1, Value::array());
  }
  // Even a blank text marks the page as used.
  setVariable("lSeiteLeer", Value(false));
  return result;
}

bool NeueSeite() {
  const Value empty = variableOrNil("lSeiteLeer");
  // Only a logical false counts as a used page; an unset variable ejects nothing.
  if (empty.isLogical() && !empty.logical()) {
    if (printerRoute()) {
      if (contextOpen()) newDevicePage(element(variableOrNil("aPrinterPS"), 1));
    } else {
      rt::sys::eject();
    }
  }
  setVariable("lSeiteLeer", Value(true));
  return true;
}

namespace {
// Emptied at the start of each Drucker_aus, so a port print never leaves an earlier print's path
// behind.
std::optional<std::filesystem::path> gLastPdf;
}  // namespace

std::vector<Text> fittedLines(const Text& text, int nCol, std::size_t most) {
  std::size_t room = most;
  if (printerRoute() && contextOpen()) {
    // Only the horizontal position matters here, so row 0 stands in for whatever row is printed
    // later.
    const PrintContext c = publicContext().at(Value::array({Value(nCol), Value(0)}));
    const double x = basePoint(c).x, edge = c.paper(5), w = textWidth(c, Text("M"), 1, Value::array());
    // The division rounds down: 100 units of space at 9 per character give 11. A column at or past
    // the edge gives 0; a width of 0 leaves the limit at most.
    if (w > 0) room = std::min(room, x < edge ? static_cast<std::size_t>((edge - x) / w) : std::size_t{0});
  }
  // With a room of 0 the cut below could be 0 characters and the loop would never end.
  room = std::max(room, std::size_t{1});
  std::vector<Text> lines;
  std::string rest = text.bytes();
  // The body runs before the test, so an empty text still gives one empty line.
  do {
    std::size_t cut = rest.size();
    if (cut > room) {
      // The search includes the character just after the line: with room 5, "abcde fgh" finds the
      // blank at index 5 and keeps all of "abcde".
      const std::size_t at = rest.find_last_of(" -", room);
      // A hyphen stays at the end of its line, a blank does not. With no break, or one at index 0
      // only, the text is cut at the full width or just after that hyphen's lookup.
      cut = at != std::string::npos && at > 0 ? (rest[at] == '-' ? at + 1 : at) : room;
      if (cut > room) cut = room;
    }
    std::string piece = rest.substr(0, cut);
    while (!piece.empty() && piece.back() == ' ') piece.pop_back();
    lines.push_back(Text::fromBytes(std::move(piece)));
    rest.erase(0, cut);
    // When only blanks are left, the search finds nothing and the minimum erases the whole rest,
    // which ends the loop. Blanks at the very start of the text are kept.
    rest.erase(0, std::min(rest.size(), rest.find_first_not_of(' ')));
  } while (!rest.empty());
  return lines;
}

bool Drucker_aus() {
  gLastPdf.reset();
  if (printerRoute() && contextOpen()) {
    const Value spaces = variableOrNil("aPrinterPS");
    auto ps = element(spaces, 1).as<rt::print::PrinterPresSpace>();
    // The document ends before its spaces are destroyed, as the printer is reached through the
    // first of them.
    if (ps && ps->printer()->inDocument()) gLastPdf = ps->printer()->endDoc();
    DestroyDevice(element(spaces, 1));
    DestroyDevice(element(spaces, 2));
    // With the array empty contextOpen answers false, so a further Drucker_aus takes the other
    // branch.
    setVariable("aPrinterPS", Value::array());
    rt::sys::set(Setting::Device, Value("SCREEN"));
    setVariable("cLPTSCR", Value("S"));
    setVariable("lSeiteLeer", Value(true));
    // The sheets' own settings rule again; one edition keeps the numbers alone.
    const bool numbersOnly = rt::sys::editionName() == Text("PELORX.EXE");
    const std::pair<const char*, const char*> forms[] = {
        {"cPoffY", "nPoffY"}, {"cPoffX", "nPoffX"}, {"cPpZ", "nPpZ"}, {"cPpS", "nPpS"}};
    // That edition gets the number 0 in all four; otherwise they become texts again, such as 4 as
    // "  4".
    for (const auto& [text, num] : forms) setVariable(text, numbersOnly ? Value(0) : Value(threeWide(variableOrNil(num))));
  } else {
    const Value empty = variableOrNil("lSeiteLeer");
    if (empty.isLogical() && !empty.logical()) {
      // The port's partly filled page goes out; on the printer route (console mode) NeueSeite
      // would look for a document that is not there.
      if (printerRoute()) rt::sys::eject();
      else NeueSeite();
    }
    rt::sys::set(Setting::PrintFile, Value(""));
    rt::sys::set(Setting::Printer, Value(false));
    rt::sys::set(Setting::Console, Value(true));
    rt::sys::set(Setting::Device, Value("SCREEN"));
  }
  setVariable("lSeiteLeer", Value(true));
  return true;
}

std::optional<std::filesystem::path> pdfOfLastPrint() { return gLastPdf; }

Text Druckerwahl() {
  if (auto chosen = rt::print::choosePrinter()) return Text::fromUtf8(*chosen);
  return rt::print::Printer().deviceName();
}

void printNotes(const Text& text) {
  struct Route {
    // Taken when route is constructed, so route has to stand before cLPT is changed.
    Value old = variableOrNil("cLPT");
    bool done = false;
    ~Route() {
      if (!done) abandon();
      setVariable("cLPT", old);
    }
  } route;
  setVariable("cLPT", Value("LPTA"));
  // Any mode but 1 follows the route just set; the orientation stays at its default, portrait.
  Drucker_anW(Value(2));
  const PrintContext c{variableOrNil("aPrinterPS"), variableOrNil("aFont"), variableOrNil("aPaper"), Value::array({Value(5), Value(5)})};
  MemoDruck(c, text, 1, Value::array({Value("10.COURIER NEW")}));
  // From here the destructor only restores cLPT. It runs after Drucker_aus, which still needs
  // "LPTA" to find the document.
  route.done = true;
  Drucker_aus();
}

void registerLinePrinting() {
  using rt::lang::registerFunction;
  // Only the mode is passed on, so callers by name get portrait.
  registerFunction("Drucker_anW", [](rt::Args& a) { return Value(Drucker_anW(a[0])); });
  registerFunction("Drucker_an", [](rt::Args& a) { return Value(Drucker_an(a[0])); });
  registerFunction("Sage", [](rt::Args& a) { return Sage(a[0], a[1], a[2]); });
  registerFunction("NeueSeite", [](rt::Args&) { return Value(NeueSeite()); });
  registerFunction("Drucker_aus", [](rt::Args&) { return Value(Drucker_aus()); });
  registerFunction("Druckerwahl", [](rt::Args&) { return Value(Druckerwahl()); });
}

}  // namespace sv::printing
