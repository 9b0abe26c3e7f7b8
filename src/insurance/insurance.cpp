#include "insurance/insurance.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "cases/caseguard.h"
#include "insurance/adressbuch.h"
#include "insurance/brief.h"
#include "insurance/kuvert.h"
#include "insurance/versdruck.h"
#include "insurance/versein.h"
#include "insurance/versff.h"
#include "insurance/verssuch.h"
#include "insurance/verwandt.h"
#include "insurance/vollmacht.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/print/printer.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"
#include "rt/value/functions.h"

namespace sv::insurance {

void registerFunctions() {
  registerVerwandt();
  registerAdressbuch();
  registerVersFF();
  registerVersEingabe();
  registerVersSuch();
  registerVersDruck();
  registerBrief();
  registerKuvert();
  registerVollmacht();
}

bool caseOrTone() {
  rt::db::WorkArea& best = rt::db::areas().area(1);
  const int nr = best.used() ? best.fieldPos("auftrnr") : 0;
  // A deleted case is no case either: it is named, and nothing opens or is stored under it.
  if (nr > 0 && !best.eof() && best.fieldGet(nr).num() != 0) return sv::cases::caseAlive(rt::Value());
  rt::ui::tone(1000);
  return false;
}

bool printOnLines(const std::function<void()>& print) {
  const rt::Value cLPT = rt::lang::variableOrNil("cLPT");
  const rt::Value name = rt::lang::variableOrNil("cDruckerName");
  const rt::Text set = name.isText() ? rt::allTrim(name.text()) : rt::Text();
  // The port route prints on its device; a printer that is there is used as it is.
  if (cLPT.isText() && cLPT.text().bytes().starts_with("LPTA") && (set.empty() || !rt::print::printerKnown(set.toUtf8()))) {
    const auto chosen = rt::print::choosePrinter(nullptr, set.empty() ? rt::Text() : rt::Text("Drucker ") + set + rt::Text(" nicht gefunden."));
    if (!chosen) return false;
    rt::lang::setVariable("cDruckerName", rt::Value(rt::Text::fromUtf8(*chosen)));
  }
  const rt::print::PdfNotice notice;
  print();
  notice.tell();
  return true;
}

}  // namespace sv::insurance
