#include "printing/blattdrg.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "printing/fdrg.h"
#include "printing/layout.h"
#include "printing/preview.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "rt/db/record.h"
#include "rt/db/table.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/print/printer.h"
#include "rt/print/printspace.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/ui/picture.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;
using rt::lang::getVariable;
using rt::lang::setVariable;
using rt::lang::variableExists;

using rt::lang::variableOrNil;

// A sheet name that could reach outside the data directory is no sheet of it.
bool outsideData(const Text& name) {
  const std::string_view v = name.view();
  return v.find('/') != std::string_view::npos || v.find('\\') != std::string_view::npos ||
         v.find("..") != std::string_view::npos;
}

}  // namespace

void caseAsStored() {
  rt::db::WorkArea* cases = rt::db::areas().find(1);
  if (!cases || !cases->used() || cases->eof() || cases->isNew() || cases->hasUnwritten()) return;
  const std::uint32_t rec = cases->recNo();
  std::string stored;
  if (!cases->table().read(rec, stored)) return;
  const auto& fields = cases->table().layout().fields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const rt::db::FieldDesc& d = fields[f];
    const auto at = static_cast<std::size_t>(d.offset), len = static_cast<std::size_t>(d.len);
    if (d.type == 'M' || at + len > stored.size()) continue;
    if (!cases->fieldGet(static_cast<int>(f) + 1).exactlyEquals(rt::db::decodeField(d, std::string_view(stored).substr(at, len)))) {
      // The move reads it again, and the windows over the case show what it holds.
      cases->goTo(rec);
      return;
    }
  }
}

namespace {

// The case a sheet prints (work area 1) as its table held it when the preview was laid out.
class CaseAsPreviewed {
 public:
  CaseAsPreviewed() {
    rt::db::WorkArea* cases = rt::db::areas().find(1);
    if (!cases || !cases->used() || cases->eof()) return;
    if (cases->table().read(cases->recNo(), stored_)) rec_ = cases->recNo();
  }
  // False when another workstation stored a change of the case meanwhile. The record is then read
  // again, so that the next print lays out the case as stored, unless what the window typed into
  // it is not stored yet (it stays, and goes over the change only by the window's own save).
  bool unchanged() const {
    rt::db::WorkArea* cases = rt::db::areas().find(1);
    if (rec_ == 0 || !cases || !cases->used() || cases->recNo() != rec_) return true;
    std::string now;
    if (!cases->table().read(rec_, now) || now == stored_) return true;
    bool asStored = true;
    const auto& fields = cases->table().layout().fields();
    for (std::size_t f = 0; asStored && f < fields.size(); ++f) {
      const rt::db::FieldDesc& d = fields[f];
      const auto at = static_cast<std::size_t>(d.offset), len = static_cast<std::size_t>(d.len);
      if (d.type == 'M' || at + len > stored_.size()) continue;
      const Value was = rt::db::decodeField(d, std::string_view(stored_).substr(at, len));
      asStored = cases->fieldGet(static_cast<int>(f) + 1).exactlyEquals(was);
    }
    if (asStored) cases->goTo(rec_);
    return false;
  }

