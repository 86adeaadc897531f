// A real terminal emulator (libvterm) that whole-door tests read the screen
// from, as a caller's ANSI terminal would show it. The door sends CP437;
// it is fed to the emulator as UTF-8 so that bytes 0x80-0x9F are shown as
// the CP437 characters they are and not taken as C1 control codes. What
// the terminal sends back (its answer to the door's size request, mouse
// reports) is kept for the test to pass on or not.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testsupport {

struct Cell {
  std::string ch;  // UTF-8; " " for an empty cell
  int fg = -1;     // palette index 0-15, -1 for the default colour
  int bg = -1;
  bool bold = false;
  bool blink = false;
};

class VtScreen {
 public:
  VtScreen(int rows = 24, int cols = 80);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  // Bytes as the door wrote them (CP437 text and ANSI sequences).
  void Feed(std::string_view cp437);
  // What the terminal has sent back since the last call.
  std::string TakeAnswers();
  // The caller resizes the window.
  void Resize(int rows, int cols);
  // A mouse button (1 left, 2 middle, 3 right, 4 and 5 the wheel up and
  // down) pressed and released at a cell: reports in TakeAnswers when the
  // door turned mouse reports on.
  void Click(int row, int col, int button = 1);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }

  // Row and column count from 1, as in the door's escape sequences.
  // The whole row as UTF-8 text, trailing blanks kept.
  std::string Row(int row) const;
  // Columns from..to (inclusive) of a row.
  std::string Text(int row, int from, int to) const;
  Cell At(int row, int col) const;
  bool CursorVisible() const { return cursorVisible_; }
  // Where the terminal's cursor is, row and column from 1.
  int CursorRow() const;
  int CursorCol() const;
  // Every row joined with "\n", trailing blanks of each row removed.
  std::string Dump() const;
  bool Contains(std::string_view utf8) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  bool cursorVisible_ = true;
  std::string answers_;
  friend struct VtCallbacks;
};

// "" when a and b show the same, cell for cell, colours included; else the
// first cell that differs and both rows.
std::string FirstDifference(const VtScreen& a, const VtScreen& b, int rows = 24, int cols = 80);

}  // namespace testsupport
