// The viewer's captured output, a page at a time (22 lines on a screen of
// 24 rows), under a title naming the file and above a footer with the page
// and the keys. The title
// never shows the command line: the sysop's paths are no business of callers.
#include <cstdio>
#include <vector>

#include "elebbs/codec.h"
#include "ui/app.h"
#include "ui/clean.h"

namespace ui {

namespace {
constexpr int kIdleSeconds = 1800;
constexpr Attr kTitle{7, 4, true};
constexpr Attr kLine{7, -1, false};
constexpr Attr kFooter{0, 7, false};

}  // namespace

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

void App::pager(const std::string& fileName, std::string_view output, const base::Error* err) {
  std::string t(output);
  if (err) t = "View failed: " + err->Text() + "\r\n" + t;
  if (t.empty()) t = "(no output)";
  const bool utf8 = readsAsUTF8(t);
  const PagerText lines(std::move(t));
  const std::string title = " VIEW: " + cleanText(fileName, false);
  // The page shown, as the first line on it: a change of the screen's size
  // keeps the caller at that line.
  size_t top = 0;
  const auto perPage = [this] { return static_cast<size_t>(rows - 2); };
  const auto pages = [&] {
    return std::max<size_t>(1, (lines.Lines() + perPage() - 1) / perPage());
  };
  const Scene scene = [&](Grid& g) {
    const int width = g.Cols() - 1;
    const size_t pg = top / perPage();
    g.Put(1, 1, kTitle, elebbs::PadCP437(title, width));
    for (int r = 2; r < g.Rows(); ++r) {
      size_t i = pg * perPage() + static_cast<size_t>(r - 2);
      // A viewer shows whatever the file holds: an uploaded ANSI screen or
      // a binary would otherwise clear, move and retitle the caller's
      // terminal. Only the rows on the screen are cleaned.
      g.Put(r, 1, kLine,
            elebbs::PadCP437(i < lines.Lines() ? cleanOutputLine(lines.Line(i), utf8) : "", width));
    }
    char footer[96];
    std::snprintf(footer, sizeof footer, " Pg %zu/%zu  UP/DN PgUp/PgDn  ESC/Q back ", pg + 1,
                  pages());
    g.Put(g.Rows(), 1, kFooter, elebbs::PadCP437(footer, width));
  };
  for (;;) {
    changed();
    auto key = this->key(scene, std::chrono::seconds(kIdleSeconds));
    if (!key) return;
    size_t pg = top / perPage();
    const size_t last = pages() - 1;
    if (key->Kind == comm::KeyMouse) {
      // The wheel turns the pages; clicks do nothing here.
      if (key->Button == comm::MouseButton::WheelUp) key->Kind = comm::KeyUp;
      if (key->Button == comm::MouseButton::WheelDown) key->Kind = comm::KeyDown;
    }
    switch (key->Kind) {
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
        return;
      case comm::KeyChar:
        if (comm::KeyCharEquals(*key, 'Q')) return;
        break;
      default:
        break;
    }
    top = pg * perPage();
  }
}

}  // namespace ui
