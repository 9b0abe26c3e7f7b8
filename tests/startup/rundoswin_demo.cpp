// Shows the text window over a dialog for a few seconds (look at it under Xvfb):
//   xvfb-run -s "-screen 0 1024x768x24" rundoswin_demo
#include <QApplication>

#include "rt/lang/lang.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/textwindow.h"
#include "startup/rundoswin.h"

// Sets the desktop size and registers both RunDosWin and the DEMO procedure before callFunction
// looks them up by name.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  rt::ui::setDesktopSize(1024, 768);
  sv::startup::registerRunDosWin();
  rt::ui::registerTextProcedure("DEMO", [](rt::Args& a) {
    namespace tm = rt::ui::textmode;
    tm::say(0, 0, rt::Text("Sorvanta - Textfenster"));
    tm::say(2, 4, rt::Text("Auftrag: ") + a[0].text());
    // The lines fill rows 4 to 15: i = 1 gives row 3 + 1, i = 12 gives row 15.
    for (int i = 1; i <= 12; ++i)
      tm::say(3 + i, 4, rt::Text::fromUtf8("Zeile " + std::to_string(i) + ": Größe und Ränder prüfen, ÄÖÜ äöü ß"));
    tm::say(24, 0, rt::Text("Weiter mit Bild ab"));
    tm::inkey(a[1].num());
  });
  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{100, 150},
                                                 rt::ui::Size{600, 400});
  dlg->setTitle(rt::Text("Dialog darunter"));
  dlg->drawingArea()->cargo = rt::Value(dlg);
  // atof yields 0 for text that is no number, and that 0 goes on to inkey unchanged.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4;
  // The first five values are for RunDosWin itself; the procedure sees what follows, so " 12345"
  // becomes a[0] and the seconds a[1].
  rt::Args args{rt::Value(dlg->drawingArea()), rt::Value("DEMO"), rt::Value(), rt::Value(),
                rt::Value("Textfenster"), rt::Value(" 12345"), rt::Value(seconds)};
  rt::lang::callFunction("RunDosWin", args);
  return 0;
}
