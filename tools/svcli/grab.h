#pragma once
// svcli print --grab: the page view of the preview built offscreen for a print request, turned to
// a page and zoomed, its page surface saved as a PNG picture. grab.cpp.
#include <string>

#include "printing/blattdrg.h"

namespace svcli {

struct GrabRequest {
  std::string file;  // the PNG written
  int page = 1;
  int width = 600;
  double zoom = 1;
};

// Builds the view as the preview dialog does (on an 800 x 600 desktop), goes to the page with ">"
// as often as needed, zooms, writes the picture and answers the counter's caption ("2/3"). The
// request then ends without printing. Throws std::runtime_error when no page is drawn (lVor
// off) or the picture cannot be written.
std::string grabPreview(const sv::printing::PreviewCall& p, const GrabRequest& g);

}  // namespace svcli
