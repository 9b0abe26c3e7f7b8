#include "controls/xbpgetn.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "rt/ui/menu.h"
#include "rt/value/functions.h"

namespace sv::controls::test {
namespace {

using rt::Args;
using rt::Date;
using rt::Text;
using rt::Value;
using rt::ui::Mark;
using rt::ui::Point;
using rt::ui::Size;
namespace key = rt::ui::key;
namespace ev = rt::ui::ev;

// A controller that records what the field asks of it.
class Controller final : public rt::Object, public GetController {
 public:
  bool preValidate(XbpGet&) override {
    ++pre;
    return enter;
  }
  bool postValidate(XbpGet&) override {
    ++post;
    return leave;
  }
  bool keyboard(int k) override {
    keys.push_back(k);
    return handles;
  }
  bool setHome() const override { return home; }
  void setSetHome(bool on) override { home = on; }

  bool enter = true, leave = true, handles = true, home = true;
  int pre = 0, post = 0;
  std::vector<int> keys;
};

// A field bound to a variable of its own and asking a recording controller.
class Field : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ctl = std::make_shared<Controller>();
  }

  // A field bound to var, created, loaded and focused.
  std::shared_ptr<XbpGet> field(Value initial, const char* picture, int y = 10) {
    var = std::make_shared<Value>(std::move(initial));
    auto f = rt::ui::make<XbpGet>(dlg->drawingArea(), nullptr, Point{10, y}, Size{200, 24});
    f->dataLink = Value(rt::makeBlock([v = var](Args& a) {
      if (a.count() > 0) *v = a[0];
      return *v;
    }));
    if (picture) f->setPicture(Value(picture));
    f->controller = ctl;
    f->create();
    f->setData();
    return f;
  }
  void keys(const std::shared_ptr<XbpGet>& f, const std::vector<int>& codes) {
    for (int k : codes) rt::ui::postAppEvent(ev::Keyboard, Value(k), {}, f);
    drain();
  }

  std::shared_ptr<Controller> ctl;
  std::shared_ptr<Value> var;
};

// Key notation of the case table: characters are typed; {X} names a key.
std::vector<int> parseKeys(const std::string& s) {
  static const std::pair<const char*, int> named[] = {
      {"L", key::Left},       {"R", key::Right},           {"H", key::Home},
      {"E", key::End},        {"SR", key::Shift + key::Right}, {"SL", key::Shift + key::Left},
      {"SE", key::Shift + key::End}, {"SH", key::Shift + key::Home}, {"INS", key::Insert},
      {"DEL", key::Delete},   {"BS", key::Backspace},      {"ESC", key::Esc},
      {"^U", 21},             {"^T", 20},                  {"^Y", 25},
      {"^BS", key::CtrlBackspace}, {"^L", key::Ctrl + key::Left}, {"^R", key::Ctrl + key::Right},
      {"TAB", key::Tab},      {"SDEL", key::Shift + key::Delete}, {"^INS", key::Ctrl + key::Insert},
      {"SINS", key::Shift + key::Insert}};
  std::vector<int> out;
  Text t = Text::fromUtf8(s);
  const std::string& b = t.bytes();
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '{') {
      out.push_back(static_cast<unsigned char>(b[i]));
      continue;
    }
    auto close = b.find('}', i);
    std::string name = b.substr(i + 1, close - i - 1);
    i = close;
    bool found = false;
    for (auto& [n, code] : named)
      if (name == n) {
        out.push_back(code);
        found = true;
      }
    if (!found) ADD_FAILURE() << "unknown key " << name;
  }
  return out;
}

struct Case {
  const char* name;
  const char* picture;
  Value initial;
  bool insertMode;
  const char* keys;
  const char* text;  // edit text, UTF-8
  Mark mark;
  int pos;
  Value value;
  bool changed;
  int bufferLength;
};

class FieldKeys : public Field, public ::testing::WithParamInterface<Case> {};

TEST_P(FieldKeys, KeysGiveTextMarkPosValueAndChanged) {
  const Case& c = GetParam();
  rt::sys::set(rt::sys::Setting::Insert, Value(c.insertMode));
  auto f = field(c.initial, c.picture);
  focus(f);
  keys(f, parseKeys(c.keys));
  EXPECT_EQ(f->editBuffer().text().toUtf8(), c.text);
  EXPECT_EQ(f->queryMarked(), c.mark) << f->queryMarked().start << "," << f->queryMarked().end;
  EXPECT_EQ(f->engine->pos(), c.pos);
  EXPECT_TRUE(f->value.exactlyEquals(c.value)) << f->value.debugString();
  EXPECT_EQ(f->changed, c.changed);
  EXPECT_EQ(f->bufferLength, c.bufferLength);
  // Nothing reaches the bound variable before getData.
  EXPECT_TRUE(var->exactlyEquals(c.initial));
}

const bool INS = true, OVR = false;

