#include "ui/painter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ui {

namespace {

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

// Marks a cell of a row that must be sent again: equal to no cell a
// frame can hold, so every cell of the row is sent again.
constexpr Cell kUnknownCell{'\0', Attr{-2, -2, false}};

}  // namespace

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

void Painter::Resend(int row) { markRow(row); }

bool Painter::SetGlyphs(Glyphs glyphs) {
  if (glyphs == glyphs_) return false;
  glyphs_ = glyphs;
  for (int r = 1; r <= kept_.Rows(); ++r) {
    for (int c = 1; c <= kept_.Cols(); ++c) {
      if (ControlGlyph(kept_.At(r, c).ch)) kept_.At(r, c) = kUnknownCell;
    }
  }
  return true;
}

void Painter::cellBytes(std::string& out, const Grid& want, int row, int first, int last) {
  for (int c = first; c <= last; ++c) {
    const char ch = want.At(row, c).ch;
    const bool glyph = SentAsGlyph(glyphs_, ch);
    if (!glyph && ControlGlyph(ch)) standIns_ = true;
    out += glyph ? ch : WireByte(ch);
  }
}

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
      same += SentAsGlyph(glyphs_, w.ch) ? w.ch : WireByte(w.ch);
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
    cellBytes(out, want, run.row, run.first, run.last);
    for (int c = run.first; c <= run.last; ++c) kept_.At(run.row, c) = want.At(run.row, c);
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
