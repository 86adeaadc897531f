#include "door32/door32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/tempdir.h"

namespace {

using testsupport::TempDir;

// Runs the body with the working directory set to dir.
class InDir {
 public:
  explicit InDir(const std::string& dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : ".";
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDir() { (void)chdir(old_.c_str()); }

 private:
  std::string old_;
};

door32::Drop parse(const std::string& content) {
  TempDir t;
  std::string p = t.Write("door32.sys", content);
  auto d = door32::Parse(p);
  EXPECT_TRUE(d.has_value()) << (d ? "" : d.error().Text());
  return d ? *d : door32::Drop{};
}

TEST(Door32, FullFileLFAndCRLFAgree) {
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
    int32_t security;
  } cases[] = {
      {"", true, 0, 0, 0},                                              // empty file
      {"2\n0\n", true, 0, 0, 0},                                        // handle 0
      {"0\n9\n", true, 0, 9, 0},                                        // comm type 0
      {"2\n9\n\n\n\n\n\n\n\n\n  5  \n", false, 5, 9, 0},                // spaces around numbers
      {"2\n9\n\n\n\n\n\n\n\n\nfive\n", false, 0, 9, 0},                 // a word
      {"2\n 9 \n\n\n\n\n\n99999999999\n", false, 0, 9, 2147483647},     // clamped high
      {"2\n9\n\n\n\n\n\n-99999999999\n", false, 0, 9, -2147483647 - 1}, // clamped low
      {"2\nnine\n", true, 0, 0, 0},                                     // handle not a number
      {"2\n-9\n", true, 0, 0, 0},                                       // no sign on handles
  };
  for (const auto& c : cases) {
    door32::Drop d = parse(c.content);
    EXPECT_EQ(d.Local, c.local) << c.content;
    EXPECT_EQ(d.Node, c.node) << c.content;
    EXPECT_EQ(d.Handle, c.handle) << c.content;
    EXPECT_EQ(d.Security, c.security) << c.content;
  }
  door32::Drop shortFile = parse("2\n9\n300\n");
  EXPECT_EQ(shortFile.Baud, 300);
  EXPECT_EQ(shortFile.RealName, "");
  EXPECT_EQ(shortFile.Node, 0);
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
  std::string p = t.Write("door32.sys", "2\n" + std::string(70000, '7') + "\n");
  EXPECT_FALSE(door32::Parse(p).has_value());
  EXPECT_FALSE(door32::Parse(t.Join("missing.sys")).has_value());
}

TEST(Door32, FindSkipsDirectoryAndTriesUpperCase) {
  TempDir t;
  if (testsupport::IgnoresCase(t.path())) {
    GTEST_SKIP() << "a directory door32.sys beside a file DOOR32.SYS needs letter case";
  }
  InDir in(t.path());
  auto none = door32::Find();
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().Text(), "door32.sys not found in current directory");
  t.Mkdir("door32.sys");
  EXPECT_FALSE(door32::Find().has_value());
  t.Write("DOOR32.SYS", "0\n");
  auto p = door32::Find();
  ASSERT_TRUE(p.has_value());
  EXPECT_NE(p->find("DOOR32.SYS"), std::string::npos) << *p;
}

}  // namespace
