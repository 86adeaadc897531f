// A whole-door session as a caller has it: a BBS installation built with the
// fixture builder, the real door started in a node directory inside it the
// way EleBBS starts it (door32.sys naming an inherited loopback socket, or a
// pseudo-terminal for -local), keys sent from the caller's end, and the
// screen read back through the terminal emulator.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/doorproc.h"
#include "support/fixture.h"
#include "support/vtscreen.h"

namespace testsupport {

class DoorScreen {
 public:
  // The caller's terminal of rows x cols.
  explicit DoorScreen(int rows = 24, int cols = 80);
  ~DoorScreen();

  TempDir tmp;
  fixture::Install bbs;  // the system directory is <tmp>/bbs
  std::string node;      // <tmp>/bbs/node1, so the door finds the BBS above it
  VtScreen screen;
  std::unique_ptr<doorproc::Door> door;
  doorproc::Options opt;  // nodeDir is set; tests may change the rest
  // The terminal's answers (to the door's size request) go back to the
  // door as a caller's terminal sends them; off, the terminal answers
  // nothing, as some do.
  bool answers = false;

  // The caller's current area (and group, and the screen length they gave
  // the BBS), written into EXITINFO.BBS as the BBS does for the caller
  // named in door32.sys.
  void CallerIn(uint16_t area, uint16_t group = 0, uint16_t screenLength = 24);
  // Writes the installation and starts the door; waits for the first frame.
  ::testing::AssertionResult Start();

  void Send(std::string_view keys);
  // A mouse button clicked (or the wheel turned: 4 up, 5 down) at a cell;
  // the terminal's report goes to the door when mouse reports are on.
  void Click(int row, int col, int button = 1);
  // Feeds what the door sent until pred holds for the screen or timeout.
  bool WaitFor(const std::function<bool(const VtScreen&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));
  bool WaitText(std::string_view utf8,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // Feeds whatever arrives until the door has been quiet for quiet.
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  // The status line's counters, e.g. "22/45 P2/3 T:0", from the last row.
  std::string Counters() const;
  // Bytes the door sent since the last call.
  std::string TakeNew();

 private:
  void pump(std::chrono::milliseconds wait);
  void answer();
  size_t fed_ = 0;
  size_t taken_ = 0;
  bool iac_ = false;  // a 255 fed whose telnet pair may follow
};

// What the door sends to turn mouse reports on (button events, SGR form).
inline constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";

// Starts the door with the terminal answering, and waits until it has
// turned mouse reports on, so clicks sent afterwards reach it.
inline ::testing::AssertionResult StartWithMouse(DoorScreen& d) {
  d.answers = true;
  if (auto r = d.Start(); !r) return r;
  if (!d.WaitFor([&](const VtScreen&) {
        return d.door->Received().find(kMouseOn) != std::string::npos;
      })) {
    return ::testing::AssertionFailure() << "mouse reports never turned on";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
