// Searching across file areas: by age (the new files of the last n days), by
// keyword, or by file-name wildcard, over the current area, its group, or
// every area. ScanFiles decides which areas to visit and reads each one's
// file database afresh into a listing of its own; the match tests are the
// rules of the three searches.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elebbs/access.h"
#include "elebbs/filedb.h"
#include "sys/clock.h"

namespace elebbs {

// The reach of a search. Values other than these three are searched like
// ScopeAll and labelled like ScopeArea.
enum ScanScope : int { ScopeArea = 0, ScopeGroup = 1, ScopeAll = 2 };

// "Area", "Group" or "All", for the title of a result listing.
std::string_view Label(ScanScope s);

using MatchTest = std::function<bool(const FileEntry&)>;
using AreaTest = std::function<bool(const FilesArea&)>;

// The entries that match accepts, grouped by area in the order visited and
// in header-file order within an area, from the areas scope reaches from
// here: here's area, its group (the area's own, else here's Group), or
// every area. Areas the caller may not list (MayList) and areas whose
// database cannot be read are passed over; entries of areas the caller may
// not download from are marked NoDownload. Nothing of here is changed.
//
// mayMatch, when given, rules entries out before they are made; the result
// is the same as without it, so long as it never refuses an entry that
// match would accept. A result holds at most kMaxListing entries, the first
// found; cut, when given, tells whether more matched. inScan, when set,
// narrows a group or all-groups search to the areas it accepts; an area
// search visits the area whatever inScan says.
FileList ScanFiles(const Installation& in, const LoadedArea& here, ScanScope scope,
                   const Access& caller, const MatchTest& match, Prefilter* mayMatch = nullptr,
                   bool* cut = nullptr, const AreaTest& inScan = {});

// The most entries a listing holds: the status line counts in 16 bits, as
// the BBS's own file lists do. Areas sharing one database could otherwise
// list millions of entries and hundreds of megabytes.
inline constexpr size_t kMaxListing = 65535;
// Prefilters for the day and wildcard searches: exactly their match test,
// from the record's dates or names alone.
std::unique_ptr<Prefilter> DaysPrefilter(int days);
std::unique_ptr<Prefilter> WildPrefilter(std::string_view pattern);

// Dated (by FileDate, else UploadDate) from the local midnight that began
// days - 1 days before today up to 36 hours after now.
bool MatchDays(const FileEntry& e, int days, sys::Time now);
bool MatchDays(const FileEntry& e, int days);
// The trimmed keyword, ignoring case, in the display name, the short name or
// the description. KeywordTest is the same test for many entries.
bool MatchKeyword(const FileEntry& e, std::string_view keyword);
MatchTest KeywordTest(std::string_view keyword);
// The trimmed pattern as ParseGlob reads it, against the display name or the
// short name.
bool MatchWild(const FileEntry& e, std::string_view pattern);

// A whole-name glob: "*" is any run of characters, "?" exactly one, every
// other character stands for itself; case is ignored under Unicode simple
// case folding. A pattern without "*" or "?" matches names that contain it.
class Glob {
 public:
  bool Match(std::string_view name) const;

 private:
  friend Glob ParseGlob(std::string_view pattern);
  std::u32string pat_;  // folded characters, with kStar and kAny for the wildcards
};

// The matcher for a pattern. Every pattern makes one: there is nothing to
// escape.
Glob ParseGlob(std::string_view pattern);

}  // namespace elebbs
