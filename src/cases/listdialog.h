#pragma once
// The modal loop of a pick list (a dialog holding one browse).
#include <memory>

#include "rt/ui/browse.h"
#include "rt/ui/dialog.h"

namespace sv::cases {

// Shows the dialog application-modal with the browse focused, until Enter, F10, a selection in the
// browse or the close button (true) or Esc (false) ends it; then destroys the dialog.
bool runListDialog(const std::shared_ptr<rt::ui::Dialog>& dlg, const std::shared_ptr<rt::ui::Browse>& browse);

}  // namespace sv::cases
