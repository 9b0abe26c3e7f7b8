// The case form as the case window builds it: an OZDialog on the desktop, BestFF over work area 1
// from a small fixture description, registered with the database. Its snapshots around moves, its
// sort notice, the block methods and the last-orders list through the form and program texts.
#include <memory>

#include "../dialogs/formfixture.h"
#include "cases/bestff.h"
#include "casefixture.h"
#include "dialogs/ozdialogv.h"
#include "rt/ui/controls.h"
#include "rt/value/functions.h"

namespace svtest {
namespace {

using sv::cases::BestFF;
using sv::dialogs::test::R;

const Text kAccent = Text::fromBytes("\xEF");
Text notice(const char* name) { return Text("Sortiert nach ") + kAccent + Text::fromUtf8(name) + kAccent + Text("."); }

class BestFFTest : public CaseTest {
 protected:
  void SetUp() override {
    CaseTest::SetUp();
    rt::ui::setDesktopSize(1024, 768);
    sv::startup::EUROV();  // nV and nBz for this desktop
    rt::lang::declarePublic("cVariable", Value("vorname"));
    rt::lang::declarePublic("cBegleit", Value::array(rt::Array(25, Value(0))));
    rt::sys::setDrivesRoot(dir);
    std::filesystem::create_directories(dir / "C" / "KOVA");
    // 3 cases in record order 1, 2, 3 with order numbers out of record order.
    c1 = add(1, {{"auftrnr", Value(200002)}, {"name", Value("Amsel")}, {"vorname", Value("Eva")}});
    c2 = add(1, {{"auftrnr", Value(100001)}, {"name", Value("Buchfink")}});
    c3 = add(1, {{"auftrnr", Value(300003)}, {"name", Value("Zeisig")}});
    area(1).goTo(c1);
    ASSERT_TRUE(area(1).rlock());
    area(1).fieldPut(area(1).fieldPos("notiz"), Value(Text::fromUtf8("Eiche, Überführung")));
    area(1).commit();
    area(1).unlock();
    // A label, then a frameless window (area 2) to the right.
    sv::dialogs::test::writeDescription(
        (data() / "s_fall").string(),
        {R{.type = "T", .pos = 1, .spat = 10, .zeit = 1, .brt = 80, .hot = 20, .text = "Fall"},
         R{.type = "W", .pos = 2, .spat = 400, .zeit = 100, .brt = 300, .hot = 200},
         R{.type = "T", .pos = 600, .spat = 10, .zeit = 1, .brt = 80, .hot = 20, .text = "Ehe"}});
    area(1).goTo(c1);
  }
  void TearDown() override {
    if (form) form->killTip();
    if (dialog) {
      area(1).deregisterClient(form);
      dialog->destroy();
    }
    rt::sys::setDrivesRoot({});
    CaseTest::TearDown();
  }

  // What the case window does: dialog, drawing area with the dialog as cargo, form, CREATE,
  // the form's edit controls into the dialog, oBestMaske.
  void openWindow(bool listBoxes = true) {
    const double nV = rt::lang::getVariable("nV").num();
    sv::dialogs::OZDialog::Init init;
    init.parent = rt::ui::appDesktop();
    init.pos = rt::ui::Point{int(5 * nV), int(30 * nV)};
    init.size = rt::ui::Size{1024 - int(10 * nV), 768 - int(30 * nV)};
    init.visible = false;
    dialog = sv::dialogs::OZDialog::make(std::move(init));
    dialog->create();
    oBEDA = dialog->drawingArea();
    oBEDA->cargo = Value(dialog);
    rt::lang::declarePublic("oBestMaske", Value(dialog));
    sv::dialogs::FormArgs a;
    a.parent = oBEDA;
    a.owner = dialog;
    a.size = Value::array({Value(1024 - int(10 * nV)), Value(768 - int(60 * nV))});
    a.nBz = rt::lang::getVariable("nBz").num();
    a.desc = Text("s_fall");
    a.from = 1;
    a.to = 499;
    a.area = 1;
    form = BestFF::make(a);
    form->create(a);
    for (const Value& c : form->editControls.arr()) dialog->addEditControl(c.object());
    if (listBoxes) {
      // What the list-box rows of the description make: one on the base area, one in the window.
      addListBox(form->area(1), "Liste1");
      addListBox(form->area(2), "Liste2");
    }
  }
  std::shared_ptr<rt::ui::ListBox> addListBox(const rt::ui::WindowPtr& on, const char* name) {
    auto box = rt::ui::make<rt::ui::ListBox>(on, dialog, rt::ui::Point{10, 10}, rt::ui::Size{200, 100});
    box->create();
    box->cargo = Value(name);
    form->ListBox.arr().push_back(Value(box));
    form->LBNr = Value(form->LBNr.num() + 1);
    return box;
  }
  std::shared_ptr<rt::ui::ListBox> listBox(int n) { return form->ListBox.arr()[static_cast<std::size_t>(n - 1)].as<rt::ui::ListBox>(); }
  Value at(const Value& data, const char* field) {
    return data.arr()[static_cast<std::size_t>(area(1).fieldPos(field) - 1)];
  }
  int tipWindows() {
    int n = 0;
    for (const auto& w : rt::ui::appDesktop()->childList()) n += w->isDerivedFrom("XbpStatic");
    return n;
  }

