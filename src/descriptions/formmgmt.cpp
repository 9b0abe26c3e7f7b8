// Form management: FormularVerwaltung with its dialog and loop, the form FormFF, the buttons'
// FormNeu, FormEntf and Inhalt.
#include "descriptions/formmgmt.h"

#include "common/names.h"
#include "controls/datalink.h"
#include "controls/xbpgetspin.h"
#include "descriptions/drawing.h"
#include "descriptions/editor.h"
#include "descriptions/files.h"
#include "descriptions/textsources.h"
#include "dialogs/endtyping.h"
#include "dialogs/recordeditor.h"
#include "invoices/rechnungsnr.h"
#include "startup/ombra_mainx.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/controls.h"
#include "rt/ui/errors.h"
#include "rt/ui/events.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace sv::descriptions {

using sv::dialogs::DialogFF;
using sv::dialogs::FormArgs;

// ---------------------------------------------------------------- FormFF

void FormFF::notify(int event, const Value& mp1, const Value&) {
  if (followsMove(event, mp1)) refreshBrowses();
}

void FormFF::describe(rt::ClassInfo& c) {
  c.field<FormFF>("LBox", &FormFF::LBox);
  c.field<FormFF>("RNrSpin", &FormFF::RNrSpin);
}

// ---------------------------------------------------------------- FormularVerwaltung

namespace {

// The editions with the invoice-number spin.
constexpr const char* kRNrApp =
    "OMBRAX.EXEFENTIX.EXEBRISTX.EXEMARVIX.EXEKAVREX.EXEJESKOX.EXECORBEX.EXEGLOBRIX.EXEHULVEX.EXEZOBRIX.EXE"
    "PELORX.EXEQUILBX.EXENIVELX.EXE";
// The drubef fields of the font slots 1-7, HP and Epson.
const int kHp[7] = {3, 1, 2, 7, 8, 9, 10};
const int kEp[7] = {6, 4, 5, 12, 13, 14, 15};

Value numbers(const int (&n)[7]) {
  Value a = Value::array();
  for (int v : n) a.arr().push_back(Value(v));
  return a;
}

Text utf8(const char* s) { return Text::fromUtf8(s); }

void say(const Value& oDlg1, const Text& text) {
  Args a{Value(text), Value(), oDlg1};
  rt::lang::callFunction("ModalFen", a);
}

bool filled(const Value& v) { return v.isText() && !rt::allTrim(v.text()).empty(); }

// The invoice-number counter as the numbering holds it.
Value counterNow() {
  Args ask{Value(Text("9999"))};
  return rt::val(rt::lang::callFunction("RechnungsNr", ask).text());
}

// Why the counter cannot take a number typed into the spin; nullopt when it can. It is set from
// 10001 on only, and numbered by month a number of another month would put it back to this
// month's first number.
std::optional<Text> counterRefusal(double typed) {
  if (typed <= 10000) return utf8("Rechnungsnummern haben fünf Stellen: 10001 bis 99999.");
  return sv::invoices::counterRefusal(typed);
}

}  // namespace

void fillFontList(const std::shared_ptr<ui::ListBox>& list, const Value& aF1, int mark) {
  if (!list) return;
  db::WorkArea& wa = db::areas().area(kPrinterArea);
  list->clear();
  if (aF1.isArray())
    for (const Value& n : aF1.arr()) {
      const Value v = wa.used() && n.isNumber() && n.num() >= 1 && n.num() <= wa.fieldCount()
                          ? wa.fieldGet(static_cast<int>(n.num()))
                          : Value(Text());
      list->addItem(v.isText() ? rt::rTrim(v.text()) : Text());
    }
  if (mark > 0) list->setData(Value(mark));
}

