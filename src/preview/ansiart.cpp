#include "preview/ansiart.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace preview {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kEof = 0x1A;
// A sequence longer than this is no art's; it is dropped whole.
constexpr size_t kMaxSequence = 64;
constexpr size_t kMaxParams = 16;
// A count in a sequence past this is as good as "to the edge".
constexpr int kMaxCount = 1 << 20;

struct Pen {
  uint8_t fg = 7, bg = 0;
  bool bold = false, blink = false, reverse = false;
};

class Canvas {
 public:
  Canvas(int width, int maxRows, bool ice) : width_(width), maxRows_(maxRows), ice_(ice) {}

  void Put(uint8_t ch) {
    if (row_ >= maxRows_) {
      cut_ = true;
      return;
    }
    Cell& c = cell(row_, col_);
    c.ch = ch == 0 ? ' ' : ch;
    colour(c);
    used_ = std::max(used_, row_ + 1);
    // The DOS driver moves to the next line as soon as the last column is
    // written; art drawn on it counts on that.
    if (++col_ >= width_) {
      col_ = 0;
      ++row_;
    }
  }
  void CR() { col_ = 0; }
  void LF() {
    col_ = 0;
    down(1);
  }
  void Tab() { col_ = std::min(width_ - 1, (col_ / 8 + 1) * 8); }
  void Up(int n) { row_ = std::max(0, row_ - n); }
  void down(int n) { row_ = std::min(maxRows_, row_ + n); }
  void Right(int n) { col_ = std::min(width_ - 1, col_ + n); }
  void Left(int n) { col_ = std::max(0, col_ - n); }
  void Move(int row, int col) {
    row_ = std::clamp(row, 0, maxRows_);
    col_ = std::clamp(col, 0, width_ - 1);
  }
  void Save() {
    savedRow_ = row_;
    savedCol_ = col_;
  }
  void Restore() {
    row_ = savedRow_;
    col_ = savedCol_;
  }
  // ED: 0 cursor to end, 1 start to cursor, 2 all (and home, as DOS did).
  void EraseDisplay(int how) {
    if (how == 2) {
      for (Cell& c : cells_) c = blank();
      row_ = col_ = 0;
      return;
    }
    const int rows = static_cast<int>(cells_.size() / static_cast<size_t>(width_));
    if (how == 0) {
      EraseLine(0);
      for (int r = row_ + 1; r < rows; ++r) fillRow(r, 0, width_);
    } else if (how == 1) {
      EraseLine(1);
      for (int r = 0; r < std::min(row_, rows); ++r) fillRow(r, 0, width_);
    }
  }
  // EL: 0 cursor to end of line, 1 start to cursor, 2 the whole line.
  void EraseLine(int how) {
    if (row_ >= maxRows_) return;
    if (how == 0) fillRow(row_, col_, width_);
    if (how == 1) fillRow(row_, 0, col_ + 1);
    if (how == 2) fillRow(row_, 0, width_);
  }
  Pen& pen() { return pen_; }
  // Room for rows rows at once: growing row by row would copy the canvas
  // again and again, which for a long art file costs more than reading it.
  void Reserve(size_t rows) {
    cells_.reserve(std::min(rows, static_cast<size_t>(maxRows_)) * static_cast<size_t>(width_));
  }

  Cells Take(bool& cut) {
    cut = cut_;
    Cells out;
    out.width = width_;
    out.height = used_;
    cells_.resize(static_cast<size_t>(used_) * static_cast<size_t>(width_));
    out.cells = std::move(cells_);
    return out;
  }

 private:
  Cell blank() const {
    Cell c;
    colour(c);
    return c;
  }
  void colour(Cell& c) const {
    uint8_t fg = pen_.fg, bg = pen_.bg;
    if (pen_.reverse) std::swap(fg, bg);
    c.fg = static_cast<uint8_t>(fg | (pen_.bold ? 8 : 0));
    c.bg = bg;
    c.blink = false;
    if (pen_.blink) {
      if (ice_) {
        c.bg = static_cast<uint8_t>(bg | 8);
      } else {
        c.blink = true;
      }
    }
  }
  Cell& cell(int row, int col) {
    const size_t need = (static_cast<size_t>(row) + 1) * static_cast<size_t>(width_);
    if (cells_.size() < need) cells_.resize(need);
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(width_) +
                  static_cast<size_t>(col)];
  }
  void fillRow(int row, int from, int to) {
    // Erasing reaches what the art has drawn or is drawing, not beyond it.
    if (from >= to) return;
    used_ = std::max(used_, row + 1);
    for (int c = from; c < to; ++c) cell(row, c) = blank();
  }

  int width_, maxRows_;
  bool ice_;
  int row_ = 0, col_ = 0, savedRow_ = 0, savedCol_ = 0;
  int used_ = 0;
  bool cut_ = false;
  Pen pen_;
  std::vector<Cell> cells_;
};

