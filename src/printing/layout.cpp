#include "printing/layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "printing/reports.h"
#include "printing/sheetrows.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/picture.h"
#include "rt/value/error.h"
#include "rt/value/functions.h"

namespace sv::printing {

namespace {

using rt::Text;
using rt::Value;
using rt::lang::getVariable;
using rt::lang::setVariable;
using rt::lang::variableExists;

using rt::lang::variableOrNil;
double num(std::string_view name) { return number(variableOrNil(name)); }
void setNumber(const std::string& name, double v) { setVariable(name, rt::round(Value(v), 2)); }

Value callByName(std::string_view name, rt::Args& args) {
  try {
    return rt::lang::callFunction(name, args);
  } catch (rt::Error& e) {
    if (goOn(e)) return Value();
    throw;
  }
}

Value call(std::string_view name, std::vector<Value> args) {
  rt::Args a(std::move(args));
  return callByName(name, a);
}

bool sameUpper(const Value& v, std::string_view right) { return v.isText() && rt::upper(v.text()).view() == right; }

// A field of the order record (work area 1) whose name a configuration variable holds.
double orderAmount(const char* nameVariable) {
  const Text field = rt::trim(variableOrNil(nameVariable).text());
  Value out;
  rt::lang::FieldAccess* fa = rt::lang::fieldAccess();
  if (!fa || !fa->getField(1, field.toUtf8(), out))
    fault(rt::ErrorCode::NoVariable, "Field does not exist", field.toUtf8(), {variableOrNil(nameVariable)});
  return number(out);
}

// The totals that the rows' expressions read, recomputed before each printed row, with their
// twins in the second currency (divided by the factor when the DM fields are primary, else
// multiplied by it).
void totals(bool durmix) {
  const double s1 = num("nS1"), s2 = num("nS2"), s3 = num("nS3"), s4 = num("nS4"), s5 = num("nS5"), sv = num("nSv");
  const double grs = orderAmount("r_b_0") + orderAmount("r_b_1") + orderAmount("r_b_2") + orderAmount("r_b_3");
  std::vector<std::pair<std::string, double>> computed = {
      {"nGS", s1 + s2 + s3 + s4 + (durmix ? 0 : s5)}, {"nGSA", s1 + s2 - s3}, {"nGRS", grs},
      {"nGRSA", grs - s3},                              {"nGRSV", grs - sv}};
  if (durmix) computed.push_back({"nGSN", orderAmount("r_b_1") + orderAmount("r_b_n") + s2 - sv});
  for (const auto& [name, value] : computed) setNumber(name, value);

  const double factor = num("xFaktor");
  const bool dmPrimary = same(variableOrNil("xdmeu"), "D");
  computed.insert(computed.end(), {{"nS1", s1}, {"nS2", s2}, {"nS3", s3}});
  for (const auto& [name, value] : computed)
    setNumber(name + "h", dmPrimary ? (factor != 0 ? value / factor : 0) : value * factor);
}

class Layout {
 public:
  Layout(const PrintContext& c, const Value& aSchrift, const Value& aBlatt, const Value& cCP, const Pages& pages)
      : c_(c), aSchrift_(aSchrift), aBlatt_(aBlatt), cCP_(cCP), pages_(pages) {}

  void run() {
    const Value oldPicture = variableOrNil("cPicture");
    declarePrivates();
    if (begins(variableOrNil("cZweiseitjn"), "a") && num("nLetzteZeile") > num("cZeiMax")) setVariable("cZweiseitjn", Value("2"));
    picture_ = amountsByPicture();
    durmix_ = rt::sys::editionName() == Text("DURMIX.EXE");

    Value lastRow;
    for (std::size_t i = 0; i < aBlatt_.arr().size(); ++i) {
      const bool afterReport = i > 0 && endsReport(aBlatt_.arr()[i - 1]);
      lastRow = aBlatt_.arr()[i];
      const RowPlace place(static_cast<int>(i + 1), element(lastRow, col::seite), element(lastRow, col::na));
      if (afterReport) keepTogether(i);
      row(lastRow);
    }
    setVariable("nLetzteZeile", Value(c_.line()));
    if (same(element(lastRow, col::prompt), "Seitenn") && pages_.preview()) {
      const double font = variableExists("cStandardFont") ? number(getVariable("cStandardFont"))
                                                          : number(element(lastRow, col::na));
      setVariable("aSeitZ", Value::array({Value(static_cast<double>(pages_.aSegments.arr().size() + 1)),
                                          Value::array({Value(c_.column()), Value(c_.line())}), variableOrNil("cFeld"),
                                          Value(font)}));
    }
    if (!oldPicture.isNil()) setVariable("cPicture", oldPicture);
  }

