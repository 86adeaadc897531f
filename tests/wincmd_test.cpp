// Windows command lines as text: the interpreter a hand-over starts and the
// command line of a captured viewer run.
#include "sys/wincmd.h"

#include <gtest/gtest.h>

namespace {

TEST(WinCmd, CommandInterpreter) {
  EXPECT_EQ(sys::CommandInterpreter("D:\\4NT\\4nt.exe", "C:\\WINNT"), "D:\\4NT\\4nt.exe");
  EXPECT_EQ(sys::CommandInterpreter("", "D:\\WINNT"), "D:\\WINNT\\System32\\cmd.exe");
  EXPECT_EQ(sys::CommandInterpreter("", ""), "C:\\Windows\\System32\\cmd.exe");
}

TEST(WinCmd, CaptureCommandLineKeepsTheCommandAsWritten) {
  EXPECT_EQ(sys::CaptureCommandLine("type C:\\FILES\\READ.ME"),
            "cmd.exe /S /C \"type C:\\FILES\\READ.ME\"");
  EXPECT_EQ(sys::CaptureCommandLine("\"C:\\Program Files\\7-Zip\\7z.exe\" l C:\\F\\A.ZIP"),
            "cmd.exe /S /C \"\"C:\\Program Files\\7-Zip\\7z.exe\" l C:\\F\\A.ZIP\"");
}

}  // namespace
