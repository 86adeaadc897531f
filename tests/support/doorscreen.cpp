/*
 * Plays the caller's terminal against a real door. Start writes the installation and creates the
 * door, so changes to opt and CallerIn come before it, and keys, clicks and waits after it. The
 * waits go through pump, which feeds new bytes from the door's received buffer to the screen and
 * sends back the terminal's answers. Two marks run over that one buffer, fed_ for the screen and
 * taken_ for TakeNew, and neither moves the other.
 */
#include <gtest/gtest.h>

#include "support/doorscreen.h"
#include "support/fixture_users.h"

namespace testsupport {

DoorScreen::DoorScreen(int rows, int cols) : bbs(tmp.Join("bbs")), screen(rows, cols) {
  node = tmp.Join("bbs/node1");
  (void)fixture::MakeDirs(node);
  opt.nodeDir = node;
}

DoorScreen::~DoorScreen() = default;

void DoorScreen::CallerIn(uint16_t area, uint16_t group, uint16_t screenLength) {
  UserFields u;
  u.screenLength = screenLength;
  // The names come from opt.drop, so a test that changes them must do so before this call for both
  // files to agree.
  u.name = opt.drop.realName;
  u.handle = opt.drop.alias;
  u.fileArea = area;
  u.fileGroup = group;
  (void)fixture::WriteBytes(node + "/EXITINFO.BBS", ExitInfo(u));
}

::testing::AssertionResult DoorScreen::Start() {
  if (base::Status s = bbs.Write(); !s) return ::testing::AssertionFailure() << s.error().Text();
  auto d = doorproc::Door::Start(opt);
  if (!d) return ::testing::AssertionFailure() << d.error().Text();
  door = std::move(*d);
  if (!WaitText("Description")) {
    return ::testing::AssertionFailure() << "no first frame; stderr: " << door->Stderr()
                                         << "\nscreen:\n" << screen.Dump();
  }
  // The awaited word can arrive before the rest of the frame does.
  Settle(std::chrono::milliseconds(50));
  return ::testing::AssertionSuccess();
}

void DoorScreen::Send(std::string_view keys) { (void)door->Send(keys); }

void DoorScreen::Click(int row, int col, int button) {
  screen.Click(row, col, button);
  std::string report = screen.TakeAnswers();
  if (!report.empty()) (void)door->Send(report);
}

void DoorScreen::pump(std::chrono::milliseconds wait) {
  // WaitFor returns once its text arrives; a text that never comes makes it
  // a bounded read of whatever the door sends meanwhile.
  door->WaitFor("\x01\x02never\x03", wait);
  const std::string& all = door->Received();
  if (all.size() > fed_) {
    std::string_view fresh = std::string_view(all).substr(fed_);
    fed_ = all.size();
    if (opt.link != doorproc::Link::Socket) {
      screen.Feed(fresh);
      answer();
      return;
    }
    // A telnet client shows a doubled 255 as one byte.
    std::string shown;
    // The bytes 255 255 reach the screen as one 255. iac_ outlives the call, so a pair split
    // between two reads is still joined, and clearing it after a pair makes four in a row come out
    // as two.
    for (char c : fresh) {
      if (c == '\xff' && iac_) {
        iac_ = false;
        continue;
      }
      iac_ = c == '\xff';
      shown += c;
    }
    screen.Feed(shown);
    answer();
  }
}

void DoorScreen::answer() {
  // Taken even when answers is off, so that old replies do not pile up and go out later.
  std::string a = screen.TakeAnswers();
  if (answers && !a.empty()) (void)door->Send(a);
}

bool DoorScreen::WaitFor(const std::function<bool(const VtScreen&)>& pred,
                         std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // A wait of 0 reads nothing from the door; it feeds the screen what other calls have already
    // received.
    pump(std::chrono::milliseconds(0));
    if (pred(screen)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    pump(std::chrono::milliseconds(15));
  }
}

bool DoorScreen::WaitText(std::string_view utf8, std::chrono::milliseconds timeout) {
  std::string want(utf8);
  return WaitFor([&](const VtScreen& s) { return s.Contains(want); }, timeout);
}

void DoorScreen::Settle(std::chrono::milliseconds quiet) {
  // The limit of 100 rounds ends the wait on a door that never falls quiet: about 15 seconds at
  // 150 ms a round.
  for (int i = 0; i < 100; ++i) {
    size_t before = door->Received().size();
    pump(quiet);
    if (door->Received().size() == before) return;
  }
}

std::string DoorScreen::Counters() const {
  std::string row = screen.Row(screen.Rows());
  while (!row.empty() && row.back() == ' ') row.pop_back();
  // The legend before them takes several forms with the screen's width:
  // the counters are its last three words, "22/45 P2/3 T:0".
  size_t at = row.size();
  for (int words = 0; words < 3; ++words) {
    // Each search starts left of the space found last. In "x 22/45 P2/3 T:0", 16 characters long,
    // the spaces are found at 12, 7 and 1, and the counters start at 2.
    at = row.rfind(' ', at == 0 ? 0 : at - 1);
    if (at == std::string::npos) return "";
  }
  std::string c = row.substr(at + 1);
  const size_t p = c.find(" P");
  const size_t t = c.find(" T:");
  // Another text in the last row can have three words too, so their shape is checked.
  if (c.find('/') == std::string::npos || p == std::string::npos || t == std::string::npos ||
      p > t) {
    return "";
  }
  return c;
}

std::string DoorScreen::TakeNew() {
  const std::string& all = door->Received();
  // Nothing is read here: the bytes are those that earlier waits have received.
  std::string out = all.substr(taken_);
  taken_ = all.size();
  return out;
}

}  // namespace testsupport