bool FormularVerwaltung(const Value& oDlg1) {
  const auto focusBefore = ui::appFocus();
  const int areaBefore = db::areas().selected();
  const bool spin = rt::upper(rt::sys::editionName()).bytes().size() > 0 &&
                    std::string(kRNrApp).find(rt::upper(rt::sys::editionName()).bytes()) != std::string::npos &&
                    rt::lang::functionExists("RechnungsNr");
  const auto nRNr = sv::controls::link::ownPlace(Value(0));
  if (spin) nRNr->set(counterNow());
  rt::lang::PrivateFrame privates;
  const ManagementFrame management(privates);
  for (const char* name : {"oCB", "oFVDA", "cDatei", "cNameS", "cNameB", "oSle0", "oSle", "oPS", "appObject"})
    privates.declare(name);
  auto leave = [&] {
    db::areas().select(areaBefore);
    sv::dialogs::restoreFocus(focusBefore);
    return true;
  };

  // ---- the printer codes on their working record
  db::areas().select(kPrinterArea);
  // Held elsewhere and not waited for: back to the case window, nothing changed.
  if (!sv::startup::DBaufmachenOderZurueck(Value(Text("drubef")), Value(), Value(Text("S")))) return leave();
  db::WorkArea& codes = db::areas().area(kPrinterArea);
  {
    codes.goBottom();
    if (codes.recNo() == 1 && codes.append()) {
      codes.commit();
      codes.unlock();
    }
  }

  // ---- the sheet directory, exclusive
  if (findFile(dataDirectory(), "BL_DIR.DBF").empty()) {
    codes.close();
    return leave();
  }
  rt::lang::setVariable("cDatei", Value(Text("BL_DIR")));
  db::areas().select(kFormArea);
  bool opened = false;
  try {
    rt::lang::ErrorsToCaller quiet;
    opened = db::useArea(false, "", "BL_DIR", "sd", false);
  } catch (const rt::Error&) {
  }
  if (!opened) {
    say(oDlg1, utf8("BL_DIR ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz)."));
    codes.close();
    return leave();
  }
  db::areas().current().goTop();

  // ---- the dialog
  sv::dialogs::RecordEditor::Spec spec;
  spec.title = Text("F O R M U L A R - Verwaltung und P A R A M E T E R - Einstellung");
  spec.area = kFormArea;
  spec.drawingVars = {"oCB", "oFVDA"};
  spec.desc = Text("s_form");
  spec.makeForm = [](const FormArgs& fa) -> std::shared_ptr<DialogFF> { return FormFF::make(fa); };
  spec.firstEntry = Value(1);
  // FormFF's notify does not release held entries: "Neu" on an empty table must stay typeable.
  spec.holdEntriesWithoutRecord = false;
  spec.anyWindowCloseEnds = true;
  spec.background = paletteColour(-255);
  spec.focusBack = focusBefore;
  sv::dialogs::RecordEditor editor(oDlg1, spec);
  const Value oCB{rt::ObjectPtr(editor.drawingArea)};
  auto form = std::static_pointer_cast<FormFF>(editor.form);
  const double nV = editor.nV;

  const Value aF1 = numbers(kHp), aF2 = numbers(kEp);
  const int n = form->areaCount();
  const auto host = n >= 3 ? form->area(n - 2) : editor.drawingArea;
  auto s = [nV](double v) { return static_cast<int>(v * nV); };
  std::weak_ptr<sv::controls::XbpGetSpinbutton> weakSpin;
  // A refused number the spin keeps shown (refused on a way out).
  const auto kept = std::make_shared<std::optional<double>>();
  if (spin) {
    auto spinner = std::make_shared<sv::controls::XbpGetSpinbutton>(host, nullptr, ui::Point{s(100), s(130)},
                                                                     ui::Size{s(60), s(20)});
    spinner->dataLink = Value(sv::controls::link::reference(nRNr));
    spinner->cargo = Value(Text("nRNr"));
    spinner->create();
    spinner->setNumLimits(1, 99999);
    std::weak_ptr<sv::controls::XbpGetSpinbutton> weak = spinner;
    // A number the counter cannot take is refused with the tone and a word, and the spin shows the
    // counter again: shown, it would look stored. Refused on a way out of the window, the number
    // stays for correction and the window with it (the close hook below); it is not refused again
    // when the focus then leaves the spin.
    std::weak_ptr<FormFF> weakForm = form;
    const auto refuse = [weakForm, kept](sv::controls::XbpGetSpinbutton& sp, const Text& why) {
      ui::tone(500, 1);
      if (sv::dialogs::endingTyping()) {
        *kept = sp.editBuffer().num();
      } else {
        *kept = std::nullopt;
        sp.setData(counterNow());
      }
      if (auto f = weakForm.lock()) f->paintTip(Value(why), Value::array({Value(20), Value(550)}));
    };
    spinner->setSlot("endSpin", Value(rt::makeBlock([weak, refuse, kept](Args&) -> Value {
      auto sp = weak.lock();
      if (!sp || sp->isDestroyed() || *kept == sp->editBuffer().num()) return {};
      // Below five digits it is still being typed: judged when the spin is left.
      const double typed = sp->editBuffer().num();
      if (typed <= 10000) return {};
      if (const auto why = counterRefusal(typed)) {
        refuse(*sp, *why);
        return {};
      }
      *kept = std::nullopt;
      Args set{Value(rt::str(sp->editBuffer(), 5, 0))};
      rt::lang::callFunction("RechnungsNr", set);
      return {};
    })));
    spinner->setSlot("killInputFocus", Value(rt::makeBlock([weak, refuse, kept](Args&) -> Value {
      auto sp = weak.lock();
      if (!sp || sp->isDestroyed() || *kept == sp->editBuffer().num() || sp->editBuffer().num() > 10000) return {};
      refuse(*sp, *counterRefusal(sp->editBuffer().num()));
      return {};
    })));
    form->RNrSpin = Value(rt::ObjectPtr(spinner));
    weakSpin = spinner;
  }
  // Wide enough for the longest slot text ("12.TIMES NEW ROMAN FETT KURSIV"), short of the list of
  // descriptions beside it.
  auto list = std::make_shared<ui::ListBox>(host, nullptr, ui::Point{s(100), s(10)}, ui::Size{s(215), s(100)});
  list->cargo = Value(Text("LBox"));
  list->create();
  form->LBox = Value(rt::ObjectPtr(list));
  fillFontList(list, aF1, 1);
  std::weak_ptr<ui::ListBox> weakList = list;
  list->setSlot("itemSelected", Value(rt::makeBlock([weakList, aF1, aF2](Args&) -> Value {
    auto l = weakList.lock();
    if (!l) return {};
    const std::vector<int> marked = l->marked();
    const int item = marked.empty() || marked.front() == 0 ? 1 : marked.front();
    ZeichenSatz(rt::lang::variableOrNil("oFVDA"), Value(rt::ObjectPtr(l)), aF1, aF2, Value(item));
    return {};
  })));

  // The controller shows the rows from the first.
  editor.beforeEachEvent = [first = true]() mutable {
    if (first) db::areas().current().goTop();
    first = false;
  };
  // Every way out has ended the spin by now: a number it cannot take keeps the window open on it.
  const auto spinRefused = [&] {
    auto sp = weakSpin.lock();
    if (!sp || sp->isDestroyed()) return false;
    // The counter is asked only for a number it cannot take (its table may be held elsewhere).
    const double shown = sp->editBuffer().num();
    const auto why = counterRefusal(shown);
    if (!why || shown == counterNow().num()) return false;
    // Said unless the way out's end of the spin has said it already.
    if (*kept != shown) {
      ui::tone(500, 1);
      form->paintTip(Value(*why), Value::array({Value(20), Value(550)}));
      *kept = shown;
    }
    editor.dropPendingCloses();
    ui::setAppFocus(sp);
    return true;
  };
  editor.run(
      Text("f1_FV.dbf"),
      [&](int key, const ui::AppEventRecord&) {
        if (key == ui::key::Esc) ui::postAppEvent(ui::ev::Close, {}, {}, editor.dialog);
        return true;
      },
      [&] { return !spinRefused(); });
  // The entries' controller closes on Esc as well: no second close may end the next loop.
  editor.dropPendingCloses();
  editor.close();
  db::areas().area(kFormArea).close();
  db::areas().area(kPrinterArea).close();
  db::areas().select(kFormArea);
  const bool screens = filled(rt::lang::variableOrNil("cNameS")), sheets = filled(rt::lang::variableOrNil("cNameB"));
  if (screens || sheets) {
    const ExportResult r = exportTextSources(screens, sheets);
    // The tables are saved by then: what is left unwritten is the text source. Said over the
    // caller's window (this one is gone), once the focus is back there: it must not take it
    // from the message.
    if (!r.ok) {
      sv::dialogs::restoreFocus(focusBefore);
      say(oDlg1, refusalText(r, r.source));
    }
  }
  return leave();
}

