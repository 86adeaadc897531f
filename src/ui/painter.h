// Sending frames as differences. Every screen the door shows (the browser,
// its prompts and messages, the help, the peek, the pager) is a Grid of
// cells of the terminal's size, with the terminal's cursor hidden or shown
// at a cell; the Painter, which keeps the screen it last sent, answers
// with only the cells that differ, reached by the shortest cursor moves
// and colour changes. A Down key then costs the caller's link a few
// hundred bytes instead of a whole screen, which is what makes the door
// usable over a 9,600-bit/s line. The painter is the only writer of escape
// sequences to the caller: the few that are no cells (the size request,
// mouse reports on and off, the closing) come from it too.
//
// Only what every BBS terminal understands, down to DOS-era ANSI, is sent
// in frames: cursor position and relative moves, CR, CR LF, SGR 0, 1,
// 30-37 and 40-47, erase screen, and the cursor's show/hide. No
// erase-characters, scroll regions or insert/delete line, and nothing is
// written in the last column, so no terminal wraps a line or scrolls.
// Drawn art alone asks for more: blink (SGR 5), bright backgrounds
// (100-107, iCE colours) and the last column of every row but the last.
// A cell holding a glyph of CP437's control range goes out as a
// look-alike unless the painter was told the terminal draws it (glyphs.h);
// the first frame that sends such a look-alike says so, and the door may
// then ask the terminal who it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/glyphs.h"

namespace ui {

// The screens the door draws: 80 x 24 and anything larger up to these.
inline constexpr int kMinRows = 24;
inline constexpr int kMinCols = 80;
inline constexpr int kMaxRows = 66;
inline constexpr int kMaxCols = 160;

// A colour as SGR sets it; -1 is the terminal's default. bg 8-15 are the
// bright backgrounds of iCE art.
struct Attr {
  int8_t fg = -1;
  int8_t bg = -1;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const Attr&, const Attr&) = default;
};

struct Cell {
  char ch = ' ';  // a CP437 byte
  Attr attr;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A whole screen, blank at the start, with the cursor hidden.
class Grid {
 public:
  explicit Grid(int rows = kMinRows, int cols = kMinCols);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // Rows and columns count from 1.
  const Cell& At(int row, int col) const { return cells_[index(row, col)]; }
  Cell& At(int row, int col) { return cells_[index(row, col)]; }
  // CP437 bytes from row, col on, one a cell, cut at the right edge.
  void Put(int row, int col, Attr attr, std::string_view bytes);
  // count cells of one byte.
  void Fill(int row, int col, int count, Attr attr, char ch = ' ');

  // The terminal's cursor, shown at a cell (a prompt's insertion point),
  // or hidden as it is for every other screen.
  void ShowCursor(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = col;
  }
  bool CursorShown() const { return cursorRow_ > 0; }
  // The last column is painted too, on every row but the last: art drawn
  // at the terminal's full width.
  void UseLastColumn() { lastColumn_ = true; }
  bool LastColumn() const { return lastColumn_; }
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }

 private:
  size_t index(int row, int col) const {
    return static_cast<size_t>((row - 1) * cols_ + (col - 1));
  }

  int rows_, cols_;
  std::vector<Cell> cells_;
  int cursorRow_ = 0, cursorCol_ = 0;
  bool lastColumn_ = false;
};

class Painter {
 public:
  // The bytes that turn the screen last sent into want, all to go out in
  // one write; from then on want is taken as the caller's screen. The first
  // frame, the first after Forget and the first of another size erase the
  // screen and send every cell that is not blank. The cursor is hidden
  // while cells are sent, and left where want shows it.
  std::string Frame(const Grid& want);

  // The caller's screen is not known (a write failed or was cut short,
  // another program had the caller): the next frame is sent whole.
  void Forget();
  // The next frame sends row whole even where it has not changed: a
  // message raised again is shown again.
  void Resend(int row);

  // The terminal's size: the cursor sent as far as it goes, then asked
  // where it is. The answer (ESC [ rows ; cols R) comes in with the keys.
  std::string AskSize();
  // Who the terminal is (device attributes); the answer comes in with the
  // keys (ESC [ ? 6 c, ESC [ = 67;84;... c).
  static std::string AskDevice() { return "\x1b[c"; }

  // How the terminal takes the control range's glyphs (look-alikes until
  // told). The cells holding them that went out otherwise are sent again by
  // the next frame. False when that is how it was taken already.
  bool SetGlyphs(Glyphs glyphs);
  // Some frame has sent a look-alike for a glyph of the control range.
  bool StandInsSent() const { return standIns_; }
  // Mouse reports on, in the SGR form where the terminal knows it (X10's
  // otherwise), or off again.
  static std::string MouseReports(bool on);
  // The screen given back: colours reset, the cursor shown on the last row
  // of a screen of rows, that row cleared, and a new line.
  std::string Leave(int rows);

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
  void markRow(int row);
  std::string moveSeq(const Grid& want, int row, int col) const;
  std::string sgrSeq(Attr a) const;
  // The bytes of cells first..last of a row, each glyph as the terminal
  // can take it.
  void cellBytes(std::string& out, const Grid& want, int row, int first, int last);

  Grid kept_;
  bool known_ = false;  // kept_ holds the caller's screen
  bool cursorHidden_ = false;
  int row_ = 0, col_ = 0;  // the cursor; 0 when unknown
  bool attrKnown_ = false;
  Attr attr_;
  // kept_ holds cells in the last column, which a frame that does not use
  // that column could never clear cell by cell.
  bool lastColumnSent_ = false;
  Glyphs glyphs_ = Glyphs::LookAlikes;
  bool standIns_ = false;
};

}  // namespace ui
