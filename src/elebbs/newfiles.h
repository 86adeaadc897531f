// New files since the caller's last call. The host counts a file as new
// when its upload date falls on or after the day of the caller's last call
// (files of that very day count); the door adds the caller's own marks on
// top: per area, the newest upload time of the files it has already shown
// the caller in a new-files listing. A file at or before its area's mark is
// not new again, so a caller who calls twice a day, or hangs up half way
// through a long list, is shown exactly what is left.
//
// The upload date, not the file date: an old file uploaded yesterday is
// new to the BBS, and the host's own scan agrees.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "elebbs/install.h"
#include "sys/clock.h"

namespace elebbs {

// The local midnight of a user record's "MM-DD-YY" (a two-digit year below
// 80 is 20xx; "/" and "." also separate), or none when the text is not such
// a date: empty, short, garbled, or a day that does not exist.
std::optional<sys::Time> ParseLastCall(std::string_view text);

// Where new files start from when no last call is known.
inline constexpr int kUnknownLastCallDays = 7;

// The caller's last call as start-up found it.
struct LastCall {
  std::string text;              // the record's field as it stands
  std::string source;            // "EXITINFO.BBS", "USERS.BBS"; "" when no record gave one
  std::optional<sys::Time> day;  // ParseLastCall(text)
};
LastCall MakeLastCall(std::string text, std::string source);

// Per area number, the newest upload (seconds since 1970) of the files the
// caller has been shown.
using Marks = std::map<uint16_t, int64_t>;
// into takes from's mark wherever that is later: marks never move back.
void MergeMarks(Marks& into, const Marks& from);

// Seconds since 1970, for marks.
int64_t UnixSeconds(sys::Time t);

// The new files of one caller for one visit. A mark never passes the time
// of the visit: no caller has been shown a file uploaded later, so a mark
// beyond it (an upload dated ahead, a clock that was wrong, a damaged mark
// file) would hide files that arrive meanwhile.
class NewFiles {
 public:
  NewFiles() = default;
  // now is the time of the visit: it fixes the day a caller without a known
  // last call counts from, and bounds the marks, those read from disk too.
  // A mark it brings back counts as moved, so the saved file is mended.
  NewFiles(LastCall last, Marks marks, sys::Time now);

  const LastCall& Last() const { return last_; }
  // The start of the first day that counts.
  sys::Time Since() const { return since_; }
  // "New since 12-05-26"; "New 7 days (no last call)" when none is known.
  std::string Title() const;
  const Marks& Current() const { return marks_; }
  // The marks this visit has moved, for saving; empty when none did.
  const Marks& Moved() const { return moved_; }

  // upload: the file's upload date as decoded (none: no date, never new).
  bool IsNew(uint16_t area, std::optional<sys::Time> upload) const;
  // The same for a header's raw upload date.
  bool IsNewRaw(uint16_t area, uint32_t uploadDate, sys::Time now) const;
  // The caller has been shown the area's files uploaded up to then (in
  // seconds since 1970 for the second form); a time past the visit counts
  // as the visit's.
  void Seen(uint16_t area, sys::Time upload);
  void Seen(uint16_t area, int64_t upload);
  // The first upload time (seconds) that is new in the area.
  int64_t Threshold(uint16_t area) const;

 private:
  LastCall last_;
  sys::Time since_{};
  int64_t visit_ = std::numeric_limits<int64_t>::max();  // none: no bound
  Marks marks_, moved_;
};

// What one new-files listing has put on the caller's screen, and how far
// that moves the marks. The listing's entries lie together by area, each
// area's oldest upload first (the listing's stored order, whatever order
// the caller views it in). An area's mark moves past the run of its files
// shown from its oldest on, never past one not shown yet: paging on, End,
// and frames never sent (held back by a busy line, or covered by another
// screen) leave the files they skipped new. Only Shown moves a mark.
class ShownListing {
 public:
  ShownListing() = default;
  // areas and uploads (seconds since 1970) of the listing's entries, by
  // stored position. cutArea: the listing stopped at its bound inside this
  // area, whose files left out are unknown; its mark stays where it is.
  ShownListing(std::vector<uint16_t> areas, std::vector<int64_t> uploads,
               std::optional<uint16_t> cutArea);

  size_t size() const { return at_.size(); }
  // A frame the caller was sent showed the entries at these stored
  // positions; positions past the listing are passed over.
  void Shown(std::span<const size_t> positions, NewFiles& news);

 private:
  struct run {
    uint16_t area;
    size_t from, to;  // stored positions
    size_t upTo;      // the run's files shown from its oldest on end here
  };
  std::vector<int64_t> at_;
  std::vector<uint32_t> runOf_;
  std::vector<bool> shown_;
  std::vector<run> runs_;
  std::optional<uint16_t> cut_;
};

// One area as the area list shows it: its files and the upload times of
// those that were new when the visit began, sorted, so that the count of
// the new ones follows the marks without reading the area again.
struct AreaTally {
  FilesArea area;
  std::string groupName;
  uint32_t files = 0;          // listed files (no comments, deleted or unlisted records)
  std::vector<int64_t> fresh;  // upload seconds at or after Since(), ascending
  bool readable = true;

  uint32_t NewCount(const NewFiles& news) const;
};

// Every area the caller may list, grouped by group number (areas of no
// group last), each group's areas in FILES.RA order, with their counts.
// Reads each area's header file once and nothing of its text file.
std::vector<AreaTally> TallyAreas(const Installation& in, const Access& caller,
                                  const NewFiles& news, sys::Time now);

}  // namespace elebbs
