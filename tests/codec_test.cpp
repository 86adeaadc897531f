/*
 * Checks how stored bytes become UTF-8 text and numbers, and back again. Text passes through the
 * CP437 conversion whether it sits in a length-prefixed field or ends at a NUL, so the conversion
 * is tested first and the field readers and writers after it. The closing tests compare faster
 * routines with plain ones: a scan against a byte loop, and computed lengths against the converted
 * text.
 */
#include <gtest/gtest.h>

#include "elebbs/codec.h"
#include "base/cp437.h"

namespace elebbs {
namespace {

// Takes ints so that values such as 0x8E need no cast at the call, and keeps zeros, which would
// end a C string.
std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

// 0x01 and 0x7F map to the control characters themselves, not to glyphs, in both directions.
TEST(CP437, TableSpotChecks) {
  struct Case {
    int byte;
    const char* utf8;
  } cases[] = {{0x80, "\u00C7"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"}, {0xF9, "\u2219"},
               {0xFA, "\u00B7"}, {0xFF, "\u00A0"}, {0xB3, "\u2502"}, {0xC9, "\u2554"},
               {0x01, "\x01"},   {0x7F, "\x7F"}};
  for (const auto& c : cases) {
    std::string in(1, static_cast<char>(c.byte));
    EXPECT_EQ(base::cp437ToString(in), c.utf8) << std::hex << c.byte;
    EXPECT_EQ(base::stringToCP437(c.utf8), in) << std::hex << c.byte;
  }
  // Every byte survives the round trip.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(base::stringToCP437(base::cp437ToString(all)), all);
  EXPECT_EQ(base::cp437ToString(""), "");
}

TEST(CP437, Unencodable) {
  EXPECT_EQ(base::stringToCP437("\u00E9"), "\x82");
  EXPECT_EQ(base::stringToCP437("\u20AC"), "?");
  EXPECT_EQ(base::stringToCP437("\u263A"), "?");  // CP437's glyph for 0x01 is not used
  // Split so that b does not join the hex escape. An invalid byte costs one '?' and the text after
  // it is kept.
  EXPECT_EQ(base::stringToCP437("a\xFF" "b"), "a?b");
  EXPECT_EQ(base::stringToCP437("\xE2\x82"), "??");  // truncated sequence: one ? per byte
  EXPECT_EQ(base::stringToCP437("\xC0\xAF"), "??");  // overlong
}

TEST(Pascal, Read) {
  std::string f13(13, 'x');
  // The length byte claims 200, but only 12 bytes follow it in the field, so the read stops at 12.
  f13[0] = static_cast<char>(200);
  EXPECT_EQ(pascalString(f13), std::string(12, 'x'));
  EXPECT_EQ(pascalString(bytes({0, 'a', 'b'})), "");
  EXPECT_EQ(pascalString(""), "");
  EXPECT_EQ(pascalString(bytes({5, 0x8E, 'b', 'c', '.', 'z'})), "\u00C4bc.z");
  EXPECT_EQ(pascalString(bytes({3, 'a', 0, 'b'})), std::string("a\0b", 3));
}

TEST(Pascal, Write) {
  // Filled with 0xAA so that leftovers would show. Of the 13 bytes one is the length, so 20
  // letters are cut to 12. The next, shorter write must zero what remains, and its length is 2
  // because the accented letter is counted after conversion, as one byte.
  std::string f(13, '\xAA');
  putPascal(f.data(), f.size(), "abcdefghijklmnopqrst");
  EXPECT_EQ(f, "\x0c" "abcdefghijkl");
  putPascal(f.data(), f.size(), "\u00C4z");
  EXPECT_EQ(f, bytes({2, 0x8E, 'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::string rec(20, 'q');
  // A field of 4 bytes at offset 2 holds the length 3 and "hel"; the q on either side must
  // survive.
  putPascal(rec, 2, 4, "hello");
  EXPECT_EQ(rec.substr(0, 7), "qq\x03helq");
}

// Text ends at the first NUL, or at the end of the buffer if there is none. Each CR is dropped and
// LF stays.
TEST(CString, Read) {
  std::string in = std::string("line one\r\nline two") + '\0' + "after";
  EXPECT_EQ(readCString(in), "line one\nline two");
  EXPECT_EQ(readCString(std::string("\0abc", 4)), "");
  EXPECT_EQ(readCString(std::string("\r\r\0x", 4)), "");
  EXPECT_EQ(readCString("no terminator \x9B"), "no terminator \u00A2");
}

TEST(Ints, LittleEndian) {
  std::string r = bytes({0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0});
  EXPECT_EQ(u16(r, 0), 0x1234);
  EXPECT_EQ(i32(r, 2), -1);
  EXPECT_EQ(u32(r, 2), 4294967295u);
  // Bytes 1 and 2 are 0x12 and 0xFF, low byte first.
  EXPECT_EQ(u16(r, 1), 0xFF12);  // unaligned
  putU16(r, 5, 0xBEEF);
  EXPECT_EQ(static_cast<unsigned char>(r[5]), 0xEF);
  EXPECT_EQ(static_cast<unsigned char>(r[6]), 0xBE);
  putU32(r, 1, 0x01020304);
  EXPECT_EQ(u32(r, 1), 0x01020304u);
}

}  // namespace
}  // namespace elebbs

namespace elebbs {
namespace {

// What the one-pass scan of stored text reports, against the byte-by-byte
// definition, for texts around the sixteen-byte steps of the scan.
TEST(StoredText, AgreesWithTheDefinition) {
  // The loop only clears ascii and sets cr, so it relies on a fresh StoredText starting with ascii
  // true and cr false.
  auto want = [](std::string_view buf) {
    StoredText st;
    st.text = buf.substr(0, buf.find('\0'));
    for (size_t i = 0; i < st.text.size(); ++i) {
      auto b = static_cast<unsigned char>(st.text[i]);
      if (b >= 0x80) st.ascii = false;
      if (b == '\r') st.cr = true;
    }
    return st;
  };
  std::vector<std::string> cases = {"", std::string("\0x", 2), "plain", "a\r\nb", "a\rb",
                                    "a\r\r\nb", "end\r", "\x82", std::string("x\r\0y", 4)};
  // Lengths on both sides of 16 and 32, with the special byte at the start, in the middle and at
  // the last two positions, so that it falls in full steps and in the remainder.
  for (size_t len : {15u, 16u, 17u, 18u, 32u, 33u}) {
    for (size_t at : {size_t{0}, len / 2, len - 2, len - 1}) {
      for (std::string ins : {std::string("\r"), std::string("\rX"), std::string("\r\n"),
                              std::string("\x9B"), std::string("\0", 1)}) {
        std::string s(len, 'a');
        // Overwrites in place to keep the length. At the last position a two-byte piece is cut to
        // one, so "\rX" leaves a CR as the final byte.
        s.replace(at, std::min(ins.size(), len - at), ins.substr(0, len - at));
        cases.push_back(s);
        // The same text with a NUL and a tail, which the scan must leave out.
        cases.push_back(s + std::string("\0tail", 5));
      }
    }
  }
  for (const std::string& c : cases) {
    StoredText got = scanStored(c), w = want(c);
    std::string what = "'" + c + "' (" + std::to_string(c.size()) + " bytes)";
    EXPECT_EQ(got.text, w.text) << what;
    EXPECT_EQ(got.ascii, w.ascii) << what;
    EXPECT_EQ(got.cr, w.cr) << what;
    std::string noCR;
    for (char ch : w.text) {
      if (ch != '\r') noCR += ch;
    }
    EXPECT_EQ(readCString(c), base::cp437ToString(noCR)) << what;
  }
}

TEST(CP437, LengthCountsWhatTheEncoderMakes) {
  for (std::string_view s : {"", "abc", "\xC3\xA9\xE2\x94\x80", "\xFF\xC3", "\xE2\x82", "a\x80" "b",
                             "\xF0\x9F\x98\x80 emoji"}) {
    EXPECT_EQ(base::cp437Len(s), base::stringToCP437(s).size()) << s;
  }
  for (std::string_view b : {"", "abc", "\x80\xB3\xFE\xFF", "\r\n"}) {
    EXPECT_EQ(base::utf8LenOfCP437(b), base::cp437ToString(b).size()) << b;
  }
}

}  // namespace
}  // namespace elebbs
