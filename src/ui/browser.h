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

// The browser keeps its own state so that what the screens read is always
// whole: the bar on an entry of the list (or 0 when it is empty), the view a
// permutation of the list's indices (or empty), a keyword only while the K
// listing it matched is on screen, and the area's list swapped only through
// OpenArea.
class Browser {
 public:
  // What searches and the area list read, the caller's area with its own
  // files, the node's tag list, and the node directory, where the tag list
  // is saved. A browser always has an area.
  Browser(const elebbs::Installation* install, elebbs::LoadedArea* area,
          std::vector<elebbs::TagRecord> tags = {}, std::string nodePath = {});

  const elebbs::Installation* Install() const { return install_; }
  const elebbs::LoadedArea* Area() const { return area_; }
  const std::vector<elebbs::TagRecord>& Tags() const { return tags_; }
  const std::string& NodePath() const { return nodePath_; }
  // A listing's title; empty while the area is shown.
  const std::string& Title() const { return listing_; }
  // The keyword a K listing on screen matched; empty for any other list.
  const std::string& Keyword() const { return keyword_; }
  ui::Order Order() const { return order_; }
  int32_t Sel() const { return sel_; }
  // Files a page: as many as the screen's list shows.
  int PageSize() const { return pageSize_; }
  // The caller's order, a view over the list, which itself stays in its
  // stored order: by position on screen, the entry's index in List();
  // empty while the list is shown as stored.
  const std::vector<uint32_t>& View() const { return view_; }

  // The list on screen.
  const elebbs::FileList& List() const;
  int Count() const { return static_cast<int>(List().size()); }
  // The index in List() of the entry at position i on screen.
  size_t At(size_t i) const { return view_.empty() ? i : view_[i]; }
  // The entry at position i on screen.
  const elebbs::FileEntry& Shown(size_t i) const { return List()[At(i)]; }
  const elebbs::FileEntry* Current() const;
  bool InListing() const { return !listing_.empty(); }
  int CurPage() const;
  int PageCount() const;
  // Moves the bar d entries, d pages; both wrap around the list.
  void Move(int d);
  void Page(int d);
  void First() { sel_ = 0; }
  void Last();
  // Puts the bar on position i, kept within the list.
  void Select(int i);
  // A page of n files (at least one).
  void SetPageSize(int n);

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
  int TagCount() const { return static_cast<int>(tags_.size()); }
  uint64_t TagBytes() const;

  // The list shown in order o, the bar on the file it was on. Sorts are
  // stable: files alike in o keep their stored order. now reads the
  // upload dates.
  void Arrange(ui::Order o, sys::Time now);
  // O: the next order.
  void NextOrder(sys::Time now);

  // A listing, in the caller's order; keyword is the one a K search
  // matched, empty for any other listing.
  void ShowListing(const std::string& title, elebbs::FileList list, const std::string& keyword,
                   sys::Time now);
  // Back to the area's own list, from the top, in the caller's order.
  void RestoreArea(sys::Time now);
  // Another area in place of this one, from the top, in the caller's
  // order; a listing on screen belonged to the area being left. The
  // caller keeps area alive while it is shown.
  void OpenArea(elebbs::LoadedArea* area, sys::Time now);

 private:
  elebbs::FileList& list();
  // Another list is on screen, from the top, in the caller's order.
  void newList(sys::Time now);

  const elebbs::Installation* install_ = nullptr;
  elebbs::LoadedArea* area_ = nullptr;
  // The listing on screen while listing_ is set.
  elebbs::FileList found_{};
  std::vector<elebbs::TagRecord> tags_{};
  std::string nodePath_{};
  std::string listing_{};
  std::string keyword_{};
  int32_t sel_ = 0;
  int pageSize_ = kPageSize;
  // The order the caller chose; it stays through listings and areas.
  ui::Order order_ = ui::Order::Stored;
  std::vector<uint32_t> view_{};
};

}  // namespace ui
