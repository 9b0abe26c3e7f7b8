#pragma once
// The case window as the search and the spouse functions meet it: a new installation with a few
// cases, an s_best of fixture rows (search entries, field entries, a list box, the pick lists
// 900-929 and spouse rows from 500), an OZDialog on the desktop with BestFF over work area 1, the
// variables the case window declares, and a scripted user for the modal loops.
#include <functional>

#include "../dialogs/formfixture.h"
#include "../support/scripted_user.h"
#include "cases/bestff.h"
#include "casefixture.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/startup.h"

namespace svtest {

using sv::dialogs::test::R;

inline rt::Date date(int y, int m, int d) { return rt::dateFromYmd(y, m, d); }

class CaseWindowTest : public CaseTest, public ScriptedUser {
 protected:
  CaseWindowTest() : ScriptedUser({.ranOut = closeEvent}) {}

  void SetUp() override {
    CaseTest::SetUp();
    rt::ui::setDesktopSize(800, 600);
    sv::startup::EUROV();
    rt::lang::declarePublic("cVariable", Value("vorname"));
    rt::lang::declarePublic("cBegleit", Value::array(rt::Array(25, Value(0))));
    rt::lang::declarePublic("cStringS", Value(Text()));
    rt::lang::declarePublic("cStringF", Value(Text()));
    // The number entries of the shipped description bind to these, as in the case window.
    rt::lang::declarePublic("cStringN", Value(rt::space(6)));
    rt::lang::declarePublic("cStringK", Value(rt::space(6)));
    rt::lang::declarePublic("cFeld", Value("vorname"));
    rt::lang::declarePublic("cSeen", Value());
    rt::sys::setDrivesRoot(dir);
    std::filesystem::create_directories(dir / "C" / "KOVA");
  }
  void TearDown() override {
    endScript();
    if (form) form->killTip();
    if (dialog) {
      area(1).deregisterClient(form);
      dialog->destroy();
    }
    rt::sys::setDrivesRoot({});
    CaseTest::TearDown();
  }

  // s_best: rows of the case window (1-499), extra rows (spouse rows from 500 on) and the pick
  // lists 900-929.
  void describe(std::vector<R> extra = {}) {
    std::vector<R> rows = {
        {.type = "c", .pos = 10, .name = "cStringS", .len = 7, .spaf = 10, .zeif = 10, .brf = 80, .hof = 20},
        {.type = "c", .pos = 11, .name = "cStringF", .len = 30, .spaf = 100, .zeif = 10, .brf = 150, .hof = 20},
        {.type = "C", .pos = 12, .name = "name", .len = 30, .spaf = 10, .zeif = 40, .brf = 150, .hof = 20},
        {.type = "C", .pos = 13, .name = "ansp_name", .len = 30, .spaf = 170, .zeif = 40, .brf = 150, .hof = 20},
        {.type = "C", .pos = 14, .name = "plz_ort", .len = 35, .spaf = 10, .zeif = 70, .brf = 150, .hof = 20},
        {.type = "D", .pos = 15, .name = "gestorben", .len = 10, .spaf = 170, .zeif = 70, .brf = 90, .hof = 20},
        {.type = "N", .pos = 16, .name = "auftrnr", .len = 6, .spaf = 270, .zeif = 70, .brf = 60, .hof = 20},
        {.type = "C", .pos = 17, .name = "&cFeld", .len = 30, .spaf = 10, .zeif = 100, .brf = 150, .hof = 20},
        {.type = "C", .pos = 19, .name = "gkz", .len = 5, .spaf = 270, .zeif = 100, .brf = 60, .hof = 20},
        {.type = "X", .pos = 20, .name = "Liste", .spaf = 400, .zeif = 10, .brf = 300, .hof = 200},
        {.type = "B", .pos = 900, .spat = 5, .zeit = 5, .brt = 400, .hot = 150},
        {.type = "S", .pos = 901, .name = "name", .len = 12, .text = "Name"},
        {.type = "S", .pos = 902, .name = "auftrnr", .len = 6, .text = "Auftrag"},
        {.type = "v", .pos = 903, .text = "cSeen := IIf(Type(\"cAuf\") == \"C\", cAuf, cSeen)"},
        {.type = "B", .pos = 910, .spat = 5, .zeit = 5, .brt = 400, .hot = 150},
        {.type = "S", .pos = 911, .name = "ansp_name", .len = 12, .text = "Auftraggeber"},
        {.type = "B", .pos = 920, .spat = 5, .zeit = 5, .brt = 400, .hot = 150},
        {.type = "S", .pos = 921, .name = "auftrnr", .len = 6, .text = "Auftrag"},
        {.type = "S", .pos = 922, .name = "gestorben", .len = 10, .text = "Datum"},
    };
    rows.insert(rows.end(), extra.begin(), extra.end());
    sv::dialogs::test::writeDescription((data() / "s_best").string(), rows);
  }

