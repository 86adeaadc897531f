#include "ui/painter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

// The numbers of a CSI sequence's parameters; an empty one is 0.
std::vector<int> numbers(std::string_view params) {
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

// A cursor move of n (1 or more) in the direction of letter; 1 needs no
// number.
std::string csi(int n, char letter) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += letter;
  return s;
}

std::string cup(int row, int col) {
  if (row == 1 && col == 1) return "\x1b[H";
  std::string s = "\x1b[" + std::to_string(row);
  if (col != 1) s += ";" + std::to_string(col);
  return s + "H";
}

// Marks a cell of a row another writer has painted: equal to no cell a
// frame can hold, so every cell of the row is sent again.
constexpr Cell kUnknownCell{'\0', Attr{-2, -2, false}};

// Look-alikes for CP437's glyphs of 0x00-0x1F: NUL blank, then
// ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼.
constexpr unsigned char kStandIn[32] = {' ',  'o',  'O', 'v', '+', '&', '*',  0xF9, 0xDB, 'o', 0xDB,
                                        'o',  '+',  'd', 'd', '*', '>', '<',  0xB3, '!',  'P', 'S',
                                        0xDC, 0xB3, '^', 'v', '>', '<', 0xC0, '-',  '^',  'v'};

}  // namespace

char WireByte(char ch) {
  auto b = static_cast<unsigned char>(ch);
  if (b == 0x7F) return '^';  // ⌂
  if (b >= 0x20) return ch;
  return static_cast<char>(kStandIn[b]);
}

Grid::Grid(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<size_t>(rows) * static_cast<size_t>(cols)) {}

void Grid::Put(int row, int col, Attr attr, std::string_view bytes) {
  if (row < 1 || row > rows_) return;
  for (char ch : bytes) {
    if (col > cols_) return;
    if (col >= 1) At(row, col) = Cell{ch, attr};
    ++col;
  }
}

void Grid::Fill(int row, int col, int count, Attr attr, char ch) {
  if (row < 1 || row > rows_) return;
  for (int c = std::max(col, 1); c < col + count && c <= cols_; ++c) At(row, c) = Cell{ch, attr};
}

void Grid::sgr(std::string_view params) {
  for (int n : numbers(params)) {
    if (n == 0) {
      pen_ = Attr{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 22) {
      pen_.bold = false;
    } else if (n == 5) {
      pen_.blink = true;
    } else if (n == 25) {
      pen_.blink = false;
    } else if (n >= 100 && n <= 107) {
      pen_.bg = static_cast<int8_t>(n - 100 + 8);
    } else if (n >= 30 && n <= 37) {
      pen_.fg = static_cast<int8_t>(n - 30);
    } else if (n == 39) {
      pen_.fg = -1;
    } else if (n >= 40 && n <= 47) {
      pen_.bg = static_cast<int8_t>(n - 40);
    } else if (n == 49) {
      pen_.bg = -1;
    }
  }
}

void Grid::Play(std::string_view b) {
  // Erased cells take the pen's background, as ANSI terminals erase.
  auto blank = [this] { return Cell{' ', Attr{-1, pen_.bg, false, false}}; };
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
      if (j >= b.size()) break;
      std::string_view params = b.substr(i + 2, j - i - 2);
      char final = b[j];
      i = j + 1;
      if (!params.empty() && params[0] == '?') continue;  // the cursor's visibility
      std::vector<int> n = numbers(params);
      int n0 = std::max(n[0], 1);
      switch (final) {
        case 'H':
        case 'f':
          row_ = std::clamp(n0, 1, rows_);
          col_ = std::clamp(n.size() > 1 ? std::max(n[1], 1) : 1, 1, cols_);
          break;
        case 'A':
          row_ = std::max(row_ - n0, 1);
          break;
        case 'B':
          row_ = std::min(row_ + n0, rows_);
          break;
        case 'C':
          col_ = std::min(col_ + n0, cols_);
          break;
        case 'D':
          col_ = std::max(std::min(col_, cols_) - n0, 1);
          break;
        case 'J':
          if (n[0] == 2) {
            std::fill(cells_.begin(), cells_.end(), blank());
          } else if (n[0] == 0) {
            for (size_t k = index(row_, std::min(col_, cols_)); k < cells_.size(); ++k) {
              cells_[k] = blank();
            }
          }
          break;
        case 'K':
          if (n[0] == 0) {
            for (int c = std::min(col_, cols_); c <= cols_; ++c) At(row_, c) = blank();
          }
          break;
        case 'm':
          sgr(params);
          break;
        default:
          break;
      }
      continue;
    }
    if (ch == '\r') {
      col_ = 1;
    } else if (ch == '\n') {
      row_ = std::min(row_ + 1, rows_);
    } else if (ch >= 32) {
      if (col_ <= cols_) At(row_, col_) = Cell{static_cast<char>(ch), pen_};
      ++col_;
    }
    ++i;
  }
}