 private:
  void declarePrivates() {
    for (const char* n : {"cBereich", "cFeld", "nFFont", "cB", "cF", "xF"}) frame_.declare(n);
    frame_.declare("aSum", Value::array());
    frame_.declare("aS1", Value::array());
    frame_.declare("nSeitNr", Value(1));
    frame_.declare("cX", Value("i"));
    // Whether the invoice has own lines, for the rows that head and sum them; known before its
    // first row prints, as lFremd is not.
    bool own = true;
    for (const Value& r : aBlatt_.arr())
      if (same(element(r, col::seite), "R") && same(element(r, col::na), "1")) {
        const Value bereich = element(r, col::bereich);
        const Text area = bereich.isText() ? rt::allTrim(bereich.text()) : Text();
        // The report names its area; without one (or one it cannot read) the rows print as always.
        if (!area.empty()) {
          try {
            rt::lang::ErrorsToCaller quiet;
            own = orderHasLines(area, Value("1"), variableOrNil("nt"));
          } catch (const rt::Error&) {
          }
        }
        break;
      }
    frame_.declare("lEigen", Value(own));
    standardFont_ = variableExists("cStandardFont") ? number(getVariable("cStandardFont")) : 0;
    frame_.declare("nStandardFont", Value(standardFont_));
    for (int n = 11; n <= 30; ++n) setVariable("i" + std::to_string(n), Value("0"));
    setVariable("nISum", Value(0));
    setVariable("cISum", Value("0"));
  }

  static bool reportKind(const Value& r) {
    const Value seite = element(r, col::seite);
    return sameUpper(seite, "R") || sameUpper(seite, "V") || sameUpper(seite, "K");
  }
  static bool endsReport(const Value& r) {
    const Value seite = element(r, col::seite);
    return same(seite, "R") || same(seite, "V");
  }

  // The rows placed below a line report one after the other (its sums, the total, the VAT) are
  // one block: when its last line would pass the page's last line, all of it starts the next page.
  void keepTogether(std::size_t first) {
    const double last = num("cZeiMax");
    if (last <= 0) return;
    double lines = 0;
    for (std::size_t j = first; j < aBlatt_.arr().size(); ++j) {
      const Value& r = aBlatt_.arr()[j];
      const double zeile = number(element(r, col::zeile));
      if (reportKind(r) || zeile >= 1) break;
      lines -= zeile;
    }
    if (lines <= 0 || c_.line() + lines <= last) return;
    const double column = c_.column();
    Kopf2(c_, aSchrift_, aBlatt_, pages_);
    c_.moveTo(column, c_.line() + 2);
  }

  // The row's font slot, replaced by the standard font when there is one.
  int font(const Value& row, int column) {
    if (standardFont_ != 0 && number(element(row, column)) != 0) setElement(row, column, Value(standardFont_));
    return static_cast<int>(number(element(row, column)));
  }

  void print(const Text& t, int slot) { FdrG(c_, t, slot, aSchrift_); }

  void pageChange() { sv::printing::pageChange(c_, aSchrift_, pages_); }