  std::uint32_t c1 = 0, c2 = 0, c3 = 0;
  std::shared_ptr<sv::dialogs::OZDialog> dialog;
  rt::ui::WindowPtr oBEDA;
  std::shared_ptr<BestFF> form;
};

TEST_F(BestFFTest, WhatTheFormKeepsAndItsSnapshotsAroundMoves) {
  openWindow();
  EXPECT_EQ(form->VArea.num(), 1);
  EXPECT_EQ(form->BENr.num(), 2);  // the base area and the window
  EXPECT_EQ(form->area(1), oBEDA);
  EXPECT_EQ(form->Fancy.text(), Text());
  EXPECT_EQ(form->aFelder.arr().size(), static_cast<std::size_t>(area(1).fieldCount()));
  EXPECT_EQ(form->aFelder.arr()[0].text(), Text("AUFTRNR"));
  EXPECT_EQ(form->aStructure.arr()[0].arr()[1].text(), Text("N"));
  EXPECT_EQ(form->aIndex.arr()[4].text(), Text("vorname"));
  EXPECT_EQ(form->aIndex.arr()[3].text(), Text::fromUtf8("Verstorbenen-Straße"));
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 200002);
  EXPECT_EQ(at(form->aData1, "notiz").text(), Text::fromUtf8("Eiche, Überführung"));
  EXPECT_TRUE(form->aData2.arr().empty());

  area(1).skip(1);  // order 1: 200002 -> 300003
  EXPECT_EQ(at(form->aData2, "auftrnr").num(), 200002);
  EXPECT_EQ(at(form->aData2, "notiz").text(), Text::fromUtf8("Eiche, Überführung"));
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 300003);
  EXPECT_EQ(at(form->aData1, "notiz").text(), Text());

  area(1).skip(1);  // past the last case
  ASSERT_TRUE(area(1).eof());
  EXPECT_EQ(at(form->aData2, "auftrnr").num(), 300003);
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 0);
  EXPECT_EQ(rt::trim(at(form->aData1, "name").text()), Text());

  area(1).goTop();
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 100001);
  area(1).goBottom();
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 300003);
  EXPECT_EQ(at(form->aData2, "auftrnr").num(), 100001);

  // Program texts reach the form's variables.
  rt::lang::declarePublic("oBest", Value(form));
  EXPECT_EQ(rt::lang::evaluate(Text("oBest:aData1[1]")).num(), 300003);
  EXPECT_EQ(rt::lang::evaluate(Text("Len(oBest:aFelder) == Len(oBest:aStructure)")).logical(), true);
  EXPECT_TRUE(rt::lang::evaluate(Text("BestFF():INITCLASS()")).isObject());
}

TEST_F(BestFFTest, TheSortNoticeAfterEveryNotification) {
  area(1).createIndex((data() / "x5.ntx").string(), "", Text("Upper( plz_ort )"), {}, false);
  area(1).ordSetFocus(1);
  openWindow();
  form->aIndex.arr()[4] = Value("plz_ort");  // as the field search sets it
  struct Row {
    int order;
    const char* shown;
  };
  const Row rows[] = {{0, "Auftragsnummer"},        {1, "Auftragsnummer"},      {2, "Verstorbenen-Namen"},
                      {3, "Ansprechpartner-Namen"}, {4, "Verstorbenen-Straße"}, {5, "plz_ort"}};
  rt::ui::Point first{};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shown);
    area(1).ordSetFocus(r.order);
    area(1).skip(0);
    EXPECT_EQ(form->tipText(), notice(r.shown));
    auto tip = form->oTip.as<rt::ui::Window>();
    ASSERT_TRUE(tip);
    if (r.order == 0) first = tip->desktopPos();
    EXPECT_EQ(tip->desktopPos().x, first.x);  // {20, 550} scaled once, not again
    EXPECT_EQ(tip->desktopPos().y, first.y);
  }
  EXPECT_EQ(first.x, 26);  // 20 * 1.28, the nearest pixel
  // A notification that is no move repaints and leaves the snapshots alone.
  const Value before = form->aData1;
  form->killTip();
  area(1).ordSetFocus(2);
  form->notify(rt::db::kDbNotification, Value(12), Value());
  EXPECT_EQ(form->tipText(), notice("Verstorbenen-Namen"));
  EXPECT_TRUE(form->oTip.as<rt::ui::Static>()->cargo.logical());
  EXPECT_TRUE(form->aData1.exactlyEquals(before));
  // Many moves, one notice window.
  for (int i = 0; i < 20; ++i) area(1).skip(i % 2 ? 1 : -1);
  EXPECT_EQ(tipWindows(), 1);
}

