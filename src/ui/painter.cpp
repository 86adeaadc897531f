#include "ui/painter.h"

#include <algorithm>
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

}  // namespace

void Grid::sgr(std::string_view params) {
  for (int n : numbers(params)) {
    if (n == 0) {
      pen_ = Attr{};
    } else if (n == 1) {
      pen_.bold = true;
    } else if (n == 22) {
      pen_.bold = false;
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
  auto blank = [this] { return Cell{' ', Attr{-1, pen_.bg, false}}; };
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
          row_ = std::clamp(n0, 1, kScreenRows);
          col_ = std::clamp(n.size() > 1 ? std::max(n[1], 1) : 1, 1, kScreenCols);
          break;
        case 'A':
          row_ = std::max(row_ - n0, 1);
          break;
        case 'B':
          row_ = std::min(row_ + n0, kScreenRows);
          break;
        case 'C':
          col_ = std::min(col_ + n0, kScreenCols);
          break;
        case 'D':
          col_ = std::max(std::min(col_, kScreenCols) - n0, 1);
          break;
        case 'J':
          if (n[0] == 2) {
            cells_.fill(blank());
          } else if (n[0] == 0) {
            for (size_t k = index(row_, std::min(col_, kScreenCols)); k < cells_.size(); ++k) {
              cells_[k] = blank();
            }
          }
          break;
        case 'K':
          if (n[0] == 0) {
            for (int c = std::min(col_, kScreenCols); c <= kScreenCols; ++c) At(row_, c) = blank();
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
      row_ = std::min(row_ + 1, kScreenRows);
    } else if (ch >= 32) {
      if (col_ <= kScreenCols) At(row_, col_) = Cell{static_cast<char>(ch), pen_};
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

void Painter::ForgetRow(int row) {
  if (row < 1 || row > kScreenRows) return;
  for (int c = 1; c <= kScreenCols; ++c) kept_.At(row, c) = kUnknownCell;
  cursorHidden_ = false;
  row_ = col_ = 0;
  attrKnown_ = false;
}

void Painter::setAttr(std::string& out, Attr a) {
  if (attrKnown_ && attr_ == a) return;
  std::string full = "\x1b[0";
  if (a.bold) full += ";1";
  if (a.fg >= 0) full += ";3" + std::to_string(a.fg);
  if (a.bg >= 0) full += ";4" + std::to_string(a.bg);
  full += "m";
  // Only SGR 0 turns bold or a colour back to the default on every
  // terminal (22, 39 and 49 are later additions), so a change that needs
  // that starts from 0; any other names only what changes.
  bool needsReset = (attr_.bold && !a.bold) || (attr_.fg >= 0 && a.fg < 0) ||
                    (attr_.bg >= 0 && a.bg < 0);
  if (attrKnown_ && !needsReset) {
    std::string p;
    auto add = [&p](const std::string& s) {
      if (!p.empty()) p += ';';
      p += s;
    };
    if (a.bold && !attr_.bold) add("1");
    if (a.fg != attr_.fg) add("3" + std::to_string(a.fg));
    if (a.bg != attr_.bg) add("4" + std::to_string(a.bg));
    std::string step = "\x1b[" + p + "m";
    if (step.size() < full.size()) full = std::move(step);
  }
  out += full;
  attr_ = a;
  attrKnown_ = true;
}

void Painter::moveTo(std::string& out, const Grid& want, int row, int col) {
  if (row_ == row && col_ == col) return;
  std::string best = cup(row, col);
  if (row_ != 0) {
    std::string rel;
    int dr = row - row_;
    if (dr == 1 && col == 1) {
      // LF alone is a new line on some terminals and a line down on
      // others; after CR both agree.
      rel = "\r\n";
    } else {
      if (dr > 0) rel = csi(dr, 'B');
      if (dr < 0) rel = csi(-dr, 'A');
      if (col == 1 && col_ != 1) {
        rel += "\r";
      } else if (col > col_) {
        rel += csi(col - col_, 'C');
      } else if (col < col_) {
        rel += csi(col_ - col, 'D');
      }
    }
    if (rel.size() < best.size()) best = std::move(rel);
    // A short step right is cheapest by sending again the cells in
    // between, when they already hold the colour in force.
    if (dr == 0 && col > col_ && attrKnown_ && static_cast<size_t>(col - col_) < best.size()) {
      std::string same;
      for (int c = col_; c < col; ++c) {
        const Cell& w = want.At(row, c);
        if (w.attr != attr_ || !(kept_.At(row, c) == w)) {
          same.clear();
          break;
        }
        same += w.ch;
      }
      if (!same.empty()) best = std::move(same);
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

std::string Painter::Frame(const Grid& want) {
  std::string out;
  if (!cursorHidden_) {
    out += "\x1b[?25l";
    cursorHidden_ = true;
  }
  if (!known_) {
    out += "\x1b[0m\x1b[2J";
    kept_ = Grid();
    known_ = true;
    attr_ = Attr{};
    attrKnown_ = true;
    // Erase screen homes the cursor on some terminals and not on others.
    row_ = col_ = 0;
  }
  // Column 80 is never written: a character there makes many terminals
  // wrap, or scroll on the last row.
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c < kScreenCols; ++c) {
      const Cell& w = want.At(r, c);
      if (kept_.At(r, c) == w) continue;
      moveTo(out, want, r, c);
      setAttr(out, w.attr);
      out += w.ch;
      kept_.At(r, c) = w;
      ++col_;
    }
  }
  return out;
}

}  // namespace ui
