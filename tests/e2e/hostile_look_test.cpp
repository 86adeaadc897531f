// Uploads made to hold the door, through the real door and its built-in
// viewer: a bzip2 bomb (a tar member of zeros whose few kilobytes expand to
// gigabytes inside the decompressor, with no read the door could stop at),
// and an archive of members with megabyte pax names (support/archives.h). The caller's Esc, a
// hang-up and the caller's time end a look at the bomb at once and leave
// no look running; the names are listed, cut to a row. And a viewer's
// 4 MB of short lines is paged whole.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/archives.h"
#include "support/doorscreen.h"
#include "support/fastclock.h"
#include "support/proc.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;

// The processes whose parent is pid.
std::vector<int> childrenOf(int pid) {
  std::vector<int> kids;
  DIR* d = ::opendir("/proc");
  if (!d) return kids;
  while (struct dirent* de = ::readdir(d)) {
    std::ifstream f(std::string("/proc/") + de->d_name + "/stat");
    std::string line;
    if (!std::getline(f, line)) continue;
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    int ppid = 0;
    if (rest >> state >> ppid && ppid == pid) kids.push_back(std::atoi(de->d_name));
  }
  ::closedir(d);
  return kids;
}

::testing::AssertionResult gone(const std::vector<int>& pids) {
  auto end = std::chrono::steady_clock::now() + 5s;
  for (int p : pids) {
    while (!testsupport::ProcessGone(p)) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(p, SIGKILL);
        return ::testing::AssertionFailure() << "look " << p << " still runs";
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  return ::testing::AssertionSuccess();
}

void setup(DoorScreen& d, const std::string& name, const std::string& bytes,
           const std::string& ini) {
  d.bbs.AddArea({.num = 1, .name = "Uploads"});
  d.bbs.AddFile(1, {.name = name,
                    .size = static_cast<uint32_t>(bytes.size()),
                    .description = "an upload",
                    .onDisk = false});
  ASSERT_TRUE(fixture::WriteBytes(d.bbs.AreaDir(1) + "/" + name, bytes));
  d.CallerIn(1);
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/brovex.ini", ini));
}

// The look at the bomb, once the door shows it is waiting for it: its
// process.
std::vector<int> startLook(DoorScreen& d) {
  d.Send("v");
  EXPECT_TRUE(d.WaitText("Viewing... Esc cancels")) << d.screen.Dump();
  std::vector<int> kids;
  for (int i = 0; i < 500 && kids.empty(); ++i) {
    kids = childrenOf(d.door->Pid());
    if (kids.empty()) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(kids.size(), 1u);
  return kids;
}

class BzipBomb : public ::testing::Test {
 protected:
  // Some 24 KB that inflate to 3.9 GB: about a minute of the processor.
  static void SetUpTestSuite() { bomb_ = new std::string(testsupport::Bzip2Bomb(480)); }
  static void TearDownTestSuite() { delete bomb_; }
  void SetUp() override { ASSERT_FALSE(bomb_->empty()); }
  static std::string* bomb_;
};
std::string* BzipBomb::bomb_ = nullptr;

TEST_F(BzipBomb, EscCancelsTheLook) {
  DoorScreen d;
  setup(d, "ZEROS.TBZ", *bomb_, "log = door.log\n");
  ASSERT_TRUE(d.Start());
  std::vector<int> look = startLook(d);
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitText("View cancelled")) << d.screen.Dump();
  EXPECT_TRUE(gone(look));
  // The browser answers keys again.
  d.Send("q");
  EXPECT_EQ(d.door->Wait(10s), 0);
}

TEST_F(BzipBomb, HangUpEndsTheLookAndTheDoor) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "orderly close");
    DoorScreen d;
    setup(d, "ZEROS.TBZ", *bomb_, "log = door.log\n");
    ASSERT_TRUE(d.Start());
    std::vector<int> look = startLook(d);
    d.door->HangUp(reset);
    EXPECT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();
    EXPECT_TRUE(gone(look));
    EXPECT_EQ(testsupport::LastLogEvent(d.node + "/door.log"), "end: hang-up");
  }
}

// The caller's ten minutes pass in two seconds on the door's clock, less
// than the look at the bomb takes; viewtime = 0 leaves the caller's time
// the only bound on the wait.
TEST_F(BzipBomb, TheCallersTimeEndsTheLook) {
  ASSERT_TRUE(testsupport::FastClockAvailable()) << "scripts/install-deps.sh installs faketime";
  DoorScreen d;
  setup(d, "ZEROS.TBZ", *bomb_, "viewtime = 0\nlog = door.log\n");
  d.opt.drop.timeLeft = 10;
  d.opt.env = testsupport::FastClockEnv(300);
  ASSERT_TRUE(d.Start());
  std::vector<int> look = startLook(d);
  EXPECT_EQ(d.door->Wait(20s), 0) << d.door->Stderr();
  EXPECT_TRUE(gone(look));
  EXPECT_EQ(testsupport::LastLogEvent(d.node + "/door.log"), "end: time limit");
}

// 20 members, each named by a pax record of 900,000 bytes: 18 MB of names
// in a 20 KB upload. Kept whole, they would pass the 4 MB a viewer's output
// may hold long before the listing's end.
TEST(HostileLook, MegabyteNamesAreListedCutToARow) {
  const std::string tgz = testsupport::PaxNamesTgz(20, 900'000);
  ASSERT_FALSE(tgz.empty());
  DoorScreen d;
  setup(d, "NAMES.TGZ", tgz, "");
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/", 30s)) << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("NAMES.TGZ: tar archive, gzip-compressed, 20 files"))
      << d.screen.Dump();
  // A member's row: its name runs to the edge and is cut there.
  EXPECT_EQ(d.screen.Row(5).substr(33, 46), std::string(45, 'N') + ".") << d.screen.Dump();
  d.Send("\x1b[B");
  ASSERT_TRUE(d.WaitText(" Pg 2/2 ")) << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("total of 20 files")) << d.screen.Dump();
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));
}

// 4 MB of numbered short lines, through a viewer command and through the
// built-in viewer: every line where it belongs, the last on the last page.
TEST(HostileLook, FourMegabytesOfShortLinesArePaged) {
  std::string text;
  int lines = 0;
  // Up to the built-in viewer's bound on a text, so that both show it all.
  for (;;) {
    std::string line = std::to_string(lines + 1) + "\n";
    if (text.size() + line.size() > (size_t{4} << 20) - (64 << 10)) break;
    text += line;
    ++lines;
  }
  for (const char* ini : {"viewer = cat @\n", ""}) {
    SCOPED_TRACE(ini);
    DoorScreen d;
    setup(d, "LINES.TXT", text, ini);
    ASSERT_TRUE(d.Start());
    d.Send("v");
    ASSERT_TRUE(d.WaitText(" Pg 1/", 30s)) << d.screen.Dump();
    EXPECT_EQ(d.screen.Text(2, 1, 2), "1 ");
    EXPECT_EQ(d.screen.Text(23, 1, 3), "22 ");
    d.Send("\x1b[B");
    ASSERT_TRUE(d.WaitText(" Pg 2/")) << d.screen.Dump();
    EXPECT_EQ(d.screen.Text(2, 1, 3), "23 ");
    d.Send("\x1b[F");  // End
    const std::string last = std::to_string(lines);
    ASSERT_TRUE(d.WaitText(last)) << d.screen.Dump();
    d.Send("q");
    ASSERT_TRUE(d.WaitText("Description"));
  }
}

}  // namespace
