#pragma once
// Forms with controls over a fixture table: "kunden" opened shared in work area 1, a form hosted
// by an OZDialog as the openers build it (the drawing area's cargo is the dialog, the form's edit
// controls added to the dialog), and a scripted user who acts whenever a loop waits with nothing
// queued (the runtime's typist).
#include <functional>
#include <string>
#include <vector>

#include "../support/scripted_user.h"
#include "dialogs/ozdialogv.h"
#include "formfixture.h"
#include "rt/ui/events.h"
#include "rt/ui/errors.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"
#include "startup/hilitesle.h"
#include "startup/ombra_mainx.h"

namespace sv::dialogs::test {

class ControlFormTest : public FormTest, public svtest::ScriptedUser {
 protected:
  ControlFormTest() : ScriptedUser({.ranOut = closeEvent}) {}

  void SetUp() override {
    FormTest::SetUp();
    rt::db::installLanguage();
    rt::ui::installLanguage();
    sv::startup::registerHiliteFunctions();
    sv::startup::registerTableAccess();
    rt::lang::declarePublic("nBz", Value(25));
    makeKunden();
  }
  void TearDown() override {
    endScript();
    FormTest::TearDown();
  }

  // kunden in work area 1: name, vorname, betrag (N 8.2), datum, notiz (memo); four customers.
  void makeKunden() {
    rt::db::createTable("kunden", rt::db::Layout({{"name", 'C', 10, 0},
                                                  {"vorname", 'C', 10, 0},
                                                  {"betrag", 'N', 8, 2},
                                                  {"datum", 'D', 8, 0},
                                                  {"notiz", 'M', 10, 0}}));
    rt::db::areas().select(1);
    rt::db::useArea(false, "", "kunden", "kunden", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    const struct {
      const char* name;
      const char* vorname;
      double betrag;
    } rows[] = {{"Berg", "Anna", -5}, {"Ahrens", "Bernd", -0.5}, {"Zeller", "Carl", 5}, {"Maier", "Dora", 0}};
    for (const auto& r : rows) {
      wa.append();
      wa.fieldPut(1, Value(Text(r.name)));
      wa.fieldPut(2, Value(Text(r.vorname)));
      wa.fieldPut(3, Value(r.betrag));
      wa.fieldPut(5, Value(Text::fromUtf8(std::string("Notiz ") + r.name)));
      wa.unlock();
    }
    wa.commit();
    wa.goTop();
  }
  rt::db::WorkArea& kunden() { return rt::db::areas().area(1); }
  // A field of the current record of kunden as another workstation reads it from the file.
  std::string onDisk(const char* field) {
    const std::uint32_t rec = kunden().recNo();
    const int old = rt::db::areas().selected();
    rt::db::areas().select(90);
    rt::db::useArea(false, "", "kunden", "nochmal", true);
    rt::db::WorkArea& other = rt::db::areas().current();
    other.goTo(rec);
    std::string s = other.fieldGet(other.fieldPos(field)).text().toUtf8();
    other.close();
    rt::db::areas().select(old);
    return s.erase(s.find_last_not_of(' ') + 1);
  }

  // The opener's order: the dialog, the form built in its drawing area, its edit controls added.
  std::shared_ptr<DialogFF> buildHosted(const std::vector<R>& rows, double from = 1, double to = 299,
                                        std::shared_ptr<DialogFF> form = nullptr) {
    writeDescription("s_t", rows);
    dlg = OZDialog::make({.pos = rt::ui::Point{20, 20}, .size = rt::ui::Size{620, 460}});
    dlg->create();
    host = dlg;
    auto da = dlg->drawingArea();
    da->cargo = Value(rt::ObjectPtr(dlg));
    FormArgs a;
    a.parent = da;
    a.owner = dlg;
    a.nBz = 25;
    a.desc = "s_t";
    a.from = from;
    a.to = to;
    a.area = 1;
    if (!form) form = DialogFF::make(a);
    else form->init(a);
    form->create(a);
    for (const auto& c : form->editControls.arr()) dlg->addEditControl(c.object());
    return form;
  }

  std::shared_ptr<OZDialog> dlg;
};

// A program text run with one private variable naming an object.
inline Value evaluateWith(const char* name, const rt::ObjectPtr& o, const char* text) {
  rt::lang::PrivateFrame frame;
  frame.declare(name, Value(o));
  return rt::lang::evaluate(Text(text));
}

inline std::string textOf(const rt::ui::WindowPtr& w) {
  auto sle = std::dynamic_pointer_cast<rt::ui::Sle>(w);
  std::string s = sle ? sle->text().toUtf8() : std::string();
  return s.erase(s.find_last_not_of(' ') + 1);
}

}  // namespace sv::dialogs::test
