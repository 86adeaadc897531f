// S: the files new since the caller's last call, as a listing like the
// other searches'. What the caller is shown of it moves their marks, so
// the next S (this visit or the next) lists only what is left; the rule of
// how far is the listing's own (elebbs::ShownListing), told of every
// browser frame that reaches the caller.
#include <algorithm>
#include <optional>
#include <vector>

#include "elebbs/dates.h"
#include "ui/visit.h"

namespace ui {

const std::string_view kNoNewFiles = "No new files since your last call";

namespace {

// Rules out, from the record's upload date alone, the files that are older
// than the first day that counts; the marks are left to the full test,
// which knows the area.
class sinceFilter final : public elebbs::Prefilter {
 public:
  sinceFilter(int64_t since, sys::Time now) : since_(since), dates_(now) {}
  Verdict Judge(elebbs::EntryPeek& p) override {
    elebbs::Stamp t = dates_.Read(p.UploadDate());
    return t && elebbs::UnixSeconds(*t) >= since_ ? Maybe : No;
  }

 private:
  int64_t since_;
  elebbs::DateReader dates_;
};

// The upload times of a listing's entries, for ordering.
struct dated {
  int64_t at;
  size_t index;
};

// Within each area, oldest upload first: what a caller reads first then
// moves the mark first, so a caller who stops after a page is shown the
// rest next time, and nothing older is skipped. at gets each entry's
// upload time in seconds, in the new order.
elebbs::FileList byUpload(elebbs::FileList found, sys::Time now, std::vector<int64_t>& at) {
  std::vector<dated> order;
  order.reserve(found.size());
  elebbs::DateReader dates(now);
  for (size_t i = 0; i < found.size(); ++i) {
    elebbs::Stamp t = dates.Read(found[i].Hdr.UploadDate);
    order.push_back({t ? elebbs::UnixSeconds(*t) : 0, i});
  }
  // Entries of an area lie together, in the order the areas were visited.
  for (size_t from = 0; from < order.size();) {
    size_t to = from;
    const uint16_t area = found[order[from].index].AreaNum();
    while (to < order.size() && found[order[to].index].AreaNum() == area) ++to;
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(from),
                     order.begin() + static_cast<std::ptrdiff_t>(to),
                     [](const dated& x, const dated& y) { return x.at < y.at; });
    from = to;
  }
  at.clear();
  bool sorted = true;
  for (size_t i = 0; i < order.size(); ++i) {
    sorted &= order[i].index == i;
    at.push_back(order[i].at);
  }
  if (sorted) return found;
  std::vector<uint32_t> from;
  from.reserve(order.size());
  for (const dated& d : order) from.push_back(static_cast<uint32_t>(d.index));
  found.Reorder(from);
  return found;
}

}  // namespace

bool Visit::ListSince(Door& d, elebbs::ScanScope scope) {
  // Shown at once: nothing is read, or painted, until the scan is done.
  d.PaintNow("Scanning...");
  const sys::Time t = d.Now();
  const elebbs::NewFiles& n = news;
  elebbs::MatchTest isNew = [&n, t](const elebbs::FileEntry& e) {
    return n.IsNewRaw(e.AreaNum(), e.Hdr.UploadDate, t);
  };
  // The host's new-files scan covers only the areas the sysop put in it;
  // the caller's own area is searched whatever its setting.
  elebbs::AreaTest inScan = [](const elebbs::FilesArea& a) { return elebbs::InNewFilesScan(a); };
  sinceFilter pre(elebbs::UnixSeconds(news.Since()), t);
  bool cut = false;
  elebbs::FileList found = elebbs::ScanFiles(*browser.Install(), *browser.Area(), scope, access,
                                             isNew, &pre, &cut, inScan);
  const std::string title = news.Title() + " / " + std::string(elebbs::Label(scope));
  log->Search(title, found.size());
  if (found.empty()) return false;
  std::string full = title + " (" + std::to_string(found.size()) + ")";
  std::vector<int64_t> at;
  found = byUpload(std::move(found), t, at);
  std::vector<uint16_t> areas;
  areas.reserve(found.size());
  for (const elebbs::FileEntry& e : found) areas.push_back(e.AreaNum());
  // The scan stops inside the last area it reached.
  std::optional<uint16_t> cutArea;
  if (cut) cutArea = areas.back();
  sinceShown = elebbs::ShownListing(std::move(areas), std::move(at), cutArea);
  browser.ShowListing(full, std::move(found), {}, t);
  sinceTitle = full;
  if (cut) {
    d.PaintNow();
    d.Flash("Showing the first 65,535 matches");
  }
  return true;
}

void Visit::Seen() {
  if (sinceTitle.empty() || browser.Title() != sinceTitle) return;
  const size_t n = browser.List().size();
  const size_t page = static_cast<size_t>(browser.PageSize());
  const size_t first = static_cast<size_t>(browser.CurPage()) * page;
  std::vector<size_t> shown;
  for (size_t i = first; i < std::min(n, first + page); ++i) shown.push_back(browser.At(i));
  sinceShown.Shown(shown, news);
}

}  // namespace ui
