/*
 * Drives entry fields, buttons, statics, message boxes and error reporting against real Qt widgets
 * and checks both the toolkit's state and what Qt shows. Every test starts with a freshly created
 * dialog and places its controls in that dialog's drawing area. Input arrives by direct
 * handleEvent calls, which act at once, or through the event queue, which has no effect until
 * drain or loopUntil runs. Boxes are answered from a list filled beforehand, except where the
 * toolkit's own boxes are opened and keys are typed into them. The error tests also move the start
 * directory to a temporary one and read the log back.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/errors.h"
#include "rt/ui/keys.h"
#include "rt/sys/errorlog.h"
#include "rt/sys/paths.h"

namespace rt::ui::test {
namespace {

class Controls : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The base SetUp has to run first, since the dialog is created on what it prepares.
    dlg = makeCreated<Dialog>(nullptr, nullptr, Point{10, 10}, Size{400, 300});
  }
  std::shared_ptr<Dialog> dlg;
};

TEST_F(Controls, EntryMarksAreOneBasedEndExcludedAndMayRunLeftwards) {
  auto s = make<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{150, 24});
  s->setData(Value("Bestattung"));
  s->setMarked({3, 6});  // before create: kept and applied
  s->create();
  // Positions count from 1 and the end is excluded: in "Bestattung" {3, 6} covers characters 3, 4
  // and 5, which gives "sta".
  EXPECT_EQ(s->queryMarked(), (Mark{3, 6}));
  EXPECT_EQ(static_cast<QLineEdit*>(s->widget())->selectedText(), "sta");
  s->setMarked({6, 3});
  EXPECT_EQ(s->queryMarked(), (Mark{6, 3}));
  // The second number of a mark is where the cursor stands. Qt counts from 0, so position 3
  // becomes cursor position 2.
  EXPECT_EQ(static_cast<QLineEdit*>(s->widget())->cursorPosition(), 2);
  s->setMarked({4, 4});
  EXPECT_EQ(s->queryMarked(), (Mark{4, 4}));
  // Marking by keys replayed through handleEvent: Shift+Left twice from position 4.
  s->handleEvent(ev::Keyboard, Value(key::Shift + key::Left), {});
  s->handleEvent(ev::Keyboard, Value(key::Shift + key::Left), {});
  EXPECT_EQ(s->queryMarked(), (Mark{4, 2}));
  // {4, 2} runs leftwards but covers the same characters as {2, 4}, the second and third, hence
  // "es". The paste below depends on this copy having filled the clipboard.
  EXPECT_TRUE(s->copyMarked());
  EXPECT_EQ(QApplication::clipboard()->text(), "es");
  // The text has ten characters, so 11 is the place behind the last one and the paste appends.
  s->setMarked({11, 11});
  EXPECT_TRUE(s->pasteMarked());
  EXPECT_EQ(s->text(), Text("Bestattunges"));
}

TEST_F(Controls, EntryBufferLengthEditableAndChanged) {
  auto s = make<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{150, 24});
  s->bufferLength = 5;
  s->create();
  // Nine letters meet a limit of five, so only "Grabs" is kept. Setting data from the program does
  // not count as a change by the user, so changed stays false.
  s->setData(Value("Grabstein"));
  EXPECT_EQ(s->text(), Text("Grabs"));
  EXPECT_FALSE(s->changed);
  // Position 6 is behind the fifth character. The typed x is refused because the buffer is full,
  // and Backspace then removes the "s".
  s->setMarked({6, 6});
  s->handleEvent(ev::Keyboard, Value(int('x')), {});
  EXPECT_EQ(s->text(), Text("Grabs"));  // full
  s->handleEvent(ev::Keyboard, Value(key::Backspace), {});
  EXPECT_EQ(s->text(), Text("Grab"));
  EXPECT_TRUE(s->changed);
  s->setEditable(false);
  s->handleEvent(ev::Keyboard, Value(int('q')), {});
  EXPECT_EQ(s->text(), Text("Grab"));
  // Read-only blocks typing but not undo. The refused x and q left nothing to undo, so the step
  // taken back is the Backspace.
  EXPECT_TRUE(s->undo());
  EXPECT_EQ(s->text(), Text("Grabs"));
  // Umlauts and the euro sign are code page 850 bytes in the buffer.
  s->setEditable(true);
  s->setData(Value(""));
  for (int k : {0x84, 0xd5}) s->handleEvent(ev::Keyboard, Value(k), {});
  EXPECT_EQ(s->text(), Text("ä€"));
  // The buffer holds one byte for each character, two here. The same text in UTF-8 would take
  // five.
  EXPECT_EQ(s->text().bytes(), std::string("\x84\xd5"));
}

TEST_F(Controls, EntryDataLinkReadsAndStores) {
  Value store("Anfang");
  auto s = make<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{150, 24});
  // One block serves both directions: called without an argument it reads, with one it stores
  // first, and either way it returns the current value.
  s->dataLink = Value(makeBlock([&](Args& a) {
    if (a.count() > 0) store = a[0];
    return store;
  }));
  s->create();
  // Without an argument setData fetches the value through the data link instead of taking it from
  // the caller.
  EXPECT_TRUE(s->setData());
  EXPECT_EQ(s->text(), Text("Anfang"));
  s->setMarked({7, 7});
  s->handleEvent(ev::Keyboard, Value(int('!')), {});
  // getData writes the edited text back through the link as well as returning it, which is why
  // store has changed on the next line.
  EXPECT_EQ(s->getData().text(), Text("Anfang!"));
  EXPECT_EQ(store.text(), Text("Anfang!"));
}

TEST_F(Controls, FirstCharScrollsALongText) {
  auto s = makeCreated<Sle>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{40, 24});
  s->bufferLength = 200;
  s->setBufferLength(200);
  s->setData(Value("0123456789012345678901234567890123456789"));
  auto* e = static_cast<QLineEdit*>(s->widget());
  // The character number is one-based here too: character 30 starts at Qt's cursor position 29,
  // which is used for the check below.
  s->setFirstChar(30);
  EXPECT_EQ(s->firstChar(), 30);
  // The character at 30 is at the left edge: the cursor there sits near x = 0.
  e->setCursorPosition(29);
  // Qt reports the rectangle in the widget's own coordinates, and the ten pixels leave room for
  // the frame and text margin.
  EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10);
}

TEST_F(Controls, ButtonActivatesOnlyWhenTheLoopDispatches) {
  auto b = make<PushButton>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{80, 24});
  b->setCaption(Value("~OK"));
  b->create();
  // The toolkit marks the access letter with "~", Qt with "&", so the caption is translated on its
  // way to the widget.
  EXPECT_EQ(static_cast<QPushButton*>(b->widget())->text(), "&OK");
  int activated = 0;
  b->setSlot("activate", Value(makeBlock([&](Args& a) {
    // The block's third argument is the control that sent the event.
    EXPECT_EQ(a[2].object(), b);
    ++activated;
    return Value();
  })));
  // Qt handles this click before the call returns, yet the count stays 0: the click only queues an
  // activation, and the block runs when the loop dispatches it.
  QTest::mouseClick(b->widget(), Qt::LeftButton);
  EXPECT_EQ(activated, 0);
  EXPECT_TRUE(loopUntil(ev::Activate, b, true));
  EXPECT_EQ(activated, 1);
  postAppEvent(ev::Activate, {}, {}, b);  // posted activation, as ModalFen does
  drain();
  EXPECT_EQ(activated, 2);
}

TEST_F(Controls, AButtonOnASeeThroughAreaKeepsAReadableFace) {
  dlg->drawingArea()->setColorBG(Value(static_cast<double>(color::Transparent)));
  auto b = make<PushButton>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{80, 24});
  b->setCaption(Value("Suchen"));
  b->create();
  processQtEvents();
  const QImage face = b->widget()->grab().toImage();
  // The sampled pixel lies six pixels from the right edge at half height, away from the centred
  // caption, so it shows the face and not a letter. Lightness runs from 0 to 255.
  EXPECT_GT(QColor(face.pixel(face.width() - 6, face.height() / 2)).lightness(), 128);
  EXPECT_EQ(b->widget()->palette().color(QPalette::Button).alpha(), 255);
}

TEST_F(Controls, StaticCaptionAndKinds) {
  auto label = make<Static>(dlg->drawingArea(), nullptr, Point{1, 1}, Size{100, 20});
  label->options = textopt::Right | textopt::VCenter;
  label->setCaption(Value("Name:"));
  label->create();
  EXPECT_EQ(label->text(), Text("Name:"));
  auto group = make<Static>(dlg->drawingArea(), nullptr, Point{1, 40}, Size{200, 100});
  // The type is set before create, so the widget is built as a group box from the start.
  group->type = statictype::GroupBox;
  group->setCaption(Value("Verstorbener"));
  group->create();
  EXPECT_TRUE(group->isDerivedFrom("XbpStatic"));
  // Reading the title as a Qt property avoids a cast to a particular widget class.
  EXPECT_EQ(group->widget()->property("title").toString(), "Verstorbener");
}

// A group's font is its caption's: an entry and a label in an italic group keep the dialog's font,
// one with a font of its own keeps that.
TEST_F(Controls, AGroupsFontStaysWithItsCaption) {
  auto group = make<Static>(dlg->drawingArea(), nullptr, Point{1, 40}, Size{300, 140},
                            PresParams{{pp::Font, Value("8.Arial kursiv")}});
  group->type = statictype::GroupBox;
  group->setCaption(Value("Verstorbener"));
  group->create();
  // If the group were not italic, the checks on its children would prove nothing, so the test
  // stops here.
  ASSERT_TRUE(group->widget()->font().italic());
  // Qt hands a parent widget's font down to its children by default, so a child of an italic group
  // stays upright only if the toolkit prevents that.
  auto entry = makeCreated<Sle>(group, nullptr, Point{10, 10}, Size{100, 22});
  auto label = make<Static>(group, nullptr, Point{10, 40}, Size{100, 22});
  label->setCaption(Value("Name:"));
  label->create();
  auto bold = makeCreated<Sle>(group, nullptr, Point{10, 70}, Size{100, 22}, PresParams{{pp::Font, Value("10.Arial FETT")}});
  EXPECT_FALSE(entry->widget()->font().italic());
  EXPECT_FALSE(label->widget()->font().italic());
  EXPECT_EQ(entry->widget()->font(), dlg->drawingArea()->widget()->font());
  EXPECT_TRUE(bold->widget()->font().bold());
  EXPECT_FALSE(bold->widget()->font().italic());
}

// "~x" in a label or a group box's caption shows x underlined, nothing else changes; a literal
// "&" stays visible.
TEST_F(Controls, LabelsUnderlineTheLetterAfterTheTilde) {
  // Each picture comes from a new static at the same place and size, destroyed before the next
  // one, so two pictures can be compared pixel by pixel.
  auto shot = [&](int type, const char* caption) {
    auto s = make<Static>(dlg->drawingArea(), nullptr, Point{1, 100}, Size{200, 60});
    s->type = type;
    s->setCaption(Value(caption));
    s->create();
    QImage img = s->widget()->grab().toImage();
    s->destroy();
    return img;
  };
  // The rows and the columns in which two pictures differ.
  auto differ = [](const QImage& a, const QImage& b) {
    // The sets are sorted, so the first and last entries give the outer edges of the difference.
    std::set<int> rows, cols;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) {
          rows.insert(y);
          cols.insert(x);
        }
    return std::pair{rows, cols};
  };
  for (int type : {statictype::Text, statictype::GroupBox}) {
    SCOPED_TRACE(type);
    const QImage marked = shot(type, "~Name"), plain = shot(type, "Name");
    const auto [rows, cols] = differ(marked, plain);
    // The test must stop on an empty result, because the column check below dereferences the first
    // and last entries.
    ASSERT_FALSE(rows.empty());  // something is underlined ...
    EXPECT_LE(rows.size(), 2u);  // ... by a line, no "~" drawn
    const int nWidth = QFontMetrics(dlg->drawingArea()->widget()->font()).horizontalAdvance('N');
    EXPECT_LE(*cols.rbegin() - *cols.begin(), nWidth + 2);  // under the N only
  }
  // Were "&" taken as an access mark, the pictures would differ by an underline at most. More than
  // two differing rows mean that a whole character was drawn.
  const auto [rows, cols] = differ(shot(statictype::Text, "A&B"), shot(statictype::Text, "AB"));
  EXPECT_GT(rows.size(), 2u);  // the "&" is drawn
}

TEST_F(Controls, ScriptedBoxesAnswerYesNoCancel) {
  // Answers are used up in this order, one for each box, so the fourth box at the end finds none.
  boxes_->answer(6).answer(7).answer(2);
  EXPECT_EQ(confirmBox(dlg, Text("Änderungen speichern?"), Text("SERIE beenden."), mb::YesNoCancel, mb::IconQuestion), 6);
  EXPECT_EQ(confirmBox(dlg, Text("Soll der Datensatz gelöscht werden?"), Text("Datensatz löschen")), 7);
  EXPECT_EQ(confirmBox(nullptr, Text("Weitermachen?"), Text("Datensatz ist schon gesperrt"), mb::YesNoCancel), 2);
  ASSERT_EQ(boxes_->asked.size(), 3u);
  EXPECT_EQ(boxes_->asked[0].text, Text("Änderungen speichern?"));
  EXPECT_EQ(boxes_->asked[0].buttons, mb::YesNoCancel);
  // The second call named no buttons, so this is the default of confirmBox.
  EXPECT_EQ(boxes_->asked[1].buttons, mb::YesNo);
  EXPECT_EQ(boxes_->asked[1].owner, dlg);
  EXPECT_THROW(msgBox(Text("unerwartet")), Error);  // no answer left: the test fails loudly
}

// The toolkit's boxes, keys typed into them as the keyboard gives them: each button answers to its
// letter, in either case and with Alt; Enter and Esc keep their meaning.
TEST_F(Controls, ToolkitBoxesAnswerToTheirButtonsLetters) {
  struct Row {
    int kind;  // BoxRequest::Kind
    int buttons;
    int key;
    int answer;
  } rows[] = {
      {BoxRequest::Confirm, mb::YesNo, 'j', mb::AnsYes},
      {BoxRequest::Confirm, mb::YesNo, 'J', mb::AnsYes},
      {BoxRequest::Confirm, mb::YesNo, key::alt('J'), mb::AnsYes},
      {BoxRequest::Confirm, mb::YesNo, 'n', mb::AnsNo},
      {BoxRequest::Confirm, mb::YesNoCancel, 'a', mb::AnsCancel},
      {BoxRequest::Confirm, mb::YesNoCancel, 'N', mb::AnsNo},
      {BoxRequest::Confirm, mb::YesNo, key::Enter, mb::AnsYes},
      {BoxRequest::Confirm, mb::YesNo, key::Esc, mb::AnsNo},
      {BoxRequest::Message, mb::Ok, 'o', mb::AnsOk},
      {BoxRequest::Confirm, mb::OkCancel, 'a', mb::AnsCancel},
      {BoxRequest::Error, mb::Ok, 'b', mb::ErrQuit},
  };
  for (const Row& r : rows) {
    BoxRequest q;
    q.kind = static_cast<BoxRequest::Kind>(r.kind);
    q.text = Text("Bestätigen mit J?");
    q.buttons = r.buttons;
    // The keys have to be arranged before ask, which does not return until the box is answered.
    typeIntoNextBox({r.key, key::Esc});  // Esc only when the key answered nothing
    EXPECT_EQ(toolkitBoxes()->ask(q), r.answer) << key::name(r.key) << " buttons " << r.buttons;
  }
}

class ErrorHandling : public Controls {
 protected:
  void SetUp() override {
    Controls::SetUp();
    // The process number keeps test runs at the same time out of each other's directories.
    dir = std::filesystem::temp_directory_path() / ("rt_ui_errors_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    oldStart = rt::sys::startDirectory();
    rt::sys::setStartDirectory(dir);
    log = rt::sys::errorLogPath();
  }
  void TearDown() override {
    rt::sys::setStartDirectory(oldStart);
    // A handler set by a test may refer to that test's local variables, which are gone by now, so
    // it must not stay installed.
    setShutdown(nullptr);
    // The old start directory is already back in place, so the setting does not name a deleted
    // directory.
    std::filesystem::remove_all(dir);
    Controls::TearDown();
  }
  // A log that was never written gives an empty string, so the searches in the tests fail
  // normally.
  std::string logText() {
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir, oldStart, log;
};

TEST_F(ErrorHandling, CancelLogsAndReturnsToTheLoop) {
  auto b = makeCreated<PushButton>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{80, 24});
  int after = 0;
  // The return type is spelled out because a body that only throws would be deduced as void.
  b->setSlot("activate", Value(makeBlock([&](Args&) -> Value {
    throw Error(ErrorCode::Argument, "Argumentfehler", "+", {Value(1), Value("a")});
  })));
  b->setSlot("keyboard", Value(makeBlock([&](Args&) { ++after; return Value(); })));
  boxes_->answer(mb::ErrCancel);
  postAppEvent(ev::Activate, {}, {}, b);
  // Both events are queued before the loop runs. This one is counted only if the error in the
  // first did not end the loop.
  postAppEvent(ev::Keyboard, Value(int('a')), {}, b);
  drain();
  EXPECT_EQ(after, 1);  // the loop went on with the next event
  ASSERT_EQ(boxes_->asked.size(), 1u);
  EXPECT_EQ(boxes_->asked[0].kind, BoxRequest::Error);
  EXPECT_NE(boxes_->asked[0].detail.toUtf8().find("Argumentfehler"), std::string::npos);
  const std::string text = logText();
  EXPECT_NE(text.find("Argumentfehler"), std::string::npos);
  EXPECT_NE(text.find("+"), std::string::npos);
}

TEST_F(ErrorHandling, QuitRunsTheShutdownStepsInOrder) {
  std::vector<std::string> order;
  // Shutdown steps stay registered for the life of the process, so a repeated run must not add
  // them again. The steps write through the static sink, which each run points at its own vector.
  static bool stepsAdded = false;
  static std::vector<std::string>* sink = nullptr;
  sink = &order;
  if (!stepsAdded) {
    addShutdownStep([] { sink->push_back("commit"); });
    addShutdownStep([] { sink->push_back("close"); });
    stepsAdded = true;
  }
  // The handler records the exit code instead of ending the process, so reportError returns and
  // the order can be checked.
  setShutdown([&](int code) { order.push_back("exit " + std::to_string(code)); });
  boxes_->answer(mb::ErrQuit);
  reportError(Error(ErrorCode::Program, "Abbruch"));
  // The steps run in the order they were added, and the shutdown handler comes last with code 1.
  EXPECT_EQ(order, (std::vector<std::string>{"commit", "close", "exit 1"}));
  EXPECT_NE(logText().find("Abbruch"), std::string::npos);
}

}  // namespace
}  // namespace rt::ui::test
