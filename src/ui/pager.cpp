// The viewer's captured output, a page at a time (22 lines on a screen of
// 24 rows), under a title naming the file and above a footer with the page
// and the keys. The title
// never shows the command line: the sysop's paths are no business of callers.
#include <cstdio>
#include <vector>

#include "base/clean.h"
#include "elebbs/codec.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

std::vector<std::string> splitOutput(std::string t) {
  std::string norm;
  norm.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      norm += '\n';
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      norm += t[i];
    }
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = norm.find('\n', start);
    if (nl == std::string::npos) {
      lines.push_back(norm.substr(start));
      break;
    }
    lines.push_back(norm.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

namespace {
constexpr Attr kTitle{7, 4, true};
constexpr Attr kLine{7, -1, false};
constexpr Attr kFooter{0, 7, false};

class pager final : public Screen {
 public:
  pager(const std::string& fileName, std::string_view output, const base::Error* err)
      : title_(" VIEW: " + base::cleanText(fileName, false)) {
    std::string t(output);
    if (err) t = "View failed: " + err->Text() + "\r\n" + t;
    if (t.empty()) t = "(no output)";
    const bool utf8 = base::readsAsUTF8(t);
    lines_ = splitOutput(std::move(t));
    // A viewer shows whatever the file holds: an uploaded ANSI screen or a
    // binary would otherwise clear, move and retitle the caller's terminal.
    for (std::string& l : lines_) l = base::cleanOutputLine(l, utf8);
  }

  void Draw(Grid& g) const override {
    const int width = g.Cols() - 1;
    const size_t per = perPage(g.Rows());
    const size_t pg = top_ / per;
    g.Put(1, 1, kTitle, elebbs::PadCP437(title_, width));
    for (int r = 2; r < g.Rows(); ++r) {
      size_t i = pg * per + static_cast<size_t>(r - 2);
      g.Put(r, 1, kLine, elebbs::PadCP437(i < lines_.size() ? lines_[i] : "", width));
    }
    g.Put(g.Rows(), 1, kFooter, elebbs::PadCP437(footer(pg, pages(per)), width));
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
  static size_t perPage(int rows) { return static_cast<size_t>(rows - 2); }
  size_t pages(size_t per) const { return std::max<size_t>(1, (lines_.size() + per - 1) / per); }
  static std::string footer(size_t pg, size_t pages) {
    char f[96];
    std::snprintf(f, sizeof f, " Pg %zu/%zu  UP/DN PgUp/PgDn  ESC/Q back ", pg + 1, pages);
    return f;
  }

  const std::string title_;
  std::vector<std::string> lines_;
  size_t top_ = 0;
};

}  // namespace

std::unique_ptr<Screen> NewPager(const std::string& fileName, std::string_view output,
                                 const base::Error* err) {
  return std::make_unique<pager>(fileName, output, err);
}

}  // namespace ui
