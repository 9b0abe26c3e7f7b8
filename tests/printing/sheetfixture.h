#pragma once
// A started installation (casefixture.h) and sheet tables written by the tests: each row given by
// its columns, the rest blank; sheets rendered as the preview renders them, page by page as dumps.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../cases/casefixture.h"
#include "printing/preview.h"
#include "printing/sheetload.h"
#include "printing/sheetrows.h"
#include "rt/ui/presspace.h"
#include "rt/db/workarea.h"
#include "startup/schema.h"

namespace svtest {

// One record of a sheet description or parameter table.
struct SheetRec {
  std::string seite, na = "t", prompt, text;
  double tfont = 1;
  std::string bereich, feld;
  double ffont = 0, zeile = 0, spalte = 0;
  bool deleted = false;
};

class SheetTest : public CaseTest {
 protected:
  // Writes the table in the data directory (the sheet template's layout), replacing it.
  void sheetTable(const std::string& file, const std::vector<SheetRec>& recs) {
    const std::string path = (data() / (file + ".dbf")).string();
    std::filesystem::remove(path);
    rt::db::createTable(path, sv::startup::layoutOf(sv::startup::sheetTemplate()));
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", path, {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    for (const SheetRec& r : recs) {
      w.append();
      const auto put = [&](const char* f, const Value& v) { w.fieldPut(w.fieldPos(f), v); };
      put("seite", Value(Text::fromUtf8(r.seite)));
      put("na", Value(Text::fromUtf8(r.na)));
      put("prompt", Value(Text::fromUtf8(r.prompt)));
      put("text", Value(Text::fromUtf8(r.text)));
      put("tfont", Value(r.tfont));
      put("bereich", Value(Text::fromUtf8(r.bereich)));
      put("feld", Value(Text::fromUtf8(r.feld)));
      put("ffont", Value(r.ffont));
      put("zeile", Value(r.zeile));
      put("spalte", Value(r.spalte));
      if (r.deleted) w.deleteRecord();
    }
    w.close();
  }

  // Sets the working (last) record of the printer codes.
  void printerCodes(const std::vector<std::pair<const char*, const char*>>& fields) {
    rt::db::AreaGuard g(40);
    rt::db::useArea(false, "", (data() / "drubef.dbf").string(), {}, false);
    rt::db::WorkArea& w = rt::db::areas().current();
    w.goBottom();
    for (const auto& [f, v] : fields) w.fieldPut(w.fieldPos(f), Value(Text::fromUtf8(v)));
    w.close();
  }

  static const Value& el(const Value& row, int n) { return sv::printing::element(row, n); }
  static std::string text(const Value& v) { return v.text().toUtf8(); }
  static std::vector<Value> rows(const Value& list) { return list.isArray() ? *list.arrayPtr() : std::vector<Value>{}; }
  static Value var(const char* name) { return rt::lang::getVariable(name); }
};

using Page = std::vector<std::string>;

// A text op of a text at a sheet position with the standard pitches (slot 1 by default).
inline std::string at(double column, double line, const char* s, const char* font = "12.COURIER NEW") {
  return "text " + rt::ui::formatNumber(std::trunc(column * 25)) + " " +
         rt::ui::formatNumber(2970 - std::trunc(line * 42)) + " \"" + font + "\" " + rt::ui::quote(s);
}

// Sheets rendered on a recording space, measured on the PDF printer.
class RenderTest : public SheetTest {
 protected:
  std::shared_ptr<rt::ui::RecordingPresSpace> ps;
  Value segments = Value::array();

  void SetUp() override {
    SheetTest::SetUp();
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    ps = std::make_shared<rt::ui::RecordingPresSpace>(rt::ui::SizeF{2100, 2970}, 254.0 / 72);
  }

  // One preview rendering of the request's sheet: the pages as dumps.
  std::vector<Page> render(sv::printing::SheetRequest& r) {
    const Value out = sv::printing::Vorschau_Ausgabe(Value(ps), segments, r.aBlattG(), Value("O"), r.aSchrift(), Value(1));
    EXPECT_EQ(out.arrayPtr(), segments.arrayPtr()) << "the list passed is the one returned";
    std::vector<Page> pages;
    for (const Value& id : segments.arr()) {
      Page p;
      if (const rt::ui::Segment* s = ps->segment(static_cast<int>(id.num())))
        for (const rt::ui::Op& op : *s) p.push_back(rt::ui::formatOp(op));
      pages.push_back(p);
    }
    return pages;
  }
  std::vector<Page> render(const char* sheet) {
    area(1).goTop();
    sv::printing::SheetRequest r(sv::printing::SheetCall{Text(sheet), {}, {}, nullptr, {}});
    return render(r);
  }
};

}  // namespace svtest
