// Windows command lines as text: the interpreter a hand-over starts and the
// quoting that the system's argument splitting undoes.
#include "sys/wincmd.h"

#include <gtest/gtest.h>

namespace {

TEST(WinCmd, CommandInterpreter) {
  EXPECT_EQ(sys::CommandInterpreter("D:\\4NT\\4nt.exe", "C:\\WINNT"), "D:\\4NT\\4nt.exe");
  EXPECT_EQ(sys::CommandInterpreter("", "D:\\WINNT"), "D:\\WINNT\\System32\\cmd.exe");
  EXPECT_EQ(sys::CommandInterpreter("", ""), "C:\\Windows\\System32\\cmd.exe");
}

TEST(WinCmd, QuoteArg) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"/C", "/C"},
      {"", "\"\""},
      {"C:\\Program Files\\view.exe", "\"C:\\Program Files\\view.exe\""},
      {"tab\there", "\"tab\there\""},
      {"say\"hi", "say\\\"hi"},
      {"a \"b\"", "\"a \\\"b\\\"\""},
      // Backslashes mean themselves unless a quote follows them.
      {"C:\\DIR\\", "C:\\DIR\\"},
      {"C:\\My Dir\\", "\"C:\\My Dir\\\\\""},
      {"x\\\"y", "x\\\\\\\"y"},
      {"a\\\\b c", "\"a\\\\b c\""},
  };
  for (const auto& c : cases) EXPECT_EQ(sys::QuoteArg(c.in), c.want) << c.in;
  EXPECT_EQ(sys::JoinArgs({"cmd.exe", "/C", "type C:\\FILES\\READ ME.TXT"}),
            "cmd.exe /C \"type C:\\FILES\\READ ME.TXT\"");
}

}  // namespace
