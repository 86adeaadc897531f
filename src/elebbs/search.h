// Searching across file areas: by age (the new files of the last n days), by
// keyword, or by file-name wildcard, over the current area, its group, or
// every area. ScanFiles decides which areas to visit and reads each one's
// file database afresh; the match tests are the rules of the three searches.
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

// The entries that match accepts, grouped by area in the order visited and in
// header-file order within an area. Areas the caller may not list
// (MayList) and areas whose database cannot be read are passed over;
// entries of areas the caller may not download from are marked NoDownload. ctx->Area is each visited area in turn and
// is back as it was on return; Entries is left alone. A null ctx gives an
// empty list.
FileList ScanFiles(AreaContext* ctx, ScanScope scope, const Access& caller,
                   const MatchTest& match);
// The same, with a prefilter that rules entries out before they are
// decoded; the result is the same as without it, so long as the prefilter
// never refuses an entry that match would accept. Either way a result
// holds at most kMaxListing entries, the first found; cut, when given,
// tells whether more matched.
// inScan, when set, narrows a group or all-groups search to the areas it
// accepts; an area search visits the area whatever inScan says.
FileList ScanFiles(AreaContext* ctx, ScanScope scope, const Access& caller,
                   const MatchTest& match, Prefilter* mayMatch, bool* cut = nullptr,
                   const AreaTest& inScan = {});

// The most entries a listing holds: the status line counts in 16 bits, as
// the BBS's own file lists do. Areas sharing one database could otherwise
// list millions of entries and hundreds of megabytes.
inline constexpr size_t kMaxListing = 65535;
// Prefilters for the three searches: exactly the match test where it
// needs only the record's dates or names (days, wildcards), and for a
// keyword a test on the names and the stored description bytes that lets
// through every entry the keyword may be in. Null where no prefilter helps.
std::unique_ptr<Prefilter> DaysPrefilter(int days);
std::unique_ptr<Prefilter> KeywordPrefilter(std::string_view keyword);
std::unique_ptr<Prefilter> WildPrefilter(std::string_view pattern);

// Dated (by FileDate, else UploadDate) from the local midnight that began
// days - 1 days before today up to 36 hours after now.
bool MatchDays(const FileEntry& e, int days, sys::Time now);
bool MatchDays(const FileEntry& e, int days);
// The trimmed keyword, ignoring case, in the display name, the short name or
// the description.
bool MatchKeyword(const FileEntry& e, std::string_view keyword);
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
