// The captured viewer run on Windows: cmd.exe hidden, output and errors in
// one buffer, input from NUL, the node directory as working directory, and
// the command line passed on exactly as the template made it.
#include <gtest/gtest.h>

#include "base/text.h"
#include "support/tempdir.h"
#include "sys/clock.h"
#include "sys/run.h"
#include "sys/winpath.h"

namespace {

using testsupport::TempDir;

std::string lines(std::string s) {
  std::string out;
  for (char c : s) {
    if (c != '\r') out += c;
  }
  return out;
}

TEST(RunCapturedWin32, OutputErrorsAndExitStatus) {
  auto ok = sys::RunCaptured("echo out& echo err 1>&2", "");
  EXPECT_FALSE(ok.failed) << ok.err.Text();
  EXPECT_EQ(lines(ok.output), "out\nerr \n");

  auto bad = sys::RunCaptured("echo partial& exit 3", "");
  EXPECT_TRUE(bad.failed);
  EXPECT_EQ(bad.err.Text(), "exit status 3");
  EXPECT_EQ(lines(bad.output), "partial\n");

  // Input is NUL: a command that reads it ends at once instead of waiting
  // for keys that would go to the browser.
  auto in = sys::RunCaptured("set /p X=& echo done", "");
  EXPECT_EQ(lines(in.output), "done\n");
}

TEST(RunCapturedWin32, WorkingDirectoryAndQuotedProgram) {
  TempDir t;
  std::string node = sys::winpath::Clean(t.Mkdir("node"));
  auto cd = sys::RunCaptured("cd", node);
  EXPECT_FALSE(cd.failed) << cd.err.Text();
  // "cd" names the drive too, where the test's path may start at its root.
  std::string shown = sys::winpath::Clean(base::TrimSpace(cd.output));
  EXPECT_TRUE(shown.ends_with(node)) << shown << " vs " << node;

  // A template that quotes its program's path, as one under Program Files
  // must, runs as written.
  t.Write("my tools/show.bat", "@echo shown %1\r\n");
  std::string prog = sys::winpath::Clean(t.Join("my tools/show.bat"));
  auto quoted = sys::RunCaptured("\"" + prog + "\" C:\\FILES\\A.ZIP", node);
  EXPECT_FALSE(quoted.failed) << quoted.err.Text() << ": " << quoted.output;
  EXPECT_EQ(lines(quoted.output), "shown C:\\FILES\\A.ZIP\n");

  auto nowhere = sys::RunCaptured("echo x", t.Join("missing"));
  EXPECT_TRUE(nowhere.failed);
  // The message names the interpreter as it was started, its whole path included.
  EXPECT_TRUE(nowhere.err.Text().starts_with("start ") &&
              nowhere.err.Text().find("cmd.exe in ") != std::string::npos)
      << nowhere.err.Text();
  EXPECT_EQ(nowhere.output, "");
}

// Real time plus what the runner's waits asked to sleep: the graces pass
// at once.
class fastWaits final : public sys::TimeSource {
 public:
  sys::Time Now() override { return sys::Now() + slept; }
  void Sleep(sys::Duration d) override { slept += d; }
  sys::Duration slept{};
};

TEST(RunCapturedWin32, StopEndsAViewerThatNeverEnds) {
  fastWaits w;
  // A loop that counts by zero: cmd.exe never leaves it by itself.
  auto run = sys::StartCaptured("echo before& for /L %i in (1,0,2) do @rem", "", w);
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i) ended = run->Pump(std::chrono::milliseconds(10));
  EXPECT_FALSE(ended);
  run->Stop();
  EXPECT_TRUE(run->Pump(std::chrono::milliseconds(0)));
  sys::Captured c = run->Finish();
  EXPECT_FALSE(c.failed) << c.err.Text();  // the end was the door's doing
  EXPECT_EQ(lines(c.output), "before\n");
}

TEST(RunCapturedWin32, InterpreterSpecialChars) {
  EXPECT_EQ(sys::InterpreterSpecialChars(), "&|<>^%\"");
}

}  // namespace
