#include "app/play.h"

#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>

#include "rt/sys/program.h"
#include "rt/ui/boxes.h"

namespace sv::app {

namespace {

namespace mb = rt::ui::mb;

struct Answer {
  int line;
  std::string word;  // as the script writes it, for the output
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool knownAnswer(const std::string& w) {
  for (const char* a : {"yes", "no", "cancel", "ok", "abbrechen", "beenden"})
    if (lower(w) == a) return true;
  return false;
}

std::string oneLine(const rt::Text& t) {
  std::string s = t.toUtf8();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

[[noreturn]] void fail(int line, const std::string& why) {
  std::fprintf(stderr, "play: line %d: %s\n", line, why.c_str());
  std::fflush(stderr);
  rt::sys::quit(3);
}

class PlayedBoxes : public rt::ui::BoxService {
 public:
  PlayedBoxes(std::deque<Answer> answers, int lines) : answers_(std::move(answers)), lines_(lines) {}

  int ask(const rt::ui::BoxRequest& r) override {
    const std::string shown = r.title.toUtf8() + " | " + oneLine(r.text);
    if (answers_.empty()) fail(lines_ + 1, "no answer for the box " + shown);
    const Answer a = answers_.front();
    answers_.pop_front();
    const int code = codeFor(r, a);
    std::printf("@box %s -> %s\n", shown.c_str(), a.word.c_str());
    std::fflush(stdout);
    return code;
  }

 private:
  static int codeFor(const rt::ui::BoxRequest& r, const Answer& a) {
    const std::string w = lower(a.word);
    if (r.kind == rt::ui::BoxRequest::Error) {
      if (w == "abbrechen" || w == "cancel") return mb::ErrCancel;
      if (w == "beenden") return mb::ErrQuit;
      fail(a.line, "the error dialog has only Abbrechen and Beenden, not " + a.word);
    }
    if (w == "yes") return mb::AnsYes;
    if (w == "no") return mb::AnsNo;
    if (w == "ok") return mb::AnsOk;
    if (w == "cancel" || w == "abbrechen") return mb::AnsCancel;
    fail(a.line, a.word + " answers only the error dialog");
  }

  std::deque<Answer> answers_;
  int lines_;
};

}  // namespace

bool startPlay(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "play: cannot read %s\n", file.c_str());
    return false;
  }
  std::deque<Answer> answers;
  std::string text;
  int n = 0;
  bool ok = true;
  while (std::getline(in, text)) {
    ++n;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    const std::size_t end = text.find_first_of(" \t", first);
    const std::string command = text.substr(first, end == std::string::npos ? std::string::npos : end - first);
    std::string arg = end == std::string::npos ? std::string() : text.substr(end);
    arg.erase(0, arg.find_first_not_of(" \t"));
    arg.erase(arg.find_last_not_of(" \t") + 1);
    std::string why;
    if (lower(command) != "answer") why = "unknown command " + command;
    else if (!knownAnswer(arg)) why = "unknown answer \"" + arg + "\"";
    if (!why.empty()) {
      std::fprintf(stderr, "play: line %d: %s\n", n, why.c_str());
      ok = false;
      continue;
    }
    answers.push_back({n, arg});
  }
  if (!ok) return false;
  rt::ui::setBoxService(std::make_shared<PlayedBoxes>(std::move(answers), n));
  return true;
}

}  // namespace sv::app