  void row(const Value& r) {
    const Value cSeite = element(r, col::seite), cNa = element(r, col::na), cText = element(r, col::text);
    const Value cFeld = element(r, col::feld);
    setVariable("cBereich", element(r, col::bereich));
    setVariable("cFeld", cFeld);
    const int nTFont = font(r, col::tfont);
    const int nFFont = font(r, col::ffont);
    setVariable("nFFont", Value(nFFont));
    const Text upper = cSeite.isText() ? rt::upper(cSeite.text()) : Text();
    const bool twoSided = begins(variableOrNil("cZweiseitjn"), "2");
    const bool reportRow = sameUpper(cSeite, "R") || sameUpper(cSeite, "V") || sameUpper(cSeite, "K");

    // Position.
    const double zeile = number(element(r, col::zeile)), spalte = number(element(r, col::spalte));
    if (!(same(cSeite, "2") && !twoSided) && !reportRow && !begins(cSeite, "G") && !begins(cText, "#")) {
      c_.moveTo(spalte < 1 ? c_.column() - spalte : spalte, zeile < 1 ? c_.line() - zeile : zeile);
    }

    // Kind.
    if (upper.view().starts_with("S")) {
      pageChange();
      while (call("ConfirmBox", {variableOrNil("oCB"), Value("fertig?"), Value("Formular umdrehen!"), Value(rt::ui::mb::YesNo),
                                 Value(rt::ui::mb::IconQuestion)})
                 .num() == rt::ui::mb::AnsNo) {
      }
    } else if (upper.view().starts_with("B")) {
      pageChange();
    } else if (reportRow) {
      report_.push_back(r);
    } else if (upper.view().starts_with("G") && begins(variableOrNil("cBriefKopf"), "j")) {
      picture(r);
    }

    // Reports and rows that print nothing of their own.
    if (same(cSeite, "R") || same(cSeite, "V")) {
      if (!(same(cNa, "2") && !variableOrNil("lFremd").logical())) {
        const Value sum = runReport("RepDruck1G", r, nullptr);
        setVariable("nS" + cNa.text().toUtf8(), rt::round(Value(number(sum)), 2));
      }
      report_.clear();
      return;
    }
    if (same(cSeite, "K")) {
      setVariable("aS" + cNa.text().toUtf8(), runReport("RepDruck2G", r, &cText));
      report_.clear();
      return;
    }
    if (upper.view().starts_with("Z")) return;
    if (upper.view().starts_with("M")) {
      Value memo;
      if (rt::lang::fieldAccess()) rt::lang::fieldAccess()->getField(1, "notiz", memo);
      MemoDruck(c_, memo.text(), nTFont, aSchrift_, [this] { pageChange(); });
      return;
    }
    if (same(cSeite, "r") || same(cSeite, "v") || same(cSeite, "k")) return;
    if (same(cSeite, "2") && !twoSided) return;
    if (beginsUpper(cNa, "Z")) {
      pageChange();
      return;
    }

    // A row that moved down past the page's last line goes below the continuation header of a
    // new page.
    const double last = num("cZeiMax");
    if (zeile < 0 && last > 0 && c_.line() > last) {
      const double column = c_.column();
      Kopf2(c_, aSchrift_, aBlatt_, pages_);
      c_.moveTo(column, c_.line() + 2);
    }
    totals(durmix_);
    printRow(cText, cFeld, nTFont, nFFont, zeile);
  }

  void printRow(const Value& cText, Value cFeld, int nTFont, int nFFont, double zeile) {
    const Text text = cText.isText() ? rt::trim(cText.text()) : Text();
    const auto printText = [&] {
      if (!text.empty() && !begins(cText, "&") && nTFont > 0) print(text, nTFont);
    };
    if (rt::empty(cFeld)) {
      if (!begins(cText, "#") && nTFont > 0) print(text, nTFont);
      return;
    }
    if (begins(cFeld, "&")) cFeld = evaluateText(rt::subStr(cFeld.text(), 2));
    // An amount follows the text it belongs to without the blanks of its eight characters; one
    // without a text of its own keeps them, so that it lines up with the amounts above it.
    const bool amountField = cFeld.isNumber() && !text.empty();
    if (amountField) cFeld = Value(amount(cFeld, picture_));
    setVariable("cFeld", cFeld);
    if (cFeld.isText()) {
      printText();
      if (nFFont > 0) print(amountField ? rt::allTrim(cFeld.text()) : rt::trim(cFeld.text()), nFFont);
    } else if (cFeld.isNumber()) {
      printText();
      if (nFFont > 0) printAmount(c_, rt::trim(amount(cFeld, picture_)), nFFont, aSchrift_, amountWidth(picture_));
    } else if (cFeld.isDate()) {
      printText();
      if (nFFont > 0) print(rt::dToC(cFeld.date()), nFFont);
    } else if (rt::empty(cFeld)) {
      // No value: the row takes no line.
      c_.moveTo(c_.column(), zeile < 1 ? c_.line() + zeile : zeile);
    }
  }

