#pragma once
// A new installation with bookings in kbbuch, the cash book's areas opened as KasseO opens them
// (8 kbtext, 9 kbbuch with its date index, 19 the work table held exclusive), a form without
// controls over them, and a scripted user for the windows the tests open.
#include <functional>
#include <sstream>

#include "../cases/casefixture.h"
#include "../support/scripted_user.h"
#include "cashbook/kasse.h"
#include "cashbook/kassff.h"
#include "descriptions/textsources.h"
#include "dialogs/ozdialogv.h"
#include "rt/db/copy.h"
#include "rt/ui/browse.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/keys.h"
#include "rt/value/functions.h"

namespace svtest {

namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using sv::cashbook::KassFF;

// A stand-in for a cell's edit field: its value, the value before the edit, its cargo, and a data
// link into a field of the work table's current row.
class FakeGet : public rt::Object {
 public:
  FakeGet(Value v, Value before, Text cargo, std::string field)
      : value(std::move(v)), vorigerWert(std::move(before)), cargo(std::move(cargo)), field_(std::move(field)) {}
  static const rt::ClassInfo& staticClassInfo() {
    static rt::ClassInfo* info = [] {
      auto* c = new rt::ClassInfo("XbpGet", &rt::Object::staticClassInfo());
      c->field<FakeGet>("value", &FakeGet::value);
      c->field<FakeGet>("vorigerWert", &FakeGet::vorigerWert);
      c->field<FakeGet>("cargo", &FakeGet::cargo);
      c->method<FakeGet>("setData", [](FakeGet& g, rt::Args& a) {
        if (!a[0].isNil()) g.value = a[0];
        return true;
      });
      c->method<FakeGet>("getData", [](FakeGet& g, rt::Args&) {
        rt::db::WorkArea& wa = rt::db::areas().area(sv::cashbook::kWorkArea);
        if (const int pos = wa.fieldPos(g.field_)) wa.fieldPut(pos, g.value);
        return g.value;
      });
      return c;
    }();
    return *info;
  }
  const rt::ClassInfo& classInfo() const override { return staticClassInfo(); }
  Value value, vorigerWert, cargo;

 private:
  std::string field_;
};

inline Value date(const char* ddmmyyyy) { return Value(rt::cToD(Text(ddmmyyyy))); }
inline std::string shown(const Value& v) {
  if (v.isDate()) return rt::dToC(v.date()).toUtf8();
  if (v.isNumber()) return rt::allTrim(rt::str(v.num(), 12, v.dec() > 0 ? 2 : 0)).toUtf8();
  return rt::allTrim(v.text()).toUtf8();
}

class CashTest : public CaseTest, public ScriptedUser {
 protected:
  CashTest() : ScriptedUser({.ranOut = closeEvent}) {}

  struct Booking {
    const char* datum;
    double beleg;
    const char* auftrnr;
    const char* txnr;
    const char* tx;
    double einn, ausg;
  };

  void SetUp() override {
    CaseTest::SetUp();
    using sv::descriptions::Half;
    const auto r = sv::descriptions::rebuildDescriptions(
        {std::string(sv::descriptions::shippedSource(Half::Screens)), std::string(sv::descriptions::shippedSource(Half::Sheets))});
    ASSERT_TRUE(r.ok);
    income = rt::allTrim(rt::lang::getVariable("e_n").text()).toUtf8();
    expense = rt::allTrim(rt::lang::getVariable("a_g").text()).toUtf8();
  }
  void TearDown() override {
    endScript();
    form.reset();
    for (auto& w : ui::appDesktop()->childList()) w->destroy();
    ui::clearAppEvents();
    CaseTest::TearDown();
  }

