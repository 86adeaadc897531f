// The caller's visit as the browser's screens share it: the browser's
// state, who the caller is, what they may do, the sysop's log, the new-files
// marks the visit moves and the viewer's settings. The screens change it;
// the key loop never sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elebbs/access.h"
#include "elebbs/areas.h"
#include "elebbs/doorlog.h"
#include "elebbs/filedb.h"
#include "elebbs/newfiles.h"
#include "elebbs/search.h"
#include "ui/browser.h"
#include "ui/stack.h"

namespace ui {

// What S says when there is nothing new.
extern const std::string_view kNoNewFiles;

// What start-up hands the browser: the area and tag list it opens on, and
// what it found about the caller, the node and the sysop's settings.
struct VisitSetup {
  const elebbs::Installation* install = nullptr;
  elebbs::LoadedArea* area = nullptr;
  // The node's tag list, and the node directory, where the tag list is
  // saved and the viewer runs.
  std::vector<elebbs::TagRecord> tags{};
  std::string nodePath{};
  std::string viewCmd{};
  // Seconds a captured viewer may run before it is ended; 0: no limit.
  int viewTime = 60;
  int32_t node = 0;
  uintptr_t handle = 0;
  elebbs::Access access{};                 // the caller's security, flags and age
  elebbs::DoorLog* log = elebbs::NoLog();  // the sysop's log of the visit
  // The caller's line speed in bit/s (door32.sys line 3); 0 when unknown.
  int32_t baud = 0;
  // New files since the caller's last call, and the marks the visit moves.
  elebbs::NewFiles news{};
  bool startNew = false;  // -new: the door opens on the new files of all groups
};

class Visit {
 public:
  explicit Visit(VisitSetup setup);

  Browser browser;
  const elebbs::Access access;
  elebbs::DoorLog* const log;
  const std::string viewCmd;
  const int viewTime;
  const int32_t node;
  const uintptr_t handle;
  const int32_t baud;
  const bool startNew;

  // The new-files marks the visit moved, for the door to save.
  const elebbs::Marks& MovedMarks() const { return news.Moved(); }
  const elebbs::NewFiles& News() const { return news; }

  // Tags or untags the selected file; with moveOn, the bar moves on past a
  // new tag. A refusal is flashed.
  void Toggle(Door& d, bool moveOn = true);
  // Opens the area of the area list's row as the browser's for the rest of
  // the visit; false (and the caller told) when it cannot be read.
  bool OpenArea(const elebbs::AreaTally& t, Door& d);
  // The area list's counts, read once a visit.
  const std::vector<elebbs::AreaTally>& Tallies(Door& d);

  // A search's result shown as a listing. mayMatch, when set, rules
  // entries out before they are decoded; it must never refuse one that
  // match accepts. keyword: the one a K search matched, lit up in the
  // listing.
  void Scan(Door& d, const std::string& title, elebbs::ScanScope scope,
            const elebbs::MatchTest& match, elebbs::Prefilter* mayMatch = nullptr,
            const std::string& keyword = {});
  // The S listing of scope (since.cpp); false, and the screen left as it
  // was, when there were no new files.
  bool ListSince(Door& d, elebbs::ScanScope scope);
  // A frame of the browser reached the caller: the files of an S listing
  // on it move their areas' marks.
  void Seen();

 private:
  elebbs::NewFiles news;
  // The area the caller opened from the area list, once one was.
  std::unique_ptr<elebbs::LoadedArea> opened;
  // The title of the S listing on screen; "" when none is. sinceShown:
  // what of it has reached the caller's screen, which moves the marks.
  std::string sinceTitle;
  elebbs::ShownListing sinceShown;
  std::vector<elebbs::AreaTally> tallies;
  bool tallied = false;
};

}  // namespace ui
