// The preview dialog as every sheet print meets it: BlattDRG by name over a started installation,
// the dialog driven by a script of steps that run whenever its loop waits for input, boxes
// answered from the script and documents caught by the recorder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/scripted_user.h"
#include "dialogs/ozdialogv.h"
#include "printing/blattdrg.h"
#include "printing/blattfa.h"
#include "printing/xbppreview.h"
#include "rt/print/printer.h"
#include "rt/ui/controls.h"
#include "rt/ui/keys.h"
#include "rt/ui/presspace.h"
#include "rt/value/functions.h"
#include "sheetfixture.h"

namespace svtest {
namespace {

namespace key = rt::ui::key;
using sv::printing::BlattFA;
using sv::printing::XbpPreview;

// SheetTest supplies the installation and its tables, ScriptedUser the steps that run while the
// dialog waits for input. A step therefore sees the open dialog from inside its loop.
class BPreviewTest : public SheetTest, public ScriptedUser {
 protected:
  // A script that ends before the dialog does: the dialog ended without printing.
  BPreviewTest()
      : ScriptedUser({.ranOut =
                          [this] {
                            // The flag is for the test to check, since running out is not a
                            // failure by itself here. The Esc then ends the dialog, which would
                            // otherwise wait for input that no step delivers.
                            ranOut = true;
                            escToFocus();
                          },
                      .ranOutFails = false}) {}

  std::shared_ptr<rt::print::Recorder> recorder = std::make_shared<rt::print::Recorder>();
  bool ranOut = false;

  void SetUp() override {
    SheetTest::SetUp();
    rt::lang::setVariable("cDruckerName", Value("PDF"));
    rt::lang::setErrorHandler([](const rt::Error&) { return rt::lang::ErrorAction::Throw; });
    add(1, {{"auftrnr", Value(4711)}, {"name", Value("Muster")}});
    area(1).goTop();
    // Two pages; the first shows the invoice part and the copies.
    sheetTable("bl_t", {{.na = "t", .prompt = "Titel", .text = "Auftrag", .zeile = 3, .spalte = 5},
                        {.na = "v", .prompt = "Wert", .tfont = 0, .bereich = "v", .feld = "#cWert", .ffont = 1,
                         .zeile = -1, .spalte = 5},
                        {.na = "x", .tfont = 0, .feld = "&\"Teil \" + LTrim(Str(nt))", .ffont = 1, .zeile = -1,
                         .spalte = 5},
                        {.seite = "B", .text = "Seite zwei", .zeile = 3, .spalte = 5}});
    // These three rows become controls 1 to 3, ahead of the sheet's own. They name cAnz, cNt and
    // cWert, the variables that the steps change through the entries.
    sheetTable("bl_tp", {{.seite = "P", .prompt = "Anzahl Drucke:", .text = "1", .feld = "cAnz", .zeile = 1},
                         {.seite = "P", .prompt = "Teil", .text = "0", .feld = "cNt", .zeile = -1},
                         {.seite = "P", .prompt = "Wert", .text = "abc", .feld = "cWert", .zeile = -1}});
    rt::print::setRecorder(recorder);
    // The script is started last and stopped first in TearDown, so steps run only while tables,
    // recorder and error handler are in place.
    startScript();
  }
  void TearDown() override {
    stopScript();
    rt::print::setRecorder(nullptr);
    rt::lang::setErrorHandler(nullptr);
    SheetTest::TearDown();
  }

  // The print request as a case window makes it, by name; answers nGS (NIL: nothing printed).
  Value print(std::vector<Step> script, const char* sheet = "bl_t") {
    // The steps have to be there before the call below, which does not return until the dialog has
    // ended.
    steps.assign(script.begin(), script.end());
    rt::lang::PrivateFrame caller;
    // The 9 differs from any part number entered here, so a change made through the reference can
    // be told from the starting value.
    caller.declare("ntCaller", Value(9));
    caller.declare("oCB");
    const Value r = rt::lang::evaluate(Text("BlattDRG('") + Text(sheet) + Text("', , , , , , , , @ntCaller)"));
    // Read before the function returns, because ntCaller belongs to the frame and is gone with it.
    ntAfter = var("ntCaller");
    return r;
  }
  Value ntAfter;

