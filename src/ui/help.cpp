// The help screen and the long-name peek: each paints over the browser and
// closes on the next key, which is used up; the browser repaints after,
// the whole screen after the help, the peeked row after the peek.
#include <cstdio>
#include <iterator>

#include "elebbs/codec.h"
#include "ui/clean.h"
#include "ui/app.h"

namespace ui {

namespace {

constexpr int kIdleSeconds = 1800;

// The box holds 22 lines of 77 characters.
constexpr const char* kHelp[] = {
    " Up / Down         Previous / next file",
    " Left / Right      Previous / next page; so do PgUp / PgDn",
    " Home / End        First / last file",
    " Space             Tag file (moves to next) / untag (stays)",
    " Tab               Show up to 75 characters of the filename",
    "                   (any key after Tab restores the list)",
    " V                 View the selected file",
    " N                 List files from the last n days",
    " K                 Scan name and description for a keyword",
    " W                 Search filenames with wildcards * ?",
    " S                 New files since your last call (not shown to you yet)",
    "                   After N, K, W or S: A=Area  G=Group  L=All groups",
    " A                 All file areas with their new files; Enter opens one",
    " Typing at N/K/W   Left / Right, Home / End move in the text; Backspace",
    "                   erases before the cursor, Delete under it; Esc cancels",
    " In the viewer     Up / Down, PgUp / PgDn, Home / End page; Q / Esc back",
    " Ctrl-L            Draw the whole screen again",
    " Q / Esc           Quit, or return from a listing to this area",
    " ? / F1            This help",
    "",
    " Press any key to return",
};
constexpr int kHelpLines = static_cast<int>(std::size(kHelp));
static_assert(kHelpLines <= 22, "the help is one screen");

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
    const char* line = k < kHelpLines ? kHelp[k] : "";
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
