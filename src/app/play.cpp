#include "app/play.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include "controls/getcol.h"
#include "dialogs/ozdialogv.h"
#include "dialogs/tooltip.h"
#include "rt/db/fileio.h"
#include "rt/db/workarea.h"
#include "rt/lang/lang.h"
#include "rt/sys/program.h"
#include "rt/ui/boxes.h"
#include "rt/ui/controls.h"
#include "rt/ui/dialog.h"
#include "rt/ui/browse.h"
#include "rt/ui/events.h"
#include "rt/ui/filedialogs.h"
#include "rt/ui/keys.h"

namespace sv::app {

namespace {

namespace mb = rt::ui::mb;
namespace ui = rt::ui;
using rt::Text;
using rt::Value;

enum class Kind { Key, Type, Answer, Maybe, Choose, Boxes, Focus, Press, Pick, Mark, Close, Uncover, Eval, Dump, Wait, Where };

struct Command {
  int line = 0;
  Kind kind = Kind::Dump;
  std::vector<int> keys;  // key, type: one event each
  std::string word;       // answer, choose: as written; focus, press, pick, mark: the control's name;
                          // wait: the file's path; boxes: the directory for chosen files;
                          // uncover: the title kept
  int item = 0;           // pick, mark: 1-based; boxes: the seed
  std::string text;       // maybe: what the box's line holds
  Text program;           // eval
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") + 1 - a);
}

std::string cutTrailing(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool knownAnswer(const std::string& w) {
  for (const char* a : {"yes", "no", "cancel", "ok", "abbrechen", "beenden", "retry", "wiederholen"})
    if (lower(w) == a) return true;
  return false;
}

// Text on one output line: line breaks written as "\n", blanks at the ends of lines cut.
std::string shownText(const Text& t) {
  std::string s = t.toUtf8(), out, line;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (s[i] == '\r' || s[i] == '\n') {
      out += cutTrailing(line) + "\\n";
      line.clear();
    } else {
      line += s[i];
    }
  }
  return out + cutTrailing(line);
}

std::string boxLine(const ui::BoxRequest& r) {
  std::string s = r.title.toUtf8() + " | " + r.text.toUtf8();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

// ---------------------------------------------------------------- reading the script

std::optional<Command> parse(int line, const std::string& text, std::string& why) {
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t end = text.find_first_of(" \t", first);
  const std::string word = text.substr(first, end == std::string::npos ? std::string::npos : end - first);
  const std::string raw = end == std::string::npos ? std::string() : text.substr(end + 1);
  const std::string arg = trimmed(raw);
  const std::string name = lower(word);
  Command c;
  c.line = line;
  auto needs = [&](const char* what) {
    if (arg.empty()) why = word + " needs " + what;
    return !arg.empty();
  };
  if (name == "key") {
    c.kind = Kind::Key;
    if (!needs("a key")) return std::nullopt;
    std::size_t p = 0;
    while ((p = arg.find_first_not_of(" \t", p)) != std::string::npos) {
      const std::size_t q = arg.find_first_of(" \t", p);
      const std::string k = arg.substr(p, q == std::string::npos ? std::string::npos : q - p);
      const auto code = ui::key::fromName(k);
      if (!code) {
        why = "unknown key \"" + k + "\"";
        return std::nullopt;
      }
      c.keys.push_back(*code);
      p = q;
    }
  } else if (name == "type") {
    c.kind = Kind::Type;
    // The text as written after the one blank that ends the command, blanks included.
    if (raw.empty()) {
      why = "type needs a text";
      return std::nullopt;
    }
    Text t;
    if (!Text::tryFromUtf8(raw, t)) {
      why = "a character of \"" + raw + "\" is not in code page 850";
      return std::nullopt;
    }
    for (unsigned char b : t.bytes()) c.keys.push_back(b);
  } else if (name == "answer") {
    c.kind = Kind::Answer;
    if (!knownAnswer(arg)) {
      why = "unknown answer \"" + arg + "\"";
      return std::nullopt;
    }
    c.word = arg;
  } else if (name == "maybe") {
    // maybe A TEXT: the answer for a box that may or may not come, the one whose line holds TEXT.
    c.kind = Kind::Maybe;
    const std::size_t cut = arg.find_first_of(" \t");
    c.word = arg.substr(0, cut);
    c.text = cut == std::string::npos ? std::string() : trimmed(arg.substr(cut));
    if (!knownAnswer(c.word) || c.text.empty()) {
      why = "maybe needs an answer and the text of the box it answers";
      return std::nullopt;
    }
  } else if (name == "choose") {
    // Alone it cancels the dialog.
    c.kind = Kind::Choose;
    c.word = arg;
  } else if (name == "boxes") {
    // boxes SEED [DIR]: from here on a box or dialog with nothing queued for it is answered by
    // the player, with one of its own buttons or choices (files under DIR).
    c.kind = Kind::Boxes;
    const std::size_t cut = arg.find_first_of(" \t");
    const std::string n = arg.substr(0, cut);
    if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos) {
      why = "boxes needs a seed (a number) and may name a directory";
      return std::nullopt;
    }
    c.item = std::stoi(n);
    c.word = cut == std::string::npos ? std::string() : trimmed(arg.substr(cut));
  } else if (name == "focus" || name == "press") {
    c.kind = name == "focus" ? Kind::Focus : Kind::Press;
    if (!needs("a name")) return std::nullopt;
    c.word = arg;
  } else if (name == "where") {
    // "where NAME" or "where browse N": where a test on a real display clicks.
    c.kind = Kind::Where;
    if (!needs("a name")) return std::nullopt;
    c.word = arg;
    if (const std::size_t cut = arg.find_last_of(" \t"); arg.starts_with("browse ") && cut != std::string::npos) {
      const std::string n = arg.substr(cut + 1);
      if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
        why = "where browse needs a row number";
        return std::nullopt;
      }
      c.word = "browse";
      c.item = std::stoi(n);
    }
  } else if (name == "pick" || name == "mark") {
    c.kind = name == "pick" ? Kind::Pick : Kind::Mark;
    const std::size_t cut = arg.find_last_of(" \t");
    const std::string n = cut == std::string::npos ? std::string() : arg.substr(cut + 1);
    if (cut == std::string::npos || n.empty() || n.size() > 6 ||
        n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1) {
      why = word + " needs a name and an item number";
      return std::nullopt;
    }
    c.word = trimmed(arg.substr(0, cut));
    c.item = std::stoi(n);
  } else if (name == "close" || name == "dump") {
    c.kind = name == "close" ? Kind::Close : Kind::Dump;
    if (!arg.empty()) {
      why = word + " takes nothing after it";
      return std::nullopt;
    }
  } else if (name == "uncover") {
    c.kind = Kind::Uncover;
    if (!needs("a title")) return std::nullopt;
    c.word = arg;
  } else if (name == "wait") {
    c.kind = Kind::Wait;
    if (!needs("a file")) return std::nullopt;
    if (arg[0] != '/') {
      why = "wait needs an absolute path";
      return std::nullopt;
    }
    c.word = arg;
  } else if (name == "eval") {
    c.kind = Kind::Eval;
    if (!needs("a program text")) return std::nullopt;
    if (!Text::tryFromUtf8(arg, c.program)) {
      why = "a character of the program text is not in code page 850";
      return std::nullopt;
    }
    try {
      rt::lang::compile(c.program);
    } catch (const rt::Error& e) {
      why = rt::lang::describeError(e);
      return std::nullopt;
    }
  } else {
    why = "unknown command " + word;
    return std::nullopt;
  }
  return c;
}

// ---------------------------------------------------------------- the dialog a command acts on

// The frame that holds the focus, else the dialog made modal last.
std::shared_ptr<ui::Dialog> activeDialog() {
  for (ui::WindowPtr w = ui::appFocus(); w; w = w->parent())
    if (auto d = std::dynamic_pointer_cast<ui::Dialog>(w); d && !d->isEmbedded() && !d->isDestroyed()) return d;
  return ui::lastModalDialog();
}

// A control's name in a script: its cargo without "~", else "#n" for its numeric name.
std::string controlName(const ui::Window& w) {
  if (w.cargo.isText()) {
    std::string s = w.cargo.text().toUtf8();
    std::erase(s, '~');
    s = cutTrailing(s);
    if (!s.empty()) return s;
  }
  if (w.name().isNumber()) return "#" + rt::lang::displayValue(w.name());
  return "?";
}

void descendants(const ui::WindowPtr& w, std::vector<ui::WindowPtr>& out) {
  for (const auto& c : w->childList()) {
    if (c->isDestroyed()) continue;
    out.push_back(c);
    descendants(c, out);
  }
}

std::vector<ui::WindowPtr> windowsOf(const ui::WindowPtr& dlg) {
  std::vector<ui::WindowPtr> all;
  descendants(dlg, all);
  return all;
}

class Player {
 public:
  std::vector<Command> commands;
  int lines = 0;
  bool playing = false;

