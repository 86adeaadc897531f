#include "ui/browser.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "base/text.h"
#include "elebbs/dates.h"
#include "ui/listnav.h"

namespace ui {

const elebbs::FileList& Browser::List() const { return InListing() ? found_ : area_->Entries; }

elebbs::FileList& Browser::list() { return InListing() ? found_ : area_->Entries; }

const elebbs::FileEntry* Browser::Current() const {
  if (sel_ < 0 || sel_ >= Count()) return nullptr;
  return &Shown(static_cast<size_t>(sel_));
}

int Browser::CurPage() const { return Count() == 0 ? 0 : sel_ / pageSize_; }

int Browser::PageCount() const { return (Count() + pageSize_ - 1) / pageSize_; }

void Browser::Move(int d) {
  ListNav nav{sel_};
  nav.Move(d, Count());
  sel_ = nav.sel;
}

void Browser::Page(int d) {
  ListNav nav{sel_};
  nav.Page(d, Count(), pageSize_);
  sel_ = nav.sel;
}

void Browser::Last() {
  if (Count() > 0) sel_ = Count() - 1;
}

namespace {

// The caller needs the reason, not the node directory's path.
Toggled notSaved(const base::Status& s) {
  base::Error why = s.error();
  while (!why.Cause().Empty()) why = why.Cause();
  return {.refusal = "Tag list not saved: " + why.Text()};
}

}  // namespace

Toggled Browser::Toggle() {
  const elebbs::FileEntry* e = Current();
  if (!e) return {};
  // The host lets no one tag a missing file, and checks download access
  // only here: the door is the gate. Untagging is always allowed.
  if (!e->Tagged && e->Hdr.Missing()) return {.refusal = "File is offline"};
  // The host's own tagging skips such a file without a word, which leaves
  // a caller holding Space stuck on it not knowing why.
  if (!e->Tagged && e->Hdr.NotAvail()) return {.refusal = "File is not available for download"};
  if (!e->Tagged && e->NoDownload) return {.refusal = "No download access to this area"};
  std::optional<elebbs::TagRecord> changed;
  std::vector<elebbs::TagRecord> next = elebbs::ToggleTag(tags_, *e, area_->Area, changed);
  if (!changed) {
    if (tags_.size() >= elebbs::kMaxTags && !e->Hdr.NotAvail()) {
      return {.refusal = "Tag list is full (" + std::to_string(elebbs::kMaxTags) + " files)"};
    }
    return {};
  }
  if (base::Status s = elebbs::SaveTagList(nodePath_, next); !s) return notSaved(s);
  tags_ = std::move(next);
  // An entry's flag can only have turned where the one record added or
  // removed matches it; every other entry keeps the answer it had, so a
  // toggle costs one cheap test per entry instead of a test per entry and
  // tag.
  const uint16_t here = area_->Area.AreaNum;
  for (auto& x : list()) {
    if (elebbs::tagMatches(*changed, x, here)) x.Tagged = elebbs::IsTagged(tags_, x, here);
  }
  return {.changed = true, .refusal = {}};
}

Toggled Browser::Untag(size_t i) {
  if (i >= tags_.size()) return {};
  std::vector<elebbs::TagRecord> next = tags_;
  next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
  if (base::Status s = elebbs::SaveTagList(nodePath_, next); !s) return notSaved(s);
  tags_ = std::move(next);
  SyncTags();
  return {.changed = true, .refusal = {}};
}

Toggled Browser::ClearTags() {
  if (tags_.empty()) return {};
  if (base::Status s = elebbs::SaveTagList(nodePath_, {}); !s) return notSaved(s);
  tags_.clear();
  SyncTags();
  return {.changed = true, .refusal = {}};
}

void Browser::SyncTags() {
  for (auto& e : list()) e.Tagged = elebbs::IsTagged(tags_, e, area_->Area.AreaNum);
}

uint64_t Browser::TagBytes() const {
  uint64_t total = 0;
  for (const auto& t : tags_) total += t.Size;
  return total;
}

std::string_view OrderLabel(Order o) {
  switch (o) {
    case ui::Order::Stored:
      return "";
    case ui::Order::Name:
      return "by name";
    case ui::Order::Newest:
      return "newest";
    case ui::Order::Largest:
      return "largest";
    case ui::Order::MostDownloaded:
      return "most DLs";
  }
  return "";
}

namespace {

// Every sort compares a key made once per entry, kept beside the entry's
// stored position so that a comparison reads no other memory: folding a
// name or reading a date inside the comparison would redo it some twenty
// times per entry, and following a pointer to each key costs a cache miss
// a comparison. The stored position breaks ties, which makes the sort
// stable without the merge sort's buffer.
template <typename Key>
struct keyed {
  Key key;
  uint32_t at;
};

template <typename Key, typename Less>
std::vector<uint32_t> sortedBy(std::vector<keyed<Key>> keys, Less less) {
  std::sort(keys.begin(), keys.end(), [&](const keyed<Key>& x, const keyed<Key>& y) {
    if (less(x.key, y.key)) return true;
    if (less(y.key, x.key)) return false;
    return x.at < y.at;
  });
  std::vector<uint32_t> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].at;
  return order;
}

// A folded name's first 16 bytes as two numbers that compare as the bytes
// do, and where the whole name lies in one buffer of them all: most names
// differ within 16 bytes and are told apart without reading the buffer.
struct nameKey {
  uint64_t hi = 0, lo = 0;
  uint32_t off = 0, len = 0;
};

}  // namespace