INSTANTIATE_TEST_SUITE_P(
    Marking, FieldKeys,
    ::testing::Values(
        Case{"overstrike_start", "", "Müller    ", OVR, "", "Müller    ", {1, 2}, 1, "Müller    ",
             false, 10},
        Case{"insert_start", "", "Müller    ", INS, "", "Müller    ", {1, 1}, 1, "Müller    ",
             false, 10},
        Case{"overstrike_shift_right", "", "Müller    ", OVR, "{R}{R}{R}{R}{SR}", "Müller    ",
             {5, 7}, 6, "Müller    ", false, 10},
        Case{"overstrike_shift_left", "", "Müller    ", OVR, "{R}{R}{R}{R}{SL}", "Müller    ",
             {6, 4}, 4, "Müller    ", false, 10},
        Case{"insert_shift_right", "", "Müller    ", INS, "{R}{R}{R}{R}{SR}", "Müller    ",
             {5, 6}, 5, "Müller    ", false, 10},
        Case{"insert_shift_left", "", "Müller    ", INS, "{R}{R}{R}{R}{SL}", "Müller    ",
             {5, 4}, 4, "Müller    ", false, 10},
        Case{"shift_right_stops_at_end", "", "abc", INS, "{E}{SR}{SR}", "abc", {4, 4}, 3, "abc",
             false, 3},
        Case{"shift_end", "", "Müller    ", OVR, "{R}{SE}", "Müller    ", {2, 11}, 10,
             "Müller    ", false, 10},
        Case{"shift_home_from_block", "", "Müller    ", OVR, "{R}{R}{SH}", "Müller    ", {4, 1},
             1, "Müller    ", false, 10},
        Case{"typing_replaces_marked_span", "", "Müller    ", INS, "{R}{SR}{SR}{SR}x",
             "Mxer      ", {3, 3}, 3, "Mxer      ", true, 10},
        Case{"overstrike_replaces_marked_span", "", "Müller    ", OVR, "{R}{SR}{SR}x",
             "Mxer      ", {3, 4}, 3, "Mxer      ", true, 10}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Editing, FieldKeys,
    ::testing::Values(
        Case{"delete_insert_mode", "", "abcdef", INS, "{R}{DEL}", "acdef ", {2, 2}, 2, "acdef ",
             true, 6},
        Case{"delete_overstrike", "", "abcdef", OVR, "{R}{DEL}", "acdef ", {2, 3}, 2, "acdef ",
             true, 6},
        Case{"backspace", "", "abcdef", INS, "{R}{R}{BS}", "acdef ", {2, 2}, 2, "acdef ", true, 6},
        Case{"right_at_end_insert", "", "abc", INS, "{R}{R}{R}{R}", "abc", {4, 4}, 4, "abc", false,
             3},
        Case{"right_at_end_overstrike", "", "abc", OVR, "{R}{R}{R}", "abc", {4, 4}, 4, "abc",
             false, 3},
        Case{"typing_at_the_end", "", "ab", OVR, "xyz", "xy", {3, 3}, 3, "xy", true, 2},
        // End goes past the text, so what is typed next is added to it, not over its last letter.
        Case{"end_then_typing_overstrike", "", "Meier     ", OVR, "{E}x", "Meierx    ", {7, 8}, 7,
             "Meierx    ", true, 10},
        Case{"end_then_typing_insert", "", "Meier     ", INS, "{E}x", "Meierx    ", {7, 7}, 7,
             "Meierx    ", true, 10},
        Case{"end_in_an_empty_field_insert", "", "     ", INS, "{E}x", "x    ", {2, 2}, 2, "x    ",
             true, 5},
        Case{"ctrl_u_undoes", "", "abc", OVR, "xy{^U}", "abc", {1, 2}, 1, "abc", false, 3},
        Case{"esc_undoes_away_from_start", "", "abc", OVR, "x{ESC}", "abc", {1, 2}, 1, "abc",
             false, 3},
        Case{"ctrl_t_word_right", "", "foo bar baz", OVR, "{^T}", "bar baz    ", {1, 2}, 1,
             "bar baz    ", true, 11},
        Case{"ctrl_y_to_end", "", "foo bar", OVR, "{R}{R}{^Y}", "fo     ", {3, 4}, 3, "fo     ", true,
             7},
        Case{"ctrl_backspace_word_left", "", "foo bar", INS, "{E}{^BS}", "foo    ", {5, 5}, 5,
             "foo    ", true, 7},
        Case{"ctrl_left_word", "", "foo bar baz", INS, "{E}{^L}", "foo bar baz", {9, 9}, 9,
             "foo bar baz", false, 11},
        Case{"ctrl_right_word", "", "foo bar baz", OVR, "{^R}", "foo bar baz", {5, 6}, 5,
             "foo bar baz", false, 11},
        Case{"insert_key_switches_mode", "", "abc ", OVR, "{INS}x", "xabc", {2, 2}, 2, "xabc",
             true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Numbers, FieldKeys,
    ::testing::Values(
        Case{"comma_jumps_to_decimals", "99,999.99", 1234.5, OVR, "7,5", "     7,50", {9, 10}, 9,
             7.5, true, 9},
        Case{"point_jumps_too", "99,999.99", 1234.5, OVR, "7.5", "     7,50", {9, 10}, 9, 7.5,
             true, 9},
        Case{"end_tidies_first", "999.99", 12.5, INS, "{E}", " 12,50", {7, 7}, 7, 12.5, false, 6},
        Case{"uhr_picture", "99.99 Uhr", 8.3, OVR, "9,1", " 9,10 Uhr", {5, 6}, 5, 9.1, true, 9},
        Case{"letter_refused", "999", 12, OVR, "x", " 12", {1, 2}, 1, 12, false, 3},
        Case{"comma_first_empties_the_number", "999.99", 12.5, OVR, ",3", "  0,30", {6, 7}, 6,
             0.3, true, 6},
        Case{"comma_after_a_move_keeps_it", "999.99", 12.5, OVR, "{R}{L},3", " 12,30", {6, 7}, 6,
             12.3, true, 6},
        Case{"logical_right_stays", "", true, OVR, "{R}{R}", "T", {1, 2}, 1, true, false, 1},
        Case{"logical_typed", "Y", false, OVR, "j", "J", {1, 2}, 1, true, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Field, AnAmountRefusesWhatItCannotTakeWithATone) {
  struct Typed {
    const char* picture;
    const char* keys;
    const char* text;
    double value;
    std::size_t tones;
    const char* said;  // the boxes shown, each followed by "|"
  };
  // A digit past the whole places gives the amount back (25,00), says the field's largest value in a
  // box instead of the tone, and refuses the rest of the typing with the tone.
  const Typed cases[] = {
      {"@E 999,999.99", "1234567", "     25,00", 25, 0, "Die Zahl passt nicht in das Feld: höchstens 999.999,99.|"},
      {"@E 999,999.99", "12345678,9", "     25,00", 25, 3, "Die Zahl passt nicht in das Feld: höchstens 999.999,99.|"},
      {"@E 99,999.99", "100000", "    25,00", 25, 0, "Die Zahl passt nicht in das Feld: höchstens 99.999,99.|"},
      {"999", "1234", " 25", 25, 0, "Die Zahl passt nicht in das Feld: höchstens 999.|"},
      {"@E 9,999.99", "-10.000", "   25,00", 25, 0, "Die Zahl passt nicht in das Feld: mindestens -999,99.|"},
      {"999.99", "1x", "1  ,", 1, 1, ""},
      {"@E 999,999.99", "123456,78", "123.456,78", 123456.78, 0, ""},
      {"@E 999,999.99", "3.500,50", "  3.500,50", 3500.5, 0, ""},
      {"@E 999,999.99", "3.50,1", "      3,50", 3.5, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " typed " + c.keys);
    rt::ui::clearTones();
    boxes->asked.clear();
    boxes->answers.clear();
    for (int i = 0; i < 4; ++i) boxes->answer(rt::ui::mb::AnsOk);
    auto f = field(Value::number(25, 10, 2), c.picture);
    focus(f);
    keys(f, parseKeys(c.keys));
    EXPECT_EQ(f->editBuffer().text().toUtf8(), c.text);
    EXPECT_DOUBLE_EQ(f->value.num(), c.value);
    EXPECT_EQ(rt::ui::tones().size(), c.tones);
    std::string said;
    for (const auto& b : boxes->asked) said += b.text.toUtf8() + "|";
    EXPECT_EQ(said, c.said);
    f->destroy();
  }
}

TEST_F(Field, ATextRefusesWhatItCannotTakeWithATone) {
  struct Typed {
    const char* value;
    const char* picture;
    bool insertMode;
    const char* keys;
    const char* text;
    std::size_t tones;
  };
  const Typed cases[] = {
      {"C", "", OVR, "{H}XY", "X", 1},        // a row kind typed into its one place
      {"abc", "", OVR, "{H}wxyz", "wxy", 1},  // past the end
      {"ab ", "", INS, "{H}xy", "xab", 1},    // inserting into a full field
      {"abc", "", OVR, "{H}xy", "xyc", 0},
      {"12", "99", OVR, "{H}a", "12", 1},     // a letter the picture refuses
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " typed " + c.keys);
    rt::sys::set(rt::sys::Setting::Insert, Value(c.insertMode));
    rt::ui::clearTones();
    auto f = field(Value(Text(c.value)), c.picture);
    focus(f);
    keys(f, parseKeys(c.keys));
    EXPECT_EQ(f->editBuffer().text().toUtf8(), c.text);
    EXPECT_EQ(rt::ui::tones().size(), c.tones);
    f->destroy();
  }
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
}

TEST_F(Field, CreateTakesBufferLengthFromTheFormattedValue) {
  auto f = field(Value::number(12.5, 10, 2), "9,999,999.99");
  EXPECT_EQ(f->bufferLength, 12);
  EXPECT_TRUE(f->original.exactlyEquals(Value(12.5)));
  EXPECT_TRUE(f->vorigerWert.exactlyEquals(Value(12.5)));
  EXPECT_EQ(f->editBuffer().text().toUtf8(), "       12,50");
  EXPECT_FALSE(f->engine->hasFocus());
  // A picture assigned later changes the formatting, not the length.
  f->setPicture(Value("999.99"));
  EXPECT_EQ(f->bufferLength, 12);
  f->setPicture(Value(5));  // not a text: nothing changes
  EXPECT_EQ(f->picture().text(), Text("999.99"));
  f->undo();
  EXPECT_EQ(f->editBuffer().text().toUtf8(), " 12,50");
}

TEST_F(Field, EscAtTheStartGoesToTheController) {
  auto f = field("abc", "");
  focus(f);
  keys(f, {'x', key::Esc, key::Esc});
  EXPECT_EQ(ctl->keys, (std::vector<int>{key::Esc}));  // the first Esc undid and went home
  EXPECT_EQ(f->editBuffer().text(), Text("abc"));
}

TEST_F(Field, UnusedKeysGoToTheControllerAndThenToTheEntry) {
  auto f = field("abc", "");
  focus(f);
  int slotKeys = 0;
  f->setSlot("keyboard", Value(rt::makeBlock([&](Args&) {
               ++slotKeys;
               return Value();
             })));
  keys(f, {'x', key::Ctrl + key::Right});
  EXPECT_EQ(slotKeys, 0);  // keys the field uses itself
  ctl->handles = false;
  keys(f, {key::Up, 3, 22, 24, key::F5});  // Ctrl+C, Ctrl+V, Ctrl+X are no keys of the field
  EXPECT_EQ(ctl->keys, (std::vector<int>{key::Up, 3, 22, 24, key::F5}));
  EXPECT_EQ(slotKeys, 5);  // the entry's own handling, with its keyboard slot
  // Not editable: only moving, marking, copying, the mode and undo stay with the field.
  ctl->keys.clear();
  f->setEditable(false);
  keys(f, {key::Right, 'z', key::Backspace, key::Delete});
  EXPECT_EQ(ctl->keys, (std::vector<int>{'z', key::Backspace, key::Delete}));
  EXPECT_EQ(f->editBuffer().text(), Text("xbc"));
  EXPECT_EQ(f->engine->pos(), 4);  // Ctrl+Right went behind the text; Right stays there
}

TEST_F(Field, KeysWithoutFocusGoToTheController) {
  auto f = field("abc", "");
  f->keyboard('x');
  EXPECT_EQ(ctl->keys, (std::vector<int>{'x'}));
  EXPECT_EQ(f->editBuffer().text(), Text("abc"));
}

TEST_F(Field, TypedKeysTravelThroughTheQueue) {
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
  auto f = field("     ", "@!");
  focus(f);
  auto* edit = static_cast<QLineEdit*>(f->widget());
  QTest::keyClicks(edit, "gr");
  drain();
  EXPECT_EQ(f->editBuffer().text(), Text("GR   "));
  EXPECT_EQ(f->value.text(), Text("GR   "));
  EXPECT_TRUE(f->changed);
}

TEST_F(Field, FocusAsksTheControllerAndLeavingValidates) {
  auto f = field("abc", "");
  auto g = field(Value::number(5, 5, 2), "99.99", 50);
  int slotRuns = 0;
  f->setSlot("setInputFocus", Value(rt::makeBlock([&](Args&) {
               ++slotRuns;
               return Value();
             })));
  ctl->enter = false;
  focus(f);
  EXPECT_EQ(ctl->pre, 1);
  EXPECT_EQ(slotRuns, 0);  // refused: the slot does not run, but the engine edits
  EXPECT_TRUE(f->engine->hasFocus());
  ctl->enter = true;
  focus(g);
  keys(g, {'7'});
  EXPECT_EQ(g->editBuffer().text().toUtf8(), "7 ,");
  ctl->leave = false;
  focus(f);
  // Refused: the field keeps its editing state with all its text marked.
  EXPECT_TRUE(g->engine->hasFocus());
  EXPECT_EQ(g->queryMarked(), (Mark{1, 4}));
  ctl->leave = true;
  g->killInputFocus();  // the controller tries again
  EXPECT_FALSE(g->engine->hasFocus());
  // The number was tidied on leaving, and its changed flag kept.
  EXPECT_EQ(g->editBuffer().text().toUtf8(), " 7,00");
  EXPECT_TRUE(g->changed);
  EXPECT_TRUE(var->exactlyEquals(Value(5)));  // the controller decides about writing
}

// The overwrite cursor is a one-character mark; a field the focus left keeps none drawn, also
// where the platform tells the entry nothing (a window it does not count as active, as on a
// display without a window manager).
TEST_F(Field, AFieldLeftShowsNoMark) {
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
  auto f = field("abc", "");
  auto g = field("xyz", "", 50);
  focus(f);
  keys(f, {'q'});
  ASSERT_EQ(f->queryMarked(), (Mark{2, 3})) << "the overwrite cursor while the user is in it";
  QApplication::setActiveWindow(nullptr);
  focus(g);
  const Mark left = f->queryMarked();
  EXPECT_EQ(left.start, left.end) << "a mark stays drawn in the field left";
  EXPECT_EQ(f->editBuffer().text(), Text("qbc"));
}

TEST_F(Field, IgnoringKillFocusNeitherValidatesNorTidies) {
  auto f = field("abc", "");
  auto g = field(Value::number(5, 5, 2), "99.99", 50);
  g->lIgnoreKillFocus = true;
  focus(g);
  keys(g, {'7'});
  ctl->leave = false;
  focus(f);
  EXPECT_EQ(ctl->post, 0);
  EXPECT_FALSE(g->engine->hasFocus());
  EXPECT_EQ(g->editBuffer().text().toUtf8(), "7 ,");
}

TEST_F(Field, SetDataGetDataAndUndo) {
  auto f = field("abc", "");
  f->setData(Value("xyz"));
  EXPECT_EQ(f->editBuffer().text(), Text("xyz"));
  EXPECT_TRUE(f->original.exactlyEquals(Value("xyz")));
  EXPECT_TRUE(var->exactlyEquals(Value("abc")));  // setData never writes
  f->setData(Value{});
  EXPECT_TRUE(f->value.isNil());
  f->setData();  // from the link again
  EXPECT_TRUE(f->value.exactlyEquals(Value("abc")));

  focus(f);
  keys(f, {'q'});
  EXPECT_TRUE(f->getData(false).exactlyEquals(Value("qbc")));
  EXPECT_TRUE(var->exactlyEquals(Value("qbc")));
  EXPECT_TRUE(f->changed);  // getData(.F.) keeps original and changed
  f->undo();
  EXPECT_EQ(f->editBuffer().text(), Text("abc"));
  EXPECT_FALSE(f->changed);
  keys(f, {'r'});
  f->getData();
  EXPECT_TRUE(f->original.exactlyEquals(Value("rbc")));
  EXPECT_FALSE(f->changed);
}

TEST_F(Field, PostValidateWritesOnlyAChangedValue) {
  auto f = field("abc", "");
  focus(f);
  *var = Value("other");  // another workstation saved meanwhile
  EXPECT_TRUE(f->postValidate());
  EXPECT_TRUE(var->exactlyEquals(Value("other")));
  keys(f, {'x'});
  int blockRuns = 0;
  f->postBlock = Value(rt::makeBlock([&](Args& a) {
    ++blockRuns;
    EXPECT_EQ(a[0].object().get(), f.get());
    return Value(false);
  }));
  EXPECT_FALSE(f->postValidate());
  EXPECT_EQ(blockRuns, 1);
  EXPECT_TRUE(var->exactlyEquals(Value("xbc")));  // written before the block answered
  EXPECT_EQ(f->engine->pos(), 1);
}

TEST_F(Field, ADateThatIsNoDateIsRefusedAndKeptForCorrection) {
  auto f = field(rt::dateFromYmd(2024, 5, 12), "DD.MM.YYYY");
  focus(f);
  keys(f, {'3', '1', '0', '2'});
  EXPECT_EQ(f->editBuffer().text().toUtf8(), "31.02.2024");
  EXPECT_TRUE(f->badEntry());
  boxes->answer(rt::ui::mb::AnsOk);
  EXPECT_FALSE(f->postValidate());
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text, Text("Das Datum 31.02.2024 gibt es nicht. Bitte berichtigen."));
  EXPECT_EQ(f->editBuffer().text().toUtf8(), "31.02.2024");
  EXPECT_EQ(f->engine->pos(), 1);
  EXPECT_TRUE(var->exactlyEquals(Value(rt::dateFromYmd(2024, 5, 12))));
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
  keys(f, {'2', '8'});
  EXPECT_TRUE(f->postValidate());
  EXPECT_TRUE(var->exactlyEquals(Value(rt::dateFromYmd(2024, 2, 28))));
  // Without focus: a date emptied since loading is bad, one empty from the start is not.
  auto e = field(Date{}, "DD.MM.YYYY", 50);
  EXPECT_FALSE(e->badEntry());
  f->killInputFocus();
  f->value = Value(Date{});
  EXPECT_TRUE(f->badEntry());
}

TEST_F(Field, HomeKeepsTheClearFlagAndShowsTheCursor) {
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
  auto f = field(12, "999");
  focus(f);
  EXPECT_TRUE(f->engine->clear());
  f->home();
  EXPECT_TRUE(f->engine->clear());
  EXPECT_EQ(f->queryMarked(), (Mark{1, 2}));
  EXPECT_TRUE(f->clear());
  EXPECT_EQ(f->editBuffer().text(), Text(""));
}


// ---------------------------------------------------------------- clipboard and context menu

TEST_F(Field, PasteKeepsAsManyCharactersAsTheSpanOrAllAtACaret) {
  rt::sys::set(rt::sys::Setting::Insert, Value(true));
  auto f = field("Grabstein      ", "");
  focus(f);
  rt::ui::clipboard::setText(Text("Urnen!"));
  f->setMarked({1, 4});  // "Gra"
  keys(f, {key::Shift + key::Insert});
  EXPECT_EQ(f->editBuffer().text(), Text("Urnbstein      "));
  EXPECT_EQ(f->engine->pos(), 4);
  f->setMarked({4, 4});
  keys(f, {key::Shift + key::Insert});
  EXPECT_EQ(f->editBuffer().text(), Text("UrnUrnen!bstein"));
  EXPECT_TRUE(f->changed);
  EXPECT_TRUE(f->value.exactlyEquals(Value("UrnUrnen!bstein")));
  // A full field takes nothing more: what it holds is not pushed out.
  keys(f, {key::Shift + key::Insert});
  EXPECT_EQ(f->editBuffer().text(), Text("UrnUrnen!bstein"));
}

TEST_F(Field, PasteDropsControlCharactersAndRefusesForeignOnes) {
  rt::sys::set(rt::sys::Setting::Insert, Value(true));
  auto f = field("      ", "");
  focus(f);
  rt::ui::clipboard::setText(Text::fromUtf8("a\tb\r\nc"));
  keys(f, {key::Shift + key::Insert});
  EXPECT_EQ(f->editBuffer().text(), Text("abc   "));
  EXPECT_TRUE(rt::ui::tones().empty());
  // A character code page 850 lacks is left out, with a tone.
  QApplication::clipboard()->setText(QString::fromUtf8("x\u4e2dy"));
  keys(f, {key::Shift + key::Insert});
  EXPECT_EQ(f->editBuffer().text(), Text("abcxy "));
  ASSERT_EQ(rt::ui::tones().size(), 1u);
}

TEST_F(Field, PasteFromAnEmptyClipboardOnlySoundsATone) {
  auto f = field("abc", "");
  focus(f);
  rt::ui::clipboard::clear();
  EXPECT_FALSE(f->pasteMarked());
  ASSERT_EQ(rt::ui::tones().size(), 1u);
  EXPECT_EQ(rt::ui::tones()[0].frequency, 1000);
  EXPECT_EQ(f->editBuffer().text(), Text("abc"));
  EXPECT_FALSE(f->changed);
}

TEST_F(Field, CutCopyAndDeleteMarkedText) {
  rt::sys::set(rt::sys::Setting::Insert, Value(true));
  auto f = field("Sarg  ", "");
  focus(f);
  f->setMarked({1, 3});
  keys(f, {key::Ctrl + key::Insert});
  EXPECT_EQ(rt::ui::clipboard::text(), Text("Sa"));
  EXPECT_EQ(f->queryMarked(), (Mark{1, 3}));  // copying keeps the mark
  keys(f, {key::Shift + key::Delete});
  EXPECT_EQ(f->editBuffer().text(), Text("rg    "));
  EXPECT_FALSE(f->deleteMarked());  // nothing marked now
  f->setMarked({3, 1});
  EXPECT_TRUE(f->deleteMarked());
  f->synchronize();
  EXPECT_EQ(f->editBuffer().text(), Text("      "));
}

TEST_F(Field, MenuItemsAreEnabledByTheFieldsState) {
  rt::sys::set(rt::sys::Setting::Insert, Value(true));
  rt::ui::clipboard::clear();
  auto f = field("abc ", "");
  focus(f);
  rt::ui::Menu& menu = XbpGet::contextMenu();
  EXPECT_EQ(menu.title, Text("XbpGet Popup"));
  ASSERT_EQ(menu.numItems(), 9);
  EXPECT_EQ(menu.itemCaption(1), Text("~Prüfen"));
  EXPECT_EQ(menu.itemCaption(9), Text("Alles ~markieren"));
  auto enabled = [&] {
    std::string e;
    for (int i = 1; i <= 9; ++i) e += menu.isItemEnabled(i) ? '+' : '-';
    return e;
  };
  XbpGet::enableMenuItems(*f);
  EXPECT_EQ(enabled(), "--+----++");  // nothing marked, unchanged, empty clipboard, no check
  keys(f, {'x'});
  f->setMarked({1, 5});  // the whole text
  rt::ui::clipboard::setText(Text("z"));
  f->postBlock = Value(rt::makeBlock([](Args&) { return Value(true); }));
  XbpGet::enableMenuItems(*f);
  EXPECT_EQ(enabled(), "++++++++-");
  auto d = field(Date{}, "DD.MM.YYYY", 50);
  XbpGet::enableMenuItems(*d);
  EXPECT_TRUE(menu.isItemEnabled(1));  // a date can always be checked
}

TEST_F(Field, RightClickFocusesFirstAndThenOpensTheMenu) {
  auto f = field("abc", "");
  auto g = field("xyz", "", 50);
  focus(f);
  rt::ui::postAppEvent(ev::RbDown, rt::ui::toValue(Point{5, 5}), {}, g);
  rt::ui::postAppEvent(ev::RbUp, rt::ui::toValue(Point{5, 5}), {}, g);
  drain();
  EXPECT_EQ(rt::ui::appFocus(), g);
  rt::ui::Menu& menu = XbpGet::contextMenu();
  EXPECT_FALSE(menu.isOpen());
  rt::ui::postAppEvent(ev::RbUp, rt::ui::toValue(Point{5, 5}), {}, g);
  drain();
  EXPECT_TRUE(menu.isOpen());
  EXPECT_EQ(menu.poppedUpOver(), g);
  // "Alles markieren" through the menu's event.
  EXPECT_TRUE(menu.select(9));
  drain();
  EXPECT_EQ(g->queryMarked(), (Mark{1, 4}));
}

// With the real mouse too (through the window, as the window system delivers it): a right click
// on a field without the focus only focuses it, the next right click opens the menu, and Esc
// closes only the menu.
TEST_F(Field, TheRealMouseRightClickFocusesFirstAndThenOpensTheMenu) {
  auto f = field("abc", "");
  auto g = field("xyz", "", 50);
  focus(f);
  QWidget* top = g->widget()->window();
  const QPoint at = g->widget()->mapTo(top, QPoint(5, 5));
  rt::ui::Menu& menu = XbpGet::contextMenu();
  QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
  drain();
  EXPECT_EQ(rt::ui::appFocus(), g);
  EXPECT_FALSE(menu.isOpen());
  QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at, 600);
  drain();
  EXPECT_TRUE(menu.isOpen());
  EXPECT_EQ(menu.poppedUpOver(), g);
  QTest::keyClick(menu.widget()->windowHandle(), Qt::Key_Escape);
  drain();
  EXPECT_FALSE(menu.isOpen());
  EXPECT_EQ(rt::ui::appFocus(), g);
  EXPECT_EQ(rt::ui::pendingAppEvents(), 0u);
}

TEST_F(Field, MenuCheckOfABadDateSaysItOnce) {
  auto f = field(rt::dateFromYmd(2024, 5, 12), "DD.MM.YYYY");
  focus(f);
  keys(f, {'3', '1', '0', '2'});
  boxes->answer(rt::ui::mb::AnsOk);
  f->itemSelected(1);
  // The impossible date says so in German once, not again as the menu's general word.
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text, Text("Das Datum 31.02.2024 gibt es nicht. Bitte berichtigen."));
  EXPECT_EQ(f->editBuffer().text().toUtf8(), "31.02.2024");  // kept for correction
  drain();
  EXPECT_EQ(rt::ui::appFocus(), f);
}

// A value the field's own check refuses (a key another record has): the menu's word, in German.
TEST_F(Field, TheMenuCheckOfARefusedValueSaysSoInGerman) {
  auto f = field(Value("     "), "");
  f->postBlock = Value(rt::makeBlock([](Args&) { return Value(false); }));
  focus(f);
  keys(f, {'A', 'Z'});
  boxes->answer(rt::ui::mb::AnsOk);
  f->itemSelected(1);
  ASSERT_EQ(boxes->asked.size(), 1u);
  EXPECT_EQ(boxes->asked[0].text, Text::fromUtf8("Die Eingabe wird nicht angenommen. Bitte berichtigen."));
  drain();
  EXPECT_EQ(rt::ui::appFocus(), f);
}

// A controller known only by its members and methods, as a program text would see it.
class NamedController final : public rt::Object {
 public:
  static const rt::ClassInfo& info() {
    static rt::ClassInfo* c = [] {
      auto* i = new rt::ClassInfo("TestController", &rt::Object::staticClassInfo());
      using C = NamedController;
      i->field<C>("aControls", &C::aControls)
          .field<C>("nCurrent", &C::nCurrent)
          .field<C>("thisXbp", &C::thisXbp)
          .field<C>("lastXbp", &C::lastXbp)
          .field<C>("setHome", &C::setHome);
      i->method<C>("preValidate", [](C&, Args&) { return true; });
      i->method<C>("postValidate", [](C&, Args&) { return true; });
      i->method<C>("keyboard", [](C& c, Args& a) {
        c.keys.push_back(static_cast<int>(a[0].num()));
        return true;
      });
      return i;
    }();
    return *c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
  Value aControls, nCurrent = Value(1), thisXbp, lastXbp, setHome = Value(false);
  std::vector<int> keys;
};

TEST_F(Field, AClickMakesTheFieldTheControllersCurrentOne) {
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
  auto named = std::make_shared<NamedController>();
  auto f = field("abcdef", "");
  auto g = field("uvwxyz", "", 50);
  f->controller = named;
  g->controller = named;
  named->aControls = Value::array({Value(rt::ObjectPtr(f)), Value(rt::ObjectPtr(g))});
  focus(g);
  g->setMarked({4, 4});  // where the click put the caret
  rt::ui::postAppEvent(ev::LbUp, rt::ui::toValue(Point{40, 5}), {}, g);
  drain();
  EXPECT_EQ(named->nCurrent.num(), 2);
  EXPECT_EQ(named->thisXbp.object(), g);
  EXPECT_EQ(named->lastXbp.object(), g);
  // home ran for the newly current field, then the caret went to the click: a block in overstrike.
  EXPECT_EQ(g->engine->pos(), 1);
  keys(g, {key::F5});
  EXPECT_EQ(named->keys, (std::vector<int>{key::F5}));
  g->setMarked({3, 3});
  rt::ui::postAppEvent(ev::LbUp, rt::ui::toValue(Point{30, 5}), {}, g);
  drain();
  EXPECT_EQ(g->engine->pos(), 3);
  EXPECT_EQ(g->queryMarked(), (Mark{3, 4}));
}

TEST_F(Field, AClickIntoTheBlanksAfterTheTextPutsTheCaretRightAfterIt) {
  rt::sys::set(rt::sys::Setting::Insert, Value(false));
  auto f = field(Value("Ab        "), "");
  focus(f);
  struct Click {
    int at, caret;
  };
  for (const Click& c : {Click{9, 3}, Click{4, 3}, Click{3, 3}, Click{2, 2}}) {
    f->setMarked({c.at, c.at});  // where the click put the caret
    rt::ui::postAppEvent(ev::LbUp, rt::ui::toValue(Point{40, 5}), {}, f);
    drain();
    EXPECT_EQ(f->engine->pos(), c.caret) << "click at " << c.at;
  }
  // The last column: every letter typed after it is kept.
  f->setMarked({10, 10});
  rt::ui::postAppEvent(ev::LbUp, rt::ui::toValue(Point{190, 5}), {}, f);
  drain();
  keys(f, {'c', 'd', 'e', 'f'});
  EXPECT_EQ(f->editBuffer().text(), Text("Abcdef    "));
}


// ---------------------------------------------------------------- writing back under a lock

// Asks another process whether record n of a DBF file is locked (the byte of the record lock).
bool lockedElsewhere(const std::string& path, std::uint32_t recno) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1000000000 + static_cast<off_t>(recno);
    fl.l_len = 1;
    ::_exit(fd < 0 ? 2 : ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 1 : 0);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) != 2);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// A data link to field NAME of work area 2 that looks, while it stores, whether the record is