  // The typist: one step each time the program waits with nothing queued.
  bool step();
  int answer(const ui::BoxRequest& r);
  // Whether the next font dialog takes a `choose`: one is queued, or the player chooses itself (a
  // random run with no answer queued). Otherwise the user reads the dialog and answers it as a box.
  bool choiceFor() {
    takeAnswers();
    return !chooses_.empty() || (anyAnswer_ && answers_.empty());
  }
  // The choice for a printer chooser, file or font dialog titled so; nullopt cancels. `fits` says
  // why a choice does not fit the dialog, or nothing. `any`: what the player may choose itself
  // after "boxes" (an empty text cancels; "@NAME" is the file NAME in the boxes directory).
  std::optional<std::string> choose(const std::string& title,
                                    const std::function<std::string(const std::string&)>& fits,
                                    const std::vector<std::string>& any);
  int finish(int code);
  // Each time the program waits for the user (a step, a box, a chooser) the beat file gets a new
  // count and the line reached, so a watchdog outside can tell a program that stopped waiting.
  void beat() {
    if (beatFd < 0) return;
    char b[40];
    const int n = std::snprintf(b, sizeof b, "%12lld %8d\n", ++beats_, lineAhead());
    if (::pwrite(beatFd, b, static_cast<std::size_t>(n), 0) != n) {
      ::close(beatFd);  // a watchdog without beats reports a hang; the play itself goes on
      beatFd = -1;
    }
  }
  int beatFd = -1;

