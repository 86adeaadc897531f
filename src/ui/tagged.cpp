// T: the caller's tag list on a screen of its own: every tagged file with
// its area and size, the total, and how long the files take to send
// against the caller's time. Space untags the file under the bar, C clears
// the list; each change is saved before it shows, as a tag in the browser
// is, so the list on screen is always the one the BBS will send.
#include <algorithm>
#include <cstdio>
#include <map>

#include "base/clean.h"
#include "base/display.h"
#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "ui/listnav.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

constexpr int kFirstRow = 3;
// Line speeds from this one up are a telnet host's nominal figure, no
// speed the files could be timed by.
constexpr int32_t kNominalBaud = 115200;
// A byte on an asynchronous line: eight bits, a start bit and a stop bit.
constexpr uint64_t kBitsPerByte = 10;
// A line: a space, the name, two spaces, the area in 24, the size in 13,
// two spaces, the note in 9, a space before the frame.
constexpr int kAreaWidth = 24;
constexpr int kSizeWidth = 13;
constexpr int kNoteWidth = 9;
constexpr int kFixedWidth = 1 + 2 + kAreaWidth + kSizeWidth + 2 + kNoteWidth + 1;

constexpr Attr kHeading{7, -1, true};
constexpr Attr kFile{3, -1, true};     // a tagged file, as the list shows it
constexpr Attr kMissing{0, -1, true};  // offline, as the list shows it
constexpr Attr kSelected{0, 6, false};
constexpr Attr kSummary{3, -1, true};
constexpr Attr kNote{7, -1, false};

int listRows(int rows) { return rows - 6; }

// What the screen knows of each tag's area.
struct areaInfo {
  std::string name;
  bool closed = false;  // the caller may not download from it
};

// "12 files, 3.4 MB", then the time to send them where the line's speed is
// real: "about 21 minutes at 33,600 bit/s; 45 minutes left".
std::string summary(const Browser& b, int32_t baud, int64_t minutesLeft) {
  const int n = b.TagCount();
  std::string s =
      std::to_string(n) + (n == 1 ? " file, " : " files, ") + base::FormatSize(b.TagBytes());
  if (baud > 0 && baud < kNominalBaud && n > 0) {
    const uint64_t secs = b.TagBytes() * kBitsPerByte / static_cast<uint64_t>(baud);
    const uint64_t mins = std::max<uint64_t>(1, (secs + 30) / 60);
    s += "; about " + std::to_string(mins) + (mins == 1 ? " minute" : " minutes") + " at " +
         base::Thousands(static_cast<uint64_t>(baud)) + " bit/s";
    if (minutesLeft >= 0) {
      s += "; " + std::to_string(minutesLeft) + (minutesLeft == 1 ? " minute" : " minutes") +
           " left";
    }
  }
  return s;
}

std::string tagLine(const elebbs::TagRecord& t, const areaInfo& a, int width) {
  const std::string name = t.Lfn.empty() ? elebbs::tagName(t) : t.Lfn;
  std::string note;
  if (elebbs::TagOffline(t)) {
    note = "offline";
  } else if (a.closed) {
    note = "no access";
  }
  char size[32];
  std::snprintf(size, sizeof size, "%*s", kSizeWidth, base::Thousands(t.Size).c_str());
  return " " + base::PadCP437(base::cleanText(name, false), width - kFixedWidth) + "  " +
         base::PadCP437(base::cleanText(a.name, false), kAreaWidth) + size + "  " +
         base::PadCP437(note, kNoteWidth) + " ";
}

constexpr std::string_view kLegend = " Up/Down PgUp/PgDn  Space=Untag  C=Clear all  Q/Esc=Back";
// The door only keeps the list: a caller who looks for a download key here
// learns where the files come from instead.
constexpr std::string_view kHowSent =
    " Tagged files are sent by the BBS's download command after you quit";

class tagList final : public Screen {
 public:
  explicit tagList(Visit& v) : v_(v) {
    // The areas' names and the caller's access, read once a visit of the
    // screen: tags may name any area of the BBS.
    for (const elebbs::FilesArea& a : elebbs::AllFileAreas(*v_.browser.Install())) {
      areas_[a.AreaNum] = {a.Name, !elebbs::MayDownload(a, v_.access)};
    }
  }

  void Draw(Grid& g) const override {
    const Browser& b = v_.browser;
    const int width = g.Cols() - 3;
    Box(g, g.Rows() - 1, " Tagged files ");
    g.Put(2, 2, kHeading,
          base::PadCP437(" " + base::PadCP437("Name", width - kFixedWidth) + "  " +
                             base::PadCP437("Area", kAreaWidth) + "         Size",
                         width));
    const int page = listRows(g.Rows());
    const int n = b.TagCount();
    const int sel = nav_.sel;
    const int top0 = n == 0 ? 0 : sel / page * page;
    for (int k = 0; k < page; ++k) {
      const int i = top0 + k;
      const int row = kFirstRow + k;
      if (i >= n) {
        if (n == 0 && k == 0) g.Put(row, 2, kHeading, base::PadCP437(" No files tagged", width));
        continue;
      }
      const elebbs::TagRecord& t = b.Tags()[static_cast<size_t>(i)];
      const Attr colour = i == sel ? kSelected : elebbs::TagOffline(t) ? kMissing : kFile;
      g.Put(row, 2, colour, tagLine(t, infoOf(t.AreaNum), width));
    }
    g.Put(g.Rows() - 3, 2, kNote, base::PadCP437(kHowSent, width));
    g.Put(g.Rows() - 2, 2, kSummary, base::PadCP437(" " + summary(b, v_.baud, left_), width));
    if (!message_.empty()) {
      StatusRow(g, message_, kFlashColour);
    } else {
      StatusRow(g, kLegend, kStatusColour);
    }
  }

