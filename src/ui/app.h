// The key loop: one App per door run, built from what start-up resolved
// (an AppSetup) and handed to Run, which owns the caller's screen until the
// caller leaves. It reads a key, changes the browser's state, and paints
// the state again; the prompts, help, peek and viewer are its own screens
// and waits. Every screen is a Scene painted through the one Painter, at
// the terminal's size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "comm/keyboard.h"
#include "comm/stream.h"
#include "elebbs/doorlog.h"
#include "elebbs/filedb.h"
#include "elebbs/newfiles.h"
#include "elebbs/search.h"
#include "sys/clock.h"
#include "ui/browser.h"
#include "ui/painter.h"
#include "ui/screen.h"

namespace ui {

// What S says when there is nothing new.
extern const std::string_view kNoNewFiles;
// What a caller whose terminal does not speak ANSI is told, in plain text.
extern const std::string_view kNeedsAnsi;

// A search command returns it when the caller backs out; never shown.
const base::Error& errCancel();
// What the prompts and the dismiss wait return when no key can be had.
const base::Error& errNoInput();

// What a screen shows: it fills a blank grid of the terminal's size (and
// places the cursor, where it shows one).
using Scene = std::function<void(Grid&)>;

// Where the size of the caller's screen comes from.
enum class SizeFrom {
  Fixed,     // nowhere: the setup's rows and cols stay
  Terminal,  // the terminal's answer to a request, on a caller's link
  Console,   // the console's own size, for the sysop at it (-local)
};

// What start-up hands the key loop: the caller's link and keys, the area
// and tag list the browser opens on, and what it found about the caller,
// the node and the sysop's settings.
struct AppSetup {
  comm::Stream* out = nullptr;
  comm::Keyboard* kbd = nullptr;
  // The caller's area (null only in tests of the screens over it), the
  // node's tag list, and the node directory, where the tag list is saved
  // and the viewer runs.
  const elebbs::Installation* install = nullptr;
  elebbs::LoadedArea* area = nullptr;
  std::vector<elebbs::TagRecord> tags{};
  std::string nodePath{};
  std::string viewCmd{};
  // Seconds a captured viewer may run before it is ended; 0: no limit.
  int viewTime = 60;
  int32_t node = 0;
  uintptr_t handle = 0;
  elebbs::Access access{};                 // the caller's security, flags and age
  elebbs::DoorLog* log = elebbs::NoLog();  // the sysop's log of the visit
  // The caller's minutes left (door32.sys line 9); 0 or less: no limit.
  int32_t timeLeft = 0;
  // The caller's line speed in bit/s (door32.sys line 3); 0 when unknown.
  int32_t baud = 0;
  // The terminal the caller's profile names (door32.sys line 10): 0 none,
  // 1 ANSI, 2 AVATAR.
  int32_t emulation = 1;
  // The size the first frame is drawn at: the lines the caller gave the
  // BBS (24 at least) by 80 columns, until the terminal tells its own.
  int rows = kMinRows;
  int cols = kMinCols;
  SizeFrom sizeFrom = SizeFrom::Fixed;
  // Mouse reports are turned on once the terminal has answered the size
  // request, unless the sysop said mouse = off.
  bool mouseAllowed = false;
  // New files since the caller's last call, and the marks the visit moves.
  elebbs::NewFiles news{};
  bool startNew = false;  // -new: the door opens on the new files of all groups
  // Where the key loop reads the time; the wall clock when null.
  sys::TimeSource* clock = nullptr;
};

class App {
 public:
  explicit App(AppSetup setup);

  // The list, the bar and the tags; its nodePath is the viewer's working
  // directory too. Plain state with no link or screen, which the tests of
  // the screens set up as they need.
  Browser browser;

  // Sends the caller what differs between the browser's frame and the
  // screen last sent, now.
  base::Status draw();
  void browserScene(Grid& g) const;
  // A message on the bottom row, for 1.2 s from when it is shown or until
  // the next key, which is kept for the loop.
  void flash(std::string_view message);
  sys::Time now() { return clock ? clock->Now() : sys::Now(); }
  // A question on the bottom row and the text typed at it; the reach of a
  // search (A, G or L).
  base::Result<std::string> prompt(std::string_view question);
  base::Result<elebbs::ScanScope> promptScope();
  // fileName is the title: the file's name, never the command line.
  void pager(const std::string& fileName, std::string_view output, const base::Error* err);
  // The new-files marks the visit moved, for the door to save.
  const elebbs::Marks& movedMarks() const { return news.Moved(); }

 private:
  // The caller's access and the sysop's log, fixed for the visit; the area
  // the caller opened from the area list, once one was.
  const elebbs::Access access;
  elebbs::DoorLog* const log;
  std::unique_ptr<elebbs::LoadedArea> opened;
  // The title of the S listing on screen, whose every frame the caller
  // sees moves the marks; "" when none is.
  std::string sinceTitle;
  // Opens the area of the area list's row as the browser's for the rest
  // of the visit; false (and the caller told) when it cannot be read.
  bool openArea(const elebbs::AreaTally& t);
  friend base::Status Run(App& app);

  comm::Stream* out;
  comm::Keyboard* kbd;
  std::string viewCmd;
  int viewTime;
  int32_t node;
  uintptr_t handle;
  int32_t timeLeft;
  int32_t baud;
  int32_t emulation;
  sys::TimeSource* clock;

