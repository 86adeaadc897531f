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
  DoorScreen();
  ~DoorScreen();

  TempDir tmp;
  fixture::Install bbs;  // the system directory is <tmp>/bbs
  std::string node;      // <tmp>/bbs/node1, so the door finds the BBS above it
  VtScreen screen;
  std::unique_ptr<doorproc::Door> door;
  doorproc::Options opt;  // nodeDir is set; tests may change the rest

  // The caller's current area (and group), written into EXITINFO.BBS as the
  // BBS does for the caller named in door32.sys.
  void CallerIn(uint16_t area, uint16_t group = 0);
  // Writes the installation and starts the door; waits for the first frame.
  ::testing::AssertionResult Start();

  void Send(std::string_view keys);
  // Feeds what the door sent until pred holds for the screen or timeout.
  bool WaitFor(const std::function<bool(const VtScreen&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));
  bool WaitText(std::string_view utf8,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // Feeds whatever arrives until the door has been quiet for quiet.
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  // The status line's counters, e.g. "22/45 P2/3 T:0".
  std::string Counters() const;
  // Bytes the door sent since the last call.
  std::string TakeNew();

 private:
  void pump(std::chrono::milliseconds wait);
  size_t fed_ = 0;
  size_t taken_ = 0;
  bool iac_ = false;  // a 255 fed whose telnet pair may follow
};

}  // namespace testsupport
