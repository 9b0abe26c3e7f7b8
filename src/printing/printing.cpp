/*
 * Makes the printing functions callable by name: small wrappers unpack positional arguments into
 * typed parameters, and the groups that register themselves are called in turn. Program texts can
 * reach these names only after registerFunctions has run.
 */
#include "printing/printing.h"

#include "printing/blattdrg.h"
#include "printing/blattfa.h"
#include "printing/bpreview.h"
#include "printing/fdrg.h"
#include "printing/layout.h"
#include "printing/lineprint.h"
#include "printing/preview.h"
#include "printing/reports.h"
#include "printing/sheetrows.h"
#include "printing/xbppreview.h"
#include "rt/lang/lang.h"
#include "startup/modaldialog.h"

namespace sv::printing {

namespace {

using rt::Value;

// The first four arguments form the context in the order of its fields; a wrapper's own arguments
// therefore start at a[4].
PrintContext contextOf(rt::Args& a) { return {a[0], a[1], a[2], a[3]}; }
int slot(const Value& v) { return static_cast<int>(number(v)); }

}  // namespace

void registerFunctions() {
  using rt::lang::registerFunction;
  registerFunction("PrinterPS", [](rt::Args& a) { return PrinterPS(a[0], a[1]); });
  registerFunction("DestroyDevice", [](rt::Args& a) { return DestroyDevice(a[0]); });
  registerFunction("FdrG", [](rt::Args& a) { return FdrG(contextOf(a), a[4].text(), slot(a[5]), a[6]); });
  registerFunction("MemoDruck", [](rt::Args& a) { return MemoDruck(contextOf(a), a[4].text(), slot(a[5]), a[6]); });
  // The ninth argument, a[8], is the segment number the layout may change; passed by reference,
  // the change reaches the caller, otherwise it ends with the call.
  registerFunction("Blatt_Aufbau", [](rt::Args& a) {
    // nSegment by reference; a value or nothing (print mode) gets a place of its own.
    rt::RefPtr segment = a.isRef(8) ? a.ref(8) : rt::lang::elementRef(Value::array({a[8]}).arrayPtr(), 1);
    return Blatt_Aufbau(contextOf(a), a[4], a[5], a[6], Pages{a[7], segment});
  });
  registerReportFunctions();
  registerFunction("Vorschau_Ausgabe", [](rt::Args& a) { return Vorschau_Ausgabe(a[0], a[1], a[2], a[3], a[4], a[5]); });
  registerPrintEntry();
  registerSheetForm();
  registerPreviewClass();
  registerPreviewDialog();
  registerLinePrinting();
  // The text dialog receives printNotes as a callback instead of looking it up by name.
  sv::startup::setNotesPrinter(printNotes);
}

}  // namespace sv::printing
