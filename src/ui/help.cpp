// The help screen and the long-name peek: each is a screen of its own (the
// peek the browser's with the long name over the selected row) and closes
// on the next key, which is used up; the browser comes back after.
#include <iterator>
#include <string>

#include "base/clean.h"
#include "base/display.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

// The box holds 22 lines of 77 characters on the smallest screen.
constexpr const char* kHelp[] = {
    " Up / Down         Previous / next file",
    " Left / Right      Previous / next page; so do PgUp / PgDn",
    " Home / End        First / last file",
    " Space             Tag file (moves to next) / untag (stays)",
    " Tab               Up to 75 characters of the filename; any key returns",
    " V                 View: ANSI art, pictures, what an archive holds, text",
    " N                 List files from the last n days",
    " K                 Scan name and description for a keyword",
    " W                 Search filenames with wildcards * ?",
    " S                 New files since your last call (not shown to you yet)",
    "                   After N, K, W or S: A=Area  G=Group  L=All groups",
    " A                 All file areas and new files; in a listing: back",
    " O                 Order: as stored, name, newest, largest, most downloaded",
    " T                 Tag list, for the BBS's download command after you quit",
    " Typing at N/K/W   Left / Right, Home / End move in the text; Backspace",
    "                   erases before the cursor, Delete under it; Esc cancels",
    " In the viewer     Up/Dn, PgUp/PgDn, Home/End page; Left/Right art; Q back",
    " Ctrl-L            Draw the whole screen again, fitted to the window",
    " Mouse             Click a name to select it, click it again to tag or",
    "                   untag it; the wheel moves; click a key at the bottom",
    " Q / Esc           Quit; from a listing, back to this area (at logon: quit)",
    " ? / F1            This help                      Press any key to return",
};
constexpr int kHelpLines = static_cast<int>(std::size(kHelp));
static_assert(kHelpLines <= 22, "the help is one screen");
// A longer line would be cut, its end lost, on the smallest screen.
constexpr bool fitsTheBox() {
  for (const char* line : kHelp) {
    if (std::char_traits<char>::length(line) > 77) return false;
  }
  return true;
}
static_assert(fitsTheBox(), "every help line fits 77 columns");

constexpr Attr kText{7, -1, false};

// The help in a box over the whole screen.
void helpScreen(Grid& g) {
  Box(g, g.Rows(), " Help ");
  const int inner = g.Cols() - 3;
  for (int row = 2; row < g.Rows(); ++row) {
    const int k = row - 2;
    g.Put(row, 2, kText, base::PadCP437(k < kHelpLines ? kHelp[k] : "", inner));
  }
}

// Any key closes it and is used up; the wheel too.
class dismissed : public Screen {
 public:
  Step Key(const comm::Key&, Door&) override { return Pop(); }
  Step Mouse(const comm::Key&, Door&) override { return Pop(); }
};

class help final : public dismissed {
 public:
  void Draw(Grid& g) const override { helpScreen(g); }
};

// The selected entry's whole name over its row of the browser below.
class peek final : public dismissed {
 public:
  explicit peek(const Browser& b) : b_(b) {}
  bool Opaque() const override { return false; }
  void Draw(Grid& g) const override {
    // The entry selected now: the screen may have changed size meanwhile.
    const elebbs::FileEntry* e = b_.Current();
    if (!e) return;
    const Layout l{g.Rows(), g.Cols()};
    const int row = b_.Sel() % b_.PageSize() + 2;
    g.Put(row, 2, kStatusColour, base::PadName(base::cleanText(e->Name(), false), l.PeekWidth()));
  }

 private:
  const Browser& b_;
};

}  // namespace

std::unique_ptr<Screen> NewHelp() { return std::make_unique<help>(); }
std::unique_ptr<Screen> NewPeek(const Browser& b) { return std::make_unique<peek>(b); }

}  // namespace ui
