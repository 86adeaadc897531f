// The viewer's captured output, a page of 22 lines at a time, under a title
// naming the file and above a footer with the page and the keys. The title
// never shows the command line: the sysop's paths are no business of callers.
#include <cstdio>
#include <vector>

#include "elebbs/codec.h"
#include "ui/app.h"
#include "ui/clean.h"

namespace ui {

namespace {
constexpr int kPagerLines = 22;
constexpr int kIdleSeconds = 1800;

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

void App::pager(const std::string& fileName, std::string_view output, const Error* err) {
  std::string t(output);
  if (err) t = "View failed: " + err->Text() + "\r\n" + t;
  if (t.empty()) t = "(no output)";
  const bool utf8 = readsAsUTF8(t);
  std::vector<std::string> lines = splitOutput(std::move(t));
  // A viewer shows whatever the file holds: an uploaded ANSI screen or a
  // binary would otherwise clear, move and retitle the caller's terminal.
  for (std::string& l : lines) l = cleanOutputLine(l, utf8);
  const std::string title = " VIEW: " + cleanText(fileName, false);
  int pages = std::max(1, (static_cast<int>(lines.size()) + kPagerLines - 1) / kPagerLines);
  int pg = 0;
  for (;;) {
    std::string f;
    f.reserve(4096);
    f += "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H";
    f += "\x1b[1;37;44m" + elebbs::PadCP437(title, 79) + "\x1b[0m\r\n";
    for (int r = 0; r < kPagerLines; ++r) {
      size_t i = static_cast<size_t>(pg * kPagerLines + r);
      f += "\x1b[0;37m" + elebbs::PadCP437(i < lines.size() ? lines[i] : "", 79) + "\x1b[0m\r\n";
    }
    char footer[96];
    std::snprintf(footer, sizeof footer, " Pg %d/%d  UP/DN PgUp/PgDn  ESC/Q back ", pg + 1, pages);
    f += "\x1b[0;30;47m" + elebbs::PadCP437(footer, 79) + "\x1b[0m";
    (void)out->Write(f);

    auto key = readKey(kIdleSeconds);
    if (!key) return;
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
        if (pg < pages - 1) ++pg;
        break;
      case comm::KeyEsc:
        return;
      case comm::KeyChar:
        if (comm::KeyCharEquals(*key, 'Q')) return;
        break;
      default:
        break;
    }
  }
}

}  // namespace ui
