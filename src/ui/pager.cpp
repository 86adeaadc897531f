// The viewer's captured output, a page at a time (22 lines on a screen of
// 24 rows), under a title naming the file and above a footer with the page
// and the keys. The title
// never shows the command line: the sysop's paths are no business of callers.
#include <cstdio>
#include <vector>

#include "base/clean.h"
#include "base/display.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

PagerText::PagerText(std::string text) : text_(std::move(text)) {
  // The offsets are 32 bits: more than 4 GB is never captured, and what
  // would not fit is not shown.
  if (text_.size() > UINT32_MAX) text_.resize(UINT32_MAX);
  // Line ends made LF in place: the text only shrinks.
  size_t w = 0;
  starts_.push_back(0);
  for (size_t r = 0; r < text_.size(); ++r) {
    char c = text_[r];
    if (c == '\r') {
      c = '\n';
      if (r + 1 < text_.size() && text_[r + 1] == '\n') ++r;
    }
    text_[w++] = c;
    if (c == '\n') starts_.push_back(static_cast<uint32_t>(w));
  }
  text_.resize(w);
  text_.shrink_to_fit();
  starts_.shrink_to_fit();
}

std::string_view PagerText::Line(size_t i) const {
  const size_t from = starts_[i];
  const size_t to = i + 1 < starts_.size() ? starts_[i + 1] - 1 : text_.size();
  return std::string_view(text_).substr(from, to - from);
}

namespace {
constexpr Attr kTitle{7, 4, true};
constexpr Attr kLine{7, -1, false};
constexpr Attr kFooter{0, 7, false};

class pager final : public Screen {
 public:
  pager(const std::string& fileName, std::string_view output, const base::Error* err)
      : title_(" VIEW: " + base::cleanText(fileName, false)),
        utf8_(false),
        lines_(text(output, err, utf8_)) {}

  void Draw(Grid& g) const override {
    const int width = g.Cols() - 1;
    const size_t per = perPage(g.Rows());
    const size_t pg = top_ / per;
    g.Put(1, 1, kTitle, base::PadCP437(title_, width));
    for (int r = 2; r < g.Rows(); ++r) {
      size_t i = pg * per + static_cast<size_t>(r - 2);
      // A viewer shows whatever the file holds: an uploaded ANSI screen or
      // a binary would otherwise clear, move and retitle the caller's
      // terminal. Only the rows on the screen are cleaned.
      g.Put(r, 1, kLine,
            base::PadCP437(i < lines_.Lines() ? base::cleanOutputLine(lines_.Line(i), utf8_) : "",
                             width));
    }
    g.Put(g.Rows(), 1, kFooter, base::PadCP437(footer(pg, pages(per)), width));
  }

  Step Key(const comm::Key& k, Door& d) override {
    const size_t per = perPage(d.Rows());
    size_t pg = top_ / per;
    const size_t last = pages(per) - 1;
    switch (k.Kind) {
      case comm::KeyUp:
      case comm::KeyLeft:
      case comm::KeyPgUp:
        if (pg > 0) --pg;
        break;
      case comm::KeyDown:
      case comm::KeyRight:
      case comm::KeyPgDn:
      case comm::KeyEnter:
      case comm::KeySpace:
        if (pg < last) ++pg;
        break;
      case comm::KeyHome:
        pg = 0;
        break;
      case comm::KeyEnd:
        pg = last;
        break;
      case comm::KeyEsc:
        return Pop();
      case comm::KeyChar:
        if (comm::KeyCharEquals(k, 'Q')) return Pop();
        break;
      default:
        break;
    }
    // The page shown, as the first line on it: a change of the screen's
    // size keeps the caller at that line.
    top_ = pg * per;
    return Stay();
  }

  // The wheel turns the pages; on the footer, the left half of "UP/DN" or
  // "PgUp/PgDn" goes back and the right half on, and "ESC/Q back" leaves.
  Step Mouse(const comm::Key& k, Door& d) override {
    if (k.Button != comm::MouseButton::Left) return Screen::Mouse(k, d);
    if (k.Row != d.Rows()) return Stay();
    const size_t per = perPage(d.Rows());
    const std::string text = footer(top_ / per, pages(per));
    const std::string_view word = WordAt(text, k.Col);
    if (word.empty()) return Stay();
    if (word == "ESC/Q" || word == "back") return Key(comm::Key{comm::KeyEsc}, d);
    const size_t slash = word.find('/');
    if (slash == std::string_view::npos || word.starts_with("Pg ")) return Stay();
    const size_t at =
        static_cast<size_t>(k.Col - 1) - static_cast<size_t>(word.data() - text.data());
    return Key(comm::Key{at < slash ? comm::KeyPgUp : comm::KeyPgDn}, d);
  }

 private:
  // What the pager shows: the output, under the failure when there is one;
  // utf8 set to how it reads.
  static std::string text(std::string_view output, const base::Error* err, bool& utf8) {
    std::string t(output);
    if (err) t = "View failed: " + err->Text() + "\r\n" + t;
    if (t.empty()) t = "(no output)";
    utf8 = base::readsAsUTF8(t);
    return t;
  }
  static size_t perPage(int rows) { return static_cast<size_t>(rows - 2); }
  size_t pages(size_t per) const { return std::max<size_t>(1, (lines_.Lines() + per - 1) / per); }
  static std::string footer(size_t pg, size_t pages) {
    char f[96];
    std::snprintf(f, sizeof f, " Pg %zu/%zu  UP/DN PgUp/PgDn  ESC/Q back ", pg + 1, pages);
    return f;
  }

  const std::string title_;
  bool utf8_;
  const PagerText lines_;
  size_t top_ = 0;
};

}  // namespace

std::unique_ptr<Screen> NewPager(const std::string& fileName, std::string_view output,
                                 const base::Error* err) {
  return std::make_unique<pager>(fileName, output, err);
}

}  // namespace ui
