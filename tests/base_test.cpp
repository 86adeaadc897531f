#include <gtest/gtest.h>

#include "base/error.h"
#include "base/text.h"

TEST(Error, WrapKeepsCauseAndText) {
  Error inner = SysError("connection reset", 104);
  Error e = Wrap("open FDB header x", Wrap("read", inner));
  EXPECT_EQ(e.Text(), "open FDB header x: read: connection reset");
  EXPECT_TRUE(Is(e, inner));
  EXPECT_FALSE(Is(e, ErrEOF()));
  EXPECT_EQ(SysCode(e), 104);
  EXPECT_TRUE(Is(Wrap("a", Wrap("b", ErrDeadline())), ErrDeadline()));
  EXPECT_EQ(ErrDeadline().Text(), "i/o timeout");
}

TEST(Text, TrimSpaceUnicode) {
  EXPECT_EQ(text::TrimSpace("  a b\t\r\n"), "a b");
  EXPECT_EQ(text::TrimSpace("\xC2\xA0x\xE2\x80\x83"), "x");  // NBSP, EM SPACE
  EXPECT_EQ(text::TrimSpace("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(text::TrimSpace("   "), "");
}

TEST(Text, ParseClamped) {
  struct Case {
    const char* in;
    int32_t want;
  } cases[] = {{"5", 5},   {"-7", -7},          {"+3", 3},          {"", 0},
               {"x", 0},   {"5x", 0},           {"99999999999", 2147483647},
               {"-99999999999", -2147483648LL}, {"-", 0}};
  for (const auto& c : cases) EXPECT_EQ(text::ParseInt32Clamped(c.in), c.want) << c.in;
  EXPECT_EQ(text::ParseUint64Clamped("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(text::ParseUint64Clamped("99999999999999999999"), UINT64_MAX);
  EXPECT_EQ(text::ParseUint64Clamped("-1"), 0u);
}

TEST(Text, SplitLines) {
  auto l = text::SplitLines("a\r\nb\nc");
  ASSERT_FALSE(l.tooLong);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"a", "b", "c"}));
  std::string ok(65535, 'x');
  EXPECT_FALSE(text::SplitLines(ok + "\n").tooLong);
  auto bad = text::SplitLines("first\n" + std::string(65536, 'x') + "\nlast");
  EXPECT_TRUE(bad.tooLong);
  EXPECT_EQ(bad.lines, (std::vector<std::string>{"first"}));
}
