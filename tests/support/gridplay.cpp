/*
 * Replays a stream of text and ANSI escape sequences onto a ui::Grid, much as a terminal would
 * show it. PlayANSI walks the bytes once; the player carries the 1-based cursor and the pen, which
 * sgr changes and later characters and erasures use. Both are local to a call, so each call starts
 * at the top left with the default pen, while the grid's cells carry over.
 */
#include "support/gridplay.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testsupport {

namespace {

// The numbers of a CSI sequence's parameters; an empty one is 0.
std::vector<int> numbers(std::string_view params) {
  // Starting with one 0 means v[0] exists even for empty parameters; "5;;12" gives 5, 0, 12. The
  // cap at 9999 keeps long runs of digits from overflowing.
  std::vector<int> v(1, 0);
  for (char c : params) {
    if (c == ';') {
      v.push_back(0);
    } else if (c >= '0' && c <= '9') {
      v.back() = std::min(v.back() * 10 + (c - '0'), 9999);
    }
  }
  return v;
}

struct player {
  ui::Grid& g;
  int row = 1, col = 1;
  ui::Attr pen{};

  void sgr(std::string_view params) {
    for (int n : numbers(params)) {
      if (n == 0) {
        pen = ui::Attr{};
      } else if (n == 1) {
        pen.bold = true;
      } else if (n == 22) {
        pen.bold = false;
      } else if (n == 5) {
        pen.blink = true;
      } else if (n == 25) {
        pen.blink = false;
      } else if (n >= 100 && n <= 107) {
        pen.bg = static_cast<int8_t>(n - 100 + 8);
      } else if (n >= 30 && n <= 37) {
        pen.fg = static_cast<int8_t>(n - 30);
      } else if (n == 39) {
        pen.fg = -1;
      } else if (n >= 40 && n <= 47) {
        pen.bg = static_cast<int8_t>(n - 40);
      } else if (n == 49) {
        pen.bg = -1;
      }
    }
  }
};

}  // namespace

void PlayANSI(ui::Grid& g, std::string_view b) {
  player p{g};
  // Erased cells take the pen's background, as ANSI terminals erase.
  auto blank = [&p] { return ui::Cell{' ', ui::Attr{-1, p.pen.bg, false, false}}; };
  size_t i = 0;
  while (i < b.size()) {
    auto ch = static_cast<unsigned char>(b[i]);
    if (ch == 0x1b) {
      if (i + 1 >= b.size()) break;
      if (b[i + 1] != '[') {
        i += 2;
        continue;
      }
      size_t j = i + 2;
      while (j < b.size() && !(b[j] >= 0x40 && b[j] <= 0x7e)) ++j;
      // A sequence cut off by the end of the input ends the replay; a later call does not pick up
      // its rest.
      if (j >= b.size()) break;
      std::string_view params = b.substr(i + 2, j - i - 2);
      char final = b[j];
      i = j + 1;
      if (!params.empty() && params[0] == '?') continue;  // the cursor's visibility
      std::vector<int> n = numbers(params);
      // A missing or zero count moves by 1, while J and K look at n[0] itself, where 0 is a mode.
      int n0 = std::max(n[0], 1);
      switch (final) {
        case 'H':
        case 'f':
          p.row = std::clamp(n0, 1, g.Rows());
          p.col = std::clamp(n.size() > 1 ? std::max(n[1], 1) : 1, 1, g.Cols());
          break;
        case 'A':
          p.row = std::max(p.row - n0, 1);
          break;
        case 'B':
          p.row = std::min(p.row + n0, g.Rows());
          break;
        case 'C':
          p.col = std::min(p.col + n0, g.Cols());
          break;
        case 'D':
          // After a write in the last column, col stands one past it. On 80 columns, 81 is first
          // brought back to 80, so moving left by 1 gives 79.
          p.col = std::max(std::min(p.col, g.Cols()) - n0, 1);
          break;
        case 'J':
          if (n[0] == 2) {
            for (int r = 1; r <= g.Rows(); ++r) g.Fill(r, 1, g.Cols(), blank().attr);
          } else if (n[0] == 0) {
            g.Fill(p.row, std::min(p.col, g.Cols()), g.Cols(), blank().attr);
            for (int r = p.row + 1; r <= g.Rows(); ++r) g.Fill(r, 1, g.Cols(), blank().attr);
          }
          break;
        case 'K':
          if (n[0] == 0) {
            for (int c = std::min(p.col, g.Cols()); c <= g.Cols(); ++c) g.At(p.row, c) = blank();
          }
          break;
        case 'm':
          p.sgr(params);
          break;
        default:
          break;
      }
      continue;
    }
    if (ch == '\r') {
      p.col = 1;
    } else if (ch == '\n') {
      p.row = std::min(p.row + 1, g.Rows());
    } else if (ch >= 32) {
      // Nothing wraps: characters past the right edge are dropped, though col still advances.
      if (p.col <= g.Cols()) g.At(p.row, p.col) = ui::Cell{static_cast<char>(ch), p.pen};
      ++p.col;
    }
    ++i;
  }
}

}  // namespace testsupport
