/*
 * Works out which uploads count as new to a caller, and moves the caller's marks on as listings
 * are shown. The last call's date gives one starting time for all areas, and an area's mark can
 * only push that start later. Positions reported to ShownListing become calls of Seen, which
 * raises the marks that later answers of IsNew and NewCount depend on. TallyAreas reads the header
 * files once and keeps the upload times, so counts can be asked again after marks move without
 * reading the disk.
 */
#include "elebbs/newfiles.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/text.h"
#include "elebbs/codec.h"
#include "elebbs/dates.h"
#include "elebbs/filedb.h"
#include "elebbs/limits.h"
#include "sys/fs.h"
#include "sys/localtime.h"

namespace elebbs {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Month, day, then two digits of year: "03-15-24" has month 3 and day 15. Each separator is
// checked by itself, so "03/15-24" passes too.
std::optional<sys::Time> ParseLastCall(std::string_view text) {
  std::string_view t = base::TrimSpace(text);
  if (t.size() != 8) return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!digit(t[i])) return std::nullopt;
  }
  for (size_t i : {2, 5}) {
    if (t[i] != '-' && t[i] != '/' && t[i] != '.') return std::nullopt;
  }
  auto two = [&](size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
  return validYMD(twoDigitYear(two(6)), two(0), two(3));
}

LastCall MakeLastCall(std::string text, std::string source) {
  LastCall c{.text = std::move(text), .source = std::move(source), .day = std::nullopt};
  c.day = ParseLastCall(c.text);
  return c;
}

// The later time wins for an area in both, so the order of merging does not matter: 100 merged
// with 80 stays 100.
void MergeMarks(Marks& into, const Marks& from) {
  for (const auto& [area, at] : from) {
    auto [it, added] = into.emplace(area, at);
    if (!added && it->second < at) it->second = at;
  }
}

int64_t UnixSeconds(sys::Time t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

NewFiles::NewFiles(LastCall last, Marks marks, sys::Time now)
    : last_(std::move(last)), visit_(UnixSeconds(now)), marks_(std::move(marks)) {
  // A lowered mark goes into moved_ as well, so it counts among the changed ones.
  for (auto& [area, at] : marks_) {
    if (at > visit_) at = moved_[area] = visit_;
  }
  if (last_.day) {
    since_ = *last_.day;
  } else {
    // Today is one of the days counted, hence the minus one: a count of 7 on the 20th starts at
    // midnight on the 14th.
    sys::CivilTime today = sys::Local(now);
    since_ =
        sys::FromLocal({today.year, today.month, today.day - (kUnknownLastCallDays - 1), 0, 0, 0});
  }
}

std::string NewFiles::Title() const {
  if (!last_.day) {
    return "New " + std::to_string(kUnknownLastCallDays) + " days (no last call)";
  }
  sys::CivilTime c = sys::Local(*last_.day);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", c.month, c.day, c.year % 100);
  return std::string("New since ") + buf;
}

// The first second that counts as new. A mark's own second was already seen, so with a start of
// 1000 a mark of 1500 gives 1501, while a mark of 900 leaves 1000.
int64_t NewFiles::Threshold(uint16_t area) const {
  int64_t from = UnixSeconds(since_);
  if (auto it = marks_.find(area); it != marks_.end()) {
    // Only a NewFiles made without a visit holds a mark this late.
    const int64_t mark = it->second;
    from = std::max(from, mark < std::numeric_limits<int64_t>::max() ? mark + 1 : mark);
  }
  return from;
}

bool NewFiles::IsNew(uint16_t area, std::optional<sys::Time> upload) const {
  return upload && UnixSeconds(*upload) >= Threshold(area);
}

bool NewFiles::IsNewRaw(uint16_t area, uint32_t uploadDate, sys::Time now) const {
  return IsNew(area, FileStamp(uploadDate, now));
}

void NewFiles::Seen(uint16_t area, sys::Time upload) { Seen(area, UnixSeconds(upload)); }

// Marks only move forward and never past the visit; a time at or before the present mark changes
// nothing, moved_ included.
void NewFiles::Seen(uint16_t area, int64_t at) {
  at = std::min(at, visit_);
  auto it = marks_.find(area);
  if (it != marks_.end() && it->second >= at) return;
  marks_[area] = at;
  moved_[area] = at;
}

// Neighbouring entries of one area form a run, kept as a half-open range: areas 5, 5, 7 give [0,2)
// and [2,3). The longer input is cut to the shorter.
ShownListing::ShownListing(std::vector<uint16_t> areas, std::vector<int64_t> uploads,
                           std::optional<uint16_t> cutArea)
    : at_(std::move(uploads)), cut_(cutArea) {
  const size_t n = std::min(areas.size(), at_.size());
  at_.resize(n);
  shown_.assign(n, false);
  runOf_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (runs_.empty() || runs_.back().area != areas[i]) runs_.push_back({areas[i], i, i, i});
    runs_.back().to = i + 1;
    runOf_.push_back(static_cast<uint32_t>(runs_.size() - 1));
  }
}

