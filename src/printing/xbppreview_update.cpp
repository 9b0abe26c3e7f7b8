// The page view's update from the parameter form: the entries' values back into the form's
// columns, the rows rebuilt from them, the variables the rows name assigned, and the sheet laid
// out and drawn again.
#include <algorithm>
#include <array>

#include "printing/blattfa.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "printing/xbppreview.h"
#include "rt/lang/lang.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"

namespace sv::printing {

using rt::Text;
using rt::Value;

namespace {

bool blankText(const Value& v) { return !v.isText() || rt::allTrim(v.text()).empty(); }

// The value an entry holds, written through its link into the column it is bound to.
Value entryValue(const Value& entry) {
  rt::Args none;
  return entry.object()->callMethod("getData", none);
}

// The row's variable gets the text without trailing blanks, as data: only a plain name is
// assigned, so a typed quote never becomes program text. Any other field ("&nS1", a label with a
// computed value) is no variable: the layout evaluates it.
void assign(const Value& name, const Value& text) {
  if (!name.isText()) return;
  const Text target = rt::allTrim(name.text());
  if (target.empty() || !isName(target)) return;
  rt::lang::setVariable(target.toUtf8(), text.isText() ? Value(rt::rTrim(text.text())) : text);
}

Value rowAt(const std::array<Value, 10>& columns, std::size_t i) {
  rt::Array row;
  for (const Value& c : columns) row.push_back(c.arr()[i]);
  return Value::array(std::move(row));
}

}  // namespace

XbpPreview& XbpPreview::ParUpdate() {
  auto form = oParameter.as<BlattFA>();
  if (!form) return *this;
  rt::lang::PrivateFrame frame;
  frame.declare("cF");
  frame.declare("cT");
  const auto& controls = form->editControls.arr();
  const std::size_t n = std::min(controls.size(), static_cast<std::size_t>(form->LeditC.num()));
  for (std::size_t i = 0; i < n; ++i) {
    const Value entry = controls[i];
    if (!entry.isObject()) continue;
    const auto cell = [&](int c) -> Value& { return form->colP(c).arr()[i]; };
    if (same(cell(col::na), "t")) {
      cell(col::text) = entryValue(entry);
      const Value cF = cell(col::feld), cT = cell(col::text);
      rt::lang::setVariable("cF", cF);
      rt::lang::setVariable("cT", cT);
      if (!blankText(cF)) assign(cF, cT);
      if (begins(cF, "cAnz")) {
        if (auto spin = rt::lang::variableOrNil("oSpin").as<rt::ui::DataWindow>()) spin->setData(Value(number(cT)));
        if (rt::lang::variableExists("nAnz")) rt::lang::setVariable("nAnz", Value(number(cT)));
      }
    } else if (!beginsUpper(cell(col::seite), "V")) {
      cell(col::feld) = entryValue(entry);
    }
    if (i < form->aParam.arr().size()) form->aParam.arr()[i] = rowAt(form->colsP, i);
  }
  aParam = form->aParam;
  takeInvoicePart();
  return *this;
}

XbpPreview& XbpPreview::UPDATE(std::optional<int> nPageno) {
  const int page = nPageno.value_or(nPagePos);
  if (auto form = oParameter.as<BlattFA>()) {
    const auto& controls = form->editControls.arr();
    const std::size_t first = static_cast<std::size_t>(form->LeditC.num());
    for (std::size_t i = 0; first + i < controls.size(); ++i) {
      const Value entry = controls[first + i];
      if (!entry.isObject()) continue;
      const auto cell = [&](int c) -> Value& { return form->col(c).arr()[i]; };
      if (same(cell(col::na), "t")) {
        cell(col::text) = entryValue(entry);
        if (!blankText(cell(col::feld))) assign(cell(col::feld), cell(col::text));
      } else {
        // What the user typed is data: an "&" in front is printed, never evaluated.
        const Value typed = entryValue(entry);
        cell(col::feld) = begins(typed, "&") ? Value(Text(" ") + typed.text()) : typed;
      }
      if (i < form->aBlatt.arr().size()) form->aBlatt.arr()[i] = rowAt(form->cols, i);
    }
    aBlatt = form->aBlatt;
  }
  const Value lVor = rt::lang::variableOrNil("lVor");
  if ((lVor.isLogical() && !lVor.logical()) || !pages_) return *this;

  segments = runDrawBlock(oPresSpace, page, segments);
  const int pages = numPages();
  segmentsP = Value::array(rt::Array(static_cast<std::size_t>(pages)));
  for (int p = 1; p <= pages; ++p) {
    const Value& id = segments.arr()[static_cast<std::size_t>(p - 1)];
    if (id.isNumber() && id.num() == 0) continue;
    drawPageArea(id);
  }
  // The view opens on the first page and stays on the page shown when drawn again.
  nPagePos = std::clamp(page, 1, std::max(pages, 1));
  if (pages > 0) drawPage();
  renewCounter();
  if (oPagePos) oPagePos->invalidateRect();
  return *this;
}

}  // namespace sv::printing
