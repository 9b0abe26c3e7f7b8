#include "invoices/worktable.h"

#include <algorithm>

#include "cases/orderkey.h"
#include "cases/scratch.h"
#include "dialogs/worktable.h"
#include "invoices/tables.h"
#include "rt/db/copy.h"
#include "rt/db/db.h"
#include "rt/lang/lang.h"
#include "rt/sys/paths.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/events.h"
#include "rt/value/functions.h"
#include "startup/modaldialog.h"
#include "startup/modalfen.h"
#include "startup/ombra_mainx.h"
#include "startup/startup.h"
#include "dialogs/scale.h"

namespace sv::invoices {

using rt::Text;
using rt::Value;
using rt::db::WorkArea;

namespace {

Text textVariable(std::string_view name) {
  const Value v = rt::lang::variableOrNil(name);
  return v.isText() ? rt::trim(v.text()) : Text();
}

bool beginsWith(const Text& t, const char* prefix) { return t.view().starts_with(prefix); }

const Text kInUse("Rechnung wird schon bearbeitet! ; Nochmal versuchen? ; (Abbrechen mit ESC) ");

// The order's lines, named by the order; a batch's have the batch's fields besides.
const sv::dialogs::WorkTable kInvoiceWork{nullptr, kWorkArea, {"auftr"}, [] {
                                            std::vector<const char*> added;
                                            for (const AddedField& f : kBatchFields) added.push_back(f.name);
                                            return added;
                                          }()};

void put(WorkArea& wa, const char* field, const Value& v) {
  if (const int p = wa.fieldPos(field)) wa.fieldPut(p, v);
}

void sayHeld(const char* table, const Value& oDlg1) {
  sv::startup::ModalFen(Value(Text(table) + Text::fromUtf8(" ist z.Zt. in Benutzung (an einem anderen Arbeitsplatz). ; "
                                                          "Bitte gleich noch einmal versuchen.")),
                        Value(Text("A C H T U N G !")), oDlg1);
}

}  // namespace

EntryMode entryMode(const Text& cDruck) {
  const Text u = rt::upper(cDruck);
  EntryMode m;
  if (beginsWith(u, "BL_R") || beginsWith(u, "BL_VR")) {
    m.invoice = true;
    m.cDatei = Text("s_rech");
    m.title = Text("Rechnung");
    m.nRS = beginsWith(u, "BL_R") ? 1 : 2;
    m.lastColumn = 5;
  } else {
    m.invoice = false;
    m.cDatei = Text("s_stap");
    m.title = Text("Stapelverarbeitung");
    m.nRS = 2;
    m.lastColumn = 3;
  }
  m.cArt = Text(beginsWith(u, "BL_GR") ? "g" : "k");
  return m;
}

void choosePriceList() {
  WorkArea& selected = rt::db::areas().current();
  if (selected.used() && selected.fieldPos("gkz")) {
    WorkArea& cases = areaOf(kCaseArea);
    WorkArea& vers = areaOf(kAddressArea);
    const int gkz = cases.used() ? cases.fieldPos("gkz") : 0;
    // Only the case's own address prices it: without one (or with one not found) the standard list
    // holds, whatever address the program stood on last.
    bool ownAddress = false;
    if (gkz && vers.used()) {
      const Value key = cases.fieldGet(gkz);
      if (!rt::empty(key)) ownAddress = vers.seek(key, true) && vers.found();
    }
    Text group;
    if (ownAddress) {
      const int g = vers.fieldPos("gruppe") ? vers.fieldPos("gruppe") : vers.fieldPos("etgruppe");
      // The group field is wider than its codes: its padding is no part of the group.
      if (g && !vers.eof()) group = rt::trim(vers.fieldGet(g).text());
    }
    const bool second = group == Text("R");
    // Where DM is primary by the setting the DM prices are the primary ones.
    const bool dm = sv::startup::dmPrimary() && !sv::startup::dmEdition();
    const char* primary = second ? (dm ? "vk_pr2" : "vk_pr2eu") : (dm ? "vk_preis" : "vk_preiseu");
    const char* twin = second ? (dm ? "vk_pr2eu" : "vk_pr2") : (dm ? "vk_preiseu" : "vk_preis");
    rt::lang::setVariable("v_p_s", Value(primary));
    rt::lang::setVariable("v_p_sh", Value(twin));
  }
  if (rt::upper(rt::sys::editionName()).view().starts_with("TORVANX.EXE"))
    rt::lang::setVariable("v_p_s", Value("vk_preis1"));
}

InvoiceWork::InvoiceWork() : areaBefore_(rt::db::areas().selected()), focusBefore_(rt::ui::appFocus()) {}

InvoiceWork::~InvoiceWork() {
  try {
    if (created_) {
      // What the table held is stored or given up by now: it goes all the same.
      sv::dialogs::dropWorkTable(kWorkArea);
      const Text file = textVariable("cDatver") + name_ + Text(".dbf");
      rt::db::eraseFile(rt::sys::resolvePath(file, rt::sys::Base::Start, "FErase").string());
      if (focusBefore_ && focusBefore_->isCreated() && !focusBefore_->isDestroyed())
        rt::ui::setAppFocus(focusBefore_);
    }
    // Left open it would refuse the series editor its exclusive write-back.
    if (seriesOpened_) areaOf(kSeriesArea).close();
    rt::db::areas().select(areaBefore_);
  } catch (...) {
    // A teardown runs while an error may be on its way out: it must not throw over it.
  }
}

int InvoiceWork::fieldCount() const {
  WorkArea& wa = areaOf(kWorkArea);
  return wa.used() ? wa.fieldCount() : 0;
}

bool InvoiceWork::open(const Text& cAuf, const Value& oDlg1, const EntryMode& mode) {
  WorkArea& cases = areaOf(kCaseArea);
  name_ = workTableName(cases.fieldGet(cases.fieldPos("auftrnr")));
  if (!sv::dialogs::waitForWorkTable({name_, kInUse}, oDlg1)) return false;

  rt::db::areas().select(kSeriesArea);
  // A workstation starting meanwhile packs the series alone for a moment.
  if (!sv::startup::DBaufmachenAbwarten(Value("serie"), Value("xserie"))) {
    sayHeld("serie", oDlg1);
    return false;
  }
  seriesOpened_ = true;
  rt::db::areas().select(kLineArea);

  if (!(mode.invoice ? fillInvoice(cAuf, oDlg1) : makeBatchTable(oDlg1))) return false;
  addBlankRows(mode.invoice);
  return true;
}

bool InvoiceWork::claim(const Value& oDlg1, const rt::db::Layout& layout) {
  created_ = sv::dialogs::claimWorkTable({name_, kInUse}, oDlg1, layout, kInvoiceWork);
  return created_;
}

bool InvoiceWork::fillInvoice(const Text& cAuf, const Value& oDlg1) {
  WorkArea& lines = areaOf(kLineArea);
  const Value order = rt::val(cAuf);
  Value model = order;
  if (!sv::cases::seekOrder(lines, order)) {
    rt::db::areas().select(kCaseArea);
    const auto owner = oDlg1.as<rt::ui::Window>();
    if (rt::ui::confirmBox(owner, Text("Soll Musterrechnung geladen werden?"), Text("Noch keine Rechnung"),
                           rt::ui::mb::YesNo, rt::ui::mb::IconQuestion) == rt::ui::mb::AnsYes) {
      const double nV = sv::dialogs::screenScale();
      const Text chosen = rt::trim(sv::startup::Modaldialog(Text("   100"), Text::fromUtf8("Muster auswählen:"),
                                                            oDlg1, static_cast<int>(333 * nV),
                                                            static_cast<int>(500 * nV)));
      if (!chosen.empty()) model = rt::val(chosen);
    }
    rt::db::areas().select(kLineArea);
  }
  const bool fromModel = model.num() != order.num();

  if (!claim(oDlg1, lines.table().layout())) return false;
  WorkArea& work = areaOf(kWorkArea);

  rt::db::areas().select(kLineArea);
  const int nr = lines.fieldPos("auftrnr");
  const int count = lines.fieldCount();
  std::vector<Value> row(static_cast<std::size_t>(count));
  for (bool found = sv::cases::seekOrder(lines, model); found && !lines.eof() && lines.fieldGet(nr).num() == model.num();
       lines.skip(1)) {
    for (int i = 1; i <= count; ++i) row[static_cast<std::size_t>(i - 1)] = lines.fieldGet(i);
    a3_.push_back(lines.recNo());
    rt::db::areas().select(kWorkArea);
    sv::startup::Satzappend();
    for (int i = 1; i <= count; ++i) work.fieldPut(i, row[static_cast<std::size_t>(i - 1)]);
    put(work, "auftrnr", order);
    put(work, "zeile", Value(lineNumber(work.recNo())));
    if (fromModel) {
      // The model's booked marks and dates belong to the model's own invoice.
      put(work, "gebucht", Value(Text()));
      put(work, "ttmm", Value(Text()));
    }
    rt::db::areas().select(kLineArea);
  }
  if (fromModel) a3_.clear();
  else std::sort(a3_.begin(), a3_.end());
  rt::db::areas().select(kWorkArea);
  return true;
}

bool InvoiceWork::makeBatchTable(const Value& oDlg1) {
  WorkArea& lines = areaOf(kLineArea);
  // The structure is this program's own: in the shared data directory two workstations opening a
  // batch at one moment rewrote it under each other (one met the other's open, or took its rows).
  const std::string structure = (sv::cases::scratchDirectory() + Text("StapStru")).toUtf8();
  rt::db::copyStructureExtended(lines, structure);
  rt::db::areas().select(kWorkArea);
  rt::db::useArea(false, "", rt::db::tablePath(structure), "stapstru", false);
  WorkArea& stap = areaOf(kWorkArea);
  for (const auto& [name, len, dec] : kBatchFields) {
    sv::startup::Satzappend();
    put(stap, "field_name", Value(name));
    put(stap, "field_type", Value("N"));
    put(stap, "field_len", Value(len));
    put(stap, "field_dec", Value(dec));
  }
  stap.commit();
  stap.close();
  return claim(oDlg1, rt::db::layoutFromExtended(structure));
}

void InvoiceWork::addBlankRows(bool invoice) {
  rt::db::areas().select(kWorkArea);
  WorkArea& work = areaOf(kWorkArea);
  while (work.lastRec() < static_cast<std::uint32_t>(kMinRows)) {
    sv::startup::Satzappend();
    if (invoice) put(work, "zeile", Value(lineNumber(work.recNo())));
  }
  work.commit();
  work.unlock();
  work.goTop();
}

}  // namespace sv::invoices
