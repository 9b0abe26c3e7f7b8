#pragma once
// The text-mode window ("XbpCrt"): rows x columns of character cells in a fixed-pitch font, a
// colour string such as "GR+/B,W+/R,,,N/W" (standard, enhanced, border, background, unselected;
// letters N B G BG R RB GR W, "+" bright), output at row and column, a cursor. Its keys reach
// the event queue like every window's, so a procedure running in it reads them with Inkey or
// AppEvent.
#include <vector>

#include "rt/ui/window.h"

namespace rt::ui {

class Crt : public Window {
 public:
  Crt(WindowPtr parent = nullptr, WindowPtr owner = nullptr, Point pos = {}, int rows = 25, int cols = 80,
      const Text& title = {}, bool visible = true);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }

  int maxRow() const { return rows_ - 1; }
  int maxCol() const { return cols_ - 1; }
  Text title;
  Text fontName = "12.COURIER NEW";

  // Answers the previous colour string; a part left empty keeps its default.
  Text setColor(const Text& colors);
  // Output at row, col (0-based) in colour pair n of the colour string (0 standard, 1 enhanced).
  void say(int row, int col, const Text& t, int pair = 0);
  // Output at the cursor, which moves on (wrapping to the next line, scrolling at the end).
  void out(const Text& t, int pair = 0);
  void clear();
  void scroll(int lines);
  void setCursor(int row, int col);
  int cursorRow() const { return curRow_; }
  int cursorCol() const { return curCol_; }
  // What a row shows (tests, copies).
  Text rowText(int row) const;
  // Colour numbers (palette) of a cell's pair: {foreground, background}.
  std::pair<long long, long long> cellColors(int row, int col) const;

  void create() override;

 protected:
  QWidget* createWidget(QWidget* qtParent) override;

 private:
  friend class CrtWidget;
  struct Cell {
    unsigned char ch = ' ';
    long long fg = 7, bg = 0;
  };
  std::pair<long long, long long> pairColors(int pair) const;
  void changed();
  int rows_, cols_;
  int curRow_ = 0, curCol_ = 0;
  Text colors_ = "W/N,N/W,,,N/W";
  std::vector<Cell> cells_;
};

// "GR+" -> a colour number of the text-mode palette in runtime colours (RGB); -1 when unreadable.
long long crtColor(const std::string& letters);

}  // namespace rt::ui