// locked as seen from another workstation.
class ProbingLink final : public rt::Block {
 public:
  explicit ProbingLink(std::string path) : path_(std::move(path)), ref_(rt::lang::fieldRef(2, "NAME")) {}
  Value call(Args& a) override {
    if (a.count() == 0) return ref_->get();
    lockedWhileStoring = lockedElsewhere(path_, rt::db::areas().area(2).recNo());
    ref_->set(a[0]);
    return a[0];
  }
  int recordArea() const override { return ref_->recordArea(); }
  bool lockedWhileStoring = false;

 private:
  std::string path_;
  rt::RefPtr ref_;
};

class FieldDb : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    useDataDirectory();
    rt::db::createTable("kunden", rt::db::Layout({{"NAME", 'C', 10, 0}}));
    rt::db::createTable("andere", rt::db::Layout({{"X", 'C', 1, 0}}));
    rt::db::areas().select(2);
    rt::db::useArea(false, "", "kunden", "", true);
    for (const char* n : {"Abel", "Berg"}) {
      rt::db::areas().current().append();
      rt::db::areas().current().fieldPut(1, Value(n));
    }
    rt::db::areas().current().unlock();
    rt::db::areas().current().goTo(2);
    rt::db::areas().select(1);
    rt::db::useArea(false, "", "andere", "", true);
    rt::db::areas().current().append();
    rt::db::areas().current().unlock();
    // The table functions' record lock: here without the message, counting its calls.
    rt::lang::registerFunction("Satzsp", [this](Args&) {
      ++satzsp;
      selectedAtSatzsp = rt::db::areas().selected();
      return Value(rt::db::areas().current().rlock(std::nullopt, true));
    });
  }
  int satzsp = 0, selectedAtSatzsp = 0;
};