 private:
  std::uint32_t rec_ = 0;
  std::string stored_;
};

void closeSheetArea() {
  if (rt::db::WorkArea* w = rt::db::areas().find(kSheetArea); w && w->used()) w->close();
}

Value sumOf(const char* prefix) {
  double sum = 0;
  for (int n = 11; n <= 30; ++n) sum += number(getVariable(prefix + std::to_string(n)));
  setVariable("nISum", Value(sum));
  return Value(amountText(sum));
}

// The parameter form's way with an entry: the row takes the text, its variable the text without
// trailing blanks; the copies follow cAnz and the invoice part follows cNt.
void takeParameter(const Value& params, const Text& name, const Text& value) {
  const Text wanted = rt::upper(rt::allTrim(name));
  for (const Value& row : params.arr()) {
    const Value feld = element(row, col::feld);
    if (!feld.isText() || rt::upper(rt::allTrim(feld.text())) != wanted) continue;
    setElement(row, col::text, Value(value));
    const Text target = rt::allTrim(feld.text());
    setVariable(target.toUtf8(), Value(rt::trim(value)));
    if (beginsUpper(Value(target), "CANZ")) setVariable("nAnz", Value(number(Value(value))));
    if (rt::upper(target) == Text("CNT")) setVariable("nt", Value(number(Value(value))));
    return;
  }
  throw rt::Error(rt::ErrorCode::Argument, "No parameter row for " + name.toUtf8(), "BPreview", {Value(name)});
}

void printCopies(const PrintContext& c, const std::shared_ptr<rt::print::PrinterPresSpace>& space, const Value& aBlatt,
                 const Value& cCP, const Value& aSchrift, double nAnz, const std::shared_ptr<rt::ui::Bitmap>& letterhead,
                 rt::ui::PointF from, rt::ui::PointF to) {
  const Pages printMode{Value::array(), nullptr};
  for (nAnz -= 1; nAnz >= 0; nAnz -= 1) {
    setVariable("nAnz", Value(nAnz));
    if (letterhead && !begins(variableOrNil("cLPTSCR"), "B")) space->bitmap(letterhead, from, to);
    if (nAnz == 0 && variableExists("xKopie")) {
      // A picture of its own: the letterhead's pages drawn before keep theirs.
      auto stamp = std::make_shared<rt::ui::Bitmap>();
      stamp->loadResource(rt::ui::kCopyStamp);
      if (letterhead) space->bitmap(stamp, from, to);
      else space->bitmap(stamp, {800, 800}, {200, 100});
    }
    Blatt_Aufbau(c, aSchrift, aBlatt, cCP, printMode);
    const Value seitZ = variableOrNil("aSeitZ");
    if (seitZ.isArray() && !seitZ.arr().empty())
      FdrG(c.at(element(seitZ, 2)), rt::trim(element(seitZ, 3).text()), static_cast<int>(number(element(seitZ, 4))),
           aSchrift);
    if (nAnz - 1 >= 0) space->printer()->newPage();
  }
  space->printer()->endDoc();
}

}  // namespace

bool sheetPrinterChosen(const Value& owner, bool dialogPreview) {
  const Value name = variableOrNil("cDruckerName");
  const bool none = !name.isText() || rt::allTrim(name.text()).empty();
  // A configured printer that is not there would silently become a PDF file: the user is told.
  if (none ? !dialogPreview : rt::print::printerKnown(name.text().toUtf8())) return true;
  const auto chosen = rt::print::choosePrinter(
      owner.as<rt::ui::Window>(), none ? Text() : Text("Drucker ") + rt::allTrim(name.text()) + Text(" nicht gefunden."));
  if (!chosen) return false;
  setVariable("cDruckerName", Value(Text::fromUtf8(*chosen)));
  return true;
}

Value previewParameters(const Value& aParamG) {
  if (aParamG.isArray() && !aParamG.arr().empty()) return aParamG;
  return Value::array({makeRow(Value("P"), Value("t"), Value("Anzahl Drucke:"), Value("1"), Value(0), Value(""),
                               Value("cAnz"), Value(0), Value(1), Value(0))});
}

void batchPreview(const PreviewCall& p, const BatchScript& script) {
  const Value params = previewParameters(p.aParamG);
  for (const auto& [name, value] : script.params) takeParameter(params, name, value);
  if (script.cancel) {
    p.aBlattG.arrayPtr()->clear();
  } else {
    const Value lVor = variableOrNil("lVor");
    if (!lVor.isLogical() || lVor.logical()) {
      const Value space = PrinterPS(variableOrNil("cDruckerName"), Value(p.nOrientierung));
      struct Release {
        const Value& s;
        ~Release() { DestroyDevice(s); }
      } release{space};
      Vorschau_Ausgabe(space, Value::array(), p.aBlattG, p.cCP, p.aSchrift, Value(p.nOrientierung));
    }
  }
  // As the preview leaves it: the sheet's area on its first record.
  if (rt::db::WorkArea& w = rt::db::areas().current(); w.used()) w.goTop();
}

