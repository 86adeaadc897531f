#include <gtest/gtest.h>

#include "elebbs/codec.h"
#include "elebbs/cp437.h"

namespace elebbs {
namespace {

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

TEST(CP437, TableSpotChecks) {
  struct Case {
    int byte;
    const char* utf8;
  } cases[] = {{0x80, "\u00C7"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"}, {0xF9, "\u2219"},
               {0xFA, "\u00B7"}, {0xFF, "\u00A0"}, {0xB3, "\u2502"}, {0xC9, "\u2554"},
               {0x01, "\x01"},   {0x7F, "\x7F"}};
  for (const auto& c : cases) {
    std::string in(1, static_cast<char>(c.byte));
    EXPECT_EQ(cp437ToString(in), c.utf8) << std::hex << c.byte;
    EXPECT_EQ(stringToCP437(c.utf8), in) << std::hex << c.byte;
  }
  // Every byte survives the round trip.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(stringToCP437(cp437ToString(all)), all);
  EXPECT_EQ(cp437ToString(""), "");
}

TEST(CP437, Unencodable) {
  EXPECT_EQ(stringToCP437("\u00E9"), "\x82");
  EXPECT_EQ(stringToCP437("\u20AC"), "?");
  EXPECT_EQ(stringToCP437("\u263A"), "?");  // CP437's glyph for 0x01 is not used
  EXPECT_EQ(stringToCP437("a\xFF" "b"), "a?b");
  EXPECT_EQ(stringToCP437("\xE2\x82"), "??");  // truncated sequence: one ? per byte
  EXPECT_EQ(stringToCP437("\xC0\xAF"), "??");  // overlong
}

TEST(Pascal, Read) {
  std::string f13(13, 'x');
  f13[0] = static_cast<char>(200);
  EXPECT_EQ(pascalString(f13), std::string(12, 'x'));
  EXPECT_EQ(pascalString(bytes({0, 'a', 'b'})), "");
  EXPECT_EQ(pascalString(""), "");
  EXPECT_EQ(pascalString(bytes({5, 0x8E, 'b', 'c', '.', 'z'})), "\u00C4bc.z");
  EXPECT_EQ(pascalString(bytes({3, 'a', 0, 'b'})), std::string("a\0b", 3));
}

TEST(Pascal, Write) {
  std::string f(13, '\xAA');
  putPascal(f.data(), f.size(), "abcdefghijklmnopqrst");
  EXPECT_EQ(f, "\x0c" "abcdefghijkl");
  putPascal(f.data(), f.size(), "\u00C4z");
  EXPECT_EQ(f, bytes({2, 0x8E, 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::string rec(20, 'q');
  putPascal(rec, 2, 4, "hello");
  EXPECT_EQ(rec.substr(0, 7), "qq\x03helq");
}

TEST(CString, Read) {
  std::string in = std::string("line one\r\nline two") + '\0' + "after";
  EXPECT_EQ(readCString(in), "line one\nline two");
  EXPECT_EQ(readCString(std::string("\0abc", 4)), "");
  EXPECT_EQ(readCString(std::string("\r\r\0x", 4)), "");
  EXPECT_EQ(readCString("no terminator \x9B"), "no terminator \u00A2");
  EXPECT_EQ(filterDesc(std::string("a\rb\nc\0d", 7)), "ab\nc");
}

TEST(Pad, Widths) {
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

TEST(Ints, LittleEndian) {
  std::string r = bytes({0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0});
  EXPECT_EQ(u16(r, 0), 0x1234);
  EXPECT_EQ(i32(r, 2), -1);
  EXPECT_EQ(u32(r, 2), 4294967295u);
  EXPECT_EQ(u16(r, 1), 0xFF12);  // unaligned
  putU16(r, 5, 0xBEEF);
  EXPECT_EQ(static_cast<unsigned char>(r[5]), 0xEF);
  EXPECT_EQ(static_cast<unsigned char>(r[6]), 0xBE);
  putU32(r, 1, 0x01020304);
  EXPECT_EQ(u32(r, 1), 0x01020304u);
  EXPECT_EQ(indexByte("abcb", 'b'), 1);
  EXPECT_EQ(indexByte("abc", 'z'), -1);
}

}  // namespace
}  // namespace elebbs
