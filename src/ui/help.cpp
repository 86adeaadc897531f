// The help screen and the long-name peek: each paints over the browser and
// closes on the next key, which is used up; the browser repaints after,
// the whole screen after the help, the peeked row after the peek.
#include <cstdio>

#include "elebbs/codec.h"
#include "ui/clean.h"
#include "ui/app.h"

namespace ui {

namespace {

constexpr int kIdleSeconds = 1800;

constexpr const char* kHelp[] = {
    " SPACE   Tag file (moves to next) / untag (stays)",
    " TAB     Show up to 75 characters of the filename",
    "         Any key after TAB restores the list",
    " V       View the selected file",
    " N       List files from the last n days",
    " K       Scan name and description for a keyword",
    " W       Search filenames with wildcards * ?",
    "         After N/K/W: A=Area  G=Group  L=All groups",
    " UP/DN   Previous / next file",
    " L/R     Previous / next page",
    " HOME    First file     END  Last file",
    " Q / ESC Quit, or return from a listing to this area",
    " ?       This help",
    "",
    " Press any key to return",
};

}  // namespace

Status App::waitDismiss() {
  for (;;) {
    auto key = readKey(kIdleSeconds);
    if (!key) return Fail(key.error());
    if (key->Kind != comm::KeyNone) return {};
  }
}

Status App::help() {
  std::string f;
  f.reserve(2048);
  f += "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H";
  std::string top = "\xDA" + std::string(77, '\xC4') + "\xBF";
  top.replace(36, 6, " Help ");
  f += "\x1b[0;36m" + top + "\x1b[0m\r\n";
  for (int k = 0; k < 22; ++k) {
    const char* line = k < 15 ? kHelp[k] : "";
    f += "\x1b[0;36m\xB3\x1b[0;37m";
    f += elebbs::PadCP437(line, 77);
    f += "\x1b[0;36m\xB3\x1b[0m\r\n";
  }
  f += "\x1b[0;36m\xC0" + std::string(77, '\xC4') + "\xD9\x1b[0m";
  painter.Forget();
  if (Status s = out->Write(f); !s) return s;
  return waitDismiss();
}

Status App::peekName() {
  const elebbs::FileEntry* e = browser.Current();
  if (!e) return {};
  const std::string name = e->Name();
  std::string bytes = elebbs::PadName(cleanText(name, false), 75);
  char pos[32];
  int row = browser.sel % kPageSize + 2;
  std::snprintf(pos, sizeof pos, "\x1b[%d;%dH\x1b[0;30;47m", row, 2);
  painter.ForgetRow(row);
  if (Status s = out->Write(pos); !s) return s;
  if (Status s = out->Write(bytes); !s) return s;
  if (Status s = out->Write("\x1b[0m"); !s) return s;
  return waitDismiss();
}

}  // namespace ui
