/*
 * Checks Windows path handling and wildcard matching as work on plain strings, so the cases need
 * no such directories on the machine. The path functions take either slash and answer with
 * backslashes.
 */
#include "sys/winpath.h"

#include <gtest/gtest.h>

#include "sys/glob.h"

namespace {

TEST(WinPath, Parent) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {{"C:\\RA\\", "C:\\RA"}, {"C:\\RA", "C:\\"},       {"C:\\", "C:\\"},
               {"name", "."},          {"", "."},                {"\\srv\\ele\\node1", "\\srv\\ele"},
               {"/srv/ele/", "\\srv\\ele"}, {"a\\b\\..\\c\\d", "a\\c"},
               {"\\\\host\\share\\x", "\\\\host\\share\\"}};
  for (const auto& c : cases) EXPECT_EQ(sys::winpath::Parent(c.in), c.want) << c.in;
}

TEST(WinPath, JoinCleanBase) {
  EXPECT_EQ(sys::winpath::Join("", "files.ra"), "files.ra");
  EXPECT_EQ(sys::winpath::Join("C:\\ELE\\", "files.ra"), "C:\\ELE\\files.ra");
  // The result is cleaned too: x and the .. after it cancel out.
  EXPECT_EQ(sys::winpath::Join("/srv//ele/./x/..", "hdr"), "\\srv\\ele\\hdr");
  // Joining nothing stays empty, while cleaning an empty path gives a dot.
  EXPECT_EQ(sys::winpath::Join("", ""), "");
  EXPECT_EQ(sys::winpath::Join({"a", "", "b"}), "a\\b");
  EXPECT_EQ(sys::winpath::Clean(""), ".");
  // A leading .. has nothing to cancel, so it stays; at a root it is dropped.
  EXPECT_EQ(sys::winpath::Clean("..\\a\\..\\.."), "..\\..");
  EXPECT_EQ(sys::winpath::Clean("\\..\\a"), "\\a");
  EXPECT_EQ(sys::winpath::Clean("c:/ele/"), "c:\\ele");
  EXPECT_EQ(sys::winpath::Base("C:\\ELE\\FILES.RA"), "FILES.RA");
  EXPECT_EQ(sys::winpath::Base("C:\\ELE\\"), "ELE");
  EXPECT_EQ(sys::winpath::Base(""), ".");
}

// Letter case counts, and an unclosed bracket stands for itself.
TEST(Glob, Match) {
  struct Case {
    const char* pattern;
    const char* name;
    bool want;
  } cases[] = {{"fdb*.hdr", "fdb1.hdr", true},  {"fdb*.hdr", "FDB1.HDR", false},
               {"fdb*.hdr", "fdb.hdr", true},   {"fdb*.hdr", "fdb1.hdr.bak", false},
               {"a?c", "abc", true},            {"a?c", "ac", false},
               {"*", "", true},                 {"[ab]x", "bx", true},
               {"[!ab]x", "bx", false},         {"[a-c]", "b", true},
               {"a[", "a[", true},              {"*a*b", "xxaxxb", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(sys::GlobMatch(c.pattern, c.name), c.want) << c.pattern << " ~ " << c.name;
  }
}

}  // namespace
