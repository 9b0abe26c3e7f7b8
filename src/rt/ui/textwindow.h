#pragma once
// The text-mode window ("XbpCrt"): a grid of rows x columns character cells with their colours, a
// cursor and a cell size of its own, standing on the desktop as a window with a title. Procedures written for text
// mode write into it and read keys from the event queue; they are registered by name and run by
// name, with up to five arguments.
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

// Colours of text mode: 0..15 of the 16-colour text palette (N B G BG R RB GR W, "+" bright).
struct TextColor {
  int fg = 7, bg = 0;
  friend bool operator==(TextColor, TextColor) = default;
};
struct TextColors {
  TextColor standard{7, 0}, enhanced{0, 7}, border{0, 0}, background{0, 0}, unselected{0, 7};
};
// "GR+/B": one pair; false when it is not one (a letter outside N B G R W, no "/").
bool parseColorPair(std::string_view s, TextColor& out);
// "GR+/B,W+/R,,,N/W": standard, enhanced, border, background, unselected; an empty or faulty part
// keeps what base has.
TextColors parseColorString(std::string_view s, const TextColors& base = {});
// The palette colour of a text colour number, as 0xRRGGBB.
unsigned textPaletteRgb(int n);

class TextWindow : public Window {
 public:
  TextWindow(WindowPtr parent = nullptr, WindowPtr owner = nullptr, Point pos = {}, int rows = 25,
             int cols = 80, Text title = {}, bool visible = true);
  ~TextWindow() override;
  static const ClassInfo& staticClassInfo();  // "XbpCrt"
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Cell size in pixels (fractions allowed) and the font, set before create. Text mode draws in
  // the fixed-pitch twin sized to the cell whatever face fontName names; only its FETT counts.
  double fontWidth = 8;
  double fontHeight = 16;
  Text fontName{"8.Arial"};

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Text title() const { return title_; }
  void setTitle(const Text& t);

  // The window takes rows x columns cells of the font size; its position stays as given.
  void create() override;
  int setModalState(int state);  // modal::None / modal::Application; answers the previous
  int modalState() const { return modal_; }

  // ---- text mode
  void setColor(const Text& colorString);
  const TextColors& colors() const { return colors_; }
  const Text& colorString() const { return colorString_; }
  void setCursorVisible(bool on);
  bool cursorVisible() const { return cursorOn_; }
  void setCursorPos(int row, int col);
  int row() const { return row_; }
  int col() const { return col_; }
  // Writes at a position in the standard colour (or the one given); the cursor follows the text.
  void say(int row, int col, const Text& t, std::optional<TextColor> c = std::nullopt);
  // Writes at the cursor: a new line at CR LF or LF, wraps at the right edge and scrolls at the
  // bottom.
  void out(const Text& t);
  // Blanks every cell in the standard colour and puts the cursor home.
  void clear();
  // Moves the rows up by lines; the new rows are blank.
  void scroll(int lines);
  // What a row shows (code page 850) and the colour of a cell.
  Text line(int row) const;
  TextColor cellColor(int row, int col) const;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;

 private:
  friend class TextWidget;
  struct Cell {
    unsigned char ch = ' ';
    TextColor color;
  };
  void put(unsigned char ch, TextColor c);
  void newLine();
  void scrollCells(int lines);
  void repaint();
  int rows_, cols_;
  Text title_;
  int modal_ = 1;
  TextColors colors_;
  Text colorString_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  bool cursorOn_ = true;
};

// ---- what a text-mode procedure calls: output goes to the text window that is the
// application window; without one it goes nowhere.
std::shared_ptr<TextWindow> currentTextWindow();
namespace textmode {
void say(int row, int col, const Text& t);
void out(const Text& t);
void clear();
// Inkey of text mode: answers the next key; other events are passed to their windows meanwhile
// (so the window's close button does its work). nullopt: only what is waiting; 0: waits without
// limit; n: at most n seconds (0 answered when none came).
int inkey(std::optional<double> seconds = 0.0);
}  // namespace textmode

// ---- text-mode procedures by name (without regard to case)
using TextProcedure = std::function<void(Args&)>;
void registerTextProcedure(std::string_view name, TextProcedure proc);
bool textProcedureExists(std::string_view name);
// Throws rt::Error (NoFunction) when no procedure has that name.
void runTextProcedure(std::string_view name, Args& args);

}  // namespace rt::ui
