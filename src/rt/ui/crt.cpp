/*
 * Keeps a grid of character cells with resolved colours and paints it in a fixed-pitch font.
 * Output methods write into the shared cell array and cursor, then ask for a repaint; the widget
 * later reads that state back and draws it, so text can be written before a widget exists. Colour
 * strings are turned into RGB numbers at the moment of writing, which leaves earlier cells as they
 * were when the colours change. Creation measures the font first, because the window's size is the
 * cell size times the grid.
 */
#include "rt/ui/crt.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "rt/ui/binding.h"
#include "rt/ui/internal.h"
#include "rt/ui/qtbridge.h"

namespace rt::ui {

namespace {
// The text-mode palette: dark and bright variants.
constexpr color::Rgb kDark[8] = {{0, 0, 0},   {0, 0, 170},   {0, 170, 0},   {0, 170, 170},
                                 {170, 0, 0}, {170, 0, 170}, {170, 85, 0},  {170, 170, 170}};
constexpr color::Rgb kBright[8] = {{85, 85, 85},   {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                                   {255, 85, 85},  {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// The result has at least one part, so callers may read element 0 unchecked; "W/N,,": with ','
// gives "W/N" and two empty parts.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}
}  // namespace

// The '+' may stand anywhere, while '*' and blanks are dropped: "gr+" becomes "GR" and bright,
// index 6, so {255, 255, 85}. An empty spec is black, not an error.
long long crtColor(const std::string& spec) {
  std::string s;
  bool bright = false;
  for (char c : spec) {
    if (c == '+') bright = true;
    else if (c == '*' || c == ' ') continue;
    else s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  int idx = -1;
  if (s == "N" || s.empty()) idx = 0;
  else if (s == "B") idx = 1;
  else if (s == "G") idx = 2;
  else if (s == "BG" || s == "GB") idx = 3;
  else if (s == "R") idx = 4;
  else if (s == "RB" || s == "BR") idx = 5;
  else if (s == "GR" || s == "RG") idx = 6;
  else if (s == "W") idx = 7;
  if (idx < 0) return -1;
  const color::Rgb c = bright ? kBright[idx] : kDark[idx];
  return color::rgb(c.r, c.g, c.b);
}

class CrtWidget : public QWidget {
 public:
  CrtWidget(QWidget* parent, Crt* c) : QWidget(parent), c_(c) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, since paintEvent fills the box of each cell itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QSize cell() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QLatin1Char('M')), fm.height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    const QSize cs = cell();
    const QFontMetrics fm(font());
    for (int r = 0; r < c_->rows_; ++r)
      for (int col = 0; col < c_->cols_; ++col) {
        // Cells lie row by row: with 80 columns, row 2, column 5 is index 165.
        const Crt::Cell& cell = c_->cells_[r * c_->cols_ + col];
        const QRect box(col * cs.width(), r * cs.height(), cs.width(), cs.height());
        p.fillRect(box, qtColor(cell.bg).value_or(Qt::black));
        if (cell.ch != ' ') {
          p.setPen(qtColor(cell.fg).value_or(Qt::lightGray));
          const char32_t u = cp850::toUnicode(cell.ch);
          // drawText takes the baseline, hence the ascent added to the top of the box.
          p.drawText(box.left(), box.top() + fm.ascent(), QString::fromUcs4(&u, 1));
        }
      }
    if (hasFocus()) {
      const QRect cur(c_->curCol_ * cs.width(), c_->curRow_ * cs.height() + cs.height() - 3, cs.width(), 2);
      p.fillRect(cur, qtColor(c_->pairColors(0).first).value_or(Qt::white));
    }
  }

 private:
  Crt* c_;
};

Crt::Crt(WindowPtr parent, WindowPtr owner, Point pos, int rows, int cols, const Text& t, bool visible)
    : Window(std::move(parent), std::move(owner), pos, {}, {}, visible), title(t), rows_(std::max(1, rows)),
      cols_(std::max(1, cols)), cells_(static_cast<std::size_t>(rows_ * cols_)) {
  // The Cell defaults 7 and 0 are not RGB numbers, so the grid is filled with the real colours of
  // pair 0 here.
  clear();
}

const ClassInfo& Crt::staticClassInfo() {
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpCrt", &Window::staticClassInfo());
    using C = Crt;
    // Both setters change just the member; the widget takes title and font when it is created.
    c->property<C>("title", [](C& c) { return c.title; }, [](C& c, const Value& v) { c.title = v.text(); })
        .property<C>("fontName", [](C& c) { return c.fontName; }, [](C& c, const Value& v) { c.fontName = v.text(); })
        .getter<C>("maxRow", [](C& c) { return c.maxRow(); })
        .getter<C>("maxCol", [](C& c) { return c.maxCol(); });
    c->method<C>("setColor", [](C& c, Args& a) { return c.setColor(a[0].text()); });
    c->method<C>("say", [](C& c, Args& a) { c.say(argInt(a, 0), argInt(a, 1), a[2].text(), argInt(a, 3)); return true; });
    c->method<C>("out", [](C& c, Args& a) { c.out(a[0].text(), argInt(a, 1)); return true; });
    c->method<C>("clear", [](C& c, Args&) { c.clear(); return true; });
    c->method<C>("scroll", [](C& c, Args& a) { c.scroll(argInt(a, 0, 1)); return true; });
    c->method<C>("setCursor", [](C& c, Args& a) { c.setCursor(argInt(a, 0), argInt(a, 1)); return true; });
    c->method<C>("row", [](C& c, Args&) { return c.cursorRow(); });
    c->method<C>("col", [](C& c, Args&) { return c.cursorCol(); });
    return c;
  }();
  return *info;
}

std::pair<long long, long long> Crt::pairColors(int pair) const {
  const auto parts = split(colors_.toUtf8(), ',');
  std::string spec = pair >= 0 && pair < int(parts.size()) ? parts[pair] : std::string();
  // With "W/N,N/W,,,N/W", pair 2 is empty and falls back to W/N; a pair outside the string does
  // the same, except 1, which is inverse.
  if (spec.empty()) spec = pair == 1 ? "N/W" : "W/N";
  const auto fb = split(spec, '/');
  long long fg = crtColor(fb[0]), bg = crtColor(fb.size() > 1 ? fb[1] : "N");
  if (fg < 0) fg = crtColor("W");
  if (bg < 0) bg = crtColor("N");
  return {fg, bg};
}

Text Crt::setColor(const Text& colors) {
  Text old = colors_;
  colors_ = colors;
  return old;
}

void Crt::changed() {
  if (QWidget* w = widget()) w->update();
}

// Text is clipped, not wrapped: "ABCD" at column -2 shows C and D in columns 0 and 1. A row
// outside the grid leaves cells and cursor alone.
void Crt::say(int row, int col, const Text& t, int pair) {
  if (row < 0 || row >= rows_) return;
  const auto [fg, bg] = pairColors(pair);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const int c = col + int(i);
    if (c < 0) continue;
    if (c >= cols_) break;
    cells_[row * cols_ + c] = {t.at(i), fg, bg};
  }
  curRow_ = row;
  curCol_ = std::min(cols_ - 1, col + int(t.size()));
  changed();
}

void Crt::out(const Text& t, int pair) {
  const auto [fg, bg] = pairColors(pair);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char ch = t.at(i);
    if (ch == '\r') {
      curCol_ = 0;
      continue;
    }
    // The column may rest at cols_ after a full line; the wrap waits for the next character, so a
    // newline there advances one row, not two.
    if (ch == '\n' || curCol_ >= cols_) {
      curCol_ = 0;
      if (++curRow_ >= rows_) {
        scroll(1);
        curRow_ = rows_ - 1;
      }
      if (ch == '\n') continue;
    }
    cells_[curRow_ * cols_ + curCol_] = {ch, fg, bg};
    ++curCol_;
  }
  changed();
}

