#pragma once
// An order with invoice lines on a new installation, a case window to own the messages, and the
// invoice work table opened as the invoice entry opens it; the form RechFF over it, built from a
// small description with the sum entries.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../cases/orderfixture.h"
#include "invoices/rechff.h"
#include "invoices/tables.h"
#include "invoices/worktable.h"

namespace svtest {

struct Line {
  double order;
  const char *kennz, *zeile, *rn, *article;
  double euro;
};

class InvoiceTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    openForm(false);
  }
  void TearDown() override {
    if (rech) rech->DialogFF::destroy();
    rech.reset();
    work.reset();
    OrderTest::TearDown();
  }

  // A case of its own; answers its record number, current in area 1.
  std::uint32_t addCase(double nr, const Row& more = {}) {
    Row row{{"auftrnr", Value(nr)}, {"name", Value("Fall")}};
    for (const auto& [k, v] : more) row[k] = v;
    const std::uint32_t rec = add(1, row);
    area(1).goTo(rec);
    return rec;
  }
  std::uint32_t addLine(const Line& l) {
    return add(3, {{"auftrnr", Value(l.order)}, {"kennz", Value(l.kennz)}, {"zeile", Value(l.zeile)},
                   {"rn", Value(l.rn)}, {"zugr_z_st", Value(l.article)},
                   {"bezeich", Value(Text("Zeile ") + Text(l.zeile))}, {"betrageu", Value(l.euro)},
                   {"ttmm", Value("0503")}, {"gebucht", Value("x")}});
  }

  // The invoice entry's work table for the case in area 1, with the sheet cDruck.
  bool openWork(const char* cDruck = "BL_R") {
    work.emplace();
    const Value cAuf(rt::str(area(1).fieldGet(area(1).fieldPos("auftrnr")), 6, 0));
    return work->open(cAuf.text(), Value(oBEDA), sv::invoices::entryMode(Text(cDruck)));
  }

  // The form over area 13, built from rows that show the sums (and cNt); with describe false, from
  // the rows written before.
  void buildForm(bool withEntries = true, bool describe = true) {
    std::vector<sv::dialogs::test::R> rows;
    if (withEntries) {
      double y = 10, pos = 1;
      for (const char* n : {"cNt", "nSumme0", "nSumme1", "nSumme2", "nSumme3", "nSumme", "nSummeK"}) {
        const bool text = std::string(n) == "cNt";
        rows.push_back({.type = text ? "C" : "N", .pos = pos++, .name = n, .len = text ? 1.0 : 10.0,
                        .dec = text ? 0.0 : 2.0, .spaf = 10, .zeif = y, .brf = 90, .hof = 20,
                        .zahl = text ? "" : "9999999.99"});
        y += 25;
      }
    }
    if (describe) sv::dialogs::test::writeDescription((data() / "s_test").string(), rows);
    sv::dialogs::FormArgs a;
    a.parent = oBEDA;
    a.owner = dialog;
    a.nBz = 25;
    a.desc = Text("s_test");
    a.from = 1;
    a.to = 299;
    a.area = sv::invoices::kWorkArea;
    rech = sv::invoices::RechFF::make(a);
    frame->declare("oEdit", Value(rt::ObjectPtr(rech)));
    frame->declare("cDatei", Value("s_rech"));
    rech->create(a);
    rt::db::areas().select(sv::invoices::kWorkArea);
  }

  // What the entry named shows.
  Text shown(const char* name) {
    auto e = sv::dialogs::DialogFF::XbpObjekt(rech->SingleZeile, Value(name)).as<rt::ui::Sle>();
    return e ? rt::allTrim(e->text()) : Text("(none)");
  }

  // The order's records in area 3, as bytes.
  std::vector<std::string> recordsOf(double nr) {
    std::vector<std::string> out;
    rt::db::WorkArea& l = area(3);
    for (std::uint32_t r = 1; r <= l.lastRec(); ++r) {
      l.goTo(r);
      if (l.fieldGet(l.fieldPos("auftrnr")).num() == nr) out.push_back(l.recordBytes());
    }
    return out;
  }

  rt::db::WorkArea& w13() { return area(sv::invoices::kWorkArea); }
  Value cell(std::uint32_t rec, const char* field) {
    w13().goTo(rec);
    return w13().fieldGet(w13().fieldPos(field));
  }
  void setCell(const char* field, const Value& v) { w13().fieldPut(w13().fieldPos(field), v); }

  std::optional<sv::invoices::InvoiceWork> work;
  std::shared_ptr<sv::invoices::RechFF> rech;
};

}  // namespace svtest