// SGR colours are numbered as the cells number them (red 1, blue 4).
void sgr(Pen& p, const std::array<int, kMaxParams>& v, size_t n) {
  if (n == 0) {
    p = Pen{};
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const int a = v[i];
    if (a == 0) {
      p = Pen{};
    } else if (a == 1) {
      p.bold = true;
    } else if (a == 2 || a == 22) {
      p.bold = false;
    } else if (a == 5 || a == 6) {
      p.blink = true;
    } else if (a == 25) {
      p.blink = false;
    } else if (a == 7) {
      p.reverse = true;
    } else if (a == 27) {
      p.reverse = false;
    } else if (a >= 30 && a <= 37) {
      p.fg = static_cast<uint8_t>(a - 30);
    } else if (a == 39) {
      p.fg = 7;
    } else if (a >= 40 && a <= 47) {
      p.bg = static_cast<uint8_t>(a - 40);
    } else if (a == 49) {
      p.bg = 0;
    } else if (a >= 90 && a <= 97) {
      p.fg = static_cast<uint8_t>(a - 90);
      p.bold = true;
    } else if (a >= 100 && a <= 107) {
      p.bg = static_cast<uint8_t>(a - 100);
      p.blink = true;
    } else if ((a == 38 || a == 48) && i + 1 < n) {
      // 256-colour and true-colour forms: their arguments are no SGR codes
      // of their own, and the sixteen colours have no place for them.
      i += v[i + 1] == 5 ? 2 : v[i + 1] == 2 ? 4 : 1;
    }
  }
}

int count(const std::array<int, kMaxParams>& v, size_t n, size_t i) {
  return i < n && v[i] > 0 ? v[i] : 1;
}

void obey(Canvas& c, uint8_t final, bool privateMode, const std::array<int, kMaxParams>& v,
          size_t n) {
  if (privateMode) return;  // ESC[?7h and kin: terminal modes, nothing drawn
  switch (final) {
    case 'A':
      c.Up(count(v, n, 0));
      break;
    case 'B':
      c.down(count(v, n, 0));
      break;
    case 'C':
      c.Right(count(v, n, 0));
      break;
    case 'D':
      c.Left(count(v, n, 0));
      break;
    case 'H':
    case 'f':
      c.Move(count(v, n, 0) - 1, count(v, n, 1) - 1);
      break;
    case 'J':
      c.EraseDisplay(n > 0 ? v[0] : 0);
      break;
    case 'K':
      c.EraseLine(n > 0 ? v[0] : 0);
      break;
    case 'm':
      sgr(c.pen(), v, n);
      break;
    case 's':
      c.Save();
      break;
    case 'u':
      c.Restore();
      break;
    default:
      break;  // anything else draws nothing
  }
}

std::string extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  return base::ToUpperASCII(name.substr(dot + 1));
}

}  // namespace

Art ReadArt(std::string_view bytes, bool ice, const ArtLimits& limits) {
  Art art;
  art.sauce = ReadSauce(bytes);
  art.iceColours = ice || art.sauce.IceColours();
  int width = art.sauce.Width();
  if (width <= 0) width = 80;
  width = std::clamp(width, 1, std::max(1, limits.maxCols));
  const int maxRows = static_cast<int>(
      std::min<size_t>(static_cast<size_t>(std::max(1, limits.maxRows)),
                       std::max<size_t>(1, limits.maxCells / static_cast<size_t>(width))));
  Canvas canvas(width, maxRows, art.iceColours);

  std::string_view text = bytes.substr(0, art.sauce.contentEnd);
  // Lines of text are rows of the canvas, as a rule: an estimate that
  // costs one quick pass.
  canvas.Reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == kEof) break;
    if (b == '\r') {
      canvas.CR();
    } else if (b == '\n') {
      canvas.LF();
    } else if (b == '\t') {
      canvas.Tab();
    } else if (b != kEsc) {
      canvas.Put(b);
    } else if (i + 1 < text.size() && text[i + 1] == '[') {
      // CSI: parameters, intermediates, one final byte in 0x40-0x7E.
      std::array<int, kMaxParams> v{};
      size_t n = 0;
      bool digits = false, privateMode = false;
      size_t j = i + 2;
      uint8_t final = 0;
      for (; j < text.size() && j - i < kMaxSequence; ++j) {
        const auto p = static_cast<uint8_t>(text[j]);
        if (p >= '0' && p <= '9') {
          if (n < kMaxParams) v[n] = std::min(kMaxCount, v[n] * 10 + (p - '0'));
          digits = true;
        } else if (p == ';') {
          if (n < kMaxParams) ++n;
          digits = false;
        } else if (p >= 0x3C && p <= 0x3F) {
          privateMode = true;
        } else if (p >= 0x20 && p <= 0x2F) {
          // intermediate bytes: part of the sequence, nothing to keep
        } else {
          final = p;
          break;
        }
      }
      if (digits && n < kMaxParams) ++n;
      if (final >= 0x40 && final <= 0x7E) {
        obey(canvas, final, privateMode, v, std::min(n, kMaxParams));
        i = j;
      } else {
        // Cut short or overlong: the sequence is dropped, never drawn,
        // and the byte that broke it is read again as it is.
        i = j - 1;
      }
    } else if (i + 1 < text.size()) {
      // ESC and one more byte (ESC 7, ESC c ...): nothing art needs.
      ++i;
    }
  }
  art.cells = canvas.Take(art.cut);
  return art;
}

bool IsArt(std::string_view name, std::string_view head, bool hasSauce) {
  const std::string ext = extension(name);
  if (ext == "ANS" || ext == "ICE") return true;
  if (ext != "ASC" && ext != "NFO" && ext != "DIZ" && ext != "TXT") return false;
  if (hasSauce || head.find("\x1b[") != std::string_view::npos) return true;
  if (ext == "TXT") return false;
  for (char c : head) {
    auto b = static_cast<uint8_t>(c);
    if ((b > 0 && b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != kEof && b != kEsc) ||
        b == 0x7F) {
      return true;
    }
  }
  return false;
}

}  // namespace preview