void Painter::Forget() {
  known_ = false;
  cursorHidden_ = false;
  row_ = col_ = 0;
  attrKnown_ = false;
}

void Painter::markRow(int row) {
  if (row < 1 || row > kept_.Rows()) return;
  for (int c = 1; c <= kept_.Cols(); ++c) kept_.At(row, c) = kUnknownCell;
}

void Painter::ForgetRow(int row) {
  if (row < 1 || row > kept_.Rows()) return;
  markRow(row);
  cursorHidden_ = false;
  row_ = col_ = 0;
  attrKnown_ = false;
}

void Painter::Resend(int row) { markRow(row); }

std::string Painter::AskSize() {
  // The cursor stops at the screen's edge, so the position reported is
  // the size. The cursor is then wherever that is.
  row_ = col_ = 0;
  return "\x1b[255;255H\x1b[6n";
}

std::string Painter::MouseReports(bool on) {
  // 1000 reports presses and releases; 1006 asks for them in the SGR form,
  // which has no limit on columns and is plain text. A terminal that does
  // not know 1006 sends the X10 form.
  return on ? "\x1b[?1000h\x1b[?1006h" : "\x1b[?1000l\x1b[?1006l";
}

std::string Painter::Leave(int rows) {
  std::string out = "\x1b[0m\x1b[?25h\x1b[" + std::to_string(rows) + ";1H\x1b[K\r\n";
  Forget();
  return out;
}

std::string Painter::sgrSeq(Attr a) const {
  if (attrKnown_ && attr_ == a) return "";
  // Bright backgrounds as aixterm numbers them: the one form terminals
  // outside the BBS world know too.
  auto bg = [](int8_t b) {
    return b >= 8 ? "10" + std::to_string(b - 8) : "4" + std::to_string(b);
  };
  std::string full = "\x1b[0";
  if (a.bold) full += ";1";
  if (a.blink) full += ";5";
  if (a.fg >= 0) full += ";3" + std::to_string(a.fg);
  if (a.bg >= 0) full += ";" + bg(a.bg);
  full += "m";
  // Only SGR 0 turns bold, blink or a colour back to the default on every
  // terminal (22, 25, 39 and 49 are later additions), so a change that
  // needs that starts from 0; any other names only what changes.
  bool needsReset = (attr_.bold && !a.bold) || (attr_.blink && !a.blink) ||
                    (attr_.fg >= 0 && a.fg < 0) || (attr_.bg >= 0 && a.bg < 0);
  if (attrKnown_ && !needsReset) {
    std::string p;
    auto add = [&p](const std::string& s) {
      if (!p.empty()) p += ';';
      p += s;
    };
    if (a.bold && !attr_.bold) add("1");
    if (a.blink && !attr_.blink) add("5");
    if (a.fg != attr_.fg) add("3" + std::to_string(a.fg));
    if (a.bg != attr_.bg) add(bg(a.bg));
    std::string step = "\x1b[" + p + "m";
    if (step.size() < full.size()) full = std::move(step);
  }
  return full;
}

