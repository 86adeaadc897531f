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

void App::pager(const std::string& fileName, std::string_view output, const base::Error* err) {
  std::string t(output);
  if (err) t = "View failed: " + err->Text() + "\r\n" + t;
  if (t.empty()) t = "(no output)";
  const bool utf8 = readsAsUTF8(t);
  std::vector<std::string> lines = splitOutput(std::move(t));
  // A viewer shows whatever the file holds: an uploaded ANSI screen or a
  // binary would otherwise clear, move and retitle the caller's terminal.
  for (std::string& l : lines) l = cleanOutputLine(l, utf8);
  const std::string title = " VIEW: " + cleanText(fileName, false);
  // The page shown, as the first line on it: a change of the screen's size
  // keeps the caller at that line.
  size_t top = 0;
  const auto perPage = [this] { return static_cast<size_t>(rows - 2); };
  const auto pages = [&] {
    return std::max<size_t>(1, (lines.size() + perPage() - 1) / perPage());
  };
  const Scene scene = [&](Grid& g) {
    const int width = g.Cols() - 1;
    const size_t pg = top / perPage();
    g.Put(1, 1, kTitle, elebbs::PadCP437(title, width));
    for (int r = 2; r < g.Rows(); ++r) {
      size_t i = pg * perPage() + static_cast<size_t>(r - 2);
      g.Put(r, 1, kLine, elebbs::PadCP437(i < lines.size() ? lines[i] : "", width));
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
