#include "base/display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace base;

TEST(Display, Size) {
  struct Case {
    uint64_t n;
    const char* want;
  } cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1 KB"},
      {1048575, "1023 KB"},
      {1048576, "1.0 MB"},
      {1572864, "1.5 MB"},
      {10485759, "10.0 MB"},
      {10485760, "10 MB"},
      {1073741823, "1024 MB"},
      {1073741824, "1.00 GB"},
      {4294967295, "4.00 GB"},
      {5368709120, "5.00 GB"},
      // Halfway cases: 1.25 MB is exact in binary and rounds to even; 0.5
      // above a whole megabyte likewise.
      {1310720, "1.2 MB"},
      {1363148, "1.3 MB"},
      {11010048, "10 MB"},
      {11534336, "11 MB"},
      {1084479242, "1.01 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSize(c.n), c.want) << c.n;
}

TEST(Display, Thousands) {
  struct Case {
    uint64_t n;
    const char* want;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {123456, "123,456"},
               {1234567, "1,234,567"},
               {4294967295, "4,294,967,295"},
               {UINT64_MAX, "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) EXPECT_EQ(Thousands(c.n), c.want) << c.n;
}

TEST(Display, WrapText) {
  using L = std::vector<std::string>;
  struct Case {
    const char* text;
    int width;
    L want;
  } cases[] = {
      {"", 10, {}},
      {"abc\n", 10, {"abc"}},          // a final LF adds no line
      {"a\n\nb", 10, {"a", "", "b"}},  // two LFs give an empty line
      {"\n", 10, {""}},
      {"abcdefghijk", 10, {"abcdefghij", "k"}},  // width + 1 letters
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"abcdefghij klm", 10, {"abcdefghij", "klm"}},  // space right at the width
      // The only space lies in the first third (positions up to 10/3): cut hard.
      {"abc defghijklmno", 10, {"abc defghi", "jklmno"}},
      // A space at 10/3 + 1 = 4 still counts.
      {"abcd efghijklmno", 10, {"abcd", "efghijklmn", "o"}},
      // Only one space is dropped at a break.
      {"abcdefghij  klm", 10, {"abcdefghij", " klm"}},
      {"abc", 0, {"a", "b", "c"}},                          // width below 1 acts as 1
      {"caf\xC3\xA9 \xE2\x82\xAC", 10, {"caf\xC3\xA9 ?"}},  // U+20AC has no CP437 form
      // Widths count CP437 bytes, not UTF-8 bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.width), c.want) << "\"" << c.text << "\" width " << c.width;
  }
}

TEST(Display, PadWidths) {
  struct Case {
    const char* text;
    int width;
    const char* cp;
    const char* name;
  } cases[] = {
      {"abcdef", 4, "abc.", "abc>"}, {"abcdef", 6, "abcdef", "abcdef"},
      {"ab", 4, "ab  ", "ab  "},     {"abc", 0, "", ""},
      {"abc", -3, "", ""},           {"\u00C7\u00FC", 1, ".", ">"},
      {"\u20AC", 2, "? ", "? "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadCP437(c.text, c.width), c.cp) << c.text << "/" << c.width;
    EXPECT_EQ(PadName(c.text, c.width), c.name) << c.text << "/" << c.width;
  }
  EXPECT_EQ(PadCP437("\u00C7\u00FC", 3), "\x80\x81 ");
}

// Width counts characters, as the CP437 screen shows them; PadTo fits UTF-8
// text to a column by characters, never splitting one.
TEST(Display, WidthAndPadTo) {
  struct Case {
    std::string text;
    size_t width;
    int to;
    std::string padded;
  } cases[] = {
      {"abc", 3, 5, "abc  "},
      {"\u00e9t\u00e9", 3, 2, "\u00e9t"},
      {"\u00e9t\u00e9", 3, 4, "\u00e9t\u00e9 "},
      {"\xff\xfe", 2, 1, "\xff"},  // invalid bytes are a column each
      {"", 0, 2, "  "},
      {"abc", 3, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Width(c.text), c.width) << c.text;
    EXPECT_EQ(PadTo(c.text, c.to), c.padded) << c.text << "/" << c.to;
  }
}
