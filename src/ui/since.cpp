// S: the files new since the caller's last call, as a listing like the
// other searches'. What the caller is shown of it moves their marks, so
// the next S (this visit or the next) lists only what is left.
#include <algorithm>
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
  elebbs::FileList found =
      elebbs::ScanFiles(*browser.install, *browser.area, scope, access, isNew, &pre, &cut, inScan);
  const std::string title = news.Title() + " / " + std::string(elebbs::Label(scope));
  log->Search(title, found.size());
  if (found.empty()) return false;
  std::string full = title + " (" + std::to_string(found.size()) + ")";
  browser.ShowListing(full, byUpload(std::move(found), t, sinceAt), t);
  sinceTitle = full;
  sinceShown.assign(sinceAt.size(), false);
  if (cut) {
    d.PaintNow();
    d.Flash("Showing the first 65,535 matches");
  }
  return true;
}

void Visit::Seen() {
  if (sinceTitle.empty() || browser.listing != sinceTitle) return;
  const elebbs::FileList& list = browser.List();
  const size_t n = std::min(list.size(), sinceAt.size());
  const size_t page = static_cast<size_t>(browser.pageSize);
  const size_t first = static_cast<size_t>(browser.CurPage()) * page;
  const size_t end = std::min(n, first + page);
  if (!browser.stored.empty()) {
    // In another order a page is no run of an area's files: each area's
    // mark moves past the files shown from its oldest on, and stops before
    // the first it has not shown.
    std::vector<size_t> at(n);  // stored position -> position on screen
    for (size_t i = 0; i < n; ++i) {
      at[browser.StoredIndex(i)] = i;
      if (i >= first && i < end) sinceShown[browser.StoredIndex(i)] = true;
    }
    for (size_t i = 0; i < n;) {
      const uint16_t area = list[at[i]].AreaNum();
      size_t to = i;
      while (to < n && list[at[to]].AreaNum() == area) ++to;
      size_t j = i;
      while (j < to && sinceShown[j]) ++j;
      if (j > i) {
        const bool unseenTie = j < to && sinceAt[j] == sinceAt[j - 1];
        news.Seen(area, unseenTie ? sinceAt[j - 1] - 1 : sinceAt[j - 1]);
      }
      i = to;
    }
    return;
  }
  for (size_t i = first; i < end; ++i) sinceShown[i] = true;
  // An area's entries on the page lie together, oldest first, so its last
  // one there is its newest shown. Files of that same time not shown yet
  // (a page ending inside a day of files dated by the day alone) must stay
  // new: the mark then stops a second short of them.
  for (size_t i = first; i < end;) {
    const uint16_t area = list[i].AreaNum();
    size_t j = i;
    while (j + 1 < end && list[j + 1].AreaNum() == area) ++j;
    const int64_t newest = sinceAt[j];
    bool unseenTie = false;
    for (size_t k = j + 1; k < n && list[k].AreaNum() == area && sinceAt[k] == newest; ++k) {
      unseenTie |= !sinceShown[k];
    }
    for (size_t k = i; k-- > 0 && list[k].AreaNum() == area && sinceAt[k] == newest;) {
      unseenTie |= !sinceShown[k];
    }
    news.Seen(area, unseenTie ? newest - 1 : newest);
    i = j + 1;
  }
}

}  // namespace ui