TEST_F(FieldDb, GetDataLocksTheRecordOfTheLinksOwnAreaInSharedUse) {
  auto f = field("", "");
  auto link = std::make_shared<ProbingLink>(dir + "/kunden.dbf");
  f->dataLink = Value(rt::BlockPtr(link));
  f->setData();
  EXPECT_EQ(f->editBuffer().text(), Text("Berg      "));
  focus(f);
  keys(f, {'M', 'e', 'i', 'e', 'r'});
  EXPECT_TRUE(f->getData().exactlyEquals(Value("Meier     ")));
  EXPECT_EQ(satzsp, 1);
  EXPECT_EQ(selectedAtSatzsp, 2);  // the link's area, not the selected one
  EXPECT_TRUE(link->lockedWhileStoring);
  EXPECT_EQ(rt::db::areas().selected(), 1);
  EXPECT_FALSE(lockedElsewhere(dir + "/kunden.dbf", 2));  // released after the write
  EXPECT_EQ(rt::db::areas().area(2).fieldGet(1).text(), Text("Meier     "));
  EXPECT_FALSE(f->changed);
}

TEST_F(FieldDb, ALockHeldAlreadyStaysAndExclusiveUseTakesNone) {
  auto f = field("", "");
  auto link = std::make_shared<ProbingLink>(dir + "/kunden.dbf");
  f->dataLink = Value(rt::BlockPtr(link));
  f->setData();
  ASSERT_TRUE(rt::db::areas().area(2).rlock(2u, true));
  f->getData();
  EXPECT_EQ(satzsp, 0);
  EXPECT_TRUE(lockedElsewhere(dir + "/kunden.dbf", 2));  // still ours
  rt::db::areas().area(2).unlock(2u);
  // In exclusive use the table is the program's alone: no record lock.
  rt::sys::set(rt::sys::Setting::Exclusive, Value(true));
  rt::db::areas().select(2);
  rt::db::useArea(false, "", "kunden");
  rt::db::areas().current().goTo(2);
  rt::db::areas().select(1);
  f->getData();
  EXPECT_EQ(satzsp, 0);
  EXPECT_FALSE(link->lockedWhileStoring);
}

TEST_F(FieldDb, AVariableLinkTakesNoLock) {
  auto f = field("Gustav", "");
  focus(f);
  keys(f, {'A'});
  f->getData();
  EXPECT_EQ(satzsp, 0);
  EXPECT_TRUE(var->exactlyEquals(Value("Austav")));
}

}  // namespace
}  // namespace sv::controls::test