// ---------------------------------------------------------------- the buttons

bool FormNeu(const Value& oDlg1) {
  db::WorkArea& wa = db::areas().area(kFormArea);
  if (!wa.used() || !sv::dialogs::startNewRecord(kFormArea)) return true;
  focusNamedEntry(oDlg1, wa.fieldPos("name"));
  return true;
}

bool FormEntf(const Value& oDlg1) { return deleteCurrentRow(oDlg1, kFormArea); }

namespace {

bool bareTableName(const Text& name) {
  const std::string n = rt::rTrim(name).bytes();
  const std::string u = rt::upper(rt::rTrim(name)).bytes();
  return isTableName(Half::Screens, n) || isTableName(Half::Sheets, n) || u == "S_DIR" || u == "BL_DIR";
}

}  // namespace

void Inhalt(const Value& cInhalt) {
  const Text name = cInhalt.isText() ? rt::rTrim(cInhalt.text()) : Text();
  const Value oCB = rt::lang::variableOrNil("oCB");
  if (!bareTableName(name)) {
    say(oCB, Text("\"") + name + utf8("\" ist kein Name einer Beschreibung oder eines Verzeichnisses."));
    return;
  }
  db::WorkArea& wa = db::areas().area(kFormArea);
  const std::string file = findFile(dataDirectory(), name.bytes() + ".dbf").string();
  if (file.empty()) {
    say(oCB, name + utf8(" gibt es nicht."));
    return;
  }
  // The area keeps its table unless the new one opens: tried in a spare area first.
  if (!wa.used() || std::filesystem::path(wa.table().path()) != std::filesystem::path(file)) {
    db::AreaGuard spare(db::areas().lowestFree());
    bool ok = false;
    try {
      rt::lang::ErrorsToCaller quiet;
      ok = db::useArea(false, "", name.bytes(), "inhaltprobe", false);
    } catch (const rt::Error&) {
    }
    db::areas().current().close();
    if (!ok) {
      say(oCB, name + utf8(" ist z.Zt. in Benutzung (an diesem oder einem anderen Arbeitsplatz)."));
      return;
    }
  }
  rt::lang::setVariable("cDatei", Value(name));
  db::areas().select(kFormArea);
  const std::vector<rt::ObjectPtr> clients = wa.clients();
  try {
    rt::lang::ErrorsToCaller quiet;
    db::useArea(false, "", name.bytes(), "sd", false);
  } catch (const rt::Error& e) {
    say(oCB, name + utf8(": ") + rt::ui::errorText(e));
  }
  if (!wa.used()) return;
  wa.goTop();
  for (const auto& c : clients) wa.registerClient(c);
  wa.skip(0);
}