  // Bookings appended to a table of the data directory through its date index, as another
  // program appends them.
  std::vector<std::uint32_t> book(std::initializer_list<Booking> rows, const char* table = "kbbuch") {
    rt::db::AreaGuard guard(60);
    rt::db::useArea(false, "", table, "fixbook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    wa.ordListAdd(rt::db::indexPath(std::string("x") + table));
    std::vector<std::uint32_t> recs;
    for (const Booking& b : rows) {
      wa.append();
      wa.fieldPut(wa.fieldPos("datum"), date(b.datum));
      wa.fieldPut(wa.fieldPos("beleg"), Value(b.beleg));
      wa.fieldPut(wa.fieldPos("auftrnr"), Value(Text(b.auftrnr)));
      wa.fieldPut(wa.fieldPos("txnr"), Value(Text(b.txnr)));
      wa.fieldPut(wa.fieldPos("tx"), Value(Text::fromUtf8(b.tx)));
      wa.fieldPut(wa.fieldPos(income), Value(b.einn));
      wa.fieldPut(wa.fieldPos(expense), Value(b.ausg));
      wa.commit();
      wa.unlock();
      recs.push_back(wa.recNo());
    }
    wa.close();
    return recs;
  }
  // A table's rows that are not deleted, in record order: "date|beleg|auftrnr|txnr|text|income|expense".
  std::vector<std::string> rows(const char* table = "kbbuch") {
    rt::db::AreaGuard guard(61);
    rt::db::useArea(false, "", table, "fixlook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::vector<std::string> out;
    for (wa.goTop(); !wa.eof(); wa.skip(1)) out.push_back(row(wa));
    wa.close();
    return out;
  }
  std::string row(rt::db::WorkArea& wa) {
    auto f = [&](const std::string& n) { return shown(wa.fieldGet(wa.fieldPos(n))); };
    return f("datum") + "|" + f("beleg") + "|" + f("auftrnr") + "|" + f("txnr") + "|" + f("tx") + "|" + f(income) + "|" +
           f(expense);
  }
  // The work table's rows in physical order.
  std::vector<std::string> workRows() {
    rt::db::WorkArea& wa = area(sv::cashbook::kWorkArea);
    const std::uint32_t rec = wa.recNo();
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= wa.lastRec(); ++r) {
      wa.goTo(r);
      if (!wa.deleted()) out.push_back(row(wa));
    }
    wa.goTo(rec);
    return out;
  }

  // The areas of the open cash book and a form over the work table, without a dialog.
  void openBook(const char* table = "kbbuch", const char* texts = "kbtext") {
    rt::db::areas().select(sv::cashbook::kTextArea);
    ASSERT_TRUE(rt::db::useArea(false, "", texts, "", true));
    area(8).ordListAdd(rt::db::indexPath(std::string("x") + texts));
    rt::db::areas().select(sv::cashbook::kBookArea);
    ASSERT_TRUE(rt::db::useArea(false, "", table, "", true));
    area(9).ordListAdd(rt::db::indexPath(std::string("x") + table));
    rt::db::copyStructure(area(9), (data() / "kasstemp").string());
    rt::db::areas().select(sv::cashbook::kWorkArea);
    ASSERT_TRUE(rt::db::useArea(false, "", "kasstemp", "", false));
    sv::dialogs::FormArgs fa;
    fa.area = sv::cashbook::kWorkArea;
    form = KassFF::make(fa);
  }
  // Fills the current work row's fields (by name; "einn"/"ausg" mean the primary currency).
  void put(std::initializer_list<std::pair<std::string, Value>> values) {
    rt::db::WorkArea& wa = area(sv::cashbook::kWorkArea);
    for (const auto& [n, v] : values) {
      const std::string name = n == "einn" ? income : n == "ausg" ? expense : n;
      wa.fieldPut(wa.fieldPos(name), v);
    }
  }
  std::vector<std::string> sums() const {
    std::vector<std::string> out;
    for (const Value* v : {&form->nSumme0, &form->nSumme1, &form->nSumme2, &form->nSumme3, &form->nSumme})
      out.push_back(rt::allTrim(rt::str(v->num(), 12, 2)).toUtf8());
    return out;
  }

  // The labels of the top window whose title begins with title ("" when there is none).
  static std::string windowText(const char* title) {
    for (const auto& w : ui::appDesktop()->childList())
      if (auto d = std::dynamic_pointer_cast<ui::Dialog>(w);
          d && !d->isDestroyed() && d->title().toUtf8().starts_with(title)) {
        std::string all;
        std::function<void(const ui::WindowPtr&)> walk = [&](const ui::WindowPtr& p) {
          for (const auto& c : p->childList()) {
            if (auto s = std::dynamic_pointer_cast<ui::Static>(c); s && s->caption().isText())
              all += rt::allTrim(s->caption().text()).toUtf8() + "|";
            walk(c);
          }
        };
        walk(d);
        return all;
      }
    return "";
  }

  std::string income, expense;
  std::shared_ptr<KassFF> form;
};

}  // namespace svtest