// A mark follows only the unbroken shown beginning of a run: after positions 0 and 2 it stands at
// 0's time, and showing 1 carries it on to 2's. This relies on upload times not falling within a
// run.
void ShownListing::Shown(std::span<const size_t> positions, NewFiles& news) {
  for (size_t p : positions) {
    if (p >= shown_.size() || shown_[p]) continue;
    shown_[p] = true;
    run& r = runs_[runOf_[p]];
    const size_t was = r.upTo;
    while (r.upTo < r.to && shown_[r.upTo]) ++r.upTo;
    if (r.upTo == was || (cut_ && *cut_ == r.area)) continue;
    // Files of the same time not shown yet (a run ending inside a day of
    // files dated by the day alone) must stay new: the mark then stops a
    // second short of them.
    int64_t mark = at_[r.upTo - 1];
    // With times 100, 200, 200 and the first two shown, the mark is 199; the third brings it to
    // 200.
    if (r.upTo < r.to && at_[r.upTo] == mark) {
      if (mark == std::numeric_limits<int64_t>::min()) continue;
      --mark;
    }
    news.Seen(r.area, mark);
  }
}

// Relies on fresh being sorted: times 10, 20, 20, 30 with a threshold of 20 count 3.
uint32_t AreaTally::NewCount(const NewFiles& news) const {
  auto from = std::lower_bound(fresh.begin(), fresh.end(), news.Threshold(area.AreaNum));
  return static_cast<uint32_t>(fresh.end() - from);
}

namespace {

// The listed records of one header file and the upload times of the new
// ones. Comments, deleted and unlisted records are left out, as the
// browser leaves them out.
void tally(std::string_view records, const NewFiles& news, DateReader& dates, AreaTally& t) {
  // Filtered by the common start, not the area's mark, which NewCount applies when asked.
  const int64_t since = UnixSeconds(news.Since());
  for (size_t off = 0; off + kFilesHdrSize <= records.size(); off += kFilesHdrSize) {
    std::string_view rec = records.substr(off, kFilesHdrSize);
    if (!Listable(rec)) continue;
    ++t.files;
    Stamp up = dates.Read(u32(rec, hdrrec::UploadDate));
    // A record without a usable date still counts as a file, but never as new.
    if (!up) continue;
    if (int64_t s = UnixSeconds(*up); s >= since) t.fresh.push_back(s);
  }
  std::sort(t.fresh.begin(), t.fresh.end());
}

}  // namespace

std::vector<AreaTally> TallyAreas(const Installation& in, const Access& caller,
                                  const NewFiles& news, sys::Time now) {
  std::vector<AreaTally> out;
  std::map<uint16_t, std::string> groupNames;
  std::string records;
  DateReader dates(now);
  for (FilesArea& a : ListFileAreas(in)) {
    if (!MayList(a, caller)) continue;
    AreaTally t;
    // Each group's name is looked up once, however many areas share it.
    if (!groupNames.contains(a.Group)) {
      bool found = false;
      Group g = a.Group != 0 ? FindGroup(in, a.Group, found) : Group{};
      std::string name = found && !g.Name.empty() ? g.Name : "";
      if (name.empty()) name = a.Group != 0 ? "Group " + std::to_string(a.Group) : "Other areas";
      groupNames[a.Group] = name;
    }
    t.groupName = groupNames[a.Group];
    // The header file where the browser finds it.
    const size_t cap = limits::kHdrRecords * kFilesHdrSize;
    base::Status read = sys::ReadFileInto(FindDatabase(in, a.AreaNum).hdr, records, cap);
    // An area whose header file cannot be read stays in the result, with no files counted.
    t.readable = static_cast<bool>(read);
    if (read) tally(records, news, dates, t);
    // Moved last, because the steps above still read the area's number and group.
    t.area = std::move(a);
    out.push_back(std::move(t));
  }
  // Groups in number order, no group last; areas keep their order within.
  std::stable_sort(out.begin(), out.end(), [](const AreaTally& x, const AreaTally& y) {
    // 0x10000 is one above the largest 16-bit number, so areas without a group sort behind every
    // group.
    auto key = [](const AreaTally& t) { return t.area.Group == 0 ? 0x10000u : t.area.Group; };
    return key(x) < key(y);
  });
  return out;
}

}  // namespace elebbs
