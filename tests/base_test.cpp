#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/error.h"
#include "base/text.h"

TEST(Error, WrapKeepsCauseAndText) {
  base::Error inner = base::SysError("connection reset", 104);
  base::Error e = base::Wrap("open FDB header x", base::Wrap("read", inner));
  EXPECT_EQ(e.Text(), "open FDB header x: read: connection reset");
  EXPECT_TRUE(base::Is(e, inner));
  EXPECT_FALSE(base::Is(e, base::ErrEOF()));
  EXPECT_EQ(base::SysCode(e), 104);
  EXPECT_TRUE(base::Is(base::Wrap("a", base::Wrap("b", base::ErrDeadline())), base::ErrDeadline()));
  EXPECT_EQ(base::ErrDeadline().Text(), "i/o timeout");
}

TEST(Text, TrimSpaceUnicode) {
  EXPECT_EQ(base::TrimSpace("  a b\t\r\n"), "a b");
  EXPECT_EQ(base::TrimSpace("\xC2\xA0x\xE2\x80\x83"), "x");  // NBSP, EM SPACE
  EXPECT_EQ(base::TrimSpace("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(base::TrimSpace("   "), "");
}

TEST(Text, ParseClamped) {
  struct Case {
    const char* in;
    int32_t want;
  } cases[] = {{"5", 5},   {"-7", -7},          {"+3", 3},          {"", 0},
               {"x", 0},   {"5x", 0},           {"99999999999", 2147483647},
               {"-99999999999", -2147483648LL}, {"-", 0}};
  for (const auto& c : cases) EXPECT_EQ(base::ParseInt32Clamped(c.in), c.want) << c.in;
  EXPECT_EQ(base::ParseUint64Clamped("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(base::ParseUint64Clamped("99999999999999999999"), UINT64_MAX);
  EXPECT_EQ(base::ParseUint64Clamped("-1"), 0u);
}

TEST(Text, SplitLines) {
  auto l = base::SplitLines("a\r\nb\nc");
  ASSERT_FALSE(l.tooLong);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"a", "b", "c"}));
  std::string ok(65535, 'x');
  EXPECT_FALSE(base::SplitLines(ok + "\n").tooLong);
  auto bad = base::SplitLines("first\n" + std::string(65536, 'x') + "\nlast");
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
  for (auto [name, map] : {std::pair{"ToUpper", &base::ToUpper}, std::pair{"ToLower", &base::ToLower},
                           std::pair{"Fold", &base::Fold}}) {
    EXPECT_EQ(map(all) + map(wide), map(all + wide)) << name;
  }
  std::string folded = "x";
  base::AppendFold(folded, "MiXeD \xC3\x89");
  EXPECT_EQ(folded, "x" + base::Fold("MiXeD \xC3\x89"));
  EXPECT_TRUE(base::IsASCII(all));
  EXPECT_FALSE(base::IsASCII(all + wide));
}

// Pieces of every size, small ones filling blocks and the largest alone,
// read back unchanged after many more were added, and from a copy.
TEST(Arena, PiecesStayWhereTheyWere) {
  base::Arena a;
  std::vector<std::string> want;
  std::vector<base::Arena::Pos> at;
  for (size_t i = 0; i < 5000; ++i) {
    size_t len = i % 997 == 0 ? base::Arena::kMaxPiece : i % 61;
    std::string s(len, static_cast<char>('a' + i % 26));
    // Parts go side by side: the piece is read back as one.
    at.push_back(a.Add({std::string_view(s).substr(0, len / 2), std::string_view(s).substr(len / 2)}));
    want.push_back(std::move(s));
  }
  const base::Arena copy(a);
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(a.View(at[i], want[i].size()), want[i]) << i;
    ASSERT_EQ(copy.View(at[i], want[i].size()), want[i]) << i;
  }
  // More than a piece may hold is cut, not spilled into the next one.
  const std::string big(base::Arena::kMaxPiece + 10, 'x');
  base::Arena::Pos p = a.Add({big});
  base::Arena::Pos q = a.Add({"after"});
  EXPECT_EQ(a.View(p, base::Arena::kMaxPiece), big.substr(0, base::Arena::kMaxPiece));
  EXPECT_EQ(a.View(q, 5), "after");
}
