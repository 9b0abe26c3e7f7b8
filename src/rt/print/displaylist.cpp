/*
 * Turns a document into lines of text and reads such text back into pages of drawing ops. Op lines
 * go through rt::ui::formatOp and parseOp, titles through quote and unquote, so each pair must
 * agree on one syntax. The reader keeps no document boundaries: it appends each op to the newest
 * page.
 */
#include "rt/print/displaylist.h"

#include <cstdlib>
#include <istream>

#include "rt/value/error.h"

namespace rt::print {

std::string dumpDocument(const Document& d) {
  std::string out = "document " + rt::ui::quote(d.title.toUtf8()) + "\n";
  for (std::size_t i = 0; i < d.pages.size(); ++i) {
    out += "page " + std::to_string(i + 1) + "\n";
    for (const rt::ui::Op& op : d.pages[i]) out += rt::ui::formatOp(op) + "\n";
  }
  return out;
}

DisplayList readDisplayList(std::istream& in, const std::string& name) {
  DisplayList dl;
  bool titled = false, paged = false;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Throws, so the code after a failed check can use the parsed value.
    auto fail = [&](const std::string& why) {
      throw Error(ErrorCode::Read, name + ", line " + std::to_string(n) + ": " + why, "print replay", {}, name);
    };
    // The \r lets lines with CRLF endings through; blank lines are skipped but still counted in n.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::string_view rest = std::string_view(line).substr(first);
    const std::string_view word = rest.substr(0, rest.find_first_of(" \t\r"));
    const std::string_view arg = rest.substr(word.size());
    if (word == "document") {
      auto title = rt::ui::unquote(arg);
      if (!title) fail("document \"TITLE\" expected");
      // Later titles must still parse but are dropped.
      if (!titled) dl.title = Text::fromUtf8(*title);
      titled = true;
      continue;
    }
    if (word == "page") {
      const std::string num(arg);
      char* end = nullptr;
      const long p = std::strtol(num.c_str(), &end, 10);
      // The number is checked, not used: "page 7" as the first page line still fills pages[0].
      // "page 2x" fails on the leftover x.
      if (p < 1 || !end || end == num.c_str() ||
          std::string_view(end).find_first_not_of(" \t\r") != std::string_view::npos)
        fail("page N expected");
      dl.pages.emplace_back();
      paged = true;
      continue;
    }
    std::string err;
    auto op = rt::ui::parseOp(rest, &err);
    if (!op) fail(err);
    if (!paged) {
      dl.pages.emplace_back();
      paged = true;
    }
    dl.pages.back().push_back(std::move(*op));
  }
  return dl;
}

}  // namespace rt::print
