// What the caller browses between keys: the list on screen, the selected
// entry and the tag list. Plain state: no link, no screen, no clock. The
// key loop changes it, the screen is painted from it, and it is tested on
// its own.
//
// The list on screen is List(): the area's own files, or a search's result
// (a "listing") while listing is set. Each list stays where it is, in its
// stored order; the caller's order is a view over it (view), so an entry has
// one index wherever it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elebbs/filedb.h"
#include "elebbs/install.h"
#include "elebbs/taglist.h"
#include "sys/clock.h"

namespace ui {

// Files a page on a screen of 24 rows; more rows show more.
constexpr int kPageSize = 21;

// The orders a list is shown in, in the order O steps through them.
enum class Order : uint8_t { Stored, Name, Newest, Largest, MostDownloaded };
// How the title says the order: "" for the stored one, else "by name" and
// the like.
std::string_view OrderLabel(Order o);

// What a tag toggle did.
struct Toggled {
  // The tag list changed, on disk and here.
  bool changed = false;
  // Why nothing changed, in the caller's words; empty when changed or when
  // there was nothing to toggle.
  std::string refusal{};
};

struct Browser {
  // What searches and the area list read; the caller's area, with its own
  // files.
  const elebbs::Installation* install = nullptr;
  elebbs::LoadedArea* area = nullptr;
  // The listing on screen while listing is set.
  elebbs::FileList found{};
  std::vector<elebbs::TagRecord> tags{};
  // The node directory, where the tag list is saved.
  std::string nodePath{};
  std::string listing{};  // a listing's title; empty while the area is shown
  // The keyword a K listing on screen matched; empty for any other list.
  std::string keyword{};
  int32_t sel = 0;
  // Files a page: as many as the screen's list shows.
  int pageSize = kPageSize;
  // The order the caller chose; it stays through listings and areas.
  Order order = Order::Stored;
  // The caller's order, a view over the list, which itself stays in its
  // stored order: by position on screen, the entry's index in List();
  // empty while the list is shown as stored.
  std::vector<uint32_t> view{};

  // The list on screen. A browser always has an area.
  const elebbs::FileList& List() const;
  elebbs::FileList& List();
  int Count() const { return static_cast<int>(List().size()); }
  // The index in List() of the entry at position i on screen.
  size_t At(size_t i) const { return view.empty() ? i : view[i]; }
  // The entry at position i on screen.
  const elebbs::FileEntry& Shown(size_t i) const { return List()[At(i)]; }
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
  // Removes the tag list's record i, or every record; saved first, as
  // Toggle does.
  Toggled Untag(size_t i);
  Toggled ClearTags();
  // Sets every entry's Tagged from the tag list.
  void SyncTags();
  int TagCount() const { return static_cast<int>(tags.size()); }
  uint64_t TagBytes() const;

  // The list shown in order o, the bar on the file it was on. Sorts are
  // stable: files alike in o keep their stored order. now reads the
  // upload dates.
  void Arrange(Order o, sys::Time now);
  // O: the next order.
  void NextOrder(sys::Time now);

  // A listing, in the caller's order.
  void ShowListing(const std::string& title, elebbs::FileList entries, sys::Time now);
  // Back to the area's own list, from the top, in the caller's order.
  void RestoreArea(sys::Time now);
  // Another list is on screen, from the top, in the caller's order.
  void NewList(sys::Time now);
};

}  // namespace ui