Value BlattDRG(const PrintCall& call, const Preview& preview) {
  const Text& name = call.cDatei;
  if (name.empty() || outsideData(name) || !sheetTableExists(name)) {
    rt::ui::msgBox(Text("Blattbeschreibung fehlt! (Dateiname: ") + name + Text(".dbf)"), Text("A C H T U N G !"));
    return Value();
  }
  if (!sheetPrinterChosen(call.oDlg1, !preview && rt::lang::functionExists("BPreview"))) return Value();
  // Before the request holds back the notifications of the caller's area: the windows over the
  // case see it read again.
  caseAsStored();
  const SheetPlace place(name);
  std::optional<SheetRequest> loaded;
  try {
    // A row that fails as the sheet loads leaves no sheet to preview or print.
    const AbandonOnError abandon;
    loaded.emplace(SheetCall{name, call.cLPTSCR_Loc, call.nAnzahl, call.nt, call.nOrientierung});
  } catch (const PrintAbandoned&) {
    return Value();
  }
  SheetRequest& request = *loaded;
  const CaseAsPreviewed previewed;
  const PreviewCall p{request.aBlattG(), call.oDlg1, call.cCP, request.aSchrift(), request.aParamG(),
                      request.orientation()};
  if (preview) {
    preview(p);
  } else if (rt::lang::functionExists("BPreview")) {
    rt::Args a{p.aBlattG, p.oDlg1, p.cCP, p.aSchrift, p.aParamG, Value(p.nOrientierung)};
    rt::lang::callFunction("BPreview", a);
  } else {
    batchPreview(p);
  }
  if (!request.aBlattG().isArray() || request.aBlattG().arr().empty()) return Value();
  if (!previewed.unchanged()) {
    rt::ui::msgBox(Text::fromUtf8("Der Auftrag wurde an einem anderen Arbeitsplatz geändert, während die Vorschau "
                                  "offen war: Es wird nichts gedruckt. Bitte noch einmal drucken."),
                   Text("Drucken"));
    return Value();
  }
  return BlattDruck(request.aBlattG(), call.cCP, request.aSchrift(), request.orientation(), call.nAnzahl, name);
}

Value BlattDruck(const Value& aBlatt, const Value& cCP, const Value& aSchrift, int nOrientierung, const Value& nAnzahl,
                 const Text& title) {
  const Value printer = variableOrNil("cDruckerName");
  const Value ps1 = PrinterPS(printer, Value(nOrientierung)), ps2 = PrinterPS(printer, Value(nOrientierung));
  // Both devices go, and the sheet's area closes, however the print ends; a document that did not
  // end goes with its printer and never leaves a file behind.
  struct Devices {
    const Value &a, &b;
    ~Devices() {
      DestroyDevice(a);
      DestroyDevice(b);
      try {
        closeSheetArea();
      } catch (...) {
      }
    }
  } devices{ps1, ps2};
  const PrintContext c = makeContext(ps1, ps2);

  rt::lang::PrivateFrame frame;
  frame.declare("xR");
  frame.declare("xD");

  const Value cAnz = variableOrNil("cAnz");
  double nAnz = rt::empty(cAnz) ? number(nAnzahl) : number(cAnz);
  if (nAnz > kMostCopies) {
    rt::ui::tone(1000);
    nAnz = kMostCopies;
  }
  setVariable("nAnz", Value(nAnz));
  if (nAnz - 1 < 0) return variableOrNil("nGS");
  if (!paperAllowed()) return Value();

  std::shared_ptr<rt::ui::Bitmap> letterhead;
  rt::ui::PointF from, to;
  const Value head = variableOrNil("cBriefKopf");
  if (head.isText() && !rt::allTrim(head.text()).empty() && !begins(head, "n")) {
    Text file = rt::allTrim(head.text());
    if (rt::at(Text("."), file) == 0) file += Text(".BMP");
    const Value paper = paperOf(ps1);
    from = {0, 0};
    to = {number(element(paper, 1)), number(element(paper, 2))};
    letterhead = std::make_shared<rt::ui::Bitmap>();
    letterhead->loadFile(file);  // a picture that does not load prints nothing
  }

  auto space = ps1.as<rt::print::PrinterPresSpace>();
  space->bindDocument();
  // A number drawn for these copies goes back when they never go out.
  PrintOutcome outcome;
  space->printer()->startDoc(title);
  // Any way the copies fail ends the print alone: the document goes unsent with its printer, the
  // error to the handler (its "Abbrechen" returns to the caller's window).
  try {
    const SheetPlace place(title);
    const AbandonOnError abandon;
    printCopies(c, space, aBlatt, cCP, aSchrift, nAnz, letterhead, from, to);
    outcome.sent();
  } catch (const PrintAbandoned&) {
    space->printer()->abortDoc();
    outcome.notSent();
    return Value();
  } catch (rt::Error& e) {
    space->printer()->abortDoc();
    outcome.notSent();
    if (goOn(e)) return Value();
    throw;
  }
  return variableOrNil("nGS");
}

Value ISumme() { return sumOf("i"); }
Value cISumme() { return sumOf("ci"); }

void registerPrintEntry() {
  using rt::lang::registerFunction;
  registerFunction("BlattDRG", [](rt::Args& a) {
    return BlattDRG(PrintCall{a[0].isText() ? a[0].text() : Text(), a[2], a[5], a[6], a[7],
                              a.isRef(8) ? a.ref(8) : nullptr, a[9]});
  });
  registerFunction("ISumme", [](rt::Args&) { return ISumme(); });
  registerFunction("cISumme", [](rt::Args&) { return cISumme(); });
}

}  // namespace sv::printing