std::string Painter::moveSeq(const Grid& want, int row, int col) const {
  if (row_ == row && col_ == col) return "";
  std::string best = cup(row, col);
  if (row_ == 0) return best;
  auto consider = [&best](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  int dr = row - row_;
  std::string vertical = dr > 0 ? csi(dr, 'B') : dr < 0 ? csi(-dr, 'A') : "";
  // LF alone is a new line on some terminals and a line down on others;
  // after CR both agree.
  std::string fromLeft = dr == 1 ? "\r\n" : vertical + "\r";
  if (col > 1) fromLeft += csi(col - 1, 'C');
  consider(std::move(fromLeft));
  if (col > col_) {
    consider(vertical + csi(col - col_, 'C'));
  } else if (col == col_ - 1) {
    consider(vertical + "\b");
  } else if (col < col_) {
    consider(vertical + csi(col_ - col, 'D'));
  } else {
    consider(vertical);
  }
  // A short step right is cheapest by sending again the cells in between,
  // when they already hold the colour in force.
  if (dr == 0 && col > col_ && attrKnown_ && static_cast<size_t>(col - col_) < best.size()) {
    std::string same;
    for (int c = col_; c < col; ++c) {
      const Cell& w = want.At(row, c);
      if (w.attr != attr_ || !(kept_.At(row, c) == w)) return best;
      same += WireByte(w.ch);
    }
    best = std::move(same);
  }
  return best;
}

std::vector<Painter::Run> Painter::runs(const Grid& want) const {
  std::vector<Run> out;
  for (int r = 1; r <= want.Rows(); ++r) {
    // The last column is never written: a character there makes many
    // terminals wrap, or scroll on the last row. Art that asks for it gets
    // it on every other row, with the cursor taken as lost after it.
    const int end = want.LastColumn() && r < want.Rows() ? want.Cols() : want.Cols() - 1;
    for (int c = 1; c <= end; ++c) {
      const Cell& w = want.At(r, c);
      if (kept_.At(r, c) == w) continue;
      // A run takes in a few unchanged cells of its colour: sending them
      // again costs no more than moving over them.
      if (!out.empty() && out.back().row == r && out.back().attr == w.attr &&
          c - out.back().last <= kBridge + 1) {
        bool bridge = true;
        for (int g = out.back().last + 1; g < c; ++g) bridge &= want.At(r, g).attr == w.attr;
        if (bridge) {
          out.back().last = c;
          continue;
        }
      }
      out.push_back(Run{r, c, c, w.attr});
    }
  }
  return out;
}

std::string Painter::Frame(const Grid& want) {
  std::string out;
  const bool whole = !known_ || kept_.Rows() != want.Rows() || kept_.Cols() != want.Cols() ||
                     (lastColumnSent_ && !want.LastColumn());
  if (whole) kept_ = Grid(want.Rows(), want.Cols());
  lastColumnSent_ = want.LastColumn();
  std::vector<Run> todo = runs(want);
  // A cursor left showing would run along the cells as they are sent.
  if (!cursorHidden_ && (whole || !todo.empty() || !want.CursorShown())) {
    out += "\x1b[?25l";
    cursorHidden_ = true;
  }
  if (whole) {
    out += "\x1b[0m\x1b[2J";
    known_ = true;
    attr_ = Attr{};
    attrKnown_ = true;
    // Erase screen homes the cursor on some terminals and not on others.
    row_ = col_ = 0;
  }
  // The changed runs go out in the order that costs least from one to the
  // next (moves and colour changes), chosen among the next few in screen
  // order: a frame switches between the panes' colours less often than
  // painting row by row would.
  std::vector<bool> done(todo.size(), false);
  size_t first = 0;
  for (size_t n = 0; n < todo.size(); ++n) {
    while (done[first]) ++first;
    size_t pick = first;
    size_t bestCost = SIZE_MAX;
    for (size_t i = first, seen = 0; i < todo.size() && seen < kLookahead; ++i) {
      if (done[i]) continue;
      ++seen;
      // Leaving screen order now means a move back later.
      size_t cost = moveSeq(want, todo[i].row, todo[i].first).size() + sgrSeq(todo[i].attr).size() +
                    (i == first ? 0 : kSkipCost);
      if (cost < bestCost) {
        bestCost = cost;
        pick = i;
      }
    }
    done[pick] = true;
    const Run& run = todo[pick];
    out += moveSeq(want, run.row, run.first);
    out += sgrSeq(run.attr);
    attr_ = run.attr;
    attrKnown_ = true;
    for (int c = run.first; c <= run.last; ++c) {
      out += WireByte(want.At(run.row, c).ch);
      kept_.At(run.row, c) = want.At(run.row, c);
    }
    row_ = run.row;
    col_ = run.last + 1;
    // After the last column, one terminal waits to wrap and another has
    // wrapped: the next move is absolute.
    if (col_ > want.Cols()) row_ = col_ = 0;
  }
  if (want.CursorShown()) {
    out += moveSeq(want, want.CursorRow(), want.CursorCol());
    row_ = want.CursorRow();
    col_ = want.CursorCol();
    if (cursorHidden_) {
      out += "\x1b[?25h";
      cursorHidden_ = false;
    }
  }
  return out;
}

}  // namespace ui
