// The GUI runtime in program texts: functions and classes by the runtime's names, and the error
// handler.
#include <mutex>

#include "rt/db/dbf.h"
#include "rt/db/saveunit.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/ui/binding.h"
#include "rt/ui/boxes.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/errors.h"
#include "rt/ui/helplabel.h"
#include "rt/ui/menu.h"
#include "rt/ui/textwindow.h"
#include "rt/ui/thread.h"

namespace rt::ui {

// Connects the language and database layers to the UI's message functions. The lambdas capture
// nothing, so the handlers depend on no object's lifetime. installLanguage() calls this once, as
// its last step.
void installErrorHandler() {
  rt::lang::setErrorHandler([](const Error& e) {
    // The error is shown first; returning Default then leaves what happens next to the language
    // layer.
    reportError(e);
    return rt::lang::ErrorAction::Default;
  });
  rt::db::setUnfinishedSaveReporter([](const Error& e) { reportError(e); });
  rt::db::setDamagedTableHandler(askAboutDamagedTable);
  rt::db::setIndexBuildQuestion(askIndexBuildWait);
  rt::db::setChangedTableNotice(tellTableChanged);
  rt::db::setUnreadableRecordNotice(tellRecordUnreadable);
  rt::db::setDamagedIndexNotice([](const Error& damage, const std::string& table, const std::string& aside, bool rebuilt) {
    // The flag picks the message. The aside text is passed on only after a rebuild; for a kept
    // index it is dropped.
    if (rebuilt) tellIndexRebuilt(damage, table, aside);
    else tellIndexKept(damage, table);
  });
}

namespace {

// new(oParent, oOwner, aPos, aSize, aPP, lVisible): the runtime's construction arguments.
template <class T>
rt::lang::ClassFactory windowFactory() {
  // Serves every class whose constructor takes these six arguments. It only constructs the object
  // and does not call create(). With five arguments or fewer lVisible is not given, and the window
  // counts as visible.
  return [](Args& a) -> ObjectPtr {
    return std::make_shared<T>(argWindow(a, 0), argWindow(a, 1), pointFrom(a[2]), sizeFrom(a[3]),
                               presParamsFrom(a[4]), a.given(5) ? a[5].logical() : true);
  };
}

// Hands a result back through argument i if the caller passed it by reference. Otherwise the value
// is dropped, so a program may use the return value alone.
void giveBack(Args& a, std::size_t i, const Value& v) {
  if (a.isRef(i)) a.assign(i, v);
}

}  // namespace

void installLanguage() {
  static std::once_flag once;
  // Later calls do nothing, and a call from another thread waits until the first is done. If
  // registration throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    using rt::lang::registerFunction;
    registerFunction("AppEvent", [](Args& a) -> Value {
      // The fourth argument counts hundredths of a second: 50 becomes 0.5, and leaving it out
      // gives 0. The event code is the return value; the other three results go back through the
      // first three arguments.
      AppEventRecord e = appEvent(a.given(3) ? a[3].num() / 100.0 : 0);
      giveBack(a, 0, e.mp1);
      giveBack(a, 1, e.mp2);
      giveBack(a, 2, e.obj ? Value(e.obj) : Value());
      return Value(e.event);
    });
    registerFunction("PostAppEvent", [](Args& a) -> Value {
      postAppEvent(argInt(a, 0), a[1], a[2], a[3].object());
      return Value(true);
    });
    registerFunction("NextAppEvent", [](Args& a) -> Value {
      Value mp1, mp2;
      ObjectPtr o;
      const int n = nextAppEvent(&mp1, &mp2, &o);
      giveBack(a, 0, mp1);
      giveBack(a, 1, mp2);
      // An event without an object gives NIL here, not an object value around a null pointer.
      giveBack(a, 2, o ? Value(o) : Value());
      return Value(n);
    });
    registerFunction("LastAppEvent", [](Args& a) -> Value {
      Value mp1, mp2;
      ObjectPtr o;
      // The fourth argument is a number, and only 1 switches the flag on.
      const int n = lastAppEvent(&mp1, &mp2, &o, a.given(3) && a[3].num() == 1);
      giveBack(a, 0, mp1);
      giveBack(a, 1, mp2);
      giveBack(a, 2, o ? Value(o) : Value());
      return Value(n);
    });
    registerFunction("SetAppEvent", [](Args& a) -> Value {
      // The number of arguments decides between setting and asking, so a second argument that is
      // NIL still goes to setAppKeyHandler().
      if (a.count() > 1) return setAppKeyHandler(argInt(a, 0), a[1]);
      return appKeyHandler(argInt(a, 0));
    });
    registerFunction("SetAppFocus", [](Args& a) -> Value {
      // Without an argument this only asks for the focus and changes nothing. SetAppWindow below
      // works the same way.
      auto old = a.given(0) ? setAppFocus(argWindow(a, 0)) : appFocus();
      return windowValue(old);
    });
    registerFunction("SetAppWindow", [](Args& a) -> Value {
      auto old = a.given(0) ? setAppWindow(argWindow(a, 0)) : appWindow();
      return windowValue(old);
    });
    registerFunction("AppDesktop", [](Args&) -> Value { return Value(ObjectPtr(appDesktop())); });
    registerFunction("Inkey", [](Args& a) -> Value {
      return Value(a.given(0) ? inkey(a[0].num()) : inkey());
    });
    registerFunction("Tone", [](Args& a) -> Value {
      tone(argInt(a, 0, 1000), argInt(a, 1, 1));
      return Value();
    });
    registerFunction("ConfirmBox", [](Args& a) -> Value {
      return Value(confirmBox(argWindow(a, 0), a[1].text(), a[2].text(), argInt(a, 3, mb::YesNo),
                              argInt(a, 4, mb::IconQuestion), argInt(a, 5, 1)));
    });
    registerFunction("MsgBox", [](Args& a) -> Value {
      msgBox(a[0].text(), a[1].text());
      return Value(true);
    });
    registerFunction("GraMakeRGBColor", [](Args& a) -> Value {
      // Takes one array, not three numbers. Anything else, or an array of fewer than three
      // elements, gives NIL; further elements are ignored and fractions are cut off.
      if (!a[0].isArray() || a[0].arr().size() < 3) return Value();
      const auto& c = a[0].arr();
      return Value(static_cast<double>(color::rgb(int(c[0].num()), int(c[1].num()), int(c[2].num()))));
    });

    using rt::lang::registerClass;
    registerClass("XbpWindow", windowFactory<Window>());
    registerClass("XbpIWindow", windowFactory<IWindow>());
    registerClass("XbpDialog", windowFactory<Dialog>());
    registerClass("XbpStatic", windowFactory<Static>());
    registerClass("XbpSle", windowFactory<Sle>());
    registerClass("XbpMLE", windowFactory<Mle>());
    registerClass("XbpPushButton", windowFactory<PushButton>());
    registerClass("XbpCheckBox", windowFactory<CheckBox>());
    registerClass("XbpRadioButton", windowFactory<RadioButton>());
    registerClass("Xbp3State", windowFactory<ThreeState>());
    registerClass("XbpListBox", windowFactory<ListBox>());
    registerClass("XbpSpinButton", windowFactory<SpinButton>());
    registerClass("XbpScrollBar", windowFactory<ScrollBar>());
    registerClass("XbpTabPage", windowFactory<TabPage>());
    registerClass("XbpBrowse", windowFactory<Browse>());
    registerClass("XbpMenuBar", windowFactory<MenuBar>());
    // AppBrowseNew(oParent, aPos, aSize): the application browse over the selected work area.
    registerFunction("AppBrowseNew", [](Args& a) -> Value {
      // There is no owner argument, so position and size sit one place earlier than in
      // windowFactory().
      auto b = std::make_shared<AppBrowse>(argWindow(a, 0), nullptr, pointFrom(a[1]), sizeFrom(a[2]));
      b->useSelectedArea();
      return Value(ObjectPtr(b));
    });
    registerClass("XbpMenu", windowFactory<Menu>());
    // Objects of this class and the next three are built without arguments; whatever the program
    // passes is ignored.
    registerClass("XbpColumn", [](Args&) -> ObjectPtr { return std::make_shared<Column>(); });
    registerClass("XbpClipboard", [](Args&) -> ObjectPtr { return std::make_shared<Clipboard>(); });
    registerClass("XbpHelpLabel", [](Args&) -> ObjectPtr { return std::make_shared<HelpLabel>(); });
    registerClass("Thread", [](Args&) -> ObjectPtr { return std::make_shared<Thread>(); });
    registerClass("XbpCrt", [](Args& a) -> ObjectPtr {
      // The argument order differs from windowFactory(): two numbers, 25 and 80 by default, and a
      // text follow the position, which moves the visible flag from index 5 to index 6.
      return std::make_shared<TextWindow>(argWindow(a, 0), argWindow(a, 1), pointFrom(a[2]), argInt(a, 3, 25),
                                          argInt(a, 4, 80), a[5].text(), a.given(6) ? a[6].logical() : true);
    });
    installErrorHandler();
  });
}

}  // namespace rt::ui