// ---------------------------------------------------------------- registration

void registerFormManagement() {
  FormFF::registerByName();
  rt::lang::registerFunction("FormularVerwaltung", [](Args& a) { return Value(FormularVerwaltung(a[0])); });
  rt::lang::registerFunction("FormNeu", [](Args& a) { return Value(FormNeu(a[0])); });
  rt::lang::registerFunction("FormEntf", [](Args& a) { return Value(FormEntf(a[0])); });
  rt::lang::registerFunction("FVSatzEinfg", [](Args& a) { return Value(insertOrRemoveRow(a[0].logical())); });
  rt::lang::registerFunction("FVSatzLese", [](Args&) {
    Value out = Value::array();
    for (const Value& v : currentRecord()) out.arr().push_back(v);
    return out;
  });
  rt::lang::registerFunction("Inhalt", [](Args& a) {
    Inhalt(a[0]);
    return Value();
  });
  for (const char* name : {"FilesSuch", "FormSuch"})
    rt::lang::registerFunction(name, [](Args& a) { return Value(FilesSuch(a[0], a[1])); });
  rt::lang::registerFunction("FVParam", [](Args& a) {
    FVParam(a[0]);
    return Value();
  });
  rt::lang::registerFunction("FVParam2", [](Args& a) {
    FVParam2(a[0]);
    return Value();
  });
  rt::lang::registerFunction("HilfeTip", [](Args& a) {
    HilfeTip(a[0]);
    return Value();
  });
  rt::lang::registerFunction("ZeichenSatz", [](Args& a) {
    ZeichenSatz(a[0], a[1], a[2], a[3], a[4]);
    return Value();
  });
}

}  // namespace sv::descriptions
