// The key loop: one App per door run, handed the caller's link and keys
// and a first screen. It reads a key, gives it to the screen on top of its
// stack, and paints the stack again; the reading, the waiting, the clock,
// the limits, redraws, size answers, mouse reports and messages are its
// own, so every screen has them alike. Every frame goes through the one
// Painter, at the terminal's size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "comm/keyboard.h"
#include "comm/stream.h"
#include "elebbs/doorlog.h"
#include "sys/clock.h"
#include "ui/painter.h"
#include "ui/stack.h"

namespace ui {

// What a caller whose terminal does not speak ANSI is told, in plain text.
extern const std::string_view kNeedsAnsi;

// Where the size of the caller's screen comes from.
enum class SizeFrom {
  Fixed,     // nowhere: the setup's rows and cols stay
  Terminal,  // the terminal's answer to a request, on a caller's link
  Console,   // the console's own size, for the sysop at it (-local)
};

// What the key loop is handed: the caller's link and keys, and what
// start-up found about the caller's terminal and time.
struct AppSetup {
  // The caller's link, which only the loop reads and writes, and the
  // decoder that turns what it reads into keys.
  comm::Stream* out = nullptr;
  comm::Keyboard* kbd = nullptr;
  elebbs::DoorLog* log = elebbs::NoLog();  // the sysop's log of the visit
  // The caller's minutes left (door32.sys line 9); 0 or less: no limit.
  int32_t timeLeft = 0;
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
  // Where the key loop reads the time; the wall clock when null.
  sys::TimeSource* clock = nullptr;
};

class App final : public Door {
 public:
  explicit App(AppSetup setup);

  // Runs first and everything it opens until the caller leaves: success
  // once the caller has left (or a limit ran out), a failed frame's error.
  base::Status Run(std::unique_ptr<Screen> first);

  // The services of the loop, for the screens.
  sys::Time Now() override { return clock ? clock->Now() : sys::Now(); }
  sys::TimeSource* Clock() override { return clock; }
  int Rows() const override { return rows; }
  int Cols() const override { return cols; }
  sys::Time EndAt() const override { return endAt; }
  void Flash(std::string_view message) override;
  void PaintNow(std::string_view text = {}) override;
  void HandedOver(bool over) override;

 private:
  comm::Stream* out;
  comm::Keyboard* kbd;
  elebbs::DoorLog* const log;
  int32_t timeLeft;
  int32_t emulation;
  sys::TimeSource* clock;

  std::vector<std::unique_ptr<Screen>> stack;

  // The caller's screen as last sent; every frame goes through it.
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
  bool mouseWas = false;
  // Who the terminal is has been asked (once, when a frame first needed a
  // look-alike for a glyph of the control range).
  bool deviceAsked = false;
  // The screen has moved on since the last frame, since heldSince: it is
  // painted once the keys already waiting are answered and the line has
  // carried the frames before it.
  bool stale = false;
  sys::Time heldSince{};
  // A key that came while the door waited for the terminal's answer.
  std::optional<comm::Key> pendingKey;
  // The message over the top screen, and when it goes (zero until it has
  // reached the line).
  std::optional<std::string> flashText;
  sys::Time flashUntil{};
  sys::Time lastKey{};
  sys::Time warnAt{};
  // When the caller's time is up; zero for no limit.
  sys::Time endAt{};
  // Why output could not reach the caller (a line that stopped taking it
  // for as long as the idle limit, a closed one, a stop signal); empty
  // while it can. Once set, no key is read again.
  base::Error lost;

  // What follows a step of the top screen; false when the door ends.
  bool apply(Step step);
  // Runs the top screen's answers to a key (Ctrl-L, size answers and mouse
  // reports taken on the way); false when the door ends.
  bool answer(const comm::Key& k);
  base::Status turns();
  // Why output that failed means the caller is gone, as the log says it.
  void noteLost();
  base::Status paint(std::string_view text = {});
  base::Status drawn();
  void changed();
  bool due();
  void shutdown();
  // One key within wait, never past the end of the caller's time; the
  // read's error when none can be had. idleWait: the wait is the caller's
  // idle limit, so running out of it is noted in the log.
  base::Result<comm::Key> readKey(sys::Duration wait, bool idleWait);
  // The next key: the link read until the decoder has one, for at most
  // wait (none: without limit), and for the rest of a key as long as the
  // decoder asks.
  base::Result<comm::Key> nextKey(sys::Duration wait);
  // Bounds every write from now on by the nearer of the caller's time and
  // the idle limit: a caller whose terminal stops reading cannot hold the
  // door (and the node) past either.
  void boundWrites();
  bool timeUp() { return endAt != sys::Time{} && Now() >= endAt; }

  // The caller's terminal (terminal.cpp): its size asked (or the
  // console's read), an answer taken, mouse reports on or off.
  void askSize();
  // Asks the size and waits up to a second for any answer: whether the
  // terminal speaks ANSI. A key that comes first is kept for the loop.
  bool answersAnsi();
  void sized(const comm::Key& answer);
  void resize(int newRows, int newCols);
  void mouse(bool on);
  // The terminal's answer to the device request: the glyphs it can draw.
  void identified();
};

}  // namespace ui
