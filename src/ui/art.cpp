// Art and pictures the look drew, as cells of the screen. The cells came
// from a child process in the door's own cell format and were checked
// there; here they are only placed: art at its own width from the left
// (80-column art fills an 80-column screen, the last column included),
// paged by screenfuls under the title row and moved sideways where it is
// wider than the screen; a picture centred in the rows below the title.
#include <algorithm>
#include <string>

#include "base/display.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

constexpr Attr kTitle{7, 4, true};

// CP437 has no dash longer than "-"; its box line reads as one.
std::string dashed(std::string title) {
  static constexpr std::string_view kEmDash = "\u2014", kLine = "\u2500";
  for (size_t at = 0; (at = title.find(kEmDash, at)) != std::string::npos; at += kLine.size()) {
    title.replace(at, kEmDash.size(), kLine);
  }
  return title;
}

Attr attrOf(const preview::Cell& c) {
  return Attr{.fg = static_cast<int8_t>(c.fg & 7),
              .bg = static_cast<int8_t>(c.bg),
              .bold = c.fg >= 8,
              .blink = c.blink};
}

class artView final : public Screen {
 public:
  artView(const std::string& fileName, preview::CellFile f)
      : title_(" VIEW: " + dashed(f.title.empty() ? fileName : f.title) + (f.cut ? " (cut)" : "")),
        f_(std::move(f)) {}

  void Draw(Grid& g) const override {
    g.Put(1, 1, kTitle, base::PadCP437(title_, g.Cols() - 1));
    const preview::Cells& c = f_.cells;
    const int rows = g.Rows() - 1;
    if (f_.picture && c.width <= g.Cols() - 1 && c.height <= rows) {
      const int top = 2 + (rows - c.height) / 2;
      const int left = 1 + (g.Cols() - 1 - c.width) / 2;
      for (int r = 0; r < c.height; ++r) {
        for (int col = 0; col < c.width; ++col) put(g, top + r, left + col, c.At(r, col));
      }
      return;
    }
    g.UseLastColumn();
    const int top = clampTop(g.Rows()), left = clampLeft(g.Cols());
    for (int r = 0; r < rows && top + r < c.height; ++r) {
      for (int col = 0; col < g.Cols() && left + col < c.width; ++col) {
        put(g, 2 + r, 1 + col, c.At(top + r, left + col));
      }
    }
  }

  Step Key(const comm::Key& k, Door& d) override {
    const int page = d.Rows() - 1, height = f_.cells.height;
    top_ = clampTop(d.Rows());
    left_ = clampLeft(d.Cols());
    switch (k.Kind) {
      case comm::KeyUp:
      case comm::KeyPgUp:
        top_ = std::max(0, top_ - page);
        break;
      case comm::KeyDown:
      case comm::KeyPgDn:
      case comm::KeyEnter:
      case comm::KeySpace:
        if (top_ + page < height) top_ += page;
        break;
      case comm::KeyHome:
        top_ = 0;
        break;
      case comm::KeyEnd:
        top_ = lastTop(d.Rows());
        break;
      case comm::KeyLeft:
        left_ = std::max(0, left_ - d.Cols());
        break;
      case comm::KeyRight:
        if (left_ + d.Cols() < f_.cells.width) left_ += d.Cols();
        break;
      case comm::KeyEsc:
        return Pop();
      case comm::KeyChar:
        if (comm::KeyCharEquals(k, 'Q')) return Pop();
        break;
      default:
        break;
    }
    return Stay();
  }

 private:
  static void put(Grid& g, int row, int col, const preview::Cell& c) {
    g.At(row, col) = Cell{static_cast<char>(c.ch), attrOf(c)};
  }
  // The start of the last screenful, in whole screenfuls from the top.
  int lastTop(int screenRows) const {
    const int page = screenRows - 1;
    return f_.cells.height > 0 ? (f_.cells.height - 1) / page * page : 0;
  }
  // Where the screen's size has shrunk since the caller moved: still in the
  // art.
  int clampTop(int screenRows) const { return std::clamp(top_, 0, lastTop(screenRows)); }
  int clampLeft(int screenCols) const {
    return std::clamp(left_, 0, std::max(0, f_.cells.width - screenCols));
  }

  const std::string title_;
  const preview::CellFile f_;
  int top_ = 0, left_ = 0;
};

}  // namespace

std::unique_ptr<Screen> NewArtView(const std::string& fileName, preview::CellFile drawn) {
  return std::make_unique<artView>(fileName, std::move(drawn));
}

}  // namespace ui