  Step Opened(Door& d) override {
    left_ = minutesLeft(d);
    return Stay();
  }

  Step Resumed(const Outcome& r, Door&) override {
    // The answer to "Clear all ...?".
    if (!r.ok) return Stay();
    const int n = v_.browser.TagCount();
    Toggled t = v_.browser.ClearTags();
    if (!t.refusal.empty()) message_ = t.refusal;
    if (t.changed) {
      v_.log->TagsCleared(static_cast<size_t>(n));
      nav_.First();
    }
    return Stay();
  }

  Step Key(const comm::Key& k, Door& d) override {
    message_.clear();
    left_ = minutesLeft(d);
    Browser& b = v_.browser;
    const int n = b.TagCount();
    const int page = listRows(d.Rows());
    switch (k.Kind) {
      case comm::KeyEsc:
        return Pop();
      case comm::KeyUp:
        nav_.Move(-1, n);
        break;
      case comm::KeyDown:
        nav_.Move(+1, n);
        break;
      case comm::KeyLeft:
      case comm::KeyPgUp:
        nav_.Jump(-1, n, page);
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        nav_.Jump(+1, n, page);
        break;
      case comm::KeyHome:
        nav_.First();
        break;
      case comm::KeyEnd:
        nav_.Last(n);
        break;
      case comm::KeySpace: {
        if (n == 0) break;
        const elebbs::TagRecord gone = b.Tags()[static_cast<size_t>(nav_.sel)];
        Toggled t = b.Untag(static_cast<size_t>(nav_.sel));
        if (!t.refusal.empty()) message_ = t.refusal;
        if (t.changed) {
          v_.log->Tag(false, gone.Lfn.empty() ? elebbs::tagName(gone) : gone.Lfn, gone.AreaNum,
                      infoOf(gone.AreaNum).name);
          nav_.Clamp(b.TagCount());
        }
        break;
      }
      case comm::KeyChar:
        if (comm::KeyCharEquals(k, 'Q')) return Pop();
        if (comm::KeyCharEquals(k, 'C') && n > 0) {
          return Push(NewYesNo("Clear all " + std::to_string(n) + (n == 1 ? " tag" : " tags") +
                               "? (Y/N) "));
        }
        break;
      default:
        break;
    }
    return Stay();
  }

  // A click on a file selects it, a second one untags it; a click on the
  // keys at the bottom acts as the key.
  Step Mouse(const comm::Key& k, Door& d) override {
    if (k.Button != comm::MouseButton::Left) return Screen::Mouse(k, d);
    if (k.Row == d.Rows()) {
      const std::string_view word = WordAt(kLegend, k.Col);
      if (word.starts_with("Space")) return Key(comm::Key{comm::KeySpace, 0, ' '}, d);
      if (word.starts_with("C=") || word == "all")
        return Key(comm::Key{comm::KeyChar, 'C', 'C'}, d);
      if (word.starts_with("Q/Esc")) return Key(comm::Key{comm::KeyEsc}, d);
      return Stay();
    }
    const int page = listRows(d.Rows());
    const int line = k.Row - kFirstRow;
    if (line < 0 || line >= page || k.Col < 2 || k.Col > d.Cols() - 2) return Stay();
    const int n = v_.browser.TagCount();
    if (nav_.ClickAt(nav_.sel / page * page + line, n) == ListNav::Click::Again) {
      return Key(comm::Key{comm::KeySpace, 0, ' '}, d);
    }
    message_.clear();
    return Stay();
  }

 private:
  // Whole minutes of the caller's time, rounded up: the count starts at the
  // minutes door32.sys gave, not one below them; -1 for no limit.
  static int64_t minutesLeft(Door& d) {
    if (d.EndAt() == sys::Time{}) return -1;
    const auto secs = std::chrono::ceil<std::chrono::seconds>(d.EndAt() - d.Now()).count();
    return std::max<int64_t>(0, (secs + 59) / 60);
  }

  areaInfo infoOf(uint16_t num) const {
    auto it = areas_.find(num);
    if (it != areas_.end() && !it->second.name.empty()) return it->second;
    areaInfo a = it != areas_.end() ? it->second : areaInfo{};
    a.name = "Area " + std::to_string(num);
    return a;
  }

  Visit& v_;
  std::map<uint16_t, areaInfo> areas_;
  ListNav nav_;
  std::string message_;  // on the bottom row until the next key
  int64_t left_ = -1;
};

}  // namespace

std::unique_ptr<Screen> NewTagList(Visit& v) { return std::make_unique<tagList>(v); }

}  // namespace ui