  // What the dialog's privates and windows are while a step runs.
  static std::shared_ptr<sv::dialogs::OZDialog> dialog() {
    // oVODA is a private of the open dialog, so this helper and those built on it work only inside
    // a step. A test that needs the dialog afterwards keeps the pointer.
    return var("oVODA").as<rt::ui::Window>()->cargo.as<sv::dialogs::OZDialog>();
  }
  static std::shared_ptr<XbpPreview> view() {
    // The view is found by its type among the dialog's children, and the first match is taken.
    // Without one the answer is null.
    for (const auto& c : var("oVODA").as<rt::ui::Window>()->childList())
      if (auto v = std::dynamic_pointer_cast<XbpPreview>(c)) return v;
    return nullptr;
  }
  static std::shared_ptr<BlattFA> form() { return view()->oParameter.as<BlattFA>(); }
  static std::shared_ptr<rt::ui::TabPage> tab(int n) {
    return std::dynamic_pointer_cast<rt::ui::TabPage>(form()->page(n));
  }
  static std::shared_ptr<rt::ui::PushButton> button(const char* caption) {
    // The caption has to match exactly, with the tilde of its shortcut. Null means that there is
    // no such button, which is how a test proves that one was left out.
    for (const auto& c : var("oVODA").as<rt::ui::Window>()->childList())
      if (auto b = std::dynamic_pointer_cast<rt::ui::PushButton>(c); b && b->caption().text() == Text(caption)) return b;
    return nullptr;
  }
  // n counts from 1 through editControls. With sheet bl_t, 1 to 3 are the parameters for copies,
  // part and value; 4 is the text row and 5 the expression row.
  static std::shared_ptr<rt::ui::Sle> entry(std::size_t n) {
    return form()->editControls.arr().at(n - 1).as<rt::ui::Sle>();
  }
  // Each byte becomes a step of its own, so the dialog handles one key before the next is pressed.
  // The bytes are those of the runtime's encoding, as in a real keyboard event.
  static std::vector<Step> typed(const std::string& s) {
    std::vector<Step> out;
    const Text t = Text::fromUtf8(s);
    for (unsigned char c : t.bytes()) out.push_back(pressing(c));
    return out;
  }
  // Takes a function and not a window, because the script is put together before the dialog and
  // its windows exist. The function is called when the step runs.
  static Step focusOn(std::function<std::shared_ptr<rt::ui::Window>()> w) {
    return [w] { rt::ui::setAppFocus(w()); };
  }
  static Step check(std::function<void()> f) { return f; }

