#include "ui/browser.h"

#include <algorithm>
#include <optional>

namespace ui {

int Browser::Count() const { return ctx ? static_cast<int>(ctx->Entries.size()) : 0; }

const elebbs::FileEntry* Browser::Current() const {
  if (sel < 0 || sel >= Count()) return nullptr;
  return &ctx->Entries[static_cast<size_t>(sel)];
}

int Browser::CurPage() const { return Count() == 0 ? 0 : sel / pageSize; }

int Browser::PageCount() const { return (Count() + pageSize - 1) / pageSize; }

void Browser::Move(int d) {
  const int n = Count();
  if (n == 0) return;
  sel += d;
  if (sel < 0) sel = n - 1;
  if (sel >= n) sel = 0;
}

void Browser::Page(int d) {
  const int n = Count();
  if (n == 0) return;
  int pages = PageCount();
  int p = sel / pageSize + d;
  if (p < 0) p = pages - 1;
  if (p >= pages) p = 0;
  sel = std::min(p * pageSize, n - 1);
}

void Browser::Last() {
  if (Count() > 0) sel = Count() - 1;
}

Toggled Browser::Toggle() {
  const elebbs::FileEntry* e = Current();
  if (!e) return {};
  // The host lets no one tag a missing file, and checks download access
  // only here: the door is the gate. Untagging is always allowed.
  if (!e->Tagged && e->Hdr.Missing()) return {.refusal = "File is offline"};
  if (!e->Tagged && e->NoDownload) return {.refusal = "No download access to this area"};
  std::optional<elebbs::TagRecord> changed;
  std::vector<elebbs::TagRecord> next = elebbs::ToggleTag(tags, *e, ctx->Area, changed);
  if (!changed) {
    if (tags.size() >= elebbs::kMaxTags && !e->Hdr.NotAvail()) {
      return {.refusal = "Tag list is full (" + std::to_string(elebbs::kMaxTags) + " files)"};
    }
    return {};
  }
  if (Status s = elebbs::SaveTagList(nodePath, next); !s) {
    // The caller needs the reason, not the node directory's path.
    Error why = s.error();
    while (!why.Cause().Empty()) why = why.Cause();
    return {.refusal = "Tag list not saved: " + why.Text()};
  }
  tags = std::move(next);
  // An entry's flag can only have turned where the one record added or
  // removed matches it; every other entry keeps the answer it had, so a
  // toggle costs one cheap test per entry instead of a test per entry and
  // tag.
  const uint16_t area = ctx->Area.AreaNum;
  for (auto& x : ctx->Entries) {
    if (elebbs::tagMatches(*changed, x, area)) x.Tagged = elebbs::IsTagged(tags, x, area);
  }
  return {.changed = true, .refusal = {}};
}

void Browser::SyncTags() {
  if (!ctx) return;
  for (auto& e : ctx->Entries) e.Tagged = elebbs::IsTagged(tags, e, ctx->Area.AreaNum);
}

uint64_t Browser::TagBytes() const {
  uint64_t total = 0;
  for (const auto& t : tags) total += t.Size;
  return total;
}

void Browser::RestoreArea() {
  if (areaAside) {
    ctx->Entries = std::move(areaEntries);
    areaEntries = {};
    areaAside = false;
  }
  listing.clear();
  sel = 0;
  SyncTags();
}

void Browser::ShowListing(const std::string& title, elebbs::FileList entries) {
  if (!areaAside) {
    areaEntries = std::move(ctx->Entries);
    areaAside = true;
  }
  ctx->Entries = std::move(entries);
  listing = title;
  sel = 0;
  SyncTags();
}

}  // namespace ui