  // The report over the columns collected since the previous one, ended by the row r.
  Value runReport(const char* name, const Value& r, const Value* filter) {
    rt::Args a;
    a.push(Value::array(report_));
    a.push(element(r, col::na));
    a.push(Value(rt::allTrim(element(r, col::bereich).text())));
    a.push(cCP_);
    a.push(variableOrNil("nt"));
    a.push(element(r, col::seite));
    if (filter) a.push(*filter);
    for (const Value& v : {c_.aPrinterPS, c_.aFont, c_.aPaper, c_.aPoSZ, aSchrift_, aBlatt_, pages_.aSegments})
      a.push(v);
    if (pages_.nSegment) a.push(pages_.nSegment->get(), pages_.nSegment);
    else a.push(Value());
    return callByName(name, a);
  }

  void picture(const Value& r) {
    Text file = rt::trim(element(r, col::text).text());
    if (rt::at(Text("."), file) == 0) file += Text(".BMP");
    auto bitmap = std::make_shared<rt::ui::Bitmap>();
    const Value size = evaluateText(element(r, col::feld).text());
    if (!bitmap->loadFile(file)) {
      fault(rt::ErrorCode::Open, "Picture cannot be loaded", "Blatt_Aufbau", {Value(file)});
      return;
    }
    setVariable("aSourceRect", Value::array({Value(0), Value(0), Value(bitmap->xSize()), Value(bitmap->ySize())}));
    c_.drawing().bitmap(bitmap, {number(element(r, col::spalte)), number(element(r, col::zeile))},
                        {number(element(size, 1)), number(element(size, 2))});
  }

