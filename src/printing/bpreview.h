#pragma once
// BPreview: the modal preview dialog that every sheet print passes through. The page view on the
// left, the sheet parameter form on the right, the copies spin button and the print and end
// buttons above it; its own event loop with the keys for scrolling, zooming, paging and the tab
// pages. Ending without printing empties aBlattG, the only signal back. docs/sheets.md.
#include "rt/value/value.h"

namespace sv::printing {

// Returns when the user ended the preview; the current work area is then on its first record.
void BPreview(const rt::Value& aBlattG, const rt::Value& oDlg1, const rt::Value& cCP, const rt::Value& aSchrift,
              const rt::Value& aParamG, int nOrientierung);

// BPreview by name: from then on BlattDRG shows every sheet in it.
void registerPreviewDialog();

}  // namespace sv::printing
