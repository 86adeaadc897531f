// The browser's screen: a framed two-pane picture of the state, filled into
// a grid of the terminal's size. 80 x 24 is the smallest screen; extra rows
// give the list and the description more lines, extra columns give the
// names what the longest of them needs and the description the rest. The
// painter sends the caller only what differs from the screen last sent.
#pragma once

#include <string>
#include <string_view>

#include "comm/keyboard.h"
#include "ui/browser.h"
#include "ui/painter.h"

namespace ui {

// The description pane at 80 columns, and never less.
constexpr int kDescWidth = 45;
// The list's columns at 80: the tag mark, a space and 28 of the name.
constexpr int kListWidth = 30;

// Where the browser's parts fall on a screen of rows x cols (rows and
// columns from 1). At 80 x 24: the list in rows 2-22 and columns 2-31, the
// separator in column 32, the description in columns 33-77 of rows 2-16,
// the info rows 17-22, the right border in column 78, the frame's bottom
// line in row 23 and the status line in row 24.
struct Layout {
  int rows = kMinRows;
  int cols = kMinCols;
  // The list's columns, as ListColumns gives them for the list on screen.
  int list = kListWidth;

  // The columns written; the last one never is.
  int Width() const { return cols - 1; }
  int PageSize() const { return rows - 3; }
  // The list's columns: the tag mark, a space, the name.
  int ListWidth() const { return list; }
  int Separator() const { return ListWidth() + 2; }
  int DescCol() const { return Separator() + 1; }
  int DescWidth() const { return cols - 5 - list; }
  int RightBorder() const { return DescCol() + DescWidth(); }
  int DescLines() const { return rows - 9; }
  // The first of the six info rows: size, dates, tags.
  int InfoRow() const { return rows - 7; }
  int StatusRow() const { return rows; }
  // The long-name peek, over the selected row from column 2.
  int PeekWidth() const { return cols - 5; }
};

inline constexpr Attr kStatusColour{0, 7, false};  // the status line, prompts, the peek
inline constexpr Attr kFlashColour{7, 1, false};   // messages
inline constexpr Attr kMatchColour{7, 5, true};    // a keyword listing's matched text

// The list's columns on a screen cols wide: as many as the list's longest
// name needs, never fewer than at 80 columns, nor more than half the
// screen, nor so many that the description gets fewer than at 80.
int ListColumns(const Browser& b, int cols);
inline Layout BrowserLayout(const Browser& b, int rows, int cols) {
  return Layout{rows, cols, ListColumns(b, cols)};
}

// The browser's whole screen for the state, into a blank grid whose size
// sets the layout.
void Frame(const Browser& b, Grid& g);

// The bottom row of g: text (UTF-8) in colour over the whole width.
void StatusRow(Grid& g, std::string_view text, Attr colour);

// The frame of a screen of its own (help, area list, tag list): a line box
// from row 1 to row bottom over every column but the last, title (CP437)
// centred in its top line. Inside it, columns 2 to Cols() - 2 are the
// screen's to fill.
inline constexpr Attr kBoxColour{6, -1, false};
void Box(Grid& g, int bottom, std::string_view title);

std::string bytesRepeat(char b, int count);
// A bottom-row text as the terminal gets it: control bytes made harmless,
// fitted to width columns, encoded to CP437.
std::string statusBytes(std::string_view text, int width = 79);
// The status line: the key legend, shortened when the counters would not
// fit beside it in width columns, then the counters.
std::string statusLine(std::string_view counters, int width = 79);
// The key a click on column col (from 1) of the browser's status line
// stands for: a word of the key legend ("K" or "Key" is K). KeyNone
// elsewhere.
comm::Key LegendKeyAt(const Browser& b, const Layout& l, int col);

}  // namespace ui