 private:
  int lineAhead() const { return next_ < commands.size() ? commands[next_].line : lines + 1; }
  // Answers and choices are queued as soon as the script reaches them, without waiting.
  void takeAnswers() {
    if (keyPos_ != 0) return;
    for (; next_ < commands.size(); ++next_) {
      const Command& c = commands[next_];
      if (c.kind == Kind::Answer) answers_.push_back(&c);
      else if (c.kind == Kind::Maybe) maybes_.push_back(&c);
      else if (c.kind == Kind::Choose) chooses_.push_back(&c);
      else if (c.kind == Kind::Boxes) {
        anyAnswer_ = true;
        random_.seed(static_cast<unsigned>(c.item));
        anyDir_ = c.word;
      } else break;
    }
  }
  // The first answer or choice left over, with what to say about it.
  const Command* leftOver(std::string& why) const {
    const Command* a = answers_.empty() ? nullptr : answers_.front();
    const Command* c = chooses_.empty() ? nullptr : chooses_.front();
    if (c && (!a || c->line < a->line)) {
      why = "no dialog asked for the choice" + (c->word.empty() ? std::string(" to cancel") : " " + c->word);
      return c;
    }
    if (a) why = "no box asked for the answer " + a->word;
    return a;
  }
  [[noreturn]] void fail(int line, const std::string& why) {
    failed_ = true;
    std::fflush(stdout);
    std::fprintf(stderr, "play: line %d: %s\n", line, why.c_str());
    std::fflush(stderr);
    rt::sys::quit(3);
  }
  void run(const Command& c);
  int codeFor(const ui::BoxRequest& r, const Command& a, const std::string& shown);
  template <class T>
  std::shared_ptr<T> find(const Command& c, const char* what, bool shown);
  void dump(const Command& c);
  void where(const Command& c);

