// Shows a picture view on a tab-page-sized area and a framed control for a few seconds (look at
// it under Xvfb): xvfb-run -s "-screen 0 1024x768x24" bitview_demo
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "controls/bitview.h"
#include "controls/flexstatic.h"
#include "rt/sys/clock.h"
#include "rt/sys/paths.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  rt::ui::setDesktopSize(1024, 768);
  // A wide picture: it spans the canvas width and is centred upwards.
  QImage img(640, 320, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 640, 320);
  g.setColorAt(0, Qt::darkBlue);
  g.setColorAt(1, Qt::yellow);
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  p.setFont(QFont("Liberation Sans", 40));
  p.drawText(img.rect(), Qt::AlignCenter, "LOGO.BMP");
  p.end();
  const std::string file = "/tmp/bitview_demo_logo.bmp";
  img.save(QString::fromStdString(file), "BMP");
  rt::sys::registerDataDirectory(rt::Text("/tmp/"));

  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{150, 150},
                                                 rt::ui::Size{560, 440});
  dlg->setTitle(rt::Text("Bildansicht"));
  auto page = rt::ui::makeCreated<rt::ui::Static>(dlg->drawingArea(), nullptr, rt::ui::Point{20, 80},
                                                  rt::ui::Size{400, 300});
  auto view = std::make_shared<sv::controls::BitView>(page);
  view->create();
  page->cargo = rt::Value(view);
  view->load(rt::Value(rt::Text::fromUtf8(file)));
  auto label = rt::ui::makeCreated<rt::ui::Static>(dlg->drawingArea(), nullptr, rt::ui::Point{40, 20},
                                                   rt::ui::Size{140, 24});
  label->setCaption(rt::Value("Verschiebbares Feld"));
  sv::controls::SelectPart(label);

  const double seconds = argc > 1 ? std::atof(argv[1]) : 4;
  // Wakes the waits regularly, so that a wait whose timer fires early still sees its end.
  QTimer tick;
  tick.start(50);
  auto clock = rt::sys::currentClock();
  const auto end = clock->monotonic() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::duration<double>(seconds));
  while (clock->monotonic() < end) {
    rt::ui::AppEventRecord e = rt::ui::appEvent(0.1);
    if (e.event != rt::ui::ev::None) rt::ui::dispatchAppEvent(e);
  }
  dlg->destroy();  // while the application still exists
  return 0;
}
