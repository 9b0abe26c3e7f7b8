// Articles and article series on a new installation, driven by a scripted user: the article
// number that must stay unique, the article pick with texts that look like program text, a series
// line filled from the pick with each answer to the replace question, the saved series with its
// index, and the printed list of the series on the port and as a PDF.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "../cases/editortest.h"
#include "../dialogs/lockholder.h"
#include "cases/scratch.h"
#include "invoices/artikel.h"
#include "invoices/serie.h"
#include "rt/db/ntx.h"
#include "rt/print/printer.h"
#include "rt/sys/textdevice.h"
#include "startup/startup.h"

namespace svtest {
namespace {

namespace ui = rt::ui;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;
using Strings = std::vector<std::string>;

// Runs the article and series editors from prepared steps and judges them by what they leave in
// the tables, the index, the work files and the print output. A test fills the tables, queues
// answers for the message boxes, hands its steps to script and then calls the editor, which
// returns after the steps have closed it. Steps and answers must be in place before that call.
// Articles stay open in area 6, while the helpers open serie briefly in areas 60 and 61 and close
// it again, so the editor under test finds it free.
std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ArticleTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    sv::startup::EUROV();
    // Tests rely on this order: record 1 is "100" and record 2 is "200", and both are reached by
    // record number.
    addArticle("100", "Sarg Eiche", 1500);
    addArticle("200", "Urne Stein", 300);
    addArticle("300", "O'Neil & \"Sohn\" Kranz", 80);
    rt::db::areas().select(1);
  }
  void addArticle(const char* nr, const char* bez, double euro) {
    // vk_preis is twice vk_preiseu, so a test can tell which field a price came from: "200" has
    // 300 and 600.
    add(6, {{"art_lei", Value(nr)}, {"bez", Value(Text::fromUtf8(bez))}, {"vk_preiseu", Value(euro)},
            {"vk_preis", Value(euro * 2)}});
  }
  // serie emptied, as with its index kept.
  void emptySeries() {
    rt::db::AreaGuard guard(60);
    // The last argument turns shared access off, because pack rewrites the table and needs it for
    // itself. A helper or test that left serie open would make this fail.
    ASSERT_TRUE(rt::db::useArea(true, "", "serie", "seriefix", false));
    rt::db::WorkArea& wa = rt::db::areas().current();
    // Attached before the deletions so that pack rebuilds the index along with the table. Old
    // entries would otherwise point at records that are gone.
    wa.ordListAdd(rt::db::indexPath("xserie"));
    // Goes by record number, since the attached index would make skip follow its own order. The
    // records are only marked here; pack removes them, so the next line added is record 1 again.
    for (std::uint32_t r = 1; r <= wa.lastRec(); ++r) wa.goTo(r), wa.deleteRecord();
    wa.pack();
    wa.close();
  }
  // serie as another workstation writes it, with its index.
  void addLine(double zeile, const char* art, const char* b1) {
    rt::db::AreaGuard guard(60);
    rt::db::useArea(true, "", "serie", "seriefix", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    // Must come before append, or the new record would get no entry in xserie.
    wa.ordListAdd(rt::db::indexPath("xserie"));
    wa.append();
    wa.fieldPut(wa.fieldPos("zeile"), Value(zeile));
    wa.fieldPut(wa.fieldPos("art"), Value(art));
    wa.fieldPut(wa.fieldPos("b1"), Value(b1));
    wa.close();
  }
  // euro holds vk_preu. addLine leaves that field alone, so a prepared line reads 0 and a line
  // filled from the pick reads the article's price, such as 300 for "200".
  struct Line {
    double zeile;
    std::string art, b1;
    double euro;
    bool operator==(const Line&) const = default;
    // Lets a failed comparison print lines in the form {4|200|Urne Stein|300} instead of raw
    // bytes.
    friend std::ostream& operator<<(std::ostream& o, const Line& l) {
      return o << "{" << l.zeile << "|" << l.art << "|" << l.b1 << "|" << l.euro << "}";
    }
  };
  // serie's lines in record order, deleted ones left out.
  std::vector<Line> lines() {
    rt::db::AreaGuard guard(61);
    rt::db::useArea(true, "", "serie", "serielook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    std::vector<Line> out;
    // No index is attached, so the position of a record stays visible. In index order an appended
    // line numbered 0 would move to the front and look like a filled free line.
    for (wa.goTop(); !wa.eof(); wa.skip(1))
      out.push_back({wa.fieldGet(wa.fieldPos("zeile")).num(), trimmed(wa.fieldGet(wa.fieldPos("art")).text()),
                     trimmed(wa.fieldGet(wa.fieldPos("b1")).text()), wa.fieldGet(wa.fieldPos("vk_preu")).num()});
    wa.close();
    return out;
  }
  // xserie checked against serie: sound, and one entry per record under its line number.
  void expectSeriesIndexSound() {
    auto x = rt::db::NtxIndex::open(rt::db::indexPath((data() / "xserie").string()), rt::db::OpenMode::ReadOnly);
    rt::db::AreaGuard guard(61);
    rt::db::useArea(true, "", "serie", "serielook", true);
    rt::db::WorkArea& wa = rt::db::areas().current();
    // check answers a list of complaints; an empty one means the index is sound in itself. Whether
    // it fits the table is compared separately below.
    EXPECT_EQ(x->check(wa.lastRec()), Strings{});
    // A multiset keeps duplicates, so a record entered twice under the same key shows up as a
    // difference.
    std::multiset<std::pair<std::string, std::uint32_t>> want, have;
    for (std::uint32_t r = 1; r <= wa.lastRec(); ++r) {
      wa.goTo(r);
      // The key is the line number as text, two wide and right-aligned: 3 becomes " 3" and 10
      // stays "10". The blank sorts before the digits, so text order equals number order. Records
      // are taken up to lastRec, so one marked as deleted needs its entry as well.
      want.emplace(rt::str(wa.fieldGet(wa.fieldPos("zeile")), 2, 0).bytes(), r);
    }
    x->forEach([&](const rt::db::NtxEntry& e) { have.emplace(e.key, e.recno); });
    EXPECT_EQ(have, want);
    wa.close();
  }

  bool articles() { return sv::invoices::ArtikelEingabe(callerArea()); }
  bool series() { return sv::invoices::SerienEingabe(callerArea()); }
  static Step typingInto(const char* variable, std::string text) {
    // The variable is looked up when the step runs, because the entry does not exist before the
    // dialog is open. The text is copied into the step, but the variable name is kept as a pointer
    // and must outlive the script, as a literal does.
    return [variable, text] {
      ui::setAppFocus(rt::lang::getVariable(variable).as<ui::Window>());
      press(25);  // Ctrl+Y: what the entry held goes
      type(text.c_str());
    };
  }
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    for (const auto& r : boxes->asked) out.push_back(r.title.toUtf8());
    return out;
  }
};

// ---------------------------------------------------------------- articles

TEST_F(ArticleTest, AnotherArticlesNumberIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* typed;
    bool accepted;
  } cases[] = {
      {"another article's number", "200", false},
      {"another's number with a trailing blank", "200 ", false},
      {"its own number unchanged", "100", true},
      {"a number nobody has", "400", true},
      {"an empty number", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes by record and not by number, because accepted rounds are saved and change the number:
    // after the fourth round this record is "400", and the last round empties it.
    area(6).goTo(1);  // "100" shown
    // Comparing the whole file catches any write, even one to another field or to the header.
    const std::string before = fileBytes(data() / "art.dbf");
    bool stayed = false;
    script({focusing("art_lei"), [&] { press(25); type(c.typed); }, pressing(key::Tab),
            [&] {
              // Tab normally moves on, so focus still on the number entry means the number was
              // refused.
              stayed = ui::appFocus() == formEntry("art_lei");
              // A refused number is put back before the dialog goes, so nothing of it is saved.
              press(key::Esc);
            }});
    EXPECT_TRUE(articles());
    EXPECT_EQ(stayed, !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(fileBytes(data() / "art.dbf"), before);
    } else {
      area(6).goTo(1);
      EXPECT_EQ(trimmed(area(6).fieldGet(area(6).fieldPos("art_lei")).text()), trimmed(Text(c.typed)));
    }
    // The dialog must give back the selected area and the order of area 6 as the caller had them.
    EXPECT_EQ(rt::db::areas().selected(), 1);
    EXPECT_EQ(area(6).ordNumber(), 1);
  }
}

TEST_F(ArticleTest, TheArticlePickFindsTypedTextAsTextOnly) {
  // The condition case would match each article if its text were pasted into a filter expression;
  // taken as plain text it finds none. The number entry compares as text: "100" sorts before "15"
  // and "200" after it, so "15" opens the list at "200". An expected list of one blank stands for
  // nothing found, and "100" is then still shown.
  struct Case {
    const char* what;
    std::vector<Step> search;  // from the dialog, until the list shows
    Strings shown;             // the list's numbers
    std::string picked;        // the article shown afterwards ("100" first)
  } cases[] = {
      {"Enter in the text entry", {typingInto("oSle0", "Stein"), pressing(key::Enter)}, {"200"}, "200"},
      {"quote and ampersand", {typingInto("oSle0", "O'Neil & \"Sohn\""), pressing(key::Enter)}, {"300"}, "300"},
      {"a text that reads as a condition",
       {typingInto("oSle0", "\" .OR. .T. .OR. \""), pressing(key::Enter)},
       {""},
       "100"},
      {"bez2 searches as BEZ",
       {typingInto("oSle0", "Eiche"), [] { rt::lang::evaluate(Text("ArtikelSuch(oCB, \"bez2\")")); }},
       {"100"},
       "100"},
      {"Enter in the number entry", {typingInto("oSle", "15"), pressing(key::Enter)}, {"200", "300"}, "200"},
      {"a number past the last article", {typingInto("oSle", "999"), pressing(key::Enter)}, {""}, "100"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting at "100" makes a pick that changed nothing recognisable.
    area(6).goTop();
    Strings shown;
    std::string picked;
    std::vector<Step> s = c.search;
    // The added steps refer to locals of this round, which is sound because articles() runs them
    // before the round ends.
    s.push_back([&] {
      auto list = window("Artikel suchen");
      // Reads as many rows as the case expects. Without the window shown stays empty, and the
      // comparison below fails.
      if (list) shown = column(browse(list), 1, static_cast<int>(c.shown.size()));
      press(key::Enter);
    });
    // A step of its own, so that the article is read after Enter has closed the list.
    s.push_back([&] {
      picked = trimmed(area(6).fieldGet(area(6).fieldPos("art_lei")).text());
      press(key::Esc);
    });
    script(s);
    EXPECT_TRUE(articles());
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(picked, c.picked);
    // Area 6 stays open after the dialog, so a filter left by the search would hide articles from
    // later users of the area.
    EXPECT_TRUE(area(6).filterText().empty());
  }
}

TEST_F(ArticleTest, NeuAndLoeschenOfArticles) {
  const auto numbers = [this] {
    Strings out;
    rt::db::WorkArea& art = area(6);
    for (art.goTop(); !art.eof(); art.skip(1)) out.push_back(trimmed(art.fieldGet(art.fieldPos("art_lei")).text()));
    return out;
  };
  struct Case {
    const char* what;
    const char* button;
    std::vector<int> answers;  // queued for the boxes
    bool appendHeld;           // another workstation holds the append lock
    Strings after;             // the articles afterwards, in number order
    std::string shown;         // the article shown after the button
    bool numberFocused;
  } cases[] = {
      // One after the other, each on what the one before left.
      {"Löschen, No", "~Löschen", {ui::mb::AnsNo}, false, {"100", "200", "300"}, "200", false},
      // A new article takes no lock until it is stored; left untouched it is nothing.
      {"Neu while another holds the append lock", "~Neu", {}, true, {"100", "200", "300"}, "", true},
      {"Löschen, Yes", "~Löschen", {ui::mb::AnsYes}, false, {"100", "300"}, "100", false},
      {"Neu", "~Neu", {}, false, {"100", "300"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    area(6).ordSetFocus(1);
    // The key is padded to six characters, "200" and three blanks, to match the index key. In the
    // last round "200" has already been deleted, but Neu does not depend on the position.
    area(6).seek(Value(rt::padR(Value("200"), 6)), false);
    std::optional<sv::dialogs::test::LockHolder> other;
    // Held for the whole dialog, F10 included, so opening and leaving an untouched new article has
    // to work without the append lock.
    if (c.appendHeld) other.emplace((data() / "art.dbf").string(), 0);
    for (int a : c.answers) boxes->answer(a);
    std::string shown;
    bool numberFocused = false;
    script({pressingButton(c.button), [&] {
              shown = trimmed(area(6).fieldGet(area(6).fieldPos("art_lei")).text());
              numberFocused = ui::appFocus() == formEntry("art_lei");
              press(key::F10);
            }});
    EXPECT_TRUE(articles());
    // Released before the articles are listed and before the next round works on the table.
    other.reset();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(numberFocused, c.numberFocused);
    EXPECT_EQ(numbers(), c.after);
    // A delete gives its lock back.
    if (std::string(c.button) == "~Löschen") {
      EXPECT_TRUE(area(6).lockList().empty());
    }
    // An answer left over would mean that the expected question never came up, and it would go to
    // the first question of the next round.
    EXPECT_TRUE(boxes->answers.empty());
  }
}

// ---------------------------------------------------------------- series

TEST_F(ArticleTest, ThePickedArticleReplacesFillsOrAppendsASeriesLineAsAnswered) {
  using L = Line;
  struct Case {
    const char* what;
    double freeZeile;  // the fourth line's number (0: a free line)
    int downs;         // from the first line shown
    int answer;        // to the replace question; 0: not asked
    std::vector<L> saved;
  } cases[] = {
      {"a blank line", 4, 3, 0, {{1, "100", "Sarg Eiche", 0}, {2, "LEER", "", 0}, {3, "----", "", 0}, {4, "200", "Urne Stein", 300}}},
      {"a LEER line", 4, 1, 0, {{1, "100", "Sarg Eiche", 0}, {2, "200", "Urne Stein", 300}, {3, "----", "", 0}, {4, "", "", 0}}},
      {"a ---- line", 4, 2, 0, {{1, "100", "Sarg Eiche", 0}, {2, "LEER", "", 0}, {3, "200", "Urne Stein", 300}, {4, "", "", 0}}},
      {"Yes replaces", 4, 0, ui::mb::AnsYes,
       {{1, "200", "Urne Stein", 300}, {2, "LEER", "", 0}, {3, "----", "", 0}, {4, "", "", 0}}},
      {"No fills the free line", 0, 1, ui::mb::AnsNo,
       {{0, "200", "Urne Stein", 300}, {1, "100", "Sarg Eiche", 0}, {2, "LEER", "", 0}, {3, "----", "", 0}}},
      {"No appends without a free line", 4, 0, ui::mb::AnsNo,
       {{1, "100", "Sarg Eiche", 0}, {2, "LEER", "", 0}, {3, "----", "", 0}, {4, "", "", 0}, {0, "200", "Urne Stein", 300}}},
      {"Cancel changes nothing", 4, 0, ui::mb::AnsCancel,
       {{1, "100", "Sarg Eiche", 0}, {2, "LEER", "", 0}, {3, "----", "", 0}, {4, "", "", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptySeries();
    boxes->asked.clear();
    addLine(1, "100", "Sarg Eiche");
    addLine(2, "LEER", "");
    addLine(3, "----", "");
    addLine(c.freeZeile, "", "");
    // Answers are used in the order they are queued: the replace question comes first, the save
    // question on leaving second.
    if (c.answer) boxes->answer(c.answer);
    boxes->answer(ui::mb::AnsYes);  // save on Esc
    // The row must be chosen before the number is typed, because the pick goes to the line that is
    // current in the list.
    std::vector<Step> s{[] { ui::setAppFocus(browse()); }};
    for (int i = 0; i < c.downs; ++i) s.push_back(pressing(key::Down));
    s.push_back(typingInto("oSle", "200"));
    s.push_back(clicking("Artikel nach N~r."));
    s.push_back(pressing(key::Enter));  // the pick
    s.push_back(pressing(key::Esc));
    script(s);
    EXPECT_TRUE(series());
    const Strings question{"Serieneintrag ..."}, none{};
    Strings replaceAsked = asked();
    replaceAsked.pop_back();  // the save question
    EXPECT_EQ(replaceAsked, c.answer ? question : none);
    // A filled free line and an appended one differ by position: the line numbered 0 comes back
    // first when it was there before, and last when the editor appended it.
    EXPECT_EQ(lines(), c.saved);
    expectSeriesIndexSound();
    EXPECT_FALSE(fs::exists(data() / "se8lock.dbf"));
  }
}

// The picked article's prices: primary and twin by the settings, or one edition's own field.
TEST_F(ArticleTest, ThePickedArticlesPricesByEdition) {
  struct Case {
    const char* edition;
    double vk_preu, vk_pr;
  } cases[] = {{"OMBRAX.EXE", 300, 600}, {"TORVANX.EXE", 0, 77}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    rt::sys::setEditionName(Text(c.edition));
    area(6).goTo(2);  // "200"
    ASSERT_TRUE(area(6).rlock());
    // Set for both editions, so the first case shows that 77 is ignored where 300 and 600 are
    // expected, and the second that it goes into vk_pr while vk_preu stays 0.
    area(6).fieldPut(area(6).fieldPos("vk_preis1"), Value(77));
    area(6).commit();
    area(6).unlock();
    emptySeries();
    // A blank line is filled without the replace question, so the save question is the one answer
    // to queue.
    addLine(1, "", "");
    boxes->answer(ui::mb::AnsYes);  // save on Esc
    script({typingInto("oSle", "200"), clicking("Artikel nach N~r."), pressing(key::Enter), pressing(key::Esc)});
    EXPECT_TRUE(series());
    rt::db::AreaGuard guard(61);
    ASSERT_TRUE(rt::db::useArea(true, "", "serie", "serielook", true));
    rt::db::WorkArea& wa = rt::db::areas().current();
    wa.goTop();
    EXPECT_EQ(trimmed(wa.fieldGet(wa.fieldPos("art")).text()), "200");
    EXPECT_EQ(wa.fieldGet(wa.fieldPos("vk_preu")).num(), c.vk_preu);
    EXPECT_EQ(wa.fieldGet(wa.fieldPos("vk_pr")).num(), c.vk_pr);
    wa.close();
  }
}

TEST_F(ArticleTest, EveryWayOutOfTheSeriesEditorSavesOrDiscardsAndLeavesNoWorkFile) {
  using L = Line;
  const std::vector<L> before{{1, "100", "Sarg Eiche", 0}, {2, "200", "Urne Stein", 0}};
  // Stops after the Tab that leaves the number entry; each case adds its own way out below.
  const auto newLine = [] {
    return std::vector<Step>{pressingButton("~Neu"), typing("3"), pressing(key::Tab)};
  };
  const std::vector<L> added{{1, "100", "Sarg Eiche", 0}, {2, "200", "Urne Stein", 0}, {3, "", "", 0}};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<int> answers;
    std::vector<L> saved;
  } cases[] = {
      {"unchanged, Esc and Yes", {pressing(key::Esc)}, {ui::mb::AnsYes}, before},
      {"a new line, Esc and Yes", newLine(), {ui::mb::AnsYes}, added},
      {"a new line, Esc and No", newLine(), {ui::mb::AnsNo}, before},
      {"a new line, Esc and Cancel, then Esc and No", newLine(), {ui::mb::AnsCancel, ui::mb::AnsNo}, before},
      {"a new line, F10", newLine(), {}, added},
      {"a new line, the close button", newLine(), {}, added},
      {"Löschen, then Esc and No", {[] { ui::setAppFocus(browse()); }, pressingButton("~Löschen")}, {ui::mb::AnsYes, ui::mb::AnsNo}, before},
      {"Löschen, then Esc and Yes",
       {[] { ui::setAppFocus(browse()); }, pressingButton("~Löschen")},
       {ui::mb::AnsYes, ui::mb::AnsYes},
       {{2, "200", "Urne Stein", 0}}},
  };
  // These indexes follow the order of the table above, so a row inserted in the middle means
  // renumbering them. The first row already contains its Esc.
  cases[1].steps.push_back(pressing(key::Esc));
  cases[2].steps.push_back(pressing(key::Esc));
  cases[3].steps.push_back(pressing(key::Esc));
  // Cancel keeps the editor open, so this case needs a second Esc, which its second answer then
  // meets.
  cases[3].steps.push_back(pressing(key::Esc));
  cases[4].steps.push_back(pressing(key::F10));
  // Sends the close event to the dialog itself. Like F10 it saves without asking, which is why
  // neither case queues an answer.
  cases[5].steps.push_back([] { ui::postAppEvent(ev::Close, {}, {}, dialog()); });
  cases[6].steps.push_back(pressing(key::Esc));
  cases[7].steps.push_back(pressing(key::Esc));
  const fs::path scratch(sv::cases::scratchDirectory().toUtf8());
  const auto workFiles = [&] {
    Strings out;
    // Both directories are searched, and names are upper-cased first, so a work file is found in
    // either place and in either spelling.
    for (const fs::path& d : {scratch, data()})
      for (const auto& e : fs::directory_iterator(d))
        if (rt::upper(Text::fromUtf8(e.path().filename().string())).bytes().starts_with("SE8")) out.push_back(e.path().string());
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    emptySeries();
    addLine(1, "100", "Sarg Eiche");
    addLine(2, "200", "Urne Stein");
    boxes->asked.clear();
    for (int a : c.answers) boxes->answer(a);
    Strings during;
    // Runs ahead of the case's own steps, while the editor is open and nothing has been changed
    // yet.
    std::vector<Step> s{[&] { during = workFiles(); }};
    for (const Step& step : c.steps) s.push_back(step);
    script(s);
    EXPECT_TRUE(series());
    EXPECT_EQ(during.size(), 3u) << "the copy, its index and the marker while it runs";
    EXPECT_EQ(workFiles(), Strings{});
    EXPECT_TRUE(boxes->answers.empty());
    EXPECT_EQ(lines(), c.saved);
    expectSeriesIndexSound();
    // Area, selection and focus must be as they were before the call, whichever way the editor was
    // left.
    EXPECT_FALSE(area(sv::invoices::kSerieArea).used());
    EXPECT_EQ(rt::db::areas().selected(), 1);
    EXPECT_EQ(ui::appFocus(), callerEntry);
  }
}

// ---------------------------------------------------------------- the printed list

class SeriesPrintTest : public ArticleTest {
 public:
  void SetUp() override {
    ArticleTest::SetUp();
    // dir comes from the base SetUp, so the path can be built only after it. The device is reset
    // once the variable is set, so that printing starts with the new target.
    port = dir / "lpt1.prn";
    ::setenv("SORVANTA_LPT1", port.c_str(), 1);
    rt::sys::resetTextDevice();
  }
  void TearDown() override {
    rt::sys::resetTextDevice();
    ::unsetenv("SORVANTA_LPT1");
    ArticleTest::TearDown();
  }
  fs::path port;
};

TEST_F(SeriesPrintTest, LongSeriesBreakPagesWithTheHeadingAndKeepBothRowsOfALineTogether) {
  struct Case {
    int lines, nBezZeil;
    // A page has room for 56 rows of lines. With one row each, 60 lines give 56 and 4; with two
    // rows each, 28 lines fill a page, giving 28, 28 and 4. An empty series still prints one page
    // with the heading.
    std::vector<int> perPage;  // series lines on each page
  } cases[] = {{0, 1, {0}}, {56, 1, {56}}, {60, 1, {56, 4}}, {60, 2, {28, 28, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, nBezZeil " + std::to_string(c.nBezZeil));
    emptySeries();
    rt::db::areas().select(sv::invoices::kSerieArea);
    // The first argument is false, so the table opens in the area just selected, the one the
    // editor uses for its copy, and SerieDruck prints from there. No index is attached; the lines
    // are appended in number order.
    ASSERT_TRUE(rt::db::useArea(false, "", "serie", "copy", true));
    rt::db::WorkArea& copy = rt::db::areas().current();
    for (int i = 1; i <= c.lines; ++i) {
      copy.append();
      copy.fieldPut(copy.fieldPos("zeile"), Value(i));
      copy.fieldPut(copy.fieldPos("art"), Value(Text("A") + rt::lTrim(rt::str(Value(i), 5, 0))));
      // "erste" and "zweite" mark the two description rows, so the printed text can be counted by
      // row kind further down.
      copy.fieldPut(copy.fieldPos("b1"), Value(Text("erste ") + rt::lTrim(rt::str(Value(i), 5, 0))));
      copy.fieldPut(copy.fieldPos("b2"), Value(Text("zweite ") + rt::lTrim(rt::str(Value(i), 5, 0))));
    }
    copy.commit();
    rt::lang::setVariable("nBezZeil", Value(c.nBezZeil));

    // The port: pages end with a form feed, each opens with the heading, no row past 61.
    fs::remove(port);
    rt::lang::setVariable("cLPT", Value("LPT1"));
    EXPECT_TRUE(sv::invoices::SerieDruck(Value()));
    std::vector<std::string> pages;
    {
      const std::string bytes = fileBytes(port);
      std::size_t from = 0;
      // Only text closed by a form feed becomes a page, so an unfinished last page would be
      // missing from the count and leave from short of the end.
      for (std::size_t ff; (ff = bytes.find('\f', from)) != std::string::npos; from = ff + 1)
        pages.push_back(bytes.substr(from, ff - from));
      EXPECT_EQ(from, bytes.size()) << "the last page ejected";
    }
    // The loop below uses p as an index into perPage, so the test must stop if the counts differ.
    ASSERT_EQ(pages.size(), c.perPage.size());
    int first = 1;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      std::vector<std::string> rows;
      std::istringstream in(pages[p]);
      for (std::string row; std::getline(in, row);) rows.push_back(row.ends_with('\r') ? row.substr(0, row.size() - 1) : row);
      ASSERT_GE(rows.size(), 5u);
      EXPECT_NE(rows[2].find("Liste der Serien-Leistungen:"), std::string::npos);
      // Rows count from 0, so a last row of 61 makes 62 rows.
      EXPECT_LE(rows.size(), 62u);
      int firstRows = 0, secondRows = 0;
      for (const std::string& r : rows) {
        firstRows += r.find("erste ") != std::string::npos;
        secondRows += r.find("zweite ") != std::string::npos;
      }
      EXPECT_EQ(firstRows, c.perPage[p]);
      EXPECT_EQ(secondRows, c.nBezZeil == 2 ? c.perPage[p] : 0);
      if (c.perPage[p] > 0) {
        // The blank after the number keeps "erste 1" from matching "erste 10". On the second page
        // of the 60-line case first is 57, so no line was lost or repeated at the break.
        EXPECT_NE(pages[p].find("erste " + std::to_string(first) + " "), std::string::npos) << "in line order";
      }
      first += c.perPage[p];
    }

    // The printer: a PDF file with as many pages.
    const fs::path pdf = dir / "serie.pdf";
    fs::remove(pdf);
    rt::lang::setVariable("cLPT", Value("LPTA"));
    rt::lang::setVariable("cDruckerName", Value(Text::fromUtf8(pdf.string())));
    // Queued for the message that names the PDF file, which the print call shows before it
    // returns.
    boxes->answer(ui::mb::AnsOk);
    EXPECT_TRUE(sv::invoices::SerieDruck(Value()));
    ASSERT_FALSE(boxes->asked.empty());
    EXPECT_EQ(boxes->asked.back().text.toUtf8(), "Gedruckt in die PDF-Datei:\n" + pdf.string());  // the user is told
    const std::string doc = fileBytes(pdf);
    // The character after Page must not be an s, so "/Type /Pages", the node that groups the
    // pages, is not counted as a page.
    const std::regex page("/Type\\s*/Page[^s]");
    EXPECT_EQ(std::distance(std::sregex_iterator(doc.begin(), doc.end(), page), std::sregex_iterator()),
              static_cast<long>(c.perPage.size()));
    // Has to be closed before the next round, because emptySeries opens serie without sharing.
    copy.close();
  }
}

}  // namespace
}  // namespace svtest
