#include "door32/door32.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

using testsupport::InDir;
using testsupport::TempDir;


// A failed parse is recorded without stopping the test, and the caller then compares against a
// default Drop.
door32::Drop parse(const std::string& content) {
  TempDir t;
  std::string p = t.Write("door32.sys", content);
  auto d = door32::Parse(p);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().Text());
  return d ? *d : door32::Drop{};
}

TEST(Door32, FullFileLFAndCRLFAgree) {
  // Eleven fields and a twelfth line, which must not disturb them.
  const char* lines[] = {"2", "7", "38400", "EleBBS 0.10", "12", "Jane Doe", "jd", "100",
                         "55", "1", "3", "extra"};
  std::string lf, crlf;
  for (const char* l : lines) {
    lf += std::string(l) + "\n";
    crlf += std::string(l) + "\r\n";
  }
  for (const std::string& content : {lf, crlf}) {
    door32::Drop d = parse(content);
    EXPECT_EQ(d.CommType, 2);
    EXPECT_EQ(d.Handle, 7u);
    EXPECT_EQ(d.Baud, 38400);
    EXPECT_EQ(d.BBSID, "EleBBS 0.10");
    EXPECT_EQ(d.UserRec, 12);
    EXPECT_EQ(d.RealName, "Jane Doe");
    EXPECT_EQ(d.HandleName, "jd");
    EXPECT_EQ(d.Security, 100);
    EXPECT_EQ(d.TimeLeft, 55);
    EXPECT_EQ(d.Emulation, 1);
    EXPECT_EQ(d.Node, 3);
    EXPECT_FALSE(d.Local);
  }
}

TEST(Door32, OddValues) {
  struct Case {
    const char* content;
    bool local;
    int32_t node;
    uintptr_t handle;
    // The low limit is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
    int32_t security;
  } cases[] = {
      {"2\n0\n", false, 0, 0, 0},                                       // handle 0: stdio
      {"2\n-1\n", false, 0, 0, 0},                                      // the Linux host's -1
      {"0\n9\n", true, 0, 9, 0},                                        // comm type 0
      {"2\n9\n\n\n\n\n\n\n\n\n  5  \n", false, 5, 9, 0},                // spaces around numbers
      {"2\n9\n\n\n\n\n\n\n\n\nfive\n", false, 0, 9, 0},                 // a word
      {"2\n 9 \n\n\n\n\n\n99999999999\n", false, 0, 9, 2147483647},     // clamped high
      {"2\n9\n\n\n\n\n\n-99999999999\n", false, 0, 9, -2147483647 - 1}, // clamped low
      {"2\nnine\n", false, 0, 0, 0},                                    // handle not a number
      {"0\n-9\n", true, 0, 0, 0},                                       // no sign on handles
  };
  for (const auto& c : cases) {
    door32::Drop d = parse(c.content);
    EXPECT_EQ(d.Local, c.local) << c.content;
    EXPECT_EQ(d.Node, c.node) << c.content;
    EXPECT_EQ(d.Handle, c.handle) << c.content;
    EXPECT_EQ(d.Security, c.security) << c.content;
  }
  // Lines the file ends before reaching read as empty or zero, not as an error.
  door32::Drop shortFile = parse("2\n9\n300\n");
  EXPECT_EQ(shortFile.Baud, 300);
  EXPECT_EQ(shortFile.RealName, "");
  EXPECT_EQ(shortFile.Node, 0);
}

// Comm type 0 gives Console whatever the handle is. Otherwise a handle that is zero, negative or
// absent gives Stdio, and HandleText keeps the line as written: "-1" stays although Handle itself
// reads 0.
TEST(Door32, TheLinkFollowsCommTypeAndHandle) {
  struct Case {
    const char* content;
    door32::Link link;
    const char* handleText;
  } cases[] = {
      {"0\n0\n", door32::Link::Console, "0"},
      {"0\n9\n", door32::Link::Console, "9"},
      {"2\n9\n", door32::Link::Socket, "9"},
      {"1\n9\n", door32::Link::Socket, "9"},
      {"2\n-1\n", door32::Link::Stdio, "-1"},
      {"1\n0\n", door32::Link::Stdio, "0"},
      {"2\n", door32::Link::Stdio, ""},
  };
  for (const auto& c : cases) {
    door32::Drop d = parse(c.content);
    EXPECT_EQ(door32::LinkOf(d), c.link) << c.content;
    EXPECT_EQ(d.HandleText, c.handleText) << c.content;
  }
  // The same content gave Socket above, so the flag alone overrides comm type and handle.
  door32::Drop local = parse("2\n9\n");
  local.Local = true;  // -local
  EXPECT_EQ(door32::LinkOf(local), door32::Link::Console);
}