  std::size_t next_ = 0;    // the command to run next
  std::size_t keyPos_ = 0;  // keys of that command already typed
  std::size_t noted_ = 0;   // 1 + the command last noted in the count of file operations
  std::deque<const Command*> answers_;
  std::deque<const Command*> chooses_;
  // Answers for boxes that may not come: taken by the first such box nothing is queued for.
  std::vector<const Command*> maybes_;
  // After "boxes": boxes and dialogs nothing was queued for are answered at random.
  bool anyAnswer_ = false;
  std::minstd_rand random_;
  std::string anyDir_;
  int anyAnswer(const ui::BoxRequest& r, std::string& said);
  bool failed_ = false;
  long long beats_ = 0;
};

Player& player() {
  static Player p;
  return p;
}

bool Player::step() {
  beat();
  takeAnswers();
  if (next_ >= commands.size()) {
    std::string why;
    if (const Command* left = leftOver(why)) fail(left->line, why);
    // The script is done: the program ends in order (work areas committed and closed).
    rt::sys::quit(0);
  }
  const Command& c = commands[next_];
  if (noted_ != next_ + 1) {
    // Where each command begins in the file operations: kill tables aim at the save's own.
    noted_ = next_ + 1;
    rt::db::noteFileOperations("play " + std::to_string(c.line));
  }
  if (c.kind == Kind::Wait) {
    // Another program (or the test around both) says when to go on; meanwhile this one keeps
    // doing its own work and beats, so the test sees it is held here.
    if (::access(c.word.c_str(), F_OK) == 0) ++next_;
    else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  }
  if (c.kind == Kind::Key || c.kind == Kind::Type) {
    const auto focus = ui::appFocus();
    if (!focus) fail(c.line, "no control has the input focus");
    const int code = c.keys[keyPos_++];
    if (keyPos_ == c.keys.size()) {
      keyPos_ = 0;
      ++next_;
    }
    ui::postKeyEvent(code, focus);
    return true;
  }
  ++next_;
  run(c);
  return true;
}

template <class T>
std::shared_ptr<T> Player::find(const Command& c, const char* what, bool shown) {
  const auto dlg = activeDialog();
  if (!dlg) fail(c.line, "no dialog is active");
  const bool numeric = c.word.size() > 1 && c.word[0] == '#';
  for (const auto& w : windowsOf(dlg)) {
    auto t = std::dynamic_pointer_cast<T>(w);
    if (!t || std::dynamic_pointer_cast<ui::Static>(w) || std::dynamic_pointer_cast<ui::IWindow>(w) ||
        std::dynamic_pointer_cast<ui::Dialog>(w))
      continue;
    const bool hit = numeric ? w->name().isNumber() && "#" + rt::lang::displayValue(w->name()) == c.word
                             : w->cargo.isText() && controlName(*w) == c.word;
    if (!hit) continue;
    const std::string said = std::string(what) + " \"" + c.word + "\"";
    if (!w->isEnabled()) fail(c.line, "the " + said + " is disabled");
    if (shown && !w->isVisible()) fail(c.line, "the " + said + " is not shown");
    return t;
  }
  fail(c.line, std::string("no ") + what + " \"" + c.word + "\" in the dialog \"" + dlg->title().toUtf8() + "\"");
}

void Player::run(const Command& c) {
  switch (c.kind) {
    case Kind::Focus:
      ui::setAppFocus(find<ui::Window>(c, "control", false));
      break;
    case Kind::Press:
      ui::sendMouseClick(find<ui::PushButton>(c, "button", true));
      break;
    case Kind::Pick:
    case Kind::Mark: {
      if (c.word == "browse") {
        // The dialog's browse, which has no name of its own: a click on its row as shown.
        std::shared_ptr<ui::Browse> browse;
        if (const auto dlg = activeDialog()) {
          for (const auto& w : windowsOf(dlg)) {
            browse = std::dynamic_pointer_cast<ui::Browse>(w);
            if (browse && browse->isVisible()) break;
            browse.reset();
          }
        }
        if (!browse) fail(c.line, "no browse in the active dialog");
        if (!ui::sendItemClick(browse, c.item, c.kind == Kind::Pick))
          fail(c.line, "the browse shows " + std::to_string(browse->rowCount()) + " rows");
        break;
      }
      const auto list = find<ui::ListBox>(c, "list box", true);
      if (c.item > list->numItems())
        fail(c.line, "the list box \"" + c.word + "\" has " + std::to_string(list->numItems()) + " items");
      ui::sendItemClick(list, c.item, c.kind == Kind::Pick);
      break;
    }
    case Kind::Close: {
      const auto dlg = activeDialog();
      if (!dlg) fail(c.line, "no dialog is active");
      // What the frame's close button posts.
      ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
      break;
    }
    case Kind::Eval: {
      Value v;
      try {
        v = rt::lang::evaluate(c.program);
      } catch (const rt::Error& e) {
        fail(c.line, rt::lang::describeError(e));
      }
      std::printf("= %s\n", rt::lang::displayValue(v).c_str());
      std::fflush(stdout);
      break;
    }
    case Kind::Uncover: {
      // The close button of a dialog left open over the window titled so (a search, the help);
      // "*" at the end of the title stands for any rest.
      const auto dlg = activeDialog();
      if (!dlg) fail(c.line, "no dialog is active");
      const std::string title = cutTrailing(dlg->title().toUtf8());
      const bool kept = c.word.ends_with('*') ? title.starts_with(c.word.substr(0, c.word.size() - 1)) : title == c.word;
      if (!kept) ui::postAppEvent(ui::ev::Close, {}, {}, dlg);
      break;
    }
    case Kind::Dump:
      dump(c);
      break;
    case Kind::Where:
      where(c);
      break;
    default:
      break;
  }
}

// The middle of a control (or of a browse row's first cell) from the top left corner of its
// frame's inside, in the display's pixels: what a click on a real display aims at.
void Player::where(const Command& c) {
  ui::WindowPtr w;
  QPoint at;
  if (c.word == "browse") {
    std::shared_ptr<ui::Browse> browse;
    if (const auto dlg = activeDialog()) {
      for (const auto& x : windowsOf(dlg)) {
        browse = std::dynamic_pointer_cast<ui::Browse>(x);
        if (browse && browse->isVisible()) break;
        browse.reset();
      }
    }
    if (!browse) fail(c.line, "no browse in the active dialog");
    if (c.item > browse->rowCount()) fail(c.line, "the browse shows " + std::to_string(browse->rowCount()) + " rows");
    const ui::Rect r = browse->cellRect(c.item, 1);
    w = browse;
    at = QPoint(r.left + r.width() / 2, browse->currentSize().h - 1 - (r.bottom + r.height() / 2));
  } else {
    w = find<ui::Window>(c, "control", true);
    if (w->widget()) at = w->widget()->rect().center();
  }
  QWidget* widget = w ? w->widget() : nullptr;
  if (!widget) fail(c.line, "the control \"" + c.word + "\" is not shown");
  const QPoint p = widget->mapTo(widget->window(), at);
  std::printf("@where %s %d %d\n", c.item > 0 ? ("browse " + std::to_string(c.item)).c_str() : c.word.c_str(), p.x(), p.y());
  std::fflush(stdout);
}

void Player::dump(const Command& c) {
  const auto dlg = activeDialog();
  if (!dlg) fail(c.line, "no dialog is active");
  std::string out = "@dialog " + cutTrailing(dlg->title().toUtf8()) + "\n";
  auto& area = rt::db::areas().area(1);
  out += "@record " + std::to_string(area.used() ? area.recNo() : 0) + " " +
         std::to_string(area.used() ? area.ordNumber() : 0) + "\n";
  for (const auto& [tip, text] : sv::dialogs::shownFormTips()) out += "@notice " + shownText(text) + "\n";

  const auto all = windowsOf(dlg);
  std::vector<ui::WindowPtr> edits;
  if (auto oz = std::dynamic_pointer_cast<sv::dialogs::OZDialog>(dlg)) {
    for (const auto& o : oz->editControls())
      if (auto w = std::dynamic_pointer_cast<ui::Window>(o); w && !w->isDestroyed()) edits.push_back(w);
    // A spin is typed into as an entry is, but is none of the form's entries.
    for (const auto& w : all)
      if (std::dynamic_pointer_cast<ui::SpinButton>(w) && std::ranges::find(edits, w) == edits.end()) edits.push_back(w);
  } else {
    for (const auto& w : all)
      if (std::dynamic_pointer_cast<ui::DataWindow>(w) && !std::dynamic_pointer_cast<ui::ListBox>(w))
        edits.push_back(w);
  }
  for (const auto& w : edits) {
    Value v;
    if (auto d = std::dynamic_pointer_cast<ui::DataWindow>(w)) v = d->editBuffer();
    out += controlName(*w) + "=" + (v.isText() ? shownText(v.text()) : rt::lang::displayValue(v)) + "\n";
  }
  // A browse cell being typed into: its edit field is none of the dialog's controls.
  if (const auto col = sv::controls::XbpGetColumn::activeColumn(); col && col->editField()) {
    if (const auto b = col->browser(); b && std::ranges::find(all, std::static_pointer_cast<ui::Window>(b)) != all.end()) {
      const Value v = col->editField()->editBuffer();
      out += "@cell " + shownText(col->heading) + "=" +
             (v.isText() ? shownText(v.text()) : rt::lang::displayValue(v)) + "\n";
    }
  }
  for (const auto& w : all)
    if (auto l = std::dynamic_pointer_cast<ui::ListBox>(w))
      for (int i = 1; i <= l->numItems(); ++i)
        out += controlName(*l) + "[" + std::to_string(i) + "]=" + shownText(l->getItem(i)) + "\n";
  for (const auto& w : all)
    if (auto s = std::dynamic_pointer_cast<ui::Static>(w); s && s->caption().isText()) {
      std::string text = shownText(s->text());
      std::erase(text, '~');
      if (!text.empty()) out += "@label " + text + "\n";
    }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// The button the answer presses. Cancel also closes a box without one, as its close button does.
int Player::codeFor(const ui::BoxRequest& r, const Command& a, const std::string& shown) {
  const std::string w = lower(a.word);
  const bool cancel = w == "cancel" || w == "abbrechen";
  if (r.kind == ui::BoxRequest::Error) {
    if (cancel) return mb::ErrCancel;
    if (w == "beenden") return mb::ErrQuit;
    fail(a.line, "the error dialog has only Abbrechen and Beenden, not " + a.word);
  }
  if (w == "beenden") fail(a.line, a.word + " answers only the error dialog");
  if (r.kind == ui::BoxRequest::Alert) {
    for (std::size_t i = 0; i < r.captions.size(); ++i) {
      std::string caption = r.captions[i].toUtf8();
      std::erase(caption, '~');
      if (lower(caption) == w) return static_cast<int>(i) + 1;
    }
    if (cancel) return 0;
  } else {
    const bool yesNo = r.buttons == mb::YesNo || r.buttons == mb::YesNoCancel;
    const bool ok = r.buttons == mb::Ok || r.buttons == mb::OkCancel;
    if (w == "yes" && yesNo) return mb::AnsYes;
    if (w == "no" && yesNo) return mb::AnsNo;
    if (w == "ok" && ok) return mb::AnsOk;
    if ((w == "retry" || w == "wiederholen") && (r.buttons == mb::RetryCancel || r.buttons == mb::AbortRetryIgnore))
      return mb::AnsRetry;
    if (cancel) return r.buttons == mb::Ok ? mb::AnsOk : r.buttons == mb::YesNo ? mb::AnsNo : mb::AnsCancel;
  }
  fail(a.line, "the box " + shown + " has no button " + a.word);
}

int Player::answer(const ui::BoxRequest& r) {
  const std::string shown = boxLine(r);
  beat();
  takeAnswers();
  // A `wait` right after the box's line holds the box open: another program acts meanwhile (the
  // user thinks); then the answers after it are taken.
  while (answers_.empty() && !anyAnswer_ && keyPos_ == 0 && next_ < commands.size() &&
         commands[next_].kind == Kind::Wait) {
    if (::access(commands[next_].word.c_str(), F_OK) == 0) {
      ++next_;
      takeAnswers();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      beat();
    }
  }
  if (answers_.empty()) {
    for (auto m = maybes_.begin(); m != maybes_.end(); ++m) {
      if (shown.find((*m)->text) == std::string::npos) continue;
      const Command& a = **m;
      maybes_.erase(m);
      const int code = codeFor(r, a, shown);
      std::printf("@box %s -> %s\n", shown.c_str(), a.word.c_str());
      std::fflush(stdout);
      return code;
    }
  }
  if (answers_.empty() && anyAnswer_) {
    std::string said;
    const int code = anyAnswer(r, said);
    std::printf("@box %s -> %s (any)\n", shown.c_str(), said.c_str());
    std::fflush(stdout);
    return code;
  }
  // No answer queued and a `key` line next: the keys are typed into the toolkit's own box, as a
  // user types them there.
  if (answers_.empty() && !anyAnswer_ && keyPos_ == 0 && next_ < commands.size() && commands[next_].kind == Kind::Key) {
    const Command& k = commands[next_++];
    std::string typed;
    for (int code : k.keys) typed += (typed.empty() ? "" : " ") + ui::key::name(code);
    ui::typeIntoNextBox(k.keys);
    const int code = ui::toolkitBoxes()->ask(r);
    if (code < 0) fail(k.line, "the keys " + typed + " answer no button of the box " + shown);
    const char* said = code == mb::AnsYes ? "Yes" : code == mb::AnsNo ? "No" : code == mb::AnsOk ? "OK"
                     : code == mb::AnsRetry ? "Retry" : code == mb::AnsCancel ? "Cancel" : "other";
    std::printf("@box %s -> key %s: %s\n", shown.c_str(), typed.c_str(), said);
    std::fflush(stdout);
    return code;
  }
  if (answers_.empty()) fail(lineAhead(), "no answer for the box " + shown);
  const Command& a = *answers_.front();
  answers_.pop_front();
  const int code = codeFor(r, a, shown);
  std::printf("@box %s -> %s\n", shown.c_str(), a.word.c_str());
  std::fflush(stdout);
  return code;
}

int Player::anyAnswer(const ui::BoxRequest& r, std::string& said) {
  // The error dialog is a finding of its own: Abbrechen keeps the program going.
  if (r.kind == ui::BoxRequest::Error) {
    said = "Abbrechen";
    return mb::ErrCancel;
  }
  std::vector<std::pair<std::string, int>> buttons;
  if (r.kind == ui::BoxRequest::Alert) {
    for (std::size_t i = 0; i < r.captions.size(); ++i) {
      std::string caption = r.captions[i].toUtf8();
      std::erase(caption, '~');
      buttons.emplace_back(caption, static_cast<int>(i) + 1);
    }
    buttons.emplace_back("Cancel", 0);
  } else {
    switch (r.buttons) {
      case mb::OkCancel: buttons = {{"OK", mb::AnsOk}, {"Cancel", mb::AnsCancel}}; break;
      case mb::AbortRetryIgnore: buttons = {{"Abort", mb::AnsAbort}, {"Retry", mb::AnsRetry}, {"Ignore", mb::AnsIgnore}}; break;
      case mb::YesNoCancel: buttons = {{"Yes", mb::AnsYes}, {"No", mb::AnsNo}, {"Cancel", mb::AnsCancel}}; break;
      case mb::YesNo: buttons = {{"Yes", mb::AnsYes}, {"No", mb::AnsNo}}; break;
      case mb::RetryCancel: buttons = {{"Retry", mb::AnsRetry}, {"Cancel", mb::AnsCancel}}; break;
      default: buttons = {{"OK", mb::AnsOk}}; break;
    }
  }
  const auto& b = buttons[random_() % buttons.size()];
  said = b.first;
  return b.second;
}

int Player::finish(int code) {
  if (!playing || failed_) return code;
  std::string why;
  int line = 0;
  if (const Command* left = leftOver(why)) {
    line = left->line;
  } else if (next_ < commands.size()) {
    line = commands[next_].line;
    why = keyPos_ ? "not played to its end (the program had ended)" : "never reached (the program had ended)";
  } else {
    return code;
  }
  std::fprintf(stderr, "play: line %d: %s\n", line, why.c_str());
  std::fflush(stderr);
  return 3;
}

std::optional<std::string> Player::choose(const std::string& title,
                                          const std::function<std::string(const std::string&)>& fits,
                                          const std::vector<std::string>& any) {
  beat();
  takeAnswers();
  if (chooses_.empty() && anyAnswer_) {
    std::string w = any.empty() ? std::string() : any[random_() % any.size()];
    if (!w.empty() && w[0] == '@') w = (anyDir_.empty() ? std::string(".") : anyDir_) + "/" + w.substr(1);
    std::printf("@choose %s -> %s(any)\n", title.c_str(), w.empty() ? "" : (w + " ").c_str());
    std::fflush(stdout);
    if (w.empty()) return std::nullopt;
    return w;
  }
  if (chooses_.empty()) fail(lineAhead(), "no choice for the dialog " + title);
  const Command& c = *chooses_.front();
  chooses_.pop_front();
  if (!c.word.empty())
    if (const std::string why = fits(c.word); !why.empty()) fail(c.line, why);
  std::printf("%s\n", cutTrailing("@choose " + title + " -> " + c.word).c_str());
  std::fflush(stdout);
  if (c.word.empty()) return std::nullopt;
  return c.word;
}

class PlayedBoxes : public ui::BoxService {
 public:
  int ask(const ui::BoxRequest& r) override { return player().answer(r); }
};

// The player's own choices for a printer chooser: cancel, the first printer offered, a PDF file.
std::vector<std::string> anyPrinter(const ui::PrinterRequest& r) {
  std::vector<std::string> any{"", "@Blatt.pdf"};
  if (!r.printers.empty()) any.push_back(r.printers.front().toUtf8());
  return any;
}

class PlayedDialogs : public ui::DialogService {
 public:
  std::optional<std::string> chooseFile(const ui::FileRequest& r) override {
    const std::string title = r.title.empty() ? "Datei" : r.title.toUtf8();
    return player().choose(title, [](const std::string&) { return std::string(); }, {"", "@datei.txt"});
  }
  std::optional<Text> chooseFont(const Text& current, const ui::WindowPtr&) override {
    if (!player().choiceFor()) {
      const ui::FontDialogOpened opened = ui::openFontDialog(current);
      ui::BoxRequest r;
      r.kind = ui::BoxRequest::Confirm;
      r.title = Text(ui::kFontDialogTitle);
      r.text = opened.shown;
      r.buttons = mb::OkCancel;
      if (player().answer(r) != mb::AnsOk) return std::nullopt;
      return opened.confirmed;
    }
    Text font;
    const auto chosen = player().choose(ui::kFontDialogTitle, [&](const std::string& w) {
      return Text::tryFromUtf8(w, font) ? std::string() : "a character of the font \"" + w + "\" is not in code page 850";
    }, {"", "10.Arial"});
    if (chosen && font.empty()) font = Text::fromUtf8(*chosen);
    if (!chosen) return std::nullopt;
    return font;
  }
  std::optional<std::string> choosePrinter(const ui::PrinterRequest& r) override {
    std::string title = r.title.toUtf8();
    if (!r.text.empty()) title += " | " + r.text.toUtf8();
    std::replace(title.begin(), title.end(), '\n', ' ');
    return player().choose(title, [&](const std::string& w) {
      std::string offered;
      for (const Text& p : r.printers) {
        if (p.toUtf8() == w) return std::string();
        offered += (offered.empty() ? "" : ", ") + p.toUtf8();
      }
      if (ui::isPdfPath(w)) return std::string();
      return "the printer chooser offers no printer \"" + w + "\" (only " + offered + " or a path ending in .pdf)";
    }, anyPrinter(r));
  }
};

}  // namespace

bool startPlay(const std::string& file, const std::string& beatFile) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "play: cannot read %s\n", file.c_str());
    return false;
  }
  Player& p = player();
  std::string text;
  int n = 0;
  bool ok = true;
  while (std::getline(in, text)) {
    ++n;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    std::string why;
    if (auto c = parse(n, text, why)) {
      p.commands.push_back(std::move(*c));
    } else {
      std::fprintf(stderr, "play: line %d: %s\n", n, why.c_str());
      ok = false;
    }
  }
  if (!ok) return false;
  if (!beatFile.empty()) {
    p.beatFd = ::open(beatFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (p.beatFd < 0) {
      std::fprintf(stderr, "play: cannot write %s: %s\n", beatFile.c_str(), std::strerror(errno));
      return false;
    }
  }
  p.lines = n;
  p.playing = true;
  ui::setBoxService(std::make_shared<PlayedBoxes>());
  ui::setDialogService(std::make_shared<PlayedDialogs>());
  return true;
}

void attachPlay() {
  if (player().playing) ui::setTypist([] { return player().step(); });
}

int finishPlay(int code) {
  ui::setTypist({});
  return player().finish(code);
}

}  // namespace sv::app
