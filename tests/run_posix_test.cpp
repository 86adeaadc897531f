// The viewer's runner on POSIX: its group ended whole, its settling waits
// taken through a clock of the test's own (so a viewer that ignores the
// polite request, or leaves a program holding its output, costs no real
// waiting here), and what it wrote before the end kept.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "support/proc.h"
#include "support/tempdir.h"
#include "sys/run.h"

namespace {

using namespace std::chrono_literals;

// Real time plus what the door's waits asked to sleep: the graces pass at
// once.
class fastWaits final : public sys::TimeSource {
 public:
  sys::Time Now() override { return sys::Now() + slept; }
  void Sleep(sys::Duration d) override { slept += d; }
  sys::Duration slept{};
};

bool goneSoon(int pid) {
  for (int i = 0; i < 300 && !testsupport::ProcessGone(pid); ++i) std::this_thread::sleep_for(10ms);
  if (testsupport::ProcessGone(pid)) return true;
  ::kill(pid, SIGKILL);
  return false;
}

// The first number the viewer printed: the process id it reports.
int firstPid(const std::string& out) { return std::atoi(out.c_str()); }

TEST(RunPosix, StopEndsAGroupThatIgnoresTheRequest) {
  fastWaits w;
  testsupport::TempDir t;
  // Both the shell and its child ignore SIGTERM: only the forced end works.
  auto run = sys::StartCaptured(
      "trap '' TERM; sleep 600 & echo $!; echo before; touch written; wait", t.path(), w);
  for (int i = 0; i < 500 && !std::ifstream(t.Join("written")); ++i) (void)run->Pump(10ms);
  run->Stop();
  EXPECT_TRUE(run->Pump(0ms));
  sys::Captured c = run->Finish();
  EXPECT_FALSE(c.failed) << c.err.Text();  // the end was the door's doing
  EXPECT_NE(c.output.find("before\n"), std::string::npos) << c.output;
  EXPECT_GE(w.slept, sys::kStopGrace);
  int sleeper = firstPid(c.output);
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(goneSoon(sleeper));
}

TEST(RunPosix, AProgramLeftHoldingTheOutputIsNotWaitedFor) {
  fastWaits w;
  auto run = sys::StartCaptured("sleep 600 & echo $!; echo done", "", w);
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) ended = run->Pump(10ms);
  ASSERT_TRUE(ended);
  sys::Captured c = run->Finish();
  EXPECT_FALSE(c.failed) << c.err.Text();
  EXPECT_NE(c.output.find("done\n"), std::string::npos) << c.output;
  EXPECT_GE(w.slept, sys::kDrainGrace);
  int sleeper = firstPid(c.output);
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(goneSoon(sleeper));
}

TEST(RunPosix, OutputClosedWhileTheViewerRunsOn) {
  fastWaits w;
  auto run = sys::StartCaptured("echo closing; exec >&- 2>&-; sleep 600", "", w);
  // Pumping neither ends it nor blocks for long.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(run->Pump(5ms));
  run->Stop();
  sys::Captured c = run->Finish();
  EXPECT_EQ(c.output, "closing\n");
  EXPECT_FALSE(c.failed);
}

TEST(RunPosix, EndsAsBefore) {
  struct Case {
    const char* cmd;
    const char* out;
    const char* err;  // "" when it did not fail
  } cases[] = {
      {"echo out; echo err >&2", "out\nerr\n", ""},
      {"printf partial; exit 3", "partial", "exit status 3"},
      {"kill -9 $$", "", "signal: Killed"},
  };
  for (const auto& c : cases) {
    sys::Captured got = sys::RunCaptured(c.cmd, "");
    EXPECT_EQ(got.output, c.out) << c.cmd;
    EXPECT_EQ(got.failed ? got.err.Text() : "", c.err) << c.cmd;
  }
  testsupport::TempDir t;
  sys::Captured nowhere = sys::RunCaptured("echo x", t.Join("missing"));
  EXPECT_TRUE(nowhere.failed);
  EXPECT_NE(nowhere.err.Text().find("start in "), std::string::npos) << nowhere.err.Text();
}

}  // namespace

namespace {

// A file name no shell line could hold as text reaches the command whole,
// whatever quotes the sysop's template puts around "@", and nothing in it
// runs.
TEST(RunPosix, TheFileIsAnArgumentTheShellDoesNotParse) {
  testsupport::TempDir t;
  const std::string name =
      "kit (pascal+c) it's; $(touch owned) `touch owned2` \"q\" \\ $HOME *.txt";
  struct Case {
    std::string before, after;  // the template around "@"
  } cases[] = {
      {"printf '%s|' ", ""},       {"printf '%s|' \"", "\""},      {"printf '%s|' '", "'"},
      {"printf '%s|' x\"", "\"y"}, {"printf '%s|' \"it's \"", ""}, {"printf '%s|' '\"'", ""},
  };
  for (const auto& c : cases) {
    const std::string line = c.before + sys::FileArgument(c.before) + c.after;
    sys::Captured got = sys::StartCapturedOn(line, name, t.path())->Finish();
    ASSERT_FALSE(got.failed) << line << ": " << got.err.Text() << got.output;
    std::string want = name + "|";
    if (c.before.ends_with("x\"")) want = "x" + name + "y|";
    if (c.before.ends_with("\"it's \"")) want = "it's " + name + "|";
    if (c.before.ends_with("'\"'")) want = "\"" + name + "|";
    EXPECT_EQ(got.output, want) << line;
  }
  EXPECT_FALSE(std::ifstream(t.Join("owned")));
  EXPECT_FALSE(std::ifstream(t.Join("owned2")));
}

// A program started for a look: its arguments reach it as they are, with no
// shell between, and a loop that never ends is ended by the processor-time
// bound (a second here) without the door stopping it.
TEST(RunPosix, AProgramGetsItsArgumentsWholeAndIsHeldToItsBound) {
  sys::Captured c = sys::StartProgram("/bin/echo", {"a  b", "$HOME", "*"}, "", {})->Finish();
  EXPECT_FALSE(c.failed) << c.err.Text();
  EXPECT_EQ(c.output, "a  b $HOME *\n");

  c = sys::StartProgram("/bin/sh", {"-c", "while :; do :; done"}, "", {.cpuSeconds = 1})->Finish();
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.err.Text(), "signal: CPU time limit exceeded");
}

// The memory a look may use: the program starts with a data bound of the
// door's own data and the extra allowed, where the system can hold one (not
// under AddressSanitizer, whose shadow memory is such data by the
// terabyte), and with no core file; without bounds it has none.
TEST(RunPosix, AProgramIsHeldToItsMemoryBound) {
  auto limits = [](const sys::Bounds& b, const char* ask) {
    sys::Captured c = sys::StartProgram("/bin/sh", {"-c", ask}, "", b)->Finish();
    EXPECT_FALSE(c.failed) << c.err.Text();
    return c.output;
  };
  EXPECT_EQ(limits({}, "ulimit -d"), "unlimited\n");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "no data bound under AddressSanitizer";
#endif
  const std::string got =
      limits({.cpuSeconds = 10, .extraMemory = size_t{64} << 20}, "ulimit -d; ulimit -c");
  ASSERT_TRUE(got.ends_with("\n0\n")) << got;
  const long kib = std::stol(got);
  // The door's own data is this test program's: far less than a gigabyte.
  EXPECT_GT(kib, 64 * 1024);
  EXPECT_LT(kib, 64 * 1024 + 1024 * 1024);
}

}  // namespace