  // Adds up the pages of all recorded documents, so copies count: three copies of two pages give
  // 6.
  std::size_t printedPages() const {
    std::size_t n = 0;
    for (const auto& d : recorder->documents) n += d.pages.size();
    return n;
  }
  // The text is looked for in quotes, the way the recorder's operations are written out, and not
  // as a bare part of a line.
  bool printedText(const std::string& s) const {
    for (const auto& d : recorder->documents)
      for (const auto& page : d.pages)
        for (const auto& op : page)
          if (rt::ui::formatOp(op).find(rt::ui::quote(s.c_str())) != std::string::npos) return true;
    return false;
  }
};

struct EndCase {
  const char* name;
  std::vector<int> keys;    // pressed in turn
  std::vector<int> answers;  // to the end question
  bool printed;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
class Endings : public BPreviewTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Endings, TheUserEndsWithOrWithoutPrinting) {
  const EndCase& c = GetParam();
  // The answers are queued before the dialog opens, since the question comes while print() is
  // still running.
  for (int a : c.answers) boxes->answer(a);
  std::vector<Step> script;
  for (int k : c.keys) script.push_back(pressing(k));
  std::shared_ptr<sv::dialogs::OZDialog> dlg;
  // This goes in front of the keys because the first key may already end the dialog. The pointer
  // keeps the object alive, so its state can be asked after print() has returned.
  script.insert(script.begin(), check([&] { dlg = dialog(); }));
  const Value r = print(script);
  EXPECT_FALSE(ranOut);
  // The result is a number when something was printed and NIL otherwise, so its type alone tells
  // the two endings apart.
  EXPECT_EQ(r.isNumber(), c.printed);
  EXPECT_EQ(recorder->documents.size(), c.printed ? 1u : 0u);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isDestroyed());
  // Reads the queue until it is empty. A close event left in it would go on to the window that
  // opened the dialog.
  while (rt::ui::pendingAppEvents() > 0)
    EXPECT_NE(rt::ui::appEvent().event, rt::ui::ev::Close) << "no close outlives the dialog";
  // An answer left over would mean that the expected question was not asked.
  EXPECT_EQ(boxes->answers.size(), 0u);
  for (const auto& asked : boxes->asked) {
    EXPECT_EQ(asked.text, Text("Mit Druck? J/N"));
    EXPECT_EQ(asked.title, Text("Beenden:"));
    EXPECT_EQ(asked.buttons, rt::ui::mb::YesNoCancel);
    EXPECT_EQ(asked.icon, rt::ui::mb::IconQuestion);
  }
}

using rt::ui::mb::AnsCancel, rt::ui::mb::AnsNo, rt::ui::mb::AnsYes;
// Two PgDn are needed for the question: the first goes from tab 1 to tab 2, the second, pressed on
// tab 2, asks. Cancel leaves the dialog open, so that case needs an Esc to end, and it ends
// without printing.
INSTANTIATE_TEST_SUITE_P(
    Keys, Endings,
    ::testing::Values(EndCase{"esc", {key::Esc}, {}, false},
                      EndCase{"endWithoutPrint", {key::alt('o')}, {}, false},
                      EndCase{"questionNo", {key::PgDn, key::PgDn}, {AnsNo}, false},
                      EndCase{"f10", {key::F10}, {}, true},
                      EndCase{"endAndPrint", {key::alt('k')}, {}, true},
                      EndCase{"questionYes", {key::PgDn, key::PgDn}, {AnsYes}, true},
                      EndCase{"cancelThenEsc", {key::PgDn, key::PgDn, key::Esc}, {AnsCancel}, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BPreviewTest, TheCloseButtonPrintsAndDestroysTheDialogOnce) {
  std::shared_ptr<sv::dialogs::OZDialog> dlg;
  const Value r = print({check([&] {
    // The pointer is taken in the step, as the dialog can no longer be found by name once it has
    // closed.
    dlg = dialog();
    // The frame's close button: the close event addressed to the dialog.
    rt::ui::postAppEvent(rt::ui::ev::Close, {}, {}, dlg);
  })});
  EXPECT_TRUE(r.isNumber());
  // Exactly one document: the close event prints, and taking the dialog down does not print again.
  EXPECT_EQ(recorder->documents.size(), 1u);
  EXPECT_TRUE(dlg->isDestroyed());
  EXPECT_FALSE(ranOut);
}

TEST_F(BPreviewTest, CancelToTheEndQuestionGoesBackToTheSheetsPage) {
  boxes->answer(AnsCancel);
  rt::ui::WindowPtr focused, page;
  // The check runs after the question has been cancelled and before Esc, and notes both windows
  // while they exist. They are compared afterwards.
  print({pressing(key::PgDn), pressing(key::PgDn), check([&] {
           focused = rt::ui::appFocus();
           page = tab(2);
         }),
         pressing(key::Esc)});
  // The focus is on the tab page itself and not on one of its entries.
  EXPECT_EQ(focused, page);
  EXPECT_FALSE(ranOut);
}

TEST_F(BPreviewTest, LandscapeWithoutParameterTable) {
  // Only the sheet's table is made here. Without bl_qp the form falls back on a single row for the
  // number of copies.
  sheetTable("bl_q", {{.text = "Quer", .zeile = 3, .spalte = 5}});
  // The steps are set directly, because this test calls BlattDRG from C++ and does not go through
  // print().
  steps.assign({check([] {
                  const auto s = view()->currentSize();
                  EXPECT_LT(s.h, s.w) << "the landscape proportion";
                  EXPECT_EQ(form()->LeditC.num(), 1) << "the default copies row";
                  EXPECT_EQ(text(el(form()->aParam.arr()[0], sv::printing::col::prompt)), "Anzahl Drucke:");
                }),
                pressing(key::F10)});
  Value seenParams;
  const Value r = sv::printing::BlattDRG({.cDatei = Text("bl_q"), .nOrientierung = Value(2)},
                                         [&](const sv::printing::PreviewCall& p) {
                                           // BPreview takes its arguments by position, so this
                                           // order has to be kept: sheet rows, dialog, cCP, fonts,
                                           // parameter rows, orientation.
                                           rt::Args a{p.aBlattG, p.oDlg1, p.cCP, p.aSchrift, p.aParamG,
                                                      Value(p.nOrientierung)};
                                           // The list is looked at again after the dialog has
                                           // ended. The default copies row seen in the step must
                                           // not have been added to it.
                                           seenParams = p.aParamG;
                                           rt::lang::callFunction("BPreview", a);
                                         });
  EXPECT_TRUE(r.isNumber());
  EXPECT_TRUE(seenParams.arr().empty()) << "the caller's list stays empty";
  ASSERT_EQ(recorder->documents.size(), 1u);
  EXPECT_EQ(recorder->documents[0].orientation, 2);
  EXPECT_FALSE(ranOut);
}

TEST_F(BPreviewTest, WhatTheDialogIsMadeOf) {
  // With lVorH off the dialog is expected without its two direct print buttons; the two that end
  // it remain.
  rt::lang::setVariable("lVorH", Value(false));
  print({check([] {
    auto d = dialog();
    EXPECT_EQ(d->title(), Text("Vorschau-Dialog  - Ausdruck auf PDF"));
    EXPECT_EQ(d->borderStyle, 9);
    EXPECT_FALSE(d->minButton);
    EXPECT_FALSE(d->maxButton);
    EXPECT_EQ(d->modalState(), rt::ui::modal::Application);
    // Position and size fit the desktop of 800 by 600: 30 + 570 reaches exactly 600, and 10 + 770
    // stays within 800.
    EXPECT_EQ(d->currentPos(), (rt::ui::Point{10, 30}));
    EXPECT_EQ(d->currentSize(), (rt::ui::Size{770, 570}));
    EXPECT_FALSE(button("~Druck 1Seite"));
    EXPECT_FALSE(button("Druck ~Alles"));
    EXPECT_TRUE(button("Ende/~oDr"));
    EXPECT_TRUE(button("Ende+Druc~k"));
    EXPECT_EQ(form()->LeditC.num(), 3);
    EXPECT_EQ(rt::ui::appFocus(), rt::ui::WindowPtr(entry(1))) << "the second edit control, after the spin button";
    EXPECT_EQ(view()->pageNo(), 1) << "the update after the form keeps the view on the first page";
    EXPECT_EQ(var("oFocSle").object(), rt::ObjectPtr(entry(1)));
  }), pressing(key::Esc)});
  EXPECT_FALSE(ranOut);
}

TEST_F(BPreviewTest, PageKeysCycleTheTabs) {
  std::vector<int> shown;
  // Each page that is not minimized is noted, so two pages in front at once would add a number too
  // many and fail the comparison.
  const auto front = [&] {
    for (int n = 1; n <= 3; ++n)
      if (!tab(n)->isMinimized()) shown.push_back(n);
  };
  print({pressing(key::PgDn), check(front), pressing(key::PgUp), check(front),
         check([] { EXPECT_EQ(rt::ui::appFocus(), rt::ui::WindowPtr(form()->SingleZeile.arr()[0].as<rt::ui::Window>())); }),
         pressing(key::PgUp), check(front), pressing(key::PgDn), check(front), pressing(key::PgUp), pressing(key::PgUp), check(front),
         pressing(key::Esc)});
  // The keys go round in a circle: PgDn 1 to 2, PgUp back to 1, PgUp on to 3, PgDn from 3 to 1,
  // then two PgUp from 1 over 3 to 2.
  EXPECT_EQ(shown, (std::vector<int>{2, 1, 3, 1, 2}));
  EXPECT_FALSE(ranOut);
}

TEST_F(BPreviewTest, ViewKeysScrollZoomAndTurnPages) {
  double zoom = 0;
  // The scroll positions start at -1, a value no scroll bar gives, so a step that did not run
  // fails the checks on them.
  int page = 0, hPos = -1, hBox = 0, vPos = -1;
  print({check([] { view()->zoom(2); }), pressing(key::Shift + key::PgUp), check([&] { page = view()->pageNo(); }),
         pressing(key::Shift + key::Right), pressing(key::Shift + key::Down),
         check([&] {
           // The values are copied inside the step, because the scroll bars are gone when the
           // checks after print() run.
           hPos = static_cast<int>(view()->hScroll->editBuffer().num());
           hBox = view()->hScroll->scrollBoxSize();
           vPos = static_cast<int>(view()->vScroll->editBuffer().num());
           zoom = view()->zoomFactor;
         }),
         pressing('*'), pressing(key::Ctrl + key::Virtual + 107), pressing('_'), check([&] { zoom = view()->zoomFactor - zoom; }),
         pressing(key::Shift + key::PgDn), check([&] { page = page * 10 + view()->pageNo(); }), pressing(key::Esc)});
  EXPECT_FALSE(ranOut);
  // Both page numbers are packed into one: 1 * 10 + 2. The first digit shows that turning back on
  // page 1 stays there.
  EXPECT_EQ(page, 12) << "back to page 1, then on to page 2";
  // The tolerance of 1 covers the rounding of the tenth to a whole position.
  EXPECT_NEAR(hPos, hBox / 10.0, 1) << "a tenth of the box";
  EXPECT_GT(vPos, 0);
  // zoom first holds the starting factor and then the difference. Two steps in and one out leave
  // one step, which is 0.01.
  EXPECT_NEAR(zoom, 0.01, 1e-9) << "two steps in, one out";
}

TEST_F(BPreviewTest, WithoutPagesTheViewKeysReachTheEntry) {
  rt::lang::setVariable("lVor", Value(false));
  Text typedIn;
  // Entry 3 holds "abc". Without pages the two zoom keys are typed over its start, and Shift+Right
  // changes no text.
  std::vector<Step> script = {focusOn([] { return entry(3); }), pressing('*'), pressing('_'), pressing(key::Shift + key::Right),
                              check([&] { typedIn = entry(3)->text(); }), pressing(key::F10)};
  print(script);
  EXPECT_EQ(rt::allTrim(typedIn).toUtf8().substr(0, 2), "*_");
  EXPECT_EQ(recorder->documents.size(), 1u) << "the rows stay; the copies print";
}

TEST_F(BPreviewTest, SpinEntryAndCopiesStayInStep) {
  // Spinning up: nAnz, the row, cAnz and the entry follow.
  std::vector<std::string> seen;
  // One line joins nAnz, cAnz, the entry and the row's text column. Equal numbers in all four
  // places show that none has stayed behind.
  const auto look = [&] {
    seen.push_back(rt::lang::displayValue(var("nAnz")) + "/" + text(var("cAnz")) + "/" +
                   rt::allTrim(entry(1)->text()).toUtf8() + "/" +
                   rt::allTrim(el(form()->aParam.arr()[0], sv::printing::col::text).text()).toUtf8());
  };
  std::vector<Step> script = {focusOn([] { return var("oSpin").as<rt::ui::Window>(); }), pressing(key::Alt + key::Up),
                              check(look)};
  // Typed into the entry and left: cAnz, nAnz and the spin follow.
  script.push_back(focusOn([] { return entry(1); }));
  for (auto& s : typed("3")) script.push_back(s);
  // The typed number is taken over only when the entry is left, so the Tab has to come before the
  // second look.
  script.push_back(pressing(key::Tab));
  script.push_back(check(look));
  script.push_back(check([&] { seen.push_back(rt::lang::displayValue(Value(var("oSpin").as<rt::ui::SpinButton>()->editBuffer()))); }));
  script.push_back(pressing(key::F10));
  print(script);
  EXPECT_EQ(seen, (std::vector<std::string>{"2/2/2/2", "3/3/3/3", "3"}));
  // The 3 copies come from the entry and not from the earlier spin to 2, so 6 pages are expected
  // where the spin alone would have given 4.
  EXPECT_EQ(printedPages(), 3u * 2u) << "three copies of two pages";
}

TEST_F(BPreviewTest, TheInvoicePartFollowsTheForm) {
  // Entry 2 is the row for cNt. The 2 is typed over its 0 and reaches nt when Tab leaves the
  // entry.
  std::vector<Step> script = {focusOn([] { return entry(2); })};
  for (auto& s : typed("2")) script.push_back(s);
  script.push_back(pressing(key::Tab));
  script.push_back(check([] { EXPECT_EQ(var("nt").num(), 2); }));
  script.push_back(pressing(key::F10));
  print(script);
  // The variable started at 9 and was passed by reference, so the 2 shows that the part chosen in
  // the dialog gets back to the caller.
  EXPECT_EQ(ntAfter.num(), 2) << "the caller's variable";
  // The sheet's third row joins "Teil " with nt, so the print was laid out after the change and
  // not from the rows as loaded.
  EXPECT_TRUE(printedText("Teil 2"));
}

TEST_F(BPreviewTest, LeavingEntriesRedrawsAsTheRowsRequire) {
  std::vector<int> pages;
  const auto page = [&] { pages.push_back(view()->pageNo()); };
  // The view opens on page 1; the user turns to page 2.
  print({check(page), pressing(key::Shift + key::PgDn), check(page),
         // An unchanged parameter entry: nothing laid out, the view stays on page 2.
         pressing(key::Tab), check(page),
         // A sheet-row entry, unchanged: laid out again, the view still on the page shown.
         check([] { rt::ui::setAppFocus(form()->editControls.arr().at(3).as<rt::ui::Window>()); }),
         pressing(key::Tab), check(page), pressing(key::Esc)});
  // The last 2 is the important one. Laying out again rebuilds the pages, and a view that began
  // again at the front would show 1.
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 2, 2}));
}

TEST_F(BPreviewTest, ATypedAmpersandPrintsAsTyped) {
  rt::lang::PrivateFrame f;
  // cWert is declared in this test's frame, so what the dialog assigns to it ends with the test.
  f.declare("cWert");
  // The expression row's entry: the fifth control (three parameters, the text row, then it).
  std::vector<Step> script = {focusOn([] { return form()->editControls.arr().at(4).as<rt::ui::Window>(); }),
                              pressing(key::Home)};
  // The blanks after &nGS type over what is left of the old text, so only the typed characters
  // remain. Home before them puts the cursor at the start.
  for (auto& s : typed("&nGS    ")) script.push_back(s);
  script.push_back(pressing(key::Tab));
  script.push_back(pressing(key::F10));
  print(script);
  // If the text were evaluated, the value of nGS would be printed in its place. The leading blank
  // is part of what is searched for.
  EXPECT_TRUE(printedText(" &nGS")) << "with the blank that keeps it data";
}

}  // namespace
}  // namespace svtest