TEST_F(BestFFTest, BlocksThroughTheForm) {
  openWindow();
  rt::lang::declarePublic("oBest", Value(form));
  area(1).ordSetFocus(2);
  EXPECT_TRUE(rt::lang::evaluate(Text("oBest:ZumBlockEnde('100000')")).exactlyEquals(Value(form)));
  EXPECT_EQ(num(1, "auftrnr"), 100001);
  EXPECT_EQ(area(1).ordNumber(), 1);
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 100001);
  rt::lang::evaluate(Text("oBest:ZumBlockAnfang('3')"));
  EXPECT_EQ(num(1, "auftrnr"), 300003);
  EXPECT_EQ(form->tipText(), notice("Auftragsnummer"));
}

TEST_F(BestFFTest, TheLastOrdersFillTheListBoxOfTheWindowGiven) {
  for (int i = 1; i <= 40; ++i) add(1, {{"auftrnr", Value(300010 + i)}, {"name", Value("N")}});
  openWindow();
  rt::lang::declarePublic("oBest", Value(form));
  rt::lang::declarePublic("oBEDA", Value(oBEDA));
  form->area(2)->cargo = Value("Suche nach Kopie");
  area(1).ordSetFocus(3);
  area(1).goTo(c2);
  const Value result =
      rt::lang::evaluate(Text("oBest:Letzte30(oBest:BEArea[2], '', 'Nummer akzeptieren', {100, 500})"));
  // The window's list box, 31 lines newest first, item 1 marked; a copy proposes the next number.
  EXPECT_EQ(listBox(1)->numItems(), 0);
  auto box = listBox(2);
  ASSERT_EQ(box->numItems(), 31);
  EXPECT_EQ(rt::left(box->getItem(1), 6), Text("300050"));
  EXPECT_EQ(box->marked(), std::vector<int>{1});
  EXPECT_EQ(result.text(), Text("300051"));
  EXPECT_EQ(form->tipText(), Text("Nummer akzeptieren"));
  // Afterwards: order 1, the same case, no suspension left, cBegleit as before.
  EXPECT_EQ(area(1).ordNumber(), 1);
  EXPECT_EQ(area(1).recNo(), c2);
  EXPECT_EQ(area(1).suspendCount(), 0);
  for (const Value& n : rt::lang::getVariable("cBegleit").arr()) EXPECT_EQ(n.num(), 0);
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 100001);  // no re-read happened on the way

  // The base area's first list box child names Liste1; no window: the form's first list box.
  rt::lang::evaluate(Text("oBest:Letzte30(oBEDA, '300005', 'x', {100, 500})"));
  EXPECT_EQ(listBox(1)->numItems(), 31);
  listBox(1)->clear();
  EXPECT_EQ(rt::lang::evaluate(Text("oBest:Letzte30(NIL, '100005', 'akzept', {100, 500})")).text(), Text("100002"));
  EXPECT_EQ(listBox(1)->numItems(), 1);  // block "1" holds 100001 only
  // Below 100000 there is nothing: the list stays empty and the text comes back.
  EXPECT_EQ(rt::lang::evaluate(Text("oBest:Letzte30(NIL, '1234', 'akzept', {100, 500})")).text(), Text("1234"));
  EXPECT_EQ(listBox(1)->numItems(), 0);
}

TEST_F(BestFFTest, AFormWithoutListBoxOnlyShowsTheNotice) {
  openWindow(false);
  rt::lang::declarePublic("oBest", Value(form));
  area(1).ordSetFocus(2);
  area(1).goTo(c3);
  EXPECT_EQ(rt::lang::evaluate(Text("oBest:Letzte30(NIL, '300005', 'Keine Liste', {100, 500})")).text(),
            Text("300005"));
  EXPECT_EQ(form->tipText(), Text("Keine Liste"));
  EXPECT_EQ(area(1).ordNumber(), 2);
  EXPECT_EQ(area(1).recNo(), c3);
}

TEST_F(BestFFTest, StepsInTheCaseWindow) {
  openWindow();
  area(1).goTo(c2);  // 100001, the first case
  dialog->aData1 = Value::array({Value("x")});
  rt::lang::evaluate(Text("Vorwaerts(1)"));
  EXPECT_EQ(num(1, "auftrnr"), 200002);
  EXPECT_EQ(at(form->aData2, "auftrnr").num(), 100001);
  EXPECT_EQ(at(form->aData1, "auftrnr").num(), 200002);
  EXPECT_EQ(dialog->aData1.arr().size(), static_cast<std::size_t>(area(1).fieldCount()));
  rt::lang::evaluate(Text("Zurueck(1) .and. Zurueck(1)"));
  EXPECT_EQ(num(1, "auftrnr"), 100001);
  EXPECT_EQ(at(form->aData2, "auftrnr").num(), 100001);  // the step that could not go on: one move
  EXPECT_EQ(form->tipText(), notice("Auftragsnummer"));
}

}  // namespace
}  // namespace svtest
