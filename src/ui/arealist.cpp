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

#include "base/clean.h"
#include "base/display.h"
#include "ui/listnav.h"
#include "ui/screen.h"
#include "ui/screens.h"

namespace ui {

namespace {

constexpr int kFirstListRow = 3;
// A line: two spaces, the number in 5, two spaces, the name, a space, the
// counts in 14, a space before the frame.
constexpr int kFixedWidth = 2 + 5 + 2 + 1 + 14 + 1;

constexpr Attr kHeading{7, -1, true};
constexpr Attr kGroup{3, -1, true};
constexpr Attr kArea{6, -1, true};
constexpr Attr kSelected{0, 6, false};

constexpr std::string_view kLegend = " Up/Down PgUp/PgDn Home/End  Enter=Open area  Q/Esc=Back";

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
  std::string name = base::cleanText(t.area.Name, false);
  if (name.empty()) name = "Area " + std::to_string(t.area.AreaNum);
  return std::string("  ") + num + "  " + base::PadCP437(name, width - kFixedWidth) + " " +
         counts + " ";
}

// The list in a frame over the whole screen, the selected area's page of
// it, and the keys on the bottom row.
void listScreen(Grid& g, const std::vector<elebbs::AreaTally>& tallies,
                const std::vector<listRow>& rows, size_t selRow, const elebbs::NewFiles& news,
                int selArea) {
  const int width = g.Cols() - 3;  // inside the frame
  Box(g, g.Rows() - 1, " File areas ");
  g.Put(
      2, 2, kHeading,
      base::PadCP437(
          "   Area  " + base::PadCP437("Name", width - kFixedWidth) + "   Files    New ", width));
  const int page = listRows(g.Rows());
  const size_t top0 = selRow / static_cast<size_t>(page) * static_cast<size_t>(page);
  for (int k = 0; k < page; ++k) {
    const size_t r = top0 + static_cast<size_t>(k);
    const int row = kFirstListRow + k;
    if (r >= rows.size()) {
      g.Fill(row, 2, width, Attr{});
    } else if (rows[r].tally < 0) {
      g.Put(row, 2, kGroup, base::PadCP437(" " + base::cleanText(rows[r].heading, false), width));
    } else {
      const auto& t = tallies[static_cast<size_t>(rows[r].tally)];
      g.Put(row, 2, r == selRow ? kSelected : kArea, areaLine(t, news, width));
    }
  }
  char counter[32];
  std::snprintf(counter, sizeof counter, "%d/%zu", selArea + 1, tallies.size());
  const std::string legend(kLegend);
  const size_t room = static_cast<size_t>(g.Cols() - 1);
  std::string status = legend;
  if (status.size() + std::string_view(counter).size() + 1 < room) {
    status += std::string(room - status.size() - std::string_view(counter).size() - 1, ' ');
  }
  status += std::string(counter) + " ";
  StatusRow(g, status, kStatusColour);
}

class areaList final : public Screen {
 public:
  areaList(Visit& v, const std::vector<elebbs::AreaTally>& tallies)
      : v_(v), tallies_(tallies), lines_(rowsOf(tallies)), rowOf_(tallies.size()) {
    // Area index -> its row.
    for (size_t r = 0; r < lines_.size(); ++r) {
      if (lines_[r].tally >= 0) rowOf_[static_cast<size_t>(lines_[r].tally)] = r;
    }
    for (size_t i = 0; i < tallies_.size(); ++i) {
      if (tallies_[i].area.AreaNum == v_.browser.Area()->Area.AreaNum)
        nav_.sel = static_cast<int>(i);
    }
  }

  void Draw(Grid& g) const override {
    listScreen(g, tallies_, lines_, rowOf_[static_cast<size_t>(nav_.sel)], v_.News(), nav_.sel);
  }

  Step Key(const comm::Key& k, Door& d) override {
    const int n = static_cast<int>(tallies_.size());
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
        nav_.Jump(-1, n, listRows(d.Rows()));
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        nav_.Jump(+1, n, listRows(d.Rows()));
        break;
      case comm::KeyHome:
        nav_.First();
        break;
      case comm::KeyEnd:
        nav_.Last(n);
        break;
      case comm::KeyEnter:
        (void)v_.OpenArea(tallies_[static_cast<size_t>(nav_.sel)], d);
        return Pop();
      case comm::KeyChar:
        if (comm::KeyCharEquals(k, 'Q')) return Pop();
        break;
      default:
        break;
    }
    return Stay();
  }

  // A click on an area selects it, a second one opens it; a click on the
  // keys at the bottom acts as the key.
  Step Mouse(const comm::Key& k, Door& d) override {
    if (k.Button != comm::MouseButton::Left) return Screen::Mouse(k, d);
    if (k.Row == d.Rows()) {
      const std::string_view word = WordAt(kLegend, k.Col);
      if (word.starts_with("Enter") || word == "area") return Key(comm::Key{comm::KeyEnter}, d);
      if (word.starts_with("Q/Esc")) return Key(comm::Key{comm::KeyEsc}, d);
      return Stay();
    }
    const int page = listRows(d.Rows());
    const int k0 = k.Row - kFirstListRow;
    if (k0 < 0 || k0 >= page || k.Col < 2 || k.Col > d.Cols() - 2) return Stay();
    const size_t selRow = rowOf_[static_cast<size_t>(nav_.sel)];
    const size_t r =
        selRow / static_cast<size_t>(page) * static_cast<size_t>(page) + static_cast<size_t>(k0);
    if (r >= lines_.size() || lines_[r].tally < 0) return Stay();
    if (nav_.ClickAt(lines_[r].tally, static_cast<int>(tallies_.size())) == ListNav::Click::Again) {
      return Key(comm::Key{comm::KeyEnter}, d);
    }
    return Stay();
  }

 private:
  Visit& v_;
  const std::vector<elebbs::AreaTally>& tallies_;
  const std::vector<listRow> lines_;
  std::vector<size_t> rowOf_;
  ListNav nav_;
};

}  // namespace

Step AreaList(Visit& v, Door& d) {
  const std::vector<elebbs::AreaTally>& tallies = v.Tallies(d);
  if (tallies.empty()) {
    d.Flash("No file areas to list");
    return Stay();
  }
  return Push(std::make_unique<areaList>(v, tallies));
}

}  // namespace ui
