// Sending frames as differences. The browser still builds each frame whole,
// as absolute cursor positions, colours and text; a Grid plays those bytes
// onto a 24 x 80 model of the screen, and the Painter, which keeps the
// screen it last sent, answers with only the cells that differ, reached by
// the shortest cursor moves and colour changes. A Down key then costs the
// caller's link a few hundred bytes instead of a whole screen, which is
// what makes the door usable over a 9,600-bit/s line.
//
// Only what every BBS terminal understands, down to DOS-era ANSI, is sent:
// cursor position and relative moves, CR, CR LF, SGR 0, 1, 30-37 and
// 40-47, erase screen, and the cursor's show/hide. No erase-characters,
// scroll regions or insert/delete line, and nothing is written in column
// 80, so no terminal wraps a line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr int kScreenRows = 24;
inline constexpr int kScreenCols = 80;

// A colour as SGR sets it; -1 is the terminal's default.
struct Attr {
  int8_t fg = -1;
  int8_t bg = -1;
  bool bold = false;
  friend bool operator==(const Attr&, const Attr&) = default;
};

struct Cell {
  char ch = ' ';  // a CP437 byte
  Attr attr;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A whole screen, blank at the start.
class Grid {
 public:
  // Rows and columns count from 1.
  const Cell& At(int row, int col) const { return cells_[index(row, col)]; }
  Cell& At(int row, int col) { return cells_[index(row, col)]; }

  // Plays the bytes the browser builds frames from: CUP and relative
  // moves, CR, LF, SGR, erase screen (2J) and erase line (K), text. Other
  // sequences are skipped. Text that would go past column 80 is dropped.
  void Play(std::string_view bytes);

 private:
  static size_t index(int row, int col) {
    return static_cast<size_t>((row - 1) * kScreenCols + (col - 1));
  }
  void sgr(std::string_view params);

  std::array<Cell, kScreenRows * kScreenCols> cells_{};
  int row_ = 1, col_ = 1;
  Attr pen_;
};

class Painter {
 public:
  // The bytes that turn the screen last sent into want, all to go out in
  // one write; from then on want is taken as the caller's screen. The first
  // frame, and the first after Forget, erases the screen and sends every
  // cell that is not blank.
  std::string Frame(const Grid& want);

  // The caller's screen is not known (a write failed or was cut short,
  // another screen was shown): the next frame is sent whole.
  void Forget();
  // Something else wrote on row (a prompt, a message, the peek): the next
  // frame repaints that row whole. The cursor and colours are then unknown
  // too, and the cursor may be showing.
  void ForgetRow(int row);
  bool Whole() const { return !known_; }

 private:
  // Cells of one row and one colour to send: first..last, with at most
  // kBridge unchanged cells between two changed ones.
  struct Run {
    int row, first, last;
    Attr attr;
  };
  static constexpr int kBridge = 3;
  // How many of the next runs the choice of the cheapest next one weighs.
  static constexpr size_t kLookahead = 12;
  static constexpr size_t kSkipCost = 4;

  std::vector<Run> runs(const Grid& want) const;
  std::string moveSeq(const Grid& want, int row, int col) const;
  std::string sgrSeq(Attr a) const;

  Grid kept_;
  bool known_ = false;  // kept_ holds the caller's screen
  bool cursorHidden_ = false;
  int row_ = 0, col_ = 0;  // the cursor; 0 when unknown
  bool attrKnown_ = false;
  Attr attr_;
};

}  // namespace ui
