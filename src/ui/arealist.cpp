// A: the area list. Every area the caller may list, under its group's
// name, with its number of files and of new files; Enter makes the chosen
// area the browser's for the rest of the visit. The BBS's own idea of the
// caller's area (EXITINFO.BBS, USERS.BBS) is left as it is: the door writes
// nothing of the host's.
//
// Counting means reading every area's header file, so it is done once per
// visit; the new-file counts follow the marks from the times kept then.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "elebbs/codec.h"
#include "ui/app.h"
#include "ui/clean.h"

namespace ui {

namespace {

constexpr int kListSeconds = 1800;
constexpr int kFirstListRow = 3;
// A line: two spaces, the number in 5, two spaces, the name, a space, the
// counts in 14, a space before the frame.
constexpr int kFixedWidth = 2 + 5 + 2 + 1 + 14 + 1;

constexpr Attr kHeading{7, -1, true};
constexpr Attr kGroup{3, -1, true};
constexpr Attr kArea{6, -1, true};
constexpr Attr kSelected{0, 6, false};

// Rows of areas on a screen of rows lines: between the heading and the
// frame's bottom line.
int listRows(int rows) { return rows - 4; }

// A row of the list: a group's heading, or an area (its index in tallies).
struct listRow {
  int tally = -1;
  std::string heading;
};

std::vector<listRow> rowsOf(const std::vector<elebbs::AreaTally>& tallies) {
  std::vector<listRow> rows;
  for (size_t i = 0; i < tallies.size(); ++i) {
    if (i == 0 || tallies[i].area.Group != tallies[i - 1].area.Group) {
      rows.push_back({-1, tallies[i].groupName});
    }
    rows.push_back({static_cast<int>(i), {}});
  }
  return rows;
}

std::string areaLine(const elebbs::AreaTally& t, const elebbs::NewFiles& news, int width) {
  char counts[48];
  if (t.readable) {
    std::snprintf(counts, sizeof counts, "%7u %6u", t.files, t.NewCount(news));
  } else {
    std::snprintf(counts, sizeof counts, "%14s", "unreadable");
  }
  char num[16];
  std::snprintf(num, sizeof num, "%5u", static_cast<unsigned>(t.area.AreaNum));
  std::string name = cleanText(t.area.Name, false);
  if (name.empty()) name = "Area " + std::to_string(t.area.AreaNum);
  return std::string("  ") + num + "  " + elebbs::PadCP437(name, width - kFixedWidth) + " " +
         counts + " ";
}

// The list in a frame over the whole screen, the selected area's page of
// it, and the keys on the bottom row.
void listScreen(Grid& g, const std::vector<elebbs::AreaTally>& tallies,
                const std::vector<listRow>& rows, size_t selRow, const elebbs::NewFiles& news,
                int selArea) {
  const int width = g.Cols() - 3;  // inside the frame
  Box(g, g.Rows() - 1, " File areas ");
  g.Put(2, 2, kHeading,
        elebbs::PadCP437("   Area  " + elebbs::PadCP437("Name", width - kFixedWidth) +
                             "   Files    New ",
                         width));
  const int page = listRows(g.Rows());
  const size_t top0 = selRow / static_cast<size_t>(page) * static_cast<size_t>(page);
  for (int k = 0; k < page; ++k) {
    const size_t r = top0 + static_cast<size_t>(k);
    const int row = kFirstListRow + k;
    if (r >= rows.size()) {
      g.Fill(row, 2, width, Attr{});
    } else if (rows[r].tally < 0) {
      g.Put(row, 2, kGroup, elebbs::PadCP437(" " + cleanText(rows[r].heading, false), width));
    } else {
      const auto& t = tallies[static_cast<size_t>(rows[r].tally)];
      g.Put(row, 2, r == selRow ? kSelected : kArea, areaLine(t, news, width));
    }
  }
  char counter[32];
  std::snprintf(counter, sizeof counter, "%d/%zu", selArea + 1, tallies.size());
  const std::string legend = " Up/Down PgUp/PgDn Home/End  Enter=Open area  Q/Esc=Back";
  const size_t room = static_cast<size_t>(g.Cols() - 1);
  std::string status = legend;
  if (status.size() + std::string_view(counter).size() + 1 < room) {
    status += std::string(room - status.size() - std::string_view(counter).size() - 1, ' ');
  }
  status += std::string(counter) + " ";
  StatusRow(g, status, kStatusColour);
}

}  // namespace

bool App::openArea(const elebbs::AreaTally& t) {
  Browser& b = browser;
  auto loaded = elebbs::LoadArea(*b.install, t.area.AreaNum);
  if (!loaded) {
    flash("Area " + std::to_string(t.area.AreaNum) + " cannot be read");
    return false;
  }
  if (!elebbs::MayDownload(loaded->Area, access)) {
    for (auto& e : loaded->Entries) e.NoDownload = true;
  }
  // A listing on screen belonged to the area being left.
  b.found = {};
  b.listing.clear();
  b.keyword.clear();
  std::unique_ptr<elebbs::LoadedArea> before = std::move(opened);
  opened = std::make_unique<elebbs::LoadedArea>(std::move(*loaded));
  b.area = opened.get();
  b.NewList(now());
  b.SyncTags();
  sinceTitle.clear();
  log->Area(b.area->Area.AreaNum, b.area->Area.Name);
  return true;
}

base::Status App::areaList() {
  if (!tallied) {
    // Shown at once: nothing is read, or painted, until the count is done.
    (void)paint([this](Grid& g) {
      browserScene(g);
      StatusRow(g, "Counting files...", kStatusColour);
    });
    tallies = elebbs::TallyAreas(*browser.install, access, news, now());
    tallied = true;
  }
  if (tallies.empty()) {
    flash("No file areas to list");
    return {};
  }
  const std::vector<listRow> lines = rowsOf(tallies);
  // Area index -> its row.
  std::vector<size_t> rowOf(tallies.size());
  for (size_t r = 0; r < lines.size(); ++r) {
    if (lines[r].tally >= 0) rowOf[static_cast<size_t>(lines[r].tally)] = r;
  }
  const int n = static_cast<int>(tallies.size());
  int sel = 0;
  for (int i = 0; i < n; ++i) {
    if (tallies[static_cast<size_t>(i)].area.AreaNum == browser.area->Area.AreaNum) sel = i;
  }
  const Scene scene = [&](Grid& g) {
    listScreen(g, tallies, lines, rowOf[static_cast<size_t>(sel)], news, sel);
  };
  for (;;) {
    changed();
    auto key = this->key(scene, std::chrono::seconds(kListSeconds));
    if (!key) return base::Fail(key.error());
    switch (key->Kind) {
      case comm::KeyEsc:
        return {};
      case comm::KeyUp:
        sel = sel == 0 ? n - 1 : sel - 1;
        break;
      case comm::KeyDown:
        sel = sel == n - 1 ? 0 : sel + 1;
        break;
      case comm::KeyLeft:
      case comm::KeyPgUp:
        sel = sel == 0 ? n - 1 : std::max(0, sel - listRows(rows));
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        sel = sel == n - 1 ? 0 : std::min(n - 1, sel + listRows(rows));
        break;
      case comm::KeyHome:
        sel = 0;
        break;
      case comm::KeyEnd:
        sel = n - 1;
        break;
      case comm::KeyRedraw:
        painter.Forget();
        askSize();
        break;
      case comm::KeyEnter:
        (void)openArea(tallies[static_cast<size_t>(sel)]);
        return {};
      case comm::KeyChar:
        if (comm::KeyCharEquals(*key, 'Q')) return {};
        break;
      default:
        break;
    }
  }
}

}  // namespace ui