  // The case window's build: dialog, drawing area with the dialog as cargo, the form over rows
  // 1-499, its edit controls into the dialog, and the variables that name them.
  void openWindow() {
    const double nV = rt::lang::getVariable("nV").num();
    sv::dialogs::OZDialog::Init init;
    init.parent = rt::ui::appDesktop();
    init.pos = rt::ui::Point{int(5 * nV), int(30 * nV)};
    init.size = rt::ui::Size{790, 560};
    dialog = sv::dialogs::OZDialog::make(std::move(init));
    dialog->create();
    oBEDA = dialog->drawingArea();
    oBEDA->cargo = Value(rt::ObjectPtr(dialog));
    sv::dialogs::FormArgs a;
    a.parent = oBEDA;
    a.owner = dialog;
    a.size = Value::array({Value(790), Value(530)});
    a.nBz = rt::lang::getVariable("nBz").num();
    a.desc = Text("s_best");
    a.from = 1;
    a.to = 499;
    a.area = 1;
    form = sv::cases::BestFF::make(a);
    form->thisTab = Value(rt::ObjectPtr(oBEDA));
    // Named before the build: build-time rows of the description use them.
    rt::lang::declarePublic("oBest", Value(rt::ObjectPtr(form)));
    rt::lang::declarePublic("oBEDA", Value(rt::ObjectPtr(oBEDA)));
    rt::lang::declarePublic("oBestMaske", Value(rt::ObjectPtr(dialog)));
    rt::lang::declarePublic("oCB", Value(rt::ObjectPtr(oBEDA)));
    rt::lang::declarePublic("nXehe", Value(350));
    rt::lang::declarePublic("nYehe", Value(350));
    form->create(a);
    for (const Value& c : form->editControls.arr()) dialog->addEditControl(c.object());
    dialog->show();
  }

  // The entry whose cargo is name.
  std::shared_ptr<rt::ui::Sle> entry(const char* name) {
    return sv::dialogs::DialogFF::XbpObjekt(form->SingleZeile, Value(name)).as<rt::ui::Sle>();
  }
  // A click into the entry, everything in it marked and deleted, then the text typed key by key:
  // the events the player posts for a user. Written back when the dialog's data is (a button).
  void type(const char* name, const char* text) {
    focus(name);
    auto e = entry(name);
    ASSERT_TRUE(e) << name;
    namespace k = rt::ui::key;
    std::vector<int> keys{k::Home, k::End | k::Shift, k::Delete};
    const Text typed = Text::fromUtf8(text);
    for (unsigned char c : typed.bytes()) keys.push_back(c);
    for (int code : keys) {
      rt::ui::postKeyEvent(code, rt::ui::appFocus());
      sv::dialogs::test::runPendingEvents();
    }
  }
  // The entry gets the input focus as a click would give it (HiliteSle records it).
  void focus(const char* name) {
    auto e = entry(name);
    ASSERT_TRUE(e) << name;
    rt::ui::setAppFocus(e);
    sv::dialogs::test::runPendingEvents();
  }

  // ---- the scripted user's further step: a turn with nothing to do
  static std::function<void()> nothing() {
    return [] { rt::ui::postAppEvent(rt::ui::ev::Null, {}, {}, rt::ui::appFocus()); };
  }
  // The dialog the modal loop runs now (the drawing area in oCB, its cargo).
  static std::shared_ptr<sv::dialogs::OZDialog> topDialog() {
    auto da = rt::lang::getVariable("oCB").as<rt::ui::Window>();
    return da ? da->cargo.as<sv::dialogs::OZDialog>() : nullptr;
  }

  std::shared_ptr<sv::dialogs::OZDialog> dialog;
  rt::ui::WindowPtr oBEDA;
  std::shared_ptr<sv::cases::BestFF> form;
};

}  // namespace svtest
