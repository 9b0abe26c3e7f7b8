/*
 * Runs its own event loop for a modal list. A deciding key or selection only posts a close event,
 * and the loop ends once that event has been dispatched, so events queued before it are still
 * handled.
 */
#include "cases/listdialog.h"

#include "rt/ui/events.h"
#include "rt/ui/keys.h"

namespace sv::cases {

namespace ui = rt::ui;

bool runListDialog(const std::shared_ptr<ui::Dialog>& dlg, const std::shared_ptr<ui::Browse>& browse) {
  dlg->setModalState(ui::modal::Application);
  dlg->show();
  browse->forceStable();
  ui::setAppFocus(browse);

  bool cancelled = false, closing = false;
  // Enter can arrive both as a key and as a selection; the flag keeps it to one posted event.
  const auto close = [&] {
    if (!closing) ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
    closing = true;
  };
  for (;;) {
    const ui::AppEventRecord e = ui::appEvent();
    // Our browse's only: the one an Enter posts comes after our close and may reach the next list.
    if (e.event == ui::ev::ItemSelected && e.obj == browse) close();
    if (e.event == ui::ev::Keyboard) {
      const int k = static_cast<int>(e.mp1.num());
      if (k == ui::key::Enter || k == ui::key::F10) close();
      else if (k == ui::key::Esc) {
        cancelled = true;
        close();
      }
    }
    ui::dispatchAppEvent(e);
    // A close event without an object counts as ours too.
    if (e.event == ui::ev::Close && (!e.obj || e.obj == dlg)) break;
  }
  dlg->setModalState(ui::modal::None);
  dlg->destroy();
  return !cancelled;
}

}  // namespace sv::cases
