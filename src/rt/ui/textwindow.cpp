/*
 * Keeps a grid of coloured character cells in memory and paints it through a Qt widget. Writes
 * change the cells and the cursor and then ask for a repaint; the widget reads the grid back when
 * Qt paints, so text written before a widget exists is kept. Cell size and font are read while the
 * window is created, so they have to be set before that. The textmode functions write to the
 * application window if it is a created text window, and inkey takes keys from the event queue
 * while it dispatches the other events. Procedures sit in a map behind a mutex and are run by
 * name.
 */
#include "rt/ui/textwindow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "rt/ui/binding.h"
#include "rt/ui/dialog.h"
#include "rt/ui/events.h"
#include "rt/ui/presentation.h"
#include "rt/ui/qtbridge.h"
#include "rt/sys/clock.h"
#include "rt/sys/textdevice.h"
#include "rt/value/error.h"
#include "rt/value/limits.h"

namespace rt::ui {

// ---------------------------------------------------------------- colours

bool parseColorPair(std::string_view s, TextColor& out) {
  // Letters add bits: B is 1, G is 2, R is 4, W is all three, and + or * adds 8 wherever it
  // stands. "GR+" gives 2 | 4 = 6, plus 8 makes 14.
  auto one = [](std::string_view c, int& n) {
    bool bright = false, any = false;
    int v = 0;
    for (char ch : c) {
      switch (ch) {
        case 'N': case 'n': any = true; break;
        case 'B': case 'b': v |= 1; any = true; break;
        case 'G': case 'g': v |= 2; any = true; break;
        case 'R': case 'r': v |= 4; any = true; break;
        case 'W': case 'w': v |= 7; any = true; break;
        case '+': case '*': bright = true; break;
        case ' ': break;
        default: return false;
      }
    }
    // N sets no bit, so any tells black apart from a part that names no colour, such as "" or "+".
    if (!any) return false;
    n = v + (bright ? 8 : 0);
    return true;
  };
  const auto slash = s.find('/');
  if (slash == std::string_view::npos) return false;
  TextColor c;
  if (!one(s.substr(0, slash), c.fg) || !one(s.substr(slash + 1), c.bg)) return false;
  // Written only after both halves parsed, so a faulty pair leaves the caller's colour alone;
  // parseColorString relies on this to keep the base colour.
  out = c;
  return true;
}

TextColors parseColorString(std::string_view s, const TextColors& base) {
  TextColors r = base;
  TextColor* parts[] = {&r.standard, &r.enhanced, &r.border, &r.background, &r.unselected};
  std::size_t i = 0;
  while (i < 5) {
    const auto comma = s.find(',');
    // In "W+/R,,N/W" the empty second part has no slash, so enhanced keeps its base colour and N/W
    // goes to border. Without a further comma substr takes the whole rest; parts after the fifth
    // are ignored.
    parseColorPair(s.substr(0, comma), *parts[i]);
    ++i;
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return r;
}

unsigned textPaletteRgb(int n) {
  static const unsigned pal[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // Numbers outside the table take its nearest end: -3 gives entry 0 and 20 gives entry 15.
  return pal[std::clamp(n, 0, 15)];
}

// ---------------------------------------------------------------- the widget

// Text mode is fixed-pitch whatever face the window names: every character sits in its cell, drawn
// in the monospaced twin at the largest size whose advance and height fit the cell.
class TextWidget : public QWidget {
 public:
  TextWidget(TextWindow* w) : w_(w) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt then skips erasing the background, so paintEvent has to fill the cell boxes itself,
    // blanks included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const FontSpec spec = parseFontName(w->fontName);
    font_ = QFont(QStringLiteral("Liberation Mono"));
    font_.setBold(spec.valid && spec.bold);
    font_.setHintingPreference(QFont::PreferFullHinting);
    font_.setKerning(false);
    // Measured at 100 pixels to get advance and height per pixel of font size. If these were 0.6
    // and 1.25, an 8 x 16 cell would allow min(13.3, 12.8), rounded down to 12, so that neither
    // side overflows.
    font_.setPixelSize(100);
    const QFontMetricsF ref(font_);
    const double advance = ref.horizontalAdvance(QLatin1Char('M')) / 100, height = ref.height() / 100;
    int px = static_cast<int>(std::floor(std::min(w->fontWidth / advance, w->fontHeight / height)));
    // Qt accepts only pixel sizes above zero. In very small cells this floor of 6 wins over the
    // fit, and glyphs may reach outside their cell.
    font_.setPixelSize(std::max(6, px));
    const QFontMetricsF fm(font_);
    // Glyphs centred in their cells, the baseline where ascent and descent leave equal room.
    dx_ = (w->fontWidth - fm.horizontalAdvance(QLatin1Char('M'))) / 2;
    baseline_ = (w->fontHeight - fm.height()) / 2 + fm.ascent();
    for (int b = 0; b < 256; ++b) {
      const char32_t u = cp850::toUnicode(static_cast<unsigned char>(b));
      glyph_[b] = QString::fromUcs4(&u, 1);
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setFont(font_);
    const double fw = w_->fontWidth, fh = w_->fontHeight;
    const QRectF dirty = e->rect();
    for (int r = 0; r < w_->rows_; ++r) {
      // Rows outside the dirty rectangle are skipped, with one pixel of slack at the bottom; the
      // columns of a visited row are all painted.
      if ((r + 1) * fh < dirty.top() || r * fh > dirty.bottom() + 1) continue;
      for (int c = 0; c < w_->cols_; ++c) {
        const auto& cell = w_->cells_[static_cast<std::size_t>(r * w_->cols_ + c)];
        const QRectF box(c * fw, r * fh, fw, fh);
        // Cells overlap by a fraction so that no seam shows between them.
        p.fillRect(box.adjusted(0, 0, 0.5, 0.5), QColor::fromRgb(textPaletteRgb(cell.color.bg)));
        // Codes 0 to 32 show as bare background.
        if (cell.ch > 32) {
          p.setPen(QColor::fromRgb(textPaletteRgb(cell.color.fg)));
          p.drawText(QPointF(box.left() + dx_, box.top() + baseline_), glyph_[cell.ch]);
        }
      }
    }
    // The cursor is a bar along the bottom of its cell in that cell's text colour, an eighth of
    // the cell height but at least 2 pixels: 2 for a height of 16, 4 for 32.
    if (w_->cursorOn_ && w_->row_ < w_->rows_ && w_->col_ < w_->cols_) {
      const auto& cell = w_->cells_[static_cast<std::size_t>(w_->row_ * w_->cols_ + w_->col_)];
      const QRectF box(w_->col_ * fw, (w_->row_ + 1) * fh - std::max(2.0, fh / 8), fw, std::max(2.0, fh / 8));
      p.fillRect(box, QColor::fromRgb(textPaletteRgb(cell.color.fg)));
    }
  }

 private:
  TextWindow* w_;
  QFont font_;
  double dx_ = 0, baseline_ = 0;
  QString glyph_[256];
};

// ---------------------------------------------------------------- the window

TextWindow::TextWindow(WindowPtr parent, WindowPtr owner, Point pos, int rows, int cols, Text title,
                       bool visible)
    : Window(std::move(parent), std::move(owner), pos, {}, {}, visible),
      rows_(std::max(1, rows)), cols_(std::max(1, cols)), title_(std::move(title)),
      cells_(static_cast<std::size_t>(rows_ * cols_)) {
  for (auto& c : cells_) c.color = colors_.standard;
}

TextWindow::~TextWindow() = default;

const ClassInfo& TextWindow::staticClassInfo() {
  // Built once, on the first call, and kept until the process ends; the language guards this
  // initialisation against concurrent callers.
  static ClassInfo* info = [] {
    auto* c = new ClassInfo("XbpCrt", &Window::staticClassInfo());
    using T = TextWindow;
    c->property<T>("fontWidth", [](T& t) { return t.fontWidth; }, [](T& t, const Value& v) { t.fontWidth = v.num(); })
        .property<T>("fontHeight", [](T& t) { return t.fontHeight; }, [](T& t, const Value& v) { t.fontHeight = v.num(); })
        .property<T>("fontName", [](T& t) { return t.fontName; }, [](T& t, const Value& v) { t.fontName = v.text(); })
        .property<T>("title", [](T& t) { return t.title(); }, [](T& t, const Value& v) { t.setTitle(v.text()); });
    c->method<T>("setModalState", [](T& t, Args& a) { return t.setModalState(int(a[0].num())); });
    c->method<T>("maxRow", [](T& t, Args&) { return t.rows() - 1; });
    c->method<T>("maxCol", [](T& t, Args&) { return t.cols() - 1; });
    c->method<T>("setColor", [](T& t, Args& a) {
      // Copied before setColor replaces the string; a call without an argument only asks for the
      // current one.
      const Text old = t.colorString();
      if (a.given(0)) t.setColor(a[0].text());
      return old;
    });
    c->method<T>("say", [](T& t, Args& a) {
      const TextColors& k = t.colors();
      t.say(argInt(a, 0), argInt(a, 1), a[2].text(), argInt(a, 3) == 1 ? k.enhanced : k.standard);
      return true;
    });
    c->method<T>("out", [](T& t, Args& a) { t.out(a[0].text()); return true; });
    c->method<T>("clear", [](T& t, Args&) { t.clear(); return true; });
    c->method<T>("scroll", [](T& t, Args& a) { t.scroll(argInt(a, 0, 1)); return true; });
    c->method<T>("setCursor", [](T& t, Args& a) { t.setCursorPos(argInt(a, 0), argInt(a, 1)); return true; });
    c->method<T>("row", [](T& t, Args&) { return t.row(); });
    c->method<T>("col", [](T& t, Args&) { return t.col(); });
    return c;
  }();
  return *info;
}

void TextWindow::setTitle(const Text& t) {
  title_ = t;
  if (QWidget* w = widget()) w->setWindowTitle(toQ(t));
}

void TextWindow::create() {
  if (isCreated()) return;
  // The runtime's device output reaches the screen through the text window that is the
  // application window.
  static const bool plugged = [] {
    // Installed once per process. The window is looked up at each write, so the writer follows a
    // change of application window, and false tells the caller that no text window took the text.
    rt::sys::setScreenWriter([](int row, int col, const Text& t) {
      auto w = currentTextWindow();
      if (!w) return false;
      w->say(row, col, t);
      return true;
    });
    return true;
  }();
  (void)plugged;
  // Has to precede Window::create so the widget gets this size. The product is rounded, not the
  // cell: 80 columns of 7.6 pixels give 608, where rounded cells would give 640.
  setSize({static_cast<int>(std::lround(cols_ * fontWidth)), static_cast<int>(std::lround(rows_ * fontHeight))});
  Window::create();
}

QWidget* TextWindow::createWidget(QWidget* qtParent) {
  auto* w = new TextWidget(this);
  if (qtParent) w->setParent(qtParent);
  else w->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  w->setWindowTitle(toQ(title_));
  // Hands over a state that was set before the widget existed; later changes reach a top-level
  // widget through setModalState.
  if (modal_ == modal::Application) w->setWindowModality(Qt::ApplicationModal);
  return w;
}

int TextWindow::setModalState(int state) {
  const int old = modal_;
  modal_ = state;
  if (QWidget* w = widget(); w && w->isWindow())
    setShownModality(w, state == modal::Application ? Qt::ApplicationModal : Qt::NonModal, false);
  return old;
}

// Parses over the present colours, so parts left out keep their value. Cells already written keep
// their colours, and the string is stored as given, faulty parts included.
void TextWindow::setColor(const Text& colorString) {
  colors_ = parseColorString(colorString.bytes(), colors_);
  colorString_ = colorString;
}

void TextWindow::setCursorVisible(bool on) {
  cursorOn_ = on;
  repaint();
}

void TextWindow::setCursorPos(int row, int col) {
  // The constructor makes rows_ and cols_ at least 1, so the upper bound never falls below 0,
  // which std::clamp requires.
  row_ = std::clamp(row, 0, rows_ - 1);
  col_ = std::clamp(col, 0, cols_ - 1);
  repaint();
}

// The wrap waits for the next character: col_ may stand at cols_ meanwhile. Within one out call on
// 80 columns, 80 characters and a line feed thus move down one row, not two.
void TextWindow::put(unsigned char ch, TextColor c) {
  if (col_ >= cols_) newLine();
  cells_[static_cast<std::size_t>(row_ * cols_ + col_)] = {ch, c};
  ++col_;
}

// On the last row the cursor stays in that row and the grid moves up beneath it.
void TextWindow::newLine() {
  col_ = 0;
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  scrollCells(1);
}

// Moves the rows up; the new bottom rows are blank in the standard colour.
void TextWindow::scrollCells(int lines) {
  // Needs lines not below 0, which both callers ensure; the upper limit keeps the iterators inside
  // the grid. With 25 rows and 3 lines, row 3 becomes row 0, and the old rows 0 to 2 land in rows
  // 22 to 24, where they are blanked.
  lines = std::min(lines, rows_);
  std::rotate(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(lines) * cols_, cells_.end());
  std::fill(cells_.end() - static_cast<std::ptrdiff_t>(lines) * cols_, cells_.end(), Cell{' ', colors_.standard});
}

void TextWindow::scroll(int lines) {
  if (lines <= 0) return;
  scrollCells(lines);
  repaint();
}

// A row outside the grid or a negative column changes nothing, the cursor included. Five
// characters at column 78 of 80 write two cells, and the cursor ends in column 79.
void TextWindow::say(int row, int col, const Text& t, std::optional<TextColor> c) {
  if (row < 0 || row >= rows_ || col < 0) return;
  const TextColor color = c.value_or(colors_.standard);
  int x = col;
  for (unsigned char ch : t.bytes()) {
    if (x >= cols_) break;  // a positioned write is cut at the right edge
    cells_[static_cast<std::size_t>(row * cols_ + x)] = {ch, color};
    ++x;
  }
  row_ = row;
  col_ = std::min(x, cols_ - 1);
  repaint();
}

void TextWindow::out(const Text& t) {
  for (unsigned char ch : t.bytes()) {
    if (ch == '\r') continue;
    if (ch == '\n') newLine();
    else put(ch, colors_.standard);
  }
  if (col_ >= cols_) col_ = cols_ - 1;
  repaint();
}

void TextWindow::clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', colors_.standard});
  row_ = col_ = 0;
  repaint();
}

// Answers the full width with trailing blanks, or an empty text for a row outside the grid.
Text TextWindow::line(int row) const {
  std::string s;
  if (row < 0 || row >= rows_) return Text();
  for (int c = 0; c < cols_; ++c) s.push_back(static_cast<char>(cells_[static_cast<std::size_t>(row * cols_ + c)].ch));
  return Text::fromBytes(std::move(s));
}

TextColor TextWindow::cellColor(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return {};
  return cells_[static_cast<std::size_t>(row * cols_ + col)].color;
}

void TextWindow::repaint() {
  // Qt only schedules the paint here and merges repeated requests, so many small writes don't each
  // cost a full paint.
  if (QWidget* w = widget()) w->update();
}

// ---------------------------------------------------------------- text mode

std::shared_ptr<TextWindow> currentTextWindow() {
  // The cast gives null both for a missing application window and for one of another class.
  auto w = std::dynamic_pointer_cast<TextWindow>(appWindow());
  return w && w->isCreated() ? w : nullptr;
}

namespace textmode {
void say(int row, int col, const Text& t) {
  if (auto w = currentTextWindow()) w->say(row, col, t);
}
void out(const Text& t) {
  if (auto w = currentTextWindow()) w->out(t);
}
void clear() {
  if (auto w = currentTextWindow()) w->clear();
}

int inkey(std::optional<double> seconds) {
  if (!seconds) {
    processQtEvents();
    // Events ahead of the first key are dispatched on the way; those behind it stay queued.
    while (pendingAppEvents() > 0) {
      AppEventRecord e = appEvent();
      if (e.event == ev::Keyboard) return limits::saturatedInt(e.mp1.num());
      dispatchAppEvent(e);
    }
    return 0;
  }
  // Zero and negative values both wait without limit; left then stays 0.
  const bool limited = *seconds > 0;
  auto now = [] {
    return std::chrono::duration<double>(rt::sys::currentClock()->monotonic().time_since_epoch()).count();
  };
  const double end = now() + *seconds;
  for (;;) {
    double left = 0;
    if (limited) {
      // Computed anew each round, so other events don't prolong the wait: with a limit of 5, an
      // event after 2 seconds leaves 3. Returning at 0 also keeps a spent limit from being passed
      // on as the unlimited value.
      left = end - now();
      if (left <= 0) return 0;
    }
    AppEventRecord e = appEvent(left);
    if (e.event == ev::Keyboard) return limits::saturatedInt(e.mp1.num());
    if (e.event == ev::None) continue;
    dispatchAppEvent(e);
  }
}
}  // namespace textmode

// ---------------------------------------------------------------- procedures by name

namespace {
std::mutex gProcMutex;
// A local static exists from its first use, so procedures can be registered while other globals
// are still being initialised. Callers hold gProcMutex.
std::map<std::string, TextProcedure, NameLess>& procedures() {
  static std::map<std::string, TextProcedure, NameLess> m;
  return m;
}
}  // namespace

void registerTextProcedure(std::string_view name, TextProcedure proc) {
  std::lock_guard lk(gProcMutex);
  // Registering a name again replaces its procedure.
  procedures()[std::string(name)] = std::move(proc);
}

bool textProcedureExists(std::string_view name) {
  std::lock_guard lk(gProcMutex);
  return procedures().count(name) != 0;
}

void runTextProcedure(std::string_view name, Args& args) {
  TextProcedure p;
  {
    std::lock_guard lk(gProcMutex);
    auto it = procedures().find(name);
    if (it == procedures().end())
      throw Error(ErrorCode::NoFunction, "Unknown text-mode procedure", std::string(name));
    // Copied so that it runs without the lock: a procedure may then register or run others without
    // blocking itself, and replacing it meanwhile doesn't destroy the running one.
    p = it->second;
  }
  p(args);
}

}  // namespace rt::ui
