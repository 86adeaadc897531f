#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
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

// ASCII text takes a short cut past the Unicode tables; it must land where
// the tables would. A character outside ASCII in the same text forces the
// table path, so both are compared on the same letters.
TEST(Text, CaseMappingShortCutAgreesWithTables) {
  std::string all;
  for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
  const std::string wide = "\xC3\xA9";  // é
  for (auto [name, map] : {std::pair{"ToUpper", &text::ToUpper}, std::pair{"ToLower", &text::ToLower},
                           std::pair{"Fold", &text::Fold}}) {
    EXPECT_EQ(map(all) + map(wide), map(all + wide)) << name;
  }
  std::string folded = "x";
  text::AppendFold(folded, "MiXeD \xC3\x89");
  EXPECT_EQ(folded, "x" + text::Fold("MiXeD \xC3\x89"));
  EXPECT_TRUE(text::IsASCII(all));
  EXPECT_FALSE(text::IsASCII(all + wide));
}

// Pieces of every size, small ones filling blocks and the largest alone,
// read back unchanged after many more were added, and from a copy.
TEST(Arena, PiecesStayWhereTheyWere) {
  text::Arena a;
  std::vector<std::string> want;
  std::vector<text::Arena::Pos> at;
  for (size_t i = 0; i < 5000; ++i) {
    size_t len = i % 997 == 0 ? text::Arena::kMaxPiece : i % 61;
    std::string s(len, static_cast<char>('a' + i % 26));
    // Parts go side by side: the piece is read back as one.
    at.push_back(a.Add({std::string_view(s).substr(0, len / 2), std::string_view(s).substr(len / 2)}));
    want.push_back(std::move(s));
  }
  const text::Arena copy(a);
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(a.View(at[i], want[i].size()), want[i]) << i;
    ASSERT_EQ(copy.View(at[i], want[i].size()), want[i]) << i;
  }
  // More than a piece may hold is cut, not spilled into the next one.
  const std::string big(text::Arena::kMaxPiece + 10, 'x');
  text::Arena::Pos p = a.Add({big});
  text::Arena::Pos q = a.Add({"after"});
  EXPECT_EQ(a.View(p, text::Arena::kMaxPiece), big.substr(0, text::Arena::kMaxPiece));
  EXPECT_EQ(a.View(q, 5), "after");
}
