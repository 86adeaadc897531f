// The browser: one App per door run, built by start-up and handed to Run,
// which owns the caller's screen until the caller leaves. The list on screen
// is always ctx->Entries: the area's own files, or a search result (a
// "listing") while listing is set; the area's own list then waits in
// areaEntries. It moves there and back rather than being copied: an area
// of tens of thousands of files would otherwise be copied at start and on
// every return from a listing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "comm/keyboard.h"
#include "comm/stream.h"
#include "elebbs/doorlog.h"
#include "elebbs/filedb.h"
#include "elebbs/search.h"
#include "elebbs/taglist.h"
#include "sys/clock.h"
#include "ui/painter.h"

namespace ui {

// A search command returns it when the caller backs out; never shown.
const Error& errCancel();
// What the prompts and the dismiss wait return when no key can be had.
const Error& errNoInput();

constexpr int kPageSize = 21;
constexpr int kDescLines = 15;
constexpr int kDescWidth = 45;
constexpr int kStatusRow = 24;

struct App {
  comm::Stream* out = nullptr;
  comm::Keyboard* kbd = nullptr;
  elebbs::AreaContext* ctx = nullptr;
  std::vector<elebbs::TagRecord> tags;
  std::string viewCmd;
  std::string nodePath;
  int32_t node = 0;
  uintptr_t handle = 0;
  elebbs::Access access;  // the caller's security, flags and age
  elebbs::DoorLog* log = elebbs::NoLog();  // the sysop's log of the visit
  // Seconds a captured viewer may run before it is ended; 0: no limit.
  int viewTime = 60;
  elebbs::FileList areaEntries;
  std::string listing;
  int32_t sel = 0;
  // The area's own list is in areaEntries (a listing is on screen) rather
  // than in ctx->Entries.
  bool areaAside = false;
  // The caller's minutes left (door32.sys line 9); 0 or less: no limit.
  int32_t timeLeft = 0;
  // Where the key loop reads the time; the wall clock when not set.
  sys::TimeSource* clock = nullptr;

  // The caller's screen as last sent. Whatever writes to the screen outside
  // draw() tells it: painter.ForgetRow(row) for a row written over (the
  // bottom row's prompts and messages, the peek), painter.Forget() for a
  // screen of its own (help, pager, a child program).
  Painter painter;
  size_t lastFrameBytes = 0;
  // A key that cut a message short, to be acted on next.
  std::optional<comm::Key> pendingKey;
  // When the caller's time is up; zero for no limit.
  sys::Time endAt{};

  // State (browser.cpp).
  int n() const;
  const elebbs::FileEntry* current() const;
  int curPage() const;
  int pageCount() const;
  void move(int d);
  void page(int d);
  void toggle();
  void syncTags();
  void tagTotals(int& count, uint64_t& total) const;
  void restoreArea();
  void applyListing(const std::string& title, elebbs::FileList entries);
  void shutdown();
  // true: the loop goes on; false: the browser ends.
  bool doSearch(Status (App::*command)());

  // Painting (screen.cpp). frame() is the whole screen for the state;
  // draw() sends the caller what differs from the screen last sent.
  std::string frame() const;
  Status draw();
  // A message on the bottom row, up to 1.2 s or until the next key, which
  // is kept for the loop.
  void flash(std::string_view message);
  std::string leftTitle() const;
  void leftFile(std::string& f, int row, int index, bool selected) const;
  void rightText(std::string& f, int row, std::string_view text, std::string_view colour) const;
  void rightRaw(std::string& f, int row, std::string_view text, std::string_view colour) const;
  void hline(std::string& f, int row, char left, char middle, char right,
             std::string_view leftTitle, std::string_view rightTitle,
             std::string_view colour) const;
  void rightInfoBar(std::string& f, int row, std::string_view label) const;
  void cell(std::string& f, int row, int col, std::string_view colour,
            std::string_view bytes) const;

  // Prompts and searches (prompts.cpp).
  Result<std::string> prompt(std::string_view question);
  Result<elebbs::ScanScope> promptScope();
  Status searchDays();
  Status searchKeyword();
  Status searchWild();
  // mayMatch, when set, rules entries out before they are decoded; it must
  // never refuse one that match accepts.
  Status runScan(const std::string& title, elebbs::ScanScope scope,
                 const elebbs::MatchTest& match, elebbs::Prefilter* mayMatch = nullptr);

  // Help and peek (help.cpp).
  Status help();
  Status peekName();
  Status waitDismiss();

  // Viewer (view.cpp, pager.cpp).
  Status view();
  Status runCaptured(const std::string& cmd);
  void pager(const std::string& commandLine, std::string_view output, const Error* err);

  // One key within wait, never past the end of the caller's time; an
  // Error (errNoInput wrapped around the read failure) when none can be had.
  // idleWait: the wait is the caller's idle limit, so running out of it
  // ends the visit for that reason (the log notes it); a shorter pause
  // (a message on screen, a busy line) notes nothing.
  Result<comm::Key> readKey(sys::Duration wait, bool idleWait = true);
  Result<comm::Key> readKey(int seconds) { return readKey(std::chrono::seconds(seconds)); }
  sys::Time now() { return clock ? clock->Now() : sys::Now(); }
};

// "no file area loaded" when app has no area; a failed redraw's error; else
// success once the caller has left (or the idle limit or the caller's time
// ran out).
Status Run(App& app);

// text of exactly width code points: cut, or filled with spaces.
std::string padVis(std::string_view text, int width);
std::string bytesRepeat(char b, int count);
// A bottom-row text as the terminal gets it: control bytes made harmless,
// fitted to 79 columns, encoded to CP437.
std::string statusBytes(std::string_view text);
// The status line: the key legend, shortened when the counters would not
// fit beside it in 79 columns, then the counters.
std::string statusLine(std::string_view counters);
// The pager's lines of a viewer's output: CR LF, a lone CR and a lone LF
// each end one.
std::vector<std::string> splitOutput(std::string t);

}  // namespace ui
