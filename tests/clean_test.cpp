#include "ui/clean.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Clean, ControlAndEscapes) {
  struct Case {
    const char* in;
    bool keepLF;
    const char* want;
  } cases[] = {
      {"plain text", false, "plain text"},
      {"a\x1b[1;31mred\x1b[0m b", false, "ared b"},
      {"x\x1b[2J\x1b[Hy", false, "xy"},
      {"tab\there", false, "tab here"},
      {"one\ntwo", true, "one\ntwo"},
      {"one\ntwo", false, "one two"},
      {"bell\x07 del\x7f", false, "bell  del "},
      {"lone \x1b esc", false, "lone   esc"},
      {"cut \x1b[12;", false, "cut "},
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},  // UTF-8 letters untouched
  };
  for (const auto& c : cases) EXPECT_EQ(cleanText(c.in, c.keepLF), c.want) << c.in;
}

}  // namespace
}  // namespace ui
