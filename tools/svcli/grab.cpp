#include "grab.h"

#include <stdexcept>

#include "printing/preview.h"
#include "printing/xbppreview.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"

namespace svcli {

std::string grabPreview(const sv::printing::PreviewCall& p, const GrabRequest& g) {
  rt::ui::setDesktopSize(800, 600);
  // Nobody is there to choose a printer: with cDruckerName empty the default one is taken, as
  // when the user cancels the chooser.
  auto nobody = std::make_shared<rt::ui::ScriptedDialogs>();
  nobody->answers.push_back(std::nullopt);
  auto before = rt::ui::setDialogService(nobody);
  struct Restore {
    std::shared_ptr<rt::ui::DialogService> s;
    ~Restore() { rt::ui::setDialogService(s); }
  } restore{before};
  // The dialog holds the whole view, so nothing of the page is cut off whatever the width.
  const int height = static_cast<int>(g.width * 1.5) + 60;
  auto dlg = rt::ui::makeCreated<rt::ui::Dialog>(nullptr, nullptr, rt::ui::Point{10, 30},
                                                  rt::ui::Size{g.width + 40, height});
  struct Close {
    std::shared_ptr<rt::ui::Dialog>& d;
    ~Close() {
      d->destroy();
      rt::ui::processQtEvents();
      rt::ui::clearAppEvents();
    }
  } close{dlg};
  auto view = sv::printing::XbpPreview::make(dlg->drawingArea(), dlg, {0, 0}, {g.width, height / p.nOrientierung},
                                             {}, true, p.nOrientierung);
  view->aBlatt = p.aBlattG;
  view->aParam = sv::printing::previewParameters(p.aParamG);
  view->cCP = p.cCP;
  view->aSchrift = p.aSchrift;
  view->drawBlock = rt::Value(rt::makeBlock([](rt::Args& a) -> rt::Value {
    return sv::printing::Vorschau_Ausgabe(a[0], a[3], a[4], a[5], a[6], a[7]);
  }));
  view->create();
  if (!view->surface()) throw std::runtime_error("svcli print: the preview draws no pages (lVor is off)");
  for (int i = 1; i < g.page; ++i) view->drawNextPage();
  view->zoom(g.zoom);
  rt::ui::processQtEvents();
  if (!rt::ui::saveWindowImage(view->surface(), g.file))
    throw std::runtime_error("svcli print: cannot write " + g.file);
  const std::string caption = view->oPagePos->caption().text().toUtf8();
  p.aBlattG.arrayPtr()->clear();
  return caption;
}

}  // namespace svcli
