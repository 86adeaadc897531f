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
constexpr int kListRows = 20;  // rows 3 to 22
constexpr int kWidth = 77;     // inside the frame
// A line: two spaces, the number in 5, two spaces, the name, a space, the
// counts in 14, a space before the frame.
constexpr int kNameWidth = kWidth - 2 - 5 - 2 - 1 - 14 - 1;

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

std::string areaLine(const elebbs::AreaTally& t, const elebbs::NewFiles& news) {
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
  return std::string("  ") + num + "  " + elebbs::PadCP437(name, kNameWidth) + " " + counts +
         " ";
}

std::string frameBytes(const std::vector<elebbs::AreaTally>& tallies,
                       const std::vector<listRow>& rows, size_t selRow,
                       const elebbs::NewFiles& news, int selArea) {
  std::string f = "\x1b[0m\x1b[2J\x1b[1;1H";
  std::string top = "\xDA" + std::string(kWidth, '\xC4') + "\xBF";
  top.replace(33, 12, " File areas ");
  f += "\x1b[0;36m" + top;
  f += "\x1b[2;1H\x1b[0;36m\xB3\x1b[1;37m" +
       elebbs::PadCP437("   Area  " + elebbs::PadCP437("Name", kNameWidth) + "   Files    New ",
                        kWidth) +
       "\x1b[0;36m\xB3";
  const size_t top0 = selRow / kListRows * kListRows;
  for (int k = 0; k < kListRows; ++k) {
    const size_t r = top0 + static_cast<size_t>(k);
    f += "\x1b[" + std::to_string(kFirstListRow + k) + ";1H\x1b[0;36m\xB3";
    if (r >= rows.size()) {
      f += "\x1b[0m" + std::string(kWidth, ' ');
    } else if (rows[r].tally < 0) {
      f += "\x1b[1;33m" + elebbs::PadCP437(" " + cleanText(rows[r].heading, false), kWidth);
    } else {
      const auto& t = tallies[static_cast<size_t>(rows[r].tally)];
      f += r == selRow ? "\x1b[0;30;46m" : "\x1b[1;36m";
      f += areaLine(t, news);
    }
    f += "\x1b[0;36m\xB3";
  }
  f += "\x1b[23;1H\x1b[0;36m\xC0" + std::string(kWidth, '\xC4') + "\xD9";
  char counter[32];
  std::snprintf(counter, sizeof counter, "%d/%zu", selArea + 1, tallies.size());
  std::string legend = " Up/Down PgUp/PgDn Home/End  Enter=Open area  Q/Esc=Back";
  std::string status = legend +
                       std::string(79 - legend.size() - std::string(counter).size() - 1, ' ') +
                       counter + " ";
  f += "\x1b[24;1H\x1b[0;30;47m" + statusBytes(status) + "\x1b[0m";
  return f;
}

// Opens the area as the browser's for the rest of the visit; false (and the
// caller told) when it cannot be read.
bool openArea(App& app, const elebbs::AreaTally& t) {
  auto ctx = elebbs::LoadArea(app.browser.ctx->SysPath, app.browser.ctx->NodePath, t.area.AreaNum);
  if (!ctx) {
    app.flash("Area " + std::to_string(t.area.AreaNum) + " cannot be read");
    return false;
  }
  if (!elebbs::MayDownload((*ctx)->Area, app.access)) {
    for (auto& e : (*ctx)->Entries) e.NoDownload = true;
  }
  Browser& b = app.browser;
  // A listing on screen belonged to the area being left.
  b.areaEntries = {};
  b.areaAside = false;
  b.listing.clear();
  b.sel = 0;
  std::unique_ptr<elebbs::AreaContext> before = std::move(app.opened);
  app.opened = std::move(*ctx);
  b.ctx = app.opened.get();
  b.SyncTags();
  app.sinceTitle.clear();
  app.log->Area(b.ctx->Area.AreaNum, b.ctx->Area.Name);
  return true;
}

}  // namespace

Status App::areaList() {
  if (!tallied) {
    painter.ForgetRow(kStatusRow);
    (void)out->Write(FlashBytes("Counting files..."));
    tallies =
        elebbs::TallyAreas(browser.ctx->SysPath, browser.ctx->FileBasePath, access, news, now());
    tallied = true;
  }
  if (tallies.empty()) {
    flash("No file areas to list");
    return {};
  }
  const std::vector<listRow> rows = rowsOf(tallies);
  // Area index -> its row.
  std::vector<size_t> rowOf(tallies.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].tally >= 0) rowOf[static_cast<size_t>(rows[r].tally)] = r;
  }
  const int n = static_cast<int>(tallies.size());
  int sel = 0;
  for (int i = 0; i < n; ++i) {
    if (tallies[static_cast<size_t>(i)].area.AreaNum == browser.ctx->Area.AreaNum) sel = i;
  }
  for (;;) {
    Grid want;
    want.Play(frameBytes(tallies, rows, rowOf[static_cast<size_t>(sel)], news, sel));
    std::string bytes = painter.Frame(want);
    if (!bytes.empty()) {
      if (Status s = out->Write(bytes); !s) {
        painter.Forget();
        return s;
      }
    }
    auto key = readKey(kListSeconds);
    if (!key) return Fail(key.error());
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
        sel = sel == 0 ? n - 1 : std::max(0, sel - kListRows);
        break;
      case comm::KeyRight:
      case comm::KeyPgDn:
        sel = sel == n - 1 ? 0 : std::min(n - 1, sel + kListRows);
        break;
      case comm::KeyHome:
        sel = 0;
        break;
      case comm::KeyEnd:
        sel = n - 1;
        break;
      case comm::KeyRedraw:
        painter.Forget();
        break;
      case comm::KeyEnter:
        (void)openArea(*this, tallies[static_cast<size_t>(sel)]);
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