void Crt::clear() {
  const auto [fg, bg] = pairColors(0);
  for (auto& c : cells_) c = {' ', fg, bg};
  curRow_ = curCol_ = 0;
  changed();
}

void Crt::scroll(int lines) {
  if (lines <= 0) return;
  const auto [fg, bg] = pairColors(0);
  lines = std::min(lines, rows_);
  // The destination precedes the source, so this overlapping move works front to back. Scrolling 2
  // of 25 rows by 80 columns shifts everything down from index 160 and blanks the last 160 cells.
  std::move(cells_.begin() + lines * cols_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - lines * cols_, cells_.end(), Cell{' ', fg, bg});
  changed();
}

void Crt::setCursor(int row, int col) {
  curRow_ = std::clamp(row, 0, rows_ - 1);
  curCol_ = std::clamp(col, 0, cols_ - 1);
  changed();
}

Text Crt::rowText(int row) const {
  if (row < 0 || row >= rows_) return {};
  std::string s;
  for (int c = 0; c < cols_; ++c) s += static_cast<char>(cells_[row * cols_ + c].ch);
  return Text::fromBytes(std::move(s));
}

std::pair<long long, long long> Crt::cellColors(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {-1, -1};
  const Cell& c = cells_[row * cols_ + col];
  return {c.fg, c.bg};
}

QWidget* Crt::createWidget(QWidget* qtParent) {
  auto* w = new CrtWidget(qtParent, this);
  if (!qtParent) {
    w->setWindowFlags(Qt::Window);
    w->setWindowTitle(toQ(title));
  }
  // Must stay the same font choice as in create(), or the cells no longer match the measured
  // window size.
  w->setFont(qtFont(fontName).value_or(QFont(QStringLiteral("Liberation Mono"), 12)));
  return w;
}

void Crt::create() {
  if (isCreated()) return;
  // The size follows from the font's cell: measure it before the window is placed.
  ensureApplication();
  const QFont f = qtFont(fontName).value_or(QFont(QStringLiteral("Liberation Mono"), 12));
  const QFontMetrics fm(f);
  const Size s{fm.horizontalAdvance(QLatin1Char('M')) * cols_, fm.height() * rows_};
  setSize(s);
  Window::create();
}

}  // namespace rt::ui
