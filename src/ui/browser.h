// What the caller browses between keys: the list on screen, the selected
// entry and the tag list. Plain state: no link, no screen, no clock. The
// key loop changes it, the screen is painted from it, and it is tested on
// its own.
//
// The list on screen is always ctx->Entries: the area's own files, or a
// search result (a "listing") while listing is set; the area's own list
// then waits in areaEntries. It moves there and back rather than being
// copied: an area of tens of thousands of files would otherwise be copied
// at start and on every return from a listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elebbs/filedb.h"
#include "elebbs/taglist.h"

namespace ui {

// Files a page on a screen of 24 rows; more rows show more.
constexpr int kPageSize = 21;

// What a tag toggle did.
struct Toggled {
  // The tag list changed, on disk and here.
  bool changed = false;
  // Why nothing changed, in the caller's words; empty when changed or when
  // there was nothing to toggle.
  std::string refusal{};
};

struct Browser {
  elebbs::AreaContext* ctx = nullptr;
  std::vector<elebbs::TagRecord> tags{};
  // The node directory, where the tag list is saved.
  std::string nodePath{};
  std::string listing{};  // a listing's title; empty while the area is shown
  int32_t sel = 0;
  elebbs::FileList areaEntries{};
  // The area's own list is in areaEntries (a listing is on screen) rather
  // than in ctx->Entries.
  bool areaAside = false;
  // Files a page: as many as the screen's list shows.
  int pageSize = kPageSize;

  int Count() const;
  const elebbs::FileEntry* Current() const;
  bool InListing() const { return !listing.empty(); }
  int CurPage() const;
  int PageCount() const;
  // Moves the bar d entries, d pages; both wrap around the list.
  void Move(int d);
  void Page(int d);
  void First() { sel = 0; }
  void Last();

  // Tags or untags the selected file. The tag list is saved first and the
  // state changes only when the save worked, so what is shown is what the
  // BBS will send.
  Toggled Toggle();
  // Sets every entry's Tagged from the tag list.
  void SyncTags();
  int TagCount() const { return static_cast<int>(tags.size()); }
  uint64_t TagBytes() const;

  void ShowListing(const std::string& title, elebbs::FileList entries);
  // Back to the area's own list, from the top.
  void RestoreArea();
};

}  // namespace ui