  // New files since the caller's last call, and the marks this visit moves
  // (since.cpp). sinceAt and sinceShown: by entry of the S listing, its
  // upload time (seconds) and whether it has been on the caller's screen.
  elebbs::NewFiles news;
  std::vector<int64_t> sinceAt;
  std::vector<bool> sinceShown;
  bool startNew;
  // The area list's counts, read once per visit (arealist.cpp).
  std::vector<elebbs::AreaTally> tallies;
  bool tallied = false;

  // The caller's screen as last sent; every screen goes through it. Only a
  // child program that had the caller tells it the screen is unknown.
  Painter painter;
  size_t lastFrameBytes = 0;
  // The size the door draws at: the terminal's once it said, before that
  // the setup's.
  int rows;
  int cols;
  SizeFrom sizeFrom;
  // Mouse reports: allowed by the sysop, and on now (off again at the end
  // and while another program has the caller).
  bool mouseAllowed;
  bool mouseOn = false;
  // The screen has moved on since the last frame, since heldSince: the
  // next wait for a key paints it once the keys already waiting are acted
  // on and the line has carried the frames before it.
  bool stale = false;
  sys::Time heldSince{};
  // A key that cut a message short, to be acted on next.
  std::optional<comm::Key> pendingKey;
  // When the caller's time is up; zero for no limit.
  sys::Time endAt{};
  // Why output could not reach the caller (a line that stopped taking it
  // for as long as the idle limit, a closed one, a stop signal); empty
  // while it can. Once set, no key is read again.
  base::Error lost;

  // The loop and painting (app.cpp). paint() sends the caller what differs
  // between any screen and the screen last sent.
  base::Status loop();
  // What a key left to do.
  enum class After { Nothing, Paint, End };
  After act(const comm::Key& k);
  // Why output that failed means the caller is gone, as the log says it.
  void noteLost();
  base::Status paint(const Scene& scene);
  // The screen shown is out of date; due(): it is time to paint it.
  void changed();
  bool due();
  // One key for a screen: scene is painted first when due, and painted
  // again whenever it is due while the wait goes on (a line that was busy
  // has drained, the terminal's size came). The terminal's size answers
  // are taken on the way. Fails as readKey does, or with a failed paint.
  base::Result<comm::Key> key(const Scene& scene, sys::Duration wait, bool idleWait = true);
  // Tags or untags the selected file; with moveOn, the bar moves on past a
  // new tag.
  void toggle(bool moveOn = true);
  void shutdown();
  // true: the loop goes on; false: the browser ends.
  bool doSearch(base::Status (App::*command)());

  // Searches (prompts.cpp).
  base::Status searchDays();
  base::Status searchKeyword();
  base::Status searchWild();
  base::Status searchSince();
  // The S listing of scope; false, and the screen left as it was, when
  // there were no new files.
  base::Result<bool> listSince(elebbs::ScanScope scope);
  // The files of an S listing's frame just sent move their areas' marks.
  void noteSeen();
  // The area list (arealist.cpp).
  base::Status areaList();
  // mayMatch, when set, rules entries out before they are decoded; it must
  // never refuse one that match accepts.
  base::Status runScan(const std::string& title, elebbs::ScanScope scope, const elebbs::MatchTest& match,
                 elebbs::Prefilter* mayMatch = nullptr);

  // The caller's terminal (terminal.cpp): its size asked (or the
  // console's read), an answer taken, mouse reports on or off, and what a
  // mouse key does in the browser: the key it stands for, or nothing more
  // to do once it has moved the bar or tagged.
  void askSize();
  // Asks the size and waits up to a second for any answer: whether the
  // terminal speaks ANSI. Keys that come first are kept for the loop.
  bool answersAnsi();
  void sized(const comm::Key& answer);
  void resize(int newRows, int newCols);
  void mouse(bool on);
  std::optional<comm::Key> click(const comm::Key& k);

  // T: the tag list's own screen (tagged.cpp).
  base::Status taggedFiles();

  // Help and peek (help.cpp).
  base::Status help();
  base::Status peekName();
  // Shows scene until a key comes; the key is used up.
  base::Status waitDismiss(const Scene& scene);

  // Viewer (view.cpp, pager.cpp).
  base::Status view();
  // file: handed to the interpreter as its argument when not empty.
  base::Status runCaptured(const std::string& cmd, const std::string& fileName,
                           const std::string& file);
  // The built-in viewer, when brovex.ini names no command.
  base::Status lookInside(const elebbs::FileEntry& e, const std::string& path);

  // One key within wait, never past the end of the caller's time; an
  // Error (errNoInput wrapped around the read failure) when none can be had.
  // idleWait: the wait is the caller's idle limit, so running out of it
  // ends the visit for that reason (the log notes it); a shorter pause
  // (a message on screen, a busy line) notes nothing.
  base::Result<comm::Key> readKey(sys::Duration wait, bool idleWait = true);
  base::Result<comm::Key> readKey(int seconds) { return readKey(std::chrono::seconds(seconds)); }
  // Bounds every write from now on by the nearer of the caller's time and
  // the idle limit: a caller whose terminal stops reading cannot hold the
  // door (and the node) past either.
  void boundWrites();
  bool timeUp() { return endAt != sys::Time{} && now() >= endAt; }
};

// "no file area loaded" when the browser has no area; a failed redraw's error; else
// success once the caller has left (or the idle limit or the caller's time
// ran out).
base::Status Run(App& app);

// The pager's lines of a viewer's output: CR LF, a lone CR and a lone LF
// each end one.
std::vector<std::string> splitOutput(std::string t);

}  // namespace ui
