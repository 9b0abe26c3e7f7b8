#pragma once
// The text form of printed documents, one line each:
//   document "TITLE"
//   page N
//   text X Y "FONT" "TEXT" | line X1 Y1 X2 Y2 | box X1 Y1 X2 Y2 MODE | bitmap X1 Y1 X2 Y2 "SOURCE"
// Numbers in 0.1 mm from the printable area's lower-left corner (rt::ui::formatOp).
#include <iosfwd>
#include <string>
#include <vector>

#include "rt/print/printer.h"

namespace rt::print {

std::string dumpDocument(const Document& d);

// A dump read back: every page of every document in it, in order, and the first title.
struct DisplayList {
  Text title;
  std::vector<rt::ui::Segment> pages;
};
// Throws rt::Error (Read) naming the line that is not part of the text form. Ops before the first
// "page" line belong to page 1.
DisplayList readDisplayList(std::istream& in, const std::string& name = "display list");

}  // namespace rt::print