  rt::lang::PrivateFrame frame_;
  const PrintContext& c_;
  const Value& aSchrift_;
  const Value& aBlatt_;
  const Value& cCP_;
  const Pages& pages_;
  double standardFont_ = 0;
  bool picture_ = false;
  bool durmix_ = false;
  rt::Array report_;
};

}  // namespace

bool amountsByPicture() {
  const Text edition = rt::sys::editionName();
  return (!edition.empty() && rt::at(edition, Text("GLOBRIX.EXE")) > 0) || begins(variableOrNil("cKomma"), ",");
}
Text amountText(double v) {
  for (int width = 8;; ++width) {
    Text t = rt::str(v, width, 2);
    if (t.bytes().find('*') == std::string::npos || width >= 40) return t;
  }
}

Text amount(const Value& v, bool picture) {
  if (!picture) return amountText(number(v));
  const Text pic = variableOrNil("cPicture").text();
  const Text t = rt::transform(v, pic);
  if (t.bytes().find('*') == std::string::npos) return t;
  // A picture too small for the figure gets more digit places in front, grouped in threes as
  // its own places are, so that the figure reads as the window shows it.
  const std::string& p = pic.bytes();
  std::string function, places = p;
  if (!p.empty() && p[0] == '@') {
    const std::size_t blank = p.find(' ');
    function = blank == std::string::npos ? p + " " : p.substr(0, blank + 1);
    places = blank == std::string::npos ? std::string() : p.substr(blank + 1);
  }
  const std::size_t point = places.find('.');
  const std::string whole = places.substr(0, point);
  const std::string decimals = point == std::string::npos ? std::string() : places.substr(point);
  const bool grouped = whole.find(',') != std::string::npos;
  const auto nines = static_cast<int>(std::count(whole.begin(), whole.end(), '9'));
  for (int digits = nines + 1; digits <= nines + 20; ++digits) {
    std::string more;
    for (int i = 0; i < digits; ++i) {
      if (grouped && i > 0 && (digits - i) % 3 == 0) more += ',';
      more += '9';
    }
    Text wider = rt::transform(v, Text::fromBytes(function + more + decimals));
    if (wider.bytes().find('*') == std::string::npos) return wider;
  }
  return t;
}

std::size_t amountWidth(bool picture) {
  return picture ? rt::transform(Value(0), variableOrNil("cPicture").text()).size() : 8;
}

void printAmount(const PrintContext& c, const Text& shown, int slot, const Value& aSchrift, std::size_t usual) {
  if (shown.empty()) return;
  const std::size_t length = shown.size();
  if (length <= usual) {
    FdrG(c, shown, slot, aSchrift);
    return;
  }
  // The characters beyond the usual width go in front of the column, so that the figure ends
  // where the amounts above and below it end.
  const SheetPoint at = basePoint(c);
  const double extra = textWidth(c, rt::left(shown, static_cast<long>(length - usual)), slot, aSchrift);
  double from = at.x - extra;
  // Short of that room it keeps a blank's width from the text left of it and the paper's edge, and
  // reaches past the column's right edge instead: read apart, and said.
  const double blank = textWidth(c, Text(" "), slot, aSchrift);
  if (const std::optional<double> covered = inkReaching(c, at.y, from - blank, at.x)) from = *covered + blank;
  from = std::max(from, c.paper(3));
  if (from > at.x - extra) {
    tellOnce(Text::fromUtf8("Der Betrag ") + rt::allTrim(shown) +
                 Text::fromUtf8(" passt nicht in seine Spalte und reicht über ihren rechten Rand hinaus."),
             "wide amount");
  }
  c.moveTo(c.column() - (at.x - from) / columnPitch(), c.line());
  FdrG(c, shown, slot, aSchrift);
}

bool Pages::preview() const { return nSegment && !rt::empty(nSegment->get()); }

Value Blatt_Aufbau(const PrintContext& c, const Value& aSchrift, const Value& aBlatt, const Value& cCP,
                   const Pages& pages) {
  if (!aBlatt.isArray()) return Value();
  // The page a layout starts on holds nothing of an earlier layout on the same space.
  forgetLineInk();
  Layout(c, aSchrift, aBlatt, cCP, pages).run();
  return Value();
}

void pageChange(const PrintContext& c, const Value& aSchrift, const Pages& pages) {
  forgetLineInk();
  if (pages.preview()) {
    rt::ui::PresSpace& ps = c.drawing();
    ps.segmentClose();
    pages.aSegments.arrayPtr()->push_back(pages.nSegment->get());
    pages.nSegment->set(Value(ps.segmentOpen()));
  } else {
    const Value seitZ = variableOrNil("aSeitZ");
    if (seitZ.isArray() && !seitZ.arr().empty())
      FdrG(c.at(element(seitZ, 2)), rt::trim(element(seitZ, 3).text()), static_cast<int>(number(element(seitZ, 4))),
           aSchrift);
    newDevicePage(element(c.aPrinterPS, 1));
  }
  setVariable("nSeitNr", Value(num("nSeitNr") + 1));
}

Value MemoDruck(const PrintContext& c, const Text& cString, int nTFont, const Value& aSchrift,
                const std::function<void()>& nextPage) {
  const double startColumn = c.column();
  const Text text = rt::hardCR(cString);
  const long width = aSchrift.isArray() && aSchrift.arr().size() == 1 ? 90 : 60;
  const long lines = rt::mlCount(text, width);
  const double ppZ = linePitch();
  const double offY = number(variableOrNil("nPoffY"));
  // A printer's margin is its printable area; a sheet of paper without one (a PDF file) still
  // keeps 5 mm (0.1 mm units) clear at both edges, as a printer would need.
  constexpr double kMinEdge = 50;
  const double bottomClear = std::max(0.0, kMinEdge - c.paper(4));
  const double topGap = c.paper(2) - c.paper(6) + offY;
  // A continuation page starts below the page-count line (line 2) and the top margin.
  double firstLine = 3;
  while (ppZ > 0 && topGap + std::trunc(firstLine * ppZ) - ppZ < kMinEdge) ++firstLine;
  for (long i = 1; i <= lines; ++i) {
    double line = c.line() + 1;
    // The base line of the next text must lie inside the printable area, clear of the edge.
    const double y = c.paper(6) - c.paper(4) - offY - std::trunc(line * ppZ);
    if (line < 80 && y < bottomClear) {
      if (nextPage) nextPage();
      else newDevicePage(element(c.aPrinterPS, 1));
      line = firstLine;
    }
    c.moveTo(startColumn, line);
    FdrG(c, rt::trim(rt::memoLine(text, width, i)), nTFont, aSchrift);
  }
  return Value(".");
}

}  // namespace sv::printing