void Browser::Arrange(ui::Order o, sys::Time now) {
  order_ = o;
  const elebbs::FileList& list = List();
  const size_t n = list.size();
  const elebbs::FileEntry* const was = Current();
  const size_t wasAt = was != nullptr ? At(static_cast<size_t>(sel_)) : 0;

  // Keys are read in stored order, so ties keep it.
  std::vector<uint32_t> next;  // position on screen -> index in the list
  switch (o) {
    case ui::Order::Stored:
      break;
    case ui::Order::Name: {
      std::string names;  // every folded name, one after the other
      names.reserve(n * 32);
      std::vector<keyed<nameKey>> keys(n);
      for (size_t at = 0; at < n; ++at) {
        nameKey& k = keys[at].key;
        k.off = static_cast<uint32_t>(names.size());
        base::AppendFold(names, list[at].NameView());
        k.len = static_cast<uint32_t>(names.size() - k.off);
        for (size_t i = 0; i < k.len && i < 16; ++i) {
          uint64_t& half = i < 8 ? k.hi : k.lo;
          half |= uint64_t{static_cast<unsigned char>(names[k.off + i])} << (8 * (7 - i % 8));
        }
        keys[at].at = static_cast<uint32_t>(at);
      }
      const std::string_view all(names);
      next = sortedBy(std::move(keys), [all](const nameKey& x, const nameKey& y) {
        if (x.hi != y.hi) return x.hi < y.hi;
        if (x.lo != y.lo) return x.lo < y.lo;
        return all.substr(x.off, x.len) < all.substr(y.off, y.len);
      });
      break;
    }
    case ui::Order::Newest: {
      // A date that reads as no date sorts after every real one.
      elebbs::DateReader dates(now);
      std::vector<keyed<sys::Time>> keys(n);
      for (size_t s = 0; s < n; ++s) {
        keys[s] = {dates.Read(list[s].Hdr.UploadDate).value_or(sys::Time::min()),
                   static_cast<uint32_t>(s)};
      }
      next = sortedBy(std::move(keys), std::greater<>{});
      break;
    }
    case ui::Order::Largest: {
      std::vector<keyed<uint32_t>> keys(n);
      for (size_t s = 0; s < n; ++s) keys[s] = {list[s].Hdr.Size, static_cast<uint32_t>(s)};
      next = sortedBy(std::move(keys), std::greater<>{});
      break;
    }
    case ui::Order::MostDownloaded: {
      std::vector<keyed<uint16_t>> keys(n);
      for (size_t s = 0; s < n; ++s) keys[s] = {list[s].Hdr.TimesDL, static_cast<uint32_t>(s)};
      next = sortedBy(std::move(keys), std::greater<>{});
      break;
    }
  }
  view_ = std::move(next);
  if (was == nullptr) return;
  if (view_.empty()) {
    sel_ = static_cast<int32_t>(wasAt);
  } else {
    sel_ = static_cast<int32_t>(std::find(view_.begin(), view_.end(), wasAt) - view_.begin());
  }
}

void Browser::NextOrder(sys::Time now) {
  const ui::Order after = order_ == ui::Order::MostDownloaded
                              ? ui::Order::Stored
                              : static_cast<ui::Order>(static_cast<uint8_t>(order_) + 1);
  Arrange(after, now);
}

Browser::Browser(const elebbs::Installation* install, elebbs::LoadedArea* area,
                 std::vector<elebbs::TagRecord> tags, std::string nodePath)
    : install_(install), area_(area), tags_(std::move(tags)), nodePath_(std::move(nodePath)) {}

void Browser::Select(int i) { sel_ = Count() == 0 ? 0 : std::clamp(i, 0, Count() - 1); }

void Browser::SetPageSize(int n) { pageSize_ = std::max(n, 1); }

void Browser::newList(sys::Time now) {
  view_.clear();
  sel_ = 0;
  Arrange(order_, now);
  sel_ = 0;
}

void Browser::RestoreArea(sys::Time now) {
  found_ = {};
  listing_.clear();
  keyword_.clear();
  newList(now);
  SyncTags();
}

void Browser::ShowListing(const std::string& title, elebbs::FileList list,
                          const std::string& keyword, sys::Time now) {
  found_ = std::move(list);
  listing_ = title;
  // A keyword only ever lights up the listing it found; an empty title
  // is the area again.
  keyword_ = listing_.empty() ? std::string() : keyword;
  newList(now);
  SyncTags();
}

void Browser::OpenArea(elebbs::LoadedArea* area, sys::Time now) {
  found_ = {};
  listing_.clear();
  keyword_.clear();
  area_ = area;
  newList(now);
  SyncTags();
}

}  // namespace ui
