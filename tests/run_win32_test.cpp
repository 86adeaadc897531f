// The captured viewer run on Windows: cmd.exe hidden, output and errors in
// one buffer, input from NUL, the node directory as working directory, and
// the command line passed on exactly as the template made it.
#include <gtest/gtest.h>

#include "base/text.h"
#include "support/tempdir.h"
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
  std::string node = winpath::Clean(t.Mkdir("node"));
  auto cd = sys::RunCaptured("cd", node);
  EXPECT_FALSE(cd.failed) << cd.err.Text();
  // "cd" names the drive too, where the test's path may start at its root.
  std::string shown = winpath::Clean(text::TrimSpace(cd.output));
  EXPECT_TRUE(shown.ends_with(node)) << shown << " vs " << node;

  // A template that quotes its program's path, as one under Program Files
  // must, runs as written.
  t.Write("my tools/show.bat", "@echo shown %1\r\n");
  std::string prog = winpath::Clean(t.Join("my tools/show.bat"));
  auto quoted = sys::RunCaptured("\"" + prog + "\" C:\\FILES\\A.ZIP", node);
  EXPECT_FALSE(quoted.failed) << quoted.err.Text() << ": " << quoted.output;
  EXPECT_EQ(lines(quoted.output), "shown C:\\FILES\\A.ZIP\n");

  auto nowhere = sys::RunCaptured("echo x", t.Join("missing"));
  EXPECT_TRUE(nowhere.failed);
  EXPECT_TRUE(nowhere.err.Text().starts_with("start cmd.exe in ")) << nowhere.err.Text();
  EXPECT_EQ(nowhere.output, "");
}

TEST(RunCapturedWin32, InterpreterSpecialChars) {
  EXPECT_EQ(sys::InterpreterSpecialChars(), "&|<>^%\"");
}

}  // namespace
