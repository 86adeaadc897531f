// T: the caller's tag list on a screen of its own: every tagged file with
// its area and size, the total, and how long the files take to send
// against the caller's time. Space untags the file under the bar, C clears
// the list; each change is saved before it shows, as a tag in the browser
// is, so the list on screen is always the one the BBS will send.
#include <algorithm>
#include <cstdio>
#include <map>

#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "elebbs/codec.h"
#include "elebbs/format.h"
#include "ui/app.h"
#include "ui/clean.h"

namespace ui {

namespace {

constexpr int kTagSeconds = 1800;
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

int listRows(int rows) { return rows - 6; }

// What the screen knows of each tag's area.
struct areaInfo {
  std::string name;
  bool closed = false;  // the caller may not download from it
};

std::string withCommas(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

// "12 files, 3.4 MB", then the time to send them where the line's speed is
// real: "about 21 minutes at 33,600 bit/s; 45 minutes left".
std::string summary(const Browser& b, int32_t baud, int64_t minutesLeft) {
  const int n = b.TagCount();
  std::string s =
      std::to_string(n) + (n == 1 ? " file, " : " files, ") + elebbs::FormatSize(b.TagBytes());
  if (baud > 0 && baud < kNominalBaud && n > 0) {
    const uint64_t secs = b.TagBytes() * kBitsPerByte / static_cast<uint64_t>(baud);
    const uint64_t mins = std::max<uint64_t>(1, (secs + 30) / 60);
    s += "; about " + std::to_string(mins) + (mins == 1 ? " minute" : " minutes") + " at " +
         withCommas(static_cast<uint64_t>(baud)) + " bit/s";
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
  if ((t.Attrib & 0x20) != 0) {
    note = "offline";
  } else if (a.closed) {
    note = "no access";
  }
  char size[32];
  std::snprintf(size, sizeof size, "%*s", kSizeWidth, withCommas(t.Size).c_str());
  return " " + elebbs::PadCP437(cleanText(name, false), width - kFixedWidth) + "  " +
         elebbs::PadCP437(cleanText(a.name, false), kAreaWidth) + size + "  " +
         elebbs::PadCP437(note, kNoteWidth) + " ";
}

}  // namespace

base::Status App::taggedFiles() {
  // The areas' names and the caller's access, read once a visit of the
  // screen: tags may name any area of the BBS.
  std::map<uint16_t, areaInfo> areas;
  for (const elebbs::FilesArea& a : elebbs::AllFileAreas(*browser.install)) {
    areas[a.AreaNum] = {a.Name, !elebbs::MayDownload(a, access)};
  }
  auto infoOf = [&areas](uint16_t num) {
    auto it = areas.find(num);
    if (it != areas.end() && !it->second.name.empty()) return it->second;
    areaInfo a = it != areas.end() ? it->second : areaInfo{};
    a.name = "Area " + std::to_string(num);
    return a;
  };
  int sel = 0;
  std::string message;  // on the bottom row until the next key
  bool asking = false;  // "Clear all ...?" is on the bottom row
  const Scene scene = [&](Grid& g) {
    const int width = g.Cols() - 3;
    Box(g, g.Rows() - 1, " Tagged files ");
    g.Put(2, 2, kHeading,
          elebbs::PadCP437(" " + elebbs::PadCP437("Name", width - kFixedWidth) + "  " +
                               elebbs::PadCP437("Area", kAreaWidth) + "         Size",
                           width));
    const int page = listRows(g.Rows());
    const int n = browser.TagCount();
    const int top0 = n == 0 ? 0 : sel / page * page;
    for (int k = 0; k < page; ++k) {
      const int i = top0 + k;
      const int row = kFirstRow + k;
      if (i >= n) {
        if (n == 0 && k == 0) g.Put(row, 2, kHeading, elebbs::PadCP437(" No files tagged", width));
        continue;
      }
      const elebbs::TagRecord& t = browser.tags[static_cast<size_t>(i)];
      const Attr colour = i == sel ? kSelected : (t.Attrib & 0x20) != 0 ? kMissing : kFile;
      g.Put(row, 2, colour, tagLine(t, infoOf(t.AreaNum), width));
    }
    int64_t left = -1;
    if (endAt != sys::Time{}) {
      // Whole minutes, rounded up: the count starts at the minutes
      // door32.sys gave, not one below them.
      const auto secs = std::chrono::ceil<std::chrono::seconds>(endAt - now()).count();
      left = std::max<int64_t>(0, (secs + 59) / 60);
    }
    g.Put(g.Rows() - 2, 2, kSummary, elebbs::PadCP437(" " + summary(browser, baud, left), width));
    if (!message.empty()) {
      StatusRow(g, message, kFlashColour);
    } else if (asking) {
      const std::string q =
          "Clear all " + std::to_string(n) + (n == 1 ? " tag" : " tags") + "? (Y/N) ";
      StatusRow(g, q, kStatusColour);
      g.ShowCursor(g.Rows(), static_cast<int>(q.size()) + 1);
    } else {
      StatusRow(g, " Up/Down PgUp/PgDn  Space=Untag  C=Clear all  Q/Esc=Back", kStatusColour);
    }
  };
  for (;;) {
    changed();
    auto key = this->key(scene, std::chrono::seconds(kTagSeconds));
    if (!key) return base::Fail(key.error());
    message.clear();
    const int n = browser.TagCount();
    const int page = listRows(rows);
    if (asking) {
      asking = false;
      if (key->Kind == comm::KeyChar && comm::KeyCharEquals(*key, 'Y')) {
        Toggled t = browser.ClearTags();
        if (!t.refusal.empty()) message = t.refusal;
        if (t.changed) {
          log->TagsCleared(static_cast<size_t>(n));
          sel = 0;
        }
      }
      continue;
    }
    switch (key->Kind) {
      case comm::KeyEsc:
        return {};
      case comm::KeyUp:
        if (n > 0) sel = sel == 0 ? n - 1 : sel - 1;
        break;
      case comm::KeyDown:
        if (n > 0) sel = sel == n - 1 ? 0 : sel + 1;
        break;
      case comm::KeyLeft:
      case comm::KeyPgUp:
        sel = std::max(0, sel - page);
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        sel = std::max(0, std::min(n - 1, sel + page));
        break;
      case comm::KeyHome:
        sel = 0;
        break;
      case comm::KeyEnd:
        sel = std::max(0, n - 1);
        break;
      case comm::KeyRedraw:
        painter.Forget();
        askSize();
        break;
      case comm::KeySpace: {
        if (n == 0) break;
        const elebbs::TagRecord gone = browser.tags[static_cast<size_t>(sel)];
        Toggled t = browser.Untag(static_cast<size_t>(sel));
        if (!t.refusal.empty()) message = t.refusal;
        if (t.changed) {
          log->Tag(false, gone.Lfn.empty() ? elebbs::tagName(gone) : gone.Lfn, gone.AreaNum,
                   infoOf(gone.AreaNum).name);
          sel = std::min(sel, std::max(0, browser.TagCount() - 1));
        }
        break;
      }
      case comm::KeyChar:
        if (comm::KeyCharEquals(*key, 'Q')) return {};
        if (comm::KeyCharEquals(*key, 'C') && n > 0) asking = true;
        break;
      default:
        break;
    }
  }
}

}  // namespace ui