// As editors save it: a byte-order mark, and any of the three line ends.
TEST(Door32, ByteOrderMarkAndLineEnds) {
  const char* lines[] = {"2", "-1", "115200", "EleBBS/Linux v0.11.b1.d", "1", "Jane Doe",
                         "jd", "10", "119", "1", "4"};
  for (std::string eol : {"\r\n", "\n", "\r"}) {
    for (bool bom : {false, true}) {
      std::string content = bom ? "\xEF\xBB\xBF" : "";
      for (const char* l : lines) content += std::string(l) + eol;
      door32::Drop d = parse(content);
      SCOPED_TRACE(testing::Message() << "eol " << (eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CRLF")
                                      << " bom " << bom);
      EXPECT_EQ(d.CommType, 2);
      EXPECT_EQ(door32::LinkOf(d), door32::Link::Stdio);
      EXPECT_EQ(d.Baud, 115200);
      EXPECT_EQ(d.RealName, "Jane Doe");
      EXPECT_EQ(d.Security, 10);
      EXPECT_EQ(d.TimeLeft, 119);
      EXPECT_EQ(d.Node, 4);
    }
  }
  // Empty lines keep their place whatever ends them.
  EXPECT_EQ(parse("2\r9\r\r\r\r\r\r\r\r\r5\r").Node, 5);
  EXPECT_EQ(parse("2\r\n9\r\r\n\n\r\r\n\r\n\r\n\r\n\r\n5").Node, 5);
}

TEST(Door32, FirstLineNotANumberFails) {
  // Only one byte-order mark is skipped, so a second one spoils the number. Its literal is split
  // because "\xBF2" would be read as one hex escape.
  for (const char* content : {"", "\n2\n9\n", "COM1\n9\n", "two\n", "\xEF\xBB\xBF\xEF\xBB\xBF" "2\n",
                              "2 0\n9\n"}) {
    // Calls door32::Parse directly, since the helper would report the expected error as a failure.
    TempDir t;
    auto d = door32::Parse(t.Write("door32.sys", content));
    ASSERT_FALSE(d.has_value()) << content;
    EXPECT_EQ(d.error().Text(), "comm type on line 1 is not a number") << content;
  }
  // Spaces around it, a sign, or a value past 32 bits are still numbers.
  EXPECT_EQ(parse(" 2 \n9\n").CommType, 2);
  EXPECT_EQ(parse("+2\n9\n").CommType, 2);
  EXPECT_EQ(parse("99999999999999999999\n9\n").CommType, 2147483647);
}

TEST(Door32, NamesAreDecodedFromCP437) {
  struct Case {
    const char* line;  // as written in door32.sys
    const char* want;  // UTF-8
  } cases[] = {
      {"J\x81rgen M\x81ller", "J\xC3\xBCrgen M\xC3\xBCller"},         // CP437 u-umlaut
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},                             // already UTF-8
      {"\xFFRen\x82" "e\xFF", "Ren\xC3\xA9" "e"},  // CP437 no-break spaces trimmed
      {"Jane Doe", "Jane Doe"},
  };
  for (const auto& c : cases) {
    door32::Drop d = parse(std::string("2\n9\n0\nBBS \x99\n1\n") + c.line + "\n" + c.line + "\n");
    EXPECT_EQ(d.RealName, c.want) << c.line;
    EXPECT_EQ(d.HandleName, c.want) << c.line;
    EXPECT_EQ(d.BBSID, "BBS \xC3\x96");
  }
}

TEST(Door32, LineTooLongFails) {
  TempDir t;
  // The digits sit on the handle line, where a bad value alone is no error, so the failure comes
  // from the length.
  std::string p = t.Write("door32.sys", "2\n" + std::string(70000, '7') + "\n");
  EXPECT_FALSE(door32::Parse(p).has_value());
  EXPECT_FALSE(door32::Parse(t.Join("missing.sys")).has_value());
}

TEST(Door32, FindSkipsDirectoryAndTriesUpperCase) {
  TempDir t;
  if (testsupport::IgnoresCase(t.path())) {
    GTEST_SKIP() << "a directory door32.sys beside a file DOOR32.SYS needs letter case";
  }
  // Declared after the TempDir, so it is destroyed before the directory it points to.
  InDir in(t.path());
  auto none = door32::Find();
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().Text(), "door32.sys not found in current directory");
  t.Mkdir("door32.sys");
  EXPECT_FALSE(door32::Find().has_value());
  // The directory door32.sys is still there, so Find has to pass over it to reach this file.
  t.Write("DOOR32.SYS", "0\n");
  auto p = door32::Find();
  ASSERT_TRUE(p.has_value());
  EXPECT_NE(p->find("DOOR32.SYS"), std::string::npos) << *p;
}

}  // namespace
