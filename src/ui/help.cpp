// The help screen and the long-name peek: each is a screen of its own (the
// peek the browser's with the long name over the selected row) and closes
// on the next key, which is used up; the browser comes back after.
#include <iterator>
#include <string>

#include "elebbs/codec.h"
#include "ui/clean.h"
#include "ui/app.h"

namespace ui {

namespace {

constexpr int kIdleSeconds = 1800;

// The box holds 22 lines of 77 characters on the smallest screen.
constexpr const char* kHelp[] = {
    " Up / Down         Previous / next file",
    " Left / Right      Previous / next page; so do PgUp / PgDn",
    " Home / End        First / last file",
    " Space             Tag file (moves to next) / untag (stays)",
    " Tab               Up to 75 characters of the filename; any key returns",
    " V                 View the selected file",
    " N                 List files from the last n days",
    " K                 Scan name and description for a keyword",
    " W                 Search filenames with wildcards * ?",
    " S                 New files since your last call (not shown to you yet)",
    "                   After N, K, W or S: A=Area  G=Group  L=All groups",
    " A                 All file areas with their new files; Enter opens one",
    " O                 Order: as stored, name, newest, largest, most downloaded",
    " T                 Tagged files: total, time to send; Space untags, C clears",
    " Typing at N/K/W   Left / Right, Home / End move in the text; Backspace",
    "                   erases before the cursor, Delete under it; Esc cancels",
    " In the viewer     Up / Down, PgUp / PgDn, Home / End page; Q / Esc back",
    " Ctrl-L            Draw the whole screen again, fitted to the window",
    " Mouse             Click a name to select it, click it again to tag or",
    "                   untag it; the wheel moves; click a key at the bottom",
    " Q / Esc           Quit, or return from a listing to this area",
    " ? / F1            This help                      Press any key to return",
};
constexpr int kHelpLines = static_cast<int>(std::size(kHelp));
static_assert(kHelpLines <= 22, "the help is one screen");

constexpr Attr kText{7, -1, false};

// The help in a box over the whole screen.
void helpScreen(Grid& g) {
  Box(g, g.Rows(), " Help ");
  const int inner = g.Cols() - 3;
  for (int row = 2; row < g.Rows(); ++row) {
    const int k = row - 2;
    g.Put(row, 2, kText, elebbs::PadCP437(k < kHelpLines ? kHelp[k] : "", inner));
  }
}

}  // namespace

base::Status App::waitDismiss(const Scene& scene) {
  changed();
  for (;;) {
    auto key = this->key(scene, std::chrono::seconds(kIdleSeconds));
    if (!key) return base::Fail(key.error());
    if (key->Kind != comm::KeyNone) return {};
  }
}

base::Status App::help() { return waitDismiss(helpScreen); }

base::Status App::peekName() {
  if (!browser.Current()) return {};
  return waitDismiss([this](Grid& g) {
    browserScene(g);
    // The entry selected now: the screen may have changed size meanwhile.
    const elebbs::FileEntry* e = browser.Current();
    const Layout l{g.Rows(), g.Cols()};
    const int row = browser.sel % browser.pageSize + 2;
    g.Put(row, 2, kStatusColour, elebbs::PadName(cleanText(e->Name(), false), l.PeekWidth()));
  });
}

}  // namespace ui
